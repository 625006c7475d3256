// LeCroy waveform traces into a channel file of calibrated samples: the
// descriptor block "WAVEDESC" located in the first 50 bytes, its fields read
// at their offsets from the mark, the 16-bit sample array behind the blocks
// that follow it.
#include "vexa/instruments/ftmw_convert.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/instruments/convert_io.h"
#include "vexa/instruments/le_fields.h"
#include "vexa/instruments/sensor_files.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

constexpr short kTraceArea = 109;
constexpr size_t kProbe = 50;
// The descriptor fields read end with HORIZ_OFFSET at bytes 180-187.
constexpr size_t kFieldsEnd = 188;
// COMM_ORDER value of a descriptor whose numbers run high byte first.
constexpr int16_t kHighFirst = 0;
// Time base fields within +-1e12 (seconds, or hertz for a spectrum trace);
// the sampling interval positive and normal.
constexpr double kMaxAxis = 1e12;
// Gain and offset small enough that gain x sample - offset stays a finite
// float for every 16-bit sample.
constexpr double kMaxGain = FLT_MAX / 65536.0, kMaxOffset = FLT_MAX / 2.0;

// The descriptor fields the conversion uses.
struct WAVEDESC {
  int16_t comm_type;
  int16_t comm_order;
  int32_t wave_descriptor;
  int32_t user_text;
  int32_t trigtime_array;
  int32_t wave_array_1;
  char instrument_name[17];
  int32_t wave_array_count;
  int32_t subarray_count;
  float vertical_gain;
  float vertical_offset;
  float horiz_interval;
  double horiz_offset;
};

void ReadFields(const unsigned char *d, WAVEDESC *w) {
  w->comm_type = LeInt16At(d + 32);
  w->comm_order = LeInt16At(d + 34);
  w->wave_descriptor = LeInt32At(d + 36);
  w->user_text = LeInt32At(d + 40);
  w->trigtime_array = LeInt32At(d + 48);
  w->wave_array_1 = LeInt32At(d + 60);
  std::memcpy(w->instrument_name, d + 76, 16);
  w->instrument_name[16] = 0;
  w->wave_array_count = LeInt32At(d + 116);
  w->subarray_count = LeInt32At(d + 144);
  w->vertical_gain = LeFloatAt(d + 156);
  w->vertical_offset = LeFloatAt(d + 160);
  w->horiz_interval = LeFloatAt(d + 176);
  w->horiz_offset = LeDoubleAt(d + 180);
}

// A descriptor field beyond its range: the Warning naming it; FALSE.
BOOL RefuseField(const TCHAR *field, double v, const TCHAR *range) {
  ShellMessage(L"Warning", L"FILE [%ls]\n\nDESCRIPTOR FIELD %ls [%lg] IS NOT %ls\n\nABORTING", Cnv.FTMW_In_Path, field, v,
               range);
  return FALSE;
}

// The time base as the display can take it; FALSE after the Warning.
BOOL TimeBaseUsable(const WAVEDESC &w) {
  const double intv = w.horiz_interval;
  if (!(std::isfinite(intv) && intv >= FLT_MIN && intv <= kMaxAxis))
    return RefuseField(L"HORIZ_INTERVAL", intv, L"A POSITIVE INTERVAL UP TO 1e12");
  if (!(std::isfinite(w.horiz_offset) && std::fabs(w.horiz_offset) <= kMaxAxis))
    return RefuseField(L"HORIZ_OFFSET", w.horiz_offset, L"A FINITE OFFSET WITHIN +-1e12");
  if (w.horiz_offset + intv == w.horiz_offset)
    return RefuseField(L"HORIZ_INTERVAL", intv, L"A STEP THAT MOVES FROM HORIZ_OFFSET");
  return TRUE;
}

void SetTimeAxis(const WAVEDESC &w) {
  Dsp.Init_FrqAbs = w.horiz_offset;
  Dsp.Pts_FSR = 1;
  Dsp.Fsr = w.horiz_interval;
}

std::wstring Widen(const char *s) {
  std::wstring out;
  for (; *s; s++) out += (wchar_t)(unsigned char)*s;
  return out;
}

// Everything after the output was opened: TRUE when the samples were
// converted and written into `out`.
BOOL Convert(CheckedInput &in, SENSOROUT *out) {
  const TCHAR *path = Cnv.FTMW_In_Path;
  char probe[kProbe + 1] = {};
  if (in.StreamRead(probe, 1, kProbe) != kProbe || std::strstr(probe, "WAVEDESC") == nullptr) {
    ShellMessage(L"Warning", L"FILE [%ls] IS NOT A LECROY WAVEFORM FILE", path);
    return FALSE;
  }
  const long long desc = std::strstr(probe, "WAVEDESC") - probe;
  const unsigned long long bytes = (unsigned long long)in.Bytes();
  unsigned char d[kFieldsEnd];
  WAVEDESC w = {};
  if (bytes < (unsigned long long)desc + kFieldsEnd || std::fseek(in.Stream(), (long)desc, SEEK_SET) != 0 ||
      in.StreamRead(d, 1, kFieldsEnd) != kFieldsEnd) {
    ShellMessage(L"Warning", L"FILE [%ls] ENDS INSIDE ITS WAVEFORM DESCRIPTOR\n\nABORTING", path);
    return FALSE;
  }
  ReadFields(d, &w);
  if (w.wave_descriptor < (int32_t)kFieldsEnd || bytes < (unsigned long long)desc + (unsigned long long)w.wave_descriptor) {
    ShellMessage(L"Warning", L"FILE [%ls] ENDS INSIDE ITS WAVEFORM DESCRIPTOR OF [%ld] BYTES\n\nABORTING", path,
                 (long)w.wave_descriptor);
    return FALSE;
  }
  if (w.comm_order == kHighFirst) {
    ShellMessage(L"Warning", L"FILE [%ls]\n\nWAVEFORM RECORD IS HIGH BYTE FIRST & NOT AVAILABLE\n\nABORTING", path);
    return FALSE;
  }
  ShellMessage(L"Warning",
               L"LECROY INSTRUMENT NAME = [%ls]\nNUMBER OF SEGMENTS=[%ld]  WAVEDESCRIPTOR=[%ld]\nARRAY SIZE=[%ld]  "
               L"ARRAY CT=[%ld]\nHORZ INTV=[%e]  HORZ OFFSET=[%le]\nVERT GAIN=[%e]  VERT OFFSET=[%e]",
               Widen(w.instrument_name).c_str(), (long)w.subarray_count, (long)w.wave_descriptor,
               (long)w.wave_array_1, (long)w.wave_array_count, (double)w.horiz_interval, w.horiz_offset,
               (double)w.vertical_gain, (double)w.vertical_offset);
  if (w.subarray_count > 1) {
    ShellMessage(L"Warning", L"WAVEFORM IS SEQUENCE & NOT AVAILABLE YET");
    return FALSE;
  }
  if (!TimeBaseUsable(w)) return FALSE;
  if (w.comm_type == 0) {
    ShellMessage(L"Warning", L"WAVEFORM RECORD IS BYTE & NOT AVAILABLE YET");
    SetTimeAxis(w);
    return FALSE;
  }
  // The sample array must lie whole inside the file: nothing is made up for
  // samples the file does not hold.
  const long long start = desc + (long long)w.wave_descriptor + w.user_text + w.trigtime_array;
  if (w.user_text < 0 || w.trigtime_array < 0 || w.wave_array_count < 1 ||
      (unsigned long long)start + 2ull * (unsigned long long)w.wave_array_count > bytes) {
    ShellMessage(L"Warning",
                 L"FILE [%ls]\n\nSAMPLE ARRAY OF [%ld] SAMPLES FROM BYTE [%lld] DOES NOT LIE IN THE FILE OF [%llu] "
                 L"BYTES\n\nABORTING",
                 path, (long)w.wave_array_count, start, bytes);
    return FALSE;
  }
  if (!(std::isfinite(w.vertical_gain) && std::fabs(w.vertical_gain) <= kMaxGain))
    return RefuseField(L"VERTICAL_GAIN", w.vertical_gain, L"A FINITE GAIN WITHIN +-5e33");
  if (!(std::isfinite(w.vertical_offset) && std::fabs(w.vertical_offset) <= kMaxOffset))
    return RefuseField(L"VERTICAL_OFFSET", w.vertical_offset, L"A FINITE OFFSET WITHIN +-1.7e38");
  std::vector<unsigned char> raw;
  std::vector<float> values;
  try {
    raw.resize((size_t)w.wave_array_count * 2);
  } catch (...) {
    ShellMessage(L"Error", L"CnvB2BFile()/s_itn_pt - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  if (std::fseek(in.Stream(), (long)start, SEEK_SET) != 0 || in.StreamRead(raw.data(), 2, (size_t)w.wave_array_count) !=
                                                        (size_t)w.wave_array_count) {
    ShellMessage(L"Warning", L"FILE [%ls]\n\nSAMPLE ARRAY READ ERROR\n\nABORTING", path);
    return FALSE;
  }
  try {
    values.resize((size_t)w.wave_array_count);
  } catch (...) {
    ShellMessage(L"Error", L"CnvB2BFile()/f_itn_pt - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  for (size_t i = 0; i < values.size(); i++) {
    const float sample = (float)LeInt16At(&raw[2 * i]);
    values[i] = w.vertical_gain * sample - w.vertical_offset;
  }
  SensorOutFloats(out, values.data(), values.size());
  if (!ConvertInputStands(in)) return FALSE;
  if (!SensorOutClose(out)) {
    ShellMessage(L"Warning", L"FAILED TO WRITE BINARY OUTPUT FILE [%ls]\n\nABORTING", Cnv.FTMW_BinOut_TFlnm);
    return FALSE;
  }
  SetTimeAxis(w);
  return TRUE;
}

}  // namespace

BOOL CnvLecroyWaveformRead(void) {
  CheckedInput in;
  if (!ConvertOpenInput(&in, Cnv.FTMW_In_Path)) return FALSE;
  SENSOROUT out;
  if (!ConvertCreateOutput(&out, &in, FALSE, L"LECROY WAVEFORM CONVERSTION\n\nABORTED")) return FALSE;
  DebugArea(kTraceArea, L"ENTER CnvB2BFile()\n");
  BOOL ok = Convert(in, &out);
  if (!ok && out.replace.fp != nullptr) {
    out.ok = FALSE;
    SensorOutClose(&out);
  }
  in.Close();
  DebugArea(kTraceArea, L"EXIT CnvB2BFile()\n");
  return ok;
}
