// Stark result conversion (see kaltor_result.h).
#include "vexa/rotor/kaltor_result.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vexa/numerics/checked_input.h"
#include "vexa/records/debug.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/rotor_file_impl.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

const short kSet = 8;  // set I
const int kDevs = 14;  // derivatives per state

// The Stark program writes its outputs under the output base "KALTOR" with
// the suffixes ".a" (line list), "d.a" (line list at the fitted constants),
// ".log" (fit log) and ".d" (derivatives). File names are case-sensitive
// here, so each file is looked for under the name the program writes first
// and then under its upper-case spelling ("KALTOR.A", "KALTORD.A",
// "KALTOR.LOG", "KALTOR.D"), as files from case-blind systems carry it.
const char *const kFitList[2] = {"KALTORd.a", "KALTORD.A"};
const char *const kList[2] = {"KALTOR.a", "KALTOR.A"};
const char *const kLog[2] = {"KALTOR.log", "KALTOR.LOG"};
const char *const kDerivs[2] = {"KALTOR.d", "KALTOR.D"};

// Opens the first of the two spellings that is there as a checked input,
// streamed by its reader (never held whole: a line list can be large); *opened
// gets its name. FALSE, after a Warning naming it and the cause, when the one
// that is there is no regular file; TRUE with `in` not open when neither is
// there.
bool OpenEither(CheckedInput &in, const char *const names[2], const char **opened) {
  for (int i = 0; i < 2; ++i) {
    if (in.OpenNative(names[i])) {
      if (opened) *opened = names[i];
      return true;
    }
    if (!in.Absent()) {
      RotorMessage("Warning", RotorFormat("KaltorReadOutputPrm()\n\nRESULT FILE [%s] %s\n\nABORTING", names[i],
                                          RotorUtf8(in.OpenFault().c_str()).c_str()));
      return false;
    }
  }
  return true;
}

// Once a result file is read: FALSE, after a Warning naming it and the
// cause, when it changed or ended short while it was read.
bool ReadAsItStood(const CheckedInput &in, const char *name) {
  const std::wstring cause = in.Fault();
  if (cause.empty()) return true;
  RotorMessage("Warning", RotorFormat("KaltorReadOutputPrm()\n\nRESULT FILE [%s] %s\n\nABORTING", name,
                                      RotorUtf8(cause.c_str()).c_str()));
  return false;
}

// Names of the constants in the result table of the fit log, in table order.
const char *const kLogName[14] = {"A", "B", "C", "DK", "DJK", "DJ", "dK", "dJ", "PX", "PY", "PZ", "uA", "uB", "uC"};

// Slots of the log's and the derivative file's order A, B, C, DK, DJK, DJ, dK,
// dJ, PX, PY, PZ, dipole a, b, c.
const int kFileSlot[kDevs] = {QOR_A,  QOR_B,  QOR_C,  QOR_DK, QOR_DJK, QOR_DJ,   QOR_dK,
                              QOR_dJ, QOR_PX, QOR_PY, QOR_PZ, QOR_PXPZ, QOR_PXPY, QOR_PYPZ};

// The lines taken from the list, with the list line each came from.
struct StarkLines {
  std::vector<double> sim_erg, exp_erg;
  std::vector<float> exp_unc, itn, fm;
  std::vector<char> bt;
  std::vector<short> jkk;
  std::vector<long> row;  // line of the list (and row of the derivative file)
};

bool ParseListLine(const std::string &line, StarkLines &L, long row) {
  std::vector<std::string> t = RotorTokens(line);
  if (t.size() < 12) return false;
  long long q[6];
  double m[2], v[3];
  const int qi[6] = {1, 2, 3, 5, 6, 7};
  for (int i = 0; i < 6; ++i)
    if (!RotorParseLong(t[qi[i]], &q[i]) || q[i] < -32768 || q[i] > 32767) return false;
  if (!RotorParseDouble(t[4], &m[0]) || !RotorParseDouble(t[8], &m[1])) return false;
  for (int i = 0; i < 3; ++i)
    if (!RotorParseDouble(t[9 + i], &v[i])) return false;
  L.bt.push_back(t[0][0]);
  for (int i = 0; i < 6; ++i) L.jkk.push_back((short)q[i]);
  L.fm.push_back((float)m[0]);
  L.fm.push_back((float)m[1]);
  L.itn.push_back((float)v[0]);
  L.exp_erg.push_back(v[1]);
  L.sim_erg.push_back(v[2]);
  L.exp_unc.push_back(1.0f);
  L.row.push_back(row);
  return true;
}

// One constant line of the log's result table: the constant's name and its
// old value, then the new value, the change and the standard deviation
// (a fixed constant adds "(not fit)"). The old value is printed in a field
// right behind the name, so a value that fills the field is fused to it
// ("DJK1234.567", "A-123456.789"); the known name is split off then.
// False when the line does not start with `name` or a number is missing.
bool LogConstant(const std::string &line, const char *name, double *new_v, double *sd_v) {
  std::vector<std::string> t = RotorTokens(line);
  if (t.empty()) return false;
  const size_t len = strlen(name);
  double old_v, change;
  size_t next;  // token of the new value
  if (t[0] == name) {
    if (t.size() < 2 || !RotorParseDouble(t[1], &old_v)) return false;
    next = 2;
  } else if (t[0].size() > len && t[0].compare(0, len, name) == 0 && RotorParseDouble(t[0].substr(len), &old_v)) {
    next = 1;
  } else {
    return false;
  }
  return t.size() >= next + 3 && RotorParseDouble(t[next], new_v) && RotorParseDouble(t[next + 1], &change) &&
         RotorParseDouble(t[next + 2], sd_v);
}

// The result table of the fit log: new values into prm (the constants of the
// rotor record, taken over once the set is written), deviations into sd.
// False at the first line that does not give its numbers; the values stored
// before it stay.
bool ReadLog(FILE *fp, double prm[2][23], double sd[2][23]) {
  std::string line;
  for (;;) {
    if (!QorReadLine(fp, line, (size_t)-1)) return false;
    std::vector<std::string> t = RotorTokens(line);
    if (!t.empty() && t[0] == "Old") break;
  }
  for (int st = 0; st < 2; ++st) {
    for (int i = 0; i < 3; ++i)
      if (!QorReadLine(fp, line, (size_t)-1)) return false;
    for (int k = 0; k < kDevs; ++k) {
      double new_v, sd_v;
      if (!QorReadLine(fp, line, (size_t)-1) || !LogConstant(line, kLogName[k], &new_v, &sd_v)) return false;
      prm[st][kFileSlot[k]] = new_v;
      sd[st][kFileSlot[k]] = sd_v;
    }
  }
  for (int i = 0; i < 2; ++i)
    if (!QorReadLine(fp, line, (size_t)-1)) return false;
  if (!QorReadLine(fp, line, (size_t)-1)) return false;
  // The origin line has no name: old value, new value, change, deviation.
  std::vector<std::string> t = RotorTokens(line);
  double old_v, new_v, change, sd_v;
  if (t.size() < 4 || !RotorParseDouble(t[0], &old_v) || !RotorParseDouble(t[1], &new_v) ||
      !RotorParseDouble(t[2], &change) || !RotorParseDouble(t[3], &sd_v))
    return false;
  prm[1][QOR_ORI] = new_v;
  sd[1][QOR_ORI] = sd_v;
  return true;
}

void Trace(const char *text) {
  if (Debug.Local == 122 && Debug.fp) {
    fputs(text, Debug.fp);
    fflush(Debug.fp);
  }
}

BOOL Convert(void) {
  Trace("ENTER KaltorReadOutputPrm()\n");
  std::error_code ec;
  if (Qor.Lsf_ECycs == 0) {
    for (const char *const *names : {kFitList, kLog})
      for (int i = 0; i < 2; ++i) std::filesystem::remove(names[i], ec);
  }
  // The Stark program's results, each streamed through the checked input,
  // checked once read and again before the set made from them is written.
  const char *list_name = kList[0];
  CheckedInput list, log_in, derivs;
  const char *log_name = kLog[0], *derivs_name = kDerivs[0];
  if (!OpenEither(list, kFitList, &list_name)) return FALSE;
  if (!list.IsOpen() && !OpenEither(list, kList, &list_name)) return FALSE;
  FILE *fp = list.IsOpen() ? list.Stream() : nullptr;
  if (!fp) {
    RotorMessage("Warning", RotorFormat("FAILED TO OPEN ASCII FILE [%s] FOR READING\n\nABORTING", kList[0]));
    return FALSE;
  }
  StarkLines L;
  std::string line;
  long list_lines = 0, rejected = 0;
  while (QorReadLine(fp, line, 499)) {
    if (ParseListLine(line, L, list_lines)) {
    } else {
      ++rejected;
    }
    ++list_lines;
  }
  if (!ReadAsItStood(list, list_name)) return FALSE;
  if (list_lines == 0) {
    RotorMessage("Warning", RotorFormat("ASCII FILE [%s] CONTAINS NO LINES\n\nABORTING", list_name));
    return FALSE;
  }
  if (rejected) RotorMessage("Info", RotorFormat("REJECTED LINES=[%ld]", rejected));
  long n = (long)L.sim_erg.size();
  if (n == 0) {
    RotorMessage("Warning", RotorFormat("ASCII FILE [%s] CONTAINS NO LINES\n\nABORTING", list_name));
    return FALSE;
  }

  // The scratch record: a copy of the simulation record whose set I slot is
  // filled here and written; the user's set I stays as it is.
  std::unique_ptr<SIMDEF> sp(new SIMDEF(Sim));
  SIMDEF &S = *sp;
  RotorSetText(S.Dsp_TFlnm[kSet], "QOR");
  S.FI_Lines[kSet] = n;
  S.FI_BT_Lbl[kSet] = L.bt.data();
  S.FI_Jkk_Lbl[kSet] = L.jkk.data();
  S.FI_FM_Lbl[kSet] = L.fm.data();
  S.FI_Sim_Itn[kSet] = L.itn.data();
  S.FI_Exp_Erg[kSet] = L.exp_erg.data();
  S.FI_Sim_Erg[kSet] = L.sim_erg.data();
  S.FI_Exp_Unc[kSet] = L.exp_unc.data();
  for (int st = 0; st < 2; ++st)
    for (int k = 0; k < 23; ++k) {
      S.FI_SD[kSet][st][k] = 0.0;
      S.FI_Prm[kSet][st][k] = 0.0;
      S.FI_DevStat[kSet][st][k] = 0;
    }

  if (!OpenEither(log_in, kLog, &log_name) || !OpenEither(derivs, kDerivs, &derivs_name)) return FALSE;
  // The fitted constants, taken into the rotor record only with the set.
  double prm[2][23];
  std::memcpy(prm, Qor.RC_Prm_A, sizeof prm);
  FILE *log = log_in.IsOpen() ? log_in.Stream() : nullptr;
  if (log) {
    const bool read = ReadLog(log, prm, S.FI_SD[kSet]);
    if (!ReadAsItStood(log_in, log_name)) return FALSE;
    if (!read) RotorMessage("Warning", RotorFormat("READ ERROR ON LOG FILE [%s]\n\nCONTINUING", kLog[0]));
  }

  std::vector<double> dev;
  FILE *dfp = derivs.IsOpen() ? derivs.Stream() : nullptr;
  if (dfp) {
    for (int st = 0; st < 2; ++st) {
      for (int k = 0; k < kDevs; ++k) {
        S.FI_DevStat[kSet][st][k] = 1;
        S.FI_Prm[kSet][st][k] = prm[st][k];
      }
      S.FI_Dvs_No[st][kSet] = kDevs;
    }
    S.FI_Prm[kSet][1][QOR_ORI] = prm[1][QOR_ORI];
    // Each row belongs to a line of the list; a taken line reads its own row.
    long rows = L.row.back() + 1;
    std::vector<double> raw((size_t)rows * 2 * kDevs);
    dev.resize((size_t)n * 2 * kDevs);
    size_t got = fread(raw.data(), sizeof(double), raw.size(), dfp);
    if (!ReadAsItStood(derivs, derivs_name)) return FALSE;
    if (got < raw.size()) {
      RotorMessage("Warning", RotorFormat("[I] SIM [QOR]\n\nNUMBER OF DERIVATIVES INCORRECT\n\nACTUAL=[%ld] TARGET=[%ld]\n\nABORTING",
                                          (long)got, (long)raw.size()));
      return FALSE;
    }
    for (long i = 0; i < n; ++i)
      for (int st = 0; st < 2; ++st)
        for (int k = 0; k < kDevs; ++k)
          dev[(size_t)i * 2 * kDevs + st * kDevs + kFileSlot[k]] = raw[(size_t)L.row[i] * 2 * kDevs + st * kDevs + k];
    S.FI_Dev[kSet] = dev.data();
    S.Dvs_Stat[kSet] = 1;
  } else {
    S.Dvs_Stat[kSet] = 0;
    S.FI_Dvs_No[0][kSet] = S.FI_Dvs_No[1][kSet] = 0;
    S.FI_Dev[kSet] = nullptr;
    RotorMessage("Warning", RotorFormat("DERIVATIVE FILE [%s] NOT FOUND\n\nCONTINUING", kDerivs[0]));
  }

  // Header members of the set.
  S.DM_Global_Stat[kSet] = 1;
  RotorSetText(S.SimType_TStr[kSet], "KALTOR");
  S.FI_FM_Stat[kSet] = 1;
  S.TDM_Global_Stat[kSet] = 1;
  S.FI_Amp_Stat[kSet] = 0;
  S.FI_Imag_Stat[kSet] = Qor.Imag_Stat;
  S.RTemp_Global_Stat[kSet] = 0;
  S.FI_LS_IdvWidth_Stat[kSet] = 0;
  S.FI_LS_NLLsf_Stat[kSet] = 0;
  S.OneState_Stat[kSet] = Qor.OneState_Stat;
  S.Dsp_Slope[kSet] = 0.0;
  S.Dsp_Intercept[kSet] = 0.0;
  S.FI_T2Erg_Factor[kSet] = 20836.7381265;
  S.FI_RTemp[kSet][0] = Qor.RTemp[0];
  S.FI_RTemp[kSet][1] = Qor.RTemp[1];
  S.FI_RTemp[kSet][2] = Qor.RTemp_Wt;
  for (int i = 0; i < 3; ++i) S.FI_TDM_Pc[kSet][i] = Qor.TDM_Pc[i];
  S.DM_Field[kSet] = Qor.DM_Field;
  for (int st = 0; st < 2; ++st)
    for (int i = 0; i < 3; ++i) S.DM_db[kSet][st][i] = Qor.DM_db[st][i];
  S.FI_CovSz[kSet] = 0;
  S.FI_Erg_Sz[kSet] = 0;
  S.HT_Global_Stat[kSet] = 0;
  S.Quad_Global_Stat[kSet] = 0;
  S.LS_Nrm_Stat[kSet] = 0;
  S.FI_CD_Fix_Stat[kSet] = 0;
  S.FI_CD_Fix_Tot[kSet] = 0;
  // Assigned lines and their rms calc - obs.
  long asn = 0;
  double ss = 0.0;
  for (long i = 0; i < n; ++i)
    if (L.exp_erg[i] != 0.0) {
      ++asn;
      double d = L.sim_erg[i] - L.exp_erg[i];
      ss += d * d;
    }
  S.FI_AsnLns[kSet] = asn;
  S.FI_OmC[kSet] = asn ? (float)sqrt(ss / asn) : 0.0f;

  if (!CheckedInputsStand(L"KaltorReadOutputPrm()", {&list, &log_in, &derivs}, L"QOR.VXS"))
    return FALSE;
  if (!SimFIWriteVXS(kSet, sp.get())) return FALSE;
  std::memcpy(Qor.RC_Prm_A, prm, sizeof prm);
  Trace("EXIT KaltorReadOutputPrm()\n");
  return TRUE;
}

}  // namespace

BOOL KaltorReadOutputPrm(void) {
  try {
    return Convert();
  } catch (const std::bad_alloc &) {
    RotorMessage("Error",
                 "KaltorReadOutputPrm()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_BT_Lbl/FI_Jkk_Lbl/FI_FM_Lbl\n\n"
                 "CORE ALLOCATION ERROR");
    return FALSE;
  }
}
