// Message boxes through an installable handler. The default handler is the
// console form of a box: console programs use it, and so does the GUI when no
// display is present (nobody would see the box).
#include "platform/msgbox.h"

#include "platform/file.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::atomic<MessageBoxHandler> g_handler{ConsoleMessageBox};
std::mutex g_console_mutex; // boxes of several threads do not mix their lines

struct Choice {
  int id;
  const char *word;   // what the user types (its first letter is enough)
  const char *label;  // the button as the prompt shows it
};

// The buttons of a box in their order.
int Choices(UINT type, Choice out[3]) {
  static const Choice ok{IDOK, "ok", "[O]K"}, cancel{IDCANCEL, "cancel", "[C]ancel"}, yes{IDYES, "yes", "[Y]es"},
      no{IDNO, "no", "[N]o"};
  switch (type & MB_BUTTONMASK) {
  case MB_OKCANCEL: out[0] = ok, out[1] = cancel; return 2;
  case MB_YESNO: out[0] = yes, out[1] = no; return 2;
  case MB_YESNOCANCEL: out[0] = yes, out[1] = no, out[2] = cancel; return 3;
  default: out[0] = ok; return 1;
  }
}

const char *AnswerName(int id) {
  switch (id) {
  case IDYES: return "YES";
  case IDNO: return "NO";
  case IDCANCEL: return "CANCEL";
  default: return "OK";
  }
}

// The box as lines: "caption: first line", the further lines indented; the
// blank lines that separate the parts of a box's text are left out.
void WriteBox(FILE *out, const TCHAR *text, const TCHAR *caption) {
  std::string t = PlatformToUtf8(text ? text : L""), c = PlatformToUtf8(caption ? caption : L"");
  std::string block = c + ":";
  bool first = true;
  size_t at = 0;
  while (at <= t.size()) {
    size_t end = t.find('\n', at);
    if (end == std::string::npos) end = t.size();
    std::string line = t.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() || (first && end == t.size())) {
      block += first ? " " : "\n  ";
      block += line;
      first = false;
    }
    at = end + 1;
  }
  block += "\n";
  fputs(block.c_str(), out);
  fflush(out);
}

// Reads one answer; 0 at the end of the input.
int ReadAnswer(FILE *in, FILE *out, const Choice *choices, int n, int fallback) {
  for (;;) {
    std::string prompt = "  ";
    for (int i = 0; i < n; i++) prompt += std::string(i ? " / " : "") + choices[i].label;
    prompt += std::string(" (Enter: ") + AnswerName(fallback) + ")? ";
    fputs(prompt.c_str(), out);
    fflush(out);
    char line[256];
    if (fgets(line, sizeof line, in) == nullptr) return 0;
    std::string word;
    for (char *p = line; *p; p++)
      if (!isspace((unsigned char)*p)) word += (char)tolower((unsigned char)*p);
    if (word.empty()) return fallback;
    for (int i = 0; i < n; i++)
      if (strncmp(choices[i].word, word.c_str(), word.size()) == 0) return choices[i].id;
  }
}

} // namespace

int MessageBoxDefaultAnswer(UINT type) {
  switch (type & MB_BUTTONMASK) {
  case MB_YESNO: return IDNO;
  case MB_YESNOCANCEL:
  case MB_OKCANCEL: return IDCANCEL;
  default: return IDOK;
  }
}

int ConsoleMessageBoxOn(FILE *answer_from, FILE *out, const TCHAR *text, const TCHAR *caption, UINT type) {
  std::lock_guard<std::mutex> lock(g_console_mutex);
  WriteBox(out, text, caption);
  Choice choices[3];
  int n = Choices(type, choices);
  int fallback = MessageBoxDefaultAnswer(type);
  if (n == 1) return fallback; // an OK box needs no answer
  if (answer_from != nullptr) {
    int answer = ReadAnswer(answer_from, out, choices, n, fallback);
    if (answer != 0) return answer;
    fputs("\n", out);
  }
  fprintf(out, "  no one can answer: the default answer [%s] is taken\n", AnswerName(fallback));
  fflush(out);
  return fallback;
}

int ConsoleMessageBox(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
  BOOL someone = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  return ConsoleMessageBoxOn(someone ? stdin : nullptr, stderr, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return g_handler.exchange(handler ? handler : ConsoleMessageBox);
}

int MessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  return g_handler.load()(owner, text, caption, type);
}

UINT MessageBoxTypeForCaption(const TCHAR *caption) {
  const std::wstring c = caption ? caption : L"";
  if (c == L"Warning" || c == L"Corrupted Line") return MB_OK | MB_ICONWARNING;
  if (c == L"Error") return MB_OK | MB_ICONERROR;
  if (c == L"Question") return MB_YESNO | MB_ICONQUESTION;
  return MB_OK | MB_ICONINFORMATION;
}
