// Painting and data of the child windows: rows and columns of the value
// display by its mapping, the fixed slope of a flat range, marks, transform
// interval and cursor cross, the window clamped to the data's end, column
// files (X and Y resampled onto even X, a missing column, too few points,
// Allan deviation and log-log), the marker-spacing plot, the ringdown and
// Voigt sequence displays with their model and residual, a failed load, and
// values that are not numbers or far out of range.
#include "child_fixture.h"

namespace {

int Trunc(double r) { return (int)r; }

// Stand-ins of the transform: calls are recorded with the record they saw.
struct TransformCalls {
  int updates = 0, dialogs = 0;
  short set = -1;
  float first = 0.0f;
};
TransformCalls &Calls() {
  static TransformCalls c;
  return c;
}
BOOL StandInFFTwUpdate(short set, short) {
  Calls().updates++;
  Calls().set = set;
  return TRUE;
}
BOOL StandInTransformDialog(short, BOOL show, HWND) {
  Calls().dialogs++;
  return show;
}

BOOL CsMkOpenReadCalls(BOOL prompt) {
  static int calls = 0;
  if (prompt < 0) return calls;
  calls++;
  return TRUE;
}

class ChildPaintTest : public ChildTest {
 protected:
  // A column file in the scratch folder shown as the ASCII display of [s][t].
  static void AsciiFile(short s, short t, const std::string &text) {
    WriteText("col.txt", text);
    wcscpy(Cnl.C_PosFlnm, L"col.txt");
    Cnl.C_Child_AsciiDsp_Stat[s][t] = 1;
    Cnl.C_Child_DataUpd_Stat[s][t] = 1;
  }
  // Value k of the series v shown from point I at A points per pixel.
  static double At(const std::vector<double> &v, LONG k) {
    return v[(size_t)(Win.Child_X_Data_Init[1][0] + k * Win.Child_X_Data_Ave[1][0])];
  }
};

TEST_F(ChildPaintTest, ValueDisplayDrawsEachColumnOnTheRowOfItsMapping) {
  std::vector<double> v(5000);
  for (size_t i = 0; i < v.size(); i++) v[i] = 2.0 + std::sin((double)i / 37.0);
  Binary(1, 0, 4, v);
  Open(1, 0);
  const double ysz = Win.Child_Y_Data_Sz[1][0];
  Cnl.C_Dsp_Y_Ofs[1][0][0] = 1.5 * ysz;  // value 1 on the bottom row, 3 on the top row
  Win.Child_X_Data_Init[1][0] = 10;
  Win.Child_X_Data_Ave[1][0] = 3;
  Win.Child_X_Cursor[1][0] = -100;  // cursor off the plot
  Paint(1, 0);
  const COLORREF blue = DspColor(1);
  for (LONG k : {0L, 5L, 120L, 400L, 997L}) {
    int row = ValueRow(1, 0, 0, At(v, k));
    EXPECT_EQ(row, Trunc(-ysz / 2.0 * At(v, k) + 1.5 * ysz));
    EXPECT_EQ(Pixel(1, 0, k, row), blue) << k;
  }
  // The vertical scalar stretches about the offset row; the horizontal one
  // spreads the columns.
  Cnl.C_Dsp_Y_Mult[1][0] = 0.5;
  Cnl.C_Dsp_Y_Ofs[1][0][0] = ysz;
  Cnl.C_Child_Ascii_XScl = 2.0;
  Paint(1, 0);
  for (LONG k : {3L, 100L, 300L}) {
    int row = ValueRow(1, 0, 0, At(v, k));
    EXPECT_EQ(row, Trunc(-ysz / 4.0 * At(v, k) + ysz));
    EXPECT_EQ(Pixel(1, 0, 2 * k, row), blue) << k;
  }
  // A flat range draws with the slope -4.
  Binary(1, 0, 4, std::vector<double>(5000, 7.0));
  Cnl.C_Dsp_Y_Ofs[1][0][0] = 100.0;
  Cnl.C_Child_Ascii_XScl = 1.0;
  Paint(1, 0);
  EXPECT_EQ(ValueRow(1, 0, 0, 7.0), 72);
  EXPECT_EQ(Pixel(1, 0, 200, 72), blue);
  EXPECT_EQ(Pixel(1, 0, 200, 71), Background());
}

TEST_F(ChildPaintTest, BaselineOfSetAAndItsDifferenceAndTheLogLogReference) {
  Binary(1, 0, 4, std::vector<double>(3000, 0.5));
  Cnl.C_Dsp_Y_Min[1][0][0] = 0.0;
  Cnl.C_Dsp_Y_Max[1][0][0] = 2.0;
  Cnl.C_Dsp_Horz_Intv[1][0] = 1.0;
  Cnl.C_LineRes_Stat = 1;
  Sim.Dsp_Intercept[0] = 100.0;
  Sim.Dsp_Slope[0] = 0.001;
  Sim.Dsp_OffSet[0] = 0.3;
  Sim.Dsp_Scalar[0] = 1.0;
  Sim.Color_No[0] = 3;
  Open(1, 0);
  const double ysz = Win.Child_Y_Data_Sz[1][0];
  Cnl.C_Dsp_Y_Ofs[1][0][0] = ysz;
  Paint(1, 0);
  const COLORREF green = SimColor(3);
  for (LONG k : {250L, 700L, 900L}) {
    double base = ((double)k - 100.0) * 0.001 + 0.3;
    EXPECT_EQ(Pixel(1, 0, k, Trunc(-ysz / 2.0 * base + ysz)), green) << k;
    if (base > 0.5) {
      EXPECT_EQ(Pixel(1, 0, k, Trunc(-ysz / 2.0 * (base - 0.5) + ysz)), green) << k;
    }
  }
  // Log-log: the reference line starts at the window's maximum in pen 9.
  Cnl.C_LineRes_Stat = 0;
  Cnl.C_LogLog_Stat = 1;
  Cnl.C_Dsp_Y_Mult[1][0] = 0.5;
  Paint(1, 0);
  const int top = Trunc(-ysz / 4.0 * 2.0 + ysz);
  EXPECT_EQ(Pixel(1, 0, 0, top), DspColor(9));
  EXPECT_EQ(Pixel(1, 0, 0, top - 2), Border());
}

TEST_F(ChildPaintTest, MarksTransformIntervalAndCursorCross) {
  Binary(1, 0, 4, std::vector<double>(5000, 0.0));
  Open(1, 0);
  Cnl.C_Dsp_Y_Ofs[1][0][0] = Win.Child_Y_Data_Sz[1][0] - 5;  // the trace near the bottom
  Win.Child_X_Data_Init[1][0] = 10;
  Win.Child_X_Data_Ave[1][0] = 3;
  Win.Child_Mark_LAry[1][0][0] = 1210;  // column 400
  Win.Child_Mark_LAry[1][0][1] = 9000;  // beyond the window
  Win.Child_X_Cursor[1][0] = 600;
  Win.Child_Y_Cursor[1][0] = 50;
  Win.CW_X_Width = 10;
  Paint(1, 0);
  const COLORREF grey = DspColor(9), green = DspColor(3);
  EXPECT_EQ(Pixel(1, 0, 400, 20), grey);
  EXPECT_EQ(Pixel(1, 0, 401, 20), Background());
  EXPECT_EQ(Pixel(1, 0, 399, 20), Background());
  for (int x : {590, 600, 609}) EXPECT_EQ(Pixel(1, 0, x, 50), Border()) << x;
  EXPECT_EQ(Pixel(1, 0, 611, 50), Background());
  for (int y : {40, 59}) EXPECT_EQ(Pixel(1, 0, 600, y), Border()) << y;
  // With the set's FREQ window open the transform interval shows in pen 3.
  Win.Child_FFTMark_LAry[1][0] = 313;   // column 101
  Win.Child_FFTMark_LAry[1][1] = 1000;  // column 330
  Paint(1, 0);
  EXPECT_EQ(Pixel(1, 0, 101, 20), Background());
  Open(1, 1);
  Paint(1, 0);
  EXPECT_EQ(Pixel(1, 0, 101, 20), green);
  EXPECT_EQ(Pixel(1, 0, 330, 20), green);
  SavePng(1, 0, "child_time_marks.png");
  // Marks equal to 0 are not drawn; a mark left of the window is not drawn.
  Win.Child_Mark_LAry[1][0][0] = 0;
  Win.Child_Mark_LAry[1][0][1] = 5;
  Paint(1, 0);
  EXPECT_EQ(Pixel(1, 0, 400, 20), Background());
  EXPECT_EQ(Pixel(1, 0, 0, 20), Border());  // only the frame
}

TEST_F(ChildPaintTest, WindowEndsWithTheDataAndNarrowDataStartAtZero) {
  std::vector<double> v(1000);
  for (size_t i = 0; i < v.size(); i++) v[i] = (double)(i % 50);
  Binary(1, 0, 4, v);
  Cnl.C_Dsp_Y_Min[1][0][0] = 0.0;
  Cnl.C_Dsp_Y_Max[1][0][0] = 100.0;
  Open(1, 0);
  Cnl.C_Dsp_Y_Ofs[1][0][0] = Win.Child_Y_Data_Sz[1][0] - 2;
  Win.Child_X_Data_Ave[1][0] = 3;  // 333 columns of data
  Win.Child_X_Data_Init[1][0] = 600;
  Paint(1, 0);
  EXPECT_EQ(Win.Child_X_Data_Init[1][0], 0);
  const COLORREF blue = DspColor(1);
  EXPECT_NE(FirstRowOf(1, 0, 331, blue), -1);
  EXPECT_EQ(FirstRowOf(1, 0, 334, blue), -1);
  // Data wider than the window: scrolled beyond the end it moves back so that
  // its last column shows the last point.
  std::vector<double> w(20000);
  for (size_t i = 0; i < w.size(); i++) w[i] = (double)(i % 100);
  Binary(1, 0, 4, w);
  Win.Child_X_Data_Ave[1][0] = 4;
  Win.Child_X_Data_Init[1][0] = 19000;
  Paint(1, 0);
  EXPECT_EQ(Win.Child_X_Data_Init[1][0], (20000 / 4 - 999) * 4);
  // (A polyline leaves out its end point: the column before it.)
  int last = ValueRow(1, 0, 0, w[(size_t)(Win.Child_X_Data_Init[1][0] + 997 * 4)]);
  EXPECT_EQ(Pixel(1, 0, 997, last), blue);
}

TEST_F(ChildPaintTest, ColumnFileOfXAndYIsResampledOntoEvenX) {
  std::string text = "# x y\n";
  std::vector<double> x;
  for (int i = 0; i < 40; i++) {
    double xi = i + 0.3 * std::sin(i * 1.3);  // uneven, rising
    x.push_back(xi);
    char line[80];
    snprintf(line, sizeof line, "%.12f %.12f\r\n", xi, 2.0 * xi + 1.0);
    text += line;
  }
  AsciiFile(2, 0, text);
  Open(2, 0);
  ASSERT_TRUE(Win.Child_Stat[2][0]);
  EXPECT_EQ(Cnl.C_Child_Data_Type[2][0], 1);
  ASSERT_EQ(Cnl.C_Tot_UPts[2][0], 40u);
  // Linear data: the interpolation onto even X lies on the same line.
  for (int i = 0; i < 40; i++) {
    double xe = x[0] + i * (x[39] - x[0]) / 39.0;
    EXPECT_NEAR(Cnl.Y_Draw_DAry1[2][0][i], 2.0 * xe + 1.0, 1e-9) << i;
  }
  EXPECT_NEAR(Cnl.C_Dsp_Horz_Intv[2][0], (x[39] - x[0]) / 40.0 * 1e-6, 1e-18);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Min[2][0][0], 2.0 * x[0] + 1.0, 1e-9);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Max[2][0][0], 2.0 * x[39] + 1.0, 1e-9);
  EXPECT_EQ(Status(2, 0, 1), L"FILE [col.txt] READ: XY DATA");
  EXPECT_EQ(Cnl.C_Child_DataUpd_Stat[2][0], 0);
}

TEST_F(ChildPaintTest, MissingSecondColumnAsksHowToPlot) {
  const std::string positions = "0\n100\n205\n300\n400\n500\n610\n700\n";
  // Yes: the first column as Y values.
  AsciiFile(2, 0, positions);
  TestBoxResponderQueue(IDYES);
  Open(2, 0);
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Question");
  EXPECT_EQ(boxes[0].text,
            L"FILE [col.txt]\n\nY ASCII DATA (COLUMN 2) MISSING\n\nPLOT AS Y DATA ONLY [YES] | MARKER DIAG (DRAV) [NO] | "
            L"ABORT [ABORT]?");
  EXPECT_EQ(Cnl.C_Child_Data_Type[2][0], 0);
  EXPECT_EQ(Cnl.C_Tot_UPts[2][0], 8u);
  EXPECT_EQ(Cnl.Y_Draw_DAry1[2][0][6], 610.0);
  EXPECT_EQ(Status(2, 0, 1), L"FILE [col.txt] READ: Y DATA ONLY");
  // Cancel: the window closes and shows nothing.
  Win.Child_Stat[2][0] = ChildWindowOpenClose(FALSE, 2, 0);
  AsciiFile(2, 0, positions);
  TestBoxResponderQueue(IDCANCEL);
  EXPECT_FALSE(ChildWindowOpenClose(TRUE, 2, 0));
  TestPump();
  EXPECT_FALSE(Win.Child_Stat[2][0]);
  EXPECT_FALSE(IsWindow(Win.Child_Hwnd[2][0]));
  EXPECT_EQ(Cnl.C_Child_AsciiDsp_Stat[2][0], 0);
  EXPECT_EQ(Cnl.C_Child_BinDsp_Stat[2][0], 0);
  EXPECT_EQ(Cnl.C_Child_DataUpd_Stat[2][0], 0);
}

TEST_F(ChildPaintTest, MarkerSpacingPlotInPercentOfTheNeighbours) {
  DisplayLink.CsMkOpenRead = CsMkOpenReadCalls;
  const std::vector<LONG> pos = {100, 205, 300, 400, 500, 610, 700, 801, 900};
  std::string text;
  for (LONG p : pos) text += std::to_string(p) + "\n";
  AsciiFile(0, 0, text);
  TestBoxResponderQueue(IDNO);
  Aom.PF_RejLvl = 40.0;
  Open(0, 0);
  EXPECT_EQ(Cnl.C_Child_Data_Type[0][0], 2);
  EXPECT_EQ(CsMkOpenReadCalls(-1), 1);
  // A 0 goes in front of positions that do not start at 0.
  std::vector<double> p = {0.0};
  for (LONG q : pos) p.push_back((double)q);
  std::vector<double> want;
  for (size_t i = 2; i + 1 < p.size(); i++) {
    double dl = p[i - 1] - p[i - 2], di = p[i] - p[i - 1], dr = p[i + 1] - p[i];
    if (dl + dr != 0.0) want.push_back((2.0 * di / (dl + dr) - 1.0) * 100.0);
  }
  ASSERT_EQ(Cnl.C_MkDif_Pts, (LONG)want.size());
  for (size_t k = 0; k < want.size(); k++) EXPECT_NEAR(Cnl.Y_Draw_DAry1[0][0][k], want[k], 1e-12) << k;
  EXPECT_EQ(Status(0, 0, 1), L"FILE [col.txt] READ: DIFF PLOT (DRAV)");
  EXPECT_EQ(Status(0, 0, 2), L"Ymax=20.000000  Ymin=-20.000000");
  // Drawn unresampled, the reject level filling half the height each way.
  const double ysz = Win.Child_Y_Data_Sz[0][0];
  for (size_t k = 1; k + 1 < want.size(); k++) {
    int row = Trunc(-ysz / 40.0 * want[k] + ysz / 2.0);
    EXPECT_EQ(Pixel(0, 0, (int)k, row), Border()) << k;
  }
  SavePng(0, 0, "child_marker_spacing.png");
}

// A short marker list in a wide window: one column per spacing value from
// the left edge, however wide the window (no resampling, no horizontal
// scale), so three values take columns 0-2 and the rest stays empty; the
// reject level of 5 % spans the height, a value beyond 2.5 % leaves it.
TEST_F(ChildPaintTest, MarkerSpacingPlotTakesOneColumnPerValue) {
  DisplayLink.CsMkOpenRead = CsMkOpenReadCalls;
  AsciiFile(0, 0, "0\n100\n201\n300\n402\n500\n");
  TestBoxResponderQueue(IDNO);
  Aom.PF_RejLvl = 5.0;
  Open(0, 0);
  ASSERT_EQ(Cnl.C_Child_Data_Type[0][0], 2);
  // Spacings 100, 101, 99, 102, 98: the middle three against their neighbours.
  const double want[3] = {(2.0 * 101 / (100 + 99) - 1) * 100, (2.0 * 99 / (101 + 102) - 1) * 100,
                          (2.0 * 102 / (99 + 98) - 1) * 100};
  ASSERT_EQ(Cnl.C_MkDif_Pts, 3);
  EXPECT_EQ(Status(0, 0, 2), L"Ymax=2.500000  Ymin=-2.500000");
  const int ysz = Win.Child_Y_Data_Sz[0][0], xsz = Win.Child_X_Data_Sz[0][0];
  ASSERT_GT(xsz, 300);
  for (int k = 0; k < 2; k++) EXPECT_EQ(Pixel(0, 0, k, Trunc(-ysz / 5.0 * want[k] + ysz / 2.0)), Border()) << k;
  EXPECT_GT(want[2], 2.5);
  // Nothing of the trace right of column 2, up to the cursor cross in the middle.
  int drawn = 0;
  for (int x = 3; x < xsz / 2 - Win.CW_X_Width - 2; x++)
    for (int y = 1; y < ysz; y++) drawn += Pixel(0, 0, x, y) == Border();
  EXPECT_EQ(drawn, 0);
  SavePng(0, 0, "child_marker_spacing_short.png");
}

TEST_F(ChildPaintTest, TooFewPointsAreRefusedAndTheWindowCloses) {
  AsciiFile(2, 0, "5 7\n");
  TestBoxResponderQueue(IDYES);
  EXPECT_FALSE(ChildWindowOpenClose(TRUE, 2, 0));
  TestPump();
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, L"Warning");
  EXPECT_EQ(boxes[1].text, L"FILE [col.txt]\n\nY DATA SZ=[1]\n\nTWO OR MORE PTS ARE NEEDED\n\nABORTING");
  EXPECT_FALSE(Win.Child_Stat[2][0]);
  EXPECT_EQ(Cnl.C_Child_AsciiDsp_Stat[2][0], 0);
}

TEST_F(ChildPaintTest, LogLogOfAllanDeviation) {
  // Values falling as 1/sqrt(i + 1): on log-log axes a straight line.
  std::string text;
  const int n = 64;
  for (int i = 0; i < n; i++) text += std::to_string(i) + " " + std::to_string(1.0 / std::sqrt(i + 1.0)) + "\n";
  AsciiFile(2, 0, text);
  Cnl.C_LogLog_Stat = 1;
  Open(2, 0);
  ASSERT_EQ(Cnl.C_LogLog_Stat, 1);
  // Even x from 0 to n: the first and last values are those of the data.
  EXPECT_NEAR(Cnl.Y_Draw_DAry1[2][0][0], std::log10(1.0), 1e-5);
  EXPECT_NEAR(Cnl.Y_Draw_DAry1[2][0][n - 1], std::log10(1.0 / std::sqrt((double)n)), 1e-5);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Min[2][0][0], Cnl.C_Dsp_Y_Max[2][0][0] - 0.5 * std::log10((double)n), 1e-12);
  // The Allan deviation of two values is one value: log-log is refused with
  // its warning instead of dividing by log10(1).
  Win.Child_Stat[2][0] = ChildWindowOpenClose(FALSE, 2, 0);
  AsciiFile(2, 0, "0 1.0\n1 3.0\n");
  Cnl.C_AllanVar_Stat = 1;
  Open(2, 0);
  EXPECT_EQ(Cnl.C_Tot_UPts[2][0], 1u);
  EXPECT_EQ(Cnl.C_LogLog_Stat, 0);
  EXPECT_NEAR(Cnl.Y_Draw_DAry1[2][0][0], std::sqrt(2.0), 1e-12);  // sqrt((3 - 1)^2 / 2)
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, L"ChildDataRead()\n\nINVALID LOG ARGUMENT FOR LOG/LOG SCALE\n\nABORTING");
  // A zero value switches log-log off; the data show linearly.
  Win.Child_Stat[2][0] = ChildWindowOpenClose(FALSE, 2, 0);
  Cnl.C_AllanVar_Stat = 0;
  Cnl.C_LogLog_Stat = 1;
  AsciiFile(2, 0, "0 1.0\n1 0.0\n2 4.0\n");
  Open(2, 0);
  EXPECT_EQ(Cnl.C_LogLog_Stat, 0);
  EXPECT_EQ(Cnl.Y_Draw_DAry1[2][0][2], 4.0);
  EXPECT_TRUE(Win.Child_Stat[2][0]);
}

TEST_F(ChildPaintTest, RingdownSequenceWithMinimumCutAndFittedDecay) {
  std::vector<float> file(3000);
  for (size_t i = 0; i < file.size(); i++) file[i] = (float)(0.1 + 3.0 * std::exp(-(double)(i % 1000) / 150.0));
  WriteChannel("decays.bin", file);
  wcscpy(Lsf.TFlnm, L"decays.bin");
  Lsf.Seq_Beg[0] = 1000;
  Lsf.Seq_End[0] = 2000;
  Lsf.RdfSeqFit_Stat = 1;
  Lsf.Sim_Set = 2;
  Sim.Color_No[2] = 3;      // the fitted set green
  Dsp.Color_No[4] = 5;      // the channel orange
  Model() = StandInModel{1.0, -0.001};
  Rdf.Fit_MinCut = 0.6;
  Cnl.C_Child_BinDsp_Stat[4][0] = 1;
  Cnl.C_Child_DataUpd_Stat[4][0] = 1;
  Cnl.C_Child_Data_Type[4][0] = 3;
  Open(4, 0);
  ASSERT_EQ(Cnl.C_Tot_UPts[4][0], 1000u);
  EXPECT_EQ(Cnl.Y_Draw_DAry4[4][0][0], (double)file[1000]);
  EXPECT_EQ(Cnl.C_Dsp_Y_Max[4][0][0], (double)file[1000]);
  EXPECT_EQ(Cnl.C_Dsp_Y_Min[4][0][0], (double)file[1999]);
  EXPECT_GE(ModelCalls(), 1);
  // Full-range mapping: minimum on the bottom row, maximum on the top row.
  const double ysz = Win.Child_Y_Data_Sz[4][0];
  const double lo = Cnl.C_Dsp_Y_Min[4][0][0], hi = Cnl.C_Dsp_Y_Max[4][0][0];
  const double my = -ysz / (hi - lo), by = my * (-lo) + ysz;
  const COLORREF orange = DspColor(5), green = SimColor(3);
  for (LONG k : {300L, 600L, 900L}) {
    EXPECT_EQ(Pixel(4, 0, k, Trunc(my * file[1000 + k] + by)), orange) << k;
    EXPECT_EQ(Pixel(4, 0, k, Trunc(my * (1.0 - 0.001 * k) + by)), green) << k;
  }
  EXPECT_EQ(Pixel(4, 0, 800, Trunc(my * 0.6 + by)), orange);  // the minimum cut
  SavePng(4, 0, "child_ringdown.png");
}

TEST_F(ChildPaintTest, VoigtSequenceResidualStopsAtTheDataEnd) {
  const ULONG n = 3000;
  std::vector<double> v(n);
  for (ULONG i = 0; i < n; i++) v[i] = 1.0 - 0.8 * std::exp(-std::pow((i - 2400.0) / 60.0, 2));
  Binary(7, 1, 5, v);
  Lsf.VoigtSeqFit_Stat = 1;
  Lsf.Sim_Set = 1;
  Sim.Color_No[1] = 3;
  Sim.Res_Stat[1] = 1;
  Sim.Dsp_Assoc_Chn[1] = 9;
  Dsp.Color_No[7] = 5;
  Model() = StandInModel{1.0, 0.0};  // a flat model: the residual is data - 1
  Open(7, 1);
  const double ysz = Win.Child_Y_Data_Sz[7][1];
  Cnl.C_Dsp_Y_Ofs[7][1][0] = 1.25 * ysz;  // the range 0.2 .. 1.0 fills the height
  Win.Child_X_Data_Init[7][1] = 2600;  // moved back to 2001 by the paint
  Cnl.C_Dsp_Y_Ave[7][1][0] = 0.5;
  Paint(7, 1);
  const LONG I = Win.Child_X_Data_Init[7][1];
  ASSERT_EQ(I, (LONG)n - 999);
  const double my = -ysz / 0.8, by = Cnl.C_Dsp_Y_Ofs[7][1][0];
  const double mid = (Win.Child_Y_Scr_Bot[7][1] + Win.Child_Y_Scr_Top[7][1]) / 2;
  const COLORREF green = SimColor(3), orange = DspColor(5), grey = DspColor(9);
  int checked = 0;
  for (LONG k = 0; k < 990; k += 37) {
    double res = v[(size_t)(I + k)] - 1.0;
    int row = Trunc(my * res + 1.5 * mid);
    if (row < 2 || row > ysz - 2) continue;
    EXPECT_EQ(Pixel(7, 1, k, row), green) << k;
    checked++;
  }
  EXPECT_GT(checked, 3);
  EXPECT_EQ(Pixel(7, 1, 370, Trunc(my * v[(size_t)(I + 370)] + by)), orange);
  EXPECT_EQ(Pixel(7, 1, 50, Trunc(my * 0.5 + by)), orange);  // the mean
  EXPECT_EQ(Pixel(7, 1, 50, Trunc(my * Cnl.C_Dsp_Y_Min[7][1][0] + by)), grey);
  SavePng(7, 1, "child_voigt.png");
}

TEST_F(ChildPaintTest, ReadingATransformedTimeRecordTapersItAndRedoesTheTransform) {
  Calls() = TransformCalls{};
  DisplayLink.FFTwUpdate = StandInFFTwUpdate;
  DisplayLink.ExpTransformPrmDialog = StandInTransformDialog;
  WriteChannel("time6.bin", std::vector<float>(2000, 2.0f));
  wcscpy(Exp.Trans_Time_TFlnm[6], L"time6.bin");
  Exp.Trans_Time_Stat[6] = 1;
  Exp.Trans_Freq_Stat[6] = 1;
  Exp.Trans_FFTFilter_Stat[6] = 1;
  Exp.Trans_FFTFilter_Prm[6] = 1.0;
  Exp.Trans_TrackBar_Stat[6] = 1;
  Win.Child_FFTMark_LAry[6][0] = 400;
  Win.Child_FFTMark_LAry[6][1] = 1400;
  Cnl.C_Child_BinDsp_Stat[6][0] = 1;
  Cnl.C_Child_DataUpd_Stat[6][0] = 1;
  Cnl.C_Child_Data_Type[6][0] = 4;
  Open(6, 0);
  EXPECT_EQ(Calls().updates, 1);
  EXPECT_EQ(Calls().set, 6);
  EXPECT_EQ(Exp.Trans_Time_USz[6], 2000u);
  // A full Tukey taper over the marked stretch: 0 at its start, the full
  // value in its middle, outside untouched.
  EXPECT_NEAR(Cnl.Y_Draw_DAry1[6][0][400], 0.0, 1e-6);
  EXPECT_NEAR(Cnl.Y_Draw_DAry1[6][0][900], 2.0, 1e-6);
  EXPECT_EQ(Cnl.Y_Draw_DAry1[6][0][100], 2.0);
  // Every paint refreshes the open transform dialogs.
  int dialogs = Calls().dialogs;
  EXPECT_GE(dialogs, 1);
  Paint(6, 0);
  EXPECT_EQ(Calls().dialogs, dialogs + 1);
  EXPECT_EQ(Exp.Trans_TrackBar_Stat[6], 1);
}

TEST_F(ChildPaintTest, AFailedLoadClosesTheWindow) {
  Cnl.C_Child_BinDsp_Stat[5][0] = 1;
  Cnl.C_Child_DataUpd_Stat[5][0] = 1;
  Cnl.C_Child_Data_Type[5][0] = 4;
  Exp.Trans_Time_Stat[5] = 1;
  wcscpy(Exp.Trans_Time_TFlnm[5], L"missing.bin");
  EXPECT_FALSE(ChildWindowOpenClose(TRUE, 5, 0));
  TestPump();
  EXPECT_FALSE(Win.Child_Stat[5][0]);
  EXPECT_EQ(Cnl.C_Child_BinDsp_Stat[5][0], 0);
  EXPECT_EQ(Cnl.C_Child_DataUpd_Stat[5][0], 0);
  EXPECT_FALSE(IsWindow(Win.Child_Hwnd[5][0]));
  // A sequence fit whose file cannot be read loses its sequence flags.
  Lsf.VoigtSeqFit_Stat = 1;
  Lsf.RdfSeqFit_Stat = 1;
  wcscpy(Lsf.TFlnm, L"missing.bin");
  Lsf.Seq_End[0] = 100;
  Cnl.C_Child_BinDsp_Stat[5][1] = 1;
  Cnl.C_Child_DataUpd_Stat[5][1] = 1;
  EXPECT_FALSE(ChildWindowOpenClose(TRUE, 5, 1));
  EXPECT_EQ(Lsf.VoigtSeqFit_Stat, 0);
  EXPECT_EQ(Lsf.RdfSeqFit_Stat, 0);
}

TEST_F(ChildPaintTest, ValuesNotANumberOrFarOutDrawOnTheFrameEdges) {
  std::vector<double> v(3000, 1.0);
  v[250] = 1e300;
  v[400] = -1e300;
  v[500] = std::nan("");
  Binary(1, 0, 4, v);
  Cnl.C_Dsp_Y_Min[1][0][0] = 0.0;
  Cnl.C_Dsp_Y_Max[1][0][0] = 2.0;
  Open(1, 0);
  Cnl.C_Dsp_Y_Ofs[1][0][0] = Win.Child_Y_Data_Sz[1][0];
  Paint(1, 0);
  const COLORREF blue = DspColor(1);
  EXPECT_EQ(Pixel(1, 0, 250, 1), blue);
  EXPECT_EQ(Pixel(1, 0, 400, Win.Child_Y_Data_Sz[1][0] - 1), blue);
  EXPECT_EQ(Pixel(1, 0, 300, ValueRow(1, 0, 0, 1.0)), blue);
}

}  // namespace
