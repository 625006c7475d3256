// The shared fixture of the calibration tests.
#include "cal_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <unistd.h>

#include "vexa/core/gui_hooks.h"
#include "vexa/records/dsp.h"

std::deque<int> &CalTest::answers_ = BoxQueue::Answers();
std::vector<QueuedBox> &CalTest::boxes_ = BoxQueue::Boxes();
std::vector<std::wstring> CalTest::msg_lines_;

void CalTest::SetUp() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("vexa_cal_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  records_.Save();
  // Names resolve in the test folder.
  Dsp.Dir_Path[0] = 0;
  box_queue_ = std::make_unique<BoxQueue>();
  msg_lines_.clear();
  ShellGui.MsgWindowShow = &CalTest::MsgWindow;
}

void CalTest::TearDown() {
  box_queue_.reset();
  ShellGui.MsgWindowShow = nullptr;
  EXPECT_TRUE(answers_.empty()) << "answers left over: " << answers_.size();
  records_.Restore();
  std::filesystem::current_path(old_cwd_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void CalTest::WriteFloats(const std::string &name, const std::vector<float> &values) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  // The test machine is little-endian, as the files are.
  f.write(reinterpret_cast<const char *>(values.data()), (std::streamsize)(values.size() * 4));
}

std::vector<float> CalTest::ReadFloats(const std::string &name) {
  std::ifstream f(name, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

void CalTest::WriteText(const std::string &name, const std::string &text) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f << text;
}

std::string CalTest::ReadText(const std::string &name) {
  std::ifstream f(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool CalTest::Exists(const std::string &name) { return std::filesystem::exists(name); }

std::vector<std::string> CalTest::Files() {
  std::vector<std::string> names;
  for (auto &e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool CalTest::MsgHas(const std::wstring &part) {
  for (auto &l : msg_lines_)
    if (l.find(part) != std::wstring::npos) return true;
  return false;
}

BOOL CalTest::MsgWindow(BOOL show) {
  if (show) msg_lines_.push_back(Dsp.MsgPostKill_DspStr);
  return show;
}
