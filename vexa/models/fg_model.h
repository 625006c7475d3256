// The exciton model inside vexa: the input file "FG.in" (writer and reader),
// the in-process run, reading the FG matrix file that a run of nembo leaves,
// and turning the spectrum in memory into a simulation set. All work on the
// global record Fg.
#pragma once

#include "platform/types.h"
#include "vexa/records/fg.h"

// Writes the edited values of *fgpt to out_flnm (version VersionOut_TStr,
// always five slots); the file is replaced only when completely written. A
// comment that would not read back (empty, or beginning with "#") is written
// so that it does. FALSE after a Warning when the file cannot be written.
BOOL FgWriteInputPrm(FGDEF *fgpt, const TCHAR *out_flnm);

// Reads Input_TFlnm (major versions 1 and 2) into the working members, then
// copies the five slots into the edited ones. Texts longer than their
// members and negative basis sizes are refused. FALSE on a missing file, a
// refused version, a missing value or a wrong parameter count (the members
// read before keep their new values; the edited ones are not updated).
BOOL FgReadInputPrm(FGDEF *fgpt);

// Reads the matrix file named by the full path Fg.Mat_Path, restores the
// parameters, eigenvalues and eigenvectors and characterises them. FALSE
// (Mat_Stat 0) after its message.
BOOL FgReadMatrix(void);

// The in-process run: edited slots into the working ones (compacted), the
// listing (while Err_Stat[0] is 1), the Hamiltonian, its diagonalisation,
// the matrix file base name + ".fgm" and the characterisation. FALSE after
// the message of the step that failed.
BOOL FgRunCalc(void);

// Makes simulation set `set` the absorption or emission spectrum in memory
// (by the set's selections AESel_Stat, SmpSel_Stat, PmpSel_Stat), sorts and
// writes it as the set's simulation file and shows it. TRUE when converted.
BOOL FgSimUpdate(short set);
