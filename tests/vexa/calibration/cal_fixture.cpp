// The shared fixture of the calibration tests.
#include "cal_fixture.h"

#include <algorithm>

#include "vexa/core/gui_hooks.h"
#include "vexa/records/dsp.h"

std::deque<int> &CalTest::answers_ = BoxQueue::Answers();
std::vector<QueuedBox> &CalTest::boxes_ = BoxQueue::Boxes();
std::vector<std::wstring> CalTest::msg_lines_;

void CalTest::SetUp() {
  scratch_ = std::make_unique<TempDir>("vexa_cal_");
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
  scratch_.reset();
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
