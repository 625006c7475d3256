// The program vexa started as a user starts it, without a display and with
// nobody at a terminal: the options answer at once, a run opens its working
// file, builds the views, leaves a picture of the window, tells how each shown
// simulation lies on its data and ends by itself, and its message boxes are
// written to standard error. The example working set made by its own script:
// its simulation lies on its data, its views give four zoom levels and its
// labels leave the data near the baseline in sight.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/test.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "vexa/core/console_args.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Qt's notes about the missing display that a run must not print.
void ExpectNoQtNoise(const std::string &err) {
  EXPECT_FALSE(Has(err, "propagateSizeHints")) << err;
  EXPECT_FALSE(Has(err, "XDG_RUNTIME_DIR")) << err;
}

class VexaOptions : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(VexaOptions, AnswerWithoutOpeningAWindow) {
  TempDir dir;
  ExpectCommandLine(VEXA_EXE, GetParam(), dir.Path());
  EXPECT_FALSE(fs::exists(dir.Path() / "Vexa_Window.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, VexaOptions,
    ::testing::Values(CommandLineCase{"help", {"--help"}, 0, "Usage: vexa [working-file]\n", ""},
                      CommandLineCase{"short_help", {"-h", "Example.VXW"}, 0, "Options:\n  -h, --help", ""},
                      CommandLineCase{"version", {"--version"}, 0, std::string("vexa ") + VexaVersionText() + "\n", ""},
                      CommandLineCase{"unknown_option", {"--fast"}, CONSOLE_EXIT_USAGE, "",
                                 "vexa: unknown option '--fast'\nUsage: vexa [working-file]"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VexaProgram, MissingWorkingFileWithoutDisplayPrintsItsBoxesAndEndsWith1) {
  TempDir dir;
  ProgramRun run = RunProgram(VEXA_EXE, {"missing.VXW"}, dir.Path());
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Has(run.err, "vexa: no display found, running on the offscreen platform")) << run.err;
  EXPECT_TRUE(Has(run.err,
                  "Warning: WorkFileReadVoskNew()\n  FAILED TO OPEN WORKING FILE [missing.VXW] FOR READING\n  ABORTING\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "Warning: VEXA WORKING FILE\n  FILE=[missing.VXW] DOES NOT EXIST\n  USING DEFAULT VALUES\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "vexa: the working file missing.VXW could not be read\n")) << run.err;
  ExpectNoQtNoise(run.err);
  std::string png = (dir.Path() / "Vexa_Window.png").string();
  EXPECT_EQ(run.out, "vexa: picture of the window: " + png + "\n");
  EXPECT_TRUE(fs::exists(png));
}

// A working file that exists but cannot be read: the box says what is wrong
// with it (not that it does not exist), and the run ends with 1.
TEST(VexaProgram, CorruptWorkingFilesAreNamedAndEndWith1) {
  std::ifstream in(fs::path(VEXA_EXAMPLES) / "working" / "Example.VXW", std::ios::binary);
  const std::string example((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string nan_axis = example;
  const size_t axis = nan_axis.find("# CHN INIT FREQ");
  const size_t row = nan_axis.find("\n  0 ", axis) + 5;
  nan_axis.replace(row, nan_axis.find(' ', row) - row, "nan");
  struct Case {
    const char *what;
    std::string text;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"empty", "", "THE FILE IS EMPTY"},
      {"cut after the channel rows", example.substr(0, example.find("# CHN RAW SIZE")), "THE FILE ENDS BEFORE VIEW ROW 0"},
      {"garbage", "\x7f" "ELF\x02\x01\x01\n\x01\x02\x03 binary\nsome words\nof another\nfile and more words here\n",
       "CHANNEL ROW 0 DOES NOT SCAN: [file and more words here]"},
      {"a NaN start frequency", nan_axis, "AXIS ROW 0: START FREQUENCY AND FSR MUST BE FINITE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::ofstream(dir.Path() / "Work.VXW", std::ios::binary) << c.text;
    ProgramRun run = RunProgram(VEXA_EXE, {"Work.VXW"}, dir.Path());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Has(run.err, "Warning: VEXA WORKING FILE\n  CORRUPTED FIELDS IN FILE=[Work.VXW]:\n  " + c.fault)) << run.err;
    EXPECT_FALSE(Has(run.err, "DOES NOT EXIST")) << run.err;
    EXPECT_TRUE(Has(run.err, "vexa: the working file Work.VXW could not be read\n")) << run.err;
  }
}

// The line of a run without a display on simulation set A of the example.
const char *const kResidualLine =
    "vexa: residual of simulation set A \\[Band\\] on channel 2 \\[spectrum\\.bin\\], simulation minus data over "
    "(\\d+) points: first moment \\(mean\\) (\\S+), second moment \\(rms\\) (\\S+)";

void WriteChannel(const fs::path &file, int n, double period) {
  std::vector<float> v(n);
  for (int i = 0; i < n; i++) v[i] = (float)(1.0 + std::sin(2.0 * M_PI * i / period));
  std::ofstream out(file, std::ios::binary);
  out.write((const char *)v.data(), (std::streamsize)(v.size() * sizeof(float)));
}

// The example working set with its simulation set A named, with its
// extension, after the simulation file qor wrote beside it; channel files
// of 30,000 points (the working file says so) keep the run short.
void MakeExampleSet(const fs::path &folder) {
  for (const char *f : {"Example.VXW", "Band.in"})
    fs::copy_file(fs::path(VEXA_EXAMPLES) / "working" / f, folder / f);
  std::ifstream in(folder / "Example.VXW", std::ios::binary);
  std::string work((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (size_t at; (at = work.find("   125000     ")) != std::string::npos;) work.replace(at, 14, "   30000      ");
  std::ofstream(folder / "Example.VXW", std::ios::binary | std::ios::trunc) << work;
  // Set A shows the band qor predicts from the example's input.
  ProgramRun qor = RunProgram(QOR_EXE, {"Band.in"}, folder);
  ASSERT_EQ(qor.code, 0) << qor.out;
  ASSERT_TRUE(fs::exists(folder / "Band.VXS"));
  WriteChannel(folder / "spectrum.bin", 30000, 700.0);
  WriteChannel(folder / "etalon.bin", 30000, 500.0);
  WriteChannel(folder / "power.bin", 30000, 30000.0);
}

TEST(VexaProgram, ExampleRunsToItsEndAndLeavesAPictureOfTheWindow) {
  TestGuiInit();
  TempDir dir;
  MakeExampleSet(dir.Path());
  // View files are made like every other file: the umask decides.
  mode_t old_mask = umask(027);
  ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path());
  umask(old_mask);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(Has(run.err, "Warning")) << "the simulation named with its extension loads:\n" << run.err;
  ExpectNoQtNoise(run.err);
  std::string png = (dir.Path() / "Vexa_Window.png").string();
  // The picture, then the residual of set A against the channel it is drawn on.
  std::vector<std::string> out = OutputLines(run.out);
  ASSERT_EQ(out.size(), 2u) << run.out;
  EXPECT_EQ(out[0], "vexa: picture of the window: " + png);
  EXPECT_TRUE(std::regex_match(out[1], std::regex(kResidualLine))) << out[1];

  // The view build ran to its end before the run ended: three views of
  // three channels, each channel's with its view record.
  int views = 0, records = 0;
  for (const auto &e : fs::directory_iterator(dir.Path() / "DARURAR")) {
    struct stat st;
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << e.path();
    if (e.path().extension() == ".VXR") {
      records++;
      std::ifstream in(e.path());
      std::string title;
      std::getline(in, title);
      EXPECT_EQ(title, "VEXA VIEW RECORD 2") << e.path();
      continue;
    }
    views++;
    EXPECT_EQ(fs::file_size(e.path()) % 4, 0u);
    EXPECT_GT(fs::file_size(e.path()), 0u) << e.path();
  }
  EXPECT_EQ(views, 9) << "three views of three channels";
  EXPECT_EQ(records, 3);

  // The picture is the whole window: menu bar, toolbar and status bar, at the
  // window's default width.
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng(PlatformFromUtf8(png), &w, &h, &px));
  EXPECT_GE(w, 1280);
  EXPECT_GE(h, 600);
  int dark_bottom = 0;
  for (int y = h - 20; y < h; y++)
    for (int x = 0; x < w; x++)
      if ((px[(size_t)y * w + x] & 0xFF) < 80) dark_bottom++;
  EXPECT_GT(dark_bottom, 200) << "the status bar carries its texts";
  // The main plot shows the example's channels: the etalon in its dark red
  // and the power in its green (palette entries of Example.VXW).
  // Set A draws the band over channel 0 in its blue.
  int etalon = 0, power = 0, band = 0;
  for (uint32_t p : px) {
    etalon += (p & 0xFFFFFF) == 0xC00000;
    power += (p & 0xFFFFFF) == 0x008000;
    band += (p & 0xFFFFFF) == 0x0000FF;
  }
  EXPECT_GT(etalon, 1000);
  EXPECT_GT(power, 1000);
  EXPECT_GT(band, 1000);
}

// A full disk: the view files and the picture cannot be written. Each
// failure is said on standard error, the run ends with 1, and no picture
// (nor a piece of one) is left.
TEST(VexaProgram, AFullDiskIsReportedAndLeavesNoPicture) {
  TempDir dir;
  MakeExampleSet(dir.Path());
  ProgramRun run;
  {
    FileSizeLimit full(2048);
    run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path());
  }
  EXPECT_EQ(run.code, 1) << run.err;
  // The system's reason stands with the file.
  EXPECT_TRUE(Has(run.err, "vexa: view build: [2] [spectrum.bin.VXOm] FAILED TO CREATE FILE: File too large\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "vexa: could not write the picture of the window to ")) << run.err;
  EXPECT_EQ(run.out, "");
  for (const auto &e : fs::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name, "Vexa_Window.png");
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

// A view record without the file and times of its channel: the channel's
// size and sum and the view files' lines.
std::string RecordedContents(const std::string &record) {
  std::istringstream in(record);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("CHANNEL ", 0) == 0) {
      std::istringstream words(line);
      std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      line = w.size() == 9 ? w[0] + " " + w[1] + " " + w[8] : line;
    }
    kept += line + "\n";
  }
  return kept;
}

// Starts that cannot open what they were given end with 1, say why on
// standard error and touch no file: a channel file that is short against the
// working file, a folder, a link to nothing, a FIFO, empty, a device, or
// longer than a channel may hold; a working file that is a device or a FIFO.
// The views built before stay as they were, and no residual is reported for
// a channel not shown. No run waits on the FIFO or reads the device.
TEST(VexaProgram, FailedStartsEndWith1AndKeepTheViewFiles) {
  struct Case {
    std::string what;
    std::string file;  // the file put in place
    SpecialFile kind;
    long long bytes;   // > 0: a file of so many bytes (sparse beyond 4 KiB)
    std::string err;
  };
  const std::string ch2 = "vexa: view build: [2] [spectrum.bin] ";
  std::vector<Case> cases = {
      {"40 bytes where the working file says 30000 points", "spectrum.bin", SpecialFile::kMissing, 40,
       ch2 + "HOLDS [10] POINTS, THE WORKING FILE SAYS [30000]: THE FILE IS SHORT\n"},
      {"empty", "spectrum.bin", SpecialFile::kEmpty, 0, ch2 + "HOLDS NO WHOLE POINT (0 BYTES)\n"},
      {"2^31 + 1 points", "spectrum.bin", SpecialFile::kMissing, 8589934592LL + 4,
       ch2 + "HOLDS [2147483649] POINTS, MORE THAN THE LIMIT OF [2147483647] POINTS A CHANNEL\n"}};
  for (const SpecialCase &c : NoRegularFiles())
    cases.push_back({c.what, "spectrum.bin", c.kind, 0, ch2 + PlatformToUtf8(c.fault) + "\n"});
  for (const SpecialCase &c : PresentNoRegularFiles())
    cases.push_back({std::string("a working file that is ") + c.what, "Example.VXW", c.kind, 0,
                     "FILE=[Example.VXW]: THE FILE " + PlatformToUtf8(c.fault) + "\n"});
  TempDir base;
  MakeExampleSet(base.Path());
  // The views of a first run, kept to compare.
  ProgramRun first = RunProgram(VEXA_EXE, {(base.Path() / "Example.VXW").string()}, base.Path());
  ASSERT_EQ(first.code, 0) << first.err;
  std::map<std::string, std::string> views;
  for (const auto &e : fs::directory_iterator(base.Path() / "DARURAR")) {
    std::ifstream in(e.path(), std::ios::binary);
    views[e.path().filename().string()] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(views.size(), 12u) << "nine view files and three view records";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto &e : fs::directory_iterator(base.Path()))
      fs::copy(e.path(), dir.Path() / e.path().filename(), fs::copy_options::recursive);
    fs::remove(dir.Path() / c.file);
    MakeSpecialFile(c.kind, dir.Path() / c.file);
    if (c.bytes > 0) {
      std::ofstream(dir.Path() / c.file);
      fs::resize_file(dir.Path() / c.file, (uintmax_t)c.bytes);
    }
    ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    EXPECT_FALSE(Has(run.out, "on channel 2 [spectrum.bin]")) << run.out;
    for (const auto &[name, bytes] : views) {
      std::ifstream in(dir.Path() / "DARURAR" / name, std::ios::binary);
      const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A view record names its channel by its bytes as before; the copy
      // gave the channel a new file and times, which it may have taken.
      if (fs::path(name).extension() == ".VXR")
        EXPECT_EQ(RecordedContents(now), RecordedContents(bytes)) << name;
      else
        EXPECT_EQ(now, bytes) << name;
    }
  }
}

// Pixels of a picture: 0xRRGGBB at (x, y).
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
};

// A copy of folder `from` (with its sub-folders) in `to`, the files with
// their modification times (a view file stays no older than its channel).
void CopyFolder(const fs::path &from, const fs::path &to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto &e : fs::recursive_directory_iterator(from))
    if (e.is_regular_file()) fs::last_write_time(to / fs::relative(e.path(), from), e.last_write_time());
}

// Bytes and modification time of every view file in `folder`/DARURAR (the
// view records left out).
std::map<std::string, std::pair<std::string, fs::file_time_type>> ViewFiles(const fs::path &folder) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> views;
  for (const auto &e : fs::directory_iterator(folder / "DARURAR")) {
    std::error_code ec;
    if (!e.is_regular_file(ec) || e.path().extension() == ".VXR") continue;
    std::ifstream in(e.path(), std::ios::binary);
    views[e.path().filename().string()] = {
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
        fs::last_write_time(e.path())};
  }
  return views;
}

// A first run on the example set made in `folder`: its output, its nine view
// files and the picture of its window.
struct FirstRun {
  ProgramRun run;
  std::map<std::string, std::pair<std::string, fs::file_time_type>> views;
  Picture picture;
};
void RunExampleOnce(const fs::path &folder, FirstRun *once) {
  MakeExampleSet(folder);
  once->run = RunProgram(VEXA_EXE, {(folder / "Example.VXW").string()}, folder);
  ASSERT_EQ(once->run.code, 0) << once->run.err;
  once->views = ViewFiles(folder);
  ASSERT_EQ(once->views.size(), 9u);
  ASSERT_TRUE(TestReadPng(PlatformFromUtf8((folder / "Vexa_Window.png").string()), &once->picture.w,
                          &once->picture.h, &once->picture.px));
}

// Pixels of the plot in `folder`/Vexa_Window.png that differ from `intact`,
// above the status bar (which carries the run's notices); -1 when the
// picture cannot be read or has another size.
int PlotPixelsDiffering(const fs::path &folder, const Picture &intact) {
  Picture pic;
  if (!TestReadPng(PlatformFromUtf8((folder / "Vexa_Window.png").string()), &pic.w, &pic.h, &pic.px) ||
      pic.w != intact.w || pic.h != intact.h)
    return -1;
  int differ = 0;
  for (int y = 0; y < pic.h - 40; y++)
    for (int x = 0; x < pic.w; x++) differ += pic.At(x, y) != intact.At(x, y);
  return differ;
}

// The active channel's LOW view file, after a first run built every view,
// cut with its time kept (a restore onto a disk that filled), replaced by a
// FIFO, a folder or a link loop, or older than its channel: the run names it
// on standard error, rebuilds it as it was, leaves the other channels' view
// files untouched, and shows the picture and the residual of the intact
// views. No run waits on the FIFO.
TEST(VexaProgram, ViewFilesThatFailTheirCheckAreNamedAndRebuilt) {
  TestGuiInit();
  struct Case {
    std::string what;
    std::string err;  // "" for the stale file: its channel's views are rebuilt whole
  };
  const std::string head = "vexa: view files: [2] [spectrum.bin.VXOm] ";
  const std::vector<Case> cases = {
      {"cut", head + "HOLDS [1024] POINTS, ITS VIEW HAS [1279]: VIEW REBUILT\n"},
      {"fifo", head + "IS A FIFO (NAMED PIPE), NOT A REGULAR FILE: VIEW REBUILT\n"},
      {"folder", head + "IS A FOLDER, NOT A DATA FILE: VIEW REBUILT\n"},
      {"link loop", head + "IS PRESENT BUT CANNOT BE READ: Too many levels of symbolic links: VIEW REBUILT\n"},
      {"stale", "vexa: view files: [2] [spectrum.bin] IS NEWER THAN ITS VIEW FILES: VIEWS REBUILT\n"}};
  TempDir base;
  FirstRun once;
  ASSERT_NO_FATAL_FAILURE(RunExampleOnce(base.Path(), &once));
  const ProgramRun &first = once.run;
  const auto &built = once.views;
  const Picture &intact = once.picture;
  ASSERT_EQ(built.at("spectrum.bin.VXOm").first.size(), 5116u);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopyFolder(base.Path(), dir.Path());
    const fs::path bad = dir.Path() / "DARURAR" / "spectrum.bin.VXOm";
    if (c.what == "cut") {
      const auto time = fs::last_write_time(bad);
      fs::resize_file(bad, 4096);
      fs::last_write_time(bad, time);
    } else if (c.what == "stale") {
      fs::last_write_time(dir.Path() / "spectrum.bin", fs::last_write_time(bad) + std::chrono::seconds(5));
    } else {
      fs::remove(bad);
      if (c.what == "fifo") MakeSpecialFile(SpecialFile::kFifo, bad);
      if (c.what == "folder") MakeSpecialFile(SpecialFile::kFolder, bad);
      if (c.what == "link loop") fs::create_symlink("spectrum.bin.VXOm", bad);
    }
    const auto before = ViewFiles(dir.Path());
    ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    EXPECT_EQ(OutputLines(run.out).back(), OutputLines(first.out).back());
    const auto after = ViewFiles(dir.Path());
    ASSERT_EQ(after.size(), 9u);
    for (const auto &[name, state] : after) {
      EXPECT_EQ(state.first, built.at(name).first) << name;
      if (name.rfind("spectrum.bin", 0) != 0) {
        EXPECT_EQ(state.second, before.at(name).second) << name << " rewritten";
      }
    }
    // The plot is the one of the intact views.
    EXPECT_EQ(PlotPixelsDiffering(dir.Path(), intact), 0);
  }
}

// View files whose length tells nothing: every LOW view file cut to half with
// its time kept (the working file holds no view sizes), or one channel's LOW
// file written with another channel's values of the same length. The run
// names each file that is not its channel's view, builds it again, ends with
// 0 and shows the plot and the residual of the intact views.
TEST(VexaProgram, ViewFilesThatDoNotMatchTheirChannelAreNamedAndRebuilt) {
  TestGuiInit();
  struct Case {
    std::string what;
    std::vector<std::string> err;
  };
  const std::string head = "vexa: view files: ";
  const std::vector<Case> cases = {
      {"every LOW file cut to half",
       {head + "[2] [spectrum.bin.VXOm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT\n",
        head + "[0] [power.bin.VXOm] HOLDS [639] POINTS, ITS VIEW HAS [1279]: VIEW REBUILT\n",
        head + "[1] [etalon.bin.VXOm] HOLDS [639] POINTS, ITS VIEW HAS [1279]: VIEW REBUILT\n"}},
      {"the active channel's LOW file holding the etalon's",
       {head + "[2] [spectrum.bin.VXOm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT\n"}},
      {"the etalon's LOW file holding the spectrum's",
       {head + "[1] [etalon.bin.VXOm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT\n"}},
      // Nothing tells the lost lengths of MED1 and MED2; where their default
      // pages are more than the channel spans, they are rebuilt at the
      // lengths the files have, and no view is lost.
      {"every view file cut to half",
       {head + "[2] [spectrum.bin.VXOm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT\n",
        head + "[2] [spectrum.bin.VXIm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT\n",
        head + "[2] [spectrum.bin.VXMm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT\n"}}};
  TempDir base;
  FirstRun once;
  ASSERT_NO_FATAL_FAILURE(RunExampleOnce(base.Path(), &once));
  for (size_t k = 0; k < cases.size(); k++) {
    const Case &c = cases[k];
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopyFolder(base.Path(), dir.Path());
    const fs::path views = dir.Path() / "DARURAR";
    // Rewritten in place, the time kept.
    auto rewrite = [&](const std::string &name, const std::string &bytes) {
      const auto time = fs::last_write_time(views / name);
      std::ofstream(views / name, std::ios::binary | std::ios::trunc) << bytes;
      fs::last_write_time(views / name, time);
    };
    if (k == 0) {
      for (const char *ch : {"power.bin", "etalon.bin", "spectrum.bin"}) {
        const std::string &bytes = once.views.at(std::string(ch) + ".VXOm").first;
        rewrite(std::string(ch) + ".VXOm", bytes.substr(0, bytes.size() / 8 * 4));
      }
    } else if (k == 1) {
      rewrite("spectrum.bin.VXOm", once.views.at("etalon.bin.VXOm").first);
    } else if (k == 2) {
      rewrite("etalon.bin.VXOm", once.views.at("spectrum.bin.VXOm").first);
    } else {
      for (const auto &[name, state] : once.views) rewrite(name, state.first.substr(0, state.first.size() / 8 * 4));
    }
    ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    EXPECT_EQ(run.code, 0) << run.err;
    for (const std::string &e : c.err) EXPECT_TRUE(Has(run.err, e)) << e << run.err;
    EXPECT_EQ(OutputLines(run.out).back(), OutputLines(once.run.out).back());
    const auto after = ViewFiles(dir.Path());
    ASSERT_EQ(after.size(), 9u);
    // Cut MED1 and MED2 files come back at their default pages where the
    // channel spans them, else at their own lengths: neither need be the
    // lost one, so only LOW is compared there.
    for (const auto &[name, state] : after) {
      if (k < 3 || name.find(".VXO") != std::string::npos) {
        EXPECT_EQ(state.first, once.views.at(name).first) << name;
      }
    }
    EXPECT_EQ(PlotPixelsDiffering(dir.Path(), once.picture), 0);
    if (k < 3) continue;
    // The views rebuilt at those lengths hold their channels' values: the
    // next run reads them and names nothing.
    ProgramRun again = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_FALSE(Has(again.err, "VIEW REBUILT")) << again.err;
    EXPECT_EQ(ViewFiles(dir.Path()), after);
  }
}

// A channel of NaN alone: the view build counts them with the values beyond
// 1e18, the residual names them and has no point to compare, and the run
// ends with 1 instead of printing "nan".
// Views belong to the channel they were built from. The spectrum edited in
// place (a stretch away from the view points a contents check looks at) and
// its views built; the original put back with its old time, as "cp -p" does:
// the next run names the channel and builds its views from it again, and
// the plot is the original's. A view folder that is no folder (a link loop,
// a file) is refused by name: the run ends with 1 and writes no view file in
// the working folder instead.
TEST(VexaProgram, ViewsAreTheirChannelsAndAViewFolderThatIsNoFolderIsRefused) {
  TestGuiInit();
  TempDir base;
  FirstRun once;
  ASSERT_NO_FATAL_FAILURE(RunExampleOnce(base.Path(), &once));
  {
    SCOPED_TRACE("restored with its old time");
    TempDir dir;
    CopyFolder(base.Path(), dir.Path());
    const fs::path spectrum = dir.Path() / "spectrum.bin";
    std::ifstream in(spectrum, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto time = fs::last_write_time(spectrum);
    std::string edited = original;
    for (size_t i = 10000; i < 10100; i++) {
      float v;
      memcpy(&v, &edited[4 * i], 4);
      v += 0.5f;
      memcpy(&edited[4 * i], &v, 4);
    }
    std::ofstream(spectrum, std::ios::binary | std::ios::trunc) << edited;
    fs::last_write_time(spectrum, fs::last_write_time(dir.Path() / "DARURAR" / "spectrum.bin.VXOm") +
                                      std::chrono::seconds(5));
    ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_NE(ViewFiles(dir.Path()).at("spectrum.bin.VXOm").first, once.views.at("spectrum.bin.VXOm").first);
    std::ofstream(spectrum, std::ios::binary | std::ios::trunc) << original;
    fs::last_write_time(spectrum, time);
    run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "vexa: view files: [2] [spectrum.bin] IS NOT THE CHANNEL FILE ITS VIEWS WERE BUILT FROM"))
        << run.err;
    for (const auto &[name, state] : ViewFiles(dir.Path())) EXPECT_EQ(state.first, once.views.at(name).first) << name;
    EXPECT_EQ(PlotPixelsDiffering(dir.Path(), once.picture), 0);
  }
  struct Folder {
    const char *what;
    std::string err;
  };
  for (const Folder &f : {Folder{"a link loop", "VIEW FOLDER [DARURAR] IS PRESENT BUT CANNOT BE READ: Too many levels of "
                                                "symbolic links"},
                          Folder{"a file", "VIEW FOLDER [DARURAR] IS A FILE, NOT A FOLDER"}}) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    CopyFolder(base.Path(), dir.Path());
    fs::remove_all(dir.Path() / "DARURAR");
    if (std::string(f.what) == "a file")
      std::ofstream(dir.Path() / "DARURAR") << "notes";
    else
      fs::create_symlink("DARURAR", dir.Path() / "DARURAR");
    ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path(), 60);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_TRUE(Has(run.err, "vexa: view build: " + f.err)) << run.err;
    for (const auto &e : fs::directory_iterator(dir.Path())) {
      const std::string name = e.path().filename().string();
      for (const char *ext : {".VXO", ".VXI", ".VXM", ".VXR"})
        EXPECT_EQ(name.find(ext), std::string::npos) << name << " written in the working folder";
    }
  }
}

// A channel with no point to compare (NaN only, or zeros only, as a writer
// that failed leaves it) gives no moments: the run names why and ends with
// 1, and prints no number for them.
TEST(VexaProgram, AChannelOfNaNOrOfZerosIsNamedAndGivesNoResidual) {
  for (float value : {std::nanf(""), 0.0f}) {
    const bool nan = std::isnan(value);
    SCOPED_TRACE(nan ? "NaN" : "zeros");
    TempDir dir;
    MakeExampleSet(dir.Path());
    {
      std::vector<float> v(30000, value);
      std::ofstream out(dir.Path() / "spectrum.bin", std::ios::binary | std::ios::trunc);
      out.write((const char *)v.data(), (std::streamsize)(v.size() * sizeof(float)));
    }
    ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path());
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_FALSE(Has(run.out, "nan")) << run.out;
    EXPECT_FALSE(Has(run.out, "residual of")) << run.out;
    if (nan) {
      EXPECT_TRUE(Has(run.err, "NUMBER OF POINTS WHERE MAX FLOAT EXCEEDED OR NOT A NUMBER (NaN)=[30000]")) << run.err;
      EXPECT_TRUE(
          Has(run.err, "[2] [spectrum.bin] HOLDS [30000] VALUES THAT ARE NO FINITE NUMBERS, OF THEM [30000] NaN"))
          << run.err;
      EXPECT_TRUE(Has(run.err, "on channel 2 [spectrum.bin] not computed: no point holds a finite number\n"))
          << run.err;
    } else {
      EXPECT_TRUE(Has(run.err,
                      "on channel 2 [spectrum.bin] not computed: every value of the channel is 0, no point compared\n"))
          << run.err;
    }
  }
}

// A warning that ends its job (a simulation file cut short is not loaded)
// ends the run with 1, after the box on standard error.
TEST(VexaProgram, AWarningThatEndsItsJobEndsTheRunWith1) {
  TempDir dir;
  MakeExampleSet(dir.Path());
  fs::resize_file(dir.Path() / "Band.VXS", 3000);
  ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path());
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "Warning: [A] SIM [Band]\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "\n  ABORTING\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "vexa: 1 box of an error or an aborted job shown in the run\n")) << run.err;
}

// A working folder longer than the 259 characters its member holds is
// refused at the start, with its length and the limit, and the run ends with 1.
TEST(VexaProgram, OverlongWorkingFolderEndsWith1) {
  TempDir dir;
  fs::path deep = dir.Path();
  while (deep.string().size() < 300) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  fs::copy_file(fs::path(VEXA_EXAMPLES) / "working" / "Example.VXW", deep / "Example.VXW");
  ProgramRun run = RunProgram(VEXA_EXE, {(deep / "Example.VXW").string()}, dir.Path());
  EXPECT_EQ(run.code, 1) << run.err;
  const std::string length = std::to_string(deep.string().size());
  EXPECT_TRUE(Has(run.err, "vexa: start-up: WORKING FOLDER [")) << run.err;
  EXPECT_TRUE(Has(run.err, "] HAS [" + length + "] CHARACTERS, MORE THAN THE LIMIT OF [259]\n")) << run.err;
}


// The example as its scripts make it: qor predicts the band of Band.in, and
// make_example.py writes the channels from its line list and the working file.
TEST(VexaProgram, ExampleSimulationLiesOnItsDataInFourZoomLevels) {
  TestGuiInit();
  TempDir dir;
  const fs::path ex = fs::path(VEXA_EXAMPLES) / "working";
  for (const char *f : {"Example.VXW", "Band.in"}) fs::copy_file(ex / f, dir.Path() / f);
  ProgramRun qor = RunProgram(QOR_EXE, {"Band.in"}, dir.Path());
  ASSERT_EQ(qor.code, 0) << qor.out;
  ProgramRun make = RunProgram("/usr/bin/python3", {(ex / "make_example.py").string(), dir.Path().string()}, dir.Path());
  ASSERT_EQ(make.code, 0) << make.err;
  EXPECT_EQ(make.out, "spectrum.bin (226 lines of Band.asc, noise 0.003), etalon.bin and power.bin, 125000 points each\n");

  ProgramRun run = RunProgram(VEXA_EXE, {(dir.Path() / "Example.VXW").string()}, dir.Path());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(Has(run.err, "Warning")) << run.err;
  std::vector<std::string> out = OutputLines(run.out);
  ASSERT_EQ(out.size(), 2u) << run.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out[1], m, std::regex(kResidualLine))) << out[1];
  // Simulation minus data is the noise the data were made with: a mean near
  // 0 and an rms of 0.003, over every raw point of the channel.
  EXPECT_EQ(std::stol(m[1]), 125000);
  EXPECT_LT(std::fabs(std::stod(m[2])), 3e-4) << out[1];
  EXPECT_NEAR(std::stod(m[3]), 0.003, 3e-4) << out[1];

  // Four zoom levels: the reduced views of every channel span the data in 1,
  // 5 and 25 plot widths of 1279 columns, and each step in ("x") from LOW to
  // RAW shows three to ten times fewer raw points per column.
  for (const char *f : {"spectrum.bin", "etalon.bin", "power.bin"}) {
    const double raw = 125000.0;
    std::vector<double> per_column;
    for (const char *ext : {".VXOm", ".VXIm", ".VXMm"}) {
      fs::path view = dir.Path() / "DARURAR" / (std::string(f) + ext);
      ASSERT_TRUE(fs::exists(view)) << view;
      per_column.push_back(raw / (double)(fs::file_size(view) / 4));
    }
    per_column.push_back(1.0);
    EXPECT_NEAR(per_column[0], raw / 1279.0, 1e-9) << f;
    for (size_t v = 1; v < per_column.size(); v++) {
      EXPECT_GE(per_column[v - 1] / per_column[v], 3.0) << f << " view " << v;
      EXPECT_LE(per_column[v - 1] / per_column[v], 10.0) << f << " view " << v;
    }
  }

  // The labels sit on the tops of their lines: in the columns of the band
  // (blue sticks above the baseline) the black data trace stays in sight
  // within 3 rows of its baseline in one column out of ten or more (a band
  // of letters along the baseline left it in 1 % of them).
  Picture pic;
  ASSERT_TRUE(TestReadPng(PlatformFromUtf8((dir.Path() / "Vexa_Window.png").string()), &pic.w, &pic.h, &pic.px));
  // The baseline: the mean row of the data's black left of the band.
  double rows = 0;
  int black = 0;
  for (int x = 5; x <= 100; x++)
    for (int y = 60; y < pic.h - 25; y++)
      if (pic.At(x, y) == 0) rows += y, black++;
  ASSERT_GT(black, 50);
  const int base = (int)(rows / black + 0.5);
  int band = 0, seen = 0;
  for (int x = 0; x < pic.w; x++) {
    bool stick = false, trace = false;
    for (int y = base - 60; y < base; y++) stick = stick || pic.At(x, y) == 0x0000FF;
    if (!stick) continue;
    band++;
    for (int y = base - 3; y <= base + 3; y++) trace = trace || pic.At(x, y) == 0;
    seen += trace;
  }
  EXPECT_GT(band, 300) << "the band spans most of the plot";
  EXPECT_GT(seen, band / 10) << seen << " of " << band << " columns";
}

}  // namespace
