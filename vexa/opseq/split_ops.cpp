// Broadband sequence split of the file-operation engine: from every sequence
// (one spectrum per frequency step) the band around a fixed centre is cut and
// the bands are spread over T numbered files, consecutive steps to
// consecutive files, each band at its place on a common frequency axis with
// zeros between, so that the files together cover every step. An optional
// step list inserts blank sequences where the recording skipped steps.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/text.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

LONG Pts(double v, double step) { return (LONG)(v / step + 0.5); }

// A numbered output: written beside its name and put in place, synced, when
// the split has succeeded; an older file of the name stays otherwise. Its
// stream is open only while a band is appended, so that any number of
// files can be filled in turn.
struct SplitFile {
  std::wstring name;
  PlatformReplaceFile out;
};

// Appends n values (v null: zeros) to the numbered file `f`; an Error box and
// a cleared result when it cannot.
BOOL AppendPts(OSICTX *c, SplitFile &f, const float *v, int64_t n) {
  static const float zeros[4096] = {};
  bool ok = f.out.Resume() != FALSE;
  while (ok && n > 0) {
    const int64_t k = v || n <= 4096 ? n : 4096;
    ok = f.out.Write(v ? v : zeros, sizeof(float), (size_t)k) != FALSE;
    n -= k;
  }
  if (!f.out.Pause()) ok = false;
  if (ok) return TRUE;
  ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE SPLIT FILE OPERATION\n\nFAILED TO OPEN BINARY FILE=[%ls] FOR APPENDING\n\n%s\n\nABORTING",
               f.name.c_str(), FileReason(errno));
  c->ret_stat = FALSE;
  return FALSE;
}

// Appends n zeros (none when n is not positive) to the numbered file `f`,
// as the add-section operation at the end of a file does.
BOOL AppendZeros(OSICTX *c, SplitFile &f, int64_t n) {
  if (n <= 0) return TRUE;
  Cnv.AvePts_LAry[c->proc_set] = (LONG)n;
  return AppendPts(c, f, nullptr, n);
}

// Reads the step list: the third number of every line. FALSE after its message.
BOOL ReadStepList(OSICTX *c, std::vector<LONG> &counts) {
  CheckedInput *list = OsiOpenText(c, L"SEQUENCE SPLIT FILE OPERATION", Cnv.Seg_TFlnm);
  if (!list) return FALSE;
  std::wstring line;
  while (list->ReadLine(&line)) {
    long a, b, third;
    if (std::swscanf(line.c_str(), L"%ld%ld%ld", &a, &b, &third) != 3) {
      ShellMessage(L"Error", L"BBMWSEQSPLITSEQ()\n\nIN FILE=[%ls], THIRD COLUMN MISSING IN LINE=\n%ls\n", Cnv.Seg_TFlnm,
                   line.c_str());
      c->ret_stat = FALSE;
      return FALSE;
    }
    if (third < 0 || third > 1000000) {
      ShellMessage(L"Error", L"BBMWSEQSPLITSEQ()\n\nIN FILE=[%ls], BLANK STEPS=[%ld] OUT OF RANGE IN LINE=\n%ls\n",
                   Cnv.Seg_TFlnm, third, line.c_str());
      c->ret_stat = FALSE;
      return FALSE;
    }
    counts.push_back((LONG)third);
  }
  return OsiTextStands(c, L"SEQUENCE SPLIT FILE OPERATION", list);
}

void Split(OSICTX *c) {
  const short set = c->proc_set;
  const LONG seq = Cnv.Seq_Sz[set];
  const double step = Dsp.Frq_Stp[3];
  std::vector<LONG> counts;
  const bool listed = Cnv.Seg_TFlnm[0] != 0;
  int64_t hilim = c->hilim_lval;
  if (listed) {
    if (!ReadStepList(c, counts)) return;
    int64_t blank_sum = 0;
    for (LONG n : counts) blank_sum += n;
    hilim += blank_sum * seq;
  }
  int64_t blank_total = 0;
  for (LONG n : counts) blank_total += n;
  const bool reverse = Cnv.BB_Width < 0.0;
  Cnv.BB_Width = std::fabs(Cnv.BB_Width);
  if (step == 0.0 || seq < 1) {
    ShellMessage(L"Warning", L"SEQUENCE SPLIT FILE OPERATION\n\nSEQUENCE SIZE=[%ld] AND FRQ STP=[%lf] MUST NOT BE 0\n\nABORTING",
                 (long)seq, step);
    c->ret_stat = FALSE;
    return;
  }
  const LONG s = Pts(Cnv.BB_SegStp, step), ctr = Pts(Cnv.BB_Ctr, step), w = Pts(Cnv.BB_Width, step);
  const LONG g = (LONG)(Cnv.BB_Gap / step / 2.0 + 0.5);
  if (s < 1 || w < 1) {
    ShellMessage(L"Warning", L"SEQUENCE SPLIT FILE OPERATION\n\nSEGMENT STP=[%ld] AND BANDWIDTH=[%ld] POINTS MUST BE > 0\n\n"
                             L"ABORTING",
                 (long)s, (long)w);
    c->ret_stat = FALSE;
    return;
  }
  const LONG t = (LONG)((double)w / (double)s + 0.999);
  const LONG b0 = ctr - w / 2;
  const LONG pad = t * s - w;
  if (c->msg_stat)
    ShellMessage(L"Info",
                 L"SEQUENCE SPLIT FILE OPERATION\n\nSEQUENCE RANGE\t=[%lf]\nFRQ STP\t\t=[%lf]\nSEGMENT STP\t=[%lf]\nBAND "
                 L"CTR\t=[%lf]\nBANDWIDTH\t=[%lf]\nBANDCTRGAP\t=[%lf]",
                 seq * step, step, s * step, ctr * step, w * step, g * step);
  if (ctr - w / 2 < 0 || ctr + w / 2 >= seq) {
    ShellMessage(L"Warning",
                 L"SEQUENCE SPLIT FILE OPERATION\n\nEXTRACTED REGION [%lf] TO [%lf] MUST BE WITHIN RANGE OF SEQUENCE [%lf] "
                 L"TO [%lf]\n\nABORTING",
                 (ctr - w / 2) * step, (ctr + w / 2) * step, 0.0, (seq - 1) * step);
    c->ret_stat = FALSE;
    return;
  }
  std::unique_ptr<float[]> buf(new (std::nothrow) float[(size_t)seq]), band(new (std::nothrow) float[(size_t)w]);
  if (!buf || !band) return OsiNoCore(c, L"SEQUENCE SPLIT FILE OPERATION", L"f1_pt/f2_pt");
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  // The numbered files take the place of the plain output.
  c->discard_output = TRUE;
  std::vector<std::unique_ptr<SplitFile>> files;
  for (LONG k = 0; k < t; ++k) {
    TCHAR name[MAX_PATH];
    if (!TStrPrintf(name, CNV_FLNM, L"%ls%03ld", OsiOutName(c), (long)k)) {
      ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE SPLIT FILE OPERATION\n\nOUTPUT NAME [%ls] TOO LONG\n\nABORTING",
                   OsiOutName(c));
      c->ret_stat = FALSE;
      return;
    }
    files.push_back(std::make_unique<SplitFile>());
    SplitFile &f = *files.back();
    f.name = name;
    if (!f.out.Open(name, L"__vxsplit", L"wb") || !f.out.Pause()) {
      ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE SPLIT FILE OPERATION\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING",
                   name, FileReason(errno));
      c->ret_stat = FALSE;
      return;
    }
    if (!AppendZeros(c, f, (int64_t)b0 + (int64_t)k * s)) return;
    if (k < CNV_CHNS) TStrCopy(Cnv.Out_TFlnm[set][k], CNV_FLNM, name);
  }
  LONG k = 0, i = 0, rounds = 0;
  int64_t blanks = 0;
  for (int64_t pos = c->lolim_lval; c->ret_stat && pos < hilim; pos += seq, ++k, ++i) {
    bool blank = false;
    if (listed) {
      if (i >= (LONG)counts.size()) {
        ShellMessage(L"Warning", L"SEQUENCE SPLIT FILE OPERATION\n\nFRQSTP TOT EXCEEDED\n\nCHECK TXT FILE & BIN FILE "
                                 L"LENGTHS\n\nCONTINUING");
        continue;
      }
      if (counts[(size_t)i] != 0) {
        blank = true;
        std::fill(buf.get(), buf.get() + seq, 0.0f);
        ShellMessage(L"Info",
                     L"SEQUENCE SPLIT FILE OPERATION\n\nTOTAL FRQ STP=[%ld]\nCURRENT FRQ STP=[%ld]\nBLK STPS "
                     L"REMAINING=[%ld]\nTOTAL BLK STPS ADDED=[%ld]",
                     (long)counts.size(), (long)i, (long)counts[(size_t)i], (long)(blanks + 1));
        --counts[(size_t)i];
        --i;
        ++blanks;
        if (blanks > blank_total)
          ShellMessage(L"Warning", L"SEQUENCE SPLIT FILE OPERATION\n\nMISS FRQSTP TOT EXCEEDED\n\nCONTINUING");
      }
    }
    if (k == t) {
      for (auto &f : files)
        if (!AppendZeros(c, *f, pad)) break;
      if (!c->ret_stat) break;
      k = 0;
      ++rounds;
    }
    if (!blank) {
      LONG n = OsiReadSeq(c->i_fd, buf.get(), seq);
      if (n < seq) {
        ShellMessage(L"Warning",
                     L"SEQUENCE SPLIT FILE OPERATION\n\nPREMATURE EOF IN [%ls] - READ:EXPECTED=[%ld]:[%ld]\n\nCHECK SEQ SIZE "
                     L"- SHOULD BE TIME DOMAIN LENGTH/2+1\n\nABORTING",
                     OsiInName(c), (long)n, (long)seq);
        if (Cnv.Limit_Stat[set])
          ShellMessage(L"Warning", L"SEQUENCE SPLIT FILE OPERATION\n\nFILE REGION DELIMITED\n\nCHECK MARKED REGION TOO\n\n"
                                   L"ABORTING");
        c->ret_stat = FALSE;
        break;
      }
    }
    for (LONG j = 0; j < g; ++j) {
      if (ctr - j >= 0) buf[(size_t)(ctr - j)] = 0.0f;
      if (ctr + j < seq) buf[(size_t)(ctr + j)] = 0.0f;
    }
    for (LONG q = 0; q < w; ++q)
      band[(size_t)q] = reverse ? buf[(size_t)(ctr + w / 2 - 1 - q)] : buf[(size_t)(ctr - w / 2 + q)];
    if (k >= t) continue; // beyond the files after an exceeded step list: nothing to write to
    if (!AppendPts(c, *files[(size_t)k], band.get(), w)) break;
    if (OpsAbortPending()) {
      c->ret_stat = FALSE;
      break;
    }
  }
  DebugArea(OSI_DEBUG_AREA, L"FULL=%ld STPSZ=%ld WRT_PTS=%ld  BEG_PTS=%ld  END_PTS=%ld  FL_NO=%ld", (long)rounds, (long)s,
            (long)w, (long)b0, (long)pad, (long)k);
  for (LONG m = 0; c->ret_stat && m < t; ++m) {
    const int64_t count = m <= k - 1 ? (int64_t)(k - 1 - m) * s : (int64_t)w - (int64_t)(m - (k - 1)) * s;
    DebugArea(OSI_DEBUG_AREA, L"CNT=%ld FL_NO=%ld  NUM OF STPS ADDED=%ld", (long)m, (long)k, (long)count);
    if (!AppendZeros(c, *files[(size_t)m], count + b0)) break;
  }
  // The numbered files take their names only when the input and the step
  // list are as they were when they were read.
  if (c->ret_stat) OsiInputsStand(c, OsiOutName(c));
  for (auto &f : files) {
    if (!c->ret_stat) break;
    if (!f->out.Resume() || !f->out.Commit()) {
      ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE SPLIT FILE OPERATION\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING",
                   f->name.c_str(), FileReason(errno));
      c->ret_stat = FALSE;
    }
  }
  for (LONG m = 0; m < CNV_CHNS; ++m) Cnv.Cnv_Stat[m] = m < t ? TRUE : FALSE;
  if (c->ret_stat)
    ShellMessage(L"Info", L"SPLIT & OVERLAP SPECTRA\n\nSEQUENCE FILES CREATED=[%ld] WITH BASE NAME=[%ls]\n\nINPUT FLNM=[%ls]",
                 (long)t, OsiOutName(c), OsiInName(c));
  if (listed && i != (LONG)counts.size())
    ShellMessage(L"Warning", L"SEQUENCE SPLIT FILE OPERATION\n\nTXT FILE SZ != BIN FILE SEQ SZ");
}

} // namespace

void OsiSplitOp(OSICTX *c) { Split(c); }
