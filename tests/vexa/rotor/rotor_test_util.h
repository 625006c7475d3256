// Shared helpers of the rotor tests: a scratch folder that is the current
// folder for the test, and a message-box responder that records every box.
#pragma once

#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "support/temp_dir.h"

struct RotorBox {
  std::string caption, text;
};

// Records boxes and answers them from a queue (default: IDNO for questions,
// IDOK otherwise).
struct RotorBoxes {
  std::vector<RotorBox> seen;
  std::deque<int> answers;
  // Runs before a box is answered (e.g. to wait for a program to finish).
  std::function<void(const std::string &text)> before_answer;
};
extern RotorBoxes g_boxes;
void RotorInstallBoxes();

// A fresh folder made current for the test; removed afterwards.
struct RotorScratch : TempDir {
  RotorScratch() : TempDir("vexa_rotor_") {}
};

std::string RotorReadFile(const std::filesystem::path &p);
void RotorWriteFile(const std::filesystem::path &p, const std::string &text);
