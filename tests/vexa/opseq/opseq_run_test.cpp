// The operation-sequence interpreter: choosing the script, the editors, the
// log, the START/STOP sections, refusals of garbled scripts, the stop
// request, and runs of randomly damaged scripts.
#include "opseq_script.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "vexa/core/text.h"
#include "vexa/opseq/opseq_run.h"
#include "vexa/opseq/ops_control.h"

namespace {

// Adds readers over what a run leaves behind: which channels a CHNSUB set, the exact text of a
// file, and the questions asked in order. Tests can then check effects without parsing the log.
class OpseqRun : public OpseqScriptTest {
protected:
  // Channels whose data file a run set to "C<k>" through CHNSUB.
  static std::set<int> Ran() {
    std::set<int> s;
    // Only channels 0 to 8 are checked, and a name counts only on an exact match with "C<k>".
    // Tests therefore blank every name before a run, so that names left by earlier runs are not
    // counted.
    for (int k = 0; k < 9; ++k)
      if (std::wstring(Dsp.TFlnm[k]) == L"C" + std::to_wstring(k)) s.insert(k);
    return s;
  }
  // For example, Chn(3) gives "CHNSUB\n3 C3\n". A run of it sets channel 3 to "C3", and Ran() then
  // reports 3.
  static std::string Chn(int k) { return "CHNSUB\n" + std::to_string(k) + " C" + std::to_string(k) + "\n"; }
  static std::string Text(const std::string &name) {
    // The bytes are kept as read, carriage returns included, so the script's own text can be
    // compared after a run.
    const std::vector<char> b = ReadBytes(name);
    return std::string(b.begin(), b.end());
  }
  static std::vector<std::wstring> Questions() {
    std::vector<std::wstring> q;
    // Boxes keep the order in which they were shown. SectionRules drops the first one, the editor
    // question that Run answers before any line runs.
    for (auto &b : boxes_)
      if (b.caption == L"Question") q.push_back(b.text);
    return q;
  }
};

TEST_F(OpseqRun, LogsEveryLineReadAndEveryCommand) {
  // Comment and blank lines between CHNSUB and its argument line are skipped. The expected log
  // shows no LINE entry for them, while the words after CHNSUB stay in its LINE entry.
  ASSERT_TRUE(Run("# a comment\n\nCHNSUB   trailing words\n# skipped\n   \n  3 Data?.bin\nCALIB\n150 300 900.0 100\n"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"OPSEQ LINE=[# a comment]", "OPSEQ LINE=[]",
                                             "OPSEQ LINE=[CHNSUB   trailing words]", "   OPSEQ CMD=[CHNSUB] CMD_ID=[0]",
                                             "   OPSEQ ARGS=[  3 Data?.bin]", "OPSEQ LINE=[CALIB]",
                                             "   OPSEQ CMD=[CALIB] CMD_ID=[27]", "   OPSEQ ARGS=[150 300 900.0 100]"}));
  // The "?" in Data?.bin takes the substitution string "1" that Run sets, so channel 3 gets
  // Data1.bin.
  EXPECT_EQ(std::wstring(Dsp.TFlnm[3]), L"Data1.bin");
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 850.0);
}

// Each case lists the answers given after the editor's Cancel, the channels that must run, the
// questions after the editor question, and the Info report text or an empty one.
TEST_F(OpseqRun, SectionRules) {
  struct Case {
    const char *what;
    std::string script;
    std::vector<int> answers;
    std::set<int> ran;
    std::vector<std::wstring> questions;
    std::wstring report; // the automatic report, when one is shown
  };
  // YES runs the section, NO skips it, and CANCEL ends the run. In the "[-X" case, YES at START
  // runs channel 0, NO at the bare STOP skips channel 1, and YES at "STOP again" runs channel 2,
  // giving {0, 2}.
  const std::wstring q_tail = L"\n\nPERFORM OPERATION(S) [YES] | SKIP [NO] | ABORT [CANCEL]?";
  // In the "matching STOPs" case, "STOP basement" after "START base" goes on and is named in the
  // report beside CALIB as section [2]. "STOP other" ends the script, so channel 2 never runs.
  const std::vector<Case> cases = {
      {"no sections", Chn(0) + Chn(1), {}, {0, 1}, {}, L""},
      {"a STOP before any START ends the script", Chn(0) + "STOP\n" + Chn(1), {}, {0}, {}, L""},
      {"START alone is automatic", "START\n" + Chn(0) + "CALIB\n1 1 0 0\n", {}, {0}, {},
       L"AUTOMATIC OPERATIONAL SEQUENCE:\n\n[1] CALIB\t\t\n"},
      {"matching STOPs begin the next automatic sections",
       "START base\n" + Chn(0) + "STOP basement\n" + Chn(1) + "CALIB\n1 1 0 0\nSTOP other\n" + Chn(2), {}, {0, 1}, {},
       L"AUTOMATIC OPERATIONAL SEQUENCE:\n\n[2] CALIB\t\tbasement\n"},
      {"[-X tags ask at START and at every STOP",
       "START [-X1] fit\n" + Chn(0) + "STOP\n" + Chn(1) + "STOP again\n" + Chn(2), {IDYES, IDNO, IDYES}, {0, 2},
       {L"[1] [X1] [-X1] fit" + q_tail, L"[2] PERFORM OPERATION(S) [YES] | SKIP [NO] | ABORT [CANCEL]?",
        L"[2] [X1] again" + q_tail},
       L""},
      {"other [- tags skip their own section until a matching STOP",
       "START [-A1]\n" + Chn(0) + "STOP [A1x more\n" + Chn(1) + "STOP other\n" + Chn(2), {IDYES}, {1},
       {L"[1] [A1] [A1x more" + q_tail}, L""},
      {"Cancel ends the run", "START [-X1]\n" + Chn(0), {IDCANCEL}, {}, {L"[1] [X1] [-X1]" + q_tail}, L""},
      {"a [- tag ends automatic mode: no report",
       "START\nCALIB\n1 1 0 0\nSTART [-X2]\n" + Chn(0), {IDCANCEL}, {}, {L"[1] [X2] [-X2]" + q_tail}, L""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Blanking every channel name keeps Ran() from seeing channels set by earlier cases.
    for (int k = 0; k < 9; ++k) Dsp.TFlnm[k][0] = 0;
    boxes_.clear();
    ASSERT_TRUE(Run(c.script, c.answers));
    EXPECT_EQ(Ran(), c.ran);
    std::vector<std::wstring> q = Questions();
    // Run always answers the editor question first, so it is always the first question shown.
    q.erase(q.begin()); // the editor question
    EXPECT_EQ(q, c.questions);
    std::wstring report;
    // The last Info box is taken as the report. With no Info box the report stays empty, as in
    // every case not in automatic mode.
    for (auto &box : boxes_)
      if (box.caption == L"Info") report = box.text;
    EXPECT_EQ(report, c.report);
  }
}

// Run() is not used here because it forces the name Run1.dat. The test sets the script name and
// substitution string itself.
TEST_F(OpseqRun, ChoosingTheScript) {
  // A template present: the numbered copy is made and run, and named in Cnv.
  std::ofstream("OpASeq100.dat") << Chn(0);
  // The name OpASeq100.dat with the substitution "101" leads to the copy OpASeq101.dat, which is
  // checked below.
  wcscpy(Cnv.OpSeq_TFlnm, L"OpASeq100.dat");
  wcscpy(Cnv.OpSeq_Sub_TFlnm, L"101");
  Answer({IDCANCEL});
  // The slot flag is set the way a caller sets it. The run must clear it even though the editor
  // question is cancelled.
  Mti.FuncThread_Stat[1] = TRUE;
  CnvOperationSequence();
  EXPECT_FALSE(Mti.FuncThread_Stat[1]);
  EXPECT_EQ(ReadBytes("OpASeq101.dat").size(), Chn(0).size());
  EXPECT_EQ(std::wstring(Cnv.OpSeq_TFlnm), L"OpASeq101.dat");
  EXPECT_EQ(CountBoxes(L"Question", L"COPIED [OpASeq100.dat] TO [OpASeq101.dat]"), 1);
  EXPECT_EQ(Ran(), (std::set<int>{0}));
  // The next start offers the existing script; the copy never replaces it.
  std::ofstream("OpASeq101.dat", std::ios::trunc) << Chn(1);
  // Ran() is not reset between the two runs, so the expected set grows from {0} to {0, 1}.
  Answer({IDCANCEL});
  CnvOperationSequence();
  // This time the numbered file exists, so the run only offers an editor and runs the rewritten
  // text, Chn(1).
  EXPECT_EQ(CountBoxes(L"Question", L"OPSEQ FILE [OpASeq101.dat] EXISTS\n\nEDIT USING"), 1);
  EXPECT_EQ(Ran(), (std::set<int>{0, 1}));
}

TEST_F(OpseqRun, FallBackNamesWithoutATemplate) {
  wcscpy(Cnv.OpSeq_TFlnm, L"Missing100.dat");
  wcscpy(Cnv.OpSeq_Sub_TFlnm, L"7");
  CnvOperationSequence();
  // Neither fallback name exists, so one warning names both and nothing runs.
  EXPECT_EQ(CountBoxes(L"Warning", L"NEITHER OPSEQ FILE [OpSeq100F.dat] | [OpSeq7F.dat] EXISTS"), 1);
  // OpSeq06.dat is offered for copying to OpSeq7A.dat.
  std::ofstream("OpSeq06.dat") << Chn(4);
  // YES accepts the copy to OpSeq7A.dat and CANCEL declines the editor. The copied script then
  // sets channel 4.
  Answer({IDYES, IDCANCEL});
  CnvOperationSequence();
  EXPECT_EQ(CountBoxes(L"Question", L"OPSEQ FILE [OpSeq06.dat] EXISTS\n\nCOPY TO [OpSeq7A.dat] [YES] | ABORT [NO]?"), 1);
  EXPECT_EQ(Ran(), (std::set<int>{4}));
  // Declined: nothing runs.
  std::filesystem::remove("OpSeq7A.dat");
  std::filesystem::remove("OpSeq.log");
  // Channel 4 is blanked so that any run of the script would show again.
  Dsp.TFlnm[4][0] = 0;
  Answer({IDNO});
  CnvOperationSequence();
  EXPECT_EQ(Ran(), std::set<int>{});
  // No log means a declined copy ends before the run writes its log.
  EXPECT_FALSE(std::filesystem::exists("OpSeq.log"));
}

// A stand-in editor first on PATH records its arguments, one per line.
class Editors : public OpseqRun {
protected:
  // Writes two shell scripts, gvim and xdg-open, into bin/. Each appends every argument on its own
  // line to record.txt and its own name to who.txt. A test can then tell which editor started and
  // how the arguments were split.
  void SetUp() override {
    OpseqRun::SetUp();
    std::filesystem::create_directory("bin");
    for (const char *name : {"gvim", "xdg-open"}) {
      const std::string path = std::string("bin/") + name;
      std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" << (dir_ / "record.txt").string()
                          << "\"; done\nprintf '" << name << "\\n' >> \"" << (dir_ / "who.txt").string() << "\"\n";
      // Without the execute bit, the PATH search would not run them.
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // An unset PATH is kept as an empty string so TearDown can still restore it.
    const char *old = std::getenv("PATH");
    old_path_ = old ? old : "";
    // Putting bin first makes these scripts found before any installed editor of the same name.
    setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    // PATH is restored before the base teardown, so later tests run with the original search path.
    setenv("PATH", old_path_.c_str(), 1);
    OpseqRun::TearDown();
  }
  // The editors start separately from the run. WaitFor polls up to 500 times at 10 ms, about five
  // seconds, then waits 50 ms more so a script still writing can finish. A file that never appears
  // reads as empty.
  static std::string WaitFor(const std::filesystem::path &file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream f(file);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  std::string old_path_;
};

TEST_F(Editors, TheScriptNameArrivesAsOneArgumentAndNothingElseRuns) {
  // The name holds spaces, both kinds of quote, and a $(...) that a shell would expand. The editor
  // must receive it as one argument, and the touch must never happen.
  const std::string name = "my \"run\" $(touch pwned) 'x' 1.dat";
  std::ofstream(name) << Chn(2);
  wcscpy(Cnv.OpSeq_TFlnm, Utf8ToWide(name).c_str());
  wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
  // YES leads to gvim and NO to xdg-open, as the expected who.txt shows.
  for (int answer : {IDYES, IDNO}) {
    // The old records are removed so WaitFor waits for this round's editor and not the last one's.
    std::filesystem::remove(dir_ / "record.txt");
    std::filesystem::remove(dir_ / "who.txt");
    Answer({answer});
    CnvOperationSequence();
    EXPECT_EQ(WaitFor(dir_ / "who.txt"), answer == IDYES ? "gvim\n" : "xdg-open\n");
    EXPECT_EQ(WaitFor(dir_ / "record.txt"), name + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  // Both rounds still run the script, so channel 2 is set whichever editor was chosen.
  EXPECT_EQ(Ran(), (std::set<int>{2}));
}

TEST_F(OpseqRun, GarbledScriptsEndWithAWarningAndChangeNoFile) {
  struct Case {
    const char *what;
    std::string script;
    const wchar_t *warning;
  };
  // Long words on lines that stay within the line limit.
  const std::string long_name(1000, 'x');
  const std::vector<Case> cases = {
      {"binary bytes", "SCALE\n0 in.bin out.bin 2\x01\x02\n", L"HOLDS BINARY DATA"},
      {"a NUL", std::string("SCALE\n0 in.bin out\0.bin 2\n", 26), L"HOLDS BINARY DATA (CHARACTER CODE [0])"},
      {"a 1,000-character name", "SCALE\n0 in.bin " + long_name + " 2\n", L"LONGER THAN [199] CHARACTERS"},
      {"a 1,000-character keyword", long_name + "\n", L"LONGER THAN [255] CHARACTERS"},
      {"a keyword on the last line", Chn(0) + "SCALE\n",
       L"SCALE\n[SCALE] WRONG NUMBER [NEED 4+] OF PARAMETER ARGUMENTS [Run1.dat] IN:\n"},
      {"an unknown keyword", "FOO\n0 in.bin out.bin\n", L"COMMAND STR=[FOO] NOT VALID\n\nTOTAL COMMANDS=[55]\n\nABORTING"},
      {"a folder in a name", "SCALE\n0 in.bin ../out.bin 2\n", L"FILE NAME [../out.bin] IS NOT A BARE NAME"},
      {"a parent name", "REVERSE_FILE\n0 in.bin ..\n", L"FILE NAME [..] IS NOT A BARE NAME"},
      {"a drive prefix", "SQR\n0 C:in.bin out.bin\n", L"FILE NAME [C:in.bin] IS NOT A BARE NAME"},
      {"a ?? answered empty", "SCALE\n0 in.bin out??.bin 2\n", L"NO SUB STRING SPECIFIED"},
      {"a number out of range", "SCALE\n70000 in.bin out.bin 2\n", L"NUMBER [70000] OUT OF RANGE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied so Files() lists only what this case leaves.
    for (auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    WriteFloats("in.bin", Ramp(10));
    boxes_.clear();
    inputs_ = {L""};
    ASSERT_TRUE(Run(c.script));
    bool seen = false;
    for (auto &w : Warnings()) seen = seen || w.find(c.warning) != std::wstring::npos;
    EXPECT_TRUE(seen);
    // Only the log, the script and the untouched input remain, so no refused command created an
    // output.
    EXPECT_EQ(Files(), (std::vector<std::string>{"OpSeq.log", "Run1.dat", "in.bin"}));
    EXPECT_EQ(ReadFloats("in.bin"), Ramp(10));
  }
}

TEST_F(OpseqRun, ScriptsWithRefusedLinesAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char *what;
    std::string line; // placed between two commands that would run
    const wchar_t *warning; // empty: the script is accepted
  };
  // "#" followed by 1,497 characters of this string makes a comment of exactly 1,498 bytes, the
  // largest accepted. The case with a trailing "\r" shows the carriage return is not counted.
  const std::string at_limit(1498, 'y');
  const std::vector<Case> cases = {
      {"an argument line of 1,499 bytes", "SCALE\n0 in.bin out.bin 2 0 8" + std::string(1499 - 21, ' ') + "\n",
       L"LINE [4] LONGER THAN [1498] BYTES"},
      {"a comment of 5,000 bytes", "# " + std::string(4998, 'c') + "\n", L"LINE [3] LONGER THAN [1498] BYTES"},
      {"a comment of 1,498 bytes", "#" + at_limit.substr(1) + "\n", L""},
      {"a comment of 1,498 bytes and a carriage return", "#" + at_limit.substr(1) + "\r\n", L""},
      {"German and euro signs in a comment", "# Ma\xC3\x9F" "e in \xE2\x82\xAC \xC3\x9F\n", L""},
      {"a four-byte character", "# \xF0\x9F\x98\x80\n", L""},
      {"a Latin-1 byte", "# caf\xE9" "\n", L"LINE [3] HOLDS A BYTE [233] THAT IS NOT UTF-8 TEXT AT COLUMN [6]"},
      {"an overlong form", "# \xC0\xAF\n", L"LINE [3] HOLDS A BYTE [192] THAT IS NOT UTF-8 TEXT"},
      {"a surrogate", "# \xED\xA0\x80\n", L"LINE [3] HOLDS A BYTE [237] THAT IS NOT UTF-8 TEXT"},
      {"a cut character at the line end", "# \xE2\x82\n", L"LINE [3] HOLDS A BYTE [226] THAT IS NOT UTF-8 TEXT"},
      {"a C1 control code", "# \xC2\x85\n", L"LINE [3] HOLDS BINARY DATA (CHARACTER CODE [133])"},
      {"a carriage return inside a line", "# a\rb\n", L"LINE [3] HOLDS BINARY DATA (CHARACTER CODE [13])"},
      {"a DEL", "# \x7F\n", L"LINE [3] HOLDS BINARY DATA (CHARACTER CODE [127])"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    for (int k = 0; k < 9; ++k) Dsp.TFlnm[k][0] = 0;
    boxes_.clear();
    // The tested line sits between Chn(1) and Chn(2). A refusal before anything runs therefore
    // leaves both channels unset.
    ASSERT_TRUE(Run(Chn(1) + c.line + Chn(2)));
    if (c.warning[0] == 0) {
      EXPECT_TRUE(Warnings().empty());
      EXPECT_EQ(Ran(), (std::set<int>{1, 2}));
      continue;
    }
    // A refused script gives exactly one warning, the first fault found.
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(c.warning), std::wstring::npos) << WideToUtf8(Warnings()[0].c_str());
    EXPECT_EQ(Ran(), std::set<int>{}) << "nothing runs";
    // Nothing runs, so only the log and the script exist afterwards.
    EXPECT_EQ(Files(), (std::vector<std::string>{"OpSeq.log", "Run1.dat"}));
  }
}

TEST_F(OpseqRun, UnicodeFileNamesAreTakenAsWritten) {
  WriteFloats("in.bin", Ramp(10));
  // The name's non-ASCII bytes must pass through unchanged, with "?" becoming "1". A scale of 2
  // doubles the ramp.
  ASSERT_TRUE(Run("SCALE\n0 in.bin Gr\xC3\xB6\xC3\x9F" "e?.bin 2\n"));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(ReadFloats("Gr\xC3\xB6\xC3\x9F" "e1.bin"), Ramp(10, 0.0f, 2.0f));
}

TEST_F(OpseqRun, ACommandNeverWritesOverTheScriptOrItsLog) {
  WriteFloats("in.bin", Ramp(10));
  std::ofstream("Run1.dat") << "placeholder\n";
  // The hard link gives the script a second name, so a refusal has to catch the same file under
  // any name.
  std::filesystem::create_hard_link("Run1.dat", "alias.dat");
  struct Case {
    const char *what;
    std::string script;
    const wchar_t *name;
  };
  const std::vector<Case> cases = {
      {"the script as output", "SCALE\n0 in.bin Run1.dat 2\n", L"FILE NAME [Run1.dat] NAMES [Run1.dat]"},
      {"the script by its number", "SCALE\n0 in.bin Run?.dat 2\n", L"FILE NAME [Run1.dat] NAMES [Run1.dat]"},
      {"a hard link to the script", "REVERSE_FILE\n0 in.bin alias.dat\n", L"FILE NAME [alias.dat] NAMES [Run1.dat]"},
      {"the log as output", "SQR\n0 in.bin OpSeq.log\n", L"FILE NAME [OpSeq.log] NAMES [OpSeq.log]"},
      {"the script deleted", "DELETE_FILE\n0 Run1.dat\n", L"FILE NAME [Run1.dat] NAMES [Run1.dat]"},
      {"the script as input", "SCALE\n0 Run1.dat out.bin 2\n", L"FILE NAME [Run1.dat] NAMES [Run1.dat]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    ASSERT_TRUE(Run(c.script));
    ASSERT_FALSE(Warnings().empty());
    EXPECT_NE(Warnings().back().find(c.name), std::wstring::npos) << WideToUtf8(Warnings().back().c_str());
    EXPECT_NE(Warnings().back().find(L"THE RUNNING OPERATIONAL SEQUENCE FILE OR ITS LOG"), std::wstring::npos);
    // Both names still hold the script text, so the refused command wrote through neither.
    EXPECT_EQ(Text("Run1.dat"), c.script);
    EXPECT_EQ(Text("alias.dat"), c.script);
    // The log still begins with the script's first line, so output did not overwrite it.
    EXPECT_EQ(Log()[0], "OPSEQ LINE=[" + c.script.substr(0, c.script.find('\n')) + "]");
    EXPECT_FALSE(std::filesystem::exists("out.bin"));
  }
  // A script named as the log is not emptied by the log.
  boxes_.clear();
  // Here the script itself is named OpSeq.log. It must be refused with a single warning, and the
  // file must keep Chn(3).
  std::ofstream("OpSeq.log", std::ios::trunc) << Chn(3);
  wcscpy(Cnv.OpSeq_TFlnm, L"OpSeq.log");
  // answers_ is set directly because Run() is not used. The Cancel would answer the editor
  // question.
  answers_.assign(1, IDCANCEL);
  Mti.FuncThread_Stat[1] = TRUE;
  CnvOperationSequence();
  EXPECT_FALSE(Mti.FuncThread_Stat[1]);
  EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"OPERATIONAL SEQUENCE FILE [OpSeq.log] IS ITS OWN LOG [OpSeq.log]\n\nABORTING"}));
  EXPECT_EQ(Text("OpSeq.log"), Chn(3));
}

TEST_F(OpseqRun, CrlfScriptsRunAsLfScripts) {
  WriteFloats("in.bin", Ramp(10));
  ASSERT_TRUE(Run("SCALE\r\n0 in.bin out.bin 2.5\r\n"));
  EXPECT_EQ(ReadFloats("out.bin"), Ramp(10, 0.0f, 2.5f));
  // Log()[2] is the ARGS entry, after LINE and CMD. It shows the "\r" removed from the argument
  // line.
  EXPECT_EQ(Log()[2], "   OPSEQ ARGS=[0 in.bin out.bin 2.5]");
}

TEST_F(OpseqRun, RemovedKeywordsWarnAndTheRunGoesOn) {
  // Each removed keyword warns and its argument line is passed over. The run then goes on to
  // Chn(5).
  ASSERT_TRUE(Run("REMSECT_FILE\n0 a b\nAVEOFFSET\n0 a b\n" + Chn(5)));
  EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"COMMAND STRING [REMSECT_FILE] NOT VALID",
                                                   L"COMMAND STRING [AVEOFFSET] NOT VALID"}));
  EXPECT_EQ(Ran(), (std::set<int>{5}));
}

// The input dialog stand-in asks the run to stop while it runs a command.
BOOL StopDuringInput() {
  // The stop is requested first. The answer "2" then gives SCALE its factor, so the command
  // reaches its first block, where the request takes effect.
  OpsAbortRequest(TRUE);
  wcscpy(Dsp.EditPostKill_InputStr, L"2");
  return TRUE;
}

TEST_F(OpseqRun, AStopRequestEndsTheRunAtTheNextCommandWithTheEndSteps) {
  WriteFloats("in.bin", Ramp(10));
  // The "?" factor in the script makes SCALE ask the input dialog, which is where this function
  // requests the stop.
  OpsLinks.DspEditPostKillDialog = StopDuringInput;
  OpsAbortBind(TRUE);
  const bool cleared = Run("SCALE\n0 in.bin out.bin ?\n" + Chn(6));
  // Unbinding and withdrawing the request keeps later tests from being stopped.
  OpsAbortBind(FALSE);
  OpsAbortRequest(FALSE);
  EXPECT_TRUE(cleared);
  // The command under way stops at its first block: no output, nothing after it.
  EXPECT_EQ(Files(), (std::vector<std::string>{"OpSeq.log", "Run1.dat", "in.bin"}));
  EXPECT_EQ(Ran(), std::set<int>{});
}

// Every box gets the declining choice: CANCEL for yes/no/cancel, NO for yes/no, OK otherwise. No
// question ever gets a YES.
int AnswerNothing(HWND, const TCHAR *, const TCHAR *, UINT type) {
  switch (type & MB_BUTTONMASK) {
  case MB_YESNOCANCEL: return IDCANCEL;
  case MB_YESNO: return IDNO;
  default: return IDOK;
  }
}

TEST_F(OpseqRun, DamagedScriptsAlwaysEndAndClearTheSlot) {
  // The undamaged script mixes a START/STOP section, several commands, "?" names and CALIB, so the
  // damage reaches many parsing paths.
  const std::string valid = "# damaged copies of this script\nSTART\nCHNSUB\n0 in.bin 1.0 0.0 1 2 0\n"
                            "SCALE\n0 in.bin a? 2.0 2 6\nOFFSET\n0 a1 b1 AV 2\nSEQCOADD\n0 b1 c1 4 2\n"
                            "CUTSECT_FILE\n0 c1 d1 1 3 0 0\nSTOP\nZEROSECT_FILE\n0 d1 e1 0 1 2\n"
                            "AVEVALUE\n-1 in.bin 0 5 0\nCALIB\n150 300 900.0 100\n";
  SetMessageBoxHandler(AnswerNothing);
  // A fixed seed makes the same 150 damaged scripts on every run, so a failure at a given k can be
  // repeated.
  std::mt19937 gen(20261214);
  // These are bytes that change parsing: whitespace, line ends, comment and tag signs, digits,
  // letters of START and STOP, a carriage return, a control byte and a high byte.
  const std::string noise = " \t\n#?-./0123456789[]XASTOPsart\r\x01\xff";
  for (int k = 0; k < 150; ++k) {
    std::string s = valid;
    // Each script gets 1 to 6 edits. The !s.empty() check keeps the modulo below from dividing by
    // zero.
    const int edits = 1 + (int)(gen() % 6);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const size_t at = gen() % s.size();
      // There are four kinds of edit. One replaces a byte, one deletes 1 to 8 bytes, and one
      // inserts a copy of up to 11 bytes from elsewhere. The last inserts 1 to 300 copies of one
      // capital letter, which can make over-long lines.
      switch (gen() % 4) {
      case 0: s[at] = noise[gen() % noise.size()]; break;
      case 1: s.erase(at, 1 + gen() % 8); break;
      case 2: s.insert(at, s.substr(gen() % s.size(), gen() % 12)); break;
      default: s.insert(at, std::string(1 + gen() % 300, (char)('A' + gen() % 26))); break;
      }
    }
    for (auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    WriteFloats("in.bin", Ramp(40));
    // Any question for input gets "7".
    inputs_ = {L"7"};
    wcscpy(Cnv.OpSeq_TFlnm, L"Run1.dat");
    wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
    // Writing in binary keeps the damaged bytes, carriage returns and high bytes included, exactly
    // as made.
    std::ofstream("Run1.dat", std::ios::binary | std::ios::trunc) << s;
    Mti.FuncThread_Stat[1] = TRUE;
    CnvOperationSequence();
    // Every damaged script must end and clear the slot. The k in the message names the failing
    // copy.
    ASSERT_FALSE(Mti.FuncThread_Stat[1]) << k;
    // Only regular files may remain afterwards, so no folder or other entry may have been made.
    for (auto &e : std::filesystem::directory_iterator("."))
      EXPECT_TRUE(e.is_regular_file()) << e.path();
  }
}

} // namespace
