// The commands, keys and mouse of the child windows, driven through the
// toolbar, key and mouse messages: zoom, shift and the shift step, vertical
// scale, marks and the transform interval, curve toggle, offset fixing, the
// readouts of each kind with their number formats, double clicks with the
// ringdown minimum cut, and what each kind hands back when it closes.
#include "child_fixture.h"

namespace {

std::vector<double> Ramp(size_t n, double step) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; i++) v[i] = step * (double)i;
  return v;
}

// " Y value" as the readouts write it.
std::wstring YText(double y) {
  double a = std::fabs(y);
  return Format(a < 1.0 || a > 1000000.0 ? L" Y %-10.6lg" : L" Y %-10.6lf", y);
}

TEST_F(ChildTest, TimeToolbarKeysZoomShiftAndScale) {
  Binary(2, 0, 4, Ramp(10000, 0.001));
  HWND h = Open(2, 0);
  ASSERT_EQ(Win.Child_X_Data_Sz[2][0], 999);
  Win.Child_X_Data_Ave[2][0] = 4;
  Win.Child_X_Data_Init[2][0] = 1000;
  Win.Child_X_Cursor[2][0] = 100;
  Click(2, 0, CHILD_CMD_ZOOM_IN);
  EXPECT_EQ(Win.Child_X_Data_Ave[2][0], 2);
  EXPECT_EQ(Win.Child_X_Data_Init[2][0], 1200);
  EXPECT_EQ(Status(2, 0, 0), L"AVERAGE PTS/PXL=[2] INIT=[1200] CUR=[100]");
  Click(2, 0, CHILD_CMD_ZOOM_OUT);
  EXPECT_EQ(Win.Child_X_Data_Ave[2][0], 4);
  EXPECT_EQ(Win.Child_X_Data_Init[2][0], 1000);
  EXPECT_EQ(Status(2, 0, 0), L"AVERAGE PTS/PXL=[4]");
  // "x" and "X" are the two zoom commands.
  TestKey(h, 'X');
  TestPump();
  EXPECT_EQ(Win.Child_X_Data_Ave[2][0], 2);
  TestKey(h, 'X', TRUE);
  TestPump();
  EXPECT_EQ(Win.Child_X_Data_Ave[2][0], 4);
  // Shift right and left by half a window; "s" steps 100, 10, 1, 0.1, 100.
  Click(2, 0, CHILD_CMD_SHIFT_RIGHT);
  EXPECT_EQ(Win.Child_X_Data_Init[2][0], 1000 + 499 * 4);
  Click(2, 0, CHILD_CMD_SHIFT_LEFT);
  EXPECT_EQ(Win.Child_X_Data_Init[2][0], 1000);
  const double steps[4] = {10.0, 1.0, 0.1, 100.0};
  for (double s : steps) {
    TestKey(h, 'S');
    TestPump();
    EXPECT_NEAR(Win.Dsp_Shift, s, 1e-12);
  }
  // Shift right to the end: clamped so the last column shows the last point.
  for (int k = 0; k < 10; k++) Click(2, 0, CHILD_CMD_SHIFT_RIGHT);
  EXPECT_EQ(Win.Child_X_Data_Init[2][0], 10000 - 999 * 4);
  Click(2, 0, CHILD_CMD_SCALE_UP);
  EXPECT_EQ(Cnl.C_Dsp_Y_Mult[2][0], 2.0);
  EXPECT_EQ(Status(2, 0, 0), L"BIN: SCALAR=[2.000]");
  Click(2, 0, CHILD_CMD_SCALE_DOWN);
  Click(2, 0, CHILD_CMD_SCALE_DOWN);
  EXPECT_EQ(Status(2, 0, 0), L"BIN: SCALAR=[0.500]");
}

TEST_F(ChildTest, VerticalToolsFollowTheSourceOfATimeWindow) {
  Open(7, 0);
  Click(7, 0, CHILD_CMD_SCALE_UP);
  EXPECT_EQ(Status(7, 0, 0), L"VERTICAL TOOL DISABLED");
  // A marker-spacing plot scales the reject level.
  Cnl.C_Child_AsciiDsp_Stat[7][0] = 1;
  Cnl.C_Child_Data_Type[7][0] = 2;
  Aom.PF_RejLvl = 5.0;
  Click(7, 0, CHILD_CMD_SCALE_UP);
  EXPECT_EQ(Aom.PF_RejLvl, 10.0);
  EXPECT_EQ(Status(7, 0, 0), L"ASC: SCALAR=[10.000]");
  // An ASCII display of another type changes nothing and clears the part.
  Cnl.C_Child_Data_Type[7][0] = 3;
  Click(7, 0, CHILD_CMD_SCALE_UP);
  EXPECT_EQ(Status(7, 0, 0), L"");
  EXPECT_EQ(Cnl.C_Dsp_Y_Mult[7][0], 1.0);
  // The GA display scales the GA scalar.
  Cnl.C_Child_AsciiDsp_Stat[7][0] = 0;
  Ga[0].Dsp_Score_Stat = 1;
  Click(7, 0, CHILD_CMD_SCALE_UP);
  EXPECT_EQ(Ga[0].Dsp_Y_Mult, 2.0);
  EXPECT_EQ(Status(7, 0, 0), L"GA: SCALAR=[2.000]");
}

TEST_F(ChildTest, TimeMarksAndTheTransformInterval) {
  Binary(2, 0, 4, Ramp(10000, 0.001));
  Open(2, 0);
  Win.Child_X_Cursor[2][0] = 300;
  Click(2, 0, CHILD_CMD_MARK_LOW);
  EXPECT_EQ(Win.Child_Mark_LAry[2][0][0], 300);
  EXPECT_EQ(Status(2, 0, 3), L"Y MIN=[0.0e+00] MAX=[1.0e+01]");
  Click(2, 0, CHILD_CMD_MARK_HIGH);  // the same point as the lower mark: both go
  EXPECT_EQ(Win.Child_Mark_LAry[2][0][0], 0);
  EXPECT_EQ(Win.Child_Mark_LAry[2][0][1], 0);
  Win.Child_X_Cursor[2][0] = 500;
  Click(2, 0, CHILD_CMD_MARK_HIGH);
  EXPECT_EQ(Win.Child_Mark_LAry[2][0][1], 500);
  // With the set's FREQ window open the marks set the transform interval.
  Open(2, 1);
  Win.Child_X_Data_Init[2][0] = 1500;
  Click(2, 0, CHILD_CMD_MARK_LOW);
  EXPECT_EQ(Win.Child_FFTMark_LAry[2][0], 2000);
  EXPECT_EQ(Win.Child_FFTMark_LAry[2][1], 2010);
  EXPECT_EQ(Status(2, 0, 0), L"FFT LIMITS SET=[2000] [2010]");
  EXPECT_EQ(Win.Child_Mark_LAry[2][0][1], 500);
  Click(2, 0, CHILD_CMD_MARK_HIGH);
  EXPECT_EQ(Win.Child_FFTMark_LAry[2][0], 0);
  EXPECT_EQ(Win.Child_FFTMark_LAry[2][1], 0);
  // An upper limit below the lower one is swapped.
  Win.Child_FFTMark_LAry[2][1] = 1700;
  Click(2, 0, CHILD_CMD_MARK_LOW);
  EXPECT_EQ(Win.Child_FFTMark_LAry[2][0], 1700);
  EXPECT_EQ(Win.Child_FFTMark_LAry[2][1], 2000);
}

TEST_F(ChildTest, MarksOfATransformedChannelReloadItsTimeRecord) {
  std::vector<double> v = Ramp(4000, 0.5);
  Binary(1, 0, 4, v);
  std::vector<float> f(v.begin(), v.end());
  f[10] = 9999.0f;  // the file differs from what is shown
  WriteChannel("time1.bin", f);
  wcscpy(Exp.Trans_Time_TFlnm[1], L"time1.bin");
  Exp.Trans_Time_Stat[1] = 1;
  Open(1, 0);
  EXPECT_EQ(Cnl.Y_Draw_DAry1[1][0][10], 5.0);
  Win.Child_X_Cursor[1][0] = 100;
  Click(1, 0, CHILD_CMD_MARK_LOW);
  EXPECT_EQ(Cnl.C_Child_DataUpd_Stat[1][0], 0);  // read again by the repaint
  EXPECT_EQ(Cnl.Y_Draw_DAry1[1][0][10], 9999.0);
  EXPECT_EQ(Exp.Trans_Time_USz[1], 4000u);
  EXPECT_EQ(Cnl.C_Dsp_Y_Max[1][0][0], 9999.0);
  EXPECT_EQ(Status(1, 0, 3), L"FILE [time1.bin] READ: MIN=[0.000000e+00] MAX=[9.999000e+03] SZ=[4000]");
}

TEST_F(ChildTest, DoubleClicksOnARingdownSetMarksAndTheMinimumCut) {
  std::vector<double> decay(3000);
  for (size_t i = 0; i < decay.size(); i++) decay[i] = 0.2 + 4.0 * std::exp(-(double)i / 400.0);
  Binary(4, 0, 3, decay);
  Lsf.RdfSeqFit_Stat = 1;
  Lsf.Sim_Set = 0;
  HWND h = Open(4, 0);
  const int y = 80;
  TestMouseDown(h, 120, ClientRow(4, 0, y), 0);
  TestMouseUp(h, 120, ClientRow(4, 0, y), 0);
  TestMouseDown(h, 120, ClientRow(4, 0, y), 0, TRUE);
  TestMouseUp(h, 120, ClientRow(4, 0, y), 0);
  TestPump();
  EXPECT_EQ(Win.Child_X_Cursor[4][0], 120);
  EXPECT_EQ(Win.Child_Y_Cursor[4][0], y);
  EXPECT_EQ(Win.Child_Mark_LAry[4][0][0], 120);
  // The value under the cursor row by the full-range mapping.
  double lo = Cnl.C_Dsp_Y_Min[4][0][0], hi = Cnl.C_Dsp_Y_Max[4][0][0];
  double ysz = Win.Child_Y_Data_Sz[4][0], s = -ysz / (hi - lo);
  double b = s * (-lo) + ysz;
  EXPECT_NEAR(Rdf.Fit_MinCut, (y - b) / s, 1e-12);
  EXPECT_NEAR(Rdf.Fit_MinCut, lo + (ysz - y) / ysz * (hi - lo), 1e-12);
  EXPECT_EQ(Status(4, 0, 2), Format(L"MIN CUT=%le ", Rdf.Fit_MinCut));
  EXPECT_EQ(Status(4, 0, 1), L"LOWER MARK=[120]");
  double cut = Rdf.Fit_MinCut;
  TestMouseDown(h, 400, ClientRow(4, 0, 10), 1);
  TestMouseUp(h, 400, ClientRow(4, 0, 10), 1);
  TestMouseDown(h, 400, ClientRow(4, 0, 10), 1, TRUE);
  TestMouseUp(h, 400, ClientRow(4, 0, 10), 1);
  TestPump();
  EXPECT_EQ(Win.Child_Mark_LAry[4][0][1], 400);
  EXPECT_EQ(Rdf.Fit_MinCut, cut);
  EXPECT_EQ(Status(4, 0, 1), L"UPPER MARK=[400]");
  // In a FREQ window a double click only moves the cursor.
  Binary(4, 1, 4, Ramp(3000, 1.0));
  HWND f = Open(4, 1);
  TestMouseDown(f, 220, ClientRow(4, 1, 50), 0, TRUE);
  TestMouseUp(f, 220, ClientRow(4, 1, 50), 0);
  TestPump();
  EXPECT_EQ(Win.Child_X_Cursor[4][1], 220);
  EXPECT_EQ(Win.Child_Y_Cursor[4][1], 50);
  EXPECT_EQ(Win.Child_Mark_LAry[4][1][0], 0);
  EXPECT_EQ(Win.Child_Mark_LAry[4][1][1], 0);
}

TEST_F(ChildTest, FixingTheOffsetPutsTheMeanOnTheCursorRow) {
  std::vector<double> v(2000);
  for (size_t i = 0; i < v.size(); i++) v[i] = 3.0 + std::sin((double)i / 30.0);
  Binary(5, 0, 4, v);
  Open(5, 0);
  Win.Child_Y_Cursor[5][0] = 60;
  Cnl.Act_DspChn[0] = 2;
  Click(5, 0, CHILD_CMD_FIX_OFFSET);
  double mean = 0.0, lo = 1e9, hi = -1e9;
  for (double x : v) {
    mean += x / v.size();
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  double s = -(double)Win.Child_Y_Data_Sz[5][0] / (hi - lo);
  EXPECT_EQ(Cnl.Act_DspChn[0], 0);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Ave[5][0][0], mean, 1e-12);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Ofs[5][0][0], -s * mean + 60.0, 1e-9);
  EXPECT_NEAR(s * mean + Cnl.C_Dsp_Y_Ofs[5][0][0], 60.0, 1e-9);
  EXPECT_EQ(Status(5, 0, 0), L"CHN=[0] TIME TRANS");
  EXPECT_EQ(Status(5, 0, 3), Format(L"CHN=[0] MIN=[%.1le] MAX=[%.1le] AVE=[%.1le] FIX OFS=[%.1le] TIME TRANS", lo, hi,
                                    mean, Cnl.C_Dsp_Y_Ofs[5][0][0]));
  // The trace now crosses the cursor row where it passes its mean.
  // Flat data: the offset is the cursor row.
  Binary(5, 0, 4, std::vector<double>(2000, 1.5));
  Click(5, 0, CHILD_CMD_FIX_OFFSET);
  EXPECT_EQ(Cnl.C_Dsp_Y_Ofs[5][0][0], 60.0);
  // Ringdown sequence results: taken over the fourth curve.
  Binary(5, 0, 3, v);
  Lsf.RdfSeqFit_Stat = 1;
  Click(5, 0, CHILD_CMD_FIX_OFFSET);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Ofs[5][0][0], -s * mean + 60.0, 1e-9);
  EXPECT_EQ(Status(5, 0, 0), L"CHN=[0] LSF FIT");
  EXPECT_NE(Status(5, 0, 3).find(L" TIME LSFALL"), std::wstring::npos);
  // Curve toggle of a TIME window: always curve 0, with its report.
  Cnl.Act_DspChn[0] = 1;
  Click(5, 0, CHILD_CMD_TOGGLE);
  EXPECT_EQ(Cnl.Act_DspChn[0], 0);
  EXPECT_EQ(Status(5, 0, 0), L"CHN=[0]");
  EXPECT_EQ(Status(5, 0, 3), Format(L"CHN=[0] MIN=[%.1le] MAX=[%.1le] AVE=[%.1le] FIX OFS=[%.1le]", lo, hi, mean,
                                    Cnl.C_Dsp_Y_Ofs[5][0][0]));
}

TEST_F(ChildTest, TimeReadoutsOfEachSource) {
  Binary(2, 0, 4, Ramp(10000, 0.1));  // 0 .. 999.9
  Cnl.C_Dsp_Horz_Intv[2][0] = 1e-6;  // one microsecond per point
  Open(2, 0);
  Win.Child_X_Data_Init[2][0] = 100;
  Win.Child_X_Data_Ave[2][0] = 2;
  const double ysz = Win.Child_Y_Data_Sz[2][0], lo = 0.0, hi = 999.9;
  const double s = -ysz / (hi - lo), b = s * (-lo) + ysz;
  for (int y : {(int)ysz, (int)(ysz / 2), 3}) {
    MouseMove(2, 0, 50, y);
    double Y = (y - b) / s;
    EXPECT_EQ(Status(2, 0, 0), Format(L"[2] X(us) %-10.5le ", 200.0) + YText(Y) + L" Pt 200") << y;
  }
  // The fixed notation holds from 1 to 1,000,000 itself.
  Binary(2, 0, 4, Ramp(10000, 200.0));  // 0 .. 1,999,800
  MouseMove(2, 0, 50, 5);
  double Y = (5 - ysz) / (-ysz / 1999800.0);
  EXPECT_GT(Y, 1000000.0);
  EXPECT_NE(Status(2, 0, 0).find(Format(L" Y %-10.6lg", Y)), std::wstring::npos) << Status(2, 0, 0);
  // Flat data.
  Binary(2, 0, 4, std::vector<double>(10000, 2.0));
  MouseMove(2, 0, 50, 20);
  EXPECT_EQ(Status(2, 0, 0), L"INVALID X | Y TIME");
  // Marker-spacing plot: pixel column and percent.
  Cnl.C_Child_BinDsp_Stat[2][0] = 0;
  Cnl.C_Child_AsciiDsp_Stat[2][0] = 1;
  Cnl.C_Child_Data_Type[2][0] = 2;
  Aom.PF_RejLvl = 4.0;
  MouseMove(2, 0, 77, 30);
  double pct = (30 - Win.Child_Y_Scr_Bot[2][0] / 2) / (-ysz / 4.0);
  EXPECT_EQ(Status(2, 0, 0), Format(L"X %-15ld: ", 77L) + YText(pct));
  Aom.PF_RejLvl = 0.0;
  MouseMove(2, 0, 77, 30);
  EXPECT_EQ(Status(2, 0, 0), L"INVALID X | Y TIME");
  // Cavity modes: frequency of the column.
  Cnl.C_Child_AsciiDsp_Stat[2][0] = 0;
  Rdf.Cavity_Sim_Stat = 1;
  Rdf.Cavity_FSR = 300.0;
  Rdf.Cavity_FSR_Pts = 100;
  MouseMove(2, 0, 150, 30);
  EXPECT_EQ(Status(2, 0, 0), Format(L"X %-15.6le: Y %-10.4lf", 450.0, 0.0));
  // GA display: its own abscissa and scalar, replacing the others' text.
  Ga[0].Dsp_Score_Stat = 1;
  Ga[0].Dsp_X_Init = 10.0;
  Ga[0].Dsp_X_Stp = 0.5;
  Ga[0].Dsp_Y_Mult = 2.0;
  Cnl.C_Dsp_Y_Min[2][0][0] = -1.0;
  Cnl.C_Dsp_Y_Max[2][0][0] = 3.0;
  MouseMove(2, 0, 40, 30);
  double g = -ysz / 4.0 * 2.0;
  EXPECT_EQ(Status(2, 0, 0), Format(L"X %-15.8lf: Y %-10.8lf", 30.0, (30 - (g * 1.0 + Win.Child_Y_Scr_Bot[2][0])) / g));
  // No source: the part is cleared.
  Ga[0].Dsp_Score_Stat = 0;
  Rdf.Cavity_Sim_Stat = 0;
  MouseMove(2, 0, 40, 30);
  EXPECT_EQ(Status(2, 0, 0), L"");
}

TEST_F(ChildTest, FreqReadoutOfATransformedChannel) {
  const ULONG n = 8192;
  std::vector<float> mag(n, 0.5f);
  Exp.Trans_Freq_Stat[3] = 1;
  Exp.Trans_Freq_USz[3] = n;
  Exp.Trans_Freq_FAry[0][3] = mag.data();
  Cnl.C_Tot_UPts[3][1] = n;
  Cnl.C_Dsp_Horz_Intv[3][0] = 5e-7;  // 0.5 microsecond per time point
  Cnl.C_Dsp_Y_Min[3][1][0] = 0.0;
  Cnl.C_Dsp_Y_Max[3][1][0] = 1.0;
  Open(3, 1);
  Win.Child_X_Data_Init[3][1] = 124;
  MouseMove(3, 1, 900, 40);  // point 1,024
  std::wstring text = Status(3, 1, 0);
  EXPECT_EQ(text.substr(0, 23), L"[3] X(MHz) 1.25000e-01 ") << text;
  double ysz = Win.Child_Y_Data_Sz[3][1], s = -ysz;
  EXPECT_EQ(text, Format(L"[3] X(MHz) %-10.5le ", 0.125) + YText((40 - ysz) / s) + L" Pt 1024");
  Cnl.C_Dsp_Horz_Intv[3][0] = 0.0;
  MouseMove(3, 1, 900, 40);
  EXPECT_EQ(Status(3, 1, 0).substr(0, 18), L"[3] INVALID X FREQ");
  Cnl.C_Dsp_Y_Max[3][1][0] = 0.0;
  MouseMove(3, 1, 900, 40);
  EXPECT_EQ(Status(3, 1, 0), L"INVALID X | Y FREQ");
  // Without a transform: the FREQ window's own step.
  Exp.Trans_Freq_Stat[3] = 0;
  Cnl.C_Dsp_Y_Max[3][1][0] = 1.0;
  Cnl.C_Dsp_Horz_Intv[3][1] = 0.01;
  MouseMove(3, 1, 100, 40);
  EXPECT_EQ(Status(3, 1, 0).substr(0, 23), Format(L"[3] X(MHz) %-10.5le ", 2.24)) << Status(3, 1, 0);
  Exp.Trans_Freq_FAry[0][3] = nullptr;
}

TEST_F(ChildTest, FreqCommandsOfTransformAndVoigtSources) {
  const ULONG n = 3000;
  std::vector<float> k0(n), k1(n), k2(n);
  for (ULONG i = 0; i < n; i++) {
    k0[i] = (float)(1.0 + std::sin(i / 40.0));
    k1[i] = (float)std::cos(i / 40.0);
    k2[i] = (float)(2.0 * std::sin(i / 40.0));
  }
  float *arrays[3] = {k0.data(), k1.data(), k2.data()};
  for (int k = 0; k < 3; k++) Exp.Trans_Freq_FAry[k][6] = arrays[k];
  Exp.Trans_Freq_Stat[6] = 1;
  Exp.Trans_FFTMChn_Stat[6] = 1;
  Exp.Trans_Freq_USz[6] = n;
  Cnl.C_Tot_UPts[6][1] = n;
  Open(6, 1);
  // The toggle steps 0, 1, 2, 0 with several transform channels.
  for (int want : {1, 2, 0, 1, 2}) {
    Click(6, 1, CHILD_CMD_TOGGLE);
    EXPECT_EQ(Cnl.Act_DspChn[1], want);
    EXPECT_EQ(Status(6, 1, 0), Format(L"CHN=[%d]", want));
  }
  // Fixing the offset of curve 2 over transform array 2.
  Win.Child_Y_Cursor[6][1] = 70;
  Click(6, 1, CHILD_CMD_FIX_OFFSET);
  double lo = 1e9, hi = -1e9, mean = 0.0;
  for (float x : k2) {
    lo = std::min(lo, (double)x);
    hi = std::max(hi, (double)x);
    mean += x / (double)n;
  }
  EXPECT_NEAR(Cnl.C_Dsp_Y_Min[6][1][2], lo, 1e-6);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Max[6][1][2], hi, 1e-6);
  double s = -(double)Win.Child_Y_Data_Sz[6][1] / (hi - lo);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Ofs[6][1][2], -s * mean + 70.0, 1e-6);
  EXPECT_NE(Status(6, 1, 3).find(L"CHN=[2] MIN="), std::wstring::npos);
  EXPECT_NE(Status(6, 1, 3).find(L" FREQ TRANS"), std::wstring::npos);
  Click(6, 1, CHILD_CMD_SCALE_UP);
  EXPECT_EQ(Status(6, 1, 0), L"CHN=[2] SCALAR=[2.000]");
  // The status refresh names the curve it found and resets it.
  Command(6, 1, CHILD_CMD_STATUS);
  EXPECT_EQ(Status(6, 1, 0), L"CHN=[2] FREQ PHASE");
  EXPECT_EQ(Cnl.Act_DspChn[1], 0);
  // Without several transform channels the toggle stays at 0.
  Exp.Trans_FFTMChn_Stat[6] = 0;
  Click(6, 1, CHILD_CMD_TOGGLE);
  EXPECT_EQ(Cnl.Act_DspChn[1], 0);
  Command(6, 1, CHILD_CMD_STATUS);
  EXPECT_EQ(Status(6, 1, 0), L"CHN=[0] FREQ TRSFRQ");
  // Marks of a FREQ window are its own, at the cursor.
  Win.Child_X_Cursor[6][1] = 250;
  Click(6, 1, CHILD_CMD_MARK_LOW);
  EXPECT_EQ(Win.Child_Mark_LAry[6][1][0], Win.Child_X_Data_Init[6][1] + 250);
  EXPECT_EQ(Win.Child_FFTMark_LAry[6][0], 0);
  for (int k = 0; k < 3; k++) Exp.Trans_Freq_FAry[k][6] = nullptr;
  // A Voigt sequence: status refresh and offset over the fourth curve.
  Exp.Trans_Freq_Stat[6] = 0;
  std::vector<double> spec = Ramp(1500, 0.01);
  Binary(6, 1, 5, spec);
  Lsf.VoigtSeqFit_Stat = 1;
  Lsf.Sim_Set = 1;
  Command(6, 1, CHILD_CMD_STATUS);
  EXPECT_EQ(Status(6, 1, 0), L"CHN=[0] FREQ VOIGT");
  Click(6, 1, CHILD_CMD_FIX_OFFSET);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Ave[6][1][0], 0.01 * 1499 / 2.0, 1e-9);
  EXPECT_NE(Status(6, 1, 3).find(L" FREQ LSFALL"), std::wstring::npos);
  Lsf.VoigtSeqFit_Stat = 0;
  Command(6, 1, CHILD_CMD_STATUS);
  EXPECT_EQ(Status(6, 1, 0), L"CHN=[0] FREQ FFT & ELSE");
}

TEST_F(ChildTest, DataWindowToggleOffsetAndReadout) {
  const ULONG n = 2000;
  std::vector<float> mag(n, 1.0f), ph(n), best(n, 0.0f), corr(n), work(n);
  for (ULONG i = 0; i < n; i++) {
    ph[i] = (float)(90.0 * std::sin(i / 100.0));
    corr[i] = (float)(0.3 * i);
  }
  Exp.Trans_Freq_FAry[0][8] = mag.data();
  Exp.Trans_Freq_FAry[3][8] = ph.data();
  Exp.Trans_Freq_Stat[8] = 1;
  Exp.Trans_FFTMChn_Stat[8] = 1;
  Exp.Trans_Freq_USz[8] = n;
  Cnl.C_Tot_UPts[8][2] = n;
  Open(8, 2);
  Command(8, 2, CHILD_CMD_STATUS);
  EXPECT_EQ(Status(8, 2, 0), L"CHN=[0] DATA TRANS");
  // No phase data: 0 -> 3, and 3 stays.
  Click(8, 2, CHILD_CMD_TOGGLE);
  EXPECT_EQ(Cnl.Act_DspChn[2], 3);
  EXPECT_EQ(Status(8, 2, 1), L"ACT CHN=[3]");
  Click(8, 2, CHILD_CMD_TOGGLE);
  EXPECT_EQ(Cnl.Act_DspChn[2], 3);
  // Curve 3's offset over transform array 3.
  Win.Child_Y_Cursor[8][2] = 40;
  Click(8, 2, CHILD_CMD_FIX_OFFSET);
  EXPECT_NEAR(Cnl.C_Dsp_Y_Max[8][2][3], 90.0, 1e-3);
  EXPECT_EQ(Status(8, 2, 0), L"CHN=[3] DATA TRANS");
  EXPECT_EQ(Status(8, 2, 2), Format(L"CHN=[%ld] FIX OFS=[%.1le] DATA TRANS", 3L, Cnl.C_Dsp_Y_Ofs[8][2][3]));
  // A phase result wrapped over 2 cycles: curve 0 spans -720 to +720.
  Exp.Trans_Freq_FAry[4][8] = best.data();
  Exp.Trans_Freq_FAry[5][8] = corr.data();
  Exp.Trans_Freq_FAry[6][8] = work.data();
  Exp.Trans_PhaseRes_Stat[8] = 1;
  Exp.Trans_SimPhase_ULines[8] = 4;
  Exp.Trans_PhaseWrap_Cycs[8] = 2.0;
  Click(8, 2, CHILD_CMD_TOGGLE);
  EXPECT_EQ(Cnl.Act_DspChn[2], 0);
  Paint(8, 2);  // the paint fills the work array with the wrapped residual
  Click(8, 2, CHILD_CMD_FIX_OFFSET);
  EXPECT_EQ(Cnl.C_Dsp_Y_Min[8][2][0], -720.0);
  EXPECT_EQ(Cnl.C_Dsp_Y_Max[8][2][0], 720.0);
  double mean = 0.0;
  for (float x : work) mean += x / (double)n;
  double s = -(double)Win.Child_Y_Data_Sz[8][2] / 1440.0;
  EXPECT_NEAR(Cnl.C_Dsp_Y_Ofs[8][2][0], -s * mean + 40.0, 1e-6);
  // Readout: the DATA window's step.
  Cnl.C_Dsp_Horz_Intv[8][2] = 0.5;
  MouseMove(8, 2, 10, 40);
  EXPECT_EQ(Status(8, 2, 0).substr(0, 17), Format(L"X[8] %-10.5le ", (Win.Child_X_Data_Init[8][2] + 10) * 0.5));
  // Not a transformed channel: always curve 0.
  Exp.Trans_Freq_Stat[8] = 0;
  Cnl.Act_DspChn[2] = 3;
  Click(8, 2, CHILD_CMD_TOGGLE);
  EXPECT_EQ(Cnl.Act_DspChn[2], 0);
  EXPECT_EQ(Status(8, 2, 1), L"ACT CHN=[0]");
  Click(8, 2, CHILD_CMD_FIX_OFFSET);
  EXPECT_EQ(Status(8, 2, 0), L"CHN=[0] DATA ELSE");
  Cnl.C_Dsp_Y_Max[8][2][0] = Cnl.C_Dsp_Y_Min[8][2][0];
  MouseMove(8, 2, 10, 40);
  EXPECT_EQ(Status(8, 2, 0), L"INVALID X | Y DATA");
  for (int k = 0; k < 7; k++) Exp.Trans_Freq_FAry[k][8] = nullptr;
}

TEST_F(ChildTest, ClosingHandsResultsBack) {
  // TIME window of a ringdown sequence: marks to the main plot, the ringdown
  // and calibration dialogs refreshed, the binary display off.
  HWND rdf = Recorder(), cal = Recorder();
  Lsf.Sim_Set = 2;
  Lsf.RdfDialog_Stat[2] = 1;
  Lsf.RdfDialog_Hwnd[2] = rdf;
  Cnl.Dialog_Hwnd = cal;
  Binary(3, 0, 3, Ramp(500, 1.0));
  Lsf.RdfSeqFit_Stat = 1;
  HWND h = Open(3, 0);
  Win.Mark_LAry[0][0] = 11;
  Win.Mark_LAry[0][1] = 22;
  Win.Child_Mark_LAry[3][0][0] = 300;
  Win.Child_Mark_LAry[3][0][1] = 400;
  InitDialogCount() = 0;
  SendMessage(h, WM_CLOSE, 0, 0);
  TestPump();
  EXPECT_FALSE(Win.Child_Stat[3][0]);
  EXPECT_EQ(Win.Mark_LAry[0][0], 300);
  EXPECT_EQ(Win.Mark_LAry[0][1], 400);
  EXPECT_EQ(Win.Mark_Save[0], 11);
  EXPECT_EQ(Win.Mark_Save[1], 22);
  EXPECT_EQ(Lsf.RdfSeqFit_Stat, 0);
  EXPECT_EQ(Cnl.C_Child_BinDsp_Stat[3][0], 0);
  EXPECT_EQ(InitDialogCount(), 2);
  // An ASCII display goes off and refreshes the calibration dialog.
  Cnl.C_Child_AsciiDsp_Stat[3][0] = 1;
  Cnl.C_Child_Data_Type[3][0] = 2;
  h = Open(3, 0);
  InitDialogCount() = 0;
  Win.Child_Stat[3][0] = ChildWindowOpenClose(FALSE, 3, 0);
  EXPECT_EQ(Cnl.C_Child_AsciiDsp_Stat[3][0], 0);
  EXPECT_GE(InitDialogCount(), 1);
  // The GA display goes off and refreshes the GA dialog.
  Ga[0].Dsp_Score_Stat = 1;
  Ga[0].Dialog_Hwnd = Recorder();
  h = Open(3, 0);
  InitDialogCount() = 0;
  Win.Child_Stat[3][0] = ChildWindowOpenClose(FALSE, 3, 0);
  EXPECT_EQ(Ga[0].Dsp_Score_Stat, 0);
  EXPECT_EQ(Ga[0].Dsp_Pop_Stat, 0);
  EXPECT_EQ(InitDialogCount(), 1);
  // A FREQ window of a Voigt sequence: marks handed back, flags kept.
  HWND voigt = Recorder();
  Lsf.VoigtDialog_Stat[2] = 1;
  Lsf.VoigtDialog_Hwnd[2] = voigt;
  Binary(3, 1, 5, Ramp(500, 1.0));
  Lsf.VoigtSeqFit_Stat = 1;
  Open(3, 1);
  Win.Child_Mark_LAry[3][1][0] = 120;
  Win.Child_Mark_LAry[3][1][1] = 180;
  InitDialogCount() = 0;
  Win.Child_Stat[3][1] = ChildWindowOpenClose(FALSE, 3, 1);
  EXPECT_EQ(Win.Mark_LAry[0][0], 120);
  EXPECT_EQ(Win.Mark_LAry[0][1], 180);
  EXPECT_EQ(Win.Mark_Save[0], 300);
  EXPECT_EQ(Lsf.VoigtSeqFit_Stat, 0);
  EXPECT_EQ(Cnl.C_Child_BinDsp_Stat[3][1], 1);
  EXPECT_EQ(InitDialogCount(), 1);
  // A DATA window changes nothing but its open flag.
  Binary(3, 2, 4, Ramp(500, 1.0));
  Open(3, 2);
  Win.Child_Mark_LAry[3][2][0] = 7;
  Win.Child_Stat[3][2] = ChildWindowOpenClose(FALSE, 3, 2);
  EXPECT_FALSE(Win.Child_Stat[3][2]);
  EXPECT_EQ(Cnl.C_Child_BinDsp_Stat[3][2], 1);
  EXPECT_EQ(Win.Mark_LAry[0][0], 120);
}

}  // namespace
