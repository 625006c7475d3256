// Starting programs and waiting on them, without any shell.
//
// A program always starts from an argument vector: a command line given as one
// string is first split into arguments by the quoting rules of the familiar
// CreateProcess command line (PlatformSplitCommandLine), and nothing is handed
// to /bin/sh, so no character of an argument can change what runs. Programs
// start in the current folder. A process handle is waitable (thread.h).
#pragma once

#include "platform/thread.h"
#include "platform/types.h"

#include <string>
#include <vector>

// Splits a command line into arguments: arguments are separated by blanks or
// tabs; a double quote starts or ends a quoted part in which blanks are kept;
// 2n backslashes before a quote give n backslashes and the quote acts as a
// delimiter; 2n+1 backslashes before a quote give n backslashes and a literal
// quote; backslashes not followed by a quote are literal; inside a quoted part
// two quotes in a row give one literal quote. The first argument (the program)
// is taken up to the next blank or between its quotes, backslashes literal.
std::vector<std::wstring> PlatformSplitCommandLine(const std::wstring &command_line);
// The reverse: one argument quoted so that PlatformSplitCommandLine gives it back.
std::wstring PlatformQuoteArgument(const std::wstring &argument);

// TRUE when `path` names an existing regular file that the user may execute.
BOOL PlatformIsExecutableFile(const TCHAR *path);
// Finds the program file: a name with a folder separator ("/" or "\") is taken
// relative to the current folder; a bare name is looked for in the current
// folder, then along PATH. A trailing ".exe" is dropped when only the name
// without it exists. Returns an empty string when nothing executable is found.
std::wstring PlatformFindProgram(const std::wstring &name);

// Starts argv[0] (looked up by PlatformFindProgram) with the whole vector as its
// arguments, in the current folder, or in `folder` when it is not empty.
// Returns the process handle (waitable; closed with CloseHandle) or nullptr,
// with the last error set, when the program cannot be started.
HANDLE PlatformStartProgram(const std::vector<std::wstring> &argv, const std::wstring &folder);

// Standard input and output of a started program, in place of the shell's
// "< file" and "> file". Each path that is not empty names a file that this
// program opens before the start, relative to its own current folder (not to
// the started program's folder): the input for reading, the output created or
// emptied (permissions from the umask). An empty path leaves that stream
// shared with this program.
// `own_group` starts the program as the leader of a new process group, so
// that PlatformEndProgramGroup ends it together with every program it
// started itself.
struct PlatformStdio {
  std::wstring input;
  std::wstring output;
  bool own_group = false;
};
// As above, with the standard streams set by `stdio`. When a file cannot be
// opened nothing is started: nullptr, with the last error ERROR_FILE_NOT_FOUND
// (missing input or folder of the output) or ERROR_ACCESS_DENIED.
HANDLE PlatformStartProgram(const std::vector<std::wstring> &argv, const std::wstring &folder,
                            const PlatformStdio &stdio);

// The familiar CreateProcess. `application` (may be null) names the program;
// `command_line` is split by PlatformSplitCommandLine and its first argument is
// the program when `application` is null. `current_dir` null means the current
// folder. Inheritance, flags, environment and start-up information are ignored;
// the new program shares the standard streams of this one.
struct STARTUPINFO {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
};
typedef STARTUPINFO *LPSTARTUPINFO;
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread; // always null: the first thread is not a handle of its own here
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION *LPPROCESS_INFORMATION;
#define CREATE_NO_WINDOW 0x08000000u
#define NORMAL_PRIORITY_CLASS 0x20u
BOOL CreateProcess(LPCTSTR application, LPTSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                   LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD flags,
                   LPVOID environment, LPCTSTR current_dir, LPSTARTUPINFO startup,
                   LPPROCESS_INFORMATION info);
// Exit code of an ended process (a process ended by a signal gives 128 + the
// signal number); STILL_ACTIVE while it runs.
BOOL GetExitCodeProcess(HANDLE process, DWORD *code);
// Ends a process at once (SIGKILL); its handle becomes signalled.
BOOL TerminateProcess(HANDLE process, UINT exit_code);
// Ends a program started with own_group at once (SIGKILL to its process
// group), with whatever it started in that group; for any other program the
// same as TerminateProcess.
BOOL PlatformEndProgramGroup(HANDLE process);
// The same by process id (the group of a program started with own_group has
// its id); usable where no handle is at hand, e.g. in a stop action.
void PlatformEndProgramGroupId(DWORD pid);
DWORD GetProcessId(HANDLE process);

// The command line of this program in the familiar form: the program path in
// double quotes, then every argument quoted by PlatformQuoteArgument, separated
// by single blanks. Set once at start by PlatformSetCommandLine (the GUI entry
// helper and the console programs call it with main's arguments).
LPTSTR GetCommandLine(void);
void PlatformSetCommandLine(int argc, char **argv);
// Splits a command line into arguments like PlatformSplitCommandLine; the
// result is one block freed with LocalFree. *count gets the number of arguments.
LPWSTR *CommandLineToArgvW(LPCWSTR command_line, int *count);
void *LocalFree(void *block);

// Full path of the running program (from /proc/self/exe); `module` must be null.
DWORD GetModuleFileName(HINSTANCE module, TCHAR *path, DWORD size);

// The familiar ShellExecute, without a shell. With verb "open" (or null):
// - when `file` names a program (PlatformFindProgram finds it), it is started
//   with `parameters` split by PlatformSplitCommandLine, in `folder` or, when
//   that is null or empty, in the current folder; nothing waits for it;
// - the text editors the program names ("wordpad", "notepad", "write") stand
//   for the user's text editor: the first parameter is opened with the
//   desktop's opener;
// - any other `file` is a document: it is opened with the desktop's opener
//   (xdg-open, started with an argument vector).
// Returns a value greater than 32 on success, else 2 (file not found) or
// 31 (no opener). `show` is ignored.
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR folder, int show);
// Opens a document with the desktop's opener; FALSE when no opener could be started.
BOOL PlatformOpenDocument(const std::wstring &path);
