// The file pickers: one common frame (painting suspended, the proposed name in
// the working folder, the kind's filter list, the answer's file part stored,
// the reader or writer run in the picked folder, the working folder current
// again) and the eight pickers built on it.
#include "vexa/shell/file_pickers.h"

#include <cwchar>
#include <string>

#include "platform/commdlg.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/window.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/fg.h"
#include "vexa/records/ga.h"
#include "vexa/records/qor.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/work_dialogs.h"
#include "vexa/simfiles/asn_files.h"
#include "vexa/simfiles/gaussian_frq.h"
#include "vexa/simfiles/legacy_set.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/pub_table.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

// Every member starts null, so each picker reports its reader or writer as not available until the
// program fills this record.
PICKERSERVICESDEF PickerServices = {};

// The size in characters of every picked-path buffer; RunPicker passes it as nMaxFile, so all path
// arguments must hold this many.
#define PICK_PATH 260

namespace {

// Each filter is a list of pairs, display text then pattern, separated by NUL characters. The
// literal's own terminator supplies the final double NUL that ends the list.
const TCHAR kInputFilter[] = L"INPUT FILES (*.IN)\0*.IN\0ALL FILES\0*.*\0";
const TCHAR kGaFilter[] = L"INPUT FILES (*.GAI, *.INI)\0*.GAI;*.INI\0ALL FILES\0*.*\0";
const TCHAR kAsnFilter[] = L"ASSIGNMENT FILES (*.ASN, *.ASS, *.LIN)\0*.ASN;*.ASS;*.LIN\0ALL FILES\0*.*\0";
const TCHAR kPubFilter[] = L"ASSIGNMENT FILES (*.ASO)\0*.ASO\0ALL FILES\0*.*\0";
const TCHAR kLogFilter[] = L"LOG FILES (*.NLF)\0*.NLF\0ALL FILES\0*.*\0";
// The second pair here is the ASCII line-list group; ImportLineList preselects it with filter
// index 2.
const TCHAR kSimReadFilter[] =
    L"BINARY SIM FILES (*.VXS, *.F)\0*.VXS;*.F\0"
    L"ASCII SIM FILES (*.DAT, *.A, *.ASC, *.TXT, *.CAT, *.PAR, *.OUT, *.INTEN, *.FGO )\0"
    L"*.DAT;*.A;*.ASC;*.TXT;*.CAT;*.PAR;*.OUT;*.INTEN;*.FGO\0ALL FILES\0*.*\0";
const TCHAR kSimWriteFilter[] = L"SIM FILES (*.VXS)\0*.VXS\0ALL FILES\0*.*\0";
const TCHAR kSpectrumFilter[] = L"BINARY SIM FILES (*.BIN)\0*.bin\0ALL FILES\0*.*\0";
const TCHAR kAsciiFilter[] =
    L"ASCII FILES (*.TXT, *.ASC, *.PRN, *.DAT, *XYT)\0*.TXT;*.ASC;*.PRN;*.DAT;*.XYT\0ALL FILES\0*.*\0";
const TCHAR kFtmwFilter[] = L"FTMW BIN FILES (*.BIN, *.LOG, *.TRC)\0*.BIN;*.LOG;*.TRC\0ALL FILES\0*.*\0";
// A single pair that matches every file, so the channel picker filters nothing.
const TCHAR kChannelFilter[] = L"BINARY (4 BYTE FLOAT)\0*.*\0";
const TCHAR kTextFilter[] =
    L"OUTPUT FILES (*.LOG, *.OUT)\0*.LOG;*.OUT\0ASCII FILES (*.A, *.ASC, *.TXT)\0*.A;*.ASC;*.TXT\0"
    L"INPUT FILES (*.IN, *.DAT)\0*.IN;*.DAT\0ASSIGNMENT FILES (*.ASN)\0*.ASN\0ALL FILES\0*.*\0";

// The proposed text: the name, in the working folder when file dialogs open
// there.
void Propose(TCHAR *path, const TCHAR *name) {
  // The working folder is joined only when SetCWDPath_Stat is exactly 1 and Dir_Path is non-empty.
  // Otherwise the name is proposed as it stands, cut to PICK_PATH.
  if (Dsp.SetCWDPath_Stat == 1 && Dsp.Dir_Path[0] != 0)
    PlatformPathJoin(path, PICK_PATH, Dsp.Dir_Path, name);
  else
    TStrCopyCut(path, PICK_PATH, name);
}

// Runs the picker; TRUE with the full picked path in `path`.
BOOL RunPicker(BOOL save, HWND hwnd, const TCHAR *filter, DWORD first_pair, const TCHAR *def_ext, TCHAR *path) {
  // Value-initialisation zeroes every field this function does not set.
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = filter;
  // The filter index counts pairs from 1, so 1 preselects the first pair.
  ofn.nFilterIndex = first_pair;
  // The same buffer carries the proposed text in and the picked full path out.
  ofn.lpstrFile = path;
  ofn.nMaxFile = PICK_PATH;
  ofn.lpstrDefExt = def_ext;
  // The overwrite prompt is asked only when saving.
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : 0);
  // Both calls return zero on cancel or on error, and callers treat the two alike.
  return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
}

// Example: for "C:\d\b.in" the last separator is at index 4, so "b.in" is returned. A path without
// a separator is returned whole.
const TCHAR *FilePart(const TCHAR *path) {
  long sep = PathLastSep(path);
  return sep >= 0 ? path + sep + 1 : path;
}

// Makes the folder of a picked path current (readers and writers work on the
// picked file itself); the working folder comes back with Restore().
void EnterFolderOf(const TCHAR *path) {
  // A bare file name has no separator, so the current folder stays as it is.
  long sep = PathLastSep(path);
  if (sep < 0) return;
  // A separator at index 0 keeps the one-character root instead of an empty string: "/x.vxs"
  // enters "/".
  std::wstring folder(path, (size_t)(sep > 0 ? sep : 1));
  _wchdir(folder.c_str());
}

// Every picker pairs Suspend with Restore on each return path, so that painting and the working
// folder come back after cancels and failures too.
void Suspend(void) { DspSetCurrentDir(FALSE, nullptr, nullptr, FALSE); }
void Restore(void) { DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE); }

// It returns FALSE so that callers can return its result directly.
BOOL NotAvailable(const TCHAR *what) {
  ShellStatus(3, L"%ls NOT AVAILABLE IN THIS BUILD", what);
  return FALSE;
}

BOOL QorAfterOpen(void) {
  // A failed parameter read aborts before the copy question, naming the file from Qor.Input_TFlnm.
  if (!QorReadInputPrm(&Qor)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN | CORRUPTED FIELDS IN [%ls]!\n\nABORTING", Qor.Input_TFlnm);
    return FALSE;
  }
  if (ShellMessage(L"Question", L"QOR FILE VERSION [%ls]\n\nCOPY PRMS TO CALC/FIT VALUES?", Qor.VersionIn_TStr) ==
      IDYES) {
    // Yes copies all 23 parameters of both states into the calc/fit array. No keeps the loaded
    // values but leaves that array as it was.
    for (int st = 0; st < 2; st++)
      for (int k = 0; k < 23; k++) Qor.RC_Prm_A[st][k] = Qor.RC_Prm[st][k];
  }
  return TRUE;
}

// Runs the reader (open) or writer (save) of an input-file kind.
BOOL InputReaderWriter(short io_cmd, const TCHAR *filetype) {
  // The chain tests QOR, QUAD and GA; everything else reaches the FG branch. InputMember has
  // already rejected unknown kinds, so only "FG" gets there.
  if (wcscmp(filetype, L"QOR") == 0)
    return io_cmd == 0 ? QorAfterOpen() : QorWriteInputPrm(&Qor, Qor.Input_TFlnm);
  if (wcscmp(filetype, L"QUAD") == 0) {
    if (io_cmd == 0)
      return PickerServices.QuadReadInputPrm ? PickerServices.QuadReadInputPrm(0) : NotAvailable(L"QUAD INPUT READ");
    return PickerServices.QuadWriteInputPrm ? PickerServices.QuadWriteInputPrm(0, 0, Quad.Input_TFlnm)
                                            : NotAvailable(L"QUAD INPUT WRITE");
  }
  if (wcscmp(filetype, L"GA") == 0) {
    if (io_cmd == 0)
      return PickerServices.GaMultiReadInputPrm ? PickerServices.GaMultiReadInputPrm() : NotAvailable(L"GA INPUT READ");
    return PickerServices.GaWriteInputPrm ? PickerServices.GaWriteInputPrm(Ga[0].Input_TFlnm)
                                          : NotAvailable(L"GA INPUT WRITE");
  }
  if (io_cmd == 0)
    return PickerServices.FgReadInputPrm ? PickerServices.FgReadInputPrm() : NotAvailable(L"FG INPUT READ");
  return PickerServices.FgWriteInputPrm ? PickerServices.FgWriteInputPrm(Fg.Input_TFlnm)
                                        : NotAvailable(L"FG INPUT WRITE");
}

// A null result makes InputFileWin95 fail before any picker opens or painting is suspended.
TCHAR *InputMember(const TCHAR *filetype) {
  if (wcscmp(filetype, L"QOR") == 0) return Qor.Input_TFlnm;
  if (wcscmp(filetype, L"QUAD") == 0) return Quad.Input_TFlnm;
  if (wcscmp(filetype, L"GA") == 0) return Ga[0].Input_TFlnm;
  if (wcscmp(filetype, L"FG") == 0) return Fg.Input_TFlnm;
  return nullptr;
}

// Runs the reader or writer of an assignment kind on asn_flnm.
BOOL AsnReaderWriter(short io_cmd, short sim_set, const TCHAR *filetype, TCHAR *asn_flnm, const TCHAR *picked) {
  // QOR assignment files are read into Qor.Asn_Lns, or written for the set with 0.0 as the last
  // argument.
  if (wcscmp(filetype, L"QOR") == 0)
    return io_cmd == 0 ? QorReadAsnFile(asn_flnm, &Qor.Asn_Lns) : QorWriteAsnFile(sim_set, asn_flnm, 0.0);
  if (wcscmp(filetype, L"QUAD") == 0) {
    if (io_cmd == 0)
      return SimHooks.QuadReadAsnFile ? SimHooks.QuadReadAsnFile(sim_set) : NotAvailable(L"QUAD ASSIGNMENT READ");
    return PickerServices.QuadWriteAsnFile ? PickerServices.QuadWriteAsnFile(sim_set, asn_flnm)
                                           : NotAvailable(L"QUAD ASSIGNMENT WRITE");
  }
  // The 8-character buffer holds "OUTPUT" plus its terminator, the longer of the two words.
  if (wcscmp(filetype, L"NLF") == 0) {
    if (PickerServices.VoigtIOLogFile == nullptr) return NotAvailable(L"VOIGT FIT LOG");
    TCHAR io[8];
    TStrCopy(io, 8, io_cmd == 0 ? L"INPUT" : L"OUTPUT");
    return PickerServices.VoigtIOLogFile(io, asn_flnm, sim_set);
  }
  // Any remaining kind, such as "FORMAT", reads nothing and succeeds on open. On save it writes
  // the formatted table under the picked file part.
  if (io_cmd == 0) return TRUE;
  TCHAR out[PICK_PATH];
  TStrCopyCut(out, PICK_PATH, FilePart(picked));
  return QorPubFormattedAsn(sim_set, out);
}

// def_ext is always set, so the caller's default only matters if this function returns early,
// which it never does.
const TCHAR *AsnFilter(const TCHAR *filetype, const TCHAR **def_ext) {
  if (wcscmp(filetype, L"NLF") == 0) {
    *def_ext = L"NLF";
    return kLogFilter;
  }
  if (wcscmp(filetype, L"FORMAT") == 0) {
    *def_ext = L"ASO";
    return kPubFilter;
  }
  *def_ext = L"ASN";
  return kAsnFilter;
}

// The picked name without folder and extension, into a set's file name.
BOOL SetNameFromPick(short sim_set, const TCHAR *picked) {
  // Only the file part is searched for the dot, so dots in folder names are ignored:
  // "C:\d.x\run.2.vxs" gives "run.2". A name without a dot is kept whole.
  std::wstring base = FilePart(picked);
  size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  return TStrSetMsg(Sim.Dsp_TFlnm[sim_set], base.c_str(), L"SIMULATION FILE NAME");
}

// The nine questions of the line-list import; the format word of the first
// Yes, or null when every answer is No.
const TCHAR *AskImportFormat(void) {
  // The questions are asked in this order and the first Yes ends the search, so an earlier format
  // shadows a later one the user also wants.
  static const TCHAR *const questions[9][2] = {
      {L"FULTON-GOUTERMAN MODEL (.fgo)?", L"NEMBO"},
      {L"FORMAT WITH FREQUENCY + INTENSITY ONLY?", L"ASCII_FRQITN"},
      {L"VXS FORMAT WITH 8 QUANTUM NUMBERS (.a)?", L"ASCII_8QN"},
      {L"VXS FORMAT WITH 6 QUANTUM NUMBERS (.a)?", L"ASCII_6QN"},
      {L"PICKETT FORMAT WITH 8 QUANTUM NUMBERS (.cat)?", L"PICKETT_8QN"},
      {L"KLEINER FORMAT WITH 8 QUANTUM NUMBERS (.txt)?", L"KLEINER_8QN"},
      {L"HITRAN DATABASE FORMAT (.par)?", L"HITRAN"},
      {L"VXS FORMAT FROM LINDOR (.dat)?", L"ASCII_LINESDOTDAT"},
      {L"GAUSSIAN FRQ/ITN PAIRS (.out)?", L"GAUSSIAN"},
  };
  for (auto &q : questions)
    if (ShellMessage(L"Question", L"%ls", q[0]) == IDYES) return q[1];
  return nullptr;
}

BOOL ReadSimulationFile(HWND hwnd, short sim_set) {
  TCHAR path[PICK_PATH];
  Propose(path, Sim.Dsp_TFlnm[sim_set]);
  // Cancelling counts as success, so the caller reports no error.
  if (!RunPicker(FALSE, hwnd, kSimReadFilter, 1, L"VXS", path)) return TRUE;
  if (!SetNameFromPick(sim_set, path)) return FALSE;
  EnterFolderOf(path);
  // Both steps must succeed. On failure the set's name falls back to "NoName" so that no file name
  // is left without data.
  BOOL ok = SimFI2VXS(Sim.Dsp_TFlnm[sim_set]) && SimFIReadVXS(sim_set, &Sim, FALSE, TRUE);
  if (!ok) TStrSet(Sim.Dsp_TFlnm[sim_set], L"NoName");
  return ok;
}

// The imported set is saved under a name the user picks (the working folder
// is proposed) and loaded back from that file. Cancelling the save keeps the
// imported lines in memory, marked modified, so nothing is lost.
BOOL SaveImportedSet(HWND hwnd, short sim_set) {
  TCHAR path[PICK_PATH];
  Propose(path, Sim.Dsp_TFlnm[sim_set]);
  if (!RunPicker(TRUE, hwnd, kSimWriteFilter, 1, L"VXS", path)) {
    // The set is marked modified and a global update is requested, so the program treats the
    // unsaved import as changed data.
    Sim.FI_VXSMod_Stat[sim_set] = 1;
    Sim.FI_GlobalUpdate_Stat = 1;
    ShellStatus(3, L"[%ls] SIM [%ls] IMPORTED - NOT SAVED", Sim.Chn_Lbl_TList[sim_set], Sim.Dsp_TFlnm[sim_set]);
    return TRUE;
  }
  if (!SetNameFromPick(sim_set, path)) return FALSE;
  EnterFolderOf(path);
  // The chain stops at the first failure: the written file is freed from memory only after a
  // successful write, and reloaded only after a successful free.
  return SimFIWriteVXS(sim_set, &Sim) && SimFIFreeVXS(sim_set, &Sim, TRUE) &&
         SimFIReadVXS(sim_set, &Sim, FALSE, FALSE);
}

// The list is read from the picked path and the quantum-chemistry table is
// written beside it; neither changes the current folder, which the view
// builder relies on.
BOOL ImportLineList(HWND hwnd, short sim_set) {
  TCHAR path[PICK_PATH];
  Propose(path, L"ASCII.TXT");
  // Filter index 2 preselects the ASCII pair, and the proposal is "ASCII.TXT".
  if (!RunPicker(FALSE, hwnd, kSimReadFilter, 2, L"DAT", path)) return TRUE;
  const TCHAR *format = AskImportFormat();
  if (format == nullptr) {
    ShellMessage(L"Warning", L"FORMAT NOT SUPPORTED!\n\nABORTING");
    return FALSE;
  }
  BOOL ok = TRUE;
  std::wstring import = path;
  std::wstring word = format;
  // Gaussian output is first extracted into a frequency/intensity table, which is then imported
  // under the ASCII_FRQITN format.
  if (word == L"GAUSSIAN") {
    ok = SimGaussianFrqExtract(path);
    if (ok) {
      word = L"ASCII_FRQITN";
      import = SimGaussianTableName(path);
    }
  }
  if (ok) ok = SimFIAscii2Binary(sim_set, import.c_str(), word.c_str());
  // An import with zero lines counts as a failure. A cancelled save still succeeds, through
  // SaveImportedSet.
  if (ok) ok = Sim.FI_Lines[sim_set] >= 1 && SaveImportedSet(hwnd, sim_set);
  // Any failure frees the set, so a partial import is not left in memory.
  if (!ok) SimFIFreeVXS(sim_set, &Sim, TRUE);
  return ok;
}

// The two import files kept as full paths: with file dialogs opening in the
// working folder the remembered path first moves there (its file part, or
// `in_folder`); the full picked path replaces it.
BOOL ImportPathPicker(HWND hwnd, TCHAR *member, const TCHAR *in_folder, const TCHAR *filter, const TCHAR *what) {
  Suspend();
  TCHAR path[PICK_PATH];
  // With the working-folder option on, the remembered path is first replaced by the working folder
  // joined with in_folder. For the ASCII import that is its own file part; for FTMW it is a fixed
  // text.
  if (Dsp.SetCWDPath_Stat == 1 && Dsp.Dir_Path[0] != 0) {
    PlatformPathJoin(path, PICK_PATH, Dsp.Dir_Path, in_folder);
    TStrCopy(member, CNV_PATH, path);
  }
  TStrCopyCut(path, PICK_PATH, member);
  // The member takes the picked path only when the picker succeeds and the CNV_PATH-sized copy is
  // accepted.
  BOOL ok = RunPicker(FALSE, hwnd, filter, 1, L"PRN", path) && TStrCopyMsg(member, CNV_PATH, path, what);
  Restore();
  return ok;
}

}  // namespace

BOOL InputFileWin95(short io_cmd, const TCHAR *filetype, HWND hwnd) {
  TCHAR *member = InputMember(filetype);
  if (member == nullptr) return FALSE;
  BOOL ga = wcscmp(filetype, L"GA") == 0;
  Suspend();
  TCHAR path[PICK_PATH];
  Propose(path, member);
  // GA kinds get their own filter and the GAI extension; the other kinds use IN.
  if (!RunPicker(io_cmd == 1, hwnd, ga ? kGaFilter : kInputFilter, 1, ga ? L"GAI" : L"IN", path)) {
    Restore();
    // Unlike the other pickers, a cancel here answers FALSE, with a note in part 2.
    ShellStatus(2, io_cmd == 0 ? L"READ ABORTED" : L"WRITE ABORTED");
    return FALSE;
  }
  // A FALSE from DspSetCurrentDir stops before the reader or writer runs, and the working folder
  // is still restored.
  BOOL ok = DspSetCurrentDir(TRUE, path, member, FALSE);
  if (ok) {
    EnterFolderOf(path);
    ok = InputReaderWriter(io_cmd, filetype);
  }
  Restore();
  return ok;
}

// A cancel answers TRUE for open and FALSE for save.
BOOL AsnFileWin95(short io_cmd, short sim_set, const TCHAR *filetype, TCHAR *asn_flnm, HWND hwnd) {
  const TCHAR *def_ext = L"ASN";
  const TCHAR *filter = AsnFilter(filetype, &def_ext);
  Suspend();
  TCHAR path[PICK_PATH];
  Propose(path, asn_flnm);
  if (!RunPicker(io_cmd == 1, hwnd, filter, 1, def_ext, path)) {
    Restore();
    return io_cmd == 0;
  }
  BOOL ok = TRUE;
  // FORMAT skips the name step, so asn_flnm stays unchanged and AsnReaderWriter takes the output
  // name from the picked path.
  if (wcscmp(filetype, L"FORMAT") != 0) {
    TCHAR name[200];
    // The name step works on a 200-character copy, which goes back into asn_flnm only when the
    // step succeeds.
    TStrCopy(name, 200, asn_flnm);
    if (!DspSetCurrentDir(TRUE, path, name, io_cmd == 0)) {
      // A declined copy acts as a cancel.
      Restore();
      return io_cmd == 0;
    }
    TStrCopy(asn_flnm, 200, name);
  }
  if (ok) {
    EnterFolderOf(path);
    ok = AsnReaderWriter(io_cmd, sim_set, filetype, asn_flnm, path);
  }
  Restore();
  return ok;
}

BOOL SimFIReadWin95(HWND hwnd, short form, short sim_set) {
  // Only sets 0 to 8 are accepted; anything else fails before painting is suspended.
  if (sim_set < 0 || sim_set > 8) return FALSE;
  Suspend();
  BOOL ok = form == 0 ? ReadSimulationFile(hwnd, sim_set) : ImportLineList(hwnd, sim_set);
  Restore();
  return ok;
}

BOOL SimFIWriteWin95(HWND hwnd, short form, short sim_set) {
  if (sim_set < 0 || sim_set > 8) return FALSE;
  Suspend();
  TCHAR path[PICK_PATH];
  BOOL ok = TRUE;
  if (form == 2) {
    Propose(path, Sim.Dsp_TFlnm[sim_set]);
    // ok is assigned only inside the condition, so a cancel leaves it TRUE and form 2 answers
    // TRUE.
    if (RunPicker(TRUE, hwnd, kSimWriteFilter, 1, L"VXS", path) && (ok = SetNameFromPick(sim_set, path))) {
      EnterFolderOf(path);
      ok = SimFIWriteVXS(sim_set, &Sim);
    }
  } else if (form == 1) {
    Propose(path, Sim.FI_BinFlnm);
    if (RunPicker(TRUE, hwnd, kSpectrumFilter, 1, L"BIN", path) &&
        (ok = TStrSetMsg(Sim.FI_BinFlnm, FilePart(path), L"SPECTRUM FILE NAME"))) {
      if (PickerServices.SimFIWriteBin == nullptr) {
        ok = NotAvailable(L"SIMULATED SPECTRUM WRITE");
      } else {
        EnterFolderOf(path);
        // A wait cursor is shown during the binary write and the previous cursor is put back
        // afterwards.
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        ok = PickerServices.SimFIWriteBin(Sim.FI_BinFlnm, sim_set, TRUE);
        SetCursor(old);
      }
    }
  } else {
    // The residual file is written by the next paint once named: a cancel
    // answers FALSE so that nothing is requested.
    Propose(path, Sim.Res_BinFlnm);
    // Every form other than 1 and 2 takes this branch, and only the name is stored here.
    ok = RunPicker(TRUE, hwnd, kSpectrumFilter, 1, L"BIN", path) &&
         TStrSetMsg(Sim.Res_BinFlnm, FilePart(path), L"RESIDUAL FILE NAME");
  }
  Restore();
  return ok;
}

BOOL CnvA2BReadWin95(HWND hwnd) {
  return ImportPathPicker(hwnd, Cnv.A2B_Ascii_Path, FilePart(Cnv.A2B_Ascii_Path), kAsciiFilter, L"ASCII FILE PATH");
}

BOOL CnvFTMWReadWin95(HWND hwnd) {
  return ImportPathPicker(hwnd, Cnv.FTMW_In_Path, L"FTMW BIN FILES (.LOG,.BIN)", kFtmwFilter, L"FTMW FILE PATH");
}

BOOL DspFileWin95(short io_cmd, TCHAR *dsp_flnm, HWND hwnd) {
  // An empty name gets "Nothing" as its proposal, so the picker never shows an empty field.
  if (dsp_flnm[0] == 0) TStrCopy(dsp_flnm, 200, L"Nothing");
  Suspend();
  TCHAR path[PICK_PATH];
  Propose(path, dsp_flnm);
  BOOL ok = RunPicker(io_cmd == 1, hwnd, kChannelFilter, 1, L"bin", path);
  if (ok) {
    TCHAR name[200];
    TStrCopy(name, 200, dsp_flnm);
    // The name buffer is copied back into dsp_flnm only when DspSetCurrentDir accepts the picked
    // path.
    ok = DspSetCurrentDir(TRUE, path, name, TRUE);
    if (ok) TStrCopy(dsp_flnm, 200, name);
  }
  Restore();
  return ok;
}

BOOL WordPadFileWin95(HWND hwnd) {
  Suspend();
  // Without the working-folder option the picker starts with nothing proposed.
  TCHAR path[PICK_PATH] = L"";
  if (Dsp.SetCWDPath_Stat == 1 && Dsp.Dir_Path[0] != 0) PlatformPathJoin(path, PICK_PATH, Dsp.Dir_Path, L"ASCII FILES");
  BOOL ok = RunPicker(FALSE, hwnd, kTextFilter, 1, L"ASC", path);
  Restore();
  // The path goes to the user's text editor as one argument, whatever it holds.
  if (ok) PlatformOpenDocument(PlatformFromUtf8(PlatformNativePath(path)));
  // The result reflects the picker only, not whether the editor opened.
  return ok;
}

// The pickers are reachable through FilePickerLink only after this runs; the assignment picker is
// installed in SimHooks as well.
void FilePickersConnect(void) {
  FilePickerLink.InputFileWin95 = InputFileWin95;
  FilePickerLink.AsnFileWin95 = AsnFileWin95;
  FilePickerLink.SimFIReadWin95 = SimFIReadWin95;
  FilePickerLink.SimFIWriteWin95 = SimFIWriteWin95;
  FilePickerLink.CnvA2BReadWin95 = CnvA2BReadWin95;
  FilePickerLink.CnvFTMWReadWin95 = CnvFTMWReadWin95;
  FilePickerLink.DspFileWin95 = DspFileWin95;
  FilePickerLink.WordPadFileWin95 = WordPadFileWin95;
  SimHooks.AsnFileWin95 = AsnFileWin95;
}
