// Printing: the print dialog, printer device contexts and raw printer jobs.
//
// The print dialog returns the chosen printer's name in a device-mode block
// (GlobalLock gives its DEVMODE) and, with PD_RETURNDC, a device context on
// Qt's printer: drawing between StartDoc/StartPage and EndPage/EndDoc prints
// pages, to the printer or, when its name is the PDF pseudo printer or
// DOCINFO.lpszOutput names a file, to a PDF file. Raw jobs (OpenPrinter ..
// ClosePrinter) send bytes unchanged to a CUPS queue as one job of type "raw".
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/window.h"

// Memory blocks handed out by the print dialog.
typedef struct PlatformGlobal *HGLOBAL;
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block); // nullptr on success

#define CCHDEVICENAME 32
struct DEVMODE {
  TCHAR dmDeviceName[CCHDEVICENAME]; // printer name (cut to 31 characters)
  WORD dmSize;
  DWORD dmFields;
  short dmOrientation;
  short dmCopies;
};
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// Name of the pseudo printer that writes PDF files.
#define PLATFORM_PDF_PRINTER L"PDF"

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;  // in: previous choice (may be null); out: the choice
  HGLOBAL hDevNames; // kept for the familiar record; this layer leaves it null
  HDC hDC;           // out with PD_RETURNDC
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
};
typedef PRINTDLG *LPPRINTDLG;
// TRUE when the user chose a printer and OK; FALSE on cancel.
BOOL PrintDlg(LPPRINTDLG pd);

struct DOCINFO {
  int cbSize;
  LPCTSTR lpszDocName;
  LPCTSTR lpszOutput; // a file name: write the document there as PDF
  LPCTSTR lpszDatatype;
  DWORD fwType;
};
// Results > 0 on success (StartDoc returns a job number), <= 0 on failure.
int StartDoc(HDC dc, const DOCINFO *info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
// A printer device context on the named printer (PLATFORM_PDF_PRINTER: a PDF
// file named at StartDoc). Deleted with DeleteDC.
HDC PlatformCreatePrinterDC(LPCTSTR printer_name);

// Raw printer jobs through CUPS.
#define PRINTER_ACCESS_USE 0x00000008u
struct PRINTER_DEFAULTS {
  LPTSTR pDatatype;
  DEVMODE *pDevMode;
  DWORD DesiredAccess;
};
struct DOC_INFO_1 {
  LPTSTR pDocName;
  LPTSTR pOutputFile;
  LPTSTR pDatatype;
};
// FALSE (ERROR_INVALID_PRINTER_NAME) when CUPS has no such queue.
BOOL OpenPrinter(LPTSTR name, HANDLE *printer, PRINTER_DEFAULTS *defaults);
// Starts a raw job (level must be 1); returns the job id or 0 on failure
// (ERROR_WRITE_FAULT when the spooler refused it).
DWORD StartDocPrinter(HANDLE printer, DWORD level, BYTE *doc_info);
BOOL StartPagePrinter(HANDLE printer);
// Sends `count` bytes of the job; *written gets how many were taken. FALSE
// with ERROR_WRITE_FAULT when the spooler did not take them.
BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD count, DWORD *written);
BOOL EndPagePrinter(HANDLE printer);
BOOL EndDocPrinter(HANDLE printer);
BOOL ClosePrinter(HANDLE printer);

// Hook through which tests answer the print dialog: called on the GUI thread
// instead of showing it. It returns FALSE for a cancel, or TRUE with the
// printer name in `printer` (at most `size` characters; PLATFORM_PDF_PRINTER
// and a PDF file name in `pdf_file` for the PDF printer).
typedef BOOL (*PlatformPrintDialogHook)(TCHAR *printer, TCHAR *pdf_file, int size);
PlatformPrintDialogHook PlatformSetPrintDialogHook(PlatformPrintDialogHook hook);
// Hook through which tests receive raw jobs instead of CUPS: `printer` the
// queue name, then the job's bytes once it ends. Null restores CUPS.
typedef void (*PlatformRawJobHook)(LPCTSTR printer, LPCTSTR document, const BYTE *bytes, size_t count);
PlatformRawJobHook PlatformSetRawJobHook(PlatformRawJobHook hook);
// While jobs are captured, a spooler that stops taking bytes: with `bytes`
// 0 no job starts (StartDocPrinter fails), with n > 0 a WritePrinter that
// would take a job beyond n bytes fails and takes nothing; -1 (the default)
// refuses nothing. Failures set ERROR_WRITE_FAULT.
void PlatformSetRawJobRefusal(long long bytes);
