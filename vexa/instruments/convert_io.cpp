// Input and output question of the conversions.
#include "vexa/instruments/convert_io.h"

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/records/cnv.h"
#include "vexa/core/report.h"

BOOL ConvertOpenInput(CheckedInput *in, const TCHAR *path) {
  if (!in->Open(path)) {
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls", path,
                 in->OpenFault().c_str());
    return FALSE;
  }
  // When the open succeeds but yields no stream, the input is closed before the Warning, so every
  // FALSE return leaves the input closed.
  if (in->Stream() == nullptr) {
    in->Close();
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING", path);
    return FALSE;
  }
  return TRUE;
}

// TRUE when `name` does not exist or the user agrees to replace it.
static BOOL ConvertMayReplace(const TCHAR *name) {
  // Mode 0 tests only that the file exists; a missing output needs no question.
  if (_waccess(name, 0) != 0) return TRUE;
  return ShellMessage(L"Question", L"OVERWRITE EXISTING FILE [%ls]?", name) == IDYES;
}

BOOL ConvertCreateOutput(SENSOROUT *out, CheckedInput *in, BOOL ascii_too, const TCHAR *aborted_text) {
  // The text table is asked about only with ascii_too, and only after the binary output was
  // accepted; declining either closes the input.
  if (!ConvertMayReplace(Cnv.FTMW_BinOut_TFlnm) || (ascii_too && !ConvertMayReplace(Cnv.FTMW_AsciiOut_TFlnm))) {
    in->Close();
    ShellMessage(L"Info", L"%ls", aborted_text);
    return FALSE;
  }
  // Like every FALSE path here, this closes the input, so callers do not close it again.
  if (!SensorOutCreate(out, Cnv.FTMW_BinOut_TFlnm)) {
    in->Close();
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY OUTPUT FILE [%ls] FOR WRITING", Cnv.FTMW_BinOut_TFlnm);
    return FALSE;
  }
  return TRUE;
}

// Checks the single input; the output name goes into the Warning that says it was not replaced.
BOOL ConvertInputStands(const CheckedInput &in) { return CheckedInputsStand(L"", {&in}, Cnv.FTMW_BinOut_TFlnm); }
