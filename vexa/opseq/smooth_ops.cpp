// FFT smoothing of a channel file in overlapping blocks, and the removal of
// single-point glitches found against a smoothed copy.
#include "vexa/opseq/smooth_ops.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <vector>

#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/numerics/splines.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"

namespace {

// 2011: smooth the points of the range with window w. Blocks of N points
// overlap by 2e points (e = w / 2) so that every written point was smoothed
// with at least e neighbours on each side, except at the ends of the file.
void FFTSmooth(OSICTX *c) {
  float w = Cnv.FFT_Win;
  if (!(w >= 0.0f) || !std::isfinite(w)) {
    ShellMessage(L"Warning", L"OSIFile()\n\nFFT FILE OPERATION\n\nFFT WINDOW=[%g] NOT A FINITE NUMBER >= 0\n\nABORTING",
                 (double)w);
    c->ret_stat = FALSE;
    return;
  }
  // A window wider than the file smooths as one as wide as the file.
  if (c->fl_sz > 0 && w > (float)c->fl_sz) {
    ShellMessage(L"Warning",
                 L"OSIFile()\n\nFFT FILE OPERATION\n\nFFT WINDOW=[%g] WIDER THAN THE [%ld] POINTS OF FILE [%ls]\n\n"
                 L"WINDOW SET TO [%ld]\n\nCONTINUING",
                 (double)w, (long)c->fl_sz, OsiInName(c), (long)c->fl_sz);
    w = (float)c->fl_sz;
  }
  const int64_t e = (int64_t)(w / 2.0f);
  int64_t big = OSI_BLK_PTS;
  if ((int64_t)w > big) big = (int64_t)w;
  // Each block must move on by at least the overlap, or a window as long as
  // the block would read the same points for ever.
  if (big < 4 * e) big = 4 * e;
  if (big > INT32_MAX / 4) {
    ShellMessage(L"Warning", L"OSIFile()\n\nFFT FILE OPERATION\n\nFFT WINDOW=[%f] TOO LARGE\n\nABORTING", (double)w);
    c->ret_stat = FALSE;
    return;
  }
  const LONG N = (LONG)big;
  std::unique_ptr<float[]> f1(new (std::nothrow) float[N]);
  std::unique_ptr<float[]> f2(new (std::nothrow) float[N]);
  if (!f1 || !f2) {
    ShellMessage(L"Error", L"OSIFile()\n\nFFT FILE OPERATION\n\nf1_pt/f2_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  const int64_t len = c->fl_sz;
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  int64_t pos = 0; // file position of the block's first point
  int64_t b = 0;   // points at the start of the block already written
  while (pos < len) {
    if (!OsiSeekPts(c->i_fd, pos)) break;
    LONG r = OsiReadPts(c->i_fd, f1.get(), N);
    if (r <= b) break;
    std::memcpy(f2.get(), f1.get(), sizeof(float) * (size_t)r);
    if (!FSmooth(f1.get(), w, r)) {
      c->ret_stat = FALSE;
      return;
    }
    for (LONG k = 0; k < r; ++k) {
      int64_t p = pos + k;
      if (p < lo || p >= hi) f1[k] = f2[k];
    }
    // The block that reaches the end of the file is written to its end.
    const bool last = pos + r >= len || r <= 2 * e;
    const int64_t end = last ? r : r - e;
    if (end > b && !OsiWritePts(c, f1.get() + b, (LONG)(end - b))) return;
    if (last) break;
    pos += r - 2 * e;
    b = e;
  }
}

struct TextFile {
  FILE *fp = nullptr;
  ~TextFile() {
    if (fp) std::fclose(fp);
  }
};

BOOL DeglitchCopy(OSICTX *c, int i_fd, const TCHAR *flnm, long deglitch_no);

BOOL DeglitchDetect(OSICTX *c, int i_fd, TCHAR *in_flnm) {
  TCHAR list[MAX_PATH];
  if (!OsiTempFile(nullptr, L"__vx", list, MAX_PATH)) {
    ShellMessage(L"Warning", L"FFTDeglitchFile()\n\nGET TEMP FLNM FAILED\n\nABORTING");
    return FALSE;
  }
  TextFile out;
  out.fp = _wfopen(list, L"wt");
  if (!out.fp) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", list, FileReason(errno));
    OsiRemoveFile(list);
    return FALSE;
  }
  std::unique_ptr<float[]> d(new (std::nothrow) float[OSI_BLK_PTS]);
  std::unique_ptr<float[]> s(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!d || !s) {
    ShellMessage(L"Error", L"FFTDeglitchFile()/tmp_fpt/tmp2_fpt - CORE ALLOCATION ERROR");
    OsiRemoveFile(list);
    return FALSE;
  }
  const float thresh = Cnv.Degl_Win;
  long found = 0;
  int64_t pos = 0;
  for (;;) {
    if (!OsiSeekPts(i_fd, pos)) break;
    LONG r = OsiReadPts(i_fd, d.get(), OSI_BLK_PTS);
    if (r <= 8) break;
    std::memcpy(s.get(), d.get(), sizeof(float) * (size_t)r);
    if (!FSmooth(s.get(), Cnv.FFT_Win, r)) {
      OsiRemoveFile(list);
      return FALSE;
    }
    LONG j = 2;
    while (j < r - 6) {
      float dev = std::fabs(d[j] - s[j]);
      if (!(dev > thresh)) {
        ++j;
        continue;
      }
      LONG k = j;
      for (LONG i = j + 1; i <= j + 4; ++i) {
        float di = std::fabs(d[i] - s[i]);
        if (di > dev) {
          dev = di;
          k = i;
        }
      }
      const float a = (d[k - 2] + d[k - 1] + d[k + 1] + d[k + 2]) / 4.0f;
      const float left = std::fabs(d[k - 2] - a) > std::fabs(d[k - 1] - a) ? d[k - 1] : d[k - 2];
      const float right = std::fabs(d[k + 2] - a) > std::fabs(d[k + 1] - a) ? d[k + 1] : d[k + 2];
      const float v = (left + right) / 2.0f;
      // The replacement in the nine digits that give its float back.
      FilePrintf(out.fp, "%8ld %.9g\n", (long)(pos + k), (double)v);
      ++found;
      j += 5;
    }
    pos += j - 2;
  }
  const bool list_ok = std::fflush(out.fp) == 0 && !std::ferror(out.fp);
  std::fclose(out.fp);
  out.fp = nullptr;
  if (!list_ok) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", list, FileReason(errno));
    OsiRemoveFile(list);
    return FALSE;
  }
  if (found == 0)
    ShellMessage(L"Info", L"GLITCHES NOT DETECTED IN [%ls]\n\nTRY DECREASING DEGLITCH WINDOW FROM [%f]",
               in_flnm ? in_flnm : L"", (double)thresh);
  return DeglitchCopy(c, i_fd, list, found);
}

BOOL DeglitchCopy(OSICTX *c, int i_fd, const TCHAR *flnm, long deglitch_no) {
  // The list is read line by line and checked as every text input once its
  // lines are taken (the engine's closing phase checks it once more before
  // the result is put in place).
  CheckedInput *list = OsiOpenText(c, L"DEGLITCH FILE OPERATION", flnm);
  if (!list) return FALSE;
  std::vector<int64_t> xs;
  std::vector<float> ys;
  if (deglitch_no > 0) {
    try {
      xs.reserve((size_t)deglitch_no);
      ys.reserve((size_t)deglitch_no);
    } catch (...) {
      ShellMessage(L"Error", L"DeglitchSub()/Xvs_lpt/Yvs_fpt - CORE ALLOCATION ERROR");
      return FALSE;
    }
    std::wstring line;
    for (long g = 0; g < deglitch_no && list->ReadLine(&line); ++g) {
      long x;
      float y;
      if (std::swscanf(line.c_str(), L"%ld %f", &x, &y) != 2) continue;
      xs.push_back(x);
      ys.push_back(y);
    }
  }
  if (!OsiTextStands(c, L"DEGLITCH FILE OPERATION", list)) return FALSE;
  OsiSeekPts(i_fd, 0);
  size_t next = 0;
  int64_t pos = 0;
  for (;;) {
    LONG n = OsiReadPts(i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    while (next < xs.size() && xs[next] < pos + n) {
      if (xs[next] >= pos) c->blk_fpt[xs[next] - pos] = ys[next];
      ++next;
    }
    if (!OsiWritePts(c, c->blk_fpt, n)) break;
    pos += n;
  }
  // The list was found whole when its lines were taken; the scratch list is
  // removed, and is no longer an input to check (its removal is no change
  // another program made).
  list->Close();
  OsiRemoveFile(flnm);
  return !c->write_failed;
}

// A context for the public deglitching calls made outside the engine.
struct LooseCtx {
  OSICTX ctx{};
  std::unique_ptr<float[]> blk;
  explicit LooseCtx(int o_fd) {
    ctx.id = OSI_DEGLITCH;
    ctx.i_fd = -1;
    ctx.o_fd = o_fd;
    ctx.ret_stat = TRUE;
    blk.reset(new (std::nothrow) float[OSI_BLK_PTS]);
    ctx.blk_fpt = blk.get();
  }
};

} // namespace

BOOL FFTDeglitchFile(short, int i_fd, int o_fd, TCHAR *in_flnm) {
  LooseCtx lc(o_fd);
  if (!lc.ctx.blk_fpt) {
    ShellMessage(L"Error", L"DeglitchSub()/tmp_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  return DeglitchDetect(&lc.ctx, i_fd, in_flnm);
}

BOOL DeglitchSub(int i_fd, int o_fd, TCHAR *flnm, LONG deglitch_no) {
  LooseCtx lc(o_fd);
  if (!lc.ctx.blk_fpt) {
    ShellMessage(L"Error", L"DeglitchSub()/tmp_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  return DeglitchCopy(&lc.ctx, i_fd, flnm, deglitch_no);
}

void OsiSmoothOp(OSICTX *c) {
  if (c->id == OSI_FFTSMOOTH) {
    FFTSmooth(c);
    return;
  }
  if (Cnv.FFT_Win != 4.0f &&
      ShellMessage(L"Question",
                 L"REMOVAL OF SINGLE PIXEL GLITCHS WORKS BEST WITH FFT WINDOW OF 4.0!\n\nUSE [4.0] [YES] | CURRENT [%.2f] [NO]?",
                 (double)Cnv.FFT_Win) == IDYES)
    Cnv.FFT_Win = 4.0f;
  if (!DeglitchDetect(c, c->i_fd, c->in_flnm)) c->ret_stat = FALSE;
}
