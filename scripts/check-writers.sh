#!/usr/bin/env bash
# The writers of the program and how each makes its files durable, after one
# rule: a result the user keeps (channel files, line lists, fits, tables,
# working files) is on the disk, with its folder entry, before it replaces an
# older file of its name; a file that grows in place while the program runs
# (a log, a list appended to) is synced with its folder at its close; a
# scratch file that the program deletes again is written plainly. The calls
# are those of platform/file.h: the replace-file writer (PlatformReplaceOpen/
# Commit, the object PlatformReplaceFile) for streams, for descriptor writers
# PlatformSyncWritten before the close and PlatformRenameOver (or
# PlatformSyncFolderOf for a new file written in place), PlatformCloseSynced
# (or PlatformSyncFile) for files that grow in place. The console programs
# put their outputs in place as one set (vexa/core/console_run).
#
# WRITERS lists every source that opens a file for writing, syncs a file or
# renames one, with how, as "<source>|<kinds>|<what>". Kinds (one or more,
# comma-separated):
#   durable          results written beside their name, synced, renamed over
#                    (or synced with their folder where written new in place)
#   synced-at-close  files that grow in place, synced with their folder at
#                    their close
#   console-set      outputs of a console run, committed together
#   scratch          files the program deletes again, or that another program
#                    reads and the run removes: written plainly
#   opener           opens files for writers listed with their own kinds
#   unreached        plain in place, in code that no command reaches
#   platform         the durable calls themselves
# The check fails on a source that writes without being listed (a new writer
# must be placed under the rule), on a listed source that no longer writes or
# an unknown kind (the list must stay true), on a durable or synced-at-close
# entry without the calls of its kind, on a scratch-only entry that syncs, on
# a raw fsync or rename outside the sources allowed one, on wide text written
# into a binary replace stream (a byte stream, see platform/file.h), and when
# the link slot of the scratch spectrum is not its plain writer.
# Usage: bash scripts/check-writers.sh [tree]   (default: this checkout)
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

WRITERS='
platform/src/core/file.cpp|platform|the durable calls themselves: the replace-file writer (a temporary beside the target, its write-back started stretch by stretch, fsync, rename, folder fsync), the syncs at a close, unique temporaries
platform/src/core/process.cpp|scratch|a started program'"'"'s standard output redirected into a file its starter reads
vexa/core/console_run.cpp|platform,console-set|the console programs'"'"' commit of their outputs and backups: every temporary synced, a synced journal, the renames, the folders synced, the journal removed
qor/input_file.cpp|console-set|the next input file
qor/run.cpp|console-set|log, ".VXS" and ".asc" (the log written plainly in place when the run body is called without a set)
qor/scan.cpp|synced-at-close|"QorScan.txt", grown row by row while the scan runs
kaltor/errors.cpp|scratch,console-set|the files of the run'"'"'s scratch folder (removed at the end); the outputs through the set
kaltor/fit.cpp|console-set|"<base>d.a" and "<base>.log"
kaltor/input.cpp|console-set|the next input file
kaltor/output.cpp|console-set|"<base>NF.a", "<base>.a" and "<base>.d"
kaltor/hamiltonian.cpp|scratch|eigen files of the scratch folder
kaltor/line_store.cpp|scratch|line stores of the scratch folder
kaltor/run.cpp|scratch|transition lists of the scratch folder
kaltor/transitions.cpp|scratch|transition lists of the scratch folder
kaltor/zero_field.cpp|scratch|zero-field transition lists of the scratch folder
kiv/jobs.cpp|scratch|job files of the run'"'"'s work folder (removed at the end)
kiv/run.cpp|scratch,console-set|report and keystroke file in the work folder; the results copied into the set
nembo/menu.cpp|console-set|the batch run'"'"'s listing, line table and matrix file
nembo/input.cpp|unreached|the listing opened at the read when the trace switch is on, which nembo never sets
vexa/app/headless.cpp|durable|the picture of the window
vexa/calibration/aom_calibrate.cpp|durable,scratch|AOM calibration files; its segment probe is scratch
vexa/calibration/aom_ramp.cpp|durable|demodulated AOM channels
vexa/calibration/gui/aom_dialog.cpp|durable|"AomRmp_Test.dat"
vexa/calibration/jump_points.cpp|durable|jump-point lists
vexa/calibration/marker_files.cpp|durable|frequency interpolation files
vexa/calibration/marker_spline.cpp|durable|linearized channel file
vexa/calibration/peak_find.cpp|synced-at-close|the marker position file of the peak search (flushed after each peak, so that its display shows the search), "Peak.txt" and "Cutoff.txt"
vexa/calibration/wavemeter_repair.cpp|durable,synced-at-close|the repaired wavemeter file: its first section replaces the old file, later sections are appended
vexa/core/debug_log.cpp|synced-at-close|"Vexa_Debug.log"
vexa/display/gui/residuals.cpp|durable|residual channel file
vexa/display/view_build.cpp|durable|view files
vexa/display/view_files.cpp|durable|renames of older view files already on the disk (folder synced)
vexa/fitting/fit_run.cpp|synced-at-close|"NLLsf.log"; the function and baseline series appended sequence by sequence (their first block by the array writer)
vexa/fitting/nlf_file.cpp|durable|".NLF" fit parameter file
vexa/ga/ga_file.cpp|durable|GA input file
vexa/ga/ga_population.cpp|durable|GA run-time update file
vexa/instruments/lidar_writer.cpp|synced-at-close|netCDF part files, grown record by record by the library
vexa/instruments/sensor_files.cpp|durable,synced-at-close|sensor and lidar channel files; appended series
vexa/instruments/vaisala_log.cpp|durable|"_Vaisala.txt"
vexa/models/fg_engine.cpp|durable,console-set|exciton matrix file (a batch run'"'"'s through its set)
vexa/models/fg_engine_impl.h|synced-at-close|the close of nembo'"'"'s listing and table (FgCloseOutput): the menu'"'"'s grow in place; a batch run'"'"'s are temporaries of its set
vexa/models/fg_model.cpp|durable,synced-at-close|exciton input file "FG.in"; the trace listing of a run
vexa/models/fg_printers.cpp|synced-at-close|listing and line table printed by nembo'"'"'s menu keys, appended in place and closed by FgCloseOutput
vexa/models/gui/fg_dialog.cpp|durable|the listing printed from the exciton dialog
vexa/models/quad_asn.cpp|durable|quadrupole assignment file
vexa/models/quad_exchange.cpp|durable|second-order quadrupole exchange files
vexa/models/quad_lsfit.cpp|synced-at-close|the quadrupole fit log
vexa/numerics/array_files.cpp|durable,synced-at-close|array and channel files; data appended to one
vexa/numerics/array_stats.cpp|durable|resized channel file
vexa/numerics/ascii_files.cpp|durable|sorted ASCII table
vexa/numerics/ascii_import.cpp|durable|imported channel files
vexa/numerics/channel_io.cpp|opener|the descriptor opens of the file operations'"'"' outputs
vexa/numerics/fft_transforms.cpp|durable|magnitude, real, imaginary and phase files of a transform
vexa/numerics/linear_fit.cpp|synced-at-close|the linear fit log "LLsf.log"
vexa/numerics/marker_file.cpp|durable|marker (position) files
vexa/numerics/phase.cpp|durable|complex product, quotient, magnitude and phase-shift files
vexa/numerics/splines.cpp|durable|the knot file of the double spline
vexa/opseq/array_ops.cpp|durable|the Allan variance tables "LIN.txt" and "LOG.txt"
vexa/opseq/channel_average.cpp|durable|the average of the displayed channels
vexa/opseq/comb_ops.cpp|durable,synced-at-close|comb position file and a new X:Y file; an X:Y file appended to
vexa/opseq/cross_corr_files.cpp|durable|cross-correlation functions and the shift file of two files
vexa/opseq/drift_fix.cpp|durable|shift and score lists "_CCVals" and "_SRVals"
vexa/opseq/file_coadd.cpp|durable|average written by the array writer beside the target, renamed over
vexa/opseq/opseq_run.cpp|synced-at-close,durable|"OpSeq.log"; a script copied from its template (new, synced with its folder)
vexa/opseq/osi_frame.cpp|durable|file-operation outputs (write-back started while written, synced, renamed over or folder synced)
vexa/opseq/pulse_height.cpp|durable|pulse-height and signal-to-noise tables
vexa/opseq/record_ops.cpp|durable|the two files of the sort 1:2
vexa/opseq/replace_file.cpp|durable|channel file with replaced sections
vexa/opseq/saturation.cpp|durable,synced-at-close|saturation tables; the fit log
vexa/opseq/seq_compare_ops.cpp|durable|sequence shifts "cc" and aligned sequences "ccf"
vexa/opseq/seq_fft_ops.cpp|durable|real, imaginary and phase series of the sequence FFT
vexa/opseq/smooth_ops.cpp|scratch|the glitch list of the deglitching, removed after use
vexa/opseq/split_ops.cpp|durable|the numbered files of the sequence split (paused between bands)
vexa/opseq/twofile_ops.cpp|synced-at-close|a file the APPEND operation grows in place
vexa/rotor/backend.cpp|durable|renames of the back end'"'"'s results, on the disk already (folder synced)
vexa/rotor/gui/comb_diff_dialog.cpp|durable|"ItnRatio.dat"
vexa/rotor/rotor_file.cpp|durable|rescaled assignment file
vexa/rotor/rotor_file_impl.h|durable,scratch|rotor and Stark input files; the run files "QOR.in" and "KALTOR.in" are scratch
vexa/shell/backend_paths.cpp|durable|the back-end path file "Vexa.dir"
vexa/shell/masscomp_work_file.cpp|durable|marker file "Mks" of the converted working file
vexa/shell/printing.cpp|synced-at-close|the captured strip-chart print stream "EPSONPRT.TXT"
vexa/shell/work_dialogs.cpp|durable|a working file copied into the current folder
vexa/shell/working_file.cpp|durable|working file
vexa/simfiles/asn_files.cpp|durable|assignment files
vexa/simfiles/cd_error.cpp|durable|combination-difference pair file
vexa/simfiles/comb_diff.cpp|durable|combination-difference list ".acd"
vexa/simfiles/gaussian_frq.cpp|durable|quantum-chemistry frequency table
vexa/simfiles/legacy_set.cpp|durable|converted ".VXS" set; moves ".a" to a free ".asc" name (no replacement)
vexa/simfiles/pub_table.cpp|durable|publication table ".aso"
vexa/simfiles/vxs_header.cpp|durable|text dump of a simulation file'"'"'s header
vexa/simfiles/vxs_write.cpp|durable|".VXS" simulation file
vexa/simulation/binary_spectrum.cpp|durable,scratch|binary spectrum the user keeps; SimFIWriteBinScratch plain
vexa/simulation/ht_units.cpp|durable|HITRAN pressure scan "HITRAN_AvsP.txt"
'
KINDS='durable synced-at-close console-set scratch opener unreached platform'
# Sources that may call fsync or rename themselves: the platform layer and
# the console programs' commit.
RAW_ALLOWED="platform/src/core/file.cpp vexa/core/console_run.cpp"

OPENS='(_wfopen|fopen|_wfreopen|freopen|kt_fopen|FgOpen|SimFileOpen|RotorFOpen|OpenPart)\([^;]*L?"[wa]|fopencookie\(|(^|[^A-Za-z_])(_w)?open(64|at)?\([^;]*O_(WRONLY|RDWR|CREAT|APPEND)|[=(!,][[:space:]]*(OsiCreateWrite|OsiOpenAppend)\(|ofstream|(^|[^A-Za-z_])creat\(|mkstemps?\(|nc_create\(|PlatformReplaceOpen\(|PlatformReplaceFile\b|\b(Open|kt_out_open)\([^;]*"w|PlatformCloseSynced\(|PlatformSyncFile\('
SYNCS='\bf(data)?sync\(|(^|[^A-Za-z_])(std::|::)?rename(at2)?\(|_wrename\(|filesystem::rename\(|PlatformRenameOver\(|PlatformSyncWritten\(|PlatformSyncFolderOf\('
RAW='\bf(data)?sync\(|(^|[^A-Za-z_.>])(std::|::)?rename(at2)?\(|filesystem::rename\('
# The calls each kind stands for.
DURABLE_CALLS='PlatformReplaceOpen\(|PlatformReplaceFile\b|PlatformRenameOver\(|PlatformSyncWritten\('
CLOSE_CALLS='PlatformCloseSynced\(|PlatformSyncWritten\(|PlatformSyncFile\(|PlatformSyncFolderOf\(|FgCloseOutput\('
ANY_SYNC='PlatformReplaceOpen\(|PlatformReplaceFile\b|PlatformRenameOver\(|PlatformSyncWritten\(|PlatformSyncFolderOf\(|PlatformCloseSynced\(|PlatformSyncFile\(|\bf(data)?sync\('
WIDE='\b(fwprintf|vfwprintf|fputws|fputwc|putwc)\('
BINARY_REPLACE='(PlatformReplaceOpen|\.Open)\([^;]*L"w\+?b"'

bad=0
entries=$(printf '%s\n' "$WRITERS" | grep -v '^$')
listed=$(printf '%s\n' "$entries" | cut -d'|' -f1 | sort)
found=$(grep -rlE "$OPENS|$SYNCS" platform/src vexa qor kaltor kiv nembo --include='*.cpp' --include='*.h' 2>/dev/null | sort)

for f in $(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$listed")); do
  echo "writer not under the durability rule (add it to WRITERS with how it syncs): $f"
  grep -nE "$OPENS|$SYNCS" "$f" | sed 's/^/    /'
  bad=1
done
for f in $(comm -13 <(printf '%s\n' "$found") <(printf '%s\n' "$listed")); do
  echo "listed writer no longer writes, syncs or renames (update WRITERS): $f"
  bad=1
done
while IFS='|' read -r f kinds what; do
  [ -f "$f" ] || continue
  for k in ${kinds//,/ }; do
    case " $KINDS " in *" $k "*) ;; *) echo "unknown kind [$k] of the writer $f"; bad=1 ;; esac
  done
  case ",$kinds," in
    *,durable,*) grep -qE "$DURABLE_CALLS" "$f" || { echo "listed as durable without the replace writer or a sync: $f"; bad=1; } ;;
  esac
  case ",$kinds," in
    *,synced-at-close,*) grep -qE "$CLOSE_CALLS" "$f" || { echo "listed as synced at its close without a sync: $f"; bad=1; } ;;
  esac
  case "$kinds" in
    scratch | unreached | scratch,unreached | unreached,scratch)
      if grep -qE "$ANY_SYNC" "$f"; then echo "listed as written plainly, but it syncs (update its kinds): $f"; bad=1; fi ;;
  esac
done <<<"$entries"
checked=$(printf '%s\n' $found | grep -vxF -f <(printf '%s\n' $RAW_ALLOWED))
if [ -n "$checked" ]; then
  while IFS= read -r hit; do
    echo "raw fsync or rename outside the platform layer (use the calls of platform/file.h): $hit"
    bad=1
  done < <(grep -nHE "$RAW" $checked | grep -vE '^[^:]*:[0-9]+:\s*//')
  for f in $(grep -lE "$BINARY_REPLACE" $checked); do
    if grep -qE "$WIDE" "$f"; then
      echo "wide text in a source with a binary replace stream (a byte stream: open wide text in a text mode): $f"
      grep -nE "$WIDE" "$f" | sed 's/^/    /'
      bad=1
    fi
  done
fi
if ! grep -qE 'OpsLinks\.SimFIWriteBin = SimFIWriteBinScratch;' vexa/app/connect.cpp 2>/dev/null; then
  echo "the scratch spectrum of the file operations and the GA scoring is not written plainly (vexa/app/connect.cpp)"
  bad=1
fi
exit $bad
