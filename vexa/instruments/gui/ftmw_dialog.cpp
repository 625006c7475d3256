// The FTMW conversion dialog 210: input path, channel 1's file as binary
// output, optional text output; CONVERT runs the FTMW or waveform conversion
// and loads channel 1, or writes the result as a text table and leaves the
// display axis as it was.
#include "vexa/instruments/gui/ftmw_dialog.h"

#include <cwchar>
#include <initializer_list>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/window.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/display/views.h"
#include "vexa/instruments/ftmw_convert.h"
#include "vexa/numerics/auto_scale.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/instruments_dialogs.h"

namespace {

// The binary scratch file of a text output, in the data folder.
const TCHAR kScratch[] = L"_FTMW.TMP";

// An oscilloscope trace: a path whose last four characters are ".TRC" or
// ".trc" (other spellings are FTMW files).
BOOL IsWaveform(const TCHAR *path) {
  size_t n = std::wcslen(path);
  return n >= 4 && (std::wcscmp(path + n - 4, L".TRC") == 0 || std::wcscmp(path + n - 4, L".trc") == 0);
}

// The file part of a path (after its last folder separator).
const TCHAR *FilePart(const TCHAR *path) {
  const TCHAR *p = path;
  for (const TCHAR *q = path; *q; q++)
    if (*q == L'\\' || *q == L'/') p = q + 1;
  return p;
}

void Fill(HWND dlg) {
  DlgShowText(dlg, IDC_FTMW_INFLNM, FilePart(Cnv.FTMW_In_Path));
  DlgShowCheck(dlg, IDC_FTMW_ASCII, Cnv.FTMW_Ascii_Stat);
  DlgShowText(dlg, IDC_FTMW_BINFLNM, Dsp.TFlnm[1]);
  DlgShowText(dlg, IDC_FTMW_ASCIIFLNM, Cnv.FTMW_AsciiOut_TFlnm);
  SendDlgItemMessage(dlg, IDC_FTMW_BINFLNM, EM_SETREADONLY, Cnv.FTMW_Ascii_Stat ? TRUE : FALSE, 0);
  SendDlgItemMessage(dlg, IDC_FTMW_ASCIIFLNM, EM_SETREADONLY, Cnv.FTMW_Ascii_Stat ? FALSE : TRUE, 0);
  for (int id : {IDC_FTMW_INFLNM, IDC_FTMW_BINFLNM, IDC_FTMW_ASCIIFLNM}) DlgClearModified(dlg, id);
}

void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }

// A field left with its text changed is taken; FALSE when nothing changed.
BOOL FieldLeft(HWND dlg, int id) {
  if (!DlgTakeModified(dlg, id)) return FALSE;
  if (id == IDC_FTMW_INFLNM)
    DlgReadText(dlg, id, Cnv.FTMW_In_Path, L"INPUT FLNM");
  else if (id == IDC_FTMW_BINFLNM)
    DlgReadWord(dlg, id, Dsp.TFlnm[1], L"BINARY OUT FLNM");
  else
    DlgReadWord(dlg, id, Cnv.FTMW_AsciiOut_TFlnm, L"ASCII OUT FLNM");
  return TRUE;
}

// OPEN: picks the input and says what kind of file it is. FALSE when nothing
// was picked.
BOOL OpenInput(HWND dlg) {
  if (FilePickerLink.CnvFTMWReadWin95 == nullptr || !FilePickerLink.CnvFTMWReadWin95(dlg)) return FALSE;
  if (IsWaveform(Cnv.FTMW_In_Path)) {
    ShellMessage(L"Warning", L"LECROY WAVEFORM");
  } else {
    TCHAR version[16] = {};
    CnvFTMWFileRead(version, 1);
    ShellMessage(L"Warning", L"FTWM BINARY FILE");
  }
  return TRUE;
}

// The display axis a text output leaves as it was.
struct AXIS {
  double init, fsr, stp3;
  LONG pts_fsr;
  void Keep() {
    init = Dsp.Init_FrqAbs;
    fsr = Dsp.Fsr;
    stp3 = Dsp.Frq_Stp[3];
    pts_fsr = Dsp.Pts_FSR;
  }
  void Restore() const {
    Dsp.Init_FrqAbs = init;
    Dsp.Fsr = fsr;
    Dsp.Frq_Stp[3] = stp3;
    Dsp.Pts_FSR = pts_fsr;
  }
};

// CONVERT: FALSE when the command ends without the dialog's refresh.
BOOL Convert() {
  const BOOL text_out = Cnv.FTMW_Ascii_Stat;
  AXIS axis = {};
  if (text_out) {
    std::wcscpy(Cnv.FTMW_BinOut_TFlnm, kScratch);
    axis.Keep();
  } else {
    std::wcscpy(Cnv.FTMW_BinOut_TFlnm, Dsp.TFlnm[1]);
  }
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (IsWaveform(Cnv.FTMW_In_Path)) {
    CnvLecroyWaveformRead();
  } else {
    TCHAR version[16] = {};
    if (CnvFTMWFileRead(version, 2)) {
      if (OpsLinks.DspSetCurrentDir) OpsLinks.DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE);
      if (text_out) {
        BOOL written = OSIFile(0, -1, OSI_ASCII_OUT, Cnv.FTMW_BinOut_TFlnm, Cnv.FTMW_AsciiOut_TFlnm, 1, TRUE, FALSE);
        // Either way the display keeps its axis and the scratch file goes.
        axis.Restore();
        _wremove(kScratch);
        if (!written) {
          SetCursor(old);
          ShellMessage(L"Warning", L"FTMWProc()\n\nASCII FILE CONVERSION ERROR\n\nABORTING");
          return FALSE;
        }
      }
    }
  }
  SetCursor(old);
  if (!text_out) {
    Dsp.Dsp_Stat[1] = TRUE;
    DisplayViewBuildStart(FALSE, TRUE);
    CnvAutoScalarOffSetChn(1);
  }
  return TRUE;
}

}  // namespace

INT_PTR FTMWProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      Fill(hwndDlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_FTMW_INFLNM:
        case IDC_FTMW_BINFLNM:
        case IDC_FTMW_ASCIIFLNM:
          if (code == EN_KILLFOCUS && FieldLeft(hwndDlg, id)) Refresh(hwndDlg);
          return FALSE;
        case IDC_FTMW_ASCII:
          Cnv.FTMW_Ascii_Stat = DlgReadCheck(hwndDlg, id);
          Refresh(hwndDlg);
          return FALSE;
        case IDC_FTMW_OPEN:
          if (OpenInput(hwndDlg)) Refresh(hwndDlg);
          return FALSE;
        case IDC_FTMW_CONVERT:
          if (Convert()) Refresh(hwndDlg);
          return FALSE;
        case IDOK:
          Refresh(hwndDlg);
          EndDialog(hwndDlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(hwndDlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}
