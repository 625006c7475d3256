// Dialog templates of the rotor: the rigid rotor options dialog (200), the
// non-rigid options (201, 202), the combination-difference options (209),
// the per-set trackbar dialogs of rotor constants (203-206), band-type
// percentages (207) and temperatures (208), the first-order quadrupole
// trackbars (8001) and the V3 barrier dialog (4150). Rows of constants are
// laid out by loops over the control-id rules of each dialog.
#include <vector>

#include "platform/dialog.h"
#include "vexa/resources/tables.h"

namespace {

// The same styles as in the models dialogs, plus several more. kValue and kBar are bordered
// statics, used for shown values and for the strip made by Bar. The trackbar styles add auto
// ticks. Of the two window styles, kModeless adds WS_VISIBLE and drops DS_MODALFRAME.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kChild;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kChild;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | kChild;
constexpr DWORD kLabel = SS_LEFT | kChild;
constexpr DWORD kValue = SS_LEFT | WS_BORDER | kChild;
constexpr DWORD kFrame = SS_ETCHEDFRAME | kChild;
constexpr DWORD kBar = SS_LEFT | WS_BORDER | kChild;
constexpr DWORD kSpinner = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP | kChild;
constexpr DWORD kHTrack = TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP | kChild;
constexpr DWORD kVTrack = TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP | kChild;
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kModeless = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;

// A list of controls with short forms for each kind.
struct Items {
  std::vector<DLGITEMDEF> v;
  // Add narrows every coordinate to short, as the template stores it. The helpers below each fix a
  // height: 12 for edits, values, buttons, checks, radios and spinners, 14 for horizontal
  // trackbars, and 8 for the bar.
  void Add(int id, LPCTSTR cls, LPCTSTR text, DWORD style, int x, int y, int w, int h) {
    v.push_back({id, cls, text, style, (short)x, (short)y, (short)w, (short)h, 0});
  }
  // Labels are drawn 2 units below the row y and 9 units high, so their text sits beside the
  // 12-high fields of the same row. The id stays -1 unless a caller passes one for a label whose
  // text it changes.
  void Label(LPCTSTR t, int x, int y, int w, int id = -1) { Add(id, WC_STATIC, t, kLabel, x, y + 2, w, 9); }
  void Edit(int id, int x, int y, int w) { Add(id, WC_EDIT, L"", kEdit, x, y, w, 12); }
  void Value(int id, int x, int y, int w) { Add(id, WC_STATIC, L"", kValue, x, y, w, 12); }
  void Button(int id, LPCTSTR t, int x, int y, int w) { Add(id, WC_BUTTON, t, kButton, x, y, w, 12); }
  void Check(int id, LPCTSTR t, int x, int y, int w) { Add(id, WC_BUTTON, t, kCheck, x, y, w, 12); }
  void Radio(int id, LPCTSTR t, int x, int y, int w) { Add(id, WC_BUTTON, t, kRadio, x, y, w, 12); }
  void Spinner(int id, int x, int y, int w) { Add(id, WC_LISTBOX, L"", kSpinner, x, y, w, 12); }
  void Frame(int x, int y, int w, int h) { Add(-1, WC_STATIC, L"", kFrame, x, y, w, h); }
  void HTrack(int id, int x, int y, int w) { Add(id, TRACKBAR_CLASS, L"", kHTrack, x, y, w, 14); }
  // Vertical trackbars take a height instead of a width and are always 16 wide.
  void VTrack(int id, int x, int y, int h) { Add(id, TRACKBAR_CLASS, L"", kVTrack, x, y, 16, h); }
  // Every bar gets id 60. Each dialog here that has a bar adds exactly one.
  void Bar(int x, int y, int w) { Add(60, WC_STATIC, L"", kBar, x, y, w, 8); }
};

// Builds dialog 200 top to bottom in frames: file and scope fields, the assignment row, the A, B
// and C constants of both states, the executable path, and the run row.
std::vector<DLGITEMDEF> RigidRotorItems() {
  Items d;
  d.Frame(4, 4, 428, 66);
  d.Label(L"INPUT FLNM", 8, 8, 44);
  d.Edit(8120, 54, 8, 90);
  d.Button(8150, L"READ FILE", 148, 8, 44);
  d.Button(8151, L"WRITE FILE", 194, 8, 44);
  d.Label(L"T2E", 246, 8, 16);
  d.Spinner(8614, 264, 8, 36);
  d.Button(111, L"CDIF", 306, 8, 30);
  const struct {
    int id;
    LPCTSTR t;
  } scope[] = {{8600, L"J MAX"}, {8601, L"DEL K"}, {8615, L"ITN CUT"}, {8611, L"T1(K)"}, {8612, L"T2(K)"}, {8613, L"WT"}};
  // Six label/edit pairs, 68 units apart. The last one, WT (i = 5), has its label at 348 and its
  // edit from 378 to 410.
  for (int i = 0; i < 6; i++) {
    d.Label(scope[i].t, 8 + 68 * i, 24, 30);
    d.Edit(scope[i].id, 38 + 68 * i, 24, 32);
  }
  const LPCTSTR spin[4] = {L"EE", L"EO", L"OO", L"OE"};
  for (int i = 0; i < 4; i++) {
    d.Label(spin[i], 8 + 44 * i, 40, 12);
    // Ids 8631 to 8634, in the order EE, EO, OO, OE.
    d.Edit(8631 + i, 22 + 44 * i, 40, 24);
  }
  d.Label(L"CALC", 190, 40, 20);
  d.Label(L"NORM", 190, 54, 20);
  const LPCTSTR pc[3] = {L"%A", L"%B", L"%C"};
  for (int k = 0; k < 3; k++) {
    d.Label(pc[k], 212 + 50 * k, 40, 14);
    d.Edit(8608 + k, 226 + 50 * k, 40, 34);
    // CALC edits are 8608-8610 and NORM edits are 11526-11528. Dialog 207 uses 11526-11528 for its
    // three edits as well.
    d.Edit(11526 + k, 226 + 50 * k, 54, 34);
  }
  d.Button(8161, L"NORM", 366, 40, 30);
  d.Frame(4, 72, 428, 20);
  d.Button(11550, L"OPEN", 8, 76, 26);
  d.Label(L"ASN FLNM", 36, 76, 36);
  d.Edit(8121, 72, 76, 70);
  d.Label(L"LINES", 144, 76, 22);
  d.Edit(8122, 166, 76, 26);
  d.Check(8138, L"NRM", 194, 76, 26);
  d.Label(L"CYCS", 222, 76, 20);
  d.Edit(8616, 242, 76, 20);
  d.Label(L"REJ LEVEL", 264, 76, 36);
  d.Edit(8617, 300, 76, 30);
  d.Label(L"<=Ka", 332, 76, 18);
  d.Edit(8635, 350, 76, 20);
  d.Label(L"<=Kc", 372, 76, 18);
  d.Edit(8636, 390, 76, 22);
  d.Frame(4, 94, 428, 118);
  d.Check(8162, L"DELTA", 8, 98, 34);
  d.Button(8155, L"COPY I-->F", 46, 98, 44);
  d.Button(8154, L"COPY I<--F", 92, 98, 44);
  d.Label(L"FIT", 140, 98, 12);
  d.Spinner(8135, 154, 98, 50);
  const LPCTSTR rows[3] = {L"A", L"B", L"C"};
  for (int s = 0; s < 2; s++) {
    // x is 8 or 213. Ids use a stride of 22 per state, the same scheme as ConstantRows, so slot k
    // here (A 0, B 1, C 2) names the same constant as in dialogs 201-206. For example, excited C's
    // CALC/FIT edit is 8400 + 22 + 2 = 8424.
    int x = 8 + 205 * s;
    d.Label(s ? L"EXCITED STATE" : L"GROUND STATE", x + 60, 112, 70);
    d.Label(L"VAR", x + 10, 118, 16);
    d.Label(L"STAT", x + 10, 126, 18);
    d.Label(L"FILE I/O", x + 30, 126, 50);
    d.Label(L"CALC/FIT", x + 88, 126, 50);
    d.Label(L"STD DEV", x + 146, 126, 50);
    for (int k = 0; k < 3; k++) {
      int y = 138 + 14 * k;
      d.Label(rows[k], x, y, 8);
      d.Check(8200 + 22 * s + k, L"", x + 12, y, 12);
      d.Edit(8300 + 22 * s + k, x + 28, y, 56);
      d.Edit(8400 + 22 * s + k, x + 86, y, 56);
      d.Value(8500 + 22 * s + k, x + 144, y, 52);
    }
    d.Label(L"KAP", x, 180, 14);
    d.Edit(8619 + s, x + 28, 180, 56);
    d.Edit(8621 + s, x + 86, 180, 56);
    d.Edit(8623 + s, x + 144, 180, 52);
    d.Label(L"DEL I", x, 194, 20);
    d.Edit(8625 + s, x + 28, 194, 56);
    d.Edit(8627 + s, x + 86, 194, 56);
    d.Edit(8629 + s, x + 144, 194, 52);
  }
  // The origin in cm-1 is written with 15 significant digits and its
  // exponent ("2.99500000000000e+03"): its fields hold the whole text.
  d.Check(8800, L"ORIGIN", 212, 98, 36);
  d.Edit(8801, 250, 98, 64);
  d.Edit(8802, 316, 98, 64);
  d.Value(8803, 382, 98, 46);
  d.Frame(4, 214, 428, 20);
  d.Button(31, L"WORDPAD", 8, 218, 40);
  d.Label(L"ROTOR EXECUTABLE ", 52, 218, 70);
  d.Edit(8618, 122, 218, 306);
  d.Frame(4, 236, 428, 38);
  d.Label(L"CALC", 8, 240, 20);
  d.Button(8153, L"RUN", 30, 240, 28);
  d.Button(8156, L"READ", 60, 240, 28);
  d.Label(L"SIM", 96, 240, 14);
  d.Button(8157, L"A", 112, 240, 18);
  d.Button(8158, L"B", 132, 240, 18);
  d.Check(783, L"SCD", 156, 240, 28);
  d.Label(L"STATUS", 8, 256, 28);
  d.Edit(8131, 36, 256, 52);
  d.Label(L"CAL LNS", 92, 256, 30);
  d.Edit(8132, 122, 256, 40);
  d.Label(L"ASN LNS", 166, 256, 30);
  d.Edit(8134, 196, 256, 40);
  d.Label(L"OMC", 240, 256, 18);
  d.Edit(8133, 258, 256, 60);
  // OK is added directly, with BS_DEFPUSHBUTTON, because Button only makes plain push buttons.
  d.Add(IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 8, 278, 60, 14);
  d.Button(108, L"NON-RR PRMS", 120, 279, 60);
  d.Button(112, L"QUAD PRMS", 186, 279, 60);
  d.Button(IDCANCEL, L"CANCEL", 368, 279, 60);
  return d.v;
}

// Dialogs 201 and 202: rows of constants, ground half left, excited right.
// Rows from `gap_before` on sit `gap` units lower, under a heading of their own.
void ConstantRows(Items &d, const int *slots, const LPCTSTR *labels, int n, int y0, const int *label_ids = nullptr,
                  int gap_before = -1, int gap = 0) {
  for (int s = 0; s < 2; s++) {
    // The halves start at x 8 and 223. Their columns at x + 32 (fit check), x + 48, x + 104 and x
    // + 160 end at x + 208.
    int x = 8 + 215 * s;
    d.Label(s ? L"EXCITED STATE" : L"GROUND STATE", x + 70, y0, 70);
    d.Label(L"VAR", x + 30, y0 + 6, 16);
    d.Label(L"STAT", x + 30, y0 + 14, 18);
    d.Label(L"FILE I/O", x + 50, y0 + 14, 50);
    d.Label(L"CALC/FIT", x + 106, y0 + 14, 50);
    d.Label(L"STD DEV", x + 162, y0 + 14, 40);
    for (int r = 0; r < n; r++) {
      // Row y for the dialog 201 call (y0 14, gap_before 6, gap 8): row 5, PaPc, sits at 14 + 26 +
      // 70 = 110, and row 6, DJ, sits at 14 + 26 + 84 + 8 = 132, which leaves room for the heading
      // at 122. A negative gap_before turns the gap off.
      int k = slots[r], y = y0 + 26 + 14 * r + (gap_before >= 0 && r >= gap_before ? gap : 0);
      // label_ids holds two entries per row: ground at 2r and excited at 2r + 1. A null array, or
      // an entry of 0 or less, leaves the label at -1.
      int lid = label_ids && label_ids[2 * r + s] > 0 ? label_ids[2 * r + s] : -1;
      d.Label(labels[r], x, y, 28, lid);
      // Ids follow the slot k, not the row. Pa(z), slot 5, gets 8205, 8305, 8405 and 8505 in the
      // ground half, and 8227, 8327, 8427 and 8527 in the excited half. Slots must stay below 22,
      // so that excited ids (from 8222) never meet ground ones. Across dialogs 200-202 the slots
      // run 0 to 21.
      d.Check(8200 + 22 * s + k, L"", x + 32, y, 12);
      d.Edit(8300 + 22 * s + k, x + 48, y, 54);
      d.Edit(8400 + 22 * s + k, x + 104, y, 54);
      d.Value(8500 + 22 * s + k, x + 160, y, 48);
    }
  }
}

std::vector<DLGITEMDEF> NonRigidItems() {
  Items d;
  // Slots of dialog 201, in display order: 3-8 for the linear and cross terms, 9-13 for the
  // quartic terms.
  static const int slots[11] = {5, 3, 4, 7, 6, 8, 11, 10, 9, 13, 12};
  static const LPCTSTR labels[11] = {L"Pa(z)", L"Pb(x)", L"Pc(y)", L"PaPb", L"PbPc", L"PaPc",
                                     L"DJ",    L"DJK",   L"DK",    L"dJ/1", L"dK/2"};
  // Cross-term rows carry statics whose text the dialog switches (ground, excited).
  static const int label_ids[22] = {0, 0, 0, 0, 0, 0, 8450, 8447, 8451, 8448, 8452, 8449, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  d.Frame(4, 4, 432, 208);
  d.Label(L"LINEAR  AND CROSS TERMS", 8, 6, 100);
  d.Label(L"WATSON'S QUARTIC DISTORTION TERMS", 8, 122, 140);
  // Eleven rows start from y0 14, with the quartic rows (from row 6 on) pushed 8 lower.
  ConstantRows(d, slots, labels, 11, 14, label_ids, 6, 8);
  d.Frame(4, 214, 432, 62);
  d.Check(8136, L"A REDUCTION STAT", 8, 218, 80);
  // The same caption appears twice: 8136 for the ground half, and 8137 at x 223 for the excited
  // half.
  d.Check(8137, L"A REDUCTION STAT", 223, 218, 80);
  d.Label(L"E-FIELD", 310, 218, 30);
  d.Edit(8453, 342, 218, 50);
  d.Label(L"EULER ANGLE INERTIAL FRAME REORIENTATION", 8, 232, 170);
  const LPCTSTR eul[3] = {L"PHI", L"THETA", L"CHI"};
  for (int s = 0; s < 2; s++)
    for (int i = 0; i < 3; i++) {
      d.Label(eul[i], 8 + 215 * s + 68 * i, 246, 24);
      // The ids interleave the states for each angle: ground PHI is 8602 and excited PHI is 8603,
      // up to excited CHI at 8607.
      d.Edit(8602 + 2 * i + s, 34 + 215 * s + 68 * i, 246, 38);
    }
  d.Button(8166, L"PAF->IAF", 8, 262, 44);
  d.Button(8165, L"IAF->PAF", 54, 262, 44);
  d.Check(8643, L"ARBITRARY", 102, 262, 50);
  const LPCTSTR tri[3] = {L"PHI", L"THE", L"CHI"};
  for (int i = 0; i < 3; i++) {
    d.Label(tri[i], 156 + 64 * i, 262, 16);
    // The ARBITRARY angles use 8640-8642, a single row that is not split by state.
    d.Edit(8640 + i, 174 + 64 * i, 262, 42);
  }
  d.Add(IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 8, 280, 60, 14);
  d.Button(110, L"CUBIC PRMS", 190, 281, 60);
  d.Button(IDCANCEL, L"CANCEL", 372, 281, 60);
  return d.v;
}

std::vector<DLGITEMDEF> OddOrderItems() {
  Items d;
  // Slots 14-21 are the top of the 0-21 range. This dialog has no label ids and no gap.
  static const int slots[8] = {14, 15, 16, 17, 18, 19, 20, 21};
  static const LPCTSTR labels[8] = {L"Pa**3", L"Pb**3", L"Pc**3", L"Pa**2Pb", L"Pa**2Pc", L"Pb**2Pa", L"Pc**2Pa", L"Pa**5"};
  d.Frame(4, 4, 432, 152);
  d.Label(L"ODD ORDERS", 8, 6, 60);
  ConstantRows(d, slots, labels, 8, 14);
  d.Add(IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 8, 160, 60, 14);
  d.Button(IDCANCEL, L"CANCEL", 372, 161, 60);
  return d.v;
}

// Dialog 209 is a single column of fields and action buttons. ACT CHN is shown in value static
// 762, and the dialog has OK but no CANCEL.
std::vector<DLGITEMDEF> CombDiffItems() {
  Items d;
  d.Frame(4, 4, 252, 150);
  d.Label(L"ACT CHN", 8, 8, 34);
  d.Value(762, 44, 8, 20);
  d.Label(L"SIM FLNM", 70, 8, 36);
  d.Edit(8751, 108, 8, 144);
  d.Label(L"CD OUT FLNM", 8, 24, 50);
  d.Edit(8752, 60, 24, 80);
  d.Label(L"BEG FRQ", 8, 40, 34);
  d.Edit(8753, 44, 40, 80);
  d.Label(L"END FRQ", 130, 40, 34);
  d.Edit(8754, 166, 40, 86);
  d.Button(8750, L"FIND LOWER CD", 8, 56, 64);
  d.Label(L"CD MATCHES", 80, 56, 46);
  d.Edit(8755, 128, 56, 40);
  d.Button(8756, L"FIX ASN FRQS", 8, 72, 64);
  d.Button(8757, L"FIX FRQ CALIB", 76, 72, 64);
  d.Button(8758, L"ASN OFFSET", 8, 88, 64);
  d.Label(L"ASN FRQ OFFSET", 76, 88, 60);
  d.Edit(8759, 138, 88, 60);
  d.Button(8760, L"ASN LINES", 8, 104, 64);
  d.Label(L"ASN FRQ CUT", 76, 104, 46);
  d.Edit(8761, 124, 104, 44);
  d.Label(L"ASN ITN CUT", 170, 104, 44);
  d.Edit(8762, 214, 104, 38);
  d.Button(8763, L"ITN RATIO", 8, 120, 64);
  d.Add(IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 196, 136, 56, 14);
  return d.v;
}

// Dialogs 203-206: a row per constant, ground edit and slider left, excited right.
std::vector<DLGITEMDEF> ConstantTrackItems(const int *ks, const LPCTSTR *labels, int n, bool abc, bool cross) {
  Items d;
  d.Label(L"GROUND STATE", 30, 4, 70);
  d.Label(L"EXCITED STATE", 190, 4, 70);
  for (int r = 0; r < n; r++) {
    int y = 16 + 18 * r;
    for (int s = 0; s < 2; s++) {
      int x = 160 * s;
      // Cross rows get label ids 8447 + r in the ground half and 8450 + r in the excited half. The
      // other trackbar dialogs keep -1.
      int lid = cross ? (s == 0 ? 8447 : 8450) + r : -1;
      d.Label(labels[r], x + 4, y, 26, lid);
      // Edit 8400 + 22 * s + k has the same id as the CALC/FIT edit of that constant in dialogs
      // 200-202.
      d.Edit(8400 + 22 * s + ks[r], x + 30, y, 62);
      // Slider ids run in constant order, whatever the row order.
      int rank = 0;
      // rank counts the constants with a smaller k. For dialog 204 (k 5, 3, 4) the ranks are 2, 0
      // and 1, so the ground sliders get 42, 40 and 41 and the excited sliders 45, 43 and 44. The
      // ks must all differ: equal ks would give equal ranks and duplicate slider ids.
      for (int j = 0; j < n; j++) rank += ks[j] < ks[r];
      d.HTrack(40 + n * s + rank, x + 94, y - 1, 62);
    }
  }
  int y = 16 + 18 * n;
  // Only dialog 203 adds an ORIGIN row. With n 3 its slider takes 46, the first id after 40-45,
  // and edit 51 holds its own range.
  if (abc) {
    d.Label(L"ORIGIN", 4, y, 26);
    d.Edit(8802, 30, y, 90);
    d.HTrack(46, 122, y - 1, 150);
    d.Label(L"+/-", 276, y, 12);
    d.Edit(51, 290, y, 28);
    y += 18;
  }
  d.Button(52, L"CTR", 4, y, 24);
  d.Label(L"+/-", 32, y, 12);
  d.Edit(50, 46, y, 40);
  d.Check(8162, abc ? L"DEL" : L"DELTA", 92, y, 34);
  d.Button(8153, L"CALC", 130, y, 28);
  if (abc) d.Check(8163, L"B+C/B-C", 164, y, 46);
  // For dialog 203 (n 3): rows sit at 16, 34 and 52, the origin at 70, this row at 88, and the bar
  // from 104 to 112, so h gives a height of 116.
  d.Bar(4, y + 16, 312);
  return d.v;
}

// Dialogs 207 and 208: three labelled edits over three vertical sliders.
std::vector<DLGITEMDEF> VerticalTrackItems(const LPCTSTR *labels, int edit0, bool norm) {
  Items d;
  // Sliders 40-42 are vertical and 90 high, each under one of the edits edit0 to edit0 + 2.
  for (int i = 0; i < 3; i++) {
    d.Label(labels[i], 8 + 36 * i, 4, 20);
    d.Edit(edit0 + i, 4 + 36 * i, 14, 32);
    d.VTrack(40 + i, 12 + 36 * i, 30, 90);
  }
  int y = 124;
  // The NORM check, 11542, pushes the bar 14 lower. Dialog 207 gets its bar at 138 and a height of
  // 150; dialog 208 gets its bar at 124 and a height of 136.
  if (norm) {
    d.Check(11542, L"NORM", 4, y, 40);
    y += 14;
  }
  d.Bar(4, y, 104);
  return d.v;
}

std::vector<DLGITEMDEF> QuadTrackItems() {
  Items d;
  d.Label(L"+/-", 4, 4, 12);
  d.Edit(50, 18, 4, 40);
  d.Button(52, L"CTR", 62, 4, 24);
  d.Label(L"SPIN", 200, 4, 20);
  d.Edit(8040, 222, 4, 30);
  d.Label(L"GROUND STATE", 40, 20, 70);
  d.Label(L"EXCITED STATE", 170, 20, 70);
  d.Label(L"SYM AXIS", 4, 30, 36);
  d.Label(L"eQq", 60, 30, 20);
  d.Label(L"eQq", 170, 30, 20);
  const LPCTSTR rows[3] = {L"aa", L"bb", L"cc"};
  for (int k = 0; k < 3; k++) {
    int y = 42 + 14 * k;
    // Radios 8033-8035 sit under the SYM AXIS heading. Edits 8010-8012 hold the ground eQq and
    // 8013-8015 the excited eQq.
    d.Radio(8033 + k, rows[k], 4, y, 30);
    d.Edit(8010 + k, 40, y, 80);
    d.Edit(8013 + k, 150, y, 80);
  }
  for (int s = 0; s < 2; s++) {
    int x = 4 + 146 * s;
    d.Label(L"SYM AXIS", x, 88, 40);
    // The ground sliders are 40 (SYM AXIS) and 41 (SYM PRM), and the excited sliders 42 and 43,
    // through 2 * s.
    d.HTrack(40 + 2 * s, x + 40, 86, 96);
    d.Label(L"SYM PRM", x, 104, 40);
    d.HTrack(41 + 2 * s, x + 40, 102, 96);
  }
  d.Bar(4, 122, 282);
  return d.v;
}

std::vector<DLGITEMDEF> BarrierItems() {
  Items d;
  const LPCTSTR heads[4] = {L"Ta", L"Tb", L"Tc", L"V3"};
  for (int c = 0; c < 4; c++) {
    int x = 4 + 46 * c;
    d.Label(heads[c], x + 14, 4, 16);
    // The Ta, Tb and Tc columns (c < 3) take ids 4154 + c, 4157 + c and 4160 + c, and the V3
    // column takes 4151, 4152 and 4153. For example, Tb (c 1) at x 50 gets 4155, 4158 and 4161,
    // slider 41 and FIX radio 4164.
    int value = c < 3 ? 4154 + c : 4151, upper = c < 3 ? 4157 + c : 4152, lower = c < 3 ? 4160 + c : 4153;
    d.Edit(value, x, 14, 44);
    d.Edit(upper, x, 28, 44);
    // The upper-end edit sits above the slider (y 28) and the lower-end edit below it (y 124).
    // Slider 43 belongs to V3, which has no FIX radio.
    d.VTrack(c < 3 ? 40 + c : 43, x + 14, 42, 80);
    d.Edit(lower, x, 124, 44);
    if (c < 3) d.Radio(4163 + c, L"FIX", x + 4, 138, 32);
  }
  d.Label(L"F (RR)", 4, 154, 26);
  d.Edit(4166, 32, 154, 44);
  d.Label(L"AA SIM", 82, 154, 26);
  d.Spinner(20036, 110, 154, 24);
  d.Button(52, L"CTR", 140, 154, 24);
  d.Check(4167, L"COS", 4, 170, 30);
  d.Label(L"STATE", 38, 170, 24);
  d.Spinner(4168, 62, 170, 30);
  d.Button(8165, L"PAF->IAF", 96, 170, 40);
  d.Button(8153, L"RUN", 140, 170, 40);
  d.Bar(4, 186, 180);
  return d.v;
}

} // namespace

// Builds all twelve rotor templates on the first call and returns the same static array on every
// call after that. The vectors are const statics, so the data() pointers held in the array stay
// valid.
const DLGTEMPLATEDEF *VexaRotorDialogs(int *count) {
  static const int abc_k[3] = {0, 1, 2}, cor_k[3] = {5, 3, 4}, cross_k[3] = {7, 6, 8}, wdd_k[5] = {11, 10, 9, 13, 12};
  static const LPCTSTR abc_l[3] = {L"A", L"B(+)", L"C(-)"}, cor_l[3] = {L"Pa(z)", L"Pb(x)", L"Pc(y)"},
                       cross_l[3] = {L"PaPb", L"PbPc", L"PaPc"}, wdd_l[5] = {L"DJ", L"DJK", L"DK", L"dJ", L"dK"};
  static const LPCTSTR tdm_l[3] = {L"%A", L"%B", L"%C"}, temp_l[3] = {L"T1", L"T2", L"WT"};
  static const std::vector<DLGITEMDEF> rr = RigidRotorItems(), nr = NonRigidItems(), odd = OddOrderItems(),
                                       cd = CombDiffItems(),
                                       abc = ConstantTrackItems(abc_k, abc_l, 3, true, false),
                                       cor = ConstantTrackItems(cor_k, cor_l, 3, false, false),
                                       cross = ConstantTrackItems(cross_k, cross_l, 3, false, true),
                                       wdd = ConstantTrackItems(wdd_k, wdd_l, 5, false, false),
                                       tdm = VerticalTrackItems(tdm_l, 11526, true),
                                       temp = VerticalTrackItems(temp_l, 11529, false), quad = QuadTrackItems(),
                                       v3 = BarrierItems();
  // h returns the lowest edge, y + cy, over all items, plus a margin. For example, dialog 200's OK
  // ends at 278 + 14 = 292, so its height is 296. Widths stay fixed, while heights follow the
  // content.
  auto h = [](const std::vector<DLGITEMDEF> &v, int extra) {
    int bottom = 0;
    for (const DLGITEMDEF &i : v) bottom = i.y + i.cy > bottom ? i.y + i.cy : bottom;
    return (short)(bottom + extra);
  };
  // Dialogs 200-202 and 209 are modal at (20, 10). The trackbar dialogs 203-208, 8001 and 4150 are
  // modeless and visible at (40, 40).
  static const DLGTEMPLATEDEF dialogs[] = {
      {200, nullptr, L"RIGID ROTOR OPTIONS DIALOG", kModal, 20, 10, 436, h(rr, 4), L"MS Sans Serif", 8, rr.data(),
       (int)rr.size()},
      {201, nullptr, L"NON-RIGID ROTOR OPTIONS DIALOG", kModal, 20, 10, 440, h(nr, 4), L"MS Sans Serif", 8, nr.data(),
       (int)nr.size()},
      {202, nullptr, L"NON-RIGID ROTOR OPTIONS DIALOG", kModal, 20, 10, 440, h(odd, 4), L"MS Sans Serif", 8, odd.data(),
       (int)odd.size()},
      {209, nullptr, L"COMBINATION DIFFERENCE OPTIONS DIALOG", kModal, 20, 10, 260, h(cd, 4), L"MS Sans Serif", 8,
       cd.data(), (int)cd.size()},
      {203, nullptr, L"ROTATIONAL CONSTANT TRACKBAR DIALOG", kModeless, 40, 40, 320, h(abc, 4), L"MS Sans Serif", 8,
       abc.data(), (int)abc.size()},
      {204, nullptr, L"CORIOLIS CONSTANT TRACKBAR DIALOG", kModeless, 40, 40, 320, h(cor, 4), L"MS Sans Serif", 8,
       cor.data(), (int)cor.size()},
      {205, nullptr, L"CROSS TERM | DIPOLE MOMENT TRACKBAR DIALOG", kModeless, 40, 40, 320, h(cross, 4),
       L"MS Sans Serif", 8, cross.data(), (int)cross.size()},
      {206, nullptr, L"WATSON'S D DISTORTION CONSTANT TRACKBAR DIALOG", kModeless, 40, 40, 320, h(wdd, 4),
       L"MS Sans Serif", 8, wdd.data(), (int)wdd.size()},
      {207, nullptr, L"TDM^2", kModeless, 40, 40, 112, h(tdm, 4), L"MS Sans Serif", 8, tdm.data(), (int)tdm.size()},
      {208, nullptr, L"TEMPERATURES", kModeless, 40, 40, 112, h(temp, 4), L"MS Sans Serif", 8, temp.data(),
       (int)temp.size()},
      {8001, nullptr, L"1ST ORDER QUADRUPOLE TRACKBAR DIALOG", kModeless, 40, 40, 290, h(quad, 4), L"MS Sans Serif", 8,
       quad.data(), (int)quad.size()},
      {4150, nullptr, L"V3 BARRIER", kModeless, 40, 40, 188, h(v3, 4), L"MS Sans Serif", 8, v3.data(),
       (int)v3.size()},
  };
  *count = (int)(sizeof dialogs / sizeof dialogs[0]);
  // *count is 12 here.
  return dialogs;
}
