// kiv's console texts and whole-word numbers.
#include "kiv/text.h"

#include <climits>
#include <cstdarg>

#include "vexa/rotor/rotor_text.h"
#include "vexa/core/line_print.h"

// Console messages and number checks for kiv. KivError flushes standard output before writing to
// standard error, so that earlier console text comes out first; the number checks narrow the rotor
// reader's long long results to long.
void KivError(const char *fmt, ...)
{
  fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fflush(stderr);
}

void KivPrintBoth(FILE *fp, const char *fmt, ...)
{
  va_list ap, ap2;
  va_start(ap, fmt);
  // Each print consumes its va_list, so the second print needs its own copy, taken before the
  // first.
  va_copy(ap2, ap);
  VFilePrintf(fp, fmt, ap);
  vfprintf(stdout, fmt, ap2);
  va_end(ap2);
  va_end(ap);
}

bool KivNumber(const std::string &word, double *v)
{
  return RotorParseDouble(word, v) == TRUE;
}

bool KivNumber(const std::string &word, long *v)
{
  long long l;
  if (!RotorParseLong(word, &l) || l < LONG_MIN || l > LONG_MAX) return false;
  *v = (long)l;
  return true;
}

const char *KivNumberWhy(const std::string &word, bool whole)
{
  long long l;
  double d;
  RotorNumberFault f = whole ? RotorNumberWhole(word, &l) : RotorNumberReal(word, &d);
  // A whole number the reader accepts but that lies outside long is reported as too large, just as
  // KivNumber refuses it.
  if (f == ROTOR_NUMBER_OK && whole && (l < LONG_MIN || l > LONG_MAX)) f = ROTOR_NUMBER_TOO_LARGE;
  switch (f) {
    case ROTOR_NUMBER_OK: return nullptr;
    case ROTOR_NUMBER_TOO_LARGE:
    case ROTOR_NUMBER_TOO_SMALL: return RotorNumberFaultText(f);
    default: return whole ? "IS NOT A WHOLE NUMBER" : "IS NOT A FINITE NUMBER";
  }
}
