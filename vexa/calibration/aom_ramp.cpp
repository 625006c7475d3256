// AOM ramp calibration table, the fixed ramp polynomial and the demodulation.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/input_files.h"
#include "vexa/core/report.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"

namespace {

// Rows of the linear ramp.
constexpr LONG kLinearRows = 100;
// Samples per block of the demodulation.
constexpr size_t kBlock = 4096;

// The white-space separated words of a text file, in order, with the line
// each stands on. FALSE when the file does not open as a regular file (it is
// opened without waiting; `info` says what is there) and when it changed or
// was cut while it was read (`fault` then names it and says so).
BOOL ReadWords(const TCHAR *flnm, std::vector<std::wstring> *words, std::vector<long> *lines, PLATFORMINPUT *info,
               std::wstring *fault) {
  CalText text;
  if (!text.Open(flnm)) {
    PlatformInputProbe(flnm, info);
    return FALSE;
  }
  info->kind = PLATFORM_INPUT_REGULAR;
  std::vector<TCHAR> line(4096);
  for (long no = 1; text.ReadLine(line.data(), (int)line.size()) >= 0; no++) {
    const TCHAR *p = line.data();
    while (*p) {
      while (*p && std::iswspace(*p)) p++;
      const TCHAR *b = p;
      while (*p && !std::iswspace(*p)) p++;
      if (p > b) {
        words->emplace_back(b, p);
        lines->push_back(no);
      }
    }
  }
  const std::wstring cause = text.Input().Fault();
  if (cause.empty()) return TRUE;
  *fault = std::wstring(L"AOM CALIBRATION FILE [") + text.Input().Name() + L"] " + cause;
  words->clear();
  lines->clear();
  return FALSE;
}

// The word as a number as a whole ("nan" and "inf" included); FALSE for
// anything else.
bool WordNumber(const std::wstring &w, double *v) {
  TCHAR *end = nullptr;
  double d = std::wcstod(w.c_str(), &end);
  if (end == w.c_str() || *end != 0) return false;
  *v = d;
  return true;
}

// The word as a whole number or a finite double; FALSE for anything else.
bool WordDouble(const std::wstring &w, double *v) {
  double d;
  if (!WordNumber(w, &d) || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

bool WordLong(const std::wstring &w, LONG *v) {
  double d;
  if (!WordDouble(w, &d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0) return false;
  *v = (LONG)d;
  return true;
}

// Frequency offset of a table row from its RF frequency.
float RowFrequency(double rf) {
  double off = Aom.RF_RevRmp_Stat == 1 ? Aom.RF_CalHi - rf : rf - Aom.RF_CalLo;
  return (float)(off * Aom.RF_Scalar);
}

void AllocMessage() { ShellMessage(L"Error", L"AomRFCalib()/volt_pt/frq_pt/v2f_pt - CORE ALLOCATION ERROR"); }

BOOL TableAlloc(float **volt_pt, float **frq_pt, float **v2f_pt, LONG n) {
  if (FAlloc1Dim(volt_pt, n) != 1 || FAlloc1Dim(frq_pt, n) != 1 || FAlloc1Dim(v2f_pt, n) != 1) {
    AllocMessage();
    return FALSE;
  }
  return TRUE;
}

// A number of the ramp file that is no finite number, or whose table value
// leaves the float range: the Warning naming file, line and value. FALSE.
BOOL NotFinite(const std::wstring &word, long line, const TCHAR *what) {
  Aom.RmpCal_Stat = 0;
  ShellMessage(L"Warning", L"AOM CALIBRATION FILE [%ls]\n\nLINE [%ld]: %ls [%ls] %ls\n\nABORTING", Aom.RmpCal_TFlnm, line,
               what, word.c_str(), L"IS NOT A FINITE NUMBER WITHIN THE FLOAT RANGE");
  return FALSE;
}

bool FloatRange(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// The ramp table from the ramp file's words: -1 when the header is incomplete
// (the caller falls back to the linear ramp), FALSE or TRUE otherwise.
int TableFromFile(const std::vector<std::wstring> &w, const std::vector<long> &line, float **volt_pt, float **frq_pt,
                  float **v2f_pt) {
  double lo, hi;
  LONG rows, aves;
  // Header numbers that read as numbers but are not finite are named.
  for (size_t k : {(size_t)1, (size_t)2}) {
    double x;
    if (k < w.size() && WordNumber(w[k], &x) && !std::isfinite(x))
      return NotFinite(w[k], line[k], k == 1 ? L"LOWER RF LIMIT" : L"UPPER RF LIMIT");
  }
  if (w.size() < 12 || !WordDouble(w[1], &lo) || !WordDouble(w[2], &hi) || !WordLong(w[7], &rows) ||
      !WordLong(w[8], &aves))
    return -1;
  Aom.RF_CalLo = lo;
  Aom.RF_CalHi = hi;
  Aom.RF_Aves = aves;
  // The rows actually present, up to the count of the header: the header's
  // count alone never decides how much is allocated.
  std::vector<double> volt, rf;
  size_t at = 12;
  while ((LONG)volt.size() < rows && at + 3 <= w.size()) {
    double v, f, third;
    if (!WordNumber(w[at], &v) || !WordNumber(w[at + 1], &f) || !WordNumber(w[at + 2], &third)) break;
    // Every value of a row is finite, and the voltage and the frequency the
    // row gives fit the table's floats.
    if (!FloatRange(v)) return NotFinite(w[at], line[at], L"RAMP VOLTAGE");
    if (!FloatRange(f)) return NotFinite(w[at + 1], line[at + 1], L"RF FREQUENCY");
    if (!std::isfinite(third)) return NotFinite(w[at + 2], line[at + 2], L"THIRD VALUE");
    const double off = (Aom.RF_RevRmp_Stat == 1 ? hi - f : f - lo) * Aom.RF_Scalar;
    if (!FloatRange(off)) return NotFinite(w[at + 1], line[at + 1], L"RF FREQUENCY (AS A TABLE FREQUENCY)");
    volt.push_back(v);
    rf.push_back(f);
    at += 3;
  }
  const LONG got = (LONG)volt.size();
  if (got < rows)
    ShellMessage(L"Warning", L"PREMATURE READ EOF IN AOM CALIBRATION FILE [%ls]", Aom.RmpCal_TFlnm);
  Aom.Volt_RmpPts = got;
  bool ascending = got >= 2;
  for (LONG i = 1; ascending && i < got; i++) ascending = volt[(size_t)i] > volt[(size_t)i - 1];
  if (!ascending) {
    Aom.RmpCal_Stat = 0;
    ShellMessage(L"Warning",
                 L"AOM CALIBRATION FILE [%ls]\n\nRAMP TABLE OF [%ld] ROWS NEEDS 2 OR MORE ROWS OF STRICTLY ASCENDING "
                 L"VOLTAGE\n\nABORTING",
                 Aom.RmpCal_TFlnm, (long)got);
    return FALSE;
  }
  if (!TableAlloc(volt_pt, frq_pt, v2f_pt, got)) return FALSE;
  for (LONG i = 0; i < got; i++) {
    (*volt_pt)[i] = (float)volt[(size_t)i];
    (*frq_pt)[i] = RowFrequency(rf[(size_t)i]);
    CalTrace(CAL_AREA_AOM, L"CTS=%ld, AOM VOLT=%f, FRQ=%f\n", (long)i, (*volt_pt)[i], (*frq_pt)[i]);
  }
  return TRUE;
}

// Why the linear ramp is used: no ramp file asked for or found, a file there
// that cannot be read (`fault` says why), or one whose header is not usable.
enum LinearWhy { kNotFound, kUnreadable, kBadHeader };

BOOL TableLinear(float **volt_pt, float **frq_pt, float **v2f_pt, LinearWhy why, const std::wstring &fault) {
  CalTrace(CAL_AREA_AOM, L"USING LINEAR RAMP\n");
  if (why == kUnreadable)
    ShellMessage(L"Info", L"CALIBRATION FILE [%ls] %ls\n\nLINEAR CALIBRATION USED", Aom.RmpCal_TFlnm, fault.c_str());
  else if (why == kBadHeader)
    ShellMessage(L"Info", L"CALIBRATION FILE [%ls] NOT USED: ITS HEADER IS INCOMPLETE\n\nLINEAR CALIBRATION USED",
                 Aom.RmpCal_TFlnm);
  else
    ShellMessage(L"Info", L"CALIBRATION FILE [%ls] NOT FOUND\n\nLINEAR CALIBRATION USED", Aom.RmpCal_TFlnm);
  Aom.RmpCal_Stat = 0;
  Aom.Volt_RmpPts = kLinearRows;
  Aom.RF_Aves = 25;
  if (!(Aom.VO_Max > Aom.VO_Min)) {
    ShellMessage(L"Warning", L"LINEAR RAMP\n\nVOLT HIGH [%f] MUST BE ABOVE VOLT LOW [%f]\n\nABORTING", Aom.VO_Max,
                 Aom.VO_Min);
    return FALSE;
  }
  const double vstep = ((double)Aom.VO_Max - Aom.VO_Min) / (kLinearRows - 1);
  const double rfstep = (Aom.RF_CalHi - Aom.RF_CalLo) / (kLinearRows - 1);
  if (!TableAlloc(volt_pt, frq_pt, v2f_pt, kLinearRows)) return FALSE;
  for (LONG i = 0; i < kLinearRows; i++) {
    (*volt_pt)[i] = (float)(Aom.VO_Min + i * vstep);
    (*frq_pt)[i] = RowFrequency(Aom.RF_CalLo + i * rfstep);
    CalTrace(CAL_AREA_AOM, L"CTS=%ld, AOM VOLT=%f, FRQ=%f\n", (long)i, (*volt_pt)[i], (*frq_pt)[i]);
  }
  // Rounded voltages of a very narrow range may still coincide.
  for (LONG i = 1; i < kLinearRows; i++) {
    if (!((*volt_pt)[i] > (*volt_pt)[i - 1])) {
      ShellMessage(L"Warning", L"LINEAR RAMP\n\nVOLT RANGE [%f]-[%f] TOO NARROW FOR [%ld] ROWS\n\nABORTING", Aom.VO_Min,
                   Aom.VO_Max, (long)kLinearRows);
      return FALSE;
    }
  }
  return TRUE;
}

} // namespace

BOOL AomRFCalib(float **volt_pt, float **frq_pt, float **v2f_pt) {
  if (Debug.Func_Stat == 1) DebugPrint(2, L"AomRFCalib()", 0);
  int built = -1;
  LinearWhy why = kNotFound;
  std::wstring fault;
  std::vector<std::wstring> words;
  std::vector<long> lines;
  PLATFORMINPUT info;
  if (Aom.RmpCal_Stat == 1) {
    std::wstring changed;
    if (ReadWords(Aom.RmpCal_TFlnm, &words, &lines, &info, &changed)) {
      CalTrace(CAL_AREA_AOM, L"AOM CALIBRATION FILE USED\n");
      CalMsg(L"   AOM CALIBRATION FILE USED [%ls]\n", Aom.RmpCal_TFlnm);
      built = TableFromFile(words, lines, volt_pt, frq_pt, v2f_pt);
      if (built == -1) {
        Aom.RmpCal_Stat = 0;
        why = kBadHeader;
        ShellMessage(L"Warning", L"FORMAT ERROR IN AOM CALIBRATION FILE [%ls]", Aom.RmpCal_TFlnm);
      }
    } else if (!changed.empty()) {
      // A table from a file that changed under the read is no table.
      ShellMessage(L"Warning", L"AomRFCalib()\n\n%ls\n\nABORTING", changed.c_str());
      return FALSE;
    } else if (info.kind != PLATFORM_INPUT_MISSING && info.kind != PLATFORM_INPUT_DANGLING) {
      why = kUnreadable;
      fault = InputFaultText(&info);
    }
  }
  if (built == -1) built = TableLinear(volt_pt, frq_pt, v2f_pt, why, fault);
  if (built != TRUE) {
    FFree1Dim(volt_pt);
    FFree1Dim(frq_pt);
    FFree1Dim(v2f_pt);
    return FALSE;
  }
  const LONG n = Aom.Volt_RmpPts;
  Aom.VO_Min = (*volt_pt)[0];
  Aom.VO_Max = (*volt_pt)[n - 1];
  if (FSpline(*volt_pt - 1, *frq_pt - 1, n, 1e30f, 1e30f, *v2f_pt - 1) != 1) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"AomRFCalib()", 1);
  return TRUE;
}

float AOMPolyFit(float volt) {
  const float c0 = -358.27f, c1 = 80.675f, c2 = -5.705f, c3 = 0.5433f, c4 = -0.01548f;
  const float v2 = volt * volt, v3 = v2 * volt, v4 = v3 * volt;
  float s = c0;
  s += c1 * volt;
  s += c2 * v2;
  s += c3 * v3;
  s += c4 * v4;
  return (float)(250.0 + s);
}

namespace {

// The open files of one demodulation.
struct DemodFiles {
  CheckedInput data, phase;
  PLATFORMREPLACE out{}, out1{};
  bool out_open = false, out1_open = false;
  // Commits the outputs (commit_ok) once both inputs are checked, else
  // leaves the older outputs as they were.
  void Close(bool commit_ok, BOOL *ok) {
    if (commit_ok && out_open && !CheckedInputsStand(L"DemodProc()", {&data, &phase}, out.target.c_str())) {
      commit_ok = false;
      *ok = FALSE;
    }
    data.Close();
    phase.Close();
    for (auto [r, open] : {std::pair<PLATFORMREPLACE *, bool *>{&out, &out_open}, {&out1, &out1_open}}) {
      if (!*open) continue;
      if (commit_ok) {
        if (!PlatformReplaceCommit(r, PLATFORM_NEW_FILE_BITS)) {
          ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING", r->target.c_str());
          *ok = FALSE;
        }
      } else {
        PlatformReplaceAbandon(r);
      }
      *open = false;
    }
  }
};

BOOL DemodOpen(short proc_set, DemodFiles *f, TCHAR *out1_flnm) {
  const short roles[3] = {Aom.Radio_Chn[0], Aom.Radio_Chn[5], Aom.Radio_Chn[4]};
  for (int r = 0; r < 3; r++) {
    if (roles[r] < 0 || roles[r] > 8) {
      ShellMessage(L"Warning", L"DemodProc()\n\nCHANNEL [%hd] OF A ROLE OUTSIDE 0-8\n\nABORTING", roles[r]);
      return FALSE;
    }
  }
  for (short c = 0; c < 9; c++) {
    const TCHAR *name = Cnv.Out_TFlnm[proc_set][c];
    if (roles[0] == c) {
      if (!f->data.Open(name)) {
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY CALIBRATION FILE [%ls] FOR READING", name);
        return FALSE;
      }
    }
    if (roles[1] == c) {
      if (!f->phase.Open(name)) {
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY PHASE FILE [%ls] FOR READING", name);
        return FALSE;
      }
    }
    if (roles[2] == c) {
      if (PlatformFileExists(name) && ShellMessage(L"Question", L"OVERWRITE FILE [%ls]?", name) != IDYES) {
        ShellMessage(L"Info", L"OUTPUT FILE [%ls] NOT OVERWRITTEN", name);
        return FALSE;
      }
      if (!CalNameJoin(out1_flnm, name, L"1", L"DemodProc()")) return FALSE;
      if (!PlatformReplaceOpen(&f->out, name, L"__vxdemod", L"wb")) {
        ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING", name);
        return FALSE;
      }
      f->out_open = true;
      if (!PlatformReplaceOpen(&f->out1, out1_flnm, L"__vxdemod", L"wb")) {
        ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING", out1_flnm);
        return FALSE;
      }
      f->out1_open = true;
    }
  }
  return TRUE;
}

} // namespace

BOOL DemodProc(short proc_set, LONG mark_lo, LONG mark_hi) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"DemodProc()", 0);
  if (proc_set < 0 || proc_set >= CNV_SETS) return FALSE;
  DemodFiles f;
  TCHAR out1_flnm[CAL_FLNM] = L"";
  BOOL ok = TRUE;
  if (!DemodOpen(proc_set, &f, out1_flnm)) {
    f.Close(false, &ok);
    return FALSE;
  }
  if (mark_lo > mark_hi) std::swap(mark_lo, mark_hi);
  if (mark_lo == mark_hi) {
    mark_lo = 0;
    mark_hi = (LONG)CalFilePoints(Cnv.Out_TFlnm[proc_set][Aom.Radio_Chn[0]]) - 1;
  }
  if (mark_lo >= mark_hi) {
    f.Close(false, &ok);
    ShellMessage(L"Warning", L"MARKED DATA INTERVAL CANNOT BE ZERO\n\nABORTING");
    return FALSE;
  }
  const long long delay = (long long)Aom.Err_Frq[0];
  std::vector<float> data(kBlock), phase(kBlock);
  if (!CalSeekPoint(f.data.Fd(), mark_lo) || !CalSeekPoint(f.phase.Fd(), mark_lo + delay)) {
    f.Close(false, &ok);
    ShellMessage(L"Warning", L"PREMATURE READ EOF");
    return FALSE;
  }
  bool plus = true;
  double sum = 0.0;
  long long count = 0;
  float last = 0.0f;
  auto run_end = [&](FILE *fp) {
    if (count != 0) last = (float)(sum / (double)count);
    fwrite(&last, sizeof last, 1, fp);
    sum = 0.0;
    count = 0;
  };
  for (long long t = mark_lo; t <= mark_hi;) {
    size_t want = (size_t)std::min<long long>((long long)kBlock, (long long)mark_hi - t + 1);
    if (CalReadFloats(&f.data, data.data(), want) < want || CalReadFloats(&f.phase, phase.data(), want) < want) {
      f.Close(false, &ok);
      ShellMessage(L"Warning", L"PREMATURE READ EOF");
      return FALSE;
    }
    for (size_t i = 0; i < want; i++) {
      double p = std::fabs((double)phase[i]);
      if (plus && p < Aom.MarkLock_Volt) {
        run_end(f.out.fp);
        plus = false;
      } else if (!plus && p > Aom.MarkLock_Volt) {
        run_end(f.out1.fp);
        plus = true;
      }
      sum += data[i];
      count++;
    }
    t += (long long)want;
  }
  f.Close(true, &ok);
  if (!ok) return FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"DemodProc()", 1);
  return TRUE;
}
