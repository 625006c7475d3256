// FFT low-pass smoothing: the radix-2 complex transform, the packed real transform
// built on it, and the smoothing step that pads, removes the end-point trend,
// weights the spectrum with a parabolic low-pass window and transforms back.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vexa/numerics/report.h"
#include "vexa/numerics/splines.h"

// In-place complex transform of nn points in data[1..2nn]: bit-reversal
// reordering, then butterflies of doubling span; the twiddle factors follow a
// trigonometric recurrence carried in double precision.
template <typename R>
static void Four1(R *data, LONG nn, LONG isign)
{
  // Arrays are 1-based: data[1..2nn] holds nn interleaved (re, im) pairs, and nn must be a power
  // of two for the bit reversal. isign 1 or -1 sets the sign of the exponent; nothing is scaled,
  // so a forward then inverse transform multiplies by nn.
  LONG n = nn << 1;
  LONG j = 1;
  for (LONG i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    // Advances j as a bit-reversed counter over the pair indices.
    LONG m = n >> 1;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  LONG mmax = 2;
  while (n > mmax) {
    LONG istep = mmax << 1;
    // Each stage uses the angle 2 pi / (isign * mmax). wpr, which is cos(theta) - 1, is formed as
    // -2 sin^2(theta/2) so the recurrence on wr, wi loses little precision.
    double theta = 6.28318530717959 / (double)(isign * mmax);
    double wtemp = std::sin(0.5 * theta);
    double wpr = -2.0 * wtemp * wtemp;
    double wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (LONG m = 1; m < mmax; m += 2) {
      for (LONG i = m; i <= n; i += istep) {
        LONG k = i + mmax;
        R tempr = (R)wr * data[k] - (R)wi * data[k + 1];
        R tempi = (R)wr * data[k + 1] + (R)wi * data[k];
        data[k] = data[i] - tempr;
        data[k + 1] = data[i + 1] - tempi;
        data[i] += tempr;
        data[i + 1] += tempi;
      }
      wtemp = wr;
      wr = wtemp * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

// Transform of 2n real values through an n-point complex transform: the two
// interleaved half-length transforms are separated with the twiddle recurrence.
template <typename R>
static void Realft(R *data, LONG n, LONG isign)
{
  // Works on data[1..2n] with n a power of two. The forward transform (isign 1) leaves the real
  // parts of the zero and top frequencies in data[1] and data[2]; the inverse returns values
  // scaled by n, and the caller removes that factor.
  double theta = 3.141592653589793 / (double)n;
  double c1 = 0.5, c2;
  if (isign == 1) {
    c2 = -0.5;
    Four1(data, n, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  double wtemp = std::sin(0.5 * theta);
  double wpr = -2.0 * wtemp * wtemp;
  double wpi = std::sin(theta);
  // Starts at the twiddle of the first pair handled, i = 2.
  double wr = 1.0 + wpr;
  double wi = wpi;
  LONG n2p3 = 2 * n + 3;
  for (LONG i = 2; i <= n / 2; i++) {
    LONG i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
    R h1r = (R)c1 * (data[i1] + data[i3]);
    R h1i = (R)c1 * (data[i2] - data[i4]);
    R h2r = (R)(-c2) * (data[i2] + data[i4]);
    R h2i = (R)c2 * (data[i1] - data[i3]);
    data[i1] = h1r + (R)wr * h2r - (R)wi * h2i;
    data[i2] = h1i + (R)wr * h2i + (R)wi * h2r;
    data[i3] = h1r - (R)wr * h2r + (R)wi * h2i;
    data[i4] = -h1i + (R)wr * h2i + (R)wi * h2r;
    wtemp = wr;
    wr = wtemp * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  R h1r = data[1];
  if (isign == 1) {
    data[1] = h1r + data[2];
    data[2] = h1r - data[2];
  } else {
    data[1] = (R)c1 * (h1r + data[2]);
    data[2] = (R)c1 * (h1r - data[2]);
    Four1(data, n, -1);
  }
}

void FFour1(float *data, LONG nn, LONG isign) { Four1(data, nn, isign); }
void DFour1(double *data, LONG nn, LONG isign) { Four1(data, nn, isign); }
void FRealft(float *data, LONG n, LONG isign) { Realft(data, n, isign); }
void DRealft(double *data, LONG n, LONG isign) { Realft(data, n, isign); }

LONG SmoothPadLength(LONG n, double pts)
{
  // Returns the smallest power of two, at least 2, that holds n points plus about twice pts points
  // of zero padding; n 1000 and pts 10 give 1020 and so 1024.
  LONG nmin = n + (LONG)(2.0 * pts + 0.5);
  LONG m = 2;
  while (m < nmin) m <<= 1;
  return m;
}

template <typename R>
static void Smooft(R *y, LONG n, R pts)
{
  // y is 1-based and must hold m elements after y[0], since the padding is written up to y[m].
  LONG m = SmoothPadLength(n, (double)pts);
  R cnst = (pts / (R)m) * (pts / (R)m);
  R y1 = y[1], yn = y[n];
  R rn1 = (R)1 / (R)(n - 1);
  // Subtracts the straight line through the first and last points, so both become 0 and the padded
  // transform has no jump where it wraps around. For example, n 4, y1 2 and yn 5 subtract 2, 3, 4
  // and 5.
  for (LONG j = 1; j <= n; j++) y[j] -= rn1 * (y1 * (R)(n - j) + yn * (R)(j - 1));
  for (LONG j = n + 1; j <= m; j++) y[j] = 0;
  LONG mo2 = m >> 1;
  Realft(y, mo2, 1);
  // Dividing by mo2 is the scaling the inverse transform needs, and the zero frequency keeps
  // weight 1.
  y[1] /= (R)mo2;
  R fac = 1;
  for (LONG j = 1; j < mo2; j++) {
    LONG k = 2 * j + 1;
    if (fac != (R)0) {
      // The parabolic weight is 1 - (j pts / m)^2, clipped at 0, and once a weight reaches 0 every
      // higher frequency is zeroed. With m 1024 and pts 10, j 102 keeps weight 0.0075 and j 103
      // onwards is zeroed.
      fac = ((R)1 - cnst * (R)j * (R)j) / (R)mo2;
      if (fac < (R)0) fac = 0;
      y[k] *= fac;
      y[k + 1] *= fac;
    } else {
      y[k] = y[k + 1] = 0;
    }
  }
  // The highest frequency, packed into y[2].
  double top = (1.0 - 0.25 * (double)pts * (double)pts) / (double)mo2;
  // At j = mo2 the same window gives 1 - pts^2 / 4.
  if (top < 0.0) top = 0.0;
  y[2] *= (R)top;
  Realft(y, mo2, -1);
  // Adds the removed line back.
  for (LONG j = 1; j <= n; j++) y[j] += rn1 * (y1 * (R)(n - j) + yn * (R)(j - 1));
}

void FSmooft(float *y, LONG n, float pts) { Smooft(y, n, pts); }
void DSmooft(double *y, LONG n, double pts) { Smooft(y, n, pts); }

template <typename R>
static BOOL SmoothArray(const TCHAR *fn, R *v, R fft_wn, LONG no_pts)
{
  // Fewer than two points are left unchanged, since the trend removal divides by n - 1.
  if (no_pts < 2) return TRUE;
  LONG m = SmoothPadLength(no_pts, (double)fft_wn);
  std::vector<R> buf;
  try {
    // The buffer has one extra element so the data can sit 1-based at buf[1..].
    buf.assign((size_t)m + 1, (R)0);
  } catch (...) {
    ShellMessage(L"Error", L"%ls/fft_pt - CORE ALLOCATION ERROR", fn);
    return FALSE;
  }
  for (LONG i = 0; i < no_pts; i++) buf[(size_t)i + 1] = v[i];
  Smooft(buf.data(), no_pts, fft_wn);
  for (LONG i = 0; i < no_pts; i++) v[i] = buf[(size_t)i + 1];
  return TRUE;
}

BOOL FSmooth(float *f_pt, float fft_wn, LONG no_pts) { return SmoothArray(L"FSmooth()", f_pt, fft_wn, no_pts); }
BOOL DSmooth(double *d_pt, double fft_wn, LONG no_pts) { return SmoothArray(L"DSmooth()", d_pt, fft_wn, no_pts); }

template <typename I>
static void SmoothInts(I *v, float *fft_pt, float fft_wn, LONG no_pts)
{
  if (no_pts < 2) return;
  for (LONG i = 0; i < no_pts; i++) fft_pt[i] = (float)v[i];
  FSmooft(fft_pt - 1, no_pts, fft_wn);
  for (LONG i = 0; i < no_pts; i++) v[i] = (I)fft_pt[i];
}

void SSmooth(short *s_pt, float *fft_pt, float fft_wn, LONG no_pts) { SmoothInts(s_pt, fft_pt, fft_wn, no_pts); }
void LSmooth(LONG *i_pt, float *fft_pt, float fft_wn, LONG no_pts) { SmoothInts(i_pt, fft_pt, fft_wn, no_pts); }
