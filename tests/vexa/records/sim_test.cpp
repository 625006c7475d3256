// Start values of the simulation record and the file-header template (this
// program changes neither record before the checks).
#include <gtest/gtest.h>

#include <cstring>

#include "vexa/records/qorsim.h"
#include "vexa/records/sim.h"

namespace {

// Ten labels are checked, the tenth being "EOL", but the per-set loop covers only sets 0 to 8, one
// per label before it.
TEST(SimRecordDefaults, EverySetStartsEmpty) {
  const wchar_t *labels[10] = {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"EOL"};
  for (int i = 0; i < 10; i++) EXPECT_STREQ(Sim.Chn_Lbl_TList[i], labels[i]);
  for (int s = 0; s < 9; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Sim.FI_Lines[s], 0);
    EXPECT_EQ(Sim.FI_Sim_Erg[s], nullptr);
    EXPECT_STREQ(Sim.Dsp_TFlnm[s], L"NoName");
    wchar_t asn[16];
    // Each set's assignment file name is built from its label, e.g. set 0 gives "SimA.asn"; 16
    // wide characters hold the longest, "SimI.asn", with its terminator.
    swprintf(asn, 16, L"Sim%ls.asn", labels[s]);
    EXPECT_STREQ(Sim.Asn_TFlnm[s], asn);
    EXPECT_EQ(Sim.Dsp_Assoc_Chn[s], 9);
    EXPECT_EQ(Sim.Dsp_Scalar[s], 1.0);
    EXPECT_EQ(Sim.FI_Std_Unc[s], 1.0f);
    EXPECT_EQ(Sim.FI_QN_Beg[s], -1);
    EXPECT_EQ(Sim.FI_QN_End[s], -2);
    EXPECT_EQ(Sim.FI_DJ_Match[s], -1);
    EXPECT_EQ(Sim.FI_CD_Fix_Sel[s], -1);
    EXPECT_EQ(Sim.FI_CD_Match_Stat[s][0], 0);
    EXPECT_EQ(Sim.FI_CD_Match_Stat[s][1], 1);
    EXPECT_EQ(Sim.FI_RTemp[s][3], 1.0);
    EXPECT_EQ(Sim.FI_LS_MtnAve_AirPresHi[s], -38.2);
    // Index 17 is checked at 1.0 and index 18 at 0.0, so a default row that ends one entry earlier
    // or later fails.
    EXPECT_EQ(Sim.HT_Tip_QTRef[s][17], 1.0);
    EXPECT_EQ(Sim.HT_Tip_QTRef[s][18], 0.0);
    EXPECT_EQ(Sim.HT_Air_Temp_Range[s][0], 250.0);
  }
  EXPECT_STREQ(Sim.Pop_DB_TFlnm[0], L"oh00.dat");
  EXPECT_STREQ(Sim.Pop_DB_TFlnm[1], L"od00.dat");
  EXPECT_STREQ(Sim.Pop_DB_TFlnm[8], L"oh.dat");
  EXPECT_STREQ(Sim.FI_QN_Match_TList[4], L"J\"");
  EXPECT_STREQ(Sim.LS_Func_TList[2], L"VVWEISS");
}

// For five molecules: the isotopologue count, the first code, and the last name and mass; molecule
// 12's last name is the empty string.
TEST(SimRecordDefaults, IsotopologueTables) {
  struct Row {
    int mol, count;
    const wchar_t *first_code, *last_name;
    double last_mass;
  } rows[] = {{1, 6, L"161", L"H17OD", 20.021059}, {3, 18, L"666", L"17O17O17O", 50.997395},
              {12, 2, L"146", L"", 63.99268},     {16, 2, L"19", L"HxxBr", 81.924115},
              {25, 1, L"1661", L"H2O2", 34.00548}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mol);
    EXPECT_EQ(Sim.HT_Tip_IsoTot[r.mol - 1], r.count);
    EXPECT_STREQ(Sim.HT_Tip_MolStr[r.mol - 1][0], r.first_code);
    EXPECT_STREQ(Sim.HT_Tip_MolNm[r.mol - 1][r.count - 1], r.last_name);
    // Exact equality, so the record's mass literal must match this one to the last digit.
    EXPECT_EQ(Sim.HT_Tip_IsoMass[r.mol - 1][r.count - 1], r.last_mass);
    // The code just past the last isotopologue must be empty, e.g. molecule 1 with six entries has
    // an empty code at index 6.
    EXPECT_STREQ(Sim.HT_Tip_MolStr[r.mol - 1][r.count], L"");
  }
}

TEST(QorSimTemplate, StartValues) {
  EXPECT_STREQ(QorSim.Version_CStr, "VXS v6.0");
  EXPECT_STREQ(QorSim.Comment_CStr, "NO COMMENT\n");
  EXPECT_STREQ(QorSim.SimType_CStr, "QOR v5.1");
  EXPECT_EQ(QorSim.J_Max, 30);
  EXPECT_EQ(QorSim.Trs_NoLvls, 0);
  EXPECT_EQ(QorSim.Lsf_RejLvl, 500.0);
  EXPECT_EQ(QorSim.Prt_EigVec[1], -1);
  // Entry 12 keeps its three trailing blanks in the comparison; entry 23 is empty.
  EXPECT_STREQ(QorSim.RC_CStr[12], "dK   ");
  EXPECT_STREQ(QorSim.RC_CStr[23], "");
  EXPECT_STREQ(QorSim.QuadAsn_CFlnm, "Quad.asn");
}

}  // namespace
