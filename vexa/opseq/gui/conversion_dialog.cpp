// Dialog 211: filling the controls from Cnv, reading them back, and the
// command sequence of its buttons.
#include "vexa/opseq/gui/conversion_dialog.h"

#include <cwchar>
#include <string>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/threads.h"
#include "vexa/display/views.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/flnm_numbering.h"
#include "vexa/opseq/opseq_run.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/channel_average.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/opseq_dialogs.h"
#include "vexa/resources/resources.h"

namespace {

// State of the procedure for the program run.
short open_chn = -1;   // channel whose enable box was clicked last
BOOL cnv_stat = FALSE; // the fields are filled: operations may run
BOOL ret_stat = FALSE; // result of the last command

// EM_SETREADONLY takes TRUE to lock the edit and FALSE to unlock it, so any non-zero BOOL is
// normalised to TRUE before it is sent.
void SetReadOnly(HWND dlg, int id, BOOL ro) { SendDlgItemMessage(dlg, id, EM_SETREADONLY, ro ? TRUE : FALSE, 0); }

void ShowFloat(HWND dlg, int id, double v) { DlgShowDoubleAs(dlg, id, L"%f", v); }

// Reads a name field: its first word, refused when too long; an empty field
// empties the name (an empty output name takes the input's, an empty
// extension adds none).
void ReadName(HWND dlg, int id, TCHAR *member, size_t size, const TCHAR *what) {
  BOOL empty = FALSE;
  // The name is emptied only when the read fails because the field is empty. A read refused for
  // another reason, such as a word that is too long, leaves the stored name as it was.
  if (!DlgReadWord(dlg, id, member, size, what, &empty) && empty) member[0] = 0;
}

// Pushes the Cnv, Win and Dsp state into every control and re-reads the output file sizes. It then
// sets cnv_stat, so operation buttons can run only after at least one fill. Cnv.Dialog_Hwnd stays
// set while the dialog is open and is cleared on OK or Cancel.
void Fill(HWND dlg) {
  Cnv.Dialog_Hwnd = dlg;
  DlgShowCheck(dlg, IDC_CNV_LIMIT, Cnv.Limit_Stat[0]);
  DlgShowLong(dlg, IDC_MARK_LO, Win.Mark_LAry[0][0]);
  DlgShowLong(dlg, IDC_MARK_HI, Win.Mark_LAry[0][1]);
  // The mark limits are editable only while the limit box is checked; otherwise they are shown but
  // locked.
  SetReadOnly(dlg, IDC_MARK_LO, !Cnv.Limit_Stat[0]);
  SetReadOnly(dlg, IDC_MARK_HI, !Cnv.Limit_Stat[0]);
  ShowFloat(dlg, IDC_CNV_FFTWIN, Cnv.FFT_Win);
  ShowFloat(dlg, IDC_CNV_SCALAR, Cnv.Scalar_FAry[0]);
  ShowFloat(dlg, IDC_CNV_FLIP, Cnv.Flip_FAry[0]);
  ShowFloat(dlg, IDC_CNV_OFFSET, Cnv.OffSet_FAry[0]);
  ShowFloat(dlg, IDC_CNV_INOT, Cnv.INot_FAry[0]);
  DlgShowLong(dlg, IDC_CNV_AVEPTS, Cnv.AvePts_LAry[0]);
  ShowFloat(dlg, IDC_CNV_DEGLWIN, Cnv.Degl_Win);
  DlgShowLong(dlg, IDC_CNV_WINLO, Cnv.Win_Lo[0]);
  DlgShowLong(dlg, IDC_CNV_WINHI, Cnv.Win_Hi[0]);
  DlgShowDoubleAs(dlg, IDC_CNV_RATE, L"%.10lf", Cnv.FFT_SmpRate_GHz);
  DlgShowText(dlg, IDC_CNV_AVEOUT, Cnv.AveOut_TFlnm);
  DlgShowText(dlg, IDC_CNV_SUBFLNM, Cnv.Sub_TFlnm[0]);
  DlgShowText(dlg, IDC_CNV_EXT, Cnv.OutFlnmExt_TStr);
  DlgShowText(dlg, IDC_CNV_OPSEQFLNM, Cnv.OpSeq_TFlnm);
  DlgShowText(dlg, IDC_CNV_OPSEQSUB, Cnv.OpSeq_Sub_TFlnm);
  DlgShowText(dlg, IDC_CNV_NETCDFFLNM, Cnv.NetCdf_TFlnm);
  DlgShowLong(dlg, IDC_CNV_NSTPS, Cnv.CCNStps_LAry[0]);
  DlgShowDoubleAs(dlg, IDC_CNV_DAMP, L"%lf", Cnv.CCDamp_DAry[0]);
  GetFileStat(0, nullptr);
  for (int c = 0; c < CNV_CHNS; ++c) {
    DlgShowCheck(dlg, IDC_CNV_ENABLE0 + c, Cnv.Cnv_Stat[c]);
    DlgShowText(dlg, IDC_CNV_INFLNM0 + c, Dsp.TFlnm[c]);
    DlgShowLong(dlg, IDC_CNV_INSIZE0 + c, Dsp.Fl_Sz[3][c]);
    // A copied name equals the input name, so RunOperation will append the extension before
    // converting instead of writing over the input.
    if (!Cnv.Out_TFlnm[0][c][0]) TStrCopy(Cnv.Out_TFlnm[0][c], CNV_FLNM, Dsp.TFlnm[c]);
    DlgShowText(dlg, IDC_CNV_OUTFLNM0 + c, Cnv.Out_TFlnm[0][c]);
    // Output sizes are looked up again on each fill, so after a command they show what the command
    // wrote.
    Cnv.OFl_Sz[c] = GetFileStat(-1, Cnv.Out_TFlnm[0][c]);
    DlgShowLong(dlg, IDC_CNV_OUTSIZE0 + c, Cnv.OFl_Sz[c]);
    // With several enabled channels, the last one with a non-zero input size wins. For example,
    // channel 0 at 4096 and channel 2 at 8192 give RSzIn 8192.
    if (Cnv.Cnv_Stat[c] && Dsp.Fl_Sz[3][c] != 0) Cnv.RSzIn_ULAry[0] = Dsp.Fl_Sz[3][c];
  }
  DlgShowDoubleAs(dlg, IDC_CNV_STPIN, L"%le", Cnv.RSFrqStpIn_DAry[0]);
  DlgShowDoubleAs(dlg, IDC_CNV_STPOUT, L"%le", Cnv.RSFrqStpOut_DAry[0]);
  DlgShowLong(dlg, IDC_CNV_RSZIN, Cnv.RSzIn_ULAry[0]);
  DlgShowLong(dlg, IDC_CNV_RSZOUT, Cnv.RSzOut_ULAry[0]);
  // RSz_Stat picks the resize mode. In size mode only the output size is editable. In step mode
  // only the two frequency steps are. The input size is always locked because it comes from the
  // input file.
  const BOOL sizes = Cnv.RSz_Stat[0];
  SetReadOnly(dlg, IDC_CNV_STPIN, sizes);
  SetReadOnly(dlg, IDC_CNV_STPOUT, sizes);
  SetReadOnly(dlg, IDC_CNV_RSZIN, TRUE);
  SetReadOnly(dlg, IDC_CNV_RSZOUT, !sizes);
  DlgShowDoubleAs(dlg, IDC_CNV_LVLLO, L"%lf", Cnv.PMTDisc_LvlLo);
  DlgShowDoubleAs(dlg, IDC_CNV_LVLHI, L"%lf", Cnv.PMTDisc_LvlHi);
  DlgShowLong(dlg, IDC_CNV_LVLTOT, Cnv.PMTDisc_LvlTot);
  DlgShowLong(dlg, IDC_CNV_SKIP, Cnv.PMTDisc_SkipTot);
  cnv_stat = TRUE;
}

// Copies the controls back into the records; the resize and PMT fields are read only by their own
// focus handlers in Command. The step count is then clamped to at least -7 and the damping to at
// least 0. For example, an entry of -10 becomes -7.
void ReadBack(HWND dlg) {
  Cnv.Limit_Stat[0] = DlgReadCheck(dlg, IDC_CNV_LIMIT);
  DlgReadLong(dlg, IDC_MARK_LO, &Win.Mark_LAry[0][0]);
  DlgReadLong(dlg, IDC_MARK_HI, &Win.Mark_LAry[0][1]);
  DlgReadFloat(dlg, IDC_CNV_FFTWIN, &Cnv.FFT_Win);
  DlgReadFloat(dlg, IDC_CNV_SCALAR, &Cnv.Scalar_FAry[0]);
  DlgReadFloat(dlg, IDC_CNV_FLIP, &Cnv.Flip_FAry[0]);
  DlgReadFloat(dlg, IDC_CNV_OFFSET, &Cnv.OffSet_FAry[0]);
  DlgReadFloat(dlg, IDC_CNV_INOT, &Cnv.INot_FAry[0]);
  DlgReadLong(dlg, IDC_CNV_AVEPTS, &Cnv.AvePts_LAry[0]);
  DlgReadFloat(dlg, IDC_CNV_DEGLWIN, &Cnv.Degl_Win);
  DlgReadLong(dlg, IDC_CNV_WINLO, &Cnv.Win_Lo[0]);
  DlgReadLong(dlg, IDC_CNV_WINHI, &Cnv.Win_Hi[0]);
  DlgReadDouble(dlg, IDC_CNV_RATE, &Cnv.FFT_SmpRate_GHz);
  ReadName(dlg, IDC_CNV_AVEOUT, Cnv.AveOut_TFlnm, CNV_FLNM, L"OUTPUT FLNM");
  ReadName(dlg, IDC_CNV_SUBFLNM, Cnv.Sub_TFlnm[0], CNV_FLNM, L"INPUT FLNM");
  ReadName(dlg, IDC_CNV_EXT, Cnv.OutFlnmExt_TStr, CNV_FLNM, L"EXT");
  ReadName(dlg, IDC_CNV_OPSEQFLNM, Cnv.OpSeq_TFlnm, CNV_FLNM, L"OP SEQ FLNM");
  ReadName(dlg, IDC_CNV_OPSEQSUB, Cnv.OpSeq_Sub_TFlnm, CNV_FLNM, L"OP SEQ SUB");
  ReadName(dlg, IDC_CNV_NETCDFFLNM, Cnv.NetCdf_TFlnm, CNV_FLNM, L"NetCDF FLNM");
  DlgReadLong(dlg, IDC_CNV_NSTPS, &Cnv.CCNStps_LAry[0]);
  DlgReadDouble(dlg, IDC_CNV_DAMP, &Cnv.CCDamp_DAry[0]);
  if (Cnv.CCNStps_LAry[0] < -7) Cnv.CCNStps_LAry[0] = -7;
  if (Cnv.CCDamp_DAry[0] < 0.0) Cnv.CCDamp_DAry[0] = 0.0;
  for (int c = 0; c < CNV_CHNS; ++c) {
    Cnv.Cnv_Stat[c] = DlgReadCheck(dlg, IDC_CNV_ENABLE0 + c);
    ReadName(dlg, IDC_CNV_INFLNM0 + c, Dsp.TFlnm[c], CNV_FLNM, L"IN FLNM");
    ReadName(dlg, IDC_CNV_OUTFLNM0 + c, Cnv.Out_TFlnm[0][c], CNV_FLNM, L"OUT FLNM");
  }
}

// After a command: the views are rebuilt when the builder is idle, the main
// window repainted.
void Closing() {
  DisplayViewBuildStart(FALSE, TRUE);
  OpsRepaint(L"ManConvProc()");
}

// A null procedure means the linked dialog is not present, so the user gets a not-available
// message instead of an empty dialog.
void Modal(HWND dlg, int dialog, DLGPROC proc, const TCHAR *what) {
  if (!proc) {
    OpsNotAvailable(what);
    return;
  }
  // DialogBox blocks until the nested dialog closes, with this dialog as its owner.
  DialogBox(Win.HInstance, MAKEINTRESOURCE(dialog), dlg, proc);
}

// Clearing slot 1's flag when the import returns frees the slot for the next OpSeq or NetCDF
// start.
DWORD NetCdfThread(LPVOID) {
  if (OpsLinks.NetCDFFileRead) OpsLinks.NetCDFFileRead();
  Mti.FuncThread_Stat[1] = FALSE;
  return 0;
}

// Stops the running sequence at its next safe point and waits until its
// thread has ended (the GUI thread keeps serving the thread's questions).
void StopSlotOne() {
  OpsAbortRequest(TRUE);
  // Without a thread handle nothing is waited for.
  if (Mti.FuncThread_Hwnd[1]) WaitForSingleObject(Mti.FuncThread_Hwnd[1], INFINITE);
  // The request is withdrawn once the thread has ended, so the next sequence does not start
  // already aborted.
  OpsAbortRequest(FALSE);
}

BOOL StartSequence() {
  OpsAbortRequest(FALSE);
  // FuncThread_Stat[1] holds the creation result and doubles as the busy flag for slot 1, which
  // OpSeq and NetCDF share.
  Mti.FuncThread_Stat[1] = FuncMPIThreadCreate(CnvOperationSequenceThread);
  return Mti.FuncThread_Stat[1];
}

void OpSeqButton() {
  if (!Mti.FuncThread_Stat[1]) {
    ret_stat = StartSequence();
    return;
  }
  // YES leaves the thread running and ret_stat untouched. NO stops the thread and starts a fresh
  // sequence. CANCEL stops it, marks the slot idle and reports success.
  const int ans = OpsAskYesNoCancel(L"OPSEQ THREAD RUNNING\n\nCONTINUE THREAD [YES] | ABORT THREAD & RERUN OPSEQ [NO] | "
                                    L"ABORT THREAD ONLY [CANCEL]");
  if (ans == IDYES) return;
  StopSlotOne();
  if (ans == IDNO) {
    ret_stat = StartSequence();
  } else {
    Mti.FuncThread_Stat[1] = FALSE;
    ret_stat = TRUE;
  }
}

void NetCdfButton() {
  if (Mti.FuncThread_Stat[1]) {
    // One long-conversion thread at a time: the running one is not replaced.
    ShellMessage(L"Warning", L"LONG CONVERSION THREAD RUNNING\n\nNetCDF IMPORT NOT STARTED");
    ret_stat = FALSE;
    return;
  }
  if (!OpsLinks.NetCDFFileRead) {
    // The result of the not-available notice becomes the command result.
    ret_stat = OpsNotAvailable(L"NetCDF IMPORT");
    return;
  }
  Mti.FuncThread_Stat[1] = FuncMPIThreadCreate(NetCdfThread);
  ret_stat = Mti.FuncThread_Stat[1];
}

// Acts on all channels whether enabled or not. NUMSUB renumbers each output name in place with the
// extension and stops at the first channel where that fails, leaving later channels unchanged.
// ITOO copies input names to outputs, and OTOI copies outputs back to inputs.
void NameButton(int id) {
  for (int c = 0; c < CNV_CHNS; ++c) {
    if (id == IDC_CNV_NUMSUB) {
      if (!CnvFlnmNumSub(Cnv.Out_TFlnm[0][c], Cnv.Out_TFlnm[0][c], Cnv.OutFlnmExt_TStr)) break;
    } else if (id == IDC_CNV_ITOO) {
      TStrCopy(Cnv.Out_TFlnm[0][c], CNV_FLNM, Dsp.TFlnm[c]);
    } else {
      TStrCopy(Dsp.TFlnm[c], CNV_FLNM, Cnv.Out_TFlnm[0][c]);
    }
  }
}

// The operation of button `op` on every enabled channel, one after another.
void RunOperation(WPARAM op) {
  for (int c = 0; c < CNV_CHNS; ++c) {
    if (!Cnv.Cnv_Stat[c]) continue;
    // When the output name equals the input name and an extension is set, the extension is
    // appended so the input is not overwritten. For example, run.dat with _s becomes run.dat_s.
    // The appended name is stored, so a second run finds different names and appends nothing more.
    // If the result would not fit in CNV_FLNM, the channel is skipped.
    if (std::wcscmp(Cnv.Out_TFlnm[0][c], Dsp.TFlnm[c]) == 0 && Cnv.OutFlnmExt_TStr[0] &&
        !TStrAppend(Cnv.Out_TFlnm[0][c], CNV_FLNM, Cnv.OutFlnmExt_TStr)) {
      ShellMessage(L"Warning", L"OUTPUT NAME [%ls] + EXT [%ls] LONGER THAN [%d] CHARACTERS\n\nCHANNEL [%d] NOT CONVERTED",
                   Cnv.Out_TFlnm[0][c], Cnv.OutFlnmExt_TStr, CNV_FLNM - 1, c);
      ret_stat = FALSE;
      continue;
    }
    // The whole wParam is passed on as the operation code. ret_stat is overwritten for each
    // channel, so it ends up holding the result of the last channel handled.
    ret_stat = OSIFile(0, c, op, Dsp.TFlnm[c], Cnv.Out_TFlnm[0][c], 0, TRUE, TRUE);
  }
}

// Runs before ReadBack. SHORT2FLOAT asks whether to convert directly; answering NO also asks for
// bit depth and polarity and sets ADC conversion. The listed buttons clear ADC conversion. FFT
// takes Seq_Sz from AvePts as stored before this command's ReadBack.
void PreSteps(int id) {
  switch (id) {
  case OSI_SHORT2FLOAT:
    if (ShellMessage(L"Question", L"CONVERT DIRECTLY TO FLOAT [YES] | CONVERT ADC DIGITAL VALUES TO VOLTAGE [NO] ?") ==
        IDYES) {
      Cnv.ADCConv_Stat = FALSE;
    } else {
      Cnv.ADCConv_Stat = TRUE;
      Cnv.Bit16_Stat = ShellMessage(L"Question", L"CONVERT FROM 16-BIT [YES] | 12-BIT [NO] RESOLUTION ?") == IDYES;
      Cnv.Bipolar_Stat = ShellMessage(L"Question", L"CONVERT FROM BIPOLAR [YES] | UNIPOLAR [NO] RANGE ?") == IDYES;
    }
    break;
  case OSI_REVERSE:
  case OSI_LONG2FLOAT:
  case OSI_DOUBL2FLOAT:
  case IDC_CNV_CROSSCORR:
  case IDC_CNV_ITOO:
  case IDC_CNV_OTOI:
  case IDC_CNV_NUMSUB:
  case IDC_CNV_OPSEQ:
  case IDC_CNV_NETCDF: Cnv.ADCConv_Stat = FALSE; break;
  case OSI_FFT: Cnv.Seq_Sz[0] = Cnv.AvePts_LAry[0]; break;
  default: break;
  }
}

// Runs after ReadBack. One sequence of AvePts points is used unless NSTPS is non-zero and the user
// accepts it as the sequence count. For example, AvePts 512 with NSTPS 4 answered YES gives a
// window from 0 to 2048; answered NO, from 0 to 512.
void SeqCoaddSetup() {
  Cnv.Seq_Sz[0] = Cnv.AvePts_LAry[0];
  Cnv.Seq_Tot[0] = 1;
  if (Cnv.CCNStps_LAry[0] != 0 &&
      ShellMessage(L"Question",
                   L"SEQ COADD OPERATION\n\nCOADD OVER SEQUENCES=[%ld] (NSTPS) OF SZ=[%ld] (PTS TO AVE) [YES] | USE ALL "
                   L"SEQS [NO] ?",
                   (long)Cnv.CCNStps_LAry[0], (long)Cnv.Seq_Sz[0]) == IDYES)
    Cnv.Seq_Tot[0] = Cnv.CCNStps_LAry[0];
  Cnv.Win_Lo[0] = 0;
  Cnv.Win_Hi[0] = Cnv.Seq_Sz[0] * Cnv.Seq_Tot[0];
}

// OK, APPLY, the name buttons, the thread buttons and the operation buttons.
void CommandSequence(HWND dlg, WPARAM wParam) {
  // Order matters: questions first, then read-back, then coadd setup, then the command itself.
  // Views are refreshed before the dialog either ends or refills.
  const int id = LOWORD(wParam);
  PreSteps(id);
  ReadBack(dlg);
  if (id == OSI_SEQCOADD) SeqCoaddSetup();
  bool ran = false;
  if (id == IDC_CNV_NUMSUB || id == IDC_CNV_ITOO || id == IDC_CNV_OTOI) {
    NameButton(id);
  } else if (id == IDC_CNV_NETCDF) {
    NetCdfButton();
  } else if (id != IDOK && id != IDC_APPLY && cnv_stat) {
    ran = true;
    if (id == IDC_CNV_CROSSCORR) {
      // The correlation of two whole files takes a while: the wait cursor shows meanwhile.
      SetCursor(LoadCursor(nullptr, IDC_WAIT));
      ret_stat = OpsLinks.CrossCorrFiles ? OpsLinks.CrossCorrFiles(0, 1, nullptr, nullptr, nullptr, Cnv.CCDamp_DAry[0],
                                                                   Cnv.CCNStps_LAry[0], FALSE, TRUE)
                                         : OpsNotAvailable(L"CROSS CORR");
      // After the correlation the cursor is set to the cross, not restored to whatever was shown
      // before.
      SetCursor(LoadCursor(nullptr, IDC_CROSS));
    } else if (id == IDC_CNV_AVEFILES) {
      ret_stat = AveDspFiles(0, 0);
    } else if (id == IDC_CNV_OPSEQ) {
      OpSeqButton();
    } else {
      RunOperation(wParam);
    }
  }
  // The failure notice appears only for operation buttons, never for the name buttons, NetCDF, OK
  // or APPLY.
  if (ran && !ret_stat) MessageBox(Win.Parent_Hwnd, L"FILE(S) NOT CONVERTED", L"Info", MB_OK | MB_ICONINFORMATION);
  Closing();
  if (id == IDOK) {
    Cnv.Dialog_Hwnd = nullptr;
    EndDialog(dlg, IDOK);
    return;
  }
  // Refilling shows names changed by the command and the new output sizes.
  Fill(dlg);
}

// A field left or the STAT box clicked: everything is read back, nothing runs.
void FieldLeft(HWND dlg, int id) {
  cnv_stat = FALSE;
  // Clicking the limit box keeps the ADC conversion choice; leaving any other field clears it.
  if (id != IDC_CNV_LIMIT) Cnv.ADCConv_Stat = FALSE;
  ReadBack(dlg);
  Closing();
  Fill(dlg);
}

// Relies on the input and output name IDs being consecutive, one per channel.
bool IsNameOrCountEdit(int id) {
  return (id >= IDC_CNV_INFLNM0 && id < IDC_CNV_INFLNM0 + CNV_CHNS) ||
         (id >= IDC_CNV_OUTFLNM0 && id < IDC_CNV_OUTFLNM0 + CNV_CHNS) || id == IDC_CNV_SUBFLNM || id == IDC_CNV_EXT ||
         id == IDC_CNV_AVEPTS || id == IDC_CNV_AVEOUT || id == IDC_CNV_OPSEQFLNM || id == IDC_CNV_OPSEQSUB ||
         id == IDC_CNV_NETCDFFLNM;
}

bool IsCommandButton(int id) {
  switch (id) {
  case IDOK:
  case IDC_APPLY:
  case IDC_CNV_ITOO:
  case IDC_CNV_OTOI:
  case IDC_CNV_NUMSUB:
  case IDC_CNV_OPSEQ:
  case IDC_CNV_NETCDF:
  case IDC_CNV_CROSSCORR:
  case IDC_CNV_AVEFILES:
  case OSI_FFT: case OSI_SCALE: case OSI_OFFSET: case OSI_SCALE2POS: case OSI_SQR: case OSI_LOG10: case OSI_NATLOG:
  case OSI_FFTSMOOTH: case OSI_AVERAGE: case OSI_DEGLITCH: case OSI_SUBTRACT: case OSI_CUTSECT: case OSI_DELSECT:
  case OSI_ZEROSECT: case OSI_ADDSECT: case OSI_SHIFTSECT: case OSI_REVERSE: case OSI_SORT12: case OSI_SEQCOADD:
  case OSI_SEQDUP: case OSI_RESIZE: case OSI_SHORT2FLOAT: case OSI_LONG2FLOAT: case OSI_DOUBL2FLOAT:
  case OSI_SWAPBYTES: case OSI_INVERT: case OSI_RANDNOISE: case OSI_ALLANVAR: case OSI_FLIP: case OSI_MULTIPLY:
  case OSI_APPEND: case OSI_PMTDISC: case OSI_SEQRATIO: case OSI_ASCII_OUT:
    return true;
  default:
    return false;
  }
}

// Uses the channel whose enable box was clicked last, so nothing happens before any box is
// clicked. The picker writes Dsp.TFlnm, and a picked file of size zero disables that channel.
void OpenPicked(HWND dlg) {
  if (open_chn < 0 || open_chn >= CNV_CHNS) return;
  if (!FilePickerLink.DspFileWin95) {
    OpsNotAvailable(L"OPEN\n\nCHANNEL FILE PICKER");
    return;
  }
  if (!FilePickerLink.DspFileWin95(0, Dsp.TFlnm[open_chn], dlg)) return;
  Dsp.Fl_Sz[3][open_chn] = GetFileStat(-1, Dsp.TFlnm[open_chn]);
  if (Dsp.Fl_Sz[3][open_chn] == 0) Cnv.Cnv_Stat[open_chn] = FALSE;
  Fill(dlg);
}

// Moves every open child window in the ten-by-three table to position 0,0 and raises it, keeping
// its size.
void CentreChildWindows() {
  for (int s = 0; s < 10; ++s)
    for (int k = 0; k < 3; ++k)
      if (Win.Child_Stat[s][k] && Win.Child_Hwnd[s][k])
        SetWindowPos(Win.Child_Hwnd[s][k], HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
}

// Returns TRUE only for OK and Cancel, the two commands that end the dialog.
BOOL Command(HWND dlg, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id >= IDC_CNV_ENABLE0 && id < IDC_CNV_ENABLE0 + CNV_CHNS) {
    if (code == BN_CLICKED) {
      // The channel is remembered for the OPEN button before the full read-back.
      open_chn = (short)(id - IDC_CNV_ENABLE0);
      FieldLeft(dlg, id);
    }
    return FALSE;
  }
  if (IsNameOrCountEdit(id)) {
    if (code == EN_KILLFOCUS) FieldLeft(dlg, id);
    return FALSE;
  }
  switch (id) {
  case IDC_CNV_LIMIT:
    if (code == BN_CLICKED) FieldLeft(dlg, id);
    return FALSE;
  case IDC_CNV_STPIN:
  case IDC_CNV_STPOUT:
  case IDC_CNV_RSZIN:
  case IDC_CNV_RSZOUT: {
    // Focusing a size field selects size mode and focusing a step field selects step mode, and the
    // refill then switches which fields are locked.
    const BOOL sizes = id == IDC_CNV_RSZIN || id == IDC_CNV_RSZOUT;
    if (code == EN_SETFOCUS) {
      Cnv.RSz_Stat[0] = sizes;
      Fill(dlg);
    } else if (code == EN_KILLFOCUS) {
      if (sizes) {
        ULONG v = Cnv.RSzOut_ULAry[0];
        // l starts at the current value, and a negative or unread entry keeps it; for example, -5
        // leaves the old size.
        LONG l = (LONG)v;
        if (DlgReadLong(dlg, IDC_CNV_RSZOUT, &l) && l >= 0) Cnv.RSzOut_ULAry[0] = (ULONG)l;
      } else {
        DlgReadDouble(dlg, IDC_CNV_STPIN, &Cnv.RSFrqStpIn_DAry[0]);
        DlgReadDouble(dlg, IDC_CNV_STPOUT, &Cnv.RSFrqStpOut_DAry[0]);
      }
      // A zero input step is replaced by Dsp.Fsr.
      if (Cnv.RSFrqStpIn_DAry[0] == 0.0) Cnv.RSFrqStpIn_DAry[0] = Dsp.Fsr;
      Fill(dlg);
    }
    return FALSE;
  }
  case IDC_CNV_LVLLO:
  case IDC_CNV_LVLHI:
  case IDC_CNV_LVLTOT:
  case IDC_CNV_SKIP:
    // Leaving any of the four level fields reads all four together.
    if (code == EN_KILLFOCUS) {
      DlgReadDouble(dlg, IDC_CNV_LVLLO, &Cnv.PMTDisc_LvlLo);
      DlgReadDouble(dlg, IDC_CNV_LVLHI, &Cnv.PMTDisc_LvlHi);
      DlgReadLong(dlg, IDC_CNV_LVLTOT, &Cnv.PMTDisc_LvlTot);
      DlgReadLong(dlg, IDC_CNV_SKIP, &Cnv.PMTDisc_SkipTot);
      Fill(dlg);
    }
    return FALSE;
  case IDC_CNV_OPEN: OpenPicked(dlg); return FALSE;
  case IDC_CNV_CTRWIN: CentreChildWindows(); return FALSE;
  case IDM_SAVE:
    if (ShellLink.WorkFileWin95)
      ShellLink.WorkFileWin95(1, dlg);
    else
      OpsNotAvailable(L"SAVE VXW");
    return FALSE;
  case IDM_ANALYSIS: Modal(dlg, 101, ShellLink.AnalysisProc, L"ANL DIAG\n\nANALYSIS OPTIONS DIALOG"); return FALSE;
  case IDM_CAL_NORM_LINEAR:
    Modal(dlg, 112, ShellLink.ManCalNrmLinProc, L"CNL DIAG\n\nCALIBRATION, NORMALIZATION & LINEARIZATION DIALOG");
    return FALSE;
  case OSI_SEQFFT:
    MessageBox(Win.Parent_Hwnd, L"OPTION NOT CURRENTLY AVAILABLE", L"Info", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  case IDCANCEL:
    Cnv.Dialog_Hwnd = nullptr;
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  default: break;
  }
  // Command buttons act only on BN_CLICKED; other notifications from them are ignored.
  if (IsCommandButton(id) && code == BN_CLICKED) {
    CommandSequence(dlg, wParam);
    return id == IDOK;
  }
  return FALSE;
}

} // namespace

INT_PTR ManConvProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  // Returning FALSE from WM_INITDIALOG keeps the system from setting the default keyboard focus.
  case WM_INITDIALOG: Fill(hwndDlg); return FALSE;
  case WM_COMMAND: return Command(hwndDlg, wParam);
  default: return FALSE;
  }
}
