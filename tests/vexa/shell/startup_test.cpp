// Start-up through the first paint of the main window with the example
// working set, a start-up that fails, and the working-file dialogs driven
// through their pickers.
#include <cmath>
#include <fstream>

#include "gui_fixture.h"
#include "platform/file.h"
#include "platform/process.h"
#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/constants.h"
#include "vexa/records/mti.h"
#include "vexa/shell/start_up.h"
#include "vexa/shell/work_dialogs.h"
#include "vexa/shell/working_file.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

// The channel files of the example working set, as its script makes them
// (same names and lengths; the values here are a plain synthetic spectrum).
void WriteExampleChannels(const std::filesystem::path &folder) {
  const char *names[3] = {"spectrum.bin", "etalon.bin", "power.bin"};
  // Channel c holds sin(0.001 (c + 1) i) + c for 300,000 points, written as raw floats: 1,200,000
  // bytes per file.
  for (int c = 0; c < 3; c++) {
    std::vector<float> v(300000);
    for (size_t i = 0; i < v.size(); i++) v[i] = (float)(std::sin(i * 0.001 * (c + 1)) + c);
    std::ofstream out(folder / names[c], std::ios::binary);
    out.write((const char *)v.data(), (std::streamsize)(v.size() * 4));
  }
}

class StartUp : public MainWindowTest {
 protected:
  void SetUp() override {
    // The start-up under test makes the locks of the program itself.
    MainWindowTest::SetUp();
    // The example set is built under this folder; vxw_ is taken from dir_->Path() so it points at
    // the copy written below.
    dir_ = std::make_unique<TempDir>();
    // Cleared so the tests can see start-up set it to 1.
    Dsp.WorkingFileRead_Stat = 0;
    Mti.FuncThread_Stat[0] = 0;
    std::filesystem::create_directories("set");
    // The example's simulation set A (Band.VXS, a qor result its scripts
    // make) is left out here: the start-up of the channels alone.
    std::string vxw = TempDir::ReadText(std::string(VEXA_TEST_DATA) + "/../../examples/working/Example.VXW");
    // The replacement has the same 19 characters as set A's line; the two trailing blanks keep the
    // length. The assertion fails if the example no longer has that line.
    const std::string set_a = "\n  0   1   Band.VXS";
    size_t at = vxw.find(set_a);
    ASSERT_NE(at, std::string::npos);
    vxw.replace(at, set_a.size(), "\n  0   0   NoName  ");
    // Binary mode keeps the example's line endings unchanged.
    std::ofstream(std::filesystem::path("set") / "Example.VXW", std::ios::binary) << vxw;
    WriteExampleChannels("set");
    vxw_ = (dir_->Path() / "set" / "Example.VXW").string();
  }
  void TearDown() override {
    // The view builder ends before the folder goes.
    TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
    // Clears any allocation limit a test has set, so teardown allocations do not fail.
    TypedArraySetFailLimit(0);
    MainWindowTest::TearDown();
    // The folder is removed last, after the main window's teardown.
    dir_.reset();
  }
  void StartWith(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    // argv points into the strings of args, so args must outlive the call that takes the command
    // line.
    for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    PlatformSetCommandLine((int)argv.size(), argv.data());
    WorkingSetConnect();
    // Start-up runs on the first paint, so a full repaint is forced and the queue is pumped.
    InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
    UpdateWindow(Win.Parent_Hwnd);
    TestPump();
  }
  static std::wstring Title() {
    // Zero-initialised, so a window without a title returns an empty string.
    TCHAR title[1000] = {};
    GetWindowText(Win.Parent_Hwnd, title, 1000);
    return title;
  }
  std::unique_ptr<TempDir> dir_;
  std::string vxw_;
};

TEST_F(StartUp, FirstPaintOpensTheExampleWorkingSet) {
  MsgBoxRecorder boxes;
  StartWith({"vexa", vxw_});
  ASSERT_EQ(Dsp.WorkingFileRead_Stat, 1);
  EXPECT_FALSE(VexaStartUpFailed());
  EXPECT_TRUE(VexaDrawingReady());
  std::wstring folder = PlatformFromUtf8((dir_->Path() / "set").string());
  EXPECT_EQ(Title(), L"VEXA 64 [v6.02.00] - " + folder + L" [Example.VXW]");
  ASSERT_NE(Dsp.MsgPostKill_Hwnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(Dsp.MsgPostKill_Hwnd));
  EXPECT_EQ(Dsp.MsgPostKill_Stat, FALSE);
  EXPECT_NEAR(PIE, 3.14159265358979, 1e-12);
  // The view builder runs in the background; the test waits until its flag is clear and the status
  // line reports completion.
  ASSERT_TRUE(
      TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0 && StatusText(0) == L"VIEW PROCESSING COMPLETE"; }, 20000));
  EXPECT_EQ(StatusText(3), L"WORK FILE VERSION [v6.02.00]");
  for (const char *f : {"spectrum.bin", "etalon.bin", "power.bin"}) {
    int c = 0;
    while (c < 9 && PlatformToUtf8(Dsp.TFlnm[c]) != f) c++;
    ASSERT_LT(c, 9) << f;
    EXPECT_EQ(Dsp.Dsp_Stat[c], 1) << f;
    for (int v = 0; v < 3; v++) {
      // View type 2 writes no file. Otherwise the suffix is "a" for type 1 and "m" for the rest:
      // view 0, type 1 of spectrum.bin gives DARURAR/spectrum.bin.VXOa.
      if (Win.View_Type[v][c] == 2) continue;
      std::string ext = std::string(v == 0   ? ".VXO"
                                    : v == 1 ? ".VXI"
                                             : ".VXM") +
                        (Win.View_Type[v][c] == 1 ? "a" : "m");
      EXPECT_TRUE(std::filesystem::exists(dir_->Path() / "set" / "DARURAR" / (std::string(f) + ext))) << f << ext;
      EXPECT_NE(Dsp.Fl_Pt[v][c], nullptr);
    }
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << PlatformToUtf8(boxes.Boxes()[0].text);
  // A later paint does not start again.
  wcscpy(Dsp.Dir_WkFlnm, L"marker.VXW");
  InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
  UpdateWindow(Win.Parent_Hwnd);
  TestPump();
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"marker.VXW");
}

TEST_F(StartUp, FailedStartUpSaysSoAndIsNotRetried) {
  MsgBoxRecorder boxes;
  // The limit is 20000 * sizeof(float) = 80,000 bytes, far below one 300,000-point channel, so the
  // drawing arrays fail to allocate.
  TypedArraySetFailLimit(20000 * sizeof(float));
  StartWith({"vexa", vxw_});
  TypedArraySetFailLimit(0);
  EXPECT_TRUE(VexaStartUpFailed());
  EXPECT_FALSE(VexaDrawingReady());
  EXPECT_EQ(Title(), L"VEXA 64");
  auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].text.substr(0, 22), L"WinMain()/PM_DrawAry/P");
  EXPECT_EQ(b[1].text, L"WinMain()/Win.P_DrawAry - CORE ALLOCATION ERROR");
  EXPECT_EQ(b[1].caption, L"Error");
  EXPECT_EQ(StatusText(0), L"START-UP FAILED - NOTHING IS DRAWN - RESTART VEXA");
  InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
  UpdateWindow(Win.Parent_Hwnd);
  TestPump();
  // Repainting after the failure shows no further boxes, so start-up is not attempted again.
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// The dialogs read working files without the program's start-up, so they
// make the program's locks themselves (once per process, as start-up does).
class WorkFileDialogs : public StartUp {
 protected:
  void SetUp() override {
    // The locks are made before the base SetUp, which calls no start-up.
    VexaInitLocks();
    StartUp::SetUp();
  }
};

TEST_F(WorkFileDialogs, SaveProposesVexaVxwAndWritesTheFile) {
  MsgBoxRecorder boxes;
  // Set so that no view build starts; reset at the end so TearDown's wait returns.
  Mti.FuncThread_Stat[0] = 1;
  std::filesystem::create_directories("data");
  swprintf(Dsp.Dir_Path, 260, L"%ls", PlatformFromUtf8((dir_->Path() / "data").string()).c_str());
  Dsp.Dir_WkFlnm[0] = 0;
  Sim.FI_GlobalUpdate_Stat = 0;
  TestFilePickerReset();
  // The working-file name is emptied, so the save dialog proposes Vexa.VXW in the data folder.
  std::wstring proposed = std::wstring(Dsp.Dir_Path) + L"/Vexa.VXW";
  std::wstring target = PlatformProgramPath((dir_->Path() / "data" / "saved.VXW").string());
  TestFilePickerAnswer(target);
  EXPECT_TRUE(WorkFileWin95(1, Win.Parent_Hwnd));
  auto picks = TestFilePickerRecords();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_TRUE(picks[0].save);
  EXPECT_EQ(picks[0].proposed, proposed);
  EXPECT_EQ(picks[0].filter, L"VEXA WORKING FILES (*.VXW)|*.VXW|ALL FILES|*.*");
  EXPECT_TRUE(std::filesystem::exists(dir_->Path() / "data" / "saved.VXW"));
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"saved.VXW");
  // "[saved.VXW]" is 11 characters, so this compares the end of the title.
  EXPECT_EQ(Title().substr(Title().size() - 11), L"[saved.VXW]");
  Mti.FuncThread_Stat[0] = 0;
}

TEST_F(WorkFileDialogs, OpenFromAnotherFolderMakesItTheWorkingFolder) {
  MsgBoxRecorder boxes;
  Mti.FuncThread_Stat[0] = 1;  // no view build here
  Dsp.Dir_WkFlnm[0] = 0;
  TestFilePickerReset();
  std::wstring picked = PlatformProgramPath(vxw_);
  TestFilePickerAnswer(picked);
  EXPECT_TRUE(WorkFileWin95(0, Win.Parent_Hwnd));
  auto picks = TestFilePickerRecords();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_FALSE(picks[0].save);
  EXPECT_EQ(picks[0].filter,
            L"VEXA WORKING FILES (*.VXW, *.WKF)|*.VXW;*.WKF;*.WK;WK.*;WK-*|ALL "
            L"FILES|*.*");
  // The folder is the picked path up to its last '/'.
  std::wstring folder = picked.substr(0, picked.rfind(L'/'));
  EXPECT_EQ(Title().find(L'\\'), std::wstring::npos) << "the title shows the path as the system writes it";
  EXPECT_EQ(std::wstring(Dsp.Dir_Path), folder);
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"Example.VXW");
  EXPECT_EQ(Title(), L"VEXA 64 [v6.02.00] - " + folder + L" [Example.VXW]");
  EXPECT_EQ(std::filesystem::current_path(), dir_->Path() / "set");
  EXPECT_EQ(StatusText(3), L"WORK FILE VERSION [v6.02.00]");
  // A cancelled open changes nothing.
  TestFilePickerAnswer(L"");
  // The name is set again so the check below shows that a cancelled open leaves it unchanged.
  wcscpy(Dsp.Dir_WkFlnm, L"Example.VXW");
  TestFilePickerAnswer(L"");
  EXPECT_FALSE(WorkFileWin95(0, Win.Parent_Hwnd));
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"Example.VXW");
  Mti.FuncThread_Stat[0] = 0;
}

}  // namespace
