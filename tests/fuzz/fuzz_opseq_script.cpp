// Fuzz target: operation-sequence scripts: the check of every line, the
// main loop with its sections, and every command's argument reading and
// checks. The folder holds nothing but the script (and its log), which no
// command may use, so no file work follows the checks; pauses are off, the
// editor is never started and every other question is answered "yes".
#include "fuzz_support.h"
#include "vexa/opseq/opseq_run.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/records/cnv.h"
#include "vexa/records/mti.h"

#include <cwchar>
#include <filesystem>

static int Answer(HWND, const TCHAR *text, const TCHAR *, UINT type) {
  if (std::wcsstr(text, L"EDIT USING") != nullptr) return IDCANCEL;
  return (type & MB_BUTTONMASK) == MB_OK ? IDOK : IDYES;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  SetMessageBoxHandler(Answer);
  OpsSetPauses(FALSE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
  FuzzWrite("Run1.dat", data, size);
  std::wcscpy(Cnv.OpSeq_TFlnm, L"Run1.dat");
  std::wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
  Mti.FuncThread_Stat[1] = TRUE;
  CnvOperationSequence();
  return 0;
}
