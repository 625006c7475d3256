// Link slots of the file operations and the operation sequence: the services
// of other subsystems and of the shell that they call. The program fills each
// slot in vexa/app/connect.cpp when the subsystem that owns it is linked;
// tests put stand-ins there. A call through an empty slot reports
// "<what> NOT AVAILABLE" and fails, so no caller mistakes it for a result.
// The file pickers (channel files, text tables) come from FilePickerLink
// (vexa/core/picker_links.h) and behave the same when empty.
#pragma once

#include "platform/types.h"
#include "vexa/core/threads.h"

struct OPSLINKSDEF {
  // Shell services.
  // The modal input dialog "INPUT": prompt Dsp.EditPostKill_DspStr, proposed
  // and returned answer Dsp.EditPostKill_InputStr; TRUE on OK.
  BOOL (*DspEditPostKillDialog)(void);
  // Makes the data folder current again after a picker (called (TRUE, null, null, FALSE)).
  BOOL (*DspSetCurrentDir)(BOOL chg_stat, const TCHAR *new_pathnm, TCHAR *new_flnm, BOOL copy_stat);
  // Shows ary_sz values of prt_fary and/or prt_dary (divided by scalar) in
  // information boxes of page_sz values in col_sz columns, under header_str.
  BOOL (*DspListPostKill)(BOOL prt_stat, const TCHAR *header_str, LONG col_sz, LONG page_sz, LONG ary_sz,
                          const float *prt_fary, const double *prt_dary, BOOL e_stat, double scalar);

  // Simulated spectrum of set sim_set as a float channel file on the axis of
  // its channel (sine baseline with sine_stat): a scratch file that the
  // caller reads back and deletes, written plainly (no sync).
  BOOL (*SimFIWriteBin)(TCHAR *out_flnm, short sim_set, BOOL sine_stat);

  // ASCII spectrum import driven by the A2B_ members of Cnv.
  BOOL (*CnvA2BFile)(short pre_stat, BOOL open_stat, BOOL dialog_stat);
  // The same reporting its progress to `progress` (done and whole work), which
  // stops it by returning FALSE; the dialog's conversion runs it on a thread.
  BOOL (*CnvA2BFileProgress)(short pre_stat, BOOL open_stat, BOOL dialog_stat,
                             BOOL (*progress)(void *ctx, double done, double total), void *ctx);

  // Damped cross-correlation of two arrays: best position k (0 .. 2R) of the
  // second against the first.
  BOOL (*CrossCorrArys)(float *cc0_ary, float *cc1_ary, ULONG ary_usz, LONG ccrad_lval, double ccdamp_dval,
                        LONG *ccmax_lpt, double *ccmax_dpt);
  // Cross-correlation of files: the dialog's CROSS CORR, the sequence-wise
  // shifts of SEQCC2FILE, and the drift correction of numbered scans (file
  // and memory forms).
  BOOL (*CrossCorrFiles)(short proc_set, short cmd_id, TCHAR *cc0_flnm, TCHAR *cc1_flnm, TCHAR *cc2_flnm,
                         double ccdamp_dval, LONG cc_stps, BOOL aveout_stat, BOOL msg_stat);
  BOOL (*CrossCorr2Files)(short proc_set, TCHAR *in1_flnm, TCHAR *in2_flnm, TCHAR *shift_flnm, BOOL msg_stat);
  MTIFILEFIXPROC CrossCorrSeqFileFix;
  MTIFILEFIXPROC CrossCorrSeqAryFix;
  // Weighted co-adding of the numbered files inbase + "%03d", bave .. eave.
  BOOL (*ManBinFileCoadd)(TCHAR *inbase_flnm, TCHAR *out_flnm, TCHAR *num_flnm, short bave_sval, short eave_sval,
                          BOOL msg_stat);
  // Pulse-height analysis (PMT DISC) and the saturation correction and fit.
  BOOL (*PMTDiscLvl)(int i_fd, TCHAR *in_flnm, TCHAR *out_flnm, BOOL msg_stat);
  BOOL (*SatnCorrFile)(TCHAR *in_flnm, TCHAR *out_flnm, int i_fd, int o_fd, BOOL msg_stat);
  BOOL (*SatnNLLsfRun)(BOOL msg_stat);

  // netCDF import, the body of the long-conversion thread; it clears
  // Mti.FuncThread_Stat[1] as its last step.
  int (*NetCDFFileRead)(void);

  // Frequency calibration and linearization.
  BOOL (*THzLinearization)(short proc_set, short phase, BOOL prompt_stat);
  BOOL (*AomCalibrate)(short proc_set, LONG mark_lo, LONG mark_hi, BOOL becut_stat, BOOL mkzerolock_stat,
                       BOOL frqout_stat, BOOL msg_stat);
  BOOL (*CsMkOpenRead)(BOOL prompt_stat);
  int (*CsF2ISetup)(void);
  BOOL (*LsfPowerNrm)(short proc_set, TCHAR *in_flnm, TCHAR *nrm_flnm, LONG mark_lo, LONG mark_hi,
                      double lsf_rejlv);
  BOOL (*JumpPointFind)(short proc_set, short proc_id);
  BOOL (*PeakFindHWHM)(short proc_set);
};

extern OPSLINKSDEF OpsLinks;

// Reports an empty slot: the Warning "<what> NOT AVAILABLE\n\nABORTING".
// Returns FALSE, so that a caller can write `return OpsNotAvailable(...)`.
BOOL OpsNotAvailable(const TCHAR *what);
