// The debug log: opening and closing "Vexa_Debug.log", function-trace lines
// and detail lines. The log is shared by every thread without a lock; lines
// of concurrent threads may interleave but each is written in one call.
#include "vexa/core/debug_log.h"

#include <cstdarg>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// Reads Debug.fp once; a closed log (null) or a null text writes nothing. The text goes out as
// UTF-8 and is flushed, so the file holds each line even if the program stops next.
void DebugWrite(const TCHAR *text) {
  FILE *fp = Debug.fp;
  if (fp == nullptr || text == nullptr) return;
  std::string line = WideToUtf8(text);
  fwrite(line.data(), 1, line.size(), fp);
  fflush(fp);
}

// Writes only while the log is open and area equals Debug.Local: with Local 108, DEBUG_AREA_FILE
// writes and DEBUG_AREA_ALLOC does not. The 1000-character buffer bounds the text, and no newline
// is added, so fmt must carry its own.
void DebugArea(short area, const TCHAR *fmt, ...) {
  if (Debug.Local != area || Debug.fp == nullptr) return;
  TCHAR line[1000];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(line, 1000, fmt, ap);
  va_end(ap);
  DebugWrite(line);
}

// Three blanks per level above 1: levels 0 and 1 give none, level 3 gives six.
static std::wstring Indent(short indent_lvl) {
  std::wstring s;
  for (int i = 1; i < indent_lvl; i++) s += L"   ";
  return s;
}

// The new area code alone decides opening or closing: toggling from Local 0 with debug_level 119
// gives 119 and opens the log; toggling again gives 0 and closes it.
void DebugOpenClose(short debug_level, BOOL func_stat, BOOL toggle_stat) {
  if (toggle_stat) {
    if (func_stat)
      Debug.Func_Stat = Debug.Func_Stat == 1 ? 0 : 1;
    else
      Debug.Func_Stat = 0;
    Debug.Local = Debug.Local == 0 ? debug_level : 0;
  } else {
    // Here a FALSE func_stat leaves Func_Stat unchanged.
    if (func_stat) Debug.Func_Stat = 1;
    Debug.Local = debug_level;
  }
  TCHAR text[600];
  if (Debug.Local != 0) {
    // An open log stays as it is, with no new status text or message-window call.
    if (Debug.fp != nullptr) return;
    Debug.fp = fopen(WideToUtf8(DEBUG_LOG_FLNM).c_str(), "w");
    // On failure fp stays null, so DebugWrite writes nothing.
    if (Debug.fp == nullptr) {
      TStrPrintf(text, 600, L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING", DEBUG_LOG_FLNM);
      MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    }
    TStrPrintf(text, 600, L"DEBUG FILE [%ls] OPEN: LEVEL [%hd]", DEBUG_LOG_FLNM, Debug.Local);
    ShellStatusText(0, text);
    Debug.Msg_Stat = 1;
    Dsp.MsgPostKill_Stat = ShellMsgWindowShow(TRUE);
  } else {
    // Flushed per line while open; on the disk, with its name, once closed.
    if (Debug.fp != nullptr) PlatformCloseSynced(Debug.fp, DEBUG_LOG_FLNM);
    // The next open recreates the file with mode "w", emptying it.
    Debug.fp = nullptr;
    TStrPrintf(text, 600, L"DEBUG FILE [%ls] CLOSED", DEBUG_LOG_FLNM);
    ShellStatusText(0, text);
    Debug.Msg_Stat = 0;
    Dsp.MsgPostKill_Stat = ShellMsgWindowShow(FALSE);
  }
}

void DebugPrint(short indent_lvl, const TCHAR *msg_str, short ee_lvl) {
  if (ee_lvl < 0) return;
  std::wstring line = Indent(indent_lvl);
  if (ee_lvl == 0)
    line += L"ENTER      ";
  else if (ee_lvl == 1)
    line += L"EXIT       ";
  else if (ee_lvl == 2)
    line += L"ENTER/EXIT ";
  if (msg_str != nullptr) line += msg_str;
  line += L"\n";
  // Only the EXIT line of "SimFIReadVXS()" gets an empty line after it.
  if (ee_lvl == 1 && msg_str != nullptr && wcscmp(msg_str, L"SimFIReadVXS()") == 0) line += L"\n";
  DebugWrite(line.c_str());
}

// Adds msg_str to the end of Debug.Msg_FullStr, cut to what still fits.
static void DebugFullStrAdd(const TCHAR *msg_str) {
  // With no terminator in the first 10000 characters nothing is added; with 9990 held, TStrCopyCut
  // gets room 10.
  size_t have = wcsnlen(Debug.Msg_FullStr, 10000);
  if (have >= 10000) return;
  TStrCopyCut(Debug.Msg_FullStr + have, 10000 - have, msg_str);
}

void DebugMsgBox(const TCHAR *io_str, short indent_lvl, const TCHAR *msg_str) {
  const TCHAR *cmd = io_str ? io_str : L"";
  const TCHAR *label = nullptr;
  if (wcscmp(cmd, L"BF") == 0) label = L"ENTER      ";
  if (wcscmp(cmd, L"EF") == 0) label = L"EXIT       ";
  if (wcscmp(cmd, L"BEF") == 0) label = L"ENTER/EXIT ";
  // The label is written even for a null msg_str, the newline only with one.
  if (label != nullptr) {
    std::wstring line = Indent(indent_lvl) + label;
    if (msg_str != nullptr) {
      line += msg_str;
      line += L"\n";
    }
    DebugWrite(line.c_str());
  } else if (wcscmp(cmd, L"DF") == 0) {
    std::wstring line = Indent(indent_lvl);
    if (msg_str != nullptr) line += msg_str;
    DebugWrite(line.c_str());
  } else if (wcscmp(cmd, L"MIB") == 0) {
    // MIB restarts the message text and MAB extends it; MIBDF writes to the log, then clears the
    // message text without adding msg_str to it.
    Debug.Msg_FullStr[0] = 0;
    DebugFullStrAdd(msg_str);
    ShellMsgWindowOk();
  } else if (wcscmp(cmd, L"MAB") == 0) {
    DebugFullStrAdd(msg_str);
    ShellMsgWindowOk();
  } else if (wcscmp(cmd, L"MIBDF") == 0) {
    DebugWrite(msg_str);
    Debug.Msg_FullStr[0] = 0;
  } else if (wcscmp(cmd, L"MABDF") == 0) {
    DebugWrite(msg_str);
  } else {
    TCHAR text[600];
    TStrPrintf(text, 600, L"DEBUG CMD STR=[%ls] INVALID", cmd);
    MessageBox(Win.Parent_Hwnd, text, L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  }
}
