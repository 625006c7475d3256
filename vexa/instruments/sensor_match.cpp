// Matching of the weather-station, gas-analyzer and humidity series to the
// epoch seconds of the lidar records, with the optional filling of the
// unmatched records at one end of the grid.
#include "vexa/instruments/sensor_match.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/instruments/le_fields.h"
#include "vexa/instruments/sensor_files.h"
#include "vexa/numerics/array_files.h"
#include "vexa/opseq/ops_report.h"

namespace {

constexpr int kMaxSeries = 3;

// One group of series matched on one set of epoch times.
struct GROUPDEF {
  int count;
  const char *in[kMaxSeries];
  const char *out[kMaxSeries];
  const TCHAR *created;
  const TCHAR *zero_question;
  const TCHAR *read_error;
  const TCHAR *write_error;
  const TCHAR *summary;
};

struct PASSDEF {
  const TCHAR *question;
  const char *epoch;
  const TCHAR *alloc_error;
  const TCHAR *create_error;
  int groups;
  GROUPDEF group[2];
};

const TCHAR kOpenFail[] = L"NetCDFFilePostProc()\n\nFAILED TO OPEN BINARY FILE [%ls]";

const PASSDEF kPasses[3] = {
    {L"POST PROCESS DATA\n\nCONVERT VAISALA DATA [YES] | SKIP [NO] | ABORT [CANCEL] ?",
     "Vaisala_EpochTime.dat",
     L"NetCDFFilePostProc()\n\nepocht_lpt/temp_fpt/pres_fpt - CORE ALLOCATION ERROR",
     kOpenFail,
     1,
     {{3,
       {"Vaisala_Ta_deg_cel_float.dat", "Vaisala_Pa_Torr_float.dat", "Vaisala_h2o_PCM_float.dat"},
       {"Vaisala_Ta_deg_cel_floatC.dat", "Vaisala_Pa_Torr_floatC.dat", "Vaisala_h2o_PCM_floatC.dat"},
       L"\nVAISALA: PRES/TEMP/WATER PCM FILES CREATED\n",
       L"VAISALA DATA - ZERO VALUES PRESENT\n\nMODIFY ZEROS AT BEGINNING [YES] | AT END [NO] | NO CHANGE [CANCEL] ?",
       L"NETCDF PROC()\n\nVAISALA\n\nBINARY FILE READ ERROR",
       L"NETCDF PROC()\n\nVAISALA\n\nBINARY FILE WRITE ERROR",
       L"VAISALA:\n   VAISALA EPOCH TIME SIZE\t\t=[%ld]\n   GAGE EPOCH TIME SIZE\t\t=[%ld]\n   VAISALA EPOCH TIME "
       L"MATCHES\t=[%ld]\n   VAISALA EPOCH TIME MISSING\t=[%ld]\n"},
      {}}},
    {L"POST PROCESSS DATA\n\nCONVERT PICARRO DATA [YES] | SKIP [NO] | ABORT [CANCEL] ?",
     "Picarro_EpochTimeS.dat",
     L"NetCDFFilePostProc()\n\npicarro_epocht_lpt/co2_fpt - CORE ALLOCATION ERROR",
     L"NetCDFFilePostProc()\n\nFAILED TO CREATE BINARY FILE [%ls]",
     2,
     {{3,
       {"Picarro_co2_ppm_float.dat", "Picarro_ch4_ppm_float.dat", "Picarro_h2o_PCM_float.dat"},
       {"Picarro_co2_ppm_floatSC.dat", "Picarro_ch4_ppm_floatSC.dat", "Picarro_h2o_PCM_floatSC.dat"},
       L"\nPICARRO: WET CO2/CH4/H2O FILES CREATED\n",
       L"PICARRO WET DATA - ZERO VALUES PRESENT\n\nMODIFY ZEROS AT BEGINNING [YES] | AT END [NO] | NO CHANGE [CANCEL] ?",
       L"NETCDF PROC()\n\nPICARRO\n\nBINARY FILE READ ERROR",
       L"NETCDF PROC()\n\nPICARRO\n\nBINARY FILE WRITE ERROR",
       L"PICARRO (WET):\n   PICARRO EPOCH TIME SIZE\t\t=[%ld]\n   GAGE EPOCH TIME SIZE\t\t=[%ld]\n   PICARRO EPOCH TIME "
       L"MATCHES\t=[%ld]\n   PICARRO EPOCH TIME MISSING\t=[%ld]\n"},
      {2,
       {"Picarro_co2dry_ppm_float.dat", "Picarro_ch4dry_ppm_float.dat"},
       {"Picarro_co2dry_ppm_floatSC.dat", "Picarro_ch4dry_ppm_floatSC.dat"},
       L"\nPICARRO: DRY CO2/CH4 FILES CREATED\n",
       L"PICARRO DRY DATA - ZERO VALUES PRESENT\n\nMODIFY ZEROS AT BEGINNING [YES] | AT END [NO] | NO CHANGE [CANCEL] ?",
       L"NETCDF PROC()\n\nPICARRO\n\nBINARY FILE READ ERROR",
       L"NETCDF PROC()\n\nPICARRO\n\nBINARY FILE WRITE ERROR",
       L"PICARRO (DRY):\n   PICARRO EPOCH TIME SIZE\t\t=[%ld]\n   GAGE EPOCH TIME SIZE\t\t=[%ld]\n   PICARRO EPOCH TIME "
       L"MATCHES\t=[%ld]\n   PICARRO EPOCH TIME MISSING\t=[%ld]\n"}}},
    {L"POST PROCESS DATA\n\nCONVERT THORLABS DATA [YES] | SKIP [NO] | ABORT [CANCEL] ?",
     "Thorlabs_EpochTime.dat",
     L"NetCDFFilePostProc()\n\nepocht_lpt/temp_fpt/h2o_fpt - CORE ALLOCATION ERROR",
     kOpenFail,
     1,
     {{2,
       {"Thorlabs_temperature_int.dat", "Thorlabs_partial_pressure_h2o_magnus.dat"},
       {"Thorlabs_temperature_intC.dat", "Thorlabs_partial_pressure_h2o_magnusC.dat"},
       L"\nTHORLABS: TEMP/WATER FILES CREATED\n",
       L"THORLABS DATA - ZERO VALUES PRESENT\n\nMODIFY ZEROS AT BEGINNING [YES] | AT END [NO] | NO CHANGE [CANCEL] ?",
       L"NETCDF PROC()\n\nTHORLABS\n\nBINARY FILE READ ERROR",
       L"NETCDF PROC()\n\nTHORLABS\n\nBINARY FILE WRITE ERROR",
       L"THORLABS:\n   THORLABS EPOCH TIME SIZE\t=[%ld]\n   GAGE EPOCH TIME SIZE\t\t=[%ld]\n   THORLABS EPOCH TIME "
       L"MATCHES\t=[%ld]\n   THORLABS EPOCH TIME MISSING\t=[%ld]\n"},
      {}}}};

const char kGrid[] = "Gage_EpochTime.dat";

std::wstring W(const char *s) { return Utf8ToWide(s); }

// Opens a series file and takes its element count from its length at the
// open (a remainder of bytes is dropped); FALSE after the Warning that names
// it and says what it is instead of a regular file.
BOOL OpenSeries(CheckedInput *in, const char *name, size_t *count) {
  if (!SensorOpenRead(in, name)) {
    ShellMessage(L"Warning", L"NetCDFFilePostProc()\n\nFAILED TO OPEN BINARY FILE [%ls]\n\nTHE FILE %ls", W(name).c_str(),
                 in->OpenFault().c_str());
    return FALSE;
  }
  *count = (size_t)(in->Bytes() / 4);
  return TRUE;
}

// Reads up to n little-endian 32-bit elements into dst; elements beyond the
// file's end are 0. A read that ends before the length the file had at its
// open is noted by the input and refused at its check.
void ReadElements(CheckedInput &in, void *dst, size_t n) {
  if (n == 0) return;
  size_t got = 0;
  while (got < n) {
    const size_t k = std::min(n - got, (size_t)INT32_MAX / 4);
    const LONG r = in.Read((float *)dst + got, (LONG)k);
    got += r > 0 ? (size_t)r : 0;
    if (r < (LONG)k) break;
  }
  unsigned char *bytes = (unsigned char *)dst;
  for (size_t i = 0; i < got; i++) {
    LONG v = LeInt32At(bytes + 4 * i);
    std::memcpy(bytes + 4 * i, &v, 4);
  }
  if (got < n) std::memset(bytes + 4 * got, 0, 4 * (n - got));
}

// The first of `ins` whose reads may not stand in a result (cut, grown or
// rewritten since its open, or a read that ended early): the Warning names it
// and the cause; FALSE. TRUE when all stood.
BOOL InputsStand(std::initializer_list<const CheckedInput *> ins) {
  for (const CheckedInput *in : ins) {
    if (in == nullptr || !in->IsOpen()) continue;
    const std::wstring cause = in->Fault();
    if (cause.empty()) continue;
    ShellMessage(L"Warning", L"NetCDFFilePostProc()\n\nINPUT FILE [%ls] %ls\n\nSERIES NOT REPLACED\n\nABORTING", in->Name(),
                 cause.c_str());
    return FALSE;
  }
  return TRUE;
}

// The run's state: the time grid, the failure state that, once set, stops
// every later matching of the run, and the working memory of the passes,
// sized by the largest and kept for the others (and for both groups of the
// gas analyzer).
struct MATCHRUN {
  // The time grid and the pass's epoch times stay open, so that they are
  // checked again before each group's series replace the old ones.
  CheckedInput grid_in, epoch_in;
  std::vector<LONG> grid;
  size_t n = 0;
  BOOL failed = FALSE;
  std::vector<LONG> epoch;
  std::vector<float> series[kMaxSeries];
  std::vector<long long> match;  // per grid record: the sensor record, or -1
  std::vector<uint32_t> order;   // sensor records by second, when not ascending
  std::vector<float> column;     // one matched output
};

// Reads back the outputs of a group, fills the misses at one end and writes
// them back whole. Returns the number of values filled per output.
long FillZeros(MATCHRUN &run, const GROUPDEF &g, long misses, BOOL at_beginning) {
  const size_t n = run.n;
  float *values[kMaxSeries] = {};
  auto release = [&]() {
    for (float *&p : values) FFree1Dim(&p);
  };
  for (int s = 0; s < g.count; s++) {
    ULONG got = 0;
    TCHAR name[200];
    TStrCopyCut(name, 200, W(g.out[s]).c_str());
    if (!ManBinFileRead(name, nullptr, &values[s], nullptr, ARRAY_FILE_FLOAT, 0, 0, &got, TRUE) || got != n) {
      ShellMessage(L"Error", L"%ls", g.read_error);
      run.failed = TRUE;
      release();
      return 0;
    }
  }
  for (int s = 0; s < g.count; s++) {
    float *v = values[s];
    if (at_beginning)
      for (long i = 0; i < misses; i++) v[i] = v[misses];
    else
      for (size_t i = n - (size_t)misses; i < n; i++) v[i] = v[n - (size_t)misses - 1];
  }
  for (int s = 0; s < g.count; s++) {
    TCHAR name[200];
    TStrCopyCut(name, 200, W(g.out[s]).c_str());
    if (!ManBinFileWrite(name, nullptr, values[s], nullptr, ARRAY_FILE_FLOAT, 0, (LONG)n, FALSE, FALSE)) {
      ShellMessage(L"Error", L"%ls", g.write_error);
      run.failed = TRUE;
      break;
    }
  }
  release();
  return misses;
}

// Steps c to i for one group of a pass; *misses is the pass's match, made
// by the first group that matches (-1 until then).
void MatchGroup(MATCHRUN &run, const PASSDEF &p, const GROUPDEF &g, size_t m, long *pass_misses) {
  CheckedInput ins[kMaxSeries];
  for (int s = 0; s < g.count; s++) {
    size_t held = 0;
    if (!OpenSeries(&ins[s], g.in[s], &held)) {
      run.failed = TRUE;
      continue;
    }
    ReadElements(ins[s], run.series[s].data(), m);
  }
  SENSOROUT out[kMaxSeries];
  BOOL opened[kMaxSeries] = {};
  for (int s = 0; s < g.count; s++) {
    opened[s] = SensorOutOpen(&out[s], g.out[s], FALSE);
    if (!opened[s]) {
      ShellMessage(L"Error", p.create_error, W(g.out[s]).c_str());
      run.failed = TRUE;
    }
  }
  OpsMsgWindow(L"%ls", g.created);
  long matches = 0, misses = 0;
  if (!run.failed) {
    if (*pass_misses < 0)
      *pass_misses = (long)SensorMatchIndex(run.grid.data(), run.n, run.epoch.data(), m, run.match.data(), &run.order);
    misses = *pass_misses;
    matches = (long)run.n - misses;
    const long long *match = run.match.data();
    float *column = run.column.data();
    for (int s = 0; s < g.count; s++) {
      const float *series = run.series[s].data();
      for (size_t i = 0; i < run.n; i++) column[i] = match[i] >= 0 ? series[match[i]] : 0.0f;
      SensorOutFloats(&out[s], column, run.n);
    }
  }
  // Series made from inputs that could not be read, or that changed while
  // they were read, do not replace the old ones.
  if (run.failed || !InputsStand({&run.grid_in, &run.epoch_in, &ins[0], &ins[1], &ins[2]})) {
    run.failed = TRUE;
    for (int s = 0; s < g.count; s++) out[s].ok = FALSE;
  }
  for (int s = 0; s < g.count; s++) {
    if (opened[s] && !SensorOutClose(&out[s]) && !run.failed) {
      ShellMessage(L"Error", L"%ls", g.write_error);
      run.failed = TRUE;
    }
  }
  if (!run.failed && misses > 0 && (size_t)misses < run.n) {
    int answer = OpsAskYesNoCancel(L"%ls", g.zero_question);
    if (answer == IDYES || answer == IDNO) matches += FillZeros(run, g, misses, answer == IDYES);
  }
  OpsMsgWindow(g.summary, (long)m, (long)run.n, matches, misses);
}

// One pass: FALSE when its epoch times cannot be read or its arrays made.
BOOL RunPass(MATCHRUN &run, const PASSDEF &p) {
  size_t m = 0;
  if (!OpenSeries(&run.epoch_in, p.epoch, &m)) return FALSE;
  BOOL ok = m <= (size_t)INT32_MAX;
  try {
    // Grown to the largest pass, never shrunk: the memory stays for the next.
    if (ok) {
      run.epoch.resize(std::max(run.epoch.size(), m));
      for (int s = 0; s < kMaxSeries; s++) run.series[s].resize(std::max(run.series[s].size(), m));
    }
  } catch (const std::bad_alloc &) {
    ok = FALSE;
  }
  if (!ok) {
    run.epoch_in.Close();
    ShellMessage(L"Error", L"%ls", p.alloc_error);
    return FALSE;
  }
  ReadElements(run.epoch_in, run.epoch.data(), m);
  long pass_misses = -1;
  for (int g = 0; g < p.groups; g++) MatchGroup(run, p, p.group[g], m, &pass_misses);
  return TRUE;
}

}  // namespace

namespace {

// The first index at or after which times[] (ascending) is not below v, found
// by galloping from the guess g (where the last search ended): the grid
// mostly walks forward a second at a time, so the answer lies near g.
size_t LowerBoundFrom(const LONG *t, size_t m, LONG v, size_t g) {
  if (g > m) g = m;
  if (g < m && t[g] < v) {
    size_t lo = g + 1, step = 1;
    while (lo + step <= m && t[lo + step - 1] < v) {
      lo += step;
      step *= 2;
    }
    return (size_t)(std::lower_bound(t + lo, t + std::min(m, lo + step), v) - t);
  }
  size_t hi = g, step = 1;
  while (hi >= step && t[hi - step] >= v) {
    hi -= step;
    step *= 2;
  }
  const size_t lo = hi >= step ? hi - step : 0;
  return (size_t)(std::lower_bound(t + lo, t + hi, v) - t);
}

// The rule's walk over the grid: find(v, pos, &k) gives the first sensor
// record k at or after the search position pos with second v; a match keeps
// the position at k, a miss puts it back to 0.
template <typename Find>
long long WalkGrid(const LONG *grid, size_t n, long long *match, Find find) {
  long long misses = 0;
  size_t pos = 0;
  for (size_t i = 0; i < n; i++) {
    size_t k = 0;
    if (find(grid[i], pos, &k)) {
      pos = k;
      match[i] = (long long)k;
    } else {
      pos = 0;
      match[i] = -1;
      misses++;
    }
  }
  return misses;
}

// Sensor seconds in ascending order, the usual case: the records of one
// second lie together from their lower bound on, so the first at or after
// the search position is the later of the two, if it still has that second.
long long MatchAscending(const LONG *grid, size_t n, const LONG *times, size_t m, long long *match) {
  size_t lo = 0;
  return WalkGrid(grid, n, match, [&](LONG v, size_t pos, size_t *k) {
    lo = LowerBoundFrom(times, m, v, lo);
    *k = std::max(lo, pos);
    return *k < m && times[*k] == v;
  });
}

}  // namespace

long long SensorMatchIndex(const LONG *grid, size_t n, const LONG *times, size_t m, long long *match) {
  std::vector<uint32_t> order;
  return SensorMatchIndex(grid, n, times, m, match, &order);
}

long long SensorMatchIndex(const LONG *grid, size_t n, const LONG *times, size_t m, long long *match,
                           std::vector<uint32_t> *order_work) {
  if (std::is_sorted(times, times + m)) return MatchAscending(grid, n, times, m, match);
  // Otherwise the sensor records sorted by second, and by position within a
  // second: the first record of a second at or after the search position is
  // then a binary search away, where a scan from the position would be
  // linear. (Counts come from files of 4-byte values, so they fit 32 bits.)
  std::vector<uint32_t> &order = *order_work;
  order.resize(m);
  for (size_t k = 0; k < m; k++) order[k] = (uint32_t)k;
  std::sort(order.begin(), order.end(),
            [&](uint32_t x, uint32_t y) { return times[x] != times[y] ? times[x] < times[y] : x < y; });
  return WalkGrid(grid, n, match, [&](LONG v, size_t pos, size_t *k) {
    auto first = std::lower_bound(order.begin(), order.end(), v, [&](uint32_t r, LONG t) { return times[r] < t; });
    auto last = std::upper_bound(first, order.end(), v, [&](LONG t, uint32_t r) { return t < times[r]; });
    auto hit = std::lower_bound(first, last, (uint32_t)pos);
    if (hit == last) return false;
    *k = *hit;
    return true;
  });
}

int NetCDFFilePostProc(void) {
  ShellMsgWindowShow(FALSE);
  MATCHRUN run;
  if (!OpenSeries(&run.grid_in, kGrid, &run.n)) return FALSE;
  BOOL ok = run.n <= (size_t)INT32_MAX;
  try {
    // The grid and what every pass makes of it, once for the run.
    if (ok) {
      run.grid.resize(run.n);
      run.match.resize(run.n);
      run.column.resize(run.n);
    }
  } catch (const std::bad_alloc &) {
    ok = FALSE;
  }
  if (!ok) {
    ShellMessage(L"Error", L"NetCDFFilePostProc()\n\ngage_epocht_lpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  ReadElements(run.grid_in, run.grid.data(), run.n);
  for (const PASSDEF &p : kPasses) {
    int answer = OpsAskYesNoCancel(L"%ls", p.question);
    if (answer == IDCANCEL) {
      ShellMsgWindowShow(FALSE);
      return TRUE;
    }
    if (answer == IDYES && !RunPass(run, p)) return FALSE;
  }
  ShellMessage(L"Question", L"FINISH [YES] | [NO] ?");
  ShellMsgWindowShow(FALSE);
  return TRUE;
}
