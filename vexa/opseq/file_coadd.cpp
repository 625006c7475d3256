// Co-adding of numbered channel files, weighted by acquisition counts. Every
// file of the series and the count file are checked inputs: one that is no
// data file, holds no point, or changed while it was read gives no average.
#include "vexa/opseq/file_coadd.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/report.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/debug.h"

namespace {

// The scratch file of the result, removed unless it replaced the output.
struct Scratch {
  TCHAR name[MAX_PATH] = {};
  ~Scratch() {
    if (name[0]) OsiRemoveFile(name);
  }
};

// Reads the whole file `name` of the series into `read` (*f its points, *got
// their number). FALSE after a message naming the file and the cause when it
// is no data file, holds no point, cannot be held in memory or changed while
// it was read; `out_flnm` is the output that then stays as it was.
BOOL ReadSeriesFile(const TCHAR *caller, const TCHAR *name, const TCHAR *out_flnm, WorkArray<float> *read, float **f,
                    ULONG *got) {
  CheckedInput in;
  if (!in.Open(name)) {
    ShellMessage(L"Warning", L"%ls\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", caller,
                 name, in.OpenFault().c_str());
    return FALSE;
  }
  const LONG pts = in.Pts();
  float *v = in.NoPoint().empty() ? read->Size(pts) : nullptr;
  std::wstring cause = in.NoPoint();
  if (cause.empty() && !v) {
    ShellMessage(L"Error", L"%ls/ave_fpt/ave_dpt - CORE ALLOCATION ERROR", caller);
    return FALSE;
  }
  if (cause.empty()) {
    for (LONG done = 0; done < pts;) {
      const LONG want = pts - done < OSI_BLK_PTS ? pts - done : OSI_BLK_PTS;
      const LONG n = in.Read(v + done, want);
      done += n;
      if (n < want) break;
    }
    cause = in.Fault();
  }
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"%ls\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", caller, name,
                 cause.c_str(), out_flnm);
    return FALSE;
  }
  *f = v;
  *got = (ULONG)pts;
  return TRUE;
}

} // namespace

BOOL CoaddReadCounts(const TCHAR *num_flnm, LONG first, LONG n, std::vector<LONG> *counts) {
  CheckedInput in;
  return in.Open(num_flnm) ? CoaddReadCounts(in, first, n, counts) : FALSE;
}

BOOL CoaddReadCounts(CheckedInput &in, LONG first, LONG n, std::vector<LONG> *counts) {
  if (!in.IsOpen() || first < 0 || n < 0) return FALSE;
  counts->assign((size_t)n, 0);
  if (!in.Seek(first)) return FALSE;
  // The counts are 32-bit integers, read as raw words and taken apart as such.
  std::vector<float> raw((size_t)n);
  if (n > 0 && in.Read(raw.data(), n) != n) return FALSE;
  for (LONG j = 0; j < n; ++j) {
    unsigned char b[4];
    std::memcpy(b, &raw[(size_t)j], 4);
    (*counts)[(size_t)j] = (LONG)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
  }
  return in.Fault().empty() ? TRUE : FALSE;
}

BOOL ManBinFileCoaddCounts(const TCHAR *caller, const TCHAR *inbase_flnm, const TCHAR *out_flnm,
                           const std::vector<LONG> *counts, short bave_sval, short eave_sval, BOOL msg_stat) {
  OpsMsgWindow(L"   BEG AVE=[%d] END AVE=[%d]  ", (int)bave_sval, (int)eave_sval);
  if (bave_sval > eave_sval) {
    ShellMessage(L"Warning", L"%ls\n\nFIRST NUMBER=[%d] > LAST NUMBER=[%d]: NOTHING TO AVERAGE\n\nABORTING", caller,
                 (int)bave_sval, (int)eave_sval);
    return FALSE;
  }
  Scratch scratch;
  if (!OsiTempFile(out_flnm, L"__vx", scratch.name, MAX_PATH)) {
    scratch.name[0] = 0;
    ShellMessage(L"Warning", L"%ls\n\nFAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", caller, out_flnm, FileReason(errno));
    return FALSE;
  }
  double *sum = nullptr;
  ULONG len = 0;
  // Every file is read into the same memory.
  WorkArray<float> read;
  std::wstring first_name;
  double total = 0.0;
  BOOL ok = TRUE;
  for (int n = bave_sval; n <= eave_sval && ok; ++n) {
    const size_t j = (size_t)(n - bave_sval);
    LONG w = 1;
    const TCHAR *how = L"NONE";
    if (counts) {
      if (j < counts->size()) {
        w = (*counts)[j] != 0 ? (*counts)[j] : 1;
        how = (*counts)[j] != 0 ? L"READ" : L"ZERO";
      } else {
        how = L"DEF";
      }
    }
    if (n == bave_sval) OpsMsgWindow(L"[%ld] AVES=[%ld] %ls\n", (long)n, (long)w, how);
    TCHAR name[MAX_PATH];
    TStrPrintf(name, MAX_PATH, L"%ls%03d", inbase_flnm, n);
    float *f = nullptr;
    ULONG got = 0;
    if (!ReadSeriesFile(caller, name, out_flnm, &read, &f, &got)) {
      ok = FALSE;
      break;
    }
    if (n == bave_sval) {
      len = got;
      first_name = name;
      if (DAlloc1Dim(&sum, (LONG)len) != 1) {
        ShellMessage(L"Error", L"%ls/ave_fpt/ave_dpt - CORE ALLOCATION ERROR", caller);
        ok = FALSE;
        break;
      }
    } else if (got != len) {
      ShellMessage(L"Warning", L"%ls\n\nFILE [%ls] LENGTH [%lu] != FILE [%ls] LENGTH [%lu]\n\nABORTING", caller, name,
                   (unsigned long)got, first_name.c_str(), (unsigned long)len);
      ok = FALSE;
      break;
    }
    for (ULONG i = 0; i < len; ++i) sum[i] += (double)w * (double)f[i];
    total += (double)w;
    if (msg_stat) ShellStatus(3, L"FILE=[%ls] COADDED", name);
  }
  if (ok) {
    float *ave = nullptr;
    if (FAlloc1Dim(&ave, (LONG)(len > 0 ? len : 1)) != 1) {
      ShellMessage(L"Error", L"%ls/ave_fpt/ave_dpt - CORE ALLOCATION ERROR", caller);
      ok = FALSE;
    } else {
      for (ULONG i = 0; i < len; ++i) ave[i] = (float)(sum[i] / total);
      ok = ManBinFileWrite(scratch.name, nullptr, ave, nullptr, ARRAY_FILE_FLOAT, 0, (LONG)len, FALSE, FALSE);
      FFree1Dim(&ave);
    }
    if (ok && !PlatformRenameOver(scratch.name, out_flnm)) {
      ShellMessage(L"Warning", L"%ls\n\nFAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", caller,
                   out_flnm, FileReason(errno));
      ok = FALSE;
    }
    if (ok) scratch.name[0] = 0;
  }
  DFree1Dim(&sum);
  if (ok && msg_stat)
    ShellMessage(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[%ld]", (long)(eave_sval - bave_sval + 1));
  return ok;
}

BOOL ManBinFileCoadd(TCHAR *inbase_flnm, TCHAR *out_flnm, TCHAR *num_flnm, short bave_sval, short eave_sval,
                     BOOL msg_stat) {
  NumFuncTrace trace(1, L"ManBinFileCoadd()");
  std::vector<LONG> counts;
  const BOOL weighted = num_flnm && num_flnm[0];
  BOOL ok = TRUE;
  if (weighted) {
    CheckedInput cf;
    if (!cf.Open(num_flnm)) {
      ShellMessage(L"Warning",
                   L"ManBinFileCoadd()\n\nFAILED TO OPEN BINARY INPUT FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                   num_flnm, cf.OpenFault().c_str());
      ok = FALSE;
    } else {
      const LONG have = cf.Pts();
      const LONG want = bave_sval <= eave_sval ? (LONG)(eave_sval - bave_sval + 1) : 0;
      ok = CoaddReadCounts(num_flnm, 0, have < want ? have : want, &counts);
      // The file had the counts at its open: a read that missed them met a
      // file that changed under it.
      if (!ok)
        ShellMessage(L"Warning",
                     L"ManBinFileCoadd()\n\nINPUT FILE [%ls] CHANGED WHILE IT WAS READ\n\nFILE [%ls] NOT "
                     L"REPLACED\n\nABORTING",
                     num_flnm, out_flnm);
    }
  }
  if (ok)
    ok = ManBinFileCoaddCounts(L"ManBinFileCoadd()", inbase_flnm, out_flnm, weighted ? &counts : nullptr, bave_sval,
                               eave_sval, msg_stat);
  return ok;
}
