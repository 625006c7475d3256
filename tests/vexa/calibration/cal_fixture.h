// Shared fixture of the calibration tests: a private folder made current for
// each test, the records restored afterwards, float and text files written and
// read back, and a message-box responder that records every box and answers
// the questions from a list the test sets.
#pragma once

#include <gtest/gtest.h>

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
