// LeCroy waveform conversion on traces written byte by byte from the
// template's field offsets: the calibrated samples, the time axis, and the
// records that are refused.
#include <cmath>
#include <cwchar>

#include "instr_fixture.h"
#include "platform/msgbox.h"
#include "vexa/instruments/ftmw_convert.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// The fields of one LeCroy record as TraceBytes lays them out. The defaults give a single-segment,
// 16-bit, low-byte-first record with a 346-byte descriptor and no user-text or trigger-time
// blocks.
struct Trace {
  std::string prefix;         // bytes before "WAVEDESC"
  int16_t comm_type = 1;      // 16-bit samples
  int16_t comm_order = 1;     // low byte first
  int32_t descriptor = 346;
  int32_t user_text = 0;
  int32_t trigtime = 0;
  int32_t subarrays = 1;
  float gain = 1e-3f, offset = 0.5f, interval = 2.5e-10f;
  double horiz_offset = -1.25e-6;
  std::vector<int16_t> samples;
  int32_t count = -1;         // WAVE_ARRAY_COUNT; -1: the number of samples
};

// Every field is written at a fixed offset from d, where "WAVEDESC" starts, so a prefix shifts
// them all. The array size at d + 60 is 2 bytes per sample. The samples follow the descriptor,
// user-text and trigger-time blocks; with an 11-byte prefix, 20 user-text and 16 trigger-time
// bytes they start at byte 11 + 346 + 20 + 16 = 393.
Bytes TraceBytes(const Trace &t) {
  Bytes b;
  b.PutText(0, t.prefix);
  const size_t d = t.prefix.size();
  b.PutText(d, "WAVEDESC");
  b.PutText(d + 16, "LECROY_2_3");
  b.Put16(d + 32, t.comm_type);
  b.Put16(d + 34, t.comm_order);
  b.Put32(d + 36, t.descriptor);
  b.Put32(d + 40, t.user_text);
  b.Put32(d + 48, t.trigtime);
  b.Put32(d + 60, (int32_t)(2 * t.samples.size()));
  b.PutText(d + 76, "WAVERUNNER6100A");
  const int32_t count = t.count < 0 ? (int32_t)t.samples.size() : t.count;
  b.Put32(d + 116, count);
  b.Put32(d + 144, t.subarrays);
  b.PutF(d + 156, t.gain);
  b.PutF(d + 160, t.offset);
  b.PutF(d + 176, t.interval);
  b.PutD(d + 180, t.horiz_offset);
  // The bytes between the last field written (ending at d + 188) and the end of the three blocks
  // are filled with 0x55, so the samples begin right after them.
  b.b.resize(d + (size_t)t.descriptor + (size_t)t.user_text + (size_t)t.trigtime, 0x55);
  for (int16_t s : t.samples) b.Append16(s);
  return b;
}

class LecroyTest : public InstrTest {
protected:
  // The axis values set here differ from anything a conversion sets, so ExpectAxisUnchanged can
  // tell whether a refused record touched them.
  void SetUp() override {
    InstrTest::SetUp();
    std::wcscpy(Cnv.FTMW_In_Path, L"C1_00001.TRC");
    std::wcscpy(Cnv.FTMW_BinOut_TFlnm, L"MW");
    Dsp.Init_FrqAbs = 5.0;
    Dsp.Pts_FSR = 100;
    Dsp.Fsr = 7.0;
  }
  // All 65536 values in ascending order, so sample i is i - 32768.
  static std::vector<int16_t> AllSamples() {
    std::vector<int16_t> s;
    for (int v = -32768; v <= 32767; v++) s.push_back((int16_t)v);
    return s;
  }
  void ExpectAxisUnchanged() {
    EXPECT_EQ(Dsp.Init_FrqAbs, 5.0);
    EXPECT_EQ(Dsp.Pts_FSR, 100);
    EXPECT_EQ(Dsp.Fsr, 7.0);
  }
};

// Every 16-bit sample becomes gain x sample - offset in single precision,
// with the descriptor found at byte 0 or behind an 11-byte prefix.
TEST_F(LecroyTest, SamplesAreCalibratedInSinglePrecision) {
  // The second pass finds the MW written by the first and so queues IDYES for the replace
  // question. boxes_ is not cleared between passes, which is why the summary warning counts 2 on
  // the prefixed pass.
  for (std::string prefix : {std::string(), std::string("#9000131418")}) {
    SCOPED_TRACE(prefix.size());
    Trace t;
    t.prefix = prefix;
    t.user_text = 20;
    t.trigtime = 16;
    t.samples = AllSamples();
    WriteBytes("C1_00001.TRC", TraceBytes(t).b);
    if (Exists("MW")) Answer({IDYES});
    ASSERT_TRUE(CnvLecroyWaveformRead());
    std::vector<float> out = ReadFloats("MW");
    ASSERT_EQ(out.size(), 65536u);
    for (size_t i = 0; i < out.size(); i++) {
      const float s = (float)t.samples[i];
      const float want = t.gain * s - t.offset;
      ASSERT_EQ(out[i], want) << i;
    }
    // From the gain and offset: 1e-3 x -32768 - 0.5 = -33.268.
    EXPECT_NEAR(out[0], -33.268f, 1e-3);
    // A good record sets the axis: the first time from HORIZ_OFFSET, one point per step, and the
    // step from HORIZ_INTERVAL widened from float to double.
    EXPECT_EQ(Dsp.Init_FrqAbs, -1.25e-6);
    EXPECT_EQ(Dsp.Pts_FSR, 1);
    EXPECT_EQ(Dsp.Fsr, (double)2.5e-10f);
    EXPECT_EQ(CountBoxes(L"Warning", L"LECROY INSTRUMENT NAME = [WAVERUNNER6100A]\nNUMBER OF SEGMENTS=[1]  "
                                     L"WAVEDESCRIPTOR=[346]\nARRAY SIZE=[131072]  ARRAY CT=[65536]"),
              prefix.empty() ? 1 : 2);
  }
}

// Records that are refused leave the old output and, but for the 8-bit
// record, the axis as they were; descriptor fields that are not finite or
// out of their range are refused with the field named, before the axis is
// set even for the 8-bit record.
TEST_F(LecroyTest, RefusedRecordsKeepTheOldOutput) {
  struct Case {
    const char *what;
    Trace trace;
    size_t cut;  // file cut to this many bytes (0: whole)
    const wchar_t *refusal;
    bool axis_set;
  };
  Trace sequence, bytes8, big, short_array, inside, not_lecroy, nan_gain, inf_gain, wide_gain, nan_offset, minus_intv,
      zero_intv, nan_intv, nan_hoff, far_hoff, still, bytes8_nan;
  sequence.subarrays = 4;
  sequence.samples = {1, 2};
  bytes8.comm_type = 0;
  bytes8.samples = {1, 2};
  big.comm_order = 0;
  big.samples = {1, 2};
  short_array.samples = {1, 2, 3};
  // The descriptor claims 10 samples but only 3 are written; with no prefix or extra blocks the
  // array starts at byte 346, which the refusal names.
  short_array.count = 10;
  inside.samples = {1};
  // With a 43-byte prefix, "WAVEDESC" ends at byte 51, past the first 50 bytes.
  not_lecroy.prefix = std::string(43, 'x');
  not_lecroy.samples = {1};
  for (Trace *t : {&nan_gain, &inf_gain, &wide_gain, &nan_offset, &minus_intv, &zero_intv, &nan_intv, &nan_hoff,
                   &far_hoff, &still, &bytes8_nan})
    t->samples = {1, 2};
  nan_gain.gain = std::nanf("");
  inf_gain.gain = -HUGE_VALF;
  wide_gain.gain = 1e34f;  // gain x 32767 would overflow a float
  nan_offset.offset = std::nanf("");
  minus_intv.interval = -7.7e16f;
  zero_intv.interval = 0.0f;
  nan_intv.interval = std::nanf("");
  nan_hoff.horiz_offset = std::nan("");
  far_hoff.horiz_offset = 1e13;
  still.horiz_offset = 1e6;
  still.interval = 1e-12f;  // does not move from 1e6
  bytes8_nan.comm_type = 0;
  bytes8_nan.interval = std::nanf("");
  // The cut lengths place the file's end inside the descriptor (150), past its last field but
  // short of its 346 bytes (300), and under 50 bytes (40).
  std::vector<Case> cases = {
      {"sequence", sequence, 0, L"WAVEFORM IS SEQUENCE & NOT AVAILABLE YET", false},
      {"8-bit", bytes8, 0, L"WAVEFORM RECORD IS BYTE & NOT AVAILABLE YET", true},
      {"high byte first", big, 0, L"WAVEFORM RECORD IS HIGH BYTE FIRST", false},
      {"short sample array", short_array, 0, L"SAMPLE ARRAY OF [10] SAMPLES FROM BYTE [346]", false},
      {"ends in the descriptor", inside, 150, L"ENDS INSIDE ITS WAVEFORM DESCRIPTOR", false},
      {"ends in its fields' block", inside, 300, L"ENDS INSIDE ITS WAVEFORM DESCRIPTOR OF [346] BYTES", false},
      {"mark beyond 50 bytes", not_lecroy, 0, L"IS NOT A LECROY WAVEFORM FILE", false},
      {"under 50 bytes", inside, 40, L"IS NOT A LECROY WAVEFORM FILE", false},
      {"NaN gain", nan_gain, 0, L"DESCRIPTOR FIELD VERTICAL_GAIN [nan] IS NOT A FINITE GAIN", false},
      {"infinite gain", inf_gain, 0, L"DESCRIPTOR FIELD VERTICAL_GAIN [-inf]", false},
      {"gain beyond the float range of the output", wide_gain, 0, L"DESCRIPTOR FIELD VERTICAL_GAIN [1e+34]", false},
      {"NaN offset", nan_offset, 0, L"DESCRIPTOR FIELD VERTICAL_OFFSET [nan]", false},
      {"negative interval", minus_intv, 0, L"DESCRIPTOR FIELD HORIZ_INTERVAL [-7.7e+16] IS NOT A POSITIVE", false},
      {"zero interval", zero_intv, 0, L"DESCRIPTOR FIELD HORIZ_INTERVAL [0]", false},
      {"NaN interval", nan_intv, 0, L"DESCRIPTOR FIELD HORIZ_INTERVAL [nan]", false},
      {"NaN first time", nan_hoff, 0, L"DESCRIPTOR FIELD HORIZ_OFFSET [nan]", false},
      {"first time beyond 1e12", far_hoff, 0, L"DESCRIPTOR FIELD HORIZ_OFFSET [1e+13]", false},
      {"interval that does not move the time", still, 0, L"IS NOT A STEP THAT MOVES FROM HORIZ_OFFSET", false},
      {"8-bit record with a NaN interval", bytes8_nan, 0, L"DESCRIPTOR FIELD HORIZ_INTERVAL [nan]", false},
  };
  // Each case starts from 4 bytes of 7 in MW, no boxes and the known axis. Since TearDown fails on
  // unused answers, every case, even one refused early, must ask the replace question exactly
  // once.
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("MW", {7, 7, 7, 7});
    Bytes b = TraceBytes(c.trace);
    if (c.cut) b.b.resize(c.cut);
    WriteBytes("C1_00001.TRC", b.b);
    boxes_.clear();
    Dsp.Init_FrqAbs = 5.0;
    Dsp.Pts_FSR = 100;
    Dsp.Fsr = 7.0;
    Answer({IDYES});
    EXPECT_FALSE(CnvLecroyWaveformRead());
    EXPECT_EQ(CountBoxes(L"Warning", c.refusal), 1);
    EXPECT_EQ(ReadBytes("MW"), (std::vector<unsigned char>{7, 7, 7, 7}));
    // Only the 8-bit record sets the axis before its refusal; the first time and the point count
    // are checked for it, not the step.
    if (c.axis_set) {
      EXPECT_EQ(Dsp.Init_FrqAbs, -1.25e-6);
      EXPECT_EQ(Dsp.Pts_FSR, 1);
    } else {
      ExpectAxisUnchanged();
    }
  }
  // The sequence refusal comes after the summary box.
  WriteBytes("C1_00001.TRC", TraceBytes(sequence).b);
  boxes_.clear();
  Answer({IDYES});
  EXPECT_FALSE(CnvLecroyWaveformRead());
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_NE(boxes_[1].text.find(L"LECROY INSTRUMENT NAME"), std::wstring::npos);
}

// After IDNO, the 1-byte MW stays. The missing input has no answer queued, so a question asked
// before its open fails would fail the test.
TEST_F(LecroyTest, DeclinedReplacementAndMissingInput) {
  Trace t;
  t.samples = {5};
  WriteBytes("C1_00001.TRC", TraceBytes(t).b);
  WriteBytes("MW", {1});
  Answer({IDNO});
  EXPECT_FALSE(CnvLecroyWaveformRead());
  EXPECT_TRUE(SawText(L"LECROY WAVEFORM CONVERSTION\n\nABORTED"));
  EXPECT_EQ(ReadBytes("MW").size(), 1u);
  std::wcscpy(Cnv.FTMW_In_Path, L"none.TRC");
  EXPECT_FALSE(CnvLecroyWaveformRead());
  EXPECT_TRUE(SawText(L"FAILED TO OPEN BINARY FILE [none.TRC] FOR READING\n\nTHE FILE DOES NOT EXIST"));
}

}  // namespace
