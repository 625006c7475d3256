// A message-box responder for engine tests: every box is recorded; a box
// with one button is answered OK, a question with the next queued answer,
// and a question beyond the queue fails the test (answered No or Cancel).
// Boxes of worker threads are recorded too.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/msgbox.h"

struct QueuedBox {
  std::wstring caption;
  std::wstring text;
};

class BoxQueue {
 public:
  // Installs the responder with an empty queue and no boxes; removed (the
  // console handler back) when the queue goes.
  BoxQueue() {
    Answers().clear();
    Boxes().clear();
    SetMessageBoxHandler(&BoxQueue::Respond);
  }
  ~BoxQueue() { SetMessageBoxHandler(nullptr); }
  BoxQueue(const BoxQueue &) = delete;
  BoxQueue &operator=(const BoxQueue &) = delete;

  static void Answer(std::initializer_list<int> answers) {
    std::lock_guard<std::mutex> hold(Lock());
    for (int a : answers) Answers().push_back(a);
  }
  static size_t Unanswered() { return Answers().size(); }
  static std::vector<QueuedBox> &Boxes() {
    static std::vector<QueuedBox> boxes;
    return boxes;
  }
  // Boxes of this caption whose text contains `part`.
  static int Count(const std::wstring &caption, const std::wstring &part) {
    int n = 0;
    for (auto &b : Boxes())
      if (b.caption == caption && b.text.find(part) != std::wstring::npos) n++;
    return n;
  }
  static bool Saw(const std::wstring &text) {
    for (auto &b : Boxes())
      if (b.text == text) return true;
    return false;
  }

 private:
  static std::mutex &Lock() {
    static std::mutex m;
    return m;
  }
  static std::deque<int> &Answers() {
    static std::deque<int> answers;
    return answers;
  }
  static int Respond(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
    std::lock_guard<std::mutex> hold(Lock());
    Boxes().push_back({caption ? caption : L"", text ? text : L""});
    UINT buttons = type & MB_BUTTONMASK;
    if (buttons == MB_OK) return IDOK;
    if (Answers().empty()) {
      ADD_FAILURE() << "unexpected question: " << std::string(Boxes().back().text.begin(), Boxes().back().text.end());
      return buttons == MB_YESNO ? IDNO : IDCANCEL;
    }
    int a = Answers().front();
    Answers().pop_front();
    return a;
  }
};
