// The debug log "Vexa_Debug.log": function tracing (a line on entry and exit
// of each function) and detail lines of one program area at a time, chosen
// by the area code Debug.Local. Lines are written only while the log is open
// and each is flushed at once.
#pragma once

#include "platform/types.h"
#include "vexa/records/debug.h"

// Name of the log, created in the current folder.
#define DEBUG_LOG_FLNM L"Vexa_Debug.log"

// Area codes of the units that write detail lines.
#define DEBUG_AREA_ALLOC 104
#define DEBUG_AREA_FILE 108
#define DEBUG_AREA_OPSEQ 119
#define DEBUG_AREA_MESSAGE 204

// Sets the area code and function tracing, then opens or closes the log to
// match: with toggle_stat the area switches between debug_level and 0 and
// tracing flips (func_stat TRUE) or goes off; without it both are set.
void DebugOpenClose(short debug_level, BOOL func_stat, BOOL toggle_stat);

// Writes one function-trace line: three blanks per level above 1, then
// "ENTER      " (ee_lvl 0), "EXIT       " (1) or "ENTER/EXIT " (2), then
// msg_str. A negative ee_lvl writes nothing.
void DebugPrint(short indent_lvl, const TCHAR *msg_str, short ee_lvl);

// Writes a detail line or hands text to the message window, by the command
// io_str: "BF", "EF", "BEF", "DF", "MIB", "MAB", "MIBDF", "MABDF". Any other
// command is refused with a message.
void DebugMsgBox(const TCHAR *io_str, short indent_lvl, const TCHAR *msg_str);

// Writes text to the log as it stands and flushes it, when the log is open.
void DebugWrite(const TCHAR *text);

// Writes a formatted detail line while the area code equals `area`.
void DebugArea(short area, const TCHAR *fmt, ...);
