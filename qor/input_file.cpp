// The rotor input file in qor: console instantiation of the shared reader and
// writer templates of the rotor programs, and the message that names the
// line and the value of a refused input file.
#include "qor/input_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "qor/qor_io.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_file_impl.h"

static const QorFileMode kConsoleMode = {true};
// qor's input file, refused by its size before it is read.
static BOOL OpenConsoleInput(WholeInput &in, const TCHAR *name, std::string *why) {
  return in.OpenConsole(PlatformNativePath(name), why);
}

namespace {

// The line (from 1) of value `index` of the row that begins at file
// position `pos`, and the caption of the comment line above the row.
void LocateValue(const std::string &flnm, long pos, int index, long *line_no, std::string *caption)
{
  *line_no = 0;
  caption->clear();
  // The file read again for the message alone, as a checked input.
  WholeInput in;
  std::string why;
  FILE *fp = in.OpenConsole(flnm, &why) ? in.Stream() : nullptr;
  if (!fp) return;
  long line = 1, at = 0;
  std::string text;
  // A comment line ending: kept as the caption while the row has not begun.
  auto end_line = [&](bool row_begun) {
    size_t b = text.find_first_not_of(" \t\r");
    if (!row_begun && b != std::string::npos && text[b] == '#') *caption = text.substr(b);
    text.clear();
    line++;
  };
  int c;
  // Lines before the row: count them and keep the last comment line.
  while (at < pos && (c = fgetc(fp)) != EOF) {
    at++;
    if (c == '\n') end_line(false);
    else text.push_back((char)c);
  }
  // The row's values, comments skipped, up to the one asked for.
  int seen = -1;
  bool in_token = false;
  while ((c = fgetc(fp)) != EOF) {
    if (c == '\n') {
      end_line(seen >= 0);
      in_token = false;
      continue;
    }
    text.push_back((char)c);
    if (isspace(c)) {
      in_token = false;
      continue;
    }
    if (in_token) continue;
    in_token = true;
    if (c == '#') {
      while ((c = fgetc(fp)) != EOF && c != '\n') text.push_back((char)c);
      end_line(seen >= 0);
      in_token = false;
      continue;
    }
    *line_no = line;
    if (++seen >= index) break;
  }
  fclose(fp);
  // "# GROUND STATE A, B AND C ROTATIONAL CONSTANTS:" -> the words alone.
  size_t b = caption->find_first_not_of("# \t");
  *caption = b == std::string::npos ? std::string() : caption->substr(b);
  while (!caption->empty() && (caption->back() == ':' || isspace((unsigned char)caption->back()))) caption->pop_back();
}

} // namespace

BOOL QorCheckInputFile(const char *flnm)
{
  std::string why;
  FILE *fp = ConsoleOpenInput(flnm, "rb", &why);
  if (!fp) {
    if (errno == ENOENT) return TRUE;
    QorConsole("QOR INPUT FILE %s\n", why.c_str());
    return FALSE;
  }
  fclose(fp);
  return TRUE;
}

BOOL QorReadRunInput(void)
{
  QorFileHooks<QORDEF> hooks = {nullptr, nullptr, nullptr, OpenConsoleInput};
  std::string major;
  QorReadError where;
  if (QorReadInputPrmT(&Qor, kConsoleMode, hooks, &major, &where)) return TRUE;
  if (where.row_pos >= 0 && where.bad_index >= 0) {
    std::string flnm = QorNarrow(Qor.Input_TFlnm), caption;
    long line = 0;
    LocateValue(flnm, where.row_pos, where.bad_index, &line, &caption);
    std::string what = where.bad_token.empty() ? std::string("IS MISSING")
                       : !where.why.empty()    ? "[" + where.bad_token + "] REFUSED: " + where.why
                       : where.number_fault    ? "[" + where.bad_token + "] " + where.number_fault
                                               : "[" + where.bad_token + "] IS NOT A NUMBER OF ITS TYPE";
    if (line > 0)
      QorConsole("QOR INPUT FILE [%s] LINE %ld, VALUE %d OF [%s]: %s\n", flnm.c_str(), line, where.bad_index + 1,
                 caption.c_str(), what.c_str());
    else
      QorConsole("QOR INPUT FILE [%s] ENDS BEFORE VALUE %d OF [%s]\n", flnm.c_str(), where.bad_index + 1,
                 caption.c_str());
  }
  return FALSE;
}

std::string QorNextInputText(void)
{
  return QorInputText(&Qor, Qor.RC_Prm, nullptr, QorNarrow(Qor.Base_TFlnm), true);
}

BOOL QorWriteNextInput(const std::string &path)
{
  QorTrace("QorWriteInputPrm", TRUE);
  std::string text = QorNextInputText();
  ConsoleOutputs outs;
  FILE *fp = outs.Open(path, "w");
  if (!fp || std::fwrite(text.data(), 1, text.size(), fp) != text.size() || !outs.Commit()) {
    QorConsole("FAILED TO CREATE ASCII INPUT FILE [%s] FOR WRITING!\n", path.c_str());
    return FALSE;
  }
  QorTrace("QorWriteInputPrm", FALSE);
  return TRUE;
}
