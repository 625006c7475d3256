#!/usr/bin/env bash
# The readers of the program, after one rule: a file that an operation,
# import, dialog or program reads to produce a result goes through the checked
# input, CheckedInput (vexa/numerics/checked_input.h) or the openers under it,
# PlatformOpenInput / PlatformFOpenInput / PlatformOpenInputNative
# (platform/file.h): a regular file or refused by name with its cause, never
# waiting on a FIFO or reading a device without end, a short read noticed, and
# unchanged from its open until its result replaces a file.
#
# Every other open for reading in the program's sources (platform/src, vexa,
# qor, kaltor, kiv, nembo) is a plain read, and each must be listed in READS
# with its reason (display settings, the operation script read as it runs, a
# scratch file the same run wrote, ...), one statement a line, as
# "<source>|<reason>|<statement>" (white space folded, comments left out; a
# call written over several lines is one statement). A plain read is:
#   - any call with a read mode given as a literal ("r", "rb", "rt", L"r",
#     ...), whatever opens it: fopen, _wfopen, freopen and the program's own
#     openers alike (an fdopen of a descriptor opened before is no open by
#     name and is left out);
#   - open, _wopen, openat (and the like) without a write flag (O_WRONLY,
#     O_RDWR, O_CREAT, O_APPEND, O_TRUNC) and not of a folder (O_DIRECTORY);
#   - an input file stream (ifstream, fstream);
#   - a netCDF open by name (nc_open, nc__open);
#   - Qt's reads (QFile, QIODevice::ReadOnly or ReadWrite, QImageReader,
#     QSettings, an image loaded from a name).
# The mode of a call can also be a variable, which hides what the call does:
# an open whose mode or flags are no literal (fopen(name, mode), open(name,
# flags)) is an opener for its callers, listed with the reason
# "wrapper <Name>: ..." where <Name> is the function it serves, and that name
# belongs in WRAPPERS; a call of a name in WRAPPERS whose mode is no literal is
# listed in turn (a wrapper of a wrapper), and every call of one with a read
# mode is a plain read by the first rule. (The definitions and declarations of
# the names in WRAPPERS are no calls.)
# The check fails on a plain read that READS does not hold (or holds fewer
# times than the source makes it), on a listed read the source no longer
# makes, on an entry without a reason, on an opener listed without its
# wrapper's name or with a name not in WRAPPERS, and on a name in WRAPPERS
# that no listed opener serves.
# Usage: bash scripts/check-readers.sh [tree]   (default: this checkout)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/source-statements.sh" || exit 2
cd "${1:-$(dirname "$0")/..}" || exit 2

# The functions that open by a mode their callers give.
WRAPPERS='_wfopen _wfreopen _wopen _wsopen OpenTemporary OpenFileAt kt_fopen FgOpen'
# The openers of the checked input that take a mode: their calls are checked
# reads (ConsoleOpenInput: the console programs' inputs, PlatformOpenInputNative
# and a stream on it).
CHECKED_OPENERS='ConsoleOpenInput'

READS='
platform/src/core/file.cpp|wrapper _wfopen: the wide name handed to the system; its callers name the mode|return fopen(PlatformNativePath(name).c_str(), ModeOf(mode).c_str());
platform/src/core/file.cpp|wrapper _wfreopen: the wide name handed to the system; its callers name the mode|return freopen(name ? PlatformNativePath(name).c_str() : nullptr, ModeOf(mode).c_str(), stream);
platform/src/core/file.cpp|wrapper _wopen: the wide name handed to the system; its callers name the flags|return open(PlatformNativePath(name).c_str(), flags, permissions);
platform/src/core/file.cpp|wrapper _wsopen: the same as _wopen (the share mode is ignored); its callers name the flags|int _wsopen(const wchar_t *name, int flags, int, int permissions) { return _wopen(name, flags, permissions); }
platform/src/core/file.cpp|opened to put a file another library wrote on the disk (fsync); nothing is read|int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
platform/src/core/file.cpp|the process'"'"'s own umask from the kernel (/proc/self/status)|FILE *fp = fopen("/proc/self/status", "r");
platform/src/core/file.cpp|the replace writer'"'"'s own complete temporary, copied into a target with more than one hard link|int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
platform/src/core/file.cpp|the checked input itself: a regular file only, opened without blocking and looked at again once open|const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
platform/src/core/file.cpp|wrapper OpenTemporary: the replace writer'"'"'s new temporary, opened with the write mode its callers give PlatformReplaceOpen|FILE *fp = fopen(path.c_str(), mode.c_str());
platform/src/test/test_support.cpp|test support: a picture the test itself saved, compared with the window|if (!img.load(QString::fromStdString(PlatformNativePath(p.c_str())), "PNG")) return FALSE;
platform/src/test/test_support.cpp|test support: a picture the test itself saved, compared with the window|if (!img.load(QString::fromStdString(PlatformNativePath(path.c_str())), "PNG")) return FALSE;
vexa/core/console_journal.cpp|wrapper OpenFileAt: the console set'"'"'s own files in its folder, opened without following a link or blocking and refused when no regular file; its callers name the flags|int fd = openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_journal.cpp|the console set'"'"'s own temporary (on an undo the older file it kept) copied in place into a target with more than one hard link|int from = OpenFileAt(dir, source, O_RDONLY);
vexa/core/console_journal.cpp|the older file a step of the console set replaces, copied aside first so that an interrupted commit can put it back|int from = OpenFileAt(dir, source, O_RDONLY);
vexa/core/console_journal.cpp|a file of the console set hashed at its commit or recovery, to tell its contents (old or new) from the journal'"'"'s record; opened without following a link or blocking, refused when no regular file|int fd = OpenFileAt(dir, name, O_RDONLY);
vexa/core/console_journal.cpp|the set'"'"'s key beside its lock, made by the program itself, read without following a link or blocking and refused unless a private regular file of the user|int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_journal.cpp|the console set'"'"'s journal, read at its recovery without following a link or blocking, refused when no regular file|int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
vexa/core/console_journal.cpp|a file of the console set and the two contents it may hold, compared byte by byte to tell a copy in place that a crash cut (files of the set, opened without following a link or blocking)|int fd[3] = {OpenFileAt(dir, dst, O_RDONLY), OpenFileAt(dir, a, O_RDONLY), OpenFileAt(dir, b, O_RDONLY)};
vexa/core/console_run.cpp|the console set'"'"'s own temporary, the same run wrote it, moved beside the target a link leads to|int from = to >= 0 ? open(e.tmp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
vexa/instruments/netcdf_import.cpp|the checked input'"'"'s own open descriptor by its /proc/self/fd name: the library reads the very file that was checked|if (!NcOk(nc__open(run.input.FdPath().c_str(), NC_NOWRITE, &buffer, &NetCdf.NC_ID))) return FALSE;
vexa/models/fg_engine_impl.h|wrapper FgOpen: every caller writes ("w", "wb", "a"); the matrix is read through the checked input|return _wfopen(Utf8ToWide(FgPath(name)).c_str(), Utf8ToWide(mode).c_str());
vexa/rotor/whole_input.cpp|a stream over bytes already read through the checked input (memory, no file)|FILE *fp = fmemopen(bytes_.empty() ? &none : bytes_.data(), bytes_.size(), "rb");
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

# A literal read mode: "r", "rb", "rt" (wide or not, a ",ccs=" part allowed),
# not "r+" (an open for update, a writer).
READ_MODE='L?"r[bt]?[bt]?(,[^"]*)?"'
# Any literal mode.
ANY_MODE='L?"[rwa][bt+]?[bt+]?[bt+]?(,[^"]*)?"'
FOPEN='(^|[^A-Za-z_.>])(std::|::)?(_wfopen|fopen|_wfreopen|freopen)\('
OPEN='(^|[^A-Za-z_.>])(::)?(_w)?s?open(at|64|at64)?\('
WRITE_FLAG='O_(WRONLY|RDWR|CREAT|APPEND|TRUNC)'
ACCESS_FLAG='O_(RDONLY|WRONLY|RDWR)'
STREAM='(^|[^A-Za-z_])(std::)?(w?ifstream|basic_ifstream|w?fstream)([^A-Za-z_0-9]|$)'
NETCDF='(^|[^A-Za-z_])nc__?open(_par)?\('
QT='(^|[^A-Za-z_])(QFile|QImageReader|QSettings)([^A-Za-z_0-9]|$)|QIODevice::Read(Only|Write)|\.load\(QString'

wrapper_alt=$(echo $WRAPPERS | tr ' ' '|')
WRAPPER_CALL="(^|[^A-Za-z_.>])($wrapper_alt)\\("
# The head of a definition or declaration of a wrapper: its name with a
# parameter list (taken out before the calls are looked for).
WRAPPER_DECL="(^|[^A-Za-z_.>])($wrapper_alt)\\((const )?[A-Za-z_][A-Za-z_0-9:<>]*( ?[*&]+ ?| )[A-Za-z_][A-Za-z_0-9]*(,|\\))"

# A call with its arguments (one level of parentheses inside them).
call_of() { echo "(^|[^A-Za-z_.>])($1)\\(([^;\"()]|\"[^\"]*\"|\\([^;()]*\\))*\\)"; }
checked_alt=$(echo $CHECKED_OPENERS | tr ' ' '|')
NOT_BY_NAME=$(call_of "(_w)?fdopen|$checked_alt")

# The statements on stdin ("<source>|<line>|<text>") that are plain reads. The
# calls that open no file by name or that are the checked input's (an fdopen
# of a descriptor opened before, CHECKED_OPENERS), and the heads of the
# wrappers' own definitions, are taken out of the text first.
plain_reads() {
  awk -v read_mode="$READ_MODE" -v any_mode="$ANY_MODE" -v fopen_re="$FOPEN" -v open_re="$OPEN" \
      -v write_flag="$WRITE_FLAG" -v stream_re="$STREAM" -v netcdf_re="$NETCDF" -v qt_re="$QT" \
      -v wrapper_call="$WRAPPER_CALL" -v wrapper_decl="$WRAPPER_DECL" -v not_by_name="$NOT_BY_NAME" '
    {
      t = $0
      sub(/^[^|]*[|][0-9]+[|]/, "", t)
      gsub(not_by_name, " CHECKED()", t)
      gsub(wrapper_decl, " DECL(", t)
      hit = 0
      if (t ~ read_mode) hit = 1
      else if (t ~ fopen_re && t !~ any_mode) hit = 1
      else if (t ~ open_re && t !~ /O_DIRECTORY/ && t !~ write_flag) hit = 1
      else if (t ~ stream_re || t ~ netcdf_re || t ~ qt_re) hit = 1
      else if (t ~ wrapper_call && t !~ any_mode && t !~ write_flag) hit = 1
      if (hit) print
    }'
}

bad=0
entries=$(printf '%s\n' "$READS" | grep -v '^$')
sources=$(find platform/src vexa qor kaltor kiv nembo \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)
found=$(statements $sources | plain_reads)
compare_listed "$found" "$entries" \
  'read not through the checked input (open it with CheckedInput or PlatformOpenInput, or list it in READS with its reason)' \
  'listed read not in the source (update READS)' || bad=1

# Reasons, and the openers with their wrappers.
report=$(awk -v fopen_re="$FOPEN" \
    -v open_re="$OPEN" -v any_mode="$ANY_MODE" -v access_flag="$ACCESS_FLAG" -v wrapper_call="$WRAPPER_CALL" \
    -v wrapper_decl="$WRAPPER_DECL" -v not_by_name="$NOT_BY_NAME" -v wrappers="$WRAPPERS" '
  BEGIN {
    n = split(wrappers, w, " ")
    for (i = 1; i <= n; i++) known[w[i]] = 1
  }
  $0 == "" { next }
  {
    f = $0; sub(/\|.*/, "", f)
    rest = substr($0, length(f) + 2)
    reason = rest; sub(/\|.*/, "", reason)
    text = substr(rest, length(reason) + 2)
    if (reason == "") print "listed read without a reason: " f ": " text
    t = text
    gsub(not_by_name, " CHECKED()", t)
    gsub(wrapper_decl, " DECL(", t)
    v = (t ~ fopen_re && t !~ any_mode) || (t ~ open_re && t !~ /O_DIRECTORY/ && t !~ access_flag) ||
        (t ~ wrapper_call && t !~ any_mode && t !~ access_flag)
    if (!v) next
    name = ""
    if (reason ~ /^wrapper [A-Za-z_][A-Za-z_0-9]*:/) { name = reason; sub(/^wrapper /, "", name); sub(/:.*/, "", name) }
    if (name == "")
      print "an open whose mode is no literal, listed without its wrapper (reason \"wrapper <Name>: ...\"): " f ": " text
    else if (!(name in known))
      print "wrapper [" name "] not in WRAPPERS (its callers must be checked): " f ": " text
    else
      served[name] = 1
  }
  END {
    for (i = 1; i <= n; i++)
      if (!(w[i] in served)) print "name in WRAPPERS that no listed opener serves (update WRAPPERS): " w[i]
  }' <<<"$entries")
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  bad=1
fi
exit $bad
