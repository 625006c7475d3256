// The key commands of the main plot: CaseKeyChar for the character keys and
// CaseKeyVirtual for the arrows and the mouse chords that stand for them.
// Every key acts on the records; the main window repaints when a key returns
// TRUE.
#include "vexa/display/gui/keys.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_hooks.h"

// VIEW_RAW is the last of the four view indices and the one NextView always accepts. VIEW_NONE is
// the View_Type value that marks a view a channel lacks.
#define VIEW_RAW 3
#define VIEW_NONE 2
#define SO_REFRESH_ID 1352

namespace {

// Indexed by view number 0 to 3, in the order the zoom keys step through.
const TCHAR *const view_words[4] = {L"[LOW]", L"[MED1]", L"[MED2]", L"[RAW]"};

// Sends WM_INITDIALOG so the simulation control panel rereads the Sim fields, but only while the
// panel is both flagged shown and created.
void RefreshPanel(void) {
  if (Sim.Control_Stat == 1 && Sim.Control_Hwnd != nullptr) SendMessage(Sim.Control_Hwnd, WM_INITDIALOG, 0, 0);
}

void RefreshDialog(HWND hwnd) {
  if (hwnd != nullptr) SendMessage(hwnd, WM_INITDIALOG, 0, 0);
}

// Raw points of half a screen of view v, rounded.
LONG HalfScreen(short v) { return (LONG)((Win.X_Data_Sz / 2) * Dsp.Pts_Pxl[v] + 0.5); }

double CursorFrequency(void) { return ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor); }

// Toggles channel n on the display and in the active list. It is refused while view processing
// runs, because every change starts a new view-building pass.
void ChannelKey(short n) {
  if (Mti.FuncThread_Stat[0]) {
    ShellStatus(0, L"WAIT - VIEW PROCESSING RUNNING");
    return;
  }
  Dsp.Dsp_Stat[n] = Dsp.Dsp_Stat[n] ? 0 : 1;
  short at = -1;
  // There is no break, so `at` ends on the last index that holds n.
  for (short i = 0; i < Win.Act_NChns; i++)
    if (Win.Act_ChnList[i] == n) at = i;
  if (at >= 0) {
    // Closes the gap left by the removed channel. For example, the list {2,5,7} with n=5 gives
    // at=1 and then {2,7}, and channel 2 becomes active.
    for (short i = at; i + 1 < Win.Act_NChns; i++) Win.Act_ChnList[i] = Win.Act_ChnList[i + 1];
    Win.Act_NChns--;
    // 9 stands for no active channel. After that, CaseKeyChar accepts only the digit keys, and the
    // two dialogs below are reset so they redraw empty.
    DisplayActiveChannelSet(Win.Act_NChns > 0 ? Win.Act_ChnList[0] : 9);
    if (Win.Act_NChns == 0) {
      if (Dsp.SO_TrackBar_Stat) {
        Dsp.SO_Init_Stat = 0;
        RefreshDialog(Dsp.SO_TrackBar_Hwnd);
      }
      if (Win.CursorInfo_Stat) {
        Win.CursorInfo_Init_Stat = 0;
        RefreshDialog(Win.CursorInfo_Hwnd);
      }
    }
  } else {
    // A channel missing from the list is always switched on, whatever the toggle above gave.
    Dsp.Dsp_Stat[n] = 1;
    DisplayActiveChannelSet(n);
    // The list holds at most 10 entries. A channel beyond that is shown but not listed.
    if (Win.Act_NChns < 10) Win.Act_ChnList[Win.Act_NChns++] = n;
  }
  DisplayViewBuildStart(FALSE, TRUE);
}

// The next view in direction dir whose type for channel a is not NONE (RAW
// is always there); -1 when there is none. While the last pass left no
// reduced view to show (`unusable` names why), RAW is the only view.
short NextView(short v, short dir, short a, const std::wstring &unusable) {
  // Example: from v=1 with dir=1, if View_Type[2][a] is NONE, view 2 is skipped and 3 is returned.
  // While `unusable` is non-empty, zooming in from any view jumps straight to RAW, and zooming out
  // from RAW returns -1.
  for (short nv = v + dir; nv >= 0 && nv <= VIEW_RAW; nv += dir)
    if (nv == VIEW_RAW || (unusable.empty() && Win.View_Type[nv][a] != VIEW_NONE)) return nv;
  return -1;
}

void ZoomKey(short dir) {
  short a = Win.Act_ChnNo, v = Win.X_View;
  // The cursor's relative frequency r is kept, so the cursor lands on the same frequency in the
  // new view.
  double r = ScreenPos2RelFrq(v, Win.X_Cursor);
  Win.X_Data_Init = CurPos2FilePos(v, Win.X_Cursor);
  const std::wstring unusable = DisplayViewsUnusable();
  short nv = NextView(v, dir, a, unusable);
  TCHAR text[100];
  if (nv < 0)
    TStrPrintf(text, 100, L"VIEW=%ls%ls", view_words[v], dir > 0 ? L" - FULLY EXPANDED" : L" - FULLY CONTRACTED");
  else
    TStrPrintf(text, 100, L"VIEW=%ls", view_words[nv]);
  ShellStatus(2, L"%ls", text);
  // A reduced view asked for that the last pass could not make: why.
  if (!unusable.empty() && NextView(v, dir, a, L"") != nv)
    ShellStatusNotice((unusable + L": NO REDUCED VIEW, THE RAW VIEW SHOWS THE CHANNELS").c_str());
  if (nv >= 0) Win.X_View = nv;
  LONG half = HalfScreen(Win.X_View);
  // The window is centred on the old cursor position by starting half a new screen before it.
  Win.X_Data_Init -= half;
  // The upper clamp runs first and the lower one second, so a file shorter than half a screen
  // starts at 0. Example: size 1000, half 300, start 900 gives 700.
  if ((double)Win.X_Data_Init + half > (double)Dsp.Fl_Sz[VIEW_RAW][a])
    Win.X_Data_Init = (LONG)((LONG)Dsp.Fl_Sz[VIEW_RAW][a] - half);
  if (Win.X_Data_Init < 0) Win.X_Data_Init = 0;
  Win.X_Cursor = RelFrq2ScreenPos(Win.X_View, r);
}

void StepKey(void) {
  // Cycles 100, 10, 1, 0.1 and back to 100. At 0.1 the product 1.001 truncates to 1, which
  // triggers the reset to 1000 before the division. The factor 10.01 absorbs rounding.
  if ((LONG)(10.01 * Win.Dsp_Shift) == 1) Win.Dsp_Shift = 1000.0;
  Win.Dsp_Shift /= 10.0;
}

void StatisticsKey(BOOL low) {
  short a = Win.Act_ChnNo, v = Win.X_View;
  // The average covers the file positions under the cursor window's left and right edges, which
  // lie CW_X_Width pixels either side of the cursor.
  FileGetAveValue(a, low, Dsp.TFlnm[a], CurPos2FilePos(v, Win.X_Cursor - Win.CW_X_Width),
                  CurPos2FilePos(v, Win.X_Cursor + Win.CW_X_Width));
  // Freezes the window width and shows the window.
  Win.CW_Adj_Stat = 0;
  Win.CW_Stat = 1;
}

void MarkKey(int k) {
  // File position of the cursor: window start plus cursor column times points per pixel.
  Win.Mark_LAry[0][k] = (LONG)(Win.X_Data_Init + Win.X_Cursor * Dsp.Pts_Pxl[Win.X_View]);
  // Setting both marks to the same position clears both to 0.
  if (Win.Mark_LAry[0][0] == Win.Mark_LAry[0][1]) Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 0;
}

void ShiftResetKey(BOOL to_init) {
  for (short s = 0; s < 9; s++) {
    // Applies to all nine sets. Z truncates Init_FrqAbs to whole millions (23456789.5 gives
    // 23000000); z uses 0.
    Sim.FI_Truncate[s] = to_init ? std::trunc(Dsp.Init_FrqAbs / 1000000.0) * 1000000.0 : 0.0;
    Sim.FI_Shift_Stat[s] = 0;
    Sim.FI_Shift_New[s] = 0.0;
    Sim.FI_Shift_Old[s] = 0.0;
  }
  ShellStatus(3, L"");
  RefreshPanel();
}

void SetKey(short k) {
  // A set can be toggled only once it has lines. Switching one on makes it the active set, and any
  // toggle switches the sum off.
  if (Sim.FI_Lines[k] != 0) {
    Sim.Dsp_Stat[k] = Sim.Dsp_Stat[k] ? 0 : 1;
    if (Sim.Dsp_Stat[k]) Sim.Act_ChnNo = k;
    Sim.Sum_Stat[0] = 0;
  } else {
    ShellStatus(3, L"[%ls] SIM [%ls] - READ SIM FIRST", Sim.Chn_Lbl_TList[k], Sim.Dsp_TFlnm[k]);
  }
  if (SimHooks.SimModelessDialogUpdate != nullptr) SimHooks.SimModelessDialogUpdate(k, TRUE);
  RefreshPanel();
}

void SumKey(void) {
  // Pressing while the sum is on turns it off. Otherwise it turns on only when sets 0 and 1 are
  // both shown.
  BOOL on = Sim.Sum_Stat[0] == 1 ? 0 : (Sim.Dsp_Stat[0] && Sim.Dsp_Stat[1] ? 1 : 0);
  Sim.Sum_Stat[0] = Sim.Sum_Stat[1] = on;
  RefreshPanel();
}

void InitFrequencyKey(void) {
  int answer = ShellMessage(L"Question",
                            L"DEFINE INITIAL ABSOLUTE FREQUENCY=[%lf] (DEFINED IN ANALYSIS DIALOG)\nAT CURSOR "
                            L"LOCATION [YES] | ABORT [NO]?",
                            Dsp.Init_FrqAbs);
  if (answer == IDYES) Dsp.Init_FrqAbs -= ScreenPos2RelFrq(Win.X_View, Win.X_Cursor);
}

void ControlPanelKey(HWND hwnd) {
  if (ShellLink.SimControlDialog == nullptr) {
    ShellStatus(3, L"SIM CONTROL DIALOG NOT AVAILABLE IN THIS BUILD");
    return;
  }
  Sim.Control_Stat = Sim.Control_Stat ? 0 : 1;
  // The shown state becomes whatever SimControlDialog returns for the toggled request.
  Sim.Control_Stat = ShellLink.SimControlDialog(Sim.Control_Stat, hwnd);
}

void RelativeKey(void) {
  Win.RelFrq_Stat = Win.RelFrq_Stat ? 0 : 1;
  // While on, both the frequency and the file position are anchored at the cursor. Switching off
  // zeroes both.
  if (Win.RelFrq_Stat) {
    Win.RelFrq_Anchor = CursorFrequency();
    Win.RelPos_Anchor = CurPos2FilePos(Win.X_View, Win.X_Cursor);
  } else {
    Win.RelFrq_Anchor = 0.0;
    Win.RelPos_Anchor = 0;
  }
}

void UnitKey(BOOL harmonic) {
  if (harmonic)
    Dsp.Dsp_Harmonic = (short)((Dsp.Dsp_Harmonic + 1) % 4);
  else
    Dsp.Dsp_Units = (short)((Dsp.Dsp_Units + 1) % 3);
  if (Dsp.Dsp_Units == Dsp.Abs_Units && Dsp.Dsp_Harmonic == Dsp.Abs_Harmonic) ShellStatus(2, L"");
}

void SmoothingKey(void) {
  Win.FFT_Stat = Win.FFT_Stat ? 0 : 1;
  if (Win.FFT_Stat)
    ShellStatus(2, L"FFT SMOOTHING ENABLED - WIN=[%.3f]", (double)Cnv.FFT_Win);
  else
    ShellStatus(2, L"FFT SMOOTHING DISABLED");
}

void PositionKey(void) {
  // Positions are written only in the RAW view. Each line carries one field, and
  // ManMarkerAddDelete removes a line of equal position instead of adding it.
  if (Win.X_View != VIEW_RAW) {
    ShellMessage(L"Warning", L"WRITE OF FILE POSITION FAILED TO ASCII FILE=[%ls]\n\nEXPAND TO RAW DATA VIEW",
                 Cnl.C_PosFlnm);
    return;
  }
  TCHAR line[40];
  TStrPrintf(line, 40, L"%ld\n", (long)CurPos2FilePos(Win.X_View, Win.X_Cursor));
  if (ManMarkerAddDelete(Cnl.C_PosFlnm, line, 1))
    ShellStatus(2, L"FILE POSITION SAVED TO FILE=[%ls]", Cnl.C_PosFlnm);
  else
    ShellMessage(L"Warning", L"WRITE OF FILE POSITION FAILED TO ASCII FILE=[%ls]", Cnl.C_PosFlnm);
}

// Scale doubled (factor 2) or halved (0.5); the offset keeps its place on the
// screen unless it is fixed.
void ScaleKey(short a, double factor) {
  double old_scale = Dsp.Mult[a];
  Dsp.Mult[a] *= factor;
  // Multiplying the offset by old/new keeps scale times offset, and with it the channel's zero
  // row, fixed. Example: Mult 2 to 4 takes OffSet 3 to 1.5. A zero Mult skips this to avoid
  // dividing by zero.
  if (Dsp.FixOffSet_Stat[a] == 0 && Dsp.Mult[a] != 0.0) Dsp.OffSet[a] *= old_scale / Dsp.Mult[a];
}

void OffsetKey(short a, double sign) {
  // Digital channels move by Dsp_Shift, analog channels by a hundredth of it.
  Dsp.OffSet[a] += sign * (Dsp.Dig_Stat[a] ? Win.Dsp_Shift : Win.Dsp_Shift / 100.0);
}

void ScalarOffsetDialogFollow(void) {
  // Command SO_REFRESH_ID makes an open scalar/offset dialog reread Mult and OffSet.
  if (Dsp.SO_TrackBar_Hwnd != nullptr) SendMessage(Dsp.SO_TrackBar_Hwnd, WM_COMMAND, SO_REFRESH_ID, 0);
}

}  // namespace

// Inverts the channel mapping row = origin + scale·value, where scale is negative because rows
// grow downward and is a tenth for analog channels. Example: Y_Data_Sz 400, Mult 1, digital,
// OffSet 0, Y_Scr_Bot 400, toolbar 30, Y_Cursor 230 gives (230-30-400)/-400 = 0.5.
double CursorIntensity(short c) {
  double scale = -(double)Win.Y_Data_Sz * Dsp.Mult[c];
  if (!Dsp.Dig_Stat[c]) scale /= 10.0;
  double origin = Win.Y_Scr_Bot + scale * Dsp.OffSet[c];
  return (Win.Y_Cursor - Win.ToolBar_YOffSet - origin) / scale;
}

BOOL CaseKeyChar(HWND hwnd, WPARAM key, LPARAM ekey) {
  TCHAR k = (TCHAR)key;
  // Digits are handled before the active-channel check, so a channel can be picked while none is
  // active.
  if (k >= L'0' && k <= L'8') {
    ChannelKey((short)(k - L'0'));
    return TRUE;
  }
  if (Win.Act_ChnNo < 0 || Win.Act_ChnNo > 8) return FALSE;
  // Set keys fall back to set 0 when Sim has no valid active set.
  short s = Sim.Act_ChnNo >= 0 && Sim.Act_ChnNo < 9 ? Sim.Act_ChnNo : 0;
  switch (k) {
    case L'x': ZoomKey(1); break;
    case L'X':
    case L'o': ZoomKey(-1); break;
    case L's': StepKey(); break;
    case L'j':
    case L'J':
    case L'k':
    case L'K':
    case L' ': return CaseKeyAssign(hwnd, key, ekey);
    case L'R':
      Sim.FI_Shift_Stat[s] = Sim.FI_Shift_Stat[s] ? 0 : 1;
      // Old = cursor frequency - New, so when CursorCrossPos later recomputes New as frequency -
      // Old, the shift starts from its present value.
      if (Sim.FI_Shift_Stat[s]) Sim.FI_Shift_Old[s] = CursorFrequency() - Sim.FI_Shift_New[s];
      RefreshPanel();
      break;
    case L'l':
      StatisticsKey(TRUE);
      // "l" also toggles label assignment, besides taking the low statistic.
      Sim.Lbl_Asn_Stat = Sim.Lbl_Asn_Stat ? 0 : 1;
      RefreshPanel();
      break;
    case L'h': StatisticsKey(FALSE); break;
    case L'L':
      Sim.Lbl_Stat = Sim.Lbl_Stat ? 0 : 1;
      RefreshPanel();
      break;
    case L'w':
      Win.CW_Adj_Stat = Win.CW_Adj_Stat ? 0 : 1;
      Win.CW_Stat = 1;
      break;
    case L'W':
      Win.CW_Stat = 0;
      Win.CW_Adj_Stat = 0;
      // Switches the window off and back to a half-width of 10 pixels.
      Win.CW_X_Width = 10;
      break;
    case L'z': ShiftResetKey(FALSE); break;
    case L'Z': ShiftResetKey(TRUE); break;
    case L'm': MarkKey(0); break;
    case L'M': MarkKey(1); break;
    case L'[': SetKey(0); break;
    case L']': SetKey(1); break;
    case L'+': SumKey(); break;
    case L'^':
      Sim.Dsp_Scalar[s] *= 0.5;
      RefreshPanel();
      break;
    case L'&':
      Sim.Dsp_Scalar[s] *= 2.0;
      RefreshPanel();
      break;
    case L't':
      // The marker toggles act only while Pts_FSR is non-zero.
      if (Dsp.Pts_FSR != 0) Win.Marker_Stat[0] = Win.Marker_Stat[0] == 1 ? 0 : 1;
      break;
    case L'T':
      if (Dsp.Pts_FSR != 0) Win.Marker_Stat[1] = Win.Marker_Stat[1] == 1 ? 0 : 1;
      break;
    case L'C': InitFrequencyKey(); break;
    case L'c': ControlPanelKey(hwnd); break;
    case L'r': RelativeKey(); break;
    case L'U': UnitKey(TRUE); break;
    case L'u': UnitKey(FALSE); break;
    case L'F': SmoothingKey(); break;
    case L'P': PositionKey(); break;
    case L'f': Frq2FileSave(); break;
    default: break;
  }
  // Keys without a command also return TRUE, so the main window repaints.
  return TRUE;
}

BOOL CaseKeyVirtual(short mse_stat, HWND hwnd, WPARAM key, LPARAM ekey) {
  (void)hwnd;
  short a = Win.Act_ChnNo;
  if (a < 0 || a > 8) return FALSE;
  // For mouse chords the modifier comes from ekey. Otherwise it is the keyboard state, where a
  // negative GetKeyState means the key is down.
  BOOL shift = mse_stat ? ekey == VK_SHIFT : GetKeyState(VK_SHIFT) < 0;
  BOOL ctrl = mse_stat ? ekey == VK_CONTROL : GetKeyState(VK_CONTROL) < 0;
  BOOL lbutton = mse_stat && ekey == VK_LBUTTON;
  BOOL rbutton = mse_stat && ekey == VK_RBUTTON;
  // Truncated to whole pixels, so a Dsp_Shift of 0.1 gives a step of 0.
  LONG step = (LONG)Win.Dsp_Shift;
  switch (key) {
    case VK_LEFT:
      if (shift) {
        // Shift scrolls the window by half a screen of raw points. No clamp is applied here.
        Win.X_Data_Init -= HalfScreen(Win.X_View);
      } else {
        Win.X_Cursor -= step;
        if (Win.X_Cursor < 0) Win.X_Cursor = 0;
      }
      return TRUE;
    case VK_RIGHT:
      if (shift) {
        Win.X_Data_Init += HalfScreen(Win.X_View);
      } else {
        Win.X_Cursor += step;
        // The cursor column stays within 0 to X_Data_Sz-1.
        if (Win.X_Cursor > Win.X_Data_Sz - 1) Win.X_Cursor = Win.X_Data_Sz - 1;
      }
      return TRUE;
    case VK_UP:
      if (ctrl) {
        OffsetKey(a, 1.0);
        ScalarOffsetDialogFollow();
      } else if (lbutton) {
        ScaleKey(a, 2.0);
        ScalarOffsetDialogFollow();
      } else if (Win.CW_Adj_Stat == 1) {
        Win.CW_X_Width += step;
      } else {
        Win.Y_Cursor -= step;
        // Y_Cursor is in client rows, so its bounds include the toolbar height above the plot.
        if (Win.Y_Cursor < Win.Y_Scr_Top + Win.ToolBar_YOffSet) Win.Y_Cursor = Win.Y_Scr_Top + Win.ToolBar_YOffSet;
      }
      return TRUE;
    case VK_DOWN:
      if (ctrl) {
        OffsetKey(a, -1.0);
        ScalarOffsetDialogFollow();
      } else if (rbutton) {
        ScaleKey(a, 0.5);
        ScalarOffsetDialogFollow();
      } else if (Win.CW_Adj_Stat == 1) {
        Win.CW_X_Width -= step;
        // The window half-width is kept at least 1 pixel.
        if (Win.CW_X_Width <= 0) Win.CW_X_Width = 1;
      } else {
        Win.Y_Cursor += step;
        if (Win.Y_Cursor > Win.Y_Scr_Bot + Win.ToolBar_YOffSet) Win.Y_Cursor = Win.Y_Scr_Bot + Win.ToolBar_YOffSet;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
