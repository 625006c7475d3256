// The frame transforms as vexa's dialogs call them: on the chi flag and the
// axis-tilt angles of the rotor record.
#include "vexa/records/qor.h"
#include "vexa/rotor/frames.h"

BOOL HamIAF2PAF(BOOL calcangle_stat, double *P2I_DC, double *RC_PAF) {
  return HamIAF2PAFEx(calcangle_stat, P2I_DC, RC_PAF, &Qor.ChiMod_Stat);
}

BOOL HamPAF2IAF(BOOL calcangle_stat, BOOL chimod_stat, BOOL soln_no, double *P2I_DC, double *RC_IAF) {
  (void)soln_no;  // one solution whatever the caller asks
  return HamPAF2IAFEx(calcangle_stat, chimod_stat, P2I_DC, RC_IAF, &Qor.ChiMod_Stat);
}

BOOL TransMomentOrient(short tm_method, short tm_frame, double *tm_ori, double par_mat[3][3], double *tm_prj) {
  (void)tm_method;
  (void)tm_ori;
  if (tm_frame < 0 || tm_frame > 1) return TRUE;
  if (Qor.AR_Phi_DC[tm_frame] == 0.0 && Qor.AR_The_DC[tm_frame] == 0.0 && Qor.AR_Chi_DC[tm_frame] == 0.0) return TRUE;
  double in[3] = {tm_prj[1], tm_prj[2], tm_prj[0]};  // (x, y, z) = (b, c, a)
  double out[3];
  for (int i = 0; i < 3; ++i) out[i] = par_mat[i][0] * in[0] + par_mat[i][1] * in[1] + par_mat[i][2] * in[2];
  tm_prj[1] = out[0];
  tm_prj[2] = out[1];
  tm_prj[0] = out[2];
  return TRUE;
}
