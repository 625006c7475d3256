// The HITRAN treatment inside the synthesis of a set. The physics is that of
// the line calculation (HTPassInit, HTLinePhysics), so a drawn line and a
// fitted line taken from it agree; here each line is placed on the view grid
// with its own normalised Voigt profile and added to the set's buffer.
#include "vexa/simulation/ht_synthesis.h"

#include <cmath>

#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/ht_records.h"

BOOL HTAbsCoeffScan_Stat[9];
double HTCoeffScan_DVal;

void SimHTSynthSetUp(SIMSYNTHCTX *c) {
  const short s = c->s;
  if (Sim.HT_Air_Temp[s] == 0.0) Sim.HT_Air_Temp[s] = HT_TEMP_REF;
  HTPassInit(s, Sim.HT_Air_Pres[s], Sim.HT_Self_Pres[s], Sim.HT_Air_Temp[s], Sim.HT_PathLength[s], TRUE, &c->ht);
}

BOOL SimHTSynthLine(SIMSYNTHCTX *c, LONG i, double frq) {
  const short s = c->s;
  if (Sim.HT_HiFrqCut_Stat[s] && frq > Sim.HT_HiFrqCut[s]) return TRUE;
  HTLINEDEF ln;
  HTLinePhysics(&c->ht, i, frq, &ln);
  const LONG x = AbsFrq2ScreenPos(c->v, c->call.init_xdsp, ln.Frq);
  if (c->ht.TipStat && !ln.IsoValid) Sim.LS_Gau_FWHM[s] = 0.0;
  HT2SIMDEF rec;
  if (!SimSynthLineProfile(c, i, ln.Frq, x, ln.Gau, ln.Lor, Sim.FI_LS_IdvWidth_Stat[s], &rec)) return FALSE;
  double h = c->ht.Column * ln.Factor * HtLineStrength(s, i);
  if (!Sim.HT_Trans_Stat[s]) {
    double power = 1.0;
    if (!SimSynthPowerFactor(c, ln.Frq, &power)) return FALSE;
    h *= power;
    if (Sim.Dsp_ChirpRate[s] != 0.0) h *= SimSynthChirpFactor(c, i, ln.Frq);
  }
  if (Sim.FI_Sim_HTFrq[s]) Sim.FI_Sim_HTFrq[s][i] = ln.Frq;
  if (Sim.FI_Sim_HTItn[s]) Sim.FI_Sim_HTItn[s][i] = (float)h;
  if (Sim.LS_Lor_FWHM[s] != 0.0 || Sim.LS_Gau_FWHM[s] != 0.0)
    SimSynthAddProfile(c, x, h);
  else
    SimSynthAddPoint(c, x, h);
  if (c->call.paint_id > 1) SimSynthLineMarks(c, SIM_LINE_HITRAN, i, 0, ln.Frq, x, h);
  return TRUE;
}

void SimHTSynthFinish(SIMSYNTHCTX *c) {
  const short s = c->s;
  const LONG sz = c->call.x_data_sz;
  float *buf = c->call.buf;
  if (!Sim.HT_TrackBar_Stat[s]) return;
  if (Sim.HT_Trans_Stat[s])
    for (LONG k = 0; k < sz; k++) buf[k] = (float)(Sim.Dsp_Scalar[s] * std::exp(-(double)buf[k]));
  if (HTAbsCoeffScan_Stat[s] && Win.X_Cursor >= 0 && Win.X_Cursor < sz) {
    const double v = buf[Win.X_Cursor];
    HTCoeffScan_DVal = Sim.Dsp_Scalar[s] != 0.0 ? v / Sim.Dsp_Scalar[s] : v;
  }
}
