// The header record of the KORVAL kind of FTMW spectrometer file: 1,680
// bytes, little-endian, no padding. Text fields are 64 bytes of 8-bit text,
// zero-ended only when shorter than 64 characters. The global HeadSeriesPar
// holds the last header read.
#pragma once

#include <string>

#include "platform/types.h"

#define HEADSERIESPAR_BYTES 1680

typedef char String[64];

struct HEADSERIESPAR {
  String name;
  String formula;
  String rotation;
  String internal;
  String nuclear;
  String gas;
  String rod;
  String nozzle;
  String comment;
  String date;
  String time;
  String version_kvstr;
  String revision;
  String system;
  String reservedstrings[6];
  LONG number_of_points_per_measurement;
  LONG unit_flag;
  LONG spectrum_flag;
  LONG scale_flag;
  LONG depth;
  LONG series_flag;
  LONG objective_flag;
  LONG aux_objective_flag;
  LONG aux_elements;
  LONG reservedints[11];
  double initial_frequency_MHz;
  double frequency_increment_MHz;
  double frequency_step_per_measurement_MHz;
  double norm_factor;
  double filter_full_bandwidth_MHz;
  double ADC_full_range_V;
  double succession_start_value;
  double aux_start_value;
  double aux_step_value;
  double reserveddoubles[31];
};

extern HEADSERIESPAR HeadSeriesPar;

// Fills h field by field from the 1,680 bytes of a header.
void HeadSeriesParFromBytes(const unsigned char *bytes, HEADSERIESPAR *h);

// A text field as a string: up to its first zero byte, at most 64 characters.
std::string HeadText(const String &field);
