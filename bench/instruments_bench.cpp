// The instrument import's two heavy paths against what they cannot do
// without, as time ratios measured in the same run, in interleaved rounds:
// - the lidar import of a netCDF file of 900 records x 25,000 range bins (two
//   channels, record by record) against one nc_get_vara_double per channel
//   variable plus writing its floats;
// - the matching of 100,000 weather-station seconds to 100,000 lidar seconds
//   (one in ten lidar seconds without a sensor record) against reading the
//   inputs and writing the three matched outputs once.
//
//   bench_instruments [folder] [rounds]
//
// Both references write their outputs the way the program writes every file
// it replaces (a temporary file beside the target, put on the disk, then
// renamed over it: PlatformReplaceOpen/Commit), since the code cannot write
// its series in any other way; the ratio against plain writes (fwrite,
// fclose, nothing put on the disk) is printed beside it. The references'
// buffers are made and touched once before the rounds and reused by every
// round, as the code reuses its working memory within a call: no round of a
// reference pays page faults for its memory (the code makes its own small
// buffers in every call, which it pays for), so the ratios do not flatter
// the code. Each round runs the code and its reference in turn, the order
// changing from round to round; the median and the range of the times and of
// the per-round ratios are printed with the load averages before and after.
//
// The files are made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end.
#include <netcdf.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/instruments/sensor_match.h"
#include "vexa/records/cnv.h"

namespace {

constexpr int kRecords = 900;
constexpr int kBins = 25000;
constexpr int kSeconds = 100000;
// Matching calls per round (one takes some ten milliseconds).
constexpr int kMatchCalls = 5;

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

// Writes n elements to `name`: through a temporary file put on the disk and
// renamed (durable), or plainly.
bool WriteOut(const char *name, const void *v, size_t bytes, bool durable) {
  if (!durable) {
    FILE *fp = std::fopen(name, "wb");
    if (!fp) return false;
    bool ok = std::fwrite(v, 1, bytes, fp) == bytes;
    return std::fclose(fp) == 0 && ok;
  }
  PLATFORMREPLACE r;
  std::wstring target(name, name + std::strlen(name));
  if (!PlatformReplaceOpen(&r, target.c_str(), L"__ref", L"wb")) return false;
  if (std::fwrite(v, 1, bytes, r.fp) != bytes) {
    PlatformReplaceAbandon(&r);
    return false;
  }
  return PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS) == TRUE;
}

// The lidar reference's buffers, made once: every channel read whole.
struct LidarWork {
  std::vector<double> d = std::vector<double>((size_t)kRecords * kBins, 1.0);
  std::vector<float> f = std::vector<float>((size_t)kRecords * kBins, 1.0f);
  std::vector<int32_t> epoch = std::vector<int32_t>(kRecords, 1);
  std::vector<double> epoch_d = std::vector<double>(kRecords, 1.0);
};

// The reference: the epoch times and each channel variable read whole in one
// call (with the import's read buffer of 4 MB), cut to floats (the seconds to
// 32 bits) and written.
bool WholeVariables(const char *file, LidarWork *w, bool durable) {
  int nc = 0;
  size_t buffer = 4u << 20;  // the import's read buffer
  if (!NcOk(nc__open(file, NC_NOWRITE, &buffer, &nc), "open")) return false;
  int id = 0;
  size_t s1[1] = {0}, c1[1] = {kRecords};
  if (!NcOk(nc_inq_varid(nc, "epoch_time", &id), "varid") ||
      !NcOk(nc_get_vara_double(nc, id, s1, c1, w->epoch_d.data()), "get"))
    return false;
  for (int r = 0; r < kRecords; r++) w->epoch[(size_t)r] = (int32_t)w->epoch_d[(size_t)r];
  if (!WriteOut("ref_epoch", w->epoch.data(), 4 * w->epoch.size(), durable)) return false;
  const char *vars[2] = {"ch1_data", "ch2_data"}, *outs[2] = {"ref_sg", "ref_bg"};
  for (int c = 0; c < 2; c++) {
    size_t start[2] = {0, 0}, count[2] = {kRecords, kBins};
    if (!NcOk(nc_inq_varid(nc, vars[c], &id), "varid") ||
        !NcOk(nc_get_vara_double(nc, id, start, count, w->d.data()), "get"))
      return false;
    for (size_t i = 0; i < w->d.size(); i++) w->f[i] = (float)w->d[i];
    if (!WriteOut(outs[c], w->f.data(), 4 * w->f.size(), durable)) return false;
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

// Reads a whole file into v, whose memory is kept from call to call.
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

// The matching reference's buffers, made once.
struct MatchWork {
  std::vector<int32_t> grid = std::vector<int32_t>(kSeconds, 1), times = std::vector<int32_t>(kSeconds, 1);
  std::vector<float> v = std::vector<float>(kSeconds, 1.0f);
};

// The reference: every input read and every output written once.
bool ReadAndWriteOnce(MatchWork *w, bool durable) {
  bool ok = ReadArray("Gage_EpochTime.dat", &w->grid) && ReadArray("Vaisala_EpochTime.dat", &w->times);
  const char *outs[3] = {"ref_ta", "ref_pa", "ref_h2o"};
  for (int s = 0; s < 3; s++) ok = ok && ReadArray(kSeries[s], &w->v) && WriteOut(outs[s], w->v.data(), 4 * w->v.size(), durable);
  return ok;
}

double LoadAverage() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Median and range of a series of figures.
struct Spread {
  double median, lo, hi;
};
Spread SpreadOf(const std::vector<double> &v) {
  return {BenchMedian(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// Runs `rounds` rounds of the code and its two references in turn (the
// order rotating), each timed in seconds; prints the times and the ratios.
bool Compare(const char *what, int rounds, const std::function<bool()> &code, const std::function<bool()> &durable,
             const std::function<bool()> &plain, const char *goal) {
  std::vector<double> t_code, t_dur, t_plain, r_dur, r_plain;
  bool ok = true;
  for (int round = 0; round < rounds && ok; round++) {
    double t[3] = {};
    const std::function<bool()> *runs[3] = {&code, &durable, &plain};
    for (int k = 0; k < 3; k++) {
      const int which = (k + round) % 3;
      auto t0 = std::chrono::steady_clock::now();
      ok = ok && (*runs[which])();
      t[which] = BenchSeconds(t0);
    }
    t_code.push_back(t[0]);
    t_dur.push_back(t[1]);
    t_plain.push_back(t[2]);
    r_dur.push_back(t[0] / t[1]);
    r_plain.push_back(t[0] / t[2]);
  }
  if (!ok) return false;
  const Spread c = SpreadOf(t_code), d = SpreadOf(t_dur), p = SpreadOf(t_plain), rd = SpreadOf(r_dur),
               rp = SpreadOf(r_plain);
  std::printf("%s, %d rounds (median [range]):\n", what, rounds);
  std::printf("  code                      %.4f s [%.4f, %.4f]\n", c.median, c.lo, c.hi);
  std::printf("  reference, durable writes %.4f s [%.4f, %.4f]  ratio %.2f [%.2f, %.2f] (goal %s)\n", d.median, d.lo,
              d.hi, rd.median, rd.lo, rd.hi, goal);
  std::printf("  reference, plain writes   %.4f s [%.4f, %.4f]  ratio %.2f [%.2f, %.2f]\n", p.median, p.lo, p.hi,
              rp.median, rp.lo, rp.hi);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  namespace fs = std::filesystem;
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const int rounds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 5;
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
    const double load_before = LoadAverage();
    std::wcscpy(Cnv.NetCdf_TFlnm, L"GaGe_bench");
    LidarWork lw;
    MatchWork mw;
    // One untimed run of each: the file in the page cache, the outputs there.
    bool ok = NetCDFFileRead() == TRUE && WholeVariables("GaGe_bench.nc", &lw, true) && NetCDFFilePostProc() == TRUE &&
              ReadAndWriteOnce(&mw, true);
    ok = ok && Compare(
                   "lidar import of 900 records x 25,000 bins", rounds, [] { return NetCDFFileRead() == TRUE; },
                   [&] { return WholeVariables("GaGe_bench.nc", &lw, true); },
                   [&] { return WholeVariables("GaGe_bench.nc", &lw, false); }, "<= 1.5");
    auto repeat = [](const std::function<bool()> &f) {
      bool ok = true;
      for (int k = 0; k < kMatchCalls && ok; k++) ok = f();
      return ok;
    };
    ok = ok && Compare(
                   "matching 100,000 seconds, 5 calls a round", rounds,
                   [&] { return repeat([] { return NetCDFFilePostProc() == TRUE; }); },
                   [&] { return repeat([&] { return ReadAndWriteOnce(&mw, true); }); },
                   [&] { return repeat([&] { return ReadAndWriteOnce(&mw, false); }); }, "<= 3");
    std::printf("load average (1 min): %.1f before, %.1f after\n", load_before, LoadAverage());
    if (!ok) {
      std::fprintf(stderr, "a run failed\n");
      rc = 1;
    }
  }
  fs::current_path(old);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
