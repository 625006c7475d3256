// Wide file calls over UTF-8 names, the CRLF/LF line readers, temporary names,
// the atomic rename-over and the numeric locale.
#include "platform/file.h"
#include "file_fixture.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {


} // namespace

// The name mixes Latin and Greek letters, and dir.W joins it to the folder with a backslash. The
// on-disk check below uses '/', so the file must land inside the scratch folder under its UTF-8
// name.
TEST(WideFiles, Utf8NamesWithEitherSeparator) {
  FileDir dir;
  std::wstring name = dir.W(L"Spektrum \u00e4\u00f6 \u03bb.txt");
  WriteBytes(name, "abc");
  // On disk the name is UTF-8 in the folder.
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Spektrum \xc3\xa4\xc3\xb6 \xce\xbb.txt"));
  struct stat st;
  ASSERT_EQ(_wstat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Mode 4 is the read-permission bit of the access() convention.
  EXPECT_EQ(_waccess(name.c_str(), 4), 0);
  EXPECT_TRUE(PlatformFileExists(name.c_str()));
  // A regular file must not also count as a folder.
  EXPECT_FALSE(PlatformFolderExists(name.c_str()));
  EXPECT_EQ(_wremove(name.c_str()), 0);
  // After the remove, both stat and open must fail on the name.
  EXPECT_NE(_wstat(name.c_str(), &st), 0);
  EXPECT_EQ(_wfopen(name.c_str(), L"rb"), nullptr);
}

TEST(WideFiles, FoldersAndCurrentFolder) {
  FileDir dir;
  wchar_t before[4096];
  // The current folder is saved first and restored at the end, because later tests that use
  // relative names depend on it.
  ASSERT_NE(_wgetcwd(before, 4096), nullptr);
  std::wstring sub = dir.W(L"sub dir");
  EXPECT_EQ(_wmkdir(sub.c_str()), 0);
  // The second mkdir of the same name must fail. errno is checked at once, since only the failing
  // call sets it.
  EXPECT_NE(_wmkdir(sub.c_str()), 0) << "exists already";
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(_wchdir(sub.c_str()), 0);
  wchar_t now[4096];
  ASSERT_NE(_wgetcwd(now, 4096), nullptr);
  // canonical resolves any symbolic link in the scratch path, so the comparison matches the
  // resolved path that the current-folder call returns.
  EXPECT_EQ(std::filesystem::path(PlatformToUtf8(now)), std::filesystem::canonical(dir.Path() / "sub dir"));
  wchar_t tiny[4];
  // Four wide characters cannot hold the folder path and its terminator, so the call must return
  // null instead of a cut path.
  EXPECT_EQ(_wgetcwd(tiny, 4), nullptr) << "too small a buffer";
  WriteBytes(L"here.bin", "x"); // relative to the new current folder
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "sub dir" / "here.bin"));
  ASSERT_EQ(_wchdir(before), 0);
}

TEST(WideFiles, RenameRefusesAnExistingTargetRenameOverReplacesIt) {
  FileDir dir;
  std::wstring a = dir.W(L"a.txt"), b = dir.W(L"b.txt"), c = dir.W(L"c.txt");
  WriteBytes(a, "new");
  WriteBytes(b, "old");
  // Plain _wrename refuses an existing target with -1 and EEXIST, unlike POSIX rename, which
  // replaces it. PlatformRenameOver is the call that replaces.
  EXPECT_EQ(_wrename(a.c_str(), b.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadBytes(b), "old") << "nothing lost";
  EXPECT_EQ(_wrename(a.c_str(), c.c_str()), 0);
  EXPECT_EQ(ReadBytes(c), "new");
  EXPECT_TRUE(PlatformRenameOver(c.c_str(), b.c_str()));
  EXPECT_EQ(ReadBytes(b), "new");
  // After c replaces b, c must be gone, so the file was moved and not copied.
  EXPECT_FALSE(PlatformFileExists(c.c_str()));
  // c was already moved away, so this second rename-over has no source. It must report failure and
  // leave b's content as it was.
  EXPECT_FALSE(PlatformRenameOver(c.c_str(), b.c_str())) << "a missing source fails";
  EXPECT_EQ(ReadBytes(b), "new");
}

TEST(WideFiles, TempNamesAreUniqueNewFilesInTheFolder) {
  FileDir dir;
  wchar_t first[1024], second[1024];
  std::wstring folder = PlatformFromUtf8(dir.Path().string());
  // Each call must create its file. Two calls in a row then get different names even though the
  // first name is still unused.
  ASSERT_TRUE(PlatformTempFileName(folder.c_str(), L"VX", first, 1024));
  ASSERT_TRUE(PlatformTempFileName(folder.c_str(), L"VX", second, 1024));
  EXPECT_NE(std::wstring(first), std::wstring(second));
  for (const wchar_t *p : {first, second}) {
    std::filesystem::path path(PlatformToUtf8(p));
    EXPECT_EQ(path.parent_path(), dir.Path());
    // rfind with position 0 returns 0 only when the file name starts with "VX".
    EXPECT_EQ(path.filename().string().rfind("VX", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(path)) << "the name is taken at once";
  }
  wchar_t small[8];
  // Eight wide characters cannot hold the scratch folder path plus a name, so the call must fail.
  // A folder that does not exist must fail too.
  EXPECT_FALSE(PlatformTempFileName(folder.c_str(), L"VX", small, 8));
  EXPECT_FALSE(PlatformTempFileName(dir.W(L"missing").c_str(), L"VX", first, 1024));
}

TEST(TextLines, ReadLineAcceptsCrlfLfAndCr) {
  FileDir dir;
  std::wstring name = dir.W(L"lines.txt");
  // The input mixes CRLF, bare LF and bare CR endings, has an empty line between two CRLFs, and
  // ends with an unterminated line holding a two-byte UTF-8 letter.
  WriteBytes(name, "one\r\ntwo\nthree\rfour\r\n\r\nlast \xce\xbb without end");
  FILE *f = _wfopen(name.c_str(), L"rt");
  ASSERT_NE(f, nullptr);
  wchar_t line[64];
  const wchar_t *expected[] = {L"one", L"two", L"three", L"four", L"", L"last \u03bb without end"};
  for (const wchar_t *e : expected) {
    // Any non-negative return counts as a line read; -1 marks end of file.
    ASSERT_GE(PlatformReadLine(f, line, 64), 0);
    EXPECT_EQ(std::wstring(line), e);
  }
  // Once the unterminated last line has been returned, the next read reports end of file.
  EXPECT_EQ(PlatformReadLine(f, line, 64), -1);
  fclose(f);
}

TEST(TextLines, ReadLineCutsLongLinesAndSkipsTheRest) {
  FileDir dir;
  std::wstring name = dir.W(L"long.txt");
  WriteBytes(name, "abcdefghij\r\nnext\n");
  FILE *f = _wfopen(name.c_str(), L"r");
  // A 5-wide buffer holds 4 characters and the terminator. "abcdefghij" comes back as "abcd" with
  // return 4, and the rest of that line is dropped up to its CRLF, so the next read gives "next",
  // not "efgh".
  wchar_t line[5];
  EXPECT_EQ(PlatformReadLine(f, line, 5), 4);
  EXPECT_EQ(std::wstring(line), L"abcd");
  EXPECT_EQ(PlatformReadLine(f, line, 5), 4);
  EXPECT_EQ(std::wstring(line), L"next");
  fclose(f);
}

TEST(TextLines, FGetWsTurnsCrlfIntoNewlineAndDecodesUtf8) {
  FileDir dir;
  std::wstring name = dir.W(L"w.txt");
  // Unlike PlatformReadLine, this call keeps the line end but turns CRLF into a single "\n". The
  // two-byte sequence on the second line must come back as one wide character.
  WriteBytes(name, "1.5 2.5\r\n\xc3\xa4x\nend");
  FILE *f = _wfopen(name.c_str(), L"r");
  wchar_t line[32];
  ASSERT_NE(PlatformFGetWs(line, 32, f), nullptr);
  EXPECT_EQ(std::wstring(line), L"1.5 2.5\n");
  ASSERT_NE(PlatformFGetWs(line, 32, f), nullptr);
  EXPECT_EQ(std::wstring(line), L"\u00e4x\n");
  ASSERT_NE(PlatformFGetWs(line, 32, f), nullptr);
  // The last line has no ending, so no "\n" is added. The call after it returns null at end of
  // file.
  EXPECT_EQ(std::wstring(line), L"end");
  EXPECT_EQ(PlatformFGetWs(line, 32, f), nullptr);
  fclose(f);
}

TEST(Locale, NumbersKeepThePointAndWideTextIsUtf8) {
  // A locale with a decimal comma, when the machine has one, must not leak in.
  setlocale(LC_ALL, "de_DE.UTF-8");
  // The comma locale is set first, so PlatformInitLocale must override it. If the machine lacks
  // that locale, setlocale simply fails and the checks still run.
  PlatformInitLocale();
  wchar_t buf[32];
  // Both printing and scanning must use '.' as the decimal point.
  swprintf(buf, 32, L"%.2f", 1.25);
  EXPECT_EQ(std::wstring(buf), L"1.25");
  double v = 0;
  EXPECT_EQ(swscanf(L"3.5", L"%lf", &v), 1);
  EXPECT_EQ(v, 3.5);
  char bytes[8] = {0};
  // wcstombs returns the number of bytes written. Two bytes for this letter show that the
  // multibyte form is UTF-8 after init.
  EXPECT_EQ(wcstombs(bytes, L"\u00e4", sizeof bytes), 2u) << "wide text converts to UTF-8";
}

TEST(Paths, JoinUsesTheSystemSeparator) {
  struct Case {
    // A separator is added only when the folder does not already end with one, and a trailing
    // backslash counts as one. An empty or null folder yields the name alone.
    const wchar_t *folder, *name, *joined;
  } cases[] = {{L"/tmp/run", L"Example.VXW", L"/tmp/run/Example.VXW"},
               {L"/tmp/run/", L"a.bin", L"/tmp/run/a.bin"},
               {L"C:\\data\\", L"a.bin", L"C:\\data\\a.bin"},
               {L"/", L"a.bin", L"/a.bin"},
               {L"", L"a.bin", L"a.bin"},
               {nullptr, L"a.bin", L"a.bin"}};
  for (const Case &c : cases) {
    wchar_t out[64];
    EXPECT_TRUE(PlatformPathJoin(out, 64, c.folder, c.name));
    EXPECT_STREQ(out, c.joined) << (c.folder ? c.folder : L"(null)");
  }
  wchar_t small[8];
  // "/tmp/run/x" needs 10 characters plus a terminator, more than 8. The call returns false and
  // leaves the first 7 characters, terminated.
  EXPECT_FALSE(PlatformPathJoin(small, 8, L"/tmp/run", L"x")) << "a path that does not fit is refused";
  EXPECT_STREQ(small, L"/tmp/ru");
}

TEST(Paths, ProgramAndNativeForms) {
  // The native form turns every backslash into '/', keeping spaces as they are.
  EXPECT_EQ(PlatformNativePath(L"C:\\data\\run 1\\a.bin"), "C:/data/run 1/a.bin");
  EXPECT_EQ(PlatformProgramPath("/home/u/a b.txt"), L"/home/u/a b.txt") << "the program shows the system's form";
  // The round trip includes a code point beyond U+FFFF, which needs four UTF-8 bytes.
  EXPECT_EQ(PlatformFromUtf8(PlatformToUtf8(L"\u00e4\u03bb\U0001F600")), L"\u00e4\u03bb\U0001F600");
  // The byte 0xFF is never valid UTF-8, so it must map to the code point of the same value instead
  // of failing the whole string.
  EXPECT_EQ(PlatformFromUtf8("a\xff" "b"), L"a\u00ffb") << "an invalid byte reads as Latin-1";
}

// Inputs are opened without waiting and only as regular files: what each
// kind of name leads to, and no open blocks on a FIFO or reads a device.
TEST(InputFiles, OnlyRegularFilesOpenAndNothingBlocks) {
  FileDir dir;
  const std::filesystem::path p = dir.Path();
  WriteBytes(dir.W(L"data.bin"), "12345678");
  std::filesystem::create_directory(p / "folder");
  // Opening a FIFO for reading waits for a writer, and none ever comes here, so an open that
  // waited would hang the test.
  ASSERT_EQ(mkfifo((p / "fifo").c_str(), 0600), 0);
  // /dev/zero yields bytes without end, so a link to it must be refused as a device.
  std::filesystem::create_symlink("/dev/zero", p / "zero");
  // A link whose target does not exist is told apart from a plain missing name, though both give
  // ENOENT.
  std::filesystem::create_symlink(p / "gone", p / "dangling");
  struct Case {
    const wchar_t *name;
    int kind;
    int error;
  };
  const Case cases[] = {
      {L"data.bin", PLATFORM_INPUT_REGULAR, 0}, {L"missing", PLATFORM_INPUT_MISSING, ENOENT},
      {L"dangling", PLATFORM_INPUT_DANGLING, ENOENT}, {L"folder", PLATFORM_INPUT_FOLDER, EISDIR},
      {L"fifo", PLATFORM_INPUT_FIFO, ENODEV}, {L"zero", PLATFORM_INPUT_DEVICE, ENODEV},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(PlatformToUtf8(c.name));
    PLATFORMINPUT info;
    // errno is cleared so the check afterwards sees only what this open set.
    errno = 0;
    const int fd = PlatformOpenInput(dir.W(c.name).c_str(), &info);
    EXPECT_EQ(info.kind, c.kind);
    if (c.kind == PLATFORM_INPUT_REGULAR) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(info.size, 8);
      char buf[16];
      // The buffer holds 16 bytes, so reading exactly 8 shows the descriptor reads to the file's
      // end.
      EXPECT_EQ(read(fd, buf, sizeof buf), 8) << "a blocking descriptor again, read to its end";
      // Nothing changed after the open, so the recorded info must still match the file.
      EXPECT_TRUE(PlatformInputUnchanged(fd, &info));
      close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
      // Every refused kind must also fail through the FILE* form.
      EXPECT_EQ(PlatformFOpenInput(dir.W(c.name).c_str()), nullptr);
    }
    PLATFORMINPUT probe;
    // The probe must classify each name the same way the open did.
    PlatformInputProbe(dir.W(c.name).c_str(), &probe);
    EXPECT_EQ(probe.kind, c.kind);
  }
}

// A file written to, or cut, after its open is seen as changed; one only
// read is not.
TEST(InputFiles, ChangesAfterTheOpenAreSeen) {
  FileDir dir;
  const std::wstring name = dir.W(L"data.bin");
  for (const char *change : {"append", "cut", "none"}) {
    SCOPED_TRACE(change);
    // Each pass rewrites the file to 4096 bytes, so all three cases start from the same state.
    WriteBytes(name, std::string(4096, 'x'));
    PLATFORMINPUT info;
    FILE *fp = PlatformFOpenInput(name.c_str(), &info);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(info.size, 4096);
    char buf[100];
    // 100 bytes are read before any change, so the "none" case shows that reading alone does not
    // count as a change.
    EXPECT_EQ(fread(buf, 1, sizeof buf, fp), sizeof buf);
    if (std::string(change) == "append") {
      FILE *w = _wfopen(name.c_str(), L"ab");
      fputs("more", w);
      fclose(w);
    } else if (std::string(change) == "cut") {
      // Cutting to 100 bytes leaves the file smaller than the 4096 recorded at open.
      std::filesystem::resize_file(dir.Path() / "data.bin", 100);
    }
    // Only the "none" pass may report unchanged. The result is compared to TRUE as a BOOL.
    EXPECT_EQ(PlatformInputUnchanged(fileno(fp), &info) == TRUE, std::string(change) == "none");
    fclose(fp);
  }
}

// A file present but closed to the user is named as unreadable with the
// system's reason (the superuser reads every file, so not for root).
TEST(InputFiles, UnreadableFileGivesTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  FileDir dir;
  const std::wstring name = dir.W(L"closed.bin");
  WriteBytes(name, "1234");
  // perms::none clears every permission bit. The file still exists, but opening it fails with
  // EACCES.
  std::filesystem::permissions(dir.Path() / "closed.bin", std::filesystem::perms::none);
  PLATFORMINPUT info;
  EXPECT_EQ(PlatformOpenInput(name.c_str(), &info), -1);
  EXPECT_EQ(info.kind, PLATFORM_INPUT_UNREADABLE);
  // The error field carries the errno reason of the failed open.
  EXPECT_EQ(info.error, EACCES);
}
