// Drift correction and co-adding of repeated scans: every scan of a numbered
// series (or of one long file cut into scans) is aligned on a parent scan by
// the damped cross-correlation of a window, optionally after an offset, a
// resampling and a test for an inverted scan, moved by the shift found (or by
// the shift of an earlier run), and the aligned scans are averaged with
// weights from a count file. The file form keeps every scan as a file; the
// memory form works on one segment of the long file at a time.
//
// A run reads the settings of its processing set once and works on copies:
// the radius, window and resampling values it scales or resets are its own,
// so a pool worker's next series starts from the job's values again. The
// user's numbered scans are only read; prepared copies are files the run
// writes (the cut scans, or the aligned outputs).
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/numerics/report.h"
#include "vexa/opseq/cross_corr.h"
#include "vexa/opseq/file_coadd.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"

namespace {

std::wstring Numbered(const std::wstring &stem, long n) {
  TCHAR t[16];
  TStrPrintf(t, 16, L"%03ld", n);
  return stem + t;
}

bool SameName(const std::wstring &a, const std::wstring &b) {
  return ::wcscasecmp(a.c_str(), b.c_str()) == 0 || OsiSameFile(a.c_str(), b.c_str());
}

// Points [lo, hi) of the open input `in` (hi beyond its length: to its end)
// into a vector (whose memory is kept when it is the run's). FALSE after a
// message naming the input and the cause when the range holds no point or the
// input was cut or changed while it was read: no zeros stand in for points
// the file no longer has.
BOOL ReadRange(const TCHAR *caller, CheckedInput &in, ULONG lo, ULONG hi, std::vector<float> *v) {
  const ULONG pts = (ULONG)in.Pts();
  const ULONG end = hi == 0 || hi > pts ? pts : hi;
  if (!in.NoPoint().empty()) {
    ShellMessage(L"Warning", L"%ls\n\nINPUT FILE [%ls] %ls\n\nABORTING", caller, in.Name(), in.NoPoint().c_str());
    return FALSE;
  }
  if (lo >= end) {
    ShellMessage(L"Warning", L"%ls\n\nINPUT FILE [%ls] HOLDS NO POINT FROM [%lu] ON ([%lld] BYTES)\n\nABORTING", caller,
                 in.Name(), (unsigned long)lo, in.Bytes());
    return FALSE;
  }
  try {
    v->resize((size_t)(end - lo));
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"%ls/f1_fpt - CORE ALLOCATION ERROR", caller);
    return FALSE;
  }
  LONG done = 0;
  const LONG want_all = (LONG)(end - lo);
  if (in.Seek(lo))
    while (done < want_all) {
      const LONG want = want_all - done < OSI_BLK_PTS ? want_all - done : OSI_BLK_PTS;
      const LONG n = in.Read(v->data() + done, want);
      done += n > 0 ? n : 0;
      if (n < want) break;
    }
  std::wstring cause = in.Fault();
  if (cause.empty() && done < want_all) cause = L"COULD NOT BE READ TO ITS END";
  if (cause.empty()) return TRUE;
  ShellMessage(L"Warning", L"%ls\n\nINPUT FILE [%ls] %ls\n\nABORTING", caller, in.Name(), cause.c_str());
  return FALSE;
}

// A whole float file or the range [lo, hi) of it, opened and read as a
// checked input (ReadRange); a name that leads to no data file is refused with
// what it is.
BOOL ReadFloats(const TCHAR *caller, const std::wstring &flnm, ULONG lo, ULONG hi, std::vector<float> *v) {
  CheckedInput in;
  if (!in.Open(flnm.c_str())) {
    ShellMessage(L"Warning", L"%ls\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", caller,
                 flnm.c_str(), in.OpenFault().c_str());
    return FALSE;
  }
  return ReadRange(caller, in, lo, hi, v);
}

BOOL WriteFloats(const std::wstring &flnm, const std::vector<float> &v, BOOL append) {
  return ManBinFileWrite(flnm.c_str(), nullptr, v.data(), nullptr, ARRAY_FILE_FLOAT, 0, (LONG)v.size(), append, FALSE);
}

// Minimum, mean and maximum of v[lo..hi] (both included, clamped to v).
void Extremes(const std::vector<float> &v, LONG lo, LONG hi, double *mn, double *mean, double *mx) {
  const LONG last = (LONG)v.size() - 1;
  if (lo > hi) std::swap(lo, hi);
  lo = lo < 0 ? 0 : lo > last ? last : lo;
  hi = hi < 0 ? 0 : hi > last ? last : hi;
  *mn = 1e20;
  *mx = -1e20;
  double sum = 0.0;
  for (LONG i = lo; i <= hi; ++i) {
    sum += v[(size_t)i];
    if (v[(size_t)i] < *mn) *mn = v[(size_t)i];
    if (v[(size_t)i] > *mx) *mx = v[(size_t)i];
  }
  *mean = sum / (double)(hi - lo + 1);
}

// Moves x by c points inside its length (positive: toward higher positions),
// the vacated points 0.
void Move(float *x, LONG len, LONG c) {
  if (c <= 0) {
    const LONG s = -c < len ? -c : len;
    for (LONG i = 0; i + s < len; ++i) x[i] = x[i + s];
    for (LONG i = len - s; i < len; ++i) x[i] = 0.0f;
  } else {
    const LONG s = c < len ? c : len;
    for (LONG i = len - 1; i >= s; --i) x[i] = x[i - s];
    for (LONG i = 0; i < s; ++i) x[i] = 0.0f;
  }
}

// One run of either form: its names, the settings copied from its set, the
// value files, and the shift file of an earlier run.
struct FIXRUN {
  short p = 0;
  const TCHAR *caller = L"";
  bool ary = false;        // memory form
  bool copy_mode = false;  // names into the channel table, lists shown
  std::wstring in, out, cci, num, setup;
  long pnum = 0, bnum = 0, enm = 0, bave = 0, eave = 0;
  bool invert = false;
  LONG seq = 0, seg_pts = 0, seg_num = 0, b_sz = 0, rad = 0, nsteps = 0;
  double damp = 0.0;
  LONG win_lo = 0, win_hi = 0;          // the correlation window (scaled with a resampling)
  LONG job_win_lo = 0, job_win_hi = 0;  // the window as given, for the offsets of the unresampled scans
  ULONG setup_pts = 0;
  bool list = false;      // one segment: the co-adding reports
  bool counts = false;    // a count file weighs the averages
  bool resize = false, resize_scale = false;
  ULONG rsz_in = 0, rsz_out = 0, factor = 1;
  // The shift and score lists of this run: put in place when the run has
  // succeeded (CommitLists), older lists kept otherwise.
  PlatformReplaceFile ccvals, srvals;
  // The run's own inputs, open from the set-up to the end: the file the run
  // is sized on (the long file that the scans are cut from, or the first
  // numbered scan), the count file and the shift file of an earlier run. Each
  // is checked (InputsStand) before a result that used it is written.
  CheckedInput src, numin, ccin;
  std::vector<float> list_v, list_r;  // copy mode: the first nine values and scores
  // Working memory of the run, sized by its first scans and reused for every
  // scan and segment: a scan, the parent, the inverted scan, the two windows
  // of a score and the segment of the memory form.
  std::vector<float> scan, parent, flipped, score_a, score_b, seg;

  // The message-window lines belong to set 1, the interpreter's.
  void Msg(const TCHAR *fmt, ...) const;
  BOOL Fail(const TCHAR *fmt, ...) const;
  BOOL Append(const float v, const float r);
  BOOL CommitLists();
  BOOL NextOldShift(long n, float *v);
  BOOL InputsStand() const;
};

void FIXRUN::Msg(const TCHAR *fmt, ...) const {
  if (p != 1) return;
  TCHAR line[500];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(line, 500, fmt, ap);
  va_end(ap);
  OpsMsgWindow(L"%ls", line);
}

BOOL FIXRUN::Fail(const TCHAR *fmt, ...) const {
  TCHAR text[2000];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 2000, fmt, ap);
  va_end(ap);
  ShellMessage(L"Warning", L"%ls\n\n%ls", caller, text);
  return FALSE;
}

BOOL FIXRUN::Append(const float v, const float r) {
  if (ccvals.Write(&v, sizeof v, 1) && srvals.Write(&r, sizeof r, 1)) return TRUE;
  return Fail(L"FAILED TO WRITE CC VALUE FILES=[%ls_CCVals] & [%ls_SRVals]\n\nABORTING", in.c_str(), in.c_str());
}

BOOL FIXRUN::CommitLists() {
  if (ccvals.Commit() && srvals.Commit()) return TRUE;
  return Fail(L"FAILED TO WRITE CC VALUE FILES=[%ls_CCVals] & [%ls_SRVals]\n\nABORTING", in.c_str(), in.c_str());
}

BOOL FIXRUN::NextOldShift(long n, float *v) {
  // Checked at every value, so that a shift file changed under the run moves
  // no further scan.
  const bool got = ccin.Read(v, 1) == 1;
  const std::wstring cause = ccin.Fault();
  if (!cause.empty()) return Fail(L"INPUT FILE [%ls] %ls\n\nABORTING", ccin.Name(), cause.c_str());
  if (got) return TRUE;
  return Fail(L"CC FLNM=[%ls] HOLDS NO SHIFT VALUE FOR SCAN [%03ld]\n\nABORTING", cci.c_str(), n);
}

BOOL FIXRUN::InputsStand() const {
  for (const CheckedInput *in : {&src, &numin, &ccin}) {
    const std::wstring cause = in->IsOpen() ? in->Fault() : std::wstring();
    if (!cause.empty()) return Fail(L"INPUT FILE [%ls] %ls\n\nABORTING", in->Name(), cause.c_str());
  }
  return TRUE;
}

// Set-up steps 1 to 7, shared by both forms; FALSE after a message.
BOOL Setup(FIXRUN &r, short proc_set, TCHAR *in_i_flnm, TCHAR *out_i_flnm, TCHAR *cci_i_flnm, TCHAR *num_i_flnm,
           short pnum_sval, short bnum_sval, short enum_sval, short bave_sval, short eave_sval) {
  const short p = proc_set;
  r.p = p;
  r.in = in_i_flnm ? in_i_flnm : L"";
  r.out = out_i_flnm ? out_i_flnm : L"";
  r.cci = cci_i_flnm ? cci_i_flnm : L"";
  r.num = num_i_flnm ? num_i_flnm : L"";
  r.pnum = pnum_sval;
  r.bnum = std::labs(bnum_sval);
  r.enm = enum_sval < 0 ? 100 : enum_sval;
  r.bave = std::labs(bave_sval);
  r.eave = std::labs(eave_sval);
  r.invert = Cnv.CCRad_LAry[p] <= 0;
  r.rad = std::labs((long)Cnv.CCRad_LAry[p]);
  r.seq = std::labs((long)Cnv.Seq_Sz[p]);
  r.damp = Cnv.CCDamp_DAry[p];
  r.nsteps = Cnv.CCNStps_LAry[p];
  r.win_lo = r.job_win_lo = Cnv.Win_Lo[p];
  r.win_hi = r.job_win_hi = Cnv.Win_Hi[p];

  r.setup = r.seq > 1 ? r.in : Numbered(r.in, r.bnum);
  if (!r.src.Open(r.setup.c_str()))
    return r.Fail(L"FAILED TO OPEN INPUT FILE=[%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", r.setup.c_str(),
                  r.src.OpenFault().c_str());
  if (!r.src.NoPoint().empty())
    return r.Fail(L"INPUT FILE [%ls] %ls\n\nABORTING", r.setup.c_str(), r.src.NoPoint().c_str());
  r.setup_pts = (ULONG)r.src.Pts();
  r.Msg(L"CC FILE FIX:   PAR FLNM=[%ls] SZ=[%lu]\n", r.setup.c_str(), (unsigned long)r.setup_pts);

  r.list = Cnv.Seg_Pts[p] <= 1;
  r.seg_pts = r.list ? (LONG)r.setup_pts : Cnv.Seg_Pts[p];
  r.seg_num = (LONG)(r.setup_pts / (ULONG)r.seg_pts);
  r.b_sz = (LONG)(r.enm - r.bnum + 1);
  const TCHAR *form = r.ary ? L"CC ARY FIX" : L"CC FILE FIX";
  r.Msg(r.seg_num > 1 ? L"%ls:   MULTIPLE SEGS\n" : L"%ls:   SINGLE SEG\n", form);
  r.Msg(L"%ls:   SEG NUM=[%2ld]\n", form, (long)r.seg_num);
  if (r.seg_num < 1)
    return r.Fail(L"SEGMENT SIZE=[%ld] > INPUT FILE=[%ls] SIZE=[%lu]\n\nABORTING", (long)r.seg_pts, r.setup.c_str(),
                  (unsigned long)r.setup_pts);
  if (r.b_sz < 1) return r.Fail(L"FIRST SCAN=[%03ld] > LAST SCAN=[%03ld]\n\nABORTING", r.bnum, r.enm);
  // The counts of a segment start at its first scan: scans to co-add outside
  // the series have neither an aligned file nor a count.
  if (r.bave < r.bnum || r.eave > r.enm || r.bave > r.eave)
    return r.Fail(L"SCANS TO CO-ADD [%03ld]-[%03ld] NOT INSIDE THE SCANS [%03ld]-[%03ld]\n\nABORTING", r.bave, r.eave,
                  r.bnum, r.enm);

  // No count file (nothing of its name): the scans weigh alike. A name that
  // leads to something that is no data file is refused.
  PLATFORMINPUT probe;
  if (r.seg_num > 1 && !r.num.empty()) PlatformInputProbe(r.num.c_str(), &probe);
  r.counts = r.seg_num > 1 && !r.num.empty() && probe.kind != PLATFORM_INPUT_MISSING;
  if (r.counts && !r.numin.Open(r.num.c_str()))
    return r.Fail(L"FAILED TO OPEN BINARY INPUT FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", r.num.c_str(),
                  r.numin.OpenFault().c_str());
  if (r.counts && !r.numin.NoPoint().empty())
    return r.Fail(L"INPUT FILE [%ls] %ls\n\nABORTING", r.num.c_str(), r.numin.NoPoint().c_str());
  if (r.seg_num > 1) {
    const LONG have = r.counts ? r.numin.Pts() : 0;
    if (r.ary)
      r.Msg(L"CC FILE FIX:   NUM AVE FLNM=[%ls] SZ=[%ld]\n", r.num.c_str(), (long)have);
    else
      r.Msg(r.counts ? L"CC FILE FIX:   NUM AVE FLNM=[%ls] EXISTS\n" : L"CC FILE FIX:   NO NUM AVE FILE=[%ls]\n",
            r.num.c_str());
    if (r.counts && have < r.seg_num * r.b_sz) {
      ShellMessage(L"Warning", L"CrossCorrSeqFileFix()\n\nSEGMENT AVERAGE NUMBER FILE=[%ls]\n\nELEMENTS=[%ld] < NUMBER "
                               L"NEEDED=[%ld]\n\nMUST BE LONG VERSION (NAvesL)\n\nABORTING",
                   r.num.c_str(), (long)have, (long)(r.seg_num * r.b_sz));
      return FALSE;
    }
  }

  const std::wstring ccvals = r.in + L"_CCVals", srvals = r.in + L"_SRVals";
  const long needed = (long)r.b_sz * (long)r.seg_num;
  if (r.pnum < 0) {
    r.pnum = -r.pnum;
    // Checked before any output is made, so the old file is never truncated.
    if (SameName(r.cci, ccvals))
      return r.Fail(L"FILENAMES=[%ls] OF OLD CC SHIFT VALUES & NEW CC SHIFT VALUES MUST BE DIFFERENT\n\nABORTING",
                    r.cci.c_str());
    if (!r.ccin.Open(r.cci.c_str()))
      return r.Fail(L"FAILED TO OPEN FILE=[%ls] OF CC SHIFT VALUES FOR READING\n\nTHE FILE %ls\n\nABORTING",
                    r.cci.c_str(), r.ccin.OpenFault().c_str());
    if (!r.ccin.NoPoint().empty())
      return r.Fail(L"INPUT FILE [%ls] %ls\n\nABORTING", r.cci.c_str(), r.ccin.NoPoint().c_str());
    const long have = (long)r.ccin.Pts();
    if (have != needed &&
        ShellMessage(L"Question", L"%ls\n\nCC FLNM=[%ls] SHIFT SIZE=[%ld] !=\nCC FILE TOTAL=[%ld]\n\nUSE ANYWAY [YES] | ABORT [NO]?",
                     r.caller, r.cci.c_str(), have, needed) != IDYES)
      return FALSE;
    if (r.list) r.Msg(L"%ls:   CC SHIFT FILE USED - SZ=[%ld] NEEDED=[%ld]\n", form, have, needed);
  } else if (r.list) {
    r.Msg(L"%ls:   CC PERFORMED - NUM OF CC=[%ld]\n", form, needed);
  }
  if (!r.srvals.Open(srvals.c_str(), L"__vxsrv", L"wb") || !r.ccvals.Open(ccvals.c_str(), L"__vxccv", L"wb"))
    return r.Fail(L"FAILED TO CREATE BINARY FILES=[%ls] & [%ls] FOR WRITING\n\n%s\n\nABORTING", ccvals.c_str(), srvals.c_str(), FileReason(errno));
  return TRUE;
}

// The correction of one scan: from the old shift file, or by the correlation
// with the parent over the window (with the inversion test, which may leave the
// scan inverted about its window maximum in memory).
struct CORRECTION {
  LONG c = 0;           // points by which the scan moves
  bool inverted = false;
  double m = 0.0, m1 = 0.0, m2 = 0.0;
  float flip = 0.0f;
};

BOOL FindCorrection(FIXRUN &r, long n, std::vector<float> &scan, const std::vector<float> &parent, CORRECTION *k) {
  if (r.ccin.IsOpen()) {
    float v = 0.0f;
    if (!r.NextOldShift(n, &v)) return FALSE;
    const double lim = (double)scan.size();
    const double t = std::isfinite(v) ? std::trunc((double)v) : 0.0;
    k->c = (LONG)(t > lim ? lim : t < -lim ? -lim : t);
    return TRUE;
  }
  const LONG common = (LONG)(scan.size() < parent.size() ? scan.size() : parent.size());
  const LONG avail = common > r.win_lo ? common - r.win_lo : 0;
  const LONG w = r.win_hi - r.win_lo;
  float *a = const_cast<float *>(parent.data()) + r.win_lo;
  LONG pos = r.rad;
  if (avail > 0 && !CrossCorrArysTS(r.p, a, scan.data() + r.win_lo, (ULONG)avail, w, r.rad, r.damp, &pos, &k->m))
    return FALSE;
  k->m1 = k->m;
  if (r.invert && avail > 0) {
    float top = -1e20f;
    const LONG end = r.win_hi < (LONG)scan.size() ? r.win_hi : (LONG)scan.size();
    for (LONG i = r.win_lo; i < end; ++i)
      if (scan[(size_t)i] > top) top = scan[(size_t)i];
    k->flip = top;
    std::vector<float> &flipped = r.flipped;
    flipped.assign(scan.begin(), scan.end());
    for (float &x : flipped) x = top - x;
    LONG pos2 = r.rad;
    if (!CrossCorrArysTS(r.p, a, flipped.data() + r.win_lo, (ULONG)avail, w, r.rad, r.damp, &pos2, &k->m2)) return FALSE;
    if (!(k->m1 > k->m2)) {
      pos = pos2;
      k->m = k->m2;
      k->inverted = true;
      scan.swap(flipped);
    }
  }
  k->c = r.rad - pos;
  return TRUE;
}

// The stored form of a correction: c + 0.5 above 0, c - 0.5 otherwise, so
// that truncation gives c back.
float StoredShift(LONG c) { return (float)(c > 0 ? (double)c + 0.5 : (double)c - 0.5); }

// Standard deviation of the aligned scan minus the parent over the window.
BOOL Score(FIXRUN &r, const float *t, LONG tlen, const std::vector<float> &parent, double *rms) {
  const LONG common = tlen < (LONG)parent.size() ? tlen : (LONG)parent.size();
  LONG w = r.win_hi - r.win_lo;
  if (r.win_lo + w > common) w = common - r.win_lo;
  *rms = 0.0;
  if (w <= 1) return TRUE;
  double mn, mx, ave;
  std::vector<float> &a = r.score_a, &b = r.score_b;
  a.assign(parent.begin() + r.win_lo, parent.begin() + r.win_lo + w);
  b.assign(t + r.win_lo, t + r.win_lo + w);
  if (ManFindMinMaxDiffAveRMS2DAry(nullptr, nullptr, a.data(), b.data(), nullptr, nullptr, w, &mn, &mx, &ave, rms))
    return TRUE;
  return r.Fail(L"SCORE OF SCAN FAILED\n\nABORTING");
}

// The window of the parent: reset to the whole parent when it reaches beyond
// it; FALSE (with the message of the form) when it is too small.
BOOL ParentWindow(FIXRUN &r, ULONG parent_pts, const TCHAR *name) {
  if (r.win_hi >= (LONG)parent_pts) {
    r.win_lo = 0;
    r.win_hi = (LONG)parent_pts - 1;
  }
  const LONG w = r.win_hi - r.win_lo;
  if (r.win_lo < 0 || w < 5) {
    if (r.ary)
      ShellMessage(L"Warning", L"CrossCorrAryAryFix()\n\nPARENT FLNM=[%ls] SZ=[%lu]: WINDOW TOO SMALL [%ld]\n\nABORTING",
                   name, (unsigned long)parent_pts, (long)w);
    else
      ShellMessage(L"Warning", L"CrossCorrSeqFileFix()\n\nPARENT FLNM=[%ls] SIZE=[%lu] TOO SMALL\n\nABORTING", name,
                   (unsigned long)parent_pts);
    return FALSE;
  }
  return TRUE;
}

// After the series was cut short: the parent and the scans to co-add must
// still be among the scans this run prepares.
BOOL ParentInSeries(const FIXRUN &r) {
  if (r.eave > r.enm)
    return r.Fail(L"SCANS TO CO-ADD [%03ld]-[%03ld] NOT INSIDE THE SCANS [%03ld]-[%03ld]\n\nABORTING", r.bave, r.eave,
                  r.bnum, r.enm);
  if (r.pnum >= r.bnum && r.pnum <= r.enm) return TRUE;
  return r.Fail(L"PARENT NUMBER=[%03ld] NOT AMONG THE SCANS [%03ld]-[%03ld]\n\nABORTING", r.pnum, r.bnum, r.enm);
}

// The counts of segment g for the scans bave .. eave (block g starts at scan bnum).
BOOL SegmentCounts(FIXRUN &r, LONG g, std::vector<LONG> *w) {
  const LONG first = g * r.b_sz + (LONG)(r.bave - r.bnum);
  if (CoaddReadCounts(r.numin, first, (LONG)(r.eave - r.bave + 1), w)) return TRUE;
  std::wstring cause = r.numin.Fault();
  if (cause.empty()) cause = L"HOLDS NO COUNTS FOR THE SEGMENT";
  ShellMessage(L"Warning", L"ManBinFileCoadd()\n\nINPUT FILE [%ls] %ls\n\nABORTING", r.num.c_str(), cause.c_str());
  return FALSE;
}

// ---------------------------------------------------------------------------
// File form

// Steps of the file form's segment g; names[n - bnum] receives the file that
// holds prepared scan n.
BOOL PrepareScans(FIXRUN &r, LONG g, std::vector<std::wstring> *names) {
  const LONG o = g * r.seg_pts;
  names->clear();
  int k = 0;
  for (long n = r.bnum; n <= r.enm; ++n) {
    const std::wstring s = Numbered(r.in, n);
    std::vector<float> &scan = r.scan;
    scan.clear();
    if (r.seq <= 1) {
      // The series ends at the first number with nothing of its name; a name
      // that leads to something else is refused when it is read.
      PLATFORMINPUT probe;
      PlatformInputProbe(s.c_str(), &probe);
      if (probe.kind == PLATFORM_INPUT_MISSING) {
        r.enm = n - 1;
        ShellMessage(L"Warning", L"CrossCorrSeqFileFix()\n\nFILE [%ls] TO CC DOES NOT EXIST\n\nEND NUM REDEFINED AS "
                                 L"[%03ld]\n\nCONTINUING",
                     s.c_str(), r.enm);
        break;
      }
      if (!ReadFloats(r.caller, s, 0, 0, &scan)) return FALSE;
    } else {
      const int64_t first = (int64_t)n * r.seq + o, last = first + r.seq - 1;
      DebugArea(CC_DEBUG_AREA, L"      P=[%ld] SEG_CT=[%ld] FL_CT=[%ld] CUT=[%ld] [%ld] SZ=[%ld]\n", (long)r.p, (long)g,
                n, (long)first, (long)last, (long)r.setup_pts);
      if (last >= (int64_t)r.setup_pts) {
        r.enm = n - 1;
        ShellMessage(L"Warning", L"CrossCorrSeqFileFix()\n\nPREMATURE EOF IN INPUT FILE=[%ls]\n\nEND NUM REDEFINED AS "
                                 L"[%03ld]\n\nCONTINUING",
                     r.in.c_str(), r.enm);
        break;
      }
      if (!ReadRange(r.caller, r.src, (ULONG)first, (ULONG)(last + 1), &scan)) return FALSE;
      DebugArea(CC_DEBUG_AREA, L"      P=[%ld] SEG_CT=[%ld] FL_CT=[%ld] AFTER CUT\n", (long)r.p, (long)g, n);
    }
    if (r.list) r.Msg(L"CC FILE FIX:   PREP: SEG CT=[%ld] FL CT[%ld] CHI FLNM=[%ls]\n", (long)g, n, s.c_str());
    if (r.list && r.seq <= 1) r.Msg(L"CC FILE FIX:   PREP: SEQ SZ=[%ld]\n", (long)scan.size());
    bool changed = r.seq > 1;
    if (r.nsteps >= -3 && r.nsteps <= -1) {
      double mn, mean, mx;
      Extremes(scan, r.job_win_lo, r.job_win_hi, &mn, &mean, &mx);
      const float off = (float)-(r.nsteps == -1 ? mn : r.nsteps == -2 ? mean : mx);
      for (float &x : scan) x += off;
      changed = true;
      if (r.list)
        r.Msg(L"CC FILE FIX:   PREP: FLNM=[%ls] CCNSTPS=[%ld] OFS=[%f] [%lf %lf %lf]\n", s.c_str(), (long)r.nsteps,
              (double)off, mn, mean, mx);
      DebugArea(CC_DEBUG_AREA, L"      P=[%ld] SEG_CT=[%ld] FL_CT=[%ld] FLNM=[%ls] OFS=[%f]\n", (long)r.p, (long)g, n,
                s.c_str(), (double)off);
      DebugArea(CC_DEBUG_AREA, L"      P=[%ld] SEG_CT=[%ld] FL_CT=[%ld] AFTER OFS\n", (long)r.p, (long)g, n);
    }
    if (r.resize) {
      float *res = nullptr;
      const LONG o_sz = r.resize_scale ? -(LONG)r.factor : (LONG)r.rsz_out;
      if (!ResizeFileAry(r.p, FALSE, nullptr, nullptr, TRUE, (ULONG)scan.size(), o_sz, 1.0, Cnv.RSFrqStpOut_DAry[r.p],
                         scan.data(), nullptr, &res, 1.0, FALSE))
        return FALSE;
      const ULONG made = Cnv.RSzOut_ULAry[r.p];
      r.Msg(L"CC FILE FIX:   PREP: RESIZE=[%ld] TO [%ld]\n", (long)scan.size(), (long)made);
      scan.assign(res, res + made);
      FFree1Dim(&res);
      changed = true;
    }
    // Cut scans are the run's own files; a numbered scan that changed is
    // prepared in its output file, so the user's scan stays as it was.
    std::wstring src = s;
    if (changed) {
      src = r.seq > 1 ? s : Numbered(r.out, n);
      if (!WriteFloats(src, scan, FALSE)) return FALSE;
    }
    names->push_back(src);
    if (r.copy_mode && k < 9) TStrCopy(Dsp.TFlnm[k++], 200, src.c_str());
  }
  DebugArea(CC_DEBUG_AREA, L"   P=[%ld] SEG_CT=[%ld]\n", (long)r.p, (long)g);
  return TRUE;
}

BOOL AlignScans(FIXRUN &r, LONG g, const std::vector<std::wstring> &names) {
  if (!ParentInSeries(r)) return FALSE;
  const std::wstring &pname = names[(size_t)(r.pnum - r.bnum)];
  std::vector<float> &parent = r.parent;
  if (!ReadFloats(r.caller, pname, 0, 0, &parent)) return FALSE;
  if (!ParentWindow(r, (ULONG)parent.size(), pname.c_str())) return FALSE;
  if (r.list) r.Msg(L"CC FILE FIX:   CC: CC RANGE [%ld]-[%ld] TOT=[%ld]\n", (long)r.win_lo, (long)r.win_hi,
                    (long)(r.win_hi - r.win_lo));
  int k = 0;
  for (long n = r.bnum; n <= r.enm; ++n) {
    const std::wstring &s = names[(size_t)(n - r.bnum)];
    const std::wstring t = Numbered(r.out, n);
    if (r.list) r.Msg(L"CC FILE FIX:   CC: [%ld] CC FILE=[%ls]\n", n, t.c_str());
    float v = 0.5f, score = 0.0f;
    bool inverted = false;
    if (n == r.pnum) {
      if (r.ccin.IsOpen() && !r.NextOldShift(n, &v)) return FALSE;
      if (!SameName(s, t) && !WriteFloats(t, parent, FALSE)) return FALSE;
    } else {
      std::vector<float> &scan = r.scan;
      if (!ReadFloats(r.caller, s, 0, 0, &scan)) return FALSE;
      if (r.list) r.Msg(L"CC FILE FIX:   CC: [%ld] CC FILE=[%ls] SZ=[%ld]\n", n, t.c_str(), (long)scan.size());
      if (scan.size() != parent.size())
        ShellMessage(L"Warning", L"CrossCorrSeqFileFix()\n\nPARENT FLNM=[%ls] SIZE=[%lu] !=\nCHILD FLNM=[%ls] "
                                 L"SIZE=[%lu]\n\nCONTINUUING",
                     pname.c_str(), (unsigned long)parent.size(), s.c_str(), (unsigned long)scan.size());
      CORRECTION c;
      if (!FindCorrection(r, n, scan, parent, &c)) return FALSE;
      if (r.list) r.Msg(L"CC FILE FIX:   CC: [%ld] CC FILE=[%ls] SHIFT=[%ld]\n", n, t.c_str(), (long)c.c);
      DebugArea(CC_DEBUG_AREA, L"   P=[%ld] SEG_CT=[%ld] FL_CT=[%ld]   CC SHIFT=[%ld] MAX=[%.3le] [%.3le] [%.3le] FLIP=[%.3e]\n",
                (long)r.p, (long)g, n, (long)c.c, c.m, c.m1, c.m2, (double)c.flip);
      // A cut scan found inverted is kept inverted, as it was aligned.
      if (c.inverted && r.seq > 1 && !WriteFloats(s, scan, FALSE)) return FALSE;
      Move(scan.data(), (LONG)scan.size(), c.c);
      v = StoredShift(c.c);
      if (!WriteFloats(t, scan, FALSE)) return FALSE;
      double rms = 0.0;
      if (!Score(r, scan.data(), (LONG)scan.size(), parent, &rms)) return FALSE;
      score = (float)rms;
      inverted = c.inverted;
    }
    if (!r.Append(v, score)) return FALSE;
    if (r.copy_mode && k < 9) {
      TStrCopy(Dsp.TFlnm[k], 200, t.c_str());
      r.list_v[(size_t)k] = v;
      r.list_r[(size_t)k] = inverted ? -score : score;
      ++k;
    }
  }
  if (r.list) r.Msg(L"\n");
  DebugArea(CC_DEBUG_AREA, L"   P=[%ld] SEG_CT=[%ld]\n", (long)r.p, (long)g);
  if (r.copy_mode && r.seg_num == 1 && OpsLinks.DspListPostKill) {
    OpsLinks.DspListPostKill(TRUE, L"CC FILE FIX - SHIFTS\n", 1, k, k, r.list_v.data(), nullptr, FALSE, 1.0);
    OpsLinks.DspListPostKill(TRUE, L"CC FILE FIX - SCORES (NEG=INVERTED)\n", 1, k, k, r.list_r.data(), nullptr, TRUE, 1.0);
  }
  return TRUE;
}

// The average of segment g and, with several segments, its place in the list of averages.
BOOL CoaddSegment(FIXRUN &r, LONG g) {
  const std::wstring ave = r.seg_num == 1 ? r.out + L"Ave" : Numbered(r.out + L"Ave", g);
  std::vector<LONG> w;
  if (r.counts && !SegmentCounts(r, g, &w)) return FALSE;
  // The average stands only on inputs that held still.
  if (!r.InputsStand()) return FALSE;
  if (!ManBinFileCoaddCounts(L"ManBinFileCoadd()", r.out.c_str(), ave.c_str(), r.counts ? &w : nullptr, (short)r.bave,
                             (short)r.eave, r.list ? TRUE : FALSE))
    return FALSE;
  if (r.seg_num == 1) return TRUE;
  return ReadFloats(r.caller, ave, 0, 0, &r.seg) && WriteFloats(r.out + L"AveCat", r.seg, g > 0);
}

// After a run of several segments: the numbered files the run made.
void DeleteNumbered(const FIXRUN &r) {
  DebugArea(CC_DEBUG_AREA, L"   P=[%ld] FIN INFLNM=[%ls] DELETION\n", (long)r.p, r.in.c_str());
  auto remove = [&](const std::wstring &name) {
    if (r.copy_mode)
      for (int c = 0; c < 9; ++c)
        if (name == Dsp.TFlnm[c]) return;
    OsiRemoveFile(name.c_str());
  };
  for (long n = r.bnum; n <= r.enm; ++n) {
    if (r.seq > 1) remove(Numbered(r.in, n));
    remove(Numbered(r.out, n));
  }
  for (LONG g = 0; g < r.seg_num; ++g) remove(Numbered(r.out + L"Ave", g));
}

// The resampling of the scans: sizes and the scaled window and radius.
BOOL ResizeSetup(FIXRUN &r) {
  const short p = r.p;
  r.resize = Cnv.RSz_Stat[p] != 0;
  if (!r.resize) {
    if (r.list) r.Msg(L"CC FILE FIX:   FILE NOT RESIZED\n");
    return TRUE;
  }
  r.rsz_in = r.seq > 1 ? (ULONG)r.seq : r.setup_pts;
  r.resize_scale = Cnv.RSzScale_Stat[p] != 0;
  if (r.resize_scale) {
    r.factor = Cnv.RSzOut_ULAry[p];
    r.rsz_out = r.factor * r.rsz_in;
  } else {
    r.rsz_out = Cnv.RSzOut_ULAry[p];
    r.factor = r.rsz_out / r.rsz_in;
    if (r.factor == 0) return r.Fail(L"RESIZE POSITIVE BUT LESS THAN INPUT SIZE - INCREASE\n\nABORTING");
  }
  r.win_lo *= (LONG)r.factor;
  r.win_hi *= (LONG)r.factor;
  r.rad *= (LONG)r.factor;
  if (r.list) r.Msg(L"CC FILE FIX:   FILE RESIZED\n");
  return TRUE;
}

// ---------------------------------------------------------------------------
// Memory form

BOOL AryFixSegment(FIXRUN &r, LONG g, std::vector<double> &sum) {
  const LONG o = g * r.seg_pts;
  // Scans of one point or none have no window.
  if (r.seq <= 1) return ParentWindow(r, (ULONG)r.seq, r.setup.c_str());
  std::vector<float> &seg = r.seg;
  if (!ReadRange(r.caller, r.src, (ULONG)o, (ULONG)(o + r.seg_pts), &seg)) return FALSE;
  // Only scans wholly inside the segment take part.
  const long whole = (long)(seg.size() / (size_t)r.seq);
  if (r.enm >= whole) {
    r.enm = whole - 1;
    ShellMessage(L"Warning", L"CrossCorrSeqAryFix()\n\nPREMATURE EOF IN INPUT FILE=[%ls]\n\nEND NUM REDEFINED AS "
                             L"[%03ld]\n\nCONTINUING",
                 r.setup.c_str(), r.enm);
  }
  if (!ParentInSeries(r)) return FALSE;
  auto scan_at = [&](long n) { return seg.data() + (size_t)n * (size_t)r.seq; };
  if (r.nsteps >= -3 && r.nsteps <= -1) {
    for (long n = r.bnum; n <= r.enm; ++n) {
      float *x = scan_at(n);
      double mn = 1e20, mx = -1e20, sum_x = 0.0;
      for (LONG i = 0; i < r.seq; ++i) {
        sum_x += x[i];
        if (x[i] < mn) mn = x[i];
        if (x[i] > mx) mx = x[i];
      }
      const float off = (float)-(r.nsteps == -1 ? mn : r.nsteps == -2 ? sum_x / (double)r.seq : mx);
      for (LONG i = 0; i < r.seq; ++i) x[i] += off;
    }
  }
  if (!ParentWindow(r, (ULONG)r.seq, r.setup.c_str())) return FALSE;
  if (r.list)
    r.Msg(L"CC ARY FIX:   SEG=[%ld] FL SZ=[%lu] MARK SZ=[%ld]\n", (long)g, (unsigned long)seg.size(),
          (long)(r.win_hi - r.win_lo));
  std::vector<float> &parent = r.parent;
  parent.assign(scan_at(r.pnum), scan_at(r.pnum) + r.seq);
  for (long n = r.bnum; n <= r.enm; ++n) {
    float v = 0.5f, score = 0.0f;
    if (n == r.pnum) {
      if (r.ccin.IsOpen() && !r.NextOldShift(n, &v)) return FALSE;
    } else {
      std::vector<float> &scan = r.scan;
      scan.assign(scan_at(n), scan_at(n) + r.seq);
      CORRECTION c;
      if (!FindCorrection(r, n, scan, parent, &c)) return FALSE;
      DebugArea(CC_DEBUG_AREA, L"   P=[%ld] SEG_CT=[%ld] FL_CT=[%ld]   CC SHIFT=[%ld] MAX=[%.3le] [%.3le] [%.3le] FLIP=[%.3e]\n",
                (long)r.p, (long)g, n, (long)c.c, c.m, c.m1, c.m2, (double)c.flip);
      Move(scan.data(), r.seq, c.c);
      std::copy(scan.begin(), scan.end(), scan_at(n));
      v = StoredShift(c.c);
      double rms = 0.0;
      if (!Score(r, scan.data(), r.seq, parent, &rms)) return FALSE;
      score = (float)rms;
    }
    if (!r.Append(v, score)) return FALSE;
  }
  std::vector<LONG> w((size_t)(r.eave - r.bave + 1), 1);
  if (r.counts && !SegmentCounts(r, g, &w)) return FALSE;
  double total = 0.0;
  std::fill(sum.begin(), sum.end(), 0.0);
  for (long n = r.bave; n <= r.eave; ++n) {
    const LONG wn = w[(size_t)(n - r.bave)] != 0 ? w[(size_t)(n - r.bave)] : 1;
    const float *x = scan_at(n);
    for (LONG j = 0; j < r.seq; ++j) sum[(size_t)j] += (double)wn * (double)x[j];
    total += (double)wn;
  }
  std::vector<float> ave((size_t)r.seq);
  for (LONG j = 0; j < r.seq; ++j) ave[(size_t)j] = (float)(total != 0.0 ? sum[(size_t)j] / total : sum[(size_t)j]);
  const std::wstring cat = r.out + L"AveCat";
  if (!r.InputsStand()) return FALSE;
  if (!ManBinFileWrite(cat.c_str(), nullptr, ave.data(), nullptr, ARRAY_FILE_FLOAT, 0, r.seq, TRUE, FALSE)) {
    ShellMessage(L"Error", L"CrossCorrSeqAryFix()/FAILED TO APPEND TO OUTPUT FILE=[%ls]", cat.c_str());
    return FALSE;
  }
  r.Msg(L"CC ARY FIX:   SEG=[%ld] NUM FLSZ=[%ld] TOT AVES=[%lu]\n", (long)g, (long)(r.counts ? w.size() : 0),
        (unsigned long)total);
  return TRUE;
}

// The values a run changes in its set through the resampler, put back at its end.
struct SETKEEP {
  short p;
  ULONG rsz_out;
  double stp_out;
  explicit SETKEEP(short set) : p(set), rsz_out(Cnv.RSzOut_ULAry[set]), stp_out(Cnv.RSFrqStpOut_DAry[set]) {}
  ~SETKEEP() {
    Cnv.RSzOut_ULAry[p] = rsz_out;
    Cnv.RSFrqStpOut_DAry[p] = stp_out;
  }
};

BOOL SetOk(short proc_set, const TCHAR *caller) {
  if (proc_set >= 0 && proc_set < CNV_SETS) return TRUE;
  ShellMessage(L"Error", L"%ls\n\nINVALID PROCESSING SET=[%d]\n\nABORTING", caller, (int)proc_set);
  return FALSE;
}

} // namespace

BOOL CrossCorrSeqFileFix(short proc_set, BOOL cpyflnm_stat, TCHAR *in_i_flnm, TCHAR *out_i_flnm, TCHAR *cci_i_flnm,
                         TCHAR *num_i_flnm, short pnum_sval, short bnum_sval, short enum_sval, short bave_sval,
                         short eave_sval) {
  NumFuncTrace trace(1, L"CrossCorrSeqFileFix()");
  if (!SetOk(proc_set, L"CrossCorrSeqFileFix()")) return FALSE;
  SETKEEP keep(proc_set);
  FIXRUN r;
  r.caller = L"CrossCorrSeqFileFix()";
  r.copy_mode = cpyflnm_stat != 0;
  r.list_v.assign(9, 0.0f);
  r.list_r.assign(9, 0.0f);
  BOOL ok = Setup(r, proc_set, in_i_flnm, out_i_flnm, cci_i_flnm, num_i_flnm, pnum_sval, bnum_sval, enum_sval,
                  bave_sval, eave_sval) &&
            ResizeSetup(r);
  if (ok) r.Msg(L"CC FILE FIX:   FILE LOOP FOR CC - SEG SZ=[%ld]\n", (long)r.seg_pts);
  std::vector<std::wstring> names;
  for (LONG g = 0; ok && g < r.seg_num; ++g) {
    r.Msg(r.list ? L"   SEG CT=[%2ld] \n" : L"   SEG CT=[%2ld] ", (long)g);
    ok = PrepareScans(r, g, &names) && AlignScans(r, g, names) && CoaddSegment(r, g);
  }
  if (ok) ok = r.InputsStand() && r.CommitLists();
  if (r.list) r.Msg(L"\nCC FILE FIX:   COMPLETE=[%ld] - CLEAN UP\n", (long)r.seg_num);
  if (ok && r.seg_num > 1 && Cnv.DelNumFile_Stat[proc_set]) DeleteNumbered(r);
  return ok;
}

BOOL CrossCorrSeqAryFix(short proc_set, BOOL cpyflnm_stat, TCHAR *in_i_flnm, TCHAR *out_i_flnm, TCHAR *cci_i_flnm,
                        TCHAR *num_i_flnm, short pnum_sval, short bnum_sval, short enum_sval, short bave_sval,
                        short eave_sval) {
  (void)cpyflnm_stat;
  NumFuncTrace trace(1, L"CrossCorrSeqAryFix()");
  if (!SetOk(proc_set, L"CrossCorrSeqAryFix()")) return FALSE;
  FIXRUN r;
  r.caller = L"CrossCorrSeqAryFix()";
  r.ary = true;
  std::vector<double> sum;
  try {
    sum.assign((size_t)std::labs((long)Cnv.Seq_Sz[proc_set]), 0.0);
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"CrossCorrSeqAryFix()/chi_dpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  OsiRemoveFile((std::wstring(out_i_flnm ? out_i_flnm : L"") + L"AveCat").c_str());
  BOOL ok = Setup(r, proc_set, in_i_flnm, out_i_flnm, cci_i_flnm, num_i_flnm, pnum_sval, bnum_sval, enum_sval,
                  bave_sval, eave_sval);
  if (ok) r.Msg(L"CC ARY FIX:   FILE LOOP FOR CC - SEG SZ=[%ld]\n", (long)r.seg_pts);
  for (LONG g = 0; ok && g < r.seg_num; ++g) ok = AryFixSegment(r, g, sum);
  if (ok) ok = r.InputsStand() && r.CommitLists();
  return ok;
}
