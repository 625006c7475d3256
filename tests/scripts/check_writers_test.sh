#!/usr/bin/env bash
# The writers check on a scratch copy of the tree: the copy passes, and each
# kind of departure planted into it (a new source that renames without being
# listed, a listed writer that stops syncing, a raw fsync outside the platform
# layer, the scratch spectrum linked to the durable writer) makes the check
# fail and name the place.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-writers.sh vexa_writers_test

mkdir -p "$scratch/tree/platform"
cp -r "$src/vexa" "$src/qor" "$src/kaltor" "$src/nembo" "$src/kiv" "$scratch/tree/"
cp -r "$src/platform/src" "$scratch/tree/platform/"

# change <file> <sed expression | +line to append>: changes the file of the
# copy; the next change first puts the file changed before back as it was.
changed=""
change() {
  [ -n "$changed" ] && cp "$scratch/kept" "$scratch/tree/$changed"
  changed=$1
  cp "$scratch/tree/$1" "$scratch/kept"
  case "$2" in
    +*) echo "${2#+}" >>"$scratch/tree/$1" ;;
    *) sed -i "$2" "$scratch/tree/$1" ;;
  esac
}

expect_pass

change vexa/opseq/split_ops.cpp '+static int Move(const char *a, const char *b) { return std::rename(a, b); }'
expect_refusal "an unlisted source renames" 'writer not under the durability rule (add it to WRITERS with how it syncs): vexa/opseq/split_ops.cpp'

change vexa/opseq/replace_file.cpp 's/PlatformSyncWritten(\|PlatformRenameOver(/Missing(/g'
expect_refusal "a listed writer stops syncing" 'listed writer no longer syncs or renames (update WRITERS): vexa/opseq/replace_file.cpp'

change vexa/opseq/osi_frame.cpp '+static void Flush(int fd) { fsync(fd); }'
expect_refusal "a raw fsync outside the platform layer" 'raw fsync or rename outside the platform layer (use the calls of platform/file.h): vexa/opseq/osi_frame.cpp'

change vexa/app/connect.cpp 's/OpsLinks.SimFIWriteBin = SimFIWriteBinScratch;/OpsLinks.SimFIWriteBin = SimFIWriteBin;/'
expect_refusal "the scratch spectrum linked to the durable writer" 'the scratch spectrum of the file operations and the GA scoring is not written plainly'

exit $fail
