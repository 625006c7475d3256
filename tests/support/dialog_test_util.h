// Helpers of the dialog tests: the text of a control, the boxes the test
// responder of platform/test.h recorded, and a checked PNG of a dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/test.h"

// The text of control id of dlg (its first 599 characters).
inline std::wstring DialogText(HWND dlg, int id) {
  TCHAR buf[600] = {0};
  GetDlgItemText(dlg, id, buf, 600);
  return buf;
}

// The recorded boxes with this caption whose text contains `part`.
inline int DialogBoxCount(const std::wstring &caption, const std::wstring &part) {
  int n = 0;
  for (auto &b : TestBoxResponderRecords())
    if (b.caption == caption && b.text.find(part) != std::wstring::npos) ++n;
  return n;
}

// Saves a PNG of hwnd as `file`, checks that it reads back wider than min_w
// and taller than min_h, and copies it into the folder named by VEXA_PNG_DIR,
// when set, for a person to look at.
inline void DialogSavePng(HWND hwnd, const std::filesystem::path &file, int min_w, int min_h) {
  ASSERT_TRUE(TestSaveWindowPng(hwnd, file.wstring()));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(file.wstring(), &w, &h, &px));
  EXPECT_GT(w, min_w);
  EXPECT_GT(h, min_h);
  if (const char *keep = std::getenv("VEXA_PNG_DIR"))
    std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                               std::filesystem::copy_options::overwrite_existing);
}
