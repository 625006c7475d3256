// Inputs checked from their open to the use of what was read: the further
// inputs of the file operations (the second file of a two-file operation, a
// reference or power file, the files of a co-added series or of an averaged
// set of channels, the text files the operations and sequence commands read),
// and the channel, marker and instrument files the calibrations and imports
// read. Each is opened as a regular file only, never waiting on a FIFO, its
// size and time are recorded at the open, and before a result that used it is
// put in place Fault() says whether it may stand: an input that holds no whole
// point, that was cut, grown or rewritten while it was read, or whose reads
// ended before its recorded length, gives no result. A text input is read
// line by line (ReadLine), holding no more than a buffer and the line, and
// checked (Fault()) once its reader is done; only a few small inputs that
// are taken as a whole are read whole at once (ReadAll).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/types.h"

class CheckedInput {
public:
  CheckedInput() = default;
  CheckedInput(const CheckedInput &) = delete;
  CheckedInput &operator=(const CheckedInput &) = delete;
  CheckedInput(CheckedInput &&other) noexcept;
  CheckedInput &operator=(CheckedInput &&other) noexcept;
  ~CheckedInput() { Close(); }

  // Opens `name` for reading; FALSE for anything that is no regular file
  // (OpenFault() then says what it is).
  BOOL Open(const TCHAR *name);
  // The same for a path in the system's own form, byte for byte
  // (PlatformOpenInputNative), as a library that opens by name gets it.
  BOOL OpenNative(const std::string &path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const TCHAR *Name() const { return name_.c_str(); }
  // Why Open failed, in the words of the messages ("DOES NOT EXIST", "IS A
  // FIFO (NAMED PIPE), NOT A REGULAR FILE", ...).
  std::wstring OpenFault() const;
  // TRUE when the name that failed to open leads to nothing at all (no file,
  // or a link to none), as an input that may be left out is; FALSE for a
  // name that leads to something that is no regular file.
  bool Absent() const { return info_.kind == PLATFORM_INPUT_MISSING || info_.kind == PLATFORM_INPUT_DANGLING; }
  // Bytes and whole points the file held at its open.
  long long Bytes() const { return info_.size; }
  LONG Pts() const;
  BOOL Seek(int64_t pt);
  // Reads up to n floats from the current position (OsiReadPts); a read that
  // ends before the length recorded at the open is noted for Fault().
  LONG Read(float *buf, LONG n);
  // Reads the next line of the file as text into `line`, without its end (LF,
  // CRLF or a lone CR, as PlatformReadLine ends them): as its bytes, or
  // decoded from UTF-8 (other bytes taken as Latin-1). The first call starts
  // at the start of the file; FALSE after the last line. At most the length
  // recorded at the open is read; a read that ends before it is noted for
  // Fault(). Holds a buffer of LINE_BUFFER bytes besides the line, whatever
  // the file's size; a reader takes an input either by lines or by the other
  // reads, not both.
  BOOL ReadLine(std::string *line);
  BOOL ReadLine(std::wstring *line);
  static constexpr size_t LINE_BUFFER = 1 << 16;
  // Reads up to n bytes from the current position; a read that ends before
  // the length recorded at the open is noted for Fault(). Returns the bytes
  // read (0 at the end of the file or after a failed read).
  size_t ReadBytes(void *buf, size_t n);
  // Reads the whole file from its start into `bytes`: at most the length
  // recorded at the open, a read that ends before it noted for Fault().
  // FALSE when it cannot be held in memory. Only for the small inputs that
  // are taken as a whole or not at all, each listed with its reason in
  // scripts/check-whole-reads.sh; every other input is streamed.
  BOOL ReadAll(std::string *bytes);
  // A buffered stream over the open file, for readers that take it apart
  // field by field (on a descriptor of its own that shares the position;
  // closed with the input). Null when none can be made. A read error of the
  // stream counts for Fault() as a read that ended early.
  FILE *Stream();
  // fread on Stream(): a read that gives fewer items than the length
  // recorded at the open still holds from where it began is noted for
  // Fault(); a read beyond that length ends without a fault.
  size_t StreamRead(void *buf, size_t size, size_t n);
  // The caller appended `bytes` to this very file itself: its new length and
  // times are taken as the recorded ones when the file grew by exactly that,
  // so that Fault() counts only what others did to it.
  void Grew(long long bytes);
  // "HOLDS NO WHOLE POINT ([3] BYTES)" for an input shorter than one point,
  // else empty: the words after its name in the messages.
  std::wstring NoPoint() const;
  // Empty while what was read of the input may stand in a result; else the
  // cause, after the input's name in the messages: "CHANGED WHILE IT WAS
  // READ" or "ENDED AFTER [n] OF ITS [m] BYTES".
  std::wstring Fault() const;
  // The name of a path the system opens as this very open file
  // ("/proc/self/fd/N"), for a library that opens only by name: what it
  // opens is what was checked, whatever the name leads to meanwhile.
  std::string FdPath() const;

private:
  int fd_ = -1;
  FILE *stream_ = nullptr;
  std::wstring name_;
  PLATFORMINPUT info_{};
  long long ended_at_ = -1; // byte offset where a read ended early, or -1
  // The line reader: its buffer, the bytes in it, the next one, the file
  // offset of its next read, and a CR that ended the last line at the end
  // of the buffer (an LF after it belongs to that line end).
  std::unique_ptr<char[]> lines_;
  size_t lines_at_ = 0, lines_held_ = 0;
  long long lines_next_ = 0;
  bool lines_cr_ = false;
  std::string line_bytes_;
  bool FillLines();
};

// Opens the text input `name` into `in` for reading by lines (ReadLine).
// Empty when it opened; else what the messages say of it, naming it: "FAILED
// TO OPEN ASCII FILE [name] FOR READING\n\nTHE FILE IS A FIFO ...". Once its
// lines are read (and again before a result made from them is put in place)
// CheckedTextFault says whether they may stand.
std::wstring CheckedOpenText(CheckedInput *in, const TCHAR *name);
// The check of a text input read by lines: empty while what was read of it
// may stand, else "ASCII FILE [name] CHANGED WHILE IT WAS READ" (or "...
// ENDED AFTER [n] OF ITS [m] BYTES").
std::wstring CheckedTextFault(const CheckedInput &in);

// TRUE when the two open descriptors are the same file.
BOOL SameOpenFile(int a, int b);

// The check of an operation's inputs before its result replaces `target`:
// TRUE while every open input may stand; else FALSE after the Warning
// "<what>\n\nINPUT FILE [name] <cause>\n\nFILE [target] NOT REPLACED\n\nABORTING"
// ("<what>\n\n" left out when `what` is empty), the cause being "CHANGED
// WHILE IT WAS READ" or "ENDED AFTER [n] OF ITS [m] BYTES". Inputs not open
// are passed over.
BOOL CheckedInputsStand(const TCHAR *what, std::initializer_list<const CheckedInput *> inputs, const TCHAR *target);

// For tests: when set, called with the input as Fault() begins, so that a
// test can change the file between its last read and its check.
extern void (*CheckedInputHook)(const CheckedInput &in);
