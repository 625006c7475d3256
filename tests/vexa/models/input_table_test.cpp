// Every file the quadrupole and exciton models read, spoiled every way: an
// empty or three-byte file, a FIFO, a folder or a link to /dev/zero in its
// place, or the file cut, grown or rewritten while it is read (and, where a
// result made from it replaces a file, before that). The records stay as
// they were, no file of the folder changes, and a warning names the input
// and the cause.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/read_table.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/models/fg_work_arrays.h"
#include "tests/vexa/models/quad_fixture.h"
#include "vexa/models/fg_model.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_exchange.h"
#include "vexa/models/quad_lsfit.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

void Write(const char *name, const std::string &bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// The quadrupole members the readers set.
std::string QuadState() {
  std::string s = StateBytes(Quad.Rc_2nd) + StateBytes(Quad.Rc_SD_2nd) + StateBytes(Quad.LsfStat_2nd) +
                  StateBytes(Quad.PrmVar_2nd) + StateBytes(Quad.WtUnc_2nd) + StateBytes(Quad.LsfCycs_2nd) +
                  StateBytes(Quad.NSpin_2nd) + StateBytes(Quad.KMax_2nd) + StateBytes(Quad.FrqStat_2nd) +
                  StateBytes(Quad.Lines_2nd) + StateBytes(Quad.OmC_2nd) + StateBytes(Quad.Asn_Lns[0]);
  for (LONG r = 0; r < 5 * Quad.Asn_Lns[0]; r++) s += StateBytes(Quad.Asn_TList[0][r]);
  return s + StateBytes(Sim.Dsp_Scalar[0]) + StateBytes(Sim.Dsp_OffSet[0]);
}

// The exciton parameters the readers set (the work arrays are the matrix
// load's own).
std::string FgState() {
  return StateBytes(Fg.Comment_TStr) + StateBytes(Fg.Base_TFlnm) + StateBytes(Fg.VersionIn_TStr) +
         StateBytes(Fg.Mmp_TDM) + StateBytes(Fg.Vib_Act) + StateBytes(Fg.HO_Bssz) + StateBytes(Fg.C_Prm) +
         StateBytes(Fg.b_Prm) + StateBytes(Fg.Qp_Prm) + StateBytes(Fg.Qm_Prm) + StateBytes(Fg.HO_BsszD) +
         StateBytes(Fg.C_PrmD) + StateBytes(Fg.Erg_PrtSz) + StateBytes(Fg.Eig_PrtSz);
}

// An output of the second-order program with two lines and eQq(zz).
std::string QuadOutput() {
  std::string t = "x\nx\nNUMBER OF CALCULATED LINES = 2\n";
  for (int i = 0; i < 15; i++) t += "-\n";
  return t + "10001.0 : 10001.5 -0.5 2.0 1 0 1 : 1.0 0 0 0 0 0\n0.0 : 10003.0 0.0 1.0 1 0 1 : 1.0 0 0 0 0 0\n\n\n" +
         "-4.5 +- 0.01\n";
}

// A matrix file of no active vibration: version, count 0, the two moments,
// then two eigenvalues and the 2 x 2 vectors.
std::string FgMatrix() {
  std::string b = "v2.0";
  b.resize(16, '\0');
  const int32_t v = 0;
  b.append((const char *)&v, 4);
  const double d[2 + 2 + 4] = {2.5, 3.5, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  b.append((const char *)d, sizeof d);
  return b;
}

void AssignComponent(LONG l, LONG c, double frq) {
  ASSERT_TRUE(QuadCalc(0, l, &Sim, &Quad));
  Quad.Exp_Frq_1st[0][c] = frq;
  Quad.Exp_Unc_1st[0][c] = 0.01f;
  ASSERT_TRUE(QuadMakeAsn(0, 1, c, l, &Quad));
}

const std::vector<SpoiledRead> &Cases() {
  static const std::vector<SpoiledRead> cases = {
      {"QuadrupoleInput", "Quad.in",
       [] {
         Quad.Rc_2nd[0][3] = -70.0, Quad.LsfStat_2nd[0][3] = 1;
         ASSERT_TRUE(QuadWriteInputPrm(0, 0, L"Quad.in", &Quad));
         Quad.Rc_2nd[0][3] = -1.0, Quad.LsfStat_2nd[0][3] = 0;
         wcscpy(Quad.Input_TFlnm, L"Quad.in");
       },
       [] { return QuadReadInputPrm(0, &Quad) != FALSE; }, QuadState, L"SCAN ERROR ON INPUT FILE"},
      {"QuadrupoleOutput", "quad_mod.out",
       [] {
         Write("quad_mod.out", QuadOutput());
         Quad.LsfStat_2nd[0][3] = 1;
         Quad.Rc_2nd[0][3] = -1.0;
         wcscpy(Quad.Output_TFlnm, L"quad_mod.out");
       },
       [] { return QuadReadOutputFrq(0, &Quad) != FALSE; }, QuadState, L"READ ERROR"},
      // An assignment file without lines is what the writer leaves for a set
      // without assignments.
      {"QuadrupoleAssignments", "QuadA.asn",
       [] {
         AssignComponent(1, 0, 20001.5);
         AssignComponent(3, 1, 40002.125);
         ASSERT_TRUE(QuadWriteAsnFile(0, L"QuadA.asn", &Quad, &Sim));
         AssignComponent(2, 2, 30003.0);
       },
       [] { return QuadReadAsnFile(0, &Quad, &Sim) != FALSE; }, QuadState, L"DOES NOT HAVE CORRECT FORMAT", true},
      // The run form reads back the assignment list it has just written; its
      // result is the run file, which stays as it was.
      {"QuadrupoleRunFiles", "quad_mod.asn",
       [] {
         AssignComponent(1, 0, 20001.5);
         Write("quad_mod.dat", "the older run file\n");
       },
       [] { return QuadWriteInputPrm(0, 0, QUAD_RUN_DAT_FLNM, &Quad) != FALSE; }, [] { return std::string(); }, L"",
       false, false, 2, true},
      {"QuadrupoleLineShapeFit", "chan.bin",
       [] {
         std::vector<float> y(200, 1.0f);
         Write("chan.bin", std::string((const char *)y.data(), 4 * y.size()));
         wcscpy(Dsp.TFlnm[0], L"chan.bin");
         WinActiveChannelMake(0);
         Win.Mark_LAry[0][0] = 10;
         Win.Mark_LAry[0][1] = 150;
         Quad.Sig_All[0] = 0.01;
         Dsp.Frq_Stp[3] = 0.02;
       },
       [] {
         const std::string before = QuadState();
         QuadLineShapeFit();
         return QuadState() != before;
       },
       QuadState, L"PREMATURE EOF IN"},
      {"ExcitonInput", "FG.in",
       [] {
         ASSERT_TRUE(FgWriteInputPrm(&Fg, L"FG.in"));
         wcscpy(Fg.Input_TFlnm, L"FG.in");
         wcscpy(Fg.Comment_TStr, L"IN MEMORY\n");
         Fg.C_PrmD[1] = 9.25;
       },
       [] { return FgReadInputPrm(&Fg) != FALSE; }, FgState, L"ENDS BEFORE ITS VALUES"},
      {"ExcitonMatrix", "fg.fgm",
       [] {
         Write("fg.fgm", FgMatrix());
         wcscpy(Fg.Mat_Path, L"fg.fgm");
         Fg.Vib_Act = 1, Fg.HO_Bssz[0] = 3, Fg.Mmp_TDM[0] = 9.0;
       },
       [] {
         const BOOL ok = FgReadMatrix();
         EXPECT_EQ(Fg.Mat_Stat, 0);
         return ok != FALSE;
       },
       FgState, L"WRONG SZ"},
  };
  return cases;
}

class ModelInputTable : public ::testing::TestWithParam<SpoiledReadParam> {
protected:
  void SetUp() override {
    saved_quad_ = Quad;
    saved_fg_ = std::make_unique<FGDEF>(Fg);
    saved_dsp_ = std::make_unique<DSPDEF>(Dsp);
    saved_win_ = std::make_unique<WINDEF>(Win);
    BuildLinearSet(0, 3, 5000.0, -4.7, 1.5, L"Lin");
    Quad.Itn_Cut[0] = 0.0f;
    Fg.Err_Stat[0] = Fg.Err_Stat[1] = 0;
  }
  void TearDown() override {
    UnspoilInputs();
    QuadResetSet(0);
    std::memcpy(Quad.Rc_2nd, saved_quad_.Rc_2nd, sizeof Quad.Rc_2nd);
    std::memcpy(Quad.Rc_SD_2nd, saved_quad_.Rc_SD_2nd, sizeof Quad.Rc_SD_2nd);
    std::memcpy(Quad.LsfStat_2nd, saved_quad_.LsfStat_2nd, sizeof Quad.LsfStat_2nd);
    wcscpy(Quad.Input_TFlnm, saved_quad_.Input_TFlnm);
    wcscpy(Quad.Output_TFlnm, saved_quad_.Output_TFlnm);
    Quad.Sig_All[0] = saved_quad_.Sig_All[0];
    FgPutBack(*saved_fg_);
    Dsp = *saved_dsp_;
    Win = *saved_win_;
  }
  QUADDEF saved_quad_;
  std::unique_ptr<FGDEF> saved_fg_;
  std::unique_ptr<DSPDEF> saved_dsp_;
  std::unique_ptr<WINDEF> saved_win_;
  TempDir dir_;
  MsgBoxRecorder boxes_{IDYES};
};

TEST_P(ModelInputTable, ASpoiledInputGivesNoResultAndIsNamed) {
  RunSpoiledRead(GetParam(), &boxes_);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelInputTable, ::testing::ValuesIn(SpoiledReadParams(Cases())), SpoiledReadName);

}  // namespace
