// Loading a simulation file into a set: header (either layout), line blocks
// with every length checked against the file, the set's constants and flags,
// HITRAN partition sums, quadrupole assignments, counting, sorting and the
// write-back of a file that the load changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/catalog_levels.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_links.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/core/text.h"

static_assert(std::endian::native == std::endian::little,
              "line blocks are read and written as little-endian arrays of the host");

CRITICAL_SECTION SimRead_lpCritSect;

// Reads the blocks of an open file, never past its end.
struct VxsIn {
  int fd;
  long long remain;
  // Reads count elements of size es; FALSE when the file holds fewer.
  BOOL Read(void *dst, size_t es, long long count) {
    if (count < 0) return FALSE;
    long long bytes = count * (long long)es;
    if (bytes > remain) return FALSE;
    unsigned char *p = (unsigned char *)dst;
    long long got = 0;
    while (got < bytes) {
      ssize_t r = read(fd, p + got, (size_t)std::min<long long>(bytes - got, 1 << 30));
      if (r <= 0) return FALSE;
      got += r;
    }
    remain -= bytes;
    return TRUE;
  }
  BOOL Skip(long long bytes) {
    if (bytes < 0 || bytes > remain) return FALSE;
    if (lseek(fd, bytes, SEEK_CUR) < 0) return FALSE;
    remain -= bytes;
    return TRUE;
  }
  // TRUE when count elements of size es are still in the file.
  BOOL Holds(size_t es, long long count) const { return count >= 0 && count * (long long)es <= remain; }
};

static BOOL VersionIs(const TCHAR *v, const TCHAR *lo, const TCHAR *hi) {
  return wcslen(v) == 8 && wcsncmp(v, L"VXS v1.", 7) == 0 && v[7] >= lo[7] && v[7] <= hi[7];
}

BOOL SimFIAsnModStat(short s) {
  if (SimQuadAsnLns(s) != 0 && SimQuadAsnMod(s)) {
    if (ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM HAS MODIFIED QUAD ASNs\n\nSAVE [YES] | REMOVE [NO]?",
                   SimLbl(s), SimName(s)) == IDYES) {
      TCHAR *name = SimQuadAsnTFlnm(s);
      BOOL ok = SimHooks.AsnFileWin95 && name && SimHooks.AsnFileWin95(1, s, L"QUAD", name, Win.Parent_Hwnd);
      if (!ok) ShellMessage(L"Info", L"MODIFIED QUAD ASN LOST");
      else SimQuadRefresh();
    }
    SimQuadSetAsnMod(s, FALSE);
  }
  if (Sim.FI_AsnMod_Stat[s] && Sim.FI_Lines[s] > 0) {
    if (ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nSIM HAS MODIFIED JKK ASNs\n\nREMOVE [YES] | PRESERVE [NO]?",
                   SimLbl(s), SimName(s)) != IDYES) {
      ShellMessage(L"Info", L"[%ls] SIM [%ls] NOT OVERWRITTEN & ASN PRESERVED", SimLbl(s), SimName(s));
      return FALSE;
    }
  }
  return TRUE;
}

// Takes a file name from a header into dst unless it has folder parts.
static void TakeHeaderName(short s, const char *src, TCHAR *dst, size_t dst_n) {
  TCHAR name[200];
  SimUtf8ToWide(src, name, 200);
  if (!name[0]) return;
  if (!SimBareName(name)) {
    ShellStatus(1, L"[%ls] SIM [%ls] - FILE NAME [%ls] IN VXS HEADER REFUSED", SimLbl(s), SimName(s), name);
    return;
  }
  SimCopyText(dst, dst_n, name);
}

// The steps of one load, on the set of Sim; the caller holds the lock and the
// busy flag. Returns TRUE when loaded. On FALSE the caller empties the set;
// every failure has shown its message.
struct VxsLoad {
  short s;
  SIMDEF *sp;
  BOOL qor_stat, slope_stat;
  // The file, a regular file only, checked once its blocks are read.
  CheckedInput file;
  int fd = -1;
  VxsIn in{};
  QORSIMDEF h{};
  TCHAR path[MAX_PATH + 8] = {};

  BOOL Warn(const TCHAR *fmt, ...) {
    TCHAR text[1024];
    va_list ap;
    va_start(ap, fmt);
    TStrVPrintf(text, 1024, fmt, ap);
    va_end(ap);
    ShellMessage(L"Warning", L"%ls", text);
    return FALSE;
  }
  BOOL AllocFail(const TCHAR *what) {
    ShellMessage(L"Error", L"%ls\n\nCORE ALLOCATION ERROR", what);
    return FALSE;
  }
  BOOL Corrupt(const TCHAR *what) {
    return Warn(L"[%ls] SIM [%ls]\n\nQORSIM STRUCTURE CORRUPTED\n\n%ls\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], what);
  }

  BOOL Header();
  BOOL TakeOver();
  BOOL Blocks();
  BOOL Hitran(LONG n);
  BOOL HitranPartitionSums(LONG n);
  BOOL CatalogLevels();
};

namespace {

// The energy per kelvin of a set whose level energies are in cm-1 lies near
// k/hc = 0.695 cm-1/K, that of MHz near 20,837 MHz/K (the two units the rotor
// dialog offers); a factor below their geometric mean is taken as cm-1.
const double kCmFactorBelow = 120.0;

}  // namespace

// Catalog sets with level energies: what each build kept, and what the load
// makes of it. The synthesis takes a line's frequency (MHz) as the energy of
// its transition and turns temperatures into energies with the set's energy
// per kelvin, so both the level energies and that factor must be in MHz.
// - Builds before the layout was marked kept the energies in the rotor's
//   energy unit of the time. Under MHz all is MHz. Under CM-1 the lower
//   energies are in cm-1; the intensities of a two-state set were divided by
//   exp(-E"/kT) formed in cm-1 throughout, which holds in any unit once the
//   energies are multiplied into MHz. A one-state set of the first builds
//   holds the upper energy E" (cm-1) + frequency (MHz), and its intensities
//   were divided by a population difference formed from those mixed energies
//   at the import's temperature, which the file does not keep: it cannot be
//   converted. A one-state set of the short time before the energies were
//   kept in MHz holds E" and E" + frequency in cm-1, with the energy per
//   kelvin in cm-1: multiplied into MHz it draws right.
// - The energy per kelvin of a set of the first builds is whatever the set
//   held before the import; below kCmFactorBelow it is in cm-1 and is
//   multiplied into MHz.
// - Files of the current layout hold MHz, except those that a build which
//   marked the layout wrote from an earlier set it had loaded unconverted;
//   their lines tell the cm-1 energies, and they are read as the earlier set.
// The unit of the energies is told by the lines (catalog_levels.h); a set
// of an earlier layout whose lines do not tell it is refused, as is the
// one-state set that cannot be converted, with a Warning that says to import
// the catalog again.
BOOL VxsLoad::CatalogLevels() {
  if (!sp->RTemp_Global_Stat[s]) return TRUE;
  if (wcscmp(sp->SimType_TStr[s], L"PICKETT_8QN") != 0 && wcscmp(sp->SimType_TStr[s], L"KLEINER_8QN") != 0) return TRUE;
  const bool earlier = h.Layout_No == VXS_LAYOUT_OLD, one = sp->OneState_Stat[s] != 0;
  const CatalogLevelUnit lower = CatalogLowerUnit(sp, s);
  if (!earlier && lower != CATALOG_UNIT_CM) return TRUE;
  const bool cm_factor = sp->FI_T2Erg_Factor[s] > 0.0 && sp->FI_T2Erg_Factor[s] < kCmFactorBelow;
  const bool zero = CatalogLowerEnergiesZero(sp, s);
  auto refuse = [&](const TCHAR *why) {
    return Warn(L"[%ls] SIM [%ls]\n\nCATALOG SET OF AN EARLIER LAYOUT: %ls\n\nIMPORT THE CATALOG AGAIN\n\nNOT LOADED",
                sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], why);
  };
  const TCHAR *const untold = L"THE UNIT OF ITS LEVEL ENERGIES IS NOT TOLD BY ITS LINES";
  bool energies_cm;
  if (one) {
    const CatalogLevelUnit step = CatalogStepUnit(sp, s);
    if (step == CATALOG_UNIT_CM) {
      energies_cm = true;
    } else if (step == CATALOG_UNIT_MHZ) {
      if (lower == CATALOG_UNIT_CM)
        return refuse(L"ONE-STATE INTENSITIES FORMED FROM CM-1 LEVEL ENERGIES AND MHz FREQUENCIES");
      if (lower == CATALOG_UNIT_UNKNOWN && !zero) return refuse(untold);
      energies_cm = false;
    } else {
      return refuse(L"ITS LEVEL ENERGIES DO NOT MATCH ITS LINE FREQUENCIES");
    }
  } else if (lower != CATALOG_UNIT_UNKNOWN || zero) {
    energies_cm = lower == CATALOG_UNIT_CM;
  } else if (cm_factor) {
    // The sets whose energy per kelvin the import put in cm-1.
    energies_cm = true;
  } else {
    return refuse(untold);
  }
  if (cm_factor) sp->FI_T2Erg_Factor[s] *= CATALOG_MHZ_PER_CM;
  if (energies_cm)
    for (int st = 0; st < (one ? 2 : 1); st++)
      if (sp->FI_HamErg_Vector[s][st] != nullptr)
        for (LONG k = 0; k < sp->FI_Erg_Sz[s]; k++) sp->FI_HamErg_Vector[s][st][k] *= CATALOG_MHZ_PER_CM;
  if (energies_cm || cm_factor)
    ShellStatus(1, L"[%ls] SIM [%ls] - CATALOG LEVEL ENERGIES OF AN EARLIER LAYOUT CONVERTED FROM CM-1 TO MHz",
                sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  return TRUE;
}

BOOL VxsLoad::Header() {
  struct stat st;
  if (fstat(fd, &st) != 0) return Corrupt(L"FILE SIZE UNKNOWN");
  unsigned char buf[VXS_HDR_SIZE];
  in = VxsIn{fd, (long long)st.st_size};
  if (!in.Read(buf, 1, VXS_HDR_SIZE))
    return Warn(L"[%ls] SIM [%ls]\n\nQORSIM STRUCTURE CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  VxsHeaderDecode(buf, VXS_HDR_SIZE, FALSE, &h);
  if (VxsVersionPacked(h.Version_CStr)) {
    ShellStatus(3, L"[%ls] SIM [%ls] - CONVERTING VEXA VXS FILE", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
    if (!SimFIWinCnvVXS(path, fd, &h, FALSE)) return FALSE;
    in.remain = (long long)st.st_size - VXS_HDR_PACKED_SIZE;
  }
  if (h.Trs_NoLvls == 0) return Warn(L"[%ls] SIM [%ls]\n\nSIM HAS ZERO LINES\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  if (strncmp(h.Version_CStr, "VXS", 3) != 0) {
    char type[50];
    if (strncmp(h.Version_CStr, "v5.", 3) == 0) snprintf(type, sizeof type, "QOR %s", h.Version_CStr);
    else snprintf(type, sizeof type, "%s", h.Version_CStr);
    memset(h.SimType_CStr, 0, sizeof h.SimType_CStr);
    memcpy(h.SimType_CStr, type, strlen(type));
    memset(h.Version_CStr, 0, sizeof h.Version_CStr);
    strcpy(h.Version_CStr, "VXS v1.0");
    h.TDM_Global_Stat = 1;
    h.TDM_Method = 1;
    h.TDM_Ang[0] = h.TDM_Ang[1] = h.TDM_Ang[2] = 100.0;
    h.Slope = h.Intercept = 0.0;
    h.LS_IdvWidth_Stat = h.LS_NLLsf_Stat = h.Amp_Stat = h.Imag_Stat = h.Lsf_Nrm_Stat = 0;
  }
  if (strcmp(h.Version_CStr, "VXS v1.7") == 0 || strcmp(h.Version_CStr, "VXS v1.8") == 0)
    h.LS_Nrm_Stat = h.Tmp7_Stat = 0;
  // Only the current writer marks the layout: the packed versions (the rotor
  // program's, the legacy converter's, the oldest files') are of layout 0.
  if (VxsVersionPacked(h.Version_CStr)) h.Layout_No = VXS_LAYOUT_OLD;
  // A layout this program does not know would be read as another one.
  if (h.Layout_No < VXS_LAYOUT_OLD || h.Layout_No > VXS_LAYOUT_CURRENT)
    return Warn(L"[%ls] SIM [%ls]\n\nLINE DATA LAYOUT [%ld] NOT KNOWN TO THIS PROGRAM\n\nNOT LOADED",
                sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)h.Layout_No);

  // Counts the rest of the load relies on.
  if (h.Trs_NoLvls < 0) return Corrupt(L"NEGATIVE LINE COUNT");
  if (h.Qor_NoPrm < 0 || h.Qor_NoPrm > 22) return Corrupt(L"CONSTANT COUNT OUT OF RANGE");
  if (h.Erg_Sz < 0 || (h.RTemp_Global_Stat && h.Erg_Sz == 0)) return Corrupt(L"LEVEL ENERGY COUNT OUT OF RANGE");
  if (h.RC_CovSz < 0) return Corrupt(L"COVARIANCE SIZE OUT OF RANGE");
  if (h.Dvs_Stat && (h.Dvs_No < 0 || h.Dvs_No > 2 * SIM_RC_NO)) return Corrupt(L"DERIVATIVE COUNT OUT OF RANGE");
  // The fit state names one of the five fits ("GND ONLY" .. "EXC CD"); the
  // set's deviations and the dialogs follow it.
  if (h.Fit_State < 0 || h.Fit_State > 4)
    return Warn(L"[%ls] SIM [%ls]\n\nFIT STATE [%d] OUT OF RANGE [0 TO 4]\n\nNOT LOADED", sp->Chn_Lbl_TList[s],
                sp->Dsp_TFlnm[s], (int)h.Fit_State);
  // The blocks that every line has must be in the file before anything is made:
  // 37 bytes a line, 33 for the versions without uncertainties.
  BOOL no_unc = strncmp(h.Version_CStr, "VXS v1.", 7) == 0 && h.Version_CStr[7] >= '0' && h.Version_CStr[7] <= '3' &&
                h.Version_CStr[8] == 0;
  if (!in.Holds(no_unc ? 33 : 37, h.Trs_NoLvls)) return Corrupt(L"FILE SHORTER THAN ITS LINE COUNT");
  return TRUE;
}

BOOL VxsLoad::TakeOver() {
  SimUtf8ToWide(h.Version_CStr, sp->Version_TStr[s], 16);
  SimUtf8ToWide(h.SimType_CStr, sp->SimType_TStr[s], 50);
  TakeHeaderName(s, h.QorAsn_CFlnm, sp->Asn_TFlnm[s], 200);
  sp->OneState_Stat[s] = h.OneState_Stat;
  sp->Fit_State[s] = h.Fit_State;
  sp->Dvs_Stat[s] = h.Dvs_Stat;
  sp->RTemp_Global_Stat[s] = h.RTemp_Global_Stat;
  sp->FI_FM_Stat[s] = h.FM_Stat;
  sp->FI_LS_IdvWidth_Stat[s] = h.LS_IdvWidth_Stat;
  sp->FI_LS_NLLsf_Stat[s] = h.LS_NLLsf_Stat;
  sp->TDM_Global_Stat[s] = h.TDM_Global_Stat;
  sp->DM_Global_Stat[s] = h.DM_Global_Stat;
  sp->HT_Global_Stat[s] = h.HT_Global_Stat;
  sp->Quad_Global_Stat[s] = h.Quad_Global_Stat;
  sp->LS_Nrm_Stat[s] = h.LS_Nrm_Stat;
  sp->FI_Amp_Stat[s] = h.Amp_Stat;
  sp->FI_Imag_Stat[s] = h.Imag_Stat;
  sp->FI_Lines[s] = h.Trs_NoLvls;
  sp->FI_Erg_Sz[s] = h.Erg_Sz;
  sp->FI_CovSz[s] = h.RC_CovSz;
  if (slope_stat) {
    sp->Dsp_Slope[s] = h.Slope;
    sp->Dsp_Intercept[s] = h.Intercept;
  }
  for (int k = 0; k < 4; k++) sp->FI_NSpin_Wt[s][k] = h.NSpin_Wt[k];
  sp->FI_T2Erg_Factor[s] = h.T2Erg_Factor;
  auto take_temps = [&]() {
    sp->FI_RTemp[s][0] = h.RTemp[0];
    sp->FI_RTemp[s][1] = h.RTemp[1];
    sp->FI_RTemp[s][2] = h.RTemp_Wt;
    sp->FI_RTemp[s][3] = h.RTemp[0] != 0.0 ? h.RTemp[1] / h.RTemp[0] : 0.0;
  };
  if (!h.RTemp_Global_Stat) take_temps();
  if (!qor_stat) {
    QORSIMDEF q = h;
    TCHAR quad_name[200];
    SimUtf8ToWide(h.QuadAsn_CFlnm, quad_name, 200);
    if (quad_name[0] && !SimBareName(quad_name)) {
      ShellStatus(1, L"[%ls] SIM [%ls] - FILE NAME [%ls] IN VXS HEADER REFUSED", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], quad_name);
      q.QuadAsn_CFlnm[0] = 0;
    }
    SimQuadFromHeader(s, &q);
    if (h.TDM_Method == 0 && SimHooks.TransMomentConvert) {
      double pc[3] = {0.0, 0.0, 0.0};
      SimHooks.TransMomentConvert(0, h.TDM_Ang, pc);
      for (int k = 0; k < 3; k++) h.TDM_Ang[k] = pc[k];
    }
    if (h.TDM_Global_Stat)
      for (int k = 0; k < 3; k++) sp->FI_TDM_Pc[s][k] = h.TDM_Ang[k];
    if (h.RTemp_Global_Stat) take_temps();
  }
  for (int st = 0; st < 2; st++) {
    sp->FI_Dvs_No[st][s] = 0;
    for (int k = 0; k < SIM_RC_NO; k++) {
      BOOL in_file = k < h.Qor_NoPrm;
      sp->FI_DevStat[s][st][k] = in_file ? h.Dev_Stat[st][k] : 0;
      sp->FI_Prm[s][st][k] = in_file ? h.RC_Prm_A[st][k] : 0.0;
      sp->FI_SD[s][st][k] = in_file ? h.RC_StdDev[st][k] : 0.0;
      if (in_file && h.Dev_Stat[st][k]) sp->FI_Dvs_No[st][s]++;
    }
  }
  if (h.Qor_NoPrm != 0) {
    sp->FI_DevStat[s][1][22] = h.Dev_Stat[1][h.Qor_NoPrm];
    sp->FI_Prm[s][1][22] = h.RC_Prm_A[1][h.Qor_NoPrm];
    sp->FI_SD[s][1][22] = h.RC_StdDev[1][h.Qor_NoPrm];
  }
  if (h.OneState_Stat) {
    sp->FI_Dvs_No[1][s] = 0;
    for (int k = 0; k < SIM_RC_NO; k++) {
      sp->FI_DevStat[s][1][k] = 0;
      sp->FI_Prm[s][1][k] = 0.0;
      sp->FI_SD[s][1][k] = 0.0;
    }
  }
  if (Debug.Local == 115) {
    DebugArea(115, L"VER [%ls] TYPE [%ls] LINES [%ld] ERG_SZ [%ld] COV_SZ [%ld] DVS_NO [%ld]\n", sp->Version_TStr[s],
              sp->SimType_TStr[s], (long)h.Trs_NoLvls, (long)h.Erg_Sz, (long)h.RC_CovSz, (long)h.Dvs_No);
    DebugArea(115, L"FLAGS DVS %ld RTEMP %ld FM %ld AMP %ld IMAG %ld IDV %ld NLLSF %ld HT %ld QC %ld DM %ld\n",
              (long)h.Dvs_Stat, (long)h.RTemp_Global_Stat, (long)h.FM_Stat, (long)h.Amp_Stat, (long)h.Imag_Stat,
              (long)h.LS_IdvWidth_Stat, (long)h.LS_NLLsf_Stat, (long)h.HT_Global_Stat, (long)h.Quad_Global_Stat,
              (long)h.DM_Global_Stat);
    for (int st = 0; st < 2; st++)
      for (int k = 0; k < SIM_RC_NO; k++)
        if (sp->FI_Prm[s][st][k] != 0.0 || sp->FI_DevStat[s][st][k])
          DebugArea(115, L"RC[%d][%d]=%lf DVS_STAT=%ld SD=%lf\n", st, k, sp->FI_Prm[s][st][k],
                    (long)sp->FI_DevStat[s][st][k], sp->FI_SD[s][st][k]);
  }
  if (h.DM_Global_Stat) {
    sp->DM_Field[s] = h.DM_Field;
    memcpy(sp->DM_db[s], h.DM_db, sizeof h.DM_db);
  }
  return TRUE;
}

BOOL VxsLoad::Blocks() {
  LONG n = sp->FI_Lines[s];
  sp->FI_QN_List_Sz[s] = 5;
  sp->FI_QN_List_1DSz_Old[s] = 5;
  BOOL ok = DReAlloc1Dim(&sp->FI_Sim_Erg[s], n) == 1 && DReAlloc1Dim(&sp->FI_Exp_Erg[s], n) == 1 &&
            FReAlloc1Dim(&sp->FI_Exp_Unc[s], n) == 1 && FReAlloc1Dim(&sp->FI_Sim_Itn[s], n) == 1 &&
            FReAlloc2Dim(&sp->FI_AreaPeak_FAry[s], sp->FI_AreaPeak_FAry[s] ? 2 : 0, 2, n) == 1 &&
            (!sp->FI_Amp_Stat[s] || FReAlloc1Dim(&sp->FI_ABC_RealAmp[s], 3 * n) == 1) &&
            (!sp->FI_Imag_Stat[s] || FReAlloc1Dim(&sp->FI_ABC_ImagAmp[s], 3 * n) == 1) &&
            CReAlloc1Dim(&sp->FI_BT_Lbl[s], n) == 1 && SReAlloc1Dim(&sp->FI_Jkk_Lbl[s], 6 * n) == 1 &&
            (!sp->FI_FM_Stat[s] || FReAlloc1Dim(&sp->FI_FM_Lbl[s], 2 * n) == 1) &&
            LReAlloc1Dim(&sp->FI_QN_List_Ary[s], 5) == 1;
  if (!ok)
    return AllocFail(L"SimFIReadVXS()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_AreaPeak_FAry/FI_BT_Lbl/FI_Jkk_Lbl");
  for (int r = 0; r < 2; r++)
    for (LONG i = 0; i < n; i++) sp->FI_AreaPeak_FAry[s][r][i] = 0.0f;

  // Blocks 1 to 9.
  BOOL no_unc = VersionIs(sp->Version_TStr[s], L"VXS v1.0", L"VXS v1.3");
  ok = in.Read(sp->FI_Sim_Erg[s], 8, n) && in.Read(sp->FI_Exp_Erg[s], 8, n);
  if (ok && no_unc)
    for (LONG i = 0; i < n; i++) sp->FI_Exp_Unc[s][i] = 0.0f;
  else ok = ok && in.Read(sp->FI_Exp_Unc[s], 4, n);
  ok = ok && in.Read(sp->FI_Sim_Itn[s], 4, n);
  if (ok && sp->FI_Amp_Stat[s]) {
    ok = in.Read(sp->FI_ABC_RealAmp[s], 4, 3LL * n);
    if (ok && sp->FI_Imag_Stat[s]) ok = in.Read(sp->FI_ABC_ImagAmp[s], 4, 3LL * n);
  }
  ok = ok && in.Read(sp->FI_BT_Lbl[s], 1, n) && in.Read(sp->FI_Jkk_Lbl[s], 2, 6LL * n);
  if (ok && sp->FI_FM_Stat[s]) ok = in.Read(sp->FI_FM_Lbl[s], 4, 2LL * n);
  if (!ok) return Warn(L"[%ls] SIM [%ls]\n\nSIM LINE DATA CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  if (!sp->FI_Amp_Stat[s]) FFree1Dim(&sp->FI_ABC_RealAmp[s]);
  if (!sp->FI_Imag_Stat[s] || !sp->FI_Amp_Stat[s]) FFree1Dim(&sp->FI_ABC_ImagAmp[s]);
  if (!sp->FI_FM_Stat[s]) FFree1Dim(&sp->FI_FM_Lbl[s]);

  // Block 10: derivatives.
  if (sp->Dvs_Stat[s]) {
    LONG expect = SimFIDvsNo(s, sp);
    if (h.Dvs_No != expect) {
      sp->Dvs_Stat[s] = 0;
      DFree1Dim(&sp->FI_Dev[s]);
      ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nNUMBER OF DERIVATIVES INCORRECT - [%ld]!=[%ld]\n\nCONTINUING", SimLbl(s),
                 SimName(s), (long)h.Dvs_No, (long)expect);
      if (!in.Skip(8LL * h.Dvs_No * n))
        return Warn(L"[%ls] SIM [%ls]\n\nINCORRECT NUMBER OF DERIVATIVES: READ:EXPECTING=[%ld]:[%ld]\n\nABORTING",
                    sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)(in.remain / 8), (long)h.Dvs_No * n);
    } else if (h.Dvs_No == 0) {
      sp->Dvs_Stat[s] = 0;
      DFree1Dim(&sp->FI_Dev[s]);
      ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nNUMBER OF DERIVATIVES ZERO\n\nCONTINUING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
    } else {
      long long cnt = (long long)h.Dvs_No * n;
      if (!in.Holds(8, cnt))
        return Warn(L"[%ls] SIM [%ls]\n\nINCORRECT NUMBER OF DERIVATIVES: READ:EXPECTING=[%ld]:[%ld]\n\nABORTING",
                    sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)(in.remain / 8), (long)cnt);
      if (DReAlloc1Dim(&sp->FI_Dev[s], (LONG)cnt) != 1) {
        ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nSimFIReadVXS()/FI_Dev: [%ld]\n\nCORE ALLOCATION ERROR", SimLbl(s),
                   SimName(s), (long)cnt);
        return FALSE;
      }
      in.Read(sp->FI_Dev[s], 8, cnt);
    }
  } else {
    DFree1Dim(&sp->FI_Dev[s]);
    sp->ABC_TrackBar_Stat[s] = sp->Cor_TrackBar_Stat[s] = sp->Cross_TrackBar_Stat[s] = sp->WDD_TrackBar_Stat[s] = 0;
  }

  // Blocks 11 to 14: level energies and each line's level index.
  if (sp->RTemp_Global_Stat[s]) {
    LONG esz = sp->FI_Erg_Sz[s];
    int states = sp->OneState_Stat[s] ? 2 : 1;
    for (int st = 0; st < states; st++) {
      // Nothing is made for energies the file cannot hold.
      BOOL fits = in.Holds(8, esz) && in.Holds(1, 8LL * esz + 4LL * n);
      if (fits && (DReAlloc1Dim(&sp->FI_HamErg_Vector[s][st], esz) != 1 || LReAlloc1Dim(&sp->FI_Erg_Idx[s][st], n) != 1))
        return AllocFail(st == 0 ? L"SimFIReadVXS()/FI_HamErg_Vector/FI_Erg_Idx[GND]"
                                 : L"SimFIReadVXS()/FI_HamErg_Vector/FI_Erg_Idx[EXC]");
      long long avail_e = std::min<long long>(in.remain / 8, esz);
      BOOL got = fits && in.Read(sp->FI_HamErg_Vector[s][st], 8, esz) && in.Read(sp->FI_Erg_Idx[s][st], 4, n);
      if (!got) {
        long long read_vals = avail_e;
        if (st == 0)
          return Warn(L"[%ls] SIM [%ls]\n\nINCORRECT NUMBER OF GND STATE INDICIES | ERGS\n\n[%ld]!=[%ld]|[%ld]\n\nABORTING",
                      sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)read_vals, (long)esz, (long)n);
        return Warn(L"[%ls] SIM [%ls]\n\nINCORRECT NUMBER OF EXC STATE ERGS | INDICES\n\n[%ld]!=[%ld]|[%ld]\n\n"
                    L"RUN qor WITH [MW] SELECTED\n\nABORTING",
                    sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (long)read_vals, (long)esz, (long)n);
      }
      for (LONG i = 0; i < n; i++)
        if (sp->FI_Erg_Idx[s][st][i] < 0 || sp->FI_Erg_Idx[s][st][i] >= esz)
          return Corrupt(L"LEVEL INDEX OUT OF RANGE");
    }
    if (!sp->OneState_Stat[s]) {
      DFree1Dim(&sp->FI_HamErg_Vector[s][1]);
      LFree1Dim(&sp->FI_Erg_Idx[s][1]);
    }
  } else {
    for (int st = 0; st < 2; st++) {
      DFree1Dim(&sp->FI_HamErg_Vector[s][st]);
      LFree1Dim(&sp->FI_Erg_Idx[s][st]);
    }
  }

  // Block 15: covariance matrix.
  if (sp->FI_CovSz[s] != 0) {
    LONG csz = sp->FI_CovSz[s];
    if (!in.Holds(8, csz))
      return Warn(L"[%ls] SIM [%ls]\n\nCOVARIANCE MATRIX WRONG SIZE\n\n[%ld]!=[%ld]\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s],
                  (long)(in.remain / 8), (long)csz);
    if (DReAlloc1Dim(&sp->FI_CovMat[s], csz) != 1) return AllocFail(L"SimFIReadVXS()/FI_CovMat");
    in.Read(sp->FI_CovMat[s], 8, csz);
  }

  // Blocks 16 and 17: per-line widths.
  if (sp->FI_LS_IdvWidth_Stat[s]) {
    if (FReAlloc1Dim(&sp->FI_Gau_FWHM[s], n) != 1 || FReAlloc1Dim(&sp->FI_Lor_FWHM[s], n) != 1)
      return AllocFail(L"SimFIReadVXS()/FI_Gau_FWHM/FI_Lor_FWHM");
    if (!in.Read(sp->FI_Gau_FWHM[s], 4, n) || !in.Read(sp->FI_Lor_FWHM[s], 4, n))
      return Warn(L"[%ls] SIM [%ls]\n\nVOIGT WIDTH PRMS CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  } else {
    FFree1Dim(&sp->FI_Gau_FWHM[s]);
    FFree1Dim(&sp->FI_Lor_FWHM[s]);
  }

  // Blocks 18 and 19: per-line fit flags and deviations.
  if (sp->FI_LS_NLLsf_Stat[s]) {
    if (BReAlloc1Dim(&sp->FI_LS_VarStat[s], 5 * n) != 1 || FReAlloc1Dim(&sp->FI_LS_StdDev[s], 5 * n) != 1)
      return AllocFail(L"SimFIReadVXS()/FI_LS_VarStat/FI_LS_StdDev");
    if (!in.Read(sp->FI_LS_VarStat[s], 4, 5LL * n) || !in.Read(sp->FI_LS_StdDev[s], 4, 5LL * n))
      return Warn(L"[%ls] SIM [%ls]\n\nLINE FIT PRMS CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
    SimLsfSetLinesSave(s, n);
  } else {
    BFree1Dim(&sp->FI_LS_VarStat[s]);
    FFree1Dim(&sp->FI_LS_StdDev[s]);
  }
  SimLsfClearItnUnity(s);
  DFree1Dim(&sp->FI_Sim_ItnSave[s]);
  sp->FI_Sim_ItnSave_Sz[s] = 0;

  // Blocks 20 to 24: HITRAN coefficients and molecule labels.
  if (sp->HT_Global_Stat[s]) {
    if (!Hitran(n)) return FALSE;
  } else {
    sp->HT_TrackBar_Stat[s] = 0;
  }
  if (!sp->HT_TrackBar_Stat[s]) {
    FFree1Dim(&sp->HT_Air_Gamma[s]);
    FFree1Dim(&sp->HT_Self_Gamma[s]);
    FFree1Dim(&sp->HT_Air_Delta[s]);
    FFree1Dim(&sp->HT_Temp_Gamma[s]);
    SFree1Dim(&sp->HT_Mol_Lbl[s]);
    DFree1Dim(&sp->HT_Itn296[s]);
    DFree1Dim(&sp->FI_Sim_HTFrq[s]);
    FFree1Dim(&sp->FI_Sim_HTItn[s]);
  }
  return TRUE;
}

BOOL VxsLoad::Hitran(LONG n) {
  if (FReAlloc1Dim(&sp->HT_Air_Gamma[s], n) != 1 || FReAlloc1Dim(&sp->HT_Self_Gamma[s], n) != 1 ||
      FReAlloc1Dim(&sp->HT_Air_Delta[s], n) != 1 || FReAlloc1Dim(&sp->HT_Temp_Gamma[s], n) != 1 ||
      SReAlloc1Dim(&sp->HT_Mol_Lbl[s], n) != 1 || DReAlloc1Dim(&sp->FI_Sim_HTFrq[s], n) != 1 ||
      FReAlloc1Dim(&sp->FI_Sim_HTItn[s], n) != 1)
    return AllocFail(L"SimFIReadVXS()/HT_Air_Gamma/HT_Self_Gamma/HT_Air_Delta/HT_Temp_Gamma/HT_Mol_Lbl");
  if (!in.Read(sp->HT_Air_Gamma[s], 4, n) || !in.Read(sp->HT_Self_Gamma[s], 4, n) ||
      !in.Read(sp->HT_Air_Delta[s], 4, n) || !in.Read(sp->HT_Temp_Gamma[s], 4, n))
    return Warn(L"[%ls] SIM [%ls]\n\nHITRAN COEFFICIENTS CORRUPTED\n\nDELETE VXS FILE & IMPORT PAR FILE AGAIN\n\nABORTING",
                sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  sp->HT_TrackBar_Stat[s] = 1;
  sp->LS_Nrm_Stat[s] = 1;
  if (sp->FI_LS_IdvWidth_Stat[s])
    for (LONG i = 0; i < n; i++) sp->FI_Gau_FWHM[s][i] = 0.0f;
  if (VersionIs(sp->Version_TStr[s], L"VXS v1.0", L"VXS v1.7")) {
    for (LONG i = 0; i < n; i++) sp->HT_Mol_Lbl[s][i] = 0;
  } else if (!in.Read(sp->HT_Mol_Lbl[s], 2, n)) {
    return Warn(L"[%ls] SIM [%ls]\n\nHITRAN MOLECULE LABELS CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  }
  if (DReAlloc1Dim(&sp->HT_Itn296[s], n) != 1) return AllocFail(L"SimFIReadVXS()/HT_Itn296");
  if (h.Layout_No >= 1) {
    if (!in.Read(sp->HT_Itn296[s], 8, n))
      return Warn(L"[%ls] SIM [%ls]\n\nHITRAN LINE STRENGTHS CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s],
                  sp->Dsp_TFlnm[s]);
  } else {
    // Earlier files hold the floats only, and wrote HITRAN's isotopologue
    // "0" (10) as the digit 0 of the label.
    for (LONG i = 0; i < n; i++) {
      sp->HT_Itn296[s][i] = (double)sp->FI_Sim_Itn[s][i];
      const short lbl = sp->HT_Mol_Lbl[s][i];
      if (lbl > 0 && lbl < 1000 && lbl % 10 == 0) sp->HT_Mol_Lbl[s][i] = HtLabel((short)(lbl / 10), 10);
    }
  }
  sp->HT_SelfFixLines[s] = 0;
  for (LONG i = 0; i < n; i++)
    if (sp->HT_Self_Gamma[s][i] == 0.0f) sp->HT_SelfFixLines[s]++;
  return HitranPartitionSums(n);
}

// Partition sums at 296 K. Every line takes the sums of its own molecule and
// isotopologue (the line calculation looks them up per pair), so the set has
// sums (HT_Tip_Stat) when an isotopologue of any molecule among its lines has
// them; the molecule of the first line is the set's own, whose reference
// sums HT_Tip_QTRef keeps for the HITRAN dialog. Isotopologues without sums
// are named once in part 3 (their lines get no ratio); a first line outside
// the tables is warned about.
BOOL VxsLoad::HitranPartitionSums(LONG n) {
  short lbl = n > 0 ? sp->HT_Mol_Lbl[s][0] : 0;
  short mol = HtLabelMol(lbl), iso = HtLabelIso(lbl);
  sp->HT_Tip_MolNum[s] = mol;
  sp->HT_Tip_IsoNum[s] = iso;
  sp->HT_Tip_Stat[s] = 0;
  if (!SimHooks.HTTipFunc) return TRUE;
  bool present[HT_TIP_MOLS] = {}, labelled = false;
  for (LONG i = 0; i < n; i++) {
    const short m = HtLabelMol(sp->HT_Mol_Lbl[s][i]);
    labelled = labelled || sp->HT_Mol_Lbl[s][i] != 0;
    if (m >= 1 && m <= HT_TIP_MOLS) present[m - 1] = true;
  }
  if (!labelled) return TRUE;  // no labels: no partition sums
  const bool own = mol >= 1 && mol <= HT_TIP_MOLS && iso >= 1 && iso <= sp->HT_Tip_IsoTot[mol - 1];
  if (!own)
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nSIM=[%d] HT NUM=[%d] ISO=[%d]\n\nTIP(Q) FUNCTION NOT FOUND | INVALID",
                 sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (int)s, (int)mol, (int)iso);
  // Each isotopologue on its own: one without partition sums keeps a
  // reference sum of 0 and is named.
  std::wstring missing;
  for (short m = 1; m <= HT_TIP_MOLS; m++) {
    if (!present[m - 1]) continue;
    std::wstring isos;
    for (short i = 1; i <= sp->HT_Tip_IsoTot[m - 1]; i++) {
      double q = 0.0;
      const BOOL ok = SimHooks.HTTipFunc(m, 296.0, i, &q);
      if (m == mol) sp->HT_Tip_QTRef[s][i - 1] = ok ? q : 0.0;
      if (ok) {
        sp->HT_Tip_Stat[s] = 1;
        continue;
      }
      isos += (isos.empty() ? L"" : L" ") + std::to_wstring(i);
    }
    if (!isos.empty()) missing += L" HT NUM=[" + std::to_wstring(m) + L"] ISO=[" + isos + L"]";
  }
  if (!missing.empty())
    ShellStatus(3, L"[%ls] SIM [%ls] - SIM=[%d]%ls - TIP(Q) FUNCTION NOT FOUND | INVALID: NO QT RATIO",
                sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], (int)s, missing.c_str());
  if (sp->HT_Tip_Stat[s] && own)
    ShellStatus(1, L"SIM=[%d] HT NUM:ISO=[%d][%d] OF [%d] QT REF=[%lf] LBL=[%ls]", (int)s, (int)mol, (int)iso,
              (int)sp->HT_Tip_IsoTot[mol - 1], sp->HT_Tip_QTRef[s][iso - 1], sp->HT_Tip_MolStr[mol - 1][iso - 1]);
  return TRUE;
}

BOOL SimFIReadVXS(short sim_set, SIMDEF *simpt, BOOL qor_stat, BOOL slope_stat) {
  return SimFIReadVXSEx(sim_set, simpt, qor_stat, slope_stat, nullptr);
}

BOOL SimFIReadVXSEx(short s, SIMDEF *sp, BOOL qor_stat, BOOL slope_stat, SimReadOutcome *outcome) {
  SimReadOutcome dummy;
  SimReadOutcome &out = outcome ? *outcome : dummy;
  if (Debug.Func_Stat) DebugPrint(2, L"SimFIReadVXS()", 0);
  auto leave = [&](BOOL result, SimReadOutcome o) {
    out = o;
    LeaveCriticalSection(&SimRead_lpCritSect);
    if (Debug.Func_Stat) DebugPrint(2, L"SimFIReadVXS()", 1);
    return result;
  };
  EnterCriticalSection(&SimRead_lpCritSect);
  if (sp->Busy_Stat[s]) {
    ShellStatus(0, L"[%ls] SIM [%ls] - BUSY", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
    return leave(TRUE, SIM_READ_BUSY);
  }
  sp->Busy_Stat[s] = 1;
  if (!SimFIAsnModStat(s)) {
    sp->Busy_Stat[s] = 0;
    return leave(TRUE, SIM_READ_KEPT);
  }
  if (sp->Jkk_QN_Stat[s] && sp->Jkk_QN_Hwnd[s] && SimHooks.JkkQNDialog)
    sp->Jkk_QN_Stat[s] = SimHooks.JkkQNDialog(s, FALSE, Win.Parent_Hwnd);
  sp->FI_AsnList_Stat[s] = 0;
  if (sp->HT_Global_Stat[s] && SimHooks.SimHTUnitsChange) SimHooks.SimHTUnitsChange(s, TRUE);

  VxsLoad ld{s, sp, qor_stat, slope_stat};
  auto fail = [&]() {
    ld.file.Close();
    SimFIFreeVXS(s, sp, TRUE);
    sp->Busy_Stat[s] = 0;
    return leave(FALSE, SIM_READ_FAILED);
  };

  // The file of the working folder, else the one of the folder above; a name
  // here that leads to something other than a file is not passed over.
  std::wstring name = std::wstring(sp->Dsp_TFlnm[s]) + L".VXS";
  PLATFORMINPUT here;
  PlatformInputProbe(name.c_str(), &here);
  if (here.kind == PLATFORM_INPUT_MISSING || here.kind == PLATFORM_INPUT_DANGLING) name = L"../" + name;
  SimCopyText(ld.path, MAX_PATH, name.c_str());
  if (ld.file.Open(ld.path)) ld.fd = ld.file.Fd();
  if (ld.fd < 0) {
    SimFIFreeVXS(s, sp, TRUE);
    sp->Busy_Stat[s] = 0;
    // A name that leads to something other than a file is named with what
    // it is; a set without a file only says so on the status bar.
    if (!ld.file.Absent())
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO OPEN [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                   sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s], ld.path, ld.file.OpenFault().c_str());
    else if (wcscmp(sp->Dsp_TFlnm[s], L"NoName") != 0)
      ShellStatus(0, L"[%ls] SIM [%ls]: FAILED TO OPEN [.VXS] FILE", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
    return leave(FALSE, SIM_READ_FAILED);
  }
  if (Debug.Local == 115) DebugArea(115, L"SimFIReadVXS() FILE [%ls]\n", ld.path);

  if (!ld.Header() || !ld.TakeOver() || !ld.Blocks()) return fail();
  // A file written to while it was read gives no set.
  const std::wstring cause = ld.file.Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nINPUT FILE [%ls] %ls\n\nABORTING", sp->Chn_Lbl_TList[s],
                 sp->Dsp_TFlnm[s], ld.path, cause.c_str());
    return fail();
  }
  if (!ld.CatalogLevels()) return fail();
  ld.file.Close();
  ld.fd = -1;

  LONG n = sp->FI_Lines[s];
  if (sp->Quad_Global_Stat[s] || SimQuadAsnLns(s) != 0) {
    if (!sp->Quad_Global_Stat[s]) sp->FI_VXSMod_Stat[s] = 1;
    sp->Quad_Global_Stat[s] = 1;
    if (SimHooks.QuadReadAsnFile && SimHooks.QuadReadAsnFile(s))
      ShellStatus(1, L"QUAD ASN READ [%ld]", (long)SimQuadAsnLns(s));
    else
      ShellStatus(1, L"QUAD ASN NOT READ");
  }
  SimFIAsnCalc(s, FALSE, FALSE);
  if (!SimFISort(s, sp)) return fail();
  if (Debug.Local == 115)
    DebugArea(115, L"SimFIReadVXS() VER [%ls] TYPE [%ls] LINES [%ld] ASN [%ld] OMC [%f]\n", sp->Version_TStr[s],
              sp->SimType_TStr[s], (long)n, (long)sp->FI_AsnLns[s], (double)sp->FI_OmC[s]);
  if (sp->FI_VXSMod_Stat[s] && !SimFIWriteVXS(s, sp))
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO UPDATE", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);

  sp->FI_AsnMod_Stat[s] = 0;
  sp->TDM_TrackBar_Stat[s] = sp->TDM_Global_Stat[s];
  sp->Temp_TrackBar_Stat[s] = sp->RTemp_Global_Stat[s] && !sp->HT_Global_Stat[s];
  sp->LS_TrackBar_Stat[s] = sp->FI_LS_IdvWidth_Stat[s];
  SimLsfSetVoigtDialogStat(s, sp->FI_LS_NLLsf_Stat[s]);
  if (sp->Jkk_QN_Stat[s] && !sp->Jkk_QN_Hwnd[s] && SimHooks.JkkQNDialog)
    sp->Jkk_QN_Stat[s] = SimHooks.JkkQNDialog(s, TRUE, Win.Parent_Hwnd);
  sp->ABC_TBCtr_Stat[s] = sp->Cor_TBCtr_Stat[s] = sp->Cross_TBCtr_Stat[s] = sp->WDD_TBCtr_Stat[s] = 1;
  SimQuadTBCtr(s);
  if (SimHooks.W36Refresh) SimHooks.W36Refresh(s);
  if (sp->HT_Global_Stat[s] && SimHooks.SimHTUnitsChange) SimHooks.SimHTUnitsChange(s, FALSE);
  // The file holds unshifted frequencies: no fix set is applied, none holds saved ones.
  for (LONG k = 0; sp->FI_CD_FixSel_Stat[s] && k < sp->FI_CD_Fix_Tot[s]; k++) {
    sp->FI_CD_FixSel_Stat[s][k] = 0;
    for (LONG m = 0; sp->FI_CD_FixSet_Erg[s] && m < sp->FI_CD_FixSet_Tot[s][k]; m++) sp->FI_CD_FixSet_Erg[s][k][m] = 0.0;
  }
  if (sp->Control_Hwnd && SimHooks.RefreshDialog) SimHooks.RefreshDialog(sp->Control_Hwnd);
  if (SimHooks.SimModelessDialogUpdate) SimHooks.SimModelessDialogUpdate(s, FALSE);
  ShellStatus(2, L"[%ls] SIM [%ls.VXS] FILE READ", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  ShellStatus(3, L"[%ls] SIM VER=[%ls] SIM TYPE=[%ls] FLAGS(R)=[DM %ld HT %ld QC %ld LN %ld]", SimLbl(s),
            sp->Version_TStr[s], sp->SimType_TStr[s], (long)sp->DM_Global_Stat[s], (long)sp->HT_Global_Stat[s],
            (long)sp->Quad_Global_Stat[s], (long)sp->LS_Nrm_Stat[s]);
  sp->Busy_Stat[s] = 0;
  return leave(TRUE, SIM_READ_LOADED);
}
