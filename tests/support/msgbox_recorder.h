// Records every message box a test provokes and answers with a chosen button.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/msgbox.h"

struct RecordedBox {
  std::wstring text;
  std::wstring caption;
  UINT type;
};

// Only one recorder is meant to be live at a time, since Handle finds it through the static Self,
// which the constructor sets and the destructor clears.
class MsgBoxRecorder {
 public:
  explicit MsgBoxRecorder(int answer = IDOK) {
    Self() = this;
    answer_ = answer;
    previous_ = SetMessageBoxHandler(&MsgBoxRecorder::Handle);
  }
  ~MsgBoxRecorder() {
    // The old handler goes back before Self is cleared, so a box shown in between still finds this
    // recorder.
    SetMessageBoxHandler(previous_);
    Self() = nullptr;
  }
  void Answer(int answer) { answer_ = answer; }
  // Answers the next boxes with these, in order, before the standing answer.
  void Queue(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(answer);
  }
  // Returns a copy taken under the lock, which stays valid while other threads record more boxes.
  std::vector<RecordedBox> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  // Clears only the recorded boxes; queued answers and the standing answer stay.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
  }

 private:
  static MsgBoxRecorder *&Self() {
    static MsgBoxRecorder *self = nullptr;
    return self;
  }
  static int Handle(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
    MsgBoxRecorder *r = Self();
    std::lock_guard<std::mutex> lock(r->mutex_);
    r->boxes_.push_back({text ? text : L"", caption ? caption : L"", type});
    // With Queue(IDYES) and a standing answer of IDNO, the first box gets IDYES and every later
    // box gets IDNO.
    if (!r->queued_.empty()) {
      int a = r->queued_.front();
      r->queued_.pop_front();
      return a;
    }
    return r->answer_;
  }
  std::mutex mutex_;
  std::vector<RecordedBox> boxes_;
  std::deque<int> queued_;
  int answer_ = IDOK;
  MessageBoxHandler previous_ = nullptr;
};
