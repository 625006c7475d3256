#!/usr/bin/env bash
# The writers of the program and how each makes its files durable, after one
# rule: a result the user keeps (channel files, line lists, fits, working
# files) is on the disk, with its folder entry, before it replaces an older
# file of its name; a scratch file that the program deletes again is written
# plainly. The durable paths are those of platform/file.h: the replace-file
# writer (PlatformReplaceOpen/Commit) for streams, and for descriptor writers
# PlatformSyncWritten before the close, then PlatformRenameOver (or
# PlatformSyncFolderOf for a new file written in place).
#
# WRITERS lists every source that syncs a file or renames one, with how. The
# check fails on a source that calls fsync, fdatasync, rename, renameat2,
# _wrename, std::filesystem::rename or one of the durable calls without being
# listed (a new writer must be placed under the rule), on a listed source that
# no longer does (the list must stay true), on a raw fsync or rename outside
# the sources allowed one, and when the link slot of the scratch spectrum is
# not its plain writer.
# Usage: bash scripts/check-writers.sh [tree]   (default: this checkout)
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

# <source>|<how it syncs>
WRITERS='
platform/src/core/file.cpp|the durable calls themselves (fsync of the data and of the folder, rename)
vexa/app/headless.cpp|durable stream: the picture of the window
vexa/calibration/aom_calibrate.cpp|durable stream: AOM calibration files (its segment probe is scratch, plain)
vexa/calibration/aom_ramp.cpp|durable stream: demodulated AOM channels
vexa/calibration/gui/aom_dialog.cpp|durable stream: "AomRmp_Test.dat"
vexa/calibration/jump_points.cpp|durable stream: jump-point lists
vexa/calibration/marker_files.cpp|durable stream: frequency interpolation files
vexa/calibration/marker_spline.cpp|durable stream: linearized channel file
vexa/display/gui/residuals.cpp|durable stream: residual channel file
vexa/display/view_build.cpp|durable stream: view files
vexa/display/view_files.cpp|rename of older view files already on the disk (folder synced)
vexa/fitting/nlf_file.cpp|durable stream: ".NLF" fit parameter file
vexa/ga/ga_file.cpp|durable stream: GA input file
vexa/ga/ga_population.cpp|durable stream: GA run-time update file
vexa/instruments/sensor_files.cpp|durable stream: sensor and lidar channel files; appended series synced in place
vexa/models/fg_engine.cpp|durable stream: exciton matrix file
vexa/models/fg_model.cpp|durable stream: exciton input file
vexa/models/quad_asn.cpp|durable stream: quadrupole assignment file
vexa/models/quad_exchange.cpp|durable stream: second-order quadrupole exchange files
vexa/numerics/array_files.cpp|durable stream: array and channel files
vexa/numerics/ascii_import.cpp|durable stream: imported channel files
vexa/numerics/marker_file.cpp|durable stream: marker (position) files
vexa/opseq/file_coadd.cpp|durable descriptor: average written by the array writer beside the target, renamed over
vexa/opseq/osi_frame.cpp|durable descriptor: file-operation outputs (synced, renamed over or folder synced)
vexa/opseq/replace_file.cpp|durable descriptor: channel file with replaced sections
vexa/rotor/backend.cpp|rename of the back end'"'"'s results, on the disk already (folder synced)
vexa/rotor/rotor_file.cpp|durable descriptor: rescaled assignment file
vexa/rotor/rotor_file_impl.h|durable stream: rotor and Stark input files; the run files "QOR.in" and "KALTOR.in" are scratch, plain
vexa/shell/masscomp_work_file.cpp|durable stream: marker file "Mks" of the converted working file
vexa/shell/working_file.cpp|durable stream: working file
vexa/simfiles/gaussian_frq.cpp|durable stream: quantum-chemistry frequency table
vexa/simfiles/legacy_set.cpp|durable stream: converted ".VXS" set; moves ".a" to a free ".asc" name (no replacement)
vexa/simfiles/vxs_write.cpp|durable stream: ".VXS" simulation file
vexa/simulation/binary_spectrum.cpp|durable stream: binary spectrum the user keeps; SimFIWriteBinScratch plain
vexa/core/console_run.cpp|console programs'"'"' own commit of their outputs and backups: every temporary synced, a synced journal, the renames, the folder synced, the journal removed
'
# Sources that may call fsync or rename themselves: the platform layer and
# the console programs' commit.
RAW_ALLOWED="platform/src/core/file.cpp vexa/core/console_run.cpp"

CALLS='\bf(data)?sync\(|(^|[^A-Za-z_])(std::|::)?rename(at2)?\(|_wrename\(|filesystem::rename\(|PlatformReplaceOpen\(|PlatformRenameOver\(|PlatformSyncWritten\(|PlatformSyncFolderOf\('
RAW='\bf(data)?sync\(|(^|[^A-Za-z_.>])(std::|::)?rename(at2)?\(|filesystem::rename\('
bad=0
listed=$(printf '%s\n' "$WRITERS" | sed -n 's/|.*//p' | sort)
found=$(grep -rlE "$CALLS" platform/src vexa qor kaltor kiv nembo --include='*.cpp' --include='*.h' 2>/dev/null | sort)

for f in $(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$listed")); do
  echo "writer not under the durability rule (add it to WRITERS with how it syncs): $f"
  grep -nE "$CALLS" "$f" | sed 's/^/    /'
  bad=1
done
for f in $(comm -13 <(printf '%s\n' "$found") <(printf '%s\n' "$listed")); do
  echo "listed writer no longer syncs or renames (update WRITERS): $f"
  bad=1
done
checked=$(printf '%s\n' $found | grep -vxF -f <(printf '%s\n' $RAW_ALLOWED))
if [ -n "$checked" ]; then
  while IFS= read -r hit; do
    echo "raw fsync or rename outside the platform layer (use the calls of platform/file.h): $hit"
    bad=1
  done < <(grep -nHE "$RAW" $checked | grep -vE '^[^:]*:[0-9]+:\s*//')
fi
if ! grep -qE 'OpsLinks\.SimFIWriteBin = SimFIWriteBinScratch;' vexa/app/connect.cpp 2>/dev/null; then
  echo "the scratch spectrum of the file operations and the GA scoring is not written plainly (vexa/app/connect.cpp)"
  bad=1
fi
exit $bad
