// Phase of complex pairs, phase unwrapping and wrapping, phase rotation, and the
// block-streamed complex arithmetic on float file pairs.
#include "vexa/numerics/phase.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/constants.h"

// Picks one source by the first non-null real pointer, float before double before complex, and
// takes the matching imaginary pointer as given. With no source or with ary_sz <= 0, nothing is
// written, yet both status texts are shown and TRUE is returned.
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
    // Only the first pair aborts, and the check comes before any output is written, so ph_fpt is
    // untouched on FALSE.
    if (re == 0.0 && im == 0.0) {
      ShellMessage(L"Warning", L"FFTwPhaseCalcAry()\n\nINVALID ARG TO ATAN2\n\nABORTING");
      return FALSE;
    }
    for (LONG i = 0; i < ary_sz; i++) {
      pair(i, &re, &im);
      if (im != 0.0 || re != 0.0) {
        // atan2 gives radians in -pi..pi, and dividing by DEG2RAD turns that into -180..180
        // degrees; for example (re 0, im 1) gives 90.
        ph_fpt[i] = (float)(std::atan2(im, re) / DEG2RAD);
      } else {
        ph_fpt[i] = 0.0f;
        // A zero pair after the first gets phase 0 and is counted for the status text.
        errors++;
      }
    }
  }
  ShellStatus(2, L"ATAN2 ERRORS=[%ld] - BOTH FLOAT ARGS ZERO", (long)errors);
  ShellStatus(0, L"PHASE CALC FINISHED");
  return TRUE;
}

// Keeps a running offset of whole turns: each point plus the offset so far is compared with the
// previous unwrapped point, and the offset moves by 360 until the step lies within +-180. Example:
// 170 then -170 is a step of -340, so the offset becomes 360 and the second point reads 190. The
// first point is never changed.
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
    // Offsets accumulate, so each later point carries every earlier correction.
    a[i] = a[i] + (R)off;
  }
}

// Folds into -half..half with an offset of whole periods that carries from point to point. Example
// with half 180: 200 exceeds 180, so the offset becomes 360 and the point reads -160; a following
// 210 then reads -150 with no new shift.
template <typename R>
static void Wrap(R *a, LONG n, double half)
{
  double period = 2.0 * half;
  double off = 0.0;
  for (LONG i = 0; i < n; i++) {
    double d = (double)a[i] - off;
    // Points more than 1e8 from the current offset are passed over unchanged and leave the offset
    // as it is.
    if (std::fabs(d) > 1e8) continue;
    // Moves the offset by the whole periods needed plus one; if that overshoots below -half, the
    // next line takes one period back. Example with period 360: 400 first gets offset 720 and
    // reads -320, then offset 360 and reads 40.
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
    // wrap_pi_cyc_scl scales the half band: 1 gives +-180 and 2 gives +-360.
    double half = 180.0 * wrap_pi_cyc_scl;
    if (ph_fpt) Wrap(ph_fpt, ary_sz, half);
    if (ph_dpt) Wrap(ph_dpt, ary_sz, half);
    ShellStatus(0, L"PHASE WRAPPED");
  }
  return TRUE;
}

// Multiplies (re, im) by (cos, sin) of the angle; for example 90 degrees turns (1, 0) into (0, 1).
// Im_fpt is used whenever Re_fpt is non-null, and with a null Re_fpt only the status is shown.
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

BOOL FFTwMultDivFile(TCHAR *in1_flnm, TCHAR *in2_flnm, TCHAR *out_flnm, short op_id)
{
  // in2_flnm may be null; the second pair is used only by op 0 and op 1.
  std::wstring in1 = in1_flnm, in2 = in2_flnm ? in2_flnm : L"", out = out_flnm;
  FILE *ore = nullptr, *oim = nullptr, *oma = nullptr;
  // The inputs are regular files only (a FIFO would hold the operation, a
  // device never end), checked again before a result replaces its file; the
  // outputs replace older files of their names only when the operation has
  // written them whole.
  CheckedInput re1, im1, re2, im2;
  PlatformReplaceFile out_re, out_im, out_ma;
  BOOL ok = TRUE;
  BOOL pair2 = op_id == 0 || op_id == 1;
  // This is the output named in messages as not replaced: the magnitude file for op 2, else the
  // real file.
  const std::wstring target = out + (op_id == 2 ? L"Ma" : L"Re");

  struct Part {
    CheckedInput *in;
    std::wstring name;
  };
  std::vector<Part> parts = {{&re1, in1 + L"Re"}, {&im1, in1 + L"Im"}};
  if (pair2) {
    parts.push_back({&re2, in2 + L"Re"});
    parts.push_back({&im2, in2 + L"Im"});
  }
  for (const Part &p : parts) {
    if (!p.in->Open(p.name.c_str())) {
      ShellMessage(L"Warning", L"FAILED TO OPEN BINARY INPUT FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                   p.in->Name(), p.in->OpenFault().c_str());
      return FALSE;
    }
    // An input without a whole point would give empty results.
    if (!p.in->NoPoint().empty()) {
      ShellMessage(L"Warning", L"FFTwMultDivFile()\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING",
                   p.in->Name(), p.in->NoPoint().c_str(), target.c_str());
      return FALSE;
    }
  }
  // Every input file of the operation must have the same length.
  {
    // Lengths are compared in bytes as the inputs stood at their open. On a mismatch ok turns
    // FALSE, so no output is created and FALSE is returned.
    long long len = re1.Bytes();
    BOOL same = im1.Bytes() == len;
    if (pair2) same = same && re2.Bytes() == len && im2.Bytes() == len;
    if (!same) {
      ShellMessage(L"Warning", L"INPUT FILE LENGTHS NOT THE SAME [%ls]+EXT & [%ls]+EXT\n\nABORTING", in1.c_str(),
                 pair2 ? in2.c_str() : in1.c_str());
      ok = FALSE;
    }
  }
  auto inputs_stand = [&]() {
    return CheckedInputsStand(L"FFTwMultDivFile()", {&re1, &im1, &re2, &im2}, target.c_str());
  };
  if (ok) {
    if (op_id == 0 || op_id == 1 || op_id == 3) {
      if (out_re.Open((out + L"Re").c_str(), L"__vxcplx", L"wb")) ore = out_re.Fp();
      // The imaginary output is opened only after the real one succeeded, so ok follows from oim
      // alone.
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
      // Six blocks of MULTDIV_BLOCK floats hold the inputs a, b, c, d (re1, im1, re2, im2) and the
      // outputs o1, o2: 6 x 65536 x 4 bytes.
      buf.assign((size_t)MULTDIV_BLOCK * 6, 0.0f);
    } catch (...) {
      ShellMessage(L"Error", L"FFTwMultDivFile()/iRe1_fpt/iIm1_fpt - CORE ALLOCATION ERROR");
      ok = FALSE;
    }
  }
  // ran gates the loop, the status text and the commit.
  BOOL ran = ok && op_id >= 0 && op_id <= 3;
  if (ran) {
    float *a = buf.data(), *b = a + MULTDIV_BLOCK, *c = b + MULTDIV_BLOCK, *d = c + MULTDIV_BLOCK;
    float *o1 = d + MULTDIV_BLOCK, *o2 = o1 + MULTDIV_BLOCK;
    double phi = Cnv.FFT_PhasePrm * DEG2RAD;
    double cphi = std::cos(phi), sphi = std::sin(phi);
    // Only the points each input held at its open are read.
    for (long long left = re1.Bytes() / 4; left > 0;) {
      const LONG want = left < MULTDIV_BLOCK ? (LONG)left : MULTDIV_BLOCK;
      const LONG got = re1.Read(a, want);
      const size_t n = got > 0 ? (size_t)got : 0;
      // A block counts only when every input in use delivered all want points; each later read
      // happens only while the earlier ones succeeded.
      BOOL full = got == want && im1.Read(b, want) == want;
      if (full && pair2) full = re2.Read(c, want) == want && im2.Read(d, want) == want;
      if (!full) {
        // An input cut while it was read is named; else the ends differ.
        if (inputs_stand()) ShellMessage(L"Error", L"MultDiv() - PREMATURE EOF\n\nABORTING");
        ok = FALSE;
        break;
      }
      left -= want;
      // Here n equals want, since full requires got == want.
      for (size_t i = 0; i < n; i++) {
        switch (op_id) {
          case 0:
            // (a + ib)(c + id) = (ac - bd) + i(ad + bc).
            o1[i] = a[i] * c[i] - b[i] * d[i];
            o2[i] = a[i] * d[i] + b[i] * c[i];
            break;
          case 1: {
            // The quotient is formed by multiplying by the conjugate of (c + id) and dividing by
            // its squared modulus q.
            float q = c[i] * c[i] + d[i] * d[i];
            o1[i] = (a[i] * c[i] + b[i] * d[i]) / q;
            o2[i] = (b[i] * c[i] - a[i] * d[i]) / q;
            break;
          }
          case 2:
            // The squares are summed in float before the square root is taken in double.
            o1[i] = (float)std::sqrt((double)(a[i] * a[i] + b[i] * b[i]));
            break;
          default:
            // Rotates (a, b) by Cnv.FFT_PhasePrm degrees, as FFTwPhaseShiftAry does for arrays.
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
    // The status text is shown even when the loop stopped early; ok then keeps the outputs from
    // replacing their files.
    if (op_id == 0) ShellStatus(3, L"COMPLEX MULT R&I=[%ls]&[%ls]", ore_n.c_str(), oim_n.c_str());
    if (op_id == 1) ShellStatus(3, L"COMPLEX DIV R&I=[%ls]&[%ls]", ore_n.c_str(), oim_n.c_str());
    if (op_id == 2) ShellStatus(3, L"COMPLEX MAG R=[%ls]", oma_n.c_str());
    if (op_id == 3)
      ShellStatus(3, L"COMPLEX PHASE SHIFT=[%lf] R&I=[%ls]&[%ls]", Cnv.FFT_PhasePrm, ore_n.c_str(), oim_n.c_str());
  }
  // After a full run the inputs are checked again, and a file changed meanwhile stops the commit.
  if (ran && ok) ok = inputs_stand();
  if (ran && ok) {
    // Only the opened outputs are committed. A failed commit turns ok FALSE, and the message is
    // shown once.
    for (PlatformReplaceFile *f : {&out_re, &out_im, &out_ma})
      if (f->IsOpen() && !f->Commit()) ok = FALSE;
    if (!ok) ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", out.c_str());
  }
  return ok;
}
