// Helpers of the line-list import tests: a fixture that works in a scratch
// folder with the message boxes answered from a script and the input box
// answered by a test responder, the fixture files, and the save-and-reload
// cycle that the simulation file chooser runs after an import.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/core/text.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/simfiles/line_import.h"

// The input box: answers with InputAnswer() (OK) unless InputCancel() is set.
inline std::wstring &InputAnswer() {
  static std::wstring answer;
  return answer;
}
inline bool &InputCancel() {
  static bool cancel = false;
  return cancel;
}
inline BOOL TestInputBox(void) {
  if (InputCancel()) return FALSE;
  TStrSet(Dsp.EditPostKill_InputStr, InputAnswer().c_str());
  return TRUE;
}

inline std::filesystem::path DataFile(const char *name) {
  return std::filesystem::path(VEXA_TEST_DATA) / "simfiles" / name;
}

inline void WriteText(const std::filesystem::path &p, const std::string &text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
}

// The rotor record's values that the catalog imports read: the first
// rotational temperature 10 K, energies in MHz (its kelvin factor), both
// states, spin weights 1.
inline void CatalogRotorValues() {
  Qor.RTemp[0] = 10.0;
  Qor.T2Erg_Factor = 20836.7381265;
  wcscpy(Qor.Erg_Units_TStr, L"MHz");
  Qor.OneState_Stat = 0;
  Qor.Fit_State = 0;
  for (LONG &w : Qor.NSpin_Wt) w = 1;
}

class ImportTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSets();
    SimHooks.DspEditPostKillDialog = TestInputBox;
    InputAnswer() = L"";
    InputCancel() = false;
    saved_qor_ = new QORDEF(Qor);
  }
  void TearDown() override {
    Qor = *saved_qor_;
    delete saved_qor_;
  }
  // Copies a fixture of tests/data/simfiles into the scratch folder.
  void Fixture(const char *name) { std::filesystem::copy_file(DataFile(name), dir.Work() / name); }
  BOOL Import(short s, const std::wstring &file, const wchar_t *kind) {
    return SimFIAscii2Binary(s, file.c_str(), kind);
  }
  // The caption-and-text boxes seen that start with `part`.
  int Count(const std::wstring &part) const {
    int n = 0;
    for (const SeenBox &b : boxes.Boxes()) n += b.text.compare(0, part.size(), part) == 0;
    return n;
  }
  TempWorkDir dir;
  BoxRecorder boxes;
  QORDEF *saved_qor_ = nullptr;
};

// The header flags an import leaves: its type text, the transition-moment
// switch, the F pair, level energies and the HITRAN block as given;
// amplitudes, derivatives and fit values always off.
inline void ExpectImportFlags(short s, const wchar_t *type, BOOL tdm, BOOL fm, BOOL rtemp, BOOL ht) {
  EXPECT_STREQ(Sim.SimType_TStr[s], type);
  EXPECT_EQ(Sim.TDM_Global_Stat[s], tdm);
  EXPECT_EQ(Sim.FI_FM_Stat[s], fm);
  EXPECT_EQ(Sim.RTemp_Global_Stat[s], rtemp);
  EXPECT_EQ(Sim.HT_Global_Stat[s], ht);
  EXPECT_EQ(Sim.FI_LS_IdvWidth_Stat[s], ht);
  EXPECT_EQ(Sim.FI_Amp_Stat[s], 0);
  EXPECT_EQ(Sim.FI_Imag_Stat[s], 0);
  EXPECT_EQ(Sim.Dvs_Stat[s], 0);
  EXPECT_EQ(Sim.FI_LS_NLLsf_Stat[s], 0);
}

// What the chooser does after a successful import: sort (as the reload
// will), then save the set under `name`, empty it and load the file again.
// Returns the set as it was before the save, for comparison with the
// reloaded set, with the number of assigned lines the reload will count (the
// import leaves that count to the reload).
inline SetImage SaveAndReload(short s, const wchar_t *name) {
  wcscpy(Sim.Dsp_TFlnm[s], name);
  EXPECT_TRUE(SimFISort(s, &Sim));
  SetImage before = Snap(s);
  before.asn = 0;
  for (double f : before.exp) before.asn += f != 0.0;
  EXPECT_TRUE(SimFIWriteVXS(s, &Sim));
  SimFIFreeVXS(s, &Sim, FALSE);
  EXPECT_TRUE(SimFIReadVXS(s, &Sim, 0, 0));
  return before;
}
