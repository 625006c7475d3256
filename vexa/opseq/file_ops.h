// The file-operation engine: one operation, chosen by its operation id, applied
// to one headerless float32 channel file and written to a second file, over
// the whole file or the marked range of a processing set, into a new file or
// in place through a scratch file that atomically replaces the target.
#pragma once

#include "platform/types.h"
#include "vexa/numerics/channel_io.h"

// Operation ids handled by this engine (the ids of the buttons that request
// them); only the low 16 bits select an operation.
#define OSI_CHOPSEQ 2001
#define OSI_FFTWINSEQ 2002
#define OSI_FFT 2003
#define OSI_SEQFFT 2004
#define OSI_SCALE 2005
#define OSI_OFFSET 2006
#define OSI_SCALE2POS 2007
#define OSI_SQR 2008
#define OSI_LOG10 2009
#define OSI_NATLOG 2010
#define OSI_FFTSMOOTH 2011
#define OSI_AVERAGE 2012
#define OSI_DEGLITCH 2013
#define OSI_SUBTRACT 2014
#define OSI_CUTSECT 2015
#define OSI_DELSECT 2016
#define OSI_ZEROSECT 2017
#define OSI_ADDSECT 2018
#define OSI_SHIFTSECT 2019
#define OSI_REVERSE 2022
#define OSI_SORT12 2023
#define OSI_NORMALIZE 2028
#define OSI_BBSPLIT 2034
#define OSI_COMBINTG 2036
#define OSI_SEQCOADD 2037
#define OSI_SEQDUP 2038
#define OSI_SEQCMP 2039
#define OSI_RESIZE 2041
#define OSI_LECROYDEL 2042
#define OSI_SHORT2FLOAT 2047
#define OSI_LONG2FLOAT 2048
#define OSI_DOUBL2FLOAT 2049
#define OSI_DELETE 2050
#define OSI_REPACK 2051
#define OSI_SCLOFS 2052
#define OSI_MIXINGRATIO 2053
#define OSI_AVEOFFSET 2054
#define OSI_SWAPBYTES 2062
#define OSI_INVERT 2063
#define OSI_REMOVE_END 2068
#define OSI_RANDNOISE 2070
#define OSI_ALLANVAR 2071
#define OSI_FLIP 2073
#define OSI_MULTIPLY 2074
#define OSI_APPEND 2075
#define OSI_PMTDISC 2076
#define OSI_SATNFIT 2077
#define OSI_SATNCORR 2078
#define OSI_SEQRATIO 10170
#define OSI_ASCII_OUT 10171
#define OSI_BLANK_SPACE 10173

// OSI_BLK_PTS, the points per work block of the streamed files, comes with
// the channel-file descriptors.

// Applies operation `case_id` of processing set `proc_set` (0-29) to the float
// file `in_flnm` and writes the result to `out_flnm` (names relative to the
// current folder; both buffers writable, 200 characters; either may be null for
// operations without input or output). `chn` is the channel the file belongs
// to, or -1. `cmd_id` selects a variant (0: a dialog called and the operation
// may ask). With `fileprompt_stat` an output that is the input file is
// confirmed first; with `msg_stat` the result message is shown. An output that
// is the input file is written to a unique scratch file in the target's folder
// and renamed over the target only when the operation succeeded, every write
// included; otherwise the input stays as it was and the scratch file is removed.
// An output that is another existing file is likewise written to a scratch file
// and replaces that file only on success; a new output that the call created is
// removed when the operation fails, so a failure never leaves an empty or
// half-written file under the output name.
// SCALE2POS and NORMALIZE take their files and settings from the calibration
// record (Cnl.C_PosFlnm; Cnl.N_NrmFlnm and the N_ settings) at the call.
// SORT 1:2 and PMT DISC open no output of their own (they write their outputs
// themselves); the sequence split removes its plain output and writes
// numbered files instead. Operations that need another subsystem (the
// cross-correlation, the saturation and pulse-height analyses, the simulated
// spectrum) call it through OpsLinks and fail with "... NOT AVAILABLE" when
// its slot is empty. A sequence run that is asked to stop ends the operation
// at its next block with FALSE.
// Returns TRUE when the operation completed, FALSE when it was refused,
// cancelled or failed (after its message).
BOOL OSIFile(short proc_set, int chn, WPARAM case_id, TCHAR *in_flnm, TCHAR *out_flnm, short cmd_id,
             BOOL fileprompt_stat, BOOL msg_stat);

// Sort 1:2 (opt_sel 0): asks for an out-of-sync interval I through the input
// dialog and writes the points of `i_fd` from its position alternately to
// baseout_flnm + "_001" and + "_002", the alternation slipping by one point
// whenever the points distributed reach a multiple of I. A cancelled question
// writes nothing and gives TRUE. `o_fd` is not used.
BOOL SortFile(short proc_set, short opt_sel, int i_fd, int o_fd, TCHAR *baseout_flnm);
