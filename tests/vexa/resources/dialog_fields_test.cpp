// The dialog field helpers on a real dialog (offscreen): number formats with
// their band, checked reads, the modified flag, bounded text, check boxes and
// one-row list spinners, driven as a user types and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/test.h"
#include "support/dialog_test_util.h"
#include "vexa/resources/dialog_fields.h"

namespace {

constexpr int kEdit = 101;
constexpr int kCheck = 102;
constexpr int kSpin = 103;
constexpr int kTestDialog = 64001;

const DLGITEMDEF kItems[] = {
    {kEdit, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 120, 12, 0},
    {kCheck, WC_BUTTON, L"BOX", BS_AUTOCHECKBOX | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 20, 60, 12, 0},
    {kSpin, WC_LISTBOX, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE, 4, 36, 40, 12, 0},
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 52, 40, 14, 0},
};
const DLGTEMPLATEDEF kTemplate[] = {
    {kTestDialog, nullptr, L"FIELDS", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 10, 10, 140, 72,
     L"MS Sans Serif", 8, kItems, (int)(sizeof(kItems) / sizeof(kItems[0]))},
};

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class DialogFields : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    PlatformRegisterDialogs(kTemplate, 1);
  }
  void SetUp() override { TestBoxResponderInstall(IDOK, TRUE); }
  void TearDown() override { TestBoxResponderRemove(); }
  // Runs the test dialog with `drive`.
  void Run(std::function<void(HWND)> drive) {
    TestRunModal(MAKEINTRESOURCE(kTestDialog), nullptr, PlainProc, 0, [&](HWND dlg) {
      drive(dlg);
      TestClick(dlg, IDOK);
    });
  }
};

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
    const DLGNUMFMT always_exp = {nullptr, L"%.3le", 0, 0};
    DlgShowDouble(dlg, kEdit, 0.5, always_exp);
    EXPECT_EQ(DialogText(dlg, kEdit), L"5.000e-01");
  });
}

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

TEST_F(DialogFields, TheModifiedFlagTellsATypedFieldFromARefreshedOne) {
  Run([&](HWND dlg) {
    DlgShowDouble(dlg, kEdit, 1e-7);
    DlgClearModified(dlg, kEdit);
    EXPECT_FALSE(DlgTakeModified(dlg, kEdit));
    TestType(dlg, kEdit, L"3");
    EXPECT_TRUE(DlgTakeModified(dlg, kEdit));
    EXPECT_FALSE(DlgTakeModified(dlg, kEdit));
  });
}

TEST_F(DialogFields, OverLongTextIsRefusedWithAWarningAndTheMemberKept) {
  TestBoxResponderQueue(IDOK);
  Run([&](HWND dlg) {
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
    TCHAR member[9] = L"old";
    BOOL empty = TRUE;
    TestType(dlg, kEdit, L"  scan.bin more words");
    EXPECT_TRUE(DlgReadWord(dlg, kEdit, member, L"FILE NAME", &empty));
    EXPECT_STREQ(member, L"scan.bin");
    EXPECT_FALSE(empty);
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
  TCHAR words[5][6] = {L"LOW", L"MED1", L"MED2", L"RAW", L"EOL"};
  Run([&](HWND dlg) {
    DlgShowCheck(dlg, kCheck, TRUE);
    EXPECT_TRUE(DlgReadCheck(dlg, kCheck));
    TestClick(dlg, kCheck);
    EXPECT_FALSE(DlgReadCheck(dlg, kCheck));

    DlgSpinnerFill(dlg, kSpin, words, 2);
    EXPECT_EQ(SendDlgItemMessage(dlg, kSpin, LB_GETCOUNT, 0, 0), 4);  // stops at "EOL"
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 2);
    TestScroll(dlg, kSpin, SB_LINEDOWN);
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 3);
    DlgSpinnerShow(dlg, kSpin, 99);  // clamped to the last entry
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 3);
    DlgSpinnerShow(dlg, kSpin, -4);
    EXPECT_EQ(DlgSpinnerValue(dlg, kSpin), 0);
  });
}

} // namespace
