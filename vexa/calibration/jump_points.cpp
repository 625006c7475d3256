// Jump points: the entry JumpPointFind and the procedures that write marker
// positions (0 ramp jumps, 1 wavemeter-log jumps, 4 TTL transitions,
// 5 transmission points).
#include "platform/file.h"
#include "vexa/calibration/jump_points.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/jump_procs.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/win.h"

namespace {

// 65536 floats are read per block.
constexpr size_t kBlock = 65536;

// Jump detection: a value is tested against the reference; after a jump the
// next `skip` values are passed over and the one after them becomes the
// reference untested. `is_jump` decides a jump from (reference, value).
template <class Test>
struct JumpDetector {
  // Tells from the reference and the current value whether a jump occurred.
  Test is_jump;
  // The number of values passed over after each jump.
  LONG skip;
  // retake marks that the next value becomes the reference without being tested.
  bool have_ref = false, retake = false;
  double ref = 0.0;
  LONG skipping = 0;
  // Example with skip 2 and a difference test of 1 on values 0 0 5 5 5 5: the first 0 becomes the
  // reference, the second 0 is tested, the first 5 is reported as a jump, the next two 5s are
  // skipped, and the last 5 becomes the new reference.
  bool Step(double v) {
    if (skipping > 0) {
      if (--skipping == 0) retake = true;
      return false;
    }
    if (!have_ref || retake) {
      ref = v;
      have_ref = true;
      retake = false;
      return false;
    }
    if (is_jump(ref, v)) {
      skipping = skip;
      // With skip 0 the very next value still becomes the reference; without this it would be
      // tested against the old level and the same jump would be reported again.
      if (skipping == 0) retake = true;
      return true;
    }
    ref = v;
    return false;
  }
};

template <class Test>
JumpDetector<Test> MakeDetector(Test t) {
  // The skip comes from C_Ave_Pts, with a negative value treated as 0.
  return JumpDetector<Test>{t, std::max<LONG>(Cnl.C_Ave_Pts, 0)};
}

const TCHAR *kCreateTail = L" FOR WRITING";
const TCHAR *kWhat = L"JumpPointFind()";

} // namespace

BOOL JumpOpenSignal(CheckedInput *in, PLATFORMREPLACE *out) {
  if (!in->Open(Cnl.C_MkFlnm)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING", Cnl.C_MkFlnm);
    return FALSE;
  }
  if (JumpOutOpen(out, Cnl.C_PosFlnm, kCreateTail)) return TRUE;
  // When the output cannot be created, the input is closed again, so a FALSE result leaves nothing
  // open.
  in->Close();
  return FALSE;
}

namespace {

// The wavemeter file and the marker file, with the texts of the procedure.
BOOL OpenWavemeter(CalText *wm, PLATFORMREPLACE *out, const TCHAR *open_fmt, const TCHAR *tail) {
  if (!wm->Open(Aom.WaveMeter_TFlnm)) {
    ShellMessage(L"Warning", open_fmt, Aom.WaveMeter_TFlnm);
    return FALSE;
  }
  return JumpOutOpen(out, Cnl.C_PosFlnm, tail);
}

} // namespace

BOOL JumpOutOpen(PLATFORMREPLACE *r, const TCHAR *flnm, const TCHAR *tail) {
  // The marker file is opened through a replace handle, which the JumpOutCommit overloads finish
  // or abandon.
  if (PlatformReplaceOpen(r, flnm, L"__vxjump", L"w")) return TRUE;
  ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls]%ls", flnm, tail);
  return FALSE;
}

BOOL JumpOutCommit(PLATFORMREPLACE *r, const TCHAR *tail) {
  // The target name is copied before the commit so the failure message still has it, whatever the
  // commit does to r.
  std::wstring name = r->target;
  if (PlatformReplaceCommit(r, PLATFORM_NEW_FILE_BITS)) return TRUE;
  ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls]%ls", name.c_str(), tail);
  return FALSE;
}

BOOL JumpOutCommit(PLATFORMREPLACE *r, const TCHAR *tail, const TCHAR *what,
                   std::initializer_list<const CheckedInput *> inputs) {
  const std::wstring name = r->target;
  // The output is committed only when CheckedInputsStand accepts every input; otherwise it is
  // abandoned.
  if (CheckedInputsStand(what, inputs, name.c_str())) return JumpOutCommit(r, tail);
  PlatformReplaceAbandon(r);
  return FALSE;
}

BOOL JumpMarkedInterval(short proc_set, const TCHAR *question) {
  LONG *m = Win.Mark_LAry[proc_set];
  // Example: marks 500 and 200 become 200 and 500. Equal marks are cleared to 0 and 0 without
  // asking, and a NO clears them too. Only YES returns TRUE.
  if (m[1] < m[0]) std::swap(m[0], m[1]);
  if (m[0] == m[1]) {
    m[0] = m[1] = 0;
    return FALSE;
  }
  if (ShellMessage(L"Question", L"%ls", question) == IDYES) return TRUE;
  m[0] = m[1] = 0;
  return FALSE;
}

BOOL JumpRepairName(TCHAR *name) { return CalNameJoin(name, Aom.WaveMeter_TFlnm, L"F", L"JumpPointFind()"); }

BOOL JumpRampPoints(short) {
  CheckedInput in;
  PLATFORMREPLACE out;
  if (!JumpOpenSignal(&in, &out)) return FALSE;
  const double jd = std::fabs(Cnl.C_Jump_Diff);
  auto det = MakeDetector([jd](double ref, double v) { return std::fabs(ref - v) > jd; });
  std::vector<float> buf(kBlock);
  ULONG lines = 0;
  long long point = 0;
  for (size_t got; (got = CalReadFloats(&in, buf.data(), kBlock)) > 0;) {
    for (size_t i = 0; i < got; i++, point++) {
      if (!det.Step(buf[i])) continue;
      // Each position is shifted back by half the interval: a jump at point 1000 with C_Intv_Pts
      // 100 writes 950, and positions near the start can go negative.
      TStrFilePrintf(out.fp, L"%ld\n", (long)(point - Cnl.C_Intv_Pts / 2));
      lines++;
    }
  }
  if (!JumpOutCommit(&out, kCreateTail, kWhat, {&in})) return FALSE;
  // Row 9 of C_Tot_UPts receives the count of written lines.
  Cnl.C_Tot_UPts[9][0] = lines;
  const TCHAR *fmt = L"JUMP POINTS WRITTEN=[%lu]\n      INTV SHIFT=[%ld]/2 & CONSEC PT MIN=[%ld]\n      ASCII FILE "
                     L"WRITTEN=[%ls]\n";
  ShellMessage(L"Info", (std::wstring(L"   ") + fmt).c_str(), (unsigned long)lines, (long)Cnl.C_Intv_Pts,
               (long)Cnl.C_Ave_Pts, Cnl.C_PosFlnm);
  CalMsg((std::wstring(L"      ") + fmt).c_str(), (unsigned long)lines, (long)Cnl.C_Intv_Pts, (long)Cnl.C_Ave_Pts,
         Cnl.C_PosFlnm);
  return TRUE;
}

BOOL JumpWavemeterPoints(short proc_set) {
  const BOOL limits = JumpMarkedInterval(
      proc_set, L"JUMP POINT SEARCH\n\nMARKED INTERVAL IS DEFINED\n\nUSE MARKED INTERVAL [YES] | USE COMPLETE FILE [NO]?");
  // Without limits both marks were cleared to 0, so lo is 0 here.
  const LONG lo = Win.Mark_LAry[proc_set][0], hi = Win.Mark_LAry[proc_set][1];
  PLATFORMREPLACE out;
  CalText wm;
  if (!OpenWavemeter(&wm, &out, L"FAILED TO OPEN ASCII FILE [%ls] FOR READING", kCreateTail)) return FALSE;
  const double jd = std::fabs(Cnl.C_Jump_Diff);
  auto det = MakeDetector([jd](double ref, double v) { return std::fabs(ref - v) > jd; });
  TStrFilePrintf(out.fp, L"%ld\n", (long)lo);
  ULONG written = 1;
  LONG jumps = 0;
  long long c = 0;
  TCHAR line[255];
  for (; wm.ReadLine(line, 255) >= 0; c++) {
    // Each text line stands for one interval of C_Intv_Pts points. An unparsable line still
    // advances c.
    const long long point = c * Cnl.C_Intv_Pts;
    double v;
    if ((limits && (point < lo || point > hi)) || swscanf(line, L"%lf", &v) != 1) continue;
    // Only magnitudes are compared, so a sign change alone is not a jump.
    if (!det.Step(std::fabs(v))) continue;
    TStrFilePrintf(out.fp, L"%ld\n", (long)point);
    written++;
    jumps++;
  }
  // The list is closed by the high mark or by the end of the file: 30 lines with C_Intv_Pts 10 and
  // no limits give 300. The written count includes both ends, and intervals are jumps + 1.
  TStrFilePrintf(out.fp, L"%ld\n", (long)(limits ? (long long)hi : c * Cnl.C_Intv_Pts));
  written++;
  if (!JumpOutCommit(&out, kCreateTail, kWhat, {&wm.Input()})) return FALSE;
  Cnl.C_Tot_UPts[9][0] = written;
  CalMsg(L"      INTERVALS FOUND = [%ld]\n", (long)(jumps + 1));
  if (ShellMessage(L"Question",
                   L"   JUMP FIND [1]:\n      JUMP POINT SEARCH SUMMARY\n      INTERVALS FOUND = [%ld]\n      CONTINUE "
                   L"[YES] | ABORT [NO]?",
                   (long)(jumps + 1)) == IDYES)
    return TRUE;
  // On NO the marker file becomes the repeat-position file, marker state 1 is set, and FALSE is
  // returned.
  TStrCopy(Aom.RepeatPos_TFlnm, CAL_FLNM, Cnl.C_PosFlnm);
  Win.Marker_Stat[1] = 1;
  return FALSE;
}

BOOL JumpTTLPoints(short proc_set) {
  CheckedInput in;
  PLATFORMREPLACE out;
  if (!JumpOpenSignal(&in, &out)) return FALSE;
  // The range: from the low mark up to the high mark with limits, else the
  // whole file; positions are counted from the start of the file.
  const bool limits = Cnv.Limit_Stat[proc_set] == 1;
  // Limits apply only when Limit_Stat is exactly 1; the start is clamped to 0, and a stop of -1
  // means read to the end of the file.
  const long long start = limits ? std::max<long long>(Win.Mark_LAry[proc_set][0], 0) : 0;
  const long long stop = limits ? (long long)Win.Mark_LAry[proc_set][1] : -1;
  std::vector<float> buf(kBlock);
  // Every pass seeks back to start, so the same range is read twice: once for its extremes and
  // once for detection.
  auto pass = [&](auto &&each) {
    CalSeekPoint(in.Fd(), start);
    long long point = start;
    for (size_t got; (got = CalReadFloats(&in, buf.data(), kBlock)) > 0;) {
      for (size_t i = 0; i < got; i++, point++) {
        if (stop >= 0 && point > stop) return;
        each(point, (double)buf[i]);
      }
    }
  };
  double lo_v = 1e300, hi_v = -1e300;
  pass([&](long long, double v) {
    lo_v = std::min(lo_v, v);
    hi_v = std::max(hi_v, v);
  });
  // Example: extremes 0.2 and 4.8 give the level 2.5.
  const double level = 0.5 * (lo_v + hi_v);  // the midpoint, also for a signal with an offset
  const double jd = std::fabs(Cnl.C_Jump_Diff);
  // A transition counts only when it falls from above the level to below it by more than the jump
  // difference.
  auto det = MakeDetector([jd, level](double ref, double v) { return std::fabs(ref - v) > jd && ref > level && v < level; });
  ULONG lines = 0;
  LONG total = 0, group = 0;
  long long group_start = 0;
  const LONG intv = Cnl.C_Intv_Pts;
  pass([&](long long point, double v) {
    if (!det.Step(v)) return;
    total++;
    if (intv == 0) {
      TStrFilePrintf(out.fp, L"%ld\n", (long)point);
      lines++;
      return;
    }
    // Transitions closer than intv to the first one of a group join that group. Example with intv
    // 100 and transitions at 10, 40, 90 and 300: the group of 3 closes at 300, is written only if
    // it reaches C_Pts_FSR, and 300 opens the next group.
    if (group > 0 && point > group_start + intv) {
      if (group >= Cnl.C_Pts_FSR) {
        TStrFilePrintf(out.fp, L"%3ld %8ld %3ld\n", 0L, (long)group, 0L);
        lines++;
      }
      group = 0;
    }
    if (group == 0) group_start = point;
    group++;
  });
  // The last group is written whenever it holds any transition.
  if (intv != 0 && group > 0) {
    TStrFilePrintf(out.fp, L"%3ld %8ld %3ld\n", 0L, (long)group, 0L);
    lines++;
  }
  if (!JumpOutCommit(&out, kCreateTail, kWhat, {&in})) return FALSE;
  Cnl.C_Tot_UPts[9][0] = lines;
  if (intv == 0) {
    ShellMessage(L"Info", L"TTL NEGATIVE GOING TRANSITIONS WRITTEN=[%ld]\n\nASCII FILE WRITTEN=[%ls]", (long)total,
                 Cnl.C_PosFlnm);
  } else {
    ShellMessage(L"Info",
                 L"TTL GROUPS WRITTEN=[%lu] OVER INTV SZ=[%ld]\n\nGROUP TRS MIN=[%ld] & CONSEC PT MIN=[%ld]\n\nTOTAL "
                 L"NEGATIVE GOING TRANSITIONS=[%ld]\n\nASCII FILE WRITTEN=[%ls]",
                 (unsigned long)lines, (long)intv, (long)Cnl.C_Pts_FSR, (long)Cnl.C_Ave_Pts, (long)total, Cnl.C_PosFlnm);
    CalMsg(L"      TTL GROUPS WRITTEN=[%lu] OVER INTV SZ=[%ld]\n      GROUP TRS MIN=[%ld] & CONSEC PT MIN=[%ld]\n      "
           L"TOTAL NEGATIVE GOING TRANSITIONS=[%ld]\n      ASCII FILE WRITTEN=[%ls]\n",
           (unsigned long)lines, (long)intv, (long)Cnl.C_Pts_FSR, (long)Cnl.C_Ave_Pts, (long)total, Cnl.C_PosFlnm);
  }
  return TRUE;
}

BOOL JumpTransmissionPoints(short proc_set) {
  const BOOL limits =
      JumpMarkedInterval(proc_set, L"MARKED INTERVAL IS DEFINED\n\nUSE MARKED INTERVAL [YES] | USE COMPLETE FILE [NO]?");
  const LONG lo = Win.Mark_LAry[proc_set][0], hi = Win.Mark_LAry[proc_set][1];
  PLATFORMREPLACE out;
  CalText wm;
  if (!OpenWavemeter(&wm, &out, L"FAILED TO OPEN ASCII CALIBRATION FILE [%ls] FOR READING", L"!")) return FALSE;
  TStrFilePrintf(out.fp, L"%ld\n", (long)lo);
  const double jd = Cnl.C_Jump_Diff;
  const LONG per = Cnl.C_Ave_Pts;
  double prev = 0.0, sum = 0.0, ave = 0.0;
  long long readings = 0, accepted = 0, c = 0;
  TCHAR line[255];
  for (; wm.ReadLine(line, 255) >= 0; c++) {
    // Each line stands for C_Ave_Pts points here.
    const long long point = c * per;
    double v;
    if ((limits && (point < lo || point > hi)) || swscanf(line, L"%lf", &v) != 1) continue;
    const double r = std::fabs(v);
    if (readings > 0) {
      const double d = std::fabs(prev - r);
      // The first four differences after the start and after each break, and any while the average
      // is 0, are taken into the running sum. ave is that sum divided by the readings so far.
      // Example: jd 3 and ave 0.1 turn a difference of 0.5 into a break, because 0.5 > 0.3.
      if (accepted < 4 || ave == 0.0 || d <= jd * ave) {
        sum += d;
        ave = sum / (double)readings;
        accepted++;
      } else {
        TStrFilePrintf(out.fp, L"%ld\n", (long)point);
        accepted = 0;
      }
    }
    prev = r;
    readings++;
  }
  TStrFilePrintf(out.fp, L"%ld\n", (long)(limits ? (long long)hi : c * per));
  if (!JumpOutCommit(&out, L"!", kWhat, {&wm.Input()})) return FALSE;
  CalMsg(L"      TRANSMISSION POINTS OLD PROC\n");
  return TRUE;
}

BOOL JumpPointFind(short proc_set, short proc_id) {
  // A proc_id outside 0..6 returns TRUE without running anything, and a bad processing set returns
  // FALSE.
  if (proc_id < 0 || proc_id > 6) return TRUE;
  if (proc_set < 0 || proc_set >= CNV_SETS) return FALSE;
  CalMsg(L"   JUMP FIND [%d]:\n", (int)proc_id);
  // The table index is the procedure number: 0 ramp, 1 wavemeter, 2 read-error repair, 3 repeat
  // repair, 4 TTL, 5 transmission, 6 section repair.
  BOOL (*const run[7])(short) = {JumpRampPoints,         JumpWavemeterPoints, JumpReadErrorRepair, JumpRepeatRepair,
                                 JumpTTLPoints,          JumpTransmissionPoints, JumpSectionRepair};
  return run[proc_id](proc_set);
}
