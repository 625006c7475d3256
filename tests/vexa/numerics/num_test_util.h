// Helpers of the numerical library's tests: capture of message boxes and status
// texts, 1-based matrices, and a private temporary folder (ScratchDir).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"

// Records every box shown while it lives and answers questions with `answer`.
class BoxCapture {
 public:
  struct Box {
    std::wstring text, caption;
  };
  explicit BoxCapture(int answer = IDNO)
  {
    std::lock_guard<std::mutex> hold(Lock());
    Current() = this;
    answer_ = answer;
    previous_ = SetMessageBoxHandler(&BoxCapture::Handler);
  }
  ~BoxCapture()
  {
    SetMessageBoxHandler(previous_);
    std::lock_guard<std::mutex> hold(Lock());
    Current() = nullptr;
  }
  std::vector<Box> boxes;
  int answer_;
  size_t Count(const std::wstring &caption) const
  {
    size_t n = 0;
    for (auto &b : boxes) n += b.caption == caption;
    return n;
  }
  bool Saw(const std::wstring &text) const
  {
    for (auto &b : boxes)
      if (b.text == text) return true;
    return false;
  }

 private:
  MessageBoxHandler previous_;
  static std::mutex &Lock()
  {
    static std::mutex m;
    return m;
  }
  static BoxCapture *&Current()
  {
    static BoxCapture *c = nullptr;
    return c;
  }
  static int Handler(HWND, const TCHAR *text, const TCHAR *caption, UINT type)
  {
    std::lock_guard<std::mutex> hold(Lock());
    BoxCapture *c = Current();
    if (!c) return IDOK;
    c->boxes.push_back({text, caption});
    if ((type & MB_BUTTONMASK) == MB_YESNO || (type & MB_BUTTONMASK) == MB_YESNOCANCEL) return c->answer_;
    return IDOK;
  }
};

// Collects the texts sent to the main status bar while it lives.
class StatusCapture {
 public:
  StatusCapture()
  {
    Texts().clear();
    previous_ = ShellGui.StatusText;
    ShellGui.StatusText = &StatusCapture::Hook;
  }
  ~StatusCapture() { ShellGui.StatusText = previous_; }
  static std::vector<std::pair<int, std::wstring>> &Texts()
  {
    static std::vector<std::pair<int, std::wstring>> t;
    return t;
  }
  bool Has(int part, const std::wstring &text) const
  {
    for (auto &p : Texts())
      if (p.first == part && p.second == text) return true;
    return false;
  }

 private:
  void (*previous_)(int, const TCHAR *);
  static void Hook(int part, const TCHAR *text) { Texts().push_back({part, text}); }
};

// 1-based n x m matrix of row pointers over one block.
struct Mat {
  std::vector<double> store;
  std::vector<double *> rows;
  Mat(long n, long m) : store((size_t)(n + 1) * (size_t)(m + 1), 0.0), rows((size_t)n + 1)
  {
    for (long i = 0; i <= n; i++) rows[(size_t)i] = &store[(size_t)i * (size_t)(m + 1)];
  }
  double **p() { return rows.data(); }
  double *operator[](long i) { return rows[(size_t)i]; }
};

// Reads the "y x" columns of a fixture in tests/data/numerics (lines starting
// with '#' are comments) into 1-based vectors.
#include <fstream>
#include <sstream>
inline void ReadFixture(const std::string &name, std::vector<double> &y, std::vector<double> &x)
{
  std::ifstream in(std::string(VEXA_TEST_DATA) + "/numerics/" + name);
  y.assign(1, 0.0);
  x.assign(1, 0.0);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double a, b;
    if (s >> a >> b) {
      y.push_back(a);
      x.push_back(b);
    }
  }
}
