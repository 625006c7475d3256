// The special displays of the child windows: the transform spectra of a
// channel (one or three traces with the active one's zero line), its phases
// (measured phase, phase residual against the simulated phase lines, phase
// correction), the cavity modes, the GA population as histogram and as
// values, the GA score history, and the sine baseline in its plain, damped,
// beat and chirp forms.
#include "child_fixture.h"

namespace {

int Trunc(double r) { return (int)r; }

class ChildSpecialTest : public ChildTest {
 protected:
  // Channel 5's transform of n points with its three spectra.
  void Transform(ULONG n) {
    for (int k = 0; k < 7; k++) f_[k].assign(n, 0.0f);
    for (ULONG i = 0; i < n; i++) {
      f_[0][i] = (float)(2.0 + std::sin(i / 60.0));
      f_[1][i] = (float)std::cos(i / 45.0);
      f_[2][i] = (float)(0.5 * std::sin(i / 25.0));
      f_[3][i] = (float)(120.0 * std::sin(i / 80.0));
    }
    for (int k = 0; k < 7; k++) Exp.Trans_Freq_FAry[k][5] = f_[k].data();
    Exp.Trans_Freq_Stat[5] = 1;
    Exp.Trans_Freq_USz[5] = n;
    Cnl.C_Tot_UPts[5][1] = Cnl.C_Tot_UPts[5][2] = n;
    Dsp.Color_No[5] = 5;  // orange
  }
  void TearDown() override {
    for (int k = 0; k < 7; k++) Exp.Trans_Freq_FAry[k][5] = nullptr;
    Exp.Trans_Phase_DAry[5] = nullptr;
    Ga[0].Pop_DPt = nullptr;
    Gene_Idx[0] = GA_GENE_EOL;
    Gene_Idx[1] = 0;
    ChildTest::TearDown();
  }
  std::vector<float> f_[7];
};

TEST_F(ChildSpecialTest, TransformSpectraOneOrThreeTracesWithTheActiveZeroLine) {
  Transform(4000);
  Open(5, 1);
  const double ysz = Win.Child_Y_Data_Sz[5][1];
  const double ranges[3][2] = {{-1.0, 3.0}, {-1.0, 1.0}, {-0.5, 0.5}};
  for (int k = 0; k < 3; k++) {
    Cnl.C_Dsp_Y_Min[5][1][k] = ranges[k][0];
    Cnl.C_Dsp_Y_Max[5][1][k] = ranges[k][1];
    // At the scalar 0.9 each range spans rows 0.95 to 0.05 of the height.
    Cnl.C_Dsp_Y_Ofs[5][1][k] = 0.95 * ysz + 0.9 * ysz * ranges[k][0] / (ranges[k][1] - ranges[k][0]);
  }
  Cnl.C_Dsp_Y_Mult[5][1] = 0.9;
  Win.Child_X_Data_Init[5][1] = 200;
  Win.Child_X_Data_Ave[5][1] = 2;
  Paint(5, 1);
  const COLORREF colours[3] = {DspColor(5), DspColor(2), DspColor(1)};
  auto row = [&](int k, LONG col) {
    double my = -ysz / (ranges[k][1] - ranges[k][0]) * 0.9;
    return Trunc(my * f_[k][(size_t)(200 + 2 * col)] + Cnl.C_Dsp_Y_Ofs[5][1][k]);
  };
  for (LONG c : {10L, 333L, 700L}) EXPECT_EQ(Pixel(5, 1, c, row(0, c)), colours[0]) << c;
  // Magnitude alone: no real or imaginary trace.
  EXPECT_EQ(FirstRowOf(5, 1, 333, colours[1]), -1);
  // The active kind's zero line in pen 9.
  EXPECT_EQ(Pixel(5, 1, 5, Trunc(Cnl.C_Dsp_Y_Ofs[5][1][0])), DspColor(9));
  // Real and imaginary parts in pens 2 and 1 with several transform channels.
  Exp.Trans_FFTMChn_Stat[5] = 1;
  Cnl.Act_DspChn[1] = 2;
  Paint(5, 1);
  int checked = 0;
  for (int k = 1; k < 3; k++)
    for (LONG c : {40L, 400L, 850L}) {
      int r = row(k, c);
      if (r < 1 || r >= ysz) continue;
      EXPECT_EQ(Pixel(5, 1, c, r), colours[k]) << k << " " << c;
      checked++;
    }
  EXPECT_GE(checked, 4);
  EXPECT_EQ(Pixel(5, 1, 5, Trunc(Cnl.C_Dsp_Y_Ofs[5][1][2])), DspColor(9));
  SavePng(5, 1, "child_transform_spectra.png");
  // A spectrum that cannot be resampled ends the transform displays.
  Exp.Trans_Freq_FAry[0][5] = nullptr;
  Paint(5, 1);
  EXPECT_EQ(Exp.Trans_Freq_Stat[5], 0);
}

TEST_F(ChildSpecialTest, PhasesMeasuredResidualAndCorrection) {
  const ULONG n = 3000;
  Transform(n);
  Exp.Trans_FFTMChn_Stat[5] = 1;
  Open(5, 2);
  const double ysz = Win.Child_Y_Data_Sz[5][2];
  Cnl.C_Dsp_Y_Min[5][2][3] = -120.0;
  Cnl.C_Dsp_Y_Max[5][2][3] = 120.0;
  Cnl.C_Dsp_Y_Ofs[5][2][3] = ysz / 2.0;
  Cnl.C_Dsp_Y_Ofs[5][2][0] = ysz / 2.0;
  // Per-line best phases on two stretches, the correction elsewhere; both
  // inside the wrap band of 1 cycle (+-180 degrees).
  for (ULONG i = 0; i < n; i++) {
    f_[5][i] = (float)(100.0 * std::cos(i / 200.0));
    f_[4][i] = (i > 500 && i < 700) || (i > 1500 && i < 1600) ? 150.0f : 0.0f;
  }
  Exp.Trans_PhaseRes_Stat[5] = 1;
  Exp.Trans_SimPhase_ULines[5] = 2;
  Exp.Trans_PhaseWrap_Cycs[5] = 1.0;
  Paint(5, 2);
  const COLORREF orange = DspColor(5), grey = DspColor(9);
  double my3 = -ysz / 240.0, my0 = -ysz / 720.0;
  for (LONG c : {100L, 600L, 900L}) {
    EXPECT_EQ(Pixel(5, 2, c, Trunc(my3 * f_[3][(size_t)c] + ysz / 2.0)), orange) << c;
    double want = f_[4][(size_t)c] != 0.0f ? f_[4][(size_t)c] : f_[5][(size_t)c];
    EXPECT_EQ(f_[6][(size_t)c], (float)want) << c;
    // Drawn negated on the range -360 to +360.
    EXPECT_EQ(Pixel(5, 2, c, Trunc(my0 * -want + ysz / 2.0)), orange) << c;
  }
  EXPECT_EQ(Pixel(5, 2, 3, Trunc(ysz / 2.0)), grey);
  SavePng(5, 2, "child_transform_phase.png");
  // Without a phase result: the phase correction, negated, on curve 0's range.
  Exp.Trans_PhaseRes_Stat[5] = 0;
  std::vector<double> corr(n);
  for (ULONG i = 0; i < n; i++) corr[i] = 0.05 * i;
  Exp.Trans_Phase_DAry[5] = corr.data();
  Cnl.C_Dsp_Y_Min[5][2][0] = -200.0;
  Cnl.C_Dsp_Y_Max[5][2][0] = 0.0;
  Cnl.C_Dsp_Y_Ofs[5][2][0] = 0.0;
  Paint(5, 2);
  for (LONG c : {100L, 800L}) EXPECT_EQ(Pixel(5, 2, c, Trunc(-ysz / 200.0 * -corr[(size_t)c])), orange) << c;
}

TEST_F(ChildSpecialTest, CavityModesInTheSimulationPens) {
  Rdf.Cavity_Sim_Stat = 1;
  Open(9, 0);
  EXPECT_EQ(Pixel(9, 0, 300, 30), SimColor(0));
  EXPECT_EQ(Pixel(9, 0, 300, 60), Background());
  Rdf.Cavity_SideBand_Stat[0] = 1;
  Rdf.Cavity_SideBand_Stat[1] = 1;
  Paint(9, 0);
  EXPECT_EQ(Pixel(9, 0, 300, 60), SimColor(1));
  EXPECT_EQ(Pixel(9, 0, 300, 90), SimColor(2));
  SavePng(9, 0, "child_cavity.png");
  // Without the cavity unit nothing is drawn; only set 9 shows the modes.
  DisplayLink.CavityModeCalc = nullptr;
  for (int k = 0; k < CHILD_DRAW_PTS; k++) Win.CM_DrawAry1[k] = 0.0f;
  Paint(9, 0);
  EXPECT_EQ(Pixel(9, 0, 300, 30), Background());
  DisplayLink.CavityModeCalc = StandInCavityModeCalc;
  Open(8, 0);
  EXPECT_EQ(Pixel(8, 0, 300, 30), Background());
}

TEST_F(ChildSpecialTest, GaPopulationHistogramAndValues) {
  const LONG size = 300;
  std::vector<double> table((size_t)(size + 2) * 3, 0.0);
  double *gene = table.data() + (size + 2) * 1;  // gene 1
  for (LONG i = 0; i < size; i++) gene[i] = 4.0 + 3.0 * std::sin(i * 0.731) * std::cos(i * 0.117);
  gene[5] = 50.0;  // outside the range: the last bin
  gene[size] = 1.0;
  gene[size + 1] = 7.0;
  Ga[0].Pop_DPt = table.data();
  Ga[0].Pop_Size = size;
  Ga[0].Gene_Sel = 1;
  Gene_Idx[1] = 4;
  wcscpy(Ga[0].Gene_TList[4], L"B_GS");
  Ga[0].Dsp_Pop_Stat = 1;
  Ga[0].Dsp_PopDist_Stat = 1;
  Open(1, 0);
  const LONG B = Win.Child_X_Data_Sz[1][0];
  // Counts, mean and deviation recomputed here.
  std::vector<int> bins((size_t)B, 0);
  double step = 6.0 / B, mean = 0.0;
  for (LONG i = 0; i < size; i++) {
    double r = (gene[i] - 1.0) / step + 0.5;
    bins[(size_t)(r >= 0.0 && r < B ? (LONG)r : B - 1)]++;
    mean += gene[i] / size;
  }
  double ss = 0.0;
  for (LONG i = 0; i < size; i++) ss += (gene[i] - mean) * (gene[i] - mean);
  double rms = std::sqrt(ss / (size - 1));
  int hi = *std::max_element(bins.begin(), bins.end());
  EXPECT_EQ(Cnl.C_Dsp_Y_Min[1][0][0], 0.0);
  EXPECT_EQ(Cnl.C_Dsp_Y_Max[1][0][0], (double)hi);
  for (LONG k = 0; k < B; k++) ASSERT_EQ(Cnv.Tmp_PLM_FPt[0][k], (float)bins[(size_t)k]) << k;
  EXPECT_EQ(Status(1, 0, 2), Format(L"GENE=%ls AVE=%.5le RMS=%.5le", L"B_GS", mean, rms));
  EXPECT_EQ(Status(1, 0, 1), Format(L"Xmin=%.1le  Xmax=%.1le Ymin=%.0lf Ymax=%.0lf", 1.0, 7.0, 0.0, (double)hi));
  EXPECT_EQ(Ga[0].Dsp_X_Init, 1.0);
  EXPECT_NEAR(Ga[0].Dsp_X_Stp, step, 1e-15);
  // The best member's bin as a line in pen 3.
  LONG best = (LONG)((gene[0] - 1.0) / step + 0.5);
  EXPECT_EQ(Pixel(1, 0, best, 5), DspColor(3));
  // Counts drawn on the window's range, zero on the bottom row.
  double my = -(double)Win.Child_Y_Data_Sz[1][0] / hi, by = Win.Child_Y_Scr_Bot[1][0];
  LONG full = std::max_element(bins.begin(), bins.end()) - bins.begin();
  EXPECT_EQ(Pixel(1, 0, full, Trunc(my * hi + by)), Border());
  SavePng(1, 0, "child_ga_histogram.png");
  // Value mode: the members one per column on their own range.
  Ga[0].Dsp_PopDist_Stat = 0;
  Paint(1, 0);
  EXPECT_EQ(Cnl.C_Dsp_Y_Max[1][0][0], 50.0);
  EXPECT_EQ(Ga[0].Dsp_X_Stp, 1.0);
  EXPECT_EQ(Ga[0].Dsp_X_Max, (double)size);
  double lo = *std::min_element(gene, gene + size);
  my = -(double)Win.Child_Y_Data_Sz[1][0] / (50.0 - lo);
  by = my * (-lo) + Win.Child_Y_Scr_Bot[1][0];
  for (LONG k : {20L, 150L}) EXPECT_EQ(Pixel(1, 0, k, Trunc(my * gene[k] + by)), Border()) << k;
  SavePng(1, 0, "child_ga_values.png");
  // A gene whose range is empty collapses into bin 0.
  Ga[0].Dsp_PopDist_Stat = 1;
  gene[size + 1] = 1.0;
  Paint(1, 0);
  EXPECT_EQ(Status(1, 0, 0), Format(L"GENE=[B_GS] RANGE ZERO=[%.2le-%.2le]", 1.0, 1.0));
  EXPECT_EQ(Cnv.Tmp_PLM_FPt[0][0], (float)size);
  EXPECT_EQ(Ga[0].Dsp_X_Max, 2.0);
  // No table: nothing drawn, the reason in the status bar.
  Ga[0].Pop_DPt = nullptr;
  Paint(1, 0);
  EXPECT_EQ(Status(1, 0, 0), L"GA POP FILE READ ERROR\n\nPop_DPt IS A NULL POINTER");
}

TEST_F(ChildSpecialTest, GaScoreHistoryStopsAtTheCountedLines) {
  WriteText("scores.txt", "1 0.50 0.70 0.90\n2 0.40 not-a-score 0.80\n3 0.30 0.60 0.70\n4 0.20 0.55 0.65\n");
  wcscpy(Ga[0].ScorePrm_TFlnm, L"scores.txt");
  wcscpy(Ga[0].BaseOut_TFlnm, L"run");
  WriteText("run.upd", "");
  Ga[0].Dsp_Score_Stat = 1;
  Open(0, 0);
  EXPECT_EQ(Status(0, 0, 1), L"CURRENT GENERATION=4");
  EXPECT_EQ(Status(0, 0, 2), Format(L"Ymax=%lf Ymin=%lf", (double)0.9f, (double)0.2f));
  EXPECT_EQ(Status(0, 0, 3), L"EDIT FILE [run.upd] TO MODIFY GA RUN-TIME PRMS");
  // Three rows drawn (the line that does not scan gives none), generation
  // i at column i, on the range of all scores.
  double lo = 0.2f, hi = 0.9f, ysz = Win.Child_Y_Data_Sz[0][0];
  double my = -ysz / (hi - lo), by = my * (-lo) + Win.Child_Y_Scr_Bot[0][0];
  EXPECT_EQ(Pixel(0, 0, 1, Trunc(my * 0.3f + by)), Border());
  EXPECT_EQ(Pixel(0, 0, 1, Trunc(my * 0.6f + by)), Border());
  EXPECT_EQ(Pixel(0, 0, 5, Trunc(my * 0.5f + by)), Background());
  SavePng(0, 0, "child_ga_scores.png");
  // An empty file: the texts with generation 0.
  WriteText("scores.txt", "");
  Paint(0, 0);
  EXPECT_EQ(Status(0, 0, 1), L"CURRENT GENERATION=0");
}

// Value of the sine baseline at abscissa u as the test writes it.
double Sine(double u, double a, double p, double phi, double q, double d, double T, double o) {
  const double pi = 3.14159265358979323846;
  if (T != 0.0) return u > 0.0 && u <= T ? a * (std::sin(2 * pi * (u * p + u * u * (q - p) / (2 * T) + phi)) + o) : 0.0;
  if (q != 0.0) return a * std::sin(2 * pi * (u * p / 2 + phi)) * std::cos(pi * u * q);
  if (d != 0.0) return a * std::exp(-std::fabs(u * d)) * std::sin(2 * pi * (u * p + phi));
  return a * (std::sin(2 * pi * (u * p + phi)) + o);
}

TEST_F(ChildSpecialTest, SineBaselineFormsPerColumn) {
  Sim.Sine_ChildFFT_Stat = 1;
  Sim.Act_ChnNo = 2;
  Sim.Sine_TrackBar_Stat[2] = 1;
  Sim.Dsp_SineAmp[2][0] = 0.8;
  Sim.Dsp_SinePeriod_Beg[2][0] = 0.004;
  Sim.Dsp_SinePhase[2][0] = 0.1;
  Sim.Dsp_Intercept[2] = 100.0;
  Sim.Dsp_SineOfs_Stat[2] = 1;
  Dsp.Init_FrqAbs = 0.0;
  Dsp.Frq_Stp[3] = 0.5;
  Dsp.Pts_Pxl[3] = 1.0;
  Dsp.Mult[0] = 2.0;
  Dsp.OffSet[0] = 1.0;
  Win.X_View = 3;
  Win.X_Data_Init = 400;
  Win.X_Data_Sz = 900;
  Open(9, 0);
  const double ysz = Win.Child_Y_Data_Sz[9][0], bot = Win.Child_Y_Scr_Bot[9][0];
  const double my = -ysz * 2.0 / 10.0, by = bot + my * 1.0;
  struct Form {
    double q, d, T;
  };
  for (Form form : {Form{0, 0, 0}, Form{0, 0.003, 0}, Form{0.0015, 0, 0}, Form{0.01, 0, 200.0}}) {
    Sim.Dsp_SinePeriod_End[2] = form.q;
    Sim.Dsp_SineDamp[2] = form.d;
    Sim.Dsp_SineChirp_Time[2] = form.T;
    Paint(9, 0);
    int checked = 0;
    for (LONG k = 5; k < 890; k += 41) {
      double u = (400 + k) * 0.5 - 100.0;
      int row = Trunc(my * Sine(u, 0.8, 0.004, 0.1, form.q, form.d, form.T, 1.0) + by);
      if (row < 1 || row >= ysz) continue;
      EXPECT_EQ(Pixel(9, 0, k, row), Border()) << "q=" << form.q << " d=" << form.d << " T=" << form.T << " k=" << k;
      checked++;
    }
    EXPECT_GT(checked, 10);
    if (form.T != 0.0) SavePng(9, 0, "child_sine_chirp.png");
  }
  // Its dialog closed: a flat line at channel 0's zero row.
  Sim.Sine_TrackBar_Stat[2] = 0;
  Paint(9, 0);
  for (LONG k : {10L, 500L}) EXPECT_EQ(Pixel(9, 0, k, Trunc(by)), Border());
  // A chirp time with a zero intercept while the axis has an absolute start.
  Sim.Sine_TrackBar_Stat[2] = 1;
  Sim.Dsp_Intercept[2] = 0.0;
  Dsp.Init_FrqAbs = 5000.0;
  wcscpy(Sim.Dsp_TFlnm[2], L"SetC");
  Paint(9, 0);
  TCHAR text[400] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, 3, (LPARAM)text);
  EXPECT_STREQ(text, L"[C] SIM [SetC] - DEF SIM ITC FOR VALID TIME(X) RANGE - INIT FRQ=[5000.000000] INTP=[0.000000]");
}

}  // namespace
