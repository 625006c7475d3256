// The GA dialogs on the offscreen platform, over the real main window and
// child plot windows of the display tests, in a scratch working folder: the
// GA sets, the rotor record and the worker count are put back after each
// test, boxes are answered by their text, and the dialogs' pictures go to
// the build folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/vexa/display/gui/child_fixture.h"
#include "tests/vexa/ga/ga_answers.h"
#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/ga/ga_links.h"
#include "vexa/ga/ga_update.h"
#include "vexa/ga/gui/ga_dialogs.h"
#include "vexa/resources/resources.h"
#include "vexa/simfiles/vxs_file.h"

inline void GaChildStatusText(short win_set, short win_type, int part, const TCHAR *text) {
  ChildStatus(win_set, win_type, (short)part, L"%ls", text);
}

class GaGuiTest : public ChildTest {
 protected:
  static void SetUpTestSuite() {
    ChildTest::SetUpTestSuite();
    VexaRegisterResources();
    static std::once_flag once;
    std::call_once(once, [] { InitializeCriticalSection(&SimRead_lpCritSect); });
  }
  void SetUp() override {
    ChildTest::SetUp();
    for (int i = 0; i < GA_SETS; i++) saved_ga_[i] = Ga[i];
    saved_qor_ = std::make_unique<QORDEF>(Qor);
    saved_proc_use_ = Mti.Proc_Use;
    std::memcpy(saved_gene_idx_, Gene_Idx, sizeof Gene_Idx);
    saved_links_ = GaLinks;
    GaLinks.GuiThreadCall = GaGuiThreadCall;
    ShellGui.ChildStatusText = GaChildStatusText;
    answers_ = std::make_unique<ga_test::AnswerScope>();
  }
  void TearDown() override {
    TestPumpUntil([] { return !GaRunProcessRunning(); }, 60000);
    answers_.reset();
    DFree1Dim(&Ga[0].Pop_DPt);
    for (int i = 0; i < GA_SETS; i++) Ga[i] = saved_ga_[i];
    Qor = *saved_qor_;
    Mti.Proc_Use = saved_proc_use_;
    std::memcpy(Gene_Idx, saved_gene_idx_, sizeof Gene_Idx);
    GaLinks = saved_links_;
    ShellGui.ChildStatusText = nullptr;
    ChildTest::TearDown();
  }

  static std::wstring Text(HWND dlg, int id) {
    TCHAR t[600] = {};
    GetDlgItemText(dlg, id, t, 600);
    return t;
  }
  static void SavePng(HWND hwnd, const char *name) {
    std::filesystem::path p = std::filesystem::path(VEXA_TEST_OUT) / (std::string(name) + ".png");
    EXPECT_TRUE(TestSaveWindowPng(hwnd, p.wstring()));
  }
  static std::wstring MainStatus(int part) { return StatusText(part); }

  GADEF saved_ga_[GA_SETS];
  std::unique_ptr<QORDEF> saved_qor_;
  short saved_proc_use_ = 5;
  short saved_gene_idx_[GA_GENE_IDX_MAX + 1];
  GALINKSDEF saved_links_;
  std::unique_ptr<ga_test::AnswerScope> answers_;
};
