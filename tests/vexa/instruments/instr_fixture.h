// Shared fixture of the instrument tests: a private scratch folder made
// current, the records the units change restored afterwards, message boxes
// answered from a queue (questions) or with OK, and the lines sent to the
// message window and the status bar recorded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "support/box_queue.h"
#include "platform/types.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/opseq/ops_links.h"

class InstrTest : public ::testing::Test {
public:
  InstrTest();
  ~InstrTest() override;
  static std::vector<std::wstring> msg_lines_;
  static std::vector<std::pair<int, std::wstring>> status_;

protected:
  void SetUp() override;
  void TearDown() override;

  // Answers to the next questions (boxes with more than one button), in order.
  // A question beyond them fails the test.
  static void Answer(std::initializer_list<int> answers) { BoxQueue::Answer(answers); }
  // Boxes of a caption whose text contains `part`.
  static int CountBoxes(const std::wstring &caption, const std::wstring &part) { return BoxQueue::Count(caption, part); }
  static bool SawText(const std::wstring &text) { return BoxQueue::Saw(text); }
  // The message window's lines joined, hides marked as "<HIDE>".
  static std::wstring MsgWindow();
  static std::wstring Status(int part);

  static void WriteBytes(const std::string &name, const std::vector<unsigned char> &bytes);
  static std::vector<unsigned char> ReadBytes(const std::string &name);
  static std::vector<float> ReadFloats(const std::string &name);
  static std::vector<int32_t> ReadLongs(const std::string &name);
  static void WriteFloats(const std::string &name, const std::vector<float> &v);
  static void WriteLongs(const std::string &name, const std::vector<int32_t> &v);
  static bool Exists(const std::string &name) { return std::filesystem::exists(name); }

  // Every box shown so far.
  static std::vector<QueuedBox> &boxes_;

  std::filesystem::path dir_, old_cwd_;

private:
  std::unique_ptr<BoxQueue> box_queue_;
  struct Saved;
  std::unique_ptr<Saved> saved_;
};
