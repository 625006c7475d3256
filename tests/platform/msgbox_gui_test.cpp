// A box asked for while no display is present (the offscreen platform of the
// tests) and no test answers it: nobody could see it, so it takes its console
// form instead of waiting for ever behind an invisible window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/test.h"

namespace {

// Standard error caught in a file while a box is asked (and so not a
// terminal: nobody can answer).
std::string AskWithoutDisplay(UINT type, int *answer, bool from_worker) {
  fflush(stderr);
  int saved = dup(2);
  FILE *caught = tmpfile();
  dup2(fileno(caught), 2);
  std::atomic<int> got{0};
  auto ask = [&] { got = MessageBox(nullptr, L"SAVE CHANGES?", L"Question", type); };
  if (from_worker) {
    // The GUI thread keeps serving, as it would if the box went its way.
    std::thread worker(ask);
    TestPumpUntil([&] { return got.load() != 0; }, 10000);
    worker.join();
  } else {
    ask();
  }
  *answer = got.load();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  rewind(caught);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, caught)) text += buf;
  fclose(caught);
  return text;
}

TEST(MessageBoxWithoutDisplay, IsWrittenToStandardErrorAndTakesItsDefault) {
  TestGuiInit();
  ASSERT_FALSE(PlatformHasDisplay());
  TestBoxResponderInstall(IDYES);
  TestBoxResponderRemove();  // the GUI handler stays, with no test answering
  for (bool worker : {false, true}) {
    int answer = 0;
    std::string err = AskWithoutDisplay(MB_YESNO | MB_ICONQUESTION, &answer, worker);
    EXPECT_EQ(answer, IDNO) << (worker ? "worker" : "GUI thread");
    EXPECT_EQ(err, "Question: SAVE CHANGES?\n  no one can answer: the default answer [NO] is taken\n");
  }
  // A test that answers still gets the box.
  TestBoxResponderInstall(IDYES);
  EXPECT_EQ(MessageBox(nullptr, L"SAVE CHANGES?", L"Question", MB_YESNO), IDYES);
  EXPECT_EQ(TestBoxResponderRecords().size(), 1u);
  TestBoxResponderRemove();
}

}  // namespace
