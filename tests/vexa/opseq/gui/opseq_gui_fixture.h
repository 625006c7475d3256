// Shared fixture of the dialog tests: the GUI and resources ready, a scratch
// data folder made current and named in Dsp.Dir_Path, the records restored
// afterwards, message boxes answered from a queue, and PNGs of the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/test.h"
#include "support/dialog_test_util.h"
#include "support/temp_dir.h"
#include "vexa/core/picker_links.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"

class OpseqDialogTest : public ::testing::Test, public TestFiles {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static std::wstring Text(HWND dlg, int id) { return DialogText(dlg, id); }
  // Boxes shown with this caption whose text contains `part`.
  static int Boxes(const std::wstring &caption, const std::wstring &part) { return DialogBoxCount(caption, part); }
  // Saves a PNG of the dialog into the scratch folder (and into the folder
  // named by VEXA_PNG_DIR, when set, for a person to look at).
  void SavePng(HWND dlg, const std::string &name) { DialogSavePng(dlg, dir_ / name, 400, 200); }

  std::unique_ptr<TempDir> scratch_;
  std::filesystem::path dir_;
  CNVDEF *cnv_ = nullptr;
  DSPDEF *dsp_ = nullptr;
  WINDEF *win_ = nullptr;
  MTIDEF *mti_ = nullptr;
  OPSLINKSDEF links_;
  FILEPICKERLINKDEF pickers_;
};
