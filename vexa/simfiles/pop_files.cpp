// Population, line-database and UV-calibration lookups. The files are small
// text files read with the stream's own buffer, so that the database search
// can leave the caller's stream where it stopped.
#include "vexa/simfiles/pop_files.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "vexa/core/report.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_text.h"
#include "vexa/simfiles/sim_text.h"

namespace {

// Line buffers of the database and calibration files, and of population files.
const int kDbLine = 255, kPopLine = 199;

// The line numbers DataBaseInfo found last, per database (0: not counted).
LONG g_db_last[2] = {0, 0};

// Reads one line (LF or CRLF) of at most size - 2 characters into buf,
// without its line end; FALSE at the end of the file. A longer line is
// passed over whole and comes back empty, so that no part of it passes for a
// line of its own (its words match nothing).
bool ReadLine(FILE *fp, char *buf, int size, std::string_view *line) {
  int c = std::getc(fp);
  if (c == EOF) return false;
  size_t n = 0;
  bool too_long = false;
  for (; c != EOF && c != '\n'; c = std::getc(fp)) {
    if (n < (size_t)size - 1)
      buf[n++] = (char)c;
    else
      too_long = true;
  }
  if (n > 0 && buf[n - 1] == '\r') n--;
  *line = too_long || n > (size_t)size - 2 ? std::string_view() : std::string_view(buf, n);
  return true;
}

// Word `k` (1-based) of a line; empty when the line has fewer.
std::string_view Word(std::string_view line, int k) {
  std::string_view w;
  for (int i = 0; i < k; i++) w = SimNextWord(&line);
  return w;
}

// The leading number of a line; FALSE when its first word is not one.
bool LeadingNumber(std::string_view line, long long *v) { return SimParseLong(SimFirstWord(line), v); }

} // namespace

double GetPopFromFile(short sim_set, short set, short pos, short *var_ind, std::wstring *fault) {
  *var_ind = 1;
  if (pos < 1 || pos > 65) return -1.0;
  std::wstring name = std::wstring(L"..\\") + Sim.Dsp_TFlnm[sim_set];
  CheckedInput in;
  FILE *fp = in.Open(name.c_str()) ? in.Stream() : nullptr;
  if (!fp) {
    if (fault) *fault = L"[" + name + L"] " + (in.IsOpen() ? std::wstring(L"CANNOT BE READ") : in.OpenFault());
    return -3.0;
  }
  char buf[kPopLine];
  std::string_view line;
  double result = -2.0;
  int marks = 0, pops = 0;
  bool ok = true;
  while (ok && marks < set)
    if ((ok = ReadLine(fp, buf, kPopLine, &line)) && SimFirstWord(line) == "#") marks++;
  while (ok && pops < 5)
    if ((ok = ReadLine(fp, buf, kPopLine, &line)) && SimFirstWord(line) == "POP") pops++;
  if (ok) {
    double v = 0.0;
    result = SimParseReal(Word(line, pos + 1), &v) ? v : -1.0;
    if (ReadLine(fp, buf, kPopLine, &line)) {
      short ind = 1;
      if (SimParseShort(Word(line, pos + 1), &ind)) *var_ind = ind;
    } else {
      result = -2.0;
    }
  }
  // A file changed while it was read gives no population.
  const std::wstring cause = in.Fault();
  if (cause.empty()) return result;
  if (fault) *fault = L"[" + name + L"] " + cause;
  return -3.0;
}

short DataBaseInfo(FILE *fp, short set, short ln, TCHAR *lbl, float *frq, float *tp, float *gerg, float *gj) {
  if (set < 0 || set > 1 || !fp) return 0;
  char buf[kDbLine];
  std::string_view line;
  if (g_db_last[set] == 0) {
    LONG n = 0;
    while (ReadLine(fp, buf, kDbLine, &line)) n++;
    Sim.Pop_DB_Lines[set] = n;
    g_db_last[set] = n;
    if (n == 0) return 0;
  }
  const long long start = ftello(fp);
  bool wrapped = false;
  for (;;) {
    if (wrapped && ftello(fp) >= start) return 0;
    if (!ReadLine(fp, buf, kDbLine, &line)) {
      if (wrapped) return 0;
      std::clearerr(fp);
      std::fseek(fp, 0, SEEK_SET);
      wrapped = true;
      continue;
    }
    long long num;
    if (!LeadingNumber(line, &num)) continue;
    if (num == ln) {
      std::string_view rest = line;
      SimNextWord(&rest);
      SimUtf8ToWide(std::string(SimNextWord(&rest)).c_str(), lbl, POP_LBL_LEN);
      float *out[4] = {frq, tp, gerg, gj};
      for (float *o : out)
        if (!SimWordFloat(&rest, o)) *o = 0.0f;
      g_db_last[set] = ln;
      return ln;
    }
    if (num == g_db_last[set]) return 0;
  }
}

void DataBaseInfoForget(void) { g_db_last[0] = g_db_last[1] = 0; }

short UVCalInfo(const TCHAR *flnm, short ln, float *m1, float *m2, short *set, short *pos) {
  CheckedInput in;
  FILE *fp = in.Open(flnm) ? in.Stream() : nullptr;
  if (!fp) {
    ShellMessage(L"Error", L"CANNOT OPEN FILE [%ls]\n\nTHE FILE %ls", flnm,
                 in.IsOpen() ? L"CANNOT BE READ" : in.OpenFault().c_str());
    return -1;
  }
  char buf[kDbLine];
  std::string_view line;
  while (ReadLine(fp, buf, kDbLine, &line)) {
    long long num;
    if (!LeadingNumber(line, &num) || num != ln) continue;
    std::string_view rest = line;
    SimNextWord(&rest);
    SimNextWord(&rest);
    if (!SimWordFloat(&rest, m1)) *m1 = 0.0f;
    if (!SimWordFloat(&rest, m2)) *m2 = 0.0f;
    if (!SimWordShort(&rest, set)) *set = 0;
    if (!SimWordShort(&rest, pos)) *pos = 0;
    const std::wstring cause = in.Fault();
    if (!cause.empty()) {
      ShellMessage(L"Error", L"INPUT FILE [%ls] %ls", flnm, cause.c_str());
      return -1;
    }
    return ln;
  }
  *m1 = *m2 = 0.0f;
  return 0;
}
