#!/usr/bin/env bash
# The writers check on a scratch copy of the tree and the program's objects
# of the build given (default build/), the changed sources compiled again
# into the scratch folder: the copy passes, and a table of departures
# planted side by side is refused, each named at its place. Source by
# source: a new source that renames or writes without being listed, a listed
# writer that stops writing or stops syncing as its kind says, a plain
# writer that syncs, wide text in a binary replace stream, a raw fsync
# outside the platform layer, the scratch spectrum linked to the durable
# writer. Call by call: a plain open for writing or for update added to a
# listed source, a second copy of a listed call, a listed call gone, a
# durable plain open whose function no longer syncs; an fopen whose mode is
# a variable, in a new source and in a listed one; a file copied over an
# existing one by std::filesystem. And what a line's spelling hid, seen now
# in the objects: a macro that expands to fopen, fopen and open written with
# a space, the modes "a+" and L"r+b", freopen of stdout, _wopen with O_RDWR,
# the program's OpenFileAt with write flags, a writable shared mmap, fdopen
# of an open, an output stream, a std::basic_fstream and a std::filebuf
# opened for output, an inline writer in a header of platform/include,
# QImage and QPixmap saved by name, syscall(SYS_openat) with write flags, a
# pointer to fopen, flags with a conditional O_CREAT, a write between two
# block comments, renameat and a pointer to fsync outside the platform
# layer; and sources the build does not compile: a new top-level folder, a
# .cc source and a .hpp header that no source includes.
# Usage: bash tests/scripts/check_writers_test.sh [build folder]
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-writers.sh vexa_writers_test

copy_tree vexa qor kaltor nembo kiv platform
use_objects "${1:-$src/build}"

expect_pass

unlisted='writer not under the durability rule (add it to WRITERS with how it syncs)'
call='write call not accounted for (list it in CALLS under its kind)'
raw='raw fsync or rename outside the platform layer (use the calls of platform/file.h)'
named() { echo "$call: $1:$2:"; }

# Lines changed first: the lines added after them keep their numbers. A
# call taken out is replaced by one that does nothing, so that the source
# still compiles.
nosync='1i template <class... A> static int PlantedUnsynced(A...) { return 1; }'
edit vexa/opseq/replace_file.cpp "$nosync"
edit vexa/opseq/replace_file.cpp 's/PlatformSyncWritten(\|PlatformRenameOver(/PlantedUnsynced(/g'
edit vexa/core/debug_log.cpp 's/PlatformCloseSynced(Debug.fp, DEBUG_LOG_FLNM)/fclose(Debug.fp)/'
edit vexa/numerics/splines.cpp '/PlatformReplaceFile out;/,/out.Commit();/d'
edit vexa/app/connect.cpp 's/OpsLinks.SimFIWriteBin = SimFIWriteBinScratch;/OpsLinks.SimFIWriteBin = SimFIWriteBin;/'
edit kaltor/zero_field.cpp 's|^\( *\)FILE \*fd = kt_fopen("TRSDAT2NF.dbs", "wb");|&\n\1FILE *fd2 = kt_fopen("TRSDAT2NF.dbs", "wb");|'
edit kaltor/zero_field.cpp 's|FILE \*fq = kt_fopen("TRSDAT3NF.dbs", "wb");|FILE *fq = nullptr;|'
edit vexa/rotor/rotor_file.cpp "$nosync"
edit vexa/rotor/rotor_file.cpp 's/PlatformSyncWritten(\|PlatformRenameOver(/PlantedUnsynced(/g'

add vexa/opseq/ops_control.cpp '#include <cstdio>'
add vexa/opseq/ops_control.cpp 'static int Move(const char *a, const char *b) { return std::rename(a, b); }'
move=$at
r=vexa/opseq/ops_report.cpp
add $r '#include <cstdio>' '#include <fcntl.h>' '#include <filesystem>' '#include <string>' '#include "platform/file.h"'
add $r 'static FILE *Trace() { return _wfopen(L"trace.txt", L"w"); }'
trace=$at
add $r 'static int Update(const char *n) { return open(n, O_RDWR); }'
update=$at
add $r \
  'static FILE *Trace(const char *name, const char *mode) { return std::fopen(name, mode); }' \
  'static void Keep(const std::string &a, const std::string &b) { std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing); }'
given=$at
add vexa/opseq/smooth_ops.cpp 'static void Keep(FILE *f) { PlatformCloseSynced(f, L"list"); }'
add vexa/numerics/array_files.cpp '#include <cwchar>'
add vexa/numerics/array_files.cpp 'static void Note(FILE *f) { fwprintf(f, L"note"); }'
add vexa/opseq/osi_frame.cpp '#include <unistd.h>'
add vexa/opseq/osi_frame.cpp 'static void Flush(int fd) { fsync(fd); }'
flush=$at
v=vexa/simfiles/vxs_write.cpp
add $v '#include <filesystem>' '#include <string>'
add $v 'static FILE *Extra(const wchar_t *n) { return _wfopen(n, L"w"); }'
extra=$at
add $v \
  'static FILE *Reopen(const std::wstring &n, const wchar_t *how) { return _wfopen(n.c_str(), how); }' \
  'namespace fs = std::filesystem;' \
  'static void Keep(const fs::path &a, const fs::path &b) {' \
  '  fs::copy(a, b,' \
  '           fs::copy_options::update_existing);' \
  '}'
reopen_how=$at
add vexa/simfiles/asn_files.cpp '#include <cstdio>'
add vexa/simfiles/asn_files.cpp \
  'static FILE *Patch(const char *n) {' \
  '  return fopen(n,' \
  '               "r+b");' \
  '}'
patch=$((at + 1))

add platform/include/platform/scribble.h \
  '// A planted inline writer.' \
  '#pragma once' \
  '#include <cstdio>' \
  'inline bool Scribble(const char *n) {' \
  '  FILE *f = fopen(n, "w");' \
  '  return f && fclose(f) == 0;' \
  '}'
scribble=$((at + 4))
g=vexa/display/gui/residuals.cpp
add $g '#include <QImage>' '#include <QPixmap>' '#include <fcntl.h>' '#include <sys/mman.h>' '#include <sys/syscall.h>' \
  '#include <unistd.h>' '#include <cstdio>' '#include <fstream>' '#include "platform/scribble.h"' \
  'namespace console_journal { int OpenFileAt(int dir, const std::string &name, int flags); }'
add $g '#define SCRIBBLE_OPEN(n) fopen(n, "w")' 'FILE *PlantedMacro(const char *n) { return SCRIBBLE_OPEN(n); }'
macro=$((at + 1))
add $g 'FILE *PlantedSpaced(const char *n) { return fopen (n, "w"); }'
spaced=$at
add $g 'int PlantedSpacedOpen(const char *n) { return open (n, O_WRONLY | O_CREAT | O_TRUNC, 0666); }'
spaced_open=$at
add $g 'FILE *PlantedAppend(const char *n) { return fopen(n, "a+"); }'
append=$at
add $g 'FILE *PlantedWideUpdate(const wchar_t *n) { return _wfopen(n, L"r+b"); }'
wide_update=$at
add $g 'FILE *PlantedStdout(const char *n) { return freopen(n, "w", stdout); }'
std_out=$at
add $g 'int PlantedWideReadWrite(const wchar_t *n) { return _wopen(n, O_RDWR); }'
wide_rw=$at
add $g 'int PlantedAt(int dir, const std::string &n) { return console_journal::OpenFileAt(dir, n, O_WRONLY | O_CREAT); }'
open_at=$at
add $g 'void *PlantedMap(int fd, size_t n) { return mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); }'
map=$at
add $g 'FILE *PlantedWrapped(const char *n) { return fdopen(open(n, O_WRONLY | O_CREAT | O_TRUNC, 0666), "w"); }'
wrapped=$at
add $g 'bool PlantedOut(const char *n) { std::ofstream out(n); return out.good(); }'
out=$at
add $g 'bool PlantedBoth(const char *n) { std::basic_fstream<char> f(n, std::ios::out); return f.good(); }'
both=$at
add $g 'bool PlantedBuf(const char *n) { std::filebuf b; return b.open(n, std::ios::out) != nullptr; }'
buf=$at
add $g 'bool PlantedScribble(const char *n) { return Scribble(n); }'
add $g 'bool PlantedImage(const QImage &img, const QString &n) { return img.save(n); }'
image=$at
add $g 'bool PlantedPixmap(const QPixmap &pix, const QString &n) { return pix.save(n, "PNG"); }'
pixmap=$at
add $g 'long PlantedSys(const char *n) { return syscall(SYS_openat, AT_FDCWD, n, O_WRONLY | O_CREAT, 0666); }'
sys=$at
add $g 'FILE *PlantedPointer(const char *n) {' '  FILE *(*op)(const char *, const char *) = fopen;' '  return op(n, "w");' '}'
pointer=$((at + 1))
add $g 'int PlantedConditional(const char *n, bool make) { return open(n, O_WRONLY | (make ? O_CREAT : 0), 0666); }'
conditional=$at
add $g '/* a planted write */ FILE *PlantedBetween(const char *n) { return fopen(n, "w"); } /* between comments */'
between=$at
add $g 'int PlantedRenameAt(const char *a, const char *b) { return renameat(AT_FDCWD, a, AT_FDCWD, b); }'
rename_at=$at
add $g 'int PlantedSyncPointer(int fd) { int (*s)(int) = fsync; return s(fd); }'
sync_pointer=$at

add extras/scribble.cpp '#include <cstdio>' 'FILE *PlantedFolder(const char *n) { return fopen(n, "w"); }'
add vexa/numerics/scribble.cc '#include <cstdio>' 'FILE *PlantedCc(const char *n) { return fopen(n, "w"); }'
add vexa/numerics/scribble.hpp '#pragma once' '#include <cstdio>' 'inline FILE *PlantedHpp(const char *n) { return fopen(n, "w"); }'

run_check
expect_named "an unlisted source renames" "$unlisted: vexa/opseq/ops_control.cpp" "    $move|"
expect_named "an unlisted source writes a file" "$unlisted: vexa/opseq/ops_report.cpp" "    $trace|"
expect_named "a durable writer stops syncing" 'listed as durable without the replace writer or a sync: vexa/opseq/replace_file.cpp'
expect_named "a log stops being synced at its close" 'listed as synced at its close without a sync: vexa/core/debug_log.cpp'
expect_named "a listed writer writes no more" 'listed writer no longer writes, syncs or renames (update WRITERS): vexa/numerics/splines.cpp'
expect_named "a scratch writer syncs" 'listed as written plainly, but it syncs (update its kinds): vexa/opseq/smooth_ops.cpp'
expect_named "wide text beside a binary replace stream" 'wide text in a source with a binary replace stream (a byte stream: open wide text in a text mode): vexa/numerics/array_files.cpp'
expect_named "a raw fsync outside the platform layer" "$raw: vexa/opseq/osi_frame.cpp:$flush: fsync"
expect_named "the scratch spectrum linked to the durable writer" 'the scratch spectrum of the file operations and the GA scoring is not written plainly'
expect_named "a plain open for writing added to a durable source" "$(named $v $extra)"
expect_named "an open for update over two lines added to a durable source" "$(named vexa/simfiles/asn_files.cpp $patch)"
expect_named "an unlisted source opens a file for update" "$unlisted: vexa/opseq/ops_report.cpp" "    $update|"
expect_named "a listed scratch call made a second time" "$call: kaltor/zero_field.cpp:" 'FILE *fd2 = kt_fopen("TRSDAT2NF.dbs", "wb");'
expect_named "a listed call gone from its source" 'listed write call not in the source (update CALLS): kaltor/zero_field.cpp: FILE *fq = kt_fopen("TRSDAT3NF.dbs", "wb");'
expect_named "a durable plain open whose function no longer syncs" 'plain open listed as durable without a sync and rename in its function: vexa/rotor/rotor_file.cpp:'
expect_named "an unlisted source opens with a mode it is given and copies a file over another" \
  "$unlisted: vexa/opseq/ops_report.cpp" "    $given|" 'return std::fopen(name, mode); }' 'copy_options::overwrite_existing); }'
expect_named "a listed source opens with a mode it is given and copies a folder over another" \
  "$(named $v $reopen_how)" 'return _wfopen(n.c_str(), how); }' 'fs::copy(a, b, fs::copy_options::update_existing);'
expect_named "a macro that expands to fopen" "$(named $g $macro)"
expect_named "fopen written with a space" "$(named $g $spaced)"
expect_named "open written with a space" "$(named $g $spaced_open)"
expect_named "the mode a+" "$(named $g $append)"
expect_named "_wfopen with r+b" "$(named $g $wide_update)"
expect_named "freopen of stdout" "$(named $g $std_out)"
expect_named "_wopen with O_RDWR" "$(named $g $wide_rw)"
expect_named "OpenFileAt with write flags" "$(named $g $open_at)"
expect_named "a writable shared mmap" "$(named $g $map)"
expect_named "fdopen of an open" "$(named $g $wrapped)"
expect_named "an output stream" "$(named $g $out)"
expect_named "a std::basic_fstream for output" "$(named $g $both)"
expect_named "a std::filebuf opened for output" "$(named $g $buf)"
expect_named "an inline writer in a header of platform/include" "$unlisted: platform/include/platform/scribble.h" "    $scribble|"
expect_named "a QImage saved by name" "$(named $g $image)"
expect_named "a QPixmap saved by name" "$(named $g $pixmap)"
expect_named "syscall(SYS_openat) with write flags" "$(named $g $sys)"
expect_named "a pointer to fopen" "$(named $g $pointer)"
expect_named "flags with a conditional O_CREAT" "$(named $g $conditional)"
expect_named "a write between two block comments" "$(named $g $between)"
expect_named "renameat outside the platform layer" "$raw: $g:$rename_at: renameat"
expect_named "a pointer to fsync outside the platform layer" "$raw: $g:$sync_pointer: fsync"
expect_named "a new top-level folder" 'source of the program with no object (add it to a library or program in its folder'"'"'s CMakeLists.txt, so that it is built and checked): extras/scribble.cpp'
expect_named "a .cc source" 'source of the program with no object (add it to a library or program in its folder'"'"'s CMakeLists.txt, so that it is built and checked): vexa/numerics/scribble.cc'
expect_named "a .hpp header no source includes" 'header of the program that no source includes (include it from a source of the program, or remove it): vexa/numerics/scribble.hpp'

exit $fail
