// Run control shared by the console programs qor, kaltor, nembo and kiv: the
// exit codes they share, the stop on Ctrl-C (SIGINT) and SIGTERM with its
// clean-up, input files opened without blocking and never taken for an
// output, one run at a time per output set (a lock), output sets put in place
// all or nothing through a journal that survives a kill or a power cut, and
// the removal of what a killed run left behind in an output folder.
//
// Exit codes (console_args.h adds 2, a refused command line):
//   0    the run succeeded
//   1    the calculation failed (a numerical routine, memory, a fit, an
//        outside program that failed or overstayed its time)
//   3    input refused (a file that cannot be read, a value that is no number
//        of its type, not finite or outside its range)
//   4    the outputs could not be written (a folder that takes no files, a
//        folder where a file belongs, a full disk, the outputs locked by
//        another run)
//   130  stopped by SIGINT (Ctrl-C), 143 stopped by SIGTERM
// After 1, 3, 4, 130 and 143 every output of the folder is as it was before
// the run (qor moves its results aside instead; see qor/run.h).
// Input refusals (3) come before anything is moved or written.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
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

// Names of this process's temporaries: files "." + program + "-" + pid + "."
// + their output set's base name + "-" + six characters + ".tmp" beside their
// targets ("." + program + "-" + pid + "-0-" ... for a writer of no set; see
// console_journal.h), folders program + "-" + pid + "-" + six characters
// (scratch folders). ConsoleTempPrefix is "." + program + "-" + pid + "-".
std::string ConsoleTempPrefix(void);
std::string ConsoleScratchPrefix(void);
// Removes from `folder` ("" = the current folder) the temporary files of no
// output set, and the scratch folders when `folders` is set, that runs of
// this program left whose process no longer exists (a run killed with
// SIGKILL, a power cut). Temporaries of runs still going are left alone, and
// so is every temporary of an output set: only a run of that set removes
// them (ConsoleLock::Take), never one of another set in a folder that a link
// leads to.
void ConsoleRemoveStale(const std::string &folder, bool folders);

// Whether `folder` ("" = the current folder) takes new files: a file is
// created there and removed again. False with *why set.
bool ConsoleFolderWritable(const std::string &folder, std::string *why);
// Folder part of a path ("" for a bare name).
std::string ConsoleFolderOf(const std::string &path);

// ---- inputs ----
// Opens an input file of a run for reading (mode "r" or "rb") without ever
// blocking on it, through the platform's opening of inputs
// (PlatformOpenInputNative, the path taken byte for byte): only a regular
// file (or a link to one) is opened; a folder, a FIFO, a device or a socket
// is refused before anything is read from it (a link to nothing counts as
// missing).
// nullptr with *why set ("[x] DOES NOT EXIST", "[x] IS A FOLDER", "[x] IS NO
// REGULAR FILE (A FIFO, DEVICE OR SOCKET)", "[x] CANNOT BE READ: ...") and
// errno ENOENT for a file that does not exist.
FILE *ConsoleOpenInput(const std::string &path, const char *mode, std::string *why);
// Reads a whole input file into *text, refused as by ConsoleOpenInput or on
// a read error. False with *why set (errno ENOENT when it does not exist).
bool ConsoleReadInput(const std::string &path, std::string *text, std::string *why);
// The name among `names` that is the same file as the input `input` (same
// device and inode: a hard link counts, symbolic links are followed), or
// `input` itself when its name is that of a console run's temporary
// (".<program>-<pid>.<base>-XXXXXX.tmp", or "-0-" for one of no set);
// "" when it is none of them. A run refuses such an input before it moves or
// writes anything.
std::string ConsoleInputIsOutput(const std::string &input, const std::vector<std::string> &names);

// ---- the lock of an output set ----
// One run at a time per output folder and base name: the lock is the file
// "<folder>/.<base>.lock", locked (flock) while the run lives and removed when
// it ends; the kernel releases it when the process dies, and the next run
// takes the file over. It is opened without following a link and used only
// when it is a regular file of one link (a link, a file with other hard
// links or anything else planted under its name is refused, exit 4, and
// nothing is written into it). A second run with the same outputs does not
// wait: it is refused (exit 4) with the process that holds the lock. Every
// answer holds for the file the name leads to when it is given (a file
// removed or replaced since it was opened is looked at again), and a held
// lock whose file names no live process is looked at again for a second
// before the run is refused (its run writes its id at once; another
// user's run tries a lock with a shared lock for a moment). The lock also
// names the journal "<folder>/.<base>.journal" of the output set's commit
// (see ConsoleOutputs::Commit; console_journal.h). Any user who may write
// the folder takes a lock that a run of another user left, and finishes or
// puts back that run's commit (where the folder's sticky bit forbids it the
// refusal names the user whose run can).
class ConsoleLock {
 public:
  ConsoleLock();
  ~ConsoleLock();
  ConsoleLock(const ConsoleLock &) = delete;
  ConsoleLock &operator=(const ConsoleLock &) = delete;

  // Takes the lock of the outputs `base`* in `folder` ("" = the current
  // folder). `names` are the files of the set (their plain names count; none
  // given: every name beginning with `base`): the only files besides the
  // set's temporaries that the set's journal may name. Then finishes the
  // commit that a run killed inside it left (its journal), decided from the
  // contents of the files (console_journal.h): forward when every step not
  // yet done has the new contents in its temporary, else back to the files
  // as they were; a note goes to standard error. Last it removes the set's
  // temporaries that ended runs of this program left in the folder and
  // beside the files that links of the set lead to (the files a journal
  // there names kept), and the temporaries of no set in the folder
  // (ConsoleRemoveStale): only names that carry this program's name and
  // this set's base.
  // False with *why set when another run holds the lock ("THE OUTPUTS
  // [base*] ARE BEING WRITTEN BY ANOTHER RUN (PROCESS 1234, qor OF THE USER
  // alice): WAIT FOR IT TO END, THEN RUN AGAIN", the program and user where
  // the system tells them; "(ITS PROCESS COULD NOT BE TOLD...)" where the
  // file names no live process; also when the lock file is another user's
  // that this user may not write: it is tried by reading, and one that no
  // run holds is called that, with the step that clears it), when the lock
  // file cannot be made or is a link, no regular file or a file with other
  // hard links (with the step: its removal, or the user who may remove
  // it), when a left journal
  // cannot be read, is of a form this build does not write (a build before
  // it wrote it), is damaged, was written by another program or for another
  // base, names a file that is not one of the set in the folder, or cannot
  // be finished or undone (a file holds neither its old nor its new
  // contents; this user may not read, rename or write what it must): then
  // nothing is changed, every temporary is kept, and the message lists the
  // files and what to do.
  bool Take(const std::string &folder, const std::string &base, std::string *why,
            const std::vector<std::string> &names = {});
  // Whether this user can replace the files `targets` (paths of files of
  // the set; those not there count as new) the way the run will: each file
  // a target leads to replaced by a rename in its folder (written in place
  // where it has other hard links), and with `entries` the targets
  // themselves renamed or removed in the set's folder as well (qor moves
  // its results aside). Asks the system what it allows (the folder's write
  // permission and sticky bit, the file's owner and write permission), so
  // that a group folder, root and a file system without modes are judged
  // as the commit will find them. False with *why set, naming the owner and
  // the step that works ("...: RUN qor AS THE USER alice OR CHOOSE ANOTHER
  // OUTPUT NAME"); a run calls it before it writes anything.
  bool Replaceable(const std::vector<std::string> &targets, bool entries, std::string *why) const;
  // Removes the lock file (only while the name still leads to this run's
  // file) and releases the lock (also done on destruction and by a stop).
  void Release(void);
  bool Held(void) const { return fd_ >= 0; }
  // The path of the set's journal ("" while the lock is not held).
  std::string Journal(void) const;

 private:
  friend class ConsoleOutputs;
  friend bool ConsoleMoveFiles(const ConsoleLock &lock, const std::vector<std::pair<std::string, std::string>> &moves,
                               std::string *why);
  int fd_;
  int dir_;  // the folder, open while the lock is held
  int stop_id_;
  std::string folder_, base_, lock_name_, path_, journal_;
  std::vector<std::string> names_;
};

// Moves files of the set held by `lock` (names of the set in its folder) as
// one step: each `from` is renamed over its `to` (a `to` of "" removes
// `from`). All of them or none, also across a kill or a power cut: the step
// runs through the lock's journal like a commit (the files a move replaces
// are kept until the step is complete). False, with *why set and every file
// as it was, when a move failed.
bool ConsoleMoveFiles(const ConsoleLock &lock, const std::vector<std::pair<std::string, std::string>> &moves,
                      std::string *why);

// Environment variable of the tests of the commit: "k" kills the process
// (SIGKILL) inside the next commit, move step or recovery, at its point k;
// "op:k" inside the op-th of them in the process (a recovery counts only
// when there is a journal to finish). A commit or move: 0 before the journal
// is written, 1 .. n before each of its n renames (or copies in place), n+1
// after every one of them, before the journal is removed, and n+2 on before
// each removal of a file kept aside, a temporary or a removed file. A
// recovery: 1 on before each rename or copy (forward or back), then before
// the journal is removed, then before each removal of what it no longer
// needs.
#define CONSOLE_TEST_KILL_ENV "VEXA_TEST_COMMIT_KILL"

// Environment variable of the tests of the lock's races: "out,in", two
// open descriptors. At each point where ConsoleLock::Take looks at the
// lock file the run writes the point's name and a newline to out and waits
// for one byte on in (an end of in ends the stepping): "opened" (the file
// open for writing, not locked yet), "denied" (its opening for writing
// refused, the file not looked at yet), "read" (another user's file open
// for reading, not locked yet), "shared" (that file locked for reading,
// before the look at its name and the release), "busy" (a held lock whose
// file names no live process, before the next look) and "locked" (the
// lock taken, the run's process id not written yet).
#define CONSOLE_TEST_LOCK_STEP_ENV "VEXA_TEST_LOCK_STEP"

// An output set written all or nothing. Each file goes to a temporary beside
// its target (".<program>-<pid>.<base>-XXXXXX.tmp", created with the bits a
// new file gets; with a lock the SHA-256 of what is written is taken as it is
// written, for the journal); Commit first checks, completes and syncs every temporary
// (giving it the permission bits, owner and group of the file it replaces),
// then puts the set in place:
// 1. every target that exists is kept aside under a name of its own (a hard
//    link, or a copy where the file system has none);
// 2. the journal of the lock (every temporary, its target and the file kept
//    aside, by their names in the set's folder, with the contents each holds
//    and its sum; console_journal.h) is written, synced and
//    renamed into place, the folders synced;
// 3. every temporary is renamed over its target (symbolic links followed:
//    the file a link leads to is replaced, its temporary beside it, and the
//    journal names the link); a target with other hard links is written in
//    place from its temporary, so that every link sees the new contents;
// 4. the folders are synced, the journal removed, and last the files kept
//    aside removed.
// A failure in step 3 puts back every target already replaced. A kill or a
// power cut in steps 2 to 4 leaves the journal, and the next run that takes
// the lock finishes the set or puts it back (ConsoleLock::Take), also when
// the folder was moved, copied or restored meanwhile: the folder never holds
// a mix of old and new files of one set. Without a lock (a writer of one
// file) there is no journal: a failure still puts every target back. A set
// of one file that replaces by a rename needs no journal either. With a lock
// every target is a file of the set in its folder (Open refuses others). On
// any failure, on Abandon, on destruction without Commit and on a stop,
// every target stays as it was and every temporary is removed (after a
// Commit that failed with nothing replaced, by Abandon or destruction: until
// then the files written can still be dropped, renamed and committed). A
// target that is a folder (or any other non-file) is refused at Open.
class ConsoleOutputs {
 public:
  ConsoleOutputs();
  // A set committed through the journal of `lock` (once it is held).
  explicit ConsoleOutputs(const ConsoleLock *lock);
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
  // Gives the file written for `target` the name `other` instead (qor keeps
  // a failed run's log under a name of its own); false, with Why() set, when
  // `other` is a folder or no file.
  bool Rename(const std::string &target, const std::string &other);
  // A file the commit removes together with putting the set in place (qor's
  // backups after a successful run); nothing when it does not exist then.
  void RemoveOnCommit(const std::string &path);
  // `target` was moved aside as `kept` before it was written (qor's backups).
  // When `kept` is a symbolic link or a file with other hard links, the
  // commit writes the new contents through it (the file the link leads to
  // replaced, a hard-linked file written in place) and gives it the name
  // `target` again, so that every link sees the new contents; `kept` is then
  // not removed by RemoveOnCommit. Call before Open of `target`.
  void ReplaceThrough(const std::string &target, const std::string &kept);
  // The targets opened, in order.
  std::vector<std::string> Targets(void) const;
  // Puts the whole set in place (see above); false, with Why() set, when any
  // file could not be written or replaced: then every target is as it was,
  // unless Unchanged() says otherwise (a target that could not be put back,
  // named in Why()).
  bool Commit(void);
  // Whether every target is as it was before the last failed Commit.
  bool Unchanged(void) const { return unchanged_; }
  // Removes every temporary; the targets stay as they were.
  void Abandon(void);
  // Why the last Open, Flush or Commit failed, e.g. "[out.a] IS A FOLDER -
  // NOT REPLACED" or "FAILED TO WRITE [out.a]: No space left on device".
  const std::string &Why(void) const { return why_; }

 private:
  struct Entry {
    std::string target;  // as given
    std::string tmp;     // the temporary beside the file the target leads to
    FILE *fp;
    int fd;                 // the temporary's descriptor (fp's)
    struct SumFile *sum;    // with a lock: the sum taken while fp writes (fp owns it)
  };
  const ConsoleLock *lock_;
  std::vector<Entry> entries_;
  std::vector<std::string> removals_;
  std::map<std::string, std::string> through_;  // target -> kept (ReplaceThrough)
  std::string why_;
  bool unchanged_;
  int stop_id_;
  void RemoveTemporaries(void);
  std::string Mark(void) const;
  std::string WrittenName(const std::string &target) const;
  std::string OutsideSet(const std::string &path) const;
};
