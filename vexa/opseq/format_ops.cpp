// Format conversions of the file-operation engine: 16-bit and 32-bit integer
// and 64-bit float files to float channel files (optionally converter counts
// to volts), swapping the bytes of 16-bit values, the byte-swapped 16-bit
// data form of an outside laboratory (DRAV), and reversing the point order.
// All of them read the whole input and ignore the point range.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "vexa/core/debug_log.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// Volts per count and offset of the converter chosen in Cnv.
void AdcScale(float *scale, float *offset) {
  const float span = Cnv.Bipolar_Stat ? 20.0f : 10.0f;
  const float counts = Cnv.Bit16_Stat ? 65536.0f : 4096.0f;
  *scale = span / counts;
  *offset = Cnv.Bipolar_Stat ? -10.0f : 0.0f;
}

// Reads whole elements of `size` bytes from the start of the input in blocks
// of OSI_BLK_PTS elements and hands each block to fn(bytes, count); a trailing
// part of an element is dropped.
template <class F> void ElementStream(OSICTX *c, size_t size, F &&fn) {
  unsigned char *const raw = OsiRawBlock(c, OSI_BLK_PTS * size);
  if (!raw) {
    ShellMessage(L"Error", L"OSIFile()\n\nblk_fpt/blk_lpt/blk_spt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  if (!OsiSeekPts(c->i_fd, 0)) return;
  for (;;) {
    int64_t got = OsiReadBytes(c->i_fd, raw, (int64_t)OSI_BLK_PTS * (int64_t)size);
    LONG n = (LONG)(got / (int64_t)size);
    if (n <= 0) break;
    if (!fn(raw, n)) return;
    if (got < (int64_t)OSI_BLK_PTS * (int64_t)size) break;
  }
}

// 2047, 2048: signed integers to floats, counts scaled to volts with ADCConv_Stat.
template <class T> void IntegerToFloat(OSICTX *c) {
  const bool adc = Cnv.ADCConv_Stat != 0;
  float scale, offset;
  AdcScale(&scale, &offset);
  float *out = c->blk_fpt;
  ElementStream(c, sizeof(T), [&](const unsigned char *bytes, LONG n) {
    for (LONG k = 0; k < n; ++k) {
      T v;
      std::memcpy(&v, bytes + (size_t)k * sizeof(T), sizeof(T)); // little-endian, as the files are
      out[k] = adc ? (float)v * scale + offset : (float)v;
    }
    return OsiWritePts(c, out, n);
  });
}

// 2049: 64-bit floats rounded to the nearest 32-bit float.
void DoubleToFloat(OSICTX *c) {
  float *out = c->blk_fpt;
  ElementStream(c, sizeof(double), [&](const unsigned char *bytes, LONG n) {
    for (LONG k = 0; k < n; ++k) {
      double v;
      std::memcpy(&v, bytes + (size_t)k * sizeof(double), sizeof(double));
      out[k] = (float)v;
    }
    return OsiWritePts(c, out, n);
  });
}

// 2062: the two bytes of every 16-bit value swapped, written as 16 bits.
void SwapBytes16(OSICTX *c) {
  ElementStream(c, 2, [&](unsigned char *bytes, LONG n) {
    for (LONG k = 0; k < n; ++k) {
      unsigned char t = bytes[2 * k];
      bytes[2 * k] = bytes[2 * k + 1];
      bytes[2 * k + 1] = t;
    }
    return OsiWriteBytes(c, bytes, (int64_t)n * 2);
  });
}

// 2022: the blocks from the last to the first, each written backwards; with
// cmd_id 1 the display axis turns round so that the points keep their frequencies.
void Reverse(OSICTX *c) {
  float *const rev = OsiSecondBlock(c);
  if (!rev) return OsiNoCore(c, L"REVERSAL FILE OPERATION", L"f1_pt");
  const int64_t n = c->fl_sz;
  int64_t blocks = n / OSI_BLK_PTS;
  DebugArea(OSI_DEBUG_AREA, L"REVERSE FILE OPT\n");
  DebugArea(OSI_DEBUG_AREA, L"FL_SZ=%ld BLK_TOT=%ld BLK_TOT*BLOCK=%ld\n", (long)n, (long)blocks,
            (long)(blocks * OSI_BLK_PTS));
  if (n % OSI_BLK_PTS == 0) blocks -= 1;
  DebugArea(OSI_DEBUG_AREA, L"FL_SZ=%ld BLK_TOT=%ld BLK_TOT*BLOCK=%ld\n", (long)n, (long)blocks,
            (long)(blocks * OSI_BLK_PTS));
  for (int64_t b = blocks; b >= 0; --b) {
    DebugArea(OSI_DEBUG_AREA, L"BLK_CNT=%ld\n", (long)b);
    LONG got = OsiSeekPts(c->i_fd, b * OSI_BLK_PTS) ? OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS) : 0;
    if (got <= 0) {
      ShellMessage(L"Warning", L"FILE REVERSAL OPERATION\n\nREAD ERROR\n\nABORTING");
      c->ret_stat = FALSE;
      return;
    }
    for (LONG k = 0; k < got; ++k) rev[(size_t)k] = c->blk_fpt[got - 1 - k];
    if (!OsiWritePts(c, rev, got)) return;
  }
  if (c->cmd_id == 1 && c->ret_stat && n > 0) {
    Dsp.Init_FrqAbs += Dsp.Frq_Stp[3] * (double)(n - 1);
    Dsp.Fsr = -Dsp.Fsr;
    if (Dsp.Pts_FSR != 0) Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  }
}

} // namespace

void OsiDravConvert(OSICTX *c) {
  const int chn = c->chn;
  if (chn < 0 || chn > 9) {
    c->noop = TRUE;
    return;
  }
  if (c->msg_stat)
    Dsp.Dig_Stat[chn] =
        ShellMessage(L"Question", L"VX SQUARE (DRAV) FILE OPERATION\n\nDATA IN DIGITAL [YES] | VOLTAGE [NO] FORM?") ==
                IDYES
            ? TRUE
            : FALSE;
  const bool digital = Dsp.Dig_Stat[chn] != 0;
  float *out = c->blk_fpt;
  ElementStream(c, 2, [&](const unsigned char *bytes, LONG n) {
    for (LONG k = 0; k < n; ++k) {
      // The file holds the most significant byte first.
      const int16_t count = (int16_t)(uint16_t)(((unsigned)bytes[2 * k] << 8) | bytes[2 * k + 1]);
      if (digital) {
        const float f = (float)count;
        const int64_t sq = (int64_t)(f * f);
        out[k] = (float)(sq >> 10);
      } else {
        out[k] = (float)count * (20.0f / 65536.0f);
      }
    }
    return OsiWritePts(c, out, n);
  });
}

void OsiFormatOp(OSICTX *c) {
  switch (c->id) {
  case OSI_SHORT2FLOAT: IntegerToFloat<int16_t>(c); break;
  case OSI_LONG2FLOAT: IntegerToFloat<int32_t>(c); break;
  case OSI_DOUBL2FLOAT: DoubleToFloat(c); break;
  case OSI_SWAPBYTES: SwapBytes16(c); break;
  case OSI_REVERSE: Reverse(c); break;
  default: c->noop = TRUE; break;
  }
}
