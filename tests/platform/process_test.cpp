// Command lines split into arguments, programs started without a shell, and
// waits on processes with time-outs.
#include "platform/file.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

// Reads the file as text lines without their line ends. A missing file gives an empty vector,
// which the polling loops below read as "not written yet".
std::vector<std::string> ReadLines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A scratch folder that leaves the current folder alone; W is the wide
// name of a file in it with the system's separator.
struct ProcDir : ScratchDir {
  // The prefix names the scratch folder that ScratchDir makes.
  ProcDir() : ScratchDir("platform_proc_") {}
  // W("") names the folder itself; tests use it as a working folder and as a folder where a file
  // is expected.
  std::wstring W(const std::string &name) const { return PlatformFromUtf8((Path() / name).string()); }
};

} // namespace

// Each case pairs a line with its expected arguments. In `p a\\"b c"`, the two backslashes before
// the quote become one, and the quote then opens a quoted run, so "b c" joins the same argument to
// give a\b c.
TEST(CommandLine, SplitsByTheQuotingRules) {
  struct Case {
    const wchar_t *line;
    std::vector<std::wstring> args;
  } cases[] = {
      {L"prog a b", {L"prog", L"a", L"b"}},
      {L"  prog   a\tb  ", {L"prog", L"a", L"b"}},
      {L"\"C:\\Program Files\\qor.exe\" QOR.in", {L"C:\\Program Files\\qor.exe", L"QOR.in"}},
      {L"p \"two words\" x", {L"p", L"two words", L"x"}},
      {L"p a\\\"b", {L"p", L"a\"b"}},              // \" is a literal quote
      {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},       // \\" is a backslash, the quote opens
      {L"p a\\\\b", {L"p", L"a\\\\b"}},             // backslashes without a quote stay
      {L"p \"a \"\" b\"", {L"p", L"a \" b"}},       // "" inside quotes is one quote
      {L"p \"\"", {L"p", L""}},                     // an empty quoted argument
      {L"p\\x\\ y", {L"p\\x\\", L"y"}},             // the program keeps its backslashes
      {L"", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(PlatformSplitCommandLine(c.line), c.args) << PlatformToUtf8(c.line);
}

// The round trip: each argument is quoted and joined after a quoted program name, then split back.
// Every argument must return equal, including the empty one and the one ending in a backslash.
TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
  const std::vector<std::wstring> args = {L"plain", L"two words", L"quote\"in", L"trail\\", L"back\\\\\"q", L"", L"tab\there"};
  std::wstring line = L"\"prog\"";
  for (const std::wstring &a : args) line += L" " + PlatformQuoteArgument(a);
  std::vector<std::wstring> back = PlatformSplitCommandLine(line);
  ASSERT_EQ(back.size(), args.size() + 1);
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(back[i + 1], args[i]);
  // CommandLineToArgvW splits the same line. Its count includes the program, argv[count] is null,
  // and the whole array is freed with one LocalFree.
  int count = 0;
  LPWSTR *argv = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(argv, nullptr);
  EXPECT_EQ(count, (int)args.size() + 1);
  EXPECT_EQ(std::wstring(argv[2]), L"two words");
  EXPECT_EQ(argv[count], nullptr);
  LocalFree(argv);
}

// PlatformSetCommandLine builds the text GetCommandLine returns. Every element is quoted and an
// inner quote becomes \", so splitting the text gives back the original argv.
TEST(CommandLine, ProgramCommandLineQuotesPathAndEveryArgument) {
  char a0[] = "/opt/vexa/bin/vexa", a1[] = "work file.vxw", a2[] = "x\"y";
  char *argv[] = {a0, a1, a2, nullptr};
  PlatformSetCommandLine(3, argv);
  EXPECT_EQ(std::wstring(GetCommandLine()), L"\"/opt/vexa/bin/vexa\" \"work file.vxw\" \"x\\\"y\"");
  std::vector<std::wstring> back = PlatformSplitCommandLine(GetCommandLine());
  EXPECT_EQ(back, (std::vector<std::wstring>{L"/opt/vexa/bin/vexa", L"work file.vxw", L"x\"y"}));
}

// Only the helper is executable. A plain file written without execute bits, a folder, a missing
// name and an empty path all give FALSE.
TEST(Process, ExecutableCheck) {
  ProcDir dir;
  std::string plain = (dir.Path() / "data.txt").string();
  std::ofstream(plain) << "x";
  struct Case {
    std::wstring path;
    BOOL expected;
  } cases[] = {
      {PlatformFromUtf8(ARGS_HELPER), TRUE},
      {PlatformFromUtf8(plain), FALSE},                      // not executable
      {PlatformFromUtf8(dir.Path().string()), FALSE},          // a folder
      {dir.W("missing"), FALSE},
      {L"", FALSE},
  };
  for (const Case &c : cases) EXPECT_EQ(PlatformIsExecutableFile(c.path.c_str()), c.expected) << PlatformToUtf8(c.path);
}

// The checks show the helper writes its working folder and then each argument after the output
// file name, one per line, into that file. It exits with the number given right after the file
// name, here 7, so 7 arguments give 6 lines.
TEST(Process, ArgumentsWithSpacesAndQuotesArriveUnchangedInTheCurrentFolder) {
  ProcDir dir;
  std::wstring out = dir.W("args.txt");
  // Characters a shell would act on reach the program as plain text.
  std::vector<std::wstring> argv = {PlatformFromUtf8(ARGS_HELPER), out, L"7", L"two words", L"say \"hi\"",
                                    L"$(touch pwned); *", L"back\\slash"};
  // dir.W("") is the working folder; the helper's first line must equal its canonical form.
  HANDLE h = PlatformStartProgram(argv, dir.W(""));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(h);
  std::vector<std::string> lines = ReadLines(PlatformToUtf8(out));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(std::filesystem::path(lines[0]), std::filesystem::canonical(dir.Path()));
  EXPECT_EQ(lines[2], "two words");
  EXPECT_EQ(lines[3], "say \"hi\"");
  EXPECT_EQ(lines[4], "$(touch pwned); *");
  EXPECT_EQ(lines[5], "back\\slash");
  // No "pwned" file proves the argument reached the program as text and was never run by a shell.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "pwned"));
}

// Counts this process's open descriptors as the symbolic links under /proc/self/fd. Comparing a
// count taken before with one taken after shows whether files opened for a child were closed
// again.
int OpenDescriptors() {
  int n = 0;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
  return n;
}

// Reads the whole file in binary, so line ends compare byte for byte.
std::string ReadAll(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts the helper in its copy mode with the given redirections and waits.
DWORD RunCopy(const ProcDir &dir, const PlatformStdio &stdio, const std::wstring &folder = L"") {
  // Starts the helper in copy mode, which writes its arguments to copy-args.txt. A failed start
  // returns 1000 plus the error, so ERROR_FILE_NOT_FOUND (2) gives 1002; a timeout leaves 999;
  // otherwise the exit code comes back.
  HANDLE h = PlatformStartProgram({PlatformFromUtf8(ARGS_HELPER), dir.W("copy-args.txt"), L"copy"}, folder, stdio);
  if (!h) return 1000 + GetLastError();
  DWORD code = 999;
  if (WaitForSingleObject(h, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(h, &code);
  CloseHandle(h);
  return code;
}

TEST(Process, StandardInputAndOutputComeFromFilesThisProgramOpens) {
  ProcDir dir;
  // "\nq\n" is what copy mode must pass from its input to its output unchanged.
  std::ofstream(dir.Path() / "keys.in", std::ios::binary) << "\nq\n";
  // An older, longer output is emptied first, as "> file" does.
  std::ofstream(dir.Path() / "menu.out", std::ios::binary) << std::string(100, 'x');
  std::filesystem::create_directories(dir.Path() / "sub");
  int before = OpenDescriptors();
  // The names are plain names: what a shell would act on is part of them, and
  // they are taken from here even when the program runs in another folder.
  PlatformStdio stdio{dir.W("keys.in"), dir.W("menu.out")};
  // The program runs in "sub" while the redirected files lie in dir; the first line of
  // copy-args.txt confirms that working folder.
  EXPECT_EQ(RunCopy(dir, stdio, dir.W("sub")), 0u);
  EXPECT_EQ(ReadAll(dir.Path() / "menu.out"), "\nq\n");
  EXPECT_EQ(ReadLines(PlatformToUtf8(dir.W("copy-args.txt")))[0],
            std::filesystem::canonical(dir.Path() / "sub").string());
  // The output name holds shell characters. The file must be made under that exact name, and
  // neither "pwned" nor "b" may appear.
  PlatformStdio odd{dir.W("keys.in"), dir.W("a > b; touch pwned")};
  EXPECT_EQ(RunCopy(dir, odd), 0u);
  EXPECT_EQ(ReadAll(dir.Path() / "a > b; touch pwned"), "\nq\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "b"));
  // The files opened for the program are closed again here.
  EXPECT_EQ(OpenDescriptors(), before);
}

// Each case must fail before anything starts: RunCopy returns 1000 plus the expected error, and no
// copy-args.txt shows the helper never ran.
TEST(Process, AStandardStreamFileThatCannotBeOpenedStartsNothing) {
  ProcDir dir;
  std::ofstream(dir.Path() / "keys.in") << "q\n";
  int before = OpenDescriptors();
  struct Case {
    const char *what;
    PlatformStdio stdio;
    DWORD error;
  } cases[] = {
      {"missing input", {dir.W("none.in"), dir.W("out.txt")}, ERROR_FILE_NOT_FOUND},
      {"output in a missing folder", {dir.W("keys.in"), dir.W("no/out.txt")}, ERROR_FILE_NOT_FOUND},
      {"output is a folder", {dir.W("keys.in"), dir.W("")}, ERROR_ACCESS_DENIED},
      // An input that is no regular file: a FIFO would hold the start until
      // some writer came, a folder holds no data.
      {"input is a FIFO", {dir.W("pipe.in"), dir.W("out.txt")}, ERROR_ACCESS_DENIED},
      {"input is a folder", {dir.W(""), dir.W("out.txt")}, ERROR_ACCESS_DENIED},
  };
  // The cases hold only names, so the FIFO only has to exist before the loop runs.
  ASSERT_EQ(mkfifo((dir.Path() / "pipe.in").c_str(), 0600), 0);
  for (const Case &c : cases) {
    EXPECT_EQ(RunCopy(dir, c.stdio), 1000 + c.error) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "copy-args.txt")) << c.what;
  }
  // Three failing cases name out.txt as their output, and none of them leaves it behind.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.txt"));
  EXPECT_EQ(OpenDescriptors(), before);
}

// With no application name, CreateProcess takes the program from the first token of the line. The
// line sits in a writable buffer, since CreateProcess takes a non-const string. `3 "a b" c\"d`
// gives exit code 3 and the lines "a b" and c"d.
TEST(Process, CreateProcessSplitsItsCommandLine) {
  ProcDir dir;
  std::wstring out = dir.W("cp.txt");
  std::wstring line = PlatformQuoteArgument(PlatformFromUtf8(ARGS_HELPER)) + L" " + PlatformQuoteArgument(out) +
                      L" 3 \"a b\" c\\\"d";
  std::vector<wchar_t> buf(line.begin(), line.end());
  buf.push_back(0);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 3u);
  CloseHandle(pi.hProcess);
  std::vector<std::string> lines = ReadLines(PlatformToUtf8(out));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "a b");
  EXPECT_EQ(lines[3], "c\"d");
}

// Sleep mode does not end on its own, so a 100 ms wait times out with STILL_ACTIVE. After
// TerminateProcess, the code read back is 128 + 9, the form for an end by signal 9, not the 1
// passed.
TEST(Process, TimeOutOnAProgramThatDoesNotEndThenTerminate) {
  ProcDir dir;
  HANDLE h = PlatformStartProgram({PlatformFromUtf8(ARGS_HELPER), dir.W("s.txt"), L"sleep"}, L"");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(h, 1));
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  GetExitCodeProcess(h, &code);
  EXPECT_EQ(code, 128u + 9u);
  CloseHandle(h);
}

// A missing program gives a null handle and ERROR_FILE_NOT_FOUND, and CreateProcess fails too.
// ShellExecute returns SE_ERR_FNF, a value of 32 or less, which marks failure.
TEST(Process, MissingProgramFailsWithoutStartingAnything) {
  EXPECT_EQ(PlatformStartProgram({L"surely-no-such-program-xyz"}, L""), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  std::wstring line = L"surely-no-such-program-xyz arg";
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ((intptr_t)ShellExecute(nullptr, L"open", L"no-such-document.txt", nullptr, nullptr, 0), SE_ERR_FNF);
}

// The helper path gets ".exe" appended, which ShellExecute must drop to find it. A result above 32
// means success. The program is not waited on, so the loop polls up to 500 × 10 ms for its 4
// lines.
TEST(Process, ShellExecuteStartsAProgramWithSplitParametersAndTheExeSuffixDropped) {
  ProcDir dir;
  std::wstring out = dir.W("se.txt");
  std::wstring program = PlatformFromUtf8(ARGS_HELPER) + L".exe";
  std::wstring params = PlatformQuoteArgument(out) + L" 0 FG.in R";
  HINSTANCE r = ShellExecute(nullptr, L"open", program.c_str(), params.c_str(), nullptr, 4 /* show without activating */);
  EXPECT_GT((intptr_t)r, 32);
  // The program runs on its own; wait for its output file.
  for (int i = 0; i < 500 && ReadLines(PlatformToUtf8(out)).size() < 4; ++i) Sleep(10);
  std::vector<std::string> lines = ReadLines(PlatformToUtf8(out));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "FG.in");
  EXPECT_EQ(lines[3], "R");
}

// The script appends each of its arguments, one per line, to the file named by OPENER_LOG. Putting
// dir first in PATH makes it found before any other opener; PATH and OPENER_LOG are restored at
// the end.
TEST(Process, DocumentsAndTheTextEditorsNamedByTheProgramGoToTheDesktopOpener) {
  ProcDir dir;
  // A stand-in for the desktop's opener that logs what it was asked to open.
  std::string opener = (dir.Path() / "xdg-open").string();
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$OPENER_LOG\"\n";
  // owner_all gives the script the execute bit it needs to be run.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  std::string log = (dir.Path() / "opened.txt").string();
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir.Path().string() + ":" + old_path).c_str(), 1);
  setenv("OPENER_LOG", log.c_str(), 1);
  std::wstring doc = dir.W("QOR.log");
  std::ofstream(PlatformToUtf8(doc)) << "log";
  // Polls for up to 5 seconds until the log holds n lines, then returns whatever it holds.
  auto wait_lines = [&](size_t n) {
    for (int i = 0; i < 500 && ReadLines(log).size() < n; ++i) Sleep(10);
    return ReadLines(log);
  };
  // The program names its editor and hands it the path in its own form ("\" separators).
  EXPECT_GT((intptr_t)ShellExecute(nullptr, L"open", L"wordpad", (L"\"" + PlatformProgramPath(PlatformToUtf8(doc)) + L"\"").c_str(), nullptr, 4), 32);
  std::vector<std::string> lines = wait_lines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], PlatformToUtf8(doc));
  // A document opened directly also reaches the opener, adding the second log line.
  EXPECT_GT((intptr_t)ShellExecute(nullptr, L"open", doc.c_str(), nullptr, nullptr, 4), 32);
  lines = wait_lines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], PlatformToUtf8(doc));
  setenv("PATH", old_path.c_str(), 1);
  unsetenv("OPENER_LOG");
}
