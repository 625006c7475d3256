// Reading the FTMW header record field by field at its offsets.
#include "vexa/instruments/ftmw_header.h"

#include <cstring>

#include "vexa/instruments/le_fields.h"

// Starts zeroed; each HeadSeriesParFromBytes call into it replaces every field.
HEADSERIESPAR HeadSeriesPar = {};

namespace {

// Offsets of the groups of the record.
constexpr size_t kTexts = 0;       // 14 texts and 6 reserved texts of 64 bytes
// Worked offsets: 20 texts of 64 bytes end at 1280; 20 int32 of 4 bytes end at 1360; 40 doubles of
// 8 bytes end at 1680, which is HEADSERIESPAR_BYTES.
constexpr size_t kInts = 1280;     // 9 int32 and 11 reserved
constexpr size_t kDoubles = 1360;  // 9 doubles and 31 reserved

}  // namespace

void HeadSeriesParFromBytes(const unsigned char *bytes, HEADSERIESPAR *h) {
  // The array order is the file order; reordering it moves every later text to another offset.
  String *texts[] = {&h->name,    &h->formula, &h->rotation, &h->internal,      &h->nuclear,  &h->gas,
                     &h->rod,     &h->nozzle,  &h->comment,  &h->date,          &h->time,     &h->version_kvstr,
                     &h->revision, &h->system};
  size_t at = kTexts;
  for (String *t : texts) {
    // Copies all 64 bytes without adding a zero, so a full-length text stays unterminated and must
    // be read through HeadText.
    std::memcpy(*t, bytes + at, 64);
    at += 64;
  }
  for (String &t : h->reservedstrings) {
    std::memcpy(t, bytes + at, 64);
    at += 64;
  }
  // Values are decoded little-endian whatever the host order, matching the record's layout.
  LONG *ints[] = {&h->number_of_points_per_measurement, &h->unit_flag,    &h->spectrum_flag,
                  &h->scale_flag,     &h->depth,          &h->series_flag, &h->objective_flag,
                  &h->aux_objective_flag, &h->aux_elements};
  at = kInts;
  for (LONG *v : ints) {
    *v = LeInt32At(bytes + at);
    at += 4;
  }
  for (LONG &v : h->reservedints) {
    v = LeInt32At(bytes + at);
    at += 4;
  }
  double *doubles[] = {&h->initial_frequency_MHz,  &h->frequency_increment_MHz, &h->frequency_step_per_measurement_MHz,
                       &h->norm_factor,            &h->filter_full_bandwidth_MHz, &h->ADC_full_range_V,
                       &h->succession_start_value, &h->aux_start_value,         &h->aux_step_value};
  at = kDoubles;
  for (double *v : doubles) {
    *v = LeDoubleAt(bytes + at);
    at += 8;
  }
  for (double &v : h->reserveddoubles) {
    v = LeDoubleAt(bytes + at);
    at += 8;
  }
}

std::string HeadText(const String &field) {
  size_t n = 0;
  while (n < 64 && field[n] != 0) n++;
  return std::string(field, n);
}
