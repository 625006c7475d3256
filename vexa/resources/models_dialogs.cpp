// Dialog templates of the models: the second-order quadrupole dialog
// "2ND ORDER QUADRUPOLE OPTIONS DIALOG" (8000) and the exciton dialog
// "FULTON-GOUTERMAN EXCITON MODE OPTIONS DIALOG" (30000). The 2 x 12 constant
// rows of dialog 8000 (value, deviation and fit box per state and constant)
// are laid out by a loop.
#include <vector>

#include "platform/dialog.h"
#include "vexa/resources/tables.h"

namespace {

// These styles are shared by all controls in this file: every control is a visible child. kEdit,
// kButton, kCheck and kSpinner add WS_TABSTOP, while labels and etched frames do not.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kChild;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kChild;
constexpr DWORD kLabel = SS_LEFT | kChild;
constexpr DWORD kFrame = SS_ETCHEDFRAME | kChild;
// A notifying list box with a vertical scroll bar. Both uses here are 12 units high, so it shows
// about one row and steps through the rest with its scroll bar.
constexpr DWORD kSpinner = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP | kChild;

// Builds dialog 8000 in three parts, in this order: the fixed header controls, the per-state
// constant rows from the loop below, then the tail with the origin, run and fit controls.
std::vector<DLGITEMDEF> QuadItems() {
  std::vector<DLGITEMDEF> v = {
      {-1, WC_STATIC, L"", kFrame, 4, 4, 325, 62, 0},
      {-1, WC_STATIC, L"INPUT FLNM", kLabel, 8, 10, 50, 9, 0},
      {8803, WC_EDIT, L"", kEdit, 60, 8, 90, 12, 0},
      {8150, WC_BUTTON, L"READ FILE", kButton, 154, 8, 44, 12, 0},
      {8151, WC_BUTTON, L"WRITE FILE", kButton, 200, 8, 44, 12, 0},
      {-1, WC_STATIC, L"SIM SEL", kLabel, 250, 10, 30, 9, 0},
      {20036, WC_LISTBOX, L"", kSpinner, 282, 8, 40, 12, 0},
      {-1, WC_STATIC, L"ASN FLNM", kLabel, 8, 26, 50, 9, 0},
      {8804, WC_EDIT, L"", kEdit, 60, 24, 90, 12, 0},
      {11550, WC_BUTTON, L"READ ASN", kButton, 154, 24, 44, 12, 0},
      {750, WC_BUTTON, L"WRT ASN", kButton, 200, 24, 44, 12, 0},
      {752, WC_BUTTON, L"CLR ASN", kButton, 246, 24, 36, 12, 0},
      {-1, WC_STATIC, L"ASN LNS", kLabel, 286, 26, 30, 9, 0},
      {8805, WC_EDIT, L"", kEdit, 286, 36, 36, 12, 0},
      {-1, WC_STATIC, L"N SPIN", kLabel, 8, 42, 30, 9, 0},
      {8828, WC_EDIT, L"", kEdit, 40, 40, 30, 12, 0},
      {-1, WC_STATIC, L"K MAX", kLabel, 74, 42, 26, 9, 0},
      {8806, WC_EDIT, L"", kEdit, 100, 40, 24, 12, 0},
      {-1, WC_STATIC, L"LSF CYCS", kLabel, 128, 42, 36, 9, 0},
      {8807, WC_EDIT, L"", kEdit, 164, 40, 24, 12, 0},
      {8822, WC_BUTTON, L"QOR->2ND", kButton, 8, 52, 44, 11, 0},
      {8823, WC_BUTTON, L"2ND->QOR", kButton, 54, 52, 44, 11, 0},
      {8820, WC_BUTTON, L"1ST->2ND", kButton, 100, 52, 44, 11, 0},
      {8821, WC_BUTTON, L"2ND->1ST", kButton, 146, 52, 44, 11, 0},
      {8827, WC_BUTTON, L"WRT CTR", kButton, 192, 52, 44, 11, 0},
      {31, WC_BUTTON, L"WORDPAD", kButton, 238, 52, 44, 11, 0},
      {-1, WC_STATIC, L"", kFrame, 4, 70, 325, 190, 0},
      {-1, WC_STATIC, L"GROUND STATE", kLabel, 30, 74, 70, 9, 0},
      {-1, WC_STATIC, L"EXCITED STATE", kLabel, 190, 74, 70, 9, 0},
  };
  // The row index k is shared with boxes[st][k] and with the edit ids 8300 + 12 * st + k and 8500
  // + 12 * st + k.
  static const wchar_t *const rows[12] = {L"A",       L"B",       L"C",       L"eQq(zz)", L"eQq(xx)", L"eQq(yy)",
                                          L"eQq(xz)", L"DJ",      L"DJK",     L"DK",      L"dJ",      L"dK"};
  // Fit check-box ids per state and row. They do not follow row order: rows A, B and C get 8202,
  // 8200 and 8201, and from eQq(zz) on the ids run 8203 to 8211. Each excited id is its ground id
  // plus 12.
  static const int boxes[2][12] = {{8202, 8200, 8201, 8203, 8204, 8205, 8206, 8207, 8208, 8209, 8210, 8211},
                                   {8214, 8212, 8213, 8215, 8216, 8217, 8218, 8219, 8220, 8221, 8222, 8223}};
  for (int st = 0; st < 2; st++) {
    // x is 8 for the ground state and 170 for the excited state. Each row spans x to x + 154, so
    // the excited column ends at 324, inside the 325-wide frame that starts at x 4.
    short x = (short)(8 + 162 * st);
    v.push_back({-1, WC_STATIC, L"VAR", kLabel, (short)(x + 28), 84, 16, 9, 0});
    v.push_back({-1, WC_STATIC, L"STAT", kLabel, (short)(x + 28), 92, 18, 9, 0});
    v.push_back({-1, WC_STATIC, L"INITIAL/FIT", kLabel, (short)(x + 48), 92, 50, 9, 0});
    v.push_back({-1, WC_STATIC, L"STD DEV", kLabel, (short)(x + 104), 92, 40, 9, 0});
    for (int k = 0; k < 12; k++) {
      // Rows are 13 units apart from y 102. The last row (k = 11) sits at 245 and ends at 257,
      // inside the frame that runs from 70 to 260.
      short y = (short)(102 + 13 * k);
      v.push_back({-1, WC_STATIC, rows[k], kLabel, x, (short)(y + 2), 28, 9, 0});
      v.push_back({boxes[st][k], WC_BUTTON, L"", kCheck, (short)(x + 32), y, 10, 12, 0});
      // Value edit 8300 + 12 * st + k and deviation edit 8500 + 12 * st + k. For example, the
      // excited B row (st 1, k 1) gets 8313 and 8513, beside check box 8212.
      v.push_back({8300 + 12 * st + k, WC_EDIT, L"", kEdit, (short)(x + 46), y, 54, 12, 0});
      v.push_back({8500 + 12 * st + k, WC_EDIT, L"", kEdit, (short)(x + 102), y, 52, 12, 0});
    }
  }
  // The ORIGIN row reuses the excited column's offsets (202 = 170 + 32, 216 = 170 + 46, 272 = 170
  // + 102), so its check box and edits line up under that column.
  std::vector<DLGITEMDEF> tail = {
      {-1, WC_STATIC, L"ORIGIN", kLabel, 170, 262 - 2, 30, 9, 0},
      {8800, WC_BUTTON, L"", kCheck, 202, 258, 10, 12, 0},
      {8801, WC_EDIT, L"", kEdit, 216, 258, 54, 12, 0},
      {8802, WC_EDIT, L"", kEdit, 272, 258, 52, 12, 0},
      {-1, WC_STATIC, L"", kFrame, 4, 274, 325, 56, 0},
      {8814, WC_BUTTON, L"PREDICT ALL", kCheck, 8, 280, 56, 12, 0},
      {8815, WC_BUTTON, L"RUN", kButton, 66, 280, 30, 12, 0},
      {8152, WC_BUTTON, L"RD", kButton, 98, 280, 24, 12, 0},
      {-1, WC_STATIC, L"FILE NAME", kLabel, 126, 282, 40, 9, 0},
      {8812, WC_EDIT, L"", kEdit, 166, 280, 70, 12, 0},
      {-1, WC_STATIC, L"CALC LNS", kLabel, 8, 298, 36, 9, 0},
      {8809, WC_EDIT, L"", kEdit, 44, 296, 36, 12, 0},
      {-1, WC_STATIC, L"ASN LNS", kLabel, 84, 298, 32, 9, 0},
      {8811, WC_EDIT, L"", kEdit, 116, 296, 36, 12, 0},
      {-1, WC_STATIC, L"OMC", kLabel, 156, 298, 18, 9, 0},
      {8810, WC_EDIT, L"", kEdit, 174, 296, 60, 12, 0},
      {8825, WC_BUTTON, L"NLLSF", kButton, 240, 280, 36, 12, 0},
      {-1, WC_STATIC, L"SIG", kLabel, 240, 298, 14, 9, 0},
      {8826, WC_EDIT, L"", kEdit, 256, 296, 40, 12, 0},
      {-1, WC_STATIC, L"QUAD EXECUTABLE", kLabel, 8, 314, 64, 9, 0},
      {8808, WC_EDIT, L"", kEdit, 74, 312, 160, 12, 0},
      {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 240, 312, 40, 14, 0},
      {IDCANCEL, WC_BUTTON, L"CANCEL", kButton, 284, 312, 40, 14, 0},
  };
  // Appended after the loop, so the tail items follow the constant rows in the list.
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

std::vector<DLGITEMDEF> FgItems() {
  // Dialog 30000 is one fixed list. The b PRM, V+ FRQ and V- FRQ columns hold edits 30008-30010,
  // 30011-30013 and 30014-30016 for rows S1, S2 and S12. The TDM^2 fields 30006 and 30007 are
  // read-only. 30030 and 30031 are auto radio buttons in one group, which WS_GROUP on 30030
  // starts. 30032 to 30035 use BS_RADIOBUTTON, and each one opens its own WS_GROUP. Ids 8150,
  // 8151, 20036, 783 and 31 also appear in dialog 8000 or the rotor dialogs, each on a control of
  // the same kind and caption.
  return {
      {-1, WC_STATIC, L"", kFrame, 4, 4, 60, 70, 0},
      {30029, WC_LISTBOX, L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP | kChild, 8, 8, 24,
       60, 0},
      {-1, WC_STATIC, L"", kFrame, 66, 4, 250, 70, 0},
      {-1, WC_STATIC, L"BASIS SZ", kLabel, 70, 8, 40, 9, 0},
      {30003, WC_EDIT, L"", kEdit, 112, 6, 30, 12, 0},
      {-1, WC_STATIC, L"C PRM", kLabel, 150, 8, 30, 9, 0},
      {30017, WC_EDIT, L"", kEdit, 180, 6, 50, 12, 0},
      {-1, WC_STATIC, L"b PRM", kLabel, 112, 22, 40, 9, 0},
      {-1, WC_STATIC, L"V+ FRQ", kLabel, 172, 22, 40, 9, 0},
      {-1, WC_STATIC, L"V- FRQ", kLabel, 232, 22, 40, 9, 0},
      {-1, WC_STATIC, L"S1", kLabel, 70, 34, 30, 9, 0},
      {-1, WC_STATIC, L"S2", kLabel, 70, 47, 30, 9, 0},
      {-1, WC_STATIC, L"S12", kLabel, 70, 60, 30, 9, 0},
      {30008, WC_EDIT, L"", kEdit, 112, 32, 56, 12, 0},
      {30009, WC_EDIT, L"", kEdit, 112, 45, 56, 12, 0},
      {30010, WC_EDIT, L"", kEdit, 112, 58, 56, 12, 0},
      {30011, WC_EDIT, L"", kEdit, 172, 32, 56, 12, 0},
      {30012, WC_EDIT, L"", kEdit, 172, 45, 56, 12, 0},
      {30013, WC_EDIT, L"", kEdit, 172, 58, 56, 12, 0},
      {30014, WC_EDIT, L"", kEdit, 232, 32, 56, 12, 0},
      {30015, WC_EDIT, L"", kEdit, 232, 45, 56, 12, 0},
      {30016, WC_EDIT, L"", kEdit, 232, 58, 56, 12, 0},
      {-1, WC_STATIC, L"S1 FRQ  S2 FRQ  S0 FRQ", kLabel, 232, 8, 80, 9, 0},
      {-1, WC_STATIC, L"", kFrame, 4, 78, 312, 46, 0},
      {-1, WC_STATIC, L"S1[-] TDM", kLabel, 8, 82, 40, 9, 0},
      {30004, WC_EDIT, L"", kEdit, 50, 80, 50, 12, 0},
      {-1, WC_STATIC, L"TDM^2", kLabel, 104, 82, 26, 9, 0},
      {30006, WC_EDIT, L"", kEdit | ES_READONLY, 130, 80, 50, 12, 0},
      {-1, WC_STATIC, L"S2[+] TDM", kLabel, 8, 96, 40, 9, 0},
      {30005, WC_EDIT, L"", kEdit, 50, 94, 50, 12, 0},
      {-1, WC_STATIC, L"TDM^2", kLabel, 104, 96, 26, 9, 0},
      {30007, WC_EDIT, L"", kEdit | ES_READONLY, 130, 94, 50, 12, 0},
      {-1, WC_STATIC, L"LVL  -/+   EMS  FRQ", kLabel, 186, 80, 90, 9, 0},
      {30018, WC_EDIT, L"", kEdit, 186, 90, 30, 12, 0},
      {30022, WC_EDIT, L"", kEdit, 218, 90, 20, 12, 0},
      {30020, WC_EDIT, L"", kEdit, 240, 90, 70, 12, 0},
      {30019, WC_EDIT, L"", kEdit, 186, 104, 30, 12, 0},
      {30023, WC_EDIT, L"", kEdit, 218, 104, 20, 12, 0},
      {30021, WC_EDIT, L"", kEdit, 240, 104, 70, 12, 0},
      {-1, WC_STATIC, L"", kFrame, 4, 128, 312, 20, 0},
      {-1, WC_STATIC, L"ABS|EMS", kLabel, 8, 134, 32, 9, 0},
      {30030, WC_BUTTON, L"", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kChild, 40, 132, 10, 12, 0},
      {30031, WC_BUTTON, L"", BS_AUTORADIOBUTTON | kChild, 52, 132, 10, 12, 0},
      {-1, WC_STATIC, L"S1   S2", kLabel, 68, 134, 28, 9, 0},
      {30032, WC_BUTTON, L"", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP | kChild, 96, 132, 10, 12, 0},
      {30033, WC_BUTTON, L"", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP | kChild, 108, 132, 10, 12, 0},
      {-1, WC_STATIC, L"P-   P+", kLabel, 124, 134, 28, 9, 0},
      {30034, WC_BUTTON, L"", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP | kChild, 152, 132, 10, 12, 0},
      {30035, WC_BUTTON, L"", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP | kChild, 164, 132, 10, 12, 0},
      {-1, WC_STATIC, L"SIM", kLabel, 184, 134, 16, 9, 0},
      {20036, WC_LISTBOX, L"", kSpinner, 200, 132, 30, 12, 0},
      {783, WC_BUTTON, L"SCD", kCheck, 236, 132, 30, 12, 0},
      {-1, WC_STATIC, L"", kFrame, 4, 150, 312, 22, 0},
      {-1, WC_STATIC, L"INPUT FLNM", kLabel, 8, 154, 44, 9, 0},
      {30001, WC_EDIT, L"", kEdit, 52, 152, 60, 12, 0},
      {8150, WC_BUTTON, L"READ FILE", kButton, 114, 152, 40, 12, 0},
      {8151, WC_BUTTON, L"WRITE FILE", kButton, 156, 152, 40, 12, 0},
      {-1, WC_STATIC, L"BASE OUT FLNM", kLabel, 200, 154, 54, 9, 0},
      {30002, WC_EDIT, L"", kEdit, 254, 152, 58, 12, 0},
      {-1, WC_STATIC, L"CALC", kLabel, 8, 178, 20, 9, 0},
      {30039, WC_BUTTON, L"SHELL", kCheck, 30, 176, 34, 12, 0},
      {30026, WC_BUTTON, L"RUN", kButton, 66, 176, 26, 12, 0},
      {-1, WC_STATIC, L"EXECUTABLE", kLabel, 96, 178, 44, 9, 0},
      {30028, WC_EDIT, L"", kEdit, 140, 176, 172, 12, 0},
      {-1, WC_STATIC, L"FG MATRIX", kLabel, 8, 194, 40, 9, 0},
      {30036, WC_EDIT, L"", kEdit, 50, 192, 150, 12, 0},
      {30037, WC_BUTTON, L"READ", kButton, 204, 192, 26, 12, 0},
      {30038, WC_BUTTON, L"PRNT", kButton, 232, 192, 26, 12, 0},
      {31, WC_BUTTON, L"WORDPAD", kButton, 260, 192, 52, 12, 0},
      {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 150, 210, 50, 14, 0},
      {30, WC_BUTTON, L"APPLY", kButton, 206, 210, 50, 14, 0},
      {IDCANCEL, WC_BUTTON, L"CANCEL", kButton, 262, 210, 50, 14, 0},
  };
}

}  // namespace

// Both vectors are function-local statics, built on the first call only, before the dialogs array
// that points at their data. Because they are const they are never resized, so data() stays valid
// for the program's life. A second call returns the same array.
const DLGTEMPLATEDEF *VexaModelsDialogs(int *count) {
  static const std::vector<DLGITEMDEF> quad = QuadItems(), fg = FgItems();
  // Dialog 8000 is 333 x 335 units, and its lowest items, OK and CANCEL, end at 326. Dialog 30000
  // is 320 x 230, and its buttons end at 224.
  static const DLGTEMPLATEDEF dialogs[] = {
      {8000, nullptr, L"2ND ORDER QUADRUPOLE OPTIONS DIALOG", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
       20, 10, 333, 335, L"MS Sans Serif", 8, quad.data(), (int)quad.size()},
      {30000, nullptr, L"FULTON-GOUTERMAN EXCITON MODE OPTIONS DIALOG",
       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 20, 10, 320, 230, L"MS Sans Serif", 8, fg.data(),
       (int)fg.size()},
  };
  *count = (int)(sizeof dialogs / sizeof dialogs[0]);
  // *count is 2 here.
  return dialogs;
}
