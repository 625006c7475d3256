// Shared fixture of the calibration dialog tests: the GUI and resources
// ready, a scratch data folder made current and named in Dsp.Dir_Path, the
// records restored afterwards, message boxes recorded and answered, no view
// builder behind the tests, and PNGs of the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/test.h"
#include "support/dialog_test_util.h"
#include "support/calibration_records.h"
#include "support/temp_dir.h"

class CalDialogTest : public ::testing::Test, public TestFiles {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static std::wstring Text(HWND dlg, int id) { return DialogText(dlg, id); }
  static bool Checked(HWND dlg, int id);
  // Boxes shown with this caption whose text contains `part`.
  static int Boxes(const std::wstring &caption, const std::wstring &part) { return DialogBoxCount(caption, part); }
  // Saves a PNG of the dialog into the scratch folder (and into the folder
  // named by VEXA_PNG_DIR, when set, for a person to look at).
  void SavePng(HWND dlg, const std::string &name) { DialogSavePng(dlg, dir_ / name, 600, 250); }
  // Runs dialog 110 or 112 and drives it.
  INT_PTR RunAom(std::function<void(HWND)> drive);
  INT_PTR RunCnl(std::function<void(HWND)> drive);

  std::unique_ptr<TempDir> scratch_;
  std::filesystem::path dir_;
  std::vector<unsigned char> saved_;
  CalibrationRecords records_;
};
