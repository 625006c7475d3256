// Dialogs from templates, driven as a user drives them: a modal dialog with
// every control kind closed by its OK button, and a modeless dialog refreshed
// by a re-sent WM_INITDIALOG.
#include "platform/test.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Control IDs of the options dialog. The OK handler walks ID_R1..ID_R3 and ID_S1..ID_S2 as
// consecutive numbers, so each group's values must stay adjacent. g.radio and g.speed are then the
// offset of the checked button within its group: ID_R2 gives 121 - 120 = 1.
enum {
  ID_VALUE = 100, ID_SIZE = 101, ID_NOTES = 102,
  ID_AUTOCHECK = 110, ID_PLAINCHECK = 111,
  ID_R1 = 120, ID_R2 = 121, ID_R3 = 122, ID_S1 = 130, ID_S2 = 131, ID_PLAINRADIO = 140,
  ID_GROUP = 150, ID_LABEL = 160, ID_SWATCH = 161,
  ID_LIST = 170, ID_SPIN = 171,
  ID_HTRACK = 180, ID_VTRACK = 181, ID_SCROLL = 190, ID_COMBO = 200
};

// Items in dialog units. ID_R1 and ID_S1 each start a radio group with WS_GROUP, so clicking in
// one group leaves the other alone. ID_PLAINRADIO's WS_GROUP keeps it out of the ID_S group.
// ID_SPIN is a list only 12 units high, used as a one-row spinner.
const DLGITEMDEF kItems[] = {
    {ID_LABEL, WC_STATIC, L"VALUE", SS_LEFT, 4, 4, 40, 8, 0},
    {ID_VALUE, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 48, 4, 60, 12, 0},
    {ID_SIZE, WC_EDIT, L"4096", ES_LEFT | ES_READONLY | WS_BORDER | WS_TABSTOP, 112, 4, 40, 12, 0},
    {ID_NOTES, WC_EDIT, L"", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4, 20, 148, 30, 0},
    {ID_AUTOCHECK, WC_BUTTON, L"DSP", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 54, 40, 10, 0},
    {ID_PLAINCHECK, WC_BUTTON, L"TB", BS_CHECKBOX | WS_TABSTOP, 48, 54, 40, 10, 0},
    {ID_GROUP, WC_BUTTON, L"ACT", BS_GROUPBOX, 2, 66, 150, 40, 0},
    {ID_R1, WC_BUTTON, L"0", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6, 76, 20, 10, 0},
    {ID_R2, WC_BUTTON, L"1", BS_AUTORADIOBUTTON, 30, 76, 20, 10, 0},
    {ID_R3, WC_BUTTON, L"2", BS_AUTORADIOBUTTON, 54, 76, 20, 10, 0},
    {ID_S1, WC_BUTTON, L"LOW", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6, 90, 30, 10, 0},
    {ID_S2, WC_BUTTON, L"HIGH", BS_AUTORADIOBUTTON, 40, 90, 30, 10, 0},
    {ID_PLAINRADIO, WC_BUTTON, L"FIX", BS_RADIOBUTTON | WS_GROUP, 80, 90, 30, 10, 0},
    {ID_SWATCH, WC_STATIC, L"", SS_LEFT | SS_SUNKEN, 120, 76, 24, 20, 0},
    {ID_LIST, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4, 110, 60, 40, 0},
    {ID_SPIN, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 70, 110, 40, 12, 0},
    {ID_HTRACK, TRACKBAR_CLASS, L"", TBS_AUTOTICKS | WS_TABSTOP, 4, 154, 148, 16, 0},
    {ID_VTRACK, TRACKBAR_CLASS, L"", TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP, 156, 4, 16, 100, 0},
    {ID_SCROLL, WC_SCROLLBAR, L"", SBS_VERT, 114, 110, 10, 30, 0},
    {ID_COMBO, WC_COMBOBOX, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 4, 174, 80, 60, 0},
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 174, 40, 14, 0},
    {IDCANCEL, WC_BUTTON, L"CANCEL", BS_PUSHBUTTON | WS_TABSTOP, 134, 174, 40, 14, 0},
};
// Template 4711 is found by number. 4712 is found by name and holds only kItems[1], the ID_VALUE
// edit. The modeless test asks for it as "refreshed" and expects a dialog back. Its WS_VISIBLE
// makes CreateDialogParam show it at once.
const DLGTEMPLATEDEF kDialogs[] = {
    {4711, nullptr, L"ANALYSIS OPTIONS", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 180, 194,
     L"MS Sans Serif", 8, kItems, (int)(sizeof kItems / sizeof kItems[0])},
    {4712, L"REFRESHED", L"INFO", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 120, 40, nullptr, 0, kItems + 1, 1},
};

// What the dialog procedure saw and read back, as a program's dialog keeps it.
struct Record {
  // Text of ID_VALUE, read only when OK is pressed.
  std::wstring value;
  // Parsed at each EN_KILLFOCUS of ID_VALUE. If swscanf finds no number, the earlier value stays.
  double value_number = 0;
  int killfocus = 0;
  // Whether the edit carried the modified mark when it last lost the focus.
  bool modified_at_killfocus = false;
  bool plain_checked = false;
  UINT auto_check = 0;
  // -1 means no button of that group was checked when OK was read.
  int radio = -1, speed = -1;
  // -1 until OK; LB_GETCURSEL and CB_GETCURSEL also give -1 when nothing is selected.
  int list = -1, spin = -1, combo = -1;
  int htrack = 0, vtrack = 0, scroll = 0;
  // Scroll codes in the order they arrived. The ID_SCROLL bar's codes go to scroll_codes, the
  // vertical trackbar's to vcodes.
  std::vector<int> hcodes, vcodes, scroll_codes;
  int selchange = 0, combo_change = 0;
  std::vector<int> spin_codes;  // notifications of the one-row list
  std::wstring notes;
  // Owned here. It is deleted when a later WM_INITDIALOG makes a new one, and in the fixture's
  // TearDown.
  HBRUSH swatch = nullptr;
  int inits = 0;
} g;

// Returns TRUE for what it handles. Dialog state goes into the global g so the tests can check it
// after the dialog is gone.
INT_PTR CALLBACK OptionsProc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_INITDIALOG: {
    ++g.inits;
    SetDlgItemText(dlg, ID_VALUE, L"1.5");
    // Four rows, so LB_GETCURSEL after TestSelect(…, 2) is 2.
    const wchar_t *rows[] = {L"CHN 0", L"CHN 1", L"CHN 2", L"CHN 3"};
    for (const wchar_t *r : rows) SendDlgItemMessage(dlg, ID_LIST, LB_ADDSTRING, 0, (LPARAM)r);
    const wchar_t *kinds[] = {L"NONE", L"AVE", L"MAX", L"MIN"};
    for (const wchar_t *k : kinds) SendDlgItemMessage(dlg, ID_SPIN, LB_ADDSTRING, 0, (LPARAM)k);
    // The spinner starts with "AVE" on top. The modal test expects top index 1 before it scrolls.
    // Down, down, up then leaves 2, which OK reads as g.spin.
    SendDlgItemMessage(dlg, ID_SPIN, LB_SETTOPINDEX, 1, 0);
    for (const wchar_t *k : kinds) SendDlgItemMessage(dlg, ID_COMBO, CB_ADDSTRING, 0, (LPARAM)k);
    // The range goes as two 16-bit words: low -10000, high 0. With page 100, one SB_PAGEDOWN from
    // -5000 lands on -4900.
    SendDlgItemMessage(dlg, ID_HTRACK, TBM_SETRANGE, TRUE, MAKELPARAM(-10000, 0));
    SendDlgItemMessage(dlg, ID_HTRACK, TBM_SETPAGESIZE, 0, 100);
    // One tic per 1000 over 10000 units gives 11 tics.
    SendDlgItemMessage(dlg, ID_HTRACK, TBM_SETTICFREQ, 1000, 0);
    SendDlgItemMessage(dlg, ID_HTRACK, TBM_SETPOS, TRUE, -5000);
    // 200000 does not fit the 16-bit words of TBM_SETRANGE, so the ends are set separately. Only
    // the second call asks for a redraw.
    SendDlgItemMessage(dlg, ID_VTRACK, TBM_SETRANGEMIN, FALSE, 0);
    SendDlgItemMessage(dlg, ID_VTRACK, TBM_SETRANGEMAX, TRUE, 200000);
    // With the default line size of 1, one SB_LINEDOWN moves this to 101, the value the modal test
    // expects.
    SendDlgItemMessage(dlg, ID_VTRACK, TBM_SETPOS, TRUE, 100);
    // Range 0..10 at 5: the procedure's one SB_LINEDOWN step makes 6, and its SB_LINEUP changes
    // nothing.
    SetScrollRange(GetDlgItem(dlg, ID_SCROLL), SB_CTL, 0, 10, TRUE);
    SetScrollPos(GetDlgItem(dlg, ID_SCROLL), SB_CTL, 5, TRUE);
    CheckRadioButton(dlg, ID_R1, ID_R3, ID_R1);
    CheckRadioButton(dlg, ID_S1, ID_S2, ID_S2);
    // The same Record can see several runs of this dialog in one test, so the earlier brush is
    // freed before its handle is overwritten.
    if (g.swatch) DeleteObject(g.swatch); // the dialog of an earlier run in the same test
    g.swatch = CreateSolidBrush(RGB(255, 0, 0));
    return TRUE;
  }
  // Returning a brush paints only the swatch red. FALSE leaves every other static on its default
  // colours.
  case WM_CTLCOLORSTATIC:
    if ((HWND)lparam == GetDlgItem(dlg, ID_SWATCH)) return (INT_PTR)g.swatch;
    return FALSE;
  // Only the horizontal trackbar sends WM_HSCROLL here.
  case WM_HSCROLL:
    g.hcodes.push_back(LOWORD(wparam));
    return TRUE;
  case WM_VSCROLL:
    // The vertical trackbar and the scroll bar both send WM_VSCROLL, so the control in lparam
    // tells them apart.
    if ((HWND)lparam == GetDlgItem(dlg, ID_SCROLL)) {
      g.scroll_codes.push_back(LOWORD(wparam));
      int pos = GetScrollPos((HWND)lparam, SB_CTL);
      // A scroll-bar control does not move its own thumb. Only SB_LINEDOWN moves it here;
      // SB_LINEUP and SB_ENDSCROLL are recorded and leave it.
      if (LOWORD(wparam) == SB_LINEDOWN) SetScrollPos((HWND)lparam, SB_CTL, pos + 1, TRUE);
      return TRUE;
    }
    g.vcodes.push_back(LOWORD(wparam));
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wparam)) {
    case ID_VALUE:
      // The mark is read, then cleared, so the next leave reports only typing done since. The test
      // checks the cleared mark right after typing.
      if (HIWORD(wparam) == EN_KILLFOCUS) {
        ++g.killfocus;
        g.modified_at_killfocus = SendDlgItemMessage(dlg, ID_VALUE, EM_GETMODIFY, 0, 0) != 0;
        SendDlgItemMessage(dlg, ID_VALUE, EM_SETMODIFY, FALSE, 0);
        wchar_t buf[64];
        GetDlgItemText(dlg, ID_VALUE, buf, 64);
        swscanf(buf, L"%lf", &g.value_number);
      }
      // Every other ID_VALUE notification is taken as handled too.
      return TRUE;
    case ID_PLAINCHECK:
      // A plain check box changes only when the program says so.
      if (HIWORD(wparam) == BN_CLICKED)
        CheckDlgButton(dlg, ID_PLAINCHECK, IsDlgButtonChecked(dlg, ID_PLAINCHECK) ? BST_UNCHECKED : BST_CHECKED);
      return TRUE;
    case ID_LIST:
      if (HIWORD(wparam) == LBN_SELCHANGE) ++g.selchange;
      return TRUE;
    // Every notification is kept, not just selections. The modal test expects exactly
    // LBN_SETFOCUS, then LBN_KILLFOCUS.
    case ID_SPIN:
      g.spin_codes.push_back(HIWORD(wparam));
      return TRUE;
    case ID_COMBO:
      if (HIWORD(wparam) == CBN_SELCHANGE) ++g.combo_change;
      return TRUE;
    // All values are read before EndDialog, while the controls still exist. The buffer holds 255
    // characters; longer text is cut. 1616 is the result the tests compare against.
    case IDOK: {
      wchar_t buf[256];
      GetDlgItemText(dlg, ID_VALUE, buf, 256);
      g.value = buf;
      GetDlgItemText(dlg, ID_NOTES, buf, 256);
      g.notes = buf;
      g.plain_checked = IsDlgButtonChecked(dlg, ID_PLAINCHECK) == BST_CHECKED;
      g.auto_check = IsDlgButtonChecked(dlg, ID_AUTOCHECK);
      // If no button is checked, the -1 from Record stays; if several are, the last one wins.
      for (int id = ID_R1; id <= ID_R3; ++id)
        if (IsDlgButtonChecked(dlg, id)) g.radio = id - ID_R1;
      for (int id = ID_S1; id <= ID_S2; ++id)
        if (IsDlgButtonChecked(dlg, id)) g.speed = id - ID_S1;
      g.list = (int)SendDlgItemMessage(dlg, ID_LIST, LB_GETCURSEL, 0, 0);
      // The spinner's value is its top row, not a selection.
      g.spin = (int)SendDlgItemMessage(dlg, ID_SPIN, LB_GETTOPINDEX, 0, 0);
      g.combo = (int)SendDlgItemMessage(dlg, ID_COMBO, CB_GETCURSEL, 0, 0);
      g.htrack = (int)SendDlgItemMessage(dlg, ID_HTRACK, TBM_GETPOS, 0, 0);
      g.vtrack = (int)SendDlgItemMessage(dlg, ID_VTRACK, TBM_GETPOS, 0, 0);
      g.scroll = GetScrollPos(GetDlgItem(dlg, ID_SCROLL), SB_CTL);
      EndDialog(dlg, 1616);
      return TRUE;
    }
    // Reached by Escape and by the close box; both tests expect IDCANCEL back.
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

// SetUp runs before each test: it registers both templates and empties g.
class DialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestGuiInit();
    PlatformRegisterDialogs(kDialogs, 2);
    // A fresh Record drops the last test's counts. Its brush handle was already deleted by that
    // test's TearDown.
    g = Record{};
  }
  void TearDown() override {
    if (g.swatch) DeleteObject(g.swatch);
  }
};

// Returns the colour of the control's centre pixel, read from a PNG saved in a temp folder. Pixels
// are row-major with red in bits 16..23. They are rebuilt with RGB, which keeps red in the low
// byte. If saving or reading fails it returns CLR_INVALID. The folder is removed either way.
COLORREF CenterPixelOf(HWND control) {
  std::wstring folder = TestMakeTempFolder();
  std::wstring png = folder + L"/c.png";
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  COLORREF c = CLR_INVALID;
  if (TestSaveWindowPng(control, png) && TestReadPng(png, &w, &h, &px)) {
    // Middle row, middle column: for w = 36, h = 30 that is 15 * 36 + 18 = 558.
    uint32_t p = px[(size_t)(h / 2) * w + w / 2];
    c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  TestRemoveFolder(folder);
  return c;
}

} // namespace

TEST_F(DialogTest, ModalDialogDrivenThroughEveryControlAndClosedByOk) {
  COLORREF swatch = CLR_INVALID;
  HWND seen_dialog = nullptr;
  // The callback gets the open dialog; the result is the value given to EndDialog.
  INT_PTR result = TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, [&](HWND dlg) {
    seen_dialog = dlg;
    wchar_t caption[64];
    GetWindowText(dlg, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"ANALYSIS OPTIONS");
    // Edits: typing marks the field modified; leaving it tells the procedure.
    TestType(dlg, ID_VALUE, L"2.75");
    EXPECT_EQ(g.killfocus, 1);
    EXPECT_TRUE(g.modified_at_killfocus);
    EXPECT_EQ(g.value_number, 2.75);
    EXPECT_EQ(SendDlgItemMessage(dlg, ID_VALUE, EM_GETMODIFY, 0, 0), FALSE) << "the procedure cleared the mark";
    TestType(dlg, ID_SIZE, L"99");
    wchar_t buf[32];
    GetDlgItemText(dlg, ID_SIZE, buf, 32);
    EXPECT_EQ(std::wstring(buf), L"4096") << "a read-only edit takes no typing";
    // Typed with a bare newline; OK reads it back as CRLF.
    TestType(dlg, ID_NOTES, L"A\nB");
    // Check boxes: the automatic one ticks itself, the plain one through its procedure.
    TestClick(dlg, ID_AUTOCHECK);
    TestClick(dlg, ID_PLAINCHECK);
    // Radio buttons: two groups side by side, and one the program sets itself.
    TestClick(dlg, ID_R3);
    TestClick(dlg, ID_R2);
    EXPECT_EQ(IsDlgButtonChecked(dlg, ID_R3), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, ID_S2), BST_CHECKED) << "the other group is left alone";
    // BS_RADIOBUTTON has no handler in OptionsProc, so the click leaves it unchecked.
    TestClick(dlg, ID_PLAINRADIO);
    EXPECT_EQ(IsDlgButtonChecked(dlg, ID_PLAINRADIO), BST_UNCHECKED);
    // Lists: a selection notifies; the spinner's value is its top row.
    TestSelect(dlg, ID_LIST, 2);
    EXPECT_EQ(g.selchange, 1);
    EXPECT_EQ(SendDlgItemMessage(dlg, ID_SPIN, LB_GETTOPINDEX, 0, 0), 1);
    // Top row 1 → 2 → 3 → 2; no selection changes on the way.
    TestScroll(dlg, ID_SPIN, SB_LINEDOWN);
    TestScroll(dlg, ID_SPIN, SB_LINEDOWN);
    TestScroll(dlg, ID_SPIN, SB_LINEUP);
    // Its arrows give it the focus, as a click does: the owner hears the
    // focus arrive once, and leave when the user moves on.
    EXPECT_EQ(g.spin_codes, (std::vector<int>{LBN_SETFOCUS}));
    SetFocus(GetDlgItem(dlg, ID_LIST));
    EXPECT_EQ(g.spin_codes, (std::vector<int>{LBN_SETFOCUS, LBN_KILLFOCUS}));
    TestSelect(dlg, ID_COMBO, 3);
    EXPECT_EQ(g.combo_change, 1);
    // Trackbars: range -10000..0 with page 100; the vertical one sends WM_VSCROLL.
    EXPECT_EQ(SendDlgItemMessage(dlg, ID_HTRACK, TBM_GETRANGEMIN, 0, 0), -10000);
    EXPECT_EQ(SendDlgItemMessage(dlg, ID_HTRACK, TBM_GETRANGEMAX, 0, 0), 0);
    // Page 100: -5000 becomes -4900, followed by TB_ENDTRACK.
    TestScroll(dlg, ID_HTRACK, SB_PAGEDOWN);
    EXPECT_EQ(g.hcodes, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(SendDlgItemMessage(dlg, ID_HTRACK, TBM_GETPOS, 0, 0), -4900);
    // SB_BOTTOM goes to the range maximum, 0.
    TestScroll(dlg, ID_HTRACK, SB_BOTTOM);
    EXPECT_EQ(SendDlgItemMessage(dlg, ID_HTRACK, TBM_GETPOS, 0, 0), 0);
    // A drag ends with TB_THUMBPOSITION, then TB_ENDTRACK, and leaves the position at -123 for OK
    // to read.
    TestDrag(dlg, ID_HTRACK, -123);
    EXPECT_EQ(g.hcodes.back(), TB_ENDTRACK);
    EXPECT_EQ(g.hcodes[g.hcodes.size() - 2], TB_THUMBPOSITION);
    TestScroll(dlg, ID_VTRACK, SB_LINEDOWN);
    EXPECT_EQ(g.vcodes.front(), TB_LINEDOWN);
    // Scroll bar: the procedure moves the thumb; a code it ignores leaves it.
    TestScroll(dlg, ID_SCROLL, SB_LINEDOWN);
    TestScroll(dlg, ID_SCROLL, SB_LINEUP);
    EXPECT_EQ(g.scroll_codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL}));
    // The colour swatch is filled with the brush the procedure returns.
    swatch = CenterPixelOf(GetDlgItem(dlg, ID_SWATCH));
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(result, 1616);
  EXPECT_FALSE(IsWindow(seen_dialog)) << "the dialog is gone after EndDialog";
  EXPECT_EQ(g.value, L"2.75");
  EXPECT_EQ(g.notes, L"A\r\nB") << "multi-line text comes back with CRLF";
  EXPECT_EQ(g.auto_check, BST_CHECKED);
  EXPECT_TRUE(g.plain_checked);
  EXPECT_EQ(g.radio, 1);
  EXPECT_EQ(g.speed, 1);
  EXPECT_EQ(g.list, 2);
  EXPECT_EQ(g.spin, 2);
  EXPECT_EQ(g.combo, 3);
  EXPECT_EQ(g.htrack, -123);
  EXPECT_EQ(g.vtrack, 101);
  EXPECT_EQ(g.scroll, 6);
  EXPECT_EQ(swatch, RGB(255, 0, 0));
}

// Enter presses the default button, so IDOK gives 1616. Escape sends IDCANCEL.
TEST_F(DialogTest, EnterPressesTheDefaultButtonEscapeCancels) {
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, [](HWND dlg) { TestKey(dlg, VK_RETURN); });
  EXPECT_EQ(r, 1616);
  r = TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, [](HWND dlg) { TestKey(dlg, VK_ESCAPE); });
  EXPECT_EQ(r, IDCANCEL);
  // Left open by the test: the close box ends it with IDCANCEL.
  r = TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, nullptr);
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(DialogTest, ClickingOkRightAfterTypingFirstReportsTheEditLosingFocus) {
  std::vector<int> order;
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, [&](HWND dlg) {
    // Selecting all makes the keys replace "1.5", giving "42".
    SetFocus(GetDlgItem(dlg, ID_VALUE));
    SendDlgItemMessage(dlg, ID_VALUE, EM_SETSEL, 0, -1);
    TestKey(GetDlgItem(dlg, ID_VALUE), '4');
    TestKey(GetDlgItem(dlg, ID_VALUE), '2');
    // Typing alone does not report the field; the click on OK does, before IDOK is handled, so
    // value_number is already 42.
    EXPECT_EQ(g.killfocus, 0);
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, 1616);
  EXPECT_EQ(g.killfocus, 1);
  EXPECT_TRUE(g.modified_at_killfocus);
  EXPECT_EQ(g.value_number, 42.0);
  EXPECT_EQ(g.value, L"42");
}

// An unknown number gives -1 from DialogBoxParam; an unknown name gives no window from
// CreateDialogParam.
TEST_F(DialogTest, UnknownTemplateFails) {
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(999), nullptr, OptionsProc, 0), -1);
  EXPECT_EQ(CreateDialogParam(nullptr, L"NOPE", nullptr, OptionsProc, 0), nullptr);
}

namespace {
// The text RefreshProc writes at each WM_INITDIALOG. The test resets it because globals outlive
// tests.
std::wstring g_shown = L"FIRST";
int g_refreshes = 0;
// The resent WM_INITDIALOG has zero parameters, so they are ignored.
INT_PTR CALLBACK RefreshProc(HWND dlg, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    ++g_refreshes;
    SetDlgItemText(dlg, ID_VALUE, g_shown.c_str());
    return TRUE;
  }
  return FALSE;
}
} // namespace

TEST_F(DialogTest, ModelessDialogRefreshedByReSentInitDialog) {
  g_shown = L"FIRST";
  g_refreshes = 0;
  HWND owner = nullptr;
  HWND dlg = CreateDialogParam(nullptr, L"refreshed", owner, RefreshProc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg)) << "the template asks for a visible dialog";
  EXPECT_EQ(g_refreshes, 1);
  wchar_t buf[32];
  GetDlgItemText(dlg, ID_VALUE, buf, 32);
  EXPECT_EQ(std::wstring(buf), L"FIRST");
  g_shown = L"SECOND";
  // Sent by hand. The procedure counts it and writes g_shown's new text, the way a program
  // refreshes an open dialog.
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_EQ(g_refreshes, 2);
  GetDlgItemText(dlg, ID_VALUE, buf, 32);
  EXPECT_EQ(std::wstring(buf), L"SECOND");
  // Typed values and the loop keep working while the dialog stays open.
  TestType(dlg, ID_VALUE, L"7");
  TestPump();
  GetDlgItemText(dlg, ID_VALUE, buf, 32);
  EXPECT_EQ(std::wstring(buf), L"7");
  EXPECT_TRUE(DestroyWindow(dlg));
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(DialogTest, DialogUnitsFollowTheFont) {
  HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0);
  ASSERT_NE(dlg, nullptr);
  // 4 × 8 dialog units is one average character by one line of the dialog's font.
  RECT du{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dlg, &du));
  // Four horizontal units are one average character, eight vertical ones a line.
  EXPECT_GE(du.right, 4);
  EXPECT_LE(du.right, 12);
  EXPECT_GE(du.bottom, 9);
  EXPECT_LE(du.bottom, 24);
  RECT client;
  GetClientRect(dlg, &client);
  // The template's client size of 180 × 194 units is mapped to pixels. The 2-pixel tolerance
  // allows for rounding.
  RECT want{0, 0, 180, 194};
  MapDialogRect(dlg, &want);
  EXPECT_NEAR(client.right, want.right, 2);
  EXPECT_NEAR(client.bottom, want.bottom, 2);
  DestroyWindow(dlg);
}

// Keyboard: the dialog manager's Tab and Enter, and where the keys go when
// windows are shown and dialogs close.
namespace {

// IDs of the slider dialog's items.
enum { ID_FIRST = 300, ID_SECOND = 301, ID_BOX = 302, ID_TALL = 310, ID_WIDE = 311 };

// The static (-1) and the two CENTER buttons lack WS_TABSTOP, so Tab goes FIRST → SECOND → FIX →
// FIRST. ID_TALL (18 × 60 units, BS_MULTILINE) and ID_WIDE share a caption for the text-direction
// test.
const DLGITEMDEF kSliderItems[] = {
    {ID_FIRST, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 4, 60, 12, 0},
    {-1, WC_STATIC, L"NO STOP", SS_LEFT | WS_VISIBLE, 4, 18, 40, 8, 0},
    {ID_SECOND, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 28, 60, 12, 0},
    {ID_BOX, WC_BUTTON, L"FIX", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 4, 44, 40, 10, 0},
    {ID_TALL, WC_BUTTON, L"CENTER", BS_PUSHBUTTON | BS_MULTILINE | WS_VISIBLE, 70, 4, 18, 60, 0},
    {ID_WIDE, WC_BUTTON, L"CENTER", BS_PUSHBUTTON | WS_VISIBLE, 92, 4, 50, 14, 0},
};
// A modeless dialog without OK or default button, as the slider dialogs are.
const DLGTEMPLATEDEF kSliderDialog = {4713, nullptr, L"SLIDERS", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10,
                                      10, 150, 70, nullptr, 0, kSliderItems,
                                      (int)(sizeof kSliderItems / sizeof kSliderItems[0])};

// What SliderProc and PlotProc heard; h is reset in SetUp.
struct Heard {
  std::vector<std::pair<int, std::wstring>> left;  // EN_KILLFOCUS: field and its text then
  int oks = 0;
  int keys = 0;  // WM_KEYDOWN of the main window
} h;

// Any WM_COMMAND other than EN_KILLFOCUS returns TRUE. IDOK is only counted, so Enter leaves the
// dialog open. IDCANCEL, as from Escape, ends it.
INT_PTR CALLBACK SliderProc(HWND dlg, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (HIWORD(wparam) == EN_KILLFOCUS) {
    wchar_t buf[64];
    GetDlgItemText(dlg, LOWORD(wparam), buf, 64);
    h.left.emplace_back(LOWORD(wparam), buf);
    return TRUE;
  }
  if (LOWORD(wparam) == IDOK) ++h.oks;
  if (LOWORD(wparam) == IDCANCEL) EndDialog(dlg, IDCANCEL);
  return TRUE;
}

// Counts key-downs that reach the plain window.
LRESULT CALLBACK PlotProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN) ++h.keys;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// Registers all three templates and empties h and g, since the keyboard tests use OptionsProc as
// well.
class KeyboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestGuiInit();
    PlatformRegisterDialogs(kDialogs, 2);
    PlatformRegisterDialogs(&kSliderDialog, 1);
    h = Heard{};
    g = Record{};
  }
  void TearDown() override {
    if (g.swatch) DeleteObject(g.swatch);
  }
  // Focuses the field and selects all, so the digits replace its text. No Tab is sent, so the
  // field does not report leaving.
  static void Type(HWND field, const wchar_t *digits) {
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
    for (const wchar_t *p = digits; *p; ++p) TestKey(field, *p);
  }
};

// The bounds of the dark (text) pixels of a saved control.
RECT InkOf(HWND control, int skip_right = 0) {
  // Bounds of pixels whose three channels are all below 110. A 2-pixel border and skip_right
  // columns on the right are skipped. Right and bottom are exclusive. With no dark pixel, left
  // (100000) stays above right (-1), which is why callers check right > left.
  std::wstring folder = TestMakeTempFolder();
  std::wstring png = folder + L"/ink.png";
  int w = 0, hgt = 0;
  std::vector<uint32_t> px;
  RECT ink{100000, 100000, -1, -1};
  if (TestSaveWindowPng(control, png) && TestReadPng(png, &w, &hgt, &px)) {
    for (int y = 2; y < hgt - 2; ++y)
      for (int x = 2; x < w - 2 - skip_right; ++x) {
        uint32_t p = px[(size_t)y * w + x];
        if (((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110) {
          ink.left = std::min<LONG>(ink.left, x);
          ink.top = std::min<LONG>(ink.top, y);
          ink.right = std::max<LONG>(ink.right, x + 1);
          ink.bottom = std::max<LONG>(ink.bottom, y + 1);
        }
      }
  }
  TestRemoveFolder(folder);
  return ink;
}

// The rows of a saved control that hold dark pixels, as runs [from, to).
std::vector<std::pair<int, int>> InkRows(HWND control, int skip_right) {
  // Rows are scanned from y = 2 through y = hgt - 2. In that last row the inner loop does not run,
  // so it counts as light and closes any open run. Dark rows 5..12 give the run (5, 13).
  std::wstring folder = TestMakeTempFolder();
  std::wstring png = folder + L"/rows.png";
  int w = 0, hgt = 0;
  std::vector<uint32_t> px;
  std::vector<std::pair<int, int>> runs;
  if (TestSaveWindowPng(control, png) && TestReadPng(png, &w, &hgt, &px)) {
    int from = -1;
    for (int y = 2; y <= hgt - 2; ++y) {
      bool dark = false;
      for (int x = 3; y < hgt - 2 && x < w - 3 - skip_right; ++x) {
        uint32_t p = px[(size_t)y * w + x];
        dark = dark || (((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110);
      }
      if (dark && from < 0) from = y;
      if (!dark && from >= 0) {
        runs.emplace_back(from, y);
        from = -1;
      }
    }
  }
  TestRemoveFolder(folder);
  return runs;
}

} // namespace

TEST_F(KeyboardTest, TabMovesBetweenTheStopsOfAModelessDialogAndTheFieldLeftTakesEffect) {
  HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(4713), nullptr, SliderProc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND first = GetDlgItem(dlg, ID_FIRST), second = GetDlgItem(dlg, ID_SECOND), box = GetDlgItem(dlg, ID_BOX);
  // Type does not send Tab, so no EN_KILLFOCUS is expected yet.
  Type(first, L"42");
  EXPECT_TRUE(h.left.empty()) << "typing alone does not leave the field";
  TestKey(first, VK_TAB);
  TestPump();
  ASSERT_EQ(h.left.size(), 1u);
  EXPECT_EQ(h.left[0], std::make_pair((int)ID_FIRST, std::wstring(L"42")));
  EXPECT_EQ(GetFocus(), second) << "the label between them is no stop";
  TestKey(second, VK_TAB);
  EXPECT_EQ(GetFocus(), box);
  TestKey(box, VK_TAB);
  EXPECT_EQ(GetFocus(), first) << "round the end: the buttons without WS_TABSTOP are skipped";
  // The third argument TRUE makes it Shift+Tab.
  TestKey(first, VK_TAB, TRUE);
  EXPECT_EQ(GetFocus(), box) << "Shift+Tab goes back";
  EXPECT_EQ(h.keys, 0);
  DestroyWindow(dlg);
}

TEST_F(KeyboardTest, EnterInADialogWithoutButtonsTakesTheFieldAndKeepsTheFocus) {
  HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(4713), nullptr, SliderProc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND second = GetDlgItem(dlg, ID_SECOND);
  Type(second, L"7");
  // Type moved the focus from FIRST, which reported leaving. That entry is dropped so only the
  // Enter's report is counted.
  h.left.clear(); // the first field, left for the second
  TestKey(second, VK_RETURN);
  TestPump();
  ASSERT_EQ(h.left.size(), 1u);
  EXPECT_EQ(h.left[0], std::make_pair((int)ID_SECOND, std::wstring(L"7")));
  EXPECT_EQ(h.oks, 1) << "the dialog hears IDOK, as from a dialog manager";
  EXPECT_EQ(GetFocus(), second);
  Type(second, L"8");
  TestKey(second, VK_RETURN);
  ASSERT_EQ(h.left.size(), 2u) << "every Enter takes the field again";
  EXPECT_EQ(h.left[1].second, L"8");
  DestroyWindow(dlg);
}

// Enter's EN_KILLFOCUS arrives before IDOK, so OK already sees 42 parsed.
TEST_F(KeyboardTest, EnterReportsTheFieldLeftBeforeTheDefaultButtonActs) {
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, [](HWND dlg) {
    Type(GetDlgItem(dlg, ID_VALUE), L"42");
    TestKey(GetDlgItem(dlg, ID_VALUE), VK_RETURN);
  });
  EXPECT_EQ(r, 1616);
  EXPECT_EQ(g.killfocus, 1);
  EXPECT_TRUE(g.modified_at_killfocus);
  EXPECT_EQ(g.value_number, 42.0);
  EXPECT_EQ(g.value, L"42");
}

TEST_F(KeyboardTest, KeysReachTheShownWindowAndAgainWhenADialogCloses) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = PlotProc;
  wc.lpszClassName = L"KEYS PLOT";
  RegisterClass(&wc);
  HWND plot = CreateWindowEx(0, L"KEYS PLOT", L"PLOT", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(plot, nullptr);
  ShowWindow(plot, SW_SHOW);
  // A key sent without a window goes to whatever window has the focus.
  TestKey(nullptr, VK_RIGHT);
  TestPump();
  EXPECT_EQ(h.keys, 1) << "at start the shown window has the keyboard, without a click";
  // A modal dialog takes the keys while it runs and gives them back.
  TestRunModal(MAKEINTRESOURCE(4711), plot, OptionsProc, 0, [&](HWND dlg) {
    // The focus is on a control of the modal dialog, so the VK_LEFT sent here does not reach the
    // plot.
    EXPECT_EQ(GetParent(GetFocus()), dlg);
    TestKey(nullptr, VK_LEFT);
  });
  TestKey(nullptr, VK_LEFT);
  TestPump();
  EXPECT_EQ(h.keys, 2);
  // A modeless dialog: its first field has the keys until it is closed,
  // hidden or destroyed.
  for (int way = 0; way < 3; ++way) {
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(4713), plot, SliderProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, ID_FIRST));
    TestKey(nullptr, VK_DOWN);
    TestPump();
    EXPECT_EQ(h.keys, 2 + way) << way;
    if (way == 0) TestKey(GetFocus(), VK_ESCAPE);
    if (way == 1) ShowWindow(dlg, SW_HIDE);
    if (way == 2) DestroyWindow(dlg);
    EXPECT_EQ(GetFocus(), plot) << way;
    TestKey(nullptr, VK_UP);
    TestPump();
    EXPECT_EQ(h.keys, 3 + way) << way;
    // Only the windows hidden or closed are still there to destroy.
    if (IsWindow(dlg)) DestroyWindow(dlg);
  }
  DestroyWindow(plot);
  UnregisterClass(L"KEYS PLOT", nullptr);
}

TEST_F(KeyboardTest, ACaptionTooWideForATallButtonIsWrittenUpwardNeverBroken) {
  HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(4713), nullptr, SliderProc, 0);
  ASSERT_NE(dlg, nullptr);
  TestPump();
  for (int id : {ID_TALL, ID_WIDE}) {
    // Each caption needs one line and fits its room.
    TestTextFit fit = TestControlTextFit(GetDlgItem(dlg, id));
    EXPECT_EQ(fit.lines, 1) << id;
    EXPECT_LE(fit.needed, fit.room) << id;
  }
  RECT tall = InkOf(GetDlgItem(dlg, ID_TALL)), wide = InkOf(GetDlgItem(dlg, ID_WIDE));
  ASSERT_GT(tall.right, tall.left);
  ASSERT_GT(wide.right, wide.left);
  // The same caption: across on the wide button, along the tall one's height.
  EXPECT_GT(wide.right - wide.left, 2 * (wide.bottom - wide.top));
  EXPECT_GT(tall.bottom - tall.top, 2 * (tall.right - tall.left));
  EXPECT_NEAR(tall.bottom - tall.top, wide.right - wide.left, 3);
  DestroyWindow(dlg);
}

TEST_F(KeyboardTest, AOneRowListShowsOneWholeEntryAndNothingOfTheNext) {
  TestRunModal(MAKEINTRESOURCE(4711), nullptr, OptionsProc, 0, [](HWND dlg) {
    HWND spin = GetDlgItem(dlg, ID_SPIN);
    // The text rows, left of the list's arrows: one run, the entry shown.
    const int arrows = GetSystemMetrics(SM_CXVSCROLL) + 4;
    // Three positions: one dark run at each means one whole entry shows and no part of the next.
    for (int step = 0; step < 3; ++step) {
      std::vector<std::pair<int, int>> runs = InkRows(spin, arrows);
      EXPECT_EQ(runs.size(), 1u) << "step " << step;
      TestScroll(dlg, ID_SPIN, SB_LINEDOWN);
      TestPump();
    }
    TestClick(dlg, IDOK);
  });
}
