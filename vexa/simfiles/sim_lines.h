// The line arrays of a simulation set: emptying a set, adding and deleting a
// line, sorting the lines by calculated frequency with every parallel array,
// and counting or clearing the assignments. Callers pass the set index (0 to
// 8) and, where asked, &Sim.
#pragma once

#include "platform/types.h"
#include "vexa/records/sim.h"

// Empties the set: frees its per-line arrays, sets its counts and the load
// flags to 0; settings, covariance, saved intensities, sort index, candidate
// list and fix sets stay. With msg_stat and a name other than "NoName" part 3
// of the status bar shows "[%s] SIM [%s] RESOURCES FREED". Always TRUE.
BOOL SimFIFreeVXS(short sim_set, SIMDEF *simpt, BOOL msg_stat);

// realloc_stat 1, add_stat 1: appends one line (band type 'N', everything 0,
// widths 0.1) to every present array, derivatives, level indices and HITRAN
// coefficients included; the caller sets its frequency and intensity.
// realloc_stat 1, add_stat 0: resizes every present array to FI_Lines.
// realloc_stat 0: deletes the line named by the selected candidate row (row 0
// or an empty set: nothing). FALSE after an allocation failure, which empties
// the set with an Error box.
BOOL SimFIAddDelLineVXS(BOOL realloc_stat, BOOL add_stat, short sim_set, SIMDEF *simpt, BOOL msg_stat);

// Sorts the lines by calculated frequency and applies the same order to every
// per-line array, to the line numbers of the quadrupole assignments and of the
// combination-difference fix sets. Equal frequencies keep the order the
// heapsort of DIndexx gives them; FI_SortIdx holds the index table. Only lines
// that change place are moved. The set's work tables and the heapsort tables
// of its last two sorts that met equal frequencies are kept for its next sort,
// which takes a kept table without sorting when the frequencies compare as its
// keys did (the heapsort would give that table again). TRUE; FALSE after an
// Error box when the index table or the work tables cannot be made (the set is
// then unsorted).
BOOL SimFISort(short sim_set, SIMDEF *simpt);

// clrall_stat 0: counts the assigned lines into FI_AsnLns and their rms calc -
// obs into FI_OmC and marks the assignments modified. clrall_stat 1: clears
// every assignment of the set (asking first, see the questions) and undoes and
// drops its fix sets. FALSE only when the user refuses to overwrite modified
// assignments. Refreshes the simulation control dialog.
BOOL SimFIAsnCalc(short sim_set, BOOL clrall_stat, BOOL prompt_stat);

// Derivatives stored per line: FI_Dvs_No of both states, or twice that of
// state 0 for a one-state set.
LONG SimFIDvsNo(short sim_set, const SIMDEF *simpt);

// The intensities a fit takes as unity scalars (FI_Sim_ItnSave, the "NRM"
// box of the Voigt fit dialog), saved as the set holds them: HtLineStrength,
// so a HITRAN set's exact strengths, not their floats. A line without a
// saved intensity (added since the save) holds NaN there.
//
// Saves every line's intensity, sized for the set's lines. FALSE when the
// array cannot be made (nothing changed then).
BOOL SimItnSaveAll(short sim_set, SIMDEF *simpt);
// Sizes the saved intensities for the set's lines, keeping those saved; the
// lines beyond them have none. FALSE when the array cannot be made.
BOOL SimItnSaveResize(short sim_set, SIMDEF *simpt);
// The saved intensity of line i; 0 when it has none.
double SimItnSaved(short sim_set, const SIMDEF *simpt, LONG i);
// Gives every line whose intensity differs from its saved one that saved
// intensity back through SimSetLineItn (the float and the exact strength);
// lines that kept theirs and lines without a saved one are left alone. The
// number of lines restored.
LONG SimItnRestore(short sim_set, SIMDEF *simpt);
