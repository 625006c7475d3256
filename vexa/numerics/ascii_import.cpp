// ASCII spectrum import: finds the data lines of a text table, derives the
// input and output frequency ranges and steps, checks every line's step,
// reads the accepted lines, and resamples each intensity column onto the even
// output grid (LinItn), adding to or replacing existing output files.
//
// The table is read up to three times (range, line check, conversion), line
// by line into a fixed buffer. Fields are scanned the way the formatted C
// reads scan them ("%*s%*c" for a skipped column, "%lf%*c" for a read one),
// so a table separated by single commas still reads column after column.
//
// Differences from a plain transcription of the procedure, for safety: the
// outputs (and the resampled existing data of appended outputs) are written
// to temporary files and replace their targets only after every output was
// produced; the input is compared with each output by file identity, not by
// name; settings that put two of X, Y1-Y3 on one file column are refused; a
// line whose X cannot be read is passed over in the conversion as the line
// check passed it over (it never keeps the values of an earlier line).
#include "vexa/numerics/ascii_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/data_limits.h"
#include "vexa/numerics/grid_linearize.h"
#include "vexa/numerics/report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

static_assert(std::endian::native == std::endian::little, "channel files hold little-endian floats");

namespace {

// Lines are read into a buffer of this many bytes: at most 1,498 at a time;
// a longer line comes in pieces that count as lines.
const int kLineBuf = 1499;
// Bytes of the table's read buffer.
const size_t kReadBuf = 1 << 20;
// Largest number of output grid points per channel.
const double kMaxGridPts = (double)DATA_NEW_POINTS_MAX;
// Lines or grid points between two progress reports.
const LONG kProgressLines = 4096;
const LONG kProgressPoints = 1L << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One file column of a scan format: skipped ("%*s") or read into value slot
// `slot` ("%lf"), followed by one separator character ("%*c") or not.
struct ScanField {
  int slot;
  bool sep;
};

struct ScanFormat {
  std::vector<ScanField> fields;
  int reads = 0;
  std::wstring text; // the format as traces and questions show it

  void Add(int slot, bool sep) {
    fields.push_back({slot, sep});
    text += slot < 0 ? L"%*s" : L"%lf";
    if (sep) text += L"%*c";
    if (slot >= 0) reads++;
  }
};

// Scans s as the formatted read does: the number of values read, or -1 when
// the line ended before the first value was read. Values go to vals[slot].
int ScanLine(const char *s, const ScanFormat &f, double *vals) {
  int n = 0;
  for (const ScanField &fd : f.fields) {
    while (*s && IsBlank(*s)) s++;
    if (!*s) return n > 0 ? n : -1;
    if (fd.slot < 0) {
      while (*s && !IsBlank(*s)) s++;
    } else {
      char *end = nullptr;
      double v = std::strtod(s, &end);
      if (end == s) return n;
      vals[fd.slot] = v;
      n++;
      s = end;
    }
    if (fd.sep) {
      if (!*s) return n > 0 ? n : -1;
      s++;
    }
  }
  return n;
}

// "%*s%*c" for every column before the X column, then "%lf".
ScanFormat XFormat(short col) {
  ScanFormat f;
  for (short c = 1; c < col; c++) f.Add(-1, true);
  f.Add(0, false);
  return f;
}

// Columns 1 to 4: "%lf%*c" routed to X (slot 0) or Yk (slot k), the first of
// them that names the column, else "%*s%*c". The scan stops after the last
// column read; the shown format covers all four.
ScanFormat FullFormat() {
  ScanFormat f;
  int last = 0;
  for (int c = 1; c <= 4; c++) {
    int slot = -1;
    for (int k = 0; k <= 3 && slot < 0; k++)
      if (Cnv.A2B_Cnv_Chn[k] == c) slot = k;
    f.Add(slot, true);
    if (slot >= 0) last = c;
  }
  f.fields.resize((size_t)last);
  return f;
}

// The text file being imported, read line by line. Only a regular file,
// opened without waiting (a FIFO would hold the import, a device never end),
// and checked before the outputs replace their files: a table rewritten,
// cut or grown while it was read between its passes gives no output.
class TextTable {
 public:
  ~TextTable() { Close(); }
  // Reads through buf (1 MB kept by the caller's workspace) when it is given.
  bool Open(const TCHAR *path, char *buf) {
    fp_ = in_.Open(path) ? in_.Stream() : nullptr;
    if (fp_ && buf) setvbuf(fp_, buf, _IOFBF, kReadBuf);
    return fp_ != nullptr;
  }
  void Close() {
    in_.Close();
    fp_ = nullptr;
  }
  const CheckedInput &Input() const { return in_; }
  bool Next() { return fgets(line_, kLineBuf, fp_) != nullptr; }
  // Positions the table so that the next line read is line `first` (from 1).
  void SeekLine(LONG first) {
    rewind(fp_);
    for (LONG i = 1; i < first && Next(); i++) {
    }
  }
  const char *Line() const { return line_; }

 private:
  CheckedInput in_;
  FILE *fp_ = nullptr;
  char line_[kLineBuf] = {};
};

// A line after the characters that every data line skips.
const char *AfterSkip(const char *line) {
  size_t skip = Cnv.A2B_ChrSkip > 0 ? (size_t)Cnv.A2B_ChrSkip : 0;
  size_t n = std::strlen(line);
  return line + (skip < n ? skip : n);
}

// The X value of a line; FALSE when the scan does not read exactly one value.
BOOL XOf(const char *line, const ScanFormat &xf, double *x) {
  double v[4];
  if (ScanLine(AfterSkip(line), xf, v) != 1) return FALSE;
  *x = v[0];
  return TRUE;
}

// A line as program text, its line end as "\n".
void LineText(TCHAR *dst, size_t size, const char *line) {
  std::string s(line);
  if (s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n') s.erase(s.size() - 2, 1);
  TStrCopyCut(dst, size, PlatformFromUtf8(s).c_str());
}

const TCHAR *FilePart(const TCHAR *path) {
  const TCHAR *part = path;
  for (const TCHAR *p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/') part = p + 1;
  return part;
}

BOOL SameFile(const TCHAR *a, const TCHAR *b) {
  struct stat sa, sb;
  return _wstat(a, &sa) == 0 && _wstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int AskYesNoCancel(const TCHAR *text) {
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}

// Where a conversion reports its progress and learns that it must stop.
struct A2BPROGRESS {
  A2BPROGRESSPROC proc = nullptr;
  void *ctx = nullptr;
};

BOOL A2BRun(short pre_stat, BOOL open_stat, BOOL dialog_stat, BOOL retried, const A2BPROGRESS &progress);

// Working memory of the imports of one thread: the frequencies, the routed
// intensity columns, the output grid and the spline's arrays, sized by the
// largest table the thread met and kept for its next import, so that a
// repeated import writes into memory already in use.
struct A2BWORK {
  WorkArray<double> frq, itn[4];
  WorkArray<float> out;
  WorkArray<char> read_buf;
  LINITNWORK spline;
};
thread_local A2BWORK a2b_work;

// One run of the import with the settings in Cnv.
class A2BImport {
 public:
  A2BImport(short pre_stat, BOOL open_stat, BOOL dialog_stat, BOOL retried, const A2BPROGRESS &progress)
      : pre_(pre_stat), open_(open_stat), dialog_(dialog_stat), retried_(retried), progress_(progress) {}
  ~A2BImport() {
    for (int k = 0; k < 4; k++)
      if (dest_[k].fp) PlatformReplaceAbandon(&dest_[k]);
  }
  BOOL Run();

 private:
  void ReadFirstLast();
  BOOL InputRange(LONG *n, BOOL *again);
  BOOL FiniteRange();
  void WidenForAppend();
  void OutputRange();
  void GridSize(LONG n);
  void LineCheck(LONG *n);
  BOOL Convert(LONG n);
  BOOL CheckColumns();
  BOOL LoadExisting();
  BOOL OpenOutputs();
  BOOL ReadData();
  BOOL StepAccepted(double x, LONG accepted);
  BOOL Place();
  BOOL Output(int k);
  BOOL CommitOutputs();
  void ShowInDisplay();
  BOOL HasY(int k) const { return Cnv.A2B_Cnv_Chn[k] != 0; }
  BOOL GridAsked();
  // Adds `steps` to the work done and reports it; FALSE once the caller
  // asked the conversion to stop.
  BOOL Step(double steps);
  static BOOL GridStep(void *self, LONG points) { return ((A2BImport *)self)->Step((double)points); }

  short pre_;
  BOOL open_, dialog_, retried_;
  A2BPROGRESS progress_;
  double done_ = 0.0, total_ = 0.0;
  BOOL stopped_ = FALSE;
  TextTable table_;
  CheckedInput existing_[4];  // outputs added to, read whole at their open ([1] to [3])
  char first_[kLineBuf] = {}, last_[kLineBuf] = {};
  ScanFormat xf_, full_;
  double dir_ = 1.0;
  LONG out_sz_ = 0, in_sz_ = 0, insert_ = 0, adj_ = 0;
  double f0_ = 0.0, x_prev_ = 0.0;
  A2BWORK &work_ = a2b_work;
  double *frq_ = nullptr;       // in_sz_ values (work_.frq)
  double *itn_[4] = {};         // in_sz_ values of each routed Yk (work_.itn[k]), null for the others
  float *out_ = nullptr;        // out_sz_ values (work_.out)
  std::vector<float> old_[4];   // existing data of appended outputs, on the new step
  PLATFORMREPLACE dest_[4]{};   // the outputs being written
  BOOL appended_[4] = {};
};

// Lines 1 .. A2B_Header_Lns: the last of them is the first data line; the
// lines after it up to A2B_Tailer_Lns (the end when 0): the last is the last
// data line. Both counts are lowered to the file's length.
void A2BImport::ReadFirstLast() {
  table_.SeekLine(1);
  first_[0] = 0;
  LONG i = 1;
  for (; i <= Cnv.A2B_Header_Lns; i++) {
    if (!table_.Next()) {
      Cnv.A2B_Header_Lns = i - 1;
      break;
    }
    std::memcpy(first_, table_.Line(), std::strlen(table_.Line()) + 1);
  }
  std::memcpy(last_, first_, sizeof last_);
  for (i = Cnv.A2B_Header_Lns + 1; Cnv.A2B_Tailer_Lns == 0 || i <= Cnv.A2B_Tailer_Lns; i++) {
    if (!table_.Next()) {
      Cnv.A2B_Tailer_Lns = i - 1;
      break;
    }
    std::memcpy(last_, table_.Line(), std::strlen(table_.Line()) + 1);
  }
  LineText(Cnv.A2B_Header_TStr, 1500, first_);
  LineText(Cnv.A2B_Tailer_TStr, 1500, last_);
  if (NumTraceOn(110))
    NumTrace(L"HEADERLNS=[%ld] TAILERLNS=[%ld]\n", (long)Cnv.A2B_Header_Lns, (long)Cnv.A2B_Tailer_Lns);
}

// The input range from the first and last data line (or the line count when
// there is no X column) and the number n of data lines. *again: the first
// line was a title line of a file just chosen; the caller starts again, once.
BOOL A2BImport::InputRange(LONG *n, BOOL *again) {
  *again = FALSE;
  short xc = Cnv.A2B_Cnv_Chn[0];
  if (xc == 0) {
    table_.SeekLine(Cnv.A2B_Header_Lns);
    LONG count = 0;
    for (LONG i = Cnv.A2B_Header_Lns; i <= Cnv.A2B_Tailer_Lns && table_.Next(); i++) count++;
    *n = count;
    Cnv.A2B_InFrq_L = Cnv.A2B_OutFrq_L = 0.0;
    Cnv.A2B_InFrq_H = Cnv.A2B_OutFrq_H = count == 0 ? 1.0 : (double)(count - 1);
    return TRUE;
  }
  xf_ = XFormat(xc);
  if (NumTraceOn(110)) NumTrace(L"X ONLY CNVSTR CSTR=[%ls]\n", xf_.text.c_str());
  double x1 = 0.0, x2 = 0.0;
  if (!XOf(first_, xf_, &x1) || !XOf(last_, xf_, &x2)) {
    Cnv.A2B_InFrq_L *= Cnv.A2B_Frq_Scalar;
    Cnv.A2B_InFrq_H *= Cnv.A2B_Frq_Scalar;
    if (open_ && !retried_ && Cnv.A2B_Header_Lns == 1) {
      Cnv.A2B_Header_Lns = 2;
      *again = TRUE;
    } else if (pre_ == 2) {
      ShellMessage(L"Warning", L"FIRST | LAST ASCII LINE INVALID");
    }
    return FALSE;
  }
  Cnv.A2B_InFrq_L = x1 * Cnv.A2B_Frq_Scalar;
  Cnv.A2B_InFrq_H = x2 * Cnv.A2B_Frq_Scalar;
  *n = Cnv.A2B_Tailer_Lns - Cnv.A2B_Header_Lns + 1;
  return TRUE;
}

// The first and last data lines give finite frequencies; FALSE after the
// Warning naming the file and the line that does not.
BOOL A2BImport::FiniteRange() {
  const double x[2] = {Cnv.A2B_InFrq_L, Cnv.A2B_InFrq_H};
  const LONG line[2] = {Cnv.A2B_Header_Lns, Cnv.A2B_Tailer_Lns};
  for (int i = 0; i < 2; i++) {
    if (std::isfinite(x[i])) continue;
    ShellMessage(L"Warning", L"ASCII FILE [%ls]\n\nLINE [%ld]: FREQUENCY [%le] IS NOT A FINITE NUMBER\n\nABORTING",
                 FilePart(Cnv.A2B_Ascii_Path), (long)line[i], x[i]);
    return FALSE;
  }
  return TRUE;
}

// Appending widens the output range to the existing data of the highest
// output that is added to.
void A2BImport::WidenForAppend() {
  for (int k = 3; k >= 1; k--) {
    if (!HasY(k) || !Cnv.A2B_FlAppend_Stat[k]) continue;
    if (Cnv.A2B_Fl_Sz[k] == 0) return;
    if (dir_ * Dsp.Init_FrqAbs < dir_ * Cnv.A2B_OutFrq_L) Cnv.A2B_OutFrq_L = Dsp.Init_FrqAbs;
    double e = Dsp.Init_FrqAbs + Dsp.Frq_Stp[3] * (Cnv.A2B_Fl_Sz[k] - 1);
    if (dir_ * Cnv.A2B_OutFrq_H < dir_ * e) Cnv.A2B_OutFrq_H = e;
    return;
  }
}

// The output range holds the shifted input range; both ends 0 take it as it is.
void A2BImport::OutputRange() {
  BOOL reset = Cnv.A2B_OutFrq_L == 0.0 && Cnv.A2B_OutFrq_H == 0.0;
  double in_h = Cnv.A2B_InFrq_H + Cnv.A2B_Frq_Ofs, in_l = Cnv.A2B_InFrq_L + Cnv.A2B_Frq_Ofs;
  if (dir_ * Cnv.A2B_OutFrq_H < dir_ * in_h || reset) {
    if (Cnv.A2B_OutFrq_H == 0.0 && !reset)
      ShellMessage(L"Warning", L"HIGH OUTPUT FREQUENCY MUST BE INCLUSIVE OF INPUT HIGH VALUE\n\nOUTPUT SET TO "
                               L"INPUT\n\nNARROW RANGE ON INPUT TO CHANGE");
    Cnv.A2B_OutFrq_H = in_h;
  }
  if (dir_ * in_l < dir_ * Cnv.A2B_OutFrq_L || reset) {
    if (Cnv.A2B_OutFrq_L == 0.0 && !reset)
      ShellMessage(L"Warning", L"LOW OUTPUT FREQUENCY LIMIT MUST INCLUDE INPUT LOW LIMIT\n\nOUTPUT SET TO "
                               L"INPUT\n\nNARROW RANGE ON INPUT TO CHANGE");
    Cnv.A2B_OutFrq_L = in_l;
  }
  if (Cnv.A2B_OutDig_Res == 0.0) Cnv.A2B_OutDig_Res = Cnv.A2B_InDig_Res;
}

// Input step, output grid size (at most DATA_NEW_POINTS_MAX points) and the
// output step that spans the output range in whole steps; the step limits of
// the line check when either is 0.
void A2BImport::GridSize(LONG n) {
  Cnv.A2B_InDig_Res = std::fabs(Cnv.A2B_InFrq_H - Cnv.A2B_InFrq_L) / (n - 1);
  double span = std::fabs(Cnv.A2B_OutFrq_H - Cnv.A2B_OutFrq_L);
  double d = span / Cnv.A2B_OutDig_Res;
  if (d + 1.5 < kMaxGridPts + 1.0 && (long long)(d + 1.5) >= 2) {
    out_sz_ = (LONG)(d + 1.5);
  } else {
    if (d + 1.5 < kMaxGridPts + 1.0) {
      if (Cnv.A2B_OutDig_Res != 1.0)
        ShellMessage(L"Warning", L"OUTPUT FILE SIZE TOO SHORT (<2 POINTS)\n\nREDEFINING OUTPUT RESOLUTION");
      Cnv.A2B_OutDig_Res = span;
    } else {
      // Too many points, or a step that gives no finite count: said
      // whatever the step (a step of 1.0 meets the limit as readily).
      ShellMessage(L"Warning",
                   L"OUTPUT FILE SIZE TOO LONG: [%.4le] POINTS PER CHANNEL ABOVE THE LIMIT OF [%ld]\n\nREDEFINING "
                   L"OUTPUT RESOLUTION",
                   d, (long)DATA_NEW_POINTS_MAX);
      Cnv.A2B_OutDig_Res = span / (kMaxGridPts - 1.0);
    }
    out_sz_ = (LONG)(span / Cnv.A2B_OutDig_Res + 1.5);
  }
  Cnv.A2B_OutDig_Res = span / (out_sz_ - 1);
  if (Cnv.A2B_Min_FrqSp == 0.0 || Cnv.A2B_Max_FrqSp == 0.0) {
    Cnv.A2B_Min_FrqSp = Cnv.A2B_InDig_Res / 20.0;
    Cnv.A2B_Max_FrqSp = Cnv.A2B_InDig_Res * 20.0;
  }
  if (NumTraceOn(110))
    NumTrace(L"IN_DIGRES=[%.10lf] OUT_DIGRES=[%.10lf]\nIN_ARY_SZ=[%ld] OUT_ARY_SZ=[%ld]\n", Cnv.A2B_InDig_Res,
             Cnv.A2B_OutDig_Res, (long)n, (long)out_sz_);
}

// The step test of a line at distance x from the first data line, given the
// number of lines accepted so far; x becomes the previous distance.
BOOL A2BImport::StepAccepted(double x, LONG accepted) {
  BOOL ok = TRUE;
  if (accepted > 0 && !Cnv.A2B_Stick_Stat) {
    double step = x - x_prev_;
    ok = step >= Cnv.A2B_Min_FrqSp && step <= Cnv.A2B_Max_FrqSp;
  }
  x_prev_ = x;
  return ok;
}

// Every data line's X and step: lines without X, with too small (or negative)
// and with too large a step are dropped and counted.
void A2BImport::LineCheck(LONG *n) {
  if (Cnv.A2B_Cnv_Chn[0] == 0) {
    Cnv.A2B_Cnv_FrqLns = Cnv.A2B_Min_FrqLns = Cnv.A2B_Max_FrqLns = 0;
    Cnv.A2B_Valid_Lns = *n;
    return;
  }
  table_.SeekLine(Cnv.A2B_Header_Lns);
  Cnv.A2B_Cnv_FrqLns = Cnv.A2B_Min_FrqLns = Cnv.A2B_Max_FrqLns = 0;
  LONG lines = *n, accepted = 0;
  BOOL trace = NumTraceOn(110);
  for (LONG l = 0; l < lines; l++) {
    if (l % kProgressLines == kProgressLines - 1 && !Step(kProgressLines)) return;
    double x = 0.0;
    if (!table_.Next() || !XOf(table_.Line(), xf_, &x)) {
      (*n)--;
      Cnv.A2B_Cnv_FrqLns++;
      continue;
    }
    x = std::fabs(x * Cnv.A2B_Frq_Scalar - Cnv.A2B_InFrq_L);
    double step = x - x_prev_;
    if (trace) NumTrace(L"[%ld] FRQ_DIFF=[%lf]", (long)l, step);
    if (StepAccepted(x, accepted)) {
      accepted++;
    } else {
      (*n)--;
      if (step < Cnv.A2B_Min_FrqSp)
        Cnv.A2B_Min_FrqLns++;
      else
        Cnv.A2B_Max_FrqLns++;
    }
  }
  if (trace) {
    NumTrace(L"MIN REJ=[%ld]\n", (long)Cnv.A2B_Min_FrqLns);
    NumTrace(L"MAX REJ=[%ld]\n", (long)Cnv.A2B_Max_FrqLns);
  }
  if (*n == 0) ShellMessage(L"Warning", L"NUMBER OF ASCII LINES ACCEPTED IS ZERO");
  Cnv.A2B_Valid_Lns = *n;
}

BOOL A2BImport::Run() {
  if (!table_.Open(Cnv.A2B_Ascii_Path, work_.read_buf.Size(kReadBuf))) {
    Cnv.A2B_Filestat = 0;
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                 Cnv.A2B_Ascii_Path, table_.Input().OpenFault().c_str());
    return FALSE;
  }
  Cnv.A2B_Filestat = 1;
  ReadFirstLast();
  if (open_) {
    ItnScl_DVal = 1.0;
    const TCHAR *part = FilePart(Cnv.A2B_Ascii_Path), *dot = wcsrchr(part, L'.');
    if (dot && (wcscmp(dot + 1, L"xyt") == 0 || wcscmp(dot + 1, L"XYT") == 0)) {
      Cnv.A2B_Header_Lns = 9;
      Cnv.A2B_Tailer_Lns -= 3;
      ReadFirstLast();
      ItnScl_DVal = 1000.0;
    }
  }
  LONG n = 0;
  BOOL again = FALSE;
  if (!InputRange(&n, &again)) {
    table_.Close();
    return again ? A2BRun(pre_, open_, dialog_, TRUE, progress_) : TRUE;
  }
  if (!FiniteRange()) return FALSE;
  dir_ = Cnv.A2B_InFrq_L <= Cnv.A2B_InFrq_H ? 1.0 : -1.0;
  Cnv.A2B_FrqScan_Dir = dir_;
  WidenForAppend();
  OutputRange();
  // Ranges and steps that give no finite grid (a "nan" in the table) count
  // as degenerate too.
  BOOL finite = std::isfinite(Cnv.A2B_OutFrq_H - Cnv.A2B_OutFrq_L) && std::isfinite(Cnv.A2B_InFrq_H - Cnv.A2B_InFrq_L) &&
                std::isfinite(Cnv.A2B_OutDig_Res);
  if (!finite || Cnv.A2B_InFrq_H == Cnv.A2B_InFrq_L || Cnv.A2B_OutFrq_H == Cnv.A2B_OutFrq_L ||
      Cnv.A2B_OutDig_Res == 0.0 || n < 2) {
    ShellMessage(L"Warning",
                 L"INPUT ARRAY SIZE ZERO | INPUT / OUTPUT FRQ RANGE ZERO | OUTPUT RESOLUTION ZERO");
    return TRUE;
  }
  // The spline squares the distance between its knots, and the grid runs
  // over the whole range: a range whose square is no finite number gives no
  // finite grid step (a table from 0 to 1e300 made non-finite values).
  const double in_span = std::fabs(Cnv.A2B_InFrq_H - Cnv.A2B_InFrq_L);
  const double out_span = std::fabs(Cnv.A2B_OutFrq_H - Cnv.A2B_OutFrq_L);
  if (!std::isfinite(in_span * in_span) || !std::isfinite(out_span * out_span)) {
    ShellMessage(L"Warning",
                 L"ASCII FILE [%ls]\n\nFREQUENCIES [%.6le] TO [%.6le] OF LINES [%ld] TO [%ld] SPAN [%.6le]: THE GRID "
                 L"STEP IS NOT FINITE\n\nABORTING",
                 FilePart(Cnv.A2B_Ascii_Path), Cnv.A2B_InFrq_L, Cnv.A2B_InFrq_H, (long)Cnv.A2B_Header_Lns,
                 (long)Cnv.A2B_Tailer_Lns, std::max(in_span, out_span));
    return FALSE;
  }
  GridSize(n);
  if (pre_ == 2) {
    int outputs = 0;
    for (int k = 1; k <= 3; k++) outputs += HasY(k) ? 1 : 0;
    total_ = 2.0 * n + 2.0 * outputs * out_sz_;
  }
  if (pre_ == 1 || pre_ == 2) LineCheck(&n);
  if (stopped_) return FALSE;
  if (pre_ == 1 && NumTraceOn(110))
    NumTrace(L"TEST CNV - CNV STR CSTR=[%ls]\nIN_ARY_SZ=[%ld]\n", FullFormat().text.c_str(), (long)n);
  if (pre_ != 2 || n == 0) return TRUE;
  return Convert(n);
}

// Each of X, Y1-Y3 names its own file column, from 1 to 4.
BOOL A2BImport::CheckColumns() {
  static const TCHAR *const kNames[4] = {L"X", L"Y1", L"Y2", L"Y3"};
  for (int a = 0; a <= 3; a++) {
    short ca = Cnv.A2B_Cnv_Chn[a];
    if (ca < 0 || ca > 4) {
      ShellMessage(L"Warning", L"%ls COLUMN [%hd] IS NOT ONE OF 1 TO 4\n\nABORTING", kNames[a], ca);
      return FALSE;
    }
    for (int b = 0; b < a && ca != 0; b++) {
      if (Cnv.A2B_Cnv_Chn[b] != ca) continue;
      ShellMessage(L"Warning", L"%ls AND %ls BOTH READ COLUMN [%hd]\n\nGIVE EACH ITS OWN COLUMN\n\nABORTING",
                   kNames[b], kNames[a], ca);
      return FALSE;
    }
  }
  return TRUE;
}

// Existing data of every output that is added to, resampled to the new step
// when its own differs. Kept in memory; the file is replaced only at the end.
BOOL A2BImport::LoadExisting() {
  for (int k = 1; k <= 3; k++) {
    const TCHAR *name = Cnv.A2B_Bin_TFlnm[k];
    if (!HasY(k) || !Cnv.A2B_FlAppend_Stat[k] || !PlatformFileExists(name)) continue;
    CheckedInput &in = existing_[k];
    if (!in.Open(name)) {
      ShellMessage(L"Warning", L"FAILED TO OPEN BINARY [%ld] FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                   (long)k, name, in.OpenFault().c_str());
      return FALSE;
    }
    long long old = in.Bytes() / 4;
    std::vector<float> &data = old_[k];
    BOOL read_ok = TRUE;
    try {
      data.assign((size_t)old, 0.0f);
    } catch (...) {
      read_ok = FALSE;
    }
    if (read_ok && old > 0) read_ok = in.ReadBytes(data.data(), (size_t)old * 4) == (size_t)old * 4;
    if (!read_ok) {
      const std::wstring cause = in.Fault();
      if (!cause.empty())
        ShellMessage(L"Warning", L"INPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", name, cause.c_str(),
                     name);
      else
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY [%ld] FILE [%ls] FOR READING\n\nABORTING", (long)k, name);
      return FALSE;
    }
    Cnv.A2B_Fl_Sz[k] = (LONG)old;
    // The existing data on the new step: a size like the grid's.
    const double want = std::fabs(Dsp.Frq_Stp[3] * old / Cnv.A2B_OutDig_Res) + 0.5;
    if (!(want < kMaxGridPts + 1.0)) {
      ShellMessage(L"Warning",
                   L"EXISTING DATA OF [%ld] FILE [%ls] ON THE NEW STEP WOULD HOLD [%.4le] POINTS, ABOVE THE LIMIT OF "
                   L"[%ld]\n\nABORTING",
                   (long)k, name, want, (long)DATA_NEW_POINTS_MAX);
      return FALSE;
    }
    LONG resized = (LONG)want;
    if (NumTraceOn(110))
      NumTrace(L"[%ld] FRQ SCALE COMPARISON ON OLD FILE [%ls] [%.10lf] != [%.10lf]  [%ld]=[%ld]", (long)k, name,
               Dsp.Frq_Stp[3], Cnv.A2B_OutDig_Res, (long)old, (long)resized);
    if (resized == (LONG)old) continue;
    ShellStatus(0, L"[%ld] RELINEARIZING FILE [%ls]", (long)k, name);
    if (NumTraceOn(110)) NumTrace(L"RELINEARIZING FILE\n");
    float *res = nullptr;
    if (resized > 0 && FAlloc1Dim(&res, resized) != 1) {
      ShellMessage(L"Error", L"CnvA2BFile()/i_frq_dpt/i_itn_dpt/f2i_dpt/o_itn_fpt - CORE ALLOCATION ERROR\n\nIN "
                             L"SZ=[%ld] OUT SZ=[%ld]",
                   (long)old, (long)resized);
      return FALSE;
    }
    BOOL ok = resized == 0 || ResizeFileAry(-1, FALSE, nullptr, nullptr, FALSE, (ULONG)old, resized, Dsp.Frq_Stp[3],
                                            Cnv.A2B_OutDig_Res, data.data(), nullptr, &res, 1.0, FALSE);
    if (ok) data.assign(res, res + resized);
    FFree1Dim(&res);
    if (!ok) return FALSE;
    Cnv.A2B_Fl_Sz[k] = resized;
  }
  return TRUE;
}

// The routed arrays and a temporary file beside every output.
BOOL A2BImport::OpenOutputs() {
  for (int k = 1; k <= 3; k++) {
    if (!HasY(k)) continue;
    const TCHAR *name = Cnv.A2B_Bin_TFlnm[k];
    itn_[k] = work_.itn[k].Size(in_sz_);
    if (!itn_[k]) {
      ShellMessage(L"Error", L"CnvA2BFile()/i_itn_dpt - CORE ALLOCATION ERROR\n\n[%ld] DOUBLES", (long)in_sz_);
      return FALSE;
    }
    if (SameFile(Cnv.A2B_Ascii_Path, name)) {
      ShellMessage(L"Warning", L"INPUT & OUTPUT [%ld] FILES [%ls] HAVE THE SAME NAME\n\nABORTING", (long)k, name);
      return FALSE;
    }
    appended_[k] = Cnv.A2B_FlAppend_Stat[k] && PlatformFileExists(name);
    if (appended_[k]) {
      ShellStatus(0, L"ADDING TO BINARY FILE [%ls]", name);
    } else {
      ShellStatus(0, L"OVERWRITING BINARY FILE [%ls]", name);
      Cnv.A2B_FlAppend_Stat[k] = 0;
      Cnv.A2B_Fl_Sz[k] = 0;
      old_[k].clear();
    }
    if (!PlatformReplaceOpen(&dest_[k], name, L"__a2b", L"wb")) {
      ShellMessage(L"Warning",
                   appended_[k] ? L"FAILED TO CREATE BINARY [%ld] FILE [%ls] FOR WRITING\n\nABORTING"
                                : L"FAILED TO CREATE BINARY [%ld] FILE [%ls]\n\nABORTING",
                   (long)k, name);
      return FALSE;
    }
  }
  return TRUE;
}

// Reads the accepted data lines into the frequency and intensity arrays.
// FALSE when the user aborts at a question.
BOOL A2BImport::ReadData() {
  short xc = Cnv.A2B_Cnv_Chn[0];
  full_ = FullFormat();
  BOOL trace = NumTraceOn(110);
  if (trace) NumTrace(L"REAL CNV - CNV STR CSTR=[%ls]    IN_ARY_SZ=[%ld]\n", full_.text.c_str(), (long)in_sz_);
  table_.SeekLine(Cnv.A2B_Header_Lns);
  LONG i = 0, read = 0;
  BOOL quiet = FALSE;
  x_prev_ = 0.0;
  TCHAR text[1600];
  LONG since = 0;
  while (i < in_sz_) {
    if (++since == kProgressLines) {
      since = 0;
      if (!Step(kProgressLines)) return FALSE;
    }
    if (!table_.Next()) {
      LineText(text, 1500, read > 0 ? table_.Line() : "");
      TCHAR q[2200];
      TStrPrintf(q, 2200,
                 L"PREMATURE EOF ON LINE [%ld]\n\nLINES READ=[%ld] & TARGET LINES=[%ld] ARE DIFFERENT\n\n%ls\n\nABORT "
                 L"CONVERSION [YES] | CONTINUE [NO] ?",
                 (long)(read + Cnv.A2B_Header_Lns), (long)i, (long)in_sz_, text);
      BOOL abort = ShellMessage(L"Question", L"%ls", q) == IDYES;
      if (trace && abort)
        NumTrace(L"HEADER LINES=[%ld] IN_ARY_SZ=[%ld] FL_CNT=[%ld] TSTR=[%ls]\n", (long)Cnv.A2B_Header_Lns,
                 (long)in_sz_, (long)read, text);
      in_sz_ = i;
      if (abort) return FALSE;
      break;
    }
    read++;
    const char *s = AfterSkip(table_.Line());
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    int got = ScanLine(s, full_, v);
    // A value that is no finite number would spread through the whole
    // spline of its column: the conversion stops, naming the line.
    for (int k = 0; got == full_.reads && k <= 3; k++) {
      if (std::isfinite(v[k])) continue;
      ShellMessage(L"Warning", L"ASCII FILE [%ls]\n\nLINE [%ld]: VALUE [%le] IS NOT A FINITE NUMBER\n\nABORTING",
                   FilePart(Cnv.A2B_Ascii_Path), (long)(read + Cnv.A2B_Header_Lns - 1), v[k]);
      return FALSE;
    }
    // A line the line check passed over (no X, or a step outside the
    // limits) is passed over here too and does not count.
    double x = 0.0;
    BOOL counted = TRUE;
    if (xc != 0) {
      BOOL has_x = got == full_.reads ? (x = v[0], TRUE) : XOf(table_.Line(), xf_, &x);
      if (!has_x) continue;
      x = std::fabs(x * Cnv.A2B_Frq_Scalar - Cnv.A2B_InFrq_L);
      counted = StepAccepted(x, i);
      if (!counted) {
        if (trace)
          NumTrace(L" REJ CT=[%ld] DIFF=[%lf] <FRQ MIN=[%lf] | >MAX STP=[%lf]\n", (long)read, x,
                   Cnv.A2B_Min_FrqSp, Cnv.A2B_Max_FrqSp);
        continue;
      }
    } else {
      x = std::fabs(i * Cnv.A2B_InDig_Res);
    }
    if (got == full_.reads) {
      if (trace) NumTrace(L"[%ld]X:Y=[%lf] [%lf]", (long)i, x, v[1]);
      frq_[i] = x;
      for (int k = 1; k <= 3; k++)
        if (itn_[k]) itn_[k][i] = v[k];
      i++;
      continue;
    }
    // A counted line that does not scan in full is dropped; unless it
    // converted nothing at all, the user is asked first.
    if (got != 0 && !quiet) {
      LineText(text, 1500, table_.Line());
      if (trace)
        NumTrace(L"SCAN FIELD ERROR ON LINE=[%ld]\n\n%ls\nSCAN CNT=[%ld] != [%ld] CNV STR=[%ls]",
                 (long)(i + Cnv.A2B_Header_Lns), text, (long)got, (long)full_.reads, full_.text.c_str());
      TCHAR q[2400];
      TStrPrintf(q, 2400,
                 L"SCAN FIELD ERROR ON LINE [%ld]\nSTRING=\n%ls\n\nABORT CONVERSION [YES] | CONTINUE TO NEXT [NO] | "
                 L"CONTINUE WITH NO PROMPT [CANCEL]?\n\nSCAN CNT [%ld] & REQUIRED FIELDS [%ld] ARE "
                 L"DIFFERENT\nCONVERSION STRING=[%ls]",
                 (long)(i + Cnv.A2B_Header_Lns), text, (long)got, (long)full_.reads, full_.text.c_str());
      int a = AskYesNoCancel(q);
      if (a == IDYES) return FALSE;
      if (a == IDCANCEL) quiet = TRUE;
    }
    in_sz_--;
  }
  return TRUE;
}

// Grid index where the new data begin (insert_) and how many grid points
// they fill (adj_); a data substitution narrows both to the main plot's marks.
BOOL A2BImport::Place() {
  double res = Cnv.A2B_OutDig_Res;
  double start = dir_ * (Cnv.A2B_InFrq_L + Cnv.A2B_Frq_Ofs);
  double rel = (start - dir_ * Cnv.A2B_OutFrq_L) / res;
  insert_ = 0;
  if (rel >= 0.0) {
    long long i = (long long)rel;
    if (i > out_sz_ - 1) i = out_sz_ - 1;
    while (i + 1 < out_sz_ && dir_ * (Cnv.A2B_OutFrq_L + (i + 1) * res * dir_) <= start) i++;
    while (i > 0 && dir_ * (Cnv.A2B_OutFrq_L + i * res * dir_) > start) i--;
    insert_ = (LONG)i;
  }
  double fill = std::fabs(Cnv.A2B_InFrq_H - Cnv.A2B_InFrq_L) / res + 1.5;
  adj_ = fill < (double)out_sz_ ? (LONG)fill : out_sz_;
  f0_ = 0.0;
  if (Cnv.A2B_LimitSet_Stat) {
    LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
    if (m1 <= m0) {
      ShellMessage(L"Warning", L"MARK VALID REGION TO MAKE SUBSTITUTION\n\nABORTING");
      return FALSE;
    }
    BOOL m0_in = insert_ <= m0 && m0 < insert_ + adj_;
    if (m0_in && insert_ < m1 && m1 <= insert_ + adj_) {
      f0_ = (m0 - insert_) * res;
      adj_ = m1 - m0;
      insert_ = m0;
    } else if (m0_in) {
      f0_ = (m0 - insert_) * res;
      adj_ -= m0 - insert_;
      insert_ = m0;
    } else if (insert_ < m1 && m1 < insert_ + adj_) {
      adj_ = m1 - insert_;
    }
  }
  // The new data never reach beyond the grid.
  if (adj_ > out_sz_ - insert_) adj_ = out_sz_ - insert_;
  if (NumTraceOn(110)) {
    NumTrace(L"OUT_ARY_SZ_ADJ=[%ld] IN_FRQSTP=[%.10lf] OUT_FRQSTP=[%.10lf]\n", (long)adj_, Cnv.A2B_InDig_Res, res);
    NumTrace(L"IN_ARY_SZ=[%ld] OUT_ARY_SZ=[%ld]\n", (long)in_sz_, (long)out_sz_);
    NumTrace(L"SCAN DIR=[%lf] INIT FRQ=[%lf] SHOULD BE >= 0\n", dir_,
             dir_ * (Cnv.A2B_InFrq_L + Cnv.A2B_Frq_Ofs - Dsp.Init_FrqAbs));
    NumTrace(L"INIT_ABS=[%lf] INFRQ_L=[%lf]\n", Dsp.Init_FrqAbs, Cnv.A2B_InFrq_L);
  }
  return TRUE;
}

// Output k: existing data (appending), the new data resampled onto their
// stretch of the grid, the whole grid written to the temporary file.
BOOL A2BImport::Output(int k) {
  const TCHAR *name = Cnv.A2B_Bin_TFlnm[k];
  std::fill(out_, out_ + out_sz_, 0.0f);
  LONG old_insert = 0;
  if (appended_[k]) {
    double ahead = dir_ * (Dsp.Init_FrqAbs - Cnv.A2B_OutFrq_L);
    if (ahead > 0.0) old_insert = (LONG)std::min(ahead / Cnv.A2B_OutDig_Res + 0.5, (double)out_sz_);
    LONG m = (LONG)old_[k].size();
    if ((long long)old_insert + m > out_sz_) {
      ShellStatus(0, L"[%ld] FILE SZ=[%ld] INSERT PT=[%ld]", (long)k, (long)Cnv.A2B_Fl_Sz[k], (long)old_insert);
      m = out_sz_ - old_insert;
      if (ShellMessage(L"Question",
                       L"EXISTING DATA IN [%ld] FILE [%ls] TRUNCATED BY [%ld] POINTS\n\nCONTINUE [YES] | ABORT "
                       L"CONVERSION [NO]?",
                       (long)k, name, (long)(old_[k].size() - m)) != IDYES)
        return FALSE;
    }
    std::copy(old_[k].begin(), old_[k].begin() + m, out_ + old_insert);
  } else {
    Cnv.A2B_MaxValue[k] = -1e20f;
    Cnv.A2B_MinValue[k] = 1e20f;
  }
  if (NumTraceOn(110)) NumTrace(L"INSERT_CT=[%ld] OLD_INSERT_CT=[%ld]\n", (long)insert_, (long)old_insert);
  double *y = itn_[k];
  if (Cnv.A2B_Itn_Scl != 0.0 || Cnv.A2B_Itn_Ofs != 0.0 || Cnv.A2B_ItnInv_Stat) {
    for (LONG i = 0; i < in_sz_; i++) {
      double v = y[i];
      if (Cnv.A2B_ItnInv_Stat) v = v == 0.0 ? 0.0 : 1.0 / v;
      y[i] = v * Cnv.A2B_Itn_Scl - Cnv.A2B_Itn_Ofs;
    }
  }
  const BOOL made = in_sz_ >= 2 && (adj_ <= 0 || LinItnWith((short)k, y, frq_, in_sz_, out_ + insert_, adj_,
                                                            Cnv.A2B_OutDig_Res, f0_, &work_.spline, GridStep, this));
  if (stopped_) return FALSE;
  if (!made) {
    ShellMessage(L"Warning", L"CUBIC SPLINE ERROR ON CHN=[%ld]\n\nABORTING", (long)k);
    return FALSE;
  }
  if (!Step((double)(out_sz_ - adj_))) return FALSE;
  for (LONG at = 0; at < out_sz_; at += kProgressPoints) {
    const size_t m = (size_t)std::min<LONG>(kProgressPoints, out_sz_ - at);
    if (fwrite(out_ + at, sizeof(float), m, dest_[k].fp) != m) {
      ShellMessage(L"Warning", L"FAILED TO CREATE BINARY [%ld] FILE [%ls] FOR WRITING\n\nABORTING", (long)k, name);
      return FALSE;
    }
    if (!Step((double)m)) return FALSE;
  }
  old_[k] = std::vector<float>();
  return TRUE;
}

// Every output replaces its file at once, now that all were produced and the
// table and the existing data added to are as they were at their open.
BOOL A2BImport::CommitOutputs() {
  int first = 1;
  while (first < 3 && !dest_[first].fp) first++;
  if (!CheckedInputsStand(L"ASCII2BIN", {&table_.Input(), &existing_[1], &existing_[2], &existing_[3]},
                          Cnv.A2B_Bin_TFlnm[first]))
    return FALSE;
  for (int k = 1; k <= 3; k++) {
    if (!dest_[k].fp) continue;
    if (!PlatformReplaceCommit(&dest_[k], PLATFORM_NEW_FILE_BITS)) {
      ShellMessage(L"Warning", L"FAILED TO CREATE BINARY [%ld] FILE [%ls] FOR WRITING\n\nABORTING", (long)k,
                   Cnv.A2B_Bin_TFlnm[k]);
      return FALSE;
    }
  }
  return TRUE;
}

// The outputs become channels 1-3 of the display, on the new axis.
void A2BImport::ShowInDisplay() {
  for (int k = 1; k <= 3; k++) {
    if (!HasY(k)) continue;
    TStrSet(Dsp.TFlnm[k], Cnv.A2B_Bin_TFlnm[k]);
    Dsp.Dsp_Stat[k] = 1;
    float mx = Cnv.A2B_MaxValue[k], mn = Cnv.A2B_MinValue[k];
    if (mx != mn && !appended_[k] && ShellMessage(L"Question", L"AUTO SCALE & OFFSET?") == IDYES) {
      double range = (double)mx - (double)mn;
      Dsp.Mult[k] = (Dsp.Dig_Stat[k] ? 0.98 : 9.8) / range;
      Dsp.OffSet[k] = -(double)mn + 0.01 * range;
    }
    WinActiveChannelMake((short)k);
  }
  Dsp.Init_FrqAbs = Cnv.A2B_OutFrq_L;
  Dsp.Fsr = Cnv.A2B_OutDig_Res * Dsp.Pts_FSR * dir_;
}

// A grid above DATA_ASK_POINTS points asks first when the conversion was
// started from the dialog; TRUE to go on.
BOOL A2BImport::GridAsked() {
  if (!dialog_ || out_sz_ <= DATA_ASK_POINTS) return TRUE;
  int outputs = 0;
  for (int k = 1; k <= 3; k++) outputs += HasY(k) ? 1 : 0;
  return ShellMessage(L"Question",
                      L"OUTPUT GRID OF [%ld] POINTS PER CHANNEL\n\n[%d] OUTPUT FILE(S) OF [%.0lf] MB EACH\n\nCONVERT "
                      L"[YES] | ABORT [NO]?",
                      (long)out_sz_, outputs, (double)out_sz_ * sizeof(float) / 1048576.0) == IDYES;
}

BOOL A2BImport::Step(double steps) {
  done_ += steps;
  if (!stopped_ && progress_.proc != nullptr && !progress_.proc(progress_.ctx, done_, total_)) stopped_ = TRUE;
  return !stopped_;
}

BOOL A2BImport::Convert(LONG n) {
  in_sz_ = n;
  if (!CheckColumns() || !GridAsked() || !LoadExisting()) return FALSE;
  frq_ = work_.frq.Size(in_sz_);
  if (!frq_) {
    ShellMessage(L"Error", L"CnvA2BFile()/i_frq_dpt - CORE ALLOCATION ERROR\n\n[%ld] DOUBLES", (long)in_sz_);
    return FALSE;
  }
  out_ = work_.out.Size(out_sz_);
  if (!out_) {
    ShellMessage(L"Error", L"CnvA2BFile()/o_itn_fpt - CORE ALLOCATION ERROR\n\n[%ld] FLOATS", (long)out_sz_);
    return FALSE;
  }
  if (!OpenOutputs() || !ReadData() || !Place()) return FALSE;
  for (int k = 1; k <= 3; k++)
    if (HasY(k) && !Output(k)) return FALSE;
  if (!CommitOutputs()) return FALSE;
  table_.Close();
  // The whole work done (the steps above count most of it, not all).
  if (progress_.proc != nullptr) progress_.proc(progress_.ctx, total_, total_);
  if (dialog_) ShowInDisplay();
  return TRUE;
}

BOOL A2BRun(short pre_stat, BOOL open_stat, BOOL dialog_stat, BOOL retried, const A2BPROGRESS &progress) {
  if (Cnv.A2B_Header_Lns < 1) Cnv.A2B_Header_Lns = 1;
  if (Cnv.A2B_Tailer_Lns < 1) Cnv.A2B_Tailer_Lns = 0;
  A2BImport run(pre_stat, open_stat, dialog_stat, retried, progress);
  return run.Run();
}

}  // namespace

BOOL CnvA2BFile(short pre_stat, BOOL open_stat, BOOL dialog_stat) {
  return CnvA2BFileProgress(pre_stat, open_stat, dialog_stat, nullptr, nullptr);
}

BOOL CnvA2BFileProgress(short pre_stat, BOOL open_stat, BOOL dialog_stat, A2BPROGRESSPROC progress, void *ctx) {
  NumFuncTrace trace(1, L"CnvA2BFile()");
  A2BPROGRESS p;
  p.proc = progress;
  p.ctx = ctx;
  return A2BRun(pre_stat, open_stat, dialog_stat, FALSE, p);
}
