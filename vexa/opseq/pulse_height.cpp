// Pulse-height discriminator analysis of a photomultiplier trace.
#include "vexa/opseq/pulse_height.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"

namespace {

const TCHAR *kCreateFailed = L"PMTDiscLvl()\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING";

// Counts of one pass over the trace.
struct PHACOUNT {
  long total = 0;     // values read
  long skipped = 0;   // baseline values before a pulse
  long intervals = 0; // whole pulse intervals counted
};

// Second pass: every whole interval of `skip` samples that begins off the
// baseline side of level 0 adds one count to each level its extreme reaches.
void CountPulses(int fd, float *blk, const std::vector<float> &lvl, bool negative, LONG skip,
                 std::vector<long> *counts, PHACOUNT *n) {
  const float start = lvl[0];
  const float none = negative ? 1e20f : -1e20f;
  LONG c = 0;
  float e = none;
  for (;;) {
    const LONG got = OsiReadPts(fd, blk, OSI_BLK_PTS);
    if (got <= 0) break;
    for (LONG i = 0; i < got; ++i) {
      const float v = blk[i];
      if (c == 0 && (negative ? v > start : v < start)) {
        ++n->skipped;
        continue;
      }
      if (negative ? v < e : v > e) e = v;
      if (++c < skip) continue;
      ++n->intervals;
      for (size_t k = 0; k < lvl.size(); ++k)
        if (negative ? lvl[k] >= e : e >= lvl[k]) ++(*counts)[k];
      c = 0;
      e = none;
    }
  }
}

// The noise curve: column 1 levels, column 2 counts, exactly `tot` lines
// that begin with a number, each with both (other lines are titles). The file
// is read line by line as a checked text input, checked once read, and `in`
// stays open for the check before the S/N file is put in place. Empty when it
// was read; else the words of the warning after "PMTDiscLvl()".
std::wstring ReadNoise(CheckedInput *in, const TCHAR *flnm, size_t tot, std::vector<double> *lvl,
                       std::vector<double> *cnt) {
  const std::wstring open_fault = CheckedOpenText(in, flnm);
  if (!open_fault.empty()) return open_fault;
  bool whole = true;
  std::wstring line;
  while (in->ReadLine(&line)) {
    double l = 0.0, n = 0.0;
    const int got = std::swscanf(line.c_str(), L"%lf%lf", &l, &n);
    if (got < 1) continue;
    whole = whole && got == 2;
    // More lines than the curve has levels make it refused below: their
    // values are not kept.
    if (lvl->size() > tot) continue;
    lvl->push_back(l);
    cnt->push_back(n);
  }
  const std::wstring fault = CheckedTextFault(*in);
  if (!fault.empty()) return fault;
  if (whole && lvl->size() == tot) return L"";
  return std::wstring(L"FAILED TO OPEN ASCII FILE=[") + flnm + L"] FOR READING";
}

// Steps 9 to 12: the signal-to-noise file. 1 written, 0 skipped, 2 the noise
// question cancelled, -1 refused or failed.
int SignalToNoise(const std::wstring &sn_flnm, const std::vector<float> &lvl, const std::vector<long> &counts) {
  if (ShellMessage(L"Question", L"PULSE HEIGHT ANALYSIS\n\nWRITE ASCII FILE OF S/N=(S-N)/SQRT(S) [YES] | SKIP [NO]?") !=
      IDYES)
    return 0;
  if (!OpsLinks.DspEditPostKillDialog) {
    OpsNotAvailable(L"PMTDiscLvl()\n\nINPUT DIALOG");
    return -1;
  }
  TStrCopyCut(Dsp.EditPostKill_DspStr, 500, L"PULSE HEIGHT ANALYSIS: ENTER NOISE FILENAME?");
  TStrCopyCut(Dsp.EditPostKill_InputStr, 500, PMT_NOISE_FLNM);
  if (!OpsLinks.DspEditPostKillDialog()) return 2;
  TCHAR noise[500];
  TStrCopyCut(noise, 500, Dsp.EditPostKill_InputStr);
  std::vector<double> nlvl, ncnt;
  CheckedInput noise_in;
  const std::wstring fault = ReadNoise(&noise_in, noise, lvl.size(), &nlvl, &ncnt);
  if (!fault.empty()) {
    ShellMessage(L"Warning", L"PMTDiscLvl()\n\n%ls\n\nABORTING", fault.c_str());
    return -1;
  }
  for (size_t k = 0; k < lvl.size(); ++k) {
    if ((long)((double)lvl[k] * 100000.0 + 0.5) == (long)(nlvl[k] * 100000.0 + 0.5)) continue;
    if (ShellMessage(L"Question",
                     L"PULSE HEIGHT ANALYSIS\n\nSIGNAL DISC THRESHOLD[%ld]=[%.8f] NOT THE SAME AS\nNOISE DISC "
                     L"THRESHOLD=[%.8f]\n\nCONTINUE [YES] | ABORT [NO]",
                     (long)k, (double)lvl[k], nlvl[k]) != IDYES)
      return -1;
  }
  PlatformReplaceFile out;
  if (!out.Open(sn_flnm.c_str(), L"__vxpha", L"w")) {
    ShellMessage(L"Warning", kCreateFailed, sn_flnm.c_str(), FileReason(errno));
    return -1;
  }
  for (size_t k = 0; k < lvl.size(); ++k) {
    const double s = (double)counts[k], n = ncnt[k];
    const float sn = s + n == 0.0 ? -1.0f : (float)((s - n) / std::sqrt(s + n));
    FilePrintf(out.Fp(), "%16.8f %16.1f\n", (double)lvl[k], (double)sn);
  }
  const std::wstring changed = CheckedTextFault(noise_in);
  if (!changed.empty()) {
    ShellMessage(L"Warning", L"PMTDiscLvl()\n\n%ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", changed.c_str(),
                 sn_flnm.c_str());
    return -1;
  }
  if (!out.Commit()) {
    ShellMessage(L"Warning", kCreateFailed, sn_flnm.c_str(), FileReason(errno));
    return -1;
  }
  return 1;
}

} // namespace

BOOL PMTDiscLvl(int i_fd, TCHAR *in_flnm, TCHAR *out_flnm, BOOL msg_stat) {
  (void)msg_stat;
  if (Debug.Func_Stat) DebugPrint(1, L"PMTDiscLvl()", 2);
  const LONG tot = Cnv.PMTDisc_LvlTot, skip = Cnv.PMTDisc_SkipTot;
  const double lo = Cnv.PMTDisc_LvlLo, hi = Cnv.PMTDisc_LvlHi;
  if (tot < 2 || skip < 1) {
    // Fewer than two levels have no level step; an empty interval counts nothing.
    ShellMessage(L"Warning",
                 L"PULSE HEIGHT ANALYSIS\n\nDISC LEVELS=[%ld] < 2 | SAMPLES PER INTERVAL=[%ld] < 1\n\nABORTING",
                 (long)tot, (long)skip);
    return FALSE;
  }
  float *blk = nullptr;
  std::vector<float> lvl;
  std::vector<long> counts;
  try {
    lvl.resize((size_t)tot);
    counts.assign((size_t)tot, 0);
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"PMTDiscLvl()\n\nin_fpt/discsig_fpt/histsig_lpt/skip_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (FAlloc1Dim(&blk, OSI_BLK_PTS) != 1) {
    ShellMessage(L"Error", L"PMTDiscLvl()\n\nin_fpt/discsig_fpt/histsig_lpt/skip_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  struct Free {
    float *&p;
    ~Free() { FFree1Dim(&p); }
  } free_blk{blk};

  const off_t start = ::lseek(i_fd, 0, SEEK_CUR);
  PHACOUNT n;
  double vmin = 1e20, vmax = -1e20;
  for (;;) {
    const LONG got = OsiReadPts(i_fd, blk, OSI_BLK_PTS);
    if (got <= 0) break;
    for (LONG i = 0; i < got; ++i) {
      if (blk[i] < vmin) vmin = blk[i];
      if (blk[i] > vmax) vmax = blk[i];
    }
    n.total += got;
  }
  const int polarity =
      OpsAskYesNoCancel(L"PULSE HEIGHT ANALYSIS\n\nIN FLNM=[%ls] SIZE=[%ld]\n\nDATA MIN=[%f] & MAX=[%f]\n\nDISC LO=[%f] & "
                        L"HI=[%f]\n\nSIGNAL NEGATIVE GOING [YES] | POSITIVE GOING [NO] | ABORT [CANCEL]?",
                        in_flnm ? in_flnm : L"", n.total, vmin, vmax, lo, hi);
  if (polarity == IDCANCEL) return FALSE;
  const bool negative = polarity == IDYES;

  const std::wstring ph_flnm = std::wstring(out_flnm ? out_flnm : L"") + L".txt";
  // The pulse-height table the user keeps: it replaces an older one only
  // when whole (an abort below leaves the older one).
  PlatformReplaceFile out;
  if (!out.Open(ph_flnm.c_str(), L"__vxpha", L"w")) {
    ShellMessage(L"Warning", kCreateFailed, ph_flnm.c_str(), FileReason(errno));
    return FALSE;
  }
  if (negative && hi > lo &&
      ShellMessage(L"Question", L"PULSE HEIGHT ANALYSIS\n\nNEGATIVE GOING SIGNAL\n\nDISC LEVEL MAX=[%f] > MIN=[%f]\n\n"
                                L"CONTINUE [YES] | ABORT [NO]",
                   hi, lo) != IDYES)
    return FALSE;
  if (!negative && lo > hi &&
      ShellMessage(L"Question", L"PULSE HEIGHT ANALYSIS\n\nPOSITIVE GOING SIGNAL\n\nDISC LEVEL MAX=[%f] < MIN=[%f]\n\n"
                                L"CONTINUE [YES] | ABORT [NO]",
                   hi, lo) != IDYES)
    return FALSE;
  for (LONG k = 0; k < tot; ++k) lvl[(size_t)k] = (float)(lo + (double)k * (hi - lo) / (double)(tot - 1));
  ::lseek(i_fd, start < 0 ? 0 : start, SEEK_SET);
  CountPulses(i_fd, blk, lvl, negative, skip, &counts, &n);
  // The noise file of one run is read back by the signal-to-noise step of
  // the next, which compares the levels to five decimals: the eight of the
  // column hold them.
  for (LONG k = 0; k < tot; ++k) FilePrintf(out.Fp(), "%16.8f %ld\n", (double)lvl[(size_t)k], counts[(size_t)k]);
  if (!out.Commit()) {
    ShellMessage(L"Warning", kCreateFailed, ph_flnm.c_str(), FileReason(errno));
    return FALSE;
  }

  const std::wstring sn_flnm = std::wstring(out_flnm ? out_flnm : L"") + L"_SN.txt";
  const int sn = SignalToNoise(sn_flnm, lvl, counts);
  if (sn < 0) return FALSE;
  if (sn == 2) return TRUE;
  if (sn > 0)
    ShellMessage(L"Info",
                 L"PULSE HEIGHT ANALYSIS\n\nPULSE HEIGHT ASCII FLNM=[%ls] &\nS/N FLNM=[%ls] SIZE=[%ld]\n\nTOTAL PTS=[%ld] "
                 L"BASELINE PTS SKIPPED=[%ld] INTVS=[%ld]\n\nDISPLAY ASCII RESULTS IN "
                 L"CALIBRATION/NORMALIZATION/LINEARIZATION DIALOG",
                 ph_flnm.c_str(), sn_flnm.c_str(), (long)tot, n.total, n.skipped, n.intervals);
  else
    ShellMessage(L"Info",
                 L"PULSE HEIGHT ANALYSIS\n\nPULSE HEIGHT ASCII FLNM=[%ls] SIZE=[%ld]\n\nTOTAL PTS=[%ld] BASELINE PTS "
                 L"SKIPPED=[%ld] INTVS=[%ld]\n\nDISPLAY ASCII RESULTS IN CALIBRATION/NORMALIZATION/LINEARIZATION DIALOG",
                 ph_flnm.c_str(), (long)tot, n.total, n.skipped, n.intervals);
  TStrCopy(Cnl.C_PosFlnm, 200, ph_flnm.c_str());
  return TRUE;
}
