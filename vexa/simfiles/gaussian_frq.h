// A harmonic frequency calculation of the GAUSSIAN quantum-chemistry program
// reduced to a five-column text table, so that its vibrational frequencies
// and infrared intensities can be imported as a line list (kind
// "ASCII_FRQITN", which takes the first two columns).
#pragma once

#include <string>

#include "platform/types.h"

// Reads the output file ascii_flnm (the picked file's path) and writes, per
// normal mode in file order, "%10.4lf %10.4lf %10.4lf %10.4lf %10.4lf\n":
// frequency (cm-1), infrared intensity, force constant, reduced mass, and the
// length of the mode's Cartesian displacement vector over all atom rows. The
// table is written beside the input file (SimGaussianTableName) through a
// temporary file, replacing an older table only when it is complete; the
// current folder is not used. TRUE when written (also when the 500-atom limit
// stopped the reading early, with a Warning); FALSE with a Warning when a
// file cannot be opened or created, the section label "Harmonic" is missing
// or a frequency block does not read.
BOOL SimGaussianFrqExtract(const TCHAR *ascii_flnm);

// The table SimGaussianFrqExtract writes for ascii_flnm: "_Gaussian.txt" in
// the folder of that file.
std::wstring SimGaussianTableName(const TCHAR *ascii_flnm);
