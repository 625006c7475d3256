// Sequence FFTs and the spectral-leakage window of the file-operation engine:
// a window of every sequence transformed to the frequency domain (one
// spectrum of FFTInSz_LAry / 2 values per sequence), or multiplied by a
// tapered cosine before a later transform.
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "vexa/numerics/fft_transforms.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// 0 <= Win_Lo < Win_Hi <= Seq_Sz, or the operation is refused.
BOOL WindowOk(OSICTX *c, const TCHAR *what) {
  // Reads the window and sequence size of the current set each call. For example, Win_Lo 0, Win_Hi
  // 512 and Seq_Sz 512 pass, but Win_Hi 513 or Win_Lo equal to Win_Hi refuse the operation and
  // clear ret_stat.
  const short set = c->proc_set;
  const LONG lo = Cnv.Win_Lo[set], hi = Cnv.Win_Hi[set], seq = Cnv.Seq_Sz[set];
  if (lo >= 0 && lo < hi && hi <= seq) return TRUE;
  ShellMessage(L"Warning", L"%ls\n\nWINDOW [%ld]-[%ld] NOT INSIDE SEQUENCE OF SIZE [%ld]\n\nABORTING", what, (long)lo,
               (long)hi, (long)seq);
  c->ret_stat = FALSE;
  return FALSE;
}

// The warning of a short last sequence; the sequences before it stand.
void SeqEofWarning(const OSICTX *c, const TCHAR *what, long seqs, LONG len, LONG n) {
  ShellMessage(L"Warning",
               L"%ls\n\nFFT SEQ WINDOW - SEQ TOTAL=[%ld]\n\nPREMATURE EOF IN [%ls]\n\nEXPECTED=[%ld] != READ=[%ld]\n\n"
               L"CONTINUING",
               what, seqs, OsiInName(c), (long)len, (long)n);
}

// 2003 (FFT) and 2004 (SEQ FFT).
void SeqTransform(OSICTX *c) {
  const short set = c->proc_set;
  // Only the OSI_FFT id takes the file form; any other id that reaches this function takes the
  // plain array transform.
  const bool file_form = c->id == OSI_FFT;
  const TCHAR *what = L"SEQUENCE FFT FILE OPERATION";
  const LONG seq_sz = Cnv.Seq_Sz[set];
  const LONG win = Cnv.Win_Hi[set] - Cnv.Win_Lo[set];
  // The file form also refuses sequence sizes 0 and 1. The other form checks only the size against
  // the window, and WindowOk below then rejects an empty window.
  if (file_form && (seq_sz < win || seq_sz == 0 || seq_sz == 1)) {
    ShellMessage(L"Warning", L"SEQUENCE FFT FILE OPERATION\n\nSEQUENCE SIZE (PTS TO AVE) =[%ld] < WIN SIZE [%ld]\n\nABORTING",
                 (long)seq_sz, (long)win);
    c->ret_stat = FALSE;
    return;
  }
  if (!file_form && seq_sz < win) {
    ShellMessage(L"Warning", L"SEQUENCE FFT FILE OPERATION\n\nSEQUENCE SIZE=[%ld] < WIN SIZE [%ld]\n\nABORTING",
                 (long)seq_sz, (long)win);
    c->ret_stat = FALSE;
    return;
  }
  if (!WindowOk(c, what)) return;
  // The transform length is raised to at least the window width and written back into the set, so
  // later users of FFTInSz_LAry see the raised value. For example, a window of 300 with FFTInSz
  // 256 becomes 300.
  if (Cnv.FFTInSz_LAry[set] < win) Cnv.FFTInSz_LAry[set] = win;
  const LONG tot = Cnv.FFTInSz_LAry[set];
  // Each spectrum holds tot / 2 values, so a length of 300 gives m = 150. A length of 1 gives m =
  // 0, which is refused.
  const LONG m = tot / 2;
  if (m < 1) {
    ShellMessage(L"Warning", L"SEQUENCE FFT FILE OPERATION\n\nTRANSFORM LENGTH=[%ld] < 2\n\nABORTING", (long)tot);
    c->ret_stat = FALSE;
    return;
  }
  std::unique_ptr<float[]> seq(new (std::nothrow) float[(size_t)seq_sz]);
  std::unique_ptr<float[]> mag(new (std::nothrow) float[(size_t)m + 1]);
  if (!seq || !mag) {
    if (file_form)
      ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE FFT FILE OPERATION\n\nFFTSEQ_ARY\n\nf1_pt[%ld]/f2_pt[%ld] - CORE "
                             L"ALLOCATION ERROR",
                   (long)seq_sz, (long)m + 1);
    else
      ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE FFT FILE OPERATION\n\nFFTSEQ_ARY\n\nf1_pt/f2_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  const short out_id = Cnv.FFTOut_ID;
  // The real, imaginary and phase series are produced and kept only in the file form with output
  // id 5. Otherwise null pointers are passed and no extra files are opened.
  const bool extra = file_form && out_id == 5;
  std::unique_ptr<float[]> parts[3];
  // The real, imaginary and phase series: put in place, like the output, only
  // when the operation has succeeded.
  PlatformReplaceFile files[3];
  std::wstring names[3];
  if (extra) {
    static const TCHAR *const ext[3] = {L"Re", L"Im", L"Ph"};
    bool ok = true;
    int why = 0;
    // The loop stops at the first failure. `why` holds ENOMEM or the errno of the failed open, so
    // the message names the cause. Files already opened are returned without a commit.
    for (int k = 0; ok && k < 3; ++k) {
      parts[k].reset(new (std::nothrow) float[(size_t)m + 1]);
      names[k] = std::wstring(OsiOutName(c)) + ext[k];
      if (!parts[k]) {
        ok = false;
        why = ENOMEM;
      } else if (!files[k].Open(names[k].c_str(), L"__vxfft", L"wb")) {
        ok = false;
        why = errno;
      }
    }
    if (!ok) {
      ShellMessage(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILES [%ls]+EXTENSIONS FOR WRITING\n\n%s\n\nABORTING",
                   OsiOutName(c), FileReason(why));
      c->ret_stat = FALSE;
      return;
    }
  }
  // The window bounds are read once, and each transform starts at v + wlo of the sequence just
  // read.
  const LONG wlo = Cnv.Win_Lo[set], whi = Cnv.Win_Hi[set];
  const long done = OsiSeqStream(
      c, seq.get(), seq_sz,
      [&](float *v, long) {
        BOOL ok;
        if (file_form)
          ok = FFTwConvertFileAry(FALSE, nullptr, -1, -1, wlo, whi, tot, v + wlo, mag.get(),
                                  extra ? parts[0].get() : nullptr, extra ? parts[1].get() : nullptr,
                                  extra ? parts[2].get() : nullptr, out_id, FALSE, 0.0, FALSE, nullptr, FALSE);
        else
          ok = FFTwConvertAry(wlo, whi, tot, v + wlo, mag.get(), nullptr, nullptr, nullptr, out_id, FALSE, 0.0, TRUE,
                              nullptr, FALSE);
        // Returning false ends the stream. Every sequence writes m magnitude values and then, with
        // the extra series, m values to each of the three files.
        if (!ok || !OsiWritePts(c, mag.get(), m)) return false;
        for (int k = 0; extra && k < 3; ++k)
          if (!files[k].Write(parts[k].get(), sizeof(float), (size_t)m)) {
            ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO WRITE BINARY FILE=[%ls]\n\nABORTING",
                         c->id, names[k].c_str());
            return false;
          }
        return true;
      },
      [&](LONG n, long seqs) { SeqEofWarning(c, L"SEQUENCE FFT FILE OPERATION", seqs, seq_sz, n); });
  // With the rate in GHz, band is half the sampling rate in MHz and res is band divided by m. For
  // example, 1 GHz with m = 512 gives band 500 MHz and res of about 0.977 MHz.
  const double rate = Cnv.FFT_SmpRate_GHz;
  const double band = rate * 1e9 / 2.0 / 1e6;
  const double res = rate * 1e9 / (2.0 * (double)m) / 1e6;
  // After a failure the extra series are never committed.
  if (!c->ret_stat) return;
  for (int k = 0; extra && k < 3; ++k)
    if (!files[k].Commit()) {
      ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO WRITE BINARY FILE=[%ls]\n\nABORTING", c->id,
                   names[k].c_str());
      c->ret_stat = FALSE;
      return;
    }
  // When msg_stat is set the question is skipped and the frequency calibration is set anyway.
  // Otherwise it is set only on YES.
  if (c->msg_stat ||
      ShellMessage(L"Question",
                   L"FFT OUTPUT SZ (-1)=[%ld] SEQ TOTAL=[%ld]\n\nSAMPLING RATE=[%.3le] GS/SEC : DIG RES=[%.3le] MHz : "
                   L"BANDWIDTH SAVED=[%.3le] MHz\n\nDEFINE CALIB FACTORS FOR FRQ DOMAIN [YES] | [NO]?",
                   (long)m, done, rate, res, band) == IDYES) {
    // With one point per step, the frequency step stored in Frq_Stp[3] equals the resolution res.
    Dsp.Pts_FSR = 1;
    Dsp.Fsr = res;
    Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  }
}

// 2002: the tapered cosine applied to the window of every sequence.
void SeqWindow(OSICTX *c) {
  const short set = c->proc_set;
  const LONG seq_sz = Cnv.Seq_Sz[set];
  if (!OsiSizeOk(c, L"SPECTRAL LEAKAGE FILE OPERATION", L"SEQUENCE SIZE", seq_sz)) return;
  std::unique_ptr<float[]> seq(new (std::nothrow) float[(size_t)seq_sz]);
  if (!seq) return OsiNoCore(c, L"FFT SPECTRAL LEAKAGE FILTER SEQUENCE FILE OPERATION", L"f1_pt");
  const LONG win = Cnv.Win_Hi[set] - Cnv.Win_Lo[set];
  // A window wider than the sequence is reset to the whole sequence in the set itself, so the
  // change outlasts this call. WindowOk then still checks the bounds.
  if (win > seq_sz) {
    ShellMessage(L"Warning",
                 L"SPECTRAL LEAKAGE FILE OPERATION\n\nWINDOW SIZE=[%ld] LARGER THAN SEQ SIZE=[%ld]\n\nRESET TO SEQ "
                 L"SIZE\n\nCONTINUING",
                 (long)win, (long)seq_sz);
    Cnv.Win_Lo[set] = 0;
    Cnv.Win_Hi[set] = seq_sz;
  }
  if (!WindowOk(c, L"SPECTRAL LEAKAGE FILE OPERATION")) return;
  OsiSeqStream(
      c, seq.get(), seq_sz,
      [&](float *v, long) {
        // The window bounds are read from the set for each sequence, so the reset above applies
        // here. The filter works in place on v before v is written.
        FFTwFilterAry(0, Cnv.FFT_WinFunc_ID, Cnv.FFT_WinFunc_Prm, 1.0, Cnv.Win_Lo[set], Cnv.Win_Hi[set], seq_sz, v,
                      nullptr);
        return OsiWritePts(c, v, seq_sz) != 0;
      },
      [&](LONG n, long seqs) {
        SeqEofWarning(c, L"FFT SPECTRAL LEAKAGE FILTER SEQUENCE FILE OPERATION", seqs, seq_sz, n);
      });
}

} // namespace

// OSI_FFTWINSEQ selects the tapered window; every other id goes to SeqTransform.
void OsiSeqFFTOp(OSICTX *c) {
  if (c->id == OSI_FFTWINSEQ)
    SeqWindow(c);
  else
    SeqTransform(c);
}
