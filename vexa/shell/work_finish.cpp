// The read finish of every working-file reader: the display made consistent
// with the values just read, the view builder started and the simulations
// named in the file reloaded (a name may carry its ".VXS"; a simulation that
// does not load is reported and its entry kept for the next write).
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/palette.h"
#include "vexa/shell/working_file.h"
#include "vexa/simfiles/legacy_set.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

// Shown and active channel: channels whose file cannot be shown (the check
// of ChannelFilesCheck) are hidden; the last displayed channel with data is
// active, else the last channel with data is shown and made active.
static void SettleChannels(void) {
  short active = 9, last = 9;
  for (short c = 0; c < 9; c++) {
    if (ChannelFileShowable(c)) {
      if (Dsp.Dsp_Stat[c] == 1) active = c;
      last = c;
    } else {
      Dsp.Dsp_Stat[c] = 0;
    }
  }
  if (active == 9) {
    active = last;
    Dsp.Dsp_Stat[last] = 1;
  }
  DisplayActiveChannelSet(active);
}

// The type view v of channel c has by its files: AVE when the average file
// holds data, else MAX when the maximum file does. Something under either
// name that is no regular file (a FIFO, folder, device, link to nothing or
// link loop) is a fault of that file, which the view pass names and rebuilds:
// the view keeps the kind the name gives instead of being dropped. NONE when
// neither name holds either.
static short ViewTypeOfFiles(short c, short v) {
  TCHAR ave[620], max[620];
  ViewFileName(c, v, L'a', ave, 620);
  ViewFileName(c, v, L'm', max, 620);
  if (ViewFilePoints(ave) > 0) return 1;
  if (ViewFilePoints(max) > 0) return 0;
  PLATFORMINPUT info;
  PlatformInputProbe(ave, &info);
  if (info.kind != PLATFORM_INPUT_MISSING && info.kind != PLATFORM_INPUT_REGULAR) return 1;
  PlatformInputProbe(max, &info);
  if (info.kind != PLATFORM_INPUT_MISSING && info.kind != PLATFORM_INPUT_REGULAR) return 0;
  return 2;
}

// View types of every channel from its view files (ViewTypeOfFiles). A
// displayed channel without any has never been built: it takes the view
// types the working file names and is marked for a build, so that a working
// set opened for the first time gets its views.
static void SettleViewTypes(void) {
  for (short c = 0; c < 9; c++) {
    if (Dsp.VXOIM_Stat == 1) ViewFilesRenameOld(c);
    short types[3];
    BOOL any_file = FALSE;
    for (short v = 0; v < 3; v++) {
      types[v] = ViewTypeOfFiles(c, v);
      if (types[v] != 2) any_file = TRUE;
    }
    if (!any_file && Dsp.Dsp_Stat[c] == 1) {
      for (short v = 0; v < 3; v++) Win.View_Type[v][c] = Win.View_Type[v][9];
      Dsp.VxiVxo_Upd_Stat[c] = 1;
      continue;
    }
    for (short v = 0; v < 3; v++) Win.View_Type[v][c] = types[v];
  }
}

void WorkFileReadFinish(void) {
  BOOL trace = Debug.Func_Stat == 1 || Debug.Local == 125;
  if (trace) DebugPrint(1, L"WorkFileReadFinish()", 0);
  Dsp.ScrUpdate_Stat = 0;
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 100;
  if (Dsp.Fsr == 0.0) Dsp.Fsr = 1.0;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  Win.FFT_WinSz = (float)(Dsp.Pts_FSR / 10);
  // The channel files against the sizes just read, before the sizes are
  // refreshed from the disk and anything reads a channel.
  ChannelFilesCheck();
  DisplayInitialize();
  WinPensBrushes(TRUE, TRUE, TRUE, FALSE, FALSE);
  SettleChannels();
  // The view folder made when missing; one that is no folder is refused by
  // the view pass, never replaced by the working folder.
  ViewFolderEnsure();
  SettleViewTypes();
  DisplayViewBuildStart(FALSE, TRUE);
  if (Dsp.SO_TrackBar_Hwnd != nullptr && ShellLink.DspScalarOffSetDialog != nullptr)
    Dsp.SO_TrackBar_Stat = ShellLink.DspScalarOffSetDialog(Dsp.SO_TrackBar_Stat, Win.Parent_Hwnd);
  std::wstring not_loaded;
  for (short s = 0; s < 9; s++) {
    DebugArea(115, L"\nWorkFileReadFinish() - SET=%hd SIM FLNM=%ls LOR=%lf GAU=%lf\n", s, Sim.Dsp_TFlnm[s],
              Sim.LS_Lor_FWHM[s], Sim.LS_Gau_FWHM[s]);
    BOOL shown = Sim.Dsp_Stat[s];
    TCHAR entry[200];
    TStrSet(entry, Sim.Dsp_TFlnm[s]);
    WorkFileKeepSimEntry(s, nullptr, FALSE);
    WorkFileSimBaseName(Sim.Dsp_TFlnm[s]);
    SimFIFreeVXS(s, &Sim, TRUE);
    BOOL ok = SimFI2VXS(Sim.Dsp_TFlnm[s]) && SimFIReadVXS(s, &Sim, FALSE, TRUE);
    if (ok) {
      Sim.Dsp_Stat[s] = shown;
    } else {
      DebugArea(115, L"WorkFileReadFinish() - [%hd] ERROR IN SIM READ\n", s);
      // The set stays empty, but the user's entry is neither lost nor kept
      // quiet: the next write of the working file carries it again.
      if (wcscmp(entry, L"NoName") != 0) {
        WorkFileKeepSimEntry(s, entry, shown);
        not_loaded += std::wstring(L"[") + Sim.Chn_Lbl_TList[s] + L"] [" + Sim.Dsp_TFlnm[s] + L".VXS]\n";
      }
      TStrSet(Sim.Dsp_TFlnm[s], L"NoName");
      Sim.Dsp_Stat[s] = 0;
    }
  }
  if (!not_loaded.empty()) {
    std::wstring text = L"SIMULATION FILES OF THE WORKING FILE NOT LOADED\n\n" + not_loaded +
                        L"\nTHE WORKING FILE KEEPS THESE ENTRIES";
    MessageBox(Win.Parent_Hwnd, text.c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  }
  for (short s = 0; s < 9; s++)
    if (SimHooks.SimModelessDialogUpdate != nullptr) SimHooks.SimModelessDialogUpdate(s, FALSE);
  DebugArea(115, L"MODELESS DIALOGS UPDATED\n");
  Dsp.ScrUpdate_Stat = 1;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (trace) DebugPrint(1, L"WorkFileReadFinish()", 1);
}
