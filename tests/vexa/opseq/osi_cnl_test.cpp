// The two operations that read the calibration record, called through the
// engine's public entry: SCALE2POS takes its position file from
// Cnl.C_PosFlnm, NORMALIZE its power file and formula settings from the N_
// members, as they stand at the call.
#include <cstring>
#include <fstream>

#include "opseq_fixture.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/cnl.h"
#include "vexa/records/text_init.h"

namespace {

class CnlOps : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
    std::memcpy(&cnl_saved_, &Cnl, sizeof Cnl);
    Cnv.S2M_WinLo = 0;
    Cnv.S2M_WinHi = 0;
    Cnv.S2M_Shift = 0;
    Cnv.Limit_Stat[0] = FALSE;
  }
  void TearDown() override {
    std::memcpy(&Cnl, &cnl_saved_, sizeof Cnl);
    OpseqTest::TearDown();
  }
  static void WriteText(const char *name, const char *text) { std::ofstream(name, std::ios::binary) << text; }
  CNLDEF cnl_saved_;
};

TEST_F(CnlOps, ScaleToPositionsReadsTheRecordsPositionFile) {
  struct Case {
    const char *what;
    const wchar_t *pos_flnm;  // null: the record's default
    std::vector<float> expect;
  };
  // "Mks" scales every point by 2, "Freq.txt" by 5: which one was read shows in the output.
  const std::vector<Case> cases = {
      {"default name", nullptr, {0, 2, 4, 6, 8}},
      {"name set in the record", L"Freq.txt", {0, 5, 10, 15, 20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::memcpy(&Cnl, &cnl_saved_, sizeof Cnl);
    if (c.pos_flnm) RecTextInit(Cnl.C_PosFlnm, c.pos_flnm);
    WriteText("Mks", "100 2.0\n");
    WriteText("Freq.txt", "100 5.0\n");
    WriteFloats("in.bin", Ramp(5));
    ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
  EXPECT_TRUE(boxes_.empty());

  // A position file that is not there is named, and the input stays.
  RecTextInit(Cnl.C_PosFlnm, L"Absent.txt");
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"in.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN ASCII FILE [Absent.txt] FOR READING"), 1);
  EXPECT_EQ(ReadFloats("in.bin"), Ramp(5));
}

TEST_F(CnlOps, NormalizeTakesEverySettingFromTheRecord) {
  struct Case {
    const char *what;
    const wchar_t *nrm_flnm;  // null: the record's default
    BOOL pc_ofs, neg;
    float vm, vs, vp, thresh;
    std::vector<float> signal, power, expect;
  };
  // N = Vm (S - Vs) / (P - Vp), or Vm (S - Vs) / (P (1 - Vp)) with the
  // fractional offset; points of zero power or power beyond the cut are 0.
  const std::vector<Case> cases = {
      {"record defaults: S / P", nullptr, FALSE, FALSE, 1, 0, 0, 0, {4, 6, 9}, {2, 0, 3}, {2, 0, 3}},
      {"power file named in the record, scalar and offsets", L"Pow2", FALSE, FALSE, 2, 1, 2, 0, {5, 3}, {4, 6},
       {4, 1}},
      {"threshold cuts power below 1.5", nullptr, FALSE, FALSE, 1, 0, 0, 1.5f, {4, 4, 4}, {1, 2, 1.4f}, {0, 2, 0}},
      {"negative-going power cuts above -1.5", nullptr, FALSE, TRUE, 1, 0, 0, -1.5f, {4, 4}, {-1, -2}, {0, -2}},
      {"fractional power offset", nullptr, TRUE, FALSE, 1, 2, 0.5f, 0, {6, 4}, {4, 0}, {2, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::memcpy(&Cnl, &cnl_saved_, sizeof Cnl);
    if (c.nrm_flnm) RecTextInit(Cnl.N_NrmFlnm, c.nrm_flnm);
    Cnl.N_PcOfs_Stat = c.pc_ofs;
    Cnl.N_PowNeg_Stat = c.neg;
    Cnl.N_Vm_Mult = c.vm;
    Cnl.N_Vs_Ofs = c.vs;
    Cnl.N_Vp_Ofs = c.vp;
    Cnl.N_Vp_Thresh = c.thresh;
    WriteFloats("sig.bin", c.signal);
    // The default power file holds other values, so reading it instead shows.
    WriteFloats("UVPowPDF", c.nrm_flnm ? std::vector<float>(c.power.size(), 1.0f) : c.power);
    if (c.nrm_flnm) WriteFloats("Pow2", c.power);
    ASSERT_TRUE(OSIFile(0, 0, OSI_NORMALIZE, Name(L"sig.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(CnlOps, NormalizeIntoItsOwnPowerFileReadsItFirst) {
  WriteFloats("sig.bin", {4, 9});
  WriteFloats("UVPowPDF", {2, 3});
  ASSERT_TRUE(OSIFile(0, 0, OSI_NORMALIZE, Name(L"sig.bin"), Name(L"UVPowPDF"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("UVPowPDF"), (std::vector<float>{2, 3}));
  EXPECT_EQ(ReadFloats("sig.bin"), (std::vector<float>{4, 9}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"UVPowPDF", "sig.bin"}));
}

TEST_F(CnlOps, NormalizeInPlaceWithAMissingPowerFileKeepsTheInput) {
  RecTextInit(Cnl.N_NrmFlnm, L"NoPower");
  WriteFloats("sig.bin", {4, 9});
  EXPECT_FALSE(OSIFile(0, 0, OSI_NORMALIZE, Name(L"sig.bin"), Name(L"sig.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY FILE [NoPower] FOR READING"), 1);
  EXPECT_EQ(ReadFloats("sig.bin"), (std::vector<float>{4, 9}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"sig.bin"}));
}

} // namespace
