// Back-end pick-up: the result header of "QOR.VXS" into the rotor record,
// the failure question, renaming to the set's name, and the whole trackbar
// run end to end with a stand-in back end that writes a "VXS v1.6" result.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/msgbox.h"
#include "platform/thread.h"
#include "rotor_test_util.h"
#include "standin_result.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/simfiles/vxs_file.h"
#include "support/sim_read_lock.h"

namespace fs = std::filesystem;

namespace {

const QORDEF kQor = Qor;

class Backend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestSimReadLock(); }
  void SetUp() override {
    RotorInstallBoxes();
    Qor = kQor;
  }
  void TearDown() override { Qor = kQor; }
  RotorScratch scratch;
};

void Touch(const std::string &name, const std::string &text = "x") { RotorWriteFile(name, text); }

TEST_F(Backend, FinishTakesTheResultHeader) {
  struct {
    const char *mode;
    bool delta;
  } cases[] = {{"ok", false}, {"current", false}, {"delta", true}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.mode);
    Qor = kQor;
    RotorInstallBoxes();
    ASSERT_TRUE(WriteStandInResult(c.mode, ""));
    Touch("QOR.in");
    EXPECT_TRUE(QorFinish(&Qor));
    EXPECT_FALSE(fs::exists("QOR.in"));
    EXPECT_TRUE(g_boxes.seen.empty());
    EXPECT_EQ(RotorUtf8(Qor.Sim_TFlnm), "SIM_READ");
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(Qor.RC_Prm_A[s][i], StandInConstant(s, i));
        bool del = c.delta && s == 1;
        EXPECT_EQ(Qor.RC_StdDev[s][i], del ? 0.0 : StandInDeviation(s, i));
        EXPECT_EQ(Qor.RC_StdDev_Del[s][i], del ? StandInDeviation(s, i) : 0.0);
      }
    EXPECT_EQ(Qor.RC_Prm_A[1][QOR_ORI], kStandInOrigin);
    EXPECT_EQ(Qor.RC_StdDev[1][QOR_ORI], 0.5);
    EXPECT_EQ(Qor.Sim_Lines, 3);
    EXPECT_EQ(Qor.Sim_AsnLns, 1);
    EXPECT_EQ(Qor.Sim_OmC, 0.25);
    EXPECT_EQ(Qor.Fit_State, c.delta ? 2 : 1);
  }
}

TEST_F(Backend, FailedRunAsksAndChangesNoConstant) {
  for (const char *mode : {"none", "truncated", "fail", "many", "fitstate"}) {
    SCOPED_TRACE(mode);
    fs::remove("QOR.VXS");
    Qor = kQor;
    Qor.Stark_Stat = 1;
    Qor.RC_Prm_A[0][0] = 77.0;
    RotorSetText(Qor.Sim_TFlnm, "SIM_READ");
    RotorInstallBoxes();
    ASSERT_TRUE(WriteStandInResult(mode, ""));
    Touch("KALTOR.in");
    Touch("KALTOR.log");  // the log of the Stark run
    Touch("QOR.in");
    QORDEF before = Qor;
    EXPECT_FALSE(QorFinish(&Qor));
    EXPECT_FALSE(fs::exists("KALTOR.in"));  // Stark mode: the Stark run file
    EXPECT_TRUE(fs::exists("QOR.in"));
    ASSERT_EQ(g_boxes.seen.size(), 1u);
    EXPECT_EQ(g_boxes.seen[0].caption, "Question");
    EXPECT_EQ(g_boxes.seen[0].text, "QOR FAILED\n\nOPEN LOG FILE?");
    EXPECT_EQ(RotorUtf8(Qor.Sim_TFlnm), "NO_SIM");
    EXPECT_EQ(memcmp(Qor.RC_Prm_A, before.RC_Prm_A, sizeof Qor.RC_Prm_A), 0);
    EXPECT_EQ(memcmp(Qor.RC_StdDev, before.RC_StdDev, sizeof Qor.RC_StdDev), 0);
    EXPECT_EQ(Qor.Sim_Lines, before.Sim_Lines);
    EXPECT_EQ(Qor.Fit_State, before.Fit_State);
  }
}

// The failure question offers the log that the run left: qor keeps the log
// of a failed run as "QOR.log.failed", the Stark program its fit log
// "KALTOR.log"; a run that left none (its input refused, or not ended yet)
// is said so, and nothing is opened. The opener is a stand-in on PATH that
// notes what it was asked to open.
TEST_F(Backend, FailedRunOffersTheLogItLeft) {
  const fs::path opener = fs::current_path() / "xdg-open";
  RotorWriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> opened.txt\n");
  fs::permissions(opener, fs::perms::owner_all);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (fs::current_path().string() + ":" + old_path).c_str(), 1);
  struct Case {
    const char *name;
    bool stark;
    std::vector<const char *> logs;  // the files the run left
    const char *opened;              // "" when no log is offered
  } cases[] = {
      {"failed_qor_run", false, {"QOR.log.failed"}, "QOR.log.failed"},
      {"result_header_unreadable", false, {"QOR.log"}, "QOR.log"},
      {"input_refused", false, {}, ""},
      {"stark_fit_log", true, {"KALTOR.log", "QOR.log.failed"}, "KALTOR.log"},
      {"stark_run_without_log", true, {"QOR.log.failed"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const char *f : {"QOR.VXS", "QOR.log", "QOR.log.failed", "KALTOR.log", "opened.txt"}) fs::remove(f);
    for (const char *f : c.logs) Touch(f, "log");
    Qor = kQor;
    Qor.Stark_Stat = c.stark ? 1 : 0;
    RotorInstallBoxes();
    g_boxes.answers = {IDYES};
    EXPECT_FALSE(QorFinish(&Qor));
    ASSERT_EQ(g_boxes.seen.size(), 1u);
    if (*c.opened) {
      EXPECT_EQ(g_boxes.seen[0].text, "QOR FAILED\n\nOPEN LOG FILE?");
      for (int i = 0; i < 500 && RotorReadFile("opened.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(RotorReadFile("opened.txt"), std::string(c.opened) + "\n");
    } else {
      EXPECT_EQ(g_boxes.seen[0].caption, "Warning");
      EXPECT_EQ(g_boxes.seen[0].text, "QOR FAILED\n\nTHE RUN LEFT NO LOG FILE (ITS INPUT WAS REFUSED, OR IT HAS NOT ENDED YET)");
      EXPECT_FALSE(fs::exists("opened.txt"));
    }
  }
  setenv("PATH", old_path.c_str(), 1);
}

TEST_F(Backend, RenameGivesTheSetsName) {
  RotorSetText(Sim.Dsp_TFlnm[1], "Run1");
  ASSERT_TRUE(WriteStandInResult("ok", ""));
  Touch("QOR.e", "erg");
  EXPECT_TRUE(QorRenameFiles(1));
  for (const char *f : {"Run1.log", "Run1.asc", "Run1.VXS", "Run1.erg"}) EXPECT_TRUE(fs::exists(f)) << f;
  for (const char *f : {"QOR.log", "QOR.asc", "QOR.VXS", "QOR.e"}) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(RotorReadFile("Run1.erg"), "erg");

  // Without a new log the old log of the set stays.
  Touch("Run1.log", "old log");
  ASSERT_TRUE(WriteStandInResult("ok", ""));
  fs::remove("QOR.log");
  EXPECT_TRUE(QorRenameFiles(1));
  EXPECT_EQ(RotorReadFile("Run1.log"), "old log");

  // A set named like the run keeps its fresh result.
  RotorSetText(Sim.Dsp_TFlnm[2], "QOR");
  ASSERT_TRUE(WriteStandInResult("ok", ""));
  EXPECT_TRUE(QorRenameFiles(2));
  EXPECT_TRUE(fs::exists("QOR.VXS"));
  EXPECT_TRUE(fs::exists("QOR.log"));
  EXPECT_TRUE(g_boxes.seen.empty());
}

TEST_F(Backend, RenameOlderSetAndRefusals) {
  RotorSetText(Sim.Dsp_TFlnm[3], "Old");
  fs::remove("QOR.VXS");
  for (const char *e : {".q", ".f", ".m", ".d", ".p", ".i", ".e"}) Touch(std::string("QOR") + e, e);
  EXPECT_TRUE(QorRenameFiles(3));
  for (const char *e : {".q", ".f", ".m", ".d", ".p", ".i", ".e"}) EXPECT_EQ(RotorReadFile(std::string("Old") + e), e);

  EXPECT_FALSE(QorRenameFiles(3));  // nothing left
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "FAILED TO FIND SIMULATION FILE [QOR.VXS]\n\nABORTING");

  RotorInstallBoxes();
  ASSERT_TRUE(WriteStandInResult("ok", ""));
  RotorSetText(Sim.Dsp_TFlnm[4], "../elsewhere");
  EXPECT_FALSE(QorRenameFiles(4));
  EXPECT_TRUE(fs::exists("QOR.VXS"));
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].caption, "Warning");
}

// Prepares set 0 with constants to run and the stand-in as the back end.
void PrepareRun(const std::string &mode) {
  RotorWriteFile("standin.mode", mode);
  fs::remove("standin.done");
  RotorSetText(Qor.Exe_Path, ROTOR_STANDIN);
  RotorSetText(Sim.Dsp_TFlnm[0], "Run1");
  for (int s = 0; s < 2; ++s) {
    Sim.FI_Prm[0][s][0] = 3000.0;
    Sim.FI_Prm[0][s][1] = 2000.0;
    Sim.FI_Prm[0][s][2] = 1000.0;
  }
  Sim.FI_AsnMod_Stat[0] = 0;
  Sim.FI_AsnLns[0] = 0;
  // The user answers the update question once the back end has finished.
  g_boxes.before_answer = [](const std::string &text) {
    if (text.rfind("WAIT FOR CALC TO FINISH", 0) != 0) return;
    for (int i = 0; i < 2000 && !fs::exists("standin.done"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
}

TEST_F(Backend, TrackBarRunEndToEnd) {
  PrepareRun("ok");
  // A path file written with Windows program names still finds the program.
  RotorSetText(Qor.Exe_Path, std::string(ROTOR_STANDIN) + ".exe");
  Qor.Lsf_ECycs = 4;
  g_boxes.answers = {IDYES};
  ASSERT_TRUE(QorRunTrackBarCalculation(0, FALSE));
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "WAIT FOR CALC TO FINISH\n\nUPDATE [A] SIM [Run1]?");
  EXPECT_EQ(Qor.Lsf_ECycs, 4);  // restored after the prediction run
  EXPECT_TRUE(fs::exists("Run1.VXS"));
  EXPECT_FALSE(fs::exists("QOR.VXS"));
  EXPECT_FALSE(fs::exists("QOR.in"));
  EXPECT_NE(RotorReadFile("Run1.log").find("QOR.in FOUND"), std::string::npos);
  EXPECT_EQ(Sim.FI_Lines[0], 3);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][1], 2000.0);
  EXPECT_EQ(Sim.FI_Prm[0][1][5], StandInConstant(1, 5));
  EXPECT_EQ(Sim.FI_Prm[0][1][QOR_ORI], kStandInOrigin);
  EXPECT_EQ(RotorUtf8(Qor.Sim_TFlnm), "SIM_READ");
}

TEST_F(Backend, StarkTrackBarRunWritesStarkFileAndConverts) {
  PrepareRun("stark");
  Qor.Stark_Stat = 1;
  Qor.Lsf_ECycs = 2;  // the conversion itself then keeps fit files
  ASSERT_TRUE(WriteStandInResult("ok", "stale rotor result"));
  // Fit lists and logs of an earlier fit, in both spellings: the run deletes
  // them before it starts, so the fresh list is read.
  for (const char *f : {"KALTORd.a", "KALTORD.A"}) Touch(f, "A 1 0 1 1.0 0 0 0 0.0 0.5 0.0000 999.0\n");
  for (const char *f : {"KALTOR.log", "KALTOR.LOG"}) Touch(f, "stale log\n");
  g_boxes.answers = {IDYES};
  ASSERT_TRUE(QorRunTrackBarCalculation(0, FALSE));
  EXPECT_EQ(Qor.Lsf_ECycs, 2);
  for (const char *f : {"KALTORd.a", "KALTORD.A", "KALTOR.log", "KALTOR.LOG"}) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(g_boxes.seen.size(), 1u);  // only the update question
  EXPECT_NE(RotorReadFile("Run1.log").find("KALTOR.in FOUND"), std::string::npos);
  EXPECT_FALSE(fs::exists("KALTOR.in"));
  EXPECT_FALSE(fs::exists("QOR.in"));
  ASSERT_EQ(Sim.FI_Lines[0], 2);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][1], 2750.75);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 2750.5);
  EXPECT_EQ(Sim.DM_Global_Stat[0], 1);
  EXPECT_EQ(Sim.FI_Prm[0][0][0], 3000.0);  // the run's constants, not the stale result's
}

TEST_F(Backend, TrackBarRunDoesNotTakeAnOldResultAsNew) {
  ASSERT_TRUE(WriteStandInResult("ok", "earlier run"));  // left from before
  PrepareRun("none");
  g_boxes.answers = {IDYES, IDNO};
  EXPECT_FALSE(QorRunTrackBarCalculation(0, FALSE));
  ASSERT_EQ(g_boxes.seen.size(), 2u);
  EXPECT_EQ(g_boxes.seen[1].text, "QOR FAILED\n\nOPEN LOG FILE?");
  EXPECT_FALSE(fs::exists("Run1.VXS"));
  EXPECT_EQ(RotorUtf8(Qor.Sim_TFlnm), "NO_SIM");
}

// The log of an earlier failed run is no log of this one: a run whose input
// the back end refused (it leaves no file) is told as such.
TEST_F(Backend, TrackBarRunDoesNotOfferAnOlderRunsLog) {
  Touch("QOR.log.failed", "log of an earlier failed run");
  PrepareRun("refused");
  g_boxes.answers = {IDYES, IDYES};
  EXPECT_FALSE(QorRunTrackBarCalculation(0, FALSE));
  ASSERT_EQ(g_boxes.seen.size(), 2u);
  EXPECT_EQ(g_boxes.seen[1].caption, "Warning");
  EXPECT_EQ(g_boxes.seen[1].text, "QOR FAILED\n\nTHE RUN LEFT NO LOG FILE (ITS INPUT WAS REFUSED, OR IT HAS NOT ENDED YET)");
  EXPECT_FALSE(fs::exists("QOR.log.failed"));
}

TEST_F(Backend, TrackBarRunRefusesMissingProgramAndAbortAtQuestion) {
  PrepareRun("ok");
  RotorSetText(Qor.Exe_Path, "no_such_program");
  EXPECT_FALSE(QorRunTrackBarCalculation(0, TRUE));
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "PROGRAM [no_such_program] NOT FOUND\n\nCHECK PATH");
  EXPECT_FALSE(fs::exists("QOR.in"));

  // A plain file that is not executable is no program either.
  Touch("notexec");
  RotorSetText(Qor.Exe_Path, "notexec");
  RotorInstallBoxes();
  EXPECT_FALSE(QorRunTrackBarCalculation(0, TRUE));

  PrepareRun("ok");
  RotorInstallBoxes();
  Sim.FI_AsnLns[0] = 5;
  Qor.Lsf_ECycs = 0;
  g_boxes.answers = {IDCANCEL};
  EXPECT_TRUE(QorRunTrackBarCalculation(0, TRUE));
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "RUN LEAST SQUARES [YES] | PREDICT ONLY [NO] | ABORT [CANCEL] ?");
  EXPECT_FALSE(fs::exists("QOR.in"));
  EXPECT_FALSE(fs::exists("standin.done"));
  Sim.FI_AsnLns[0] = 0;
}

}  // namespace
