// The quadrupole input file of the second-order program and the reader of
// its output.
#include "vexa/models/quad_exchange.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/records/debug.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/rotor/inline.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/simfiles/sim_text.h"

// Exchange position pos is read and written through record flag QuadExchangeFlag[pos]. From
// position 5 on, the flag index is one higher: position 5, eQq(xz), uses flag 6. So flag 5 never
// has a position of its own, and every writer and reader of the exchange files must walk these
// eleven positions in this order.
const int QuadExchangeFlag[11] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11};

namespace {

// Line limit of ReadLine: at most 498 bytes of a line are kept.
constexpr int kLineSz = 499;

// Entry (ee 0) and exit (ee 1) marks go to the debug log only while function tracing is on.
void Trace(const TCHAR *name, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(1, name, ee);
}

// Reads one text line (CRLF or LF) of at most kLineSz - 1 bytes, dropping the
// rest of a longer one. FALSE at the end of the file.
BOOL ReadLine(FILE *fp, std::string &line) {
  line.clear();
  int c;
  // Bytes past the limit are still consumed up to the newline, so the next call starts on the next
  // line, not in the middle of a long one.
  while ((c = fgetc(fp)) != EOF && c != '\n')
    if ((int)line.size() < kLineSz - 1) line.push_back((char)c);
  // A last line with no newline still counts; only an end of file with nothing read ends the
  // reading.
  if (c == EOF && line.empty()) return FALSE;
  // Strips the CR of a CRLF ending, so both line endings give the same text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return TRUE;
}

// Reads "quad_mod.asn" whole into `in` and counts its lines and those whose
// first number is not 0. FALSE after a Warning naming the file when it cannot
// be read whole.
BOOL CountAsnLines(WholeInput &in, LONG *total, LONG *assigned) {
  FILE *fp = in.Open(QUAD_RUN_ASN_FLNM) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    // Missing() tells an absent file from one that was found but refused, whose reason Why()
    // gives.
    if (in.Missing())
      ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", QUAD_RUN_ASN_FLNM);
    else
      ShellMessage(L"Warning", L"ASCII FILE [%ls] %ls\n\nABORTING", QUAD_RUN_ASN_FLNM, in.Why());
    return FALSE;
  }
  std::string line;
  *total = *assigned = 0;
  while (ReadLine(fp, line)) {
    (*total)++;
    // strtod of the first number decides: "12.5 3 1" counts as assigned, while "0 3 1", a blank
    // line or a line starting with text (strtod gives 0) counts only toward the total.
    if (strtod(line.c_str(), nullptr) != 0.0) (*assigned)++;
  }
  fclose(fp);
  return TRUE;
}

}  // namespace

BOOL QuadWriteInputPrm(short set, short st, const TCHAR *name, QUADDEF *q) {
  Trace(L"QuadWriteInputPrm()", 0);
  // Counts the set flags 0-11 but leaves out flag 5, which follows flag 4. This matches the eleven
  // exchange positions, so flags 3, 4 and 5 all set count as 2.
  q->PrmVar_2nd = 0;
  for (int k = 0; k < 12; k++)
    if (k != 5 && q->LsfStat_2nd[st][k] != 0) q->PrmVar_2nd++;
  // The run form is chosen only when the name is exactly "quad_mod.dat" (case-sensitive compare).
  // Any other name writes no assignment lines and a line count of 0.
  BOOL run_form = wcscmp(name, QUAD_RUN_DAT_FLNM) == 0;
  LONG total = 0, assigned = 0;
  // The assignment lines of the run form, read once and checked again
  // before the file made from them is put in place.
  WholeInput asn_in;
  if (run_form) {
    if (!QuadWriteAsnFile(set, QUAD_RUN_ASN_FLNM, q, &Sim)) return FALSE;
    if (!CountAsnLines(asn_in, &total, &assigned)) return FALSE;
    // The program is never started with more varied constants than assigned lines.
    if (assigned < q->PrmVar_2nd) {
      ShellMessage(L"Warning", L"NUMBER OF ASN LNS [%ld] < NUMBER OF PRMS VARIED [%ld]\n\nABORTING", (long)assigned,
                   (long)q->PrmVar_2nd);
      return FALSE;
    }
  }
  PLATFORMREPLACE out;
  // The file is written under a temporary name and replaces `name` only at commit. A failure
  // before that leaves the old file as it was.
  if (!PlatformReplaceOpen(&out, name, L"__vxquad", L"wb")) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nABORTING", name);
    return FALSE;
  }
  FILE *fp = out.fp;
  // Weighting code 2 is always written and kept in the record as well.
  q->WtUnc_2nd = 2;
  const double *rc = q->Rc_2nd[st];
  fprintf(fp, "HEXO.EXE - PEMLOW'S QUAD_MOD PROGRAM\n");
  FilePrintf(fp, "%ld %ld %ld\n", (long)total, (long)q->PrmVar_2nd, (long)q->WtUnc_2nd);
  FilePrintf(fp, "%ld %.1lf %ld\n\n", (long)q->LsfCycs_2nd, q->NSpin_2nd, (long)q->KMax_2nd);
  // Varied positions are numbered 1..PrmVar_2nd in order and fixed ones from PrmVar_2nd+1 on. With
  // positions 0 and 3 varied (PrmVar_2nd 2), the line reads "1 3 4 2 5 6 7 8 9 10 11".
  // QuadReadInputPrm inverts this.
  long varied = 0, fixed = q->PrmVar_2nd;
  for (int pos = 0; pos < 11; pos++)
    FilePrintf(fp, "%ld ", q->LsfStat_2nd[st][QuadExchangeFlag[pos]] != 0 ? ++varied : ++fixed);
  fprintf(fp, "\n");
  // B+C and B-C from rc[1], rc[2], then A from rc[0].
  FilePrintf(fp, "%lf %lf %lf\n", rc[1] + rc[2], rc[1] - rc[2], rc[0]);
  // eQq(zz), eQq(xx)-eQq(yy) as rc[4]-rc[5], and eQq(xz).
  FilePrintf(fp, "%lf %lf %lf\n", rc[3], rc[4] - rc[5], rc[6]);
  FilePrintf(fp, "%le %le %le %le %le\n\n\n", rc[7], rc[8], rc[9], rc[10], rc[11]);
  if (run_form) {
    FILE *asn = asn_in.Stream();
    std::string line;
    // Each assignment line is copied with "  0 0" appended, at most as many as were counted
    // before.
    for (LONG i = 0; asn && i < total && ReadLine(asn, line); i++) fprintf(fp, "%s  0 0\n", line.c_str());
    if (asn) fclose(asn);
    // If the assignment file changed since it was read, the temporary file is dropped, so no file
    // made from changed input is put in place.
    if (!CheckedInputsStand(L"QuadWriteInputPrm()", {&asn_in.Input()}, name)) {
      PlatformReplaceAbandon(&out);
      return FALSE;
    }
  }
  if (!PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nABORTING", name);
    return FALSE;
  }
  Trace(L"QuadWriteInputPrm()", 1);
  return TRUE;
}

BOOL QuadReadInputPrm(short st, QUADDEF *q) {
  Trace(L"QuadReadInputPrm()", 0);
  // Read whole and checked before any value is taken.
  WholeInput in;
  FILE *fp = in.Open(q->Input_TFlnm) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    if (in.Missing())
      ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", q->Input_TFlnm);
    else
      ShellMessage(L"Warning", L"QUAD INPUT FILE [%ls] %ls\n\nABORTING", q->Input_TFlnm, in.Why());
    return FALSE;
  }
  char line[INLINE_SIZE];
  // The title line is skipped.
  InLineA(fp, line, 0);
  long prmvar = 0, wt = 0;
  // The leading line count is skipped with %*d; the varied count and weight code are both
  // required.
  if (sscanf(InLineA(fp, line, 3), "%*d%ld%ld", &prmvar, &wt) < 2) {
    fclose(fp);
    ShellMessage(L"Warning", L"SCAN ERROR ON INPUT FILE [%ls] FOR READING\n\nABORTING", q->Input_TFlnm);
    return FALSE;
  }
  q->PrmVar_2nd = (LONG)prmvar;
  q->WtUnc_2nd = (LONG)wt;
  long cycs = 0, kmax = 0;
  double spin = 0.0;
  // Each value that is present is taken and later ones keep their members. "10 1.5" sets the
  // cycles and the spin but leaves K max alone.
  int got = sscanf(InLineA(fp, line, 3), "%ld%lf%ld", &cycs, &spin, &kmax);
  if (got >= 1) q->LsfCycs_2nd = (LONG)cycs;
  if (got >= 2) q->NSpin_2nd = spin;
  if (got >= 3) q->KMax_2nd = (LONG)kmax;
  long order[11];
  if (sscanf(InLineA(fp, line, 11), "%ld%ld%ld%ld%ld%ld%ld%ld%ld%ld%ld", &order[0], &order[1], &order[2], &order[3],
             &order[4], &order[5], &order[6], &order[7], &order[8], &order[9], &order[10]) == 11) {
    // A position is varied when its number is within the first prmvar. With prmvar 2, "1 3 4 2
    // ..." marks positions 0 and 3.
    for (int pos = 0; pos < 11; pos++) q->LsfStat_2nd[st][QuadExchangeFlag[pos]] = order[pos] <= prmvar ? 1 : 0;
    // Flag 5 (eQq(yy)) always follows flag 4.
    q->LsfStat_2nd[st][5] = q->LsfStat_2nd[st][4];
  }
  double *rc = q->Rc_2nd[st];
  double p = 0, m = 0, a = 0;
  // B and C are recovered from their sum and difference: p 5 and m 1 give 3 and 2.
  if (sscanf(InLineA(fp, line, 3), "%lf%lf%lf", &p, &m, &a) == 3) {
    rc[1] = (p + m) / 2.0;
    rc[2] = (p - m) / 2.0;
    rc[0] = a;
  }
  double zz = 0, d = 0, xz = 0;
  if (sscanf(InLineA(fp, line, 3), "%lf%lf%lf", &zz, &d, &xz) == 3) {
    rc[3] = zz;
    rc[6] = xz;
    // rc[4] and rc[5] are chosen so that rc[4]-rc[5] equals d and rc[3]+rc[4]+rc[5] is 0. For
    // example, zz 2 and d 4 give rc[4] 1 and rc[5] -3.
    rc[4] = (d - zz) / 2.0;
    rc[5] = -(rc[4] + zz);
  }
  double cd[5];
  got = sscanf(InLineA(fp, line, 5), "%lf%lf%lf%lf%lf", &cd[0], &cd[1], &cd[2], &cd[3], &cd[4]);
  // Only the scanned distortion constants are stored. A failed scan gives EOF (-1) and stores
  // none.
  for (int k = 0; k < got; k++) rc[7 + k] = cd[k];
  fclose(fp);
  Trace(L"QuadReadInputPrm()", 1);
  return TRUE;
}

BOOL QuadReadOutputFrq(short s, QUADDEF *q) {
  Trace(L"QuadReadOutputFrq()", 0);
  // Read whole and checked before any line is taken.
  WholeInput in;
  FILE *fp = in.Open(q->Output_TFlnm) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    if (in.Missing())
      ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", q->Output_TFlnm);
    else
      ShellMessage(L"Warning", L"QUAD OUTPUT FILE [%ls] %ls\n\nABORTING", q->Output_TFlnm, in.Why());
    return FALSE;
  }
  DebugArea(DEBUG_AREA_QUAD, L"QUAD OUT RD - FLNM=[%ls] A=\n", q->Output_TFlnm);
  // Every refusal after the open closes the file and returns before any record member is changed.
  auto read_error = [&]() {
    fclose(fp);
    ShellMessage(L"Warning", L"QUAD OUTPUT FILE [%ls] READ ERROR\n\nABORTING", q->Output_TFlnm);
    return FALSE;
  };
  std::string line;
  // The third line carries the count of calculated lines after its '='.
  for (int i = 0; i < 3; i++)
    if (!ReadLine(fp, line)) return read_error();
  size_t eq = line.find('=');
  if (eq == std::string::npos) return read_error();
  long n = strtol(line.c_str() + eq + 1, nullptr, 10);
  DebugArea(DEBUG_AREA_QUAD, L"QUAD OUT RD - LNS=%ld\n", n);
  if (n <= 0) {
    fclose(fp);
    ShellMessage(L"Warning", L"NO CALC LNS IN [%ls]\n\nABORTING", q->Output_TFlnm);
    return FALSE;
  }
  ShellStatus(3, L"NUM CALC LNS [%ld]", n);
  // Stays 0 after any later failure and becomes 1 only once every line and constant has been taken
  // over.
  q->FrqStat_2nd[s] = 0;
  // Skips the 15 header lines before the calculated lines.
  for (int i = 0; i < 15; i++)
    if (!ReadLine(fp, line)) return read_error();
  // The lines are collected first and taken over only when the whole file
  // has been read.
  std::vector<double> frq, flbl;
  std::vector<short> jkk;
  double omc = 0.0;
  LONG asn = 0;
  for (long i = 0; i < n; i++) {
    if (!ReadLine(fp, line)) return read_error();
    double obs, calc, fu, fl;
    short j[6];
    // Fields taken: observed, calculated, upper F, upper J K K, lower F, lower J K K. The tokens
    // in between and the two trailing integers are skipped, and all 10 conversions are required.
    int got = sscanf(line.c_str(), "%lf%*s%lf%*f%lf%hd%hd%hd%*s%lf%hd%hd%hd%*d%*d", &obs, &calc, &fu, &j[0], &j[1],
                     &j[2], &fl, &j[3], &j[4], &j[5]);
    if (got != 10 || !std::isfinite(obs) || !std::isfinite(calc) || !std::isfinite(fu) || !std::isfinite(fl)) {
      if (ShellMessage(L"Question",
                       L"[%ls] SIM [%ls]\n\nINPUT QUAD CONVERSION ERROR - SKIPPPING LINE\n\nCONTINUE [YES] | ABORT [NO]?",
                       SimLbl(s), SimName(s)) != IDYES) {
        fclose(fp);
        return FALSE;
      }
      // A skipped line leaves the kept lines fewer than the header count; answering NO abandons
      // the file with nothing changed.
      continue;
    }
    DebugArea(DEBUG_AREA_QUAD, L"%lf %.1lf %hd %hd %hd %.1lf %hd %hd %hd\n", calc, fu, j[0], j[1], j[2], fl, j[3],
              j[4], j[5]);
    frq.push_back(calc);
    flbl.push_back(fu);
    flbl.push_back(fl);
    jkk.insert(jkk.end(), j, j + 6);
    // An observed value of 0 marks an unassigned line, which stays out of the rms below.
    if (obs != 0.0) {
      asn++;
      omc += (obs - calc) * (obs - calc);
    }
  }
  // Work copies of the state-0 constants: the record takes them only after the whole file has been
  // read.
  double rc[13], sd[13];
  memcpy(rc, q->Rc_2nd[0], sizeof rc);
  memcpy(sd, q->Rc_SD_2nd[0], sizeof sd);
  // Start from the current combinations, so fixed positions keep the record's values.
  double p = rc[1] + rc[2], m = rc[1] - rc[2], d = rc[4] - rc[5];
  // The two lines before the fitted constants are skipped.
  for (int i = 0; i < 2; i++)
    if (!ReadLine(fp, line)) return read_error();
  for (int pos = 0; pos < 11; pos++) {
    int k = QuadExchangeFlag[pos];
    double v = 0.0, dev = 0.0;
    BOOL varied = q->LsfStat_2nd[0][k] != 0;
    // Only varied positions have a line in the file. A missing or unreadable one refuses the whole
    // file.
    if (varied) {
      if (!ReadLine(fp, line) || sscanf(line.c_str(), "%lf%*s%lf", &v, &dev) != 2 || !std::isfinite(v) ||
          !std::isfinite(dev))
        return read_error();
    }
    switch (pos) {
      // Positions 0, 1 and 4 are combinations, converted back after the loop. A fixed position
      // gets a standard deviation of 0.
      case 0: if (varied) p = v; sd[1] = dev; break;
      case 1: if (varied) m = v; sd[2] = dev; break;
      case 4: if (varied) d = v; sd[4] = dev; break;
      default: if (varied) rc[k] = v; sd[k] = dev; break;
    }
  }
  fclose(fp);
  rc[1] = (p + m) / 2.0;
  rc[2] = (p - m) / 2.0;
  // The same conversion as in QuadReadInputPrm, using the eQq(zz) just read into rc[3].
  rc[4] = (d - rc[3]) / 2.0;
  rc[5] = -(rc[4] + rc[3]);
  // eQq(yy) has no line of its own, so its standard deviation keeps the record's value.
  sd[5] = q->Rc_SD_2nd[0][5];

  LONG lines = (LONG)frq.size();
  // At least one entry is asked for even when every line was skipped, so the arrays are never
  // sized 0.
  if (DReAlloc1Dim(&q->Sim_Frq_2nd[s], lines > 0 ? lines : 1) < 0 ||
      DReAlloc1Dim(&q->QN_Lbl_F_2nd[s], 2 * (lines > 0 ? lines : 1)) < 0 ||
      SReAlloc1Dim(&q->QN_Lbl_JKK_2nd[s], 6 * (lines > 0 ? lines : 1)) < 0) {
    ShellMessage(L"Error", L"QuadReadOutputFrq()/Sim_Frq_2nd/QN_Lbl_F_2nd/QN_Lbl_JKK_2nd - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (lines > 0) {
    memcpy(q->Sim_Frq_2nd[s], frq.data(), sizeof(double) * lines);
    memcpy(q->QN_Lbl_F_2nd[s], flbl.data(), sizeof(double) * 2 * lines);
    memcpy(q->QN_Lbl_JKK_2nd[s], jkk.data(), sizeof(short) * 6 * lines);
  }
  q->Lines_2nd[s] = lines;
  q->Sim_AsnLns[s] = asn;
  // Rms of observed minus calculated over the assigned lines: residuals 0.1 and 0.3 give
  // sqrt((0.01+0.09)/2) ≈ 0.224.
  q->OmC_2nd[s] = asn > 0 ? std::sqrt(omc / asn) : 0.0;
  memcpy(q->Rc_2nd[0], rc, sizeof rc);
  memcpy(q->Rc_SD_2nd[0], sd, sizeof sd);
  DebugArea(DEBUG_AREA_QUAD, L"B+C=%lf STD DEV=%lf OMC_2ND=%lf\n", rc[1] + rc[2], sd[1], q->OmC_2nd[s]);
  q->FrqStat_2nd[s] = 1;
  Trace(L"QuadReadOutputFrq()", 1);
  return TRUE;
}
