// Phase of complex pairs, phase unwrapping and wrapping, phase rotation, and the
// block-streamed complex arithmetic on float file pairs.
#include "vexa/numerics/phase.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/numerics/report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/constants.h"

BOOL FFTwPhaseCalcAry(float *re_fpt, float *im_fpt, double *re_dpt, double *im_dpt, fftw_complex *ri_cpt,
                      LONG ary_sz, float *ph_fpt)
{
  // The pair of element i from whichever source was given.
  int src = re_fpt ? 0 : re_dpt ? 1 : ri_cpt ? 2 : -1;
  auto pair = [&](LONG i, double *re, double *im) {
    if (src == 0) {
      *re = re_fpt[i];
      *im = im_fpt[i];
    } else if (src == 1) {
      *re = re_dpt[i];
      *im = im_dpt[i];
    } else {
      *re = ri_cpt[i][0];
      *im = ri_cpt[i][1];
    }
  };
  LONG errors = 0;
  if (src >= 0 && ary_sz > 0) {
    double re, im;
    pair(0, &re, &im);
    if (re == 0.0 && im == 0.0) {
      ShellMessage(L"Warning", L"FFTwPhaseCalcAry()\n\nINVALID ARG TO ATAN2\n\nABORTING");
      return FALSE;
    }
    for (LONG i = 0; i < ary_sz; i++) {
      pair(i, &re, &im);
      if (im != 0.0 || re != 0.0) {
        ph_fpt[i] = (float)(std::atan2(im, re) / DEG2RAD);
      } else {
        ph_fpt[i] = 0.0f;
        errors++;
      }
    }
  }
  ShellStatus(2, L"ATAN2 ERRORS=[%ld] - BOTH FLOAT ARGS ZERO", (long)errors);
  ShellStatus(0, L"PHASE CALC FINISHED");
  return TRUE;
}

template <typename R>
static void Unwrap(R *a, LONG n)
{
  if (n < 1) return;
  double prev = a[0];
  double off = 0.0;
  for (LONG i = 1; i < n; i++) {
    double cur = (double)a[i] + off;
    while (cur - prev > 180.0) {
      off -= 360.0;
      cur -= 360.0;
    }
    while (cur - prev < -180.0) {
      off += 360.0;
      cur += 360.0;
    }
    prev = cur;
    a[i] = a[i] + (R)off;
  }
}

template <typename R>
static void Wrap(R *a, LONG n, double half)
{
  double period = 2.0 * half;
  double off = 0.0;
  for (LONG i = 0; i < n; i++) {
    double d = (double)a[i] - off;
    if (std::fabs(d) > 1e8) continue;
    if ((double)a[i] - off > half) off += (double)(int32_t)(((double)a[i] - off) / period + 1.0) * period;
    if ((double)a[i] - off < -half) off -= (double)(int32_t)(-((double)a[i] - off) / period + 1.0) * period;
    a[i] = (R)((double)a[i] - off);
  }
}

BOOL FFTwPhaseWrapUnwrap(BOOL unwrap_stat, LONG ary_sz, float *ph_fpt, double *ph_dpt, double wrap_pi_cyc_scl)
{
  if (unwrap_stat == 1) {
    if (ph_fpt) Unwrap(ph_fpt, ary_sz);
    if (ph_dpt) Unwrap(ph_dpt, ary_sz);
    ShellStatus(0, L"PHASE UNWRAPPED");
  } else {
    double half = 180.0 * wrap_pi_cyc_scl;
    if (ph_fpt) Wrap(ph_fpt, ary_sz, half);
    if (ph_dpt) Wrap(ph_dpt, ary_sz, half);
    ShellStatus(0, L"PHASE WRAPPED");
  }
  return TRUE;
}

BOOL FFTwPhaseShiftAry(double shiftdeg_dval, LONG ary_sz, float *Re_fpt, float *Im_fpt)
{
  if (Re_fpt) {
    double ang = DEG2RAD * shiftdeg_dval;
    double c = std::cos(ang), s = std::sin(ang);
    for (LONG i = 0; i < ary_sz; i++) {
      double re = Re_fpt[i], im = Im_fpt[i];
      Re_fpt[i] = (float)(c * re - s * im);
      Im_fpt[i] = (float)(s * re + c * im);
    }
  }
  ShellStatus(0, L"PHASE SHIFT=[%lf] DEG", shiftdeg_dval);
  return TRUE;
}

#define MULTDIV_BLOCK 65536

static FILE *OpenPart(const std::wstring &name, const char *mode) { return fopen(WideToUtf8(name.c_str()).c_str(), mode); }

static long FileBytes(FILE *fp)
{
  long here = ftell(fp);
  fseek(fp, 0, SEEK_END);
  long end = ftell(fp);
  fseek(fp, here, SEEK_SET);
  return end;
}

BOOL FFTwMultDivFile(TCHAR *in1_flnm, TCHAR *in2_flnm, TCHAR *out_flnm, short op_id)
{
  std::wstring in1 = in1_flnm, in2 = in2_flnm ? in2_flnm : L"", out = out_flnm;
  FILE *re1 = nullptr, *im1 = nullptr, *re2 = nullptr, *im2 = nullptr, *ore = nullptr, *oim = nullptr, *oma = nullptr;
  // The outputs replace older files of their names only when the operation
  // has written them whole.
  PlatformReplaceFile out_re, out_im, out_ma;
  BOOL ok = TRUE;
  BOOL pair2 = op_id == 0 || op_id == 1;

  re1 = OpenPart(in1 + L"Re", "rb");
  if (re1) im1 = OpenPart(in1 + L"Im", "rb");
  if (!im1) {
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY INPUT FILES [%ls]+EXT FOR READING\n\nABORTING", in1.c_str());
    ok = FALSE;
  }
  if (ok && pair2) {
    re2 = OpenPart(in2 + L"Re", "rb");
    if (re2) im2 = OpenPart(in2 + L"Im", "rb");
    if (!im2) {
      ShellMessage(L"Warning", L"FAILED TO OPEN BINARY INPUT FILES [%ls]+EXT FOR READING\n\nABORTING", in2.c_str());
      ok = FALSE;
    }
  }
  // Every input file of the operation must have the same length.
  if (ok) {
    long len = FileBytes(re1);
    BOOL same = FileBytes(im1) == len;
    if (pair2) same = same && FileBytes(re2) == len && FileBytes(im2) == len;
    if (!same) {
      ShellMessage(L"Warning", L"INPUT FILE LENGTHS NOT THE SAME [%ls]+EXT & [%ls]+EXT\n\nABORTING", in1.c_str(),
                 pair2 ? in2.c_str() : in1.c_str());
      ok = FALSE;
    }
  }
  if (ok) {
    if (op_id == 0 || op_id == 1 || op_id == 3) {
      if (out_re.Open((out + L"Re").c_str(), L"__vxcplx", L"wb")) ore = out_re.Fp();
      if (ore && out_im.Open((out + L"Im").c_str(), L"__vxcplx", L"wb")) oim = out_im.Fp();
      ok = oim != nullptr;
    } else {
      if (out_ma.Open((out + L"Ma").c_str(), L"__vxcplx", L"wb")) oma = out_ma.Fp();
      ok = oma != nullptr;
    }
    if (!ok)
      ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", out.c_str());
  }
  std::vector<float> buf;
  if (ok) {
    try {
      buf.assign((size_t)MULTDIV_BLOCK * 6, 0.0f);
    } catch (...) {
      ShellMessage(L"Error", L"FFTwMultDivFile()/iRe1_fpt/iIm1_fpt - CORE ALLOCATION ERROR");
      ok = FALSE;
    }
  }
  BOOL ran = ok && op_id >= 0 && op_id <= 3;
  if (ran) {
    float *a = buf.data(), *b = a + MULTDIV_BLOCK, *c = b + MULTDIV_BLOCK, *d = c + MULTDIV_BLOCK;
    float *o1 = d + MULTDIV_BLOCK, *o2 = o1 + MULTDIV_BLOCK;
    double phi = Cnv.FFT_PhasePrm * DEG2RAD;
    double cphi = std::cos(phi), sphi = std::sin(phi);
    for (;;) {
      size_t n = fread(a, sizeof(float), MULTDIV_BLOCK, re1);
      if (n == 0) break;
      BOOL full = fread(b, sizeof(float), n, im1) == n;
      if (full && pair2) full = fread(c, sizeof(float), n, re2) == n && fread(d, sizeof(float), n, im2) == n;
      if (!full) {
        ShellMessage(L"Error", L"MultDiv() - PREMATURE EOF\n\nABORTING");
        ok = FALSE;
        break;
      }
      for (size_t i = 0; i < n; i++) {
        switch (op_id) {
          case 0:
            o1[i] = a[i] * c[i] - b[i] * d[i];
            o2[i] = a[i] * d[i] + b[i] * c[i];
            break;
          case 1: {
            float q = c[i] * c[i] + d[i] * d[i];
            o1[i] = (a[i] * c[i] + b[i] * d[i]) / q;
            o2[i] = (b[i] * c[i] - a[i] * d[i]) / q;
            break;
          }
          case 2:
            o1[i] = (float)std::sqrt((double)(a[i] * a[i] + b[i] * b[i]));
            break;
          default:
            o1[i] = (float)(cphi * a[i] - sphi * b[i]);
            o2[i] = (float)(sphi * a[i] + cphi * b[i]);
            break;
        }
      }
      if (op_id == 2) {
        fwrite(o1, sizeof(float), n, oma);
      } else {
        fwrite(o1, sizeof(float), n, ore);
        fwrite(o2, sizeof(float), n, oim);
      }
    }
    std::wstring ore_n = out + L"Re", oim_n = out + L"Im", oma_n = out + L"Ma";
    if (op_id == 0) ShellStatus(3, L"COMPLEX MULT R&I=[%ls]&[%ls]", ore_n.c_str(), oim_n.c_str());
    if (op_id == 1) ShellStatus(3, L"COMPLEX DIV R&I=[%ls]&[%ls]", ore_n.c_str(), oim_n.c_str());
    if (op_id == 2) ShellStatus(3, L"COMPLEX MAG R=[%ls]", oma_n.c_str());
    if (op_id == 3)
      ShellStatus(3, L"COMPLEX PHASE SHIFT=[%lf] R&I=[%ls]&[%ls]", Cnv.FFT_PhasePrm, ore_n.c_str(), oim_n.c_str());
  }
  for (FILE *fp : {re1, im1, re2, im2})
    if (fp) fclose(fp);
  if (ran && ok) {
    for (PlatformReplaceFile *f : {&out_re, &out_im, &out_ma})
      if (f->IsOpen() && !f->Commit()) ok = FALSE;
    if (!ok) ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", out.c_str());
  }
  return ok;
}
