// Operations on the small fixture files of tests/data/opseq, checked byte for
// byte against the little-endian float32 output written out here.
#include "opseq_fixture.h"

#include <cstdio>

#include "vexa/numerics/auto_scale.h"
#include "vexa/opseq/file_ops.h"

namespace {

class FixtureBytes : public OpseqTest {
protected:
  // Places a fixture from VEXA_TEST_DATA/opseq in the working directory under its own name;
  // copy_file with default options throws if that name already exists there.
  static void CopyFixture(const char *name) {
    std::filesystem::copy_file(std::filesystem::path(VEXA_TEST_DATA) / "opseq" / name, name);
  }
  // Renders the bytes in file order as two lowercase hex digits each, so bytes 0x00 0x40 give
  // "0040"; the unsigned char cast keeps negative chars from printing as sign-extended values.
  static std::string Hex(const std::vector<char> &bytes) {
    std::string s;
    char b[3];
    for (char c : bytes) {
      std::snprintf(b, sizeof b, "%02x", (unsigned char)c);
      s += b;
    }
    return s;
  }
};

TEST_F(FixtureBytes, Ramp8) {
  // ramp8.bin holds 0, 1, ..., 7.
  struct Case {
    const char *what;
    WPARAM id;
    short cmd;
    BOOL limits;
    LONG m0, m1;
    const char *hex;
  };
  // Every case reads ramp8.bin and rewrites out.bin, so no case sees another's output; only the
  // cut case turns the range on, and its three-float answer matches marks 2 to 4 inclusive.
  const Case cases[] = {
      {"scale by 2", OSI_SCALE, 1, FALSE, 0, 0,
       "0000000000000040000080400000c04000000041000020410000404100006041"},
      {"offset -1 keeping zeros", OSI_OFFSET, 2, FALSE, 0, 0,
       "00000000000000000000803f0000004000004040000080400000a0400000c040"},
      {"flip at 7", OSI_FLIP, 1, FALSE, 0, 0,
       "0000e0400000c0400000a0400000804000004040000000400000803f00000000"},
      {"cut out 2 to 4", OSI_CUTSECT, 1, TRUE, 2, 4, "000000400000404000008040"},
      {"scroll by 3", OSI_SHIFTSECT, 3, FALSE, 0, 0,
       "00004040000080400000a0400000c0400000e040000000000000803f00000040"},
      {"left shift by 2", OSI_SHIFTSECT, 1, FALSE, 0, 0,
       "0000004000004040000080400000a0400000c0400000e0400000000000000000"},
  };
  CopyFixture("ramp8.bin");
  Cnv.Scalar_FAry[0] = 2.0f;
  Cnv.OffSet_FAry[0] = -1.0f;
  Cnv.Flip_FAry[0] = 7.0f;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.m0;
    Win.Mark_LAry[0][1] = c.m1;
    // Shift points are 3 for the scroll case (command 3) and 2 for every other case, which is the
    // amount the left shift with command 1 moves by.
    Cnv.ShiftPts_LAry[0] = c.id == OSI_SHIFTSECT && c.cmd == 3 ? 3 : 2;
    ASSERT_TRUE(OSIFile(0, 0, c.id, Name(L"ramp8.bin"), Name(L"out.bin"), c.cmd, FALSE, FALSE));
    EXPECT_EQ(Hex(ReadBytes("out.bin")), c.hex);
  }
}

TEST_F(FixtureBytes, AutoScaleOfValuesFromMinus2To3) {
  CopyFixture("minus2to3.bin");
  std::wcscpy(Dsp.TFlnm[0], L"minus2to3.bin");
  Dsp.Dsp_Stat[0] = TRUE;
  Dsp.Dig_Stat[0] = FALSE;
  Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 0;
  ASSERT_TRUE(CnvAutoScalarOffSetChn(0));
  EXPECT_NEAR(Dsp.Mult[0], 1.96, 1e-12);
  EXPECT_NEAR(Dsp.OffSet[0], 2.05, 1e-12);
}

} // namespace
