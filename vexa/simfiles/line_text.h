// Reading text line lists: a buffered reader that hands out the lines of a
// file as a 499-character line buffer holds them (CRLF is read as a line
// end); a line that does not fit is handed out once, as its first 498
// characters marked too long, and never as pieces that could pass for lines
// of their own. Also the one-byte-per-character form of a line for
// fixed-column records, and blank-separated words (the conversions of
// numbers: line_numbers.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vexa/simfiles/line_numbers.h"


// Characters a line holds at most, its line end included.
#define SIM_LINE_CHARS 498

// One line: its bytes without the line end, and whether a line end closed it
// (the last line of a file may have none). A line of more characters comes
// as its first SIM_LINE_CHARS characters with too_long set; the readers
// refuse it as one bad line.
struct SimTextLine {
  std::string_view text;
  bool ended;
  bool too_long;
};

// Reads a stream from its current position with its own buffer. The stream
// must not be read otherwise while the reader is in use; Sync hands it back.
// A reader of a part of a file reads the bytes [begin, end) by position
// instead and leaves the stream alone, so that several such readers may read
// one file at once; a part that begins at a line start gives the lines the
// whole file gives there.
class SimLineReader {
 public:
  explicit SimLineReader(FILE *fp);
  SimLineReader(FILE *fp, long long begin, long long end);
  // The next line; the view stays valid until the next call. FALSE at the
  // end of the file.
  bool Next(SimTextLine *line);
  // Back to the start of the file (of the part); FALSE when the stream cannot
  // seek.
  bool Rewind();
  // Puts the stream just behind the last line handed out (a part's reader:
  // nothing).
  void Sync();

 private:
  bool Fill();
  bool SkipRestOfLine();
  std::string long_;  // the kept start of a line that was too long
  FILE *fp_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  long long base_ = 0;  // file offset of buf_[0]
  bool eof_ = false;
  bool part_ = false;   // a part read by position
  long long begin_ = 0, limit_ = 0;  // the part's bytes
};

// The offset of the first line start at or after `offset` of the file behind
// fp (the byte after a line feed, or `offset` itself when it follows one or is
// 0), read by position; the file's size when none follows.
long long SimLineStartFrom(FILE *fp, long long offset, long long size);

// The line with one byte per character, so that column c (1-based) is byte
// c - 1: the text itself when it is plain ASCII, else a copy in *store with
// every other character replaced by '?'.
std::string_view SimColumns(std::string_view text, std::string *store);
// Field of `width` characters from column `first` (1-based) of a line in
// column form; shorter (or empty) where the line ends first.
inline std::string_view SimField(std::string_view cols, size_t first, size_t width) {
  if (first == 0 || first - 1 >= cols.size()) return std::string_view();
  return cols.substr(first - 1, width);
}
// Number of characters a line gives a fixed-column reader: its characters
// plus its line end.
inline size_t SimLineChars(std::string_view cols, bool ended) { return cols.size() + (ended ? 1 : 0); }

// The text without its leading and trailing blanks.
std::string_view SimTrim(std::string_view s);
// TRUE when the field holds only blanks.
bool SimBlank(std::string_view s);
// The next blank-separated word of *rest (empty at the end); *rest moves past it.
std::string_view SimNextWord(std::string_view *rest);
// The first blank-separated word of a line.
inline std::string_view SimFirstWord(std::string_view s) { return SimNextWord(&s); }

// The conversions of line_numbers.h for the next word of *rest; *rest
// moves past the word only on success.
bool SimWordLong(std::string_view *rest, long long *v);
bool SimWordShort(std::string_view *rest, short *v);
bool SimWordReal(std::string_view *rest, double *v);
bool SimWordFloat(std::string_view *rest, float *v);
// A band letter: a word of exactly one character; its first byte (of its
// UTF-8 form) into *letter.
bool SimWordLetter(std::string_view *rest, char *letter);
