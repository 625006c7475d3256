// The print command, the raw print job and the buffered byte output of the
// strip chart.
//
// Unlike a bare transcription of the procedure, every step that can fail is
// checked: a raw job that does not start or end, blocks the spooler did not
// take, a chart that stopped, or a page the printer did not take are
// reported and never followed by "PRINTING COMPLETE".
#include "vexa/shell/printing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cwchar>
#include <string>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/print.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/records/debug.h"
#include "vexa/records/win.h"
#include "vexa/resources/print_ids.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/strip_chart.h"

int prt_port = -1;
short PrtFl_Stat = 0;

namespace {

// The print dialog's record, kept for the program so that the next dialog
// offers the previous choice.
PRINTDLG PrtDlg;
// The raw job: the printer, the byte buffer, and the bytes the spooler did
// not take during the job.
HANDLE phPrinter = nullptr;
BYTE byte_ary[PRT_BYTE_BLOCK];
int byte_cnt = 0;
long long bytes_dropped = 0;
// The capture file.
int prt_fd = -1;

void Trace113(const TCHAR *text) {
  if (Debug.Local == 113) DebugWrite(text);
}

// The queue of a device name: its blanks become "_".
std::wstring QueueName(const TCHAR *device_name) {
  std::wstring q = device_name ? device_name : L"";
  for (TCHAR &c : q)
    if (c == L' ') c = L'_';
  return q;
}

void Flush() {
  DWORD written = 0;
  BOOL ok = WritePrinter(phPrinter, byte_ary, (DWORD)byte_cnt, &written);
  if (!ok && written != (DWORD)byte_cnt) PrintError();
  if (written < (DWORD)byte_cnt) bytes_dropped += byte_cnt - written;
  byte_cnt = 0;
}

// The strip chart on the impact printer: dialog 113, the optional retract,
// the chart job.
void PrintStripChart(HWND hwnd, TCHAR *device) {
  if (Win.Act_ChnNo == 9) {
    ShellMessage(L"Warning", L"NO DATA CHNS SELECTED TO PRINT\n\nDSP DATA FIRST\n\nABORTING");
    return;
  }
  if (DialogBox(Win.HInstance, MAKEINTRESOURCE(IDD_SCROLL_PRINT), hwnd, PrntScrollProc) != IDC_PRT_PRINT) return;
  if (ShellMessage(L"Question", L"RETRACT PAPER?") == IDYES)
    for (int i = 0; i < 3; i++) PrntCmd(hwnd, device, -1);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  bytes_dropped = 0;
  BOOL ok = PrntCmd(hwnd, device, 0);
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  if (ok)
    ShellMessage(L"Info", L"PRINTING COMPLETE");
  else if (bytes_dropped > 0)
    ShellMessage(L"Warning", L"PRINTING INCOMPLETE\n\n[%lld] BYTES WERE NOT TAKEN BY THE PRINTER [%ls]",
                 bytes_dropped, device);
  WindowUpdate(L"WIN_19P", hwnd, TRUE);
}

// One page "Vexa PLOT" drawn by the main-plot painter on the printer.
void PrintPage(HWND hwnd, HDC dc, const TCHAR *device) {
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = L"Vexa PLOT";
  BOOL ok = dc != nullptr && ShellLink.PaintParentWindowPaper != nullptr;
  int doc = ok ? StartDoc(dc, &di) : -1;
  ok = doc > 0 && StartPage(dc) > 0;
  if (ok) {
    ShellLink.PaintParentWindowPaper(3, hwnd, Win.ToolBar_Hwnd, dc);
    ok = EndPage(dc) > 0;
  }
  if (doc > 0) {
    if (ok)
      ok = EndDoc(dc) > 0;
    else
      AbortDoc(dc);
  }
  if (!ok)
    ShellMessage(L"Warning", L"PRINT OF MAIN PLOT FAILED\n\nPRINTER [%ls] DID NOT TAKE THE PAGE\n\nNOTHING PRINTED",
                 device);
}

}  // namespace

BOOL PrntIsStripPrinter(const TCHAR *device_name) {
  std::wstring name = device_name ? device_name : L"";
  for (TCHAR &c : name)
    if (c == L'_') c = L' ';
  return name == PRT_STRIP_DEVICE;
}

void PrintError(void) {
  TCHAR text[300];
  PlatformErrorText(GetLastError(), text, 300);
  MessageBox(nullptr, text, L"GetLastError", MB_OK | MB_ICONINFORMATION);
}

int biosprint(int cmd, short byte, int port) {
  BYTE b = (BYTE)(byte & 0xFF);
  if (port == -1) {
    byte_ary[byte_cnt++] = b;
    if (cmd != 0 || byte_cnt >= PRT_BYTE_BLOCK) Flush();
    return 1;
  }
  switch (PrtFl_Stat) {
    case 0:
      PrtFl_Stat = 1;
      prt_fd = _wopen(L"EPSONPRT.TXT", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
      if (prt_fd < 0) {
        PrtFl_Stat = 0;
        return 0;
      }
      break;
    case 1:
      if (prt_fd < 0 || write(prt_fd, &b, 1) != 1) bytes_dropped++;
      break;
    default:
      // The captured print stream is on the disk once it is closed.
      if (prt_fd >= 0 && PlatformSyncWritten(prt_fd)) PlatformSyncFolderOf(L"EPSONPRT.TXT");
      if (prt_fd >= 0) close(prt_fd);
      prt_fd = -1;
      PrtFl_Stat = 0;
      break;
  }
  return 1;
}

BOOL PrntCmd(HWND hwnd, LPTSTR DevName, int cmd) {
  std::wstring queue = QueueName(DevName);
  PRINTER_DEFAULTS defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinter(queue.data(), &phPrinter, &defaults)) {
    phPrinter = nullptr;
    ShellMessage(L"Warning", L"PrntCmd()/OpenPrinter()\n\nRETURNED FALSE\n\nABORTING");
    return FALSE;
  }
  TCHAR doc_name[] = L"SCROLLED PRINT";
  DOC_INFO_1 info = {doc_name, nullptr, nullptr};
  BOOL ok = StartDocPrinter(phPrinter, 1, (BYTE *)&info) != 0;
  if (!ok) {
    ShellMessage(L"Warning", L"PrntCmd()/StartDocPrinter()\n\nRETURNED FALSE\n\nABORTING");
  } else {
    long long dropped_before = bytes_dropped;
    byte_cnt = 0;
    if (cmd == 0) {
      ok = PrntData(hwnd);
    } else {
      biosprint(0, 0x1B, prt_port);
      biosprint(0, cmd == 1 ? 0x4A : 0x6A, prt_port);
      biosprint(0, 0x64, prt_port);
      biosprint(1, 0x0D, prt_port);
    }
    // Bytes of a chart that stopped half way are not sent.
    byte_cnt = 0;
    if (bytes_dropped != dropped_before) ok = FALSE;
    if (!EndDocPrinter(phPrinter)) {
      ShellMessage(L"Warning", L"PrntCmd()/EndDocPrinter()\n\nRETURNED FALSE\n\nABORTING");
      ok = FALSE;
    }
  }
  if (!ClosePrinter(phPrinter)) {
    ShellMessage(L"Warning", L"PrntCmd()/ClosePrinter()\n\nRETURNED FALSE\n\nABORTING");
    ok = FALSE;
  }
  phPrinter = nullptr;
  return ok;
}

void PrintMainPlot(HWND hwnd) {
  Trace113(L"BEGIN PRINT\n");
  PrtDlg.lStructSize = sizeof PrtDlg;
  PrtDlg.hwndOwner = hwnd;
  PrtDlg.Flags = PD_RETURNDC;
  Trace113(L"BEGIN PRINT(2)\n");
  if (!PrintDlg(&PrtDlg)) return;
  Trace113(L"BEGIN PRINT(3)\n");
  DEVMODE *mode = (DEVMODE *)GlobalLock(PrtDlg.hDevMode);
  TCHAR device[CCHDEVICENAME] = L"";
  if (mode) wcsncpy(device, mode->dmDeviceName, CCHDEVICENAME - 1);
  if (PrntIsStripPrinter(device))
    PrintStripChart(hwnd, device);
  else
    PrintPage(hwnd, PrtDlg.hDC, device);
  GlobalUnlock(PrtDlg.hDevMode);
  if (PrtDlg.hDC) DeleteDC(PrtDlg.hDC);
  PrtDlg.hDC = nullptr;
}
