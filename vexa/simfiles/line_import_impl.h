// What the kinds of the line-list import share: the open list, the line
// count, the sizing of the set's arrays, the read loop that stores accepted
// lines without gaps, band letters, the catalogs' intensity clamp and the
// reports. Used only by the import's own files.
#pragma once

#include <cstdio>

#include "platform/types.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_text.h"

// Debug area of the assignment reading and line-list import: while it is
// set, every kind writes one trace line per record with its parsed values.
#define DEBUG_AREA_IMPORT 123

// The list being imported into set `set`.
struct SimImportList {
  short set;
  const TCHAR *name;  // the path as the caller gave it, for messages
  FILE *fp;
  SimLineReader reader;
  LONG too_long;      // lines refused for their length
  LONG line_no;       // number (from 1) of the line SimImportReadLines read last
};

// The kinds; each returns what SimFIAscii2Binary returns.
BOOL SimImportHitran(SimImportList *list);
BOOL SimImportPickett(SimImportList *list);
BOOL SimImportKleiner(SimImportList *list);
BOOL SimImportFrqItn(SimImportList *list);
BOOL SimImport6QN(SimImportList *list);
BOOL SimImport8QN(SimImportList *list);
BOOL SimImportLinesDotDat(SimImportList *list);
BOOL SimImportNembo(SimImportList *list);

// Header flags of an imported set: its type text, the transition-moment
// switch and the F pair; amplitudes, derivatives, HITRAN coefficients,
// per-line widths, fit values and level energies off and their arrays freed,
// so that nothing reads an array of the old length (a kind that fills one
// switches it on again and sizes it).
void SimImportFlags(short set, const TCHAR *type, BOOL tdm, BOOL fm);

// Counts the lines from the reader's position to the end of the file. For
// none it shows "ASCII FILE [%s] CONTAINS NO LINES\n\nABORTING", empties the
// set and returns 0.
LONG SimImportCount(SimImportList *list);
// The Warning of an empty list, and the set emptied.
void SimImportNoLines(SimImportList *list);

// Sizes the seven arrays every kind fills (and the F pair with fm) to n
// lines, once each; FALSE when one cannot be sized.
BOOL SimImportResizeCommon(short set, LONG n, BOOL fm);
// Error texts of a failed sizing of the common arrays, without and with the F pair.
#define SIM_IMPORT_ALLOC_TEXT \
  L"SimFIAscii2Binary()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_AreaPeak_FAry/FI_BT_Lbl/FI_Jkk_Lbl\n\nCORE ALLOCATION ERROR"
#define SIM_IMPORT_ALLOC_TEXT_FM                                                                            \
  L"SimFIAscii2Binary()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_AreaPeak_FAry/FI_BT_Lbl/FI_Jkk_Lbl/" \
  L"FI_FM_Lbl\n\nCORE ALLOCATION ERROR"
// Shows the Error text of a failed sizing, empties the set; FALSE.
BOOL SimImportAllocFailed(short set, const TCHAR *text);

// Reads `count` lines from the reader's position and hands each, with the
// index of the next entry, to store, which returns TRUE when it stored the
// entry there; a line too long for the buffer is refused before (counted in
// list->too_long). list->line_no counts the lines read. Returns the number
// stored.
template <typename Store>
LONG SimImportReadLines(SimImportList *list, LONG count, Store store) {
  LONG stored = 0;
  SimTextLine line;
  for (LONG k = 0; k < count && list->reader.Next(&line); k++) {
    list->line_no++;
    if (line.too_long)
      list->too_long++;
    else if (store(line, stored))
      stored++;
  }
  return stored;
}

// Band letter of asymmetric-rotor quantum numbers J' Ka' Kc' J" Ka" Kc":
// 'A' Ka sum even and Kc sum odd, 'B' both odd, 'C' Ka odd and Kc even,
// 'D' both even.
char SimBandParity(const short *jkk);

// A catalog intensity as stored: below -1e20 (or not a number) 0, above
// 1e20 1e20.
float SimImportClampItn(double itn);

// TRUE when an intensity is not 0 but smaller in size than the smallest
// normal single-precision number (1.18e-38): the stored float would hold it
// with fewer digits, or as 0. Such lines are refused, not changed.
bool SimImportItnBelowFloat(double itn);

// The Info "REJECTED LINES=[%ld]" when any line was rejected, with the
// number of those that were too long for the line buffer.
void SimImportReportRejects(LONG rejected, LONG too_long);

// TRUE while the per-record trace lines are wanted.
bool SimImportTracing(void);
