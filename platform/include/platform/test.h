// Test support: what a person at the screen would do, done by a test.
//
// Runs with Qt's offscreen platform and no display. A test that uses windows
// calls TestGuiInit first (once per program; the calling thread becomes the
// GUI thread). Dialogs and controls are driven through the same Qt input and
// the same messages a click, a key or a drag sends, so the dialog procedure
// sees exactly what it sees in use.
#pragma once

#include "platform/commdlg.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/print.h"
#include "platform/types.h"
#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

// Makes the GUI part ready for a test program (offscreen when no platform is set).
void TestGuiInit(void);

// Message boxes. The responder records every box (owner, caption, text, type,
// and whether it was raised on the GUI thread) and answers with the queued
// answers in order, then with `default_answer`. With `fail_unexpected` a box
// beyond the queued answers fails the test instead.
struct TestBoxRecord {
  HWND owner;
  std::wstring caption;
  std::wstring text;
  UINT type;
  BOOL on_gui_thread;
  HWND over; // the window the box stands over: owner's, or the modal dialog running over it
};
void TestBoxResponderInstall(int default_answer, BOOL fail_unexpected = FALSE);
void TestBoxResponderQueue(int answer);
std::vector<TestBoxRecord> TestBoxResponderRecords(void);
void TestBoxResponderRemove(void);

// File pickers: the next pickers are answered in order with these paths
// (program form, "\" or "/" separators); an empty path answers with a cancel.
// Every picker shown is recorded with its proposed file and filter list.
struct TestPickerRecord {
  BOOL save;
  std::wstring proposed; // lpstrFile on entry
  std::wstring filter;   // the filter pairs joined by "|"
  DWORD filter_index;
  std::wstring default_ext;
};
void TestFilePickerAnswer(const std::wstring &path);
std::vector<TestPickerRecord> TestFilePickerRecords(void);
void TestFilePickerReset(void);

// Print dialog: the next dialogs answer with this printer (empty: cancel).
// For PLATFORM_PDF_PRINTER `pdf_file` names the output.
void TestPrintDialogAnswer(const std::wstring &printer, const std::wstring &pdf_file);
// Raw jobs go to the test instead of CUPS while captured.
struct TestRawJob {
  std::wstring printer;
  std::wstring document;
  std::vector<BYTE> bytes;
};
void TestRawJobsCapture(BOOL on);
std::vector<TestRawJob> TestRawJobs(void);
// A spooler that stops taking bytes (see PlatformSetRawJobRefusal): 0 starts
// no job, n > 0 fails the writes beyond n bytes of a job, -1 refuses nothing.
// TestRawJobsCapture resets it to -1.
void TestRawJobsRefuseAfter(long long bytes);

// Modal dialogs. Runs DialogBoxParam and calls `drive(dialog)` once, right
// after WM_INITDIALOG has been handled and the dialog is shown; `drive` uses
// the calls below and normally ends by pressing a button that ends the
// dialog. When the dialog is still open after `drive`, it is ended with
// IDCANCEL through its close box. Returns the dialog's result.
INT_PTR TestRunModal(LPCTSTR name, HWND owner, DLGPROC proc, LPARAM param, std::function<void(HWND)> drive);
// The same for the next modal dialog that the program itself opens (a
// dialog behind a command): `drive(dialog)` runs once after its
// WM_INITDIALOG, and a dialog still open afterwards is closed.
void TestDriveNextModal(std::function<void(HWND)> drive);

// Input, as the user gives it.
// Clicks a button (push, check, radio), a static with SS_NOTIFY or a toolbar button.
void TestClick(HWND dialog, int id);
// Puts the focus on an edit, selects its text, types `text` key by key, and
// moves the focus away (EN_KILLFOCUS), as a user tabbing out does.
void TestType(HWND dialog, int id, const std::wstring &text);
// Selects row `index` of a list or combo box by a click (LBN_SELCHANGE / CBN_SELCHANGE).
void TestSelect(HWND dialog, int id, int index);
// Scroll action on a trackbar, scroll bar or one-row list box: `code` is one
// of the scroll codes (SB_LINEUP .. SB_BOTTOM), as a click on an arrow, the
// track or a key does.
void TestScroll(HWND dialog, int id, int code);
// Drags a trackbar's or scroll bar's thumb to `pos` and releases it
// (SB_THUMBTRACK ..., SB_THUMBPOSITION, then SB_ENDSCROLL / TB_ENDTRACK).
void TestDrag(HWND dialog, int id, int pos);
// Keys and mouse on a window (the focus window for keys when hwnd is null).
// `key` is a virtual key; a character key also produces WM_CHAR through the loop.
void TestKey(HWND hwnd, int key, BOOL shift = FALSE, BOOL control = FALSE);
// Mouse: `button` 0 left, 1 right, 2 middle; double gives the second click of a double click.
void TestMouseDown(HWND hwnd, int x, int y, int button, BOOL double_click = FALSE);
void TestMouseUp(HWND hwnd, int x, int y, int button);
void TestMouseMove(HWND hwnd, int x, int y);
// Chooses item `id` of the menu bar of `hwnd` as a click on it does.
void TestMenuCommand(HWND hwnd, int id);
// Answers the next TrackPopupMenu with item `id` (0: dismissed) and records the
// menu's command ids.
void TestPopupMenuAnswer(int id);

// Runs the GUI thread's queue until nothing is left (posted, input, paint and
// sent messages and Qt events), with WM_QUIT left in the queue.
void TestPump(void);
// Runs the queue until `done()` is true or `ms` milliseconds have passed; FALSE on time-out.
BOOL TestPumpUntil(std::function<bool()> done, DWORD ms);

// Text drawing: with `on` FALSE, TextOut lays every text out anew instead of
// drawing the glyphs it keeps from an earlier call (both draw the same pixels).
void TestTextLayoutCache(BOOL on);

// Dialog layout.
// Every dialog template registered so far, in the order of their ids.
std::vector<const DLGTEMPLATEDEF *> TestRegisteredDialogs(void);
// The live top-level windows (main windows, dialogs, panels) in the order
// they were made.
std::vector<HWND> TestTopLevelWindows(void);
// The child windows of a window in the order they were made (a dialog's
// controls in template order).
std::vector<HWND> TestChildWindows(HWND parent);
// How the text a control shows now fits it: `needed` the pixels its widest
// line takes, `room` the pixels the control gives a line (along its height
// for a caption written upward on a tall, narrow control), `lines` the lines
// it is shown on and `line_room` the lines the control has room for. A list
// box measures its widest entry against its inside. Controls without text
// give zeros.
struct TestTextFit {
  int needed;
  int room;
  int lines;
  int line_room;
};
TestTextFit TestControlTextFit(HWND control);
// What part `part` of a status bar shows: its whole text, or its end behind
// an ellipsis ("…") when the part is too narrow for the text.
std::wstring TestStatusPartShown(HWND status_bar, int part);
// The box or circle a check box or radio button draws, in the control's own
// client coordinates; an empty rectangle for other controls.
RECT TestControlMark(HWND control);
// The close box of a top-level window, as the window manager reports a click
// on it.
void TestCloseBox(HWND hwnd);
// Windows on a real display (tests that run under an X server).
// The top-level window a window's frame belongs to as a transient (its
// owner's top-level window, or the modal dialog it was opened over); null for
// a window without one.
HWND TestTransientOwner(HWND hwnd);
// The native (X) window of a top-level window's frame; 0 without one.
unsigned long TestNativeWindow(HWND hwnd);
// The message box shown now (not a responder's): its native window (0 when
// none is shown), a key pressed in it (VK_ESCAPE, VK_RETURN) and the click
// of its button `answer` (IDYES, IDNO, IDOK, IDCANCEL); FALSE without a box
// or such a button.
unsigned long TestShownBoxNativeWindow(void);
BOOL TestShownBoxKey(int key);
BOOL TestShownBoxAnswer(int answer);
// The file picker shown now (not a hook's answer): its native window (0 when
// none is shown), and its Cancel; FALSE without a picker.
unsigned long TestShownPickerNativeWindow(void);
BOOL TestShownPickerCancel(void);
// The part of a window's client area shown now, in client coordinates: the
// whole client, or for a dialog larger than the screen the part its scrolled
// area shows between its scroll bars.
RECT TestVisibleClientRect(HWND hwnd);
// Makes windows fit a screen whose free area is this rectangle, as on a
// display, also offscreen (a zero width: the screen's own area again).
void TestSetScreenArea(int x, int y, int width, int height);
// Writes one PNG of the given PNG files laid out in rows `width` pixels wide
// at most, each with its label above it.
BOOL TestSaveContactSheet(const std::vector<std::wstring> &pngs, const std::vector<std::wstring> &labels, int width,
                          const std::wstring &path);

// Images.
BOOL TestSaveWindowPng(HWND hwnd, const std::wstring &path);
BOOL TestSaveWindowFramePng(HWND hwnd, const std::wstring &path);
COLORREF TestWindowPixel(HWND hwnd, int x, int y);
// Reads a PNG file into width, height and 0xAARRGGBB pixels; FALSE when unreadable.
BOOL TestReadPng(const std::wstring &path, int *width, int *height, std::vector<uint32_t> *pixels);
// A unique new folder under the temporary folder, removed by TestRemoveFolder.
std::wstring TestMakeTempFolder(void);
void TestRemoveFolder(const std::wstring &folder);
