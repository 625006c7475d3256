// The engine's common frame as the operation branches see it: the call's
// context (files, range, work block, result) and the block streaming helpers
// they share. Internal to the file-operation units.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/types.h"
#include "vexa/core/input_files.h" // FileReason, the words of a failed create
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/channel_io.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/numerics/checked_input.h"

// Settings of the calibration record that two operations read: the
// marker-position file of SCALE2POS and the power normalization of NORMALIZE.
struct OSICALPRM {
  const TCHAR *pos_flnm;  // text file of segment ends and factors
  const TCHAR *nrm_flnm;  // power file
  BOOL pc_ofs_stat;       // the power offset is a fraction of the power
  BOOL pow_neg_stat;      // negative power signal: cut comparisons reversed
  float vm_mult;          // scalar of the normalized signal
  float vs_ofs;           // signal offset
  float vp_ofs;           // power offset
  float vp_thresh;        // power threshold below which points are cut
};

// Debug area whose detail lines the file operations write.
#define OSI_DEBUG_AREA 128

// Working memory of the operations of one processing set, kept from call to
// call: the work block, the second block of the two-file operations and the
// raw block of the format conversions. A call nested in another of its set
// (busy) gets memory of its own.
struct OSIWORK {
  WorkArray<float> blk, blk2;
  WorkArray<unsigned char> raw;
  std::atomic<bool> busy{false};
};

struct OSICTX {
  short proc_set;    // processing set 0-29
  int chn;           // channel 0-8 or -1
  int id;            // operation id (low 16 bits of case_id)
  TCHAR *in_flnm;    // input name (may be null)
  TCHAR *out_flnm;   // output name (the scratch name while an in-place operation runs)
  short cmd_id;      // variant; an operation may replace 0 by the answer to its question
  BOOL fileprompt_stat;
  BOOL msg_stat;
  int i_fd;          // input, open for reading at its first point (-1: none)
  const PLATFORMINPUT *in_info; // the input's size and time at its open (null: no input)
  int o_fd;          // binary output (-1: none)
  PLATFORMWRITEBACK o_wb; // the early write-back of the output (OsiWriteBytes)
  LONG lolim_lval;   // first point of the range (inclusive)
  LONG hilim_lval;   // end of the range (exclusive)
  LONG fl_sz;        // points in the input (0 without input)
  float *blk_fpt;    // work block of OSI_BLK_PTS floats
  OSIWORK *work;     // the call's working memory (blk_fpt is its first block)
  BOOL ret_stat;     // result of the call
  BOOL write_failed; // a write to the output failed (reported once)
  BOOL noop;         // the branch wrote nothing on purpose (no operation)
  BOOL discard_output; // the branch wrote its results to files of its own: the plain output is removed
  const OSICALPRM *cal; // calibration settings, null when none are available
  BOOL overwrt_stat; // output is the input: scratch file renamed over the target at the end
  BOOL replace_stat; // output existed before: written to a scratch file renamed over it on success
  BOOL created_stat; // output created by this call: removed when the call fails
  TCHAR target_flnm[MAX_PATH]; // file the scratch file replaces on success
  TCHAR unique_flnm[MAX_PATH]; // scratch file
  CheckedInput more[2];  // further inputs (OsiOpenFurther), checked with the first at the end
  int more_n;        // how many of them are in use
};

// The second block of OSI_BLK_PTS floats of the call, and its raw block of
// bytes bytes; null when it cannot be made (the branch reports it).
float *OsiSecondBlock(OSICTX *c);
unsigned char *OsiRawBlock(OSICTX *c, size_t bytes);

BOOL OsiFileExists(const TCHAR *flnm);
// Creates a new empty file with a unique name beginning with `prefix` in the
// folder of `near_flnm` (null: the current folder); its name goes to `out`.
BOOL OsiTempFile(const TCHAR *near_flnm, const TCHAR *prefix, TCHAR *out, size_t out_len);
BOOL OsiRemoveFile(const TCHAR *flnm);

// Opens the further input `name` of the operation headed `what` (a second,
// power or reference file) and gives it to the frame, which checks it with the
// first input before a result is put in place (OsiInputsStand) and closes it at
// the end of the call. A name that is no regular file, or (with
// `need_point`) a file without a whole point, is refused at once: a message
// under `caption` names it and the cause, the result is cleared and the
// answer is null.
CheckedInput *OsiOpenFurther(OSICTX *c, const TCHAR *caption, const TCHAR *what, const TCHAR *name,
                         BOOL need_point = TRUE);
// Opens the text input `name` of the operation headed `what` for reading by
// lines (CheckedInput::ReadLine) and gives it to the frame as a further
// input, so that it is checked again with the others before a result is put
// in place. A name that is no regular file is refused at once: a warning
// names it and the cause, the result is cleared and the answer is null.
CheckedInput *OsiOpenText(OSICTX *c, const TCHAR *what, const TCHAR *name);
// The check of a text input once the lines an operation takes from it are
// read, before anything is made of them: TRUE while they may be used; else
// (changed or cut while it was read) a warning headed `what` names it and
// the cause, the result is cleared and the answer is FALSE.
BOOL OsiTextStands(OSICTX *c, const TCHAR *what, const CheckedInput *in);
// TRUE when every input of the call may stand in its result: the first input
// still has the size and time of its open, and no further input has a
// Fault(). Otherwise a warning names the input, the cause and `target` (the
// file that is not replaced), the result is cleared and the answer is FALSE.
BOOL OsiInputsStand(OSICTX *c, const TCHAR *target);

// A descriptor of an extra file an operation opens, closed with it.
struct OsiFd {
  int fd = -1;
  OsiFd() = default;
  explicit OsiFd(int f) : fd(f) {}
  OsiFd(const OsiFd &) = delete;
  OsiFd &operator=(const OsiFd &) = delete;
  ~OsiFd();
};

// Reports a failed allocation of the buffers `bufs` of the operation `what`
// in an "Error" box and clears the result.
void OsiNoCore(OSICTX *c, const TCHAR *what, const TCHAR *bufs);

// Writes n floats to the output. A failed or short write reports once, clears
// the result and returns FALSE; the branch then stops.
BOOL OsiWritePts(OSICTX *c, const float *buf, LONG n);
// Reports a failed close of the output as a failed write (once).
void OsiReportCloseFailure(OSICTX *c);
// Writes n zeros to the output.
BOOL OsiWriteZeros(OSICTX *c, int64_t n);
// Copies up to `max_pts` points (negative: all) from the current position of
// `fd` to the output; returns FALSE on a failed write.
BOOL OsiCopyPts(OSICTX *c, int fd, int64_t max_pts);

// Ranged stream: seek the input to the low limit, read blocks, apply fn to the
// part of each block that lies inside [low, high) as fn(values, count, first
// absolute index), and write every value read. The output begins at the low
// limit; the points after the high limit follow unchanged.
template <class F> void OsiRangedStream(OSICTX *c, F &&fn) {
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  int64_t abs = c->lolim_lval;
  for (;;) {
    LONG n = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    int64_t a = abs > c->lolim_lval ? abs : c->lolim_lval;
    int64_t b = abs + n < c->hilim_lval ? abs + n : c->hilim_lval;
    if (a < b) fn(c->blk_fpt + (a - abs), (LONG)(b - a), (LONG)a);
    if (!OsiWritePts(c, c->blk_fpt, n)) return;
    abs += n;
  }
}

// Reads one sequence of `len` points into buf; returns the points read (a
// short count at the end of the input or on a failed read).
LONG OsiReadSeq(int fd, float *buf, LONG len);

// Sequence stream: reads sequences of `len` points into `seq` from the low
// limit while the index is below the high limit, calling fn(seq, number) for
// each full one (FALSE from it, or a stop of the run, ends the stream with the
// result FALSE); a short read calls on_short(points read, sequences done) and
// ends the stream. Returns the sequences done.
template <class F, class S> long OsiSeqStream(OSICTX *c, float *seq, LONG len, F &&fn, S &&on_short) {
  long done = 0;
  if (len < 1 || !OsiSeekPts(c->i_fd, c->lolim_lval)) return 0;
  for (int64_t idx = c->lolim_lval; idx < c->hilim_lval; idx += len) {
    const LONG n = OsiReadSeq(c->i_fd, seq, len);
    if (n < len) {
      on_short(n, done);
      break;
    }
    if (!fn(seq, done) || !c->ret_stat) {
      c->ret_stat = FALSE;
      break;
    }
    ++done;
  }
  return done;
}

// OSIFile with the calibration settings given (null: SCALE2POS and NORMALIZE
// are not available).
BOOL OsiFileWith(short proc_set, int chn, WPARAM case_id, TCHAR *in_flnm, TCHAR *out_flnm, short cmd_id,
                 BOOL fileprompt_stat, BOOL msg_stat, const OSICALPRM *cal);

// Second input file that a two-file operation of set `set` reads, or null.
const TCHAR *OsiSecondInput(int id, short set, const OSICALPRM *cal);

// The name of the input in messages (empty when there is none).
const TCHAR *OsiInName(const OSICTX *c);
// v >= 1, or a Warning "<what>\n\n<member>=[v] NOT > 0\n\nABORTING" and a cleared result.
BOOL OsiSizeOk(OSICTX *c, const TCHAR *what, const TCHAR *member, LONG v);
// The name of the output in messages: the target while a scratch file is written.
const TCHAR *OsiOutName(const OSICTX *c);

// Branches of the engine, one per unit of operations. Each returns nothing:
// it clears c->ret_stat on failure.
void OsiValueOp(OSICTX *c);    // 2005 2006 2007 2008 2009 2010 2054 2063 2073
void OsiTwoFileOp(OSICTX *c);  // 2014 2028 2053 2074 2075
void OsiSmoothOp(OSICTX *c);   // 2011 2013
void OsiSectionOp(OSICTX *c);  // 2015 2016 2017 2018 2068 10173
void OsiShiftOp(OSICTX *c);    // 2019
void OsiFormatOp(OSICTX *c);   // 2022 2047 2048 2049 2062
void OsiSeqCoaddOp(OSICTX *c); // 2037 2038
void OsiSeqCompareOp(OSICTX *c); // 2012 2039 10170
void OsiSeqFFTOp(OSICTX *c);   // 2002 2003 2004
void OsiCombOp(OSICTX *c);     // 2036
void OsiArrayOp(OSICTX *c);    // 2041 2050 2070 2071 2076 2077 2078
void OsiSplitOp(OSICTX *c);    // 2034
void OsiAsciiOutOp(OSICTX *c); // 10171
void OsiRecordOp(OSICTX *c);   // 2001 2023 2042 2051 2052
// The byte-swapped 16-bit (DRAV) data conversion, the second variant of SQR.
void OsiDravConvert(OSICTX *c);

// Closes the output descriptor now (an operation that removes or replaces its
// plain output itself); a failed close counts as a failed write.
void OsiCloseOutput(OSICTX *c);
// Writes n bytes to the output (text outputs); reports like OsiWritePts.
BOOL OsiWriteBytes(OSICTX *c, const void *buf, int64_t n);
