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

static inline double Sample(const float *raw, LONG i, LONG *bad) {
  double v = raw[i];
  if (fabs(v) >= VIEW_INVALID_SAMPLE) {
    (*bad)++;
    return 0.0;
  }
  return v;
}

// The cubic of every interval the window's points can fall in, shared by
// the views.
static void Coefficients(ViewWindow *w) {
  const double *y = w->y, *s = w->s;
  double *c = w->c;
  for (LONG i = w->ilo - w->lo; i <= w->ihi - w->lo; i++) {
    const double a = s[i], b = s[i + 1];
    c[4 * i] = y[i];
    c[4 * i + 1] = y[i + 1] - y[i] - 2.0 * a - b;
    c[4 * i + 2] = 3.0 * a;
    c[4 * i + 3] = b - a;
  }
}

LONG ViewSplineWindow(const float *raw, LONG m, LONG clo, LONG chi, ViewWindow *w) {
  LONG wlo = clo - 1 - VIEW_HALO_KNOTS, whi = chi + VIEW_HALO_KNOTS;
  if (wlo < 0) wlo = 0;
  if (whi > m - 1) whi = m - 1;
  double *y = w->y, *s = w->s;
  LONG bad = 0, ignored = 0;
  for (LONG i = wlo; i <= whi; i++) y[i - wlo] = Sample(raw, i, (i >= clo && i < chi) ? &bad : &ignored);
  w->m = m;
  w->lo = wlo;
  w->hi = whi;
  w->ilo = clo - 1 > 0 ? clo - 1 : 0;
  w->ihi = chi < m - 2 ? chi : m - 2;
  if (m == 1) {  // one knot: a constant
    w->ihi = 0;
    y[1] = y[0];
    s[0] = s[1] = 0.0;
    Coefficients(w);
    return bad;
  }
  // s = 0 at both ends of the window (the block's own ends, or cut ends whose
  // effect has died out before the chunk); unknowns 1 .. n - 2 locally.
  const LONG n = whi - wlo + 1;
  s[0] = 0.0;
  s[n - 1] = 0.0;
  if (n <= 2) {
    Coefficients(w);
    return bad;
  }
  double ip[PIVOT_TABLE];
  double p = 4.0;
  for (int q = 0; q < PIVOT_TABLE; q++) {
    ip[q] = 1.0 / p;
    p = 4.0 - ip[q];
  }
  const double c = ip[PIVOT_TABLE - 1];  // the pivots have settled to 2 + sqrt(3)
  const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2;
#define RHS(t) (y[(t) + 1] - 2.0 * y[t] + y[(t)-1])
  // Forward elimination, z_t in s[t]. Past the settled pivots four steps
  // are taken at once, each from the z before them, to shorten the chain.
  s[1] = RHS(1);
  LONG t = 2;
  for (; t <= n - 2 && t - 2 < PIVOT_TABLE; t++) s[t] = RHS(t) - s[t - 1] * ip[t - 2];
  for (; t + 3 <= n - 2; t += 4) {
    const double r0 = RHS(t), p1 = RHS(t + 1) - c * r0;
    const double p2 = RHS(t + 2) - c * p1, p3 = RHS(t + 3) - c * p2;
    const double zp = s[t - 1];
    s[t] = r0 - c * zp;
    s[t + 1] = p1 + c2 * zp;
    s[t + 2] = p2 - c3 * zp;
    s[t + 3] = p3 + c4 * zp;
  }
  for (; t <= n - 2; t++) s[t] = RHS(t) - s[t - 1] * c;
#undef RHS
  // Back substitution s_t = (z_t - s_{t+1}) / p_t, again four at once
  // where the pivots have settled.
  t = n - 2;
  for (; t - 3 > PIVOT_TABLE; t -= 4) {
    const double q0 = c * s[t], q1 = c * s[t - 1] - c * q0;
    const double q2 = c * s[t - 2] - c * q1, q3 = c * s[t - 3] - c * q2;
    const double sn = s[t + 1];
    s[t] = q0 - c * sn;
    s[t - 1] = q1 + c2 * sn;
    s[t - 2] = q2 - c3 * sn;
    s[t - 3] = q3 + c4 * sn;
  }
  for (; t >= 1; t--) s[t] = (s[t] - s[t + 1]) * (t - 1 < PIVOT_TABLE ? ip[t - 1] : c);
  Coefficients(w);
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

static inline double Value(const double *c, LONG lo, LONG ilo, LONG ihi, double ut) {
  LONG i = (LONG)ut;
  if (i < ilo) i = ilo;
  if (i > ihi) i = ihi;
  const double u = ut - (double)i;
  const double *ci = c + 4 * (i - lo);
  return ci[0] + u * (ci[1] + u * (ci[2] + u * ci[3]));
}

double ViewSplineValue(const ViewWindow *w, const ViewKnots *kn, double x) {
  int g = kn->n - 1;
  while (g > 0 && x < kn->x[g]) g--;
  const double ut = (double)kn->i[g] + (x - kn->x[g]) * kn->inv[g];
  return Value(w->c, w->lo, w->ilo, w->ihi, ut);
}

float ViewPointValue(const ViewGrid *g, const ViewAcc *a) {
  double val = g->is_max ? a->acc : a->acc / a->cnt;
  if (fabs(val) > VIEW_INVALID_VALUE) val = 0.0;
  return (float)val;
}

#define BATCH 256

// Spline values at the n interpolation points from kd0 on, of one run, into
// out: a plain loop without calls or branches that the compiler unrolls and
// vectorises.
static void EvalBatch(const double *c, LONG lo, LONG ilo, LONG ihi, double ia, double xa, double inv, double fs_in,
                      double kd0, int n, double *out) {
  for (int t = 0; t < n; t++) {
    const double ut = ia + ((kd0 + (double)t) * fs_in - xa) * inv;
    LONG i = (LONG)ut;
    i = i < ilo ? ilo : i;
    i = i > ihi ? ihi : i;
    const double u = ut - (double)i;
    const int q = 4 * (i - lo);
    out[t] = c[q] + u * (c[q + 1] + u * (c[q + 2] + u * c[q + 3]));
  }
}

// Maximum (or sum) of the spline at the points k in [ka, kb) of one run.
static double ReduceRun(const ViewGrid *g, const ViewWindow *w, int run, unsigned long long ka, unsigned long long kb,
                        double start) {
  const double ia = (double)g->kn->i[run], xa = g->kn->x[run], inv = g->kn->inv[run];
  double vals[BATCH];
  double r0 = start, r1 = g->is_max ? -1e20 : 0.0, r2 = r1, r3 = r1;
  while (ka < kb) {
    const int n = kb - ka < BATCH ? (int)(kb - ka) : BATCH;
    EvalBatch(w->c, w->lo, w->ilo, w->ihi, ia, xa, inv, g->fs_in, (double)ka, n, vals);
    int t = 0;
    if (g->is_max) {
      for (; t + 4 <= n; t += 4) {
        r0 = vals[t] > r0 ? vals[t] : r0;
        r1 = vals[t + 1] > r1 ? vals[t + 1] : r1;
        r2 = vals[t + 2] > r2 ? vals[t + 2] : r2;
        r3 = vals[t + 3] > r3 ? vals[t + 3] : r3;
      }
      for (; t < n; t++) r0 = vals[t] > r0 ? vals[t] : r0;
    } else {
      for (; t + 4 <= n; t += 4) {
        r0 += vals[t];
        r1 += vals[t + 1];
        r2 += vals[t + 2];
        r3 += vals[t + 3];
      }
      for (; t < n; t++) r0 += vals[t];
    }
    ka += (unsigned long long)n;
  }
  if (!g->is_max) return (r0 + r1) + (r2 + r3);
  r0 = r1 > r0 ? r1 : r0;
  r2 = r3 > r2 ? r3 : r2;
  return r2 > r0 ? r2 : r0;
}

// Reduces the points [ka, kb) run by run into *st (running values only).
static void ReduceSpan(const ViewGrid *g, const ViewWindow *w, unsigned long long ka, unsigned long long kb,
                       ViewAcc *st) {
  const int n = g->kn->n;
  int run = 0;
  while (run + 1 < n && g->krun[run + 1] <= ka) run++;
  while (ka < kb) {
    unsigned long long end = kb;
    if (run + 1 < n && g->krun[run + 1] < kb) end = g->krun[run + 1];
    st->acc = ReduceRun(g, w, run, ka, end, g->is_max ? st->acc : 0.0) + (g->is_max ? 0.0 : st->acc);
    ka = end;
    run++;
  }
}

static inline bool Completes(const ViewGrid *g, unsigned long long k, double end) {
  return (double)k * g->fs_in + g->h >= end;
}

void ViewReduceRange(const ViewGrid *g, const ViewWindow *w, unsigned long long ka, unsigned long long kb, ViewAcc *st,
                     ViewAcc *first, bool *has_first) {
  unsigned long long k = ka;
  while (k < kb) {
    const double end = g->fs_out * ((double)st->j + 0.499999);
    // The point that completes view point j: the first k with k fs_in + h >= end.
    unsigned long long kc = kb;
    const double est = ceil((end - g->h) / g->fs_in);
    if (est <= (double)k)
      kc = k;
    else if (est < (double)kb)
      kc = (unsigned long long)est;
    while (kc > k && Completes(g, kc - 1, end)) kc--;
    while (kc < kb && !Completes(g, kc, end)) kc++;
    const unsigned long long stop = kc < kb ? kc + 1 : kb;
    ReduceSpan(g, w, k, stop, st);
    st->cnt += (double)(stop - k);
    k = stop;
    if (kc < kb) {
      if (first != nullptr && !*has_first) {
        *first = *st;
        *has_first = true;
      } else if (st->j < g->sz) {
        g->ary[st->j] = ViewPointValue(g, st);
      }
      st->j++;
      st->acc = g->is_max ? -1e20 : 0.0;
      st->cnt = 0.0;
    }
  }
}

unsigned long long ViewFirstPointAt(double fs_in, double x, unsigned long long from) {
  unsigned long long k = from;
  const double est = ceil(x / fs_in);
  if (est > (double)from) k = (unsigned long long)est;
  while (k > from && (double)(k - 1) * fs_in >= x) k--;
  while ((double)k * fs_in < x) k++;
  return k;
}
