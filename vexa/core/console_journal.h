// The commit journal of a console program's output set and its recovery;
// the set's key and the names of its temporaries (console_run.h uses them).
//
// A commit, or a move of files of the set, is a list of steps, each carried
// out by one rename (or, for a file with other hard links, one copy in
// place). Before the first step every file a step replaces is kept aside
// under a temporary's name and the journal ".<base>.journal" that lists the
// steps is written beside the set's lock, synced and renamed into place;
// after the last step the folders are synced, the journal goes, and last
// the files kept aside.
//
// The journal, form 3, is a text file:
//   VEXA COMMIT JOURNAL 3
//   PROGRAM <program>
//   SET <base>
//   PID <pid of the run that wrote it>
//   STEP <kind><t><x> <src> <dst> <old> <via> <src contents> <dst contents>
//   ...
//   SEAL <HMAC-SHA-256 of every byte before this line, 64 hex digits>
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
// text it holds); SHA-256 as 64 hex digits. Names only, never paths: the
// journal stays true when the folder is moved, copied or restored.
//
// The seal is keyed with the set's key, the file ".<base>.key" beside the
// lock: "VEXA SET KEY 1" and a line of 32 random bytes as 64 hex digits,
// made with mode 0600 by the first run that writes a file of the set. A key is used
// only when it is a regular file (not a link) that belongs to the user the
// program runs as and grants nobody else any access; it is a setting of the
// folder and goes with it when the folder is moved, copied or restored.
// Every temporary of a set carries the set's id, made from its key:
// "." program "-" pid "-" id "-" six characters ".tmp" (id "0": a writer of
// no set), so that a run removes only its own set's temporaries, also in a
// folder that a link of another set leads to.
//
// What recovery guarantees. The next run that takes the lock obeys only a
// journal of form 3 whose seal the set's key proves and that its own
// program wrote for this base. It decides from the contents it finds, never
// from a size, an inode number or a name alone: the files of the set (and
// the files its links lead to) must hold together the state after exactly k
// of the steps, for some k (a copy in place cut short may hold a mix of old
// and new bytes; an undo cut short may have left a file's old contents
// parked in its kept file only). It then finishes the steps from k on when
// every temporary they need holds the contents the journal names, else
// undoes the steps before k when every kept file holds the old contents,
// else changes nothing. A file that holds neither its old nor its new
// contents, or files that no k fits, change nothing, and the message names
// them. Each undo and redo leaves a state of the same kind, so a recovery
// killed at any point is finished by the next one; the old contents stay
// until the set is whole. Thus in the folder the journal was written in, in
// a copy of it (cp -a, another disk) and in one deleted and restored, the
// set ends whole old or whole new. A journal of the earlier forms (1: paths
// from the root; 2: names with an FNV-1a checksum) carries neither a seal
// nor contents, so no program can be told from another by it: it is never
// obeyed, and its message says what the folder holds.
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

// The output set a lock stands for.
struct Set {
  int dir = -1;                 // the folder, open
  std::string folder;           // as given ("." for the current one)
  std::string base;             // the base name of the lock
  std::set<std::string> names;  // the set's file names (empty: every name beginning with base)
  std::string key;              // the set's secret (32 bytes) once loaded
  std::string id;               // made from the key: the mark of the set's temporaries
  bool Has(const std::string &n) const;
  // A name of the folder as the user sees it.
  std::string Shown(const std::string &n) const;
};

// The parts of a temporary's name ".<program>-<pid>-<id>-XXXXXX.tmp" (id
// "" for the earlier form ".<program>-<pid>-XXXXXX.tmp"); false when `name`
// has neither form. `program` "" takes any program.
bool TempParts(const std::string &name, const std::string &program, long *pid, std::string *id);
// A temporary of this program of the set `id` ("" any set, the earlier
// form not included).
bool TempOf(const std::string &name, const std::string &id);
// A name of this process's temporaries of the set `id` ("0": no set) that
// nothing in the folder `dir` has yet.
std::string FreshNameAt(int dir, const std::string &id);
// Creates a new temporary of the set `id` in `dir` with the bits a new file
// gets; its descriptor, or -1 with errno set.
int CreateTempAt(int dir, const std::string &id, std::string *name);
// The same in a folder given by its path: *path is the temporary's path.
int CreateTemp(const std::string &folder, const std::string &id, std::string *path);

// Loads the key of `set` into set->key and set->id. With `make`, a key that
// is missing or cannot be used is replaced by a new one. False with *why
// set when there is no key that can be used.
bool LoadKey(Set *set, bool make, std::string *why);
// The key file's name.
std::string KeyName(const std::string &base);

// ---- steps ----

struct Step {
  char kind = 'R';
  bool src_temp = false;       // src is a temporary of the set: removed when the step is undone
  bool dst_trash = false;      // dst is a name of its own for a removed file: removed once done
  std::string src, dst, old;   // names in the step's folder ("" old: none)
  std::string via;             // the link of the set's folder the step writes through ("" none)
  std::string src_id, dst_id;  // contents of src and dst when the step runs (form 3)
  unsigned long long ino = 0;  // the earlier forms: inode and size of src
  long long size = 0;
  std::string what;    // for messages: "REPLACE [x]", "MOVE [x] TO [y]", "REMOVE [x]"
  std::string folder;  // the step's folder as a path (messages, not journaled)
  int dir = -1;        // the step's folder, open
};

// Carries out `steps` through the journal of `set` (none when `set` is null
// or there is one rename only). False, with *why set, when a step could not
// be carried out: every step done is then undone (*unchanged false, and the
// journal kept for the next run, when one could not be), and the temporaries
// removed unless `keep_temps` (their owner removes them). The temporaries it
// makes carry the set's id ("0" without a set).
bool RunSteps(std::vector<Step> &steps, const Set *set, std::string *why, bool *unchanged, bool keep_temps = false);

// Finishes or undoes the commit of the journal ".<base>.journal" that a run
// left (see above). *note tells what was done; false, with *why set, when
// the journal is not obeyed or cannot be finished (nothing changed), or a
// file cannot be put back (the journal kept).
bool Recover(Set &set, std::string *note, std::string *why);

// Removes from the open folder `dir` the temporaries of the set `id` (id
// "0": those of no set) that ended runs of this program left, except those
// that a journal in the folder names; while a journal there cannot be read
// whole, none.
void RemoveStaleOfSet(int dir, const std::string &id);

// ---- content ids and the seal (exposed for the tests) ----

// "-", "F<size>:<sha256>" or "L<size>:<sha256>" for the entry `name` of
// `dir`; "?" for anything else or a file that cannot be read.
std::string ContentId(int dir, const std::string &name);
// The seal of a journal's text under `key` (64 hex digits).
std::string Seal(const std::string &key, const std::string &text);

}  // namespace console_journal
