// Dialog templates of the assignment dialogs of a simulation set: JKK QN
// (800, 801 with F/M labels), filter (802), combination differences (744, 745
// with F/M labels), quadrupole QN (8002) and residuals (9001). All are
// modeless popups with caption and close box, visible from their creation on;
// the five rows of a list lie 12 units apart from y 8 on.
#include "platform/controls.h"
#include "platform/dialog.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/resources/tables.h"

// Every control is a visible child, so the dialogs need no ShowWindow call per control.
#define CHILD (WS_CHILD | WS_VISIBLE)
// DS_SETFONT makes the font name and size in each template (MS Sans Serif, 8) apply to the dialog.
#define POPUP (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT)
// This works only on true arrays: used on a pointer it would give a wrong count.
#define COUNT(items) (int)(sizeof(items) / sizeof(items[0]))
// Labels take id -1 because no code addresses them; they are 8 units high, which is less than the
// 12 of an edit.
#define LABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_LEFT | CHILD, x, y, cx, 8, 0}
// All headings share IDC_ASN_HEADING and sit on the top line at y 0, above the first row at y 8.
#define HEAD(x, cx, text) {IDC_ASN_HEADING, WC_STATIC, text, SS_LEFT | CHILD, x, 0, cx, 8, 0}
#define EDIT(id, x, y, cx) {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 12, 0}
// A read-only edit without WS_TABSTOP, so tabbing skips these display fields.
#define SHOW(id, x, y, cx) \
  {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | CHILD, x, y, cx, 12, 0}
#define BOX(id, x, y, cx, text) {id, WC_BUTTON, text, BS_AUTOCHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
// BS_CHECKBOX does not toggle when clicked, unlike BOX, so the dialog's code must set its check
// state itself.
#define PLAINBOX(id, x, y, cx, text) {id, WC_BUTTON, text, BS_CHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
#define BUTTON(id, x, y, cx, text) {id, WC_BUTTON, text, BS_PUSHBUTTON | WS_TABSTOP | CHILD, x, y, cx, 12, 0}
// BS_RADIOBUTTON is not automatic either, so the selection mark of the SEL column is set by the
// dialog's code.
#define RADIO(id, x, y, group) {id, WC_BUTTON, L"", BS_RADIOBUTTON | (group) | CHILD, x, y, 8, 12, 0}
// Every list's scroll bar shares IDC_ASN_SCROLL; it is 18 units high and sits below the rows at x
// 0.
#define SCROLL(x, y) {IDC_ASN_SCROLL, WC_SCROLLBAR, L"", SBS_VERT | CHILD, x, y, 16, 18, 0}
// This is a bordered strip 4 units high along the bottom edge; each dialog's height leaves room
// for it, e.g. residuals 114 + 4 = 118.
#define STRIP(x, y, cx) {IDC_ASN_SWATCH, WC_STATIC, L"", SS_LEFT | WS_BORDER | CHILD, x, y, cx, 4, 0}
// The five rows 0-4 lie at y 8, 20, 32, 44 and 56.
#define ROW_Y(r) (8 + 12 * (r))
// Only row 0 carries WS_GROUP, so the five SEL radios form one group that ends at the next
// WS_GROUP control.
#define SEL(r) RADIO(IDC_ASN_SEL + (r), 4, ROW_Y(r), (r) == 0 ? WS_GROUP : 0)
// Three 16-wide fields at x, x+16 and x+32, with six ids per row: q 0 is the upper triple and q 3
// the lower. Row 2's lower triple, for example, takes IDC_ASN_QN + 15, 16 and 17.
#define QN3(M, r, q, x) \
  M(IDC_ASN_QN + 6 * (r) + (q), x, ROW_Y(r), 16), M(IDC_ASN_QN + 6 * (r) + (q) + 1, (x) + 16, ROW_Y(r), 16), \
      M(IDC_ASN_QN + 6 * (r) + (q) + 2, (x) + 32, ROW_Y(r), 16)

// JKK QN 800: SEL, BAND, J' Ka' Kc', J" Ka" Kc", SIM ITN, SIM FREQ, EXPT FREQ, EXPT UNC.
#define JKK_ROW(r)                                                                                          \
  SEL(r), EDIT(IDC_ASN_BAND + (r), 20, ROW_Y(r), 16), QN3(EDIT, r, 0, 40), QN3(EDIT, r, 3, 92),           \
      EDIT(IDC_ASN_ITN + (r), 144, ROW_Y(r), 40), EDIT(IDC_ASN_SIMFRQ + (r), 188, ROW_Y(r), 60),            \
      EDIT(IDC_ASN_EXPFRQ + (r), 248, ROW_Y(r), 60), EDIT(IDC_ASN_EXPUNC + (r), 308, ROW_Y(r), 44)

// Only 800 has the CALC button. The last column ends at 308 + 44 = 352, and the strip runs from 2
// to 353, the dialog's width.
static const DLGITEMDEF jkk_items[] = {
    HEAD(2, 16, L"SEL"), HEAD(17, 22, L"BAND"), HEAD(42, 94, L"(U) QUANTUM NUMBERS (L)"),
    BOX(IDC_JKK_ITNORDER, 136, 0, 8, L""), HEAD(146, 40, L"SIM ITN"), HEAD(188, 56, L"SIM FREQ"),
    BOX(IDC_ASN_OMC, 240, 0, 8, L""), HEAD(250, 56, L"EXPT FREQ"), HEAD(308, 44, L"EXPT UNC"),
    JKK_ROW(0), JKK_ROW(1), JKK_ROW(2), JKK_ROW(3), JKK_ROW(4),
    SCROLL(0, 68),
    BOX(IDC_JKK_AUTOCTR, 20, 76, 46, L"AUTO CTR"), PLAINBOX(IDC_JKK_ASNLIST, 68, 76, 42, L"ASN LIST"),
    BOX(IDC_JKK_CD, 112, 76, 22, L"CD"),
    BUTTON(IDC_ASN_CALL, 136, 72, 36, L"CALL"), BUTTON(IDC_ASN_ASSIGN, 176, 72, 36, L"ASSIGN"),
    BUTTON(IDC_ASN_CLEAR, 216, 72, 36, L"CLEAR"), BUTTON(IDC_JKK_CALC, 260, 72, 24, L"CALC"),
    LABEL(288, 74, 18, L"UNC"), EDIT(IDC_ASN_UNC, 308, 68, 44),
    STRIP(2, 88, 351),
};

// JKK F/M QN 801: as 800 with the upper F/M after J' Ka' Kc' and the lower after J" Ka" Kc".
#define JKK_FM_ROW(r)                                                                                       \
  SEL(r), EDIT(IDC_ASN_BAND + (r), 20, ROW_Y(r), 16), QN3(EDIT, r, 0, 40),                                  \
      EDIT(IDC_ASN_FM + 2 * (r), 88, ROW_Y(r), 20), QN3(EDIT, r, 3, 112),                                   \
      EDIT(IDC_ASN_FM + 2 * (r) + 1, 160, ROW_Y(r), 20), EDIT(IDC_ASN_ITN + (r), 184, ROW_Y(r), 40),        \
      EDIT(IDC_ASN_SIMFRQ + (r), 228, ROW_Y(r), 60), EDIT(IDC_ASN_EXPFRQ + (r), 288, ROW_Y(r), 60),         \
      EDIT(IDC_ASN_EXPUNC + (r), 348, ROW_Y(r), 44)

// Each row's F/M pair takes IDC_ASN_FM + 2r (upper) and + 2r + 1 (lower). This pushes the
// frequency columns 40 units to the right, so the last column ends at 348 + 44 = 392, the dialog's
// width.
static const DLGITEMDEF jkk_fm_items[] = {
    HEAD(2, 16, L"SEL"), HEAD(17, 22, L"BAND"), HEAD(42, 130, L"(U)  QUANTUM NUMBERS  (L)"),
    BOX(IDC_JKK_ITNORDER, 176, 0, 8, L""), HEAD(186, 40, L"SIM ITN"), HEAD(228, 56, L"SIM FREQ"),
    BOX(IDC_ASN_OMC, 280, 0, 8, L""), HEAD(290, 56, L"EXPT FREQ"), HEAD(348, 44, L"EXPT UNC"),
    JKK_FM_ROW(0), JKK_FM_ROW(1), JKK_FM_ROW(2), JKK_FM_ROW(3), JKK_FM_ROW(4),
    SCROLL(0, 68),
    BOX(IDC_JKK_AUTOCTR, 20, 76, 46, L"AUTO CTR"), PLAINBOX(IDC_JKK_ASNLIST, 68, 76, 42, L"ASN LIST"),
    BOX(IDC_JKK_CD, 112, 76, 22, L"CD"),
    BUTTON(IDC_ASN_CALL, 172, 72, 36, L"CALL"), BUTTON(IDC_ASN_ASSIGN, 232, 72, 36, L"ASSIGN"),
    BUTTON(IDC_ASN_CLEAR, 288, 72, 36, L"CLEAR"),
    LABEL(328, 74, 18, L"UNC"), EDIT(IDC_ASN_UNC, 348, 68, 44),
    STRIP(2, 88, 390),
};

// Filter 802: the quantum number and the branch as one-row spinners, the value between them.
#define ONEROW(id, x, y) \
  {id, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, 32, 12, 0}

// A list box 12 units high with a vertical scroll bar shows one entry at a time and steps through
// the list like a spinner.
static const DLGITEMDEF filter_items[] = {
    LABEL(4, 8, 58, L"JKK QN MATCH"), ONEROW(IDC_FLT_QN, 64, 4),
    LABEL(4, 24, 58, L"JKK VALUE"), EDIT(IDC_FLT_VALUE, 64, 20, 32),
    LABEL(4, 40, 58, L"BRANCH MATCH"), ONEROW(IDC_FLT_BRANCH, 64, 36),
    STRIP(2, 52, 96),
};

// Combination differences 744: SEL, J' Ka' Kc', J" Ka" Kc", SIM ITN, OMC; the
// searches, loops, fixes and "ALL" below.
#define CD_ROW(r)                                                                                          \
  SEL(r), QN3(SHOW, r, 0, 20), QN3(SHOW, r, 3, 72), SHOW(IDC_ASN_ITN + (r), 124, ROW_Y(r), 44),            \
      SHOW(IDC_ASN_EXPFRQ + (r), 172, ROW_Y(r), 52)

// Every row field is read-only, and the OMC column reuses the IDC_ASN_EXPFRQ ids. The LS, US, LOOP
// and FIX boxes have empty text, with separate labels beside them.
static const DLGITEMDEF cd_items[] = {
    HEAD(4, 16, L"SEL"), HEAD(20, 96, L"(U) QUANTUM NUMBERS (L)"), HEAD(124, 44, L"SIM ITN"),
    HEAD(172, 40, L"OMC"),
    CD_ROW(0), CD_ROW(1), CD_ROW(2), CD_ROW(3), CD_ROW(4),
    SCROLL(0, 68),
    BOX(IDC_CD_LS, 20, 72, 10, L""), LABEL(31, 73, 12, L"LS"), BOX(IDC_CD_US, 44, 72, 10, L""),
    LABEL(55, 73, 12, L"US"), BOX(IDC_CD_LOOP, 68, 72, 10, L""), LABEL(79, 73, 20, L"LOOP"),
    BOX(IDC_CD_FIX, 100, 72, 10, L""), LABEL(111, 73, 14, L"FIX"),
    BUTTON(IDC_CD_ALL, 126, 70, 28, L"ALL"), BUTTON(IDC_ASN_ASSIGN, 158, 70, 32, L"ASSIGN"),
    BUTTON(IDC_ASN_CLEAR, 192, 70, 32, L"CLEAR"),
    STRIP(2, 88, 226),
};

// Combination differences 745: the F/M labels after each triple; no searches, loops or fixes.
#define CD_FM_ROW(r)                                                                                        \
  SEL(r), QN3(SHOW, r, 0, 20), SHOW(IDC_ASN_FM + 2 * (r), 68, ROW_Y(r), 20), QN3(SHOW, r, 3, 92),         \
      SHOW(IDC_ASN_FM + 2 * (r) + 1, 140, ROW_Y(r), 20), SHOW(IDC_ASN_ITN + (r), 164, ROW_Y(r), 44),        \
      SHOW(IDC_ASN_EXPFRQ + (r), 212, ROW_Y(r), 52)

// Only ASSIGN and CLEAR sit under the list; the same F/M id scheme as 801 applies.
static const DLGITEMDEF cd_fm_items[] = {
    HEAD(4, 16, L"SEL"), HEAD(20, 136, L"(U)  QUANTUM NUMBERS  (L)"), HEAD(164, 44, L"SIM ITN"),
    HEAD(212, 40, L"OMC"),
    CD_FM_ROW(0), CD_FM_ROW(1), CD_FM_ROW(2), CD_FM_ROW(3), CD_FM_ROW(4),
    SCROLL(0, 68),
    BUTTON(IDC_ASN_ASSIGN, 192, 70, 32, L"ASSIGN"), BUTTON(IDC_ASN_CLEAR, 228, 70, 32, L"CLEAR"),
    STRIP(2, 88, 266),
};

// Quadrupole QN 8002: SEL, F', F", SIM ITN, SIM FREQ, EXPT FREQ, EXPT UNC.
#define QUAD_ROW(r)                                                                                         \
  SEL(r), SHOW(IDC_ASN_QN + 2 * (r), 16, ROW_Y(r), 20), SHOW(IDC_ASN_QN + 2 * (r) + 1, 36, ROW_Y(r), 20),   \
      SHOW(IDC_ASN_ITN + (r), 60, ROW_Y(r), 40), SHOW(IDC_ASN_SIMFRQ + (r), 104, ROW_Y(r), 55),             \
      EDIT(IDC_ASN_EXPFRQ + (r), 160, ROW_Y(r), 55), EDIT(IDC_ASN_EXPUNC + (r), 216, ROW_Y(r), 44)

// The quantum numbers take two ids per row (IDC_ASN_QN + 2r and + 2r + 1), not six as in the JKK
// dialogs. Only the observed frequency and its uncertainty can be edited.
static const DLGITEMDEF quad_items[] = {
    HEAD(0, 18, L"SEL"), HEAD(20, 44, L"(U) QN (L)"), HEAD(68, 44, L"SIM ITN"), HEAD(116, 44, L"SIM FREQ"),
    BOX(IDC_ASN_OMC, 160, 0, 10, L""), HEAD(172, 46, L"EXPT FREQ"), HEAD(220, 40, L"EXPT UNC"),
    QUAD_ROW(0), QUAD_ROW(1), QUAD_ROW(2), QUAD_ROW(3), QUAD_ROW(4),
    SCROLL(0, 72),
    LABEL(28, 72, 30, L"ITN CUT"), SHOW(IDC_QQN_ITNCUT, 60, 68, 40),
    LABEL(108, 72, 42, L"2ND ORDER"), BOX(IDC_QQN_2ND, 152, 72, 10, L""),
    LABEL(164, 72, 16, L"WIN"), EDIT(IDC_QQN_WIN, 180, 68, 20),
    LABEL(200, 72, 16, L"UNC"), EDIT(IDC_ASN_UNC, 216, 68, 44),
    BUTTON(IDC_ASN_CALL, 88, 82, 36, L"CALL"), BUTTON(IDC_ASN_ASSIGN, 156, 82, 36, L"ASSIGN"),
    BUTTON(IDC_ASN_CLEAR, 224, 82, 36, L"CLEAR"),
    STRIP(2, 96, 259),
};

// Residuals 9001: the moments, the marked interval, scale and offset, the file.
static const DLGITEMDEF residual_items[] = {
    LABEL(16, 0, 40, L"MOMENTS"),
    BOX(IDC_RES_1ST, 4, 8, 28, L"1ST"), BOX(IDC_RES_AVE, 36, 8, 28, L"AVE"), SHOW(IDC_RES_1MOM, 4, 18, 64),
    BOX(IDC_RES_2ND, 4, 32, 28, L"2ND"), BOX(IDC_RES_RMS, 36, 32, 28, L"RMS"), SHOW(IDC_RES_2MOM, 4, 42, 64),
    BOX(IDC_RES_LIMIT, 2, 56, 37, L"LO LIM"), LABEL(41, 57, 28, L"HI LIM"),
    EDIT(IDC_RES_LO, 4, 65, 32), EDIT(IDC_RES_HI, 36, 65, 32),
    LABEL(4, 78, 30, L"SCALAR"), LABEL(38, 78, 30, L"OFFSET"),
    EDIT(IDC_RES_SCALAR, 4, 86, 32), EDIT(IDC_RES_OFFSET, 36, 86, 32),
    BUTTON(IDC_RES_WRITE, 4, 100, 64, L"WRITE BIN"),
    STRIP(2, 114, 67),
};

// Each entry gives id, caption, style, position, size, font and its item array with count. Both
// combination-difference templates share one caption, so their ids tell them apart.
const DLGTEMPLATEDEF VexaAssignmentDialogs[] = {
    {IDD_JKK_QN, nullptr, L"JKK QN DIALOG", POPUP, 10, 250, 353, 93, L"MS Sans Serif", 8, jkk_items,
     COUNT(jkk_items)},
    {IDD_JKK_FM_QN, nullptr, L"JKK F/M QN DIALOG", POPUP, 10, 250, 392, 94, L"MS Sans Serif", 8, jkk_fm_items,
     COUNT(jkk_fm_items)},
    {IDD_JKK_FILTER, nullptr, L"JKK FILTER DIALOG", POPUP, 370, 250, 98, 57, L"MS Sans Serif", 8, filter_items,
     COUNT(filter_items)},
    {IDD_JKK_CD, nullptr, L"COMBINATION DIFFERENCES DIALOG", POPUP, 10, 350, 230, 92, L"MS Sans Serif", 8,
     cd_items, COUNT(cd_items)},
    {IDD_JKK_FM_CD, nullptr, L"COMBINATION DIFFERENCES DIALOG", POPUP, 10, 350, 270, 92, L"MS Sans Serif", 8,
     cd_fm_items, COUNT(cd_fm_items)},
    {IDD_QUAD_QN, nullptr, L"QUADRUPOLE QN DIALOG", POPUP, 250, 350, 261, 102, L"MS Sans Serif", 8, quad_items,
     COUNT(quad_items)},
    {IDD_RESIDUALS, nullptr, L"RESIDUALS", POPUP, 480, 250, 71, 118, L"MS Sans Serif", 8, residual_items,
     COUNT(residual_items)},
};
// This is computed from the array, so it stays at the number of templates (now 7) when one is
// added or removed.
const int VexaAssignmentDialogCount = COUNT(VexaAssignmentDialogs);
