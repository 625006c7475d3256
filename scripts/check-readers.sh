#!/usr/bin/env bash
# The readers of the program, after one rule: a file that an operation,
# import, dialog or program reads to produce a result goes through the checked
# input, CheckedInput (vexa/numerics/checked_input.h) or the openers under it,
# PlatformOpenInput / PlatformFOpenInput / PlatformOpenInputNative
# (platform/file.h): a regular file or refused by name with its cause, never
# waiting on a FIFO or reading a device without end, a short read noticed, and
# unchanged from its open until its result replaces a file.
#
# Where the program opens a file is read from what the compiler made of it,
# not from how a line is spelled: every source of the program is compiled on
# its own (the build's target source_objects, scripts/program-objects.sh),
# and every reference its object makes to a function of OPENERS or WRAPPERS
# below (the C library's opens, fopen, open, openat, fdopen, freopen, mmap,
# syscall and the like; the streams on files; netCDF's opens; Qt's file and
# image loads; the filesystem copies; the program's own wrappers of them) is
# found with the line it was written on, in a source or in a header whose
# inline code a source uses. A macro, a pointer to an opener, a spelling with
# a space, an inline reader in a header: each lands on a line of the tree.
# The line's statement then tells what the open does where the symbol cannot
# (scripts/program-objects.sh, classify_refs): a read mode ("r", "rb", "r+",
# "a+"), open flags that read (O_RDONLY or O_RDWR, also beside O_CREAT or in
# a conditional), a stream or load that reads by nature. Every such read
# outside the checked input is listed in READS with its reason (display
# settings, a scratch file the same run wrote, ...), one statement a line, as
# "<source>|<reason>|<statement>" (white space folded, comments left out; a
# call written over several lines is one statement, and a statement read in
# a header is listed under the header).
# A statement whose mode or flags are no literal (fopen(name, mode)) leaves
# the decision to its callers: it is listed with the reason
# "wrapper <Name>: ..." where <Name> is the function it serves, and that name
# belongs in WRAPPERS with how its calls tell what they open, so that every
# call of it is judged in turn. A statement that references an opener but
# shows no call of it by its name (a macro, a pointer kept to the function)
# cannot be judged and is listed like a read.
# Every source of the program (each C or C++ file outside tests/, bench/,
# docs/, scripts/ and examples/, a new folder's too) must have an object,
# and every header must be included by one: a source outside the build would
# escape the check.
# The check fails on a read that READS does not hold (or holds fewer times
# than the source makes it), on a listed read the source no longer makes, on
# an entry without a reason, on an open whose mode is no literal listed
# without its wrapper's name or with a name not in WRAPPERS, on a name in
# WRAPPERS that no listed opener serves, on a source without an object or a
# header no source includes, and on an object older than its source.
# Usage: bash scripts/check-readers.sh [tree] [build folder or listing]
#   (default: this checkout and its build/; a listing as program_listing of
#   scripts/program-objects.sh prints it)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/source-statements.sh" || exit 2
source "$here/program-objects.sh" || exit 2
tree=$(cd "${1:-$here/..}" && pwd) || exit 2
objects=${2:-$tree/build}
cd "$tree" || exit 2

# The functions that open files, and how a call of one tells what it opens
# ("<how>|<name>", <name> an extended regular expression over the whole
# demangled name; how: see classify_refs in scripts/program-objects.sh).
OPENERS='
mode:2|fopen|fopen64|freopen|freopen64|fdopen
flags:2|open|open64|__open_2|__open64_2
flags:3|openat|openat64|__openat_2|__openat64_2|openat2
sys:1|syscall
read|mmap|mmap64|name_to_handle_at|open_by_handle_at|copy_file_range|sendfile|sendfile64
read|nc_open|nc__open|nc_open_par|nc_open_mem_par
read|std::basic_(ifstream|fstream)<.*|std::basic_filebuf<.*>::open\(.*
read|std::filesystem::(__cxx11::)?(copy|copy_file)\(.*
read|QFile::(open|copy)\(.*
read|QImage::QImage\((QString const&|char const\*), char const\*\)|QImage::load\(.*|QImageReader::.*
read|QPixmap::QPixmap\(QString const&.*|QPixmap::load\(.*|QPixmapCache::find\(QString.*
read|QIcon::QIcon\(QString const&\)|QIcon::addFile\(.*|QMovie::QMovie\(QString.*|QPicture::load\(.*
read|QSettings::QSettings\(.*|QFontDatabase::addApplicationFont\(.*|QTextStream::QTextStream\(QFile.*
'
# The program's own openers that take how to open from their callers
# ("<how>|<name>", the name as the code writes it): each call of one is
# judged by what its caller gives.
WRAPPERS='
mode:2|_wfopen
mode:2|_wfreopen
flags:2|_wopen
flags:2|_wsopen
mode:2|OpenTemporary
flags:3|OpenFileAt
mode:2|kt_fopen
mode:2|FgOpen
'

READS='
platform/src/core/file.cpp|wrapper _wfopen: the wide name handed to the system; its callers name the mode|return fopen(PlatformNativePath(name).c_str(), ModeOf(mode).c_str());
platform/src/core/file.cpp|wrapper _wfreopen: the wide name handed to the system; its callers name the mode|return freopen(name ? PlatformNativePath(name).c_str() : nullptr, ModeOf(mode).c_str(), stream);
platform/src/core/file.cpp|wrapper _wopen: the wide name handed to the system; its callers name the flags|return open(PlatformNativePath(name).c_str(), flags, permissions);
platform/src/core/file.cpp|wrapper _wsopen: the same as _wopen (the share mode is ignored); its callers name the flags|int _wsopen(const wchar_t *name, int flags, int, int permissions) { return _wopen(name, flags, permissions); }
platform/src/core/file.cpp|opened to put a file another library wrote on the disk (fsync); nothing is read|int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
platform/src/core/file.cpp|the process'"'"'s own umask from the kernel (/proc/self/status)|FILE *fp = fopen("/proc/self/status", "r");
platform/src/core/file.cpp|the replace writer'"'"'s own complete temporary, copied into a target with more than one hard link|int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
platform/src/core/file.cpp|the checked input itself: a regular file only, opened without blocking and looked at again once open|const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
platform/src/core/file.cpp|the checked input itself: a stream on the descriptor just opened and checked (PlatformFOpenInput)|FILE *fp = fdopen(fd, "rb");
platform/src/core/file.cpp|the replace writer'"'"'s target with more than one hard link, written in place: its old contents are copied aside first so that a failed write can put them back|int to = open(target.c_str(), O_RDWR | O_CLOEXEC);
platform/src/core/file.cpp|the replace writer'"'"'s own new temporary beside the target, that keeps the old contents while the target is written in place|kept = open(kept_name.c_str(), O_RDWR | O_CLOEXEC);
platform/src/core/file.cpp|the replace writer'"'"'s new temporary (O_TRUNC: nothing old is read), read back only by a caller that asked for "w+b"|int d = open(path.c_str(), (both ? O_RDWR : O_WRONLY) | O_TRUNC | O_CLOEXEC);
platform/src/core/file.cpp|wrapper OpenTemporary: the replace writer'"'"'s new temporary, opened with the write mode its callers give PlatformReplaceOpen|FILE *fp = fopen(path.c_str(), mode.c_str());
platform/src/test/test_support.cpp|test support: a picture the test itself saved, compared with the window|if (!img.load(QString::fromStdString(PlatformNativePath(p.c_str())), "PNG")) return FALSE;
platform/src/test/test_support.cpp|test support: a picture the test itself saved, compared with the window|if (!img.load(QString::fromStdString(PlatformNativePath(path.c_str())), "PNG")) return FALSE;
vexa/core/console_journal.cpp|wrapper OpenFileAt: the console set'"'"'s own files in its folder, opened without following a link or blocking and refused when no regular file; its callers name the flags|int fd = openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_journal.cpp|the console set'"'"'s own temporary (on an undo the older file it kept) copied in place into a target with more than one hard link|int from = OpenFileAt(dir, source, O_RDONLY);
vexa/core/console_journal.cpp|the older file a step of the console set replaces, copied aside first so that an interrupted commit can put it back|int from = OpenFileAt(dir, source, O_RDONLY);
vexa/core/console_journal.cpp|a file of the console set hashed at its commit or recovery, to tell its contents (old or new) from the journal'"'"'s record; opened without following a link or blocking, refused when no regular file|int fd = OpenFileAt(dir, name, O_RDONLY);
vexa/core/console_journal.cpp|the console set'"'"'s journal, read at its recovery without following a link or blocking, refused when no regular file|int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_journal.cpp|a file of the console set and the two contents it may hold, compared byte by byte to tell a copy in place that a crash cut (files of the set, opened without following a link or blocking)|int fd[3] = {OpenFileAt(dir, dst, O_RDONLY), OpenFileAt(dir, a, O_RDONLY), OpenFileAt(dir, b, O_RDONLY)};
vexa/core/console_run.cpp|the checked input of the console programs itself: a stream on the descriptor PlatformOpenInputNative opened and checked (ConsoleOpenInput)|FILE *fp = fdopen(fd, mode ? mode : "rb");
vexa/core/console_run.cpp|the name the system gives the process that holds a console set'"'"'s lock (/proc/<pid>/comm), for the refusal of a second run|if (FILE *fp = fopen((proc + "/comm").c_str(), "re")) {
vexa/core/console_run.cpp|the state the system gives the process that a console set'"'"'s lock file names (/proc/<pid>/stat): a zombie holds no lock, and is not named as its holder|if (FILE *fp = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re")) {
vexa/core/console_run.cpp|the lock file of a console set, beside its outputs: it holds the pid of the run that holds the lock, opened without following a link or blocking and refused when no regular file of one link|int fd = openat(dfd, lock_name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_run.cpp|the lock file of a console set, made by the program beside its outputs where none is there yet (the same checks)|fd = openat(dfd, lock_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
vexa/core/console_run.cpp|the lock file of a console set that another user'"'"'s run left and this user may not write, opened for reading to learn whether a run holds it (a shared lock) and which (its pid); the same checks|const int fd = openat(dfd, lock_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_run.cpp|the console set'"'"'s own temporary, the same run wrote it, moved beside the target a link leads to|int from = to >= 0 ? open(e.tmp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
vexa/numerics/checked_input.cpp|the checked input itself: the stream of a checked input, on a copy of its own descriptor (CheckedInput::Stream)|stream_ = ::fdopen(fd, "rb");
vexa/instruments/netcdf_import.cpp|the checked input'"'"'s own open descriptor by its /proc/self/fd name: the library reads the very file that was checked|if (!NcOk(nc__open(run.input.FdPath().c_str(), NC_NOWRITE, &buffer, &NetCdf.NC_ID))) return FALSE;
vexa/models/fg_engine_impl.h|wrapper FgOpen: every caller writes ("w", "wb", "a"); the matrix is read through the checked input|return _wfopen(Utf8ToWide(FgPath(name)).c_str(), Utf8ToWide(mode).c_str());
kaltor/errors.cpp|wrapper kt_fopen: the opener of the run'"'"'s scratch folder; reads only files the same run wrote there|if (mode[0] == '"'"'r'"'"') return fopen(path.c_str(), mode);
kaltor/fit.cpp|the run'"'"'s own line list and derivatives, read back from their temporaries in the output set (kt_out_read_path) while the fit files are written|FILE *fa = fopen(kt_out_read_path(outname + ".a").c_str(), "r");
kaltor/fit.cpp|the run'"'"'s own line list and derivatives, read back from their temporaries in the output set (kt_out_read_path) while the fit files are written|FILE *fa = fopen(kt_out_read_path(outname + ".a").c_str(), "r");
kaltor/fit.cpp|the run'"'"'s own line list and derivatives, read back from their temporaries in the output set (kt_out_read_path) while the fit files are written|FILE *fdv = fopen(kt_out_read_path(outname + ".d").c_str(), "rb");
kaltor/fit.cpp|the run'"'"'s own line list and derivatives, read back from their temporaries in the output set (kt_out_read_path) while the fit files are written|FILE *fdv = fopen(kt_out_read_path(outname + ".d").c_str(), "rb");
kaltor/line_store.cpp|scratch: a line store the same run wrote in its scratch folder (kt_fopen)|FILE *fd = kt_fopen(raw1, "rb");
kaltor/line_store.cpp|scratch: a line store the same run wrote in its scratch folder (kt_fopen)|FILE *fq = kt_fopen(raw4, "rb");
kaltor/run.cpp|scratch: a transition list the same run wrote in its scratch folder (kt_fopen)|FILE *in = kt_fopen(src, "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *gse = kt_fopen("GSE_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *exe = kt_fopen("EXE_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *gsv = kt_fopen("GSV_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *exv = kt_fopen("EXV_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *gsk = kt_fopen("GSK_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *exk = kt_fopen("EXK_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *gsi = kt_fopen("GSI_NF.dbs", "rb");
kaltor/zero_field.cpp|scratch: a zero-field eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *exi = kt_fopen("EXI_NF.dbs", "rb");
kaltor/output.cpp|scratch: a transition list the same run wrote in its scratch folder (kt_fopen)|FILE *fd = kt_fopen("TRSDAT2NF.dbs", "rb");
kaltor/output.cpp|scratch: a transition list the same run wrote in its scratch folder (kt_fopen)|FILE *fq = kt_fopen("TRSDAT3NF.dbs", "rb");
kaltor/output.cpp|scratch: a transition list the same run wrote in its scratch folder (kt_fopen)|FILE *fd = kt_fopen(n2, "rb");
kaltor/output.cpp|scratch: a transition list the same run wrote in its scratch folder (kt_fopen)|FILE *fq = kt_fopen(n3, "rb");
kaltor/eigen_files.cpp|scratch: an eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *f = kt_fopen(std::string(n) + ms, "rb");
kaltor/eigen_files.cpp|scratch: an eigen file the same run wrote in its scratch folder (kt_fopen)|FILE *f = kt_fopen("GSE_NF.dbs", "rb");
kiv/run.cpp|the results in the run'"'"'s work folder (written by the run and the outside program it started), copied into the output set|FILE *in = fopen(name, "rb");
kiv/model.cpp|the outside program'"'"'s output in the run'"'"'s work folder, written by the program the run started|FILE *fp = fopen(flnm, "r");
kiv/model.cpp|the outside program'"'"'s output in the run'"'"'s work folder, written by the program the run started|FILE *fp = fopen(flnm, "r");
kiv/jobs.cpp|the job files the run itself wrote in its work folder|*in = fopen(from, "r");
'

bad=0
listing=$(given_listing "$tree" "$objects") || { echo "$listing"; exit 2; }
table=$(printf '%s\n' "$OPENERS" | grep -v '^$'; printf '%s\n' "$WRAPPERS" | awk -F'|' 'NF == 2 { print $1 "|((\\(anonymous namespace\\)|[A-Za-z_0-9]+)::)*" $2 "(\\(.*)?" }')
family=$(printf '%s\n' "$table" | cut -d'|' -f2- | paste -sd'|')
refs=$(program_refs "^($family)\$" "$listing")
# The statements that read (or cannot be judged), one a line as
# "<source>|<line>|<statement>", however many openers each calls.
judged=$(classify_refs "$tree" "$table" "$refs")
found=$(printf '%s\n' "$judged" | awk -F'|' '$1 != "" && $1 != "write" {
    t = $0; for (i = 1; i <= 4; i++) t = substr(t, index(t, "|") + 1)
    k = $2 "|" $3 "|" t
    if (!(k in seen)) { seen[k] = 1; print k }
  }')
entries=$(printf '%s\n' "$READS" | grep -v '^$')
compare_listed "$found" "$entries" \
  'read not through the checked input (open it with CheckedInput or PlatformOpenInput, or list it in READS with its reason)' \
  'listed read not in the source (update READS)' || bad=1

# Reasons, and the openers whose mode is no literal with their wrappers.
variable=$(printf '%s\n' "$judged" | awk -F'|' '$1 == "variable" || $1 == "hidden" {
    t = $0; for (i = 1; i <= 4; i++) t = substr(t, index(t, "|") + 1)
    print $1 "|" $2 "|" t
  }')
report=$(awk -v wrappers="$(printf '%s\n' "$WRAPPERS" | awk -F'|' 'NF == 2 { print $2 }')" '
  BEGIN {
    n = split(wrappers, w, "\n")
    for (i = 1; i <= n; i++) known[w[i]] = 1
  }
  NR == FNR {
    if ($0 == "") next
    kind = $0; sub(/\|.*/, "", kind)
    k = substr($0, length(kind) + 2)
    if (kind == "variable") variable[k] = 1
    next
  }
  $0 == "" { next }
  {
    f = $0; sub(/\|.*/, "", f)
    rest = substr($0, length(f) + 2)
    reason = rest; sub(/\|.*/, "", reason)
    text = substr(rest, length(reason) + 2)
    if (reason == "") print "listed read without a reason: " f ": " text
    if (!((f "|" text) in variable)) next
    name = ""
    if (reason ~ /^wrapper [A-Za-z_][A-Za-z_0-9:]*:/) { name = reason; sub(/^wrapper /, "", name); sub(/:[^:].*$/, "", name) }
    if (name == "")
      print "an open whose mode is no literal, listed without its wrapper (reason \"wrapper <Name>: ...\"): " f ": " text
    else if (!(name in known))
      print "wrapper [" name "] not in WRAPPERS (add it with how its callers say what it opens, so that they are checked): " f ": " text
    else
      served[name] = 1
  }
  END {
    for (i = 1; i <= n; i++)
      if (w[i] != "" && !(w[i] in served)) print "name in WRAPPERS that no listed opener serves (update WRAPPERS): " w[i]
  }' <(printf '%s\n' "$variable") <(printf '%s\n' "$entries"))
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  bad=1
fi

# Every source of the program compiled, every header included, no object
# older than its source.
coverage_faults "$tree" "$listing" || bad=1
exit $bad
