// Back-end run and result pick-up (see backend.h).
#include "vexa/rotor/backend.h"

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/debug.h"
#include "vexa/records/qorsim.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/kaltor_result.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simfiles/vxs_header.h"

BOOL (*RotorExeResourceFile)(BOOL read_stat) = nullptr;

static bool Exists(const std::string &name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

static void Remove(const std::string &name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

void QorDeleteResultFiles(BOOL stark_stat) {
  for (const char *f : {"QOR.VXS", "QOR.log", "QOR.log.failed", "QOR.asc", "QOR.e", "QOR.q", "QOR.f", "QOR.m", "QOR.d",
                        "QOR.p", "QOR.i"})
    Remove(f);
  if (stark_stat)
    for (const char *f : {"KALTOR.a", "KALTORd.a", "KALTOR.log", "KALTOR.d", "KALTOR.A", "KALTORD.A", "KALTOR.LOG", "KALTOR.D"})
      Remove(f);
}

// Reads the result header of "QOR.VXS" (current or packed layout). FALSE when
// the file is missing or shorter than its header; FALSE after a Warning naming
// the cause when it is no regular file or changed while it was read.
static BOOL ReadResultHeader(QORSIMDEF *hdr) {
  CheckedInput in;
  if (!in.Open(L"QOR.VXS")) {
    if (!InputNotThere(in))
      ShellMessage(L"Warning", L"QorFinish()\n\nRESULT FILE [QOR.VXS] %ls\n\nABORTING", in.OpenFault().c_str());
    return FALSE;
  }
  std::vector<unsigned char> buf(VXS_HDR_SIZE);
  size_t n = in.StreamRead(buf.data(), 1, buf.size());
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"QorFinish()\n\nRESULT FILE [QOR.VXS] %ls\n\nABORTING", cause.c_str());
    return FALSE;
  }
  if (n < 16) return FALSE;
  char version[17];
  memcpy(version, buf.data(), 16);
  version[16] = 0;
  BOOL packed = VxsVersionPacked(version);
  if (packed) ShellStatusText(2, L"QOR.VXS - READING VEXA VXS FILE");
  size_t need = packed ? VXS_HDR_PACKED_SIZE : VXS_HDR_SIZE;
  if (n < need) return FALSE;
  memset(hdr, 0, sizeof *hdr);
  return VxsHeaderDecode(buf.data(), need, packed, hdr) == 0;
}

// The log that the run left for the user: qor keeps the log of a run that
// did not succeed as "QOR.log.failed" (while it runs the log is a hidden
// temporary, and "QOR.log" is put in place only with a result); the Stark
// program writes no log of a failed run, only the fit log "KALTOR.log" (or
// "KALTOR.LOG") of a run that fitted. "" when the run left none.
static std::string RunLog(BOOL stark) {
  static const char *const qor_logs[] = {"QOR.log.failed", "QOR.log"};
  static const char *const stark_logs[] = {"KALTOR.log", "KALTOR.LOG"};
  for (const char *name : stark ? stark_logs : qor_logs)
    if (PlatformFileExists(PlatformFromUtf8(name).c_str())) return name;
  return "";
}

static void DebugHeader(const QORSIMDEF &h) {
  if (Debug.Local != 126 || !Debug.fp) return;
  FilePrintf(Debug.fp, "RUN_STAT=[%d] QOR_NOPRM=[%ld]\n", h.RunExit_Code, (long)h.Qor_NoPrm);
  fprintf(Debug.fp, "VERSION=[%.16s] COMMENT=[%.500s]\n", h.Version_CStr, h.Comment_CStr);
  fprintf(Debug.fp, "INPUT_FLNM=[%.200s] BASE_FLNM=[%.200s]\n", h.Input_CFlnm, h.Base_CFlnm);
  fprintf(Debug.fp, "ASN_FLNM=[%.200s] NEXTINPUT_FLNM=[%.200s]\n", h.QorAsn_CFlnm, h.NextInput_CFlnm);
  FilePrintf(Debug.fp, "DEV_STAT[ABC]=[%hd %hd %hd]\n", (short)h.Dev_Stat[0][0], (short)h.Dev_Stat[0][1],
          (short)h.Dev_Stat[0][2]);
  FilePrintf(Debug.fp, "LSF_ECYCS=[%hd] LSF_REJLVL=[%lf]\n", h.Lsf_ECycs, h.Lsf_RejLvl);
  FilePrintf(Debug.fp, "ROT_TEMP[0]=[%lf] ROT_TEMP[1]=[%lf]\n", h.RTemp[0], h.RTemp[1]);
  fflush(Debug.fp);
}

BOOL QorFinish(QORDEF *rotor) {
  Remove(rotor->Stark_Stat == 1 ? "KALTOR.in" : "QOR.in");
  QORSIMDEF *h = new QORSIMDEF;
  BOOL ok = ReadResultHeader(h);
  if (ok) DebugHeader(*h);
  // The origin follows the constants of a state: a count beyond 22 does not
  // fit the 23 slots of the record.
  if (ok && (h->Qor_NoPrm < 0 || h->Qor_NoPrm > QOR_ORI)) ok = FALSE;
  if (ok && h->RunExit_Code != 0) ok = FALSE;
  // A fit state beyond the five fits is no result of a run.
  if (ok && (h->Fit_State < 0 || h->Fit_State > 4)) ok = FALSE;
  if (ok) {
    LONG np = h->Qor_NoPrm;
    for (int s = 0; s < 2; ++s)
      for (LONG i = 0; i < np; ++i) {
        rotor->RC_Prm_A[s][i] = h->RC_Prm_A[s][i];
        if (h->Fit_State == 2 && s == 1) {
          rotor->RC_StdDev[1][i] = 0.0;
          rotor->RC_StdDev_Del[1][i] = h->RC_StdDev[1][i];
        } else {
          rotor->RC_StdDev[s][i] = h->RC_StdDev[s][i];
          rotor->RC_StdDev_Del[s][i] = 0.0;
        }
      }
    rotor->RC_Prm_A[1][QOR_ORI] = h->RC_Prm_A[1][np];
    rotor->RC_StdDev[1][QOR_ORI] = h->RC_StdDev[1][np];
    rotor->Sim_Lines = h->Trs_NoLvls;
    rotor->Sim_AsnLns = h->AsnAcp_NoLvls;
    rotor->Sim_OmC = (double)h->OmC_StdDev;
    rotor->Fit_State = h->Fit_State;
    RotorSetText(rotor->Sim_TFlnm, "SIM_READ");
    delete h;
    return TRUE;
  }
  delete h;
  RotorSetText(rotor->Sim_TFlnm, "NO_SIM");
  const std::string log = RunLog(rotor->Stark_Stat == 1);
  if (log.empty())
    RotorMessage("Warning", "QOR FAILED\n\nTHE RUN LEFT NO LOG FILE (ITS INPUT WAS REFUSED, OR IT HAS NOT ENDED YET)");
  else if (RotorMessage("Question", "QOR FAILED\n\nOPEN LOG FILE?") == IDYES)
    ShellExecute(Win.Parent_Hwnd, L"open", L"wordpad", PlatformFromUtf8(log).c_str(), L"", SW_SHOWNOACTIVATE);
  return FALSE;
}

// Moves `from` over `to` in one rename when `from` exists; the back end has
// put `from` on the disk, the rename's folder entry follows it there.
static void MoveOver(const std::string &from, const std::string &to) {
  if (!Exists(from) || from == to) return;
  if (!PlatformRenameOver(PlatformFromUtf8(from).c_str(), PlatformFromUtf8(to).c_str()))
    RotorMessage("Warning", RotorFormat("FAILED TO RENAME [%s] TO [%s]", from.c_str(), to.c_str()));
}

BOOL QorRenameFiles(short set) {
  if (set < 0 || set > 8) return FALSE;
  std::string base = RotorUtf8(Sim.Dsp_TFlnm[set]);
  if (base.empty() || base.find('/') != std::string::npos || base.find('\\') != std::string::npos) {
    RotorMessage("Warning", RotorFormat("SIMULATION NAME [%s] IS NOT A BARE FILE NAME\n\nABORTING", base.c_str()));
    return FALSE;
  }
  MoveOver("QOR.log", base + ".log");
  MoveOver("QOR.asc", base + ".asc");
  if (Exists("QOR.VXS")) {
    MoveOver("QOR.VXS", base + ".VXS");
    MoveOver("QOR.e", base + ".erg");
    return TRUE;
  }
  if (Exists("QOR.f")) {
    for (const char *ext : {".q", ".f", ".m", ".d", ".p", ".i", ".e"}) MoveOver(std::string("QOR") + ext, base + ext);
    return TRUE;
  }
  RotorMessage("Warning", "FAILED TO FIND SIMULATION FILE [QOR.VXS]\n\nABORTING");
  return FALSE;
}

BOOL QorRunTrackBarCalculation(short set, BOOL lsf_stat) {
  if (set < 0 || set > 8) return FALSE;
  if (RotorExeResourceFile) {
    if (Qor.Exe_Path[0] == 0) RotorExeResourceFile(TRUE);
    RotorExeResourceFile(FALSE);
  }
  const std::wstring program = PlatformFindProgram(Qor.Exe_Path);
  if (Qor.Exe_Path[0] == 0 || program.empty()) {
    RotorMessage("Warning", RotorFormat("PROGRAM [%s] NOT FOUND\n\nCHECK PATH", RotorUtf8(Qor.Exe_Path).c_str()));
    return FALSE;
  }
  short cycles = Qor.Lsf_ECycs;
  if (!lsf_stat) Qor.Lsf_ECycs = 0;
  if (Sim.FI_AsnMod_Stat[set] == 1 && SimHooks.AsnFileWin95) {
    wcsncpy(Sim.Asn_TFlnm[set], Qor.Asn_TFlnm, 199);
    Sim.Asn_TFlnm[set][199] = 0;
    if (SimHooks.AsnFileWin95(1, set, L"QOR", Sim.Asn_TFlnm[set], Win.Parent_Hwnd)) {
      wcsncpy(Qor.Asn_TFlnm, Sim.Asn_TFlnm[set], 199);
      Qor.Asn_TFlnm[199] = 0;
    }
  }
  if (lsf_stat && (Sim.FI_AsnLns[set] > 0 || (Qor.Asn_Lns > 0 && Qor.Lsf_ECycs > 0))) {
    int a = RotorAsk3("RUN LEAST SQUARES [YES] | PREDICT ONLY [NO] | ABORT [CANCEL] ?");
    if (a == IDCANCEL) {
      Qor.Lsf_ECycs = cycles;
      return TRUE;
    }
    if (a == IDNO) Qor.Lsf_ECycs = 0;
    else if (Qor.Lsf_ECycs == 0) Qor.Lsf_ECycs = 1;
  }
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 23; ++i) Qor.RC_Prm_A[s][i] = Sim.FI_Prm[set][s][i];
  BOOL stark = Qor.Stark_Stat == 1;
  const TCHAR *run_file = stark ? L"KALTOR.in" : L"QOR.in";
  if (!QorWriteInputPrm(&Qor, run_file)) {
    Qor.Lsf_ECycs = cycles;
    return FALSE;
  }
  QorDeleteResultFiles(stark);
  std::vector<std::wstring> argv = {program, run_file};
  HANDLE proc = PlatformStartProgram(argv, L"");
  Qor.Lsf_ECycs = cycles;
  if (!proc) {
    RotorMessage("Warning", RotorFormat("FAILED TO START PROGRAM [%s]\n\nABORTING", RotorUtf8(Qor.Exe_Path).c_str()));
    return FALSE;
  }
  CloseHandle(proc);
  std::string q = RotorFormat("WAIT FOR CALC TO FINISH\n\nUPDATE [%s] SIM [%s]?", RotorUtf8(Sim.Chn_Lbl_TList[set]).c_str(),
                              RotorUtf8(Sim.Dsp_TFlnm[set]).c_str());
  if (RotorMessage("Question", q) != IDYES) {
    if (stark) KaltorReadOutputPrm();
    QorFinish(&Qor);
    return TRUE;
  }
  if (stark && !KaltorReadOutputPrm()) return FALSE;
  if (!QorFinish(&Qor) || !QorRenameFiles(set) || !SimFIReadVXS(set, &Sim, TRUE, FALSE)) return FALSE;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 23; ++i) Sim.FI_Prm[set][s][i] = Qor.RC_Prm_A[s][i];
  return TRUE;
}
