// The commit journal of a console program's output set and its recovery,
// and the names of the set's temporaries (console_run.h uses them).
//
// A commit, or a move of files of the set, is a list of steps, each carried
// out by one rename (or, for a file with other hard links, one copy in
// place). Before the first step every file a step replaces is kept aside
// under a temporary's name and the journal ".<base>.journal" that lists the
// steps is written beside the set's lock, synced and renamed into place;
// after the last step the folders are synced, the journal goes, and last
// the files kept aside.
//
// The journal is a text file (the 4 of its first line tells its form from
// those that builds before this one wrote, which no run obeys):
//   VEXA COMMIT JOURNAL 4
//   PROGRAM <program>
//   SET <base>
//   PID <pid of the run whose temporaries it names>
//   STEP <kind><t><x> <src> <dst> <old> <via> <src contents> <dst contents>
//   ...
//   SUM <SHA-256 of every byte before this line, 64 hex digits>
// kind R (rename src over dst) or C (copy src into dst in place); t: src is
// a temporary of the set (dropped when the step is undone), x: dst is a
// temporary name for a removed file (removed once the set is whole), '-'
// else. src, dst, old (the file kept aside) and via (a symbolic link of the
// set that the step writes through) are plain names, "-" for none, every
// byte up to the blank, '%' and DEL written as %XX; a step with a via names
// files of the folder the link leads to (found again from the link, which
// must still lead to dst), every other step files of the set's folder. The
// contents are those src and dst hold when the step runs: "-" no file,
// "F<size>:<sha256>" a regular file, "L<size>:<sha256>" a symbolic link (the
// text it holds), "S<size>@<step><s|d>" the contents that the source (s) or
// target (d) of that step held before the commit, whose checksum the commit
// did not take (a file it moves or replaces: the recovery takes it from the
// file that keeps those contents, the file kept aside for a target, the
// file itself where it stands for a moved one, before it changes anything),
// "?" contents that no file holds any more. Names only, never paths: the
// journal stays true when the folder is moved, copied or restored. The sum
// tells a whole journal from a damaged one; nothing in it is secret.
//
// Temporaries: "." program "-" pid "." tag "-" six characters ".tmp", tag
// the set's base name ("#" and 16 hex digits of its SHA-256 for a base too
// long for a name), so that a run knows its own set's temporaries, also in
// a folder that a link of another set leads to; "." program "-" pid "-0-"
// six characters ".tmp" for a writer of no set. A run removes only the
// temporaries of ended runs that carry its own program's name and its own
// set's tag (or the mark of no set), and none that a journal in the folder
// names.
//
// What recovery trusts. The next run that takes the lock obeys a journal of
// this form only, that is whole (its sum), that its own program wrote for
// this base, and whose every name is a file of the set or a temporary of
// this program and set in its own folder (or through a link of the set). It
// decides from the contents it finds, never from a size, an inode number or
// a name alone: the files of the set (and the files its links lead to) must
// hold together the state after exactly k of the steps, for some k (a copy
// in place cut short may hold a mix of old and new bytes; an undo cut short
// may have left a file's old contents parked in its kept file only). It then
// finishes the steps from k on when every temporary they need holds the
// contents the journal names, else undoes the steps before k when every
// kept file holds the old contents, else changes nothing. A file that holds
// neither its old nor its new contents, or files that no k fits, change
// nothing, and the message names them. Each undo and redo leaves a state of
// the same kind, so a recovery killed at any point is finished by the next
// one; the old contents stay until the set is whole. Thus in the folder the
// journal was written in, in a copy of it (cp -a, another disk) and in one
// deleted and restored, the set ends whole old or whole new. Any other
// journal (another form, a damaged one) changes nothing: it is refused by
// name with the files its steps name, as far as they can be read, and what
// the user can do.
#pragma once

#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace console_journal {

// ---- files ----

std::string Err(int err);
// The folder part of a path ("." for a bare name) and its last part.
std::string FolderPart(const std::string &path);
std::string BaseName(const std::string &path);
// A plain name of a folder entry: no '/', not "." or "..".
bool PlainName(const std::string &n);
bool SameFile(const struct stat &a, const struct stat &b);
// Makes the entries of an open folder durable (some file systems cannot
// sync one).
bool SyncDir(int dir);
// The entry `name` of the open folder `dir` itself (a link not followed).
bool StatAt(int dir, const std::string &name, struct stat *st);
// Opens the regular file `name` of `dir` without following a link.
int OpenFileAt(int dir, const std::string &name, int flags);
// Copies what is left of `from` to `to`; false with errno set.
bool CopyRest(int from, int to);
// Whether the folder of `path` is the open folder `dir`.
bool InFolder(const std::string &path, int dir);
// The name of the user `uid` ("1001" when the system knows none).
std::string UserName(unsigned uid);

// Folders opened for the steps of one operation, closed with it.
class Folders {
 public:
  Folders() = default;
  ~Folders();
  Folders(const Folders &) = delete;
  Folders &operator=(const Folders &) = delete;
  // The folder `path` open (-1 with errno set when it cannot be opened).
  int Get(const std::string &path);

 private:
  std::vector<std::pair<std::string, int>> open_;
};

// ---- the set and its temporaries ----

// The mark of a base in its temporaries' names (see above).
std::string TempTag(const std::string &base);

// The output set a lock stands for.
struct Set {
  int dir = -1;                 // the folder, open
  std::string folder;           // as given ("." for the current one)
  std::string base;             // the base name of the lock
  std::set<std::string> names;  // the set's file names (empty: every name beginning with base)
  bool Has(const std::string &n) const;
  // A name of the folder as the user sees it.
  std::string Shown(const std::string &n) const;
  // What its temporaries' names carry after the pid: "." + TempTag(base).
  std::string Mark(void) const;
};

// The forms of a temporary's name.
enum TempForm {
  kNoTemp,     // none
  kSetTemp,    // ".<program>-<pid>.<tag>-XXXXXX.tmp": *mark the tag
  kNoSetTemp,  // ".<program>-<pid>-0-XXXXXX.tmp"
};
// The form and parts of a temporary's name of `program` ("" any program;
// *who then the program it names).
TempForm TempParts(const std::string &name, const std::string &program, long *pid, std::string *mark,
                   std::string *who = nullptr);
// A temporary of this program of `set` (the form of today).
bool TempOf(const std::string &name, const Set &set);
// A name of this process's temporaries with `mark` ("." + tag for a set,
// "-0" for none) that nothing in the folder `dir` has yet.
std::string FreshNameAt(int dir, const std::string &mark);
// Creates a new temporary with `mark` in `dir` with the bits a new file
// gets; its descriptor, or -1 with errno set.
int CreateTempAt(int dir, const std::string &mark, std::string *name);
// The same in a folder given by its path: *path is the temporary's path.
int CreateTemp(const std::string &folder, const std::string &mark, std::string *path);
// The mark of a writer of no set.
extern const char kNoSetMark[];

// ---- steps ----

struct Step {
  char kind = 'R';
  bool src_temp = false;       // src is a temporary of the set: removed when the step is undone
  bool dst_trash = false;      // dst is a name of its own for a removed file: removed once done
  std::string src, dst, old;   // names in the step's folder ("" old: none)
  std::string via;             // the link of the set's folder the step writes through ("" none)
  std::string src_id, dst_id;  // contents of src and dst when the step runs
  std::string src_sum;         // the contents of src taken while it was written ("" not taken)
  std::string what;    // for messages: "REPLACE [x]", "MOVE [x] TO [y]", "REMOVE [x]"
  std::string folder;  // the step's folder as a path (messages, not journaled)
  int dir = -1;        // the step's folder, open
};

// Carries out `steps` through the journal of `set` (none when `set` is null
// or there is one rename only). False, with *why set, when a step could not
// be carried out: every step done is then undone (*unchanged false, and the
// journal kept for the next run, when one could not be), and the temporaries
// removed unless `keep_temps` (their owner removes them). The temporaries it
// makes carry the set's mark (that of no set without one). A step that this
// user may not carry out (NotReplaceable) is refused before any file is
// kept aside, with the owner and the step that works (ReplaceAdvice).
bool RunSteps(std::vector<Step> &steps, const Set *set, std::string *why, bool *unchanged, bool keep_temps = false);

// Finishes or undoes the commit of the journal ".<base>.journal" that a run
// left (see above). *note tells what was done; false, with *why set, when
// the journal is not obeyed or cannot be finished (nothing changed), or a
// file cannot be put back (the journal kept).
bool Recover(Set &set, std::string *note, std::string *why);

// Removes what ended runs of this program left in the open folder `dir` and
// no journal there names (none while a journal there cannot be read whole
// or is of another form): the temporaries of no set, and with `set` those
// of the set (in its folder and beside the files its links lead to). Only
// names that carry this program's name and the set's tag (or the mark of
// no set): a temporary of another base, of another program or of a form
// this build does not write stays.
void RemoveStale(int dir, const Set *set);

// ---- who may replace the files of a set ----

// Why this user cannot rename, replace or remove the entry `name` of the
// open folder `dir` (shown as `shown`), the way a commit does: "" when it
// can (or the entry is not there). In place (`in_place`) it must write the
// file; else it must write the folder, which with its sticky bit lets only
// the owner of a file (or of the folder) rename or remove it. *owner: the
// user whose run can.
std::string NotReplaceable(int dir, const std::string &name, const std::string &shown, bool in_place,
                           unsigned *owner);
// The step that works after a refusal `denied` of NotReplaceable, for the
// user `owner` it named: "RUN qor AS THE USER alice OR CHOOSE ANOTHER OUTPUT
// NAME" (FOLDER for a folder that may not be changed), or, where the file
// or folder is this user's own, "MAKE IT WRITABLE OR ...".
std::string ReplaceAdvice(const std::string &denied, unsigned owner);

// ---- content ids (exposed for the tests) ----

// "-", "F<size>:<sha256>" or "L<size>:<sha256>" for the entry `name` of
// `dir`; "?" for anything else or a file that cannot be read.
std::string ContentId(int dir, const std::string &name);
// The SHA-256 of `data`, 64 hex digits.
std::string Sha256(const std::string &data);

// A running SHA-256 of a file written front to back (a temporary of a set),
// so that the commit need not read it again.
class RunningSum {
 public:
  RunningSum();
  ~RunningSum();
  RunningSum(const RunningSum &) = delete;
  RunningSum &operator=(const RunningSum &) = delete;
  // Bytes written at `at`: summed when they follow the bytes before.
  void Add(const char *data, size_t n, unsigned long long at);
  // "F<size>:<sha256>" when the file of `size` bytes was written front to
  // back and nothing else; "" else.
  std::string Contents(unsigned long long size);

 private:
  void *ctx_;
  unsigned long long bytes_ = 0;
  bool whole_ = true;
};

}  // namespace console_journal
