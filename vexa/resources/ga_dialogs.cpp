// Dialog templates of the genetic-algorithm fits: the options dialog
// "GENETIC ALGORITHM OPTIONS DIALOG" (20001), the rigid-rotor gene dialog
// (20004) and the non-rigid-rotor gene dialog (20005). A gene is one row of a
// status box and the LOW, HIGH and VALUE edits; the rows are laid out by
// loops.
#include <vector>

#include "platform/dialog.h"
#include "vexa/resources/tables.h"

namespace {

// Building blocks of the control styles; every control is a visible child. kSpinner is a bordered
// list box with a vertical scroll bar. LBS_NOINTEGRALHEIGHT keeps its 12-unit height as given
// instead of rounding it to whole items, so one row shows.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kChild;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kChild;
constexpr DWORD kLabel = SS_LEFT | kChild;
constexpr DWORD kFrame = SS_ETCHEDFRAME | kChild;
constexpr DWORD kSpinner = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP | kChild;
// Dialog style: modal-frame popup with caption and close box. DS_SETFONT makes the font named in
// the template apply.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Labels take id -1 and are 9 units tall. They sit 2 units below y, so their text lines up with a
// 12-unit edit placed at the same y.
void Label(std::vector<DLGITEMDEF> &v, const wchar_t *text, int x, int y, int cx) {
  v.push_back({-1, WC_STATIC, text, kLabel, (short)x, (short)(y + 2), (short)cx, 9, 0});
}

void Edit(std::vector<DLGITEMDEF> &v, int id, int x, int y, int cx) {
  v.push_back({id, WC_EDIT, L"", kEdit, (short)x, (short)y, (short)cx, 12, 0});
}

// Etched rectangle with no id, used only to group controls visually.
void Frame(std::vector<DLGITEMDEF> &v, int x, int y, int cx, int cy) {
  v.push_back({-1, WC_STATIC, L"", kFrame, (short)x, (short)y, (short)cx, (short)cy, 0});
}

// A gene row at (x, y): label, STAT box and the LOW, HIGH, VALUE edits.
void GeneRow(std::vector<DLGITEMDEF> &v, const wchar_t *label, int x, int y, int stat, int lo, int hi, int val) {
  // A null label skips the caption. The fields sit at x+36 (box), x+50, x+104 and x+158, so a row
  // spans 216 units; for x = 8, VALUE ends at 224. The two state columns step 220 apart, which
  // leaves a 4-unit gap.
  if (label) Label(v, label, x, y, 34);
  v.push_back({stat, WC_BUTTON, L"", kCheck, (short)(x + 36), (short)y, 10, 12, 0});
  Edit(v, lo, x + 50, y, 52);
  Edit(v, hi, x + 104, y, 52);
  Edit(v, val, x + 158, y, 58);
}

void GeneHeads(std::vector<DLGITEMDEF> &v, const wchar_t *title, int x, int y) {
  // Column captions sit 10 units below the title, each over its GeneRow field; STAT is at x+32, 4
  // units left of the box.
  Label(v, title, x, y, 100);
  Label(v, L"STAT", x + 32, y + 10, 20);
  Label(v, L"LOW", x + 50, y + 10, 40);
  Label(v, L"HIGH", x + 104, y + 10, 40);
  Label(v, L"VALUE", x + 158, y + 10, 40);
}

// Ids are plain numbers here. 3502 and 3503 are also the fit dialogs' limit ids, and 20036 is also
// the Voigt+ simulation list. Left-hand groups stack in frames at x 4 and the gene tools sit in
// the frame at x 308.
std::vector<DLGITEMDEF> OptionsItems() {
  std::vector<DLGITEMDEF> v;
  Frame(v, 4, 4, 300, 58);
  Label(v, L"GA INPUT FLNM", 8, 8, 60);
  Edit(v, 20010, 70, 8, 110);
  v.push_back({8150, WC_BUTTON, L"READ FILE", kButton, 184, 8, 48, 12, 0});
  v.push_back({8151, WC_BUTTON, L"WRITE FILE", kButton, 236, 8, 48, 12, 0});
  Label(v, L"NEXT INP", 8, 24, 60);
  Edit(v, 20011, 70, 24, 110);
  Label(v, L"BASE OUT FLNM", 8, 40, 60);
  Edit(v, 20012, 70, 40, 110);
  v.push_back({20035, WC_BUTTON, L"OLD POP STAT", kCheck, 184, 40, 70, 12, 0});
  Frame(v, 4, 64, 300, 40);
  Label(v, L"EXPT DATA", 8, 66, 40);
  Label(v, L"FLNM", 8, 74, 40);
  Edit(v, 20013, 70, 68, 110);
  v.push_back({20034, WC_BUTTON, L"DISK", kCheck, 184, 68, 34, 12, 0});
  v.push_back({2341, WC_BUTTON, L"STAT", kCheck, 222, 68, 34, 12, 0});
  Label(v, L"LOW PT LIMIT", 8, 86, 56);
  Edit(v, 3502, 70, 86, 60);
  Label(v, L"HIGH PT LIMIT", 136, 86, 56);
  Edit(v, 3503, 194, 86, 60);
  Frame(v, 4, 106, 300, 66);
  Label(v, L"SCORE OUT FLNM", 8, 110, 60);
  Edit(v, 20014, 70, 110, 110);
  Label(v, L"POP FLNM", 8, 124, 60);
  Edit(v, 20015, 70, 124, 110);
  Label(v, L"POP SIZE", 8, 140, 44);
  Edit(v, 20017, 52, 140, 44);
  Label(v, L"REPL SIZE", 100, 140, 40);
  Edit(v, 20018, 142, 140, 44);
  Label(v, L"NUM GENS", 192, 140, 40);
  Edit(v, 20016, 234, 140, 44);
  Label(v, L"CROSS PROB", 8, 156, 44);
  Edit(v, 20019, 52, 156, 44);
  Label(v, L"MUT PROB", 100, 156, 40);
  Edit(v, 20020, 142, 156, 44);
  Label(v, L"SEED", 192, 156, 40);
  Edit(v, 20021, 234, 156, 44);
  Frame(v, 4, 174, 300, 22);
  Label(v, L"SCORE FUNC", 8, 178, 44);
  v.push_back({20022, WC_LISTBOX, L"", kSpinner, 54, 178, 50, 12, 0});
  Label(v, L"CC RADIUS", 110, 178, 40);
  Edit(v, 20023, 152, 178, 36);
  Label(v, L"EXACT UPDATE", 194, 178, 52);
  Edit(v, 20029, 248, 178, 36);
  Frame(v, 4, 198, 300, 22);
  Label(v, L"GA EXECUTABLE", 8, 202, 60);
  Edit(v, 20009, 70, 202, 140);
  v.push_back({20008, WC_BUTTON, L"RUN", kButton, 214, 202, 30, 12, 0});
  Label(v, L"NPROC", 248, 202, 26);
  Edit(v, 350, 276, 202, 24);
  Frame(v, 308, 4, 148, 216);
  Label(v, L"GENE", 312, 8, 24);
  v.push_back({20027, WC_LISTBOX, L"", kSpinner, 338, 8, 54, 12, 0});
  // Read-only and not a tab stop, beside the GENE list.
  v.push_back({20028, WC_EDIT, L"", kEdit | ES_READONLY, 396, 8, 30, 12, 0});
  v.push_back({20024, WC_BUTTON, L"SHOW SCORE", kCheck, 312, 24, 64, 12, 0});
  v.push_back({20025, WC_BUTTON, L"SHOW POP", kCheck, 380, 24, 64, 12, 0});
  v.push_back({20026, WC_BUTTON, L"SELECT DIST", kCheck, 312, 38, 64, 12, 0});
  Label(v, L"SIM UPD", 312, 56, 30);
  v.push_back({20036, WC_LISTBOX, L"", kSpinner, 346, 56, 30, 12, 0});
  v.push_back({783, WC_BUTTON, L"SCD", kCheck, 384, 56, 34, 12, 0});
  v.push_back({20030, WC_BUTTON, L"COPY GA-->QOR", kButton, 312, 74, 68, 12, 0});
  v.push_back({20031, WC_BUTTON, L"COPY QOR-->GA", kButton, 384, 74, 68, 12, 0});
  v.push_back({20032, WC_BUTTON, L"UPDATE GA PRMS", kButton, 312, 90, 68, 12, 0});
  v.push_back({20033, WC_BUTTON, L"GET AVE PRMS", kButton, 384, 90, 68, 12, 0});
  v.push_back({117, WC_BUTTON, L"RIGID PRMS", kButton, 312, 106, 68, 12, 0});
  v.push_back({118, WC_BUTTON, L"NON-RR PRMS", kButton, 384, 106, 68, 12, 0});
  v.push_back({107, WC_BUTTON, L"QOR", kButton, 312, 122, 68, 12, 0});
  v.push_back({31, WC_BUTTON, L"WORDPAD", kButton, 384, 122, 68, 12, 0});
  // IDOK carries BS_DEFPUSHBUTTON, so Enter in the dialog acts as OK.
  v.push_back({IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 312, 200, 64, 14, 0});
  v.push_back({IDCANCEL, WC_BUTTON, L"CANCEL", kButton, 384, 200, 64, 14, 0});
  return v;
}

// Gene ids are 20100 + slot (STAT), 20200 + slot (LOW), 20300 + slot (HIGH) and 20400 + slot
// (VALUE), with 15 added for the excited state. This dialog takes slots 0-2 and the non-rigid
// dialog slots 3-14, so each state's 15 slots are unique across both. For example, excited B/B+C
// (st = 1, k = 1) gets 20116, 20216, 20316 and 20416.
std::vector<DLGITEMDEF> RigidItems() {
  std::vector<DLGITEMDEF> v;
  // Scope of the calculation, spin weights, the energy unit, the B+C/B-C
  // form, the origin offset, the number of widths and the buttons.
  Frame(v, 4, 4, 176, 44);
  Label(v, L"SCOPE OF CALC", 8, 4, 60);
  Label(v, L"J MAX", 8, 16, 24);
  Edit(v, 20600, 34, 16, 30);
  Label(v, L"DK ORDER", 70, 16, 36);
  Edit(v, 20601, 108, 16, 30);
  Label(v, L"ITN CUT", 8, 31, 28);
  Edit(v, 20602, 38, 31, 44);
  v.push_back({20605, WC_BUTTON, L"GND STATE ONLY", kCheck, 88, 31, 88, 12, 0});
  Frame(v, 184, 4, 160, 44);
  Label(v, L"NUCLEAR SPIN WTS", 188, 4, 70);
  const wchar_t *spins[4] = {L"EE", L"EO", L"OO", L"OE"};
  for (int i = 0; i < 4; i++) {
    Label(v, spins[i], 188 + 38 * i, 16, 12);
    // Weight edits get ids 8631-8634, one every 38 units, each 14 units right of its label.
    Edit(v, 8631 + i, 202 + 38 * i, 16, 22);
  }
  Label(v, L"T2E", 188, 31, 14);
  v.push_back({8614, WC_LISTBOX, L"", kSpinner, 204, 31, 40, 12, 0});
  v.push_back({8163, WC_BUTTON, L"B+C/B-C STAT", kCheck, 250, 31, 70, 12, 0});
  Label(v, L"ORIGIN", 348, 4, 30);
  Edit(v, 20505, 348, 14, 56);
  Label(v, L"# WIDTHS", 348, 31, 38);
  Edit(v, 20070, 386, 31, 18);
  v.push_back({IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 408, 6, 40, 14, 0});
  v.push_back({IDCANCEL, WC_BUTTON, L"CANCEL", kButton, 408, 26, 40, 14, 0});
  // Rotational constants and inertial defect of both states; the band
  // origin centre in the excited block.
  Frame(v, 4, 50, 445, 88);
  const wchar_t *abc[3] = {L"A", L"B/B+C", L"C/B-C"};
  for (int st = 0; st < 2; st++) {
    int x = 8 + 220 * st;
    GeneHeads(v, st == 0 ? L"GROUND STATE" : L"EXCITED STATE DELTAS", x, 50);
    for (int k = 0; k < 3; k++)
      GeneRow(v, abc[k], x, 70 + 13 * k, 20100 + 15 * st + k, 20200 + 15 * st + k, 20300 + 15 * st + k,
              20400 + 15 * st + k);
    // Ground and excited ids interleave: STAT 20510/20511, LOW 20512/20513, HIGH 20514/20515,
    // VALUE 20516/20517.
    GeneRow(v, L"DEL I", x, 109, 20510 + st, 20512 + st, 20514 + st, 20516 + st);
  }
  // Placed in the excited column under DEL I. Its value id is 20504, not 20503; the ORIGIN edit is
  // 20505.
  GeneRow(v, L"ORI CTR", 228, 122, 20500, 20501, 20502, 20504);
  // Transition moment and temperatures (left), line shape and the
  // experimental data (right).
  Frame(v, 4, 140, 445, 97);
  Label(v, L"TM/DIPOLE ORIENTATION", 8, 140, 100);
  // The two genes interleave with a step of three: STAT 20072/20073, LOW 20075/20076, HIGH
  // 20078/20079, VALUE 20081/20082. The MAG edits follow at 20083-20085.
  GeneRow(v, L"A-BC", 8, 150, 20072, 20075, 20078, 20081);
  GeneRow(v, L"BC", 8, 163, 20073, 20076, 20079, 20082);
  Label(v, L"MAG", 8, 176, 20);
  const wchar_t *pcs[3] = {L"%A", L"%B", L"%C"};
  for (int i = 0; i < 3; i++) {
    Label(v, pcs[i], 44 + 58 * i, 176, 12);
    Edit(v, 20083 + i, 58 + 58 * i, 176, 42);
  }
  Label(v, L"TEMPERATURE MODEL (T2=T1*TS)", 8, 189, 120);
  GeneRow(v, L"T1  (K)", 8, 199, 20050, 20052, 20054, 20056);
  GeneRow(v, L"TS", 8, 212, 20051, 20053, 20055, 20057);
  // At y 224 the 12-unit fields end at 236, inside the frame that ends at 237 (140 + 97).
  GeneRow(v, L"T2 WT", 8, 225 - 1, 20058, 20059, 20060, 20061);
  Label(v, L"LINESHAPE MODEL", 228, 140, 80);
  GeneRow(v, L"LORZ", 228, 150, 20062, 20063, 20064, 20065);
  GeneRow(v, L"GAUS", 228, 163, 20066, 20067, 20068, 20069);
  Label(v, L"EXPT DATA", 228, 176, 60);
  // Here the id order is STAT, VALUE, LOW, HIGH. SLOPE gets 20606, 20607, 20608 and 20609, and
  // each following gene adds 4.
  GeneRow(v, L"SLOPE", 228, 186, 20606, 20608, 20609, 20607);
  GeneRow(v, L"OFFSET", 228, 199, 20610, 20612, 20613, 20611);
  GeneRow(v, L"X SCL", 228, 212, 20614, 20616, 20617, 20615);
  GeneRow(v, L"SIM SCL", 228, 225 - 1, 20618, 20620, 20621, 20619);
  return v;
}

std::vector<DLGITEMDEF> NonRigidItems() {
  std::vector<DLGITEMDEF> v;
  static const wchar_t *const labels[12] = {L"Pa(z)", L"Pb(x)", L"Pc(y)", L"PaPb", L"PbPc", L"PaPc",
                                            L"DJ",    L"DJK",   L"DK",    L"dJ/1", L"dK/2", L"Pa**3"};
  // Maps display row to gene slot; row 0 (Pa(z)) uses slot 5, giving ground ids
  // 20105/20205/20305/20405 and excited ids 20120/20220/20320/20420. Slots 3-14 each appear once.
  static const int slots[12] = {5, 3, 4, 7, 6, 8, 11, 10, 9, 13, 12, 14};
  Frame(v, 4, 4, 441, 192);
  for (int st = 0; st < 2; st++) {
    int x = 8 + 220 * st;
    GeneHeads(v, st == 0 ? L"GROUND STATE" : L"EXCITED STATE DELTAS", x, 4);
    if (st == 1) Label(v, L"DELTA", x, 14, 28);
    for (int r = 0; r < 12; r++) {
      int k = slots[r], o = 15 * st;
      // Rows step 13 from y 24. The last, r = 11, sits at 167 and ends at 179, clear of the check
      // box at 182.
      GeneRow(v, labels[r], x, 24 + 13 * r, 20100 + k + o, 20200 + k + o, 20300 + k + o, 20400 + k + o);
    }
    v.push_back({20603 + st, WC_BUTTON, L"A REDUCTION STAT", kCheck, (short)x, 182, 80, 12, 0});
  }
  Frame(v, 4, 198, 441, 48);
  Label(v, L"INERTIAL AXIS REORIETATION ANGLES", 8, 196, 150);
  static const wchar_t *const angles[3] = {L"PHI", L"THE", L"CHI"};
  for (int a = 0; a < 3; a++)
    for (int st = 0; st < 2; st++) {
      // Each angle takes 8 ids with ground and excited interleaved: STAT b, LOW b+2, HIGH b+4,
      // VALUE b+6. For example, excited THE (a = 1, st = 1) gives 20559, 20561, 20563 and 20565.
      int b = 20550 + 8 * a + st;
      GeneRow(v, angles[a], 8 + 220 * st, 208 + 12 * a, b, b + 2, b + 4, b + 6);
    }
  v.push_back({IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 320, 247, 56, 12, 0});
  v.push_back({IDCANCEL, WC_BUTTON, L"CANCEL", kButton, 384, 247, 56, 12, 0});
  return v;
}

}  // namespace

// Builds the three item lists once, on the first call, and returns a static array of three
// templates, with the count written through count. The caller must pass a non-null count.
const DLGTEMPLATEDEF *VexaGaDialogs(int *count) {
  // The vectors are static and never changed after construction. That keeps the data() pointers
  // stored in dialogs valid for the whole run. They are declared first, so they exist before
  // dialogs takes those pointers.
  static const std::vector<DLGITEMDEF> options = OptionsItems(), rigid = RigidItems(), nonrigid = NonRigidItems();
  static const DLGTEMPLATEDEF dialogs[] = {
      {20001, nullptr, L"GENETIC ALGORITHM OPTIONS DIALOG", kStyle, 20, 10, 460, 224, L"MS Sans Serif", 8,
       options.data(), (int)options.size()},
      {20004, nullptr, L"GENETIC ALGORITHM RIGID ROTOR OPTIONS DIALOG", kStyle, 20, 10, 453, 240, L"MS Sans Serif", 8,
       rigid.data(), (int)rigid.size()},
      {20005, nullptr, L"GENETIC ALGORITHM NON-RIGID ROTOR OPTIONS DIALOG", kStyle, 20, 10, 449, 261,
       L"MS Sans Serif", 8, nonrigid.data(), (int)nonrigid.size()},
  };
  *count = (int)(sizeof dialogs / sizeof dialogs[0]);
  return dialogs;
}
