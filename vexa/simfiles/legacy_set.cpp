// Conversion of the older back-end output set (".f" lines, ".q" quantum numbers,
// ".p" constants, ".d" derivatives, ".i" level energies) into one packed
// "VXS v1.0" simulation file. The old files are removed only after the new
// file was written whole.
#include "vexa/simfiles/legacy_set.h"

#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/qor.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/vxs_header.h"

static_assert(std::endian::native == std::endian::little, "legacy files are read as little-endian arrays of the host");

// Size of a file in bytes, -1 when it does not exist.
static long long FileSize(const std::wstring &name) {
  struct stat st;
  if (_wstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return (long long)st.st_size;
}

// Reads count elements of size es from the input's stream; FALSE when fewer
// arrive (a read that ends before the recorded length is noted for the
// input's check).
static BOOL ReadN(CheckedInput *in, void *dst, size_t es, long long count) {
  if (count <= 0) return TRUE;
  return in->StreamRead(dst, es, (size_t)count) == (size_t)count;
}

// One constant record of the ".p" file: flag, value, standard deviation.
struct PrmRecord {
  short flag;
  double value, sd;
};

static BOOL ReadRecord(CheckedInput *in, PrmRecord *r) {
  return ReadN(in, &r->flag, 2, 1) && ReadN(in, &r->value, 8, 1) && ReadN(in, &r->sd, 8, 1);
}

LONG SimFIVersionTest(QORSIMDEF *hdr, FILE *prm_fp) {
  if (Debug.Func_Stat) DebugPrint(3, L"SimFIVersionTest()", 2);
  static const LONG kCandidates[] = {22, 15, 11, 9};
  LONG found = 0;
  for (LONG n : kCandidates) {
    if (std::fseek(prm_fp, 2 + 18 * (2 * n + 1), SEEK_SET) != 0) continue;
    int32_t trs = 0;
    if (std::fread(&trs, 4, 1, prm_fp) == 1 && trs == hdr->Trs_NoLvls) {
      found = n;
      break;
    }
  }
  std::fseek(prm_fp, 0, SEEK_SET);
  return found;
}

// The arrays of the set being converted.
struct LegacySet {
  LONG n = 0;
  std::vector<double> sim_erg, exp_erg, dev, erg0, erg1, cov;
  std::vector<float> itn, fm;
  std::vector<char> bt;
  std::vector<int16_t> jkk;
  std::vector<int32_t> idx0, idx1;
};

// Reads the ".p" file into the header; D and F are counted on the way.
static void ReadPrm(CheckedInput *in, LONG nprm, const std::wstring &base, QORSIMDEF *h, LegacySet *set) {
  short exit_code = 0;
  ReadN(in, &exit_code, 2, 1);
  h->RunExit_Code = exit_code;
  LONG d = 0, f = 0;
  for (int st = 0; st < 2; st++)
    for (LONG k = 0; k < nprm; k++) {
      PrmRecord r{};
      ReadRecord(in, &r);
      h->Dev_Stat[st][k] = r.flag;
      h->RC_Prm_A[st][k] = r.value;
      h->RC_StdDev[st][k] = r.sd;
      if (st == 1 && k == 0) {
        if (r.value != 0.0)
          h->OneState_Stat = ShellMessage(L"Question", L"IS SIM [%ls] CALCULATED FOR GROUND STATE ONLY?", base.c_str()) == IDYES;
        else
          h->OneState_Stat = 1;
      }
      if (st == 0 || !h->OneState_Stat) {
        if (r.flag == 1) d++;
        if (r.flag == 1 && r.sd != 0.0) f++;
      }
    }
  if (h->OneState_Stat)
    for (LONG k = 0; k < nprm; k++) {
      h->Dev_Stat[1][k] = 0;
      h->RC_Prm_A[1][k] = 0.0;
      h->RC_StdDev[1][k] = 0.0;
    }
  PrmRecord ori{};
  ReadRecord(in, &ori);
  if (h->OneState_Stat) {
    ori = PrmRecord{};
  } else if (ori.sd != 0.0) {
    f++;
  }
  h->Dev_Stat[1][nprm] = ori.flag;
  h->RC_Prm_A[1][nprm] = ori.value;
  h->RC_StdDev[1][nprm] = ori.sd;
  int32_t trs = 0, acp = 0;
  float omc = 0.0f;
  ReadN(in, &trs, 4, 1);
  ReadN(in, &acp, 4, 1);
  ReadN(in, &omc, 4, 1);
  h->AsnAcp_NoLvls = acp;
  h->OmC_StdDev = omc;
  memset(h->SimType_CStr, 0, sizeof h->SimType_CStr);
  if (nprm < 16) {
    strcpy(h->SimType_CStr, "QOR v2.0");
    h->RC_CovSz = 0;
  } else {
    strcpy(h->SimType_CStr, "QOR v3.0");
    h->RC_CovSz = f * f;
    if (h->RC_CovSz == 0) {
      ShellStatus(2, L"COVARIANCE MATRIX SIZE=[%ld]", 0L);
    } else {
      set->cov.assign((size_t)h->RC_CovSz, 0.0);
      size_t got = in->StreamRead(set->cov.data(), 8, set->cov.size());
      if (got < set->cov.size()) ShellMessage(L"Info", L"COVARIANCE MATRIX WRONG SIZE\n\nCONTINUING");
    }
  }
  h->Dvs_No = d;
  h->Lsf_No = f;
}

// Writes the packed header and the blocks to name through a temporary file,
// which replaces an older file only when the inputs are as they were at
// their open (else after the warning that names the one that changed).
static BOOL WriteLegacyVxs(const std::wstring &name, const QORSIMDEF *h, const LegacySet &set,
                           std::initializer_list<const CheckedInput *> inputs) {
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, name.c_str(), L"vxs", L"wb")) return FALSE;
  FILE *fp = out.fp;
  unsigned char hdr[VXS_HDR_PACKED_SIZE];
  VxsHeaderEncode(h, TRUE, hdr);
  LONG n = set.n;
  auto put = [&](const void *p, size_t es, size_t count) { return count == 0 || std::fwrite(p, es, count, fp) == count; };
  BOOL ok = put(hdr, 1, sizeof hdr) && put(set.sim_erg.data(), 8, n) && put(set.exp_erg.data(), 8, n) &&
            put(set.itn.data(), 4, n) && put(set.bt.data(), 1, n) && put(set.jkk.data(), 2, 6 * (size_t)n);
  if (h->FM_Stat) ok = ok && put(set.fm.data(), 4, 2 * (size_t)n);
  if (h->Dvs_Stat) ok = ok && put(set.dev.data(), 8, set.dev.size());
  if (h->RTemp_Global_Stat) {
    ok = ok && put(set.erg0.data(), 8, set.erg0.size()) && put(set.idx0.data(), 4, n);
    if (h->OneState_Stat) ok = ok && put(set.erg1.data(), 8, set.erg1.size()) && put(set.idx1.data(), 4, n);
  }
  if (h->RC_CovSz != 0) ok = ok && put(set.cov.data(), 8, set.cov.size());
  if (ok && !CheckedInputsStand(L"SimFI2VXS()", inputs, name.c_str())) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  if (!ok) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  return PlatformReplaceCommit(&out, 0644);
}

BOOL SimFI2VXS(TCHAR *base_flnm) {
  if (Debug.Func_Stat) DebugPrint(2, L"SimFI2VXS()", 0);
  std::wstring base(base_flnm ? base_flnm : L"");
  auto nm = [&](const wchar_t *ext) { return base + ext; };
  // The files of the set are regular files only (a FIFO would hold the
  // load, a device never end), checked again before the new file replaces
  // an older one and the old files are removed. A name that leads to
  // something else is named and the set is left as it is.
  CheckedInput ffp, qfp, pfp, dfp, ifp;
  auto open_part = [&](CheckedInput *in, const wchar_t *ext, bool *opened) {
    *opened = in->Open(nm(ext).c_str()) && in->Stream() != nullptr;
    if (*opened || in->Absent()) return true;
    ShellMessage(L"Warning", L"SIM FILE [%ls] %ls\n\nSIM [%ls] NOT CONVERTED\n\nABORTING", in->Name(),
                 in->IsOpen() ? L"CANNOT BE READ" : in->OpenFault().c_str(), base.c_str());
    return false;
  };
  bool f_opened = false, q_opened = false;
  if (!open_part(&ffp, L".f", &f_opened) || !open_part(&qfp, L".q", &q_opened) || !f_opened || !q_opened) return TRUE;
  const long long f_sz = ffp.Bytes(), q_sz = qfp.Bytes();
  DebugArea(126, L"SIM FLNM=%ls\n", base.c_str());
  if (f_sz == 0 || q_sz == 0) {
    ffp.Close();
    qfp.Close();
    _wremove(nm(L".f").c_str());
    _wremove(nm(L".q").c_str());
    ShellMessage(L"Warning", L"SIM FILES [%ls.f | %ls.q] HAVE ZERO LENGTH\n\nABORTING", base.c_str(), base.c_str());
    return TRUE;
  }
  LegacySet set;
  set.n = (LONG)(f_sz / 21);
  LONG n = set.n;
  if (n == 0) {
    ShellMessage(L"Warning", L"SIM FILE [%ls.f] HOLDS NO WHOLE LINE\n\nABORTING", base.c_str());
    return TRUE;
  }
  QORSIMDEF h;
  memset(&h, 0, sizeof h);
  QorSimInit(&h, &QorSim);
  h.Trs_NoLvls = n;
  long long qn = (q_sz / 2) / n;
  if (qn != 6 && qn != 8) {
    ShellMessage(L"Warning", L"SIM FILE [%ls.q] HAS WRONG NUMBER OF QN [%.2lf]\n\nSIM LINES=[%.2lf]\n\nABORTING",
               base.c_str(), (q_sz / 2.0) / n, f_sz / 21.0);
    return TRUE;
  }
  h.FM_Stat = qn == 8;
  DebugArea(126, L"TOTAL NUMBER OF SIM LINES=%ld\n", (long)n);
  try {
    set.sim_erg.resize((size_t)n);
    set.exp_erg.resize((size_t)n);
    set.itn.resize((size_t)n);
    set.bt.resize((size_t)n);
    set.jkk.resize(6 * (size_t)n);
    if (h.FM_Stat) set.fm.resize(2 * (size_t)n);
  } catch (...) {
    ShellMessage(L"Error", L"SimFI2VXS()/Sim_Erg/Exp_Erg/Sim_Itn/BT_Lbl/Jkk_Lbl\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  ReadN(&ffp, set.sim_erg.data(), 8, n);
  ReadN(&ffp, set.exp_erg.data(), 8, n);
  ReadN(&ffp, set.itn.data(), 4, n);
  ReadN(&ffp, set.bt.data(), 1, n);
  ReadN(&qfp, set.jkk.data(), 2, 6LL * n);
  if (h.FM_Stat) {
    // F/M labels: two 16-bit integers a line behind the quantum numbers.
    std::vector<int16_t> fm16(2 * (size_t)n, 0);
    ReadN(&qfp, fm16.data(), 2, 2LL * n);
    for (size_t j = 0; j < fm16.size(); j++) set.fm[j] = (float)fm16[j];
  }

  h.OneState_Stat = Qor.OneState_Stat;
  bool p_opened = false, d_opened = false, i_opened = false;
  if (!open_part(&pfp, L".p", &p_opened)) return TRUE;
  if (p_opened && !open_part(&dfp, L".d", &d_opened)) return TRUE;
  if (!open_part(&ifp, L".i", &i_opened)) return TRUE;
  h.Dvs_Stat = d_opened;
  if (p_opened) {
    QORSIMDEF probe = h;
    LONG nprm = SimFIVersionTest(&probe, pfp.Stream());
    if (nprm == 0) {
      ShellMessage(L"Info", L"SimFI2VXS()\n\nUNKNOWN VERION OF PRM FILE\n\nCONTINUING");
    } else {
      ShellStatus(3, L"QOR_NOPRM=%ld", (long)nprm);
      h.Qor_NoPrm = nprm;
      ReadPrm(&pfp, nprm, base, &h, &set);
    }
  }
  if (d_opened) {
    if (h.OneState_Stat) h.Dvs_No = 2 * h.Dvs_No;
    long long d_sz = dfp.Bytes();
    if (h.Dvs_No <= 0 || d_sz != (long long)h.Dvs_No * n * 8) {
      h.Dvs_Stat = 0;
      ShellMessage(L"Info", L"SIM [%ls] HAS INCORRECT NUMBER OF DERIVATIVES\n\nRERUN qor TO USE TRACKBARS", base.c_str());
    } else {
      set.dev.assign((size_t)h.Dvs_No * (size_t)n, 0.0);
      h.Dvs_Stat = ReadN(&dfp, set.dev.data(), 8, (long long)set.dev.size());
    }
  }
  if (!h.Dvs_Stat) set.dev.clear();

  h.RTemp_Global_Stat = 0;
  if (i_opened) {
    long long i_sz = ifp.Bytes();
    long long e = h.OneState_Stat ? (i_sz - 8LL * n) / 16 : (i_sz - 4LL * n) / 8;
    if (e < 1) {
      ShellMessage(L"Warning", L"ITN FILE CORRUPTED\n\nRERUN qor TO USE TRACKBARS");
    } else {
      h.RTemp_Global_Stat = 1;
      h.Erg_Sz = (LONG)e;
      set.erg0.assign((size_t)e, 0.0);
      set.idx0.assign((size_t)n, 0);
      ReadN(&ifp, set.erg0.data(), 8, e);
      ReadN(&ifp, set.idx0.data(), 4, n);
      if (h.OneState_Stat) {
        set.erg1.assign((size_t)e, 0.0);
        set.idx1.assign((size_t)n, 0);
        if (!ReadN(&ifp, set.erg1.data(), 8, e) || !ReadN(&ifp, set.idx1.data(), 4, n)) {
          h.RTemp_Global_Stat = 0;
          ShellMessage(L"Warning", L"EXCITED STATE ERGS NOT FOUND\n\nRUN qor WITH SET ONE STATE STAT CHECKED");
        }
      }
    }
  }

  memset(h.Version_CStr, 0, sizeof h.Version_CStr);
  strcpy(h.Version_CStr, "VXS v1.0");
  std::wstring vxs = nm(L".VXS");
  if (!WriteLegacyVxs(vxs, &h, set, {&ffp, &qfp, &pfp, &dfp, &ifp})) {
    // The old files hold the only copy of the set: they stay.
    ShellStatus(0, L"SimFI2VXS()/FAILED TO CREATE [%ls] FILE", vxs.c_str());
    return TRUE;
  }
  for (CheckedInput *in : {&ffp, &qfp, &pfp, &dfp, &ifp}) in->Close();
  _wremove(nm(L".f").c_str());
  _wremove(nm(L".q").c_str());
  if (p_opened) _wremove(nm(L".p").c_str());
  if (d_opened) _wremove(nm(L".d").c_str());
  if (i_opened) _wremove(nm(L".i").c_str());
  if (FileSize(nm(L".a")) >= 0 && FileSize(nm(L".asc")) < 0) _wrename(nm(L".a").c_str(), nm(L".asc").c_str());
  ShellStatus(0, L"SIM [%ls.f | %ls.q] CNV TO VXS FORMAT", base.c_str(), base.c_str());
  TCHAR ver[16], type[50];
  SimUtf8ToWide(h.Version_CStr, ver, 16);
  SimUtf8ToWide(h.SimType_CStr, type, 50);
  ShellStatus(3, L"SIM VER=[%ls] SIM TYPE=[%ls]", ver, type);
  if (Debug.Func_Stat) DebugPrint(2, L"SimFI2VXS()", 1);
  return TRUE;
}
