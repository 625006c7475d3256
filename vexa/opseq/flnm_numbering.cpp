// File-name numbering and placeholder substitution.
#include "vexa/opseq/flnm_numbering.h"

#include <cwchar>
#include <string>

#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/dsp.h"

namespace {

// Copies the result only when it fits, so a too long name leaves out_flnm untouched; the copy
// takes the terminator too, size() + 1 characters. The result is built in its own string first,
// which is why out_flnm may be the same buffer as the input.
BOOL Store(const std::wstring &result, TCHAR *out_flnm) {
  if (result.size() > CNV_FLNM_MAX) {
    ShellMessage(L"Warning", L"FILE NAME [%ls] LONGER THAN [%d] CHARACTERS AFTER SUBSTITUTION\n\nABORTING", result.c_str(),
                 CNV_FLNM_MAX);
    return FALSE;
  }
  std::wmemcpy(out_flnm, result.c_str(), result.size() + 1);
  return TRUE;
}

} // namespace

// Only the first run of digits is replaced: "scan12b.dat" with "07" gives start 4 and end 6, so
// the result is "scan07b.dat". A null input is read as an empty name and gives an empty copy.
BOOL CnvFlnmNumSub(const TCHAR *in_flnm, TCHAR *out_flnm, const TCHAR *sub_flnm) {
  const std::wstring in = in_flnm ? in_flnm : L"";
  const size_t start = in.find_first_of(L"0123456789");
  if (start == std::wstring::npos) return Store(in, out_flnm);
  if (!sub_flnm || !sub_flnm[0]) {
    ShellMessage(L"Warning", L"NO STRING TO REPLACE FIRST NUMBER WITH\n\nENTER STRING IN EXT FIELD\n\nABORTING");
    return FALSE;
  }
  size_t end = start;
  while (end < in.size() && in[end] >= L'0' && in[end] <= L'9') ++end;
  return Store(in.substr(0, start) + sub_flnm + in.substr(end), out_flnm);
}

// A single "?" takes sub_flnm directly, while a second "?" anywhere after it switches to asking
// the user through the dialog.
BOOL CnvFlnmNumbering(const TCHAR *in_flnm, TCHAR *out_flnm, const TCHAR *sub_flnm) {
  const std::wstring in = in_flnm ? in_flnm : L"";
  const size_t p = in.find(L'?');
  if (p == std::wstring::npos) return Store(in, out_flnm);
  if (in.find(L'?', p + 1) != std::wstring::npos) {
    // The preset falls back to sub_flnm only while no earlier answer is stored.
    if (!Dsp.EditPostKill_FlnmStr[0]) TStrCopyCut(Dsp.EditPostKill_FlnmStr, 500, sub_flnm ? sub_flnm : L"");
    TStrCopyCut(Dsp.EditPostKill_InputStr, 500, Dsp.EditPostKill_FlnmStr);
    if (!OpsLinks.DspEditPostKillDialog) return OpsNotAvailable(L"FILENAME SUBSTITUTION\n\nINPUT DIALOG");
    // A cancelled question leaves the name unbuilt.
    if (!OpsLinks.DspEditPostKillDialog()) {
      ShellMessage(L"Warning", L"FILENAME SUBSTITUTION CANCELLED\n\nABORTING");
      return FALSE;
    }
    const std::wstring answer = Dsp.EditPostKill_InputStr;
    if (answer.empty()) {
      ShellMessage(L"Warning", L"FILENAME SUBSTITUTION ENABLED BUT NO SUB STRING SPECIFIED\n\nABORTING");
      return FALSE;
    }
    const size_t after = p + 2 <= in.size() ? p + 2 : in.size();
    if (!Store(in.substr(0, p) + answer + in.substr(after), out_flnm)) return FALSE;
    // The answer is stored only after a successful substitution, so it becomes the preset of the
    // next question.
    TStrCopyCut(Dsp.EditPostKill_FlnmStr, 500, answer.c_str());
    return TRUE;
  }
  if (!sub_flnm || !sub_flnm[0]) {
    ShellMessage(L"Warning", L"FILENAME SUBSTITUTION ENABLED BUT NO STRING FOR SUBSTITUTION SPECIFIED\n\nABORTING");
    return FALSE;
  }
  return Store(in.substr(0, p) + sub_flnm + in.substr(p + 1), out_flnm);
}
