// Dialog templates of the display: the analysis options dialog (101, modal),
// the cursor window information dialog (1330, modeless) and the display
// scalar/offset dialog (1200, modeless).
#include "platform/dialog.h"
#include "vexa/resources/display_ids.h"
#include "vexa/resources/tables.h"

// Every control is a visible child of the dialog; each macro below ORs this in, so no item of
// these tables starts hidden.
#define CHILD (WS_CHILD | WS_VISIBLE)
// Id -1 marks a static the dialog procedure never addresses; the height of 9 dialog units holds
// one line at the 8-point font the templates set.
#define LABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_LEFT | CHILD, x, y, cx, 9, 0}
// ES_AUTOHSCROLL lets a text longer than the field be typed, scrolling it sideways, so a number's
// width is never limited by the field's cx.
#define EDIT(id, x, y, cx) {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 11, 0}
// Like EDIT but read-only and without WS_TABSTOP, so the Tab key passes over these output fields.
#define EDIT_RO(id, x, y, cx) \
  {id, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | CHILD, x, y, cx, 11, 0}
// BS_AUTOCHECKBOX toggles itself on a click, so its state can be read with DlgReadCheck without
// the procedure setting it.
#define CHECK(id, x, y, cx, text) {id, WC_BUTTON, text, BS_AUTOCHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
// BS_CHECKBOX does not toggle on a click: the box changes only when the dialog procedure sets it,
// for example with DlgShowCheck.
#define CHECK_PLAIN(id, x, y, cx, text) {id, WC_BUTTON, text, BS_CHECKBOX | WS_TABSTOP | CHILD, x, y, cx, 10, 0}
#define BUTTON(id, x, y, cx, text) {id, WC_BUTTON, text, BS_PUSHBUTTON | WS_TABSTOP | CHILD, x, y, cx, 13, 0}
// An empty bordered static of 12 by 10 units, the same size wherever it is placed.
#define SWATCH(id, x, y) {id, WC_STATIC, L"", SS_LEFT | WS_BORDER | CHILD, x, y, 12, 10, 0}
// A bare vertical scroll bar of height h; only its arrows are usable at these small heights.
#define VSPIN(id, x, y, h) {id, WC_SCROLLBAR, L"", SBS_VERT | CHILD, x, y, 8, h, 0}
// A list box one 12-unit row high with its own scroll bar; per dialog_fields.h the entry at the
// top is the value, stepped by the arrows and read with DlgSpinnerValue.
#define ONEROW(id, x, y, cx) \
  {id, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | CHILD, x, y, cx, 12, 0}

// Analysis options: one row of controls per channel.
#define ROW_Y(i) (short)(22 + 13 * (i))
// Row i lies at ROW_Y(i) = 22 + 13i, so row 8 is at 126, below the headings at 2 and 10 and above
// the options at 137. Each id is its base + i, so channels 0-8 take nine consecutive ids per
// column, and L"" #i turns the argument into the label, CHANNEL_ROW(3) giving L"3". The column at
// x 54 is left empty for ACT_RADIO.
#define CHANNEL_ROW(i)                                                                              \
  LABEL(4, ROW_Y(i) + 1, 8, L"" #i), SWATCH(IDC_AN_SWATCH + i, 13, ROW_Y(i)),                       \
      VSPIN(IDC_AN_COLOR + i, 27, ROW_Y(i) - 1, 12),                                                \
      CHECK_PLAIN(IDC_AN_DSP + i, 40, ROW_Y(i), 11, L""), CHECK(IDC_AN_T2F + i, 68, ROW_Y(i), 11, L""), \
      EDIT(IDC_AN_FILENAME + i, 82, ROW_Y(i), 92), CHECK(IDC_AN_DIG + i, 178, ROW_Y(i), 11, L""),   \
      EDIT(IDC_AN_SCALAR + i, 192, ROW_Y(i), 64), EDIT(IDC_AN_OFFSET + i, 260, ROW_Y(i), 64),      \
      EDIT_RO(IDC_AN_SIZE + i, 328, ROW_Y(i), 48)
// The radios sit apart from CHANNEL_ROW so that all nine follow one another in the list with
// WS_GROUP on the first only; auto radio buttons then clear each other within that group, which
// ends at IDC_AN_TB, the next item with WS_GROUP.
#define ACT_RADIO(i, group) \
  {IDC_AN_ACT + i, WC_BUTTON, L"", BS_AUTORADIOBUTTON | WS_TABSTOP | (group) | CHILD, 54, ROW_Y(i), 11, 10, 0}

// Item order is tab order. IDC_AN_PAGES + 3 is a bordered static rather than an edit, so the RAW
// page count is shown but cannot be typed, unlike the three pages before it.
static const DLGITEMDEF analysis_items[] = {
    LABEL(2, 2, 11, L"CHN"), LABEL(15, 2, 14, L"CLR"), LABEL(40, 2, 14, L"DSP"), LABEL(40, 10, 14, L"STAT"),
    LABEL(54, 2, 14, L"ACT"), LABEL(54, 10, 14, L"CHN"), LABEL(68, 2, 14, L"T2F"), LABEL(68, 10, 14, L"FFT"),
    LABEL(82, 10, 60, L"FILENAME"), LABEL(178, 2, 14, L"DIG"), LABEL(178, 10, 14, L"STAT"),
    LABEL(192, 10, 60, L"SCALAR"), LABEL(260, 10, 60, L"OFFSET"), LABEL(328, 10, 40, L"SIZE"),
    CHANNEL_ROW(0), CHANNEL_ROW(1), CHANNEL_ROW(2), CHANNEL_ROW(3), CHANNEL_ROW(4), CHANNEL_ROW(5),
    CHANNEL_ROW(6), CHANNEL_ROW(7), CHANNEL_ROW(8),
    ACT_RADIO(0, WS_GROUP), ACT_RADIO(1, 0), ACT_RADIO(2, 0), ACT_RADIO(3, 0), ACT_RADIO(4, 0), ACT_RADIO(5, 0),
    ACT_RADIO(6, 0), ACT_RADIO(7, 0), ACT_RADIO(8, 0),
    // Scale options and views.
    {IDC_AN_TB, WC_BUTTON, L"TB", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | CHILD, 4, 144, 24, 10, 0},
    CHECK(IDC_AN_FIX, 32, 144, 26, L"FIX"),
    LABEL(62, 137, 30, L"PAGES"), LABEL(100, 137, 24, L"LOW"), LABEL(150, 137, 24, L"MED1"),
    LABEL(200, 137, 24, L"MED2"), LABEL(250, 137, 24, L"RAW"),
    EDIT(IDC_AN_PAGES + 0, 100, 146, 46), EDIT(IDC_AN_PAGES + 1, 150, 146, 46), EDIT(IDC_AN_PAGES + 2, 200, 146, 46),
    {IDC_AN_PAGES + 3, WC_STATIC, L"", SS_LEFT | WS_BORDER | CHILD, 250, 146, 46, 11, 0},
    LABEL(62, 161, 30, L"TYPE"),
    ONEROW(IDC_AN_TYPE + 0, 100, 160, 46), ONEROW(IDC_AN_TYPE + 1, 150, 160, 46), ONEROW(IDC_AN_TYPE + 2, 200, 160, 46),
    CHECK(IDC_AN_ALL, 250, 161, 26, L"ALL"), LABEL(300, 147, 8, L"x"), EDIT_RO(IDC_AN_XSCALAR, 310, 146, 40),
    LABEL(4, 178, 46, L"PIXEL WIDTH"), EDIT(IDC_AN_LINEWIDTH, 52, 177, 20),
    CHECK(IDC_AN_WHITE, 80, 178, 70, L"WHITE BACKGND"), CHECK(IDC_AN_PTS, 154, 178, 28, L"PTS"),
    LABEL(190, 178, 18, L"SEL"), ONEROW(IDC_AN_SEL, 210, 177, 24), BUTTON(IDC_AN_OPEN, 240, 176, 40, L"OPEN"),
    // Frequency axis.
    LABEL(4, 194, 70, L"INIT ABS FREQ"), EDIT(IDC_AN_INITFRQ, 4, 203, 90),
    LABEL(100, 194, 70, L"FRQ STP / FSR"), EDIT(IDC_AN_FSR, 100, 203, 90),
    LABEL(196, 194, 40, L"PTS / FSR"), EDIT(IDC_AN_PTSFSR, 196, 203, 50),
    LABEL(252, 194, 30, L"UNITS"), ONEROW(IDC_AN_UNITS, 252, 203, 40),
    LABEL(300, 194, 30, L"HARM"), ONEROW(IDC_AN_HARM, 300, 203, 40),
    // Work.
    LABEL(4, 220, 30, L"DATE"), EDIT(IDC_AN_DATE, 4, 229, 60), LABEL(70, 220, 30, L"TIME"),
    EDIT(IDC_AN_TIME, 70, 229, 40), LABEL(116, 220, 40, L"COMMENT"), EDIT(IDC_AN_COMMENT, 116, 229, 260),
    LABEL(4, 246, 20, L"PWD"), EDIT_RO(IDC_AN_PWD, 26, 245, 230),
    LABEL(262, 246, 14, L"EXT"), EDIT(IDC_AN_EXT, 278, 245, 50), BUTTON(IDC_AN_NUM, 334, 244, 42, L"NUM"),
    BUTTON(IDC_AN_SAVEVXW, 4, 264, 50, L"SAVE VXW"),
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | CHILD, 196, 264, 56, 14, 0},
    BUTTON(IDC_AN_APPLY, 258, 264, 56, L"APPLY"), BUTTON(IDCANCEL, 320, 264, 56, L"CANCEL"),
};

// Most fields are read-only outputs; input comes only from the check boxes, the channel list, its
// scroll bar and the LOW and HIGH buttons.
static const DLGITEMDEF cursor_info_items[] = {
    SWATCH(IDC_CI_SWATCH, 6, 6), LABEL(22, 7, 18, L"CHN"), ONEROW(IDC_CI_CHN, 42, 5, 22),
    VSPIN(IDC_CI_SPIN, 66, 4, 14),
    LABEL(6, 24, 40, L"LOW"), LABEL(6, 34, 40, L"AVE VAL"), EDIT_RO(IDC_CI_LOAVE, 50, 33, 74),
    LABEL(6, 48, 40, L"RMS DEV"), EDIT_RO(IDC_CI_LODEV, 50, 47, 74),
    LABEL(132, 24, 40, L"HIGH"), LABEL(132, 34, 40, L"AVE VAL"), EDIT_RO(IDC_CI_HIAVE, 176, 33, 74),
    LABEL(132, 48, 40, L"RMS DEV"), EDIT_RO(IDC_CI_HIDEV, 176, 47, 74),
    LABEL(6, 64, 40, L"DIFF VAL"), EDIT_RO(IDC_CI_DIFF, 50, 63, 74),
    LABEL(132, 64, 40, L"SUM DEV"), EDIT_RO(IDC_CI_SUMDEV, 176, 63, 74),
    CHECK(IDC_CI_ADJ, 6, 82, 80, L"ADJ CROSSHAIR"), CHECK(IDC_CI_INTG, 92, 82, 40, L"INTG"),
    LABEL(6, 98, 40, L"LOW FRQ"), EDIT_RO(IDC_CI_LOFRQ, 50, 97, 74),
    LABEL(132, 98, 40, L"HIGH FRQ"), EDIT_RO(IDC_CI_HIFRQ, 176, 97, 74),
    CHECK(IDC_CI_CTR, 6, 114, 50, L"CTR | DIFF"), EDIT_RO(IDC_CI_CTRFRQ, 60, 113, 74),
    BUTTON(IDC_CI_LOW, 140, 112, 50, L"LOW"), BUTTON(IDC_CI_HIGH, 198, 112, 50, L"HIGH"),
};

// A vertical trackbar 24 by 90 units with ticks on both sides; its text argument becomes the
// control's window text, not a visible label.
#define TRACKBAR(id, x, y, text) \
  {id, TRACKBAR_CLASS, text, TBS_VERT | TBS_AUTOTICKS | TBS_BOTH | WS_TABSTOP | CHILD, x, y, 24, 90, 0}
// Centred label, used for the column headings of the scalar/offset dialog.
#define CLABEL(x, y, cx, text) {-1, WC_STATIC, text, SS_CENTER | CHILD, x, y, cx, 9, 0}

// A column of the scalar/offset dialog, as every range slider of the program
// is laid out: its heading, the value field under it, the upper limit, the
// trackbar with "x2" beside its top and "/2" beside its bottom, and the lower
// limit at the bottom.
#define SO_COLUMN(x, label, val, hi, tb, tb_text, x2, d2, lo)                                        \
  CLABEL(x, 24, 100, label), EDIT(val, x, 34, 100), EDIT(hi, x, 48, 100), TRACKBAR(tb, (x) + 34, 62, tb_text), \
      BUTTON(x2, (x) + 62, 62, 30, L"x2"), BUTTON(d2, (x) + 62, 139, 30, L"/2"), EDIT(lo, x, 156, 100)

// The two columns start at x 6 and 124 and are each 100 wide, inside the dialog's width of 232;
// both share the same vertical layout, so the trackbar rows line up.
static const DLGITEMDEF scalar_offset_items[] = {
    SWATCH(IDC_SO_SWATCH, 6, 6), {IDC_SO_CHNSPIN, WC_SCROLLBAR, L"ScrollBar0", SBS_VERT | CHILD, 22, 4, 8, 14, 0},
    ONEROW(IDC_SO_CHN, 34, 5, 22), {IDC_SO_CLRSPIN, WC_SCROLLBAR, L"ScrollBar1", SBS_VERT | CHILD, 60, 4, 8, 14, 0},
    LABEL(74, 7, 22, L"FLNM"), EDIT(IDC_SO_FLNM, 98, 5, 90), BUTTON(IDC_SO_OPEN, 192, 4, 36, L"OPEN"),
    SO_COLUMN(6, L"SCALAR", IDC_SO_SCALAR, IDC_SO_SCALAR_HI, IDC_SO_SCALAR_TB, L"TrackBarA", IDC_SO_SCALAR_X2,
              IDC_SO_SCALAR_D2, IDC_SO_SCALAR_LO),
    SO_COLUMN(124, L"OFFSET", IDC_SO_OFFSET, IDC_SO_OFFSET_HI, IDC_SO_OFFSET_TB, L"TrackBarB", IDC_SO_OFFSET_X2,
              IDC_SO_OFFSET_D2, IDC_SO_OFFSET_LO),
    CHECK(IDC_SO_FIX, 6, 176, 30, L"FIX"), BUTTON(IDC_SO_AUTO, 60, 174, 50, L"AUTO"),
    BUTTON(IDC_SO_CENTER, 124, 174, 50, L"CENTER"),
};

// Element count of an array; it gives a wrong number if passed a pointer instead of an array.
#define COUNT(items) (int)(sizeof(items) / sizeof(items[0]))

// Only the analysis template has DS_MODALFRAME, matching its modal use; the other two are modeless
// and open at their own x, y beside it.
const DLGTEMPLATEDEF VexaDisplayDialogs[] = {
    {IDD_ANALYSIS, nullptr, L"ANALYSIS OPTIONS DIALOG", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     20, 20, 382, 284, L"MS Sans Serif", 8, analysis_items, COUNT(analysis_items)},
    {IDD_CURSOR_INFO, nullptr, L"CURSOR WINDOW INFO", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 300, 40, 256,
     132, L"MS Sans Serif", 8, cursor_info_items, COUNT(cursor_info_items)},
    {IDD_SCALAR_OFFSET, nullptr, L"DSP SCALAR/OFFSET", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 320, 40, 232,
     192, L"MS Sans Serif", 8, scalar_offset_items, COUNT(scalar_offset_items)},
};
// Derived from the array, so a template added above is counted without another edit.
const int VexaDisplayDialogCount = COUNT(VexaDisplayDialogs);
