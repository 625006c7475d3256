// The vexa side of a back-end run: picking the result of "qor" (or, after
// conversion, of "kaltor") up from "QOR.VXS", giving the result files the
// name of a simulation set, and the whole road in one call for the dialogs
// that move constants of a loaded set. The back ends are separate programs
// that meet vexa only through files in the working folder.
#pragma once

#include "platform/types.h"
#include "vexa/records/qor.h"

// Reads (read_stat TRUE) or rewrites (FALSE) the back-end path file; installed
// by the shell at start-up (null: the path is used as it stands).
extern BOOL (*RotorExeResourceFile)(BOOL read_stat);

// Deletes the results of an earlier run ("QOR.VXS", "QOR.log", the log of a
// failed run "QOR.log.failed", "QOR.asc", "QOR.e" and the older set; in
// Stark mode also the Stark program's outputs
// "KALTOR.a", "KALTORd.a", "KALTOR.log", "KALTOR.d" in either spelling)
// so that a pick-up before the new run has finished finds nothing rather
// than old data. Missing files are no error.
void QorDeleteResultFiles(BOOL stark_stat);

// Picks a finished run up: deletes the run's input file ("KALTOR.in" in Stark
// mode, else "QOR.in") and reads the result header of "QOR.VXS". With run
// status 0 and a sound header the calc/fit constants, their deviations and the
// run counts go into the record, Sim_TFlnm becomes "SIM_READ" and the result
// is TRUE. Otherwise (no file, a short header, a constant count beyond the
// record's slots, a fit state outside 0-4, a non-zero run status) the
// constants stay as they were, Sim_TFlnm becomes "NO_SIM", "QOR FAILED\n\nOPEN
// LOG FILE?" offers the log the run left (qor: "QOR.log.failed", else
// "QOR.log"; in Stark mode "KALTOR.log") or a Warning says that it left none,
// and the result is FALSE.
BOOL QorFinish(QORDEF *rotor);

// Gives the run's result files the set's base name Sim.Dsp_TFlnm[set]:
// "QOR.log", "QOR.asc", "QOR.VXS" and "QOR.e" (as ".erg"), or without
// "QOR.VXS" the older set "QOR.q" .. "QOR.e". Each file present replaces its
// target in one rename; a target whose source is missing stays. A set name
// with a folder part is refused. FALSE with "FAILED TO FIND SIMULATION FILE
// [%s]\n\nABORTING" when no result exists.
BOOL QorRenameFiles(short set);

// Re-runs the back end for a loaded set whose constants were moved: saves
// modified assignments, asks least squares or prediction (lsf_stat TRUE),
// writes the run file from the set's constants, starts the program, asks
// "WAIT FOR CALC TO FINISH\n\nUPDATE [%s] SIM [%s]?" and reloads the set. In
// Stark mode the run file is "KALTOR.in" in the Stark layout and the Stark
// outputs are converted before the pick-up. TRUE when the user aborted at the
// first question, declined the update or the set was reloaded; FALSE when the
// program is missing or does not start, or a write, pick-up, rename or reload
// failed.
BOOL QorRunTrackBarCalculation(short set, BOOL lsf_stat);
