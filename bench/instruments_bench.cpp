// The instrument import's two heavy paths against what they cannot do
// without, each as a time ratio measured in the same run:
// - the lidar import of a netCDF file of 900 records x 25,000 range bins (two
//   channels, record by record) against one nc_get_vara_double per channel
//   variable plus writing its floats;
// - the matching of 100,000 weather-station seconds to 100,000 lidar seconds
//   (one in ten lidar seconds without a sensor record) against reading the
//   inputs and writing the three matched outputs once.
//
//   bench_instruments [folder]
//
// The files are made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end.
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/instruments/sensor_match.h"
#include "vexa/records/cnv.h"

namespace {

constexpr int kRecords = 900;
constexpr int kBins = 25000;
constexpr int kSeconds = 100000;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The answers a user gives to a plain run: read the data, replace old files,
// no matching after the import, leave zero records as they are.
int Answer(HWND, const TCHAR *text, const TCHAR *, UINT type) {
  if (std::wcsstr(text, L"ZERO VALUES PRESENT")) return IDCANCEL;
  if (std::wcsstr(text, L"CONVERT PICARRO") || std::wcsstr(text, L"CONVERT THORLABS")) return IDNO;
  if ((type & MB_BUTTONMASK) == MB_YESNO && std::wcsstr(text, L"POST PROCESS DATA [YES] | ABORT [NO]")) return IDNO;
  return IDYES;
}

bool NcOk(int status, const char *what) {
  if (status == NC_NOERR) return true;
  std::fprintf(stderr, "%s: %s\n", what, nc_strerror(status));
  return false;
}

bool WriteLidar(const char *file) {
  int nc = 0, rec = 0, bin = 0, t = 0, ch[2] = {};
  if (!NcOk(nc_create(file, NC_CLOBBER | NC_64BIT_OFFSET, &nc), "create")) return false;
  nc_def_dim(nc, "record_number", NC_UNLIMITED, &rec);
  nc_def_dim(nc, "range_bin", kBins, &bin);
  nc_def_var(nc, "epoch_time", NC_DOUBLE, 1, &rec, &t);
  int dims[2] = {rec, bin};
  nc_def_var(nc, "ch1_data", NC_DOUBLE, 2, dims, &ch[0]);
  nc_def_var(nc, "ch2_data", NC_DOUBLE, 2, dims, &ch[1]);
  nc_enddef(nc);
  std::vector<double> row(kBins);
  for (size_t r = 0; r < kRecords; r++) {
    double epoch = 1.5e9 + (double)r;
    size_t s1[1] = {r}, c1[1] = {1};
    nc_put_vara_double(nc, t, s1, c1, &epoch);
    for (int c = 0; c < 2; c++) {
      for (int i = 0; i < kBins; i++) row[(size_t)i] = 0.1 * i + r + c;
      size_t s2[2] = {r, 0}, c2[2] = {1, (size_t)kBins};
      if (!NcOk(nc_put_vara_double(nc, ch[c], s2, c2, row.data()), "put")) return false;
    }
  }
  return NcOk(nc_close(nc), "close");
}

// The reference: each channel variable read whole in one call, cut to
// floats and written.
bool WholeVariables(const char *file) {
  int nc = 0;
  if (!NcOk(nc_open(file, NC_NOWRITE, &nc), "open")) return false;
  std::vector<double> d((size_t)kRecords * kBins);
  std::vector<float> f(d.size());
  const char *vars[2] = {"ch1_data", "ch2_data"}, *outs[2] = {"ref_sg", "ref_bg"};
  for (int c = 0; c < 2; c++) {
    int id = 0;
    size_t start[2] = {0, 0}, count[2] = {kRecords, kBins};
    if (!NcOk(nc_inq_varid(nc, vars[c], &id), "varid") ||
        !NcOk(nc_get_vara_double(nc, id, start, count, d.data()), "get"))
      return false;
    for (size_t i = 0; i < d.size(); i++) f[i] = (float)d[i];
    FILE *fp = std::fopen(outs[c], "wb");
    if (!fp || std::fwrite(f.data(), 4, f.size(), fp) != f.size()) return false;
    std::fclose(fp);
  }
  nc_close(nc);
  return true;
}

template <typename T>
bool WriteArray(const char *name, const std::vector<T> &v) {
  FILE *fp = std::fopen(name, "wb");
  if (!fp) return false;
  bool ok = std::fwrite(v.data(), sizeof(T), v.size(), fp) == v.size();
  return std::fclose(fp) == 0 && ok;
}

template <typename T>
bool ReadArray(const char *name, std::vector<T> *v) {
  FILE *fp = std::fopen(name, "rb");
  if (!fp) return false;
  std::fseek(fp, 0, SEEK_END);
  long bytes = std::ftell(fp);
  std::fseek(fp, 0, SEEK_SET);
  v->resize((size_t)bytes / sizeof(T));
  bool ok = std::fread(v->data(), sizeof(T), v->size(), fp) == v->size();
  std::fclose(fp);
  return ok;
}

const char *kSeries[3] = {"Vaisala_Ta_deg_cel_float.dat", "Vaisala_Pa_Torr_float.dat", "Vaisala_h2o_PCM_float.dat"};

bool WriteMatchInputs() {
  std::mt19937 rng(11);
  std::vector<int32_t> grid(kSeconds), times(kSeconds);
  for (int i = 0; i < kSeconds; i++) {
    times[(size_t)i] = 1500000000 + i;
    // One lidar second in ten has no sensor record.
    grid[(size_t)i] = rng() % 10 == 0 ? 1400000000 + i : 1500000000 + i;
  }
  std::vector<float> v(kSeconds);
  for (int i = 0; i < kSeconds; i++) v[(size_t)i] = 20.0f + 0.001f * i;
  bool ok = WriteArray("Gage_EpochTime.dat", grid) && WriteArray("Vaisala_EpochTime.dat", times);
  for (const char *s : kSeries) ok = ok && WriteArray(s, v);
  return ok;
}

// The reference: every input read and every output written once.
bool ReadAndWriteOnce() {
  std::vector<int32_t> grid, times;
  std::vector<float> v;
  bool ok = ReadArray("Gage_EpochTime.dat", &grid) && ReadArray("Vaisala_EpochTime.dat", &times);
  const char *outs[3] = {"ref_ta", "ref_pa", "ref_h2o"};
  for (int s = 0; s < 3; s++) ok = ok && ReadArray(kSeries[s], &v) && WriteArray(outs[s], v);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  namespace fs = std::filesystem;
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  fs::path dir = base / ("bench_instruments_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path old = fs::current_path();
  fs::current_path(dir);
  SetMessageBoxHandler(Answer);
  int rc = 0;

  std::printf("writing %d records x %d bins...\n", kRecords, kBins);
  if (!WriteLidar("GaGe_bench.nc") || !WriteMatchInputs()) {
    std::fprintf(stderr, "fixtures could not be written\n");
    rc = 1;
  } else {
    std::wcscpy(Cnv.NetCdf_TFlnm, L"GaGe_bench");
    std::vector<double> import_s, whole_s, ratios;
    for (int run = 0; run < 3; run++) {
      auto t0 = std::chrono::steady_clock::now();
      if (NetCDFFileRead() != TRUE) rc = 1;
      import_s.push_back(Seconds(t0));
      t0 = std::chrono::steady_clock::now();
      if (!WholeVariables("GaGe_bench.nc")) rc = 1;
      whole_s.push_back(Seconds(t0));
      ratios.push_back(import_s.back() / whole_s.back());
    }
    std::printf("lidar import: %.3f s, whole-variable reads + float writes: %.3f s, ratio %.2f (goal <= 1.5)\n",
                Median(import_s), Median(whole_s), Median(ratios));

    std::vector<double> match_s, io_s, mratios;
    for (int run = 0; run < 11; run++) {
      auto t0 = std::chrono::steady_clock::now();
      if (NetCDFFilePostProc() != TRUE) rc = 1;
      match_s.push_back(Seconds(t0));
      t0 = std::chrono::steady_clock::now();
      if (!ReadAndWriteOnce()) rc = 1;
      io_s.push_back(Seconds(t0));
      mratios.push_back(match_s.back() / io_s.back());
    }
    std::printf("matching %d seconds: %.4f s, reading inputs + writing outputs once: %.4f s, ratio %.2f (goal <= 3)\n",
                kSeconds, Median(match_s), Median(io_s), Median(mratios));
  }
  fs::current_path(old);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
