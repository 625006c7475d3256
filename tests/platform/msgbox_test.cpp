// Message boxes route through the installed handler and fall back to the console.
#include "platform/msgbox.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::wstring g_caption;
int Answer(HWND, const TCHAR *, const TCHAR *caption, UINT) {
  g_caption = caption;
  return IDYES;
}
} // namespace

TEST(MessageBox, HandlerAnswersAndConsoleDefaultChangesNothing) {
  MessageBoxHandler old = SetMessageBoxHandler(Answer);
  EXPECT_EQ(MessageBox(nullptr, L"SAVE?", L"Question", MB_YESNO), IDYES);
  EXPECT_EQ(g_caption, L"Question");
  SetMessageBoxHandler(nullptr);
  EXPECT_EQ(MessageBox(nullptr, L"SAVE?", L"Question", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, L"GO ON?", L"Question", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, L"DONE", L"Info", MB_OK), IDOK);
  SetMessageBoxHandler(old);
}

TEST(MessageBox, CaptionFixesIconAndButtons) {
  struct Case { const wchar_t *caption; UINT type; } cases[] = {
      {L"Warning", MB_OK | MB_ICONWARNING},   {L"Error", MB_OK | MB_ICONERROR},
      {L"Question", MB_YESNO | MB_ICONQUESTION}, {L"Info", MB_OK | MB_ICONINFORMATION},
      {L"Corrupted Line", MB_OK | MB_ICONWARNING}};
  for (const Case &c : cases) EXPECT_EQ(MessageBoxTypeForCaption(c.caption), c.type) << c.caption;
}
