// TIPS partition sums: the total internal partition sum Q(T) of one
// isotopologue of the HITRAN molecules 1 to 25 between 70 K and 3000 K,
// interpolated in the constant TIPS tables (tips_tables.h), and the Lagrange
// interpolation behind it. The line calculations scale a line's 296 K
// intensity by Q(296 K) / Q(T) of its isotopologue.
#pragma once

#include "platform/types.h"

#define TIPS_TEMP_LO 70.0
#define TIPS_TEMP_HI 3000.0
#define TIPS_TEMP_REF 296.0

// Lagrange interpolation of the table BB over the ascending abscissas AA at
// aaa, into *bbb. Positions count from 1: position p is AA[p - 1], BB[p - 1],
// p = 1 .. npt (npt >= 3). With i the first position from 2 on whose abscissa
// is at or above aaa, the three points j-2, j-1, j are used when i is 2
// (j = 3) or npt (j = npt), otherwise the four points i-2 .. i+1. An abscissa
// difference of exactly 0 counts as 0.0001. When aaa lies above every
// abscissa *bbb is left unchanged. Always TRUE.
BOOL HTAtoB(double aaa, double *bbb, const double *AA, const double *BB, LONG npt);

// Q(Temp) of isotopologue ISO (1 = the most abundant) of HITRAN molecule
// molecule_no into *QT; TRUE when set. FALSE, *QT unchanged and no message,
// for a molecule outside 1 .. 25 or an isotopologue outside the molecule's
// rows. A temperature outside 70 K .. 3000 K (or not a number) shows the
// molecule's Warning ("HITRAN [H2O] TIPS ... Qt SET TO 296 K FOR UNITY
// SCALAR") and gives Q(296 K), so that the ratio the callers form is 1. Keeps
// no state; safe on any thread.
BOOL HTTipFunc(short molecule_no, double Temp, short ISO, double *QT);

// HTTipFunc for the lines of simulation set sim_set: the range Warning is
// shown once for the set and temperature (again after the set has asked at a
// temperature inside the range, or at another one outside). The synthesis,
// the line calculation and the HITRAN dialog ask once per line or refresh.
BOOL HTTipFuncSet(short sim_set, short molecule_no, double Temp, short ISO, double *QT);

// The per-molecule routines: temperature, isotopologue, Q; the result rules
// of HTTipFunc. Only HTTipFunc calls them.
BOOL HT_QT_H2O(double Temp, short ISO, double *QT);
BOOL HT_QT_CO2(double Temp, short ISO, double *QT);
BOOL HT_QT_O3(double Temp, short ISO, double *QT);
BOOL HT_QT_N2O(double Temp, short ISO, double *QT);
BOOL HT_QT_CO(double Temp, short ISO, double *QT);
BOOL HT_QT_CH4(double Temp, short ISO, double *QT);
BOOL HT_QT_O2(double Temp, short ISO, double *QT);
BOOL HT_QT_NO(double Temp, short ISO, double *QT);
BOOL HT_QT_SO2(double Temp, short ISO, double *QT);
BOOL HT_QT_NO2(double Temp, short ISO, double *QT);
BOOL HT_QT_NH3(double Temp, short ISO, double *QT);
BOOL HT_QT_HNO3(double Temp, short ISO, double *QT);
BOOL HT_QT_OH(double Temp, short ISO, double *QT);
BOOL HT_QT_HF(double Temp, short ISO, double *QT);
BOOL HT_QT_HCl(double Temp, short ISO, double *QT);
BOOL HT_QT_HBr(double Temp, short ISO, double *QT);
BOOL HT_QT_HI(double Temp, short ISO, double *QT);
BOOL HT_QT_ClO(double Temp, short ISO, double *QT);
BOOL HT_QT_OCS(double Temp, short ISO, double *QT);
BOOL HT_QT_H2CO(double Temp, short ISO, double *QT);
BOOL HT_QT_HOCl(double Temp, short ISO, double *QT);
BOOL HT_QT_N2(double Temp, short ISO, double *QT);
BOOL HT_QT_HCN(double Temp, short ISO, double *QT);
BOOL HT_QT_CH3Cl(double Temp, short ISO, double *QT);
BOOL HT_QT_H2O2(double Temp, short ISO, double *QT);
