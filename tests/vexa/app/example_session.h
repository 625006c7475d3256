// The example working set opened by the whole program, as the walkthrough
// (docs/walkthrough.md) starts: a scratch copy of examples/working with qor's band and
// the example's channels, the back-end path file above it naming the built
// qor, vexa started on it and its views built. The user's configuration
// folder is the scratch folder's (nothing is written outside it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/test.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/shell/main_window.h"

// Once per test program: the GUI, every subsystem joined as in vexa, the
// main window class.
inline void ExampleProgramSetUp() {
  TestGuiInit();
  ShellConnect();
  ShellGuiHooksInstall();
  ASSERT_NE(InitApplication(PlatformInstance()), 0);
}

inline std::wstring ExampleStatusText(int part) {
  TCHAR text[600] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, (WPARAM)part, (LPARAM)text);
  return text;
}

// Makes the example in `dir`/work and starts the program on it; the views
// are built when it returns. Fatal failures stop the calling test.
inline void StartExampleSession(const TempDir &dir) {
  namespace fs = std::filesystem;
  const fs::path work = dir.Path() / "work", ex = fs::path(VEXA_EXAMPLES) / "working";
  setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
  fs::create_directories(work);
  for (const char *f : {"Example.VXW", "Band.in"}) fs::copy_file(ex / f, work / f);
  ASSERT_EQ(RunProgram(QOR_EXE, {"Band.in"}, work).code, 0);
  ASSERT_EQ(RunProgram("/usr/bin/python3", {(ex / "make_example.py").string(), work.string()}, work).code, 0);
  // The rotor program that RUN starts: the back-end path file above the
  // working folder names it.
  std::ofstream(dir.Path() / "Vexa.dir") << QOR_EXE << "\nhexo\nmutra\nnembo\n";
  static std::string vxw;
  vxw = (work / "Example.VXW").string();
  static char program[] = "vexa";
  char *argv[2] = {program, vxw.data()};
  PlatformSetCommandLine(2, argv);
  ASSERT_TRUE(InitInstance(PlatformInstance(), SW_SHOW));
  Win.HInstance = PlatformInstance();
  InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
  UpdateWindow(Win.Parent_Hwnd);
  ASSERT_TRUE(TestPumpUntil(
      [] { return Mti.FuncThread_Stat[0] == 0 && ExampleStatusText(0) == L"VIEW PROCESSING COMPLETE"; }, 60000));
}
