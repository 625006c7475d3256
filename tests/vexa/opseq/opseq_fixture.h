// Shared test fixture of the file operations: a private temporary folder made
// current for each test, float files written and read back, and a message-box
// responder that records every box and answers from a list the test sets;
// the link slots a test fills are put back after it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "support/box_queue.h"
#include "support/record_arrays.h"
#include "support/input_change.h"
#include "support/special_files.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

class OpseqTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the values as a headerless float32 file.
  static void WriteFloats(const std::string &name, const std::vector<float> &values);
  static std::vector<float> ReadFloats(const std::string &name);
  static std::vector<char> ReadBytes(const std::string &name);
  static std::vector<float> Ramp(int n, float start = 0.0f, float step = 1.0f);
  // The rows of a text file of two numbers a line.
  static std::vector<std::pair<double, double>> ReadPairs(const std::string &name);
  // Names of the files in the test folder, sorted.
  static std::vector<std::string> Files();

  // Answers given, in order, to the boxes with more than one button (the
  // list replaces the answers not yet given); boxes with one button are
  // answered OK. An unexpected question fails the test.
  static void Answer(std::initializer_list<int> answers) { answers_.assign(answers.begin(), answers.end()); }
  static std::deque<int> &answers_;
  static std::vector<QueuedBox> &boxes_;
  // The sequence split of set 0 over sequences of 1000 points (step 1): bands
  // of `width` points around point 500 with a gap of `gap`, segment step
  // 100, no step list.
  static void SplitSettings(double width, double gap = 0.0) {
    Cnv.Seq_Sz[0] = 1000;
    Dsp.Frq_Stp[3] = 1.0;
    Cnv.BB_SegStp = 100.0;
    Cnv.BB_Ctr = 500.0;
    Cnv.BB_Width = width;
    Cnv.BB_Gap = gap;
    Cnv.Seg_TFlnm[0] = 0;
  }
  // Limits on for processing set `set`, from mark lo to mark hi.
  static void Limits(short set, LONG lo, LONG hi) {
    Cnv.Limit_Stat[set] = TRUE;
    Win.Mark_LAry[set][0] = lo;
    Win.Mark_LAry[set][1] = hi;
  }
public:
  // How ChangeAtCheck alters an input.
  using Change = InputChange;

protected:
  // The next check of the input `name` (CheckedInputHook) finds it grown by
  // 4 bytes, cut to 4 bytes or its first point rewritten in place, as if
  // another program wrote to it while it was read. kNone disarms it.
  static void ChangeAtCheck(const std::string &name, Change how);
  // The inputs that give no result: empty, 3 bytes, grown, cut or rewritten
  // in place while read, and the present kinds that are no regular file.
  // `cause` is what the warning says of it after its name (for a kind that is
  // no regular file: after "THE FILE ").
  struct BadInput {
    std::string what;
    SpecialFile special; // kMissing for the changed kinds
    Change change;
    std::wstring cause;
  };
  static std::vector<BadInput> BadInputs();
  // Puts `name` (which must not exist) in place as kind k: the special thing,
  // or `values` with a time a day old (so that a rewrite is seen however
  // coarse the clock of the file system) and the change armed for its next
  // check.
  static void MakeBadInput(const BadInput &k, const std::string &name, const std::vector<float> &values);
  // The same for a text input: `text` in place of the values.
  static void MakeBadText(const BadInput &k, const std::string &name, const std::string &text);
  // The boxes whose text holds "[name]" and the cause of k.
  static int NamedBoxes(const BadInput &k, const std::string &name);
  // The boxes with this caption whose text contains `part`.
  static int CountBoxes(const std::wstring &caption, const std::wstring &part) { return BoxQueue::Count(caption, part); }

  std::filesystem::path dir_;
  std::filesystem::path old_cwd_;
  std::unique_ptr<BoxQueue> box_queue_;
  // The records the operations change, put back after the test (the arrays
  // a test made in Cnv and Cnl freed).
  std::unique_ptr<RecordKeeper<CNLDEF>> cnl_saved_;
  std::unique_ptr<RecordKeeper<CNVDEF>> cnv_saved_;
  std::unique_ptr<RecordKeeper<DSPDEF>> dsp_saved_;
  std::unique_ptr<RecordKeeper<WINDEF>> win_saved_;
  // The link slots as they were before the test; put back after it.
  OPSLINKSDEF links_saved_ = OpsLinks;

  ~OpseqTest() override { OpsLinks = links_saved_; }
};

// A wide text buffer of 200 characters holding `name`, as the engine's callers pass.
struct Name {
  TCHAR buf[200];
  explicit Name(const wchar_t *name);
  operator TCHAR *() { return buf; }
};
