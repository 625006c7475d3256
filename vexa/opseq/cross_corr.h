// Cross-correlation alignment of scans: the damped correlation of two arrays
// over shifts -R .. +R with its tie-break toward zero shift, the correlation
// function of two whole files (FFT), the per-sequence shifts of one file
// against another, the alignment of a numbered series on a reference by whole
// free spectral ranges, and the drift correction and co-adding of repeated
// scans on a parent (file and memory forms).
//
// Shifts: for a radius R the shift s = k - R is stored at position k of a
// 2R + 1 array; at s >= 0 point i of the first array pairs with point i + s of
// the second. A feature at p in the first array and at p + s in the second
// peaks at k = R + s, and the correction R - k moves the second onto the first.
#pragma once

#include "platform/types.h"

// Debug area whose detail lines the cross-correlation writes.
#define CC_DEBUG_AREA 137

// Damped correlation of a (cc0_ary) and b (cc1_ary), both of ary_usz points,
// over the shifts -R .. +R (R = ccrad_lval, negative taken as 0) with the
// weight max(0, 1 - |s / R| x d) (d = |ccdamp_dval|; d or R of 0: weight 1).
// C[R + s] is the weighted mean product of the pairs at shift s. The chosen
// position k (0 .. 2R) goes to ccmax_lpt and the largest C to ccmax_dpt (either
// may be null): among the values equal to the maximum at the resolution 1/L
// (L = 1e10, divided by ten until |max x L| < 214,748,365) the one nearest to
// zero shift, the lower position at equal distance. A NaN value is never
// chosen (all NaN: zero shift). Keeps its work arrays between calls: one thread
// at a time. FALSE (after an Error box, with R stored) only when they cannot be made.
BOOL CrossCorrArys(float *cc0_ary, float *cc1_ary, ULONG ary_usz, LONG ccrad_lval, double ccdamp_dval,
                   LONG *ccmax_lpt, double *ccmax_dpt);

// The same for processing set proc_set (0-29), with the work arrays and the
// weight table of that set in Cnv, so that threads on different sets may run
// it at once. Products are summed over the first cc_sz positions i (and only
// while i + s < ary_usz). At equal distance from zero shift the last exact
// maximum wins over the lower position. ccmax_lpt must not be null.
BOOL CrossCorrArysTS(short proc_set, float *cc0_ary, float *cc1_ary, ULONG ary_usz, LONG cc_sz, LONG ccrad_lval,
                     double ccdamp_dval, LONG *ccmax_lpt, double *ccmax_dpt);

// Correlation function of two float files for every shift -N .. +N (N the
// first file's points) into the float file cc2_flnm: 2N + 1 values
// (aveout_stat TRUE) or N means of neighbouring pairs. Value k is the sum of
// the non-zero products at shift k - N times the weight, divided by their
// number, or (ccdamp_dval <= 0) divided by the root of the two energies
// instead; 0 where no pair exists. Computed by FFT over the zero-padded files;
// files of unequal length correlate over the pairs present in both (or the
// shorter is padded with zeros at whole free spectral ranges on request).
// cmd_id 0: one correlation; 1: first subtract the baselines chosen by cc_stps
// (0 none, 1 the minima, n >= 2 the best of an n x n grid between minima and
// maxima, -1/-5 minima, -2/-6 middles, -3/-7 maxima, -5..-7 with window
// weights, others zero levels); 2: the symmetric sum variant. All three names
// null: the first two enabled channels of the conversion dialog into
// Cnv.AveOut_TFlnm, with its questions and the list of the shifts found.
// Keeps its maxima between calls: one thread at a time. Its working memory
// (files, transforms, plans) is that of set proc_set, sized by the largest
// files the set met and kept for its next correlation. FALSE after a message.
BOOL CrossCorrFiles(short proc_set, short cmd_id, TCHAR *cc0_flnm, TCHAR *cc1_flnm, TCHAR *cc2_flnm, double ccdamp_dval,
                    LONG cc_stps, BOOL aveout_stat, BOOL msg_stat);

// Aligns the files in1_flnm numbered bnum_sval .. enum_sval ("?" replaced by
// the number) on in0_flnm numbered pnum_sval by whole free spectral ranges
// (Dsp.Pts_FSR points) found from their correlation function, writing each
// shifted file to out_flnm numbered alike. Negative bounds: 0 .. 100, ending
// at the first missing file. FALSE after a message or a cancel.
BOOL CrossCorrFileFix(short proc_set, TCHAR *in0_flnm, TCHAR *in1_flnm, TCHAR *out_flnm, short pnum_sval,
                      short bnum_sval, short enum_sval);

// Cuts the marked range of two files into sequences of Cnv.Seq_Sz[proc_set]
// points and writes, per sequence, the correction R - k of the second against
// the first (CrossCorrArys over the window Cnv.Win_Lo .. Win_Hi, radius
// Cnv.CCRad_LAry, damping Cnv.CCDamp_DAry), plus the preliminary offset
// Cnv.CCOfs_LAry by which the first file is first scrolled when it is not 0,
// as float32 values into shift_flnm. FALSE after a message.
BOOL CrossCorr2Files(short proc_set, TCHAR *in1_flnm, TCHAR *in2_flnm, TCHAR *shift_flnm, BOOL msg_stat);

// Drift correction and co-adding of the repeated scans in_i_flnm + "%03d"
// (numbered files, or cut from the long file in_i_flnm in scans of
// Cnv.Seq_Sz points) numbered bnum_sval .. enum_sval: each scan is aligned on
// the parent pnum_sval by CrossCorrArysTS over the window of set proc_set
// (optionally offset, resampled and tested for inversion first) or moved by
// the shifts of an earlier run read from cci_i_flnm (pnum_sval negative),
// written to out_i_flnm + "%03d", and scans bave_sval .. eave_sval are
// co-added into out_i_flnm + "Ave" (per segment "Ave%03d" and "AveCat"),
// weighted by the counts of num_i_flnm. Shifts and scores go to
// in_i_flnm + "_CCVals" and "_SRVals". The user's numbered scans are never
// rewritten, and the settings of set proc_set are read, not changed. Runs on
// the interpreter's thread or a pool worker; threads on different sets may run
// it at once. TRUE when every scan was aligned and every average written.
BOOL CrossCorrSeqFileFix(short proc_set, BOOL cpyflnm_stat, TCHAR *in_i_flnm, TCHAR *out_i_flnm, TCHAR *cci_i_flnm,
                         TCHAR *num_i_flnm, short pnum_sval, short bnum_sval, short enum_sval, short bave_sval,
                         short eave_sval);

// The same on the long file in_i_flnm held in memory segment by segment: only
// the value files and the segment averages (out_i_flnm + "AveCat") are
// written. cpyflnm_stat is not used.
BOOL CrossCorrSeqAryFix(short proc_set, BOOL cpyflnm_stat, TCHAR *in_i_flnm, TCHAR *out_i_flnm, TCHAR *cci_i_flnm,
                        TCHAR *num_i_flnm, short pnum_sval, short bnum_sval, short enum_sval, short bave_sval,
                        short eave_sval);
