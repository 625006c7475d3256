// The baselines a synthesis adds after the lines, so that a simulated
// spectrum can be laid over raw data: a constant offset, a slope about the
// intercept frequency, the sine family (beat, damped, two sines, chirp) that
// models standing waves and chirped backgrounds, and the decay of a ringdown
// fit between the marks.
#include <cmath>

#include "vexa/core/report.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simulation/synthesis.h"

namespace {

// Frequency of window point k.
double PointFrq(const SIMSYNTHCTX *c, LONG k) {
  const short v = c->v;
  // Point k lies at file position init_xdsp + k * Pts_Pxl, truncated: init 1000, 2.5 points per
  // pixel and k = 3 give 1007.5, so position 1007.
  return FilePos2AbsFrq(v, (LONG)((double)c->call.init_xdsp + (double)k * Dsp.Pts_Pxl[v]));
}

void SineFamily(SIMSYNTHCTX *c) {
  const short s = c->s;
  const double a0 = Sim.Dsp_SineAmp[s][0], a1 = Sim.Dsp_SineAmp[s][1];
  const double p0 = Sim.Dsp_SinePeriod_Beg[s][0], p1 = Sim.Dsp_SinePeriod_Beg[s][1];
  const double ph0 = Sim.Dsp_SinePhase[s][0], ph1 = Sim.Dsp_SinePhase[s][1];
  const double e = Sim.Dsp_SinePeriod_End[s], d = Sim.Dsp_SineDamp[s], t = Sim.Dsp_SineChirp_Time[s];
  const double o = Sim.Dsp_SineOfs_Stat[s] ? 1.0 : 0.0;
  const double rel = Sim.Sine_PhaseRel_Stat[s] ? ph0 : 0.0;
  const double itc = Sim.Dsp_Intercept[s];
  // Without the first amplitude or period no sine term is added at all.
  if (a0 == 0.0 || p0 == 0.0) return;
  bool chirp = t != 0.0;
  // With an absolute start frequency, a chirp needs an intercept; without one the chirp is dropped
  // and the branches below apply.
  if (chirp && Dsp.Init_FrqAbs != 0.0 && itc == 0.0) {
    ShellStatus(3, L"[%ls] SIM [%ls] - DEF INTERCEPT FOR VALID X-AXIS RANGE", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s]);
    chirp = false;
  }
  float *buf = c->call.buf;
  for (LONG k = 0; k < c->call.x_data_sz; k++) {
    const double x = PointFrq(c, k) - itc;
    double add = 0.0;
    if (chirp) {
      // The sweep has the rate p0 + x (e - p0) / t, which runs from p0 at the intercept to e at x
      // = t; outside 0 < x <= t nothing is added.
      if (x > 0.0 && x <= t) add = a0 * (std::sin(PIE2 * (x * p0 + x * x * (e - p0) / (2.0 * t) + ph0)) + o);
    } else if (e != 0.0) {
      // A nonzero end period without a chirp gives a beat: the sine at half p0 modulated by a
      // cosine at half e.
      add = a0 * std::sin(PIE2 * (x * p0 / 2.0 + ph0)) * std::cos(PIE2 * x * e / 2.0);
    } else if (d != 0.0) {
      add = a0 * std::exp(-std::fabs(x * d)) * std::sin(PIE2 * (x * p0 + ph0));
    } else {
      add = a0 * (std::sin(PIE2 * (x * p0 + ph0)) + o);
      // The second sine takes ph0 in addition to ph1 when the phases are relative.
      if (a1 != 0.0 && p1 != 0.0) add += a1 * std::sin(PIE2 * (x * p1 + ph1 + rel));
    }
    buf[k] += (float)add;
  }
}

void RingdownDecay(SIMSYNTHCTX *c) {
  const short s = c->s;
  // A sequential fit takes the marks of set s for this window type; otherwise the marks of window
  // 0 are used.
  const LONG *marks = Lsf.RdfSeqFit_Stat ? Win.Child_Mark_LAry[s][c->call.win_type] : Win.Mark_LAry[0];
  const double lo = FilePos2AbsFrq(c->v, marks[0]), hi = FilePos2AbsFrq(c->v, marks[1]);
  const double amp = Rdf.Prms[s][0], rate = Rdf.Prms[s][1], ofs = Rdf.Prms[s][4];
  for (LONG k = 0; k < c->call.x_data_sz; k++) {
    const double f = PointFrq(c, k);
    // The decay starts at the lower mark, with Rdf.Prms elements 0, 1 and 4 as amplitude, rate and
    // offset; outside the marks nothing is added.
    if (f >= lo && f <= hi) c->call.buf[k] += (float)(amp * std::exp(-rate * (f - lo)) + ofs);
  }
}

}  // namespace

void SimFIBaselines(SIMSYNTHCTX *c) {
  const short s = c->s;
  float *buf = c->call.buf;
  const LONG sz = c->call.x_data_sz;
  // A set in the sum adds no offset here: WriteChunks starts the sum from the calling set's
  // offset, so the offset enters the sum only once.
  if (!Sim.Sum_Stat[s]) {
    const float ofs = (float)(Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s]);
    for (LONG k = 0; k < sz; k++) buf[k] += ofs;
  }
  if (Sim.Dsp_Slope[s] != 0.0) {
    const double slp = Sim.Dsp_Slope[s], itc = Sim.Dsp_Intercept[s];
    for (LONG k = 0; k < sz; k++) buf[k] += (float)(slp * (PointFrq(c, k) - itc));
  }
  if (c->call.sine_stat && Sim.Sine_TrackBar_Stat[s]) SineFamily(c);
  if (Lsf.RdfDialog_Stat[s] && Rdf.Dsp_Stat[s]) RingdownDecay(c);
}
