// What a HITRAN set keeps per line beyond the common arrays: the molecule
// label (molecule and isotopologue in one short) and the exact 296 K strength.
//
// Labels: molecule x 10 + isotopologue for the isotopologues 1 to 9 (the form
// every file has held), 1000 + molecule x 100 + isotopologue for 10 and above
// (HITRAN writes 10 as "0", 11 as "A", 12 as "B", ...); 0 is no label. A
// label of the second form read as molecule x 10 + digit names a molecule
// above 100, which no partition-sum table has.
//
// Strengths: FI_Sim_Itn holds each line's 296 K strength as a float, which
// cannot hold the weak lines of high-temperature lists (below 1.18e-38 at
// 296 K, yet strong at 3000 K); HT_Itn296 holds it whole. An edit of a
// line's intensity goes through SimSetLineItn, which sets both, so that the
// value set is drawn and saved whatever its float rounds to (a weak line's
// float is 0 before an edit to 0 too). A float that no longer equals the
// rounded double was changed by a writer that set the float alone (a
// restore of saved floats) and is taken instead.
#pragma once

#include "vexa/records/sim.h"

inline short HtLabel(short mol, short iso) {
  return iso < 10 ? (short)(10 * mol + iso) : (short)(1000 + 100 * mol + iso);
}
inline short HtLabelMol(short lbl) { return lbl >= 1000 ? (short)((lbl - 1000) / 100) : (short)(lbl / 10); }
inline short HtLabelIso(short lbl) { return lbl >= 1000 ? (short)((lbl - 1000) % 100) : (short)(lbl % 10); }

// The isotopologue of HITRAN's character in column 3: "1" to "9", "0" for 10,
// "A" to "Z" for 11 to 36; 0 for any other character.
inline short HtIsoOfChar(char c) {
  if (c >= '1' && c <= '9') return (short)(c - '0');
  if (c == '0') return 10;
  if (c >= 'A' && c <= 'Z') return (short)(11 + (c - 'A'));
  return 0;
}

// The 296 K strength of line i of HITRAN set s of the record sp.
inline double HtLineStrength(const SIMDEF *sp, short s, LONG i) {
  const float f = sp->FI_Sim_Itn[s][i];
  if (sp->HT_Itn296[s] == nullptr) return (double)f;
  const double d = sp->HT_Itn296[s][i];
  return (float)d == f ? d : (double)f;
}
inline double HtLineStrength(short s, LONG i) { return HtLineStrength(&Sim, s, i); }

// Sets the stored intensity of line i of set s (of a HITRAN set, its 296 K
// strength) to itn: the float every set has and, where the set keeps it, the
// exact strength.
inline void SimSetLineItn(SIMDEF *sp, short s, LONG i, double itn) {
  sp->FI_Sim_Itn[s][i] = (float)itn;
  if (sp->HT_Itn296[s] != nullptr) sp->HT_Itn296[s][i] = itn;
}
inline void SimSetLineItn(short s, LONG i, double itn) { SimSetLineItn(&Sim, s, i, itn); }
