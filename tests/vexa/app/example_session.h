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
#include <iterator>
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
// are built when it returns. `spectrum` names the spectrum's channel file
// (the example's "spectrum.bin", or a name up to 20 characters, the width of
// the working file's name column: the file, its view files and the working
// file are renamed for it). Fatal failures stop the calling test.
inline void StartExampleSession(const TempDir &dir, const std::string &spectrum = "spectrum.bin") {
  namespace fs = std::filesystem;
  const fs::path work = dir.Path() / "work", ex = fs::path(VEXA_EXAMPLES) / "working";
  setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
  fs::create_directories(work);
  for (const char *f : {"Example.VXW", "Band.in"}) fs::copy_file(ex / f, work / f);
  ASSERT_EQ(RunProgram(QOR_EXE, {"Band.in"}, work).code, 0);
  ASSERT_EQ(RunProgram("/usr/bin/python3", {(ex / "make_example.py").string(), work.string()}, work).code, 0);
  if (spectrum != "spectrum.bin") {
    ASSERT_LE(spectrum.size(), 20u);
    fs::rename(work / "spectrum.bin", work / spectrum);
    for (const char *v : {".VXOm", ".VXIm", ".VXMm", ".VXOa", ".VXIa", ".VXMa"})
      if (fs::exists(work / "DARURAR" / (std::string("spectrum.bin") + v)))
        fs::rename(work / "DARURAR" / (std::string("spectrum.bin") + v), work / "DARURAR" / (spectrum + v));
    std::ifstream in(work / "Example.VXW", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string was = "spectrum.bin" + std::string(8, ' ');
    const size_t at = text.find(was);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, was.size(), spectrum + std::string(20 - spectrum.size(), ' '));
    std::ofstream(work / "Example.VXW", std::ios::binary | std::ios::trunc) << text;
  }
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
