// The members of the quadrupole record and the fit record that the set
// functions read and write, reached through one small unit so that the rest of
// this folder does not depend on the layout of those records.
#pragma once

#include "platform/types.h"
#include "vexa/records/qorsim.h"

// Quadrupole assignments of a set: rows of five doubles (observed frequency,
// upper F, lower F, simulation line index, uncertainty); 0 rows when none.
LONG SimQuadAsnLns(short sim_set);
double *SimQuadAsnTList(short sim_set);
BOOL SimQuadAsnMod(short sim_set);
void SimQuadSetAsnMod(short sim_set, BOOL stat);
// The set's quadrupole assignment file name (nullptr when there is no record).
TCHAR *SimQuadAsnTFlnm(short sim_set);
// Takes the header's quadrupole file name (when not empty), spin and coupling
// constants into the quadrupole record, or puts the record's into the header.
void SimQuadFromHeader(short sim_set, const QORSIMDEF *hdr);
void SimQuadToHeader(short sim_set, QORSIMDEF *hdr);
// Marks the quadrupole trackbars of the set for re-centring; refreshes the
// quadrupole dialog when it exists.
void SimQuadTBCtr(short sim_set);
void SimQuadRefresh(void);

// Fit record: Voigt fit dialog of the set wanted, the saved per-line count and
// the unity-intensity switch.
BOOL SimLsfVoigtDialogStat(short sim_set);
void SimLsfSetVoigtDialogStat(short sim_set, BOOL stat);
void SimLsfSetLinesSave(short sim_set, LONG lines);
BOOL SimLsfItnUnity(short sim_set);
void SimLsfClearItnUnity(short sim_set);
