// AOM calibration: a scan recorded while the acousto-optic modulator swept
// the laser over free spectral ranges is put onto a uniform frequency grid.
//
// Every accepted sample is summed into one of 3N cells (N = 4 output points
// per FSR): [0, N) the previous segment, [N, 2N) the current one, [2N, 3N) the
// next, so that excursions of up to one FSR land in the neighbouring segment.
// At each jump point the lowest third is written to a scratch file as one
// segment record (N float sums, N 32-bit counts) and the cells move down by
// N. Afterwards every record is resampled onto o_sz output points.
//
// Outputs are written to temporary files beside their targets and replace
// them only when the run has succeeded; the scratch file has a unique name in
// the current folder and is removed on every path.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"

namespace {

constexpr size_t kBlock = 4096;
// Segments with more accepted samples enter the ramp statistics.
constexpr LONG kStatSamples = 400;
// Largest number of output points per FSR.
constexpr double kMaxPtsFsr = 1 << 24;

enum Role { kData, kRamp, kErr0, kErr1, kMark, kRoles };

// One run: settings, open files, cells and counters.
struct AomRun {
  short proc_set;
  long long lo, hi;
  BOOL becut, mkzero, frqout, msg;
  CheckedInput in[kRoles];  // the channels of the roles, checked before the outputs are committed
  CalText marks;            // the marker position file, when there is one
  PLATFORMREPLACE out{}, mout{}, fout{};
  bool out_open = false, mout_open = false, fout_open = false;
  TCHAR scratch[600] = L"";
  FILE *scr = nullptr;
  double fsr;
  LONG o_sz, N;
  double err2idx[2];
  std::vector<float> sum;   // 3N cell sums
  std::vector<LONG> cnt;    // 3N cell counts
  std::vector<float> buf[kRoles], frq;
  bool have_jumps = false;
  std::vector<long long> jump;  // kept jump points and the sentinel hi + 1
  LONG j = 0;                   // jump points passed
  long long rejected = 0, extrap = 0;
  LONG seg_accepted = 0;
  double seg_min = 10.0, seg_max = -10.0, stat_min = 0.0, stat_max = 0.0;
  LONG stat_segs = 0;
  LONG segments = 0;  // records written
  BOOL ramp_sorted = FALSE;  // the ramp table's voltages rise: its bracket is looked for from ramp_klo
  LONG ramp_klo = 1;

  ~AomRun() { Close(false); }
  // Closes the inputs and the scratch file; the outputs are committed when
  // commit_ok, else dropped. FALSE when a commit failed (after its message).
  BOOL Close(bool commit_ok);
  void RemoveScratch() {
    if (scr) fclose(scr);
    scr = nullptr;
    if (scratch[0]) _wremove(scratch);
    scratch[0] = 0;
  }
};

BOOL CommitOne(PLATFORMREPLACE *r, bool *open, bool commit_ok) {
  if (!*open) return TRUE;
  *open = false;
  if (!commit_ok) {
    PlatformReplaceAbandon(r);
    return TRUE;
  }
  if (PlatformReplaceCommit(r, PLATFORM_NEW_FILE_BITS)) return TRUE;
  ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING", r->target.c_str());
  return FALSE;
}

// Opens an output beside its target; FALSE after the Warning naming it.
BOOL OpenOutput(PLATFORMREPLACE *r, bool *open, const TCHAR *name, const TCHAR *what) {
  if (!PlatformReplaceOpen(r, name, L"__vxaomcal", L"wb")) {
    ShellMessage(L"Warning", L"FAILED TO CREATE BINARY %ls FILE [%ls] FOR WRITING", what, name);
    return FALSE;
  }
  *open = true;
  return TRUE;
}

BOOL AomRun::Close(bool commit_ok) {
  BOOL ok = TRUE;
  if (commit_ok && out_open &&
      !CheckedInputsStand(L"AomCalibrate()", {&in[0], &in[1], &in[2], &in[3], &in[4], &marks.Input()},
                      out.target.c_str())) {
    commit_ok = false;
    ok = FALSE;
  }
  for (CheckedInput &i : in) i.Close();
  marks.Input().Close();
  ok = CommitOne(&mout, &mout_open, commit_ok) && ok;
  ok = CommitOne(&fout, &fout_open, commit_ok && ok) && ok;
  ok = CommitOne(&out, &out_open, commit_ok && ok) && ok;
  RemoveScratch();
  return ok;
}

void FreeTable() {
  FFree1Dim(&Aom.RmpVolt_pt);
  FFree1Dim(&Aom.RmpFrq_pt);
  FFree1Dim(&Aom.RmpV2F_pt);
}

// Opens the five inputs of the roles and the output, channel by channel.
BOOL OpenInputs(AomRun *r) {
  const short ch[kRoles] = {Aom.Radio_Chn[0], Aom.Radio_Chn[1], Aom.Radio_Chn[2], Aom.Radio_Chn[6],
                            Aom.Radio_Chn[3]};
  const TCHAR *what[kRoles] = {L"CALIBRATION", L"RAMP", L"ERROR", L"ERROR", L"MARKER"};
  const short out_ch = Aom.Radio_Chn[4];
  for (int k = 0; k < kRoles; k++) {
    if (ch[k] < 0 || ch[k] > 8) {
      ShellMessage(L"Warning", L"AomCalibrate()\n\nCHANNEL [%hd] OF THE %ls ROLE OUTSIDE 0-8\n\nABORTING", ch[k], what[k]);
      return FALSE;
    }
  }
  if (out_ch < 0 || out_ch > 8) {
    ShellMessage(L"Warning", L"AomCalibrate()\n\nCHANNEL [%hd] OF THE OUTPUT ROLE OUTSIDE 0-8\n\nABORTING", out_ch);
    return FALSE;
  }
  for (short c = 0; c < 9; c++) {
    const TCHAR *name = Cnv.Out_TFlnm[r->proc_set][c];
    for (int k = 0; k < kRoles; k++) {
      if (ch[k] != c) continue;
      if (!r->in[k].Open(name)) {
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY %ls FILE [%ls] FOR READING", what[k], name);
        return FALSE;
      }
      if (k == kData) {
        if (r->lo > r->hi) std::swap(r->lo, r->hi);
        if (r->lo == r->hi) {
          r->lo = 0;
          r->hi = r->in[k].Bytes() / 4 - 1;
        }
      }
    }
    if (out_ch == c && !OpenOutput(&r->out, &r->out_open, name, L"OUTPUT")) return FALSE;
  }
  return TRUE;
}

// The "m" and "f" by-product files, named after the marker channel's file.
BOOL OpenByProducts(AomRun *r) {
  const TCHAR *marker = Cnv.Out_TFlnm[r->proc_set][Aom.Radio_Chn[3]];
  TCHAR name[CAL_FLNM];
  TStrCopy(name, CAL_FLNM, marker);
  if (r->mkzero && (!CalNameJoin(name, name, L"m", L"AomCalibrate()") ||
                    !OpenOutput(&r->mout, &r->mout_open, name, L"MARKER OUT")))
    return FALSE;
  if (r->frqout && (!CalNameJoin(name, name, L"f", L"AomCalibrate()") ||
                    !OpenOutput(&r->fout, &r->fout_open, name, L"FRQ OUT")))
    return FALSE;
  return TRUE;
}

// The grid and the error-signal factors; FALSE when they give no grid.
BOOL SetGrid(AomRun *r) {
  r->fsr = std::fabs(Dsp.Fsr);
  double pts = std::fabs(r->fsr / Aom.Out_Frq_Stp) + 0.5;
  if (!(r->fsr > 0.0) || !(pts >= 1.0) || !(pts <= kMaxPtsFsr)) {
    ShellMessage(L"Warning",
                 L"AomCalibrate()\n\nFSR [%lf] AND OUTPUT STEP [%lf] GIVE NO OUTPUT GRID OF 1 TO [%.0lf] POINTS\n\n"
                 L"ABORTING",
                 Dsp.Fsr, Aom.Out_Frq_Stp, kMaxPtsFsr);
    return FALSE;
  }
  r->o_sz = (LONG)pts;
  Aom.Out_Frq_Stp = r->fsr / r->o_sz;
  Dsp.Pts_FSR = r->o_sz;
  r->N = 4 * r->o_sz;
  const double d0 = Aom.Err_MaxV[0] - Aom.Err_MinV[0];
  const double d1 = Aom.Err_MaxV[1] - Aom.Err_MinV[1];
  if (d0 != 0.0 && Aom.Mk_CalV[0] != 0.0)
    r->err2idx[0] = Aom.Err_Frq[0] / d0 * (Aom.Mk_CalV[0] - Aom.Mk_ZeroV[0]) / r->fsr * r->N;
  else if (d0 != 0.0)
    r->err2idx[0] = Aom.Err_Frq[0] / d0 / r->fsr * r->N;
  else
    r->err2idx[0] = 0.0;
  r->err2idx[1] = d1 != 0.0 ? Aom.Err_Frq[1] / d1 / r->fsr * r->N : 0.0;
  CalTrace(CAL_AREA_AOM, L"\n   FSR=%lf FSR_15Bit_Sz=%ld ERR2IDX[0]=%lf ERR2IDX[1]=%lf\n", r->fsr, (long)r->N,
           r->err2idx[0], r->err2idx[1]);
  return TRUE;
}

// Jump points of the marker position file within the interval, in file order,
// then the sentinel hi + 1. Reading stops at the first entry that is no
// number; a number that is no position ("100.7") refuses the file with its
// message. The markers kept also become the record's markers.
BOOL ReadJumps(AomRun *r) {
  if (!r->marks.Open(Cnl.C_PosFlnm)) {
    // Without a marker file every sample is rejected; a name that leads to
    // something that is no file to read is named instead.
    if (r->marks.Absent()) return TRUE;
    ShellMessage(L"Warning", L"AomCalibrate()\n\nFAILED TO OPEN MARKER POSITION FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                 Cnl.C_PosFlnm, r->marks.Input().OpenFault().c_str());
    return FALSE;
  }
  r->have_jumps = true;
  std::vector<LONG> kept;
  TCHAR line[512];
  bool stop = false;
  for (unsigned long no = 1; !stop && r->marks.ReadLine(line, 512) >= 0; no++) {
    const TCHAR *p = line;
    for (;;) {
      while (*p && std::iswspace(*p)) p++;
      if (!*p) break;
      const TCHAR *b = p;
      while (*p && !std::iswspace(*p)) p++;
      const std::wstring word(b, p);
      LONG v = 0;
      const int kind = ManMarkerWordPosition(word, &v);
      if (kind == MARKER_WORD_BAD) {
        ManMarkerBadWord(Cnl.C_PosFlnm, no, word);
        return FALSE;
      }
      if (kind == MARKER_WORD_NONE) {
        stop = true;
        break;
      }
      if (v >= r->lo && v <= r->hi) kept.push_back(v);
    }
  }
  // The markers become the record's only when the file was read as it stood.
  const std::wstring cause = r->marks.Input().Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"AomCalibrate()\n\nMARKER POSITION FILE [%ls] %ls\n\nABORTING", Cnl.C_PosFlnm,
                 cause.c_str());
    return FALSE;
  }
  for (LONG v : kept) r->jump.push_back(v);
  r->jump.push_back(r->hi + 1);
  return CsMkSetPositions(kept.data(), (ULONG)kept.size());
}

BOOL AllocWork(AomRun *r) {
  try {
    r->sum.assign(3 * (size_t)r->N, 0.0f);
    r->cnt.assign(3 * (size_t)r->N, 0);
    for (auto &b : r->buf) b.assign(kBlock, 0.0f);
    r->frq.assign(kBlock, 0.0f);
  } catch (...) {
    ShellMessage(L"Error",
                 L"AomCalibrate()/out_fpt/pts2ave_lpt/ramp_fpt/err_fpt[2]/mk_fpt/cal_fpt/frqout_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  return TRUE;
}

void WriteSegment(AomRun *r, size_t third) {
  const size_t N = (size_t)r->N;
  fwrite(r->sum.data() + third * N, sizeof(float), N, r->scr);
  fwrite(r->cnt.data() + third * N, sizeof(LONG), N, r->scr);
  r->segments++;
}

// Copies the marker file's samples [from, to) unchanged into the "m" file and
// writes as many zeros into the "f" file.
void CopyOutside(AomRun *r, long long from, long long to) {
  if (!r->mkzero && !r->frqout) return;
  CheckedInput *mk = &r->in[kMark];
  if (r->mkzero && !CalSeekPoint(mk->Fd(), from)) return;
  std::vector<float> zero(kBlock, 0.0f), b(kBlock);
  for (long long t = from; t < to;) {
    size_t want = (size_t)std::min<long long>((long long)kBlock, to - t);
    if (r->mkzero) {
      size_t got = CalReadFloats(mk, b.data(), want);
      fwrite(b.data(), sizeof(float), got, r->mout.fp);
    }
    if (r->frqout) fwrite(zero.data(), sizeof(float), want, r->fout.fp);
    t += (long long)want;
  }
}

// The step at a jump point: the lowest third becomes a segment record unless
// even/odd selection or the interval's first sample says otherwise, the cells
// move down by one segment, and the segment enters the ramp statistics.
void SegmentStep(AomRun *r, long long t) {
  const size_t N = (size_t)r->N;
  bool write;
  if (Aom.EvenOdd_Stat == 1)
    write = ((r->j + Aom.EvenOdd_Sel) % 2) == 0;
  else
    write = t != r->lo;
  if (write) {
    WriteSegment(r, 0);
    CalTrace(CAL_AREA_AOM, L"   WRITE SEGMENT - JMP_PTS=%ld TOT_CT=%ld\n", (long)r->j, (long)r->segments);
  }
  std::copy(r->sum.begin() + N, r->sum.end(), r->sum.begin());
  std::copy(r->cnt.begin() + N, r->cnt.end(), r->cnt.begin());
  std::fill(r->sum.begin() + 2 * N, r->sum.end(), 0.0f);
  std::fill(r->cnt.begin() + 2 * N, r->cnt.end(), 0);
  if (r->seg_accepted > kStatSamples) {
    r->stat_min += r->seg_min;
    r->stat_max += r->seg_max;
    r->stat_segs++;
    r->seg_min = 10.0;
    r->seg_max = -10.0;
  }
  r->seg_accepted = 0;
  CalTrace(CAL_AREA_AOM, L"   ARRAY SHIFT   - JMP_PTS=%ld TOT_CT=%ld\n", (long)r->j, (long)r->segments);
}

// One sample at t (block position i); -1 aborts the run, 0 goes on.
int Sample(AomRun *r, long long t, size_t i) {
  const float ramp = r->buf[kRamp][i];
  const double data = r->buf[kData][i], err0 = r->buf[kErr0][i], err1 = r->buf[kErr1][i];
  const double mk = r->buf[kMark][i];
  const LONG n = Aom.Volt_RmpPts;
  float f;
  const int got = r->ramp_sorted
                      ? FSplintSorted(Aom.RmpVolt_pt - 1, Aom.RmpFrq_pt - 1, Aom.RmpV2F_pt - 1, n, ramp, &f, &r->ramp_klo)
                      : FSplint(Aom.RmpVolt_pt - 1, Aom.RmpFrq_pt - 1, Aom.RmpV2F_pt - 1, n, ramp, &f);
  if (got != 1) {
    ShellMessage(L"Warning", L"AomCalibrate()/ramp_fpt/err_fpt[2]/mk_fpt/cal_fpt - SPLINT ERROR - Y VAL ZERO\n\nABORTING");
    return -1;
  }
  const double N = r->N;
  double e0 = 0.0;
  if (r->err2idx[0] != 0.0 && Aom.Mk_CalV[0] != 0.0 && std::fabs(mk) > Aom.MarkLock_Volt)
    e0 = (err0 - Aom.Err_ZeroV[0]) * r->err2idx[0] / (mk - Aom.Mk_ZeroV[0]);
  else
    e0 = (err0 - Aom.Err_ZeroV[0]) * r->err2idx[0];
  const double idx_d = std::trunc(N + f / r->fsr * N + e0 + (err1 - Aom.Err_ZeroV[1]) * r->err2idx[1]);
  if (!(idx_d >= 0.0 && idx_d < 3.0 * N)) {
    const long shown = std::isfinite(idx_d) ? (long)std::clamp(idx_d, -2147483648.0, 2147483647.0) : -1;
    if (ShellMessage(L"Question",
                     L"INDEX OUTSIDE [%ld] OF ARRAY BOUNDS: [%ld] TO [%ld]\n\nERR2IDX=[%lf]\n\nCONTINUE [YES] | "
                     L"ABORT [NO]?",
                     shown, 0L, (long)(3 * r->N), r->err2idx[0]) != IDYES)
      return -1;
    r->frq[i] = 0.0f;  // left out: not summed, not counted as rejected
    return 0;
  }
  const LONG idx = (LONG)idx_d;
  const long long next = r->have_jumps ? r->jump[(size_t)std::min<LONG>(r->j, (LONG)r->jump.size() - 1)] : -1;
  const bool after_prev = r->j == 0 || !r->have_jumps || t >= r->jump[(size_t)r->j - 1] + Aom.Jmp_Width;
  if (after_prev && t <= next - Aom.Jmp_Width && std::fabs(mk) > Aom.MarkLock_Volt) {
    CalTrace(CAL_AREA_AOM, L"   MARKER[%ld]=%f > %lf\n", (long)i, (float)mk, Aom.MarkLock_Volt);
    r->seg_accepted++;
    r->seg_min = std::min(r->seg_min, (double)ramp);
    r->seg_max = std::max(r->seg_max, (double)ramp);
    if (ramp < Aom.RmpVolt_pt[0] || ramp > Aom.RmpVolt_pt[n - 1]) r->extrap++;
    r->sum[(size_t)idx] += (float)data;
    r->cnt[(size_t)idx]++;
    r->frq[i] = (float)(((idx - N) / N + r->j) * r->fsr);
  } else {
    r->rejected++;
    r->buf[kMark][i] = 0.0f;
    r->frq[i] = 0.0f;
  }
  if (r->have_jumps && (size_t)r->j < r->jump.size() && t == r->jump[(size_t)r->j]) {
    r->j++;
    if (t != r->hi) SegmentStep(r, t);
  }
  return 0;
}

// Streams the interval block by block; FALSE when the run was aborted.
BOOL Accumulate(AomRun *r) {
  for (int k = 0; k < kRoles; k++) CalSeekPoint(r->in[k].Fd(), r->lo);
  for (long long t = r->lo; t <= r->hi;) {
    const size_t want = (size_t)std::min<long long>((long long)kBlock, r->hi - t + 1);
    size_t got = CalReadFloats(&r->in[kRamp], r->buf[kRamp].data(), want);
    long long shown = (long long)got;
    if (got < want && ShellMessage(L"Question",
                                   L"PREMATURE READ EOF ACTUAL [%ld] != EXPECTED [%ld]\n\nCONTINUE [YES] | ABORT [NO]?",
                                   (long)got, (long)want) != IDYES)
      shown = -1;
    bool short_read = shown < 0;
    for (int k = 0; k < kRoles && !short_read; k++) {
      if (k == kRamp) continue;
      if (CalReadFloats(&r->in[k], r->buf[k].data(), got) < got) short_read = true;
    }
    if (short_read) {
      ShellMessage(L"Warning",
                   L"AomCalibrate()/ramp_fpt/err_fpt[2]/mk_fpt/cal_fpt - PREMATURE READ EOF [%ld] = [%ld]\n\nABORTING",
                   (long)shown, (long)want);
      return FALSE;
    }
    for (size_t i = 0; i < got; i++)
      if (Sample(r, t + (long long)i, i) < 0) return FALSE;
    if (r->mkzero) fwrite(r->buf[kMark].data(), sizeof(float), got, r->mout.fp);
    if (r->frqout) fwrite(r->frq.data(), sizeof(float), got, r->fout.fp);
    t += (long long)want;
  }
  // The three thirds of the cells, lowest first; with even/odd selection the
  // first two count as jumps and follow the selection.
  for (size_t third = 0; third < 3; third++) {
    bool write = true;
    if (third < 2 && Aom.EvenOdd_Stat == 1) {
      r->j++;
      write = ((r->j + Aom.EvenOdd_Sel) % 2) == 0;
    }
    if (write) WriteSegment(r, third);
  }
  CalTrace(CAL_AREA_AOM, L"   WRITE LAST SEGMENT - JMP_PTS=%ld CNT=%ld\n", (long)r->j, (long)r->segments);
  return TRUE;
}

// Resamples the segment records of the scratch file onto the output.
BOOL Resample(AomRun *r) {
  const size_t N = (size_t)r->N;
  std::vector<float> sum, i_frq, i_itn, o_itn;
  std::vector<LONG> cnt;
  try {
    sum.resize(N);
    cnt.assign(N + 4, 0);
    i_frq.resize(N + 1);
    i_itn.resize(N + 1);
  } catch (...) {
    ShellMessage(L"Error", L"AomCalibrate()/i_frq_pt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  try {
    o_itn.resize((size_t)r->o_sz);
  } catch (...) {
    ShellMessage(L"Error", L"AomCalibrate()/o_itn_pt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  const bool map = wcscmp(Aom.InterMethod_TStr, L"MAP") == 0;
  const bool fill = wcscmp(Aom.InterMethod_TStr, L"FILL") == 0;
  CalTrace(CAL_AREA_AOM, L"   INTERPOLATION METHOD=%ls\n", Aom.InterMethod_TStr);
  if (!map && !fill) return TRUE;
  fseek(r->scr, 0, SEEK_SET);
  auto read_record = [&]() {
    return fread(sum.data(), sizeof(float), N, r->scr) == N && fread(cnt.data(), sizeof(LONG), N, r->scr) == N;
  };
  const bool cut = fill && r->becut;
  if (cut && !read_record()) return TRUE;
  float prev = 0.0f;
  const double cell = r->fsr / (double)N;
  for (LONG rec = 0; read_record(); rec++) {
    if (cut && rec == r->j) continue;
    LONG m = 0;
    if (map) {
      if (cnt[0] <= 0) {
        i_frq[0] = 0.0f;
        i_itn[0] = prev;
        m = 1;
      }
      for (size_t c = 0; c < N; c++) {
        if (cnt[c] <= 0) continue;
        i_frq[(size_t)m] = (float)(c * cell);
        i_itn[(size_t)m] = sum[c] / (float)cnt[c];
        m++;
      }
      prev = i_itn[(size_t)m - 1];
      if (i_frq[(size_t)m - 1] != (float)r->fsr) {
        i_frq[(size_t)m] = (float)r->fsr;
        i_itn[(size_t)m] = prev;
        m++;
      }
    } else {
      for (size_t c = 0; c < N; c++) {
        i_frq[c] = (float)(c * cell);
        if (cnt[c] > 0)
          i_itn[c] = sum[c] / (float)cnt[c];
        else
          i_itn[c] = c == 0 ? prev : i_itn[c - 1];
        CalTrace(CAL_AREA_AOM, L"   JMP_PT=%ld I_ITN_PT[ %ld ]=%f PTS2AVE[]=%ld\n", (long)rec, (long)c, i_itn[c],
                 (long)cnt[c]);
      }
      m = (LONG)N;
      prev = i_itn[N - 1];
    }
    if (!AomLinearizeItn(i_itn.data(), i_frq.data(), m, o_itn.data(), r->o_sz, Aom.Out_Frq_Stp, cnt.data(), cell))
      return FALSE;
    for (LONG k = 0; k < r->o_sz; k++)
      CalTrace(CAL_AREA_AOM, L"   JMP_PT=%ld O_ITN_PT[ %ld ]=%f\n", (long)rec, (long)k, o_itn[(size_t)k]);
    fwrite(o_itn.data(), sizeof(float), (size_t)r->o_sz, r->out.fp);
  }
  return TRUE;
}

// Frequency of a ramp voltage through the table (0 when it cannot be taken).
float RampFrequency(double volt) {
  float f = 0.0f;
  if (Aom.RmpVolt_pt == nullptr || Aom.Volt_RmpPts < 2) return 0.0f;
  FSplint(Aom.RmpVolt_pt - 1, Aom.RmpFrq_pt - 1, Aom.RmpV2F_pt - 1, Aom.Volt_RmpPts, (float)volt, &f);
  return f;
}

BOOL Fail(AomRun *r) {
  r->Close(false);
  FreeTable();
  return FALSE;
}

} // namespace

BOOL AomCalibrate(short proc_set, LONG mark_lo, LONG mark_hi, BOOL becut_stat, BOOL mkzerolock_stat, BOOL frqout_stat,
                  BOOL msg_stat) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"AomCalibrate()", 0);
  if (proc_set < 0 || proc_set >= CNV_SETS) return FALSE;
  if (Aom.EvenOdd_Stat == 1) Aom.EvenOdd_Sel = ShellMessage(L"Question", L"EVEN [YES] | ODD [NO] INTERVALS?") == IDYES;
  AomRun r;
  r.proc_set = proc_set;
  r.lo = mark_lo;
  r.hi = mark_hi;
  r.becut = becut_stat;
  r.mkzero = mkzerolock_stat;
  r.frqout = frqout_stat;
  r.msg = msg_stat;
  if (!OpenInputs(&r) || !OpenByProducts(&r)) return Fail(&r);
  CalTrace(CAL_AREA_AOM, L"PART I - DEFINE CALIBRATION INFO\n");
  if (!AomRFCalib(&Aom.RmpVolt_pt, &Aom.RmpFrq_pt, &Aom.RmpV2F_pt)) return Fail(&r);
  r.ramp_sorted = FKnotsSorted(Aom.RmpVolt_pt - 1, Aom.Volt_RmpPts);
  if (r.lo == r.hi) {
    ShellMessage(L"Warning", L"MARKED DATA INTERVAL CANNOT BE ZERO\n\nABORTING");
    return Fail(&r);
  }
  if (r.lo < 0) {
    ShellMessage(L"Warning", L"AomCalibrate()\n\nMARKED DATA INTERVAL [%ld]-[%ld] STARTS BEFORE THE FILE\n\nABORTING",
                 (long)r.lo, (long)r.hi);
    return Fail(&r);
  }
  if (!SetGrid(&r) || !AllocWork(&r)) return Fail(&r);
  if (!ReadJumps(&r)) return Fail(&r);
  CalTrace(CAL_AREA_AOM, L"PART II - DEFINING INDICIES\n");
  FILE *probe = nullptr;
  if (PlatformTempFileName(L"", L"__vxaomseg", r.scratch, 600)) probe = _wfopen(r.scratch, L"w+b");
  if (probe == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO CREATE BINARY FILE [%ls] FOR WRITING", r.scratch[0] ? r.scratch : L"TEMP.TMP");
    return Fail(&r);
  }
  r.scr = probe;
  CopyOutside(&r, 0, r.lo);
  if (!Accumulate(&r)) return Fail(&r);
  const long long mk_pts = r.in[kMark].Bytes() / 4;
  CopyOutside(&r, r.hi + 1, std::max(mk_pts, r.hi + 1));
  float stat_lo = 0.0f, stat_hi = 0.0f;
  if (r.stat_segs > 0) {
    stat_lo = RampFrequency(r.stat_min / r.stat_segs);
    stat_hi = RampFrequency(r.stat_max / r.stat_segs);
  }
  FreeTable();
  CalTrace(CAL_AREA_AOM, L"PART II - CREATE LINEARIZED FILE\n");
  if (!Resample(&r)) return Fail(&r);
  if (!r.Close(true)) return FALSE;
  if (msg_stat) {
    TCHAR text[1200];
    TStrPrintf(text, 1200,
               L"AOM LINEARIZATION\n\nDATA REJECTED BELOW MARKER MIN [%lf]=[%ld]\n\nAOM FRQ MAX-MIN=DIFF: "
               L"[%lf]-[%lf]=[%lf]\n\nERR2IDX=[%lf] [%lf] MK_CAL=[%lf]",
               Aom.MarkLock_Volt, (long)r.rejected, (double)stat_hi, (double)stat_lo, (double)(stat_hi - stat_lo),
               r.err2idx[0], r.err2idx[1], Aom.Mk_CalV[0]);
    if (r.extrap > 0) {
      TCHAR more[200];
      TStrPrintf(more, 200, L"\n\nEXTRAPOLATED POINTS WITH RAMP VOLT OUTSIDE CALIB=[%ld]", (long)r.extrap);
      TStrAppend(text, 1200, more);
    }
    ShellMessage(L"Info", L"%ls", text);
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"AomCalibrate()", 1);
  return TRUE;
}

BOOL AomLinearizeItn(float *i_itn_pt, float *i_frq_pt, LONG i_sz, float *o_itn_pt, LONG o_sz, double o_frq_stp,
                     LONG *pts2ave_pt, double ori_frq_stp) {
  if (Debug.Func_Stat == 1) DebugPrint(2, L"AomLinearizeItn()", 0);
  if (i_sz == 0) {
    for (LONG k = 0; k < o_sz; k++) o_itn_pt[k] = 0.0f;
    return TRUE;
  }
  std::vector<float> f2i;
  try {
    f2i.resize((size_t)i_sz);
  } catch (...) {
    ShellMessage(L"Error", L"AomLinearizeItn()/f2i_pt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (FSpline(i_frq_pt - 1, i_itn_pt - 1, i_sz, 1e30f, 1e30f, f2i.data() - 1) != 1) return FALSE;
  double x = 0.0;
  LONG cell = 0, klo = 1;
  const BOOL sorted = FKnotsSorted(i_frq_pt - 1, i_sz);
  for (LONG k = 0; k < o_sz; k++) {
    while (x > (float)(cell * ori_frq_stp)) cell++;
    if (pts2ave_pt[cell] == -1) {
      o_itn_pt[k] = 0.0f;
    } else {
      float v;
      const int got = sorted ? FSplintSorted(i_frq_pt - 1, i_itn_pt - 1, f2i.data() - 1, i_sz, (float)x, &v, &klo)
                             : FSplint(i_frq_pt - 1, i_itn_pt - 1, f2i.data() - 1, i_sz, (float)x, &v);
      if (got == 1) o_itn_pt[k] = v;
    }
    x += o_frq_stp;
  }
  if (Debug.Func_Stat == 1) DebugPrint(2, L"AomLinearizeItn()", 1);
  return TRUE;
}
