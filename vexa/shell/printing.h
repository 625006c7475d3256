// Printing: the print command (92) that prints the main plot on any printer
// or into a PDF file, or a strip chart on the impact printer, and the raw
// printer output every byte of a strip chart goes through.
//
// The impact printer is the one whose device name reads "Epson FX-870".
// Printer queues of the system hold no blanks, so the queue is named
// "Epson_FX-870": a "_" in a device name is read as a blank, and a raw job for
// a device name goes to the queue whose name has "_" for each blank.
#pragma once

#include "platform/types.h"

#define PRT_STRIP_DEVICE L"Epson FX-870"
// Bytes collected before each write to the spooler.
#define PRT_BYTE_BLOCK 1000

// The print command: the print dialog, then the strip chart (dialog 113) on
// the impact printer or one page "Vexa PLOT" drawn by the main-plot painter
// on any other printer. A failure is reported and never followed by
// "PRINTING COMPLETE".
void PrintMainPlot(HWND hwnd);

// One raw job "SCROLLED PRINT" on the printer DevName: cmd 0 the strip chart,
// 1 paper advance (100/216 inch), any other paper retract (100/216 inch).
// FALSE, after its message, when the printer cannot be opened, the job does
// not start or end, the chart fails or bytes were not taken by the spooler.
BOOL PrntCmd(HWND hwnd, LPTSTR DevName, int cmd);

// Appends the low 8 bits of `byte` to the output; cmd non-zero flushes after
// it. port -1 (prt_port's value) collects bytes into blocks of 1,000 for the
// open raw job; any other port writes to the capture file "EPSONPRT.TXT" in
// the current folder, steered by PrtFl_Stat (0: this call opens the file, 1:
// writes the byte, 2: this call closes it). 0 only when the capture file
// cannot be created, else 1.
int biosprint(int cmd, short byte, int port);

// The system's text of the last error in a box captioned "GetLastError".
void PrintError(void);

// TRUE when a device name is the impact printer's ("_" read as a blank).
BOOL PrntIsStripPrinter(const TCHAR *device_name);

// Output selector of biosprint: -1, the spooler (nothing in the program
// changes it; tests choose the capture file with another value).
extern int prt_port;
// State of the capture file (see biosprint).
extern short PrtFl_Stat;
