// Run control shared by the console programs qor, kaltor, nembo and kiv: the
// exit codes they share, the stop on Ctrl-C (SIGINT) and SIGTERM with its
// clean-up, output sets written all or nothing, and the removal of what a
// killed run left behind in an output folder.
//
// Exit codes (console_args.h adds 2, a refused command line):
//   0    the run succeeded
//   1    the calculation failed (a numerical routine, memory, a fit, an
//        outside program that failed or overstayed its time)
//   3    input refused (a file that cannot be read, a value that is no number
//        of its type, not finite or outside its range)
//   4    the outputs could not be written (a folder that takes no files, a
//        folder where a file belongs, a full disk)
//   130  stopped by SIGINT (Ctrl-C), 143 stopped by SIGTERM
// After 1, 3, 4, 130 and 143 every output of the folder is as it was before
// the run (qor moves its results aside instead; see qor/run.h).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"

#define CONSOLE_EXIT_OK 0
#define CONSOLE_EXIT_FAILED 1
#define CONSOLE_EXIT_INPUT 3
#define CONSOLE_EXIT_OUTPUT 4
#define CONSOLE_EXIT_SIGINT 130
#define CONSOLE_EXIT_SIGTERM 143

// Starts the stop watcher of the program: SIGINT and SIGTERM are blocked in
// this thread and in every thread started after it, and taken by a watcher
// thread that runs the stop actions (newest first), writes
// "<program>: stopped by SIGINT" (or SIGTERM) to standard error and ends the
// process with 128 + the signal number. Call at the start of main, before
// any other thread starts. `program` names the temporaries (see below).
void ConsoleStopBegin(const char *program);
// Names the program for its temporaries without starting the watcher (a
// program body run inside another process, as tests do).
void ConsoleSetProgram(const char *program);
// The name given to ConsoleStopBegin or ConsoleSetProgram ("" before).
const char *ConsoleProgram(void);

// Stop actions: run on the watcher thread when a signal arrives, under the
// stop lock. ConsoleAtStop returns an id for ConsoleStopCancel.
int ConsoleAtStop(std::function<void()> action);
void ConsoleStopCancel(int id);

// While a guard lives a stop waits: what the guard covers (the renames of a
// committed output set) is never cut in the middle. Guards nest.
class ConsoleStopGuard {
 public:
  ConsoleStopGuard();
  ~ConsoleStopGuard();
  ConsoleStopGuard(const ConsoleStopGuard &) = delete;
  ConsoleStopGuard &operator=(const ConsoleStopGuard &) = delete;
};

// Names of this process's temporaries: files "." + program + "-" + pid + "-"
// + six characters + ".tmp" beside their targets, folders program + "-" +
// pid + "-" + six characters (scratch folders).
std::string ConsoleTempPrefix(void);
std::string ConsoleScratchPrefix(void);
// Removes from `folder` ("" = the current folder) the temporary files, and
// the scratch folders when `folders` is set, that runs of this program left
// whose process no longer exists (a run killed with SIGKILL, a power cut).
// Temporaries of runs still going are left alone.
void ConsoleRemoveStale(const std::string &folder, bool folders);

// Whether `folder` ("" = the current folder) takes new files: a file is
// created there and removed again. False with *why set.
bool ConsoleFolderWritable(const std::string &folder, std::string *why);
// Folder part of a path ("" for a bare name).
std::string ConsoleFolderOf(const std::string &path);

// An output set written all or nothing. Each file goes to a temporary beside
// its target; Commit first checks and syncs every temporary, then renames
// them over their targets (the platform's replace writer: links followed,
// modes kept). On any failure, on Abandon, on destruction without Commit
// and on a stop, every temporary is removed and every target stays as it
// was. A target that is a folder (or any other non-file) is refused at Open.
class ConsoleOutputs {
 public:
  ConsoleOutputs();
  ~ConsoleOutputs();
  ConsoleOutputs(const ConsoleOutputs &) = delete;
  ConsoleOutputs &operator=(const ConsoleOutputs &) = delete;

  // Opens the temporary of `target` (mode "w" or "wb"); nullptr, with Why()
  // set, when it cannot. A target opened twice gets its old stream back.
  FILE *Open(const std::string &target, const char *mode);
  // The stream of a target opened before (nullptr when none).
  FILE *Stream(const std::string &target) const;
  // The temporary's path of a target opened before, for reading back what
  // was written (flush first); "" when none.
  std::string TempPath(const std::string &target) const;
  // Flushes a target's stream; false, with Why() set, on a write error.
  bool Flush(const std::string &target);
  // Drops one target of the set (its temporary is removed).
  void Drop(const std::string &target);
  // The targets opened, in order.
  std::vector<std::string> Targets(void) const;
  // Renames the whole set over its targets; false, with Why() set and every
  // target as it was, when any file could not be written.
  bool Commit(void);
  // Removes every temporary; the targets stay as they were.
  void Abandon(void);
  // Why the last Open, Flush or Commit failed, e.g. "[out.a] IS A FOLDER" or
  // "FAILED TO WRITE [out.a]: No space left on device".
  const std::string &Why(void) const { return why_; }

 private:
  struct Entry {
    std::string target;
    PLATFORMREPLACE r;
  };
  std::vector<Entry> entries_;
  std::string why_;
  int stop_id_;
  void RemoveTemporaries(void);
};
