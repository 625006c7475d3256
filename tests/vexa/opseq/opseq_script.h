// Shared fixture of the operation-sequence tests: a script written into the
// test folder and run by the interpreter on the test's thread, the log read
// back, and a stand-in of the input dialog answering from a list.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "opseq_fixture.h"
#include "vexa/core/text.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/mti.h"

class OpseqScriptTest : public OpseqTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the script as "Run1.dat" (8-bit bytes as given) and runs it with
  // the substitution string "1"; `answers` follow the editor question, which
  // is answered with Cancel (no editor). Returns whether the run cleared the
  // slot flag it found set.
  bool Run(const std::string &script, const std::vector<int> &answers = {});
  // Runs `script` in the sub-folder "script" and `direct` in "direct", both
  // from the same records and the same fixture files (name -> bytes), and
  // expects the same files with the same bytes afterwards (the script and its
  // log aside). `answers` go to the script run, `direct_answers` to the other.
  void ExpectSameAsDirect(const std::string &script, const std::map<std::string, std::string> &fixtures,
                          const std::function<void()> &direct, const std::vector<int> &answers = {},
                          const std::vector<int> &direct_answers = {});
  // The bytes of a float file, for fixtures.
  static std::string Floats(const std::vector<float> &v);
  // Name -> bytes of every file of the current folder.
  static std::map<std::string, std::string> Snapshot();

  // TRUE when `text` begins with `prefix`.
  static bool Begins(const std::wstring &text, const std::wstring &prefix) { return text.rfind(prefix, 0) == 0; }

  // Lines of "OpSeq.log".
  static std::vector<std::string> Log();
  // The Warning texts shown, in order.
  static std::vector<std::wstring> Warnings();

  // Answers of the input dialog; an empty list cancels it.
  static std::deque<std::wstring> inputs_;
  static std::vector<std::wstring> prompts_;
  static BOOL InputStandIn();

  CNLDEF cnl_saved_;
  AOMDEF aom_saved_;
  MTIDEF mti_saved_;
};
