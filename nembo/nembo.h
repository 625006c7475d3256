// The console program nembo: the Fulton-Gouterman exciton model of
// vexa/models run from a single-key menu or, with two arguments, as a batch
// run of an input file (as vexa starts it: "FG.in" "R").
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "vexa/models/fg_engine.h"

// Exit codes.
#define NEMBO_EXIT_OK 0
#define NEMBO_EXIT_FAILED 1    // the header, the matrix or the characterisation failed
#define NEMBO_EXIT_REFUSED 3   // batch run: the input file was refused
#define NEMBO_EXIT_OUTPUT 4    // batch run: the outputs could not be written

// Reads fg->Input_TFlnm line by line (lines beginning with "#", a blank or
// a line end are skipped): comment, base name (which names the outputs),
// moments, vibration count and that many slots, the flag line (version 2),
// the print sizes. Messages on the console. FALSE when refused, also when
// the file is no regular file (a FIFO, a device). A UTF-8 byte-order mark at
// its start is passed over.
BOOL NemboReadInput(FGCDEF *fg);

// The whole program after the common options: returns the exit code.
int NemboMain(int argc, char **argv, FILE *in);

// Copies text into an 8-bit member of n characters, cut to n - 1.
inline void NemboSetText(char *dst, size_t n, const std::string &src) {
  size_t k = std::min(src.size(), n - 1);
  std::memcpy(dst, src.data(), k);
  dst[k] = 0;
}

// Sets the base name and the names derived from it (line table, matrix file).
inline void NemboSetBase(FGCDEF *fg, const std::string &base) {
  NemboSetText(fg->Base_TFlnm, sizeof fg->Base_TFlnm, base);
  NemboSetText(fg->Txt_TFlnm, sizeof fg->Txt_TFlnm, base + ".txt");
  NemboSetText(fg->Mat_TFlnm, sizeof fg->Mat_TFlnm, base + ".fgm");
}
