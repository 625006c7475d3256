// The per-line argument and result record of the HITRAN line calculation and
// the line-shape builders. Always a local of its caller, filled field by field
// and passed by pointer; nothing keeps it.
#pragma once

#include "platform/types.h"

struct HT2SIMDEF {
  BOOL Mtn_Stat;         // mirrors the set's FI_LS_MtnAve_Stat (averaged line)
  BOOL LnShp_Stat;       // averaged mode: build both profile halves on the view grid
  BOOL SFrq_Stat;        // averaged mode: one profile value at the offset SFrq_DVal
  short Sim_Set;         // set whose line Sim_Ln is computed
  short HT_Set;          // set holding the HITRAN source line
  short Win_View;        // view 0..3 whose step grids the profile
  LONG Sim_Ln;           // line in Sim_Set
  LONG HT_Ln;            // line in HT_Set; negative: no HITRAN source
  double LorWid_DVal;    // Lorentzian FWHM
  double GauWid_DVal;    // Gaussian FWHM
  double SimItn_DVal;    // line intensity
  double SimFrq_DVal;    // line centre
  double Area_DVal;      // area of the built profile (result)
  double Peak_DVal;      // profile value at the centre column (result)
  double FrqCtr_DVal;    // line centre handed to the profile builders (absolute)
  double FrqCorr_DVal;   // line centre minus the frequency of its grid column
  double AirPres_DVal;   // air pressure, atm
  double SelfPres_DVal;  // absorber partial pressure, atm
  double AirTemp_DVal;   // temperature, K
  double PathLength;     // absorption path, m
  double SFrq_DVal;      // offset from the centre for a single profile value
};
