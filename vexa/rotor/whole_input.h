// Inputs read whole at their open through the checked input
// (vexa/numerics/checked_input.h) and then parsed from memory: the rotor,
// Stark, model and GA input files, the result files picked up from the back
// ends, and the inputs of the console programs. The readers of these files
// take them apart as streams (lines, fscanf); they get a stream over the
// bytes read, so that what they parse is the one state of the file that the
// check after the read found whole: an input that is no regular file (a FIFO
// or a device is never waited on or read), or that was cut, grown or
// rewritten while it was read, or read short, gives nothing to parse. The
// input stays open, so that it can be checked again right before a result
// made from it replaces a file (CheckedInputsStand, RunInputsFault).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "vexa/numerics/checked_input.h"

class WholeInput {
public:
  WholeInput() = default;
  WholeInput(const WholeInput &) = delete;
  WholeInput &operator=(const WholeInput &) = delete;

  // Opens `name` as a checked input, reads it whole and checks it. FALSE
  // when it is no regular file, cannot be held in memory, or changed or
  // ended short while it was read; Why() then says which.
  BOOL Open(const TCHAR *name);
  // The same for a path in the system's own form, byte for byte (the
  // console programs' names, as their command lines and input files give
  // them).
  BOOL OpenNative(const std::string &path);
  // The one opening of a console program's input files: the same as
  // OpenNative, refused in the console programs' words, as ConsoleOpenInput
  // gives them ("[x] DOES NOT EXIST", "[x] IS A FOLDER", "[x] IS NO REGULAR
  // FILE (A FIFO, DEVICE OR SOCKET)", errno ENOENT for a missing file), or
  // "[x] CHANGED WHILE IT WAS READ", "[x] ENDED AFTER [n] OF ITS [m] BYTES",
  // "[x] IS TOO LARGE TO BE HELD IN MEMORY"; and a file larger than `limit`
  // bytes, the most its program uses of a file of its kind, is refused by its
  // size before a byte is read: "[x] HOLDS 3221225472 BYTES, MORE THAN qor
  // USES OF SUCH A FILE (AT MOST 134217728 BYTES)" (errno EFBIG).
  BOOL OpenConsole(const std::string &path, std::string *why, long long limit = kConsoleSettingsBytes);
  // The limits of the console programs' input files (docs/input-limits.md):
  // a file of settings (the input files of qor, kaltor, nembo and kiv, kiv's
  // Z-matrix), and an assignment file of qor or kaltor (more than a million
  // assignment lines of a hundred characters).
  static constexpr long long kConsoleSettingsBytes = 1LL << 20;
  static constexpr long long kConsoleListBytes = 128LL << 20;
  // After a failed Open: nothing is there under the name (no file, or a link
  // to nothing), which some readers pass over.
  bool Missing() const { return missing_; }
  // Why the last Open failed, in the words after the input's name in the
  // messages ("DOES NOT EXIST", "IS A FIFO (NAMED PIPE), NOT A REGULAR
  // FILE", "CHANGED WHILE IT WAS READ", "ENDED AFTER [n] OF ITS [m] BYTES",
  // "IS TOO LARGE TO BE HELD IN MEMORY"); empty after one that succeeded.
  const wchar_t *Why() const { return why_.c_str(); }
  // A stream over the bytes read, from their start, for the readers that
  // take a FILE. The caller closes it; this input must outlive it. Null,
  // with Why() set, when none can be made.
  FILE *Stream();
  const std::string &Bytes() const { return bytes_; }
  std::string_view View() const { return bytes_; }
  const TCHAR *Name() const { return in_.Name(); }
  // The input, open from a successful Open until Close, for the check
  // before a result made from it replaces a file.
  const CheckedInput &Input() const { return in_; }
  void Close();

private:
  friend void RunInputKeep(WholeInput *in);
  BOOL ReadAndCheck();
  CheckedInput in_;
  std::string bytes_;
  std::wstring why_;
  std::string native_;  // the name in the system's form, for the console's messages
  bool missing_ = false;
};

// After a failed open of a checked input: nothing is there under its name
// (no file, or a link to nothing).
bool InputNotThere(const CheckedInput &in);

// The inputs of a console run, kept open from their read until the run's
// outputs are put in place: each reader hands its input over once it has
// read it (its bytes are dropped; a name read again replaces its earlier
// read), and the run checks them all right before its commit. One run at a
// time in a process.
void RunInputKeep(WholeInput *in);
// Hands an input over to the kept inputs (RunInputKeep) when it goes out of
// scope: declared after the input and before the streams over it, which its
// reader closes before it returns.
class RunInputGuard {
public:
  explicit RunInputGuard(WholeInput &in) : in_(in) {}
  ~RunInputGuard() { RunInputKeep(&in_); }
  RunInputGuard(const RunInputGuard &) = delete;
  RunInputGuard &operator=(const RunInputGuard &) = delete;

private:
  WholeInput &in_;
};
// Empty while every kept input is as it was at its open; else "INPUT FILE
// [name] CHANGED WHILE IT WAS READ" (or "... ENDED AFTER [n] OF ITS [m]
// BYTES") for the first that is not.
std::string RunInputsFault();
// Closes the kept inputs (a run's end, or the start of the next).
void RunInputsRelease();
