// The outside program a model dialog starts (see model_program.h).
#include "vexa/models/gui/model_program.h"

#include "platform/process.h"
#include "platform/thread.h"
#include "vexa/core/report.h"

BOOL ModelProgramRunning(HANDLE *run) {
  if (*run == nullptr) return FALSE;
  // A zero timeout only polls. WAIT_TIMEOUT means the process still runs; any other result is
  // taken as ended, and the handle is closed so it is not checked again.
  if (WaitForSingleObject(*run, 0) == WAIT_TIMEOUT) return TRUE;
  CloseHandle(*run);
  *run = nullptr;
  return FALSE;
}

// The program is looked up first, so a missing program is reported even while an earlier start
// still runs.
std::wstring ModelProgramReady(const TCHAR *exe_path, HANDLE *run) {
  std::wstring program = PlatformFindProgram(exe_path);
  if (exe_path[0] == 0 || program.empty()) {
    ShellMessage(L"Warning", L"PROGRAM [%ls] NOT FOUND\n\nCHECK PATH", exe_path);
    return L"";
  }
  if (ModelProgramRunning(run)) {
    ShellMessage(L"Warning", L"PROGRAM [%ls] IS STILL RUNNING\n\nWAIT FOR IT TO FINISH", exe_path);
    return L"";
  }
  return program;
}

// When the start fails, *run stays null, so the next ModelProgramRunning reports FALSE and RUN may
// be tried again.
void ModelProgramStart(const std::vector<std::wstring> &argv, const TCHAR *exe_path, HANDLE *run) {
  *run = PlatformStartProgram(argv, L"");
  if (*run == nullptr) ShellMessage(L"Warning", L"PROGRAM [%ls] NOT STARTED", exe_path);
}
