// Reading the older kinds of working file: their text as white-space
// separated words, numbers and lines, as the formatted stream reads take
// them, and the steps every converter shares (the new name, the question
// before an existing working file is replaced).
#pragma once

#include <string>

#include "platform/types.h"

class OldWorkText {
 public:
  // Reads the whole file (UTF-8, bytes that are not taken as Latin-1); FALSE
  // when it is no regular file or cannot be read, with LoadFault() saying
  // why ("DOES NOT EXIST", "IS A DEVICE, NOT A REGULAR FILE", ...).
  BOOL Load(const TCHAR *name);
  const std::wstring &LoadFault() const { return load_fault_; }
  // Reads from the given text instead (one line of a file, read again).
  void Assign(const std::wstring &text) {
    text_ = text;
    pos_ = 0;
  }
  // The next word ("%s"); FALSE at the end of the text.
  BOOL Word(std::wstring *word);
  // The next word as a number ("%ld", "%lf": the number at its start). A word
  // that is not one is passed over and FALSE returned, the value unchanged.
  BOOL Long(long *value);
  BOOL Real(double *value);
  BOOL Real(float *value);
  // The next word into a text member of `size` characters; a word that does
  // not fit is refused with a Warning naming `what` (member unchanged).
  BOOL Text(TCHAR *member, size_t size, const TCHAR *what);
  template <size_t N>
  BOOL Text(TCHAR (&member)[N], const TCHAR *what) {
    return Text(member, N, what);
  }
  // Drops the rest of the current line, its end included.
  void DropLine();
  // The next line without its end, cut to `max` characters (the rest of it
  // dropped); FALSE at the end of the text.
  BOOL Line(std::wstring *line, size_t max);
  // Drops everything up to and including the next "="; FALSE when the text
  // ends without one.
  BOOL PastEquals();

 private:
  void SkipBlanks();
  std::wstring text_;
  std::wstring load_fault_;
  size_t pos_ = 0;
};

// The fields of an older working file read one after another. Every field
// must be there and scan in full: the first one that is missing, does not
// scan, lies outside its range or does not fit its member ends the reading,
// and Fault() names it ("CHANNEL 3 SCALAR [1.5x] IS NOT A NUMBER"); every
// later read then does nothing and gives FALSE.
class OldWorkFields {
 public:
  explicit OldWorkFields(OldWorkText &t) : t_(t) {}
  BOOL Ok() const { return fault_.empty(); }
  const std::wstring &Fault() const { return fault_; }
  // Records a fault of the caller's own (the first one stays).
  BOOL Fail(const std::wstring &text);
  // A word of at most size - 1 characters.
  BOOL Name(std::wstring *word, size_t size, const TCHAR *field);
  // A word that is a finite number as a whole ("1.5", "-2e3"; not "1.5x",
  // "nan" or "inf"); a float member also within the range of a float.
  BOOL Real(double *value, const TCHAR *field);
  BOOL Real(float *value, const TCHAR *field);
  // A word that is a whole number from lo to hi.
  BOOL Whole(long *value, long lo, long hi, const TCHAR *field);
  // The next line without its end, cut to `max` characters.
  BOOL Line(std::wstring *line, size_t max, const TCHAR *field);
  // Any word.
  BOOL Word(std::wstring *word, const TCHAR *field) { return Next(word, field); }
  // Past the next "=", which begins field n.
  BOOL Equals(int n);
  // Drops the rest of the current line.
  void DropLine() { t_.DropLine(); }

 private:
  BOOL Next(std::wstring *word, const TCHAR *field);
  OldWorkText &t_;
  std::wstring fault_;
};

// A word that is a finite number as a whole; FALSE for anything else.
BOOL OldWorkNumber(const std::wstring &word, double *value);
// A word that is a whole number as a whole, within [lo, hi].
BOOL OldWorkWhole(const std::wstring &word, long long lo, long long hi, long long *value);

// The ".VXW" name of a converted working file in `out` (200 characters):
// the name's extension (after the last "." of its file part) replaced by
// "VXW", or ".VXW" appended to a name without one. FALSE when it does not fit.
BOOL WorkFileVxwName(const TCHAR *old_name, TCHAR *out);
// TRUE when new_name does not exist yet, or the user agrees to replace it by
// the conversion of old_name.
BOOL WorkFileMayReplace(const TCHAR *new_name, const TCHAR *old_name);
