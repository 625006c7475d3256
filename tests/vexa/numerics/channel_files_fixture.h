// Test fixture of the units that read channel files for the display: a
// scratch folder made current for each test, float files written into it, the
// message boxes recorded (answered from a queue, then OK), and the display and
// window records put back after the test.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "support/msgbox_recorder.h"
#include "support/record_keeper.h"
#include "support/temp_dir.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

class ChannelFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    dsp_saved_ = std::make_unique<RecordKeeper<DSPDEF>>(Dsp);
    win_saved_ = std::make_unique<RecordKeeper<WINDEF>>(Win);
  }
  void TearDown() override {
    dsp_saved_.reset();
    win_saved_.reset();
  }
  static void WriteFloats(const std::string &name, const std::vector<float> &values) {
    TestFiles::WriteFloats(name, values);
  }
  // The recorded boxes with this caption whose text contains `part`.
  int CountBoxes(const std::wstring &caption, const std::wstring &part) {
    int n = 0;
    for (const RecordedBox &b : boxes_.Boxes())
      if (b.caption == caption && b.text.find(part) != std::wstring::npos) ++n;
    return n;
  }

  TempDir dir_{"vexa_channel_files_"};
  MsgBoxRecorder boxes_{IDOK};
  std::unique_ptr<RecordKeeper<DSPDEF>> dsp_saved_;
  std::unique_ptr<RecordKeeper<WINDEF>> win_saved_;
};

// A wide text buffer of 200 characters holding `name`, as the callers pass.
struct Name {
  TCHAR buf[200];
  explicit Name(const wchar_t *name) { std::wcsncpy(buf, name, 199), buf[199] = 0; }
};
