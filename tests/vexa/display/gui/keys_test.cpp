// The key and mouse commands on the real main window: a table of key
// sequences with the state after each (view, window start, cursor, marks,
// step, scale, offset) worked out by hand from the command formulas, the
// channel keys, the one-shot keys, the mouse, the views when the pass could
// make none, and the position and readout files written by "P" and "f".
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "plot_fixture.h"

namespace {

class KeysTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // A plot 600 columns wide.
    RECT c = {};
    GetClientRect(Win.Parent_Hwnd, &c);
    MoveWindow(Win.Parent_Hwnd, 0, 0, kWidth + 601 - (c.right - c.left), kHeight, TRUE);
    TestPump();
    WriteChannel("a.bin", std::vector<float>(100000, 1.0f));
    Show(0, L"a.bin", 1.0, 0.0, 2);
    Win.Act_NChns = 1;
    Win.Act_ChnList[0] = 0;
    Paint();
    ASSERT_EQ(Win.X_Data_Sz, 600);
    // View geometry by hand: raw points per view point 100, 10, 2, 1.
    const double pp[4] = {100, 10, 2, 1};
    for (int v = 0; v < 4; v++) {
      Dsp.Pts_Pxl[v] = pp[v];
      Dsp.Frq_Stp[v] = pp[v];
      Win.View_Type[v][0] = 1;
    }
    Dsp.Init_FrqAbs = 0.0;
  }
  // A character as the keyboard gives it (WM_CHAR for keys without a virtual key).
  static void Char(TCHAR ch) {
    if ((ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L' ')
      TestKey(Win.Parent_Hwnd, ch >= L'a' && ch <= L'z' ? ch - L'a' + L'A' : ch);
    else if (ch >= L'A' && ch <= L'Z')
      TestKey(Win.Parent_Hwnd, ch, TRUE);
    else
      SendMessage(Win.Parent_Hwnd, WM_CHAR, (WPARAM)ch, 0);
    TestPump();
  }
  static void Keys(const std::wstring &keys) {
    for (TCHAR ch : keys) Char(ch);
  }
};

struct KeyState {
  short view;
  LONG init, cursor;
  LONG mark_lo, mark_hi;
  double step, mult, offset;
};

struct KeyStep {
  const char *name;
  std::function<void()> act;
  KeyState after;
};

TEST_F(KeysTest, KeySequencesFollowTheCommandFormulas) {
  Win.X_View = 1;
  Win.X_Data_Init = 20000;
  Win.X_Cursor = 250;
  Win.Dsp_Shift = 100.0;
  Dsp.FixOffSet_Stat[0] = 0;
  Dsp.OffSet[0] = 0.5;
  auto key = [](int vk, BOOL shift, BOOL ctrl) {
    return [=] {
      TestKey(Win.Parent_Hwnd, vk, shift, ctrl);
      TestPump();
    };
  };
  auto chars = [](const wchar_t *s) { return [=] { KeysTest::Keys(s); }; };
  const std::vector<KeyStep> steps = {
      // x: cursor position 20000 + 250 x 10 = 22500, MED2, minus half a screen 300 x 2.
      {"ExpandToMed2", chars(L"x"), {2, 21900, 300, 0, 0, 100, 1, 0.5}},
      {"ExpandToRaw", chars(L"x"), {3, 22200, 300, 0, 0, 100, 1, 0.5}},
      {"NoFinerView", chars(L"x"), {3, 22200, 300, 0, 0, 100, 1, 0.5}},
      {"ContractToMed2", chars(L"o"), {2, 21900, 300, 0, 0, 100, 1, 0.5}},
      {"ContractToMed1", chars(L"X"), {1, 19500, 300, 0, 0, 100, 1, 0.5}},
      {"StepDown", chars(L"sss"), {1, 19500, 300, 0, 0, 0.1, 1, 0.5}},
      // With a step of 0.1 the cursor moves by trunc(0.1) = 0 columns, the offset by 0.001.
      {"TinyStepArrows", [&] { key(VK_RIGHT, FALSE, FALSE)(); key(VK_UP, FALSE, TRUE)(); },
       {1, 19500, 300, 0, 0, 0.1, 1, 0.501}},
      {"StepWrapsTo100", chars(L"s"), {1, 19500, 300, 0, 0, 100, 1, 0.501}},
      {"CursorRightTwice", [&] { key(VK_RIGHT, FALSE, FALSE)(); key(VK_RIGHT, FALSE, FALSE)(); },
       {1, 19500, 500, 0, 0, 100, 1, 0.501}},
      {"CursorStopsAtTheEdge", key(VK_RIGHT, FALSE, FALSE), {1, 19500, 599, 0, 0, 100, 1, 0.501}},
      {"ScrollLeft", key(VK_LEFT, TRUE, FALSE), {1, 16500, 599, 0, 0, 100, 1, 0.501}},
      {"ScrollRight", key(VK_RIGHT, TRUE, FALSE), {1, 19500, 599, 0, 0, 100, 1, 0.501}},
      // Marks truncate: 19500 + 599 x 10.
      {"LowMark", chars(L"m"), {1, 19500, 599, 25490, 0, 100, 1, 0.501}},
      {"HighMarkElsewhere", [&] { key(VK_LEFT, FALSE, FALSE)(); KeysTest::Keys(L"M"); },
       {1, 19500, 499, 25490, 24490, 100, 1, 0.501}},
      {"SamePlaceClearsBoth", chars(L"m"), {1, 19500, 499, 0, 0, 100, 1, 0.501}},
      {"OffsetDown", key(VK_DOWN, FALSE, TRUE), {1, 19500, 499, 0, 0, 100, 1, -0.499}},
      // Toolbar 71 doubles the scale; without FIX the offset is halved.
      {"ScaleDouble", [] { SendMessage(Win.Parent_Hwnd, WM_COMMAND, 71, 0); TestPump(); },
       {1, 19500, 499, 0, 0, 100, 2, -0.2495}},
      {"ScaleHalf", [] { SendMessage(Win.Parent_Hwnd, WM_COMMAND, 72, 0); TestPump(); },
       {1, 19500, 499, 0, 0, 100, 1, -0.499}},
      // Contracting near the end puts the last raw point in the middle.
      {"ContractNearTheEnd", [] { Win.X_Data_Init = 99000; KeysTest::Keys(L"o"); },
       {0, 70000, 340, 0, 0, 100, 1, -0.499}},
  };
  for (const KeyStep &s : steps) {
    s.act();
    const KeyState &e = s.after;
    EXPECT_EQ(Win.X_View, e.view) << s.name;
    EXPECT_EQ(Win.X_Data_Init, e.init) << s.name;
    EXPECT_EQ(Win.X_Cursor, e.cursor) << s.name;
    EXPECT_EQ(Win.Mark_LAry[0][0], e.mark_lo) << s.name;
    EXPECT_EQ(Win.Mark_LAry[0][1], e.mark_hi) << s.name;
    EXPECT_DOUBLE_EQ(Win.Dsp_Shift, e.step) << s.name;
    EXPECT_DOUBLE_EQ(Dsp.Mult[0], e.mult) << s.name;
    EXPECT_NEAR(Dsp.OffSet[0], e.offset, 1e-12) << s.name;
  }
}

TEST_F(KeysTest, ZoomStatusNamesTheViewAndTheEnd) {
  Win.X_View = 2;
  Win.View_Type[2][0] = 2;
  Win.View_Type[1][0] = 2;
  Keys(L"o");
  EXPECT_EQ(Win.X_View, 0);  // MED1 is NONE: passed over
  EXPECT_EQ(StatusText(2), L"VIEW=[LOW]");
  Keys(L"o");
  EXPECT_EQ(StatusText(2), L"VIEW=[LOW] - FULLY CONTRACTED");
  Keys(L"x");
  EXPECT_EQ(Win.X_View, 3);
  EXPECT_EQ(StatusText(2), L"VIEW=[RAW]");
  Keys(L"x");
  EXPECT_EQ(StatusText(2), L"VIEW=[RAW] - FULLY EXPANDED");
}

// The view folder refused (a file stands in its place): the pass leaves no
// reduced view. A coarser view asked for stays the raw view and says why; a
// reduced view put in the record otherwise is drawn as the raw view, the
// channel across the plot. A folder there again: the views are built and
// the coarser views come back.
TEST_F(KeysTest, WithoutReducedViewsTheRawViewShowsTheChannelsAndSaysWhy) {
  std::ofstream("DARURAR") << "notes";
  auto pass = [] {
    ASSERT_TRUE(DisplayViewBuildStart(FALSE, TRUE));
    ASSERT_TRUE(TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000));
    TestPump();
  };
  pass();
  const std::wstring fault = L"VIEW FOLDER [DARURAR] IS A FILE, NOT A FOLDER";
  EXPECT_EQ(Win.X_View, 3);
  EXPECT_EQ(DisplayViewsUnusable(), fault);
  for (const wchar_t *key : {L"X", L"o"}) {
    Keys(key);
    EXPECT_EQ(Win.X_View, 3) << key;
    EXPECT_EQ(StatusText(2), L"VIEW=[RAW] - FULLY CONTRACTED") << key;
    EXPECT_EQ(NoticeText(), fault + L": NO REDUCED VIEW, THE RAW VIEW SHOWS THE CHANNELS") << key;
  }
  Win.X_View = 0;
  Paint();
  EXPECT_EQ(Win.X_View, 3);
  ASSERT_EQ(Win.Act_NChns, 1);
  for (int x : {5, 300, 590}) EXPECT_EQ(Pixel(x, RowOf(0, 1.0)), DspColor(2)) << x;

  std::filesystem::remove("DARURAR");
  pass();
  EXPECT_EQ(DisplayViewsUnusable(), L"");
  Keys(L"X");
  EXPECT_LT(Win.X_View, 3);
  EXPECT_GT(DisplayViewPoints[Win.X_View][0], 0u);
}

TEST_F(KeysTest, WithoutAnActiveChannelOnlyTheDigitsAct) {
  WinActiveChannelMake(9);
  Win.X_View = 1;
  Win.X_Data_Init = 500;
  EXPECT_FALSE(CaseKeyChar(Win.Parent_Hwnd, L'x', 0));
  EXPECT_FALSE(CaseKeyVirtual(0, Win.Parent_Hwnd, VK_LEFT, 0));
  EXPECT_FALSE(CaseKeyVirtual(1, Win.Parent_Hwnd, VK_UP, VK_LBUTTON));
  EXPECT_EQ(Win.X_View, 1);
  EXPECT_DOUBLE_EQ(Dsp.Mult[0], 1.0);
  // The mouse gives no readout.
  SendMessage(Win.Parent_Hwnd, SB_SETTEXT, 0, 0);
  TestMouseMove(Win.Parent_Hwnd, 100, 100);
  TestPump();
  EXPECT_EQ(StatusText(0), L"");
}

TEST_F(KeysTest, ChannelKeysKeepTheListAndWaitForTheViewThread) {
  WriteChannel("b.bin", std::vector<float>(100000, 2.0f));
  TStrCopyW(Dsp.TFlnm[4], L"b.bin");
  Mti.FuncThread_Stat[0] = 1;  // a view build is running
  Keys(L"4");
  EXPECT_EQ(StatusText(0), L"WAIT - VIEW PROCESSING RUNNING");
  EXPECT_EQ(Dsp.Dsp_Stat[4], 0);
  Mti.FuncThread_Stat[0] = 0;
  Keys(L"4");
  EXPECT_EQ(Dsp.Dsp_Stat[4], 1);
  EXPECT_EQ(Win.Act_ChnNo, 4);
  TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
  // The last remaining channel is switched off: no active channel, and the
  // open cursor-information dialog is refreshed with its init flag cleared.
  Dsp.Dsp_Stat[0] = 0;
  Win.Act_NChns = 1;
  Win.Act_ChnList[0] = 4;
  Win.CursorInfo_Stat = WinCursorInfoDialog(TRUE, Win.Parent_Hwnd);
  Win.CursorInfo_Init_Stat = 1;
  Keys(L"4");
  TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
  EXPECT_EQ(Dsp.Dsp_Stat[4], 0);
  EXPECT_EQ(Win.Act_ChnNo, 9);
  EXPECT_EQ(Win.Act_NChns, 0);
  EXPECT_EQ(Win.CursorInfo_Init_Stat, 1);  // refreshed at once: the flag is set again
}

TEST_F(KeysTest, OneShotKeys) {
  Win.X_View = 3;
  Win.X_Cursor = 120;
  Win.X_Data_Init = 1000;
  Dsp.Init_FrqAbs = 5000.0;
  Dsp.Frq_Stp[3] = 0.5;
  // r anchors relative frequencies at the cursor and switches them off again.
  Keys(L"r");
  EXPECT_EQ(Win.RelFrq_Stat, 1);
  EXPECT_DOUBLE_EQ(Win.RelFrq_Anchor, 5000.0 + 1120 * 0.5);
  EXPECT_EQ(Win.RelPos_Anchor, 1120);
  Keys(L"r");
  EXPECT_EQ(Win.RelFrq_Anchor, 0.0);
  // u and U cycle the display unit and harmonic.
  Keys(L"uuu");
  EXPECT_EQ(Dsp.Dsp_Units, 0);
  Keys(L"UU");
  EXPECT_EQ(Dsp.Dsp_Harmonic, 2);
  EXPECT_EQ(StatusText(2), L"MHz x 1ST -> MHz x 3RD");  // the paint's unit note
  Keys(L"UU");
  EXPECT_EQ(Dsp.Dsp_Harmonic, 0);
  // F switches smoothing of the raw view.
  Keys(L"F");
  EXPECT_EQ(Win.FFT_Stat, 1);
  EXPECT_EQ(StatusText(2), L"FFT SMOOTHING ENABLED - WIN=[4.000]");
  Keys(L"F");
  EXPECT_EQ(StatusText(2), L"FFT SMOOTHING DISABLED");
  // w, W: the cursor window.
  Keys(L"w");
  EXPECT_EQ(Win.CW_Adj_Stat, 1);
  TestKey(Win.Parent_Hwnd, VK_DOWN);
  TestKey(Win.Parent_Hwnd, VK_DOWN);
  TestPump();
  EXPECT_EQ(Win.CW_X_Width, 1);  // never below 1
  Keys(L"W");
  EXPECT_EQ(Win.CW_X_Width, 10);
  EXPECT_EQ(Win.CW_Stat, 0);
  // t and T need a frequency axis with points per FSR.
  Keys(L"tT");
  EXPECT_EQ(Win.Marker_Stat[0], 1);
  EXPECT_EQ(Win.Marker_Stat[1], 1);
  // z and Z: the frequency offset of every set.
  Dsp.Init_FrqAbs = 123456789.0;
  Keys(L"Z");
  EXPECT_EQ(Sim.FI_Truncate[4], 123000000.0);
  Keys(L"z");
  EXPECT_EQ(Sim.FI_Truncate[4], 0.0);
  // C asks and, on YES, makes the cursor column show the old initial frequency.
  Dsp.Init_FrqAbs = 5000.0;
  TestBoxResponderQueue(IDNO);
  Keys(L"C");
  EXPECT_EQ(Dsp.Init_FrqAbs, 5000.0);
  TestBoxResponderQueue(IDYES);
  Keys(L"C");
  EXPECT_DOUBLE_EQ(ScreenPos2AbsFrq(3, Win.X_Data_Init, Win.X_Cursor), 5000.0);
  auto boxes = TestBoxResponderRecords();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes.back().caption, L"Question");
  EXPECT_EQ(boxes.back().text.find(L"DEFINE INITIAL ABSOLUTE FREQUENCY=[5000.000000] (DEFINED IN ANALYSIS DIALOG)"),
            0u);
}

TEST_F(KeysTest, SimulationSetKeys) {
  Keys(L"[");
  EXPECT_EQ(StatusText(3), L"[A] SIM [NoName] - READ SIM FIRST");
  MakeSet(0, {100.0});
  MakeSet(1, {200.0});
  Keys(L"[]");
  EXPECT_EQ(Sim.Dsp_Stat[0], 1);
  EXPECT_EQ(Sim.Dsp_Stat[1], 1);
  EXPECT_EQ(Sim.Act_ChnNo, 1);
  Keys(L"+");
  EXPECT_EQ(Sim.Sum_Stat[0], 1);
  EXPECT_EQ(Sim.Sum_Stat[1], 1);
  Keys(L"+");
  EXPECT_EQ(Sim.Sum_Stat[0], 0);
  Keys(L"&&^");
  EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[1], 2.0);
  // R takes the reference of the simulation shift at the cursor.
  Sim.FI_Shift_New[1] = 3.0;
  Keys(L"R");
  EXPECT_EQ(Sim.FI_Shift_Stat[1], 1);
  EXPECT_DOUBLE_EQ(Sim.FI_Shift_Old[1], ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor) - 3.0);
  // c without a simulation control panel in the build says so.
  Keys(L"c");
  EXPECT_EQ(StatusText(3), L"SIM CONTROL DIALOG NOT AVAILABLE IN THIS BUILD");
}

TEST_F(KeysTest, MouseOnThePlot) {
  Win.X_View = 3;
  // A plain left press puts the cursor there.
  TestMouseDown(Win.Parent_Hwnd, 200, 150, 0);
  TestMouseUp(Win.Parent_Hwnd, 200, 150, 0);
  TestPump();
  EXPECT_EQ(Win.X_Cursor, 200);
  EXPECT_EQ(Win.Y_Cursor, 150);
  // Left press while the right button is held halves the scale; right press
  // while the left is held doubles it.
  TestMouseDown(Win.Parent_Hwnd, 10, 150, 1);
  TestMouseDown(Win.Parent_Hwnd, 10, 150, 0);
  TestMouseUp(Win.Parent_Hwnd, 10, 150, 0);
  TestPopupMenuAnswer(0);  // the right button's release opens the right-click menu
  TestMouseUp(Win.Parent_Hwnd, 10, 150, 1);
  TestPump();
  EXPECT_DOUBLE_EQ(Dsp.Mult[0], 0.5);
  EXPECT_EQ(Win.X_Cursor, 200);
  // Width-adjust drag: the half width becomes the dragged distance.
  Keys(L"w");
  TestMouseDown(Win.Parent_Hwnd, 300, 150, 0);
  TestMouseMove(Win.Parent_Hwnd, 340, 150);
  TestMouseUp(Win.Parent_Hwnd, 340, 150, 0);
  TestPump();
  EXPECT_EQ(Win.CW_X_Width, 40);
  // The readout under the pointer.
  TestMouseMove(Win.Parent_Hwnd, 100, Win.ToolBar_YOffSet + 100);
  TestPump();
  EXPECT_NE(StatusText(0).find(L" Pt    100"), std::wstring::npos) << StatusText(0);
}

TEST_F(KeysTest, PositionKeyTogglesTheCursorPositionInTheMarkerFile) {
  Win.X_View = 1;
  Keys(L"P");
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"WRITE OF FILE POSITION FAILED TO ASCII FILE=[Mks]\n\nEXPAND TO RAW DATA VIEW");
  Win.X_View = 3;
  Win.X_Data_Init = 700;
  Win.X_Cursor = 55;
  Keys(L"P");
  EXPECT_EQ(TempDir::ReadText("Mks"), "755\n");
  EXPECT_EQ(StatusText(2), L"FILE POSITION SAVED TO FILE=[Mks]");
  Keys(L"P");
  EXPECT_EQ(TempDir::ReadText("Mks"), "");
}

TEST_F(KeysTest, ReadoutLinesInFreqTxt) {
  Win.X_View = 3;
  Win.X_Data_Init = 1000;
  Win.X_Cursor = 20;
  Win.CW_X_Width = 5;
  Dsp.Init_FrqAbs = 3000.0;
  Dsp.Frq_Stp[3] = 0.25;
  Win.Y_Cursor = Win.ToolBar_YOffSet + Win.Y_Scr_Bot - Win.Y_Data_Sz / 2;  // half height: 5 units
  // Before the cursor information dialog exists: five fields, window edges in cursor order.
  Keys(L"f");
  double f = 3000.0 + 1020 * 0.25;
  double itn = (Win.Y_Data_Sz / 2) / (Win.Y_Data_Sz / 10.0);
  TCHAR want[400];
  swprintf(want, 400, L"%-18.6lf  %-18.6lf %-18.6lf  %-12.6lf %-8d\n", f, f - 5 * 0.25, f + 5 * 0.25, itn, 1020);
  EXPECT_EQ(PlatformFromUtf8(TempDir::ReadText("Freq.txt")), want);
  EXPECT_STREQ(Cnl.C_PosFlnm, L"Freq.txt");
  EXPECT_EQ(StatusText(2), L"FRQ/ITN SAVED TO [Freq.txt]");
  Keys(L"f");
  EXPECT_EQ(TempDir::ReadText("Freq.txt"), "");
  // Once the dialog exists: seven fields with the statistics; 1 and 100000
  // are written in the exponent form, 1.5 in the fixed form.
  std::remove("Freq.txt");
  Win.CursorInfo_Hwnd = (HWND)Win.Parent_Hwnd;
  Win.CW_LoAve[0] = 1.0;
  Win.CW_LoStdDev[0] = 100000.0;
  Win.CW_HiAve[0] = 1.5;
  Win.CW_HiStdDev[0] = 0.25;
  Keys(L"f");
  swprintf(want, 400, L"%-18.6lf  %-12.6lf %.6le %.6le %.8lf %.6le %-15d\n", f, itn, 1.0, 100000.0, 1.5, 0.25, 1020);
  EXPECT_EQ(PlatformFromUtf8(TempDir::ReadText("Freq.txt")), want);
  WinActiveChannelMake(9);
  Frq2FileSave();
  Win.CursorInfo_Hwnd = nullptr;
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"CURSOR INFO FILE WRITE\n\nACTIVE CHN MUST BE DEFINED\n\nFRQ/ITN/SD NOT SAVED");
  EXPECT_EQ(PlatformFromUtf8(TempDir::ReadText("Freq.txt")), want);
}

}  // namespace
