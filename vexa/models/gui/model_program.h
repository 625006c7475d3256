// The outside program a model dialog starts (the exciton matrix program, the
// second-order quadrupole program): found before a start, refused while an
// earlier start still runs, and its handle kept until it has ended.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// TRUE while the program of *run runs; once it has ended the handle is closed
// and *run cleared.
BOOL ModelProgramRunning(HANDLE *run);
// The path of the program exe_path names, ready to start: empty after the
// Warning "PROGRAM [..] NOT FOUND" (no name, or none found) or "PROGRAM [..]
// IS STILL RUNNING" (the start in *run has not ended).
std::wstring ModelProgramReady(const TCHAR *exe_path, HANDLE *run);
// Starts argv in the current folder into *run; the Warning "PROGRAM [..] NOT
// STARTED" names exe_path when it does not start.
void ModelProgramStart(const std::vector<std::wstring> &argv, const TCHAR *exe_path, HANDLE *run);
