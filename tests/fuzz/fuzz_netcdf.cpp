// Fuzz target: the netCDF import of lidar and sensor record files, and the
// matching of the sensor series it writes. The input describes a file that
// the netCDF library writes into the scratch folder (the import's reader,
// not the library's own parser, is what is fuzzed): its format, dimensions
// (small ones, or lengths beyond the import's limits), variables (names the
// import looks for or others, types, dimensions) and their values (any
// double: NaN, infinities, values beyond 32 bits). Then the import runs on
// it as the instrument kind the input picks, with the questions answered
// from the input and the gas analyzer's delay typed from a table.
#include <netcdf.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_answers.h"
#include "fuzz_support.h"
#include "vexa/core/text.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"

namespace {

// The input read front to back; past its end every value is 0.
struct Input {
  const uint8_t *p;
  size_t left;
  uint8_t Byte() {
    if (left == 0) return 0;
    left--;
    return *p++;
  }
  double Double() {
    uint8_t b[8] = {};
    for (uint8_t &x : b) x = Byte();
    double v;
    std::memcpy(&v, b, 8);
    return v;
  }
};

const char *const kNames[5] = {"Other_f", "GaGe_f", "VAISALA_f", "PICARRO_f", "THORLABS_f"};
const char *const kDimNames[4] = {"record_number", "range_bin", "sample", "bins"};
// Lengths of fixed dimensions beyond what the import takes (records, range
// bins, both), and the unlimited one.
const size_t kBigLengths[4] = {(size_t(1) << 26) + 1, (size_t(1) << 24) + 1, size_t(1) << 31, size_t(1) << 33};
const char *const kVarNames[14] = {"epoch_time",
                                   "ch1_data",
                                   "ch2_data",
                                   "Ta_air_temperature",
                                   "Pa_air_pressure_Torr",
                                   "mixing_ratio_h2o_pcm",
                                   "co2_data",
                                   "ch4_data",
                                   "h2o_data",
                                   "co2dry_data",
                                   "ch4dry_data",
                                   "temperature_int",
                                   "thorlabs_partial_pressure_h2o_magnus",
                                   "extra"};
const nc_type kTypes[8] = {NC_DOUBLE, NC_DOUBLE, NC_FLOAT, NC_INT, NC_SHORT, NC_BYTE, NC_CHAR, NC_INT64};
// Values that reach the edges of the epoch conversion, besides raw doubles.
const double kEdges[8] = {2147483647.9, -2147483648.9, 2147483648.0, -2147483649.0,
                          1.5e9,        -0.5,          9.96921e36,   std::numeric_limits<double>::quiet_NaN()};
const TCHAR *const kDelays[6] = {L"-325", L"0", L"2147483647", L"-2147483648", L"12.5", L""};
int delay = 0;

BOOL TypeDelay(void) {
  if (kDelays[delay][0] == 0) return FALSE;
  TStrSet(Dsp.EditPostKill_InputStr, kDelays[delay]);
  return TRUE;
}

// A value of the file: a raw double, or one of the edges.
double Value(Input *in) {
  const uint8_t pick = in->Byte();
  if (pick < 8) return kEdges[pick];
  if (pick < 64) return 1.5e9 + pick;
  return in->Double();
}

// Writes the described file; false when the library refused the design
// (the import then has nothing to read).
bool WriteFile(Input *in, const std::string &file) {
  static const int kFormats[4] = {NC_CLASSIC_MODEL, NC_64BIT_OFFSET, NC_NETCDF4, NC_NETCDF4 | NC_CLASSIC_MODEL};
  const int format = kFormats[in->Byte() % 4];
  const bool nc4 = (format & NC_NETCDF4) != 0;
  int nc = 0;
  if (nc_create(file.c_str(), NC_CLOBBER | format, &nc) != NC_NOERR) return false;
  nc_set_fill(nc, NC_NOFILL, nullptr);
  // Dimensions: small lengths, unlimited, or (netCDF-4 only, where unwritten
  // data take no room) lengths beyond the limits.
  const int ndims = in->Byte() % 5;
  std::vector<int> dim_ids;
  std::vector<size_t> dim_lens;
  for (int d = 0; d < ndims; d++) {
    const char *name = kDimNames[in->Byte() % 4];
    const uint8_t l = in->Byte();
    size_t len = l % 48;
    if (l >= 240) len = NC_UNLIMITED;
    if (l >= 248 && nc4) len = kBigLengths[l % 4];
    int id = 0;
    if (nc_def_dim(nc, name, len, &id) != NC_NOERR) continue;
    dim_ids.push_back(id);
    dim_lens.push_back(len == NC_UNLIMITED ? 0 : len);
  }
  struct Var {
    int id;
    std::vector<int> dims;
  };
  std::vector<Var> vars;
  const int nvars = in->Byte() % 7;
  for (int v = 0; v < nvars; v++) {
    const char *name = kVarNames[in->Byte() % 14];
    nc_type type = kTypes[in->Byte() % 8];
    if (type == NC_INT64 && !(nc4 && !(format & NC_CLASSIC_MODEL))) type = NC_DOUBLE;
    const int nd = in->Byte() % 3;
    Var var{0, {}};
    for (int k = 0; k < nd && !dim_ids.empty(); k++) var.dims.push_back(in->Byte() % (int)dim_ids.size());
    std::vector<int> ids;
    for (int k : var.dims) ids.push_back(dim_ids[(size_t)k]);
    if (nc_def_var(nc, name, type, (int)ids.size(), ids.data(), &var.id) != NC_NOERR) continue;
    vars.push_back(var);
  }
  if (nc_enddef(nc) != NC_NOERR) {
    nc_close(nc);
    return false;
  }
  // Values: every variable over small dimensions only, whole (the library
  // cannot always close a netCDF-4 file with a part of a huge variable
  // written); an unlimited dimension grows to the records written.
  for (const Var &var : vars) {
    size_t start[3] = {0, 0, 0}, count[3] = {1, 1, 1}, total = 1;
    for (size_t k = 0; k < var.dims.size(); k++) {
      size_t len = dim_lens[(size_t)var.dims[k]];
      if (len == 0) len = in->Byte() % 8;  // unlimited: records to write
      count[k] = len;
      total *= len > 64 ? 0 : len;
    }
    if (total == 0 || total > 4096) continue;
    std::vector<double> values(total);
    for (double &x : values) x = Value(in);
    nc_put_vara_double(nc, var.id, start, count, values.data());
  }
  return nc_close(nc) == NC_NOERR;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUpAnswering();
  OpsLinks.DspEditPostKillDialog = TypeDelay;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  // Appended lidar series grow from run to run: start them anew now and then.
  std::error_code ec;
  if (std::filesystem::file_size("SG100F", ec) > (1u << 20) && !ec)
    for (const char *f : {"GaGe_EpochTime.dat", "SG100F", "BG100F"}) std::filesystem::remove(f, ec);
  const int kind = data[0] % 5;
  delay = (data[0] / 5) % 6;
  data++;
  size--;
  FuzzTakeAnswers(&data, &size, 2);
  Input in{data, size};
  const std::string name = kNames[kind];
  if (!WriteFile(&in, name + ".nc")) return 0;
  std::wstring wide(name.begin(), name.end());
  TStrSet(Cnv.NetCdf_TFlnm, wide.c_str());
  Mti.FuncThread_Stat[1] = TRUE;
  NetCDFFileRead();
  return 0;
}
