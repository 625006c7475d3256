// Defaults of the AOM record: a linear ramp from 1.24 V to 9.595 V over the RF
// range 185 to 315 MHz, the channel roles 8, 1, 4, 2, 7, 5, 6 and the
// interpolation method "FILL".
#include "vexa/records/aom.h"

#include "vexa/records/text_init.h"

namespace {

// Starts from a value-initialised record, so each member not set below, such as the switches,
// Err_ZeroV and the ramp table pointers, begins at zero or null; being constexpr lets Aom be
// filled at compile time.
constexpr AOMDEF AomInitial() {
  AOMDEF a{};
  RecTextInit(a.RmpCal_TFlnm, L"AomRamp.dat");
  RecTextInit(a.RepeatPos_TFlnm, L"MksRepeat");

  RecFill(a.Err_MinV, -1.0);
  RecFill(a.Err_MaxV, 1.0);

  a.Out_Frq_Stp = 0.2;
  a.MarkLock_Volt = 0.05;
  a.Volt_RmpPts = 100;
  a.RF_Aves = 25;
  a.Jmp_Width = 2;
  a.RF_Lo = 187.0;
  a.RF_Hi = 313.0;
  a.RF_CalLo = 185.0;
  a.RF_CalHi = 315.0;
  a.RF_Scalar = 4.0;
  a.FSR_Scalar = 1.0;
  a.VO_Min = 1.24f;
  a.VO_Max = 9.595f;
  a.VO_DAC_Lo = 1.39f;
  a.VO_DAC_Hi = 9.722f;

  // Each channel text matches its numeric twin set below, "1" with 1 and "5" with 5.
  RecTextInit(a.AOMRmpChn_TStr, L"1");
  RecTextInit(a.PF_DiagChn_TStr, L"1");
  RecTextInit(a.OnLine_NPowChn_TStr, L"5");
  RecTextInit(a.OnLine_NSigChn_TStr, L"0");
  RecTextInit(a.OnLine_NNrmChn_TStr, L"1");
  a.AOMRmp_Chn = 1;
  a.PF_Diag_Chn = 1;
  a.OnLine_NPowChn = 5;
  a.OnLine_NSigChn = 0;
  a.OnLine_NNrmChn = 1;
  a.OnLine_NPowRef = 1.0;
  a.OnLine_NPowCut = 5.0;

  a.PF_InitStat = 1;
  a.PF_AvePts = 4;
  a.PF_CutFactor = 3.0;
  a.PF_RejLvl = 5.0;
  a.PF_FSR = 600.0;

  // Radio_Chn[r] takes roles[r]: data role 0 reads channel 8, ramp voltage role 1 channel 1,
  // second error signal role 6 channel 6.
  const short roles[7] = {8, 1, 4, 2, 7, 5, 6};
  for (int r = 0; r < 7; r++) a.Radio_Chn[r] = roles[r];
  RecTListInit(a.InterMethod_TList, {L"MAP", L"FILL", L"EOL"});
  RecTextInit(a.InterMethod_TStr, L"FILL");

  RecTextInit(a.WaveMeter_TFlnm, L"WaveFreq.dat");
  a.THz_ItnTotPts = 512;
  a.THz_InFrqStp = 1.0;
  a.THz_MinResIntv = 0.001;
  a.THz_FrqRangeMin = 1.0;
  return a;
}

}  // namespace

// constinit makes Aom hold these defaults before any dynamic initialiser runs.
constinit AOMDEF Aom = AomInitial();

int Msg_ID;
TCHAR Frq_TFlnm[200];
