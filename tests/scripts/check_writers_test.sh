#!/usr/bin/env bash
# The writers check on a scratch copy of the tree: the copy passes, and each
# kind of departure planted into it (a new source that renames or writes
# without being listed, a listed writer that stops writing or stops syncing
# as its kind says, a plain writer that syncs, wide text in a binary replace
# stream, a raw fsync outside the platform layer, the scratch spectrum linked
# to the durable writer; and call by call: a plain open for writing or for
# update added to a listed source, a second copy of a listed call, a listed
# call gone, a durable plain open whose function no longer syncs; an fopen
# whose mode is a variable, in a new source and in a listed one; a file
# copied over an existing one by std::filesystem) makes the check fail and
# name the place.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-writers.sh vexa_writers_test

copy_tree vexa qor kaltor nembo kiv platform/src

expect_pass

plant vexa/opseq/ops_control.cpp 'static int Move(const char *a, const char *b) { return std::rename(a, b); }'
expect_refusal "an unlisted source renames" 'writer not under the durability rule (add it to WRITERS with how it syncs): vexa/opseq/ops_control.cpp'

plant vexa/opseq/ops_report.cpp 'static FILE *Trace() { return _wfopen(L"trace.txt", L"w"); }'
expect_refusal "an unlisted source writes a file" 'writer not under the durability rule (add it to WRITERS with how it syncs): vexa/opseq/ops_report.cpp'

change vexa/opseq/replace_file.cpp 's/PlatformSyncWritten(\|PlatformRenameOver(/Missing(/g'
expect_refusal "a durable writer stops syncing" 'listed as durable without the replace writer or a sync: vexa/opseq/replace_file.cpp'

change vexa/core/debug_log.cpp 's/PlatformCloseSynced(Debug.fp, DEBUG_LOG_FLNM)/fclose(Debug.fp)/'
expect_refusal "a log stops being synced at its close" 'listed as synced at its close without a sync: vexa/core/debug_log.cpp'

change vexa/numerics/splines.cpp '/PlatformReplaceFile out;\|out\.Open(/d'
expect_refusal "a listed writer writes no more" 'listed writer no longer writes, syncs or renames (update WRITERS): vexa/numerics/splines.cpp'

plant vexa/opseq/smooth_ops.cpp 'static void Keep(FILE *f) { PlatformCloseSynced(f, L"list"); }'
expect_refusal "a scratch writer syncs" 'listed as written plainly, but it syncs (update its kinds): vexa/opseq/smooth_ops.cpp'

plant vexa/numerics/array_files.cpp 'static void Note(FILE *f) { fwprintf(f, L"note"); }'
expect_refusal "wide text beside a binary replace stream" 'wide text in a source with a binary replace stream (a byte stream: open wide text in a text mode): vexa/numerics/array_files.cpp'

plant vexa/opseq/osi_frame.cpp 'static void Flush(int fd) { fsync(fd); }'
expect_refusal "a raw fsync outside the platform layer" 'raw fsync or rename outside the platform layer (use the calls of platform/file.h): vexa/opseq/osi_frame.cpp'

change vexa/app/connect.cpp 's/OpsLinks.SimFIWriteBin = SimFIWriteBinScratch;/OpsLinks.SimFIWriteBin = SimFIWriteBin;/'
expect_refusal "the scratch spectrum linked to the durable writer" 'the scratch spectrum of the file operations and the GA scoring is not written plainly'

plant vexa/simfiles/vxs_write.cpp 'static FILE *Extra(const wchar_t *n) { return _wfopen(n, L"w"); }'
expect_refusal "a plain open for writing added to a durable source" 'write call not accounted for (list it in CALLS under its kind): vexa/simfiles/vxs_write.cpp:'

plant vexa/simfiles/asn_files.cpp \
  'static FILE *Patch(const char *n) {' \
  '  return fopen(n,' \
  '               "r+b");' \
  '}'
expect_refusal "an open for update over two lines added to a durable source" 'write call not accounted for (list it in CALLS under its kind): vexa/simfiles/asn_files.cpp:'

plant vexa/opseq/ops_report.cpp 'static int Update(const char *n) { return open(n, O_RDWR); }'
expect_refusal "an unlisted source opens a file for update" 'writer not under the durability rule (add it to WRITERS with how it syncs): vexa/opseq/ops_report.cpp'

change kaltor/zero_field.cpp 's|^\( *\)FILE \*fd = kt_fopen("TRSDAT2NF.dbs", "wb");|&\n\1FILE *fd = kt_fopen("TRSDAT2NF.dbs", "wb");|'
expect_refusal "a listed scratch call made a second time" 'write call not accounted for (list it in CALLS under its kind): kaltor/zero_field.cpp:'

change kaltor/zero_field.cpp 's|FILE \*fq = kt_fopen("TRSDAT3NF.dbs", "wb");|FILE *fq = nullptr;|'
expect_refusal "a listed call gone from its source" 'listed write call not in the source (update CALLS): kaltor/zero_field.cpp: FILE *fq = kt_fopen("TRSDAT3NF.dbs", "wb");'

change vexa/rotor/rotor_file.cpp 's/PlatformSyncWritten(\|PlatformRenameOver(/Missing(/g'
expect_refusal "a durable plain open whose function no longer syncs" 'plain open listed as durable without a sync and rename in its function: vexa/rotor/rotor_file.cpp:'

plant vexa/opseq/ops_report.cpp \
  'static FILE *Trace(const char *name, const char *mode) { return std::fopen(name, mode); }' \
  'static void Keep(const std::string &a, const std::string &b) { std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing); }'
expect_refusal "an unlisted source opens with a mode it is given and copies a file over another" \
  'writer not under the durability rule (add it to WRITERS with how it syncs): vexa/opseq/ops_report.cpp' \
  'return std::fopen(name, mode); }' 'copy_options::overwrite_existing); }'

plant vexa/simfiles/vxs_write.cpp \
  'static FILE *Reopen(const std::wstring &n, const wchar_t *how) { return _wfopen(n.c_str(), how); }' \
  'namespace fs = std::filesystem;' \
  'static void Keep(const fs::path &a, const fs::path &b) {' \
  '  fs::copy(a, b,' \
  '           fs::copy_options::update_existing);' \
  '}'
expect_refusal "a listed source opens with a mode it is given and copies a folder over another" \
  'write call not accounted for (list it in CALLS under its kind): vexa/simfiles/vxs_write.cpp:' \
  'return _wfopen(n.c_str(), how); }' 'fs::copy(a, b, fs::copy_options::update_existing);'

exit $fail
