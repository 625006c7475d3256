// Access to the quadrupole and fit record members used by the set functions.
// The quadrupole dialogs refresh through the dialog-refresh hook.
#include "vexa/simfiles/sim_links.h"

#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_text.h"

LONG SimQuadAsnLns(short sim_set) { return Quad.Asn_Lns[sim_set]; }
double *SimQuadAsnTList(short sim_set) { return Quad.Asn_TList[sim_set]; }
BOOL SimQuadAsnMod(short sim_set) { return Quad.AsnMod_Stat[sim_set]; }
void SimQuadSetAsnMod(short sim_set, BOOL stat) { Quad.AsnMod_Stat[sim_set] = stat; }
TCHAR *SimQuadAsnTFlnm(short sim_set) { return Quad.Asn_TFlnm[sim_set]; }

// An empty name in the header (none stored, or refused by the reader) keeps
// the set's current assignment file name.
void SimQuadFromHeader(short sim_set, const QORSIMDEF *hdr) {
  TCHAR name[200];
  SimUtf8ToWide(hdr->QuadAsn_CFlnm, name, 200);
  if (name[0]) SimCopyText(Quad.Asn_TFlnm[sim_set], 200, name);
  Quad.NSpin_1st[sim_set] = hdr->NSpin_1st;
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 3; k++) Quad.eQq_1st[sim_set][st][k] = hdr->eQq_1st[st][k];
}

void SimQuadToHeader(short sim_set, QORSIMDEF *hdr) {
  SimWideToField(Quad.Asn_TFlnm[sim_set], hdr->QuadAsn_CFlnm, sizeof hdr->QuadAsn_CFlnm);
  hdr->NSpin_1st = Quad.NSpin_1st[sim_set];
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 3; k++) hdr->eQq_1st[st][k] = Quad.eQq_1st[sim_set][st][k];
}
void SimQuadTBCtr(short sim_set) {
  Quad.TBCtr_Stat[sim_set] = 1;
  if (Sim.QC1st_TrackBar_Hwnd[sim_set] && SimHooks.RefreshDialog) SimHooks.RefreshDialog(Sim.QC1st_TrackBar_Hwnd[sim_set]);
}
void SimQuadRefresh(void) {
  if (Quad.Hwnd && SimHooks.RefreshDialog) SimHooks.RefreshDialog(Quad.Hwnd);
}

BOOL SimLsfVoigtDialogStat(short sim_set) { return Lsf.VoigtDialog_Stat[sim_set]; }
void SimLsfSetVoigtDialogStat(short sim_set, BOOL stat) { Lsf.VoigtDialog_Stat[sim_set] = stat; }
void SimLsfSetLinesSave(short sim_set, LONG lines) { Lsf.FI_Lines_Save[sim_set] = lines; }
BOOL SimLsfItnUnity(short sim_set) { return Lsf.ItnUnity_Stat[sim_set]; }
void SimLsfClearItnUnity(short sim_set) { Lsf.ItnUnity_Stat[sim_set] = FALSE; }
