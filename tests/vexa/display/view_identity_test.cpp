// One geometry per pass and views that belong to their channel: a window
// that changes size while a pass builds (a window manager fitting the window
// at the first start) leaves every channel's views of one kind the same
// length, on the axis of the active channel; the view record ties views to
// the channel they were built from (a channel put back from a copy with its
// old time, view files copied in, a working folder copied elsewhere); a view
// folder that is no folder is refused by name; a channel taken off for its
// file comes back once the file is a channel file again, and the active one
// is active again; a rebuild a pass finds needed is named with its cause.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "support/special_files.h"
#include "view_fixture.h"

namespace {

namespace fs = std::filesystem;

// A channel with lines and a slow wave; `bump` adds a narrow line at that
// raw point (0: none).
std::vector<float> Lines(long n, long bump = 0) {
  std::vector<float> raw((size_t)n);
  for (long i = 0; i < n; i++)
    raw[(size_t)i] = (float)(1.0 + 2.0 / (1.0 + std::pow((double)(i % 3001) - 1500.0, 2) / 100.0) +
                             0.3 * std::sin(0.0009 * (double)i));
  if (bump > 0)
    for (long i = bump - 3; i <= bump + 3; i++) raw[(size_t)i] += 5.0f;
  return raw;
}

// The bytes of a file, with its modification time put back afterwards as a
// copy that keeps times ("cp -p") does.
void RestoreWithTime(const std::string &name, const std::vector<float> &values, const struct timespec &mtime) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write((const char *)values.data(), (std::streamsize)(values.size() * sizeof(float)));
  struct timespec times[2] = {mtime, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

struct timespec MTime(const std::string &name) {
  struct stat st;
  stat(name.c_str(), &st);
  return st.st_mtim;
}

std::vector<unsigned char> Pattern(size_t n) {
  std::vector<unsigned char> bytes(n);
  for (size_t i = 0; i < n; i++) bytes[i] = (unsigned char)(i * 37 + 11);
  return bytes;
}

// The sum against its definition written again apart, one lane and one byte
// at a time (view_sum_reference.py): no bytes, part of a stirring round, and
// many rounds with bytes left over.
TEST(ViewSum, AgreesWithItsDefinitionWrittenApart) {
  const struct {
    size_t n;
    unsigned long long sum;
  } cases[] = {{0, 0x56F9A51878821778ULL}, {1000, 0xF6006801BF5AF7D3ULL}, {100003, 0x2F5D0A7D81484FD9ULL}};
  for (BOOL plain : {FALSE, TRUE}) {  // with vector instructions where the processor has them, and without
    ViewSumPlainOnly = plain;
    for (const auto &c : cases) {
      const std::vector<unsigned char> bytes = Pattern(c.n);
      EXPECT_EQ(ViewSumOf(bytes.data(), bytes.size()), c.sum) << c.n << (plain ? " plain" : "");
    }
  }
  ViewSumPlainOnly = FALSE;
}

TEST(ViewSum, TheSameWhateverThePiecesAndOtherForOtherBytes) {
  std::vector<unsigned char> bytes = Pattern(1000);
  const unsigned long long whole = ViewSumOf(bytes.data(), bytes.size());
  for (size_t cut : {1u, 3u, 8u, 13u, 64u, 65u, 999u}) {
    VIEWSUM s;
    ViewSumStart(&s);
    for (size_t at = 0; at < bytes.size(); at += cut)
      ViewSumAdd(&s, bytes.data() + at, std::min(cut, bytes.size() - at));
    EXPECT_EQ(ViewSumEnd(&s), whole) << cut;
  }
  bytes[500] ^= 1;
  EXPECT_NE(ViewSumOf(bytes.data(), bytes.size()), whole);
  bytes[500] ^= 1;
  EXPECT_NE(ViewSumOf(bytes.data(), bytes.size() - 1), whole);
  // Zeros of two lengths differ.
  std::vector<unsigned char> zeros(64, 0);
  EXPECT_NE(ViewSumOf(zeros.data(), 32), ViewSumOf(zeros.data(), 64));
}

// The sum a view build takes from its own reads: reads that overlap, that
// leave a stretch out, or that stop before the end give the sum of the whole
// file, as one read of it does; a file that ends before the size asked for
// gives none.
TEST_F(ViewTest, TheSumOfTheBuildsReadsIsTheSumOfTheFile) {
  const std::vector<unsigned char> bytes = Pattern(300001);
  std::ofstream("s.bin", std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  const unsigned long long whole = ViewSumOf(bytes.data(), bytes.size());
  struct Read {
    long long at;
    size_t n;
  };
  const std::vector<std::vector<Read>> cases = {
      {{0, 300001}},
      {{0, 100000}, {99990, 100000}, {199000, 101001}},  // each read a little before the last one's end
      {{0, 1000}, {50000, 1000}},                         // stretches left out, and the end
      {},                                                 // nothing read by the build (a blank channel)
  };
  int fd = open("s.bin", O_RDONLY);
  ASSERT_GE(fd, 0);
  for (size_t k = 0; k < cases.size(); k++) {
    CHANNELSUMREAD s;
    ChannelSumStart(&s);
    for (const Read &r : cases[k]) ChannelSumRead(&s, fd, r.at, bytes.data() + r.at, r.n);
    unsigned long long sum = 0;
    EXPECT_TRUE(ChannelSumFinish(&s, fd, (long long)bytes.size(), &sum)) << k;
    EXPECT_EQ(sum, whole) << k;
  }
  CHANNELSUMREAD s;
  ChannelSumStart(&s);
  unsigned long long sum = 0;
  EXPECT_FALSE(ChannelSumFinish(&s, fd, (long long)bytes.size() + 8, &sum));
  close(fd);
}

// The same file, size and times: the same channel without a read; a new
// time over the same bytes (touched, copied back): the same, by its bytes;
// other bytes of the same length: another channel, whatever its time.
TEST_F(ViewTest, ChannelIdentityByChangeTimeElseByBytes) {
  WriteChannel("i.bin", Lines(5000));
  int fd = open("i.bin", O_RDONLY);
  CHANNELIDENTITY was;
  ASSERT_TRUE(ChannelIdentityTake(fd, &was, TRUE));
  ASSERT_TRUE(was.sum_known);
  CHANNELIDENTITY now;
  EXPECT_TRUE(ChannelIdentitySame(&was, fd, &now));
  close(fd);
  const struct timespec old = MTime("i.bin");
  RestoreWithTime("i.bin", Lines(5000), old);  // rewritten, same bytes, same time: a new change time
  fd = open("i.bin", O_RDONLY);
  EXPECT_TRUE(ChannelIdentitySame(&was, fd, &now));
  EXPECT_TRUE(now.sum_known);
  EXPECT_EQ(now.sum, was.sum);
  close(fd);
  RestoreWithTime("i.bin", Lines(5000, 2500), old);  // other bytes under the old time
  fd = open("i.bin", O_RDONLY);
  EXPECT_FALSE(ChannelIdentitySame(&was, fd, &now));
  close(fd);
  WriteChannel("i.bin", Lines(4000));
  fd = open("i.bin", O_RDONLY);
  EXPECT_FALSE(ChannelIdentitySame(&was, fd, &now));
  close(fd);
}

// The window narrows while the pass builds (as a window manager fits the
// window at the first start): every channel's views are built at the width
// the pass started with, so each view kind has one length, the channels of
// equal data have equal views point for point, and the axis is the active
// channel's view.
TEST_F(ViewTest, AWindowResizedDuringThePassLeavesOneGeometry) {
  const char *names[3] = {"power.bin", "etalon.bin", "spectrum.bin"};
  for (short c = 0; c < 3; c++) {
    WriteChannel(names[c], Lines(125000));
    SetChannel(c, PlatformFromUtf8(names[c]).c_str(), 1, 5, 25, 0, 0, 0);
  }
  Win.X_Data_Sz = 1279;
  Win.Page_Pixels = 1279;
  // The paint that follows the window manager's fit, while the first
  // channel is being built.
  StatusSpy() = [](int, const TCHAR *text) {
    if (std::wstring(text).find(L"WRT VXM&VXI&VXO FILES") != std::wstring::npos) {
      Win.X_Data_Sz = 1277;
      Win.Page_Pixels = 1277;
    }
  };
  MsgBoxRecorder boxes;
  RunPass();
  StatusSpy() = nullptr;
  ASSERT_EQ(Win.X_Data_Sz, 1277);
  const ULONG want[3] = {1279, 5 * 1279, 25 * 1279};
  for (short v = 0; v < 3; v++) {
    for (short c = 0; c < 3; c++) {
      SCOPED_TRACE(std::to_string(c) + " " + std::to_string(v));
      EXPECT_EQ(Dsp.Fl_Sz[v][c], want[v]);
      TCHAR name[620];
      ViewFileName(c, v, L'm', name, 620);
      const std::vector<float> file = ReadFloats(PlatformToUtf8(name));
      ASSERT_EQ(file.size(), want[v]);
      TCHAR first[620];
      ViewFileName(0, v, L'm', first, 620);
      EXPECT_EQ(file, ReadFloats(PlatformToUtf8(first)));
    }
    EXPECT_DOUBLE_EQ(Dsp.Pts_Pxl[v], 125000.0 / want[v]);
  }
}

// A channel whose view files were built from an edited copy, the original
// put back with its old time (newer views, so no date says they are stale),
// and a view file copied in from another channel of the same length: the
// view record names the difference, the views are built again from the
// channel as it is, and that is said.
TEST_F(ViewTest, ViewsOfOtherDataAreNamedAndRebuilt) {
  // The two differ only in a line far from the view points a contents check
  // looks at.
  const std::vector<float> original = Lines(50000), edited = Lines(50000, 12345);
  WriteChannel("x.bin", original);
  WriteChannel("y.bin", edited);
  const struct timespec old = MTime("x.bin");
  SetChannel(1, L"y.bin", 1, 10, 50, 0, 0, 0);
  SetChannel(0, L"x.bin", 1, 10, 50, 0, 0, 0);
  MsgBoxRecorder boxes;
  RunPass();
  const std::vector<float> views_of_original = ReadFloats("DARURAR/x.bin.VXOm");
  ASSERT_NE(views_of_original, ReadFloats("DARURAR/y.bin.VXOm"));

  // Edited in place, views built; then the original put back with its time.
  WriteChannel("x.bin", edited);
  fs::last_write_time("x.bin", fs::last_write_time("DARURAR/x.bin.VXOm") + std::chrono::seconds(2));
  Dsp.Dsp_Stat[0] = Dsp.Dsp_Stat[1] = 1;
  RunPass();
  ASSERT_EQ(ReadFloats("DARURAR/x.bin.VXOm"), ReadFloats("DARURAR/y.bin.VXOm"));
  RestoreWithTime("x.bin", original, old);
  StatusLog().clear();
  RunPass();
  EXPECT_TRUE(StatusSeen(L"3:[0] [x.bin] IS NOT THE CHANNEL FILE ITS VIEWS WERE BUILT FROM"));
  EXPECT_EQ(ReadFloats("DARURAR/x.bin.VXOm"), views_of_original);
  EXPECT_EQ(Dsp.Fl_Pt[0][0][50], views_of_original[50]);

  // A view file copied in from the other channel, newer than both.
  fs::copy_file("DARURAR/y.bin.VXOm", "DARURAR/x.bin.VXOm", fs::copy_options::overwrite_existing);
  StatusLog().clear();
  RunPass();
  EXPECT_TRUE(StatusSeen(L"3:[0] [x.bin.VXOm] IS NOT THE VIEW FILE BUILT FROM ITS CHANNEL"));
  EXPECT_EQ(ReadFloats("DARURAR/x.bin.VXOm"), views_of_original);

  // Its record copied in with it: the record names the other channel.
  fs::copy_file("DARURAR/y.bin.VXOm", "DARURAR/x.bin.VXOm", fs::copy_options::overwrite_existing);
  fs::copy_file("DARURAR/y.bin.VXR", "DARURAR/x.bin.VXR", fs::copy_options::overwrite_existing);
  StatusLog().clear();
  RunPass();
  EXPECT_TRUE(StatusSeen(L"3:[0] [x.bin] IS NOT THE CHANNEL FILE ITS VIEWS WERE BUILT FROM"));
  EXPECT_EQ(ReadFloats("DARURAR/x.bin.VXOm"), views_of_original);
  // Views that are the channel's are read from then on.
  const auto written = fs::last_write_time("DARURAR/x.bin.VXOm");
  StatusLog().clear();
  RunPass();
  EXPECT_FALSE(StatusSeen(L"REBUILT"));
  EXPECT_EQ(fs::last_write_time("DARURAR/x.bin.VXOm"), written);
}

// A working folder copied elsewhere (every file new, its times kept): the
// views are their channels' by their bytes and are read, not built again.
TEST_F(ViewTest, ViewsOfACopiedWorkingFolderAreRead) {
  WriteChannel("x.bin", Lines(50000));
  SetChannel(0, L"x.bin", 1, 10, 50, 0, 0, 0);
  MsgBoxRecorder boxes;
  RunPass();
  fs::create_directory("copy");
  fs::copy("x.bin", "copy/x.bin", fs::copy_options::none);
  fs::copy("DARURAR", "copy/DARURAR", fs::copy_options::recursive);
  fs::last_write_time("copy/x.bin", fs::last_write_time("x.bin"));
  for (auto &e : fs::directory_iterator("DARURAR"))
    fs::last_write_time("copy" / e.path(), fs::last_write_time(e.path()));
  wcscat(Dsp.Dir_Path, L"/copy");
  ASSERT_EQ(chdir("copy"), 0);
  const auto written = fs::last_write_time("DARURAR/x.bin.VXOm");
  StatusLog().clear();
  RunPass();
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_FALSE(StatusSeen(L"REBUILT"));
  EXPECT_EQ(fs::last_write_time("copy/DARURAR/x.bin.VXOm"), written);
  EXPECT_EQ(Dsp.Fl_Sz[0][0], 100u);
  EXPECT_NE(Dsp.Fl_Pt[0][0], nullptr);
}

// A view record of the version before (its sums taken another way) is
// named, the views are built again and get a record of this version.
TEST_F(ViewTest, AViewRecordOfTheVersionBeforeIsNamedAndTheViewsRebuilt) {
  WriteChannel("x.bin", Lines(50000));
  SetChannel(0, L"x.bin", 1, 10, 50, 0, 0, 0);
  MsgBoxRecorder boxes;
  RunPass();
  std::ifstream in("DARURAR/x.bin.VXR");
  std::string title, rest, line;
  std::getline(in, title);
  ASSERT_EQ(title, "VEXA VIEW RECORD 2");
  while (std::getline(in, line)) rest += line + "\n";
  in.close();
  std::ofstream("DARURAR/x.bin.VXR", std::ios::trunc) << "VEXA VIEW RECORD 1\n" << rest;
  StatusLog().clear();
  RunPass();
  EXPECT_TRUE(StatusSeen(L"3:[0] [x.bin.VXR] IS A VIEW RECORD OF AN EARLIER VERSION: VIEWS REBUILT"));
  std::ifstream again("DARURAR/x.bin.VXR");
  std::getline(again, title);
  EXPECT_EQ(title, "VEXA VIEW RECORD 2");
  StatusLog().clear();
  RunPass();
  EXPECT_FALSE(StatusSeen(L"REBUILT"));
}

// Something under the view folder's name that is no folder (a file, a link
// loop, a link to nothing): the pass builds and reads no view, names the
// folder in the status bar and, once, in a Warning, keeps it as a failure,
// shows the raw view, and writes no view file in the working folder instead.
TEST_F(ViewTest, AViewFolderThatIsNoFolderIsRefusedByName) {
  struct Case {
    const char *what;
    void (*make)();
    const wchar_t *fault;
  };
  const Case cases[] = {
      {"a file", [] { std::ofstream("DARURAR") << "x"; }, L"VIEW FOLDER [DARURAR] IS A FILE, NOT A FOLDER"},
      {"a link loop", [] { fs::create_symlink("DARURAR", "DARURAR"); },
       L"VIEW FOLDER [DARURAR] IS PRESENT BUT CANNOT BE READ: Too many levels of symbolic links"},
      {"a link to nothing", [] { fs::create_symlink("gone", "DARURAR"); },
       L"VIEW FOLDER [DARURAR] IS A LINK TO A FILE THAT DOES NOT EXIST"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    for (auto &e : fs::directory_iterator(".")) fs::remove_all(e.path());
    WriteChannel("v.bin", Lines(20000));
    k.make();
    SetChannel(0, L"v.bin", 1, 10, 50, 0, 0, 0);
    Win.X_View = 0;
    StatusLog().clear();
    MsgBoxRecorder boxes;
    RunPass();
    EXPECT_TRUE(StatusSeen(std::wstring(L"1:") + k.fault));
    EXPECT_TRUE(StatusSeen(L"0:VIEW PROCESSING ABORTED"));
    EXPECT_EQ(Mti.FuncThread_Stat[0], 0);
    EXPECT_EQ(Win.X_View, 3);
    bool kept = false;
    for (const std::wstring &f : ViewBuildFailures()) kept = kept || f == k.fault;
    EXPECT_TRUE(kept);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.find(std::wstring(L"VIEWS NOT BUILT\n\n") + k.fault), 0u);
    for (const char *f : {"v.bin.VXOm", "v.bin.VXIm", "v.bin.VXMa", "v.bin.VXR"}) EXPECT_FALSE(fs::exists(f)) << f;
    // The same refusal again: said in the status bar, no second box.
    RunPass();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
  // A folder again: the views are built there.
  fs::remove("DARURAR");
  fs::create_directory("DARURAR");
  RunPass();
  EXPECT_EQ(ReadFloats("DARURAR/v.bin.VXOm").size(), 100u);
}

// A channel taken off the display because its file became a FIFO comes
// back, its views rebuilt, once a channel file stands there again; not while
// the FIFO stays.
TEST_F(ViewTest, AChannelTakenOffForItsFileComesBackWhenItIsAFileAgain) {
  WriteChannel("a.bin", Lines(20000));
  WriteChannel("b.bin", Lines(20000, 7000));
  SetChannel(1, L"b.bin", 1, 10, 0, 0, 0, 2);
  SetChannel(0, L"a.bin", 1, 10, 0, 0, 0, 2);
  MsgBoxRecorder boxes;
  RunPass();
  const std::vector<float> low = ReadFloats("DARURAR/b.bin.VXOm");
  fs::rename("b.bin", "b.keep");
  ASSERT_EQ(mkfifo("b.bin", 0600), 0);
  RunPass();
  EXPECT_EQ(Dsp.Dsp_Stat[1], 0);
  EXPECT_TRUE(ChannelWithdrawn(1));
  EXPECT_TRUE(StatusSeen(
      L"3:[1] [b.bin] IS A FIFO (NAMED PIPE), NOT A REGULAR FILE: NOT SHOWN UNTIL IT IS A CHANNEL FILE AGAIN"));
  EXPECT_FALSE(ChannelsReturn()) << "the FIFO is still there";
  EXPECT_EQ(Dsp.Dsp_Stat[1], 0);
  fs::remove("b.bin");
  fs::rename("b.keep", "b.bin");
  StatusLog().clear();
  EXPECT_TRUE(ChannelsReturn());
  EXPECT_EQ(Dsp.Dsp_Stat[1], 1);
  EXPECT_EQ(Dsp.VxiVxo_Upd_Stat[1], 1);
  EXPECT_TRUE(StatusSeen(L"3:[1] [b.bin] IS A CHANNEL FILE AGAIN: SHOWN, ITS VIEWS REBUILT"));
  EXPECT_FALSE(ChannelWithdrawn(1));
  RunPass();
  EXPECT_EQ(Dsp.Dsp_Stat[1], 1);
  EXPECT_EQ(ReadFloats("DARURAR/b.bin.VXOm"), low);
  EXPECT_EQ(Dsp.Fl_Pt[0][1][70], low[70]);
  // Shown again by the user meanwhile: nothing to bring back.
  fs::rename("b.bin", "b.keep");
  ASSERT_EQ(mkfifo("b.bin", 0600), 0);
  RunPass();
  ASSERT_TRUE(ChannelWithdrawn(1));
  Dsp.Dsp_Stat[1] = 1;
  fs::remove("b.bin");
  fs::rename("b.keep", "b.bin");
  EXPECT_FALSE(ChannelsReturn());
  EXPECT_FALSE(ChannelWithdrawn(1));
}

// The active channel's file turns into a FIFO: another displayed channel
// stands in as the active one (the read-out and the cursor tools need one),
// and once the file is back the channel is active again, the cursor tools
// told to follow both times. A channel chosen by the user meanwhile stays.
TEST_F(ViewTest, TheActiveChannelIsActiveAgainWhenItComesBack) {
  WriteChannel("a.bin", Lines(20000));
  WriteChannel("b.bin", Lines(20000, 7000));
  SetChannel(0, L"a.bin", 1, 10, 0, 0, 0, 2);
  SetChannel(1, L"b.bin", 1, 10, 0, 0, 0, 2);
  MsgBoxRecorder boxes;
  RunPass();
  ASSERT_EQ(Win.Act_ChnNo, 1);
  auto fifo = [] {
    fs::rename("b.bin", "b.keep");
    ASSERT_EQ(mkfifo("b.bin", 0600), 0);
  };
  auto back = [] {
    fs::remove("b.bin");
    fs::rename("b.keep", "b.bin");
  };
  fifo();
  Win.CursorInfo_Init_Stat = Dsp.SO_Init_Stat = 1;
  RunPass();
  EXPECT_EQ(Dsp.Dsp_Stat[1], 0);
  EXPECT_EQ(Win.Act_ChnNo, 0) << "a displayed channel stands in";
  EXPECT_EQ(Win.CursorInfo_Init_Stat, 0);
  EXPECT_EQ(Dsp.SO_Init_Stat, 0);
  // Passes while it is away keep the stand-in.
  RunPass();
  EXPECT_EQ(Win.Act_ChnNo, 0);
  back();
  Win.CursorInfo_Init_Stat = Dsp.SO_Init_Stat = 1;
  ASSERT_TRUE(ChannelsReturn());
  RunPass();
  EXPECT_EQ(Dsp.Dsp_Stat[1], 1);
  EXPECT_EQ(Win.Act_ChnNo, 1);
  EXPECT_EQ(Win.CursorInfo_Init_Stat, 0);
  EXPECT_EQ(Dsp.SO_Init_Stat, 0);
  EXPECT_DOUBLE_EQ(Dsp.Pts_Pxl[0], 20000.0 / 100.0);

  // The user makes channel 0 active while channel 1 is away: it stays so.
  fifo();
  RunPass();
  ASSERT_EQ(Win.Act_ChnNo, 0);
  DisplayActiveChannelSet(0);
  back();
  ASSERT_TRUE(ChannelsReturn());
  RunPass();
  EXPECT_EQ(Dsp.Dsp_Stat[1], 1);
  EXPECT_EQ(Win.Act_ChnNo, 0);
}

// Channel `name` written anew with a constant, its views written a minute
// before.
void WriteNewer(const char *name, float value) {
  for (auto &e : fs::directory_iterator("DARURAR"))
    if (e.path().filename().string().rfind(std::string(name) + ".", 0) == 0)
      fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::seconds(60));
  const std::vector<float> values(20000, value);
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write((const char *)values.data(), (std::streamsize)(values.size() * sizeof(float)));
}

// Views rebuilt because a pass found them out of date are named with the
// cause as every other rebuild is: a channel written while the program was
// closed (found by the first pass, the active one or another), view files
// of a channel gone while their record stays. A first build, a rebuild the
// user asked for (another view kind) and a pass with nothing to rebuild say
// nothing.
TEST_F(ViewTest, ARebuildAPassFindsNeededIsNamedWithItsCause) {
  struct Case {
    const char *what;
    void (*change)();
    const wchar_t *notice;  // "" for none
  };
  const Case cases[] = {
      {"the active channel written while closed", [] { WriteNewer("b.bin", 3.0f); },
       L"3:[1] [b.bin] IS NEWER THAN ITS VIEW FILES: VIEWS REBUILT"},
      {"another channel written while closed", [] { WriteNewer("a.bin", 3.0f); },
       L"3:[0] [a.bin] IS NEWER THAN ITS VIEW FILES: VIEWS REBUILT"},
      {"a view file gone, its record left", [] { fs::remove("DARURAR/a.bin.VXIm"); },
       L"3:[0] [a.bin.VXIm] DOES NOT EXIST: VIEWS REBUILT"},
      {"nothing changed", [] {}, L""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    for (auto &e : fs::directory_iterator(".")) fs::remove_all(e.path());
    WriteChannel("a.bin", std::vector<float>(20000, 1.0f));
    WriteChannel("b.bin", std::vector<float>(20000, 1.0f));
    SetChannel(0, L"a.bin", 1, 10, 0, 0, 0, 2);
    SetChannel(1, L"b.bin", 1, 10, 0, 0, 0, 2);
    MsgBoxRecorder boxes;
    StatusLog().clear();
    RunPass();
    EXPECT_FALSE(StatusSeen(L"REBUILT")) << "a first build";
    // As a working file leaves the records at the next start.
    k.change();
    for (short c = 0; c < 2; c++) Dsp.VxiVxo_Upd_Stat[c] = 0;
    StatusLog().clear();
    RunPass();
    if (*k.notice != 0) {
      EXPECT_TRUE(StatusSeen(k.notice));
      int named = 0;
      for (const std::wstring &t : StatusLog()) named += t.find(L"REBUILT") != std::wstring::npos;
      EXPECT_EQ(named, 1) << "named once";
      bool kept = false;
      for (const std::wstring &t : ViewFileNotices()) kept = kept || L"3:" + t == k.notice;
      EXPECT_TRUE(kept) << "among the notices of the run";
    } else {
      EXPECT_FALSE(StatusSeen(L"REBUILT"));
    }
    // The views hold the channel as it is now, and the next pass reads them.
    for (short c = 0; c < 2; c++) {
      const float now = ReadFloats(c == 0 ? "a.bin" : "b.bin")[0];
      for (short v = 0; v < 2; v++) EXPECT_EQ(Dsp.Fl_Pt[v][c][5], now) << c << " " << v;
    }
    StatusLog().clear();
    RunPass();
    EXPECT_FALSE(StatusSeen(L"REBUILT"));
  }
  // Another view kind, asked for by the user: rebuilt without a word.
  Win.View_Type[0][Win.Act_ChnNo] = 1;
  StatusLog().clear();
  RunPass(TRUE, TRUE);
  EXPECT_TRUE(fs::exists("DARURAR/b.bin.VXOa"));
  EXPECT_FALSE(StatusSeen(L"REBUILT"));
}

}  // namespace
