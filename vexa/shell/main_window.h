// The main window "VEXA 64": program entry, window class, toolbar and status
// bar, message loop, the window procedure with its command dispatch, the exit
// step, and the repaint request every unit and thread uses.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/window.h"

// Control identifiers of the main toolbar and status bar.
#define MAIN_TOOLBAR_ID 50
#define MAIN_STATUSBAR_ID 100
// Buttons of the main toolbar: 4 standard images, then 13 of strip 301.
#define MAIN_TOOLBAR_BUTTONS 17

// Program entry: passes its arguments to WinMainT.
int wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// 8-bit entry forwarding to WinMainT in the same way (the program uses wWinMain).
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char *lpCmdLine, int nCmdShow);
// Registers the class "VEXA 64", creates the main window, runs the message
// loop; returns the quit code, or 0 when the class or window cannot be made.
int WinMainT(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// Registers the same class as WinMainT; returns its atom (start-up does not use it).
ATOM InitApplication(HINSTANCE hInstance);
// Creates and shows the main window into Win.Parent_Hwnd; FALSE when it cannot be made.
BOOL InitInstance(HINSTANCE hInstance, int nCmdShow);
// Creates the toolbar (id 50) and the four-part status bar (id 100, into
// Win.StatusBar_Hwnd) of the main window; returns the toolbar.
HWND CreateToolBarStatusBar(HWND hwndDlg);
// Repaints hwndDlg at once (the paint runs before the call returns, on the
// GUI thread even when a worker calls). fun_txt names the calling place.
void WindowUpdate(const TCHAR *fun_txt, HWND hwndDlg, BOOL bg_stat);
// Repaints the open child plot windows of window set win_set.
void WindowAllChildUpdate(short win_set);

// Window procedure of the main window.
LRESULT MainWndProc(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam);
// Shows the right-click menu when (x, y), client co-ordinates, lies in the client area.
BOOL OnContextMenu(HWND hwndDlg, int x, int y);
// Shows the first pop-up of menu 10010 at screen point pt for hwndDlg.
void DisplayContextMenu(HWND hwndDlg, POINT pt);
// The exit step: the working-file save, then the pens and brushes go.
// FALSE (the program keeps running) when the save step refused.
BOOL WinExit(HWND hwnd);
// Runs one command of the menu, toolbar or right-click menu.
void MainCommand(HWND hwnd, int id, WPARAM wParam, LPARAM lParam);

// Writes text into part `part` of the main status bar; a text for the last
// part waits while notices stand there.
void StatusBarText(int part, const TCHAR *text);
// A notice in the last part of the main status bar, kept (with the two
// before it that the user has not yet seen go) until the user acts: the part
// is widened to show them whole, and the plain texts for it wait behind.
void StatusBarNotice(const TCHAR *text);
// The user acted (a key, a button, a command): the notices go, the part
// shows the last plain text written to it and the bar its usual parts.
void StatusBarNoticeRelease(void);
// Fits the notice part to the bar again (after the window changed size).
void StatusBarNoticeRefit(void);
// The notices now held, as shown ("" when none).
std::wstring StatusBarNoticeText(void);
// Posted to the main window when a notice box waits; it shows every box
// that waits (ShowNoticeBoxes).
#define WM_NOTICE_BOX (WM_APP + 0x21)
void ShowNoticeBoxes(void);
// Installs the GUI hooks of the Qt-free services (status texts, message window).
void ShellGuiHooksInstall(void);
