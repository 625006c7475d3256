// Shared fixture of the instrument dialog tests: the GUI and resources ready,
// a scratch data folder made current, the records and link slots restored
// afterwards, message boxes answered from a queue, child windows opened and
// closed through a recording stand-in, and PNGs of the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/test.h"

class InstrDialogTest : public ::testing::Test {
public:
  InstrDialogTest();
  ~InstrDialogTest() override;
  // Calls of the child-window slot: (open, set, kind).
  static std::vector<std::tuple<BOOL, short, short>> child_calls_;
  // Texts put into child status bars: (set, kind, part, text).
  static std::vector<std::tuple<short, short, int, std::wstring>> child_texts_;

protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static std::wstring Text(HWND dlg, int id);
  static int Boxes(const std::wstring &caption, const std::wstring &part);
  static void WriteFloats(const std::string &name, const std::vector<float> &v);
  static std::vector<float> ReadFloats(const std::string &name);
  // Saves a PNG of the window into the scratch folder (and into the folder
  // named by VEXA_PNG_DIR, when set, for a person to look at).
  void SavePng(HWND hwnd, const std::string &name);

  std::filesystem::path dir_, old_cwd_;

private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};
