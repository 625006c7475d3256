// The operation-sequence interpreter: choosing the script, the editor
// question, the main loop with its START/STOP sections, the keyword table and
// the log.
#include "vexa/opseq/opseq_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/file.h"
#include "platform/process.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/opseq/flnm_numbering.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/mti.h"

namespace {

// Keyword of each command id; the handler table follows it.
struct CMDENTRY {
  short id;
  OPSEQCMDPROC proc;
};

const CMDENTRY kHandlers[] = {
    {0, OpsCmdChnSub},        {1, OpsCmdSeqLike},       {2, OpsCmdSeqLike},       {3, OpsCmdSeqLike},
    {4, OpsCmdSeqLike},       {5, OpsCmdLike},          {6, OpsCmdLike},          {7, OpsCmdLike},
    {8, OpsCmdLike},          {9, OpsCmdLike},          {10, OpsCmdLike},         {11, OpsCmdLike},
    {12, OpsCmdLike},         {13, OpsCmdLike},         {14, OpsCmdLike},         {15, OpsCmdCutSect},
    {17, OpsCmdSeqLike},      {18, OpsCmdSeqLike},      {19, OpsCmdSeqLike},      {20, OpsCmdSeqLike},
    {21, OpsCmdAppend},       {22, OpsCmdLike},         {23, OpsCmdSort},         {24, OpsCmdMultDiv},
    {25, OpsCmdPeakFind},     {26, OpsCmdJumpFind},     {27, OpsCmdCalib},        {28, OpsCmdNormalize},
    {29, OpsCmdAscii2Bin},    {30, OpsCmdLinearize},    {31, OpsCmdTHzLinearize}, {32, OpsCmdRepeatLinearize},
    {33, OpsCmdAveDspFiles},  {34, OpsCmdFileOp},       {35, OpsCmdAveValue},     {36, OpsCmdFileOp},
    {37, OpsCmdSeqCoadd},     {38, OpsCmdFileOp},       {39, OpsCmdFileOp},       {40, OpsCmdSeqRep},
    {41, OpsCmdFileOp},       {42, OpsCmdFileOp},       {43, OpsCmdSeqCCFileFix}, {44, OpsCmdSeqCC2File},
    {45, OpsCmdCoaddFile},    {46, OpsCmdRepeatLinearize}, {47, OpsCmdFileOp},    {48, OpsCmdFileOp},
    {49, OpsCmdFileOp},       {50, OpsCmdFileOp},       {51, OpsCmdFileOp},       {52, OpsCmdFileOp},
    {53, OpsCmdFileOp},       {99, OpsCmdAomLinearize},
};

const TCHAR *const kSectionWords[] = {L"START", L"Start", L"start", L"STOP", L"Stop", L"stop"};

enum SectState { SECT_INITIAL, SECT_PERFORM, SECT_SKIP };

BOOL Exists(const TCHAR *name) { return PlatformFileExists(name); }

// TRUE when the script is the log file, by name or as the same file.
bool IsTheLog(const std::wstring &script) {
  return script == OPSEQ_LOG_FLNM || OsiSameFile(script.c_str(), OPSEQ_LOG_FLNM);
}

// Copies `from` to a new file `to`; an existing `to` is never replaced. The
// copy is the user's script from then on: on the disk, with its name, when
// the copy is done. The template is a checked input: a copy made from one
// that changed while it was copied, or that could not be written whole, is
// removed again, and a warning names the template.
void CopyNew(const TCHAR *from, const TCHAR *to) {
  CheckedInput in;
  if (!in.Open(from)) return;
  int out = _wopen(to, _O_WRONLY | _O_CREAT | _O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return;
  char buf[65536];
  bool ok = true;
  for (long long left = in.Bytes(); ok && left > 0;) {
    const size_t n = in.ReadBytes(buf, (size_t)std::min<long long>(left, (long long)sizeof buf));
    if (n == 0) break;
    ok = ::write(out, buf, n) == (ssize_t)n;
    left -= (long long)n;
  }
  const std::wstring cause = in.Fault();
  ok = ok && cause.empty() && PlatformSyncWritten(out);
  ::close(out);
  if (ok) {
    PlatformSyncFolderOf(to);
    return;
  }
  _wunlink(to);
  if (!cause.empty())
    ShellMessage(L"Warning", L"OPSEQ\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT MADE", from, cause.c_str(), to);
}

// "OpSeq?.dat" and the like with "?" replaced by `sub`.
BOOL Numbered(const TCHAR *pattern, const TCHAR *sub, TCHAR (&out)[CNV_FLNM]) {
  return TStrCopy(out, CNV_FLNM, pattern) && CnvFlnmNumbering(out, out, sub);
}

// Chooses the script and offers it for editing; FALSE ends the run.
BOOL ChooseScript(std::wstring *script) {
  TCHAR t[CNV_FLNM], n[CNV_FLNM];
  TStrCopy(t, CNV_FLNM, Cnv.OpSeq_TFlnm);
  const TCHAR *s = Cnv.OpSeq_Sub_TFlnm;
  if (Exists(t)) {
    if (!CnvFlnmNumSub(t, n, s)) return FALSE;
  } else if (!Numbered(L"OpSeq?.dat", s, n)) {
    return FALSE;
  }
  if (!Exists(t) && !Exists(n) && !Numbered(L"OpSeq?F.dat", s, n)) return FALSE;
  if (!Exists(t) && !Exists(n) && !Numbered(L"OpSeq?A.dat", s, n)) return FALSE;
  if (!Exists(t) && !Exists(n)) {
    wchar_t *end = nullptr;
    const long v = std::wcstol(s, &end, 10);
    if (s[0] && end && *end == 0 && v >= 0) {
      TCHAR num[40];
      TStrPrintf(num, 40, L"%02ld", v - 1);
      if (!Numbered(L"OpSeq?.dat", num, t)) return FALSE;
    }
    if (!Exists(t)) {
      TStrCopy(t, CNV_FLNM, L"OpSeq100F.dat");
      if (!Numbered(L"OpSeq?F.dat", s, n)) return FALSE;
    }
    if (!Exists(t)) {
      ShellMessage(L"Warning", L"NEITHER OPSEQ FILE [%ls] | [%ls] EXISTS\n\nABORTING", t, n);
      return FALSE;
    }
    if (ShellMessage(L"Question", L"OPSEQ FILE [%ls] EXISTS\n\nCOPY TO [%ls] [YES] | ABORT [NO]?", t, n) != IDYES)
      return FALSE;
  }
  int ans;
  if (Exists(n)) {
    TStrCopy(Cnv.OpSeq_TFlnm, CNV_FLNM, n);
    ans = OpsAskYesNoCancel(L"OPSEQ FILE [%ls] EXISTS\n\nEDIT USING 'vi' [YES] | 'wordpad' [NO]\n\nRUN [%ls] [CANCEL]?", n, n);
  } else {
    CopyNew(t, n);
    TStrCopy(Cnv.OpSeq_TFlnm, CNV_FLNM, n);
    ans = OpsAskYesNoCancel(L"COPIED [%ls] TO [%ls]\n\nEDIT USING 'vi' [YES] | 'wordpad' [NO]\n\nRUN [%ls] [CANCEL]?", t, n,
                            n);
  }
  if (ans == IDYES || ans == IDNO) OpSeqEditScript(ans == IDYES, n);
  *script = n;
  return TRUE;
}

// The first blank-delimited token of `line` from `from` on, and where it ends.
std::wstring FirstToken(const std::wstring &line, size_t from = 0, size_t *end = nullptr) {
  size_t a = line.find_first_not_of(L" \t", from);
  if (a == std::wstring::npos) {
    if (end) *end = line.size();
    return L"";
  }
  size_t b = line.find_first_of(L" \t", a);
  if (b == std::wstring::npos) b = line.size();
  if (end) *end = b;
  return line.substr(a, b - a);
}

// Equal in the first three characters (a shorter text compares as a whole).
bool Matches(const std::wstring &tag, const std::wstring &key) { return tag.substr(0, 3) == key.substr(0, 3); }

struct Sections {
  SectState state = SECT_INITIAL;
  bool have_key = false;
  std::wstring key;
  bool autodef = true;
  bool auto_mode = false;
  int sect_no = 1;
  std::wstring report;
  std::wstring hist;
};

enum SectResult { SECT_NEXT_LINE, SECT_END_RUN };

// Applies the section rules to a START/STOP line.
SectResult SectionLine(OPSEQRUN *r, Sections &s, const std::wstring &line, const std::wstring &word) {
  const bool start = word == L"START" || word == L"Start" || word == L"start";
  const size_t after = word.size() + 1; // the word and one separator
  const std::wstring text = line.size() > after ? line.substr(after) : L"";
  const std::wstring tag = line.size() >= after + 2 ? FirstToken(line, after) : L"";
  if (start) {
    if (tag.compare(0, 2, L"[-") == 0) {
      s.auto_mode = false;
      s.autodef = false;
      s.key = L"[" + tag.substr(2);
    } else {
      s.autodef = true;
      s.key = tag.substr(0, 3);
    }
    s.have_key = true;
  }
  const bool match = s.have_key && Matches(tag, s.key);
  bool ask = false;
  if (s.have_key && !s.autodef && (s.key.size() < 2 || s.key[1] != L'X')) {
    if (!match) {
      s.state = SECT_SKIP;
      return SECT_NEXT_LINE;
    }
    s.state = SECT_PERFORM;
    ask = true;
  } else if (s.have_key && s.autodef && match) {
    if (!s.auto_mode)
      s.report = L"AUTOMATIC OPERATIONAL SEQUENCE:\n\n";
    else
      ++s.sect_no;
    s.auto_mode = true;
    s.state = SECT_PERFORM;
    r->msg_stat = FALSE;
    s.hist = text.substr(0, 255);
    return SECT_NEXT_LINE;
  } else if (s.auto_mode && !match) {
    s.state = SECT_SKIP;
    return SECT_NEXT_LINE;
  } else if (s.state != SECT_INITIAL || start) {
    ask = true;
  }
  if (!ask) return SECT_END_RUN; // a STOP before any section: the script ends here
  int ans;
  if (!text.empty())
    ans = OpsAskYesNoCancel(L"[%d] %ls %ls\n\nPERFORM OPERATION(S) [YES] | SKIP [NO] | ABORT [CANCEL]?", s.sect_no,
                            s.key.c_str(), text.c_str());
  else
    ans = OpsAskYesNoCancel(L"[%d] PERFORM OPERATION(S) [YES] | SKIP [NO] | ABORT [CANCEL]?", s.sect_no);
  if (ans == IDCANCEL) return SECT_END_RUN;
  if (ans == IDYES) {
    s.state = SECT_PERFORM;
    ++s.sect_no;
  } else {
    s.state = SECT_SKIP;
  }
  return SECT_NEXT_LINE;
}

bool IsSectionWord(const std::wstring &line, std::wstring *word) {
  for (const TCHAR *w : kSectionWords) {
    const size_t n = std::wcslen(w);
    if (line.compare(0, n, w) == 0 && (line.size() == n || line[n] == L' ' || line[n] == L'\t')) {
      *word = w;
      return true;
    }
  }
  return false;
}

// The main loop: reads, logs and runs the script line by line.
void RunScript(OPSEQRUN *r, Sections &s) {
  std::wstring line, word;
  for (;;) {
    if (OpsAbortPending()) {
      OpsLog(r, L"OPSEQ RUN STOPPED\n");
      return;
    }
    const int got = OpsReadScriptLine(r, &line);
    if (got == -1 || got == -2) return;
    OpsLog(r, L"OPSEQ LINE=[%ls]\n", line.c_str());
    const std::wstring token = FirstToken(line);
    if (token.empty()) continue;
    // A comment is passed over whatever its words (no section word begins with "#").
    if (token[0] == L'#') continue;
    if (token.size() > OPSEQ_TOKEN_MAX) {
      OpsFail(r, L"OPERATIONAL SEQUENCE FILE [%ls]\n\nLINE [%ld]: WORD [%.40ls...] LONGER THAN [%d] CHARACTERS\n\nABORTING",
              r->script_name.c_str(), r->line_no, token.c_str(), OPSEQ_TOKEN_MAX);
      return;
    }
    if (IsSectionWord(line, &word)) {
      if (SectionLine(r, s, line, word) == SECT_END_RUN) return;
      continue;
    }
    if (s.state == SECT_SKIP) continue;
    short id = -1;
    if (token.size() < CNV_OPSEL_LEN)
      for (short k = 0; k < CNV_OPSEL_TOT; ++k)
        if (token == Cnv.OpSel_TList[k]) {
          id = k;
          break;
        }
    if (id < 0) {
      OpsLog(r, L"%ls\n", token.c_str());
      OpsLogFlush(r);
      ShellMessage(L"Warning", L"COMMAND STR=[%ls] NOT VALID\n\nTOTAL COMMANDS=[%ld]\n\nABORTING", token.c_str(),
                   (long)CNV_OPSEL_TOT);
      return;
    }
    TStrCopy(Cnv.OpSel_TStr, CNV_OPSEL_LEN, token.c_str());
    if (s.auto_mode && id != 0) {
      TCHAR entry[600];
      TStrPrintf(entry, 600, L"[%d] %ls\t\t%ls\n", s.sect_no, token.c_str(), s.hist.c_str());
      if (s.report.size() + std::wcslen(entry) < 15000) s.report += entry;
    }
    OpsLog(r, L"   OPSEQ CMD=[%ls] CMD_ID=[%ld]\n", token.c_str(), (long)id);
    ShellStatus(0, L"PROCESSING CMD [%ls]", token.c_str());
    std::wstring args;
    if (!OpsNextArgLine(r, &args)) return;
    r->id = id;
    r->kw = token;
    r->args = args;
    const OPSEQCMDPROC proc = OpsCommandHandler(id);
    if (!proc) {
      OpsFail(r, L"COMMAND STRING [%ls] NOT VALID", token.c_str());
      continue;
    }
    if (!proc(r)) return;
  }
}

} // namespace

OPSEQCMDPROC OpsCommandHandler(short id) {
  for (const CMDENTRY &e : kHandlers)
    if (e.id == id) return e.proc;
  return nullptr;
}

void OpSeqEditScript(BOOL gvim_stat, const TCHAR *script) {
  if (gvim_stat) {
    HANDLE h = PlatformStartProgram({L"gvim", script}, L"");
    if (h) CloseHandle(h);
  } else {
    PlatformOpenDocument(script);
  }
}

BOOL CnvOperationSequence(void) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"CnvOperationSequence()", 0);
  OPSEQRUN run;
  Sections sections;
  std::wstring script;
  if (ChooseScript(&script)) {
    run.script_name = script;
    run.script = PlatformFOpenInput(script.c_str());
    if (!run.script) {
      ShellMessage(L"Warning", L"FAILED TO OPEN ASCII OPERATIONAL SEQUENCE COMMAND FILE [%ls] FOR READING\n\nABORTING",
                   script.c_str());
    } else if (IsTheLog(script)) {
      // Creating the log would empty the script.
      ShellMessage(L"Warning", L"OPERATIONAL SEQUENCE FILE [%ls] IS ITS OWN LOG [%ls]\n\nABORTING", script.c_str(),
                   OPSEQ_LOG_FLNM);
    } else {
      run.log = _wfopen(OPSEQ_LOG_FLNM, L"wt");
      if (!run.log)
        ShellMessage(L"Warning", L"FAILED TO CREATE ASCII OPERATIONAL SEQUENCE LOG FILE [%ls] FOR WRITING\n\n%s\n\nABORTING",
                     OPSEQ_LOG_FLNM, FileReason(errno));
      else if (OpsCheckScript(&run))
        RunScript(&run, sections);
    }
  }
  if (sections.auto_mode) ShellMessage(L"Info", L"%ls", sections.report.c_str());
  if (run.script) std::fclose(run.script);
  // The log is written as the run goes (a failed run's log tells why) and is
  // on the disk with its name once the run ends.
  if (run.log) PlatformCloseSynced(run.log, OPSEQ_LOG_FLNM);
  Mti.FuncThread_Stat[1] = FALSE;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"CnvOperationSequence()", 1);
  return TRUE;
}

DWORD CnvOperationSequenceThread(LPVOID) {
  OpsAbortBind(TRUE);
  CnvOperationSequence();
  OpsAbortBind(FALSE);
  return 0;
}
