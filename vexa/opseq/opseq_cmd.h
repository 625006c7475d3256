// What the command handlers of the operation sequence share: the state of a
// run, the argument scanner, the log and the reports, the numbering of file
// names, and the common steps around a call of the file-operation engine.
// Internal to the interpreter's units.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"
#include "vexa/opseq/file_ops.h"

// Processing set of the interpreter.
#define OPSEQ_SET 1
// Longest token of a line (characters), and of a file-name argument.
#define OPSEQ_TOKEN_MAX 255
#define OPSEQ_NAME_MAX 199
// Longest line of a script in bytes (its line end aside); a script with a
// longer line is refused before anything runs.
#define OPSEQ_LINE_READ 1498

struct OPSEQRUN {
  FILE *script = nullptr;    // the script, read
  FILE *log = nullptr;       // "OpSeq.log", written
  std::wstring script_name;  // the script that runs
  long line_no = 0;          // lines read so far
  BOOL msg_stat = TRUE;      // result boxes of commands (off in automatic sections)
  short id = 0;              // command id being run
  std::wstring kw;           // its keyword
  std::wstring args;         // its argument line
};

// Appends formatted text to the log (8-bit text; flushed with OpsLogFlush).
void OpsLog(OPSEQRUN *r, const TCHAR *fmt, ...);
void OpsLogFlush(OPSEQRUN *r);
// Logs and shows a Warning built from the format; returns FALSE.
BOOL OpsFail(OPSEQRUN *r, const TCHAR *fmt, ...);
// The command's field-count warning: fmt takes the keyword, the script name
// and the argument line, in this order. Returns FALSE.
BOOL OpsCountError(OPSEQRUN *r, const TCHAR *fmt);
// "<name>\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING" (name: the
// keyword unless given). Returns FALSE.
BOOL OpsCmdFailed(OPSEQRUN *r, const TCHAR *name = nullptr);
// An empty link slot: "<what> NOT AVAILABLE" and then the command failed
// (name as in OpsCmdFailed). Returns FALSE.
BOOL OpsCmdMissing(OPSEQRUN *r, const TCHAR *what, const TCHAR *name = nullptr);

// Reads the next argument line (the next line that holds a token and does not
// begin with "#"; empty at the end of the script), logs it and flushes the
// log. FALSE after the warning about a refused line.
BOOL OpsNextArgLine(OPSEQRUN *r, std::wstring *line);

// Reads one line of the script (its end and a carriage return removed). -1
// at the end of the script, -2 after the warning about a line the check
// below refuses, else the length.
int OpsReadScriptLine(OPSEQRUN *r, std::wstring *line);
// Checks every line of the script before anything runs: at most
// OPSEQ_LINE_READ bytes, UTF-8 text without control codes (a tab is text).
// FALSE after the warning that names the first refused line; the script is
// read from its start again either way.
BOOL OpsCheckScript(OPSEQRUN *r);
// FALSE, after the command's warning, when the file name (a bare name in the
// data folder) is the running script or its log, by name or as the same file.
BOOL OpsNotScriptOrLog(OPSEQRUN *r, const TCHAR *flnm, const TCHAR *name = nullptr);
// The same for the numbered files "<stem>NNN..." of a pool job.
BOOL OpsStemNotScriptOrLog(OPSEQRUN *r, const TCHAR *stem);

// The argument scanner: reads the fields of a line in the order of the
// command's scan format, like the wide scan function, converting as it goes
// and stopping at the first field that does not convert. A text field longer
// than its buffer, or a number outside its type, ends the scan as a refused
// line. Each field is written only when it converted.
class OpsArgs {
public:
  OpsArgs(OPSEQRUN *r, const std::wstring &line);
  OpsArgs &S(TCHAR *dst, size_t cap); // a text field into a buffer of cap characters
  template <size_t N> OpsArgs &S(TCHAR (&dst)[N]) { return S(dst, N); }
  OpsArgs &H(short *v);
  OpsArgs &I(int *v);
  OpsArgs &L(LONG *v);
  OpsArgs &D(double *v);
  OpsArgs &F(float *v);
  // The fields converted, or -1 after the warning about an over-long text or
  // an out-of-range number (logged).
  int Count();

private:
  bool Begin();
  OPSEQRUN *r_;
  std::wstring line_;
  size_t pos_ = 0;
  int count_ = 0;
  bool stopped_ = false;
  bool refused_ = false;
  std::wstring bad_;
};

// Sets the prompt of the input dialog for "??" placeholders.
void OpsPrompt(const TCHAR *text);
// Numbers a file-name argument in place with the substitution string and
// checks that it names a file in the data folder (no folder separator, drive
// or "..") other than the script and its log. FALSE after the warnings of the numbering and the command's
// "COMMAND FAILED" text (name as in OpsCmdFailed; `failed_text`, when given,
// replaces that text).
BOOL OpsNumber(OPSEQRUN *r, TCHAR *flnm, const TCHAR *name = nullptr, const TCHAR *failed_text = nullptr);
// The report of a command in the message window: hides the window, then
// shows the formatted text (the whole text of a hidden window).
void OpsReport(const TCHAR *fmt, ...);
void OpsHideWindow(void);
// Limits of the interpreter's set: on with the marks (lo, hi), or off with marks 0.
void OpsLimits(BOOL on, LONG lo = 0, LONG hi = 0);
// Channel 0-8 shows `flnm` from now on; other channels change nothing.
void OpsChannelShows(short chn, const TCHAR *flnm);
// OSIFile(OPSEQ_SET, chn, id, in, out, cmd_id, prompt, FALSE); FALSE is the
// command failure (reported).
BOOL OpsRunOsi(OPSEQRUN *r, short chn, WPARAM id, TCHAR *in, TCHAR *out, short cmd_id, BOOL prompt,
               const TCHAR *name = nullptr);
// TRUE when the text begins with one of "-0123456789." (a number where a name may stand).
BOOL OpsLooksNumeric(const TCHAR *text);

// The handlers, by command id. Each reads its argument line from r->args and
// returns FALSE when the run must end (after its messages).
typedef BOOL (*OPSEQCMDPROC)(OPSEQRUN *r);
OPSEQCMDPROC OpsCommandHandler(short id);

BOOL OpsCmdChnSub(OPSEQRUN *r);
BOOL OpsCmdLike(OPSEQRUN *r);       // SCALE OFFSET SCALE2MKS SQR LOG10 NATLOG SMOOTH AVERAGE DEGLITCH SUBTRACT REVERSE_FILE
BOOL OpsCmdAppend(OPSEQRUN *r);
BOOL OpsCmdSort(OPSEQRUN *r);
BOOL OpsCmdMultDiv(OPSEQRUN *r);
BOOL OpsCmdSeqLike(OPSEQRUN *r);    // CHOPSEQ_FILE FFTWINSEQ FFTSEQ_ARY FFTSEQ_FILE ZEROSECT_FILE ADDSECT_FILE SHIFTSECT_FILE REPSECT_FILE
BOOL OpsCmdCutSect(OPSEQRUN *r);
BOOL OpsCmdPeakFind(OPSEQRUN *r);
BOOL OpsCmdJumpFind(OPSEQRUN *r);
BOOL OpsCmdCalib(OPSEQRUN *r);
BOOL OpsCmdNormalize(OPSEQRUN *r);
BOOL OpsCmdLinearize(OPSEQRUN *r);
BOOL OpsCmdTHzLinearize(OPSEQRUN *r);
BOOL OpsCmdRepeatLinearize(OPSEQRUN *r); // REPEATLINEARIZE NLLSF_FIT
BOOL OpsCmdAomLinearize(OPSEQRUN *r);    // id 99, no keyword
BOOL OpsCmdFileOp(OPSEQRUN *r);     // the thirteen commands of the file operations
BOOL OpsCmdSeqCoadd(OPSEQRUN *r);
BOOL OpsCmdSeqCCFileFix(OPSEQRUN *r);
BOOL OpsCmdSeqCC2File(OPSEQRUN *r);
BOOL OpsCmdCoaddFile(OPSEQRUN *r);
BOOL OpsCmdAscii2Bin(OPSEQRUN *r);
BOOL OpsCmdAveDspFiles(OPSEQRUN *r);
BOOL OpsCmdAveValue(OPSEQRUN *r);
BOOL OpsCmdSeqRep(OPSEQRUN *r);
