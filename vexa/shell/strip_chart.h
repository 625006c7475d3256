// Strip charts on the 8-pin impact printer (ESC/P): the displayed channels
// printed down a continuous paper strip, one dot row per averaged data
// point, each channel a trace whose position across the 8-inch width is its
// scaled value, with a header, rulers, marker frequencies and the labels of
// the simulation lines of sets A and B. Every byte goes through biosprint.
#pragma once

#include "platform/types.h"

// Dialog 113 "SCROLL PRINTER (EPSON IMPACT ONLY)": range, averaging, dot
// density and comment in Prt. Ends with 1616 (PRINT), IDOK or IDCANCEL; PRINT
// and OK refuse a range whose end is not after its start or an average
// below 1.
INT_PTR PrntScrollProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// The whole chart of Prt's range, inside the raw job of PrntCmd. FALSE after
// its message when no channel file opens, the work array cannot be made or
// the capture file cannot be created.
BOOL PrntData(HWND hwnd);

// stat 0: the header, f_pt holding the first band's reduced values; 1: the
// trailer. FALSE only when the capture file cannot be created.
BOOL EpsonSetup(int stat, float *f_pt);

// One band of No_Pins dot rows: channel k's rows at f_pt[k x No_Pins + row],
// with each channel's digital flag, offset and multiplier. fl_row -1 first
// band, 0 later bands, 1 the closing band (only what the previous band left).
void PrntDataEpson(float *f_pt, int no_chns, BOOL *dig_stat, double *offset, double *mult, short fl_row);

// A label at the dot row of raw position `peak` in the band starting at raw
// position file_pos: lbl null gives the marker's frequency, else the text of
// a simulation line, set after the earlier labels of its row.
void PrntPeakLbl(LONG peak, LONG file_pos, const TCHAR *lbl);

// Labels of the database lines of simulation sets A and B (when displayed)
// that fall into the band starting at raw position file_cnt.
void SimPrint(LONG file_cnt);

// Dots across the print width for a density word: 1,920 "QUADRUPLE",
// 960 "DOUBLE", 480 otherwise.
int PrntColumns(const TCHAR *density);
