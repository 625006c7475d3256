// The builder pass: view geometry chosen from the raw size, refusals that
// leave the records consistent, view kinds taken from existing files, and
// older view files moved into the sub-folder; view files that fail their
// check (cut, special, stale) named and rebuilt without touching the view
// files of the other channels.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include "support/special_files.h"
#include "view_fixture.h"

namespace {

TEST_F(ViewTest, TinyChannelHasNoReducedViews) {
  WriteChannel("tiny.bin", std::vector<float>(80, 1.0f));
  Win.X_Data_Sz = 1000;
  SetChannel(0, L"tiny.bin", 1, 2, 2, 0, 1, 1);
  Dsp.VxiVxo_Upd_Stat[0] = 0;  // no view files: the defaults decide
  MsgBoxRecorder boxes;
  RunPass();
  for (int v = 0; v < 3; v++) EXPECT_EQ(Win.View_Type[v][0], 2) << v;
  EXPECT_EQ(Win.X_View, 3);
  EXPECT_TRUE(StatusSeen(L"2:TOTAL VIEWS=[1]: USE ANALYSIS MENU TO CHANGE"));
  EXPECT_TRUE(StatusSeen(L"0:VIEW PROCESSING COMPLETE"));
}

TEST_F(ViewTest, PagesBeyondTheRawFileAreDisabled) {
  // 5,000 points on a 1,000-column page: 5 raw pages.
  WriteChannel("five.bin", std::vector<float>(5000, 2.0f));
  Win.X_Data_Sz = 1000;
  SetChannel(0, L"five.bin", 1, 10, 50, 0, 1, 1);
  MsgBoxRecorder boxes;
  RunPass();
  EXPECT_EQ(Win.View_Type[0][0], 0);
  EXPECT_EQ(Dsp.Fl_Sz[0][0], 1000u);
  EXPECT_DOUBLE_EQ(Dsp.Pts_Pxl[0], 5.0);
  for (int v = 1; v < 3; v++) {
    EXPECT_EQ(Win.View_Type[v][0], 2) << v;
    EXPECT_EQ(Win.X_Pages[v], 0.0) << v;
  }
  EXPECT_TRUE(StatusSeen(L"3:[0] [five.bin] MIN PAGE VALUE=[0.001000]"));
  EXPECT_TRUE(StatusSeen(L"TOTAL VIEWS=[2]"));
}

struct Refusal {
  const char *name;
  long width;
  long points;
  const wchar_t *status;
};

class PassRefusal : public ViewTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PassRefusal, EndsThePassWithNoChannelLeftShown) {
  const Refusal &r = GetParam();
  if (r.points >= 0) WriteChannel("c.bin", std::vector<float>(r.points, 1.0f));
  Win.X_Data_Sz = r.width;
  SetChannel(0, L"c.bin", 1, 10, 50, 0, 1, 1);
  MsgBoxRecorder boxes;
  RunPass();
  EXPECT_EQ(Mti.FuncThread_Stat[0], 0);
  EXPECT_EQ(Dsp.Dsp_Stat[0], 0);
  EXPECT_TRUE(StatusSeen(r.status)) << r.name;
  EXPECT_TRUE(StatusSeen(L"0:VIEW PROCESSING ABORTED"));
  EXPECT_EQ(Dsp.Fl_Pt[0][0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassRefusal,
                         ::testing::Values(Refusal{"width_zero", 0, 5000, L"1:WINDOW WIDTH ZERO"},
                                           Refusal{"missing_file", 100, -1, L"1:NO DISPLAY CHN"},
                                           Refusal{"too_small", 100000, 50, L"1:RAW WINDOW WIDTH TOO SMALL"}),
                         [](const auto &info) { return std::string(info.param.name); });

// View files of an earlier version (no view record): their kinds and
// lengths decide the views, average over maximum, the older-named file is
// moved into the sub-folder; having no record of the channel they were built
// from, they are built again once, said in the status bar, and read from
// then on.
TEST_F(ViewTest, ExistingFilesDecideTheKindAndAverageWins) {
  WriteChannel("k.bin", std::vector<float>(50000, 1.0f));
  std::filesystem::create_directory("DARURAR");
  // Both kinds of LOW, only a maximum file of MED1, an older-named MED2 beside
  // the channel; the views of a flat channel hold its value.
  WriteChannel("DARURAR/k.bin.VXOa", std::vector<float>(100, 1.0f));
  WriteChannel("DARURAR/k.bin.VXOm", std::vector<float>(100, 4.0f));
  WriteChannel("DARURAR/k.bin.VXIm", std::vector<float>(1000, 1.0f));
  WriteChannel("k.bin.VXM", std::vector<float>(5000, 1.0f));
  // Files newer than the channel, so they are up to date.
  auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time("k.bin", now - std::chrono::seconds(100));
  SetChannel(0, L"k.bin", 1, 10, 50, 0, 0, 0);
  Dsp.VxiVxo_Upd_Stat[0] = 0;
  MsgBoxRecorder boxes;
  RunPass();
  EXPECT_EQ(Win.View_Type[0][0], 1);
  EXPECT_EQ(Win.View_Type[1][0], 0);
  EXPECT_EQ(Win.View_Type[2][0], 1);
  EXPECT_FALSE(std::filesystem::exists("DARURAR/k.bin.VXOm"));
  EXPECT_FALSE(std::filesystem::exists("k.bin.VXM"));
  EXPECT_TRUE(std::filesystem::exists("DARURAR/k.bin.VXMa"));
  EXPECT_TRUE(StatusSeen(L"3:[0] [k.bin] HAS NO RECORD OF THE CHANNEL FILE ITS VIEWS WERE BUILT FROM: VIEWS REBUILT"));
  EXPECT_EQ(Dsp.Fl_Sz[1][0], 1000u);
  EXPECT_EQ(Dsp.Fl_Sz[2][0], 5000u);
  EXPECT_EQ(Dsp.Fl_Pt[0][0][0], 1.0f);
  EXPECT_EQ(Dsp.Fl_Pt[1][0][0], 1.0f);
  EXPECT_EQ(Dsp.Fl_Pt[2][0][0], 1.0f);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"SETUP UNLINK A CHN=[0] VIEW=[0]");
  // Built once: the next pass reads them.
  const auto written = std::filesystem::last_write_time("DARURAR/k.bin.VXIm");
  StatusLog().clear();
  RunPass();
  EXPECT_FALSE(StatusSeen(L"REBUILT"));
  EXPECT_EQ(std::filesystem::last_write_time("DARURAR/k.bin.VXIm"), written);
  EXPECT_EQ(Dsp.Fl_Sz[2][0], 5000u);
  EXPECT_EQ(Dsp.Fl_Pt[1][0][0], 1.0f);
}

TEST_F(ViewTest, ViewFilesOfAnotherSizeAreRebuilt) {
  // The active channel's files fix the pages; a second channel whose MED1
  // file holds two points more is rebuilt, one whose files match is read.
  const char *names[3] = {"a.bin", "b.bin", "c.bin"};
  for (int c = 0; c < 3; c++) {
    WriteChannel(names[c], std::vector<float>(50000, 1.0f));
    SetChannel(c, PlatformFromUtf8(names[c]).c_str(), 1, 10, 50, 1, 1, 1);
  }
  WinActiveChannelMake(0);
  MsgBoxRecorder boxes;
  RunPass();
  ASSERT_EQ(ReadFloats("DARURAR/b.bin.VXIa"), std::vector<float>(1000, 1.0f));
  WriteChannel("DARURAR/b.bin.VXIa", std::vector<float>(1002, 1.0f));
  const auto written = std::filesystem::last_write_time("DARURAR/c.bin.VXIa");
  StatusLog().clear();
  RunPass();
  EXPECT_EQ(ReadFloats("DARURAR/b.bin.VXIa"), std::vector<float>(1000, 1.0f));
  EXPECT_EQ(ReadFloats("DARURAR/c.bin.VXIa"), std::vector<float>(1000, 1.0f));
  EXPECT_EQ(std::filesystem::last_write_time("DARURAR/c.bin.VXIa"), written) << "read, not built again";
  EXPECT_EQ(Dsp.Fl_Pt[1][2][0], 1.0f);
  EXPECT_EQ(Dsp.Fl_Pt[1][1][0], 1.0f);
}

TEST_F(ViewTest, DateAndSizeProbes) {
  WriteChannel("d.bin", std::vector<float>(12, 0.0f));
  ULONGLONG bytes = 7;
  EXPECT_TRUE(StatFile9564((std::wstring(Dsp.Dir_Path) + L"/d.bin").c_str(), &bytes));
  EXPECT_EQ(bytes, 48u);
  bytes = 7;
  EXPECT_FALSE(StatFile9564(L"no_such_file", &bytes));
  EXPECT_EQ(bytes, 7u);
  EXPECT_EQ(GetFileStat(-1, L"d.bin"), 12u);
  EXPECT_EQ(GetFileStat(-1, L"none.bin"), 0u);

  TCHAR date[256], time_str[256];
  GetDateTime(L"none.bin", date, time_str);
  EXPECT_STREQ(date, L"00-00-0000");
  EXPECT_STREQ(time_str, L"00:00");
  struct tm t = {};
  t.tm_year = 2011 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_isdst = -1;
  time_t when = mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "d.bin", times, 0), 0);
  GetDateTime(L"d.bin", date, time_str);
  EXPECT_STREQ(date, L"3-7-2011");
  EXPECT_STREQ(time_str, L"9:05");
}

}  // namespace

namespace {

// A file of `bytes` bytes that holds no data blocks (a sparse file), so that
// sizes beyond 4 GiB cost nothing on the disk.
void SparseFile(const std::string &name, unsigned long long bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc);
  std::filesystem::resize_file(name, bytes);
}

bool FailureKept(const std::wstring &text) {
  for (const std::wstring &f : ViewBuildFailures())
    if (f == text) return true;
  return false;
}

}  // namespace

// Sizes are taken from the disk in 64 bits: a channel of 4 GiB and 400 bytes
// is 1,073,741,924 points, not 100; a count beyond the 32-bit members is
// held at their largest value, which no channel may have.
TEST_F(ViewTest, SizesBeyond4GiBAreTakenWhole) {
  struct Case {
    unsigned long long bytes;
    ULONG points;
  };
  const Case cases[] = {{4294967296ULL + 400, 1073741924u},
                        {8000000000ULL, 2000000000u},
                        {17179869184ULL + 4, 4294967295u}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    SparseFile("big.bin", c.bytes);
    ULONGLONG bytes = 0;
    EXPECT_TRUE(StatFile9564(L"big.bin", &bytes));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(GetFileStat(-1, L"big.bin"), c.points);
    wcscpy(Dsp.TFlnm[4], L"big.bin");
    GetFileStat(0, nullptr);
    EXPECT_EQ(Dsp.Fl_Sz[3][4], c.points);
  }
}

// A channel of more points than a channel can hold (2^31 + 1) is refused by
// the pass before anything reads it: named with the limit in the status bar,
// in a Warning and among the failures; its view files stay.
TEST_F(ViewTest, ChannelLongerThanTheLimitIsRefusedUnread) {
  SparseFile("huge.bin", 8589934592ULL + 4);
  std::filesystem::create_directory("DARURAR");
  WriteChannel("DARURAR/huge.bin.VXOm", std::vector<float>(100, 7.0f));
  SetChannel(0, L"huge.bin", 1, 10, 50, 0, 0, 0);
  MsgBoxRecorder boxes;
  RunPass();
  const std::wstring fault =
      L"[0] [huge.bin] HOLDS [2147483649] POINTS, MORE THAN THE LIMIT OF [2147483647] POINTS A CHANNEL";
  EXPECT_EQ(Dsp.Dsp_Stat[0], 0);
  EXPECT_TRUE(StatusSeen(L"1:" + fault));
  EXPECT_TRUE(FailureKept(fault));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"CHANNEL FILE NOT SHOWN\n\n" + fault);
  EXPECT_EQ(ReadFloats("DARURAR/huge.bin.VXOm"), std::vector<float>(100, 7.0f));
}

// The check of a working file just read: a displayed channel whose file is
// missing, no regular file, empty or shorter than the working file says is
// not shown, named with what is wrong in one Warning and kept as a failure;
// its view files are not touched, also by the pass that follows.
TEST_F(ViewTest, ChannelFilesThatCannotBeShownAreNamedAndTheirViewsKept) {
  struct Case {
    std::string what;
    SpecialFile kind;
    ULONG stated;  // points the working file gives; a short file of 10 points when not 0
    std::wstring fault;
  };
  std::vector<Case> cases;
  for (const SpecialCase &c : NoRegularFiles()) cases.push_back({c.what, c.kind, 0, c.fault});
  cases.push_back({"empty", SpecialFile::kEmpty, 0, L"HOLDS NO WHOLE POINT (0 BYTES)"});
  cases.push_back({"three bytes", SpecialFile::kThreeBytes, 0, L"HOLDS NO WHOLE POINT (3 BYTES)"});
  cases.push_back({"short", SpecialFile::kMissing, 125000,
                   L"HOLDS [10] POINTS, THE WORKING FILE SAYS [125000]: THE FILE IS SHORT"});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::filesystem::create_directory("DARURAR");
    WriteChannel("DARURAR/s.bin.VXOm", std::vector<float>(1000, 5.0f));
    WriteChannel("DARURAR/s.bin.VXIa", std::vector<float>(10000, 6.0f));
    MakeSpecialFile(c.kind, "s.bin");
    if (c.stated != 0) WriteChannel("s.bin", std::vector<float>(10, 1.0f));
    SetChannel(2, L"s.bin", 1, 10, 0, 0, 1, 2);
    Dsp.Fl_Sz[3][2] = c.stated;
    MsgBoxRecorder boxes;
    EXPECT_FALSE(ChannelFilesCheck());
    const std::wstring fault = L"[2] [s.bin] " + c.fault;
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"CHANNEL FILES OF THE WORKING FILE NOT SHOWN\n\n" + fault + L"\n\nTHEIR VIEW FILES ARE KEPT");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Warning");
    EXPECT_EQ(Dsp.Dsp_Stat[2], 0);
    EXPECT_FALSE(ChannelFileShowable(2));
    EXPECT_TRUE(FailureKept(fault));
    RunPass();
    EXPECT_EQ(ReadFloats("DARURAR/s.bin.VXOm"), std::vector<float>(1000, 5.0f));
    EXPECT_EQ(ReadFloats("DARURAR/s.bin.VXIa"), std::vector<float>(10000, 6.0f));
  }
}

// A channel as long as the working file says, or longer, is shown.
TEST_F(ViewTest, ChannelFilesOfTheStatedSizeOrMoreAreShown) {
  WriteChannel("s.bin", std::vector<float>(2000, 1.0f));
  for (ULONG stated : {0u, 2000u, 1999u}) {
    SetChannel(1, L"s.bin", 1, 10, 0, 0, 1, 2);
    Dsp.Fl_Sz[3][1] = stated;
    MsgBoxRecorder boxes;
    EXPECT_TRUE(ChannelFilesCheck()) << stated;
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Dsp.Dsp_Stat[1], 1);
    EXPECT_TRUE(ChannelFileShowable(1));
  }
}

// A channel file replaced by a FIFO after it was opened for display: the next
// pass takes it off the display without opening it, with a Warning.
TEST_F(ViewTest, ChannelThatBecameAFifoLeavesTheDisplayAtTheNextPass) {
  ASSERT_EQ(mkfifo("p.bin", 0600), 0);
  SetChannel(3, L"p.bin", 1, 10, 50, 0, 0, 0);
  MsgBoxRecorder boxes;
  RunPass();
  const std::wstring fault = L"[3] [p.bin] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE";
  EXPECT_EQ(Dsp.Dsp_Stat[3], 0);
  EXPECT_TRUE(StatusSeen(L"1:" + fault));
  EXPECT_TRUE(FailureKept(fault));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"CHANNEL FILE NOT SHOWN\n\n" + fault);
  // The painting reader refuses it too, without waiting.
  float buf[100];
  LONG init = 0, tot = 0;
  EXPECT_FALSE(DisplayVxiVxoRead(3, 3, &init, 100, buf, &tot));
}

namespace {

// The bytes and modification time of a file, to show it was not touched.
struct FileState {
  std::vector<unsigned char> bytes;
  struct timespec mtime = {};
  bool operator==(const FileState &o) const {
    return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};
FileState StateOf(const std::string &path) {
  FileState f;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
  f.bytes = TempDir::ReadBytes(path);
  f.mtime = st.st_mtim;
  return f;
}

enum class Damage { kCut, kFifo, kFolder, kLinkLoop, kStale };

struct ViewFault {
  const char *name;
  Damage damage;
  short channel;      // whose LOW file is damaged (2 is the active channel)
  bool keep_sizes;    // the records still hold the view sizes (false: a working file without them)
  const wchar_t *status;
};

class ViewFileFaults : public ViewTest, public ::testing::WithParamInterface<ViewFault> {};

// Three channels with built views; one LOW view file is then cut with its
// time kept (a restore onto a full disk), replaced by a FIFO, a folder or a
// link loop, or left older than its channel. The next pass names it, builds
// it anew at the length the geometry gives, and leaves every view file of
// the other channels as it was, byte for byte and time for time.
TEST_P(ViewFileFaults, AreNamedRebuiltAndLeaveTheOtherChannelsAlone) {
  const ViewFault &f = GetParam();
  const char *names[3] = {"c0.bin", "c1.bin", "c2.bin"};
  const char *ext[3] = {".VXOm", ".VXIa", ".VXMa"};
  for (short c = 0; c < 3; c++) {
    std::vector<float> raw(50000);
    for (size_t i = 0; i < raw.size(); i++) raw[i] = (float)(1.0 + std::sin(0.001 * (double)i * (c + 1)));
    WriteChannel(names[c], raw);
    SetChannel(c, PlatformFromUtf8(names[c]).c_str(), 1, 10, 50, 0, 1, 1);
  }
  MsgBoxRecorder boxes;
  RunPass();
  std::map<std::string, FileState> built;
  for (short c = 0; c < 3; c++)
    for (short v = 0; v < 3; v++) {
      const std::string path = std::string("DARURAR/") + names[c] + ext[v];
      built[path] = StateOf(path);
      ASSERT_FALSE(built[path].bytes.empty()) << path;
    }
  ULONG sizes[3];
  for (short v = 0; v < 3; v++) sizes[v] = Dsp.Fl_Sz[v][2];
  ASSERT_EQ(sizes[0], 100u);
  const size_t failures = ViewBuildFailures().size();

  const std::string bad = std::string("DARURAR/") + names[f.channel] + ".VXOm";
  namespace fs = std::filesystem;
  switch (f.damage) {
    case Damage::kCut: {
      fs::resize_file(bad, 4 * 60);
      struct timespec times[2] = {built[bad].mtime, built[bad].mtime};
      ASSERT_EQ(utimensat(AT_FDCWD, bad.c_str(), times, 0), 0);
      break;
    }
    case Damage::kFifo: fs::remove(bad); MakeSpecialFile(SpecialFile::kFifo, bad); break;
    case Damage::kFolder: fs::remove(bad); MakeSpecialFile(SpecialFile::kFolder, bad); break;
    case Damage::kLinkLoop: fs::remove(bad); fs::create_symlink(fs::path(bad).filename(), bad); break;
    case Damage::kStale: {
      // The channel written again after its views, with the same values.
      std::vector<unsigned char> raw = TempDir::ReadBytes(names[f.channel]);
      std::ofstream(names[f.channel], std::ios::binary | std::ios::trunc)
          .write((const char *)raw.data(), (std::streamsize)raw.size());
      fs::last_write_time(names[f.channel], fs::last_write_time(bad) + std::chrono::seconds(5));
      break;
    }
  }
  if (!f.keep_sizes)
    for (short c = 0; c < 3; c++)
      for (short v = 0; v < 3; v++) Dsp.Fl_Sz[v][c] = 0;
  for (short c = 0; c < 3; c++) Dsp.Dsp_Stat[c] = 1;
  WinActiveChannelMake(2);
  StatusLog().clear();
  RunPass();

  EXPECT_TRUE(StatusSeen(f.status)) << f.name;
  EXPECT_EQ(ViewBuildFailures().size(), failures);
  for (short c = 0; c < 3; c++) {
    EXPECT_EQ(Dsp.Dsp_Stat[c], 1) << c;
    for (short v = 0; v < 3; v++) EXPECT_EQ(Dsp.Fl_Sz[v][c], sizes[v]) << c << " " << v;
  }
  for (const auto &[path, state] : built) {
    const FileState now = StateOf(path);
    if (path.find(names[f.channel]) == std::string::npos)
      EXPECT_TRUE(now == state) << path << " was touched";
    else
      EXPECT_EQ(now.bytes, state.bytes) << path << " was not rebuilt as it was built";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewFileFaults,
    ::testing::Values(
        ViewFault{"ActiveCut", Damage::kCut, 2, false,
                  L"3:[2] [c2.bin.VXOm] HOLDS [60] POINTS, ITS VIEW HAS [100]: VIEW REBUILT"},
        ViewFault{"ActiveCutSizesKept", Damage::kCut, 2, true,
                  L"3:[2] [c2.bin.VXOm] HOLDS [60] POINTS, ITS VIEW HAS [100]: VIEW REBUILT"},
        ViewFault{"ActiveFifo", Damage::kFifo, 2, false,
                  L"3:[2] [c2.bin.VXOm] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE: VIEW REBUILT"},
        ViewFault{"ActiveFolder", Damage::kFolder, 2, false,
                  L"3:[2] [c2.bin.VXOm] IS A FOLDER, NOT A DATA FILE: VIEW REBUILT"},
        ViewFault{"ActiveLinkLoop", Damage::kLinkLoop, 2, true,
                  L"3:[2] [c2.bin.VXOm] IS PRESENT BUT CANNOT BE READ: Too many levels of symbolic links: VIEW REBUILT"},
        ViewFault{"ActiveStale", Damage::kStale, 2, false, L"2:[2] [c2.bin] VXM&VXI&VXO OUT-OF-DATE"},
        ViewFault{"OtherCut", Damage::kCut, 0, false,
                  L"3:[0] [c0.bin.VXOm] HOLDS [60] POINTS, ITS VIEW HAS [100]: VIEW REBUILT"},
        ViewFault{"OtherFifo", Damage::kFifo, 1, true,
                  L"3:[1] [c1.bin.VXOm] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE: VIEW REBUILT"}),
    [](const auto &info) { return std::string(info.param.name); });

// The reason a view file could not be written stands in the message.
TEST_F(ViewTest, AViewFileThatCannotBeWrittenNamesTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  WriteChannel("r.bin", std::vector<float>(50000, 1.0f));
  std::filesystem::create_directory("DARURAR");
  chmod("DARURAR", 0555);
  SetChannel(0, L"r.bin", 1, 10, 50, 0, 1, 1);
  MsgBoxRecorder boxes;
  RunPass();
  chmod("DARURAR", 0755);
  EXPECT_TRUE(StatusSeen(L"3:[0] [r.bin.VXOm] FAILED TO CREATE FILE: Permission denied"));
}

}  // namespace
