// Wavemeter repairs of JumpPointFind: read errors (procedure 2), repeated
// readings of a wavemeter that holds its last value (procedure 3), and the
// repair of one repeated section (procedure 6). Each writes the wavemeter
// name followed by "F", keeping columns 1 and 2 of every reading; a reading
// flagged negative is repaired by its magnitude and written back negative.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/jump_procs.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"

namespace {

// Readings above this are error codes of the instrument.
constexpr double kErrCode = 11900.0;

struct Reading {
  double v = 0.0;   // magnitude
  bool neg = false; // flagged by the acquisition
  long fld = 0;     // second column
  int nf = 0;       // number of columns read (0: no reading)
  double Signed() const { return neg ? -v : v; }
};

// Scans a line as "%lf%ld"; nf 0 when it holds no number.
Reading Scan(const TCHAR *line) {
  Reading r;
  double v;
  long f = 0;
  r.nf = swscanf(line, L"%lf%ld", &v, &f);
  if (r.nf < 1) {
    r.nf = 0;
    return r;
  }
  r.v = std::fabs(v);
  r.neg = v < 0;
  r.fld = r.nf == 2 ? f : 0;
  return r;
}

struct RepairCounts {
  unsigned long lines = 0;
  long detected = 0, decimal = 0, reversed = 0, jumps = 0, added = 0, corrected = 0, over = 0, averaged = 0;
};

// The history of the last readings: f2 the previous, f3 and f4 before it.
struct History {
  Reading f2, f3, f4;
  void Shift(const Reading &f1) {
    f4 = f3;
    f3 = f2;
    f2 = f1;
  }
  // A reversal: f2 back near f4 while f3 lies outside their range by more than t.
  bool Reversal(double jd10, double t, bool with_step) const {
    if (!f2.nf || !f3.nf || !f4.nf) return false;
    if (with_step && !(std::fabs(f2.v - f4.v) < jd10)) return false;
    return f3.v > std::max(f2.v, f4.v) + t || f3.v < std::min(f2.v, f4.v) - t;
  }
};

void SummaryPost(const RepairCounts &c) {
  CalMsg(L"      BURLEIGH | HI-FINESSE WAVEMETER NUMERICAL ERROR SUMMARY\n      TOTAL LINES\t=[%lu]\n      DETECTED "
         L"ERRS\t=[%ld]\n      DECIMAL ERRS\t=[%ld]\n      FRQ REVERSED\t=[%ld]\n      JMP/NEG ERRS\t=[%ld]\n      ADD "
         L"FRQS\t\t=[%ld]\n      CORR ERRS\t=[%ld]\n      FRQ>%.1lf\t=[%ld]\n      FRQ AVERAGED\t=[%ld]\n",
         c.lines, c.detected, c.decimal, c.reversed / 2, c.jumps, c.added, c.corrected, kErrCode, c.over, c.averaged);
}

// The question of a repair (only when C_Intv_Pts is not 0; when it is
// negative only when the repair fell short or the count of corrections less
// detections changed since the last question). Returns IDYES, IDNO, IDCANCEL
// or 0 when not asked.
int RepairQuestion(const TCHAR *title, const RepairCounts &c, long *last_diff, bool reached, unsigned long line_no,
                   double unrep, double f1, double f3, double corrected) {
  const LONG intv = Cnl.C_Intv_Pts;
  if (intv == 0) return 0;
  if (intv < 0 && reached && c.corrected - c.detected == *last_diff) return 0;
  *last_diff = c.corrected - c.detected;
  return CalAskYesNoCancel(L"%ls\n\nLINE NO=[%lu]\n\n[%lf] ORIGINAL\n[%lf] N-1 FRQ\n[%lf] N+1 FRQ\n\n[%lf] USE CORRECTED "
                           L"[YES]\n[%lf] USE AVERAGE   [NO]\n\nABORT [CANCEL]",
                           title, line_no, unrep, f1, f3, corrected, 0.5 * (f1 + f3));
}

// Repairs a middle reading f2 that differs from both neighbours: a shifted
// decimal point is rescaled into the neighbours' decade, then decade by
// decade the digits of the next reading f1 are taken until f2 lies within jd
// of it. TRUE when it got there.
bool RepairDigits(double *f2, double f1, double f3, double jd, double t, RepairCounts *c) {
  if (*f2 < 10000.0 || *f2 > 100000.0) {
    double d = 1e7;
    while (d >= 1.0 && *f2 / d < 1.0) d /= 10.0;
    *f2 = *f2 * 10000.0 / d;
    c->decimal++;
  }
  for (int e = 4; e >= -2 && std::fabs(f1 - *f2) > jd; e--) {
    const double d = std::pow(10.0, e);
    double t1 = std::trunc(f1 / d) * d;
    const double t2 = std::trunc(*f2 / d) * d;
    if (t1 == t2) continue;
    if (f1 < *f2 + t1 - t2 - t / 100.0 || *f2 + t1 - t2 + t / 100.0 < f3) t1 -= d;
    *f2 = *f2 + t1 - t2;
    c->corrected++;
  }
  return std::fabs(f1 - *f2) <= jd;
}

// Writing a reading in the layouts of the repaired copy.
void WriteA(FILE *fp, const Reading &r, long detected) {
  if (r.nf == 1)
    FilePrintf(fp, "%lf %ld\n", r.Signed(), detected);
  else
    FilePrintf(fp, "%lf %ld %ld\n", r.Signed(), r.fld, detected);
}

// Variant A ("BURLEIGH | HIGH FINESSE"); FALSE after CANCEL.
BOOL RepairA(CalText *in, FILE *out, RepairCounts *c) {
  const double jd = std::fabs(Cnl.C_Jump_Diff), t = jd / 100.0;
  History h;
  long last_diff = 0;
  TCHAR line[255];
  while (in->ReadLine(line, 255) >= 0) {
    Reading f1 = Scan(line);
    if (!f1.nf) continue;
    c->lines++;
    if (f1.neg) c->jumps++;
    if (f1.v > kErrCode) {  // dropped; history kept
      c->over++;
      if (f1.nf == 2 && h.f2.nf) WriteA(out, h.f2, c->detected);
      continue;
    }
    if (h.f2.nf && h.f3.nf && !(std::fabs(f1.v - h.f3.v) >= 10.0 * jd) && std::fabs(f1.v - h.f2.v) > jd &&
        std::fabs(h.f3.v - h.f2.v) > jd) {
      c->detected++;
      const double unrep = h.f2.v;
      const bool reached = RepairDigits(&h.f2.v, f1.v, h.f3.v, jd, t, c);
      int a = RepairQuestion(L"(2) BURLEIGH WAVEMETER NUMERICAL ERROR REPAIR", *c, &last_diff, reached, c->lines, unrep,
                             f1.v, h.f3.v, h.f2.v);
      if (a == IDCANCEL) return FALSE;
      if (a == IDNO) {
        h.f2.v = 0.5 * (f1.v + h.f3.v);
        c->averaged++;
      }
    }
    if (h.f2.nf) {
      WriteA(out, h.f2, c->detected);
      if (h.Reversal(10.0 * jd, t, true)) c->reversed++;
    }
    h.Shift(f1);
  }
  if (h.f2.nf) WriteA(out, h.f2, c->detected);
  return TRUE;
}

void WriteB(FILE *fp, const Reading &r, unsigned long line_no, long detected) {
  FilePrintf(fp, "%lf %ld %lu %ld\n", r.Signed(), r.fld, line_no, detected);
}

// Variant B ("HIGH FINESSE"): readings checked against a running window of
// C_Ave_Pts readings, gaps in the counter filled; FALSE after CANCEL or when
// the window cannot be made.
BOOL RepairB(CalText *in, FILE *out, RepairCounts *c) {
  Cnl.C_Ave_Pts = -Cnl.C_Ave_Pts;
  const LONG wn = Cnl.C_Ave_Pts;
  std::vector<double> win;
  try {
    win.reserve((size_t)wn);
  } catch (...) {
    ShellMessage(L"Error", L"JumpPointFind()/frqD_ary - CORE ALLOCATION ERROR");
    return FALSE;
  }
  const double jd = std::fabs(Cnl.C_Jump_Diff), t = jd / 100.0;
  History h;
  long last_diff = 0, last_rescan = -1000;
  unsigned long seen = 0;
  TCHAR line[255];
  while (in->ReadLine(line, 255) >= 0) {
    double v, third;
    long fld = 0;
    const int n = swscanf(line, L"%lf %ld %lf", &v, &fld, &third);
    if (n < 1 || n == 3 || v < 0) continue;
    c->lines++;
    Reading f1{v, false, n >= 2 ? fld : 0, n};
    if (h.f2.nf && h.f3.nf) {
      if (f1.v <= kErrCode && (std::fabs(f1.v - h.f3.v) >= 10.0 * jd || f1.fld == 0)) {
        win.clear();  // a rescan: the window starts again
        if (last_rescan < 0 || (long)c->lines > last_rescan + 10) c->jumps++;
        last_rescan = (long)c->lines;
      } else if (f1.v > kErrCode) {
        c->over++;
        continue;
      } else {
        if ((LONG)win.size() == wn) win.erase(win.begin());
        win.push_back(f1.v);
        if ((LONG)win.size() == wn && wn > 0) {
          double m = 0.0, s = 0.0;
          for (double x : win) m += x;
          m /= wn;
          for (double x : win) s += (x - m) * (x - m);
          s = wn > 1 ? std::sqrt(s / (wn - 1)) : 0.0;
          const double limit = std::max(5.0 * s, 0.3);
          if (++seen % 100 == 0) ShellStatus(0, L"[%lu] 5 * STD DEV=[%lf]", (unsigned long)c->lines, limit);
          if (std::fabs(f1.v - m) > limit && std::labs(f1.fld - h.f2.fld) <= wn) {
            f1.v = h.f2.v;
            c->jumps++;
          }
        }
        if (std::fabs(f1.v - h.f2.v) > jd && std::fabs(h.f3.v - h.f2.v) > jd) {
          c->detected++;
          const double unrep = h.f2.v;
          h.f2.v = 0.5 * (f1.v + h.f3.v);
          c->corrected++;
          if (Cnl.C_Intv_Pts == 0) {
            c->averaged++;
          } else if (RepairQuestion(L"(2) WAVEMETER NUMERICAL ERROR REPAIR", *c, &last_diff, true, c->lines, unrep,
                                    f1.v, h.f3.v, h.f2.v) == IDCANCEL) {
            return FALSE;
          }
        }
      }
    } else if (f1.v > kErrCode) {
      c->over++;
      continue;
    }
    if (h.f2.nf) {
      WriteB(out, h.f2, c->lines, c->detected);
      // A gap in the counter: readings in even steps between f2 and f1.
      const long gap = f1.fld - h.f2.fld;
      if (wn > 0 && std::labs(gap) > wn) {
        Reading ins = h.f2;
        for (LONG k = 1; k < wn; k++) {
          ins.v += (f1.v - h.f2.v) / wn;
          ins.fld += std::labs(gap) / wn;
          c->added++;
          c->detected++;
          if (k == 1)
            FilePrintf(out, "%lf %ld %lu %ld %ld %.6lf %.6lf\n", ins.v, ins.fld, c->lines, c->detected, 0L, f1.v,
                       h.f3.v);
          else
            FilePrintf(out, "%lf %ld %lu %ld %ld\n", ins.v, ins.fld, c->lines, c->detected, (long)k);
        }
      }
      if (h.Reversal(10.0 * jd, t, true)) c->reversed++;
    }
    h.Shift(f1);
  }
  if (h.f2.nf) WriteB(out, h.f2, c->lines, c->detected);
  return TRUE;
}

// Opens the wavemeter file and its repaired copy (created, or appended to).
BOOL OpenRepair(CalText *in, PLATFORMREPLACE *out) {
  if (!in->Open(Aom.WaveMeter_TFlnm)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING", Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  TCHAR name[CAL_FLNM];
  return JumpRepairName(name) && JumpOutOpen(out, name, L" FOR WRITING");
}

const TCHAR *kWhat = L"JumpPointFind()";

} // namespace

BOOL JumpReadErrorRepair(short) {
  CalText in;
  PLATFORMREPLACE out;
  if (!OpenRepair(&in, &out)) return FALSE;
  RepairCounts c;
  BOOL ok = Cnl.C_Ave_Pts >= 0 ? RepairA(&in, out.fp, &c) : RepairB(&in, out.fp, &c);
  if (!JumpOutCommit(&out, L" FOR WRITING", kWhat, {&in.Input()})) return FALSE;
  SummaryPost(c);
  return ok;
}

BOOL JumpRepeatRepair(short) {
  CalText in;
  if (!in.Open(Aom.WaveMeter_TFlnm)) {
    ShellMessage(L"Warning", L"[3] FAILED TO OPEN|READ ASCII FILE [%ls] FOR READING", Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  std::vector<Reading> rd;
  bool two = false;
  TCHAR line[255];
  try {
    while (in.ReadLine(line, 255) >= 0) {
      Reading r = Scan(line);
      if (!r.nf) continue;
      two = two || r.nf == 2;
      rd.push_back(r);
    }
  } catch (...) {
    ShellMessage(L"Warning", L"[3] FAILED TO OPEN|READ ASCII FILE [%ls] FOR READING", Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  TCHAR name[CAL_FLNM];
  PLATFORMREPLACE out;
  if (!JumpRepairName(name) || !JumpOutOpen(&out, name, L" FOR WRITING")) return FALSE;
  const double jd = std::fabs(Cnl.C_Jump_Diff);
  long negative = 0, corrected = 0, changes = 0;
  double step_sum = 0.0, a = 0.0;
  long r_len = 0;
  auto write = [&](const Reading &r, long count) {
    if (two)
      FilePrintf(out.fp, "%lf %ld %ld\n", r.v, r.fld, count);
    else
      FilePrintf(out.fp, "%lf %ld\n", r.v, count);
  };
  for (auto &r : rd) {
    if (r.neg) negative++;
    r.neg = false;
  }
  // run: the repeats pending after the reading `base`, the last one written.
  std::vector<Reading> run;
  Reading base;
  for (size_t i = 0; i < rd.size(); i++) {
    const Reading &x = rd[i];
    if (i == 0 || std::fabs(x.v - rd[i - 1].v) >= jd) {
      for (auto &q : run) write(q, 0);
      run.clear();
      write(x, 0);
      base = x;
    } else if (x.v == rd[i - 1].v) {
      run.push_back(x);
    } else {
      changes++;
      step_sum += x.v - base.v;
      a = step_sum / changes;
      r_len = (long)std::trunc((double)i / changes + 0.5);
      for (long m = 1; r_len > 0 && m * r_len < (long)run.size(); m++) {
        for (size_t p = (size_t)(m * r_len - 1); p < run.size(); p++) run[p].v = base.v + m * a;
        corrected++;
      }
      for (auto &q : run) write(q, corrected);
      run.clear();
      write(x, corrected);
      base = x;
    }
  }
  for (auto &q : run) write(q, corrected);
  if (!JumpOutCommit(&out, L" FOR WRITING", kWhat, {&in.Input()})) return FALSE;
  if (corrected > 0 || negative > 0)
    ShellMessage(L"Info",
                 L"[3] WAVEMETER INVALID READING SUMMARY\n\nTOTAL FRQS:FIELDS=[%ld]:[%ld]\n\nRANGE(NEG) ERRS=[%ld]\n"
                 L"CORRD ERRS=[%ld]\n\nAVE SAME FRQ=[%ld]\nAVE FRQ INTV=[%lf]",
                 (long)rd.size(), two ? 2L : 1L, negative, corrected, r_len, a);
  CalMsg(L"      WAVEMETER INVALID READING SUMMARY\n      TOTAL FRQS:FIELDS=[%ld]:[%ld]\n      RANGE(NEG) ERRS=[%ld]\n"
         L"      CORR ERRS=[%ld]\n      AVE SAME FRQ=[%ld]\n      AVE FRQ INTV=[%lf]\n",
         (long)rd.size(), two ? 2L : 1L, negative, corrected, r_len, a);
  return TRUE;
}

BOOL JumpSectionRepair(short proc_set) {
  CalText in;
  if (!in.Open(Aom.WaveMeter_TFlnm)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING", Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  TCHAR name[CAL_FLNM];
  if (!JumpRepairName(name)) return FALSE;
  const ULONG lo = Aom.THz_MkLimLo_ULVal, hi = Aom.THz_MkLimHi_ULVal;
  CalMsg(L"      MARKER LIMITS \t=[%lu] - [%lu]\n", (unsigned long)lo, (unsigned long)hi);
  // Reading k stands for data point k x the points per reading.
  const long long per = ThzPointsPerReading(proc_set);
  const double jd = std::fabs(Cnl.C_Jump_Diff), t = jd / 100.0;
  History h;
  long lines = 0, detected = 0, reversed = 0, negative = 0, tol = 1;
  long long k = -1;
  TCHAR line[255];
  // The repaired lines of the section, kept until the wavemeter file is
  // found as it was when they were read: a later section is appended in
  // place, so nothing is written before that.
  std::string repaired;
  while (in.ReadLine(line, 255) >= 0) {
    Reading f1 = Scan(line);
    if (!f1.nf) continue;
    k++;
    if (k * per < (long long)lo) continue;
    if (k * per >= (long long)hi) break;
    lines++;
    if (f1.neg) negative++;
    if (h.f2.nf) {
      if (std::fabs(f1.v - h.f2.v) > jd * tol) {
        f1.v = h.f2.v;
        detected++;
        tol++;
      } else {
        tol = 1;
      }
      LinePrintf(&repaired, "%lf %ld %ld\n", h.f2.Signed(), h.f2.fld, detected);
      if (h.Reversal(0.0, t, false)) reversed++;
    }
    h.Shift(f1);
  }
  if (h.f2.nf) {
    LinePrintf(&repaired, "%lf %ld %ld\n", h.f2.Signed(), h.f2.fld, detected);
  }
  if (!CheckedInputsStand(kWhat, {&in.Input()}, name)) return FALSE;
  // The first section starts a new repaired file, which replaces an older
  // one only when whole; a later section is appended in place, its lines on
  // the disk once it is closed.
  PlatformReplaceFile fresh;
  FILE *out = nullptr;
  if (lo == 0)
    out = fresh.Open(name, L"__vxwmrep", L"w") ? fresh.Fp() : nullptr;
  else
    out = _wfopen(name, L"a");
  if (out == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR APPENDING", name);
    return FALSE;
  }
  const bool all = std::fwrite(repaired.data(), 1, repaired.size(), out) == repaired.size();
  const bool written = (lo == 0 ? fresh.Commit() : PlatformCloseSynced(out, name)) && all;
  if (!written) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR APPENDING", name);
    return FALSE;
  }
  CalMsg(L"      HI-FINESSE WAVEMETER NUMERICAL ERROR SUMMARY\n      TOTAL LINES\t=[%ld]\n      DETECTED ERRS\t=[%ld]\n"
         L"      FRQ REVERSED\t=[%ld]\n      JMP/NEG ERRS\t=[%ld]\n      JUMP DIFF USED\t=[%lf]\n",
         lines, detected, reversed / 2, negative, jd);
  return TRUE;
}
