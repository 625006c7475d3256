#!/usr/bin/env bash
# The readers check on a scratch copy of the tree: the copy passes, and each
# kind of plain read planted into it makes the check fail and name the place:
# a read by fopen or _wfopen in a read mode (also written over two lines), by
# open without write flags, by an input stream, by netCDF or Qt by name, a
# program wrapper called with a read mode, a new wrapper whose mode is a
# variable and a wrapper of a wrapper, a listed read made a second time and a
# listed read gone from its source. An open of the checked input and an
# fdopen of a descriptor opened before are no plain reads.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-readers.sh vexa_readers_test

copy_tree vexa qor kaltor nembo kiv platform/src

expect_pass

plain='read not through the checked input (open it with CheckedInput or PlatformOpenInput, or list it in READS with its reason)'

plant vexa/opseq/ops_report.cpp 'static FILE *Peek() { return _wfopen(L"peek.txt", L"r"); }'
expect_refusal "a wide read in text mode" "$plain: vexa/opseq/ops_report.cpp:"

plant qor/scan.cpp \
  'static FILE *Back(const char *n) {' \
  '  return std::fopen(n,' \
  '                    "rb");' \
  '}'
expect_refusal "a binary read written over two lines" "$plain: qor/scan.cpp:"

plant kaltor/output.cpp 'static int Raw(const char *n) { return open(n, O_RDONLY | O_CLOEXEC); }'
expect_refusal "a descriptor open without write flags" "$plain: kaltor/output.cpp:"

plant kiv/model.cpp 'static bool Has(const char *n) { std::ifstream in(n); return in.good(); }'
expect_refusal "an input file stream" "$plain: kiv/model.cpp:"

plant vexa/instruments/sensor_files.cpp 'static int Peek(const char *n, int *id) { return nc_open(n, NC_NOWRITE, id); }'
expect_refusal "a netCDF file opened by name" "$plain: vexa/instruments/sensor_files.cpp:"

plant platform/src/gui/commdlg.cpp 'static bool Peek(const QString &n) { QFile f(n); return f.open(QIODevice::ReadOnly); }'
expect_refusal "a Qt file read" "$plain: platform/src/gui/commdlg.cpp:"

plant kaltor/output.cpp 'static FILE *Extra() { return kt_fopen("EXTRA.dbs", "rb"); }'
expect_refusal "a program wrapper called with a read mode" "$plain: kaltor/output.cpp:"

plant vexa/numerics/splines.cpp 'static FILE *Any(const char *n, const char *m) { return fopen(n, m); }'
expect_refusal "a new wrapper whose mode is a variable" "$plain: vexa/numerics/splines.cpp:"

plant kaltor/run.cpp 'static FILE *Again(const std::string &n, const char *m) { return kt_fopen(n + ".x", m); }'
expect_refusal "a wrapper of a wrapper" "$plain: kaltor/run.cpp:"

change platform/src/core/file.cpp 's|^\( *\)FILE \*fp = fopen("/proc/self/status", "r");|&\n\1FILE *fp = fopen("/proc/self/status", "r");|'
expect_refusal "a listed read made a second time" "$plain: platform/src/core/file.cpp:"

change vexa/instruments/netcdf_import.cpp 's|nc__open(run.input.FdPath().c_str(),|nc__open(NetCdf.Num_TFlnm,|'
expect_refusal "a listed read gone from its source" 'listed read not in the source (update READS): vexa/instruments/netcdf_import.cpp:'

plant vexa/opseq/ops_report.cpp 'static FILE *Checked(CheckedInput *in) { return in->Open(L"peek.txt") ? in->Stream() : fdopen(in->Fd(), "rb"); }'
expect_accept "an open of the checked input and an fdopen are no plain reads"

exit $fail
