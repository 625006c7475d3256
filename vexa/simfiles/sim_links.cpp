// Access to the quadrupole and fit record members used by the set functions.
// The quadrupole record and these members of the fit record are not part of
// the program yet: until they are, a set has no quadrupole assignments and no
// fit switches, and these calls change nothing.
#include "vexa/simfiles/sim_links.h"

LONG SimQuadAsnLns(short) { return 0; }
double *SimQuadAsnTList(short) { return nullptr; }
BOOL SimQuadAsnMod(short) { return FALSE; }
void SimQuadSetAsnMod(short, BOOL) {}
TCHAR *SimQuadAsnTFlnm(short) { return nullptr; }
void SimQuadFromHeader(short, const QORSIMDEF *) {}
void SimQuadToHeader(short, QORSIMDEF *) {}
void SimQuadTBCtr(short) {}
void SimQuadRefresh(void) {}

BOOL SimLsfVoigtDialogStat(short) { return FALSE; }
void SimLsfSetVoigtDialogStat(short, BOOL) {}
void SimLsfSetLinesSave(short, LONG) {}
BOOL SimLsfItnUnity(short) { return FALSE; }
void SimLsfClearItnUnity(short) {}
