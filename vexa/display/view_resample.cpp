// Resampling core of the view build: windowed solve of the natural cubic
// spline of a block of equally spaced samples and the reduction of its
// values at the interpolation points to view points. Everything works on the
// caller's arrays, so any number of threads may run it at once.
#include "vexa/display/view_resample.h"

#include <cmath>

// The sampling loops want the full vectoriser whatever the build type.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3", "vect-cost-model=dynamic")
#endif

#define VIEW_INVALID_VALUE 1e18
#define PIVOT_TABLE 32

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VIEW_HAVE_AVX2 1
// The vector paths need AVX2 and fused multiply-add.
static bool HasAvx2(void) {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
static const bool UseAvx2 = HasAvx2();
#endif

// The reciprocal pivots 1 / p_q of the elimination from a window end
// (p_0 = 4, p_{q+1} = 4 - 1 / p_q); by the last entry they have settled to
// 2 - sqrt(3) to the last bit.
struct Pivots {
  double ip[PIVOT_TABLE];
  Pivots() {
    double p = 4.0;
    for (int q = 0; q < PIVOT_TABLE; q++) {
      ip[q] = 1.0 / p;
      p = 4.0 - ip[q];
    }
  }
};
static const Pivots PivotTable;

static inline double Sample(const float *raw, LONG i, LONG *bad) {
  double v = raw[i];
  if (!(fabs(v) < VIEW_INVALID_SAMPLE)) {  // NaN too
    (*bad)++;
    return 0.0;
  }
  return v;
}

// The bound of each group of 16 intervals. On an interval the spline is
// y_i (1 - u) + y_(i+1) u + s_i (A^3 - A) + s_(i+1) (u^3 - u), A = 1 - u,
// and both cubic weights lie in [-2 / (3 sqrt 3), 0] for 0 <= u <= 1: no
// value exceeds the largest sample of the group by more than 0.385 times
// twice its most negative s. The margin covers the rounding of the
// coefficients and of their evaluation (a few units in the last place of
// the terms).
static void Bounds(ViewWindow *w) {
  const double *ys = w->ys;
  const LONG first = w->ilo - w->lo, last = w->ihi - w->lo;
  for (LONG g = first >> VIEW_BOUND_SHIFT; g <= last >> VIEW_BOUND_SHIFT; g++) {
    const LONG i0 = g << VIEW_BOUND_SHIFT > first ? g << VIEW_BOUND_SHIFT : first;
    const LONG i1 = ((g + 1) << VIEW_BOUND_SHIFT) - 1 < last ? ((g + 1) << VIEW_BOUND_SHIFT) - 1 : last;
    double top = -HUGE_VAL, low = 0.0, ay = 0.0, as = 0.0;
    bool nan = false;
    for (LONG i = i0; i <= i1 + 1; i++) {
      const double y = ys[2 * i], sv = ys[2 * i + 1];
      top = y > top ? y : top;
      low = sv < low ? sv : low;
      ay = fabs(y) > ay ? fabs(y) : ay;
      as = fabs(sv) > as ? fabs(sv) : as;
      nan |= (y != y) | (sv != sv);
    }
    // A NaN sample leaves the bound NaN, so nothing near it is passed over.
    w->bound[g] = nan ? NAN : top - 0.77 * low + 1e-13 * (2.0 * ay + 6.0 * as);
  }
}

// The window solved in one sweep (any block size, any processor).
static LONG SplineWindowPlain(const float *raw, LONG m, LONG clo, LONG chi, ViewWindow *w) {
  LONG wlo = clo - 1 - VIEW_HALO_KNOTS, whi = chi + VIEW_HALO_KNOTS;
  if (wlo < 0) wlo = 0;
  if (whi > m - 1) whi = m - 1;
  double *ys = w->ys;
#define Y(t) ys[2 * (t)]
#define S(t) ys[2 * (t) + 1]
  LONG bad = 0, ignored = 0;
  for (LONG i = wlo; i <= whi; i++) Y(i - wlo) = Sample(raw, i, (i >= clo && i < chi) ? &bad : &ignored);
  w->m = m;
  w->lo = wlo;
  w->hi = whi;
  w->ilo = clo - 1 > 0 ? clo - 1 : 0;
  w->ihi = chi < m - 2 ? chi : m - 2;
  if (m == 1) {  // one knot: a constant
    w->ihi = 0;
    Y(1) = Y(0);
    S(0) = S(1) = 0.0;
    return bad;
  }
  // s = 0 at both ends of the window (the block's own ends, or cut ends whose
  // effect has died out before the chunk); unknowns 1 .. n - 2 locally.
  const LONG n = whi - wlo + 1;
  S(0) = 0.0;
  S(n - 1) = 0.0;
  if (n <= 2) return bad;
  const double *ip = PivotTable.ip;
  const double c = ip[PIVOT_TABLE - 1];  // the pivots have settled to 2 + sqrt(3)
  const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2;
#define RHS(t) (Y((t) + 1) - 2.0 * Y(t) + Y((t)-1))
  // Forward elimination, z_t in s_t. Past the settled pivots four steps
  // are taken at once, each from the z before them, to shorten the chain.
  S(1) = RHS(1);
  LONG t = 2;
  for (; t <= n - 2 && t - 2 < PIVOT_TABLE; t++) S(t) = RHS(t) - S(t - 1) * ip[t - 2];
  for (; t + 3 <= n - 2; t += 4) {
    const double r0 = RHS(t), p1 = RHS(t + 1) - c * r0;
    const double p2 = RHS(t + 2) - c * p1, p3 = RHS(t + 3) - c * p2;
    const double zp = S(t - 1);
    S(t) = r0 - c * zp;
    S(t + 1) = p1 + c2 * zp;
    S(t + 2) = p2 - c3 * zp;
    S(t + 3) = p3 + c4 * zp;
  }
  for (; t <= n - 2; t++) S(t) = RHS(t) - S(t - 1) * c;
#undef RHS
  // Back substitution s_t = (z_t - s_{t+1}) / p_t, again four at once
  // where the pivots have settled.
  t = n - 2;
  for (; t - 3 > PIVOT_TABLE; t -= 4) {
    const double q0 = c * S(t), q1 = c * S(t - 1) - c * q0;
    const double q2 = c * S(t - 2) - c * q1, q3 = c * S(t - 3) - c * q2;
    const double sn = S(t + 1);
    S(t) = q0 - c * sn;
    S(t - 1) = q1 + c2 * sn;
    S(t - 2) = q2 - c3 * sn;
    S(t - 3) = q3 + c4 * sn;
  }
  for (; t >= 1; t--) S(t) = (S(t) - S(t + 1)) * (t - 1 < PIVOT_TABLE ? ip[t - 1] : c);
#undef Y
#undef S
  return bad;
}

#ifdef VIEW_HAVE_AVX2
// Knots of cut window beyond the part a lane keeps: the cut's effect is
// down by 0.268^40, about 1e-23, where the kept part begins.
#define LANE_HALO 40
// Longest lane window: a quarter of the knots clo - 1 .. chi + 1 plus both
// halos, rounded up to whole steps of four.
#define LANE_MAX (((VIEW_CHUNK_KNOTS + 2 + 3) / 4 + 2 * LANE_HALO + 3) & ~3L)

// Invalid samples among raw[lo .. hi).
__attribute__((target("avx2,fma"))) static LONG CountInvalid(const float *raw, LONG lo, LONG hi) {
  const __m256d big = _mm256_set1_pd(VIEW_INVALID_SAMPLE), sign = _mm256_set1_pd(-0.0);
  __m256i n = _mm256_setzero_si256();
  LONG i = lo;
  for (; i + 4 <= hi; i += 4) {
    const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(raw + i));
    n = _mm256_sub_epi64(n, _mm256_castpd_si256(_mm256_cmp_pd(_mm256_andnot_pd(sign, v), big, _CMP_NLT_UQ)));
  }
  alignas(32) long long c[4];
  _mm256_store_si256((__m256i *)c, n);
  LONG bad = (LONG)(c[0] + c[1] + c[2] + c[3]);
  for (; i < hi; i++) bad += !(fabs((double)raw[i]) < VIEW_INVALID_SAMPLE);
  return bad;
}

// The knots olo .. ohi of the window solved as four independent lanes, one
// quarter each, so that every step of the two recurrences advances four
// knots in one vector. Lane l solves the natural spline system on its own
// window of L knots (ending where the block ends, or LANE_HALO knots or
// more past its quarter with s = 0 at the cut) and keeps its quarter.
// FALSE (nothing done) when the block is too short for the lane windows.
__attribute__((target("avx2,fma"))) static bool SplineWindowLanes(const float *raw, LONG m, LONG olo, LONG ohi,
                                                                   double *ys) {
  const LONG q = (ohi - olo + 1 + 3) / 4;
  const LONG L = (q + 2 * LANE_HALO + 3) & ~3L;
  if (L > m) return false;
  LONG lo[4], start[4], end[4];
  for (int l = 0; l < 4; l++) {
    start[l] = olo + l * q;
    end[l] = start[l] + q - 1 < ohi ? start[l] + q - 1 : ohi;
    LONG a = start[l] - LANE_HALO;
    a = a > m - L ? m - L : a;
    lo[l] = a < 0 ? 0 : a;
  }
  // Lane-transposed samples and z (later s): knot lo[l] + t at [4 t + l].
  alignas(32) double yt[LANE_MAX * 4], z[LANE_MAX * 4];
  const __m256d big = _mm256_set1_pd(VIEW_INVALID_SAMPLE), sign = _mm256_set1_pd(-0.0);
  const __m256d two = _mm256_set1_pd(2.0);
  // The samples of the four lanes, loaded four knots at a time and
  // transposed, so that vector t holds knot lo[l] + t of lane l.
  for (LONG t = 0; t < L; t += 4) {
    __m256d r[4];
    for (int l = 0; l < 4; l++) {
      const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(raw + lo[l] + t));
      const __m256d bad = _mm256_cmp_pd(_mm256_andnot_pd(sign, v), big, _CMP_NLT_UQ);
      r[l] = _mm256_andnot_pd(bad, v);
    }
    const __m256d a0 = _mm256_unpacklo_pd(r[0], r[1]), a1 = _mm256_unpackhi_pd(r[0], r[1]);
    const __m256d a2 = _mm256_unpacklo_pd(r[2], r[3]), a3 = _mm256_unpackhi_pd(r[2], r[3]);
    _mm256_store_pd(yt + 4 * t, _mm256_permute2f128_pd(a0, a2, 0x20));
    _mm256_store_pd(yt + 4 * t + 4, _mm256_permute2f128_pd(a1, a3, 0x20));
    _mm256_store_pd(yt + 4 * t + 8, _mm256_permute2f128_pd(a0, a2, 0x31));
    _mm256_store_pd(yt + 4 * t + 12, _mm256_permute2f128_pd(a1, a3, 0x31));
  }
#define YT(e) _mm256_load_pd(yt + 4 * (e))
#define RHS(e) _mm256_add_pd(_mm256_sub_pd(YT((e) + 1), _mm256_mul_pd(two, YT(e))), YT((e)-1))
  // Forward elimination z_e = rhs_e - z_(e-1) / p_(e-2). Where the pivots
  // have settled (1 / p = c) four steps are taken at once, each from the z
  // before them, so that the chain of dependent steps is a quarter as long.
  const double c = PivotTable.ip[PIVOT_TABLE - 1];
  const __m256d cv = _mm256_set1_pd(c), c2 = _mm256_set1_pd(c * c), c3 = _mm256_set1_pd(c * c * c),
                c4 = _mm256_set1_pd(c * c * c * c);
  __m256d zp = RHS(1);
  _mm256_store_pd(z + 4, zp);
  LONG e = 2;
  for (; e <= L - 2 && e - 2 < PIVOT_TABLE; e++) {
    zp = _mm256_fnmadd_pd(zp, _mm256_set1_pd(PivotTable.ip[e - 2]), RHS(e));
    _mm256_store_pd(z + 4 * e, zp);
  }
  for (; e + 3 <= L - 2; e += 4) {
    const __m256d r0 = RHS(e), p1 = _mm256_fnmadd_pd(cv, r0, RHS(e + 1));
    const __m256d p2 = _mm256_fnmadd_pd(cv, p1, RHS(e + 2)), p3 = _mm256_fnmadd_pd(cv, p2, RHS(e + 3));
    _mm256_store_pd(z + 4 * e, _mm256_fnmadd_pd(cv, zp, r0));
    _mm256_store_pd(z + 4 * e + 4, _mm256_fmadd_pd(c2, zp, p1));
    _mm256_store_pd(z + 4 * e + 8, _mm256_fnmadd_pd(c3, zp, p2));
    zp = _mm256_fmadd_pd(c4, zp, p3);
    _mm256_store_pd(z + 4 * e + 12, zp);
  }
  for (; e <= L - 2; e++) {
    zp = _mm256_fnmadd_pd(zp, cv, RHS(e));
    _mm256_store_pd(z + 4 * e, zp);
  }
#undef RHS
#undef YT
  // Back substitution s_t = (z_t - s_(t+1)) / p_(t-1), s = 0 at both ends,
  // four steps at once while the pivots are settled.
  __m256d sn = _mm256_setzero_pd();
  _mm256_store_pd(z + 4 * (L - 1), sn);
#define W(t) _mm256_mul_pd(cv, _mm256_load_pd(z + 4 * (t)))
  LONG t = L - 2;
  for (; t - 3 > PIVOT_TABLE; t -= 4) {
    const __m256d w0 = W(t), q1 = _mm256_fnmadd_pd(cv, w0, W(t - 1));
    const __m256d q2 = _mm256_fnmadd_pd(cv, q1, W(t - 2)), q3 = _mm256_fnmadd_pd(cv, q2, W(t - 3));
    _mm256_store_pd(z + 4 * t, _mm256_fnmadd_pd(cv, sn, w0));
    _mm256_store_pd(z + 4 * (t - 1), _mm256_fmadd_pd(c2, sn, q1));
    _mm256_store_pd(z + 4 * (t - 2), _mm256_fnmadd_pd(c3, sn, q2));
    sn = _mm256_fmadd_pd(c4, sn, q3);
    _mm256_store_pd(z + 4 * (t - 3), sn);
  }
#undef W
  for (; t >= 1; t--) {
    const __m256d ipv = t - 1 < PIVOT_TABLE ? _mm256_set1_pd(PivotTable.ip[t - 1]) : cv;
    sn = _mm256_fnmadd_pd(ipv, sn, _mm256_mul_pd(ipv, _mm256_load_pd(z + 4 * t)));
    _mm256_store_pd(z + 4 * t, sn);
  }
  _mm256_store_pd(z, _mm256_setzero_pd());
  for (int l = 0; l < 4; l++) {
    double *out = ys + 2 * (start[l] - olo);
    const double *yl = yt + 4 * (start[l] - lo[l]) + l, *zl = z + 4 * (start[l] - lo[l]) + l;
    for (LONG k = 0; k <= end[l] - start[l]; k++) {
      out[2 * k] = yl[4 * k];
      out[2 * k + 1] = zl[4 * k];
    }
  }
  return true;
}

// Bounds with two knots per vector: lanes 0 and 2 hold samples, 1 and 3
// scaled second derivatives.
__attribute__((target("avx2,fma"))) static void BoundsAvx2(ViewWindow *w) {
  const double *ys = w->ys;
  const LONG first = w->ilo - w->lo, last = w->ihi - w->lo;
  const __m256d sign = _mm256_set1_pd(-0.0);
  for (LONG g = first >> VIEW_BOUND_SHIFT; g <= last >> VIEW_BOUND_SHIFT; g++) {
    const LONG i0 = g << VIEW_BOUND_SHIFT > first ? g << VIEW_BOUND_SHIFT : first;
    const LONG i1 = ((g + 1) << VIEW_BOUND_SHIFT) - 1 < last ? ((g + 1) << VIEW_BOUND_SHIFT) - 1 : last;
    // Knots i0 .. i1 + 1; an odd count repeats the last knot.
    __m256d hi = _mm256_set_pd(0.0, -HUGE_VAL, 0.0, -HUGE_VAL), lo = _mm256_setzero_pd();
    __m256d ab = _mm256_setzero_pd(), nan = _mm256_setzero_pd();
    for (LONG i = i0; i <= i1 + 1; i += 2) {
      const LONG j = i + 1 <= i1 + 1 ? i : i - 1;
      const __m256d v = _mm256_loadu_pd(ys + 2 * j);
      hi = _mm256_max_pd(hi, v);
      lo = _mm256_min_pd(lo, v);
      ab = _mm256_max_pd(ab, _mm256_andnot_pd(sign, v));
      nan = _mm256_or_pd(nan, _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
    }
    alignas(32) double h[4], o[4], a[4];
    _mm256_store_pd(h, hi);
    _mm256_store_pd(o, lo);
    _mm256_store_pd(a, ab);
    const double top = h[0] > h[2] ? h[0] : h[2], low = o[1] < o[3] ? o[1] : o[3];
    const double ay = a[0] > a[2] ? a[0] : a[2], as = a[1] > a[3] ? a[1] : a[3];
    w->bound[g] = _mm256_movemask_pd(nan) != 0 ? NAN : top - 0.77 * low + 1e-13 * (2.0 * ay + 6.0 * as);
  }
}
#endif

LONG ViewSplineWindow(const float *raw, LONG m, LONG clo, LONG chi, ViewWindow *w) {
#ifdef VIEW_HAVE_AVX2
  if (UseAvx2 && m >= 2) {
    const LONG olo = clo - 1 > 0 ? clo - 1 : 0, ohi = chi + 1 < m - 1 ? chi + 1 : m - 1;
    if (SplineWindowLanes(raw, m, olo, ohi, w->ys)) {
      const LONG bad = CountInvalid(raw, clo, chi);
      w->m = m;
      w->lo = olo;
      w->hi = ohi;
      w->ilo = olo;
      w->ihi = chi < m - 2 ? chi : m - 2;
      BoundsAvx2(w);
      return bad;
    }
  }
#endif
  const LONG bad = SplineWindowPlain(raw, m, clo, chi, w);
  Bounds(w);
  return bad;
}

static void AddRun(ViewKnots *kn, LONG i, double x, double d) {
  kn->i[kn->n] = i;
  kn->x[kn->n] = x;
  kn->d[kn->n] = d;
  kn->inv[kn->n] = 1.0 / d;
  kn->n++;
}

void ViewKnotsBuild(ViewKnots *kn, double F0, double r, LONG m) {
  kn->n = 0;
  double x = F0;
  LONG i = 0;
  while (i < m - 1) {
    const double x1 = x + r, d1 = x1 - x;
    if (kn->n == VIEW_MAX_RUNS - 1) {  // no room left: the rest as one run
      AddRun(kn, i, x, d1);
      return;
    }
    LONG T = 1;
    double d = d1, pair = 0.0;
    if (x > 0) {
      int e;
      frexp(x, &e);
      const double B = ldexp(1.0, e);  // the sums stay on one grid below B
      const double x2 = x1 + r, d2 = x2 - x1;
      if (x2 < B) {
        // Equal steps, or steps alternating between two roundings of r
        // (ties to even), taken at their mean.
        pair = x2 - x;
        d = d2 == d1 ? d1 : pair / 2.0;
        const LONG left = m - 1 - i;
        const double tt = floor((B - x) / d);
        LONG t = tt < (double)left ? (LONG)tt : left;
        while (t > 2 && x + (double)t * d >= B) t--;
        while (t < left && x + (double)(t + 1) * d < B) t++;
        T = t;
      }
    }
    AddRun(kn, i, x, d);
    if (T == 1)
      x = x1;
    else if (d == d1)
      x += (double)T * d;
    else
      x += (double)(T / 2) * pair + (T % 2 ? d1 : 0.0);
    i += T;
  }
  if (kn->n == 0) AddRun(kn, 0, x, r);
}

double ViewKnotAt(const ViewKnots *kn, LONG i) {
  int g = kn->n - 1;
  while (g > 0 && kn->i[g] > i) g--;
  return kn->x[g] + (double)(i - kn->i[g]) * kn->d[g];
}

// The cubic of interval i at u, from its end samples and scaled second
// derivatives (y0, s0, y1, s1), in powers of u.
static inline double Cubic(const double *q, double u) {
  const double c1 = q[2] - q[0] - 2.0 * q[1] - q[3], c2 = 3.0 * q[1], c3 = q[3] - q[1];
  return q[0] + u * (c1 + u * (c2 + u * c3));
}

double ViewSplineValue(const ViewWindow *w, const ViewKnots *kn, double x) {
  int g = kn->n - 1;
  while (g > 0 && x < kn->x[g]) g--;
  const double ut = (double)kn->i[g] + (x - kn->x[g]) * kn->inv[g];
  LONG i = (LONG)ut;
  if (i < w->ilo) i = w->ilo;
  if (i > w->ihi) i = w->ihi;
  return Cubic(w->ys + 2 * (i - w->lo), ut - (double)i);
}

static inline float PointValue(const ViewGrid *g, const ViewAcc *a) {
  double val = g->is_max ? a->acc : a->acc / a->cnt;
  if (fabs(val) > VIEW_INVALID_VALUE) val = 0.0;
  return (float)val;
}

float ViewPointValue(const ViewGrid *g, const ViewAcc *a) { return PointValue(g, a); }


#define BATCH 512
// Segments of a maximum view at least this long are sampled in blocks of
// PRUNE_BLOCK points, and a block whose spline bound cannot beat the
// maximum so far is passed over.
#define PRUNE_MIN 64
#define PRUNE_BLOCK 32

// Position in knots of the interpolation points of one run: knot ia lies at
// xa, and the knots after it at spacing 1 / inv.
struct RunMap {
  double ia, xa, inv, fs_in;
};

static inline double KnotPos(const RunMap &r, double kd) { return r.ia + (kd * r.fs_in - r.xa) * r.inv; }

// Spline values at the n interpolation points from kd0 on, of one run, into
// out.
static void EvalBatchPlain(const double *ys, LONG lo, LONG ilo, LONG ihi, const RunMap &r, double kd0, int n,
                           double *out) {
  for (int t = 0; t < n; t++) {
    const double ut = r.ia + ((kd0 + (double)t) * r.fs_in - r.xa) * r.inv;
    LONG i = (LONG)ut;
    i = i < ilo ? ilo : i;
    i = i > ihi ? ihi : i;
    out[t] = Cubic(ys + 2 * (i - lo), ut - (double)i);
  }
}

#ifdef VIEW_HAVE_AVX2

// The same values four at a time: the four intervals' (y0, s0, y1, s1) are
// loaded whole and transposed, and every operation is that of Cubic in the
// same order (no fused multiply-add), so the values are identical.
__attribute__((target("avx2"))) static void EvalBatchAvx2(const double *ys, LONG lo, LONG ilo, LONG ihi,
                                                          const RunMap &r, double kd0, int n, double *out) {
  const __m256d vfs = _mm256_set1_pd(r.fs_in), vxa = _mm256_set1_pd(r.xa), vinv = _mm256_set1_pd(r.inv);
  const __m256d via = _mm256_set1_pd(r.ia), two = _mm256_set1_pd(2.0), three = _mm256_set1_pd(3.0);
  const __m128i vlo = _mm_set1_epi32((int)ilo), vhi = _mm_set1_epi32((int)ihi);
  __m256d kd = _mm256_add_pd(_mm256_set1_pd(kd0), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
  const __m256d four = _mm256_set1_pd(4.0);
  const double *base = ys - 2 * lo;
  int t = 0;
  for (; t + 4 <= n; t += 4) {
    const __m256d ut = _mm256_add_pd(via, _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(kd, vfs), vxa), vinv));
    __m128i i = _mm256_cvttpd_epi32(ut);
    i = _mm_min_epi32(_mm_max_epi32(i, vlo), vhi);
    const __m256d u = _mm256_sub_pd(ut, _mm256_cvtepi32_pd(i));
    const long long i01 = _mm_cvtsi128_si64(i), i23 = _mm_extract_epi64(i, 1);
    const __m256d r0 = _mm256_loadu_pd(base + 2 * (LONG)(int)i01);
    const __m256d r1 = _mm256_loadu_pd(base + 2 * (LONG)(int)(i01 >> 32));
    const __m256d r2 = _mm256_loadu_pd(base + 2 * (LONG)(int)i23);
    const __m256d r3 = _mm256_loadu_pd(base + 2 * (LONG)(int)(i23 >> 32));
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    const __m256d y0 = _mm256_permute2f128_pd(t0, t2, 0x20), s0 = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d y1 = _mm256_permute2f128_pd(t0, t2, 0x31), s1 = _mm256_permute2f128_pd(t1, t3, 0x31);
    const __m256d c1 = _mm256_sub_pd(_mm256_sub_pd(_mm256_sub_pd(y1, y0), _mm256_mul_pd(two, s0)), s1);
    const __m256d c2 = _mm256_mul_pd(three, s0), c3 = _mm256_sub_pd(s1, s0);
    const __m256d v =
        _mm256_add_pd(y0, _mm256_mul_pd(u, _mm256_add_pd(c1, _mm256_mul_pd(u, _mm256_add_pd(c2, _mm256_mul_pd(u, c3))))));
    _mm256_storeu_pd(out + t, v);
    kd = _mm256_add_pd(kd, four);
  }
  if (t < n) EvalBatchPlain(ys, lo, ilo, ihi, r, kd0 + (double)t, n - t, out + t);
}

#endif

static inline void EvalBatch(const ViewWindow *w, const RunMap &r, double kd0, int n, double *out) {
#ifdef VIEW_HAVE_AVX2
  // Window indices fit the 32-bit lanes (a block has at most 1,048,576 knots).
  if (UseAvx2) {
    EvalBatchAvx2(w->ys, w->lo, w->ilo, w->ihi, r, kd0, n, out);
    return;
  }
#endif
  EvalBatchPlain(w->ys, w->lo, w->ilo, w->ihi, r, kd0, n, out);
}

// Sum of n values in four running sums (v[t] into sum t mod 4, the last
// n mod 4 values into the first), combined as (0 + 1) + (2 + 3).
static inline double SumValues(const double *v, int n) {
  double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
  int t = 0;
  for (; t + 4 <= n; t += 4) {
    r0 += v[t];
    r1 += v[t + 1];
    r2 += v[t + 2];
    r3 += v[t + 3];
  }
  for (; t < n; t++) r0 += v[t];
  return (r0 + r1) + (r2 + r3);
}

// Maximum of start and the n values (a NaN value is never taken).
static inline double MaxValues(const double *v, int n, double start) {
  double r0 = start, r1 = -1e20, r2 = -1e20, r3 = -1e20;
  int t = 0;
  for (; t + 4 <= n; t += 4) {
    r0 = v[t] > r0 ? v[t] : r0;
    r1 = v[t + 1] > r1 ? v[t + 1] : r1;
    r2 = v[t + 2] > r2 ? v[t + 2] : r2;
    r3 = v[t + 3] > r3 ? v[t + 3] : r3;
  }
  for (; t < n; t++) r0 = v[t] > r0 ? v[t] : r0;
  r0 = r1 > r0 ? r1 : r0;
  r2 = r3 > r2 ? r3 : r2;
  return r2 > r0 ? r2 : r0;
}

// Sum of the spline at the points [ka, kb) of one run, in batches of BATCH
// points whose four running sums carry over from batch to batch (the same
// sums as SumValues over all of them).
static double SumLong(const ViewWindow *w, const RunMap &r, unsigned long long ka, unsigned long long kb) {
  double vals[BATCH];
  double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
  while (ka < kb) {
    const int n = kb - ka < BATCH ? (int)(kb - ka) : BATCH;
    EvalBatch(w, r, ViewIndexDouble(ka), n, vals);
    int t = 0;
    for (; t + 4 <= n; t += 4) {
      r0 += vals[t];
      r1 += vals[t + 1];
      r2 += vals[t + 2];
      r3 += vals[t + 3];
    }
    for (; t < n; t++) r0 += vals[t];
    ka += (unsigned long long)n;
  }
  return (r0 + r1) + (r2 + r3);
}

// The bound of the spline over the points [ka, kb] of one run (both taken),
// +inf where a point falls outside [ilo, ihi + 1) (its cubic continued
// beyond 0 <= u < 1), NaN near a NaN sample.
static inline double BoundOf(const ViewWindow *w, const RunMap &r, unsigned long long ka, unsigned long long kb) {
  const double u0 = KnotPos(r, ViewIndexDouble(ka)), u1 = KnotPos(r, ViewIndexDouble(kb));
  if (!(u0 >= (double)w->ilo) || !(u1 < (double)(w->ihi + 1))) return HUGE_VAL;
  const LONG g0 = ((LONG)u0 - w->lo) >> VIEW_BOUND_SHIFT, g1 = ((LONG)u1 - w->lo) >> VIEW_BOUND_SHIFT;
  double b = w->bound[g0];
  for (LONG g = g0 + 1; g <= g1 && b == b; g++)
    if (!(w->bound[g] <= b)) b = w->bound[g];
  return b;
}

// Maximum of start and the spline at the points [ka, kb) of one run. The
// block with the highest bound is sampled first; every other block is
// sampled only when its bound exceeds the maximum so far (or is NaN), so
// the result is the maximum of all the values.
static double MaxLong(const ViewWindow *w, const RunMap &r, unsigned long long ka, unsigned long long kb,
                      double start) {
  double vals[PRUNE_BLOCK];
  double bounds[BATCH / PRUNE_BLOCK];
  double best = start;
  while (ka < kb) {
    const unsigned long long span = kb - ka < BATCH ? kb - ka : BATCH;
    const int nb = (int)((span + PRUNE_BLOCK - 1) / PRUNE_BLOCK);
    int top = 0;
    for (int b = 0; b < nb; b++) {
      const unsigned long long p0 = ka + (unsigned long long)b * PRUNE_BLOCK;
      const unsigned long long p1 = p0 + PRUNE_BLOCK < ka + span ? p0 + PRUNE_BLOCK : ka + span;
      bounds[b] = BoundOf(w, r, p0, p1 - 1);
      if (!(bounds[b] <= bounds[top])) top = b;
    }
    for (int q = -1; q < nb; q++) {
      const int b = q < 0 ? top : q;
      if (q == top || bounds[b] <= best) continue;
      const unsigned long long p0 = ka + (unsigned long long)b * PRUNE_BLOCK;
      const unsigned long long p1 = p0 + PRUNE_BLOCK < ka + span ? p0 + PRUNE_BLOCK : ka + span;
      EvalBatch(w, r, ViewIndexDouble(p0), (int)(p1 - p0), vals);
      best = MaxValues(vals, (int)(p1 - p0), best);
    }
    ka += span;
  }
  return best;
}

// Values of one run, evaluated ahead of the view points that use them.
struct RunValues {
  RunMap map;
  unsigned long long k0, k1;  // points held: [k0, k1)
  double v[BATCH];
};

static void SetRun(const ViewGrid *g, int run, RunValues *rv) {
  rv->map.ia = (double)g->kn->i[run];
  rv->map.xa = g->kn->x[run];
  rv->map.inv = g->kn->inv[run];
  rv->map.fs_in = g->fs_in;
  rv->k0 = rv->k1 = 0;
}

// Reduces the points [ka, kb) of one run (one view point's share of it)
// into *st: st->acc becomes max(st->acc, values) + 0 or sum(values) +
// st->acc, the sum formed as SumValues forms it. Points up to limit (the end
// of the run or of the range) may be evaluated ahead.
static void ReduceSegment(const ViewGrid *g, const ViewWindow *w, unsigned long long ka, unsigned long long kb,
                          unsigned long long limit, RunValues *rv, ViewAcc *st) {
  const unsigned long long n = kb - ka;
  if (g->is_max && n >= PRUNE_MIN) {
    st->acc = MaxLong(w, rv->map, ka, kb, st->acc) + 0.0;
    return;
  }
  if (n > BATCH / 2) {
    st->acc = SumLong(w, rv->map, ka, kb) + st->acc;
    return;
  }
  if (ka < rv->k0 || kb > rv->k1) {
    rv->k0 = ka;
    rv->k1 = limit - ka < BATCH ? limit : ka + BATCH;
    EvalBatch(w, rv->map, ViewIndexDouble(ka), (int)(rv->k1 - ka), rv->v);
  }
  const double *v = rv->v + (ka - rv->k0);
  st->acc = g->is_max ? MaxValues(v, (int)n, st->acc) + 0.0 : SumValues(v, (int)n) + st->acc;
}

static inline bool Completes(const ViewGrid *g, unsigned long long k, double end) {
  return ViewIndexDouble(k) * g->fs_in + g->h >= end;
}

// The point that completes view point j, searched from k on: the first
// point kc in [k, kb) with kc fs_in + h >= fs_out (j + 0.499999), or kb.
static inline unsigned long long CompletingPoint(const ViewGrid *g, double inv_in, unsigned long long j,
                                                 unsigned long long k, unsigned long long kb) {
  const double end = g->fs_out * (ViewIndexDouble(j) + 0.499999);
  unsigned long long kc = kb;
  const double est = ceil((end - g->h) * inv_in);
  if (est <= ViewIndexDouble(k))
    kc = k;
  else if (est < ViewIndexDouble(kb))
    kc = (unsigned long long)est;
  while (kc > k && Completes(g, kc - 1, end)) kc--;
  while (kc < kb && !Completes(g, kc, end)) kc++;
  return kc;
}

// Stores or hands back the completed view point *st and starts the next.
static inline void CompletePoint(const ViewGrid *g, ViewAcc *st, ViewAcc *first, bool *has_first) {
  if (first != nullptr && !*has_first) {
    *first = *st;
    *has_first = true;
  } else if (st->j < g->sz) {
    g->ary[st->j] = PointValue(g, st);
  }
  st->j++;
  st->acc = g->is_max ? -1e20 : 0.0;
  st->cnt = 0.0;
}

// ViewReduceRange for an average view whose view points are short and whose
// points [ka, kb) all lie in one run: the values are evaluated BATCH at a
// time, and each view point is summed from them as ReduceSegment sums it.
static void ReduceShortAverages(const ViewGrid *g, const ViewWindow *w, const RunMap &map, unsigned long long ka,
                                unsigned long long kb, ViewAcc *st, ViewAcc *first, bool *has_first) {
  double vals[BATCH];
  const double inv_in = 1.0 / g->fs_in;
  unsigned long long k = ka;
  while (k < kb) {
    const unsigned long long k0 = k, kbe = kb - k < BATCH ? kb : k + BATCH;
    EvalBatch(w, map, ViewIndexDouble(k), (int)(kbe - k), vals);
    while (k < kbe) {
      const unsigned long long kc = CompletingPoint(g, inv_in, st->j, k, kb);
      const unsigned long long stop = kc < kb ? kc + 1 : kb;
      if (stop > kbe && k > k0) break;  // runs past the values held: next batch
      st->acc = SumValues(vals + (k - k0), (int)(stop - k)) + st->acc;
      st->cnt += ViewIndexDouble(stop - k);
      k = stop;
      if (kc < kb) CompletePoint(g, st, first, has_first);
    }
  }
}

void ViewReduceRange(const ViewGrid *g, const ViewWindow *w, unsigned long long ka, unsigned long long kb, ViewAcc *st,
                     ViewAcc *first, bool *has_first) {
  const int nrun = g->kn->n;
  int run = 0;
  while (run + 1 < nrun && g->krun[run + 1] <= ka) run++;
  // Short average view points within one run.
  if (!g->is_max && g->fs_out <= g->fs_in * (BATCH / 4) && (run + 1 == nrun || g->krun[run + 1] >= kb)) {
    RunValues rv;
    SetRun(g, run, &rv);
    ReduceShortAverages(g, w, rv.map, ka, kb, st, first, has_first);
    return;
  }
  RunValues rv;
  SetRun(g, run, &rv);
  const double inv_in = 1.0 / g->fs_in;
  unsigned long long k = ka;
  while (k < kb) {
    const unsigned long long kc = CompletingPoint(g, inv_in, st->j, k, kb);
    const unsigned long long stop = kc < kb ? kc + 1 : kb;
    // The view point's share of each run it spans.
    for (unsigned long long a = k; a < stop;) {
      unsigned long long run_end = run + 1 < nrun ? g->krun[run + 1] : ~0ULL;
      if (run_end <= a) {
        while (run + 1 < nrun && g->krun[run + 1] <= a) run++;
        SetRun(g, run, &rv);
        run_end = run + 1 < nrun ? g->krun[run + 1] : ~0ULL;
      }
      const unsigned long long b = run_end < stop ? run_end : stop;
      ReduceSegment(g, w, a, b, run_end < kb ? run_end : kb, &rv, st);
      a = b;
    }
    st->cnt += ViewIndexDouble(stop - k);
    k = stop;
    if (kc < kb) CompletePoint(g, st, first, has_first);
  }
}

unsigned long long ViewFirstPointAt(double fs_in, double x, unsigned long long from) {
  unsigned long long k = from;
  const double est = ceil(x / fs_in);
  if (est > (double)from) k = (unsigned long long)est;
  while (k > from && ViewIndexDouble(k - 1) * fs_in >= x) k--;
  while (ViewIndexDouble(k) * fs_in < x) k++;
  return k;
}
