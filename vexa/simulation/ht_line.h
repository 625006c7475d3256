// HITRAN line physics: one line of a HITRAN set at a pressure, temperature and
// path (pressure-shifted centre, Doppler and pressure widths, intensity from
// the 296 K line strength with the Boltzmann, stimulated-emission and
// partition-sum factors, times the absorber column), the fitted lines derived
// from HITRAN lines of other sets, and lines averaged over pressure and
// temperature steps ("mountain-averaged"), whose profile is built here.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/ht2sim.h"
#include "vexa/simulation/line_shape.h"

#define HT_MHZ_PER_CM 29979.2458
#define HT_CM_PER_MHZ 3.3356409519815205e-05
#define HT_KB_CM 0.695038770005      // Boltzmann constant over hc, cm-1 per K
#define HT_TEMP_REF 296.0            // reference temperature of the line data, K
#define HT_LOSCHMIDT_T 7.3388931384e21  // molecules per cm3 at 1 atm, times K
#define HT_DOPPLER 7.16234729e-07    // FWHM = this x centre x sqrt(T / mass in amu)
#define HT_LOG10E 0.434294481903
#define HT_TORR_PER_ATM 760.0
#define HT_NO_DENSITY_296 2.47935579e19  // molecules per cm3 at 1 atm and 296 K

// The constants of one pass over the lines of a HITRAN set at one set of
// conditions (HTPassInit), shared by the synthesis and the line calculation.
struct HTPASSDEF {
  short Set;
  double U;            // 29979.2458 when the set is in MHz, else 1
  double Od;           // log10(e) for optical density, else 1
  double Temp;         // K; 0 is taken as 296
  double KT0i, KTi;    // 1 / (k u 296) and 1 / (k u T)
  double AirPres;      // the entered air pressure, atm (pressure shift)
  double WidAirPres;   // the air pressure of the widths: 0 for a pure absorber
  double SelfPres;     // absorber pressure, atm
  double Column;       // u N P_self path 100, times od and the display scalar unless in transmission
  BOOL TipStat;        // the set's partition sums are on
  // Q(296 K) / Q(T) of each isotopologue a line of the pass has asked for,
  // by molecule and isotopologue (1-based): looked up once, valid where the
  // isotopologue's bit of TipDone is set, and there when its bit of TipOk is.
  // Every line takes the sums of its own molecule and isotopologue.
  uint32_t TipDone[HT_TIP_MOLS];
  uint32_t TipOk[HT_TIP_MOLS];
  double TipRatio[HT_TIP_MOLS][HT_TIP_ISOS];
};

// One line at the pass's conditions.
struct HTLINEDEF {
  double Frq;      // pressure-shifted centre
  double Gau;      // Doppler FWHM (0 without Doppler or with an invalid isotopologue)
  double Lor;      // pressure FWHM
  double Factor;   // intensity factor of T against 296 K, partition sums included
  BOOL IsoValid;   // the line's molecule label names a known isotopologue (TIPS on)
  short Mol, Iso;  // its molecule and isotopologue numbers (TIPS on)
};

// Sets up a pass over set s at the air and self pressures (atm), temperature
// (K; 0 stands for 296) and path (m); stores the number density per atm at
// that temperature in Sim.HT_NoDensity[s]. new_pass: a fresh drawing pass,
// which reports a missing partition sum again.
void HTPassInit(short s, double air_pres, double self_pres, double temp, double path, BOOL new_pass,
                HTPASSDEF *pass);

// Line i of the pass's set, whose unshifted frequency is frq: centre, widths
// and intensity factor. With TIPS on, a valid isotopologue sets
// Sim.HT_MolMass[s] (with TIPS off the set's HT_MolMass gives the Doppler
// width); an invalid one puts "... INVALID ISOTOPE ... DOPPLER WIDTH ZERO"
// into status-bar part 3. The temperature factor applies to every line with a
// lower-state energy of 0 or more, with the ratio Q(296 K) / Q(T) of the
// line's own molecule and isotopologue (looked up once per pass and pair;
// Q(T) also goes to Sim.HT_Tip_QT[s]); an isotopologue without partition sums
// gets no ratio. Both reports come once per label and drawing pass.
void HTLinePhysics(HTPASSDEF *pass, LONG i, double frq, HTLINEDEF *ln);

// ht_calc TRUE: line HT_Ln of set HT_Set at the record's pressures,
// temperature and path (mode A). ht_calc FALSE: fitted line Sim_Ln of set
// Sim_Set from its HITRAN source at the source set's own conditions (mode B),
// or, when Sim_Set is mountain-averaged, averaged over the set's pressure and
// temperature steps (mode C), which with LnShp_Stat builds the averaged
// profile on the grid of view Win_View into the fitted set's own halves, and
// with SFrq_Stat leaves the averaged profile's value at SFrq_DVal from the
// centre in the first entry of the upper half. Results go to the record and
// the line arrays. FALSE after a message box (a line outside its set, a zero
// view step, a source without air pressure for a constant mixing ratio, an
// allocation failure); in the SFrq form the refusals show no message.
BOOL SimHTLineCalc(BOOL ht_calc, HT2SIMDEF *ht2simpt);

// The same with mode C's profile in halves owned by the caller (buf->Lo,
// buf->Hi, grown as needed; buf->FPts the profile's length). A null buf takes
// the fitted set's own halves of the view, as SimHTLineCalc.
BOOL SimHTLineCalcBuf(BOOL ht_calc, HT2SIMDEF *ht2simpt, LINESHAPEBUF *buf);
