// Bounded copies into fixed-size text members and the UTF-8 form of names.
#include "vexa/core/text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cwchar>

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

// A number printed wider than its buffer (a damaged step of 1e300 in a
// "%lf" message, as a fuzzed FTMW file gave): the C library's swprintf may
// leave the buffer unended; both formatters end it inside its bounds.
BOOL Via(TCHAR *dst, size_t n, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const BOOL ok = TStrVPrintf(dst, n, fmt, ap);
  va_end(ap);
  return ok;
}

TEST(Text, AFormattedTextWiderThanItsBufferEndsInside) {
  for (int variadic = 0; variadic < 2; variadic++) {
    TCHAR text[300 + 8];
    for (TCHAR &c : text) c = L'x';
    const BOOL ok = variadic ? Via(text, 300, L"STEP BETWEEN POINTS [%lf]", 1e300)
                             : TStrPrintf(text, 300, L"STEP BETWEEN POINTS [%lf]", 1e300);
    EXPECT_FALSE(ok);
    EXPECT_LT(wcsnlen(text, 300), 300u) << "ended inside its buffer";
    EXPECT_EQ(text[300], L'x') << "nothing written past it";
    EXPECT_TRUE(variadic ? Via(text, 300, L"[%lf]", 0.5) : TStrPrintf(text, 300, L"[%lf]", 0.5));
    EXPECT_STREQ(text, L"[0.500000]");
  }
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
