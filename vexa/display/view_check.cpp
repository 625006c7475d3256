// The contents check of a view file that is read instead of built: a few of
// its view points (the first, one in the middle and the last) are worked out
// again from the channel file as the view build makes them, at the geometry
// the file's length gives, and compared with the file's values. A view file
// cut to a shorter whole length, or written with other data, then no longer
// passes for a view of its channel, even where no view size was kept to
// compare its length with.
//
// A view point is recomputed from the raw points under it and a margin of
// knots on either side: the natural spline of the build is solved on that
// window (its cut ends lie far enough out that they change nothing a float
// holds), on the knots and interpolation points of the block the build reads
// it in. The blocks are laid out as the build lays them out, from the
// geometry alone, so a view point near a block boundary comes from the same
// spline pieces as in the build.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "vexa/display/view_resample.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"

// The block and seek limit of the view build (view_build.cpp).
#define CHECK_BLOCK_PTS 1048576ULL
#define CHECK_SEEK_LIMIT 2147483647.0
// Knots of a recomputation window beyond the knots its points fall between;
// the window's cut ends are at least 40 knots from those, where their effect
// has fallen to 0.268^40 (about 1e-23).
#define CHECK_MARGIN 67
// Interpolation points taken into one window at most (its knots stay within
// a chunk of the spline solve).
#define CHECK_PIECE_KNOTS 4000.0
// A view point under more raw points than this is not recomputed: the check
// stays a small read beside the build.
#define CHECK_MAX_RAW (4ULL * CHECK_BLOCK_PTS)
// Raw points a middle view point keeps from a block boundary when it can.
#define CHECK_BOUNDARY_GAP 200.0

namespace {

// The sampling of one view as the build sets it up for the channel.
struct CheckGrid {
  bool on = false;
  double fs_in = 0, fs_out = 0, h = 0;
};

// One block of the build: its first raw point, its first knot's abscissa,
// its points, and the interpolation points [k0, k1) of each view it serves.
struct CheckBlock {
  unsigned long long b;
  double F0;
  LONG m;
  unsigned long long k0[3], k1[3];
};

CheckGrid GridOf(const VIEWGEOMETRY *g, short v) {
  CheckGrid grid;
  if (g->pts[v] == 0 || g->page_pixels <= 0) return grid;
  const double W = g->page_pixels;
  const double pages = (double)g->pts[v] / W;  // the pages the pass sets from the length
  const double wp = W * pages;
  const double pts_pxl = wp != 0.0 ? (double)g->raw_pts / wp : 1.0;
  const double step = pts_pxl * g->raw_step;
  const double ratio = step / g->raw_step + 0.5;
  if (!(ratio >= 1.0) || ratio > 2147483647.0) return grid;
  const LONG d = (LONG)ratio;
  grid.fs_out = std::fabs(step);
  grid.fs_in = std::fabs(step / (double)d);
  grid.h = grid.fs_in / 2.0;
  grid.on = grid.fs_in > 0.0 && std::isfinite(grid.fs_in);
  return grid;
}

// The blocks of the build's read of the channel, from its geometry alone.
std::vector<CheckBlock> BlocksOf(const VIEWGEOMETRY *g, CheckGrid grids[3]) {
  std::vector<CheckBlock> blocks;
  const double r = std::fabs(g->raw_step);
  const unsigned long long n = g->raw_pts;
  unsigned long long k[3] = {0, 0, 0};
  double F0 = 0.0;
  unsigned long long b = 0;
  LONG m = (LONG)std::min<unsigned long long>(n, CHECK_BLOCK_PTS);
  while (m > 0) {
    CheckBlock blk = {b, F0, m, {0, 0, 0}, {0, 0, 0}};
    const double F_end = F0 + (double)m * r;
    for (short v = 0; v < 3; v++) {
      if (!grids[v].on) continue;
      blk.k0[v] = k[v];
      k[v] = ViewFirstPointAt(grids[v].fs_in, F_end, k[v]);
      blk.k1[v] = k[v];
    }
    blocks.push_back(blk);
    // The next block starts at the raw point below the smallest next
    // abscissa of the views.
    F0 = 1e20;
    for (short v = 0; v < 3; v++) {
      if (!grids[v].on) continue;
      const double next = (double)k[v] * grids[v].fs_in;
      if (next < F0) {
        if (next > 0)
          F0 = next;
        else
          grids[v].on = false;
      }
    }
    if (F0 <= 0 || std::fabs(F0 / r) >= CHECK_SEEK_LIMIT || m < (LONG)CHECK_BLOCK_PTS) break;
    b = (unsigned long long)(F0 / r);
    F0 = (double)b * r;
    m = b < n ? (LONG)std::min<unsigned long long>(n - b, CHECK_BLOCK_PTS) : 0;
  }
  return blocks;
}

// The interpolation point that completes view point j: the first k with
// k fs_in + h >= fs_out (j + 0.499999).
unsigned long long CompletingPoint(const CheckGrid &g, unsigned long long j) {
  const double end = g.fs_out * (ViewIndexDouble(j) + 0.499999);
  const double est = std::ceil((end - g.h) * (1.0 / g.fs_in));
  unsigned long long kc = est > 0.0 ? (unsigned long long)est : 0;
  while (kc > 0 && ViewIndexDouble(kc - 1) * g.fs_in + g.h >= end) kc--;
  while (!(ViewIndexDouble(kc) * g.fs_in + g.h >= end)) kc++;
  return kc;
}

// The knot interval the spline value at x is taken from in a block of m
// knots (as the build's evaluation takes it).
LONG IntervalAt(const ViewKnots &kn, LONG m, double x) {
  int g = kn.n - 1;
  while (g > 0 && x < kn.x[g]) g--;
  const double ut = (double)kn.i[g] + (x - kn.x[g]) * kn.inv[g];
  LONG i = ut > 0.0 ? (LONG)ut : 0;
  const LONG top = m >= 2 ? m - 2 : 0;
  return i < top ? i : top;
}

// Reads count floats from the float at index first on, as they are on the disk.
bool ReadFloats(int fd, unsigned long long first, float *buf, size_t count) {
  char *at = (char *)buf;
  size_t want = count * sizeof(float);
  off_t pos = (off_t)(first * 4ULL);
  while (want > 0) {
    const ssize_t got = pread(fd, at, want, pos);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    pos += got;
    want -= (size_t)got;
  }
  return true;
}

// Reduces the interpolation points [ka, kb) of one block into *acc / *cnt
// (maximum or sum), and raises *scale to the largest sample magnitude
// used. false when the raw file could not be read.
bool ReduceInBlock(int fd, const CheckBlock &blk, double r, const CheckGrid &grid, bool is_max, unsigned long long ka,
                   unsigned long long kb, std::vector<float> *buf, std::vector<double> *ys, double *acc, double *cnt,
                   double *scale) {
  std::unique_ptr<ViewKnots> kn(new ViewKnots);
  ViewKnotsBuild(kn.get(), blk.F0, r, blk.m);
  const unsigned long long per_piece =
      std::max<unsigned long long>(1, (unsigned long long)(CHECK_PIECE_KNOTS * r / grid.fs_in));
  for (unsigned long long p = ka; p < kb;) {
    const unsigned long long q = std::min(kb, p + per_piece);
    const LONG ia = IntervalAt(*kn, blk.m, ViewIndexDouble(p) * grid.fs_in);
    const LONG ib = IntervalAt(*kn, blk.m, ViewIndexDouble(q - 1) * grid.fs_in);
    const LONG wlo = std::max<LONG>(0, ia - CHECK_MARGIN), whi = std::min<LONG>(blk.m - 1, ib + 1 + CHECK_MARGIN);
    const LONG wm = whi - wlo + 1;
    buf->resize((size_t)wm);
    if (!ReadFloats(fd, blk.b + (unsigned long long)wlo, buf->data(), (size_t)wm)) return false;
    for (LONG t = 0; t < wm; t++) {
      const double y = (*buf)[(size_t)t];
      if (std::fabs(y) < VIEW_INVALID_SAMPLE && std::fabs(y) > *scale) *scale = std::fabs(y);
    }
    // The window solved on the samples read, then placed at its knots in
    // the block: intervals ia - 1 .. ib + 1, the continued last piece at
    // the block's end.
    ViewWindow w;
    w.ys = ys->data();
    ViewSplineWindow(buf->data(), wm, ia - wlo, ib + 1 - wlo, &w);
    w.m = blk.m;
    w.lo += wlo;
    w.hi += wlo;
    w.ilo += wlo;
    w.ihi += wlo;
    for (unsigned long long k = p; k < q; k++) {
      const double y = ViewSplineValue(&w, kn.get(), ViewIndexDouble(k) * grid.fs_in);
      if (is_max)
        *acc = y > *acc ? y : *acc;
      else
        *acc += y;
    }
    *cnt += ViewIndexDouble(q - p);
    p = q;
  }
  return true;
}

// TRUE when the raw point positions lo .. hi lie at least
// CHECK_BOUNDARY_GAP points inside one block.
bool InsideABlock(const std::vector<CheckBlock> &blocks, double lo, double hi) {
  for (const CheckBlock &b : blocks)
    if (lo >= (double)b.b + CHECK_BOUNDARY_GAP && hi + CHECK_BOUNDARY_GAP <= (double)b.b + (double)b.m) return true;
  return false;
}

}  // namespace

VIEWPOINTCHECK ViewPointRecompute(int fd, const VIEWGEOMETRY *g, short v, BOOL is_max, ULONG j) {
  VIEWPOINTCHECK out;
  if (v < 0 || v > 2 || j >= g->pts[v] || !(std::fabs(g->raw_step) > 0.0) || !std::isfinite(g->raw_step) ||
      g->raw_pts == 0)
    return out;
  CheckGrid grids[3];
  for (short u = 0; u < 3; u++) grids[u] = GridOf(g, u);
  if (!grids[v].on) return out;
  const CheckGrid grid = grids[v];
  const std::vector<CheckBlock> blocks = BlocksOf(g, grids);
  if (blocks.empty()) return out;
  const unsigned long long kb = CompletingPoint(grid, j) + 1;
  const unsigned long long ka = j == 0 ? 0 : CompletingPoint(grid, j - 1) + 1;
  const double r = std::fabs(g->raw_step);
  if (ViewIndexDouble(kb - ka) * grid.fs_in / r > (double)CHECK_MAX_RAW) return out;
  out.known = TRUE;
  // A view point that the build never completed (the channel ends first)
  // keeps the zero its array started with.
  if (kb > blocks.back().k1[v]) {
    out.value = 0.0f;
    return out;
  }
  ViewAcc acc = {j, is_max ? -1e20 : 0.0, 0.0};
  std::vector<float> buf;
  std::vector<double> ys(2 * VIEW_WINDOW_SIZE);
  for (const CheckBlock &blk : blocks) {
    const unsigned long long a = std::max(ka, blk.k0[v]), b = std::min(kb, blk.k1[v]);
    if (a >= b) continue;
    if (!ReduceInBlock(fd, blk, r, grid, is_max != FALSE, a, b, &buf, &ys, &acc.acc, &acc.cnt, &out.scale)) {
      out.known = FALSE;
      return out;
    }
  }
  ViewGrid vg = {};
  vg.is_max = is_max != FALSE;
  out.value = ViewPointValue(&vg, &acc);
  return out;
}

BOOL ViewPointAgrees(float stored, const VIEWPOINTCHECK &want, BOOL is_max) {
  if (!want.known || stored == want.value) return TRUE;
  if (!std::isfinite(stored)) return FALSE;
  // A maximum is one spline value: the same float, or its neighbour where
  // the solve's rounding (or a page width or raw step changed since) put the
  // value on the other side of a float's rounding. An average adds the
  // rounding of its sum, relative to the data's magnitude.
  if (is_max)
    return stored == std::nextafter(want.value, HUGE_VALF) || stored == std::nextafter(want.value, -HUGE_VALF) ? TRUE
                                                                                                              : FALSE;
  const double scale = std::max(want.scale, std::fabs((double)want.value));
  return std::fabs((double)stored - (double)want.value) <= 8.0 * FLT_EPSILON * scale ? TRUE : FALSE;
}

std::vector<ULONG> ViewCheckPoints(const VIEWGEOMETRY *g, short v) {
  std::vector<ULONG> js;
  if (v < 0 || v > 2 || g->pts[v] == 0) return js;
  const ULONG sz = g->pts[v];
  js.push_back(0);
  // The middle point, moved to one whose raw points lie well inside a
  // block when the channel spans more than one.
  ULONG mid = sz / 2;
  CheckGrid grids[3];
  for (short u = 0; u < 3; u++) grids[u] = GridOf(g, u);
  if (grids[v].on && g->raw_pts > CHECK_BLOCK_PTS) {
    const std::vector<CheckBlock> blocks = BlocksOf(g, grids);
    const double r = std::fabs(g->raw_step);
    for (ULONG step = 0; step < 64 && step <= sz / 2; step++) {
      bool found = false;
      for (ULONG cand : {sz / 2 + step, sz / 2 - step}) {
        if (cand == 0 || cand >= sz) continue;
        const double lo = ViewIndexDouble(CompletingPoint(grids[v], cand - 1) + 1) * grids[v].fs_in / r;
        const double hi = ViewIndexDouble(CompletingPoint(grids[v], cand)) * grids[v].fs_in / r;
        if (InsideABlock(blocks, lo - 2.0, hi + 2.0)) {
          mid = cand;
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  if (mid != 0) js.push_back(mid);
  if (sz - 1 != mid && sz - 1 != 0) js.push_back(sz - 1);
  return js;
}

std::wstring ViewFileContentFault(short chn, short v, const TCHAR *path, BOOL is_max, const VIEWGEOMETRY *g) {
  // A blank channel's views are zeros that no data is read for.
  if (chn < 0 || chn > 8 || v < 0 || v > 2 || g->pts[v] == 0 || ViewBlankChannelName(Dsp.TFlnm[chn])) return L"";
  TCHAR raw[600];
  PlatformPathJoin(raw, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  PLATFORMINPUT raw_info, view_info;
  const int fd = PlatformOpenInput(raw, &raw_info);
  if (fd < 0) return L"";  // the channel's own check names it
  const int vfd = PlatformOpenInput(path, &view_info);
  if (vfd < 0 || view_info.size != 4LL * (long long)g->pts[v]) {
    if (vfd >= 0) close(vfd);
    close(fd);
    return L"";  // the length check names it
  }
  VIEWGEOMETRY geometry = *g;
  geometry.raw_pts = (unsigned long long)raw_info.size / 4ULL;
  bool agrees = true;
  for (ULONG j : ViewCheckPoints(&geometry, v)) {
    // View files hold the floats as the build wrote them.
    float stored;
    if (!ReadFloats(vfd, j, &stored, 1)) break;
    const VIEWPOINTCHECK want = ViewPointRecompute(fd, &geometry, v, is_max, j);
    if (!ViewPointAgrees(stored, want, is_max)) {
      agrees = false;
      break;
    }
  }
  close(vfd);
  close(fd);
  if (agrees) return L"";
  const TCHAR *file = path;
  for (const TCHAR *p = path; *p != 0; p++)
    if (*p == L'/' || *p == L'\\') file = p + 1;
  return L"[" + std::to_wstring(chn) + L"] [" + file + L"] DOES NOT MATCH ITS CHANNEL";
}
