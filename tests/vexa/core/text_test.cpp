// Bounded copies into fixed-size text members and the UTF-8 form of names.
#include "vexa/core/text.h"

#include <gtest/gtest.h>

#include "support/msgbox_recorder.h"

namespace {

TEST(Text, BoundedCopyRefusesWhatDoesNotFit) {
  TCHAR member[6];
  TStrSet(member, L"old");
  struct Case {
    const TCHAR *src;
    BOOL ok;
    const TCHAR *after;
  } cases[] = {
      {L"12345", TRUE, L"12345"},   // exactly fills the member with its end
      {L"123456", FALSE, L"12345"}, // one too long: refused, member unchanged
      {nullptr, TRUE, L""},
      {L"ab", TRUE, L"ab"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TStrSet(member, c.src), c.ok);
    EXPECT_STREQ(member, c.after);
  }
  TStrCopyCut(member, 6, L"abcdefgh");
  EXPECT_STREQ(member, L"abcde");
  EXPECT_TRUE(TStrAppend(member, 6, L""));
  TStrSet(member, L"abc");
  EXPECT_FALSE(TStrAppend(member, 6, L"def"));
  EXPECT_STREQ(member, L"abc");
  EXPECT_TRUE(TStrAppend(member, 6, L"de"));
  EXPECT_STREQ(member, L"abcde");
  EXPECT_FALSE(TStrPrintf(member, 6, L"%ls", L"toolong"));
  EXPECT_EQ(member[5], 0);
}

TEST(Text, TooLongTokenIsRefusedWithAMessage) {
  MsgBoxRecorder boxes;
  TCHAR name[8];
  TStrSet(name, L"keep");
  EXPECT_FALSE(TStrSetMsg(name, L"ABCDEFGHIJ", L"WORKING FILE LINE 12"));
  EXPECT_STREQ(name, L"keep");
  EXPECT_TRUE(TStrSetMsg(name, L"ABCDEFG", L"WORKING FILE LINE 13"));
  auto got = boxes.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"WORKING FILE LINE 12\n\nTEXT [ABCDEFGHIJ...] IS LONGER THAN [7] CHARACTERS\n\nNOT TAKEN");
  EXPECT_EQ(got[0].caption, L"Warning");
}

TEST(Text, Utf8RoundTrip) {
  const std::wstring names[] = {L"plain.bin", L"K\u00f6ln \u00b5s", L"\u6e2c\u5b9a", L"\U0001F600"};
  for (const std::wstring &n : names) EXPECT_EQ(Utf8ToWide(WideToUtf8(n.c_str())), n);
  EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xc3\xa9");
  // Bytes that are not UTF-8 (older 8-bit files) are taken as Latin-1.
  EXPECT_EQ(Utf8ToWide("a\xff" "b"), L"a\u00ff" L"b");
  EXPECT_EQ(Utf8ToWide("\xe2\x82"), L"\u00e2\u0082");  // cut sequence
  // Code points that have no UTF-8 form are written as the replacement character.
  EXPECT_EQ(WideToUtf8(std::wstring(1, (wchar_t)0xD800).c_str()), "\xef\xbf\xbd");
}

}  // namespace
