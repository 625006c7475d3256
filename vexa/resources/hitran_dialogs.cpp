// Dialog template of the HITRAN conditions dialog (1000): three slider
// columns (self pressure, air pressure, temperature) with their bounds, then
// path, density, partition sums, Doppler width, high-frequency cut,
// transmission and scan, and the set's colour bar. A modeless popup with
// caption and close box, visible from its creation on.
#include "platform/dialog.h"
#include "vexa/resources/hitran_ids.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/resources/tables.h"

#define CHILD (WS_CHILD | WS_VISIBLE)
#define LABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_LEFT | CHILD, x, y, cx, 9, 0}
#define CLABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_CENTER | CHILD, x, y, cx, 9, 0}
#define EDIT(id, x, y, cx) {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
#define BOX(id, x, y, cx, text) {id, WC_BUTTON, text, BS_AUTOCHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
#define BUTTON(id, x, y, cx, text) {id, WC_BUTTON, text, BS_PUSHBUTTON | WS_TABSTOP | CHILD, x, y, cx, 11, 0}
#define SLIDER(id, x, y) {id, TRACKBAR_CLASS, L"", TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP | CHILD, x, y, 12, 100, 0}
#define COUNT(items) (int)(sizeof(items) / sizeof(items[0]))
#define POPUP (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT)

// A column of 36 units: label, value, upper bound, the slider with "x2" beside
// its top and "/2" beside its bottom, lower bound.
#define COLUMN(x, label, val, hi, tb, x2, d2, lo)                                                           \
  CLABEL(x, 1, 36, label), EDIT(val, x, 10, 36), EDIT(hi, x, 22, 36), SLIDER(tb, x + 1, 34),                \
      BUTTON(x2, x + 14, 34, 13, L"x2"), BUTTON(d2, x + 14, 123, 13, L"/2"), EDIT(lo, x, 136, 36)

static const DLGITEMDEF hitran_items[] = {
    COLUMN(1, L"SELF (atm)", IDC_HT_SELF, IDC_HT_SELF_HI, IDC_HT_SELF_TB, IDC_HT_SELF_X2, IDC_HT_SELF_D2,
           IDC_HT_SELF_LO),
    COLUMN(37, L"AIR (atm)", IDC_HT_AIR, IDC_HT_AIR_HI, IDC_HT_AIR_TB, IDC_HT_AIR_X2, IDC_HT_AIR_D2, IDC_HT_AIR_LO),
    COLUMN(73, L"TEMP (K)", IDC_HT_TEMP, IDC_HT_TEMP_HI, IDC_HT_TEMP_TB, IDC_HT_TEMP_X2, IDC_HT_TEMP_D2,
           IDC_HT_TEMP_LO),
    // Between the first two sliders the unit and mode boxes (their words
    // under them: the gap is narrow), between the second and third the
    // re-centring button.
    BOX(IDC_HT_TORR, 21, 50, 10, L""), CLABEL(15, 60, 22, L"TORR"),
    BOX(IDC_HT_OD, 21, 74, 10, L""), CLABEL(15, 84, 22, L"OD"),
    BOX(IDC_HT_PPM, 21, 98, 10, L""), CLABEL(15, 108, 22, L"PPM"),
    {IDC_SIM_CENTER, WC_BUTTON, L"CENTER", BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | CHILD, 51, 52, 20,
     64, 0},
    LABEL(2, 149, 40, L"PATH (M)"), EDIT(IDC_HT_PATH, 50, 148, 58),
    LABEL(2, 160, 48, L"SELF #/CM-3"), EDIT(IDC_HT_DENSITY, 50, 159, 58),
    BOX(IDC_HT_TIPS, 2, 171, 46, L"QT FUNC"), EDIT(IDC_HT_QT, 50, 170, 58),
    LABEL(2, 182, 48, L"QT RATIO"), EDIT(IDC_HT_QT_RATIO, 50, 181, 58),
    BOX(IDC_HT_DOPP, 2, 193, 30, L"DOPP"), LABEL(34, 194, 14, L"NM"), EDIT(IDC_HT_ISONAME, 50, 192, 58),
    LABEL(2, 204, 48, L"M (AMU)"), EDIT(IDC_HT_MASS, 50, 203, 58),
    BOX(IDC_HT_HICUT_STAT, 2, 215, 40, L"HI CUT"), EDIT(IDC_HT_HICUT, 50, 214, 58),
    LABEL(2, 226, 24, L"SELFx"), EDIT(IDC_HT_SELFX, 26, 225, 34), LABEL(64, 226, 16, L"LNS"),
    EDIT(IDC_HT_LNS, 80, 225, 28),
    BOX(IDC_HT_TRANS, 2, 237, 62, L"TRANSMISSION"), BUTTON(IDC_HT_SCAN, 74, 236, 34, L"SCAN"),
    {IDC_SIM_SWATCH, WC_STATIC, L"", SS_LEFT | WS_BORDER | CHILD, 1, 248, 107, 4, 0},
};

const DLGTEMPLATEDEF VexaHitranDialogs[] = {
    {IDD_SIM_HITRAN, nullptr, L"HITRAN", POPUP, 600, 23, 109, 252, L"MS Sans Serif", 8, hitran_items,
     COUNT(hitran_items)},
};
const int VexaHitranDialogCount = COUNT(VexaHitranDialogs);
