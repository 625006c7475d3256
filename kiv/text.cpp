// kiv's console and text helpers.
#include "kiv/text.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <sstream>

void KivError(const char *fmt, ...)
{
  fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fflush(stderr);
}

std::string KivFormat(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0) vsnprintf(s.data(), (size_t)n + 1, fmt, ap2);
  va_end(ap2);
  return s;
}

bool KivReadLine(FILE *fp, std::string &line)
{
  line.clear();
  int c;
  bool any = false;
  while ((c = fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += (char)c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

std::vector<std::string> KivWords(const std::string &line)
{
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool KivParseDouble(const char *word, double *v)
{
  char *end = nullptr;
  errno = 0;
  double d = strtod(word, &end);
  if (end == word || *end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

bool KivParseLong(const char *word, long *v)
{
  char *end = nullptr;
  errno = 0;
  long l = strtol(word, &end, 10);
  if (end == word || *end != '\0' || errno == ERANGE) return false;
  *v = l;
  return true;
}
