// Writing a set as a simulation file in the current layout, through a
// temporary file that replaces the target only when it was written whole; and
// the save step for every modified set and assignment file.
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/records/qorsim.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_links.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simfiles/vxs_header.h"

// The blocks go out as raw host arrays through fwrite, so the little-endian file layout holds only
// on a little-endian host; on any other host this refuses to build rather than write swapped
// bytes.
static_assert(std::endian::native == std::endian::little,
              "line blocks are read and written as little-endian arrays of the host");

// Fills the header of set s from the set (the template values stay for the rest).
static void SimFIFillHeader(short s, const SIMDEF *sp, QORSIMDEF *h) {
  // The header starts cleared and then takes the template values; the assignments below overwrite
  // the fields that belong to set s.
  memset(h, 0, sizeof *h);
  QorSimInit(h, &QorSim);
  SimWideToField(sp->SimType_TStr[s], h->SimType_CStr, sizeof h->SimType_CStr);
  SimWideToField(sp->Asn_TFlnm[s], h->QorAsn_CFlnm, sizeof h->QorAsn_CFlnm);
  h->OneState_Stat = sp->OneState_Stat[s];
  h->Dvs_Stat = sp->Dvs_Stat[s];
  h->FM_Stat = sp->FI_FM_Stat[s];
  h->Fit_State = sp->Fit_State[s];
  h->TDM_Global_Stat = sp->TDM_Global_Stat[s];
  h->Amp_Stat = sp->FI_Amp_Stat[s];
  h->Imag_Stat = sp->FI_Imag_Stat[s];
  h->RTemp_Global_Stat = sp->RTemp_Global_Stat[s];
  h->LS_IdvWidth_Stat = sp->FI_LS_IdvWidth_Stat[s];
  h->LS_NLLsf_Stat = sp->FI_LS_NLLsf_Stat[s];
  h->LS_Nrm_Stat = sp->LS_Nrm_Stat[s];
  h->DM_Global_Stat = sp->DM_Global_Stat[s];
  h->DM_Field = sp->DM_Field[s];
  memcpy(h->DM_db, sp->DM_db[s], sizeof h->DM_db);
  h->HT_Global_Stat = sp->HT_Global_Stat[s];
  h->Slope = sp->Dsp_Slope[s];
  h->Intercept = sp->Dsp_Intercept[s];
  h->AsnAcp_NoLvls = sp->FI_AsnLns[s];
  h->OmC_StdDev = sp->FI_OmC[s];
  h->T2Erg_Factor = sp->FI_T2Erg_Factor[s];
  h->RTemp[0] = sp->FI_RTemp[s][0];
  h->RTemp[1] = sp->FI_RTemp[s][1];
  // The third element of FI_RTemp is the weight; the first two are the temperatures.
  h->RTemp_Wt = sp->FI_RTemp[s][2];
  h->TDM_Method = 1;
  for (int k = 0; k < 3; k++) h->TDM_Ang[k] = sp->FI_TDM_Pc[s][k];
  h->Trs_NoLvls = sp->FI_Lines[s];
  h->Erg_Sz = sp->FI_Erg_Sz[s];
  // The same Dvs_No sizes the FI_Dev block in SimFIWriteBlocks (Dvs_No doubles per line), so the
  // header and the block agree.
  h->Dvs_No = SimFIDvsNo(s, sp);
  h->RC_CovSz = sp->FI_CovSz[s];
  h->Quad_Global_Stat = sp->Quad_Global_Stat[s];
  h->Layout_No = VXS_LAYOUT_CURRENT;
  SimQuadToHeader(s, h);
  // Qor_NoPrm stays 0 unless the type starts with QOR or KALTO and at least one of the 2 x
  // SIM_RC_NO entries has a status, a parameter or a deviation that is not zero; then it is 22.
  // For other types these arrays keep their initial values.
  h->Qor_NoPrm = 0;
  if (wcsncmp(sp->SimType_TStr[s], L"QOR", 3) == 0 || wcsncmp(sp->SimType_TStr[s], L"KALTO", 5) == 0) {
    for (int st = 0; st < 2; st++)
      for (int k = 0; k < SIM_RC_NO; k++) {
        h->Dev_Stat[st][k] = sp->FI_DevStat[s][st][k];
        h->RC_Prm_A[st][k] = sp->FI_Prm[s][st][k];
        h->RC_StdDev[st][k] = sp->FI_SD[s][st][k];
        if (h->Dev_Stat[st][k] || h->RC_Prm_A[st][k] != 0.0 || h->RC_StdDev[st][k] != 0.0) h->Qor_NoPrm = 22;
      }
  }
}

// Writes count elements of size es when the array exists; a missing array of
// a block that the header announces is written as zeros so that the file stays
// readable.
static BOOL PutBlock(FILE *fp, const void *src, size_t es, long long count) {
  // A count of zero or less writes nothing and counts as success, so a set with no lines still
  // gives a readable file.
  if (count <= 0) return TRUE;
  // Success only when every element was written.
  if (src) return std::fwrite(src, es, (size_t)count, fp) == (size_t)count;
  static const unsigned char zeros[4096] = {};
  long long bytes = count * (long long)es;
  while (bytes > 0) {
    // Example: 3000 floats (12000 bytes) go out as 4096, 4096 and 3808 bytes.
    size_t chunk = (size_t)std::min<long long>(bytes, sizeof zeros);
    if (std::fwrite(zeros, 1, chunk, fp) != chunk) return FALSE;
    bytes -= (long long)chunk;
  }
  return TRUE;
}

// The header comes first, then the blocks in a fixed order. Each optional block is present only
// when the flag the header carries is set, so the header alone tells which blocks follow and how
// long they are.
static BOOL SimFIWriteBlocks(FILE *fp, short s, const SIMDEF *sp, const QORSIMDEF *h) {
  unsigned char hdr[VXS_HDR_SIZE];
  VxsHeaderEncode(h, FALSE, hdr);
  long long n = h->Trs_NoLvls;
  // A short header write leaves ok FALSE, and the && chains below then skip every later write.
  BOOL ok = std::fwrite(hdr, 1, VXS_HDR_SIZE, fp) == VXS_HDR_SIZE;
  ok = ok && PutBlock(fp, sp->FI_Sim_Erg[s], 8, n) && PutBlock(fp, sp->FI_Exp_Erg[s], 8, n) &&
       PutBlock(fp, sp->FI_Exp_Unc[s], 4, n) && PutBlock(fp, sp->FI_Sim_Itn[s], 4, n);
  if (h->Amp_Stat) {
    // Three floats per line; the imaginary amplitudes are written only when the real ones are.
    ok = ok && PutBlock(fp, sp->FI_ABC_RealAmp[s], 4, 3 * n);
    if (h->Imag_Stat) ok = ok && PutBlock(fp, sp->FI_ABC_ImagAmp[s], 4, 3 * n);
  }
  // Six 2-byte labels per line: 10 lines give 120 bytes.
  ok = ok && PutBlock(fp, sp->FI_BT_Lbl[s], 1, n) && PutBlock(fp, sp->FI_Jkk_Lbl[s], 2, 6 * n);
  if (h->FM_Stat) ok = ok && PutBlock(fp, sp->FI_FM_Lbl[s], 4, 2 * n);
  // The cast to long long comes before the product, so Dvs_No * n is not formed in int.
  if (h->Dvs_Stat) ok = ok && PutBlock(fp, sp->FI_Dev[s], 8, (long long)h->Dvs_No * n);
  if (h->RTemp_Global_Stat) {
    // The energy vector holds Erg_Sz doubles, independent of the line count; the index block has
    // one entry per line. The second state is present only with OneState_Stat.
    ok = ok && PutBlock(fp, sp->FI_HamErg_Vector[s][0], 8, h->Erg_Sz) && PutBlock(fp, sp->FI_Erg_Idx[s][0], 4, n);
    if (h->OneState_Stat)
      ok = ok && PutBlock(fp, sp->FI_HamErg_Vector[s][1], 8, h->Erg_Sz) && PutBlock(fp, sp->FI_Erg_Idx[s][1], 4, n);
  }
  if (h->RC_CovSz != 0) ok = ok && PutBlock(fp, sp->FI_CovMat[s], 8, h->RC_CovSz);
  if (h->LS_IdvWidth_Stat) ok = ok && PutBlock(fp, sp->FI_Gau_FWHM[s], 4, n) && PutBlock(fp, sp->FI_Lor_FWHM[s], 4, n);
  if (h->LS_NLLsf_Stat)
    ok = ok && PutBlock(fp, sp->FI_LS_VarStat[s], 4, 5 * n) && PutBlock(fp, sp->FI_LS_StdDev[s], 4, 5 * n);
  if (h->HT_Global_Stat) {
    ok = ok && PutBlock(fp, sp->HT_Air_Gamma[s], 4, n) && PutBlock(fp, sp->HT_Self_Gamma[s], 4, n) &&
         PutBlock(fp, sp->HT_Air_Delta[s], 4, n) && PutBlock(fp, sp->HT_Temp_Gamma[s], 4, n) &&
         PutBlock(fp, sp->HT_Mol_Lbl[s], 2, n);
    // The exact 296 K strengths: those the set keeps, or its floats.
    std::vector<double> itn((size_t)n);
    // Without FI_Sim_Itn the loop does not run and the block holds the zeros of the new vector.
    for (long long i = 0; i < n && sp->FI_Sim_Itn[s]; i++) itn[(size_t)i] = HtLineStrength(sp, s, (LONG)i);
    ok = ok && PutBlock(fp, itn.data(), 8, n);
  }
  return ok;
}

// Writes the file through a temporary file beside the target (in the working
// folder: the target is a bare name); TRUE when the target now holds the whole
// new file. The new file keeps the permissions of the file it replaces.
static BOOL SimFIWriteFile(const std::wstring &target, short s, const SIMDEF *sp, const QORSIMDEF *h) {
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, target.c_str(), L"vxs", L"wb")) return FALSE;
  // On any short write the temporary file is abandoned and the target is not replaced.
  if (!SimFIWriteBlocks(out.fp, s, sp, h)) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  return PlatformReplaceCommit(&out, 0644);
}

BOOL SimFIWriteVXS(short s, SIMDEF *sp) {
  if (Debug.Func_Stat) DebugPrint(2, L"SimFIWriteVXS()", 0);
  QORSIMDEF h;
  // The units hook runs with TRUE before the header and blocks are formed and with FALSE after the
  // write, whatever the outcome; it is optional, hence the null check.
  if (sp->HT_Global_Stat[s] && SimHooks.SimHTUnitsChange) SimHooks.SimHTUnitsChange(s, TRUE);
  SimFIFillHeader(s, sp, &h);
  // Fix sets are undone for the write, so the file holds unshifted frequencies.
  BOOL fixes = sp->FI_CD_Fix_Stat[s] && sp->FI_CD_FixSel_Stat[s];
  for (LONG k = 0; fixes && k < sp->FI_CD_Fix_Tot[s]; k++) {
    if (!sp->FI_CD_FixSel_Stat[s][k]) continue;
    // The selection of entry k is cleared only for the restore call and set again right after, so
    // the selection array is the same after this loop as before it.
    sp->FI_CD_FixSel_Stat[s][k] = 0;
    CombDiffFixRestore(s, k);
    sp->FI_CD_FixSel_Stat[s][k] = 1;
  }
  // Example: display name abc gives abc.VXS in the working folder.
  std::wstring target = std::wstring(sp->Dsp_TFlnm[s]) + L".VXS";
  if (Debug.Local == 115)
    DebugArea(115, L"SimFIWriteVXS() FILE [%ls] LINES [%ld]\n", target.c_str(), (long)sp->FI_Lines[s]);
  // The file is written only when SimBareName accepts the display name; otherwise ok is FALSE and
  // the warning below is shown.
  BOOL ok = SimBareName(sp->Dsp_TFlnm[s]) && SimFIWriteFile(target, s, sp, &h);
  if (ok) {
    // The modification flags are cleared only after a complete write, so a failed set is listed
    // again by SimFIUpdateVXS.
    sp->FI_AsnMod_Stat[s] = 0;
    sp->FI_VXSMod_Stat[s] = 0;
    ShellStatus(2, L"[%ls] SIM [%ls.VXS] FILE WRITTEN", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
    ShellStatus(3, L"[%ls] SIM VER=[%ls] SIM TYPE=[%ls] FLAGS(W)=[DM %ld HT %ld QC %ld LN %ld]", SimLbl(s),
              sp->Version_TStr[s], sp->SimType_TStr[s], (long)sp->DM_Global_Stat[s], (long)sp->HT_Global_Stat[s],
              (long)sp->Quad_Global_Stat[s], (long)sp->LS_Nrm_Stat[s]);
  } else {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO WRITE VXS FILE\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
  }
  if (sp->HT_Global_Stat[s] && SimHooks.SimHTUnitsChange) SimHooks.SimHTUnitsChange(s, FALSE);
  // The same restore call, now with each selection still set, after the units hook has run with
  // FALSE.
  for (LONG k = 0; fixes && k < sp->FI_CD_Fix_Tot[s]; k++)
    if (sp->FI_CD_FixSel_Stat[s][k]) CombDiffFixRestore(s, k);
  if (Debug.Func_Stat) DebugPrint(2, L"SimFIWriteVXS()", 1);
  return ok;
}

// Asks whether to go on after a save that did not happen; FALSE: back to the program.
static BOOL SimFIGoOnWithout(short s, const TCHAR *what) {
  // Only a YES answer continues; any other answer returns FALSE.
  return ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\n%ls\n\nCONTINUE WITHOUT IT [YES] | RETURN TO PROGRAM [NO]?",
                    SimLbl(s), SimName(s), what) == IDYES;
}

BOOL SimFIUpdateVXS(void) {
  std::wstring asn_list, sim_list;
  for (short s = 0; s < SIM_SETS; s++) {
    // A set with no lines gets all of its modification flags cleared, so it is neither listed nor
    // saved.
    if (Sim.FI_Lines[s] == 0) {
      Sim.FI_VXSMod_Stat[s] = 0;
      Sim.FI_AsnMod_Stat[s] = 0;
      SimQuadSetAsnMod(s, FALSE);
    }
    std::wstring line = std::wstring(L"   [") + SimLbl(s) + L"] SIM [" + SimName(s) + L"]\n";
    // The ASN list takes the set when either its own or its quad assignment file is modified.
    if (Sim.FI_AsnMod_Stat[s] || SimQuadAsnMod(s)) asn_list += line;
    if (Sim.FI_VXSMod_Stat[s]) sim_list += line;
  }
  // Nothing modified: TRUE without asking.
  if (asn_list.empty() && sim_list.empty()) return TRUE;
  std::wstring text;
  if (!asn_list.empty()) text += L"ASN FILES MODIFIED\n" + asn_list + L"\n\n";
  if (!sim_list.empty()) text += L"SIMS MODIFIED\n" + sim_list + L"\n\n";
  text += L"UPDATE ALL [YES] | UPDATE NONE [NO] | RETURN TO PROGRAM [CANCEL]?";
  int answer = MessageBox(Win.Parent_Hwnd, text.c_str(), L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
  // CANCEL returns FALSE so that the caller goes back to the program; NO returns TRUE with nothing
  // saved and the flags left set.
  if (answer == IDCANCEL) return FALSE;
  if (answer != IDYES) return TRUE;
  // For each set the ASN file, then the quad ASN file, then the VXS file. A NO to any question
  // after a failed save returns FALSE at once, so the later sets are not saved.
  for (short s = 0; s < SIM_SETS; s++) {
    if (Sim.FI_AsnMod_Stat[s]) {
      // A missing hook counts as a failed save.
      BOOL ok = SimHooks.AsnFileWin95 && SimHooks.AsnFileWin95(1, s, L"QOR", Sim.Asn_TFlnm[s], Win.Parent_Hwnd);
      if (!ok && !SimFIGoOnWithout(s, L"ASN FILE NOT SAVED")) return FALSE;
    }
    if (SimQuadAsnMod(s)) {
      TCHAR *name = SimQuadAsnTFlnm(s);
      // A missing hook or a missing file name counts as a failed save.
      BOOL ok = SimHooks.AsnFileWin95 && name && SimHooks.AsnFileWin95(1, s, L"QUAD", name, Win.Parent_Hwnd);
      if (!ok && !SimFIGoOnWithout(s, L"QUAD ASN FILE NOT SAVED")) return FALSE;
    }
    // SimFIWriteVXS has already shown its own warning on failure; this second warning names the
    // update, and the question follows.
    if (Sim.FI_VXSMod_Stat[s] && !SimFIWriteVXS(s, &Sim)) {
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO UPDATE VXS SIM", SimLbl(s), SimName(s));
      if (!SimFIGoOnWithout(s, L"VXS SIM NOT SAVED")) return FALSE;
    }
  }
  return TRUE;
}
