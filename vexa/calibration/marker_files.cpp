// Marker files: equally spaced markers, frequency and value at the markers,
// threshold-crossing and air-wavelength markers.
#include "vexa/calibration/marker_files.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/air_wavelength.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/jump_procs.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"

namespace {

// Settings of the threshold and wavelength markers; nothing sets them.
struct MKWRITER {
  // CreateXYMarkerFile marks a sample once it reaches mk_offset plus mk_thresinc times the number
  // of markers written so far.
  double mk_thresinc, mk_offset;
  double mk_begwla, mk_endwla, mk_delwla;  // air wavelength range and step, nm
  double mk_begwlv, mk_endwlv;
  double mk_begcm, mk_endcm;               // wavenumber range of the channel, cm-1
};
const MKWRITER Mk = {};

} // namespace

BOOL CreateMarkerFile(void) {
  // A zero spacing would never advance the loop, and a negative one would never reach the end, so
  // both are refused before any file is touched.
  if (Cnl.C_Fl_Inc <= 0) {
    ShellMessage(L"Warning", L"MARKER FILE [%ls]\n\nMARKER SPACING [%ld] MUST BE POSITIVE\n\nABORTING", Cnl.C_PosFlnm,
                 (long)Cnl.C_Fl_Inc);
    return FALSE;
  }
  // Any answer but YES returns before the output is opened, so the existing file stays as it was.
  if (PlatformFileExists(Cnl.C_PosFlnm) &&
      ShellMessage(L"Question", L"MARKER FILE [%ls] EXISTS\n\nOVERWRITE [YES] | ABORT [NO]", Cnl.C_PosFlnm) != IDYES)
    return FALSE;
  PLATFORMREPLACE out;
  if (!JumpOutOpen(&out, Cnl.C_PosFlnm, L" FOR WRITING\n\nABORTING")) return FALSE;
  // The counter is a long long so that adding the spacing cannot wrap a LONG before it is compared
  // with the end.
  for (long long p = (long long)Cnl.C_Fl_Beg + Cnl.C_Fl_Inc; p < Cnl.C_Fl_End; p += Cnl.C_Fl_Inc)
    FilePrintf(out.fp, "%ld\n", (long)p);
  return JumpOutCommit(&out, L" FOR WRITING\n\nABORTING");
}

BOOL ManMks2FrqItnFile(short chn) {
  if (chn < 0 || chn > 8) return FALSE;
  const TCHAR *data = Dsp.TFlnm[chn];
  CheckedInput in;
  if (!in.Open(data)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN FILE [%ls] FOR READING", data);
    return FALSE;
  }
  const TCHAR *name = L"FrqItn.dat";
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, name, L"__vxfrqitn", L"w")) {
    ShellMessage(L"Warning", L"FAILED TO OPEN FILE [%ls] FOR WRITING", name);
    return FALSE;
  }
  // Each sample is a 4-byte float, and a trailing partial sample is not counted as a point.
  const long long points = in.Bytes() / 4;
  BOOL ok = TRUE;
  CalText mk;
  // A marker file that is absent is no error: the loop is skipped and FrqItn.dat is written empty.
  if (!mk.Open(Cnl.C_PosFlnm) && !mk.Absent()) {
    ShellMessage(L"Warning", L"FAILED TO OPEN FILE [%ls] FOR READING\n\nTHE FILE %ls", Cnl.C_PosFlnm,
                 mk.Input().OpenFault().c_str());
    ok = FALSE;
  } else if (mk.Input().IsOpen()) {
    TCHAR line[255];
    for (unsigned long n = 1; ok && mk.ReadLine(line, 255) >= 0; n++) {
      LONG p = 0;
      const int kind = ManMarkerLinePosition(line, 1, &p);
      if (kind == MARKER_WORD_BAD) {
        ManMarkerBadWord(Cnl.C_PosFlnm, n, ManMarkerFieldWord(line, 1));
        ok = FALSE;
        break;
      }
      // Lines that begin with no number are passed over without a message.
      if (kind != MARKER_WORD_POSITION) continue;
      float v = 0.0f;
      // The bounds test comes before the seek, so a marker at or past the last point is refused
      // rather than read.
      if (p < 0 || p >= points || !CalSeekPoint(in.Fd(), p) || CalReadFloats(&in, &v, 1) != 1) {
        ShellMessage(L"Warning",
                     L"MARKER [%ld] ON LINE [%lu] OF [%ls] LIES OUTSIDE CHANNEL FILE [%ls] OF [%ld] POINTS\n\nABORTING",
                     (long)p, n, Cnl.C_PosFlnm, data, (long)points);
        ok = FALSE;
        break;
      }
      // The frequency in eight decimals; the channel's value, an intensity
      // that spans decades, in seven digits of the exponent (eight decimals
      // wrote a value below 5e-9 as 0).
      FilePrintf(out.fp, "%16.8lf %16.6e\n", FilePos2AbsFrq(3, (LONG)p), (double)v);
    }
  }
  // A channel or marker file that changed during the read leaves the older FrqItn.dat in place.
  if (ok) ok = CheckedInputsStand(L"ManMks2FrqItnFile()", {&in, &mk.Input()}, name);
  if (!ok) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  if (!PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN FILE [%ls] FOR WRITING", name);
    return FALSE;
  }
  ShellMessage(L"Info", L"FRQ/ITN WRITTEN TO FILE [%ls]", name);
  return TRUE;
}

BOOL CreateXYMarkerFile(void) {
  CheckedInput in;
  PLATFORMREPLACE out;
  if (!JumpOpenSignal(&in, &out)) return FALSE;
  double t = 0.0;
  long long last = 0, i = 0;
  std::vector<float> buf(65536);
  for (size_t got; (got = CalReadFloats(&in, buf.data(), buf.size())) > 0;) {
    for (size_t k = 0; k < got; k++, i++) {
      // The test `i != last + 1` keeps the sample right after a marked one from being marked, even
      // when it clears the raised threshold.
      if (buf[k] >= Mk.mk_offset + t && i != last + 1) {
        FilePrintf(out.fp, "%ld\n", (long)i);
        t += Mk.mk_thresinc;
        last = i;
      }
    }
  }
  return JumpOutCommit(&out, L" FOR WRITING", L"CreateXYMarkerFile()", {&in});
}

void CreateFreqMarkerFile(int chn) {
  PLATFORMREPLACE out;
  // The output is opened before the channel and step checks, so a refused call still replaces the
  // file with an empty one.
  if (!JumpOutOpen(&out, Cnl.C_PosFlnm, L" FOR WRITING")) return;
  const double span = Mk.mk_endcm - Mk.mk_begcm;
  // A positive step keeps the loop finite, and a nonzero span keeps the division defined.
  if (chn >= 0 && chn <= 8 && Mk.mk_delwla > 0.0 && span != 0.0) {
    for (double wl = Mk.mk_begwla; wl < Mk.mk_endwla; wl += Mk.mk_delwla) {
      double vac = 0.0;
      wlair2vac(wl, 25.0, 760.0, 0.0, 1e-7, &vac);
      // With wavenumbers 10000 to 20000 cm-1 and a channel size of 1,000,000, a wavenumber of
      // 15000 falls at 0.5 × 1,000,000 = point 500000.
      FilePrintf(out.fp, "%ld\n", (long)std::trunc((1e7 / vac - Mk.mk_begcm) / span * Dsp.Fl_Sz[3][chn]));
    }
  }
  // The commit result is dropped, so a write failure shows only as its warning.
  JumpOutCommit(&out, L" FOR WRITING");
}
