// Wavemeter (terahertz) linearization: a scan recorded evenly in time is
// turned into one evenly spaced in frequency, from the readings a wavemeter
// logged during the scan. One entry point runs one phase per call:
//   0   begin and end frequency from the wavemeter file (line marks
//       Aom.THz_LowerMk / THz_UpperMk);
//   I   a frequency for every data point of the marked range, written as the
//       per-point frequency file Frq_TFlnm (offsets from Aom.THz_BegFrq in the
//       scan direction, 32-bit floats);
//   II  points sorted by frequency, co-added within Aom.THz_MinResIntv,
//       resampled onto the output grid Aom.THz_OutFrqStp, mode hops (runs of
//       equal readings) blanked, written to the output channel of the set;
//   III the repeated sections of the file Aom.RepeatPos_TFlnm: wavemeter kind,
//       wavemeter repair, one phase IV per section, output names;
//   IV  one section through its route (wavemeter: I and II; AOM calibration;
//       marker file and marker-spline linearization), then the output length
//       brought to the section's frequency span;
//   V   markers closer than Aom.FSR_Scalar free spectral ranges in frequency
//       removed from the marker position file.
// Between phases only files, the Aom members and the state below pass.
//
// Wavemeter file: text, one reading per line, column 1 the frequency (its
// sign a flag of the acquisition), column 2 an optional counter. With
// Aom.Asychron_Stat 1 reading k belongs to data point k; with 0 to data point
// k x Aom.THz_ItnTotPts (one reading per interval).
#pragma once

#include "platform/types.h"

// State the phases keep between calls (zero at program start).
struct THZSTATE {
  double Beg_Frq, End_Frq;  // actual range of the last per-point frequency file
  double fsr;               // free spectral range of phases IV and V
  LONG frqjmp_prompt;       // sections the current phase III run has finished
  ULONG frqjmp_uset;        // current repeated section
  ULONG frqjmp_utot;        // positions of the repeated-section file
  DWORD section_wait_ms;    // pause before phase III renames the outputs (1000)
};
extern THZSTATE ThzState;

// Runs phase 0-5 for processing set proc_set (its channel names in
// Cnv.Out_TFlnm; roles Aom.Radio_Chn[0] input, [4] output). prompt_stat asks
// before an existing output is replaced and before phase III renames the
// outputs; the other questions are asked whatever it is. TRUE when the phase
// ran to its end (a phase outside 0-5 does nothing); FALSE when it failed or
// the user refused, with Msg_ID 2 when a running phase III must stop, 7 when
// the user skipped the section.
BOOL THzLinearization(short proc_set, short phase, BOOL prompt_stat);

// Data points per wavemeter reading: 1 with one reading per data point,
// otherwise Aom.THz_ItnTotPts, or, while that is not set (0), the interval
// size phase I would calculate: the input's points over the readings less
// one; at least 1.
LONG ThzPointsPerReading(short proc_set);
