#!/usr/bin/env bash
# The readers check on a scratch copy of the tree and the program's objects
# of the build given (default build/), the changed sources compiled again
# into the scratch folder: the copy passes, and a table of plain reads
# planted side by side is refused, each read named at its place. The reads
# a line's spelling showed before: a read mode given to fopen, _wfopen or
# freopen (also over two lines), open without write flags, an input stream,
# netCDF or Qt opening a file by name, a program wrapper called with a read
# mode, a new wrapper whose mode is a variable and a wrapper of a wrapper, a
# listed read made a second time and a listed read gone from its source. And
# what the spelling hid, seen now in the objects: a macro that expands to
# fopen, fopen and open written with a space, the modes "r+", "a+" and
# L"r+b", freopen of stdin for update, open, _wopen and the program's
# OpenFileAt with O_RDWR, mmap of such a descriptor, fdopen of an open, a
# std::basic_fstream, a std::filebuf opened, an inline reader in a header
# of platform/include, QImage and QPixmap made from a name and an image
# loaded from a name, std::filesystem::copy_file, syscall(SYS_openat), a
# pointer to fopen (kept in a variable and in a table), flags with a
# conditional O_CREAT, a read between two block comments; and sources the
# build does not compile: a new top-level folder, a .cc source and a .hpp
# header that no source includes. An open of the checked input passes.
# Usage: bash tests/scripts/check_readers_test.sh [build folder]
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-readers.sh vexa_readers_test

copy_tree vexa qor kaltor nembo kiv platform
use_objects "${1:-$src/build}"

expect_pass

plain='read not through the checked input (open it with CheckedInput or PlatformOpenInput, or list it in READS with its reason)'
named() { echo "$plain: $1:$2:"; }

# Lines changed first: the lines added after them keep their numbers.
edit platform/src/core/file.cpp 's|^\( *\)FILE \*fp = fopen("/proc/self/status", "r");|&\n\1FILE *fp2 = fopen("/proc/self/status", "r");|'
edit vexa/instruments/netcdf_import.cpp 's|nc__open(run.input.FdPath().c_str(),|nc__open(NetCdf.Num_TFlnm,|'

add platform/include/platform/peek.h \
  '// A planted inline reader.' \
  '#pragma once' \
  '#include <cstdio>' \
  'inline int PeekByte(const char *n) {' \
  '  FILE *f = fopen(n, "rb");' \
  '  int c = f ? fgetc(f) : EOF;' \
  '  if (f) fclose(f);' \
  '  return c;' \
  '}'
peek=$((at + 4))

g=vexa/display/gui/residuals.cpp
add $g '#include <QFile>' '#include <QImage>' '#include <QPixmap>' '#include <fcntl.h>' '#include <sys/mman.h>' \
  '#include <sys/syscall.h>' '#include <unistd.h>' '#include <cstdio>' '#include <filesystem>' '#include <fstream>' \
  '#include "platform/peek.h"' 'namespace console_journal { int OpenFileAt(int dir, const std::string &name, int flags); }'
add $g 'FILE *PlantedWide() { return _wfopen(L"peek.txt", L"r"); }'
wide=$at
add $g 'FILE *PlantedBack(const char *n) {' '  return std::fopen(n,' '                    "rb");' '}'
back=$((at + 1))
add $g 'int PlantedRaw(const char *n) { return open(n, O_RDONLY | O_CLOEXEC); }'
raw=$at
add $g 'bool PlantedStream(const char *n) { std::ifstream in(n); return in.good(); }'
stream=$at
add $g 'bool PlantedQt(const QString &n) { QFile f(n); return f.open(QIODevice::ReadOnly); }'
qt=$at
add $g 'FILE *PlantedAny(const char *n, const char *m) { return fopen(n, m); }'
any=$at
add $g 'FILE *PlantedStdin(const char *n) { return freopen(n, "r", stdin); }'
stdin_read=$at
add $g '#define PEEK_OPEN(n) fopen(n, "r")' 'FILE *PlantedMacro(const char *n) { return PEEK_OPEN(n); }'
macro=$((at + 1))
add $g 'FILE *PlantedSpaced(const char *n) { return fopen (n, "r"); }'
spaced=$at
add $g 'int PlantedSpacedOpen(const char *n) { return open (n, O_RDONLY); }'
spaced_open=$at
add $g 'FILE *PlantedUpdate(const char *n) { return fopen(n, "r+"); }'
update=$at
add $g 'FILE *PlantedAppendRead(const char *n) { return fopen(n, "a+"); }'
append_read=$at
add $g 'FILE *PlantedWideUpdate(const wchar_t *n) { return _wfopen(n, L"r+b"); }'
wide_update=$at
add $g 'FILE *PlantedReopen(const char *n) { return freopen(n, "r+", stdin); }'
reopen=$at
add $g 'int PlantedReadWrite(const char *n) { return open(n, O_RDWR); }'
read_write=$at
add $g 'int PlantedWideReadWrite(const wchar_t *n) { return _wopen(n, O_RDWR); }'
wide_read_write=$at
add $g 'void *PlantedMap(int fd, size_t n) { return mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); }'
map=$at
add $g 'FILE *PlantedWrapped(const char *n) { return fdopen(open(n, O_RDONLY), "r"); }'
wrapped=$at
add $g 'bool PlantedBoth(const char *n) { std::basic_fstream<char> f(n); return f.good(); }'
both=$at
add $g 'bool PlantedBuf(const char *n) { std::filebuf b; return b.open(n, std::ios::in) != nullptr; }'
buf=$at
add $g 'int PlantedPeek(const char *n) { return PeekByte(n); }'
add $g 'QImage PlantedImage(const QString &n) { return QImage(n); }'
image=$at
add $g 'QPixmap PlantedPixmap(const QString &n) { return QPixmap(n); }'
pixmap=$at
add $g 'bool PlantedLoad(QImage *img, const QString &v) { return img->load(v); }'
load=$at
add $g 'bool PlantedCopy(const char *a, const char *b) { return std::filesystem::copy_file(a, b); }'
copy=$at
add $g 'long PlantedSys(const char *n) { return syscall(SYS_openat, AT_FDCWD, n, O_RDONLY); }'
sys=$at
add $g 'FILE *PlantedPointer(const char *n) {' '  FILE *(*op)(const char *, const char *) = fopen;' '  return op(n, "r");' '}'
pointer=$((at + 1))
add $g 'FILE *(*const planted_openers[])(const char *, const char *) = {fopen};'
add $g 'int PlantedConditional(const char *n, bool make) { return open(n, O_RDONLY | (make ? O_CREAT : 0), 0666); }'
conditional=$at
add $g '/* a planted read */ FILE *PlantedBetween(const char *n) { return fopen(n, "r"); } /* between comments */'
between=$at

add vexa/instruments/sensor_files.cpp '#include <netcdf.h>' '#include "vexa/numerics/checked_input.h"'
add vexa/instruments/sensor_files.cpp 'int PlantedNetCdf(const char *n, int *id) { return nc_open(n, NC_NOWRITE, id); }'
netcdf=$at
add vexa/instruments/sensor_files.cpp 'FILE *PlantedChecked(CheckedInput *in) { return in->Open(L"peek.txt") ? in->Stream() : nullptr; }'
checked=$at

add kaltor/output.cpp 'FILE *PlantedExtra() { return kt_fopen("EXTRA.dbs", "rb"); }'
extra=$at
add kaltor/output.cpp 'FILE *PlantedAgain(const std::string &n, const char *m) { return kt_fopen(n + ".x", m); }'
again=$at

add $g 'int PlantedAt(int dir, const std::string &n) { return console_journal::OpenFileAt(dir, n, O_RDWR); }'
open_at=$at

add extras/peek.cpp '#include <cstdio>' 'FILE *PlantedFolder(const char *n) { return fopen(n, "r"); }'
add vexa/numerics/peek.cc '#include <cstdio>' 'FILE *PlantedCc(const char *n) { return fopen(n, "r"); }'
add vexa/numerics/peek.hpp '#pragma once' '#include <cstdio>' 'inline FILE *PlantedHpp(const char *n) { return fopen(n, "r"); }'

run_check
expect_named "a wide read in text mode" "$(named $g $wide)"
expect_named "a binary read written over two lines" "$(named $g $back)"
expect_named "a descriptor open without write flags" "$(named $g $raw)"
expect_named "an input file stream" "$(named $g $stream)"
expect_named "a netCDF file opened by name" "$(named vexa/instruments/sensor_files.cpp $netcdf)"
expect_named "a Qt file read" "$(named $g $qt)"
expect_named "a program wrapper called with a read mode" "$(named kaltor/output.cpp $extra)"
expect_named "a new wrapper whose mode is a variable" "$(named $g $any)"
expect_named "a wrapper of a wrapper" "$(named kaltor/output.cpp $again)"
expect_named "stdin reopened on a file" "$(named $g $stdin_read)"
expect_named "a listed read made a second time" "$plain: platform/src/core/file.cpp:" 'FILE *fp2 = fopen("/proc/self/status", "r");'
expect_named "a listed read gone from its source" 'listed read not in the source (update READS): vexa/instruments/netcdf_import.cpp:'
expect_named "a macro that expands to fopen" "$(named $g $macro)"
expect_named "fopen written with a space" "$(named $g $spaced)"
expect_named "open written with a space" "$(named $g $spaced_open)"
expect_named "the mode r+" "$(named $g $update)"
expect_named "the mode a+" "$(named $g $append_read)"
expect_named "_wfopen with r+b" "$(named $g $wide_update)"
expect_named "freopen of stdin for update" "$(named $g $reopen)"
expect_named "open with O_RDWR" "$(named $g $read_write)"
expect_named "_wopen with O_RDWR" "$(named $g $wide_read_write)"
expect_named "mmap of a descriptor" "$(named $g $map)"
expect_named "OpenFileAt with O_RDWR" "$(named $g $open_at)"
expect_named "fdopen of an open" "$(named $g $wrapped)"
expect_named "a std::basic_fstream" "$(named $g $both)"
expect_named "a std::filebuf opened" "$(named $g $buf)"
expect_named "an inline reader in a header of platform/include" "$(named platform/include/platform/peek.h $peek)"
expect_named "a QImage made from a name" "$(named $g $image)"
expect_named "a QPixmap made from a name" "$(named $g $pixmap)"
expect_named "an image loaded from a name" "$(named $g $load)"
expect_named "std::filesystem::copy_file" "$(named $g $copy)"
expect_named "syscall(SYS_openat)" "$(named $g $sys)"
expect_named "a pointer to fopen kept in a variable" "$(named $g $pointer)"
expect_named "a pointer to fopen kept in a table" "$(named $g 0)" '[fopen kept in data]'
expect_named "flags with a conditional O_CREAT" "$(named $g $conditional)"
expect_named "a read between two block comments" "$(named $g $between)"
expect_named "a new top-level folder" 'source of the program with no object (add it to a library or program in its folder'"'"'s CMakeLists.txt, so that it is built and checked): extras/peek.cpp'
expect_named "a .cc source" 'source of the program with no object (add it to a library or program in its folder'"'"'s CMakeLists.txt, so that it is built and checked): vexa/numerics/peek.cc'
expect_named "a .hpp header no source includes" 'header of the program that no source includes (include it from a source of the program, or remove it): vexa/numerics/peek.hpp'
expect_unnamed "an open of the checked input" "vexa/instruments/sensor_files.cpp:$checked:"

exit $fail
