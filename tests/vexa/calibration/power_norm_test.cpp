// Power normalization fit.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "cal_fixture.h"
#include "support/input_change.h"
#include "platform/msgbox.h"
#include "vexa/calibration/power_norm.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/cnl.h"

namespace {

class PowerNormTest : public CalTest {
 protected:
  // A power trace P (above the offset Vp everywhere) and a signal S = p0 P + p1.
  void Write(double p0, double p1, int n = 2000) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(1.0, 2.0);
    std::vector<float> pw((size_t)n), s((size_t)n);
    for (int i = 0; i < n; i++) {
      pw[(size_t)i] = (float)(u(rng) + 0.3 * std::sin(i / 50.0));
      s[(size_t)i] = (float)(p0 * pw[(size_t)i] + p1);
    }
    WriteFloats("Sig", s);
    WriteFloats("Pow", pw);
  }
  wchar_t sig_[200] = L"Sig", pow_[200] = L"Pow";
};

TEST_F(PowerNormTest, LineThroughPowerGivesScalarOffsetAndAFlatOutput) {
  const double p0 = 2.5, p1 = -0.7;
  Write(p0, p1);
  ASSERT_TRUE(LsfPowerNrm(0, sig_, pow_, 0, 0, 10.0));
  std::vector<float> s = ReadFloats("Sig");
  double mean = 0.0;
  for (float v : s) mean += v;
  mean /= s.size();
  EXPECT_NEAR(Cnl.N_Vm_Mult, mean / p0, 1e-4);
  EXPECT_NEAR(Cnl.N_Vp_Ofs, -p1 / p0, 1e-5);
  EXPECT_EQ(CountBoxes(L"Info", L"NRM FIT\n\nFIT SZ=[2000]"), 1);
  EXPECT_TRUE(Exists("LLsf.log"));
  // The normalization with these values: a constant mean signal.
  Cnl.N_Vs_Ofs = 0.0f;
  wcscpy(Cnl.N_NrmFlnm, L"Pow");
  wchar_t out[200] = L"Nrm";
  ASSERT_TRUE(OSIFile(0, 0, OSI_NORMALIZE, sig_, out, 0, FALSE, FALSE));
  for (float v : ReadFloats("Nrm")) ASSERT_NEAR(v, mean, 1e-3 * mean);
}

TEST_F(PowerNormTest, MarkedRangeAndACModeLeaveNoScratch) {
  Write(1.5, 0.4);
  ASSERT_TRUE(LsfPowerNrm(0, sig_, pow_, 1500, 500, 10.0));
  EXPECT_NEAR(Cnl.N_Vp_Ofs, -0.4 / 1.5, 1e-4);
  Cnl.N_AC_Stat = 1;
  Answer({IDNO});  // the subtraction's question about regions of zero amplitude
  LsfPowerNrm(0, sig_, pow_, 0, 0, 10.0);
  for (auto &f : Files()) EXPECT_EQ(f.rfind("__vx", 0), std::string::npos) << f;
  EXPECT_TRUE(Exists("Sigf"));  // the low-pass copy stays
}

TEST_F(PowerNormTest, ConstantPowerAndMissingFiles) {
  WriteFloats("Sig", std::vector<float>(100, 3.0f));
  WriteFloats("Pow", std::vector<float>(100, 0.0f));
  Cnl.N_Vm_Mult = 2.0f;
  Cnl.N_Vp_Ofs = 0.5f;
  // Every power value 0: the fit has nothing to fit (or a zero scalar).
  EXPECT_FALSE(LsfPowerNrm(0, sig_, pow_, 0, 0, 10.0));
  EXPECT_TRUE(Cnl.N_Vm_Mult == 2.0f || Cnl.N_Vm_Mult == 1.0f);
  ClearBoxes();
  wchar_t missing[200] = L"None";
  EXPECT_FALSE(LsfPowerNrm(0, missing, pow_, 0, 0, 10.0));
  EXPECT_EQ(CountBoxes(L"Error", L"AVERAGE VALUE ERROR"), 1);
}

// A signal or power file changed while its average is measured leaves Vm and
// Vp as they were, with the file and the cause named once (and no word of a
// file that does not exist).
TEST_F(PowerNormTest, AFileChangedWhileItsAverageIsMeasuredChangesNothing) {
  for (const char *name : {"Sig", "Pow"}) {
    SCOPED_TRACE(name);
    Write(2.5, -0.7);
    std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) - std::chrono::hours(24));
    Cnl.N_Vm_Mult = 2.0f;
    Cnl.N_Vp_Ofs = 0.5f;
    ClearBoxes();
    ChangeInputAtCheck(name, InputChange::kRewrittenTimeKept);
    EXPECT_FALSE(LsfPowerNrm(0, sig_, pow_, 0, 0, 10.0));
    ChangeInputAtCheck("", InputChange::kNone);
    EXPECT_EQ(Cnl.N_Vm_Mult, 2.0f);
    EXPECT_EQ(Cnl.N_Vp_Ofs, 0.5f);
    EXPECT_EQ(CountBoxes(L"Warning", std::wstring(L"[") + (name[0] == 'S' ? L"Sig" : L"Pow") + L"] CHANGED WHILE IT WAS READ"), 1);
    EXPECT_EQ(CountBoxes(L"Error", L"DOES NOT EXIST"), 0);
  }
}

} // namespace
