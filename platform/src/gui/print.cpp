// Printing: the print dialog, printer device contexts on Qt's printer (a
// printer or a PDF file), and raw jobs sent unchanged to a CUPS queue.
#include "gui.h"

#include "../core/kernel.h"
#include "platform/file.h"
#include "platform/print.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cups/cups.h>
#include <vector>

// Implements Win32-style printing on Qt and CUPS. A printer device context owns a PrinterJob, and
// the job's QPrinter is the context's paint device. StartDoc switches to PDF output when it is
// given a file, StartPage calls newPage from the second page on, and EndDoc or AbortDoc end the
// painter. PrintDlg runs a Qt print dialog, or a hook installed with PlatformSetPrintDialogHook,
// and returns a DEVMODE block naming the chosen printer, plus a device context when asked. Raw
// printer handles either stream bytes into a CUPS raw job, or, while a raw job hook is set,
// collect them in memory and give them to the hook at EndDocPrinter.
struct PlatformGlobal {
  // The bytes GlobalLock hands out; MakeDevMode sizes this to exactly one DEVMODE.
  std::vector<BYTE> data;
};

// Owned by one printer device context and deleted by DeletePrinterDc just after that context.
struct PrinterJob {
  // Starts in high resolution; PlatformCreatePrinterDC then fixes the resolution at 300 dpi.
  QPrinter printer{QPrinter::HighResolution};
  std::wstring name;
  std::wstring pdf_file; // chosen in the print dialog for the PDF printer
  // Set by StartDoc and cleared by EndDoc or AbortDoc; StartPage, EndPage and EndDoc return -1
  // while it is false.
  bool in_doc = false;
  // Counts the StartPage calls of the current document, so newPage is asked only when this is
  // already above zero: the first page is the one the painter began on.
  int pages = 0;
};

namespace {

PlatformPrintDialogHook g_print_hook = nullptr;
PlatformRawJobHook g_raw_hook = nullptr;
// -1 sets no limit; 0 makes StartDocPrinter fail in capture mode; a positive value is the most
// bytes one captured job may hold.
long long g_raw_refusal = -1;

// A raw printer handle registered with the kernel as OBJ_OTHER, so that CloseHandle releases it
// and AsRaw can find it again.
struct RawPrinter : PlatformObject {
  RawPrinter() { kind = OBJ_OTHER; }
  std::wstring name;
  std::wstring document;
  // The CUPS job id, or 1 for a job captured in memory.
  int job = 0;
  bool in_doc = false;
  // Bytes of the current captured job, cleared at each StartDocPrinter.
  std::vector<BYTE> captured;
  bool capture = false;
};

// Checks under the kernel mutex that the handle is a live registered object of kind OBJ_OTHER; the
// dynamic_cast then turns other OBJ_OTHER objects into null.
RawPrinter *AsRaw(HANDLE h) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  if (!KernelIsObject(h) || h->kind != OBJ_OTHER) return nullptr;
  return dynamic_cast<RawPrinter *>(h);
}

// Builds a DEVMODE that holds only the device name, portrait orientation and one copy; the caller
// frees it with GlobalFree.
HGLOBAL MakeDevMode(const std::wstring &name) {
  PlatformGlobal *g = new PlatformGlobal;
  g->data.resize(sizeof(DEVMODE));
  DEVMODE *dm = (DEVMODE *)g->data.data();
  *dm = DEVMODE{};
  // A name longer than the field keeps its first CCHDEVICENAME - 1 characters, so the terminator
  // written next always fits.
  size_t n = std::min<size_t>(name.size(), CCHDEVICENAME - 1);
  wmemcpy(dm->dmDeviceName, name.c_str(), n);
  dm->dmDeviceName[n] = 0;
  dm->dmSize = sizeof(DEVMODE);
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmCopies = 1;
  return g;
}

bool IsPdf(const std::wstring &name) { return name == PLATFORM_PDF_PRINTER; }

std::string Utf8(LPCTSTR t) { return PlatformToUtf8(t ? t : L""); }

} // namespace

// Returns the block's bytes directly; no lock count is kept, so GlobalUnlock only reports whether
// the block is non-null.
LPVOID GlobalLock(HGLOBAL block) { return block ? block->data.data() : nullptr; }
BOOL GlobalUnlock(HGLOBAL block) { return block ? TRUE : FALSE; }
// Returns null in every case, including for a null block.
HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}

// The name is copied into a std::wstring before the hop to the GUI thread, which also turns a null
// name into an empty one.
HDC PlatformCreatePrinterDC(LPCTSTR printer_name) {
  std::wstring name = printer_name ? printer_name : L"";
  return OnGui<HDC>([&]() -> HDC {
    PrinterJob *job = new PrinterJob;
    job->name = name;
    job->printer.setResolution(300);
    // The PDF printer only gets PDF format here; its output file is set later, in StartDoc.
    if (IsPdf(name)) job->printer.setOutputFormat(QPrinter::PdfFormat);
    else job->printer.setPrinterName(ToQString(name));
    PlatformDc *dc = new PlatformDc;
    dc->kind = PlatformDc::PRINTER;
    dc->job = job;
    dc->device = &job->printer;
    dc->pen = (HPEN)GetStockObject(BLACK_PEN);
    dc->brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    dc->font = (HFONT)GetStockObject(SYSTEM_FONT);
    return dc;
  });
}

// The painter draws on job->printer, so it is ended before the job is deleted, and the job pointer
// is read before the context holding it is freed.
void DeletePrinterDc(HDC dc) {
  RunOnGui([&] {
    PrinterJob *job = dc->job;
    if (dc->painter) {
      dc->painter->end();
      delete dc->painter;
      dc->painter = nullptr;
    }
    dc->device = nullptr;
    delete dc;
    delete job;
  });
}

// The page rectangle is the printable area and the paper rectangle is the whole sheet, both in
// device pixels. At 300 dpi, a printable area starting a quarter inch from the paper's edge gives
// PHYSICALOFFSETX 75. Any other index returns 0.
int PrinterDeviceCaps(HDC dc, int index) {
  QPrinter &p = dc->job->printer;
  QRectF paper = p.paperRect(QPrinter::DevicePixel);
  QRectF page = p.pageRect(QPrinter::DevicePixel);
  switch (index) {
  case HORZRES: return (int)page.width();
  case VERTRES: return (int)page.height();
  case HORZSIZE: return (int)p.pageRect(QPrinter::Millimeter).width();
  case VERTSIZE: return (int)p.pageRect(QPrinter::Millimeter).height();
  case LOGPIXELSX:
  case LOGPIXELSY: return p.resolution();
  case PHYSICALWIDTH: return (int)paper.width();
  case PHYSICALHEIGHT: return (int)paper.height();
  case PHYSICALOFFSETX: return (int)(page.left() - paper.left());
  case PHYSICALOFFSETY: return (int)(page.top() - paper.top());
  case BITSPIXEL: return 24;
  default: return 0;
  }
}

BOOL PrintDlg(LPPRINTDLG pd) {
  if (!pd) return FALSE;
  return OnGui<BOOL>([&]() -> BOOL {
    std::wstring name, pdf;
    if (g_print_hook) {
      TCHAR printer[256] = {0}, file[1024] = {0};
      // The hook fills the printer name and the file name; returning false counts as a cancelled
      // dialog.
      if (!g_print_hook(printer, file, 256)) return FALSE;
      name = printer;
      pdf = file;
    } else {
      QPrinter printer;
      // Preselects the printer named in the DEVMODE the caller passed in.
      if (pd->hDevMode) printer.setPrinterName(ToQString(((DEVMODE *)GlobalLock(pd->hDevMode))->dmDeviceName));
      // The dialog is parented to the owner's top-level Qt window when the owner has a frame.
      QPrintDialog dialog(&printer, Win(pd->hwndOwner) && Win(pd->hwndOwner)->frame ? Win(pd->hwndOwner)->frame->window() : nullptr);
      int r;
      {
        ForeignLoop foreign;
        r = dialog.exec();
      }
      if (r != QDialog::Accepted) return FALSE;
      // A choice of PDF output maps to the PLATFORM_PDF_PRINTER name plus the file chosen in the
      // dialog.
      if (printer.outputFormat() == QPrinter::PdfFormat) {
        name = PLATFORM_PDF_PRINTER;
        pdf = FromQString(printer.outputFileName());
      } else {
        name = FromQString(printer.printerName());
      }
    }
    // The old block is freed and replaced, so the caller always gets a fresh DEVMODE naming the
    // choice just made.
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    pd->hDevMode = MakeDevMode(name);
    pd->hDC = nullptr;
    if (pd->Flags & PD_RETURNDC) {
      pd->hDC = PlatformCreatePrinterDC(name.c_str());
      // The file is stored on the job so that StartDoc writes the PDF there when DOCINFO names no
      // output.
      if (pd->hDC) pd->hDC->job->pdf_file = pdf;
    }
    return TRUE;
  });
}

int StartDoc(HDC dc, const DOCINFO *info) {
  if (!dc || dc->kind != PlatformDc::PRINTER) return -1;
  return OnGui<int>([&]() -> int {
    PrinterJob *job = dc->job;
    // An output named in DOCINFO wins over the file chosen in the dialog; any non-empty output
    // turns even a real printer into PDF file output.
    std::wstring out = info && info->lpszOutput ? info->lpszOutput : job->pdf_file;
    if (!out.empty()) {
      job->printer.setOutputFormat(QPrinter::PdfFormat);
      job->printer.setOutputFileName(QString::fromStdString(PlatformNativePath(out.c_str())));
    } else if (IsPdf(job->name)) {
      return -1; // the PDF printer needs a file
    }
    if (info && info->lpszDocName) job->printer.setDocName(ToQString(info->lpszDocName));
    // Fails with -1 when no painter can be had for the device context.
    if (!DcPainter(dc)) return -1;
    job->in_doc = true;
    job->pages = 0;
    return 1;
  });
}

int StartPage(HDC dc) {
  if (!dc || dc->kind != PlatformDc::PRINTER || !dc->job->in_doc) return -1;
  return OnGui<int>([&]() -> int {
    // With three pages, newPage is called twice: before the second page and before the third.
    if (dc->job->pages > 0 && !dc->job->printer.newPage()) return -1;
    ++dc->job->pages;
    return 1;
  });
}

// Only checks that a document is open; pages reach the printer through newPage and EndDoc.
int EndPage(HDC dc) { return dc && dc->kind == PlatformDc::PRINTER && dc->job->in_doc ? 1 : -1; }

int EndDoc(HDC dc) {
  if (!dc || dc->kind != PlatformDc::PRINTER || !dc->job->in_doc) return -1;
  return OnGui<int>([&]() -> int {
    dc->job->in_doc = false;
    if (dc->painter) {
      // Ending the painter finishes the output, and its result becomes EndDoc's return value.
      bool ok = dc->painter->end();
      delete dc->painter;
      dc->painter = nullptr;
      return ok ? 1 : -1;
    }
    return 1;
  });
}

// Works with or without an open document, and returns 1 once the printer exists.
int AbortDoc(HDC dc) {
  if (!dc || dc->kind != PlatformDc::PRINTER) return -1;
  return OnGui<int>([&]() -> int {
    dc->job->printer.abort();
    dc->job->in_doc = false;
    if (dc->painter) {
      dc->painter->end();
      delete dc->painter;
      dc->painter = nullptr;
    }
    return 1;
  });
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

BOOL OpenPrinter(LPTSTR name, HANDLE *printer, PRINTER_DEFAULTS *) {
  if (!name || !printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  // While a raw job hook is set, any name opens and CUPS is not asked.
  bool capture = g_raw_hook != nullptr;
  if (!capture) {
    // The destination is looked up only to prove that it exists, then freed at once.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, Utf8(name).c_str(), nullptr);
    if (!dest) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    cupsFreeDests(1, dest);
  }
  RawPrinter *p = new RawPrinter;
  p->name = name;
  p->capture = capture;
  {
    // Registered with the kernel so that AsRaw and CloseHandle recognise the handle.
    std::lock_guard<std::mutex> lock(KernelMutex());
    KernelRegister(p);
  }
  *printer = p;
  return TRUE;
}

DWORD StartDocPrinter(HANDLE printer, DWORD level, BYTE *doc_info) {
  RawPrinter *p = AsRaw(printer);
  // Only DOC_INFO_1 is accepted, and only one document may be open per handle at a time.
  if (!p || level != 1 || p->in_doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DOC_INFO_1 *info = (const DOC_INFO_1 *)doc_info;
  p->document = info && info->pDocName ? info->pDocName : L"";
  if (p->capture) {
    if (g_raw_refusal == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return 0;
    }
    p->captured.clear();
    p->in_doc = true;
    p->job = 1;
    return 1;
  }
  cups_option_t *options = nullptr;
  // The raw option, together with CUPS_FORMAT_RAW below, sends the bytes to the queue unchanged.
  int count = cupsAddOption("raw", "true", 0, &options);
  int job = cupsCreateJob(CUPS_HTTP_DEFAULT, Utf8(p->name.c_str()).c_str(), Utf8(p->document.c_str()).c_str(), count, options);
  // A job whose document cannot start is cancelled and counted as failed; the options are freed in
  // both cases.
  if (job > 0 && cupsStartDocument(CUPS_HTTP_DEFAULT, Utf8(p->name.c_str()).c_str(), job, Utf8(p->document.c_str()).c_str(),
                                   CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob(Utf8(p->name.c_str()).c_str(), job);
    job = 0;
  }
  cupsFreeOptions(count, options);
  if (job <= 0) {
    SetLastError(ERROR_WRITE_FAULT);
    return 0;
  }
  p->job = job;
  p->in_doc = true;
  // Returns the CUPS job id.
  return (DWORD)job;
}

// Page calls only check that a document is open.
BOOL StartPagePrinter(HANDLE printer) { return AsRaw(printer) && AsRaw(printer)->in_doc ? TRUE : FALSE; }
BOOL EndPagePrinter(HANDLE printer) { return StartPagePrinter(printer); }

BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD count, DWORD *written) {
  // Zero is reported first, so every failure leaves the written count at zero.
  if (written) *written = 0;
  RawPrinter *p = AsRaw(printer);
  if (!p || !p->in_doc || (!bytes && count)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // With a limit of 100, writes of 60 and then 50 bytes fail on the second, since 110 exceeds 100
  // and nothing of it is kept. Without capture, the bytes go into the request opened by
  // cupsStartDocument.
  if (p->capture) {
    if (g_raw_refusal > 0 && (long long)(p->captured.size() + count) > g_raw_refusal) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    p->captured.insert(p->captured.end(), (BYTE *)bytes, (BYTE *)bytes + count);
  } else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, (const char *)bytes, count) != HTTP_STATUS_CONTINUE) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (written) *written = count;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
  RawPrinter *p = AsRaw(printer);
  if (!p || !p->in_doc) return FALSE;
  // Cleared first, so a second EndDocPrinter returns FALSE.
  p->in_doc = false;
  if (p->capture) {
    // If the hook has been removed since the job started, the captured bytes are dropped.
    if (g_raw_hook) g_raw_hook(p->name.c_str(), p->document.c_str(), p->captured.data(), p->captured.size());
    return TRUE;
  }
  return cupsFinishDocument(CUPS_HTTP_DEFAULT, Utf8(p->name.c_str()).c_str()) == IPP_STATUS_OK ? TRUE : FALSE;
}

BOOL ClosePrinter(HANDLE printer) {
  RawPrinter *p = AsRaw(printer);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // An open document is ended first, so captured data still reaches the hook and a CUPS job is
  // finished.
  if (p->in_doc) EndDocPrinter(printer);
  return CloseHandle(printer);
}

#pragma GCC diagnostic pop

// Returns the previous hook so the caller can put it back.
PlatformPrintDialogHook PlatformSetPrintDialogHook(PlatformPrintDialogHook hook) {
  PlatformPrintDialogHook old = g_print_hook;
  g_print_hook = hook;
  return old;
}

void PlatformSetRawJobRefusal(long long bytes) { g_raw_refusal = bytes; }

PlatformRawJobHook PlatformSetRawJobHook(PlatformRawJobHook hook) {
  PlatformRawJobHook old = g_raw_hook;
  g_raw_hook = hook;
  return old;
}
