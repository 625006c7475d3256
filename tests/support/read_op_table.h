// A table of reading operations run against every kind of input
// (support/input_spoil.h): each operation is made ready with good inputs and
// older outputs in the current (scratch) folder, one input is replaced by a
// kind, and the operation runs. Whatever the kind, the older outputs stay
// byte for byte (an output that is the input itself keeps what the kind made
// of it), a warning says what happened (naming the input and the cause where
// the kind has words of its own), nothing waits on the FIFO or reads the
// device, and no temporary of the replace writer is left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/input_spoil.h"
#include "support/msgbox_recorder.h"

struct ReadOp {
  std::string name;
  std::vector<std::string> inputs;   // files of the current folder the operation reads
  std::vector<std::string> outputs;  // files it would replace; they must stay as they were
  std::function<void()> prepare;     // writes the good inputs (and sets the records)
  std::function<bool()> run;         // TRUE when the operation gave its result
  // What the warning says after the name of an empty or 3-byte input; null:
  // such an input is taken by the reader's own rules (its own warning).
  const wchar_t *short_cause = nullptr;
  // The empty and 3-byte kinds are not run: such an input is good data, or
  // has rules of its own that the operation's own tests cover.
  bool skip_short = false;
  bool in_place = false;  // the one output is the input itself
  // TRUE while what the operation keeps in memory is as it was before it
  // ran (a set, a record); null: it keeps nothing there.
  std::function<bool()> untouched = nullptr;
};

struct ReadCase {
  size_t op, input, kind;
};

// Every operation, input and kind of the table.
inline void PrintTo(const ReadCase &c, std::ostream *os) { *os << "operation " << c.op << ", input " << c.input << ", kind " << c.kind; }

inline std::vector<ReadCase> ReadCases(const std::vector<ReadOp> &ops) {
  std::vector<ReadCase> cases;
  for (size_t o = 0; o < ops.size(); o++)
    for (size_t i = 0; i < ops[o].inputs.size(); i++)
      for (size_t k = 0; k < Spoils().size(); k++)
        if (!(ops[o].skip_short && SpoilIsShort(Spoils()[k].spoil))) cases.push_back({o, i, k});
  return cases;
}

// The name of a case: "<operation>_<input>_<kind>".
inline std::function<std::string(const ::testing::TestParamInfo<ReadCase> &)> ReadCaseNames(
    const std::vector<ReadOp> &ops) {
  return [&ops](const ::testing::TestParamInfo<ReadCase> &info) {
    const ReadCase &c = info.param;
    return InputCaseName(ops[c.op].name, ops[c.op].inputs[c.input], Spoils()[c.kind].name);
  };
}

inline bool BoxSays(MsgBoxRecorder *boxes, const std::wstring &a, const std::wstring &b = L"") {
  for (const RecordedBox &box : boxes->Boxes())
    if (box.text.find(a) != std::wstring::npos && box.text.find(b) != std::wstring::npos) return true;
  return false;
}

// An older output the operation must leave as it is.
inline void TestWriteOlder(const std::string &name) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << "OLDER " << name << "\n";
}

// The operations give their results on the good inputs of the table, so that
// a refusal in the table comes from the kind of input alone.
inline void ExpectGoodInputsGiveResults(const std::vector<ReadOp> &ops) {
  for (const ReadOp &op : ops) {
    SCOPED_TRACE(op.name);
    op.prepare();
    EXPECT_TRUE(op.run());
  }
}

inline void RunReadCase(const ReadOp &op, const ReadCase &c, MsgBoxRecorder *boxes) {
  namespace fs = std::filesystem;
  const SpoilKind &kind = Spoils()[c.kind];
  const std::string input = op.inputs[c.input];
  op.prepare();
  std::map<std::string, std::string> before;
  for (const std::string &o : op.outputs) {
    if (!op.in_place) TestWriteOlder(o);
    before[o] = FileBytes(o);
  }
  std::map<std::string, std::string> inputs_before;
  for (const std::string &in : op.inputs) inputs_before[in] = FileBytes(in);
  const std::string input_before = inputs_before[input];
  boxes->Clear();
  SpoilInput(input, kind.spoil);
  const bool ran = op.run();
  UnspoilInputs();

  if (!SpoilIsShort(kind.spoil)) {
    EXPECT_FALSE(ran) << "the operation gave a result";
  }
  for (const std::string &o : op.outputs) {
    if (!op.in_place) {
      EXPECT_TRUE(fs::is_regular_file(o)) << o;
      EXPECT_EQ(FileBytes(o), before[o]) << o << " was replaced";
    } else if (SpoilIsChange(kind.spoil)) {
      EXPECT_EQ(FileBytes(o), ChangedBytes(kind.spoil, input_before)) << o << " was replaced";
    } else if (!SpoilIsShort(kind.spoil)) {
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(o))) << o << " was replaced by a file";
    }
  }
  // The inputs are left alone: the others as they were, the one of the kind
  // as the kind made it.
  for (const std::string &in : op.inputs) {
    if (in != input) {
      EXPECT_EQ(FileBytes(in), inputs_before[in]) << in << " was changed";
    } else if (SpoilIsChange(kind.spoil)) {
      EXPECT_EQ(FileBytes(in), ChangedBytes(kind.spoil, input_before)) << in << " was changed";
    } else if (!SpoilIsShort(kind.spoil)) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(in)) && !fs::is_regular_file(fs::symlink_status(in)))
          << in << " was replaced";
    }
  }
  if (op.untouched && !SpoilIsShort(kind.spoil)) {
    EXPECT_TRUE(op.untouched()) << "the operation kept a result in memory";
  }
  const std::wstring named = L"[" + std::wstring(input.begin(), input.end()) + L"]";
  if (kind.cause != nullptr) {
    EXPECT_TRUE(BoxSays(boxes, named, kind.cause)) << "no warning names the input and the cause";
  } else if (op.short_cause != nullptr) {
    EXPECT_TRUE(BoxSays(boxes, named, op.short_cause)) << "no warning names the input and the cause";
  } else {
    EXPECT_FALSE(boxes->Boxes().empty()) << "no warning";
  }
  EXPECT_TRUE(TemporariesIn(".").empty()) << "a temporary was left";
}
