// FTMW spectrometer scans into one evenly spaced channel file: the kept centre
// parts of the overlapping measurements, zero ends, and the axis.
#include "vexa/instruments/ftmw_convert.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/instruments/convert_io.h"
#include "vexa/instruments/ftmw_header.h"
#include "vexa/instruments/le_fields.h"
#include "vexa/instruments/sensor_files.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

constexpr short kTraceArea = 109;
constexpr size_t kVoskRecord = 12;
// Frequencies and steps of a file lie within +-1e12 MHz; a field beyond
// that, not finite or denormal (damaged) is refused.
constexpr double kMaxMHz = 1e12;

// A frequency field as the conversion can use it; FALSE with the field and
// its value in *why.
bool FrequencyField(const TCHAR *name, double v, std::wstring *why) {
  if (std::isfinite(v) && std::fabs(v) <= kMaxMHz && (v == 0.0 || std::fabs(v) >= DBL_MIN)) return true;
  TCHAR text[300];
  TStrPrintf(text, 300, L"%ls [%lg] IS NOT A FREQUENCY WITHIN +-%lg MHz", name, v, kMaxMHz);
  *why = text;
  return false;
}

// The measurement geometry: points per measurement, the step between points
// and between measurement starts, and the kept points [ctr_beg, ctr_end).
struct FTMWGEOM {
  LONG intv_pts;
  double frq_stp, frq_intv, frq_jmp;
  LONG ctr_beg, ctr_pts, ctr_end;
  double ferror;
};

// Computes the geometry; FALSE with the reason in `why` when the kept part
// would not lie inside a measurement (no points, no step, measurements that
// neither overlap nor abut).
BOOL Geometry(LONG intv_pts, double frq_stp, double frq_jmp, FTMWGEOM *g, std::wstring *why) {
  TCHAR text[300];
  if (intv_pts <= 0) {
    TStrPrintf(text, 300, L"POINTS PER MEASUREMENT [%ld]", (long)intv_pts);
    *why = text;
    return FALSE;
  }
  if (!std::isfinite(frq_stp) || frq_stp == 0.0) {
    TStrPrintf(text, 300, L"STEP BETWEEN POINTS [%lf]", frq_stp);
    *why = text;
    return FALSE;
  }
  g->intv_pts = intv_pts;
  g->frq_stp = frq_stp;
  g->frq_jmp = frq_jmp;
  g->frq_intv = intv_pts * std::fabs(frq_stp);
  if (!std::isfinite(frq_jmp) || std::fabs(frq_jmp) > g->frq_intv * (1.0 + 1e-9)) {
    TStrPrintf(text, 300, L"STEP BETWEEN MEASUREMENTS [%lf] WIDER THAN A MEASUREMENT [%lf]", frq_jmp, g->frq_intv);
    *why = text;
    return FALSE;
  }
  double fctr_beg = std::fabs((g->frq_intv - std::fabs(frq_jmp)) / g->frq_intv / 2.0 * intv_pts);
  double fctr_end = std::fabs(fctr_beg + std::fabs(frq_jmp) / g->frq_intv * intv_pts);
  // Both lie within the measurement's points unless the steps are damaged
  // beyond what the checks above see (a width that is not finite).
  if (!(fctr_beg >= 0.0 && fctr_end <= intv_pts + 1.0)) {
    TStrPrintf(text, 300, L"KEPT POINTS [%lf]-[%lf] OUTSIDE A MEASUREMENT OF [%ld] POINTS", fctr_beg, fctr_end,
                  (long)intv_pts);
    *why = text;
    return FALSE;
  }
  g->ctr_beg = (LONG)(fctr_beg + 0.5);
  g->ctr_pts = (LONG)(fctr_end - fctr_beg + 0.5);
  g->ctr_end = g->ctr_beg + g->ctr_pts;
  if (g->ctr_pts < 1 || g->ctr_end > intv_pts) {
    TStrPrintf(text, 300, L"KEPT POINTS [%ld]-[%ld] OUTSIDE A MEASUREMENT OF [%ld] POINTS", (long)g->ctr_beg,
                  (long)g->ctr_end, (long)intv_pts);
    *why = text;
    return FALSE;
  }
  g->ferror = std::fabs(g->ctr_pts - (fctr_end - fctr_beg)) / g->ctr_pts * frq_jmp;
  return TRUE;
}

void RefuseGeometry(const std::wstring &why) {
  ShellMessage(L"Warning", L"FILE [%ls]\n\nFTMW MEASUREMENT GEOMETRY NOT USABLE\n\n%ls\n\nABORTING", Cnv.FTMW_In_Path,
               why.c_str());
}

void TraceGeometry(const FTMWGEOM &g) {
  DebugArea(kTraceArea,
            L"INTV_PTS=%ld FRQ_STP=%lf FRQ_INTV=%lf FRQ_JMP=%lf CTR_BEG=%ld CTR_PTS=%ld CTR_END=%ld FERROR=%lf\n",
            (long)g.intv_pts, g.frq_stp, g.frq_intv, g.frq_jmp, (long)g.ctr_beg, (long)g.ctr_pts, (long)g.ctr_end,
            g.ferror);
}

// 8-bit header text widened character by character.
std::wstring Widen(const String &field) {
  std::string s = HeadText(field);
  std::wstring w;
  for (unsigned char c : s) w += (wchar_t)c;
  return w;
}

// The axis of the output: frq_beg at point 0 and the span to frq_end over
// the output's points (intv_tot kept parts and the zero ends). frq_end lies
// one step beyond the last point (KORVAL), or is the frequency of the last
// point itself (VOSK, last_inclusive), whose span covers one step less.
struct FTMWAXIS {
  double init, fsr;
};
FTMWAXIS AxisOf(const FTMWGEOM &g, double frq_beg, double frq_end, LONG intv_tot, BOOL last_inclusive) {
  double points = (double)intv_tot * g.ctr_pts + g.intv_pts - g.ctr_pts;
  return {frq_beg, (frq_end - frq_beg) / (last_inclusive ? points - 1.0 : points) * 100.0};
}

// An axis the display can draw: a finite first frequency within range and a
// step of 100 points that is a normal number, within range, and moves the
// frequency. FALSE with the reason in *why.
bool AxisUsable(const FTMWAXIS &a, std::wstring *why) {
  const double step = a.fsr / 100.0;
  if (std::isfinite(a.init) && std::fabs(a.init) <= kMaxMHz && std::isfinite(a.fsr) && std::fabs(a.fsr) <= kMaxMHz &&
      std::fabs(step) >= DBL_MIN && a.init + step != a.init)
    return true;
  TCHAR text[300];
  TStrPrintf(text, 300, L"FREQUENCY AXIS OF FIRST POINT [%lg] AND [%lg] PER 100 POINTS NOT USABLE", a.init, a.fsr);
  *why = text;
  return false;
}

void SetAxis(const FTMWAXIS &a) {
  Dsp.Init_FrqAbs = a.init;
  Dsp.Pts_FSR = 100;
  Dsp.Fsr = a.fsr;
  Dsp.Frq_Stp[3] = Dsp.Fsr / 100.0;
}

void WriteZeros(SENSOROUT *out, LONG n) {
  std::vector<float> zeros((size_t)(n > 0 ? n : 0), 0.0f);
  SensorOutFloats(out, zeros.data(), zeros.size());
}

// A VOSK record: frequency and value.
double VoskFrq(const unsigned char *rec) { return LeDoubleAt(rec); }
float VoskValue(const unsigned char *rec) { return LeFloatAt(rec + 8); }

// The first measurement of a VOSK file: its record count and the distance
// to the next measurement's start. FALSE after the message of a refusal.
BOOL VoskFirstMeasurement(CheckedInput &in, unsigned long long records, double *frq_beg, double *frq_stp, LONG *intv_pts,
                          double *frq_jmp) {
  unsigned char rec[kVoskRecord];
  std::rewind(in.Stream());
  if (records == 0 || in.StreamRead(rec, 1, kVoskRecord) != kVoskRecord) {
    ShellMessage(L"Warning", L"INPUT FILE [%ls] HAS ZERO LENGTH!", Cnv.FTMW_In_Path);
    return FALSE;
  }
  *frq_beg = VoskFrq(rec);
  std::wstring why;
  if (!FrequencyField(L"FREQUENCY OF RECORD [0]", *frq_beg, &why)) {
    RefuseGeometry(why);
    return FALSE;
  }
  if (records < 2 || in.StreamRead(rec, 1, kVoskRecord) != kVoskRecord) {
    RefuseGeometry(L"FEWER THAN TWO RECORDS");
    return FALSE;
  }
  if (!FrequencyField(L"FREQUENCY OF RECORD [1]", VoskFrq(rec), &why)) {
    RefuseGeometry(why);
    return FALSE;
  }
  *frq_stp = std::fabs(VoskFrq(rec) - *frq_beg);
  if (!std::isfinite(*frq_stp) || *frq_stp == 0.0) {
    RefuseGeometry(L"FIRST TWO FREQUENCIES EQUAL");
    return FALSE;
  }
  std::rewind(in.Stream());
  unsigned long long k = 0;
  double last = *frq_beg;
  while (k < records && k <= (unsigned long long)INT32_MAX && in.StreamRead(rec, 1, kVoskRecord) == kVoskRecord) {
    last = VoskFrq(rec);
    if (last != *frq_beg + (double)k * *frq_stp) break;
    k++;
  }
  *intv_pts = (LONG)k;
  *frq_jmp = std::fabs(last - *frq_beg);
  return TRUE;
}

// Writes the kept parts of every full VOSK block; a last block of fewer
// records is no measurement and is left out with a Warning.
BOOL VoskConvert(CheckedInput &in, SENSOROUT *out, const FTMWGEOM &g, LONG *intv_tot, double *frq_end) {
  std::vector<unsigned char> block;
  std::vector<float> kept;
  try {
    block.resize((size_t)g.intv_pts * kVoskRecord);
    kept.resize((size_t)g.ctr_pts);
  } catch (...) {
    ShellMessage(L"Error", L"CnvB2BFile()/i_frq_pt/i_itn_pt - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  WriteZeros(out, g.ctr_beg);
  std::rewind(in.Stream());
  *intv_tot = 0;
  for (;;) {
    size_t got = in.StreamRead(block.data(), kVoskRecord, (size_t)g.intv_pts);
    if (got == 0) break;
    if (got < (size_t)g.intv_pts) {
      ShellMessage(L"Warning", L"NUMBER OF POINTS IN INTERVAL [%ld] != NUMBER READ [%ld]!\n\nABORTING",
                   (long)g.intv_pts, (long)got);
      break;
    }
    for (LONG i = 0; i < g.ctr_pts; i++) kept[(size_t)i] = VoskValue(&block[(size_t)(g.ctr_beg + i) * kVoskRecord]);
    SensorOutFloats(out, kept.data(), kept.size());
    *frq_end = VoskFrq(&block[(size_t)(g.intv_pts - 1) * kVoskRecord]);
    (*intv_tot)++;
    DebugArea(kTraceArea, L"FORWARD - INTV_TOT=%ld RD_CT=%ld\n", (long)*intv_tot, (long)got);
  }
  WriteZeros(out, g.intv_pts - g.ctr_end);
  return TRUE;
}

// Writes the kept parts of every KORVAL measurement, forward or reversed.
BOOL KorvalConvert(CheckedInput &in, SENSOROUT *out, const FTMWGEOM &g, BOOL forward, LONG *intv_tot) {
  std::vector<unsigned char> bytes;
  std::vector<float> kept;
  try {
    bytes.resize((size_t)g.intv_pts * 4);
    kept.resize((size_t)g.ctr_pts);
  } catch (...) {
    ShellMessage(L"Error", L"CnvB2BFile()/i_itn_pt - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  std::fseek(in.Stream(), HEADSERIESPAR_BYTES, SEEK_SET);
  WriteZeros(out, forward ? g.ctr_beg : g.intv_pts - g.ctr_end);
  *intv_tot = 0;
  for (;;) {
    size_t got = in.StreamRead(bytes.data(), 4, (size_t)g.intv_pts);
    if (got == 0) break;
    if (got < (size_t)g.intv_pts) {
      ShellMessage(L"Warning", L"NUMBER OF POINTS IN INTERVAL [%ld] != NUMBER READ [%ld]!\n\nABORTING",
                   (long)g.intv_pts, (long)got);
      break;
    }
    for (LONG i = 0; i < g.ctr_pts; i++) {
      LONG src = forward ? g.ctr_beg + i : g.ctr_end - 1 - i;
      kept[(size_t)i] = LeFloatAt(&bytes[(size_t)src * 4]);
    }
    SensorOutFloats(out, kept.data(), kept.size());
    (*intv_tot)++;
    DebugArea(kTraceArea, forward ? L"FORWARD - INTV_TOT=%ld RD_CT=%ld\n" : L"REVERSE - INTV_TOT=%ld RD_CT=%ld\n",
              (long)*intv_tot, (long)got);
  }
  WriteZeros(out, forward ? g.intv_pts - g.ctr_end : g.ctr_beg);
  return TRUE;
}

}  // namespace

BOOL CnvFTMWFileRead(TCHAR *version_kvstr, short pre_stat) {
  CheckedInput in;
  if (!ConvertOpenInput(&in, Cnv.FTMW_In_Path)) return FALSE;
  unsigned char head[HEADSERIESPAR_BYTES] = {};
  size_t head_got = in.StreamRead(head, 1, HEADSERIESPAR_BYTES);
  HeadSeriesParFromBytes(head, &HeadSeriesPar);
  const BOOL korval = head_got == HEADSERIESPAR_BYTES && std::strncmp(HeadSeriesPar.version_kvstr, "FTMW", 4) == 0;
  if (korval) {
    std::wcscpy(version_kvstr, L"KORVAL");
    ShellStatus(2, L"KORVAL FTMW VERSION %ls %ls", Widen(HeadSeriesPar.version_kvstr).c_str(),
                Widen(HeadSeriesPar.revision).c_str());
  } else {
    std::wcscpy(version_kvstr, L"VOSK");
    ShellStatus(2, L"VOSK FTMW VERSION");
  }
  if (pre_stat == 1) {
    in.Close();
    return TRUE;
  }
  DebugArea(kTraceArea, L"ENTER CnvB2BFile()\n");
  DebugArea(kTraceArea, korval ? L"KORVAL FTWM CONVERSION\n" : L"VOSK FTWM CONVERSION\n");

  // The geometry is settled, and checked against the file, before any
  // output is touched.
  const unsigned long long bytes = (unsigned long long)in.Bytes();
  FTMWGEOM g = {};
  std::wstring why;
  double frq_beg = 0.0;
  BOOL usable;
  if (korval) {
    const LONG raw = HeadSeriesPar.number_of_points_per_measurement;
    frq_beg = HeadSeriesPar.initial_frequency_MHz;
    DebugArea(kTraceArea, L"PTS=%ld INIT FRQ=%lf FRQ INC=%lf FRQ STP=%lf\n", (long)raw, frq_beg,
              HeadSeriesPar.frequency_increment_MHz, HeadSeriesPar.frequency_step_per_measurement_MHz);
    usable = FrequencyField(L"initial_frequency_MHz", frq_beg, &why) &&
             FrequencyField(L"frequency_increment_MHz", HeadSeriesPar.frequency_increment_MHz, &why) &&
             FrequencyField(L"frequency_step_per_measurement_MHz", HeadSeriesPar.frequency_step_per_measurement_MHz,
                            &why);
    if (usable && raw == INT32_MIN) {
      why = L"POINTS PER MEASUREMENT [-2147483648]";
      usable = FALSE;
    }
    usable = usable && Geometry(raw < 0 ? -raw : raw, HeadSeriesPar.frequency_increment_MHz,
                                HeadSeriesPar.frequency_step_per_measurement_MHz, &g, &why);
    if (usable && (bytes - HEADSERIESPAR_BYTES) / 4 < (unsigned long long)g.intv_pts) {
      why = L"NO COMPLETE MEASUREMENT IN THE FILE";
      usable = FALSE;
    }
  } else {
    double frq_stp = 0.0, frq_jmp = 0.0;
    LONG intv_pts = 0;
    if (!VoskFirstMeasurement(in, bytes / kVoskRecord, &frq_beg, &frq_stp, &intv_pts, &frq_jmp)) {
      in.Close();
      return FALSE;
    }
    usable = Geometry(intv_pts, frq_stp, frq_jmp, &g, &why);
  }
  if (!usable) {
    in.Close();
    RefuseGeometry(why);
    return FALSE;
  }
  TraceGeometry(g);

  SENSOROUT out;
  if (!ConvertCreateOutput(&out, &in, Cnv.FTMW_Ascii_Stat == 1, L"CONVERSION ABORTED!")) return FALSE;

  LONG intv_tot = 0;
  double frq_end = frq_beg;
  BOOL ok;
  if (korval) {
    const BOOL forward = (g.frq_stp > 0.0 && g.frq_jmp > 0.0) || (g.frq_stp < 0.0 && g.frq_jmp < 0.0);
    ok = KorvalConvert(in, &out, g, forward, &intv_tot);
    if (forward) {
      frq_end = frq_beg + intv_tot * g.frq_jmp + (g.intv_pts - g.ctr_pts) * g.frq_stp;
    } else {
      // Point 0 of a reversed output is the last point of the first
      // measurement, whichever way its points run.
      frq_beg = frq_beg + (g.intv_pts - 1) * g.frq_stp;
      frq_end = frq_beg + intv_tot * g.frq_jmp - (g.intv_pts - g.ctr_pts) * g.frq_stp;
    }
  } else {
    ok = VoskConvert(in, &out, g, &intv_tot, &frq_end);
  }
  // What was written stands only on an input that stood while it was read.
  ok = ok && ConvertInputStands(in);
  in.Close();
  if (!ok) {
    out.ok = FALSE;
    SensorOutClose(&out);
    return FALSE;
  }
  // The old output and axis stay unless the new axis can be drawn.
  const FTMWAXIS axis = AxisOf(g, frq_beg, frq_end, intv_tot, !korval);
  if (!AxisUsable(axis, &why)) {
    out.ok = FALSE;
    SensorOutClose(&out);
    RefuseGeometry(why);
    return FALSE;
  }
  if (!SensorOutClose(&out)) {
    ShellMessage(L"Warning", L"FAILED TO WRITE BINARY OUTPUT FILE [%ls]\n\nABORTING", Cnv.FTMW_BinOut_TFlnm);
    return FALSE;
  }
  SetAxis(axis);
  if (korval) {
    std::wstring comment = Widen(HeadSeriesPar.name) + L" - " + Widen(HeadSeriesPar.comment);
    TStrCopyCut(Dsp.Comment_TStr, 500, comment.c_str());
    TStrCopyCut(Dsp.Date_TStr, 256, Widen(HeadSeriesPar.date).c_str());
    TStrCopyCut(Dsp.Time_TStr, 256, Widen(HeadSeriesPar.time).c_str());
  }
  if (Dsp.Fsr < 0.0 &&
      !OSIFile(0, -1, OSI_REVERSE, Cnv.FTMW_BinOut_TFlnm, Cnv.FTMW_BinOut_TFlnm, 1, TRUE, FALSE)) {
    ShellMessage(L"Warning", L"CnvB2BFile()\n\nFILE REVERSAL ERROR!\n\nABORTING");
    return FALSE;
  }
  ShellStatus(3, L"MAX ERROR IN INTV [%lf]=[%lf]", g.frq_jmp, g.ferror);
  DebugArea(kTraceArea, L"EXIT CnvB2BFile()\n");
  return TRUE;
}
