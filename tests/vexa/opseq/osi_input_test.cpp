// The text inputs of the file operations and of CUTSECT_FILE, read whole
// through the checked input: lines as the line reader ends them, and every
// text input that is no regular file or changes while it is read refused with
// its name and the cause, the outputs left as they were.
#include "opseq_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/opseq/pulse_height.h"
#include "vexa/opseq/smooth_ops.h"

namespace {

class TextInputs : public OpseqScriptTest {
protected:
  // A text input of an operation: the records it needs, a good text for it,
  // the run (TRUE when the operation succeeded) and the outputs that a
  // refused run must leave as they were.
  struct Reader {
    const char *what;
    std::function<void()> setup;
    const char *text;
    std::function<bool()> run;
    std::vector<std::string> outputs;
  };
  static std::vector<Reader> Readers() {
    static OSICALPRM cal{};
    cal.pos_flnm = L"list.txt";
    cal.nrm_flnm = L"";
    return {
        {"split step list",
         [] {
           SplitSettings(250.0);
           std::wcscpy(Cnv.Seg_TFlnm, L"list.txt");
           WriteFloats("in.bin", Ramp(2000));
         },
         "1 1 0\r\n2 2 0\n",
         [] { return OSIFile(0, 0, OSI_BBSPLIT, Name(L"in.bin"), Name(L"bb"), 0, FALSE, FALSE) != FALSE; },
         {"bb000", "bb001", "bb002"}},
        {"sequence co-add table",
         [] {
           Cnv.Seq_Sz[0] = 4;
           Cnv.Seq_Tot[0] = 2;
           std::wcscpy(Cnv.Seg_TFlnm, L"list.txt");
           WriteFloats("in.bin", Ramp(20, 1.0f));
         },
         "2 2\n3 3\n",
         [] { return OSIFile(0, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE) != FALSE; },
         {"out.bin"}},
        {"position file",
         [] { WriteFloats("in.bin", Ramp(8)); },
         "3 2.0\n",
         [] { return OsiFileWith(0, 0, OSI_SCALE2POS, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE, &cal) != FALSE; },
         {"out.bin"}},
        {"function file",
         [] {
           Cnv.Seq_Sz[0] = 2;
           std::wcscpy(Cnv.SclOfs_TFlnm[0], L"list.txt");
           WriteFloats("in.bin", Ramp(4));
         },
         "LINEAR\n2 1\n",
         [] { return OSIFile(0, 0, OSI_SCLOFS, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE) != FALSE; },
         {"out.bin"}},
        {"deglitch list",
         [] { WriteFloats("in.bin", Ramp(16)); },
         "3 7.5\n",
         [] {
           // The loose call writes to the caller's descriptor: a refused list
           // adds nothing to it.
           const int i_fd = ::open("in.bin", O_RDONLY), o_fd = ::open("out.bin", O_WRONLY | O_APPEND);
           const bool ok = DeglitchSub(i_fd, o_fd, Name(L"list.txt"), 1) != FALSE;
           ::close(i_fd);
           ::close(o_fd);
           return ok;
         },
         {"out.bin"}},
        {"pulse-height noise file",
         [] {
           OpsLinks.PMTDiscLvl = PMTDiscLvl;
           Cnv.PMTDisc_SkipTot = 3;
           Cnv.PMTDisc_LvlTot = 4;
           Cnv.PMTDisc_LvlLo = -0.1;
           Cnv.PMTDisc_LvlHi = -0.4;
           WriteFloats("in.bin", {0.0f, -0.1f, -0.5f, -0.05f, 0.0f, -0.3f, -0.2f, -0.1f});
           inputs_ = {L"list.txt"};
           Answer({IDYES, IDYES}); // negative going; write the S/N file
         },
         "-0.10000000 2\n-0.20000000 0\n-0.30000000 1\n-0.40000000 0\n",
         [] { return OSIFile(0, -1, OSI_PMTDISC, Name(L"in.bin"), Name(L"pha"), 0, FALSE, FALSE) != FALSE; },
         {"pha_SN.txt"}},
        {"CUTSECT_FILE section list",
         [] { WriteFloats("in.bin", Ramp(20)); },
         "0\n5\n12\n",
         [] { return RunCutSect(); },
         {"pos000", "pos001"}},
    };
  }
  static bool RunCutSect() {
    // The run itself always ends; its warnings say whether the command failed.
    return current_->Run("CUTSECT_FILE\n2 in.bin pos 0 0 1 0 list.txt\n") && current_->Warnings().empty();
  }
  void SetUp() override {
    OpseqScriptTest::SetUp();
    current_ = this;
  }
  // Puts every output in place with the value 9.
  static void OldOutputs(const Reader &r) {
    for (const std::string &o : r.outputs) WriteFloats(o, {9});
  }
  static void ExpectOldOutputs(const Reader &r) {
    for (const std::string &o : r.outputs) EXPECT_EQ(ReadFloats(o), std::vector<float>{9}) << o << " was replaced";
  }
  static TextInputs *current_;
};

TextInputs *TextInputs::current_ = nullptr;

// A good text in every reader works, CRLF lines as LF lines; a text input that
// is no regular file (a folder, a FIFO, which must not hold the call, a
// device) or that was grown, cut or rewritten while it was read is named with
// the cause, and no output is replaced.
TEST_F(TextInputs, EveryTextInputIsChecked) {
  for (const Reader &r : Readers()) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove_all("list.txt");
    r.setup();
    OldOutputs(r);
    std::ofstream("list.txt", std::ios::binary) << r.text;
    boxes_.clear();
    EXPECT_TRUE(r.run()) << "the run with a good text";
    for (const BadInput &k : BadInputs()) {
      if (k.special == SpecialFile::kEmpty || k.special == SpecialFile::kThreeBytes) continue; // short texts are texts
      SCOPED_TRACE(k.what);
      std::filesystem::remove_all("list.txt");
      r.setup();
      OldOutputs(r);
      MakeBadText(k, "list.txt", r.text);
      boxes_.clear();
      EXPECT_FALSE(r.run());
      EXPECT_EQ(NamedBoxes(k, "list.txt"), 1) << "no warning naming the text input and the cause";
      ExpectOldOutputs(r);
      ChangeAtCheck("", Change::kNone);
    }
  }
}

// A text changed after it was read whole and before the result is put in
// place: the check at the end of the call finds it, and the output stays.
TEST_F(TextInputs, ATextChangedAfterItsReadReplacesNothing) {
  static int checks = 0;
  CheckedInputHook = [](const CheckedInput &in) {
    if (PlatformNativePath(in.Name()) == "list.txt" && ++checks == 2)
      std::ofstream("list.txt", std::ios::binary | std::ios::app) << "9 9 9\n";
  };
  for (const Reader &r : Readers()) {
    if (std::string(r.what) == "deglitch list") continue; // a loose call: its caller puts the result in place
    SCOPED_TRACE(r.what);
    checks = 0;
    r.setup();
    OldOutputs(r);
    std::ofstream("list.txt", std::ios::binary | std::ios::trunc) << r.text;
    boxes_.clear();
    EXPECT_FALSE(r.run());
    EXPECT_EQ(CountBoxes(L"Warning", L"[list.txt] CHANGED WHILE IT WAS READ"), 1);
    ExpectOldOutputs(r);
  }
  CheckedInputHook = nullptr;
}

// The lines of a text as the line reader ends them: LF, CRLF and a lone CR
// end a line, an empty line stays, the end of the file ends the last line
// with or without its end, UTF-8 is decoded and other bytes taken as
// Latin-1; a line end split over two reads of the reader's buffer, and a
// line longer than the buffer, come out as from any other place.
TEST_F(TextInputs, LinesEndAsTheLineReaderEndsThem) {
  struct Case {
    const char *what;
    std::string text;
    std::vector<std::wstring> lines;
  };
  const size_t B = CheckedInput::LINE_BUFFER;
  const std::string edge(B - 1, 'x');
  const std::string longer(2 * B + 5, 'z');
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"LF", "a\nb\n", {L"a", L"b"}},
      {"CRLF", "a\r\nb\r\n", {L"a", L"b"}},
      {"lone CR", "a\rb\r", {L"a", L"b"}},
      {"no end on the last line", "a\n\nb", {L"a", L"", L"b"}},
      {"CR then LF then CR", "a\r\n\r\nb", {L"a", L"", L"b"}},
      {"UTF-8", "\xc3\xa9t\xc3\xa9\n", {L"\u00e9t\u00e9"}},
      {"Latin-1", "\xe9t\xe9\n", {L"\u00e9t\u00e9"}},
      {"CRLF split at the buffer's end", edge + "\r\ny", {std::wstring(B - 1, L'x'), L"y"}},
      {"lone CR at the buffer's end", edge + "\ry\n", {std::wstring(B - 1, L'x'), L"y"}},
      {"CR at the buffer's end, LF and an empty line after", edge + "\r\n\ny", {std::wstring(B - 1, L'x'), L"", L"y"}},
      {"a line longer than the buffer", longer + "\nw", {std::wstring(2 * B + 5, L'z'), L"w"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("t.txt", std::ios::binary | std::ios::trunc) << c.text;
    CheckedInput in;
    ASSERT_EQ(CheckedOpenText(&in, L"t.txt"), L"");
    std::vector<std::wstring> lines;
    std::wstring line;
    while (in.ReadLine(&line)) lines.push_back(line);
    EXPECT_EQ(CheckedTextFault(in), L"");
    EXPECT_EQ(lines, c.lines);
  }
}

// The line reader reads no further than the length the file had at its
// open, and a file cut under it ends the lines early and is named by the
// check with where its reads ended.
TEST_F(TextInputs, TheLineReaderStopsAtTheLengthOfTheOpen) {
  const size_t B = CheckedInput::LINE_BUFFER;
  std::string text;
  while (text.size() < 3 * B) text += "1234567\n";
  std::ofstream("t.txt", std::ios::binary | std::ios::trunc) << text;
  {
    CheckedInput in;
    ASSERT_EQ(CheckedOpenText(&in, L"t.txt"), L"");
    std::ofstream("t.txt", std::ios::binary | std::ios::app) << "more\n";
    size_t n = 0;
    std::string line;
    while (in.ReadLine(&line)) n++;
    EXPECT_EQ(n, text.size() / 8);
    EXPECT_EQ(CheckedTextFault(in), L"ASCII FILE [t.txt] CHANGED WHILE IT WAS READ");
  }
  std::ofstream("t.txt", std::ios::binary | std::ios::trunc) << text;
  CheckedInput in;
  ASSERT_EQ(CheckedOpenText(&in, L"t.txt"), L"");
  std::string line;
  ASSERT_TRUE(in.ReadLine(&line));
  std::filesystem::resize_file("t.txt", B + 4);
  size_t n = 1;
  while (in.ReadLine(&line)) n++;
  EXPECT_EQ(n, (B + 4) / 8 + 1);  // the first buffer's lines, then what was left up to the cut
  EXPECT_NE(CheckedTextFault(in).find(L"ASCII FILE [t.txt] "), std::wstring::npos);
}

} // namespace
