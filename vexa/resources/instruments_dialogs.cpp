// Dialog templates of the instruments: 1270 "TIME/FREQ TRANSFORM PRMS" (the
// transform switches and fields of one channel on the left, one column per
// phase coefficient with its range, slider and value on the right) and 210
// "FTMW CONVERSION DIALOG".
#include "platform/controls.h"
#include "platform/dialog.h"
#include "vexa/resources/instruments_dialogs.h"
#include "vexa/resources/tables.h"

// Item macros in the order id, class, text, style, x, y, cx, cy, 0. Edits are 11 units tall, check
// boxes 10 and push buttons 13.
#define CHILD (WS_CHILD | WS_VISIBLE)
#define LABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_LEFT | CHILD, x, y, cx, 9, 0}
#define EDIT(id, x, y, cx) {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 11, 0}
// Read-only and without WS_TABSTOP, so Tab skips the range readouts.
#define EDIT_RO(id, x, y, cx) \
  {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | CHILD, x, y, cx, 11, 0}
#define CHECK(id, x, y, cx, text) {id, WC_BUTTON, text, BS_AUTOCHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
#define BUTTON(id, x, y, cx, text) {id, WC_BUTTON, text, BS_PUSHBUTTON | WS_TABSTOP | CHILD, x, y, cx, 13, 0}
// A one-row list box (height 12) with a scroll bar.
#define ONEROW(id, x, y, cx) \
  {id, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 12, 0}

// One phase coefficient k: its caption, upper end, x2 and /2, slider, lower
// end and value, in a column 62 units wide.
#define PHASE_X(k) (short)(150 + 62 * (k))
// Column k starts at 150 + 62k; for k = 3 that is 336, ending at 394 inside the 400-unit dialog.
// The x2 and /2 ids step by 2 per column while the others step by 1. The slider's text is its
// given name.
#define PHASE_COLUMN(k, caption, slider)                                                                           \
  LABEL(PHASE_X(k) + 8, 4, 50, caption), EDIT_RO(IDC_TF_UPPER0 + k, PHASE_X(k), 14, 58),                          \
      BUTTON(IDC_TF_TIMES2_0 + 2 * k, PHASE_X(k), 28, 27, L"x2"),                                                 \
      BUTTON(IDC_TF_HALF0 + 2 * k, PHASE_X(k) + 31, 28, 27, L"/2"),                                               \
      {IDC_TF_SLIDER0 + k, TRACKBAR_CLASS, slider, TBS_VERT | TBS_AUTOTICKS | TBS_BOTH | WS_TABSTOP | CHILD,      \
       PHASE_X(k) + 17, 44, 24, 96, 0},                                                                           \
      EDIT_RO(IDC_TF_LOWER0 + k, PHASE_X(k), 144, 58), EDIT(IDC_TF_VALUE0 + k, PHASE_X(k), 158, 58)

// Items appear in tab order. The left-hand fields line up at x 64; the four phase columns follow,
// then CENTER under them.
static const DLGITEMDEF transform_items[] = {
    {IDC_TF_SWATCH, WC_STATIC, L"", SS_LEFT | WS_BORDER | CHILD, 4, 4, 12, 10, 0},
    CHECK(IDC_TF_STAT, 22, 4, 34, L"STAT"), CHECK(IDC_TF_FFT, 58, 4, 30, L"FFT"),
    CHECK(IDC_TF_REIMPH, 90, 4, 54, L"RE+IM+PH"),
    LABEL(4, 20, 50, L"TIME FLNM"), EDIT(IDC_TF_TIMEFLNM, 64, 18, 80),
    CHECK(IDC_TF_TUKEY, 4, 34, 40, L"TUKEY"), EDIT(IDC_TF_TUKEYPRM, 64, 33, 80),
    LABEL(4, 49, 60, L"HORZ INTV (us)"), EDIT(IDC_TF_HORZINTV, 64, 47, 80),
    LABEL(4, 63, 50, L"ASSOC"), ONEROW(IDC_TF_ASSOC, 64, 61, 30),
    LABEL(4, 78, 60, L"RATE (MHz/us)"), EDIT(IDC_TF_RATE, 64, 76, 80),
    LABEL(4, 92, 60, L"DELAY (us)"), EDIT(IDC_TF_DELAY, 64, 90, 80),
    CHECK(IDC_TF_UNWRAP, 4, 106, 46, L"UNWRAP"),
    LABEL(4, 121, 40, L"FRQ SZ"), EDIT(IDC_TF_FRQSZ, 64, 119, 80),
    BUTTON(IDC_TF_PHASEFIT, 4, 135, 56, L"PHASE FIT"), CHECK(IDC_TF_RES, 66, 137, 30, L"RES"),
    LABEL(4, 158, 30, L"CYCS"), EDIT(IDC_TF_CYCS, 64, 156, 40),
    PHASE_COLUMN(0, L"PHASE^0", L"TrackBarA"), PHASE_COLUMN(1, L"PHASE^1", L"TrackBarB"),
    PHASE_COLUMN(2, L"PHASE^2", L"TrackBarC"), PHASE_COLUMN(3, L"PHASE^3", L"TrackBarD"),
    BUTTON(IDC_TF_CENTER, 288, 174, 60, L"CENTER"),
};

// Fields of the FTMW conversion dialog: input file, binary output, optional ASCII output, and
// OK/CANCEL.
static const DLGITEMDEF ftmw_items[] = {
    LABEL(4, 6, 70, L"INPUT FLNM"), EDIT(IDC_FTMW_INFLNM, 76, 4, 150), BUTTON(IDC_FTMW_OPEN, 230, 3, 40, L"OPEN"),
    LABEL(4, 21, 70, L"BINARY OUT FLNM"), EDIT(IDC_FTMW_BINFLNM, 76, 19, 150),
    CHECK(IDC_FTMW_ASCII, 4, 35, 70, L"ASCII OUT"),
    LABEL(4, 50, 70, L"ASCII OUT FLNM"), EDIT(IDC_FTMW_ASCIIFLNM, 76, 48, 150),
    BUTTON(IDC_FTMW_CONVERT, 230, 47, 40, L"CONVERT"),
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | CHILD, 80, 68, 56, 14, 0},
    BUTTON(IDCANCEL, 144, 68, 56, L"CANCEL"),
};

// Element count of a true array; it is not valid for a pointer.
#define COUNT(items) (int)(sizeof(items) / sizeof(items[0]))

// The transform dialog has no DS_MODALFRAME, unlike the FTMW dialog.
const DLGTEMPLATEDEF VexaInstrumentsDialogs[] = {
    {IDD_TRANSFORM, nullptr, L"TIME/FREQ TRANSFORM PRMS", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 40, 40, 400,
     192, L"MS Sans Serif", 8, transform_items, COUNT(transform_items)},
    {IDD_FTMW, nullptr, L"FTMW CONVERSION DIALOG", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 40,
     40, 276, 88, L"MS Sans Serif", 8, ftmw_items, COUNT(ftmw_items)},
};
// Count of templates in VexaInstrumentsDialogs; it stays correct as entries are added.
const int VexaInstrumentsDialogCount = COUNT(VexaInstrumentsDialogs);
