// Strip charts on the impact printer, through the print command (92) with
// the printer "Epson_FX-870" chosen and dialog 113 driven by its controls.
// The raw job is decoded as the printer would print it: each trace lies in
// the column its scaled value gives, the header texts come in order, bands
// hold 8, 8 and 4 rows, densities give 480, 960 and 1,920 columns, marker and
// simulation labels go back and forth on the paper; the feed jobs, the
// capture file and the failures of the spooler are checked too.
#include <algorithm>
#include <map>

#include "print_fixture.h"
#include "support/input_spoil.h"
#include "vexa/resources/print_ids.h"
#include "vexa/shell/strip_chart.h"

namespace {

const std::wstring kStrip = L"Epson_FX-870";

// Column of a value, computed here from the mapping of the chart.
int ColumnOf(double v, double offset, double mult, bool dig, int cols) {
  double x = (v + offset) * mult / (dig ? 1.0 : 10.0) * cols;
  if (x <= 0) return 0;
  return std::min((int)std::trunc(x), cols - 1);
}

class StripChart : public PrintTest {
 protected:
  // Runs the print command on the strip printer; `drive` works dialog 113
  // (null: PRINT pressed as it stands). `retract` answers "RETRACT PAPER?".
  void PrintChart(std::function<void(HWND)> drive = nullptr, int retract = IDNO) {
    TestBoxResponderInstall(IDOK, FALSE);
    TestBoxResponderQueue(retract);
    TestPrintDialogAnswer(kStrip, L"");
    TestDriveNextModal([drive](HWND dlg) {
      if (drive) drive(dlg);
      TestClick(dlg, IDC_PRT_PRINT);
    });
    TestMenuCommand(Win.Parent_Hwnd, IDM_PRINT);
    TestPump();
  }
  // The settings of the next chart, typed into dialog 113.
  static std::function<void(HWND)> Range(long start, long end, int ave) {
    return [=](HWND dlg) {
      TestType(dlg, IDC_PRT_START, std::to_wstring(start));
      TestType(dlg, IDC_PRT_END, std::to_wstring(end));
      TestType(dlg, IDC_PRT_AVERAGE, std::to_wstring(ave));
    };
  }
  // The chart job (the last raw job), decoded.
  static StripPaper Chart() {
    std::vector<TestRawJob> jobs = TestRawJobs();
    EXPECT_FALSE(jobs.empty());
    if (jobs.empty()) return {};
    EXPECT_EQ(jobs.back().printer, kStrip);
    EXPECT_EQ(jobs.back().document, L"SCROLLED PRINT");
    StripPaper p = StripPaper::Decode(jobs.back().bytes);
    EXPECT_TRUE(p.ok);
    return p;
  }
  // The bit images of the bands: between the two rulers.
  static std::vector<StripPaper::Image> Bands(const StripPaper &p) {
    if (p.images.size() < 2) return {};
    return std::vector<StripPaper::Image>(p.images.begin() + 1, p.images.end() - 1);
  }
};

TEST_F(StripChart, TracesLieInTheirColumnsAndTheHeaderComesInOrder) {
  // Channel 0: a ramp across the width; channel 4: a digital channel at a
  // constant; 20 points, one per row: bands of 8, 8 and 4 rows.
  std::vector<float> ramp;
  for (int i = 0; i < 20; i++) ramp.push_back(0.4f * i + 0.3f);
  ShowData(0, "ramp.bin", ramp, 1.0, 0.5);
  ShowData(4, "dig.bin", std::vector<float>(20, 0.25f), 2.0, 0.0, TRUE);
  wcscpy(Prt.Comment_TStr, L"");
  PrintChart(Range(0, 20, 1));
  ASSERT_TRUE(BoxSeen(L"PRINTING COMPLETE"));
  StripPaper p = Chart();
  // Header texts in order.
  std::vector<std::string> t;
  for (auto &x : p.texts) t.push_back(x.text);
  ASSERT_GE(t.size(), 7u);
  EXPECT_EQ(t[0], PlatformToUtf8(Dsp.Dir_Path));
  EXPECT_EQ(t[1], "3-7-2011");
  EXPECT_EQ(t[2], "9:05");
  EXPECT_EQ(t[3], "SCAN COMMENT") << "the working file's comment when the printed one is empty";
  EXPECT_EQ(t[4],
            "INIT FREQ = 100.00000000      FSR = 10.00000000      FRQ UNIT/CM = 28.34645669      POINTS AVERAGED = 1");
  EXPECT_EQ(t[5], "ramp.bin");
  EXPECT_EQ(t[6], "dig.bin");
  // Rulers of 960 columns (density DOUBLE) along the bottom and the top pin.
  ASSERT_EQ(p.images.size(), 2u + 3u + 1u);
  EXPECT_EQ(p.images.front().density, 'L');
  EXPECT_EQ(p.images.front().cols, std::vector<BYTE>(960, 0x01));
  EXPECT_EQ(p.images.back().cols, std::vector<BYTE>(960, 0x80));
  // Bands of 8, 8 and 4 rows, then the closing band.
  std::vector<StripPaper::Image> bands = Bands(p);
  ASSERT_EQ(bands.size(), 4u);
  EXPECT_EQ(bands[0].cols[0], 0xFF);
  EXPECT_EQ(bands[1].cols[0], 0xFF);
  EXPECT_EQ(bands[2].cols[0], 0xF0);
  EXPECT_EQ(bands[3].cols[0] & 0x80, 0x80);
  EXPECT_EQ(bands[1].y - bands[0].y, 24);
  EXPECT_EQ(bands[2].y - bands[1].y, 24);
  EXPECT_EQ(bands[3].y - bands[2].y, 12);
  // Point i of a trace is reached one dot row below its own row, in its
  // column; each segment fills the columns between two points on the rows
  // of the two points.
  const int y0 = bands[0].y;
  std::vector<int> c0, c4;
  for (int i = 0; i < 20; i++) {
    c0.push_back(ColumnOf(ramp[i], 0.5, 1.0, false, 960));
    c4.push_back(ColumnOf(0.25, 0.0, 2.0, true, 960));
  }
  for (const std::vector<int> *c : {&c0, &c4})
    for (int i = 0; i < 20; i++) {
      int y = y0 + 3 * (i + 1);
      EXPECT_TRUE(p.dots.count({y, (*c)[i]})) << "point " << i << " column " << (*c)[i];
      if (i == 0) continue;
      for (int col = std::min((*c)[i - 1], (*c)[i]); col <= std::max((*c)[i - 1], (*c)[i]); col++)
        EXPECT_TRUE(p.dots.count({y, col}) || p.dots.count({y - 3, col})) << "segment " << i << " column " << col;
    }
  // Every dot of the bands belongs to the axis or to a segment of a trace
  // (the rulers lie on the bottom pin of the header's line and on the top pin
  // of the trailer's).
  const int ruler_top = p.images.front().y + 21, ruler_end = p.images.back().y;
  for (auto &d : p.dots) {
    if (d.second == 0 || d.first == ruler_top || d.first == ruler_end) continue;
    EXPECT_GE(d.first, y0);
    int i = (d.first - y0) / 3 - 1;
    bool on_trace = false;
    for (const std::vector<int> *c : {&c0, &c4})
      for (int j : {i, i + 1})
        if (j >= 0 && j < 20) {
          int a = (*c)[std::max(j - 1, 0)], b = (*c)[j];
          on_trace |= d.second >= std::min(a, b) && d.second <= std::max(a, b);
        }
    EXPECT_TRUE(on_trace) << "stray dot at y " << d.first << " column " << d.second;
  }
}

// A channel cut, grown or rewritten while it is printed is named with the
// cause; one that is no regular file (a FIFO would hold the print, a link to
// /dev/zero never end) is named and left out, the other channels print.
TEST_F(StripChart, AChannelChangedWhilePrintedIsNamed) {
  for (const SpoilKind &k : Spoils()) {
    if (SpoilIsShort(k.spoil)) continue;
    SCOPED_TRACE(k.name);
    ShowData(0, "ramp.bin", std::vector<float>(20, 0.5f), 1.0, 0.5);
    ShowData(4, "dig.bin", std::vector<float>(20, 0.25f), 2.0, 0.0, TRUE);
    SpoilInput("ramp.bin", k.spoil);
    PrintChart(Range(0, 20, 1));
    UnspoilInputs();
    bool named = false;
    for (const std::wstring &t : BoxTexts())
      named |= t.find(L"[ramp.bin]") != std::wstring::npos && t.find(k.cause) != std::wstring::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(BoxSeen(L"PRINTING COMPLETE"), !SpoilIsChange(k.spoil));
    std::filesystem::remove_all("ramp.bin");
    TestBoxResponderRemove();
  }
}

TEST_F(StripChart, ExtremeValuesAndDensities) {
  // 10 (analogue) and 1 (digital) land in the last column, a negative value
  // in column 0; the density chooses 480, 960 or 1,920 columns.
  ShowData(0, "hi.bin", std::vector<float>(8, 10.0f), 1.0, 0.0);
  ShowData(1, "dig.bin", std::vector<float>(8, 1.0f), 1.0, 0.0, TRUE);
  ShowData(2, "neg.bin", std::vector<float>(8, -3.0f), 1.0, 0.0);
  const std::map<int, std::pair<BYTE, int>> density = {{0, {'Z', 1920}}, {1, {'L', 960}}, {2, {'K', 480}}};
  for (auto &d : density) {
    SCOPED_TRACE(d.first);
    TestRawJobsCapture(TRUE);
    wcscpy(Prt.Density_TStr, L"DOUBLE");
    PrintChart([&](HWND dlg) {
      Range(0, 8, 1)(dlg);
      if (d.first != 1) TestScroll(dlg, IDC_PRT_DENSITY, d.first == 0 ? SB_LINEUP : SB_LINEDOWN);
    });
    StripPaper p = Chart();
    int cols = d.second.second;
    EXPECT_EQ(p.images.front().density, d.second.first);
    EXPECT_EQ((int)p.images.front().cols.size(), cols);
    std::vector<StripPaper::Image> bands = Bands(p);
    ASSERT_EQ(bands.size(), 2u) << "one band of 8 rows, then the closing band";
    EXPECT_EQ(bands[0].cols[0], 0xFF);
    EXPECT_EQ((int)bands[0].cols.size(), cols) << "the last column is used";
    for (int r = 1; r < 8; r++) {
      EXPECT_TRUE(p.dots.count({bands[0].y + 3 * r, cols - 1}));
      EXPECT_TRUE(p.dots.count({bands[0].y + 3 * r, 0}));
    }
  }
}

TEST_F(StripChart, TenPointsPerRowTakeTheLargestMagnitudeNinePointsTheMean) {
  // Groups of 10: nine zeros and one -8: the row shows -8, not the mean;
  // groups of 9 show their mean.
  std::vector<float> v;
  for (int g = 0; g < 16; g++)
    for (int k = 0; k < 10; k++) v.push_back(k == 4 ? -8.0f : 0.0f);
  ShowData(0, "spikes.bin", v, 0.5, 10.0);
  PrintChart(Range(0, 160, 10));
  StripPaper p = Chart();
  std::vector<StripPaper::Image> bands = Bands(p);
  ASSERT_EQ(bands.size(), 3u) << "16 rows: two bands and the closing band";
  int spike = ColumnOf(-8.0, 10.0, 0.5, false, 960), flat = ColumnOf(0.0, 10.0, 0.5, false, 960);
  EXPECT_TRUE(p.dots.count({bands[0].y + 3, spike}));
  EXPECT_FALSE(p.dots.count({bands[0].y + 3, flat}));
  TestRawJobsCapture(TRUE);
  PrintChart(Range(0, 144, 9));
  p = Chart();
  bands = Bands(p);
  // The first group of 9 holds one spike: the row shows the mean -8/9.
  int mean = ColumnOf(-8.0 / 9.0, 10.0, 0.5, false, 960);
  EXPECT_TRUE(p.dots.count({bands[0].y + 3, mean}));
}

TEST_F(StripChart, PagesAndPresetsOfDialog113) {
  ShowData(0, "a.bin", std::vector<float>(8000, 1.0f), 1.0, 0.0);
  Dsp.Fl_Sz[3][0] = 7920;
  Dsp.Pts_Pxl[1] = 12.7;
  Dsp.Pts_Pxl[2] = 3.2;
  Win.X_Data_Init = 1500;
  Win.X_Data_Sz = 600;
  struct Preset {
    short view;
    const wchar_t *start, *end, *ave;
  };
  for (Preset pr : {Preset{0, L"0", L"7920", L"12"}, Preset{1, L"0", L"7920", L"12"}, Preset{2, L"0", L"7920", L"3"},
                    Preset{3, L"1500", L"2100", L"1"}}) {
    SCOPED_TRACE(pr.view);
    Win.X_View = pr.view;
    TestRunModal(MAKEINTRESOURCE(IDD_SCROLL_PRINT), Win.Parent_Hwnd, PrntScrollProc, 0, [&](HWND dlg) {
      TCHAR text[64];
      GetDlgItemText(dlg, IDC_PRT_START, text, 64);
      EXPECT_STREQ(text, pr.start);
      GetDlgItemText(dlg, IDC_PRT_END, text, 64);
      EXPECT_STREQ(text, pr.end);
      GetDlgItemText(dlg, IDC_PRT_AVERAGE, text, 64);
      EXPECT_STREQ(text, pr.ave);
    });
  }
  // 7,920 points averaged by 10 fill one 11-inch page.
  Win.X_View = 0;
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(IDD_SCROLL_PRINT), Win.Parent_Hwnd, PrntScrollProc, 0, [&](HWND dlg) {
    TestType(dlg, IDC_PRT_AVERAGE, L"10");
    TCHAR text[64];
    GetDlgItemText(dlg, IDC_PRT_PAGES, text, 64);
    EXPECT_STREQ(text, L"1.000");
    TestType(dlg, IDC_PRT_COMMENT, L"second pass");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(Prt.Num_Pages, 1.0);
  EXPECT_STREQ(Prt.Comment_TStr, L"second pass");
}

TEST_F(StripChart, RangeWithoutPointsOrAverageBelowOneIsRefused) {
  ShowData(0, "a.bin", std::vector<float>(100, 1.0f), 1.0, 0.0);
  INT_PTR r = TestRunModal(MAKEINTRESOURCE(IDD_SCROLL_PRINT), Win.Parent_Hwnd, PrntScrollProc, 0, [&](HWND dlg) {
    Range(50, 50, 1)(dlg);
    TestClick(dlg, IDC_PRT_PRINT);
    TestType(dlg, IDC_PRT_END, L"90");
    TestType(dlg, IDC_PRT_AVERAGE, L"-3");
    TestClick(dlg, IDOK);
    TestType(dlg, IDC_PRT_AVERAGE, L"0");
    TestClick(dlg, IDC_PRT_PRINT);
  });
  EXPECT_EQ(r, IDC_PRT_PRINT);
  EXPECT_EQ(Prt.Ave_Pts, 1) << "an average of 0 counts as 1";
  int refused = 0;
  for (auto &t : BoxTexts()) refused += t.rfind(L"SCROLL PRINT RANGE\n\n", 0) == 0;
  EXPECT_EQ(refused, 2);
}

TEST_F(StripChart, OkAndCancelPrintNothingAndNoChannelIsAWarning) {
  ShowData(0, "a.bin", std::vector<float>(100, 1.0f), 1.0, 0.0);
  for (int button : {IDOK, IDCANCEL}) {
    TestPrintDialogAnswer(kStrip, L"");
    TestDriveNextModal([button](HWND dlg) { TestClick(dlg, button); });
    TestMenuCommand(Win.Parent_Hwnd, IDM_PRINT);
    TestPump();
  }
  EXPECT_TRUE(TestRawJobs().empty());
  EXPECT_TRUE(BoxTexts().empty()) << "no RETRACT PAPER? question";
  WinActiveChannelMake(9);
  TestPrintDialogAnswer(kStrip, L"");
  TestMenuCommand(Win.Parent_Hwnd, IDM_PRINT);
  TestPump();
  EXPECT_TRUE(BoxSeen(L"NO DATA CHNS SELECTED TO PRINT\n\nDSP DATA FIRST\n\nABORTING"));
  EXPECT_TRUE(TestRawJobs().empty());
}

TEST_F(StripChart, RetractAdvanceAndRetractButtonsAreFourByteJobs) {
  ShowData(0, "a.bin", std::vector<float>(16, 1.0f), 1.0, 0.0);
  const std::vector<BYTE> retract = {0x1B, 0x6A, 0x64, 0x0D}, advance = {0x1B, 0x4A, 0x64, 0x0D};
  PrintChart(
      [](HWND dlg) {
        Range(0, 16, 1)(dlg);
        TestClick(dlg, IDC_PRT_ADVANCE);
        TestClick(dlg, IDC_PRT_RETRACT);
      },
      IDYES);
  EXPECT_TRUE(BoxSeen(L"RETRACT PAPER?"));
  std::vector<TestRawJob> jobs = TestRawJobs();
  ASSERT_EQ(jobs.size(), 6u);
  EXPECT_EQ(jobs[0].bytes, advance);
  EXPECT_EQ(jobs[1].bytes, retract);
  for (int j = 2; j < 5; j++) EXPECT_EQ(jobs[j].bytes, retract) << j;
  for (auto &j : jobs) EXPECT_EQ(j.printer, kStrip);
  EXPECT_GT(jobs[5].bytes.size(), 960u);
}

TEST_F(StripChart, MarkerLabelsGoBackAndForthAroundTheirRow) {
  ShowData(0, "a.bin", std::vector<float>(16, 2.0f), 1.0, 0.0);
  std::ofstream("Mks") << "3\n12\n40\n";
  wcscpy(Cnl.C_PosFlnm, L"Mks");
  Win.Marker_Stat[0] = 1;
  Cnl.Mks_UPts = 3;
  PrintChart(Range(0, 16, 1));
  std::vector<BYTE> bytes = TestRawJobs().back().bytes;
  // The marker at p + 3 of the first band: back (8 + 3 - 3) x 3 = 24/216.
  std::string f = "103.00000000";
  std::string label = std::string(136 - f.size(), '-') + " " + f;
  const std::string stream(bytes.begin(), bytes.end());
  EXPECT_NE(stream.find("\x1B\x6A\x18" + label + "\x0D\x1B\x4A\x18"), std::string::npos);
  StripPaper p = StripPaper::Decode(bytes);
  EXPECT_TRUE(p.HasText(std::string(136 - 12, '-') + " 112.00000000"));
  EXPECT_TRUE(p.HasText("INIT FREQ = 100.00000000      FSR = 10.00000000      # MARKERS = 2      FRQ UNIT/CM = "
                        "28.34645669      POINTS AVERAGED = 1"));
  EXPECT_TRUE(p.HasText("FINAL FREQ = 116.00000000"));
  for (auto &t : p.texts) EXPECT_EQ(t.text.find("140.0"), std::string::npos) << "40 lies beyond the chart";
}

TEST_F(StripChart, SimulationLabelsOfBothSetsWithTheirOwnDatabases) {
  ShowData(0, "a.bin", std::vector<float>(16, 2.0f), 1.0, 0.0);
  std::ofstream("../oh00.dat") << "1 Q1 105.0 0.5 10.0 1.5\n";
  std::ofstream("../ohuvcal.dat") << "7 Q9 1.0 1.0 1 1\n";
  std::ofstream("../od00.dat") << "1 R1 300.0 0.5 10.0 1.5\n2 R2 301.0 0.5 10.0 1.5\n3 P3 112.0 0.5 10.0 1.5\n";
  std::ofstream("../oduvcal.dat") << "3 P3 1.0 1.0 1 2\n";
  std::ofstream("../simB") << "#\nPOP 1 2\nPOP 1 2\nPOP 1 2\nPOP 1 2\nPOP 0.5 0.25\n1 1\n";
  wcscpy(Sim.Dsp_TFlnm[1], L"simB");
  for (short s = 0; s < 2; s++) {
    Sim.Dsp_Stat[s] = 1;
    Sim.Dsp_Assoc_Chn[s] = 9;
  }
  wcscpy(Sim.Pop_Lbl_TFlnm[0], L"oh00.dat");
  wcscpy(Sim.Pop_Lbl_TFlnm[1], L"od00.dat");
  wcscpy(Sim.Pop_Cal_TFlnm[0], L"ohuvcal.dat");
  wcscpy(Sim.Pop_Cal_TFlnm[1], L"oduvcal.dat");
  wcscpy(Sim.Pop_Lbl_TStr[0], L"OH");
  wcscpy(Sim.Pop_Lbl_TStr[1], L"OD");
  PrintChart(Range(0, 16, 1));
  StripPaper p = Chart();
  bool q1 = false, p3 = false;
  for (auto &t : p.texts) {
    q1 |= t.text.size() >= 7 && t.text.compare(t.text.size() - 7, 7, "Q1OH NP") == 0;
    p3 |= t.text.size() >= 4 && t.text.compare(t.text.size() - 4, 4, "P3OD") == 0;
  }
  EXPECT_TRUE(q1) << "no calibration row: no population";
  EXPECT_TRUE(p3) << "set B's third line, counted in its own database";
  EXPECT_EQ(Sim.Pop_DB_Lines[1], 3);
}

// Set B's population file or line database that is no regular file or
// changes while it is read: the population file's peaks are marked NP and
// the file is named with its cause once the print is done; without its line
// database the print names it and shows no labels of the set.
TEST_F(StripChart, AnUnreadablePopulationFileOrLineDatabaseIsNamed) {
  for (const char *file : {"simB", "od00.dat"}) {
    for (const SpoilKind &k : Spoils()) {
      if (SpoilIsShort(k.spoil) || (SpoilIsChange(k.spoil) && std::string(file) == "od00.dat")) continue;
      SCOPED_TRACE(std::string(file) + " " + k.name);
      ShowData(0, "a.bin", std::vector<float>(16, 2.0f), 1.0, 0.0);
      std::ofstream("../od00.dat") << "1 R1 300.0 0.5 10.0 1.5\n2 R2 301.0 0.5 10.0 1.5\n3 P3 112.0 0.5 10.0 1.5\n";
      std::ofstream("../oduvcal.dat") << "3 P3 1.0 1.0 1 2\n";
      std::ofstream("../simB") << "#\nPOP 1 2\nPOP 1 2\nPOP 1 2\nPOP 1 2\nPOP 0.5 0.25\n1 1\n";
      wcscpy(Sim.Dsp_TFlnm[1], L"simB");
      Sim.Dsp_Stat[0] = 0;
      Sim.Dsp_Stat[1] = 1;
      Sim.Dsp_Assoc_Chn[1] = 9;
      wcscpy(Sim.Pop_Lbl_TFlnm[1], L"od00.dat");
      wcscpy(Sim.Pop_Cal_TFlnm[1], L"oduvcal.dat");
      wcscpy(Sim.Pop_Lbl_TStr[1], L"OD");
      SpoilInput(std::string("../") + file, k.spoil);
      PrintChart(Range(0, 16, 1));
      UnspoilInputs();
      const std::wstring name = std::wstring(L"[..\\") + std::wstring(file, file + strlen(file)) + L"]";
      bool named = false;
      for (const std::wstring &t : BoxTexts())
        named |= t.find(name) != std::wstring::npos && t.find(k.cause) != std::wstring::npos;
      EXPECT_TRUE(named);
      bool np = false, plain = false;
      for (auto &t : Chart().texts) {
        np |= t.text.size() >= 7 && t.text.compare(t.text.size() - 7, 7, "P3OD NP") == 0;
        plain |= t.text.size() >= 4 && t.text.compare(t.text.size() - 4, 4, "P3OD") == 0;
      }
      EXPECT_EQ(np, std::string(file) == "simB");
      EXPECT_FALSE(plain);
      std::filesystem::remove_all(std::string("../") + file);
      TestBoxResponderRemove();
    }
  }
}

TEST_F(StripChart, SecondChartStartsItsTracesAfresh) {
  std::vector<float> up(12), down(12);
  for (int i = 0; i < 12; i++) up[i] = (float)(0.5 * i), down[i] = (float)(9 - 0.5 * i);
  ShowData(0, "a.bin", up, 1.0, 0.0);
  PrintChart(Range(0, 12, 1));
  WriteChannel("a.bin", down);
  TestRawJobsCapture(TRUE);
  PrintChart(Range(0, 12, 1));
  StripPaper p = Chart();
  std::vector<StripPaper::Image> bands = Bands(p);
  ASSERT_FALSE(bands.empty());
  // The first chart's last segment ended on the top pin of its closing band;
  // the second chart's first band has no top-pin dot besides its axis.
  for (int col = 1; col < (int)bands[0].cols.size(); col++)
    EXPECT_FALSE(bands[0].cols[(size_t)col] & 0x80) << "column " << col;
}

TEST_F(StripChart, CaptureFileHoldsTheStream) {
  ShowData(0, "a.bin", std::vector<float>(16, 2.0f), 1.0, 0.0);
  PrintChart(Range(0, 16, 1));
  std::vector<BYTE> spooled = TestRawJobs().back().bytes;
  prt_port = 0;
  TestRawJobsCapture(TRUE);
  PrintChart(Range(0, 16, 1));
  EXPECT_TRUE(TestRawJobs().back().bytes.empty());
  std::vector<unsigned char> file = TempDir::ReadBytes("EPSONPRT.TXT");
  EXPECT_EQ(std::vector<BYTE>(file.begin(), file.end()), spooled);
  EXPECT_EQ(PrtFl_Stat, 0) << "closed by the trailer";
}

TEST_F(StripChart, BlocksTheSpoolerDropsAreReportedNotCompleted) {
  ShowData(0, "a.bin", std::vector<float>(64, 2.0f), 1.0, 0.0);
  // The spooler takes the first block of 1,000 bytes and refuses the rest.
  TestRawJobsRefuseAfter(1000);
  PrintChart(Range(0, 64, 1));
  EXPECT_EQ(TestRawJobs().back().bytes.size(), 1000u) << "blocks of 1,000 bytes";
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  int errors = 0;
  for (auto &b : boxes)
    if (b.caption == L"GetLastError") {
      errors++;
      EXPECT_EQ(b.owner, nullptr);
      EXPECT_EQ(b.text, L"THE SYSTEM CANNOT WRITE TO THE SPECIFIED DEVICE.");
    }
  EXPECT_GE(errors, 1);
  EXPECT_FALSE(BoxSeen(L"PRINTING COMPLETE"));
  bool incomplete = false;
  for (auto &t : BoxTexts()) incomplete |= t.rfind(L"PRINTING INCOMPLETE\n\n", 0) == 0;
  EXPECT_TRUE(incomplete);
  // A job the spooler does not start.
  TestRawJobsCapture(TRUE);
  TestRawJobsRefuseAfter(0);
  PrintChart(Range(0, 64, 1));
  EXPECT_TRUE(BoxSeen(L"PrntCmd()/StartDocPrinter()\n\nRETURNED FALSE\n\nABORTING"));
  EXPECT_FALSE(BoxSeen(L"PRINTING COMPLETE"));
}

TEST_F(StripChart, UnknownQueueIsAWarning) {
  ShowData(0, "a.bin", std::vector<float>(16, 2.0f), 1.0, 0.0);
  TestRawJobsCapture(FALSE);
  TCHAR name[] = L"No Such Strip Printer";
  EXPECT_FALSE(PrntCmd(Win.Parent_Hwnd, name, 1));
  EXPECT_TRUE(BoxSeen(L"PrntCmd()/OpenPrinter()\n\nRETURNED FALSE\n\nABORTING"));
}

}  // namespace
