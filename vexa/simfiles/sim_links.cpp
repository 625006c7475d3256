// Access to the quadrupole and fit record members used by the set functions.
// The quadrupole record is not part of the program yet: until it is, a set has
// no quadrupole assignments and the quadrupole calls change nothing.
#include "vexa/simfiles/sim_links.h"

#include "vexa/records/lsf.h"

LONG SimQuadAsnLns(short) { return 0; }
double *SimQuadAsnTList(short) { return nullptr; }
BOOL SimQuadAsnMod(short) { return FALSE; }
void SimQuadSetAsnMod(short, BOOL) {}
TCHAR *SimQuadAsnTFlnm(short) { return nullptr; }
void SimQuadFromHeader(short, const QORSIMDEF *) {}
void SimQuadToHeader(short, QORSIMDEF *) {}
void SimQuadTBCtr(short) {}
void SimQuadRefresh(void) {}

BOOL SimLsfVoigtDialogStat(short sim_set) { return Lsf.VoigtDialog_Stat[sim_set]; }
void SimLsfSetVoigtDialogStat(short sim_set, BOOL stat) { Lsf.VoigtDialog_Stat[sim_set] = stat; }
void SimLsfSetLinesSave(short sim_set, LONG lines) { Lsf.FI_Lines_Save[sim_set] = lines; }
BOOL SimLsfItnUnity(short sim_set) { return Lsf.ItnUnity_Stat[sim_set]; }
void SimLsfClearItnUnity(short sim_set) { Lsf.ItnUnity_Stat[sim_set] = FALSE; }
