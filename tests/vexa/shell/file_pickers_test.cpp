// The file pickers answered by the test layer: the filter lists and proposed
// names, a simulation file from another folder, the line-list import with its
// questions and its save picker, channel files, the residual file name, and
// the text editor started with the picked path as one argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/file.h"
#include "platform/test.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/file_pickers.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

// Collects each status-bar text the code under test writes, as "part:text" (for example "2:READ
// ABORTED"), so a test can check the last one; the function-local static outlives each test and
// SetUp clears it.
std::vector<std::wstring> &Status() {
  static std::vector<std::wstring> s;
  return s;
}
// Stands in for ShellGui.StatusText: SetUp installs it and TearDown removes it again.
void RecordStatus(int part, const TCHAR *text) { Status().push_back(std::to_wstring(part) + L":" + text); }

class PickerTest : public ::testing::Test {
 protected:
  // gtest runs this once per suite, and PickerFilters is a second suite built on this fixture, so
  // the static flag keeps the GUI set-up and the critical-section set-up to a single run per
  // process.
  static void SetUpTestSuite() {
    static bool once = false;
    if (once) return;
    once = true;
    TestGuiInit();
    InitializeCriticalSection(&SimRead_lpCritSect);
  }
  // Each test gets a fresh temporary folder. The relative "other" below is made in the current
  // folder, which later tests compare with dir_->Path().
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    work_ = PlatformProgramPath(dir_->Path().string());
    wcscpy(Dsp.Dir_Path, work_.c_str());
    wcscpy(Dsp.Dir_WkFlnm, L"Work.VXW");
    // With this flag at 1 the pickers propose names inside Dsp.Dir_Path: the stored "QOR.in" is
    // proposed as work_ + "/QOR.in".
    Dsp.SetCWDPath_Stat = 1;
    std::filesystem::create_directories("other");
    other_ = work_ + L"/other";
    // Clears queued picker answers and records. The box responder then answers No to every
    // question no test queued an answer for.
    TestFilePickerReset();
    TestBoxResponderInstall(IDNO, FALSE);
    Status().clear();
    ShellGui.StatusText = RecordStatus;
    // Resets the picker services so a hook set by one test does not reach the next.
    PickerServices = PICKERSERVICESDEF{};
    // "NoName" is the name a failed load leaves. It is also the name proposed when an imported
    // line list is saved.
    for (short s = 0; s < 9; s++) wcscpy(Sim.Dsp_TFlnm[s], L"NoName");
  }
  void TearDown() override {
    // Frees all nine sets so that lines made or read in one test never carry into the next; the
    // folder goes last.
    for (short s = 0; s < 9; s++) SimFIFreeVXS(s, &Sim, FALSE);
    ShellGui.StatusText = nullptr;
    TestBoxResponderRemove();
    TestFilePickerReset();
    PickerServices = PICKERSERVICESDEF{};
    dir_.reset();
  }
  static void MakeSet(short s, int lines) {
    for (int i = 0; i < lines; i++) {
      ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE));
      Sim.FI_Sim_Erg[s][i] = 1000.0 + i;
      Sim.FI_Sim_Itn[s][i] = 1.0f;
    }
  }
  std::unique_ptr<TempDir> dir_;
  std::wstring work_, other_;
};

// Each case makes one picker call. filter holds description/pattern pairs joined by "|", and index
// is 1-based: 2 selects the second pair. ext is the default extension, and save is TRUE for a save
// picker.
struct FilterCase {
  const char *name;
  std::function<BOOL()> call;
  std::wstring filter;
  DWORD index;
  std::wstring ext;
  BOOL save;
};

class PickerFilters : public PickerTest, public ::testing::WithParamInterface<FilterCase> {};

// The picker is not answered, so each call ends as a cancel after leaving exactly one record.
TEST_P(PickerFilters, OfferTheirPairsInOrderWithTheFirstSelected) {
  const FilterCase &c = GetParam();
  c.call();
  auto picks = TestFilePickerRecords();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].filter, c.filter);
  EXPECT_EQ(picks[0].filter_index, c.index);
  EXPECT_EQ(picks[0].default_ext, c.ext);
  EXPECT_EQ(picks[0].save, c.save);
}

// A writable name at namespace scope, so the captureless lambdas of the three assignment-file
// cases can pass it; they share it.
TCHAR asn_name[200] = L"set.asn";

INSTANTIATE_TEST_SUITE_P(
    Kinds, PickerFilters,
    ::testing::Values(
        FilterCase{"Input", [] { return InputFileWin95(0, L"QOR", nullptr); },
                   L"INPUT FILES (*.IN)|*.IN|ALL FILES|*.*", 1, L"IN", FALSE},
        FilterCase{"GaInput", [] { return InputFileWin95(1, L"GA", nullptr); },
                   L"INPUT FILES (*.GAI, *.INI)|*.GAI;*.INI|ALL FILES|*.*", 1, L"GAI", TRUE},
        FilterCase{"Assignment", [] { return AsnFileWin95(0, 0, L"QOR", asn_name, nullptr); },
                   L"ASSIGNMENT FILES (*.ASN, *.ASS, *.LIN)|*.ASN;*.ASS;*.LIN|ALL FILES|*.*", 1, L"ASN", FALSE},
        FilterCase{"FitLog", [] { return AsnFileWin95(1, 0, L"NLF", asn_name, nullptr); },
                   L"LOG FILES (*.NLF)|*.NLF|ALL FILES|*.*", 1, L"NLF", TRUE},
        FilterCase{"PublicationTable", [] { return AsnFileWin95(1, 0, L"FORMAT", asn_name, nullptr); },
                   L"ASSIGNMENT FILES (*.ASO)|*.ASO|ALL FILES|*.*", 1, L"ASO", TRUE},
        FilterCase{"SimulationRead", [] { return SimFIReadWin95(nullptr, 0, 0); },
                   L"BINARY SIM FILES (*.VXS, *.F)|*.VXS;*.F|ASCII SIM FILES (*.DAT, *.A, *.ASC, *.TXT, *.CAT, *.PAR, "
                   L"*.OUT, *.INTEN, *.FGO )|*.DAT;*.A;*.ASC;*.TXT;*.CAT;*.PAR;*.OUT;*.INTEN;*.FGO|ALL FILES|*.*",
                   1, L"VXS", FALSE},
        FilterCase{"SimulationWrite", [] { return SimFIWriteWin95(nullptr, 2, 0); },
                   L"SIM FILES (*.VXS)|*.VXS|ALL FILES|*.*", 1, L"VXS", TRUE},
        FilterCase{"Spectrum", [] { return SimFIWriteWin95(nullptr, 1, 0); },
                   L"BINARY SIM FILES (*.BIN)|*.bin|ALL FILES|*.*", 1, L"BIN", TRUE},
        FilterCase{"AsciiImport", [] { return CnvA2BReadWin95(nullptr); },
                   L"ASCII FILES (*.TXT, *.ASC, *.PRN, *.DAT, *XYT)|*.TXT;*.ASC;*.PRN;*.DAT;*.XYT|ALL FILES|*.*", 1,
                   L"PRN", FALSE},
        FilterCase{"Ftmw", [] { return CnvFTMWReadWin95(nullptr); },
                   L"FTMW BIN FILES (*.BIN, *.LOG, *.TRC)|*.BIN;*.LOG;*.TRC|ALL FILES|*.*", 1, L"PRN", FALSE},
        FilterCase{"ChannelData",
                   [] {
                     // An empty name buffer of its own, made anew for each call.
                     TCHAR name[200] = L"";
                     return DspFileWin95(0, name, nullptr);
                   },
                   L"BINARY (4 BYTE FLOAT)|*.*", 1, L"bin", FALSE},
        FilterCase{"TextOutputs", [] { return WordPadFileWin95(nullptr); },
                   L"OUTPUT FILES (*.LOG, *.OUT)|*.LOG;*.OUT|ASCII FILES (*.A, *.ASC, *.TXT)|*.A;*.ASC;*.TXT|INPUT "
                   L"FILES (*.IN, *.DAT)|*.IN;*.DAT|ASSIGNMENT FILES (*.ASN)|*.ASN|ALL FILES|*.*",
                   1, L"ASC", FALSE}),
    [](const ::testing::TestParamInfo<FilterCase> &i) { return std::string(i.param.name); });

// The first picker proposes the stored input name in the working folder. The second, with the flag
// off and an empty name, proposes "Nothing". Neither is answered, so both return FALSE.
TEST_F(PickerTest, ProposedNamesInOrOutsideTheWorkingFolderAndCancels) {
  wcscpy(Qor.Input_TFlnm, L"QOR.in");
  EXPECT_FALSE(InputFileWin95(0, L"QOR", nullptr));
  Dsp.SetCWDPath_Stat = 0;
  TCHAR name[200] = L"";
  EXPECT_FALSE(DspFileWin95(0, name, nullptr));
  auto picks = TestFilePickerRecords();
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].proposed, work_ + L"/QOR.in");
  EXPECT_EQ(picks[1].proposed, L"Nothing");  // an empty name is proposed as "Nothing"
  EXPECT_EQ(Status().back(), L"2:READ ABORTED");
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);  // painting resumed
  // Quadrupole input files without the quadrupole unit in the build.
  TestFilePickerAnswer(work_ + L"/Quad.in");
  EXPECT_FALSE(InputFileWin95(0, L"QUAD", nullptr));
  EXPECT_EQ(Status().back(), L"3:QUAD INPUT READ NOT AVAILABLE IN THIS BUILD");
}

// The set is written while "other" is the current folder and read back by its full path into set
// 2. It must arrive under its bare name, and the current folder must be the test's own again.
TEST_F(PickerTest, ASimulationFileFromAnotherFolderIsLoadedUnderItsName) {
  MakeSet(0, 5);
  wcscpy(Sim.Dsp_TFlnm[0], L"run");
  std::filesystem::current_path("other");
  ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
  std::filesystem::current_path("..");
  // Freed so that the lines later found in set 2 can only have come from the file.
  SimFIFreeVXS(0, &Sim, FALSE);
  TestFilePickerAnswer(other_ + L"/run.VXS");
  EXPECT_TRUE(SimFIReadWin95(nullptr, 0, 2));
  EXPECT_STREQ(Sim.Dsp_TFlnm[2], L"run");
  EXPECT_EQ(Sim.FI_Lines[2], 5);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[2][4], 1004.0);
  EXPECT_EQ(std::filesystem::current_path(), dir_->Path());
  // A file that cannot be loaded leaves the set named "NoName".
  TestFilePickerAnswer(other_ + L"/missing.VXS");
  EXPECT_FALSE(SimFIReadWin95(nullptr, 0, 3));
  EXPECT_STREQ(Sim.Dsp_TFlnm[3], L"NoName");
}

TEST_F(PickerTest, LineListImportAsksTheFormatAndTheNameToSaveUnder) {
  // Three lines of frequency and intensity.
  std::ofstream("other/lines.txt") << "2000 1\n2001 1\n2002 1\n";
  // No to all nine questions: refused, set unchanged.
  TestFilePickerAnswer(other_ + L"/lines.txt");
  // Type 1 is the ASCII line-list read. SetUp's default No answers all nine format questions, and
  // the tenth box reports the refusal.
  EXPECT_FALSE(SimFIReadWin95(nullptr, 1, 0));
  auto boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 10u);
  EXPECT_EQ(boxes[0].text, L"FULTON-GOUTERMAN MODEL (.fgo)?");
  EXPECT_EQ(boxes[9].text, L"FORMAT NOT SUPPORTED!\n\nABORTING");
  EXPECT_EQ(Sim.FI_Lines[0], 0);
  // Yes to the second question; the set is saved under the picked name in
  // the working folder (not over "NoName.VXS" unasked) and loaded back.
  std::ofstream("NoName.VXS") << "keep";
  // No to the first question (.fgo), Yes to the second. The picker is then answered twice: the
  // list to open, then the name to save the set under.
  TestBoxResponderQueue(IDNO);
  TestBoxResponderQueue(IDYES);
  TestFilePickerAnswer(other_ + L"/lines.txt");
  TestFilePickerAnswer(work_ + L"/imported.VXS");
  EXPECT_TRUE(SimFIReadWin95(nullptr, 1, 0));
  auto picks = TestFilePickerRecords();
  ASSERT_EQ(picks.size(), 3u);
  EXPECT_EQ(picks[1].filter_index, 2u);  // the ASCII pair first
  EXPECT_TRUE(picks[2].save);
  // The save picker proposes the working folder joined with the set's current name, "NoName",
  // without an extension.
  EXPECT_EQ(picks[2].proposed, work_ + L"/NoName");
  EXPECT_STREQ(Sim.Dsp_TFlnm[0], L"imported");
  ASSERT_EQ(Sim.FI_Lines[0], 3);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][2], 2002.0);
  EXPECT_EQ(std::filesystem::current_path(), dir_->Path());  // read by its path, folder unchanged
  EXPECT_TRUE(std::filesystem::exists("imported.VXS"));
  EXPECT_EQ(TempDir::ReadText("NoName.VXS"), "keep");
  // Cancelling the save keeps the imported lines, marked modified.
  SimFIFreeVXS(1, &Sim, FALSE);
  TestBoxResponderQueue(IDNO);
  TestBoxResponderQueue(IDYES);
  TestFilePickerAnswer(other_ + L"/lines.txt");
  // An empty answer cancels the save picker.
  TestFilePickerAnswer(L"");
  EXPECT_TRUE(SimFIReadWin95(nullptr, 1, 1));
  EXPECT_EQ(Sim.FI_Lines[1], 3);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[1], 1);
}

TEST_F(PickerTest, ChannelFilesResidualNameAndAssignmentsFromElsewhere) {
  std::ofstream("here.bin") << "abcd";
  std::ofstream("other/there.bin") << "abcd";
  // Picking a file in the working folder replaces this name with the bare file name, "here.bin".
  TCHAR name[200] = L"old.bin";
  TestFilePickerAnswer(work_ + L"/here.bin");
  EXPECT_TRUE(DspFileWin95(0, name, nullptr));
  EXPECT_STREQ(name, L"here.bin");
  EXPECT_TRUE(TestBoxResponderRecords().empty());  // no question in the working folder
  // Here the default No answers the copy question for a file from another folder. The call fails
  // and the name from the last pick stays.
  TestFilePickerAnswer(other_ + L"/there.bin");
  EXPECT_FALSE(DspFileWin95(0, name, nullptr));  // the copy is declined
  EXPECT_STREQ(name, L"here.bin");
  // The residual file: only its name changes.
  TestFilePickerAnswer(work_ + L"/resid.bin");
  // Type 0 records the residual file name only; no file is written.
  EXPECT_TRUE(SimFIWriteWin95(nullptr, 0, 0));
  EXPECT_STREQ(Sim.Res_BinFlnm, L"resid.bin");
  EXPECT_FALSE(std::filesystem::exists("resid.bin"));
  // A cancelled pick names nothing and says so.
  TestFilePickerAnswer(L"");
  EXPECT_FALSE(SimFIWriteWin95(nullptr, 0, 0));
  EXPECT_STREQ(Sim.Res_BinFlnm, L"resid.bin");
  // An assignment file from another folder, not copied: name kept, nothing read.
  TCHAR asn[200] = L"set.asn";
  std::ofstream("other/x.asn") << "1 2 3\n";
  TestFilePickerAnswer(other_ + L"/x.asn");
  // A line count that reading the file would change, so an unchanged 7 shows nothing was read.
  Qor.Asn_Lns = 7;
  EXPECT_TRUE(AsnFileWin95(0, 0, L"QOR", asn, nullptr));
  EXPECT_STREQ(asn, L"set.asn");
  EXPECT_EQ(Qor.Asn_Lns, 7);
}

// The picked path reaches the text editor as one argument, blanks and all.
TEST_F(PickerTest, TheTextEditorGetsThePathAsOneArgument) {
  std::filesystem::path bin = dir_->Path() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::path log = dir_->Path() / "opened.txt";
  {
    std::ofstream s(bin / "xdg-open");
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log.string() << ".tmp'\nmv '"
      << log.string() << ".tmp' '" << log.string() << "'\n";
  }
  // Owner read, write and execute, so the shell can run the script.
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  std::ofstream("my notes.txt") << "x";
  TestFilePickerAnswer(work_ + L"/my notes.txt");
  EXPECT_TRUE(WordPadFileWin95(nullptr));
  // The editor is started apart from the test, so the messages are pumped until the log exists, up
  // to the 10000 limit. PATH is restored afterwards.
  TestPumpUntil([&] { return std::filesystem::exists(log); }, 10000);
  setenv("PATH", old_path.c_str(), 1);
  // Exactly one bracketed line means the path with its blank arrived as a single argument.
  EXPECT_EQ(TempDir::ReadText(log), "[" + (dir_->Path() / "my notes.txt").string() + "]\n");
  auto picks = TestFilePickerRecords();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].proposed, work_ + L"/ASCII FILES");
}

}  // namespace
