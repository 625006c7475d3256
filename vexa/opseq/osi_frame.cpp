// The file-operation engine's frame: opening the files, choosing the point
// range, the scratch file of an in-place operation or of an output that already
// exists, dispatch to the operation branches, and the closing phase that puts
// a complete result in place and removes what a failed operation wrote.
#include "vexa/opseq/osi_frame.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/input_files.h"
#include "vexa/records/debug.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

// ---------------------------------------------------------------------------
// File helpers

BOOL OsiFileExists(const TCHAR *flnm) { return PlatformFileExists(flnm); }

BOOL OsiTempFile(const TCHAR *near_flnm, const TCHAR *prefix, TCHAR *out, size_t out_len) {
  std::wstring dir;
  if (near_flnm) {
    const TCHAR *slash = std::wcsrchr(near_flnm, L'/');
    const TCHAR *back = std::wcsrchr(near_flnm, L'\\');
    if (back && (!slash || back > slash)) slash = back;
    if (slash) dir.assign(near_flnm, (size_t)(slash - near_flnm));
    if (slash == near_flnm) dir = L"/";
  }
  return PlatformTempFileName(dir.c_str(), prefix, out, out_len);
}

BOOL OsiRemoveFile(const TCHAR *flnm) { return _wunlink(flnm) == 0; }

float *OsiSecondBlock(OSICTX *c) { return c->work->blk2.Size(OSI_BLK_PTS); }

unsigned char *OsiRawBlock(OSICTX *c, size_t bytes) { return c->work->raw.Size((long long)bytes); }

namespace {

void ReportWriteFailure(OSICTX *c) {
  if (c->write_failed) return;
  c->write_failed = TRUE;
  c->ret_stat = FALSE;
  const TCHAR *name = c->overwrt_stat ? c->target_flnm : (c->out_flnm ? c->out_flnm : L"");
  ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO WRITE BINARY FILE=[%ls]\n\n%s\n\nABORTING",
             c->id, name, FileReason(errno));
}

} // namespace

void OsiReportCloseFailure(OSICTX *c) {
  if (!c->write_failed) ReportWriteFailure(c);
}

BOOL OsiWriteBytes(OSICTX *c, const void *buf, int64_t n) {
  if (c->write_failed) return FALSE;
  if (OpsAbortPending()) {
    // A sequence run asked to stop: the operation ends here, unfinished.
    c->write_failed = TRUE;
    c->ret_stat = FALSE;
    return FALSE;
  }
  if (n <= 0) return TRUE;
  const char *p = (const char *)buf;
  int64_t left = n;
  errno = 0;
  while (left > 0) {
    ssize_t w = ::write(c->o_fd, p, (size_t)left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      ReportWriteFailure(c);
      return FALSE;
    }
    p += w;
    left -= w;
    // A kept result: the disk starts on it while the operation goes on.
    PlatformWriteBack(c->o_fd, &c->o_wb, w);
  }
  return TRUE;
}

BOOL OsiWritePts(OSICTX *c, const float *buf, LONG n) { return OsiWriteBytes(c, buf, (int64_t)n * 4); }

void OsiCloseOutput(OSICTX *c) {
  if (c->o_fd < 0) return;
  if (::close(c->o_fd) != 0) OsiReportCloseFailure(c);
  c->o_fd = -1;
}

namespace {

// The frame's next free slot for a further input of `what`; null, after an
// Error box and with the result cleared, when all are taken.
CheckedInput *FreeInput(OSICTX *c, const TCHAR *what) {
  if (c->more_n < (int)(sizeof c->more / sizeof c->more[0])) return &c->more[c->more_n];
  ShellMessage(L"Error", L"OSIFile()\n\nCASE ID=[%d]\n\n%ls\n\nTOO MANY INPUT FILES\n\nABORTING", c->id, what);
  c->ret_stat = FALSE;
  return nullptr;
}

} // namespace

CheckedInput *OsiOpenText(OSICTX *c, const TCHAR *what, const TCHAR *name) {
  CheckedInput *in = FreeInput(c, what);
  if (!in) return nullptr;
  const std::wstring fault = CheckedOpenText(in, name);
  if (!fault.empty()) {
    ShellMessage(L"Warning", L"%ls\n\n%ls\n\nABORTING", what, fault.c_str());
    in->Close();
    c->ret_stat = FALSE;
    return nullptr;
  }
  ++c->more_n;
  return in;
}

BOOL OsiTextStands(OSICTX *c, const TCHAR *what, const CheckedInput *in) {
  const std::wstring fault = in != nullptr ? CheckedTextFault(*in) : std::wstring();
  if (fault.empty()) return TRUE;
  ShellMessage(L"Warning", L"%ls\n\n%ls\n\nABORTING", what, fault.c_str());
  c->ret_stat = FALSE;
  return FALSE;
}

CheckedInput *OsiOpenFurther(OSICTX *c, const TCHAR *caption, const TCHAR *what, const TCHAR *name, BOOL need_point) {
  CheckedInput *const slot = FreeInput(c, what);
  if (!slot) return nullptr;
  CheckedInput &in = *slot;
  if (!in.Open(name)) {
    ShellMessage(caption, L"%ls\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", what,
                 in.Name(), in.OpenFault().c_str());
    c->ret_stat = FALSE;
    return nullptr;
  }
  const std::wstring fault = need_point ? in.NoPoint() : std::wstring();
  if (!fault.empty()) {
    ShellMessage(caption, L"%ls\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", what, in.Name(),
                 fault.c_str(), c->out_flnm ? OsiOutName(c) : OsiInName(c));
    in.Close();
    c->ret_stat = FALSE;
    return nullptr;
  }
  ++c->more_n;
  return &in;
}

BOOL OsiInputsStand(OSICTX *c, const TCHAR *target) {
  auto refuse = [&](const TCHAR *name, const std::wstring &cause) {
    ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING",
                 c->id, name, cause.c_str(), target ? target : L"");
    c->ret_stat = FALSE;
    return FALSE;
  };
  if (c->i_fd >= 0 && c->in_info && !PlatformInputUnchanged(c->i_fd, c->in_info))
    return refuse(OsiInName(c), L"CHANGED WHILE IT WAS READ");
  for (int k = 0; k < c->more_n; ++k) {
    const std::wstring cause = c->more[k].Fault();
    if (!cause.empty()) return refuse(c->more[k].Name(), cause);
  }
  return TRUE;
}

OsiFd::~OsiFd() {
  if (fd >= 0) ::close(fd);
}

void OsiNoCore(OSICTX *c, const TCHAR *what, const TCHAR *bufs) {
  ShellMessage(L"Error", L"OSIFile()\n\n%ls\n\n%ls - CORE ALLOCATION ERROR", what, bufs);
  c->ret_stat = FALSE;
}

LONG OsiReadSeq(int fd, float *buf, LONG len) { return len > 0 ? OsiReadPts(fd, buf, len) : 0; }

BOOL OsiWriteZeros(OSICTX *c, int64_t n) {
  static const float kZeros[4096] = {};
  while (n > 0) {
    LONG k = n > 4096 ? 4096 : (LONG)n;
    if (!OsiWritePts(c, kZeros, k)) return FALSE;
    n -= k;
  }
  return TRUE;
}

BOOL OsiCopyPts(OSICTX *c, int fd, int64_t max_pts) {
  for (;;) {
    LONG want = OSI_BLK_PTS;
    if (max_pts >= 0) {
      if (max_pts == 0) return TRUE;
      if (max_pts < want) want = (LONG)max_pts;
    }
    LONG n = OsiReadPts(fd, c->blk_fpt, want);
    if (n <= 0) return TRUE;
    if (!OsiWritePts(c, c->blk_fpt, n)) return FALSE;
    if (max_pts > 0) max_pts -= n;
  }
}

// ---------------------------------------------------------------------------
// The frame

namespace {

enum OsiKind { OSI_KIND_NONE, OSI_KIND_VALUE, OSI_KIND_TWOFILE, OSI_KIND_SMOOTH, OSI_KIND_SECTION,
               OSI_KIND_SHIFT, OSI_KIND_FORMAT, OSI_KIND_SEQCOADD, OSI_KIND_SEQCMP, OSI_KIND_SEQFFT, OSI_KIND_COMB,
               OSI_KIND_ARRAY, OSI_KIND_SPLIT, OSI_KIND_ASCII, OSI_KIND_RECORD };

OsiKind KindOf(int id) {
  switch (id) {
  case OSI_SCALE: case OSI_OFFSET: case OSI_SCALE2POS: case OSI_SQR: case OSI_LOG10: case OSI_NATLOG:
  case OSI_AVEOFFSET: case OSI_INVERT: case OSI_FLIP:
    return OSI_KIND_VALUE;
  case OSI_SUBTRACT: case OSI_MULTIPLY: case OSI_APPEND: case OSI_NORMALIZE: case OSI_MIXINGRATIO:
    return OSI_KIND_TWOFILE;
  case OSI_FFTSMOOTH: case OSI_DEGLITCH:
    return OSI_KIND_SMOOTH;
  case OSI_CUTSECT: case OSI_DELSECT: case OSI_ZEROSECT: case OSI_ADDSECT: case OSI_REMOVE_END:
  case OSI_BLANK_SPACE:
    return OSI_KIND_SECTION;
  case OSI_SHIFTSECT:
    return OSI_KIND_SHIFT;
  case OSI_REVERSE: case OSI_SHORT2FLOAT: case OSI_LONG2FLOAT: case OSI_DOUBL2FLOAT: case OSI_SWAPBYTES:
    return OSI_KIND_FORMAT;
  case OSI_SEQCOADD: case OSI_SEQDUP:
    return OSI_KIND_SEQCOADD;
  case OSI_SEQCMP: case OSI_SEQRATIO: case OSI_AVERAGE:
    return OSI_KIND_SEQCMP;
  case OSI_FFTWINSEQ: case OSI_FFT: case OSI_SEQFFT:
    return OSI_KIND_SEQFFT;
  case OSI_COMBINTG:
    return OSI_KIND_COMB;
  case OSI_RESIZE: case OSI_DELETE: case OSI_RANDNOISE: case OSI_ALLANVAR: case OSI_PMTDISC: case OSI_SATNFIT:
  case OSI_SATNCORR:
    return OSI_KIND_ARRAY;
  case OSI_BBSPLIT:
    return OSI_KIND_SPLIT;
  case OSI_ASCII_OUT:
    return OSI_KIND_ASCII;
  case OSI_CHOPSEQ: case OSI_LECROYDEL: case OSI_REPACK: case OSI_SCLOFS: case OSI_SORT12:
    return OSI_KIND_RECORD;
  default:
    return OSI_KIND_NONE;
  }
}

// A unique scratch file next to `target`, named after the processing set.
BOOL MakeScratch(short set, const TCHAR *target, TCHAR (&out)[MAX_PATH]) {
  TCHAR prefix[32];
  TStrPrintf(prefix, 32, L"__vxosi%03d_", (int)set);
  return OsiTempFile(target, prefix, out, MAX_PATH);
}

// Creates `flnm` as a new file; fails with EEXIST when the name is taken.
int CreateNew(const TCHAR *flnm) {
  return _wopen(flnm, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | O_CLOEXEC, 0666);
}

// TRUE when `flnm` names an existing regular file that a result is to replace;
// `target` receives the name the result is renamed to. Through a symbolic link
// that is the file the link leads to, so that the link stays a link. FALSE for
// a new name, and for anything else that exists (a device, say), which is then
// written directly as it always was.
BOOL ExistingTarget(const TCHAR *flnm, TCHAR (&target)[MAX_PATH]) {
  if (!OsiFileExists(flnm)) return FALSE;
  const std::string native = PlatformNativePath(flnm);
  struct stat ls;
  if (::lstat(native.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
    char *real = ::realpath(native.c_str(), nullptr);
    if (!real) return FALSE;
    const std::wstring w = PlatformProgramPath(real);
    std::free(real);
    if (w.size() >= MAX_PATH) return FALSE;
    std::wcscpy(target, w.c_str());
    return TRUE;
  }
  if (std::wcslen(flnm) >= MAX_PATH) return FALSE;
  std::wcscpy(target, flnm);
  return TRUE;
}

// The working memory of the processing sets.
OSIWORK osi_work[CNV_SETS];

void CloseFd(int &fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void Dispatch(OSICTX *c) {
  switch (KindOf(c->id)) {
  case OSI_KIND_VALUE: OsiValueOp(c); break;
  case OSI_KIND_TWOFILE: OsiTwoFileOp(c); break;
  case OSI_KIND_SMOOTH: OsiSmoothOp(c); break;
  case OSI_KIND_SECTION: OsiSectionOp(c); break;
  case OSI_KIND_SHIFT: OsiShiftOp(c); break;
  case OSI_KIND_FORMAT: OsiFormatOp(c); break;
  case OSI_KIND_SEQCOADD: OsiSeqCoaddOp(c); break;
  case OSI_KIND_SEQCMP: OsiSeqCompareOp(c); break;
  case OSI_KIND_SEQFFT: OsiSeqFFTOp(c); break;
  case OSI_KIND_COMB: OsiCombOp(c); break;
  case OSI_KIND_ARRAY: OsiArrayOp(c); break;
  case OSI_KIND_SPLIT: OsiSplitOp(c); break;
  case OSI_KIND_ASCII: OsiAsciiOutOp(c); break;
  case OSI_KIND_RECORD: OsiRecordOp(c); break;
  default: c->noop = TRUE; break;
  }
}

} // namespace

const TCHAR *OsiInName(const OSICTX *c) { return c->in_flnm ? c->in_flnm : L""; }

BOOL OsiSizeOk(OSICTX *c, const TCHAR *what, const TCHAR *member, LONG v) {
  if (v >= 1) return TRUE;
  ShellMessage(L"Warning", L"%ls\n\n%ls=[%ld] NOT > 0\n\nABORTING", what, member, (long)v);
  c->ret_stat = FALSE;
  return FALSE;
}

const TCHAR *OsiOutName(const OSICTX *c) {
  if (c->overwrt_stat) return c->target_flnm;
  return c->out_flnm ? c->out_flnm : L"";
}

BOOL OSIFile(short proc_set, int chn, WPARAM case_id, TCHAR *in_flnm, TCHAR *out_flnm, short cmd_id,
             BOOL fileprompt_stat, BOOL msg_stat) {
  if (Debug.Func_Stat) DebugPrint(1, L"OSIFile()", 0);
  // SCALE2POS reads the marker position file and NORMALIZE the power
  // normalization settings of the calibration record, as they stand now.
  OSICALPRM cal;
  cal.pos_flnm = Cnl.C_PosFlnm;
  cal.nrm_flnm = Cnl.N_NrmFlnm;
  cal.pc_ofs_stat = Cnl.N_PcOfs_Stat;
  cal.pow_neg_stat = Cnl.N_PowNeg_Stat;
  cal.vm_mult = Cnl.N_Vm_Mult;
  cal.vs_ofs = Cnl.N_Vs_Ofs;
  cal.vp_ofs = Cnl.N_Vp_Ofs;
  cal.vp_thresh = Cnl.N_Vp_Thresh;
  BOOL ok = OsiFileWith(proc_set, chn, case_id, in_flnm, out_flnm, cmd_id, fileprompt_stat, msg_stat, &cal);
  if (Debug.Func_Stat) DebugPrint(1, L"OSIFile()", 1);
  return ok;
}

BOOL OsiFileWith(short proc_set, int chn, WPARAM case_id, TCHAR *in_flnm, TCHAR *out_flnm, short cmd_id,
                 BOOL fileprompt_stat, BOOL msg_stat, const OSICALPRM *cal) {
  const int id = (int)LOWORD(case_id);
  if (proc_set < 0 || proc_set >= CNV_SETS) {
    ShellMessage(L"Error", L"OSIFile()\n\nCASE ID=[%d]\n\nINVALID PROCESSING SET=[%d]\n\nABORTING", id, (int)proc_set);
    return FALSE;
  }
  const OsiKind kind = KindOf(id);
  if (!cal && (id == OSI_SCALE2POS || id == OSI_NORMALIZE)) {
    ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFILE OPERATION NOT AVAILABLE\n\nABORTING", id);
    return FALSE;
  }

  OSICTX ctx{};
  OSICTX *c = &ctx;
  c->proc_set = proc_set;
  c->chn = chn;
  c->id = id;
  c->in_flnm = in_flnm;
  c->out_flnm = out_flnm;
  c->cmd_id = cmd_id;
  c->fileprompt_stat = fileprompt_stat;
  c->msg_stat = msg_stat;
  c->i_fd = -1;
  c->o_fd = -1;
  c->ret_stat = TRUE;
  c->cal = cal;

  // Opening phase: the input, only a regular file, opened without waiting
  // (a FIFO would hold the call, a device never end); the message says what
  // is wrong with anything else.
  PLATFORMINPUT in_info;
  if (in_flnm) {
    c->i_fd = PlatformOpenInput(in_flnm, &in_info);
    if (c->i_fd < 0) {
      ShellMessage(L"Warning",
                   L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE "
                   L"%ls\n\nABORTING",
                   id, in_flnm, InputFaultText(&in_info).c_str());
      return FALSE;
    }
    c->in_info = &in_info;
    // Point positions are 32-bit: a longer input would be worked on in part.
    if (in_info.size / 4 > INT32_MAX) {
      CloseFd(c->i_fd);
      ShellMessage(L"Warning",
                   L"OSIFile()\n\nCASE ID=[%d]\n\nINPUT FILE [%ls] HOLDS [%lld] POINTS, MORE THAN THE LIMIT OF [%ld]"
                   L"\n\nABORTING",
                   id, in_flnm, (long long)(in_info.size / 4), (long)INT32_MAX);
      return FALSE;
    }
  }

  // SORT 1:2 and PMT DISC write their outputs themselves: no output is opened
  // and no identical-name question asked for them.
  const BOOL own_outputs = case_id == OSI_SORT12 || case_id == OSI_PMTDISC;

  // An output that is the input file (however its name is written), or that a
  // two-file operation reads as its second input, is written to a scratch file
  // first so that nothing is truncated before it is read.
  if (out_flnm && !own_outputs) {
    BOOL same_input = in_flnm && OsiSameFile(in_flnm, out_flnm);
    const TCHAR *second = OsiSecondInput(id, proc_set, cal);
    BOOL same_second = second && OsiSameFile(second, out_flnm);
    if (same_input || same_second) {
      if (kind == OSI_KIND_NONE) {
        CloseFd(c->i_fd);
        ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nNO FILE OPERATION FOR THIS ID\n\nFILE [%ls] NOT REPLACED", id,
                   out_flnm);
        return FALSE;
      }
      if (same_input && fileprompt_stat &&
          ShellMessage(L"Question", L"I/O FILENAMES ARE IDENTICAL\n\n[%ls]\n\nOVERWRITE INPUT FILE?", in_flnm) != IDYES) {
        CloseFd(c->i_fd);
        return FALSE;
      }
      if (std::wcslen(out_flnm) >= MAX_PATH || !MakeScratch(proc_set, out_flnm, c->unique_flnm)) {
        const int why = std::wcslen(out_flnm) >= MAX_PATH ? ENAMETOOLONG : errno;
        CloseFd(c->i_fd);
        ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO CREATE SCRATCH FILE FOR [%ls]\n\n%s\n\nABORTING",
                     id, out_flnm, FileReason(why));
        return FALSE;
      }
      std::wcscpy(c->target_flnm, out_flnm);
      std::wcscpy(out_flnm, c->unique_flnm);
      c->overwrt_stat = TRUE;
    } else if (in_flnm && in_info.size < 4 && OsiFileExists(out_flnm)) {
      // An input without a single whole point gives no result that could
      // stand for the output there.
      CloseFd(c->i_fd);
      ShellMessage(L"Warning",
                   L"OSIFile()\n\nCASE ID=[%d]\n\nINPUT FILE [%ls] HOLDS NO WHOLE POINT ([%lld] BYTES)\n\nFILE [%ls] "
                   L"NOT REPLACED\n\nABORTING",
                   id, in_flnm, (long long)in_info.size, out_flnm);
      return FALSE;
    } else if (ExistingTarget(out_flnm, c->target_flnm)) {
      // An output that exists already is replaced only by a complete result:
      // it is written to a scratch file beside it that takes its place at the
      // end. The caller's name stays the output's own name meanwhile.
      if (!MakeScratch(proc_set, c->target_flnm, c->unique_flnm)) {
        const int why = errno;
        CloseFd(c->i_fd);
        ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO CREATE SCRATCH FILE FOR [%ls]\n\n%s\n\nABORTING",
                     id, out_flnm, FileReason(why));
        return FALSE;
      }
      c->replace_stat = TRUE;
    }
    if (c->overwrt_stat || c->replace_stat) {
      c->o_fd = OsiCreateWrite(c->unique_flnm);
    } else {
      // A new output is created here and removed again if the operation fails.
      c->o_fd = CreateNew(out_flnm);
      if (c->o_fd >= 0)
        c->created_stat = TRUE;
      else if (errno == EEXIST)
        c->o_fd = OsiCreateWrite(out_flnm);
    }
    if (c->o_fd < 0) {
      const int why = errno;
      CloseFd(c->i_fd);
      ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO CREATE BINARY FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                   id, c->overwrt_stat ? c->target_flnm : out_flnm, FileReason(why));
      if (c->overwrt_stat || c->replace_stat) OsiRemoveFile(c->unique_flnm);
      if (c->overwrt_stat) std::wcscpy(out_flnm, c->target_flnm);
      return FALSE;
    }
    // The replacement keeps the access rights of the file it replaces.
    struct stat st;
    if ((c->overwrt_stat || c->replace_stat) && _wstat(c->target_flnm, &st) == 0)
      ::fchmod(c->o_fd, st.st_mode & 07777);
  }

  // Point range of the processing set.
  c->fl_sz = OsiFdPts(c->i_fd);
  if (Cnv.Limit_Stat[proc_set]) {
    LONG m0 = Win.Mark_LAry[proc_set][0], m1 = Win.Mark_LAry[proc_set][1];
    c->lolim_lval = (m0 >= 0 && m0 < c->fl_sz) ? m0 : 0;
    c->hilim_lval = (m1 > c->lolim_lval && m1 < c->fl_sz) ? m1 : c->fl_sz;
    // Marks beyond the input are cut to it, and the user is told so.
    if (in_flnm && (m0 < 0 || m0 >= c->fl_sz || m1 > c->fl_sz))
      ShellMessage(L"Warning",
                   L"OSIFile()\n\nCASE ID=[%d]\n\nMARKED RANGE [%ld]-[%ld] LIES BEYOND THE [%ld] POINTS OF FILE "
                   L"[%ls]\n\nRANGE CUT TO [%ld]-[%ld]\n\nCONTINUING",
                   id, (long)m0, (long)m1, (long)c->fl_sz, in_flnm, (long)c->lolim_lval, (long)c->hilim_lval);
  } else {
    c->lolim_lval = 0;
    c->hilim_lval = c->fl_sz;
  }

  // The set's kept memory, or memory of this call's own when a call of the
  // same set is under way.
  OSIWORK own;
  OSIWORK &kept = osi_work[proc_set];
  const bool nested = kept.busy.exchange(true);
  c->work = nested ? &own : &kept;
  c->blk_fpt = c->work->blk.Size(OSI_BLK_PTS);
  if (!c->blk_fpt) {
    ShellMessage(L"Error", L"OSIFile()\n\nblk_fpt/blk_lpt/blk_spt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
  } else {
    Dispatch(c);
  }

  if (!nested) kept.busy = false;

  // Closing phase. An input that changed while it was read (its size or
  // time moved), or a further input that ended early, gave no result that
  // may stand: it replaces nothing.
  if (c->ret_stat && !c->discard_output) OsiInputsStand(c, OsiOutName(c));
  CloseFd(c->i_fd);
  for (int k = 0; k < c->more_n; ++k) c->more[k].Close();
  // A result that is kept reaches the disk before it takes its name.
  if (c->ret_stat && !c->discard_output && c->o_fd >= 0 && !PlatformSyncWritten(c->o_fd)) OsiReportCloseFailure(c);
  // A failed close can be the first report of a write that did not reach the disk.
  OsiCloseOutput(c);
  if (c->discard_output) {
    // The operation wrote its results elsewhere; its plain output goes.
    if (c->overwrt_stat || c->replace_stat)
      OsiRemoveFile(c->unique_flnm);
    else if (c->created_stat)
      OsiRemoveFile(out_flnm);
    if (c->overwrt_stat) std::wcscpy(out_flnm, c->target_flnm);
  } else if (out_flnm && (c->overwrt_stat || c->replace_stat)) {
    if (c->overwrt_stat && c->ret_stat && c->noop) {
      ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nNO FILE OPERATION FOR THIS ID\n\nFILE [%ls] NOT REPLACED", id,
                 c->target_flnm);
      c->ret_stat = FALSE;
    }
    if (c->ret_stat) {
      DebugArea(OSI_DEBUG_AREA, L"RENAMING FILE FROM [%ls] TO [%ls]\n", c->unique_flnm, c->target_flnm);
      // rename() replaces the target in one step: readers see the old file or
      // the complete new one, never a missing or half-written target.
      if (!PlatformRenameOver(c->unique_flnm, c->target_flnm)) {
        ShellMessage(L"Warning", L"OSIFile()\n\n[%ld] FAILED TO RENAME FILE FROM [%ls] TO [%ls]", (long)id, c->unique_flnm,
                   c->target_flnm);
        c->ret_stat = FALSE;
      }
    }
    if (!c->ret_stat) OsiRemoveFile(c->unique_flnm);
    if (c->overwrt_stat) std::wcscpy(out_flnm, c->target_flnm);
  } else if (out_flnm && c->created_stat && !c->ret_stat) {
    // A failed operation leaves no new output behind that could pass for a result.
    OsiRemoveFile(out_flnm);
  } else if (out_flnm && c->created_stat) {
    PlatformSyncFolderOf(out_flnm);  // the new output's name, on the disk with it
  }
  if (out_flnm && msg_stat && c->ret_stat) {
    const TCHAR *in_name = in_flnm ? in_flnm : L"";
    if (Cnv.Limit_Stat[proc_set])
      ShellMessage(L"Info", L"[%ls] CONVERTED TO [%ls]\n\nOVER LIMITS FROM [%ld] TO [%ld]", in_name, out_flnm,
                 (long)c->lolim_lval, (long)c->hilim_lval);
    else
      ShellMessage(L"Info", L"[%ls] CONVERTED TO [%ls]", in_name, out_flnm);
  }
  return c->ret_stat;
}
