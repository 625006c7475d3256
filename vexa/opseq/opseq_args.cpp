// Shared steps of the operation-sequence commands: the log, the warnings, the
// reading of script and argument lines, the argument scanner, the numbering
// of file names and the common steps around an engine call.
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/opseq/flnm_numbering.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/opseq_run.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Formats into a buffer that grows fourfold (512, 2,048, 8,192 … characters) because vswprintf
// returns a negative value when the text does not fit, not the length it needs. Once a try at more
// than 4,194,304 characters fails (the last one is 8,388,608), the result is empty.
std::wstring VFormat(const TCHAR *fmt, va_list ap) {
  std::wstring out(512, L'\0');
  for (;;) {
    va_list cp;
    // Each try uses up its argument list, so it works on a copy and `ap` stays fresh for the next,
    // larger try.
    va_copy(cp, ap);
    int n = std::vswprintf(&out[0], out.size(), fmt, cp);
    va_end(cp);
    if (n >= 0 && (size_t)n < out.size()) {
      out.resize((size_t)n);
      return out;
    }
    if (out.size() > (1u << 22)) {
      out.clear();
      return out;
    }
    out.resize(out.size() * 4);
  }
}

// Does nothing without a run or an open log. The wide text is written as UTF-8 bytes.
void LogText(OPSEQRUN *r, const std::wstring &text) {
  if (!r || !r->log) return;
  const std::string bytes = PlatformToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), r->log);
}

// A control code: C0 (tab aside), DEL and C1.
bool IsControl(uint32_t ch) { return (ch < 0x20 && ch != '\t') || (ch >= 0x7F && ch <= 0x9F); }

// Checks the bytes of one line (its line end removed): UTF-8 text without
// control codes. On a fault *why describes it and *column (from 1) says where.
bool LineBytesOk(const std::string &bytes, std::wstring *why, size_t *column) {
  // `i` steps over whole sequences. `len` is the byte count of the sequence that starts at `i`.
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = (unsigned char)bytes[i];
    uint32_t cp = b;
    size_t len = 1;
    if (b >= 0x80) {
      // Only C2–DF, E0–EF and F0–F4 lead a sequence. A lone continuation byte (80–BF), the
      // overlong leads C0/C1 and F5–FF get length 0 and are refused.
      len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
      bool ok = len != 0 && i + len <= bytes.size();
      if (ok) {
        // Keeps the payload bits of the lead byte, then shifts in six bits per continuation byte:
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
          const unsigned char c = (unsigned char)bytes[i + k];
          ok = (c & 0xC0) == 0x80;
          cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        ok = ok && !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
             !(cp >= 0xD800 && cp <= 0xDFFF);
      }
      // The column counts bytes, not characters, so it can lie past the character count of a line
      // with multi-byte text.
      if (!ok) {
        *why = L"HOLDS A BYTE [" + std::to_wstring((int)b) + L"] THAT IS NOT UTF-8 TEXT";
        *column = i + 1;
        return false;
      }
    }
    // For ASCII bytes cp is the byte itself. C1 codes (0x80–0x9F) can only arrive here as decoded
    // two-byte sequences such as C2 80.
    if (IsControl(cp)) {
      *why = L"HOLDS BINARY DATA (CHARACTER CODE [" + std::to_wstring(cp) + L"])";
      *column = i + 1;
      return false;
    }
    i += len;
  }
  return true;
}

} // namespace

void OpsLog(OPSEQRUN *r, const TCHAR *fmt, ...) {
  // Formatted as every line of a file, no two numbers touching.
  std::wstring text;
  va_list ap;
  va_start(ap, fmt);
  // No line end is added; the format carries it, as in OpsNextArgLine's "\n".
  VLineWPrintf(&text, fmt, ap);
  va_end(ap);
  LogText(r, text);
}

void OpsLogFlush(OPSEQRUN *r) {
  if (r && r->log) std::fflush(r->log);
}

BOOL OpsFail(OPSEQRUN *r, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::wstring text = VFormat(fmt, ap);
  va_end(ap);
  // The log gets the text and a line end and is flushed before the modal box, so the warning is on
  // disk while the box waits.
  LogText(r, text + L"\n");
  OpsLogFlush(r);
  ShellMessage(L"Warning", L"%ls", text.c_str());
  return FALSE;
}

BOOL OpsCountError(OPSEQRUN *r, const TCHAR *fmt) {
  // `fmt` is used as a format with exactly three %ls arguments, in the order keyword, script name,
  // argument line.
  return OpsFail(r, fmt, r->kw.c_str(), r->script_name.c_str(), r->args.c_str());
}

BOOL OpsCmdFailed(OPSEQRUN *r, const TCHAR *name) {
  return OpsFail(r, L"%ls\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING", name ? name : r->kw.c_str());
}

BOOL OpsCmdMissing(OPSEQRUN *r, const TCHAR *what, const TCHAR *name) {
  // Two warnings follow: first "<what> NOT AVAILABLE", then the command's failure text.
  OpsNotAvailable(what);
  return OpsCmdFailed(r, name);
}

// Reads the bytes of the next line without its line feed and a carriage
// return before it; FALSE at the end of the script. *longer: the line holds
// more than OPSEQ_LINE_READ bytes (the rest of it is passed over).
static bool ScriptLineBytes(FILE *fp, std::string *bytes, bool *longer) {
  bytes->clear();
  *longer = false;
  int ch = 0;
  // Records whether any byte was read. A last line without a line feed still counts, while a
  // script ending in "\n" yields no extra empty line.
  bool any = false;
  while ((ch = std::fgetc(fp)) != EOF) {
    any = true;
    if (ch == '\n') break;
    // One byte more than the limit is kept: it may be the carriage return.
    if (bytes->size() <= OPSEQ_LINE_READ)
      bytes->push_back((char)ch);
    else
      *longer = true;
  }
  if (!any) return false;
  // A 1,498-byte line plus CR keeps 1,499 bytes, drops the CR and passes. 1,499 text bytes stay at
  // 1,499 and are too long, as is a 1,499-byte line plus CR whose CR was never kept.
  if (!bytes->empty() && bytes->back() == '\r') bytes->pop_back();
  if (bytes->size() > OPSEQ_LINE_READ) *longer = true;
  return true;
}

// The refusal of line `line_no` of the script.
static void LineRefused(OPSEQRUN *r, long line_no, const std::wstring &why) {
  OpsFail(r, L"OPERATIONAL SEQUENCE FILE [%ls]\n\nLINE [%ld] %ls\n\nABORTING", r->script_name.c_str(), line_no,
          why.c_str());
}

static std::wstring TooLong() {
  return L"LONGER THAN [" + std::to_wstring(OPSEQ_LINE_READ) + L"] BYTES";
}

BOOL OpsCheckScript(OPSEQRUN *r) {
  std::string bytes;
  bool longer = false;
  std::wstring why;
  size_t column = 0;
  BOOL ok = TRUE;
  // Stops at the first refused line, so only one warning appears. `n` counts lines from 1, apart
  // from r->line_no.
  for (long n = 1; ok && ScriptLineBytes(r->script, &bytes, &longer); ++n) {
    if (longer) {
      LineRefused(r, n, TooLong());
      ok = FALSE;
    } else if (!LineBytesOk(bytes, &why, &column)) {
      LineRefused(r, n, why + L" AT COLUMN [" + std::to_wstring(column) + L"]");
      ok = FALSE;
    }
  }
  // A read error is reported only when every line read so far passed.
  if (ok && std::ferror(r->script)) {
    OpsFail(r, L"OPERATIONAL SEQUENCE FILE [%ls]\n\nREAD ERROR\n\nABORTING", r->script_name.c_str());
    ok = FALSE;
  }
  // Rewinding also clears the end-of-file and error flags, so the run reads from the first line.
  std::rewind(r->script);
  return ok;
}

int OpsReadScriptLine(OPSEQRUN *r, std::wstring *line) {
  std::string bytes;
  bool longer = false;
  if (!ScriptLineBytes(r->script, &bytes, &longer)) return -1;
  // Counted before the check, so a refusal names this line.
  ++r->line_no;
  // The script was checked before the run; a line refused now was changed
  // while the run went on.
  std::wstring why;
  size_t column = 0;
  if (longer) why = TooLong();
  // `why` is filled only on a fault, so an empty `why` means the line passed.
  if (!longer && !LineBytesOk(bytes, &why, &column)) why += L" AT COLUMN [" + std::to_wstring(column) + L"]";
  if (!why.empty()) {
    LineRefused(r, r->line_no, why);
    return -2;
  }
  *line = PlatformFromUtf8(bytes);
  return (int)line->size();
}

BOOL OpsNextArgLine(OPSEQRUN *r, std::wstring *line) {
  line->clear();
  std::wstring text;
  for (;;) {
    int n = OpsReadScriptLine(r, &text);
    if (n == -2) return FALSE;
    if (n == -1) break;
    size_t first = text.find_first_not_of(L" \t");
    // Skips lines of only spaces and tabs, and lines whose very first character is "#". An
    // indented "#" line is an argument line.
    if (first != std::wstring::npos && text[0] != L'#') {
      *line = text;
      break;
    }
  }
  // Logged even when the script ended and the line is empty.
  OpsLog(r, L"   OPSEQ ARGS=[%ls]\n", line->c_str());
  OpsLogFlush(r);
  return TRUE;
}

OpsArgs::OpsArgs(OPSEQRUN *r, const std::wstring &line) : r_(r), line_(line) {}

bool OpsArgs::Begin() {
  // Once a field has failed, every later field is passed over and writes nothing, as in a scan
  // function.
  if (stopped_) return false;
  while (pos_ < line_.size() && std::iswspace(line_[pos_])) ++pos_;
  if (pos_ >= line_.size()) {
    stopped_ = true;
    return false;
  }
  return true;
}

OpsArgs &OpsArgs::S(TCHAR *dst, size_t cap) {
  if (!Begin()) return *this;
  size_t end = pos_;
  while (end < line_.size() && !std::iswspace(line_[end])) ++end;
  const size_t len = end - pos_;
  // The buffer needs room for the terminator: a 5-character token fits a cap of 6, not 5. The
  // warning quotes at most 40 characters of the token.
  if (len + 1 > cap) {
    refused_ = stopped_ = true;
    bad_ = L"TEXT ARGUMENT [" + line_.substr(pos_, 40) + L"...] LONGER THAN [" + std::to_wstring(cap - 1) +
           L"] CHARACTERS";
    return *this;
  }
  std::wmemcpy(dst, line_.data() + pos_, len);
  dst[len] = 0;
  pos_ = end;
  ++count_;
  return *this;
}

namespace {

// Reads a whole number at `s`; FALSE when none stands there. *range_ok FALSE
// when it lies outside [lo, hi].
bool ParseInteger(const wchar_t *s, size_t *used, long long lo, long long hi, long long *v, bool *range_ok) {
  // wcstoll skips leading white space and takes a sign. A field with no number stops the scan
  // without refusal, so Count is only smaller.
  wchar_t *end = nullptr;
  errno = 0;
  long long x = std::wcstoll(s, &end, 10);
  if (end == s) return false;
  *used = (size_t)(end - s);
  *range_ok = errno != ERANGE && x >= lo && x <= hi;
  *v = x;
  return true;
}

} // namespace

// Digits end the number where they end: "12abc" reads 12 and leaves "abc" for the next field.
#define OPS_SCAN_INTEGER(NAME, TYPE, LO, HI)                                                                          \
  OpsArgs &OpsArgs::NAME(TYPE *v) {                                                                                   \
    if (!Begin()) return *this;                                                                                       \
    size_t used = 0;                                                                                                  \
    long long x = 0;                                                                                                  \
    bool range_ok = true;                                                                                             \
    if (!ParseInteger(line_.c_str() + pos_, &used, LO, HI, &x, &range_ok)) {                                          \
      stopped_ = true;                                                                                                \
      return *this;                                                                                                   \
    }                                                                                                                 \
    if (!range_ok) {                                                                                                  \
      refused_ = stopped_ = true;                                                                                     \
      bad_ = L"NUMBER [" + line_.substr(pos_, used > 40 ? 40 : used) + L"] OUT OF RANGE";                           \
      return *this;                                                                                                   \
    }                                                                                                                 \
    *v = (TYPE)x;                                                                                                     \
    pos_ += used;                                                                                                     \
    ++count_;                                                                                                         \
    return *this;                                                                                                     \
  }

// L checks against the 32-bit range whatever width LONG has.
OPS_SCAN_INTEGER(H, short, SHRT_MIN, SHRT_MAX)
OPS_SCAN_INTEGER(I, int, INT_MIN, INT_MAX)
OPS_SCAN_INTEGER(L, LONG, INT32_MIN, INT32_MAX)

#undef OPS_SCAN_INTEGER

OpsArgs &OpsArgs::D(double *v) {
  if (!Begin()) return *this;
  const wchar_t *s = line_.c_str() + pos_;
  wchar_t *end = nullptr;
  // wcstod also reads "inf", "nan" and overflowing numbers (giving infinity); isfinite refuses
  // those, while an underflow passes as a tiny value or zero.
  double x = std::wcstod(s, &end);
  if (end == s) {
    stopped_ = true;
    return *this;
  }
  const size_t used = (size_t)(end - s);
  if (!std::isfinite(x)) {
    refused_ = stopped_ = true;
    bad_ = L"NUMBER [" + line_.substr(pos_, used > 40 ? 40 : used) + L"] OUT OF RANGE";
    return *this;
  }
  *v = x;
  pos_ += used;
  ++count_;
  return *this;
}

OpsArgs &OpsArgs::F(float *v) {
  double x = 0.0;
  // A field converted by D shows as a grown count. When it is refused as a float, that count is
  // taken back.
  const int before = count_;
  D(&x);
  if (count_ == before) return *this;
  // 1e39 lies beyond FLT_MAX (about 3.4e38) and is refused; the text of the number is not quoted.
  if (std::fabs(x) > FLT_MAX) {
    --count_;
    refused_ = stopped_ = true;
    bad_ = L"NUMBER OUT OF RANGE OF A FLOAT";
    return *this;
  }
  *v = (float)x;
  return *this;
}

int OpsArgs::Count() {
  if (!refused_) return count_;
  // The warning quotes at most 200 characters of the line, and the result -1 tells the handler to
  // end.
  OpsFail(r_, L"%ls\n\n%ls IN [%ls]:\n%.200ls\n\nABORTING", r_->kw.c_str(), bad_.c_str(), r_->script_name.c_str(),
          line_.c_str());
  return -1;
}

void OpsPrompt(const TCHAR *text) { TStrCopyCut(Dsp.EditPostKill_DspStr, 500, text); }

BOOL OpsNumber(OPSEQRUN *r, TCHAR *flnm, const TCHAR *name, const TCHAR *failed_text) {
  // Numbering comes first, so the checks below apply to the name as numbered.
  if (!CnvFlnmNumbering(flnm, flnm, Cnv.OpSeq_Sub_TFlnm))
    return failed_text ? OpsFail(r, L"%ls", failed_text) : OpsCmdFailed(r, name);
  // File arguments are names in the data folder, never paths.
  const std::wstring n = flnm;
  // A drive is a letter followed by ":" at the start, such as "C:x".
  const bool drive = n.size() >= 2 && n[1] == L':' && std::iswalpha(n[0]);
  if (n.empty() || n.find_first_of(L"/\\") != std::wstring::npos || n == L"." || n == L".." || drive)
    return OpsFail(r,
                   L"%ls\n\nFILE NAME [%ls] IS NOT A BARE NAME IN THE DATA FOLDER\n\nOPERATIONAL SEQUENCE COMMAND "
                   L"FAILED\n\nABORTING",
                   name ? name : r->kw.c_str(), flnm);
  return OpsNotScriptOrLog(r, flnm, name);
}

namespace {

// The script or the log when `flnm` is one of them, else empty.
std::wstring ScriptOrLog(const OPSEQRUN *r, const std::wstring &flnm) {
  const std::wstring log = OPSEQ_LOG_FLNM;
  // Also compared as files, so another spelling of the same file is caught.
  if (flnm == r->script_name || OsiSameFile(flnm.c_str(), r->script_name.c_str())) return r->script_name;
  if (flnm == log || OsiSameFile(flnm.c_str(), log.c_str())) return log;
  return L"";
}

BOOL RefuseScriptOrLog(OPSEQRUN *r, const TCHAR *flnm, const std::wstring &which, const TCHAR *name) {
  return OpsFail(r,
                 L"%ls\n\nFILE NAME [%ls] NAMES [%ls], THE RUNNING OPERATIONAL SEQUENCE FILE OR ITS LOG\n\n"
                 L"OPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING",
                 name ? name : r->kw.c_str(), flnm, which.c_str());
}

} // namespace

BOOL OpsNotScriptOrLog(OPSEQRUN *r, const TCHAR *flnm, const TCHAR *name) {
  const std::wstring which = ScriptOrLog(r, flnm);
  return which.empty() ? TRUE : RefuseScriptOrLog(r, flnm, which, name);
}

BOOL OpsStemNotScriptOrLog(OPSEQRUN *r, const TCHAR *stem) {
  const std::wstring s = stem;
  // Refuses when the script's or the log's name is the stem followed by three digits: stem "Scan"
  // against script "Scan001.txt".
  for (const std::wstring &which : {r->script_name, std::wstring(OPSEQ_LOG_FLNM)}) {
    if (which.size() < s.size() + 3 || which.compare(0, s.size(), s) != 0) continue;
    bool digits = true;
    for (size_t k = s.size(); k < s.size() + 3; ++k) digits = digits && std::iswdigit(which[k]);
    if (digits) return RefuseScriptOrLog(r, stem, which, nullptr);
  }
  return TRUE;
}

// Keeps what ShellMsgWindowShow returns as the window's state.
void OpsHideWindow(void) { Dsp.MsgPostKill_Stat = ShellMsgWindowShow(FALSE); }

void OpsReport(const TCHAR *fmt, ...) {
  OpsHideWindow();
  va_list ap;
  va_start(ap, fmt);
  const std::wstring text = VFormat(fmt, ap);
  va_end(ap);
  // The window text is cut at 500 characters.
  TStrCopyCut(Dsp.MsgPostKill_DspStr, 500, text.c_str());
  Dsp.MsgPostKill_Stat = ShellMsgWindowShow(TRUE);
}

void OpsLimits(BOOL on, LONG lo, LONG hi) {
  Cnv.Limit_Stat[OPSEQ_SET] = on ? TRUE : FALSE;
  // Switching off sets both marks to 0 whatever `lo` and `hi` are.
  Win.Mark_LAry[OPSEQ_SET][0] = on ? lo : 0;
  Win.Mark_LAry[OPSEQ_SET][1] = on ? hi : 0;
}

void OpsChannelShows(short chn, const TCHAR *flnm) {
  // A channel outside 0 .. CNV_CHNS-1 is passed over without a warning.
  if (chn >= 0 && chn < CNV_CHNS) TStrCopy(Dsp.TFlnm[chn], 200, flnm);
}

BOOL OpsRunOsi(OPSEQRUN *r, short chn, WPARAM id, TCHAR *in, TCHAR *out, short cmd_id, BOOL prompt, const TCHAR *name) {
  // The last argument of OSIFile is always FALSE here.
  if (!OSIFile(OPSEQ_SET, chn, id, in, out, cmd_id, prompt, FALSE)) return OpsCmdFailed(r, name);
  return TRUE;
}

// Only the first character is looked at, so "-x" or ".dat" counts as numeric; a null or empty text
// does not.
BOOL OpsLooksNumeric(const TCHAR *text) { return text && text[0] && std::wcschr(L"-0123456789.", text[0]) ? TRUE : FALSE; }
