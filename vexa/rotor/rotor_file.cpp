// The rotor input-file writer and readers on vexa's rotor record, and the
// frequency rescale of the assignment file named in the oldest layout.
#include "vexa/rotor/rotor_file.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/kaltor_file.h"
#include "vexa/rotor/rotor_file_impl.h"

TCHAR Major_Revision_TStr[16] = L"";

// Frequency the first assignment is compared with in the rescale question:
// the start of the display axis less the shift of simulation set A.
static double AsnCompareFrequency() { return Dsp.Init_FrqAbs - Sim.FI_Shift_New[0]; }

// Trace lines of the rotor-file area of the debug log.
static void Trace(const char *text) {
  if (Debug.Local == 122 && Debug.fp) {
    fputs(text, Debug.fp);
    fflush(Debug.fp);
  }
}

static void ShowStatus(const std::string &text) {
  std::wstring w = RotorWide(text);
  ShellStatusText(2, w.c_str());
}

// Rescales the frequencies of the first set of an assignment file by a factor
// the user picks (100, 10 or none). The file is rewritten through a unique
// scratch file in its folder that replaces it in one rename; everything after
// the first "//" line is kept as it was. The file is read whole at its open
// and checked again right before the rename: one that is no regular file, or
// that changed from its open to the rename, is not replaced.
static BOOL QorScaleAsnFile(const std::string &asn_flnm, bool console) {
  WholeInput whole;
  FILE *in = whole.OpenNative(asn_flnm) ? whole.Stream() : nullptr;
  if (!in) {
    // No file: nothing to rescale.
    if (whole.Missing()) return TRUE;
    const std::string why = RotorUtf8(whole.Why());
    if (console) printf("ASSIGNMENT FILE [%s] %s!\n", asn_flnm.c_str(), why.c_str());
    else RotorMessage("Warning", RotorFormat("ASSIGNMENT FILE [%s] %s\n\nABORTING", asn_flnm.c_str(), why.c_str()));
    return FALSE;
  }
  // A file without a word has nothing to rescale.
  if (whole.Bytes().find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
    fclose(in);
    return TRUE;
  }
  std::string first;
  QorReadLine(in, first);
  std::vector<std::string> tok = RotorTokens(first);
  double frq0 = 0.0;
  if (tok.size() >= 8) RotorParseDouble(tok[7], &frq0);
  double factor = 0.0;
  if (console) {
    printf("SCALE FREQUENCIES IN ASSIGNMENT FILE BY (1|10|100) ? ");
    fflush(stdout);
    if (scanf("%lf", &factor) != 1 || factor == 1.0) factor = 0.0;
  } else {
    double calc = AsnCompareFrequency();
    if (RotorMessage("Question", RotorFormat("SCALE FREQUENCIES IN ASSIGNMENT FILE BY [100]?\n\nCALC/ASN FRQ [%.0lf / %.0lf]",
                                             calc, frq0)) == 6)
      factor = 100.0;
    else if (RotorMessage("Question", RotorFormat("SCALE FREQUENCIES IN ASSIGNMENT FILE BY [10]?\n\nCALC/ASN FRQ [%.0lf / %.0lf]",
                                                  calc, frq0)) == 6)
      factor = 10.0;
  }
  if (factor == 0.0) {
    fclose(in);
    return TRUE;
  }
  static std::atomic<unsigned> serial{0};
  std::filesystem::path target(asn_flnm);
  std::filesystem::path tmp = target.parent_path() /
                              RotorFormat(".%s.%ld.%u.tmp", target.filename().string().c_str(), (long)getpid(), serial++);
  FILE *out = fopen(tmp.string().c_str(), "wb");
  if (!out) {
    fclose(in);
    if (console) printf("FAILED TO CREATE SCRATCH FILE [%s]!\n", tmp.string().c_str());
    else RotorMessage("Warning", RotorFormat("FAILED TO CREATE SCRATCH FILE [%s]\n\nABORTING", tmp.string().c_str()));
    return FALSE;
  }
  rewind(in);
  std::string line, body;
  bool ended = false;
  long rescaled = 0;
  while (QorReadLine(in, line, (size_t)-1)) {
    tok = RotorTokens(line);
    if (tok.empty()) continue;
    if (tok[0] == "//") {
      body += "//\n";
      ended = true;
      break;
    }
    long long qn[6];
    double frq;
    bool ok = tok.size() >= 8 && RotorParseDouble(tok[7], &frq);
    for (int i = 0; ok && i < 6; ++i) ok = RotorParseLong(tok[1 + i], &qn[i]) == TRUE;
    if (!ok) {
      fclose(in);
      fclose(out);
      std::filesystem::remove(tmp);
      if (console) printf("FORMAT ERROR IN ASSIGNMENT FILE [%s]!\n", asn_flnm.c_str());
      else RotorMessage("Warning", RotorFormat("FORMAT ERROR IN ASN FILE [%s]\n\nABORTING", asn_flnm.c_str()));
      return FALSE;
    }
    body += RotorFormat("%2s %-4lld %-3lld %-3lld   %-3lld %-3lld %-3lld   %lf\n", tok[0].c_str(), qn[0], qn[1], qn[2], qn[3],
                        qn[4], qn[5], frq * factor);
    rescaled++;
  }
  // No assignment before the first "//": the file stays as it is.
  if (rescaled == 0) {
    fclose(in);
    fclose(out);
    std::filesystem::remove(tmp);
    return TRUE;
  }
  if (!ended) body += "//\n";
  // The lines after the first "//" stay as they were.
  int c;
  while ((c = fgetc(in)) != EOF) body += (char)c;
  fclose(in);
  bool ok = fwrite(body.data(), 1, body.size(), out) == body.size();
  // On the disk before it replaces the assignment file.
  if (fflush(out) != 0 || !PlatformSyncWritten(fileno(out))) ok = false;
  if (fclose(out) != 0) ok = false;
  std::error_code ec;
  // The rescaled text is made from the file as it was at its open.
  if (ok) {
    const std::wstring cause = whole.Input().Fault();
    if (!cause.empty()) {
      std::filesystem::remove(tmp, ec);
      const std::string c = RotorUtf8(cause.c_str());
      if (console)
        printf("INPUT FILE [%s] %s - FILE NOT REPLACED!\n", asn_flnm.c_str(), c.c_str());
      else
        CheckedInputsStand(L"", {&whole.Input()}, PlatformFromUtf8(asn_flnm).c_str());
      return FALSE;
    }
  }
  if (ok) ok = PlatformRenameOver(PlatformFromUtf8(tmp.string()).c_str(), PlatformFromUtf8(target.string()).c_str());
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    if (console) printf("FAILED TO REWRITE ASSIGNMENT FILE [%s]!\n", asn_flnm.c_str());
    else RotorMessage("Warning", RotorFormat("FAILED TO REWRITE ASSIGNMENT FILE [%s]\n\nABORTING", asn_flnm.c_str()));
    return FALSE;
  }
  return TRUE;
}

static const QorFileMode VexaMode = {false};
static BOOL StarkFromStream(QORDEF *q, FILE *fp) { return KaltorReadInputPrm(q, fp); }
static BOOL OpenInput(WholeInput &in, const TCHAR *name, std::string *) { return in.Open(name); }
static const QorFileHooks<QORDEF> VexaHooks = {StarkFromStream, QorScaleAsnFile, ShowStatus, OpenInput};

BOOL QorWriteInputPrm(QORDEF *qorpt, const TCHAR *out_flnm) {
  Trace("ENTER QorWriteInputPrm()\n");
  if (qorpt->Stark_Stat == 1) return KaltorWriteInputPrm(qorpt, out_flnm);
  BOOL ok = QorWriteInputPrmT(qorpt, RotorUtf8(out_flnm), VexaMode);
  if (ok) Trace("EXIT QorWriteInputPrm()\n");
  return ok;
}

void QorWriteHamPrm(QORDEF *qorpt, double *Rc, short st_ct, FILE *out_fp) {
  std::string t = QorHamText(qorpt, Rc, qorpt->RC_Prm_A[st_ct], st_ct, false);
  fwrite(t.data(), 1, t.size(), out_fp);
}

BOOL QorReadInputPrm(QORDEF *qorpt) {
  Trace("ENTER QorReadInputPrm()\n");
  std::string major;
  BOOL ok = QorReadInputPrmT(qorpt, VexaMode, VexaHooks, &major);
  if (ok) Trace("EXIT QorReadInputPrm()\n");
  RotorSetText(Major_Revision_TStr, major.substr(0, 15));
  return ok;
}

BOOL QorReadOldInputPrm(QORDEF *qorpt, short ver_no, FILE *in_fp) {
  QorRewind(in_fp);
  return QorReadOldInputPrmT(qorpt, ver_no, in_fp, VexaMode, VexaHooks, RotorUtf8(Major_Revision_TStr));
}
