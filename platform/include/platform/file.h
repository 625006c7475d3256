// Files and text: the wide C run-time calls the program uses, over UTF-8 names.
//
// File names are wide in the program and UTF-8 on disk. Every path the
// program builds or shows uses the system's separator "/" (PlatformPathJoin);
// every call here also accepts "\" (the separator of older texts and files)
// and hands "/" to the system. Modes "t" (text) and "b" (binary) are the same on
// Linux; text readers instead accept both CRLF and LF (PlatformReadLine,
// PlatformFGetWs). Numbers are read and written with "." as decimal point:
// PlatformInitLocale keeps the numeric locale "C" and makes wide text UTF-8.
//
// _wrename keeps the familiar rule that the target must not exist; use
// PlatformRenameOver to replace a file atomically.
#pragma once

#include "platform/types.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Sets the locale once at start: character type UTF-8 (wide text <-> UTF-8),
// numbers "C" ("." decimal point, no grouping). Safe to call again (the GUI
// entry calls it after Qt has set the locale from the environment).
void PlatformInitLocale(void);

// Conversions between program text and the bytes on disk.
std::string PlatformToUtf8(const std::wstring &text);
std::wstring PlatformFromUtf8(const std::string &bytes); // invalid bytes are taken as Latin-1
// A program path as the system wants it ("/" separators, UTF-8).
std::string PlatformNativePath(const TCHAR *path);
// A system path in the program's form (wide text, "/" separators).
std::wstring PlatformProgramPath(const std::string &native_path);

// The folder separator of the paths the program builds and shows.
#define PLATFORM_PATH_SEP L'/'
// Joins a folder and a name into `out` (`size` characters) with one
// separator: "folder/name"; no separator is added after a folder that ends in
// one, and an empty folder gives the name alone (the current folder). FALSE,
// with the text cut to the buffer, when it does not fit.
BOOL PlatformPathJoin(TCHAR *out, size_t size, const TCHAR *folder, const TCHAR *name);

// Wide C run-time calls; results and errno as their narrow POSIX counterparts.
// Modes of _wfopen: "r", "w", "a", each with "+", "b" and "t"; a ",ccs=..." part is ignored.
FILE *_wfopen(const wchar_t *name, const wchar_t *mode);
FILE *_wfreopen(const wchar_t *name, const wchar_t *mode, FILE *stream);
int _wrename(const wchar_t *from, const wchar_t *to); // -1 with EEXIST when `to` exists
int _wremove(const wchar_t *name);
int _wunlink(const wchar_t *name);
int _wmkdir(const wchar_t *name);                     // permissions 0777 less the umask
int _wrmdir(const wchar_t *name);
int _wchdir(const wchar_t *name);
wchar_t *_wgetcwd(wchar_t *buffer, int size);         // "/" separators; nullptr when too small
int _waccess(const wchar_t *name, int mode);          // modes 0 exist, 2 write, 4 read, 6 both
#define _stat stat
#define _stat64 stat
#define _S_IFMT S_IFMT
#define _S_IFDIR S_IFDIR
#define _S_IFREG S_IFREG
int _wstat(const wchar_t *name, struct stat *info);
int _wstat64(const wchar_t *name, struct stat *info);

// Descriptor calls: _wopen takes the POSIX O_ flags under their familiar names.
#define _O_RDONLY O_RDONLY
#define _O_WRONLY O_WRONLY
#define _O_RDWR O_RDWR
#define _O_APPEND O_APPEND
#define _O_CREAT O_CREAT
#define _O_TRUNC O_TRUNC
#define _O_EXCL O_EXCL
#define _O_BINARY 0
#define _O_TEXT 0
#define _S_IREAD 0444
#define _S_IWRITE 0222
#define _SH_DENYNO 0
int _wopen(const wchar_t *name, int flags, int permissions = 0666);
int _wsopen(const wchar_t *name, int flags, int share, int permissions = 0666); // `share` is ignored
inline int _close(int fd) { return close(fd); }
inline int _read(int fd, void *buffer, unsigned int count) { return (int)read(fd, buffer, count); }
inline int _write(int fd, const void *buffer, unsigned int count) { return (int)write(fd, buffer, count); }
inline long long _lseeki64(int fd, long long offset, int origin) { return lseek(fd, offset, origin); }
inline long _lseek(int fd, long offset, int origin) { return (long)lseek(fd, offset, origin); }

// Reads one line of at most size-1 characters into `line`, without its end
// (CRLF, LF, or a lone CR before the end of the file), decoding UTF-8 (invalid
// bytes as Latin-1). A line longer than the buffer is cut, the rest of it is
// skipped. Returns the length, or -1 at the end of the file with nothing read.
int PlatformReadLine(FILE *stream, wchar_t *line, int size);
// fgetws that accepts CRLF: like fgetws, the line keeps its end, but a CRLF
// comes back as "\n". Returns `line`, or nullptr at the end with nothing read.
// Reads bytes, so it works on any stream the program opened with _wfopen.
wchar_t *PlatformFGetWs(wchar_t *line, int size, FILE *stream);

// Creates a new empty file with a unique name "<prefix>XXXXXX.tmp" in `folder`
// ("" or null: the current folder) and writes its path to `path` (at most
// `size` characters). The file exists when this returns, so no other caller
// gets the same name. FALSE when the folder cannot be written.
BOOL PlatformTempFileName(const TCHAR *folder, const TCHAR *prefix, TCHAR *path, size_t size);
// Durability. A result the user keeps (channel files, line lists, fits,
// working files) is on the disk, with its folder entry, before it replaces an
// older file of its name; a scratch file the program deletes again is written
// plainly (created or emptied in place, never synced). Results written as a
// stream go through PlatformReplaceOpen/Commit below; results written by a
// descriptor are synced by their writer with PlatformSyncWritten before it
// closes them, then take their name with PlatformRenameOver (or, written in
// place as a new file, have their folder synced with PlatformSyncFolderOf).
//
// The wait for a kept result to reach the disk is cut short by starting its
// write-back while it is still being written: every time a stretch of
// PLATFORM_WRITEBACK_STRETCH bytes is complete, the system is asked to start
// writing it out (sync_file_range, SYNC_FILE_RANGE_WRITE), without waiting,
// so the disk works while the writer computes and the sync at the end waits
// only for the tail. The sync at the end stays what makes the file durable;
// a file below one stretch is left to it alone. The replace-file writer does
// this for its byte streams; a writer by descriptor calls PlatformWriteBack
// after each write.
#define PLATFORM_WRITEBACK_STRETCH (8LL << 20)
struct PLATFORMWRITEBACK {
  long long unsent = 0;   // bytes written since the last start
  long long started = 0;  // file offset up to which the write-back was started
};
// Counts `bytes` more written to the file open on `fd`, and once a stretch
// has gathered starts the write-back of the file from where the last one
// ended up to the descriptor's offset (the end of what was written; from the
// start of the file after a seek back). Failures are left to the sync at the
// end, which reports them.
void PlatformWriteBack(int fd, PLATFORMWRITEBACK *wb, long long bytes);
// Puts the data of the file open on `fd` on the disk (fsync). TRUE on
// success, also where the file system cannot sync (EINVAL).
BOOL PlatformSyncWritten(int fd);
// Closes a stream written in place under its own name, whose older contents
// stay (a log or a series appended while the program runs): flushes it,
// puts its data on the disk, closes it and syncs the folder of `name` (its
// name, when the file was new). FALSE when any step failed (the stream is
// closed all the same).
BOOL PlatformCloseSynced(FILE *fp, const TCHAR *name);
// The same for a file that another library wrote and closed by its name (a
// netCDF part file): its data and its folder entry on the disk.
BOOL PlatformSyncFile(const TCHAR *name);
// Puts the folder entry of `path` (its name in its folder) on the disk: the
// folder part of `path`, either separator; none: the current folder.
BOOL PlatformSyncFolderOf(const TCHAR *path);
// Replaces `to` by `from` in one step: readers see either the old or the new
// file, never a partial one; the folder is synced afterwards, so that the new
// name survives a power cut. `from` must be complete and already synced by its
// writer (PlatformSyncWritten). Both must lie on the same file system (the
// temporary name from PlatformTempFileName in the target's folder does).
// FALSE when the rename fails (`to` is untouched) or the folder cannot be
// synced (`to` is then the new file).
BOOL PlatformRenameOver(const TCHAR *from, const TCHAR *to);
// Writing a file safely: the new contents go to a uniquely named temporary
// file beside the target, and only a complete, checked file that is on the
// disk (fsync) replaces the target, in one rename whose folder is synced too.
// On any failure the target stays as it was and the temporary file is removed.
//   PLATFORMREPLACE r;
//   if (!PlatformReplaceOpen(&r, target, L"__prefix", L"wb")) ...;
//   ... write to r.fp ...;
//   if (!PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS)) ...;
// Every open that succeeded ends in exactly one Commit or Abandon.
// What is replaced:
// - a symbolic link is followed: the file it leads to is replaced, in that
//   file's folder, and the link stays a link;
// - only regular files are replaced; a folder, device, FIFO or socket is
//   refused at the open (nothing is written: these are no data files, and a
//   rename would put a plain file in their place);
// - the result is what a plain overwrite would leave: the permission bits
//   (less set-user/group-id), owner and group (where the process may set
//   them) of the old file; a file with more than one hard link is written in
//   place from the complete temporary file, so that every link sees the new
//   contents: that step is not atomic, so the room for the new contents is
//   reserved first (where the file system can), the old contents are copied
//   aside into a second temporary file and put back when the write fails
//   (a full disk); when they cannot be copied aside, the target is not
//   written and the commit fails;
// - a new file gets the bits asked for less the process umask.
// - a binary mode ("wb", "w+b") gives a byte stream that starts the
//   write-back of each completed stretch while it is written (see
//   PlatformWriteBack): write bytes to it (fwrite, fputc, fprintf), never
//   wide text; a text mode ("w", "wt") gives a plain stream that also takes
//   wide text (fwprintf), synced at the commit alone.
struct PLATFORMREPLACE {
  FILE *fp;            // the temporary file, open for writing; nullptr after Commit/Abandon
  int fd = -1;         // its descriptor (for fsync and fstat, not for writing)
  std::wstring tmp;    // its name, "<prefix>XXXXXX.tmp" in the target's folder
  std::wstring target; // the file it is to replace (symbolic links followed)
};
// Permission bits for a target that does not exist yet: those a newly created
// file gets (0666 less the umask).
#define PLATFORM_NEW_FILE_BITS (-1)
// Creates the temporary file beside `target` (the folder part of `target`,
// either separator; none: the current folder) and opens it with `mode` (an
// _wfopen mode for writing). FALSE, with nothing left behind, when it cannot
// or when the target exists and is no regular file.
BOOL PlatformReplaceOpen(PLATFORMREPLACE *r, const TCHAR *target, const TCHAR *prefix, const TCHAR *mode);
// Checks the stream for write errors, flushes, syncs and closes it, gives the
// file the permission bits, owner and group of the target it replaces
// (`new_bits` less the umask when the target does not exist,
// PLATFORM_NEW_FILE_BITS for 0666 less the umask) and renames it over the
// target. FALSE when any step failed: then the temporary file is removed and
// the target is untouched.
BOOL PlatformReplaceCommit(PLATFORMREPLACE *r, int new_bits);
// Closes and removes the temporary file; the target is untouched.
void PlatformReplaceAbandon(PLATFORMREPLACE *r);
// For a writer that fills many results in turn (more than it may keep open
// at once): Pause closes the stream and keeps the temporary, Resume opens it
// again as a byte stream that appends. A paused replace ends in Resume and
// Commit, or in Abandon. FALSE when the stream had a write error or the
// temporary cannot be opened again.
BOOL PlatformReplacePause(PLATFORMREPLACE *r);
BOOL PlatformReplaceResume(PLATFORMREPLACE *r);
// The replace-file writer as an object, for writers with many ways out: Open
// and Commit as above; one destroyed while still open abandons its
// temporary, so every return before the Commit leaves the target as it was.
class PlatformReplaceFile {
 public:
  PlatformReplaceFile() = default;
  ~PlatformReplaceFile() { PlatformReplaceAbandon(&r_); }
  PlatformReplaceFile(const PlatformReplaceFile &) = delete;
  PlatformReplaceFile &operator=(const PlatformReplaceFile &) = delete;
  BOOL Open(const TCHAR *target, const TCHAR *prefix, const TCHAR *mode) {
    PlatformReplaceAbandon(&r_);
    return PlatformReplaceOpen(&r_, target, prefix, mode);
  }
  FILE *Fp() const { return r_.fp; }
  BOOL IsOpen() const { return r_.fp != nullptr ? TRUE : FALSE; }
  // TRUE when the `n` values of `size` bytes at `data` went to the stream.
  BOOL Write(const void *data, size_t size, size_t n) {
    return r_.fp != nullptr && (n == 0 || fwrite(data, size, n, r_.fp) == n) ? TRUE : FALSE;
  }
  BOOL Commit(int new_bits = PLATFORM_NEW_FILE_BITS) { return PlatformReplaceCommit(&r_, new_bits); }
  void Abandon() { PlatformReplaceAbandon(&r_); }
  BOOL Pause() { return PlatformReplacePause(&r_); }
  BOOL Resume() { return PlatformReplaceResume(&r_); }

 private:
  PLATFORMREPLACE r_{};
};
// Opening an input without waiting. A name that leads to a FIFO would block
// the open (or the read) until some writer comes, a device such as
// /dev/zero never ends, and a folder opens but holds no data: an input of the
// program must be a regular file. PlatformOpenInput looks at what the name
// leads to (symbolic links followed) before it opens anything, opens only a
// regular file, without blocking and close-on-exec, checks again what was
// opened and then puts the descriptor back into blocking mode. `info` says
// what was found, and for a regular file its size, its modification and
// change times, device and inode at the open, so that a reader can tell
// afterwards whether the file changed while it was read
// (PlatformInputUnchanged).
enum PLATFORMINPUTKIND {
  PLATFORM_INPUT_REGULAR,    // a regular file, opened
  PLATFORM_INPUT_MISSING,    // no such file
  PLATFORM_INPUT_DANGLING,   // a symbolic link to nothing
  PLATFORM_INPUT_FOLDER,     // a folder
  PLATFORM_INPUT_FIFO,       // a FIFO (named pipe)
  PLATFORM_INPUT_DEVICE,     // a character or block device
  PLATFORM_INPUT_SOCKET,     // a socket
  PLATFORM_INPUT_UNREADABLE  // present, but the open or the look at it failed (`error` says why)
};
struct PLATFORMINPUT {
  int kind = PLATFORM_INPUT_MISSING;
  int error = 0;             // errno of a failed look or open, else 0
  long long size = 0;        // bytes of a regular file
  struct timespec mtime = {};  // its modification time
  // Its change time: set by the system at every write, truncation, time
  // setting, link or rename of the file, never by the program that writes
  // it, so that a rewrite whose writer put the old modification time back
  // (a restore that keeps times) is still seen.
  struct timespec ctime = {};
  unsigned long long dev = 0, ino = 0;  // the file itself (device and inode)
};
// What `name` leads to, without opening it.
void PlatformInputProbe(const TCHAR *name, PLATFORMINPUT *info);
// The read-only descriptor of the regular file `name`; -1 for anything else
// (errno then EISDIR, ENODEV or the open's own). `info` may be null.
int PlatformOpenInput(const TCHAR *name, PLATFORMINPUT *info = nullptr);
// The same for a path in the system's own form, byte for byte as the
// console programs get it on their command line (no "\" turned into "/",
// no bytes that are not UTF-8 changed).
void PlatformInputProbeNative(const std::string &path, PLATFORMINPUT *info);
int PlatformOpenInputNative(const std::string &path, PLATFORMINPUT *info = nullptr);
// The same as a stream for reading ("rb"); nullptr for anything else.
FILE *PlatformFOpenInput(const TCHAR *name, PLATFORMINPUT *info = nullptr);
// TRUE when the open input still is the file `info` recorded at its open
// (device and inode) with the size, modification time and change time
// recorded then; FALSE when it was written to, cut, or had its times set
// meanwhile. The one comparison of every check of an input: a writer that
// puts the modification time back cannot set the change time back.
BOOL PlatformInputUnchanged(int fd, const PLATFORMINPUT *info);
// The same comparison of two records (of a name looked at twice, say): TRUE
// when both found the same kind, and for a regular file the same file with
// the same size and times.
BOOL PlatformInputSameState(const PLATFORMINPUT *a, const PLATFORMINPUT *b);
// Takes the status `st` of a regular file as the recorded one: kind, size,
// times, device and inode (for a reader that itself changed the file it
// reads, e.g. appended to it, and re-records it once it has checked that
// nothing else did).
void PlatformInputRecord(const struct stat *st, PLATFORMINPUT *info);

// The name the symbolic links of `path` finally lead to, as the replace
// writer follows them (a link that leads nowhere gives the missing name it
// names); `path` itself when it is no link. FALSE, with errno set, on a loop
// or an unreadable link.
BOOL PlatformFollowLinks(const std::string &path, std::string *real);
// TRUE when `name` exists and is a regular file / a folder.
BOOL PlatformFileExists(const TCHAR *name);
BOOL PlatformFolderExists(const TCHAR *name);
