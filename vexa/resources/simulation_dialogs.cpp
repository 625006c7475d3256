// Dialog templates of the simulation control: the panel (11500, two sets side
// by side) and the per-set dialogs of scalar, offset and slope (1201), the
// sine baseline (1203), Chebyshev baseline, power normalisation and chirp
// (1280) and the line shape (1300). All are modeless popups with caption and
// close box, visible from their creation on.
#include "platform/dialog.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/resources/tables.h"

// Every item below includes this, so each control shows as soon as its dialog is built.
#define CHILD (WS_CHILD | WS_VISIBLE)
// Labels and group boxes carry id -1 and are fixed at 9 units tall.
#define LABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_LEFT | CHILD, x, y, cx, 9, 0}
#define CLABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_CENTER | CHILD, x, y, cx, 9, 0}
#define GROUP(x, y, cx, cy, text) {-1, WC_BUTTON, text, BS_GROUPBOX | CHILD, x, y, cx, cy, 0}
// Edits are 10 tall; ES_AUTOHSCROLL lets the text run past the box's width.
#define EDIT(id, x, y, cx) {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
// An auto check box flips its own check on each click.
#define BOX(id, x, y, cx, text) {id, WC_BUTTON, text, BS_AUTOCHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
// BS_CHECKBOX does not change its check on a click, so its state changes only when it is set from
// code.
#define PLAINBOX(id, x, y, cx, text) {id, WC_BUTTON, text, BS_CHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
#define BUTTON(id, x, y, cx, text) {id, WC_BUTTON, text, BS_PUSHBUTTON | WS_TABSTOP | CHILD, x, y, cx, 11, 0}
// BS_MULTILINE wraps the caption over the button's height.
#define TALLBUTTON(id, x, y, cx, cy, text) \
  {id, WC_BUTTON, text, BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | CHILD, x, y, cx, cy, 0}
// An empty bordered static, used as the set letter field and as the colour bar.
#define FRAME(id, x, y, cx, cy) {id, WC_STATIC, L"", SS_LEFT | WS_BORDER | CHILD, x, y, cx, cy, 0}
// At 11 units tall the list shows a single row, and the vertical scroll bar steps through the
// entries; LBS_NOTIFY reports selection changes to the dialog.
#define ONEROW(id, x, y, cx) \
  {id, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 11, 0}
#define VSCROLL(id, x, y, cy) {id, WC_SCROLLBAR, L"", SBS_VERT | CHILD, x, y, 9, cy, 0}
#define HSCROLL(id, x, y, cx) {id, WC_SCROLLBAR, L"", SBS_HORZ | CHILD, x, y, cx, 9, 0}
// The slider is 100 tall, the span SLIDER_COLUMN keeps between its "x2" and "/2" buttons.
#define SLIDER(id, x, y) {id, TRACKBAR_CLASS, L"", TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP | CHILD, x, y, 12, 100, 0}
// Works only on a true array; a pointer would give sizeof(pointer) / sizeof(element).
#define COUNT(items) (int)(sizeof(items) / sizeof(items[0]))
#define POPUP (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT)

// Panel rows: 12 units apart; the right column lies 72 units right of the left.
#define COL2 72
// Expands M twice, the second time with id + 1 and shifted by COL2. For example, PAIR(BOX,
// IDC_SC_DSP, 61, 34, 30, L"") gives 11501 at x 61 and 11502 at x 133.
#define PAIR(M, id, x, y, ...) M(id, x, y, __VA_ARGS__), M(id + 1, x + COL2, y, __VA_ARGS__)
#define PAIR_EDIT(id, x, y, cx) EDIT(id, x, y, cx), EDIT(id + 1, x + COL2, y, cx)
#define PAIR_ONEROW(id, x, y, cx) ONEROW(id, x, y, cx), ONEROW(id + 1, x + COL2, y, cx)
// ROWLBL is 55 wide and ends at x 60, just before column A at 61. DLGLBL is 79 wide and ends at
// 84.
#define ROWLBL(y, text) LABEL(5, y, 55, text)
#define DLGLBL(y, text) LABEL(5, y, 79, text)

// Five groups are stacked edge to edge: 1, 105, 161, 217 and 309, with the last ending at 379
// inside the 381-unit window. The right column's widest items end at 129 + 72 = 201, inside the
// group's right edge at 204. The swatch (60), set letter (762) and colour scroll bar (21) use the
// same numbers as IDC_SIM_SWATCH, IDC_SIM_SETLBL and IDC_SIM_RGB. The channel list and intercept
// match IDC_SIM_CHN and IDC_SIM_INTERCEPT. The two label boxes are unpaired.
static const DLGITEMDEF control_items[] = {
    GROUP(2, 1, 202, 104, L"SIMULATIONS"),
    ROWLBL(9, L"SETS"), HSCROLL(IDC_SC_SETSCROLL, 61, 9, 140),
    ROWLBL(22, L"SET | COLOUR"),
    FRAME(IDC_SC_SETLBL, 61, 21, 14, 10), FRAME(IDC_SC_SETLBL + 1, 61 + COL2, 21, 14, 10),
    FRAME(IDC_SC_SWATCH, 78, 21, 36, 10), FRAME(IDC_SC_SWATCH + 1, 78 + COL2, 21, 36, 10),
    VSCROLL(IDC_SC_RGB, 117, 20, 12), VSCROLL(IDC_SC_RGB + 1, 117 + COL2, 20, 12),
    ROWLBL(34, L"DSP | EDIT STAT"), PAIR(BOX, IDC_SC_DSP, 61, 34, 30, L""), PAIR(BOX, IDC_SC_EDIT, 97, 34, 30, L""),
    ROWLBL(46, L"SIM FILE"), PAIR(BUTTON, IDC_SC_OPEN, 61, 45, 32, L"OPEN"),
    PAIR(BUTTON, IDC_SC_RDQOR, 97, 45, 32, L"RD QOR"),
    ROWLBL(58, L"FILE NAME"), PAIR_EDIT(IDC_SC_FLNM, 61, 57, 68),
    ROWLBL(70, L"CAL | ASN LNS"), PAIR_EDIT(IDC_SC_LINES, 61, 69, 32), PAIR_EDIT(IDC_SC_ASNLNS, 97, 69, 32),
    ROWLBL(82, L"SUM | OMC"), PAIR(BOX, IDC_SC_SUM, 61, 82, 10, L""), PAIR_EDIT(IDC_SC_OMC, 75, 81, 54),
    ROWLBL(94, L"ASSIGNMENTS"), PAIR(BUTTON, IDC_SC_WRT, 61, 93, 21, L"WRT"),
    PAIR(BUTTON, IDC_SC_CLR, 84, 93, 21, L"CLR"), PAIR(BUTTON, IDC_SC_PUB, 107, 93, 22, L"PUB"),

    GROUP(2, 105, 202, 56, L"SCALING"),
    ROWLBL(114, L"TB | SCALAR"), PAIR(BOX, IDC_SC_SOS, 61, 114, 10, L""), PAIR_EDIT(IDC_SC_SCALAR, 75, 113, 54),
    ROWLBL(126, L"SIN TB | OFS"), PAIR(BOX, IDC_SC_SINE, 61, 126, 10, L""), PAIR_EDIT(IDC_SC_OFFSET, 75, 125, 54),
    ROWLBL(138, L"CHIRP TB | SLP"), PAIR(BOX, IDC_SC_CHEBY, 61, 138, 10, L""),
    PAIR_EDIT(IDC_SC_SLOPE, 75, 137, 54),
    ROWLBL(150, L"EXP CHN |  ITC"), PAIR_ONEROW(IDC_SC_EXPCHN, 61, 149, 20), PAIR_EDIT(IDC_SC_INTERCEPT, 83, 149, 46),

    GROUP(2, 161, 202, 56, L"LINE SHAPE"),
    ROWLBL(170, L"FIT | FUNC"), PAIR(BOX, IDC_SC_VOIGT, 61, 170, 10, L""), PAIR_ONEROW(IDC_SC_FUNC, 75, 169, 54),
    ROWLBL(182, L"TB | LORZ (FW)"), PAIR(BOX, IDC_SC_LS, 61, 182, 10, L""), PAIR_EDIT(IDC_SC_LOR, 75, 181, 54),
    ROWLBL(194, L"IDV | GAUS (FW)"), PAIR(BOX, IDC_SC_IDV, 61, 194, 10, L""), PAIR_EDIT(IDC_SC_GAU, 75, 193, 54),
    ROWLBL(206, L"NUM  |  WIDTH"), PAIR(BOX, IDC_SC_NUM, 61, 206, 10, L""), PAIR_EDIT(IDC_SC_WIDTH, 75, 205, 54),

    // Dialog boxes: the row labels are long, so the two boxes of a column
    // and its middle-strip box sit right of x 84.
    GROUP(2, 217, 202, 92, L"DIALOGS"),
    DLGLBL(226, L"ACTIVE CHN | RESIDUALS"), PAIR(PLAINBOX, IDC_SC_ACTIVE, 85, 226, 10, L""),
    PAIR(BOX, IDC_SC_RES, 99, 226, 10, L""),
    DLGLBL(238, L"JKK(M) QN | FILTER"), PAIR(BOX, IDC_SC_JKK, 85, 238, 10, L""), PAIR(BOX, IDC_SC_FILTER, 99, 238, 10, L""),
    DLGLBL(250, L"TM/DIPOLE | TEMP TB"), PAIR(BOX, IDC_SC_TDM, 85, 250, 10, L""),
    PAIR(BOX, IDC_SC_TEMP, 99, 250, 10, L""),
    DLGLBL(262, L"ABC | CROSS / DIPOLE TB"), PAIR(BOX, IDC_SC_ABC, 85, 262, 10, L""),
    PAIR(BOX, IDC_SC_CROSS, 99, 262, 10, L""), PAIR(BOX, IDC_SC_V3, 112, 262, 20, L"V3"),
    DLGLBL(274, L"CORIOLIS | 1ST DISTORT TB"), PAIR(BOX, IDC_SC_COR, 85, 274, 10, L""),
    PAIR(BOX, IDC_SC_WDD, 99, 274, 10, L""),
    DLGLBL(286, L"QUADRUPOLE QN | TB"), PAIR(BOX, IDC_SC_QUADQN, 85, 286, 10, L""),
    PAIR(BOX, IDC_SC_QUADTB, 99, 286, 10, L""), PAIR(BOX, IDC_SC_QUADDSP, 112, 286, 22, L"DSP"),
    DLGLBL(298, L"RINGDOWN FIT"), PAIR(BOX, IDC_SC_RDF, 85, 298, 10, L""),

    // The label switches have a row of their own in the extras: beside the
    // ringdown boxes they would lie under column B's box.
    GROUP(2, 309, 202, 70, L"EXTRAS"),
    ROWLBL(366, L"LABELS"), BOX(IDC_SC_LBL, 61, 366, 30, L"TYPE"), BOX(IDC_SC_LBLASN, 97, 366, 30, L"ASN"),
    ROWLBL(318, L"READ ASCII"), PAIR(BUTTON, IDC_SC_RDSIM, 61, 317, 32, L"SIM"),
    PAIR(BUTTON, IDC_SC_RDASN, 97, 317, 32, L"ASN"),
    ROWLBL(330, L"WRITE SIM"), PAIR(BUTTON, IDC_SC_BIN, 61, 329, 32, L"BIN"), PAIR(BUTTON, IDC_SC_VXS, 97, 329, 32, L"VXS"),
    ROWLBL(342, L"PRMS | EXPT"), PAIR(BUTTON, IDC_SC_QOR, 61, 341, 32, L"QOR"),
    PAIR(BUTTON, IDC_SC_ZERO, 97, 341, 32, L"ZERO"),
    ROWLBL(354, L"SHIFT | SCALAR"), PAIR(BOX, IDC_SC_SHIFT_STAT, 61, 354, 10, L""),
    PAIR_EDIT(IDC_SC_SHIFT, 73, 353, 28), PAIR_EDIT(IDC_SC_FRQSCALAR, 103, 353, 26),
};

// A slider column of dialogs 1201, 1203 and 1280: label, value, upper bound,
// slider with "x2" beside its top and "/2" beside its bottom, lower bound.
#define SLIDER_COLUMN(x, y, label, val, hi, tb, x2, d2, lo)                                                    \
  CLABEL(x, y, 38, label), EDIT(val, x + 1, y + 9, 37), EDIT(hi, x + 1, y + 21, 37), SLIDER(tb, x + 3, y + 33), \
      BUTTON(x2, x + 17, y + 33, 16, L"x2"), BUTTON(d2, x + 17, y + 122, 16, L"/2"), EDIT(lo, x + 1, y + 135, 37)

// The three columns are 40 apart and 38 wide, so the last one ends at 119 inside the 120-unit
// width. For y 1, the column's label is at 1 and its value at 10, with the upper bound at 22. The
// slider runs from 34 to 134, "x2" sits at 34 and "/2" at 123, ending level with the slider, and
// the lower bound is at 136. The on-screen order is scalar, offset, slope, while the value ids run
// scalar 1210, slope 1211, offset 1212.
static const DLGITEMDEF sos_items[] = {
    SLIDER_COLUMN(1, 1, L"SCALAR", IDC_SOS_SCALAR, IDC_SOS_SCALAR_HI, IDC_SOS_SCALAR_TB, IDC_SOS_SCALAR_X2,
                  IDC_SOS_SCALAR_D2, IDC_SOS_SCALAR_LO),
    SLIDER_COLUMN(41, 1, L"OFFSET", IDC_SOS_OFFSET, IDC_SOS_OFFSET_HI, IDC_SOS_OFFSET_TB, IDC_SOS_OFFSET_X2,
                  IDC_SOS_OFFSET_D2, IDC_SOS_OFFSET_LO),
    SLIDER_COLUMN(81, 1, L"SLOPE", IDC_SOS_SLOPE, IDC_SOS_SLOPE_HI, IDC_SOS_SLOPE_TB, IDC_SOS_SLOPE_X2,
                  IDC_SOS_SLOPE_D2, IDC_SOS_SLOPE_LO),
    LABEL(2, 148, 14, L"SET"), FRAME(IDC_SIM_SETLBL, 16, 147, 12, 10), BOX(IDC_SOS_FIX, 31, 148, 24, L"FIX"),
    TALLBUTTON(IDC_SIM_CENTER, 84, 146, 34, 20, L"CENTER"),
    LABEL(2, 160, 16, L"CHN"), ONEROW(IDC_SIM_CHN, 18, 159, 20), LABEL(41, 160, 16, L"RGB"),
    VSCROLL(IDC_SIM_RGB, 58, 157, 13),
    LABEL(2, 171, 40, L"INTERCEPT"), EDIT(IDC_SIM_INTERCEPT, 42, 170, 76),
    FRAME(IDC_SIM_SWATCH, 1, 182, 118, 4),
};

// col fixes the x position and k fixes the ids, so the two can differ. "x2" and "/2" interleave at
// 2k and 2k + 1. For example, column 5 with k 2 lands at x 201 with value 1234, upper 1222, slider
// 42, "x2" 1242, "/2" 1243 and lower 1228.
#define SINE_COLUMN(col, label, k) \
  SLIDER_COLUMN(1 + 40 * (col), 1, label, IDC_SINE_VALUE + k, IDC_SINE_HI + k, IDC_SINE_TB + k, IDC_SINE_X2 + 2 * k, \
                IDC_SINE_X2 + 2 * k + 1, IDC_SINE_LO + k)

// The six columns end at x 239 inside the 241-unit width. The set list, the OFS and FFT boxes,
// CENTER and REL sit beside the sliders of the first three columns, between their "x2" and "/2"
// buttons.
static const DLGITEMDEF sine_items[] = {
    SINE_COLUMN(0, L"AMP", 0), SINE_COLUMN(1, L"PERIOD", 1), SINE_COLUMN(2, L"PHASE", 3),
    SINE_COLUMN(3, L"DAMPING", 4), SINE_COLUMN(4, L"CHIRP T", 5), SINE_COLUMN(5, L"PER END", 2),
    ONEROW(IDC_SINE_SET, 16, 52, 22), BOX(IDC_SINE_OFS, 16, 66, 24, L"OFS"), BOX(IDC_SINE_FFT, 16, 80, 24, L"FFT"),
    TALLBUTTON(IDC_SIM_CENTER, 58, 52, 20, 40, L"CENTER"), BOX(IDC_SINE_REL, 96, 52, 24, L"REL"),
    FRAME(IDC_SIM_SWATCH, 1, 151, 239, 4),
};

// For k 1, the ids are value 1294, upper 1290, slider 44, "x2" 1287, "/2" 1288 and lower 1292.
// Sliders 43 and 44 stay clear of 40 to 42.
#define CHIRP_COLUMN(x, label, k)                                                                                 \
  SLIDER_COLUMN(x, 1, label, IDC_CHB_VALUE + k, IDC_CHB_HI + k, IDC_CHB_TB + k, IDC_CHB_X2 + 2 * k,               \
                IDC_CHB_X2 + 2 * k + 1, IDC_CHB_LO + k)

// A 76-wide strip of fields runs from x 2 to 78. The two chirp columns start at 84 and 124, and
// the second ends at 162 inside the 166-unit width. The intercept and the channel list use the
// same ids as in dialog 1201.
static const DLGITEMDEF cheby_items[] = {
    LABEL(2, 3, 44, L"PWR NRM"), BOX(IDC_CHB_NRM_STAT, 46, 2, 30, L"STAT"),
    LABEL(2, 14, 60, L"NRM FLNM"), EDIT(IDC_CHB_NRM_FLNM, 2, 23, 76),
    LABEL(2, 36, 60, L"NRM FACTOR"), EDIT(IDC_CHB_NRM_MULT, 2, 45, 76),
    LABEL(2, 58, 60, L"INTERCEPT"), EDIT(IDC_SIM_INTERCEPT, 2, 67, 76),
    LABEL(2, 84, 48, L"CHEBYSHEV"), PLAINBOX(IDC_CHB_DEF, 52, 84, 10, L""), ONEROW(IDC_SIM_CHN, 64, 83, 14),
    LABEL(2, 98, 40, L"ORDER"), EDIT(IDC_CHB_ORDER, 42, 97, 36),
    LABEL(2, 111, 40, L"SECTIONS"), EDIT(IDC_CHB_SECTIONS, 42, 110, 36),
    CHIRP_COLUMN(84, L"RATE (MHz/us)", 0), CHIRP_COLUMN(124, L"DELAY (us)", 1),
    TALLBUTTON(IDC_SIM_CENTER, 2, 126, 40, 20, L"CENTER"),
    FRAME(IDC_SIM_SWATCH, 1, 153, 164, 4),
};

// The width ids step by 1 per column, while the bound and button ids step by 2. For LOR this gives
// width 1302, upper 1306, lower 1305, "x2" 1310, "/2" 1309 and slider 41.
static const DLGITEMDEF lineshape_items[] = {
    SLIDER_COLUMN(0, 1, L"GAU", IDC_LS_WIDTH, IDC_LS_HI, IDC_LS_TB, IDC_LS_X2, IDC_LS_D2, IDC_LS_LO),
    SLIDER_COLUMN(39, 1, L"LOR", IDC_LS_WIDTH + 1, IDC_LS_HI + 2, IDC_LS_TB + 1, IDC_LS_X2 + 2, IDC_LS_D2 + 2,
                  IDC_LS_LO + 2),
    // Beside the sliders the columns are narrow: the CENTER caption and the
    // NORM label are written upward along their tall controls.
    TALLBUTTON(IDC_SIM_CENTER, 18, 50, 18, 60, L"CENTER"),
    BOX(IDC_LS_NORM, 59, 50, 12, L""), {-1, WC_STATIC, L"NORM", SS_CENTER | CHILD, 59, 62, 12, 27, 0},
    BOX(IDC_LS_AREAPEAK, 1, 151, 34, L"IA|PK"), EDIT(IDC_LS_AREAPEAK_VAL, 36, 150, 41),
    FRAME(IDC_SIM_SWATCH, 1, 163, 76, 4),
};

// The windows are laid out without overlap. The panel spans x 2 to 208. Dialog 1201 starts at 220
// and reaches y 211, so dialog 1203 opens below it at y 220. Dialog 1280 starts at 350, past 220 +
// 120, and dialog 1300 starts at 520, past 350 + 166.
const DLGTEMPLATEDEF VexaSimulationDialogs[] = {
    {IDD_SIM_CONTROL, nullptr, L"SIMULATION CONTROL DIALOG", POPUP, 2, 23, 206, 381, L"MS Sans Serif", 8,
     control_items, COUNT(control_items)},
    {IDD_SIM_SCALAR_OFFSET, nullptr, L"SIM SCALAR/OFFSET/SLOPE", POPUP, 220, 23, 120, 188, L"MS Sans Serif", 8,
     sos_items, COUNT(sos_items)},
    {IDD_SIM_SINE, nullptr, L"SIM AMP/FREQ/PHASE/DAMPING/CHIRP", POPUP, 220, 220, 241, 158, L"MS Sans Serif", 8,
     sine_items, COUNT(sine_items)},
    {IDD_SIM_CHEBY, nullptr, L"CHEBYSHEV & POWER NORM PRMS", POPUP, 350, 23, 166, 159, L"MS Sans Serif", 8,
     cheby_items, COUNT(cheby_items)},
    {IDD_SIM_LINESHAPE, nullptr, L"SIM LINESHAPE", POPUP, 520, 23, 78, 169, L"MS Sans Serif", 8, lineshape_items,
     COUNT(lineshape_items)},
};
// Taken from the array's size, so it follows any template added above.
const int VexaSimulationDialogCount = COUNT(VexaSimulationDialogs);
