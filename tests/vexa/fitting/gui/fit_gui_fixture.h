// The fit dialogs on Qt's offscreen platform: records at their start values,
// repaint requests and child windows recorded by stand-ins, the dialogs
// hidden and destroyed after each test, and pictures of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../fit_fixture.h"
#include "platform/test.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/gui/fit_dialog_common.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/resources.h"

class FitGuiTest : public FitTest {
 protected:
  // This runs once per suite, so GUI setup and resources exist before any dialog is created.
  static void SetUpTestSuite() {
    TestGuiInit();
    VexaRegisterResources();
  }
  void SetUp() override {
    FitTest::SetUp();
    Win.HInstance = PlatformInstance();
    ShellLink = SHELLLINKDEF{};
    ShellLink.ChildWindowOpenClose = StandInChild;
    ShellGui.WindowUpdate = CaptureRepaint;
    Repaints().clear();
    ChildCalls().clear();
  }
  // The gate is opened and events are pumped until the run ends, before any dialog is destroyed.
  // Dialogs of sets 0 to 8 are closed before FitTest::TearDown resets the records.
  void TearDown() override {
    FitStatusGateOpen();
    TestPumpUntil([] { return FitRunKind() == 0; }, 60000);
    for (short s = 0; s < 9; s++) {
      Close(LsfVoigtDialog, Lsf.VoigtDialog_Hwnd[s], s);
      Close(LsfVoigt2Dialog, Lsf.Voigt2Dialog_Hwnd[s], s);
      Close(LsfRdfDialog, Lsf.RdfDialog_Hwnd[s], s);
    }
    // The cavity dialog is hidden through its own function before its window is destroyed.
    if (Rdf.Cavity_Hwnd) {
      ManRdfCavityModeDialog(FALSE, nullptr);
      DestroyWindow(Rdf.Cavity_Hwnd);
    }
    TestPump();
    ShellLink = SHELLLINKDEF{};
    ShellGui.WindowUpdate = nullptr;
    FitTest::TearDown();
  }
  // A null handle is skipped. Otherwise the dialog is hidden through its show function and then
  // destroyed.
  static void Close(BOOL (*show)(short, BOOL, HWND), HWND hwnd, short s) {
    if (!hwnd) return;
    show(s, FALSE, nullptr);
    DestroyWindow(hwnd);
  }
  static std::vector<std::wstring> &Repaints() {
    static std::vector<std::wstring> tags;
    return tags;
  }
  static std::vector<std::wstring> &ChildCalls() {
    static std::vector<std::wstring> calls;
    return calls;
  }
  // A mutex serialises concurrent callers appending to the shared tag list.
  static void CaptureRepaint(const TCHAR *tag, HWND, BOOL) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    Repaints().push_back(tag);
  }
  // Child plot windows: open succeeds unless the test says otherwise.
  static inline BOOL child_opens = TRUE;
  // Calls are recorded as text: open with w 2 and k 0 gives "open 2,0". Open returns child_opens,
  // and close always returns FALSE.
  static BOOL StandInChild(BOOL open, short w, short k) {
    ChildCalls().push_back((open ? L"open " : L"close ") + std::to_wstring(w) + L"," + std::to_wstring(k));
    return open ? child_opens : FALSE;
  }
  // Text longer than the 600-character buffer is cut short.
  static std::wstring Text(HWND dlg, int id) {
    TCHAR t[600] = {};
    GetDlgItemText(dlg, id, t, 600);
    return t;
  }
  // AnyBox matches a substring, while AnyStatus below needs an exact "part|text" line.
  bool AnyBox(const std::wstring &part) {
    for (const RecordedBox &b : boxes_.Boxes())
      if (b.text.find(part) != std::wstring::npos) return true;
    return false;
  }
  bool AnyStatus(const std::wstring &text) {
    for (const std::wstring &t : FitStatusTexts())
      if (t == text) return true;
    return false;
  }
  // Saves a picture of the window in the scratch folder (and in
  // VEXA_SCREENSHOT_DIR when set) and reads it back.
  void Picture(HWND hwnd, const std::string &name, int *w, int *h, std::vector<uint32_t> *px) {
    // The picture is saved and then read back. It is copied to VEXA_SCREENSHOT_DIR only when that
    // is set, replacing any file of the same name.
    const std::filesystem::path png = dir_.Path() / name;
    ASSERT_TRUE(TestSaveWindowPng(hwnd, png.wstring()));
    ASSERT_TRUE(TestReadPng(png.wstring(), w, h, px));
    if (const char *keep = getenv("VEXA_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};
