#include "rotor_test_util.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "vexa/rotor/rotor_text.h"

RotorBoxes g_boxes;

static int Responder(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
  g_boxes.seen.push_back({RotorUtf8(caption), RotorUtf8(text)});
  if (g_boxes.before_answer) g_boxes.before_answer(g_boxes.seen.back().text);
  if (!g_boxes.answers.empty()) {
    int a = g_boxes.answers.front();
    g_boxes.answers.pop_front();
    return a;
  }
  UINT b = type & MB_BUTTONMASK;
  return (b == MB_YESNO || b == MB_YESNOCANCEL) ? IDNO : IDOK;
}

void RotorInstallBoxes() {
  g_boxes.seen.clear();
  g_boxes.answers.clear();
  g_boxes.before_answer = nullptr;
  SetMessageBoxHandler(Responder);
}

RotorScratch::RotorScratch() {
  static std::atomic<int> n{0};
  dir = std::filesystem::temp_directory_path() /
        ("vexa_rotor_" + std::to_string(getpid()) + "_" + std::to_string(n++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  old_ = std::filesystem::current_path();
  std::filesystem::current_path(dir);
}

RotorScratch::~RotorScratch() {
  std::filesystem::current_path(old_);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string RotorReadFile(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void RotorWriteFile(const std::filesystem::path &p, const std::string &text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}
