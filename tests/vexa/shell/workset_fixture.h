// A working folder for the working-file, start-up and back-end-path tests:
// the folder is current, the records hold known values, message boxes and
// status texts are collected, the view builder is kept from starting (slot 0
// busy) unless a test lets it run, and no converter of older working files
// is installed unless a test installs them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/test.h"
#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/start_up.h"
#include "vexa/shell/working_file.h"
#include "vexa/simfiles/vxs_file.h"

inline std::vector<std::wstring> &WsStatus() {
  static std::vector<std::wstring> log;
  return log;
}
inline void WsRecordStatus(int part, const TCHAR *text) { WsStatus().push_back(std::to_wstring(part) + L":" + text); }

class WorksetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool once = false;
    if (!once) {
      once = true;
      TestGuiInit();
      VexaInitLocks();  // the start-up under test makes them in the same process
    }
  }
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    cwd_ = PlatformFromUtf8(dir_->Path().string());
    wcscpy(Dsp.Dir_Path, cwd_.c_str());
    Dsp.Dir_WkFlnm[0] = 0;
    Mti.FuncThread_Stat[0] = 1;
    // No converters of older working files unless a test installs them
    // (start-up installs them for the rest of the program).
    WorkFileOlder = WORKFILEOLDERDEF{nullptr, nullptr, nullptr};
    WsStatus().clear();
    ShellGui.StatusText = WsRecordStatus;
    boxes_ = std::make_unique<MsgBoxRecorder>(IDOK);
  }
  void TearDown() override {
    boxes_.reset();
    ShellGui.StatusText = nullptr;
    Mti.FuncThread_Stat[0] = 0;
    dir_.reset();
  }
  static void WriteText(const std::string &name, const std::string &text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string ReadText(const std::string &name) { return TempDir::ReadText(name); }
  static void WriteFloats(const std::string &name, size_t n, float value = 1.0f) {
    std::vector<float> v(n, value);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write((const char *)v.data(), (std::streamsize)(n * sizeof(float)));
  }
  bool BoxSeen(const std::wstring &text) {
    for (auto &b : boxes_->Boxes())
      if (b.text == text) return true;
    return false;
  }
  static bool StatusSeen(const std::wstring &text) {
    for (auto &s : WsStatus())
      if (s == text) return true;
    return false;
  }
  std::unique_ptr<TempDir> dir_;
  std::wstring cwd_;
  std::unique_ptr<MsgBoxRecorder> boxes_;
};
