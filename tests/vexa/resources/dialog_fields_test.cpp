// The dialog field helpers on a real dialog (offscreen): number formats with
// their band, checked reads, the modified flag, bounded text, check boxes and
// one-row list spinners, driven as a user types and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/test.h"
#include "support/dialog_test_util.h"
#include "vexa/resources/dialog_fields.h"

namespace {

// Control ids of the test dialog's items; kTestDialog is the template id that SetUpTestSuite
// registers and Run opens through MAKEINTRESOURCE.
constexpr int kEdit = 101;
constexpr int kCheck = 102;
constexpr int kSpin = 103;
constexpr int kEdit2 = 104;
constexpr int kTestDialog = 64001;

// Positions are in dialog units (x, y, cx, cy); kEdit2 is a second field used to show that a value
// kept for kEdit does not apply to another control, and kSpin is a one-row list box with a
// vertical scroll bar.
const DLGITEMDEF kItems[] = {
    {kEdit, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 120, 12, 0},
    {kCheck, WC_BUTTON, L"BOX", BS_AUTOCHECKBOX | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 20, 60, 12, 0},
    {kSpin, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE, 4, 36, 40, 12, 0},
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 52, 40, 14, 0},
    {kEdit2, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 70, 120, 12, 0},
};
// The item count is taken from kItems' size, so a control added there needs no change here.
const DLGTEMPLATEDEF kTemplate[] = {
    {kTestDialog, nullptr, L"FIELDS", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 10, 10, 140, 88,
     L"MS Sans Serif", 8, kItems, (int)(sizeof(kItems) / sizeof(kItems[0]))},
};

// Answers TRUE only to WM_INITDIALOG and handles no other message.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// A procedure that reads the first field on every EN_CHANGE it sends, as a
// dialog that follows a field while it changes does.
double g_on_change = 0.0;
// Because the read happens while a show helper changes the text,
// AProcedureReadingOnTheChangeOfAShowFindsTheExactValue needs the exact shown value to be readable
// already at that EN_CHANGE.
INT_PTR CALLBACK ReadOnChangeProc(HWND dlg, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wparam) == kEdit && HIWORD(wparam) == EN_CHANGE)
    DlgReadDouble(dlg, kEdit, &g_on_change);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogFields : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test's Run: the GUI must be set up before the template is
  // registered and opened.
  static void SetUpTestSuite() {
    TestGuiInit();
    PlatformRegisterDialogs(kTemplate, 1);
  }
  // Each test gets a message-box responder answering IDOK; removing it in TearDown keeps queued
  // answers and recorded boxes from carrying into the next test.
  void SetUp() override { TestBoxResponderInstall(IDOK, TRUE); }
  void TearDown() override { TestBoxResponderRemove(); }
  // Runs the test dialog with `drive`.
  void Run(std::function<void(HWND)> drive, DLGPROC proc = PlainProc) {
    // The lambda runs `drive` and then clicks OK, so every check in `drive` runs while the dialog
    // and its controls exist; `drive` is captured by reference and outlives TestRunModal.
    TestRunModal(MAKEINTRESOURCE(kTestDialog), nullptr, proc, 0, [&](HWND dlg) {
      drive(dlg);
      TestClick(dlg, IDOK);
    });
  }
};

// 99999.5 is shown fixed with eight places and 100000.0 in exponent form with ten, while 0.0 and
// 1e-5 also fall outside the band, so zero reads "0.0000000000e+00".
TEST_F(DialogFields, NumbersUseTheFixedFormInsideTheBandAndExponentsOutside) {
  struct Case {
    double v;
    const wchar_t *shown;
  } cases[] = {
      {0.5, L"0.50000000"},          {-12.25, L"-12.25000000"},     {0.0, L"0.0000000000e+00"},
      {1e-5, L"1.0000000000e-05"},   {100000.0, L"1.0000000000e+05"}, {99999.5, L"99999.50000000"},
      {-2.5e-7, L"-2.5000000000e-07"},
  };
  Run([&](HWND dlg) {
    for (const Case &c : cases) {
      DlgShowDouble(dlg, kEdit, c.v);
      EXPECT_EQ(DialogText(dlg, kEdit), c.shown) << c.v;
    }
    // With this format 0.5, which the default shows fixed, comes out as "5.000e-01".
    const DLGNUMFMT always_exp = {nullptr, L"%.3le", 0, 0};
    DlgShowDouble(dlg, kEdit, 0.5, always_exp);
    EXPECT_EQ(DialogText(dlg, kEdit), L"5.000e-01");
  });
}

// The member starts at 7.0 in every case; trailing letters, empty text, nan, inf and the
// overflowing 1e999 are refused and leave it at 7.0, while surrounding blanks are accepted.
TEST_F(DialogFields, ReadsChangeTheMemberOnlyForAWholeFiniteNumber) {
  struct Case {
    const wchar_t *typed;
    bool taken;
    double value;
  } cases[] = {
      {L"2.5", true, 2.5},      {L" -1e3 ", true, -1000.0}, {L"12abc", false, 7.0}, {L"", false, 7.0},
      {L"nan", false, 7.0},     {L"inf", false, 7.0},      {L"1e999", false, 7.0},
  };
  Run([&](HWND dlg) {
    for (const Case &c : cases) {
      TestType(dlg, kEdit, c.typed);
      double member = 7.0;
      EXPECT_EQ(DlgReadDouble(dlg, kEdit, &member) == TRUE, c.taken) << std::wstring(c.typed).size();
      EXPECT_EQ(member, c.value);
    }
    // 40000 exceeds a short and is refused, -32768 is the lowest short and taken, and the long
    // read refuses 2.5 rather than truncating; each refusal keeps the member's old value.
    short s = 3;
    TestType(dlg, kEdit, L"40000");
    EXPECT_FALSE(DlgReadShort(dlg, kEdit, &s));
    EXPECT_EQ(s, 3);
    TestType(dlg, kEdit, L"-32768");
    EXPECT_TRUE(DlgReadShort(dlg, kEdit, &s));
    EXPECT_EQ(s, -32768);
    LONG l = 1;
    TestType(dlg, kEdit, L"2.5");
    EXPECT_FALSE(DlgReadLong(dlg, kEdit, &l));
    EXPECT_EQ(l, 1);
  });
}

// The values the program puts into fields, shown rounded: each is read back
// exactly, however often, while its field is left alone; typed, pasted over
// or set by other code, the field gives its text.
TEST_F(DialogFields, AFieldLeftAloneGivesBackTheExactValueItWasShown) {
  // A shown value may round away entirely, e.g. 1.234567e-7 under "%lf" shows "0.000000", yet is
  // read back exactly.
  struct Case {
    const wchar_t *fmt;  // null: the banded default format
    double v;
    const wchar_t *shown;
  } cases[] = {
      {L"%.8le", 4141.663458, L"4.14166346e+03"},  // a line centre, not varied
      {L"%lf", 1.234567e-7, L"0.000000"},          // a small sine amplitude
      {L"%lf", 100.0 / 3.0, L"33.333333"},
      {L"%.8le", -1.0 / 3.0, L"-3.33333333e-01"},
      {nullptr, 0.1 + 0.2, L"0.30000000"},
      {nullptr, 1.0 / 7e6, L"1.4285714286e-07"},
  };
  Run([&](HWND dlg) {
    for (const Case &c : cases) {
      if (c.fmt) DlgShowDoubleAs(dlg, kEdit, c.fmt, c.v);
      else DlgShowDouble(dlg, kEdit, c.v);
      EXPECT_EQ(DialogText(dlg, kEdit), c.shown) << "the display is unchanged";
      EXPECT_TRUE(DlgFieldUnedited(dlg, kEdit));
      // Three reads in a row show that reading does not use up the kept value.
      for (int k = 0; k < 3; k++) {
        double member = -99.0;
        EXPECT_TRUE(DlgReadDouble(dlg, kEdit, &member));
        EXPECT_EQ(member, c.v) << c.shown << " read " << k;
      }
      // The same text in another field is that field's text: nothing leaks.
      SetDlgItemText(dlg, kEdit2, c.shown);
      double other = -99.0;
      EXPECT_TRUE(DlgReadDouble(dlg, kEdit2, &other));
      EXPECT_EQ(other, wcstod(c.shown, nullptr)) << c.shown;
    }
    const double third = 1.0 / 3.0;
    double member = 0.0;
    // Typing the text that stood, or other code setting the same text, drops the kept value and
    // reads the text; a long or a plain text shown keeps none, so 7 reads 7.0 and the field is not
    // unedited.
    struct Step {
      const char *what;
      std::function<void()> act;
      double expect;
      bool unedited;
    } steps[] = {
        {"shown", [&] { DlgShowDoubleAs(dlg, kEdit, L"%lf", third); }, third, true},
        {"typed", [&] { TestType(dlg, kEdit, L"0.25"); }, 0.25, false},
        {"shown again", [&] { DlgShowDoubleAs(dlg, kEdit, L"%lf", third); }, third, true},
        {"typed as it stood", [&] { TestType(dlg, kEdit, L"0.333333"); }, 0.333333, false},
        {"shown again", [&] { DlgShowDoubleAs(dlg, kEdit, L"%lf", third); }, third, true},
        {"set by other code", [&] { SetDlgItemText(dlg, kEdit, L"0.5"); }, 0.5, false},
        {"shown again", [&] { DlgShowDoubleAs(dlg, kEdit, L"%lf", third); }, third, true},
        {"set by other code to the same text", [&] { SetDlgItemText(dlg, kEdit, L"0.333333"); }, 0.333333, false},
        {"another value shown", [&] { DlgShowDoubleAs(dlg, kEdit, L"%lf", 2.0 / 3.0); }, 2.0 / 3.0, true},
        {"a count shown", [&] { DlgShowLong(dlg, kEdit, 7); }, 7.0, false},
        {"shown again", [&] { DlgShowDouble(dlg, kEdit, third); }, third, true},
        {"a text shown", [&] { DlgShowText(dlg, kEdit, L"0.33333333"); }, 0.33333333, false},
        {"shown again", [&] { DlgShowDouble(dlg, kEdit, third); }, third, true},
        {"pasted over", [&] { SendDlgItemMessage(dlg, kEdit, EM_SETSEL, 0, -1);
                              SendDlgItemMessage(dlg, kEdit, EM_REPLACESEL, TRUE, (LPARAM)L"0.33333333"); },
         0.33333333, false},
    };
    for (const Step &st : steps) {
      st.act();
      EXPECT_EQ(DlgFieldUnedited(dlg, kEdit) == TRUE, st.unedited) << st.what;
      EXPECT_TRUE(DlgReadDouble(dlg, kEdit, &member)) << st.what;
      EXPECT_EQ(member, st.expect) << st.what;
    }
    // Text that is no number leaves the member, also after a show.
    DlgShowDoubleAs(dlg, kEdit, L"%lf", third);
    // Typing over the shown 1/3 drops its kept value, so "abc" is refused instead of yielding 1/3.
    TestType(dlg, kEdit, L"abc");
    member = 5.0;
    EXPECT_FALSE(DlgReadDouble(dlg, kEdit, &member));
    EXPECT_EQ(member, 5.0);
  });
}

TEST_F(DialogFields, AFloatMemberReadsBackItsExactFloat) {
  const float values[] = {1.1f, 1.2345678e-5f, 3.4e38f, -7.000001f};
  Run([&](HWND dlg) {
    for (float f : values) {
      DlgShowDoubleAs(dlg, kEdit, L"%f", f);
      float member = 0.0f;
      EXPECT_TRUE(DlgReadFloat(dlg, kEdit, &member));
      EXPECT_EQ(member, f) << f;
    }
    // A double shown is read into a float as its nearest float.
    DlgShowDoubleAs(dlg, kEdit, L"%.3e", 0.1);
    float member = 0.0f;
    EXPECT_TRUE(DlgReadFloat(dlg, kEdit, &member));
    EXPECT_EQ(member, 0.1f);
  });
}

TEST_F(DialogFields, AProcedureReadingOnTheChangeOfAShowFindsTheExactValue) {
  Run([&](HWND dlg) {
    // Reset first, since g_on_change is shared by every test using ReadOnChangeProc; "6.667e-01"
    // shown for 2/3 must still be read as 2/3 exactly.
    g_on_change = 0.0;
    DlgShowDoubleAs(dlg, kEdit, L"%.3e", 2.0 / 3.0);
    EXPECT_EQ(g_on_change, 2.0 / 3.0);
    TestType(dlg, kEdit, L"0.5");
    EXPECT_EQ(g_on_change, 0.5);
  }, ReadOnChangeProc);
}

// The kept value is stored as window data "DlgFieldValue" on the control: present with a size
// above zero while it exists, gone after DestroyWindow.
TEST_F(DialogFields, TheKeptValueGoesWithItsControl) {
  Run([&](HWND dlg) {
    DlgShowDoubleAs(dlg, kEdit2, L"%lf", 1.0 / 3.0);
    HWND old_field = GetDlgItem(dlg, kEdit2);
    EXPECT_GT(PlatformGetWindowData(old_field, L"DlgFieldValue", nullptr, 0), 0u);
    DestroyWindow(old_field);
    EXPECT_EQ(PlatformGetWindowData(old_field, L"DlgFieldValue", nullptr, 0), 0u);
    // A new field of the same id and text is read from its text.
    HWND field = CreateWindowEx(0, WC_EDIT, L"0.333333", WS_CHILD | WS_VISIBLE | WS_BORDER, 6, 100, 160, 18, dlg,
                                (HMENU)(INT_PTR)kEdit2, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    double member = 0.0;
    // The new control shares the id and shows the text 1/3 was displayed as, yet reads 0.333333,
    // not 1/3.
    EXPECT_FALSE(DlgFieldUnedited(dlg, kEdit2));
    EXPECT_TRUE(DlgReadDouble(dlg, kEdit2, &member));
    EXPECT_EQ(member, 0.333333);
  });
  // Another run of the dialog: its fields start without kept values.
  Run([&](HWND dlg) {
    // A fresh run of the dialog has no kept value on kEdit, so text set by other code is not
    // unedited.
    SetDlgItemText(dlg, kEdit, L"0.333333");
    EXPECT_FALSE(DlgFieldUnedited(dlg, kEdit));
  });
}

TEST_F(DialogFields, TheModifiedFlagTellsATypedFieldFromARefreshedOne) {
  Run([&](HWND dlg) {
    DlgShowDouble(dlg, kEdit, 1e-7);
    // Clearing after the show makes the first take FALSE; a typed change makes it TRUE once, and
    // the take itself resets it.
    DlgClearModified(dlg, kEdit);
    EXPECT_FALSE(DlgTakeModified(dlg, kEdit));
    TestType(dlg, kEdit, L"3");
    EXPECT_TRUE(DlgTakeModified(dlg, kEdit));
    EXPECT_FALSE(DlgTakeModified(dlg, kEdit));
  });
}

TEST_F(DialogFields, OverLongTextIsRefusedWithAWarningAndTheMemberKept) {
  // One queued IDOK answers the single warning this test expects.
  TestBoxResponderQueue(IDOK);
  Run([&](HWND dlg) {
    // Eight TCHARs: "1234567" fits with its terminator, "12345678" does not, is refused with a
    // "Warning" box naming the field, and the member keeps "1234567".
    TCHAR member[8] = L"old";
    TestType(dlg, kEdit, L"1234567");
    EXPECT_TRUE(DlgReadText(dlg, kEdit, member, L"NAME"));
    EXPECT_STREQ(member, L"1234567");
    TestType(dlg, kEdit, L"12345678");
    EXPECT_FALSE(DlgReadText(dlg, kEdit, member, L"NAME"));
    EXPECT_STREQ(member, L"1234567");
  });
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Warning");
  EXPECT_NE(boxes[0].text.find(L"NAME"), std::wstring::npos);
}

TEST_F(DialogFields, WordReadsTakeTheFirstWordAndRefuseOneTooLong) {
  TestBoxResponderQueue(IDOK);
  Run([&](HWND dlg) {
    // Nine TCHARs: leading blanks are skipped and text after the first word is ignored, so
    // "scan.bin" (8) fits.
    TCHAR member[9] = L"old";
    BOOL empty = TRUE;
    TestType(dlg, kEdit, L"  scan.bin more words");
    EXPECT_TRUE(DlgReadWord(dlg, kEdit, member, L"FILE NAME", &empty));
    EXPECT_STREQ(member, L"scan.bin");
    EXPECT_FALSE(empty);
    // Blanks only return FALSE with `empty` set and raise no box; the single recorded box comes
    // from "scan.bin9", nine characters, one too many.
    TestType(dlg, kEdit, L"   ");
    EXPECT_FALSE(DlgReadWord(dlg, kEdit, member, L"FILE NAME", &empty));
    EXPECT_TRUE(empty);
    EXPECT_STREQ(member, L"scan.bin");
    TestType(dlg, kEdit, L"scan.bin9 x");
    EXPECT_FALSE(DlgReadWord(dlg, kEdit, member, L"FILE NAME", &empty));
    EXPECT_FALSE(empty);
    EXPECT_STREQ(member, L"scan.bin");
  });
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(L"FILE NAME"), std::wstring::npos);
}

TEST_F(DialogFields, CheckBoxesAndSpinners) {
  // Filling stops at "EOL", so four entries are added, and the third argument selects entry 2.
  TCHAR words[5][6] = {L"LOW", L"MED1", L"MED2", L"RAW", L"EOL"};
  Run([&](HWND dlg) {
    DlgShowCheck(dlg, kCheck, TRUE);
    EXPECT_TRUE(DlgReadCheck(dlg, kCheck));
    TestClick(dlg, kCheck);
    EXPECT_FALSE(DlgReadCheck(dlg, kCheck));

    DlgSpinnerFill(dlg, kSpin, words, 2);
    EXPECT_EQ(SendDlgItemMessage(dlg, kSpin, LB_GETCOUNT, 0, 0), 4);  // stops at "EOL"
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 2);
    // One line down moves the selection from 2 to 3; DlgSpinnerShow clamps 99 to 3 and -4 to 0.
    TestScroll(dlg, kSpin, SB_LINEDOWN);
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 3);
    DlgSpinnerShow(dlg, kSpin, 99);  // clamped to the last entry
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 3);
    DlgSpinnerShow(dlg, kSpin, -4);
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 0);
  });
}

} // namespace
