// The working file: written and read back into the same records (also with
// CRLF line ends), older line-shape rows, refusal of corrupted files with
// nothing changed, the choice of reader by name, and the read finish.
#include "vexa/records/fg.h"
#include "vexa/records/mti.h"
#include "vexa/records/ga.h"
#include "vexa/records/quad.h"
#include "vexa/shell/working_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/readback_values.h"
#include "support/special_files.h"
#include "workset_fixture.h"

namespace {

// Distinctive values in every member the file carries.
void FillRecords(const wchar_t *units) {
  // The comment is set without a line end, yet ExpectRecordsFilled wants it back ending in "\n",
  // so the read keeps the comment line's end.
  wcscpy(Dsp.Comment_TStr, L"CH3OH survey, second pass");
  wcscpy(Dsp.Date_TStr, L"3-7-2011");
  wcscpy(Dsp.Time_TStr, L"9:05");
  // Each of the nine channels gets values derived from its index, so a value landing in the wrong
  // row shows up; for c = 2 the scale is 1.25 and the offset -0.25. Only channel 8 is marked
  // digital.
  for (int c = 0; c < 9; c++) {
    wcscpy(Dsp.TFlnm[c], L"Nothing");
    Dsp.Dig_Stat[c] = c == 8;
    Dsp.Dsp_Stat[c] = 0;
    Dsp.Mult[c] = 1.0 + c / 8.0;
    Dsp.OffSet[c] = -0.125 * c;
    // All four size rows of every channel start at zero, so the only sizes are the ones set for
    // channels 0 and 1 below.
    for (int v = 0; v < 4; v++) Dsp.Fl_Sz[v][c] = 0;
    Dsp.Color_No[c] = (short)(c + 1);
    // RGB is indexed c + 1, so colour rows 1 to 9 are filled and row 0 is left as it was.
    for (int i = 0; i < 3; i++) Dsp.RGB[c + 1][i] = (unsigned short)(16 * c + 5 * i);
  }
  // Channels 0 and 1 are the shown ones; the round trip writes ramp.bin with 50000 floats and
  // step.bin with 20000, the same counts put in Fl_Sz[3] here.
  wcscpy(Dsp.TFlnm[0], L"ramp.bin");
  wcscpy(Dsp.TFlnm[1], L"step.bin");
  Dsp.Dsp_Stat[0] = Dsp.Dsp_Stat[1] = 1;
  Dsp.Fl_Sz[3][0] = 50000;
  Dsp.Fl_Sz[0][0] = 3000;
  Dsp.Fl_Sz[1][0] = 30000;
  Dsp.Fl_Sz[3][1] = 20000;
  // The view types are set in column 8; ExpectRecordsFilled looks for them in column 9 after the
  // read.
  Win.View_Type[0][8] = 0;
  Win.View_Type[1][8] = 1;
  Win.View_Type[2][8] = 2;
  // Seventeen significant digits test the widest column; the read-back is compared with EXPECT_EQ,
  // so it must come back exactly.
  Dsp.Init_FrqAbs = 12345.678901234567;
  Dsp.Fsr = 29979.2458;
  Dsp.Pts_FSR = 3000;
  // The unit number is 0 for "MHz" and 1 for any other unit text; ExpectRecordsFilled uses the
  // same rule.
  Dsp.Abs_Units = wcscmp(units, L"MHz") == 0 ? 0 : 1;
  wcscpy(Dsp.Abs_Units_TStr, units);
  // Harmonic index 2 is expected back with the text "3RD".
  Dsp.Abs_Harmonic = 2;
  // Every simulation set gets values derived from s. Set 3's line shape is overwritten to 2
  // further down, which the check allows for.
  for (int s = 0; s < 9; s++) {
    wcscpy(Sim.Dsp_TFlnm[s], L"NoName");
    Sim.Dsp_Stat[s] = 0;
    Sim.Dsp_Scalar[s] = 2.0 + s;
    Sim.Dsp_OffSet[s] = -1.5 * s;
    Sim.Dsp_Slope[s] = 1e-3 * s;
    Sim.Dsp_Intercept[s] = 7.25 + s;
    Sim.LS_Gau_FWHM[s] = 0.5 + s;
    Sim.LS_Lor_FWHM[s] = 0.25 * s;
    Sim.LS_Func_Sel[s] = (short)(s % 3);
    Sim.LS_NumLWs_Stat[s] = s % 2;
    Sim.LS_FrqLWs[s] = 1.5f * s;
    Sim.LS_NumLWs[s] = (short)(10 + s);
    Sim.Dsp_Assoc_Chn[s] = (short)(s % 10);
    Sim.Color_No[s] = (short)(s + 1);
    for (int i = 0; i < 3; i++) Sim.RGB[s + 1][i] = (unsigned short)(255 - 20 * s - i);
    Sim.Sine_TrackBar_Stat[s] = 0;
    Sim.HT_Global_Stat[s] = 0;
  }
  // Only set 2 carries a sine wave and only set 3 carries the HITRAN values, so each of these
  // blocks has exactly one row to write.
  Sim.Sine_TrackBar_Stat[2] = 1;
  Sim.Dsp_SineAmp[2][0] = 0.75;
  Sim.Dsp_SinePeriod_Beg[2][0] = 120.5;
  Sim.Dsp_SinePhase[2][0] = 0.3;
  Sim.Dsp_SineDamp[2] = 1e-4;
  Sim.HT_Global_Stat[3] = 1;
  Sim.LS_Func_Sel[3] = 2;
  Sim.HT_MolMass[3] = 32.026215;
  Sim.HT_Self_Pres[3] = 1.5e-3;
  Sim.HT_Air_Pres[3] = 0.25;
  Sim.HT_Air_Temp[3] = 296.0;
  Sim.HT_PathLength[3] = 12.5;
  Sim.HT_SelfScalar[3] = 1.0;
  Sim.HT_HiFrqCut[3] = 29979.2458;
  Sim.HT_Trans_Stat[3] = 1;
  Sim.HT_Torr_Stat[3] = 0;
  // The input file names of three back-end programs, expected back unchanged.
  wcscpy(Qor.Input_TFlnm, L"QOR.in");
  wcscpy(Quad.Input_TFlnm, L"quad_mod.in");
  wcscpy(Ga[0].Input_TFlnm, L"Mutra.gai");
}

// Other values everywhere, so that a read must bring each one back.
void ScrambleRecords() {
  // Only a subset of members is changed, each to a value FillRecords never uses, such as 99 or
  // "x", so a member that was not read back fails its check.
  wcscpy(Dsp.Comment_TStr, L"x");
  wcscpy(Dsp.Date_TStr, L"x");
  for (int c = 0; c < 9; c++) {
    wcscpy(Dsp.TFlnm[c], L"x");
    Dsp.Mult[c] = Dsp.OffSet[c] = 99;
    // Every channel is marked shown, so the read has to clear channels 2 to 8 again.
    Dsp.Dsp_Stat[c] = 1;
    Dsp.Color_No[c] = 0;
    Dsp.RGB[c + 1][0] = 0;
  }
  Dsp.Init_FrqAbs = Dsp.Fsr = 0;
  Dsp.Pts_FSR = 7;
  // Unit number 2 matches neither value FillRecords can give.
  Dsp.Abs_Units = 2;
  for (int s = 0; s < 9; s++) {
    Sim.Dsp_Scalar[s] = Sim.Dsp_Slope[s] = Sim.LS_Gau_FWHM[s] = 0;
    Sim.LS_NumLWs[s] = Sim.Dsp_Assoc_Chn[s] = 0;
    Sim.LS_FrqLWs[s] = 0;
  }
  Sim.Dsp_SinePeriod_Beg[2][0] = 0;
  Sim.HT_HiFrqCut[3] = 0;
  Sim.HT_MolMass[3] = 0;
  wcscpy(Qor.Input_TFlnm, L"x");
  wcscpy(Ga[0].Input_TFlnm, L"x");
}

// Checks, after a read, the values FillRecords set. Some come back changed by the read: the
// comment gains a line end and the view types move to column 9.
void ExpectRecordsFilled(const wchar_t *units) {
  EXPECT_STREQ(Dsp.Comment_TStr, L"CH3OH survey, second pass\n");
  EXPECT_STREQ(Dsp.Date_TStr, L"3-7-2011");
  EXPECT_STREQ(Dsp.Time_TStr, L"9:05");
  for (int c = 0; c < 9; c++) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Dsp.Dig_Stat[c], c == 8);
    EXPECT_EQ(Dsp.Dsp_Stat[c], c < 2);
    EXPECT_DOUBLE_EQ(Dsp.Mult[c], 1.0 + c / 8.0);
    EXPECT_DOUBLE_EQ(Dsp.OffSet[c], -0.125 * c);
    EXPECT_EQ(Dsp.Color_No[c], c + 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Dsp.RGB[c + 1][i], 16 * c + 5 * i);
  }
  EXPECT_STREQ(Dsp.TFlnm[1], L"step.bin");
  EXPECT_STREQ(Dsp.TFlnm[5], L"Nothing");
  EXPECT_EQ(Dsp.Fl_Sz[3][0], 50000u);
  EXPECT_EQ(Dsp.Fl_Sz[0][0], 3000u);
  EXPECT_EQ(Dsp.Fl_Sz[1][0], 30000u);
  EXPECT_EQ(Win.View_Type[0][9], 0);  // the last row's words
  EXPECT_EQ(Win.View_Type[1][9], 1);
  EXPECT_EQ(Win.View_Type[2][9], 2);
  EXPECT_EQ(Dsp.Init_FrqAbs, 12345.678901234567);
  EXPECT_EQ(Dsp.Fsr, 29979.2458);
  EXPECT_EQ(Dsp.Pts_FSR, 3000);
  EXPECT_STREQ(Dsp.Abs_Units_TStr, units);
  EXPECT_EQ(Dsp.Abs_Units, wcscmp(units, L"MHz") == 0 ? 0 : 1);
  // The display unit is expected to follow the axis unit that was read.
  EXPECT_EQ(Dsp.Dsp_Units, Dsp.Abs_Units);
  EXPECT_STREQ(Dsp.Abs_Harmonic_TStr, L"3RD");
  for (int s = 0; s < 9; s++) {
    SCOPED_TRACE(s);
    EXPECT_STREQ(Sim.Dsp_TFlnm[s], L"NoName");
    EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[s], 2.0 + s);
    EXPECT_DOUBLE_EQ(Sim.Dsp_OffSet[s], -1.5 * s);
    EXPECT_NEAR(Sim.Dsp_Slope[s], 1e-3 * s, 1e-15);
    EXPECT_DOUBLE_EQ(Sim.Dsp_Intercept[s], 7.25 + s);
    EXPECT_DOUBLE_EQ(Sim.LS_Gau_FWHM[s], 0.5 + s);
    EXPECT_DOUBLE_EQ(Sim.LS_Lor_FWHM[s], 0.25 * s);
    // Set 3 was given line shape 2; every other set keeps s % 3.
    EXPECT_EQ(Sim.LS_Func_Sel[s], s == 3 ? 2 : s % 3);
    EXPECT_EQ(Sim.LS_NumLWs_Stat[s], s % 2);
    EXPECT_FLOAT_EQ(Sim.LS_FrqLWs[s], 1.5f * s);
    EXPECT_EQ(Sim.LS_NumLWs[s], 10 + s);
    EXPECT_EQ(Sim.Dsp_Assoc_Chn[s], s % 10);
    EXPECT_EQ(Sim.Color_No[s], s + 1);
    EXPECT_EQ(Sim.RGB[s + 1][2], 255 - 20 * s - 2);
  }
  EXPECT_EQ(Sim.Sine_TrackBar_Stat[2], 1);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SinePeriod_Beg[2][0], 120.5);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SineDamp[2], 1e-4);
  EXPECT_DOUBLE_EQ(Sim.HT_MolMass[3], 32.026215);
  EXPECT_DOUBLE_EQ(Sim.HT_PathLength[3], 12.5);
  EXPECT_EQ(Sim.HT_Trans_Stat[3], 1);
  // The cut travels in cm-1 with three digits; it comes back in the axis unit.
  EXPECT_NEAR(Sim.HT_HiFrqCut[3], 29979.2458, 29979.2458 * 1e-2);
  EXPECT_STREQ(Qor.Input_TFlnm, L"QOR.in");
  EXPECT_STREQ(Quad.Input_TFlnm, L"quad_mod.in");
  EXPECT_STREQ(Ga[0].Input_TFlnm, L"Mutra.gai");
}

// Puts '\r' before each '\n', so "a\nb" becomes "a\r\nb"; any '\r' already there is left in place.
std::string ToCrlf(const std::string &s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// name labels the test, units goes to FillRecords and ExpectRecordsFilled, and change rewrites the
// written text before it is read again.
struct Transport {
  const char *name;
  const wchar_t *units;
  std::function<std::string(const std::string &)> change;
};

class WorkFileRoundTrip : public WorksetTest, public ::testing::WithParamInterface<Transport> {};

// Write, optionally rewrite the text, scramble, read and compare. A read that succeeds must raise
// no message box.
TEST_P(WorkFileRoundTrip, ReadsBackIntoTheSameRecords) {
  const Transport &t = GetParam();
  WriteFloats("ramp.bin", 50000);
  WriteFloats("step.bin", 20000);
  FillRecords(t.units);
  wcscpy(Dsp.Dir_WkFlnm, L"work.VXW");
  // ASSERT stops here, because without a written file every later check would fail for the wrong
  // reason.
  ASSERT_TRUE(WorkFileWrite());
  std::string text = ReadText("work.VXW");
  WriteText("work.VXW", t.change(text));
  ScrambleRecords();
  EXPECT_TRUE(WorkFileRead());
  ExpectRecordsFilled(t.units);
  EXPECT_TRUE(StatusSeen(L"3:WORK FILE VERSION [v6.02.00]"));
  // The streamed text indexes Boxes()[0], but GoogleTest builds it only when the check fails,
  // which is exactly when the list is not empty.
  EXPECT_TRUE(boxes_->Boxes().empty()) << PlatformToUtf8(boxes_->Boxes()[0].text);
}

// The same records are written as they are, with CRLF line ends, and with an MHz axis.
INSTANTIATE_TEST_SUITE_P(Forms, WorkFileRoundTrip,
                         ::testing::Values(Transport{"as_written", L"CM-1", [](const std::string &s) { return s; }},
                                           Transport{"crlf", L"CM-1", ToCrlf},
                                           Transport{"mhz_axis", L"MHz", [](const std::string &s) { return s; }}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every column of the file with values of every size: each gives back what
// its printf form holds (printf is the oracle); a column that spans decades
// also within a relative 1e-6 and never as 0 (before, the sine amplitude's
// eight decimals and the self scalar's one wrote a small value as 0).
TEST_F(WorksetTest, EveryColumnGivesBackWhatItsFormHolds) {
  WriteFloats("ramp.bin", 50000);
  WriteFloats("step.bin", 20000);
  wcscpy(Dsp.Dir_WkFlnm, L"values.VXW");
  // Exactly one of d and f is set, depending on whether the member is a double or a float. form is
  // the column's printf format, and decade marks columns that must keep a small value to a
  // relative 1e-6.
  struct Column {
    const char *name;
    double *d;
    float *f;
    const char *form;
    bool decade;
  };
  const Column columns[] = {
      {"channel scale", &Dsp.Mult[2], nullptr, "%-20.8le", true},
      {"channel offset", &Dsp.OffSet[2], nullptr, "%-20.8le", true},
      {"start frequency", &Dsp.Init_FrqAbs, nullptr, "%-24.16le", false},
      {"free spectral range", &Dsp.Fsr, nullptr, "%-24.16le", false},
      {"simulation scalar", &Sim.Dsp_Scalar[4], nullptr, "%-15.8le", true},
      {"simulation offset", &Sim.Dsp_OffSet[4], nullptr, "%-15.8le", true},
      {"slope", &Sim.Dsp_Slope[4], nullptr, "%-15.8le", true},
      {"intercept", &Sim.Dsp_Intercept[4], nullptr, "%-15.9le", true},
      {"Gaussian width", &Sim.LS_Gau_FWHM[4], nullptr, "%-18.8le", true},
      {"Lorentzian width", &Sim.LS_Lor_FWHM[4], nullptr, "%-15.8le", true},
      {"template width", nullptr, &Sim.LS_FrqLWs[4], "%-12.6e", true},
      {"sine phase", &Sim.Dsp_SinePhase[2][0], nullptr, "%-15.8le", true},
      {"sine damping", &Sim.Dsp_SineDamp[2], nullptr, "%-15.8le", true},
      {"molecular mass", &Sim.HT_MolMass[3], nullptr, "%-9.6lf", false},
      {"self pressure", &Sim.HT_Self_Pres[3], nullptr, "%-10.6le", true},
      {"air pressure", &Sim.HT_Air_Pres[3], nullptr, "%-10.6le", true},
      {"temperature", &Sim.HT_Air_Temp[3], nullptr, "%-7.2lf", false},
      {"path length", &Sim.HT_PathLength[3], nullptr, "%-10.4le", false},
      {"self scalar", &Sim.HT_SelfScalar[3], nullptr, "%-12.6le", true},
      {"cut", &Sim.HT_HiFrqCut[3], nullptr, "%-9.2le", false},
  };
  // Every value from ReadBackValues goes into all the columns at once, on top of a freshly filled
  // set of records.
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    FillRecords(L"CM-1");
    // The comma-free conditional with void casts writes v through whichever pointer the column
    // has; a float column gets v rounded to float.
    for (const Column &c : columns) c.d ? (void)(*c.d = v) : (void)(*c.f = (float)v);
    // A sine row is written only for a wave of some amplitude and period.
    const double wave = v != 0.0 ? v : 0.75;
    Sim.Dsp_SineAmp[2][0] = Sim.Dsp_SinePeriod_Beg[2][0] = wave;
    ASSERT_TRUE(WorkFileWrite());
    ScrambleRecords();
    // The read columns are set to 99, so a column the parser skipped would show 99 rather than v.
    for (const Column &c : columns) c.d ? (void)(*c.d = 99.0) : (void)(*c.f = 99.0f);
    Sim.Dsp_SineAmp[2][0] = Sim.Dsp_SinePeriod_Beg[2][0] = 99.0;
    // Parses values.VXW, the name in Dsp.Dir_WkFlnm. If the parse fails, the file's text is
    // printed with the failure.
    ASSERT_TRUE(WorkFileParseNew(nullptr, 0)) << ReadText("values.VXW");
    // The expected value comes from printing value with the column's form and parsing it with
    // strtod. For the cut, "%-9.2le" turns 29979.2458 into "3.00e+04", so 30000 is wanted.
    auto expect = [](const std::string &name, double got, double value, const char *form, bool decade, bool as_float) {
      char text[400];
      std::snprintf(text, sizeof text, form, value);
      double want = std::strtod(text, nullptr);
      // A float member cannot hold more than a float, so the expected value is rounded the same
      // way.
      if (as_float) want = (float)want;
      EXPECT_EQ(got, want) << name << ": " << text;
      const double held = as_float ? (double)(float)value : value;
      // The relative check runs only on decade columns and only for a nonzero held value. The cut
      // is no decade column, so 30000 for 29979.2458 passes.
      if (decade && held != 0.0) {
        EXPECT_NE(got, 0.0) << name;
        EXPECT_LE(std::fabs(got - held), 1e-6 * std::fabs(held)) << name << ": " << text;
      }
    };
    for (const Column &c : columns) expect(c.name, c.d ? *c.d : *c.f, v, c.form, c.decade, c.f != nullptr);
    expect("sine amplitude", Sim.Dsp_SineAmp[2][0], wave, "%-15.8le", true, false);
    expect("sine period", Sim.Dsp_SinePeriod_Beg[2][0], wave, "%-15.8le", true, false);
    // The other rows keep their values.
    EXPECT_DOUBLE_EQ(Dsp.Mult[1], 1.0 + 1 / 8.0);
    EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[5], 7.0);
  }
}

// A working file of the builds before the exponent columns (its sine
// amplitude in eight decimals, its self scalar in one) reads as before.
TEST_F(WorksetTest, FileOfTheFixedColumnsStillReads) {
  // The stored file is copied from the test data folder; every member below is compared exactly
  // with the decimal text that file holds.
  std::filesystem::copy_file(std::string(VEXA_TEST_DATA) + "/display/fixed_v602.VXW", "fixed.VXW");
  wcscpy(Dsp.Dir_WkFlnm, L"fixed.VXW");
  ASSERT_TRUE(WorkFileParseNew(nullptr, 0));
  EXPECT_EQ(Dsp.Mult[1], 3.5);
  EXPECT_EQ(Dsp.OffSet[1], -0.24);
  EXPECT_EQ(Dsp.Init_FrqAbs, 2989.5);
  EXPECT_EQ(Sim.Dsp_SineAmp[0][0], 0.00123457);
  EXPECT_EQ(Sim.Dsp_SinePeriod_Beg[0][0], 0.25);
  EXPECT_EQ(Sim.Dsp_SineDamp[0], 1e-4);
  EXPECT_EQ(Sim.HT_MolMass[3], 16.0313);
  EXPECT_EQ(Sim.HT_Self_Pres[3], 1.31579e-3);
  EXPECT_EQ(Sim.HT_SelfScalar[3], 1.0);
  EXPECT_EQ(Sim.HT_SelfScalar[4], 1e10);
  EXPECT_EQ(Sim.HT_PathLength[3], 12.5);
}

// Checks the written text itself: the frame of '#' rules, the header, the words put in for empty
// fields, and the padded rows.
TEST_F(WorksetTest, LayoutAsWritten) {
  FillRecords(L"MHz");
  // An empty simulation name and an empty comment get "NoName" and "NO COMMENT" in the file, and
  // the write also puts these words into the records.
  Sim.Dsp_TFlnm[4][0] = 0;
  Dsp.Comment_TStr[0] = 0;
  wcscpy(Dsp.Dir_WkFlnm, L"layout.VXW");
  ASSERT_TRUE(WorkFileWrite());
  std::string text = ReadText("layout.VXW");
  // Each frame line is 80 characters plus '\n', so the header starts at offset 81 and is 81 long.
  std::string rule(80, '#');
  EXPECT_EQ(text.substr(0, 81), rule + "\n");
  std::string header =
      "#                    VEXA WORKING FILE : VERSION "
      "v6.02.00                      #\n";
  EXPECT_EQ(header.size(), 81u);
  EXPECT_EQ(text.substr(81, 81), header);
  EXPECT_NE(text.find("\n  NO COMMENT\n"), std::string::npos);
  EXPECT_STREQ(Dsp.Comment_TStr, L"NO COMMENT");
  EXPECT_STREQ(Sim.Dsp_TFlnm[4], L"NoName");
  EXPECT_NE(text.find("\n  4   0   NoName          "), std::string::npos);
  // The offset of channel 0 is -0.125 * 0, which is -0.0 in floating point, so its sign is
  // printed.
  EXPECT_NE(text.find("\n  0   0   1   ramp.bin             1.00000000e+00     "
                      "  -0.00000000e+00"),
            std::string::npos);
  // The HITRAN cut of 29979.2458 MHz is 1 cm-1.
  EXPECT_NE(text.find(" 1.00e+00  2  1   0\n"), std::string::npos);
  EXPECT_NE(text.find("SINWAVE SIMULATION INFO\n"), std::string::npos);
  // The check that the folder is not empty keeps the loop below from passing with nothing in it;
  // that loop then finds no temporary "__vx" file left by the write.
  EXPECT_EQ(std::filesystem::directory_iterator(".") != std::filesystem::directory_iterator(), true);
  for (auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("__vx"), std::string::npos);
}

TEST_F(WorksetTest, OlderLineShapeRowsAndShortSimulationRows) {
  // A version 1.04.0 file. The members below are preset so that the read has to change the
  // line-shape values but keep the slope.
  std::filesystem::copy_file(std::string(VEXA_TEST_DATA) + "/display/old_v104.VXW", "old.VXW");
  for (int s = 0; s < 9; s++) {
    Sim.Dsp_Slope[s] = 0.5;
    Sim.LS_Func_Sel[s] = 2;
    Sim.LS_NumLWs_Stat[s] = 0;
  }
  wcscpy(Dsp.Dir_WkFlnm, L"old.VXW");
  // The return value is not checked; only the version status and the records are.
  WorkFileRead();
  EXPECT_TRUE(StatusSeen(L"3:WORK FILE VERSION [v1.04.0]"));
  for (int s = 0; s < 9; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Sim.LS_NumLWs_Stat[s], 1);
    EXPECT_EQ(Sim.LS_Func_Sel[s], 0);
    EXPECT_EQ(Sim.Dsp_Slope[s], 0.5);  // four values: slope and intercept kept
  }
  EXPECT_DOUBLE_EQ(Sim.LS_Gau_FWHM[1], 0.75);
  EXPECT_EQ(Sim.LS_NumLWs[1], 12);
  EXPECT_EQ(Sim.Dsp_Assoc_Chn[1], 0);
  EXPECT_EQ(Sim.RGB[2][0], 0xFF);
  EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[1], 3.5);
}

// change turns a good file into a corrupted one; fault is the start of the reason the message must
// give.
struct Corruption {
  const char *name;
  std::function<std::string(const std::string &)> change;
  const wchar_t *fault;  // the start of what the box says is wrong
};

// Field k (0: start frequency, 1: FSR, 2: points per FSR) of axis row 0
// replaced by `to`.
std::string AxisField(const std::string &s, int k, const std::string &to) {
  // Finds axis row 0 under the "# CHN INIT FREQ" heading. The +3 lands on the row's "0", and each
  // loop step jumps to the next blank and then past the blanks, so k = 0 stops on the start
  // frequency and k = 1 on the FSR. The field runs up to the next blank.
  std::string out = s;
  size_t at = out.find("\n  0 ", out.find("# CHN INIT FREQ")) + 3;
  for (int i = 0; i <= k; i++) at = out.find_first_not_of(' ', out.find(' ', at));
  out.replace(at, out.find(' ', at) - at, to);
  return out;
}

// Replaces only the first match. When from is not found the text comes back unchanged, and the
// caller's ASSERT_NE catches that.
std::string Replace(const std::string &s, const std::string &from, const std::string &to) {
  std::string out = s;
  size_t at = out.find(from);
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

class WorkFileCorrupted : public WorksetTest, public ::testing::WithParamInterface<Corruption> {};

TEST_P(WorkFileCorrupted, IsRefusedWithNothingChanged) {
  WriteFloats("ramp.bin", 50000);
  WriteFloats("step.bin", 20000);
  FillRecords(L"CM-1");
  wcscpy(Dsp.Dir_WkFlnm, L"work.VXW");
  ASSERT_TRUE(WorkFileWrite());
  std::string good = ReadText("work.VXW");
  std::string bad = GetParam().change(good);
  // Makes sure the corruption actually hit the text; otherwise the test would read a good file.
  ASSERT_NE(bad, good);
  WriteText("work.VXW", bad);
  ScrambleRecords();
  // Copies of the three scrambled records. The refused read has to leave each of them the same
  // byte for byte, which memcmp checks.
  auto dsp_before = std::make_unique<DSPDEF>(Dsp);
  auto sim_before = std::make_unique<SIMDEF>(Sim);
  auto qor_before = std::make_unique<QORDEF>(Qor);
  WorkFileRead();
  EXPECT_FALSE(WorkFileLastReadOk());
  const std::wstring head = L"VEXA WORKING FILE\n\nCORRUPTED FIELDS IN FILE=[work.VXW]:\n";
  bool said = false;
  for (auto &b : boxes_->Boxes()) {
    // The file is there, so no message may blame a missing file; the refusal must come from what
    // the file holds.
    EXPECT_EQ(b.text.find(L"DOES NOT EXIST"), std::wstring::npos) << PlatformToUtf8(b.text);
    // A matching message starts with the header and the expected reason and ends in "\n\nUSING
    // DEFAULT VALUES", which is 22 characters; the size test comes first so compare never starts
    // before the text.
    if (b.text.rfind(head + GetParam().fault, 0) == 0 && b.text.size() > 22 &&
        b.text.compare(b.text.size() - 22, 22, L"\n\nUSING DEFAULT VALUES") == 0)
      said = true;
  }
  EXPECT_TRUE(said);
  EXPECT_EQ(0, memcmp(dsp_before.get(), &Dsp, sizeof(DSPDEF)));
  EXPECT_EQ(0, memcmp(sim_before.get(), &Sim, sizeof(SIMDEF)));
  EXPECT_EQ(0, memcmp(qor_before.get(), &Qor, sizeof(QORDEF)));
}

// "1.12500000e+00" is channel 1's scale 1 + 1/8 as written, and "-2147483648" is the smallest int,
// below the allowed range of points per FSR.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkFileCorrupted,
    ::testing::Values(
        Corruption{"blank_in_channel_name", [](const std::string &s) { return Replace(s, "ramp.bin", "ramp file.bin"); },
                   L"CHANNEL ROW "},
        Corruption{"view_row_short", [](const std::string &s) { return Replace(s, "  1   20000", "  1   "); },
                   L"VIEW ROW "},
        Corruption{"channel_name_too_long",
                   [](const std::string &s) { return Replace(s, "step.bin", std::string(260, 'q') + ".bin"); },
                   L"THE FILE NAME OF CHANNEL "},
        Corruption{"unit_word_too_long",
                   [](const std::string &s) { return Replace(s, "CM-1 ", std::string(40, 'U') + " "); },
                   L"AXIS ROW 0 HOLDS A UNIT OR HARMONIC LONGER THAN [24] CHARACTERS"},
        Corruption{"nan_fsr", [](const std::string &s) { return AxisField(s, 1, "nan"); },
                   L"AXIS ROW 0: START FREQUENCY AND FSR MUST BE FINITE"},
        Corruption{"negative_points_per_fsr", [](const std::string &s) { return AxisField(s, 2, "-2147483648"); },
                   L"AXIS ROW 0: START FREQUENCY AND FSR MUST BE FINITE, POINTS PER FSR FROM [0] TO [2147483647]"},
        Corruption{"ends_after_axis",
                   [](const std::string &s) { return s.substr(0, s.find("############################ SIMULATION")); },
                   L"THE FILE ENDS BEFORE SIMULATION ROW 0"},
        Corruption{"letters_in_scalar", [](const std::string &s) { return Replace(s, "1.12500000e+00", "one"); },
                   L"CHANNEL ROW "},
        Corruption{"no_input_names", [](const std::string &s) { return s.substr(0, s.find("# QOR INPUT FILENAME")); },
                   L"THE FILE ENDS BEFORE THE ROTOR INPUT FILE NAME"},
        Corruption{"empty", [](const std::string &) { return std::string(); }, L"THE FILE IS EMPTY"}),
    [](const auto &info) { return std::string(info.param.name); });

// A 300-character name in place of step.bin must raise a message that names the channel file name
// field and its limit of 199.
TEST_F(WorksetTest, OverlongTokenIsNamedInItsMessage) {
  FillRecords(L"CM-1");
  wcscpy(Dsp.Dir_WkFlnm, L"work.VXW");
  ASSERT_TRUE(WorkFileWrite());
  WriteText("work.VXW", Replace(ReadText("work.VXW"), "step.bin", std::string(300, 'q')));
  WorkFileRead();
  bool named = false;
  for (auto &b : boxes_->Boxes())
    if (b.text.find(L"WORKING FILE CHANNEL FILE NAME") != std::wstring::npos &&
        b.text.find(L"LONGER THAN [199]") != std::wstring::npos)
      named = true;
  EXPECT_TRUE(named);
}

// file is written with text no reader accepts, first_box is the exact first message, and cleared
// says whether the working file name is emptied.
struct NameCase {
  const char *file;
  const wchar_t *first_box;
  bool cleared;
};

class WorkFileNames : public WorksetTest, public ::testing::WithParamInterface<NameCase> {};

// The file holds only "anything", so the reader can be chosen by nothing but the file's name;
// WorkFileRead returns true in every one of these cases.
TEST_P(WorkFileNames, PickTheReaderByName) {
  const NameCase &n = GetParam();
  WriteText(n.file, "anything\n");
  wcscpy(Dsp.Dir_WkFlnm, PlatformFromUtf8(n.file).c_str());
  EXPECT_TRUE(WorkFileRead());
  ASSERT_FALSE(boxes_->Boxes().empty());
  EXPECT_EQ(boxes_->Boxes()[0].text, n.first_box);
  EXPECT_EQ(Dsp.Dir_WkFlnm[0] == 0, n.cleared);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkFileNames,
    ::testing::Values(NameCase{"run7.Vxw", L"USING DEFAULT VALUES IN ANALYSIS DIALOG", true},
                      NameCase{"WK-run7", L"CORRUPTED FIELDS IN [WK-run7]\n\nABORTING", false},
                      NameCase{"wk.run7.WKF", L"CORRUPTED FIELDS IN [wk.run7.WKF]\n\nUSING DEFAULT VALUES", false},
                      NameCase{"run7.wk", L"CORRUPTED FIELDS IN [run7.wk]\n\nABORTING", false}),
    [](const auto &info) {
      // GoogleTest names may only hold letters, digits and '_', so "run7.Vxw" becomes "run7_Vxw".
      std::string s = info.param.file;
      for (char &ch : s)
        if (!isalnum((unsigned char)ch)) ch = '_';
      return s;
    });

// A missing file raises two messages: the failed open, then the missing-file notice; the read is
// then marked as not done.
TEST_F(WorksetTest, MissingWorkingFileIsReported) {
  wcscpy(Dsp.Dir_WkFlnm, L"gone.VXW");
  WorkFileRead();
  EXPECT_TRUE(
      BoxSeen(L"WorkFileReadVoskNew()\n\nFAILED TO OPEN WORKING FILE "
              L"[gone.VXW] FOR READING\n\nABORTING"));
  EXPECT_TRUE(BoxSeen(L"VEXA WORKING FILE\n\nFILE=[gone.VXW] DOES NOT EXIST\n\nUSING DEFAULT VALUES"));
  EXPECT_FALSE(WorkFileLastReadOk());
}

// First the folder in the name does not exist; then the target is a folder that holds a file.
TEST_F(WorksetTest, FailedWriteKeepsTheOldFile) {
  FillRecords(L"CM-1");
  wcscpy(Dsp.Dir_WkFlnm, L"nofolder/x.VXW");
  EXPECT_FALSE(WorkFileWrite());
  EXPECT_TRUE(
      BoxSeen(L"FAILED TO CREATE ASCII FILE [nofolder/x.VXW] FOR "
              L"WRITING\n\nRETURNING TO PROGRAM"));
  // The target cannot be replaced (a folder of that name): the write fails
  // and leaves neither a changed target nor a temporary file behind.
  std::filesystem::create_directory("busy.VXW");
  WriteText("busy.VXW/inside", "kept\n");
  wcscpy(Dsp.Dir_WkFlnm, L"busy.VXW");
  EXPECT_FALSE(WorkFileWrite());
  EXPECT_EQ(ReadText("busy.VXW/inside"), "kept\n");
  for (auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("__vx"), std::string::npos) << e.path();
}

// The read finish on the records as a reader leaves them.
class ReadFinish : public WorksetTest {};

// With a zero FSR and zero points per FSR, the finish puts 1.0 and 100 in their place, giving a
// step of 1.0 / 100 = 0.01.
TEST_F(ReadFinish, RepairsTheAxis) {
  Dsp.Pts_FSR = 0;
  Dsp.Fsr = 0.0;
  WorkFileReadFinish();
  EXPECT_EQ(Dsp.Pts_FSR, 100);
  EXPECT_EQ(Dsp.Fsr, 1.0);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 0.01);
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);
}

// shown lists the channels marked shown, files the channels whose data file exists, active the
// expected active channel and shown_after the channels still shown.
struct ChannelCase {
  const char *name;
  std::vector<int> shown, files;
  int active;
  std::vector<int> shown_after;
};

class FinishChannels : public WorksetTest, public ::testing::WithParamInterface<ChannelCase> {};

// Every channel is named chN.bin and hidden before the listed ones are marked shown; only the
// listed files are written.
TEST_P(FinishChannels, ShownAndActive) {
  const ChannelCase &k = GetParam();
  for (int c = 0; c < 9; c++) {
    swprintf(Dsp.TFlnm[c], 200, L"ch%d.bin", c);
    Dsp.Dsp_Stat[c] = 0;
  }
  for (int c : k.shown) Dsp.Dsp_Stat[c] = 1;
  for (int c : k.files) WriteFloats("ch" + std::to_string(c) + ".bin", 100);
  WorkFileReadFinish();
  EXPECT_EQ(Win.Act_ChnNo, k.active);
  for (int c = 0; c < 9; c++) {
    bool want = std::find(k.shown_after.begin(), k.shown_after.end(), c) != k.shown_after.end();
    EXPECT_EQ(Dsp.Dsp_Stat[c] == 1, want) << c;
  }
}

// Shown 2 and 5 with files for 2 and 7 leaves only 2 shown. With nothing shown, files 0 and 3 give
// channel 3. With no files, nothing is shown and the active channel is 9.
INSTANTIATE_TEST_SUITE_P(Cases, FinishChannels,
                         ::testing::Values(ChannelCase{"missing_shown_file", {2, 5}, {2, 7}, 2, {2}},
                                           ChannelCase{"none_shown", {}, {0, 3}, 3, {3}},
                                           ChannelCase{"no_files", {1, 4}, {}, 9, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The view files sit in the DARURAR folder under the channel name plus a suffix; the types are set
// to 0 first, so each type below comes from those files.
TEST_F(ReadFinish, ViewTypesComeFromTheViewFiles) {
  for (int c = 0; c < 9; c++) {
    swprintf(Dsp.TFlnm[c], 200, L"v%d.bin", c);
    Dsp.Dsp_Stat[c] = 0;
    for (int v = 0; v < 3; v++) Win.View_Type[v][c] = 0;
  }
  Dsp.VXOIM_Stat = 1;
  std::filesystem::create_directory("DARURAR");
  WriteFloats("v0.bin", 100);
  WriteText("DARURAR/v0.bin.VXOa", "");
  WriteFloats("DARURAR/v0.bin.VXOm", 10);
  WriteFloats("DARURAR/v0.bin.VXMa", 10);
  // The file beside the channel is expected to end up as DARURAR/v0.bin.VXIa, leaving nothing at
  // its old place.
  WriteFloats("v0.bin.VXI", 10);          // older naming beside the channel
  WriteFloats("DARURAR/v1.bin.VXI", 10);  // another channel's file stays its own
  WorkFileReadFinish();
  EXPECT_EQ(Win.View_Type[0][0], 0);
  EXPECT_EQ(Win.View_Type[1][0], 1);
  EXPECT_EQ(Win.View_Type[2][0], 1);
  EXPECT_TRUE(std::filesystem::exists("DARURAR/v0.bin.VXIa"));
  EXPECT_FALSE(std::filesystem::exists("v0.bin.VXI"));
  EXPECT_TRUE(std::filesystem::exists("DARURAR/v1.bin.VXIa"));
  EXPECT_EQ(Win.View_Type[1][1], 1);
  EXPECT_EQ(Win.View_Type[0][1], 2);
}

// Something under a view-file name that is no regular file (a FIFO, a
// folder, a link loop) is a fault of that file, which the view pass names and
// builds again: the view keeps the kind its name gives instead of becoming
// NONE, and the channel is not taken for one never built.
TEST_F(ReadFinish, ViewFilesThatAreNoRegularFilesKeepTheirView) {
  // Every type starts at 2 so that any type the finish sets is visible; the working file's column
  // 9 gets 2 as well.
  for (int c = 0; c < 9; c++) {
    swprintf(Dsp.TFlnm[c], 200, L"v%d.bin", c);
    Dsp.Dsp_Stat[c] = 0;
    Dsp.VxiVxo_Upd_Stat[c] = 0;
    for (int v = 0; v < 3; v++) Win.View_Type[v][c] = 2;
  }
  for (int v = 0; v < 3; v++) Win.View_Type[v][9] = 2;  // the working file's types
  Dsp.VXOIM_Stat = 1;
  std::filesystem::create_directory("DARURAR");
  WriteFloats("v0.bin", 100);
  MakeSpecialFile(SpecialFile::kFifo, "DARURAR/v0.bin.VXOm");
  MakeSpecialFile(SpecialFile::kFolder, "DARURAR/v0.bin.VXIa");
  // A relative link target resolves from the link's own folder, so this link points at itself: a
  // loop.
  std::filesystem::create_symlink("v0.bin.VXMm", "DARURAR/v0.bin.VXMm");
  Mti.FuncThread_Stat[0] = 1;  // no view pass: the types as the read finish leaves them
  WorkFileReadFinish();
  // Cleared right after the call so the flag does not stay set in the shared record.
  Mti.FuncThread_Stat[0] = 0;
  EXPECT_EQ(Win.View_Type[0][0], 0);
  EXPECT_EQ(Win.View_Type[1][0], 1);
  EXPECT_EQ(Win.View_Type[2][0], 0);
  EXPECT_EQ(Dsp.VxiVxo_Upd_Stat[0], 0);
}

// The simulation row of set s as the working file holds it.
std::string SimRow(const std::string &text, int s) {
  // Searches after the "SIMULATION CHANNELS" heading for a row that starts with s, and returns
  // that row without its '\n', or "" when there is none.
  size_t at = text.find("\n  " + std::to_string(s) + "   ", text.find("SIMULATION CHANNELS"));
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST_F(ReadFinish, MissingSimulationFileHidesItsSetSaysSoAndKeepsItsEntry) {
  // No channel on show: a missing channel file would be named in a box of its own.
  for (int c = 0; c < 10; c++) Dsp.Dsp_Stat[c] = 0;
  for (int s = 0; s < 9; s++) {
    wcscpy(Sim.Dsp_TFlnm[s], L"NoName");
    Sim.Dsp_Stat[s] = 0;
  }
  // Set 2 is shown with no file behind it; set 4 is hidden and named with its extension. Both must
  // be reported in the same box.
  wcscpy(Sim.Dsp_TFlnm[2], L"gone_sim");
  Sim.Dsp_Stat[2] = 1;
  wcscpy(Sim.Dsp_TFlnm[4], L"other.VXS");  // named with its extension
  WorkFileReadFinish();
  EXPECT_STREQ(Sim.Dsp_TFlnm[2], L"NoName");
  EXPECT_EQ(Sim.Dsp_Stat[2], 0);
  EXPECT_STREQ(Sim.Dsp_TFlnm[4], L"NoName");
  auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "one message for all sets";
  EXPECT_EQ(boxes[0].caption, L"Warning");
  // The sets are lettered from A for set 0, so set 2 is [C] and set 4 is [E]; ".VXS" is added to
  // the name only where it is missing.
  EXPECT_EQ(boxes[0].text, L"SIMULATION FILES OF THE WORKING FILE NOT LOADED\n\n[C] [gone_sim.VXS]\n[E] [other.VXS]\n"
                           L"\nTHE WORKING FILE KEEPS THESE ENTRIES");
  // The next save writes the user's entries back, not "NoName" ...
  wcscpy(Dsp.Dir_WkFlnm, L"kept.VXW");
  ASSERT_TRUE(WorkFileWrite());
  std::string text = ReadText("kept.VXW");
  // The file keeps the user's entry, with set 2 still marked shown, even though the record now
  // says "NoName" and hidden.
  EXPECT_EQ(SimRow(text, 2).substr(0, 26), "  2   1   gone_sim        ");
  EXPECT_EQ(SimRow(text, 4).substr(0, 26), "  4   0   other.VXS       ");
  EXPECT_EQ(SimRow(text, 3).substr(0, 26), "  3   0   NoName          ");
  // ... until another simulation is loaded into the set.
  wcscpy(Sim.Dsp_TFlnm[2], L"new_sim");
  Sim.Dsp_Stat[2] = 0;
  ASSERT_TRUE(WorkFileWrite());
  text = ReadText("kept.VXW");
  EXPECT_EQ(SimRow(text, 2).substr(0, 26), "  2   0   new_sim         ");
  wcscpy(Sim.Dsp_TFlnm[2], L"NoName");
  ASSERT_TRUE(WorkFileWrite());
  EXPECT_EQ(SimRow(ReadText("kept.VXW"), 2).substr(0, 26), "  2   0   NoName          ");
  // Each of the nine sets is passed to WorkFileKeepSimEntry with no name and FALSE once the checks
  // are done, so no kept entry carries into later tests.
  for (short s = 0; s < 9; s++) WorkFileKeepSimEntry(s, nullptr, FALSE);
}

// Exactly one trailing ".VXS" is removed, in any letter case. "QOR.VXS.VXS" keeps one, and ".VXS"
// on its own is left whole rather than emptied.
TEST(SimulationEntry, NamedWithOrWithoutItsExtension) {
  struct Case {
    const wchar_t *entry, *name;
  } cases[] = {{L"ExampleOut.VXS", L"ExampleOut"}, {L"ExampleOut.vxs", L"ExampleOut"}, {L"ExampleOut", L"ExampleOut"},
               {L"QOR.VXS.VXS", L"QOR.VXS"},        {L".VXS", L".VXS"},             {L"NoName", L"NoName"}};
  for (const Case &c : cases) {
    // WorkFileSimBaseName changes the name in place, so each entry is first copied into a buffer
    // of its own.
    TCHAR name[200];
    wcscpy(name, c.entry);
    WorkFileSimBaseName(name);
    EXPECT_STREQ(name, c.name) << c.entry;
  }
}

}  // namespace
