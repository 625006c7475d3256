// The template simulation-file header QorSim with its start values.
#include "vexa/records/qorsim.h"

namespace {

// Copies at most n-1 characters of src and zero-fills the rest of dst, so the text is always
// NUL-terminated and no stale bytes follow it; for example "Qor" into 200 bytes leaves bytes 3 to
// 199 zero.
constexpr void CopyCStr(char *dst, size_t n, const char *src) {
  size_t i = 0;
  for (; src[i] && i + 1 < n; i++) dst[i] = src[i];
  for (; i < n; i++) dst[i] = 0;
}

// Starts from a value-initialised header, so every member not set below is zero, including the tmp
// reserve and the name slots 23 to 49.
constexpr QORSIMDEF QorSimDefaults() {
  QORSIMDEF h{};
  CopyCStr(h.Version_CStr, sizeof h.Version_CStr, "VXS v6.0");
  CopyCStr(h.Comment_CStr, sizeof h.Comment_CStr, "NO COMMENT\n");
  CopyCStr(h.Input_CFlnm, sizeof h.Input_CFlnm, "Qor.in");
  CopyCStr(h.Base_CFlnm, sizeof h.Base_CFlnm, "Qor");
  CopyCStr(h.QorAsn_CFlnm, sizeof h.QorAsn_CFlnm, "Qor.asn");
  CopyCStr(h.NextInput_CFlnm, sizeof h.NextInput_CFlnm, "NextInput.in");
  h.AReduction_Stat = 1;
  h.J_Max = 30;
  h.DK_Order = 2;
  h.Itn_Cut = 0.01;
  for (int i = 0; i < 4; i++) h.NSpin_Wt[i] = 1;
  h.RTemp[0] = 1.0;
  h.T2Erg_Factor = 20836.7381265;
  h.Lsf_ACycs = 1;
  h.Lsf_RejLvl = 500.0;
  h.Prt_EigErg[1] = -1;
  h.Prt_EigVec[1] = -1;
  h.MC_ItnFactor = 1.0;
  h.MC_ErgFactor = 1.0;
  h.MC_Fsr = 599.504;
  const char *names[23] = {"A    ", "B    ", "C    ", "PX   ", "PY   ", "PZ   ", "PXPY ", "PXPZ ",
                           "PYPZ ", "DK   ", "DJK  ", "DJ   ", "dK   ", "dJ   ", "PZ3  ", "PX3  ",
                           "PY3  ", "PZ2PX", "PZ2PY", "PX2PZ", "PY2PZ", "PZ5  ", "ORI  "};
  for (int i = 0; i < 23; i++) CopyCStr(h.RC_CStr[i], sizeof h.RC_CStr[i], names[i]);
  CopyCStr(h.SimType_CStr, sizeof h.SimType_CStr, "QOR v5.1");
  h.Fit_State = 1;
  CopyCStr(h.QuadAsn_CFlnm, sizeof h.QuadAsn_CFlnm, "Quad.asn");
  return h;
}

}  // namespace

// constinit forces compile-time initialisation, so code in other units that reads QorSim during
// its own static set-up already sees these values.
constinit QORSIMDEF QorSim = QorSimDefaults();
