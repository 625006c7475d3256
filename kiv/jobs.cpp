// kiv's job files: the user's Z-matrix turned into the outside program's job
// form ("wq.job"), the trial job "t1.job" written from it with the current
// parameter values, the final quantum-chemistry job "Opt.gjf", and the line
// search that the readers of the outside program's files use.
#include "kiv/kiv.h"
#include "kiv/text.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/core/line_print.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A Z-matrix line split into words and made ready for the job: the label
// numbered when it carries no digit, reference atoms without their leading
// letter. Returns the index of the first word longer than a Z-matrix word
// may be, or -1.
int PrepareZLine(std::vector<std::string> &w, long line_no)
{
  if (w.size() > 7) w.resize(7);
  if (w[0].size() < 2 || !isdigit((unsigned char)w[0][1])) w[0] = w[0].substr(0, 1) + std::to_string(line_no);
  for (size_t i = 1; i < w.size(); i += 2)
    if (isalpha((unsigned char)w[i][0]) && w[i].size() > 1) w[i].erase(0, 1);
  for (size_t i = 0; i < w.size(); ++i)
    if ((int)w[i].size() > KIV_ZWORD_MAX) return (int)i;
  return -1;
}

// Opens the job `from` for reading and creates `to`; KIV_EXIT_OK, or after
// the message naming the file that failed KIV_EXIT_INPUT (the job to read)
// or KIV_EXIT_OUTPUT (the file to write).
int OpenJobPair(const char *from, const char *to, FILE **in, FILE **out)
{
  *in = fopen(from, "r");
  *out = *in ? fopen(to, "w") : nullptr;
  if (*out) return KIV_EXIT_OK;
  const char *failed = *in ? to : from;
  int code = *in ? KIV_EXIT_OUTPUT : KIV_EXIT_INPUT;
  if (*in) fclose(*in);
  KivError("FAILED TO OPEN FILE %s\n", failed);
  return code;
}

// Closes a written file; FALSE after a message when any write failed.
bool CloseWritten(FILE *f, const char *name)
{
  // The error of a write that failed before, when nothing has overwritten it.
  const int earlier = errno;
  int err = fflush(f) != 0 ? errno : 0;
  bool ok = !ferror(f) && err == 0;
  if (fclose(f) != 0 && ok) ok = false, err = errno;
  if (!ok) KivError("FAILED TO WRITE FILE %s: %s\n", name, strerror(err ? err : earlier ? earlier : EIO));
  return ok;
}

} // namespace

int ZMatrixToJob(const char *zmat, const char *shown)
{
  if (!shown) shown = zmat;
  // Never a FIFO or a device: they would block the read or never end. Read
  // whole and checked, and checked again before the results are put in
  // place (RunInputsFault).
  std::string why;
  WholeInput whole;
  FILE *in = whole.OpenConsole(zmat, &why) ? whole.Stream() : nullptr;
  RunInputGuard keep(whole);
  if (!in) {
    if (errno == ENOENT) KivError("FAILED TO OPEN JOB FILE [%s]\n", shown);
    else KivError("JOB FILE [%s]%s\n", shown, why.substr(why.find(']') + 1).c_str());
    return 0;
  }
  // the Z-matrix as its editor saved it, a byte-order mark included
  QorRewind(in);
  FILE *out = fopen("wq.job", "w");
  if (!out) {
    fclose(in);
    KivError("FAILED TO CREATE TEMPORARY JOB FILE [%s]: %s\n", "wq.job", strerror(errno));
    return -1;
  }
  std::string line;
  long line_no = 0;
  bool zpart = true, ok = true;
  while (ok && QorReadLine(in, line, KIV_LINE_MAX)) {
    line_no++;
    std::vector<std::string> w = RotorTokens(line);
    if (zpart) {
      // The Z-matrix part ends at an empty line, but only after its fifth line.
      if (w.empty()) {
        KivPrintBoth(out, "\n");
        zpart = line_no <= 5;
        continue;
      }
      int bad = PrepareZLine(w, line_no);
      if (bad >= 0) {
        KivError("Z-MATRIX WORD [%s] ON LINE %ld OF [%s] LONGER THAN %d CHARACTERS\n", w[bad].c_str(), line_no,
                 shown, KIV_ZWORD_MAX);
        ok = false;
        break;
      }
      for (const std::string &s : w) KivPrintBoth(out, "%-6s", s.c_str());
      KivPrintBoth(out, "\n");
      continue;
    }
    if (w.size() == 2 || w.size() == 3) {
      // "name value" or "name = value".
      const std::string &name = w[0], &value = w.back();
      if ((int)name.size() > KIV_ZWORD_MAX || (int)value.size() > KIV_VALUE_MAX) {
        KivError("VARIABLE [%s] ON LINE %ld OF [%s]: NAME LONGER THAN %d OR VALUE LONGER THAN %d CHARACTERS\n",
                 name.c_str(), line_no, shown, KIV_ZWORD_MAX, KIV_VALUE_MAX);
        ok = false;
        break;
      }
      KivPrintBoth(out, "%-6s %15s\n", name.c_str(), value.c_str());
    } else {
      KivPrintBoth(out, "%s\n", line.c_str());
    }
  }
  bool read = !ferror(in);
  fclose(in);
  if (!read) {
    KivError("FAILED TO READ JOB FILE [%s]\n", shown);
    ok = false;
  }
  // A job file that could not be written (a full work folder) is no fault of the input.
  if (!CloseWritten(out, "wq.job")) return -1;
  return ok ? 1 : 0;
}

int WriteTrialJob(long nprm, const char (*names)[KIV_NAME_MAX + 1], const double *values, long k, double trial,
                  double *held, bool *found)
{
  *held = 0.0;
  if (found) *found = false;
  FILE *in, *out;
  int opened = OpenJobPair("wq.job", "t1.job", &in, &out);
  if (opened != KIV_EXIT_OK) return opened;
  std::string line;
  // The Z-matrix part, up to and including the first empty line.
  while (QorReadLine(in, line, KIV_LINE_MAX)) {
    FilePrintf(out, "%s\n", line.c_str());
    if (RotorTokens(line).empty()) break;
  }
  int code = KIV_EXIT_OK;
  while (QorReadLine(in, line, KIV_LINE_MAX)) {
    std::vector<std::string> w = RotorTokens(line);
    if (!w.empty() && w[0] == "stop") break;
    long j = 0;
    while (!w.empty() && j < nprm && w[0] != names[j]) j++;
    if (w.empty() || j == nprm) {
      FilePrintf(out, "%s\n", line.c_str());
      continue;
    }
    if (j == k) {
      double v;
      if (w.size() < 2 || !KivNumber(w[1], &v)) {
        KivError("SCAN ERROR!\n%s\n", line.c_str());
        code = KIV_EXIT_INPUT;
        break;
      }
      *held = v;
      if (found) *found = true;
    }
    FilePrintf(out, "%s %17.10lf\n", w[0].c_str(), j == k ? trial : values[j]);
  }
  fclose(in);
  if (!CloseWritten(out, "t1.job") && code == KIV_EXIT_OK) code = KIV_EXIT_OUTPUT;
  return code;
}

int WriteOptJob()
{
  FILE *in, *out;
  int opened = OpenJobPair("t1.job", "Opt.gjf", &in, &out);
  if (opened != KIV_EXIT_OK) return opened;
  fputs("# Temp\n\nCOMMENT\n\n0 1\n", out);
  std::string line;
  while (QorReadLine(in, line, KIV_LINE_MAX)) FilePrintf(out, "%s\n", line.c_str());
  fclose(in);
  return CloseWritten(out, "Opt.gjf") ? KIV_EXIT_OK : KIV_EXIT_OUTPUT;
}

bool FindKeyLine(int mode, long *line_no, FILE *fp, const char *key, long skip, std::string &buf)
{
  if (mode == 0) {
    rewind(fp);
    *line_no = 0;
  }
  if (key && *key) {
    while (QorReadLine(fp, buf, KIV_LINE_MAX)) {
      (*line_no)++;
      std::vector<std::string> w = RotorTokens(buf);
      if (!w.empty() && w[0] == key) return true;
    }
    return false;
  }
  for (long i = 0; i < skip; i++) {
    if (!QorReadLine(fp, buf, KIV_LINE_MAX)) return false;
    (*line_no)++;
  }
  return true;
}
