// Input and output question of the conversions.
#include "vexa/instruments/convert_io.h"

#include <sys/stat.h>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/records/cnv.h"
#include "vexa/core/report.h"

FILE *ConvertOpenInput(const TCHAR *path) {
  FILE *fp = PlatformFOpenInput(path);
  if (fp == nullptr) ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING", path);
  return fp;
}

unsigned long long ConvertFileBytes(FILE *fp) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return 0;
  return (unsigned long long)st.st_size;
}

// TRUE when `name` does not exist or the user agrees to replace it.
static BOOL ConvertMayReplace(const TCHAR *name) {
  if (_waccess(name, 0) != 0) return TRUE;
  return ShellMessage(L"Question", L"OVERWRITE EXISTING FILE [%ls]?", name) == IDYES;
}

BOOL ConvertCreateOutput(SENSOROUT *out, FILE *in, BOOL ascii_too, const TCHAR *aborted_text) {
  if (!ConvertMayReplace(Cnv.FTMW_BinOut_TFlnm) || (ascii_too && !ConvertMayReplace(Cnv.FTMW_AsciiOut_TFlnm))) {
    std::fclose(in);
    ShellMessage(L"Info", L"%ls", aborted_text);
    return FALSE;
  }
  if (!SensorOutCreate(out, Cnv.FTMW_BinOut_TFlnm)) {
    std::fclose(in);
    ShellMessage(L"Warning", L"FAILED TO OPEN BINARY OUTPUT FILE [%ls] FOR WRITING", Cnv.FTMW_BinOut_TFlnm);
    return FALSE;
  }
  return TRUE;
}
