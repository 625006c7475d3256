// Conversion of the older back-end binary set into a simulation file, and
// reading the converted file back.
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "support/input_spoil.h"
#include "vexa/records/qor.h"
#include "vexa/simfiles/legacy_set.h"
#include "vexa/simfiles/vxs_header.h"

namespace {

namespace fs = std::filesystem;

struct Bytes {
  std::vector<unsigned char> b;
  template <typename T>
  void Add(T v) {
    size_t at = b.size();
    b.resize(at + sizeof v);
    PutLE(b, at, v);
  }
};

// Writes an old set of n lines: ".f", ".q" with qn values a line, and, when
// nprm > 0, a ".p" of nprm constants a state (flags on A and B of both states,
// standard deviations on A), ".d" with the derivatives and ".i" energies.
void MakeLegacy(const char *base, int n, int qn, int nprm, double exc_a, bool with_d, bool with_i) {
  Bytes f, q, p, d, i;
  for (int k = 0; k < n; k++) f.Add(500.0 - k);  // descending: the load sorts
  for (int k = 0; k < n; k++) f.Add(k == 1 ? 499.01 : 0.0);
  for (int k = 0; k < n; k++) f.Add((float)(k + 1));
  for (int k = 0; k < n; k++) f.b.push_back('B');
  for (int k = 0; k < 6 * n; k++) q.Add((int16_t)(k % 50));
  for (int k = 0; k < (qn - 6) * n; k++) q.Add((int16_t)(k + 1));
  WriteAll(std::string(base) + ".f", f.b);
  WriteAll(std::string(base) + ".q", q.b);
  bool one_state = exc_a == 0.0;
  if (nprm > 0) {
    p.Add((int16_t)0);
    for (int st = 0; st < 2; st++)
      for (int k = 0; k < nprm; k++) {
        double value = st == 1 && k == 0 ? exc_a : 1000.0 * (k + 1) + st;
        p.Add((int16_t)(k < 2 ? 1 : 0));
        p.Add(value);
        p.Add(k == 0 ? 0.01 : 0.0);
      }
    p.Add((int16_t)0);
    p.Add(12345.0);
    p.Add(0.5);
    p.Add((int32_t)n);
    p.Add((int32_t)1);
    p.Add(0.25f);
    int fitted = one_state ? 1 : 3;
    for (int k = 0; k < fitted * fitted; k++) p.Add(0.5 * k);
    WriteAll(std::string(base) + ".p", p.b);
  }
  int dvs = one_state ? 4 : 4;  // two flagged a state, doubled for one state
  if (with_d) {
    for (int k = 0; k < dvs * n; k++) d.Add(0.125 * k);
    WriteAll(std::string(base) + ".d", d.b);
  }
  if (with_i) {
    int blocks = one_state ? 2 : 1;
    for (int bl = 0; bl < blocks; bl++) {
      for (int e = 0; e < 5; e++) i.Add(10.0 * e + bl);
      for (int k = 0; k < n; k++) i.Add((int32_t)(k % 5));
    }
    WriteAll(std::string(base) + ".i", i.b);
  }
}

class LegacySetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSets();
    Qor.OneState_Stat = 0;
  }
  void TearDown() override { ResetSets(); }
  QORSIMDEF Header(const char *name) {
    std::vector<unsigned char> f = ReadAll(dir.Work() / name);
    QORSIMDEF h{};
    EXPECT_EQ(VxsHeaderDecode(f.data(), f.size(), TRUE, &h), 0);
    return h;
  }
  TempWorkDir dir;
};

TEST_F(LegacySetTest, NothingToConvert) {
  BoxRecorder boxes;
  EXPECT_TRUE(SimFI2VXS((TCHAR *)L"None"));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(fs::exists(dir.Work() / "None.VXS"));
}

TEST_F(LegacySetTest, QuantumNumberFileDecidesTheForm) {
  struct Case {
    int qn;
    bool converted;
    BOOL fm;
  } cases[] = {{6, true, FALSE}, {8, true, TRUE}, {7, false, FALSE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.qn);
    MakeLegacy("Q", 100, c.qn, 0, 1.0, false, false);
    EXPECT_EQ(fs::file_size(dir.Work() / "Q.f"), 2100u);
    BoxRecorder boxes;
    EXPECT_TRUE(SimFI2VXS((TCHAR *)L"Q"));
    EXPECT_EQ(fs::exists(dir.Work() / "Q.VXS"), c.converted);
    EXPECT_EQ(fs::exists(dir.Work() / "Q.f"), !c.converted);
    if (c.converted) {
      QORSIMDEF h = Header("Q.VXS");
      EXPECT_STREQ(h.Version_CStr, "VXS v1.0");
      EXPECT_STREQ(h.SimType_CStr, "QOR v5.1");
      EXPECT_EQ(h.Trs_NoLvls, 100);
      EXPECT_EQ(h.FM_Stat, c.fm);
      EXPECT_EQ(fs::file_size(dir.Work() / "Q.VXS"), 13310u + 100u * (8 + 8 + 4 + 1 + 12) + (c.fm ? 800u : 0u));
      EXPECT_TRUE(boxes.Boxes().empty());
      fs::remove(dir.Work() / "Q.VXS");
    } else {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text,
                L"SIM FILE [Q.q] HAS WRONG NUMBER OF QN [7.00]\n\nSIM LINES=[100.00]\n\nABORTING");
      fs::remove(dir.Work() / "Q.f");
      fs::remove(dir.Work() / "Q.q");
    }
  }
}

TEST_F(LegacySetTest, ConstantsDerivativesAndEnergies) {
  struct Case {
    int nprm;
    const char *type;
    LONG cov;
  } cases[] = {{22, "QOR v3.0", 9}, {15, "QOR v2.0", 0}, {11, "QOR v2.0", 0}, {9, "QOR v2.0", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nprm);
    MakeLegacy("P", 10, 6, c.nprm, 2990.0, true, true);
    WriteAll("P.a", std::vector<unsigned char>{'x'});
    BoxRecorder boxes;
    boxes.Answer(IDNO);  // not ground state only
    ASSERT_TRUE(SimFI2VXS((TCHAR *)L"P"));
    QORSIMDEF h = Header("P.VXS");
    EXPECT_STREQ(h.SimType_CStr, c.type);
    EXPECT_EQ(h.Qor_NoPrm, c.nprm);
    EXPECT_EQ(h.OneState_Stat, 0);
    EXPECT_EQ(h.RC_Prm_A[1][0], 2990.0);
    EXPECT_EQ(h.RC_Prm_A[1][c.nprm], 12345.0);
    EXPECT_EQ(h.Dvs_No, 4);
    EXPECT_EQ(h.Lsf_No, 3);
    EXPECT_EQ(h.RC_CovSz, c.cov);
    EXPECT_EQ(h.Dvs_Stat, 1);
    EXPECT_EQ(h.RTemp_Global_Stat, 1);
    EXPECT_EQ(h.Erg_Sz, 5);
    EXPECT_EQ(h.AsnAcp_NoLvls, 1);
    EXPECT_EQ(h.OmC_StdDev, 0.25f);
    for (const char *ext : {".f", ".q", ".p", ".d", ".i", ".a"}) EXPECT_FALSE(fs::exists(dir.Work() / (std::string("P") + ext)));
    EXPECT_TRUE(fs::exists(dir.Work() / "P.asc"));
    fs::remove(dir.Work() / "P.asc");

    // The converted file loads: lines sorted, derivatives with their lines.
    ResetSets();
    wcscpy(Sim.Dsp_TFlnm[0], L"P");
    BoxRecorder load;
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, TRUE));
    EXPECT_TRUE(load.Boxes().empty());
    ASSERT_EQ(Sim.FI_Lines[0], 10);
    EXPECT_EQ(Sim.FI_Sim_Erg[0][0], 491.0);
    EXPECT_EQ(Sim.FI_Dev[0][0], 0.125 * 4 * 9);
    EXPECT_EQ(Sim.FI_Exp_Erg[0][8], 499.01);
    EXPECT_EQ(Sim.FI_Exp_Unc[0][8], 0.0f);
    EXPECT_EQ(Sim.FI_Prm[0][1][22], 12345.0);
    EXPECT_EQ(Sim.FI_Erg_Idx[0][0][0], 9 % 5);
    fs::remove(dir.Work() / "P.VXS");
    ResetSets();
  }
}

TEST_F(LegacySetTest, ZeroExcitedAMakesAOneStateSet) {
  MakeLegacy("O", 6, 6, 22, 0.0, true, true);
  BoxRecorder boxes;
  ASSERT_TRUE(SimFI2VXS((TCHAR *)L"O"));
  EXPECT_TRUE(boxes.Boxes().empty());  // no question
  QORSIMDEF h = Header("O.VXS");
  EXPECT_EQ(h.OneState_Stat, 1);
  EXPECT_EQ(h.Dvs_No, 4);
  EXPECT_EQ(h.Lsf_No, 1);
  EXPECT_EQ(h.RC_Prm_A[1][1], 0.0);
  EXPECT_EQ(h.RC_Prm_A[1][22], 0.0);
  EXPECT_EQ(h.RTemp_Global_Stat, 1);
  ASSERT_TRUE(SimFIReadVXS((wcscpy(Sim.Dsp_TFlnm[1], L"O"), (short)1), &Sim, FALSE, TRUE));
  EXPECT_EQ(Sim.FI_HamErg_Vector[1][1][4], 41.0);
}

TEST_F(LegacySetTest, WithoutConstantsTheDerivativesStay) {
  MakeLegacy("D", 4, 6, 0, 1.0, true, false);
  ASSERT_TRUE(SimFI2VXS((TCHAR *)L"D"));
  EXPECT_EQ(Header("D.VXS").Dvs_Stat, 0);
  EXPECT_TRUE(fs::exists(dir.Work() / "D.d"));
  EXPECT_FALSE(fs::exists(dir.Work() / "D.f"));
}

TEST_F(LegacySetTest, RefusedAndFailedConversionsKeepOrDropFilesAsTold) {
  // Empty files are removed with a warning.
  WriteAll("E.f", {});
  WriteAll("E.q", std::vector<unsigned char>(12, 0));
  {
    BoxRecorder boxes;
    EXPECT_TRUE(SimFI2VXS((TCHAR *)L"E"));
    EXPECT_EQ(boxes.Boxes().back().text, L"SIM FILES [E.f | E.q] HAVE ZERO LENGTH\n\nABORTING");
    EXPECT_FALSE(fs::exists(dir.Work() / "E.q"));
  }
  // A new file that cannot be written leaves the old set in place.
  MakeLegacy("K", 5, 6, 22, 2990.0, true, true);
  fs::create_directory(dir.Work() / "K.VXS");
  BoxRecorder boxes;
  boxes.default_answer = IDNO;
  EXPECT_TRUE(SimFI2VXS((TCHAR *)L"K"));
  for (const char *ext : {".f", ".q", ".p", ".d", ".i"}) EXPECT_TRUE(fs::exists(dir.Work() / (std::string("K") + ext))) << ext;
  // A ".f" without a whole line is refused, nothing removed.
  WriteAll("S.f", std::vector<unsigned char>(20, 1));
  WriteAll("S.q", std::vector<unsigned char>(12, 1));
  EXPECT_TRUE(SimFI2VXS((TCHAR *)L"S"));
  EXPECT_TRUE(fs::exists(dir.Work() / "S.f"));
  EXPECT_FALSE(fs::exists(dir.Work() / "S.VXS"));
}

// Each file of the older set (".p", ".d" and ".i" too, which may be left out)
// that is no regular file is named before anything is read from it, and the
// set stays as it is; one changed while it was read keeps every old file and
// gives no ".VXS".
TEST_F(LegacySetTest, AFileOfTheSetThatIsNoFileOrChangesIsNamedAndTheSetStays) {
  for (const char *ext : {".f", ".q", ".p", ".d", ".i"}) {
    for (const SpoilKind &k : Spoils()) {
      if (SpoilIsShort(k.spoil)) continue;
      SCOPED_TRACE(std::string(ext) + " " + k.name);
      for (const char *e : {".f", ".q", ".p", ".d", ".i", ".VXS"}) fs::remove_all(dir.Work() / (std::string("P") + e));
      MakeLegacy("P", 5, 6, 22, 2990.0, true, true);
      const std::string name = std::string("P") + ext;
      SpoilInput(dir.Work() / name, k.spoil, 1, name);
      BoxRecorder boxes;
      boxes.default_answer = IDNO;
      EXPECT_TRUE(SimFI2VXS((TCHAR *)L"P"));
      UnspoilInputs();
      for (const char *e : {".f", ".q", ".p", ".d", ".i"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.Work() / (std::string("P") + e)))) << e;
      EXPECT_FALSE(fs::exists(dir.Work() / "P.VXS"));
      bool named = false;
      for (const auto &b : boxes.Boxes())
        named |= b.text.find(L"[" + std::wstring(name.begin(), name.end()) + L"]") != std::wstring::npos &&
                 b.text.find(k.cause) != std::wstring::npos;
      EXPECT_TRUE(named);
    }
  }
}

}  // namespace
