// The Stark input file: writer and reader on the rotor record (see
// kaltor_file.h). The file is a stream of values behind "#" comment lines,
// in a fixed order of 34 value lines.
#include "vexa/rotor/kaltor_file.h"

#include "vexa/rotor/rotor_file_impl.h"

// Dipole slots a, b, c.
static const int DipSlot[3] = {QOR_PXPZ, QOR_PXPY, QOR_PYPZ};

// Lines 2 to 8 of a state (and line 17 for the excited state) from the 23
// constants Rc; Rc_G the ground state's, for the differences of A, B, C.
static std::string KaltorHamText(QORDEF *q, const double *Rc, const double *Rc_G, short st) {
  std::string o, stn = RotorUtf8(q->St_TStr[st]);
  const char *s = stn.c_str();
  double a = Rc[QOR_A], b = Rc[QOR_B], c = Rc[QOR_C];
  // For the excited state with USDelta_Stat 1, A, B and C are written as differences from the
  // ground state. For example, ground A 3000.0 and excited A 2990.0 write -10.0. The reader adds
  // the ground values back once the whole file is read.
  if (st == 1 && q->USDelta_Stat == 1) {
    a -= Rc_G[QOR_A];
    b -= Rc_G[QOR_B];
    c -= Rc_G[QOR_C];
  }
  // Each fit flag is cast to long so that it matches the %ld conversions of the format strings
  // below.
  auto f = [&](int k) { return (long)q->Lsf_Stat[st][k]; };
  o += RotorFormat("# %s STATE RIGID ROTOR CONSTANTS (A/B/C)\n", s);
  o += RotorFormat("  %-19.10le %-19.10le %.10le\n", a, b, c);
  o += "# FIT ON|OFF 1|0\n";
  o += RotorFormat("  %-18ld%-18ld%ld\n", f(QOR_A), f(QOR_B), f(QOR_C));
  o += RotorFormat("# %s STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n", s);
  o += RotorFormat("  %-18lf%-18lf%lf\n", q->AR_Phi_DC[st], q->AR_The_DC[st], q->AR_Chi_DC[st]);
  o += RotorFormat("# %s STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n", s);
  o += RotorFormat("  %-19.10le %-19.10le %.10le\n", Rc[QOR_PX], Rc[QOR_PY], Rc[QOR_PZ]);
  o += "# FIT ON|OFF 1|0\n";
  o += RotorFormat("  %-18ld%-18ld%ld\n", f(QOR_PX), f(QOR_PY), f(QOR_PZ));
  o += RotorFormat("# %s STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n", s);
  o += RotorFormat("  %-19.10le %-19.10le %-19.10le %-19.10le %.10le\n", Rc[QOR_DK], Rc[QOR_DJK], Rc[QOR_DJ], Rc[QOR_dK],
                   Rc[QOR_dJ]);
  o += "# FIT ON|OFF 1|0\n";
  o += RotorFormat("  %-18ld%-18ld%-18ld%-18ld%ld\n", f(QOR_DK), f(QOR_DJK), f(QOR_DJ), f(QOR_dK), f(QOR_dJ));
  // Only the excited state carries the origin line. In one-state mode it is written as origin 0
  // with fit 0. On reading, an origin of exactly 0.0 switches one-state mode back on and sets
  // Fit_State 0.
  if (st == 1) {
    o += "# ORIGIN AND FIT ON|OFF 1|0\n";
    if (q->OneState_Stat) o += RotorFormat("  %.15le %ld\n", 0.0, 0L);
    else o += RotorFormat("  %.15le %ld\n", Rc[QOR_ORI], f(QOR_ORI));
  }
  return o;
}

// The dipole components are taken from the cross-term slots PXPZ, PXPY and PYPZ, which carry a, b
// and c in Stark mode.
static std::string KaltorDipoleText(QORDEF *q, const double *Rc, short st) {
  std::string stn = RotorUtf8(q->St_TStr[st]);
  return RotorFormat("# %s STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n", stn.c_str()) +
         RotorFormat("  %-18lf%-18lf%lf\n", Rc[DipSlot[0]], Rc[DipSlot[1]], Rc[DipSlot[2]]);
}

BOOL KaltorWriteInputPrm(QORDEF *q, const TCHAR *out_flnm) {
  std::string flnm = RotorUtf8(out_flnm);
  // The name must match exactly, case included, so "kaltor.in" is written as an ordinary save:
  // RC_Prm, Base_TFlnm, and no run checks.
  bool run = flnm == "KALTOR.in";
  if (run && !QorRunChecks(q, true)) return FALSE;
  std::string base = run ? std::string("KALTOR") : RotorUtf8(q->Base_TFlnm);
  std::string asn = RotorUtf8(q->Asn_TFlnm);
  // Each name must read back as one value, because the reader takes exactly one value from each of
  // these two lines. A name holding a blank would shift every later value.
  for (const std::string *t : {&base, &asn})
    if (!QorIsOneValue(*t)) {
      RotorMessage("Warning", RotorFormat("FILE NAME [%s] CANNOT BE WRITTEN AS ONE VALUE\n\nIT MUST NOT BE EMPTY, HOLD BLANKS "
                                          "OR START WITH #\n\nFILE [%s] NOT WRITTEN",
                                          t->c_str(), flnm.c_str()));
      return FALSE;
    }
  // Rc points to two rows of 23 constants, ground then excited. A run writes RC_Prm_A and any
  // other name writes RC_Prm.
  const double(*Rc)[23] = run ? q->RC_Prm_A : q->RC_Prm;
  std::string o;
  // M max is set to J max in the record itself before writing, so a written file always holds
  // equal values. The reader accepts M max from 0 to J max.
  q->DM_M_Max = q->J_Max;
  o += "# J MAX AND M MAX\n";
  o += RotorFormat("  %-18ld%ld\n", (long)q->J_Max, (long)q->DM_M_Max);
  o += KaltorHamText(q, Rc[0], Rc[0], 0);
  o += "# UPPER STATE RR CONSTANTS AS ABS OR DELTA 0|1\n";
  o += RotorFormat("  %ld\n", (long)q->USDelta_Stat);
  o += KaltorHamText(q, Rc[1], Rc[0], 1);
  o += "# TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1\n";
  // The flag is inverted against TDM_Method: projections (method 1) write 0 and anything else
  // writes 1. The reader maps flag 1 to method 0. Projections are stored as percentages and
  // written divided by 100, so 50 is written as 0.500000.
  o += RotorFormat("  %hd\n", (short)(q->TDM_Method == 1 ? 0 : 1));
  o += "# TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)\n";
  if (q->TDM_Method == 1)
    o += RotorFormat("  %-18lf%-18lf%lf\n", q->TDM_Pc[0] / 100.0, q->TDM_Pc[1] / 100.0, q->TDM_Pc[2] / 100.0);
  else
    o += RotorFormat("  %-18lf%-18lf%lf\n", q->TDM_Ang[0], q->TDM_Ang[1], q->TDM_Ang[2]);
  o += KaltorDipoleText(q, Rc[0], 0);
  o += KaltorDipoleText(q, Rc[1], 1);
  o += "# FIELD STRENGTH (VOLTS/CM) AND DIRECTION (AS delta M)\n";
  o += RotorFormat("  %-18lf%ld\n", q->DM_Field, (long)q->DM_Dir);
  for (short st = 0; st < 2; ++st) {
    // This loop also changes the record: DM_Stat is overwritten with the fit flags of the dipole
    // slots before they are written.
    for (int i = 0; i < 3; ++i) q->DM_Stat[st][i] = q->Lsf_Stat[st][DipSlot[i]];
    o += RotorFormat("# FIT %s DIPOLE MOMENT COMPONENTS A/B/C\n", RotorUtf8(q->St_TStr[st]).c_str());
    o += RotorFormat("  %-18ld%-18ld%ld\n", (long)q->DM_Stat[st][0], (long)q->DM_Stat[st][1], (long)q->DM_Stat[st][2]);
  }
  o += "# FIT FIELD STRENGTH AND PREPARE MULTIFIT (0|1 = NO|YES)\n";
  o += RotorFormat("  %-18ld%ld\n", (long)q->DM_Field_Stat, (long)q->DM_MultiFit_Stat);
  o += "# BASIS SET SIZE TO USE (+/- J TO INCLUDE)\n";
  o += RotorFormat("  %ld\n", (long)q->DM_J_Span);
  o += "# ROTATIONAL TEMPERATURE (K)\n";
  o += RotorFormat("  %lf\n", q->RTemp[0]);
  o += "# NUCLEAR SPIN WEIGHTS (EE/EO/OE/OO)\n";
  o += "# NOTE: NUCLEAR SPIN WEIGHTS CURRENTLY NOT IMPLIMENTED, THESE DO NOTHING\n";
  o += RotorFormat("  %-18ld%-18ld%-18ld%ld\n", (long)q->NSpin_Wt[0], (long)q->NSpin_Wt[1], (long)q->NSpin_Wt[2],
                   (long)q->NSpin_Wt[3]);
  o += "# DELTA K SEARCH PARAMETER\n";
  o += RotorFormat("  %ld\n", (long)q->DK_Order);
  o += "# CUTOFF INTENSITY\n";
  // The intensity cutoff spans decades: seven digits of the exponent form.
  o += RotorFormat("  %.6e\n", q->Itn_Cut);
  o += "# LSF CUTOFF AND LPU\n";
  o += RotorFormat("  %-18lf%lf\n", q->Lsf_RejLvl, q->Lsf_LPU);
  o += "# OUTPUT FILE NAME (WITHOUT EXTENSIONS)\n";
  o += "  " + base + "\n";
  o += "# ASSIGNMENT FILE NAME\n";
  o += "  " + asn + "\n";
  o += "# FITTING TYPE - 0=PREDICT, 1=SVD, 2=GJ, 3=DELTA\n";
  o += RotorFormat("  %hd\n", q->Lsf_ECycs);
  BOOL created;
  // The created flag tells a file that could not be opened apart from one that opened but failed
  // while being written. Each case gets its own Warning.
  if (!QorWriteWhole(flnm.c_str(), o, &created, run)) {
    if (!created)
      RotorMessage("Warning", RotorFormat("FAILED TO OPEN ASCII OUTPUT FILE [%s] FOR WRITING\n\nABORTING", flnm.c_str()));
    else
      RotorMessage("Warning", RotorFormat("FAILED TO WRITE ASCII OUTPUT FILE [%s]\n\nABORTING", flnm.c_str()));
    return FALSE;
  }
  return TRUE;
}

// Values are taken in the writer's order, with a fixed count per row. The first row that does not
// give its values ends the read with false. Later rows are not looked at, and fields already set
// in t stay as they are.
static bool KaltorReadFile(QorScan &s, QORDEF *t) {
  if (!QorRow(s, 2, t->J_Max, t->DM_M_Max)) return false;
  static const int abc[3] = {QOR_A, QOR_B, QOR_C};
  static const int pxyz[3] = {QOR_PX, QOR_PY, QOR_PZ};
  static const int wd[5] = {QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ};
  for (short st = 0; st < 2; ++st) {
    // The delta flag comes only before the excited state's block, just as the writer places it.
    if (st == 1 && !QorRow(s, 1, t->USDelta_Stat)) return false;
    if (!QorRowSlots(s, t->RC_Prm[st], abc, 3) || !QorRowSlots(s, t->Lsf_Stat[st], abc, 3)) return false;
    if (!QorRow(s, 3, t->AR_Phi_DC[st], t->AR_The_DC[st], t->AR_Chi_DC[st])) return false;
    if (!QorRowSlots(s, t->RC_Prm[st], pxyz, 3) || !QorRowSlots(s, t->Lsf_Stat[st], pxyz, 3)) return false;
    // PX/PY/PZ and the Watson slots are marked in RC_Stat for both states. The A/B/C slots are not
    // touched.
    for (int k : pxyz) t->RC_Stat[st][k] = 1;
    if (!QorRowSlots(s, t->RC_Prm[st], wd, 5) || !QorRowSlots(s, t->Lsf_Stat[st], wd, 5)) return false;
    for (int k : wd) t->RC_Stat[st][k] = 1;
  }
  // The origin row follows both state blocks, because the writer ends the excited state's text
  // with it.
  if (!QorRow(s, 2, t->RC_Prm[1][QOR_ORI], t->Lsf_Stat[1][QOR_ORI])) return false;
  short flag;
  double tm[3];
  if (!QorRow(s, 1, flag) || !QorRow(s, 3, tm[0], tm[1], tm[2])) return false;
  t->TDM_Frame = 0;
  // A flag of 1 means magnitude and two angles. Any other value is read as projections and scaled
  // back to percent, so 0.5 becomes 50.
  if (flag == 1) {
    t->TDM_Method = 0;
    for (int i = 0; i < 3; ++i) t->TDM_Ang[i] = tm[i];
  } else {
    t->TDM_Method = 1;
    for (int i = 0; i < 3; ++i) t->TDM_Pc[i] = tm[i] * 100.0;
  }
  TransMomentConvert(t->TDM_Method, t->TDM_Ang, t->TDM_Pc);
  for (short st = 0; st < 2; ++st) {
    if (!QorRow(s, 3, t->DM_db[st][0], t->DM_db[st][1], t->DM_db[st][2])) return false;
    // The dipoles are kept both in DM_db and in the cross-term slots the writer reads them from.
    for (int i = 0; i < 3; ++i) t->RC_Prm[st][DipSlot[i]] = t->DM_db[st][i];
  }
  if (!QorRow(s, 2, t->DM_Field, t->DM_Dir)) return false;
  for (short st = 0; st < 2; ++st) {
    if (!QorRow(s, 3, t->DM_Stat[st][0], t->DM_Stat[st][1], t->DM_Stat[st][2])) return false;
    for (int i = 0; i < 3; ++i) t->Lsf_Stat[st][DipSlot[i]] = t->DM_Stat[st][i];
  }
  if (!QorRow(s, 2, t->DM_Field_Stat, t->DM_MultiFit_Stat)) return false;
  if (!QorRow(s, 1, t->DM_J_Span) || !QorRow(s, 1, t->RTemp[0])) return false;
  // The temperature weight, energy units and factor are not in the file. They are set to fixed
  // values here and by the block after NextInput_TFlnm.
  t->RTemp[1] = 0.0;
  t->RTemp_Wt = 0.0;
  RotorSetText(t->Erg_Units_TStr, "MHz");
  t->T2Erg_Factor = 20836.7381265;
  if (!QorRow(s, 4, t->NSpin_Wt[0], t->NSpin_Wt[1], t->NSpin_Wt[2], t->NSpin_Wt[3])) return false;
  if (!QorRow(s, 1, t->DK_Order) || !QorRow(s, 1, t->Itn_Cut)) return false;
  if (!QorRow(s, 2, t->Lsf_RejLvl, t->Lsf_LPU)) return false;
  if (!QorRow(s, 1, t->Base_TFlnm) || !QorRow(s, 1, t->Asn_TFlnm)) return false;
  RotorSetText(t->NextInput_TFlnm, "None.in");
  if (!QorRow(s, 1, t->Lsf_ECycs)) return false;
  t->Lsf_Nrm_Stat = 1;
  t->Asn_Ka_Max = t->Asn_Kc_Max = -1;
  t->AReduction_Stat = 1;
  t->Prt_EigErg[0] = t->Prt_EigErg[1] = t->Prt_EigVec[0] = t->Prt_EigVec[1] = -1;
  RotorSetText(t->Parity_TStr, "N");
  RotorSetText(t->ParKa_TStr, "E");
  RotorSetText(t->ParKc_TStr, "O");
  t->MC_Stat = 0;
  t->MC_ErgFactor = 1.0;
  t->MC_ItnFactor = 1.0;
  t->MC_Fsr = 599.504;
  t->Debug_Stat = t->Debug0_Stat = t->Debug1_Stat = t->Debug2_Stat = t->Debug3_Stat = t->Debug4_Stat = 0;
  // This runs after both states are read, so a delta excited A/B/C becomes absolute by adding the
  // ground values.
  if (t->USDelta_Stat == 1)
    for (int k : abc) t->RC_Prm[1][k] += t->RC_Prm[0][k];
  // Fitting type 3 selects Fit_State 2 and any other type selects 1. An origin of exactly 0.0
  // overrides this with Fit_State 0 and one-state mode.
  t->Fit_State = t->Lsf_ECycs == 3 ? 2 : 1;
  if (t->RC_Prm[1][QOR_ORI] == 0.0) {
    t->Fit_State = 0;
    t->OneState_Stat = 1;
  } else {
    t->OneState_Stat = 0;
  }
  return true;
}

BOOL KaltorReadInputPrm(QORDEF *q) {
  // Read whole at its open and parsed from memory (see whole_input.h).
  WholeInput whole;
  // The file is taken whole at open, and fp is its stream. A missing file returns FALSE without a
  // Warning, while any other cause is named.
  FILE *fp = whole.Open(q->Input_TFlnm) ? whole.Stream() : nullptr;
  if (!fp) {
    if (!whole.Missing())
      RotorMessage("Warning", RotorFormat("STARK INPUT FILE [%s] %s\n\nABORTING", RotorUtf8(q->Input_TFlnm).c_str(),
                                          RotorUtf8(whole.Why()).c_str()));
    return FALSE;
  }
  // The stream overload leaves fp open, so it is closed here whether or not the read succeeded.
  const BOOL ok = KaltorReadInputPrm(q, fp);
  fclose(fp);
  return ok;
}

BOOL KaltorReadInputPrm(QORDEF *q, FILE *fp) {
  // The stream is rewound so that a stream already read from is parsed from its first value.
  QorRewind(fp);
  // All values go into a copy. q is replaced only after the file and the range checks all pass, so
  // a failed read leaves the record unchanged.
  std::unique_ptr<QORDEF> t(new QORDEF(*q));
  RotorSetText(t->VersionIn_TStr, "vKL");
  t->Stark_Stat = 1;
  QorScan s;
  s.fp = fp;
  // The counts that size kaltor's matrices (rotor_limits.h).
  bool ok = KaltorReadFile(s, t.get()) && QorInRange(s, (long)t->J_Max, 0, KT_J_MAX_LIMIT, "J MAX") &&
            QorInRange(s, (long)t->DM_M_Max, 0, (long)t->J_Max, "M MAX") &&
            QorInRange(s, (long)t->DM_J_Span, 1, KT_BASIS_LIMIT, "BASIS SET SIZE");
  // The range checks run only after a complete read, and M MAX is checked against the J MAX just
  // read. A failure that left s.err empty returns FALSE without a Warning.
  if (!ok) {
    if (!s.err.empty())
      RotorMessage("Warning", s.err + RotorFormat("\n\nSTARK INPUT FILE [%s]\n\nABORTING", RotorUtf8(q->Input_TFlnm).c_str()));
    return FALSE;
  }
  *q = *t;
  return TRUE;
}
