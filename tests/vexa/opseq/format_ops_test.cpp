// Format conversions and reversal: integer and double files to floats (with
// the converter scales), byte swapping, the byte-swapped DRAV data form and
// the reversal of a file with the display axis turned round.
#include "opseq_fixture.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "vexa/opseq/file_ops.h"

namespace {

class FormatOps : public OpseqTest {
protected:
  template <class T> static void WriteValues(const std::string &name, const std::vector<T> &v) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(v.data()), (std::streamsize)(v.size() * sizeof(T)));
  }
  static void WriteRaw(const std::string &name, const std::vector<unsigned char> &b) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(b.data()), (std::streamsize)b.size());
  }
};

TEST_F(FormatOps, IntegerConversionsWithTheConverterScales) {
  // Volts per count and offset of each converter, from the converter table.
  struct Case {
    const char *what;
    BOOL adc, bipolar, bit16;
    double scale, offset;
  };
  const std::vector<Case> cases = {
      {"counts as they are", FALSE, TRUE, TRUE, 1.0, 0.0},
      {"unipolar 16-bit", TRUE, FALSE, TRUE, 0.000152587890625, 0.0},
      {"unipolar 12-bit", TRUE, FALSE, FALSE, 0.00244140625, 0.0},
      {"bipolar 16-bit", TRUE, TRUE, TRUE, 0.00030517578125, -10.0},
      {"bipolar 12-bit", TRUE, TRUE, FALSE, 0.0048828125, -10.0},
  };
  const std::vector<int16_t> shorts = {0, 1, -1, 300, 32767, -32768};
  const std::vector<int32_t> longs = {0, 1, -1, 4095, 123456789, -2000000000};
  WriteValues("s.bin", shorts);
  WriteValues("l.bin", longs);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Cnv.ADCConv_Stat = c.adc;
    Cnv.Bipolar_Stat = c.bipolar;
    Cnv.Bit16_Stat = c.bit16;
    ASSERT_TRUE(OSIFile(0, 0, OSI_SHORT2FLOAT, Name(L"s.bin"), Name(L"s.flt"), 0, FALSE, FALSE));
    ASSERT_TRUE(OSIFile(0, 0, OSI_LONG2FLOAT, Name(L"l.bin"), Name(L"l.flt"), 0, FALSE, FALSE));
    std::vector<float> s = ReadFloats("s.flt"), l = ReadFloats("l.flt");
    ASSERT_EQ(s.size(), shorts.size());
    ASSERT_EQ(l.size(), longs.size());
    for (size_t k = 0; k < shorts.size(); ++k)
      EXPECT_EQ(s[k], c.adc ? (float)shorts[k] * (float)c.scale + (float)c.offset : (float)shorts[k]) << k;
    for (size_t k = 0; k < longs.size(); ++k)
      EXPECT_EQ(l[k], c.adc ? (float)longs[k] * (float)c.scale + (float)c.offset : (float)longs[k]) << k;
  }
  // The worked values: bipolar 16-bit counts 0 and 1.
  Cnv.ADCConv_Stat = Cnv.Bipolar_Stat = Cnv.Bit16_Stat = TRUE;
  ASSERT_TRUE(OSIFile(0, 0, OSI_SHORT2FLOAT, Name(L"s.bin"), Name(L"s.flt"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("s.flt")[0], -10.0f);
  EXPECT_NEAR(ReadFloats("s.flt")[1], -9.99969, 1e-5);
}

TEST_F(FormatOps, DoublesBecomeTheNearestFloatAndPartialElementsAreDropped) {
  const std::vector<double> d = {0.1, -1e-30, 3.0e38, 1.0 / 3.0};
  WriteValues("d.bin", d);
  std::ofstream("d.bin", std::ios::binary | std::ios::app).write("\x01\x02\x03", 3);
  ASSERT_TRUE(OSIFile(0, 0, OSI_DOUBL2FLOAT, Name(L"d.bin"), Name(L"d.flt"), 0, FALSE, FALSE));
  std::vector<float> f = ReadFloats("d.flt");
  ASSERT_EQ(f.size(), d.size());
  for (size_t k = 0; k < d.size(); ++k) {
    // No float lies nearer to the double than the one written.
    const double err = std::fabs((double)f[k] - d[k]);
    EXPECT_LE(err, std::fabs((double)std::nextafter(f[k], INFINITY) - d[k])) << k;
    EXPECT_LE(err, std::fabs((double)std::nextafter(f[k], -INFINITY) - d[k])) << k;
  }
  EXPECT_EQ(f[0], 0.100000001490116119384765625f);
}

TEST_F(FormatOps, SwapBytesWritesSixteenBitValuesSwapped) {
  WriteRaw("b.bin", {0x01, 0x02, 0x03});
  ASSERT_TRUE(OSIFile(0, 0, OSI_SWAPBYTES, Name(L"b.bin"), Name(L"b.out"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadBytes("b.out"), (std::vector<char>{0x02, 0x01}));
}

TEST_F(FormatOps, DravConversionInBothForms) {
  // Most significant byte first: counts 64, -2 and 1000.
  WriteRaw("drav.bin", {0x00, 0x40, 0xFF, 0xFE, 0x03, 0xE8});
  Dsp.Dig_Stat[2] = TRUE;
  ASSERT_TRUE(OSIFile(0, 2, OSI_SQR, Name(L"drav.bin"), Name(L"dig.flt"), 2, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("dig.flt"), (std::vector<float>{4.0f, 0.0f, 976.0f})); // n*n >> 10
  // The dialog's path: SQR asks, No selects the conversion, which asks the form.
  Answer({IDNO, IDNO});
  ASSERT_TRUE(OSIFile(0, 2, OSI_SQR, Name(L"drav.bin"), Name(L"volt.flt"), 0, FALSE, TRUE));
  EXPECT_FALSE(Dsp.Dig_Stat[2]);
  EXPECT_EQ(ReadFloats("volt.flt"), (std::vector<float>{64.0f * 20.0f / 65536.0f, -2.0f * 20.0f / 65536.0f,
                                                          1000.0f * 20.0f / 65536.0f}));
  // Without a channel nothing is written, and an in-place call keeps its input.
  ASSERT_TRUE(OSIFile(0, -1, OSI_SQR, Name(L"drav.bin"), Name(L"none.flt"), 2, FALSE, FALSE));
  EXPECT_TRUE(ReadBytes("none.flt").empty());
  EXPECT_FALSE(OSIFile(0, -1, OSI_SQR, Name(L"drav.bin"), Name(L"drav.bin"), 2, FALSE, FALSE));
  EXPECT_EQ(ReadBytes("drav.bin").size(), 6u);
}

TEST_F(FormatOps, ReverseByBlocks) {
  struct Case {
    const char *what;
    int n;
  };
  for (const Case &c : std::vector<Case>{{"empty", 0}, {"one block", 65536}, {"a block and a point", 65537},
                                          {"small", 5}}) {
    SCOPED_TRACE(c.what);
    std::vector<float> in = Ramp(c.n, 1.0f);
    WriteFloats("r.bin", in);
    Cnv.Limit_Stat[0] = TRUE; // conversions ignore the range
    Win.Mark_LAry[0][0] = 1;
    Win.Mark_LAry[0][1] = 3;
    ASSERT_TRUE(OSIFile(0, 0, OSI_REVERSE, Name(L"r.bin"), Name(L"r.out"), 0, FALSE, FALSE));
    std::vector<float> expect(in.rbegin(), in.rend());
    EXPECT_EQ(ReadFloats("r.out"), expect);
  }
}

TEST_F(FormatOps, ReverseWithTheAxisTurnedRound) {
  WriteFloats("r.bin", Ramp(11));
  Dsp.Init_FrqAbs = 100.0;
  Dsp.Fsr = 2.0;
  Dsp.Pts_FSR = 4;
  Dsp.Frq_Stp[3] = 0.5;
  ASSERT_TRUE(OSIFile(0, 0, OSI_REVERSE, Name(L"r.bin"), Name(L"r.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("r.bin").front(), 10.0f);
  // The reversed file keeps its frequencies: point 0 is now at 105, the step -0.5.
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 105.0);
  EXPECT_DOUBLE_EQ(Dsp.Fsr, -2.0);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], -0.5);
  EXPECT_EQ(Files(), (std::vector<std::string>{"r.bin"}));
}

} // namespace
