// Defaults of the transform record: 200000 points after zero padding, a Tukey
// taper of 0.01, a chirp of 2e17 Hz/s after 1 ns, three phase cycles, and
// every channel associated with itself (no phase subtraction).
#include "vexa/records/exp.h"

#include "vexa/records/text_init.h"

namespace {

constexpr EXPDEF ExpInitial() {
  EXPDEF e{};
  RecTListInit(e.Chn_No_TList, {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"EOL"});
  for (int c = 0; c < 10; c++) e.Trans_Assoc_Set[c] = (short)c;
  RecFill(e.Trans_FFTZPad_USz, (ULONG)200000);
  RecFill(e.Trans_PhaseWrap_Cycs, 3.0);
  RecFill(e.Trans_FFTFilter_Prm, 0.01);
  RecFill(e.Trans_FFTZPad_Scalar, 1.0);
  RecFill(e.Trans_Chirp_Rate, 2e17);
  RecFill(e.Trans_Chirp_Delay, 1e-9);
  return e;
}

}  // namespace

constinit EXPDEF Exp = ExpInitial();
