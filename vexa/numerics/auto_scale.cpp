// Automatic display scale and offset from the extremes of channel files.
#include "vexa/numerics/auto_scale.h"

#include <memory>
#include <new>
#include <string>

#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/numerics/channel_io.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// Each selected channel that is displayed (Dsp_Stat nonzero) is read block by block through
// CheckedInput, and its Mult and OffSet are set from the smallest and largest value. A failure on
// one channel returns at once, so the channels already treated keep their new scale and no redraw
// happens.
BOOL CnvAutoScalarOffSetChn(short chn_sel) {
  int first = chn_sel, last = chn_sel;
  if (chn_sel == -1) {
    if (Win.Act_NChns == 0) return FALSE;
    first = 0;
    // Selecting all spans channels 0 to 8, and any that are not displayed are skipped in the loop.
    last = 8;
    if (Win.Act_NChns > 1) {
      int answer = MessageBox(Win.Parent_Hwnd, L"AUTO SCALE & OFFSET ALL DISPLAYED CHANNELS [YES] | ABORT [NO]?",
                              L"Question", MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return FALSE;
      // NO treats the active channel alone.
      if (answer == IDNO) first = last = Win.Act_ChnNo;
    }
  }
  if (first < 0 || last > 9) return FALSE;
  std::unique_ptr<float[]> blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!blk) {
    ShellMessage(L"Error", L"CnvAutoScalarOffSetChn()/tmp_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  const int64_t m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
  // Both marks at zero mean no interval, so the whole file counts. Otherwise a point counts when
  // its index lies from m0 to m1, both ends included.
  const bool marked = m0 != 0 || m1 != 0;
  for (int c = first; c <= last; ++c) {
    if (!Dsp.Dsp_Stat[c]) continue;
    // Read through the checked input: the scale comes from the channel as
    // it stood, or the channel keeps the one it had.
    CheckedInput in;
    if (!in.Open(Dsp.TFlnm[c])) {
      ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nABORTING", Dsp.TFlnm[c]);
      return FALSE;
    }
    // These sentinels stay in place when no point falls inside the marks. Then vmax - vmin is
    // negative and the channel takes the flat-line branch.
    float vmin = 1e20f, vmax = -1e20f;
    int64_t pos = 0;
    for (;;) {
      LONG n = in.Read(blk.get(), OSI_BLK_PTS);
      if (n <= 0) break;
      for (LONG k = 0; k < n; ++k) {
        int64_t p = pos + k;
        if (marked && (p < m0 || p > m1)) continue;
        float v = blk[k];
        if (v < vmin) vmin = v;
        if (v > vmax) vmax = v;
      }
      pos += n;
    }
    // A read that returns zero or less ends the loop whether it hit the end of the file or failed,
    // so Fault() is what tells the two apart.
    const std::wstring cause = in.Fault();
    if (!cause.empty()) {
      ShellMessage(L"Warning", L"CnvAutoScalarOffSetChn()\n\nBINARY FILE [%ls] %ls\n\nABORTING", Dsp.TFlnm[c],
                   cause.c_str());
      return FALSE;
    }
    in.Close();
    const bool digital = Dsp.Dig_Stat[c] != 0;
    const short chn = (short)c;
    if ((double)vmax - (double)vmin > 1e-20) {
      const double range = (double)vmax - (double)vmin;
      // For example, an analog channel with vmin 2 and vmax 12 has range 10, which gives Mult 0.98
      // and OffSet -2 + 0.1 = -1.9. A digital channel uses 0.98 in place of 9.8.
      Dsp.Mult[c] = (digital ? 0.98 : 9.8) / range;
      Dsp.OffSet[c] = -(double)vmin + 0.01 * range;
      ShellStatus(2, marked ? L"CHN [%hd] SCALED/OFFSET OVER INTERVAL" : L"CHN [%hd] SCALED/OFFSET OVER FULL FILE", chn);
      ShellStatus(3, L"MIN=[%f] MAX=[%f]", (double)vmin, (double)vmax);
    } else {
      Dsp.Mult[c] = 1.0;
      Dsp.OffSet[c] = digital ? 0.5 : 5.0;
      const TCHAR *txt = marked ? L"CHN [%hd] FLAT LINE OVER INTERVAL" : L"CHN [%hd] IS FLAT LINE";
      ShellStatus(2, txt, chn);
      ShellStatus(3, txt, chn);
    }
  }
  // The display is redrawn once, after every selected channel is done.
  ShellWindowUpdate(L"CnvAutoScalarOffSetChn()", Win.Parent_Hwnd, TRUE);
  return TRUE;
}
