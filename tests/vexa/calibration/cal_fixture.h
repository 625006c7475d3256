// Shared fixture of the calibration tests: a private folder made current for
// each test, the records restored afterwards, float and text files written and
// read back, and a message-box responder that records every box and answers
// the questions from a list the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/box_queue.h"
#include "support/calibration_records.h"
#include "support/temp_dir.h"

class CalTest : public ::testing::Test, public TestFiles {
 protected:
  void SetUp() override;
  void TearDown() override;

  static bool Exists(const std::string &name);
  // Names of the files in the test folder, sorted.
  static std::vector<std::string> Files();

  // Answers, in order, to the boxes with more than one button (the list
  // replaces the answers not yet given); boxes with one button are answered
  // OK. An unexpected question fails the test.
  static void Answer(std::initializer_list<int> answers) { answers_.assign(answers.begin(), answers.end()); }
  // Boxes seen so far; those of a caption whose text contains `part`.
  static const std::vector<QueuedBox> &Boxes() { return boxes_; }
  static int CountBoxes(const std::wstring &caption, const std::wstring &part) { return BoxQueue::Count(caption, part); }
  static void ClearBoxes() { boxes_.clear(); }
  // Lines posted to the message window.
  static const std::vector<std::wstring> &MsgLines() { return msg_lines_; }
  static bool MsgHas(const std::wstring &part);

  static std::deque<int> &answers_;
  static std::vector<QueuedBox> &boxes_;
  static std::vector<std::wstring> msg_lines_;

 private:
  static BOOL MsgWindow(BOOL show);
  std::unique_ptr<TempDir> scratch_;
  std::unique_ptr<BoxQueue> box_queue_;
  CalibrationRecords records_;
};

// Inputs of the AOM calibration in processing set 0: K sweeps of S samples;
// the ramp climbs from 1 V to 9 V in each, which the linear ramp table (RF
// 185 to 315 MHz, factor 4) maps onto offsets 0 to 520 MHz, one free spectral
// range. The data are G of that frequency, the error signals zero, the marker
// signal 1 and the jump points "Mks" the sweep starts.
struct AomSweeps {
  static constexpr int K = 6, S = 2000;
  static constexpr double kPi = 3.14159265358979323846;
  static double Frq(int t) { return ((t % S) + 0.5) / S * 520.0; }
  static double G(double f) { return 2.0 + std::sin(2 * kPi * f / 520.0); }
  // Roles: data 8 ("Data"), ramp 1 ("Ramp"), error 4 and 6 ("Err1", "Err1b"),
  // marker 3 ("Mk"), output 7 ("Out").
  static void Write();
};

