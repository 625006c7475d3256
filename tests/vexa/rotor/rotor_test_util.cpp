/*
 * Keeps the shared message-box record and the file helpers: RotorInstallBoxes resets g_boxes and
 * routes every box to Responder, which logs each box, runs the hook and then answers it.
 */
#include "rotor_test_util.h"

#include <fstream>
#include <sstream>

#include "vexa/rotor/rotor_text.h"

RotorBoxes g_boxes;

// Answers come from the queue in order; once it is empty, a yes/no or yes/no/cancel box gets IDNO
// and any other box gets IDOK.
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
