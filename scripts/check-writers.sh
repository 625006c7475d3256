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
# put their outputs in place as one set (vexa/core/console_run and its
# journal, vexa/core/console_journal).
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
#   renamed-free     a file renamed to a name no file has: nothing is
#                    replaced, and after a crash one of the two names holds it
#   unreached        plain in place, in code that no command reaches
#   in-place         written in place by a library that takes only a name and
#                    keeps the file to itself (Qt's PDF printer): neither
#                    synced nor renamed, listed so that it stays in view
#   platform         the durable calls themselves
# CALLS accounts for each call of those sources (the platform sources aside,
# which are the durable calls) that opens a file for writing plainly: a mode
# of "w", "a" or "r+" (with "b", "t" or "+"), O_WRONLY, O_RDWR, O_APPEND,
# O_CREAT or O_TRUNC (also in a conditional), an output stream, a shared
# mapping, a netCDF create, a file copied by the standard library, a picture
# or a printout Qt writes by name; each raw rename or sync; and each call
# whose open cannot be told from its line (a macro, a pointer to an opener).
# One statement a line, as "<source>|<kind>|<statement>" (white space folded,
# comments left out; a call written over several lines is one statement),
# the kind one of its source's kinds. The opens of the replace-file writer
# (PlatformReplaceOpen, and the object PlatformReplaceFile) are durable by
# themselves and not listed. An fopen (or a wrapper of it) whose mode is a
# variable may open for writing too: it is listed under the kind opener in
# the wrapper that takes the mode from its callers (kt_fopen, FgOpen,
# QorOutputOpen; the names in WRITE_WRAPPERS), and each caller of a wrapper
# (and of a console set's Open) is accounted for with the mode it names.
# The check fails on a source that writes without being listed (a new writer
# must be placed under the rule), on a listed source that no longer writes or
# an unknown kind (the list must stay true), on a write call that CALLS does
# not hold (or holds fewer times than the source makes it) and on a call CALLS
# holds that the source no longer makes, on a call listed under a kind its
# source does not have, on a plain open listed as durable without
# PlatformSyncWritten, PlatformRenameOver, PlatformSyncFolderOf or
# PlatformReplaceCommit in its function, on a durable or synced-at-close
# entry without the calls of its kind, on a scratch-only entry that syncs, on
# a raw fsync or rename outside the sources allowed one, on wide text written
# into a binary replace stream (a byte stream, see platform/file.h), when the
# link slot of the scratch spectrum is not its plain writer, on a source of
# the program without an object or a header no source includes, and on an
# object older than its source.
# Where the program writes, syncs or renames is read from what the compiler
# made of it, not from how a line is spelled: every source of the program is
# compiled on its own (the build's target source_objects,
# scripts/program-objects.sh), and every reference its object makes to a
# function of WRITE_OPENERS, WRITE_WRAPPERS or the durable calls is found
# with the line it was written on (in a source, or in a header whose inline
# code a source uses: the header is the writer then). The line's statement
# tells the mode of an open where the symbol cannot (a read mode leaves it to
# the readers check); a statement that references an opener without showing
# a call of it by its name (a macro, a pointer to the function) is a write to
# account for. Every source of the program must have an object and every
# header must be included by one, as in scripts/check-readers.sh.
# Usage: bash scripts/check-writers.sh [tree] [build folder or listing]
#   (default: this checkout and its build/)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/source-statements.sh" || exit 2
source "$here/program-objects.sh" || exit 2
tree=$(cd "${1:-$here/..}" && pwd) || exit 2
objects=${2:-$tree/build}
cd "$tree" || exit 2

WRITERS='
platform/src/core/file.cpp|platform|the durable calls themselves: the replace-file writer (a temporary beside the target, its write-back started stretch by stretch, fsync, rename, folder fsync), the syncs at a close, unique temporaries
platform/src/core/process.cpp|scratch|a started program'"'"'s standard output redirected into a file its starter reads
platform/include/platform/file.h|platform|the replace-file writer'"'"'s object (PlatformReplaceFile), its calls inline
platform/src/gui/gdi.cpp|opener|pictures of a window or a drawing saved as PNG under the name their callers give (PlatformSaveWindowPng, PlatformSaveWindowFramePng, PlatformSaveDcPng)
platform/src/gui/print.cpp|in-place|the printout of the PDF printer, which Qt writes straight to the file the user chose
platform/src/test/test_support.cpp|scratch|test support: pictures of windows and contact sheets the tests save in their scratch folders
vexa/core/console_run.cpp|platform,console-set|the console programs'"'"' commit of their outputs and backups: every temporary synced before its step
vexa/core/console_journal.cpp|platform,console-set|the steps of a console set'"'"'s commit and of its recovery: the files kept aside, a synced journal, the renames and copies in place, the folders synced, the journal removed
qor/input_file.cpp|console-set|the next input file
qor/run.cpp|console-set,opener|log, ".VXS" and ".asc" (the log written plainly in place when the run body is called without a set); QorOutputOpen, whose callers name the mode
qor/output.cpp|console-set|".VXS" and ".asc" through the run'"'"'s output set (QorOutputOpen)
qor/scan.cpp|synced-at-close|"QorScan.txt", grown row by row while the scan runs
kaltor/errors.cpp|scratch,console-set,opener|the files of the run'"'"'s scratch folder (removed at the end); the outputs through the set; kt_fopen, whose callers name the mode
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
vexa/display/view_record.cpp|durable|view records: the channel file each channel view set was built from
vexa/fitting/fit_run.cpp|synced-at-close|"NLLsf.log"; the function and baseline series appended sequence by sequence (their first block by the array writer)
vexa/fitting/nlf_file.cpp|durable|".NLF" fit parameter file
vexa/ga/ga_file.cpp|durable|GA input file
vexa/ga/ga_population.cpp|durable|GA run-time update file
vexa/instruments/lidar_writer.cpp|synced-at-close|netCDF part files, grown record by record by the library
vexa/instruments/sensor_files.cpp|durable,synced-at-close|sensor and lidar channel files; appended series
vexa/instruments/vaisala_log.cpp|durable|"_Vaisala.txt"
vexa/models/fg_engine.cpp|durable,console-set|exciton matrix file (a batch run'"'"'s through its set)
vexa/models/fg_engine_impl.h|synced-at-close,console-set,opener|FgOpen, whose callers name the mode; the close of nembo'"'"'s listing and table (FgCloseOutput): the menu'"'"'s grow in place; a batch run'"'"'s are temporaries of its set, which FgRemove empties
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
vexa/opseq/osi_frame.cpp|durable,opener|file-operation outputs (write-back started while written, synced, renamed over or folder synced); the open of a new output for them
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
vexa/simfiles/legacy_set.cpp|durable,renamed-free|converted ".VXS" set; moves ".a" to a free ".asc" name (no replacement)
vexa/simfiles/pub_table.cpp|durable|publication table ".aso"
vexa/simfiles/vxs_header.cpp|durable|text dump of a simulation file'"'"'s header
vexa/simfiles/vxs_write.cpp|durable|".VXS" simulation file
vexa/simulation/binary_spectrum.cpp|durable,scratch|binary spectrum the user keeps; SimFIWriteBinScratch plain
vexa/simulation/ht_units.cpp|durable|HITRAN pressure scan "HITRAN_AvsP.txt"
'
CALLS='
kaltor/errors.cpp|scratch|int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (mode[0] == '"'"'a'"'"' ? O_APPEND : O_TRUNC), 0600);
kaltor/errors.cpp|scratch|FILE *fp = fopencookie(f, mode, io);
kaltor/errors.cpp|opener|if (mode[0] == '"'"'r'"'"') return fopen(path.c_str(), mode);
kaltor/errors.cpp|opener|FILE *fp = outs->Open(name, mode);
kaltor/fit.cpp|console-set|FILE *fo = kt_out_open(outname + "d.a", "w");
kaltor/fit.cpp|console-set|FILE *lg = kt_out_open(outname + ".log", "w");
kaltor/hamiltonian.cpp|scratch|FILE *fe = kt_fopen(P + "E_NF.dbs", "wb");
kaltor/hamiltonian.cpp|scratch|FILE *fv = kt_fopen(P + "V_NF.dbs", "wb");
kaltor/hamiltonian.cpp|scratch|FILE *fk = kt_fopen(P + "K_NF.dbs", "wb");
kaltor/hamiltonian.cpp|scratch|fi = kt_fopen(P + "I_NF.dbs", "wb");
kaltor/hamiltonian.cpp|scratch|FILE *f = kt_fopen(std::string(n) + ms, "wb");
kaltor/input.cpp|console-set|FILE *fp = kt_out_open(next, "w");
kaltor/line_store.cpp|scratch|FILE *fo = kt_fopen(out2, "wb");
kaltor/line_store.cpp|scratch|FILE *fl = kt_fopen(out3, "wb");
kaltor/output.cpp|console-set|FILE *fo = kt_out_open(nfname, "w");
kaltor/output.cpp|console-set|FILE *fa = kt_out_open(base + ".a", "w");
kaltor/output.cpp|console-set|FILE *fdv = kt_out_open(base + ".d", "wb");
kaltor/run.cpp|scratch|FILE *out = kt_fopen(dst, "ab");
kaltor/run.cpp|scratch|FILE *f = kt_fopen(n, "wb");
kaltor/run.cpp|scratch|FILE *f = kt_fopen(base + tag + ".dbs", "wb");
kaltor/transitions.cpp|scratch|FILE *fd = kt_fopen(n1, "ab");
kaltor/transitions.cpp|scratch|FILE *fq = kt_fopen(n4, "ab");
kaltor/zero_field.cpp|scratch|FILE *fd = kt_fopen("TRSDAT2NF.dbs", "wb");
kaltor/zero_field.cpp|scratch|FILE *fq = kt_fopen("TRSDAT3NF.dbs", "wb");
kiv/jobs.cpp|scratch|*out = *in ? fopen(to, "w") : nullptr;
kiv/jobs.cpp|scratch|FILE *out = fopen("wq.job", "w");
kiv/run.cpp|console-set|FILE *out = outs.Open(home + "/" + name, "wb");
kiv/run.cpp|scratch|run.out = fopen("kiv.out", "w");
kiv/run.cpp|scratch|FILE *keys = fopen(KIV_WQ_KEYS, "w");
nembo/input.cpp|unreached|fg->O_Fp = fopen(out.c_str(), "w");
nembo/menu.cpp|console-set|if (!outs.Open(name, "wb")) {
platform/src/gui/gdi.cpp|opener|return img.save(QString::fromStdString(PlatformNativePath(path)), "PNG") ? TRUE : FALSE;
platform/src/gui/gdi.cpp|opener|return img.save(QString::fromStdString(PlatformNativePath(path)), "PNG") ? TRUE : FALSE;
platform/src/gui/gdi.cpp|opener|return dc->image->save(QString::fromStdString(PlatformNativePath(path)), "PNG") ? TRUE : FALSE;
platform/src/gui/print.cpp|in-place|job->printer.setOutputFileName(QString::fromStdString(PlatformNativePath(out.c_str())));
platform/src/test/test_support.cpp|scratch|return sheet.save(QString::fromStdString(PlatformNativePath(path.c_str())), "PNG") ? TRUE : FALSE;
platform/src/test/test_support.cpp|scratch|BOOL TestSaveWindowPng(HWND hwnd, const std::wstring &path) { return PlatformSaveWindowPng(hwnd, path.c_str()); }
platform/src/test/test_support.cpp|scratch|BOOL TestSaveWindowFramePng(HWND hwnd, const std::wstring &path) { return PlatformSaveWindowFramePng(hwnd, path.c_str()); }
platform/src/core/process.cpp|scratch|fd = output ? open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666) : PlatformOpenInputNative(p);
qor/input_file.cpp|console-set|FILE *fp = outs.Open(path, "w");
qor/run.cpp|console-set|Qor.Log_fp = g_outputs ? g_outputs->Open(log, "w") : std::fopen(log.c_str(), "w");
qor/run.cpp|opener|FILE *fp = g_outputs->Open(QorOutName(ext), mode);
qor/run.cpp|console-set|FILE *fp = QorOutputOpen(".in", "w");
qor/output.cpp|console-set|FILE *fp = QorOutputOpen(".VXS", "wb");
qor/output.cpp|console-set|FILE *fp = QorOutputOpen(".asc", "w");
qor/scan.cpp|synced-at-close|FILE *fp = std::fopen("QorScan.txt", "w");
vexa/app/headless.cpp|durable|if (!PlatformSaveWindowFramePng(Win.Parent_Hwnd, out.tmp.c_str())) {
vexa/calibration/aom_calibrate.cpp|scratch|if (PlatformTempFileName(L"", L"__vxaomseg", r.scratch, 600)) probe = _wfopen(r.scratch, L"w+b");
vexa/calibration/peak_find.cpp|synced-at-close|r.out = _wfopen(Cnl.C_PosFlnm, L"w");
vexa/calibration/peak_find.cpp|synced-at-close|r.peak_fp = _wfopen(L"Peak.txt", L"w");
vexa/calibration/peak_find.cpp|synced-at-close|r.cut_fp = _wfopen(L"Cutoff.txt", L"w");
vexa/calibration/wavemeter_repair.cpp|synced-at-close|else out = _wfopen(name, L"a");
vexa/core/debug_log.cpp|synced-at-close|Debug.fp = fopen(WideToUtf8(DEBUG_LOG_FLNM).c_str(), "w");
vexa/fitting/fit_run.cpp|synced-at-close|run_log = _wfopen(kLogName, L"wt");
vexa/fitting/fit_run.cpp|synced-at-close|if (f.fun_fd < 0) f.fun_fd = _wopen(name, _O_WRONLY | _O_APPEND | _O_BINARY | O_CLOEXEC);
vexa/fitting/fit_run.cpp|synced-at-close|if (ok && i + 1 < Lsf.Seq_No) fd = _wopen(name, _O_WRONLY | _O_APPEND | _O_BINARY | O_CLOEXEC);
vexa/instruments/lidar_writer.cpp|synced-at-close|if (!NcOk(nc_create(n.Num_TFlnm, NC_NETCDF4 | NC_CLOBBER, &n.NC_ID))) {
vexa/instruments/sensor_files.cpp|synced-at-close|out->append_fp = std::fopen(actual.c_str(), "ab");
vexa/models/fg_engine.cpp|console-set|FILE *fp = FgOpen(name, "wb");
vexa/models/fg_engine_impl.h|opener|return _wfopen(Utf8ToWide(FgPath(name)).c_str(), Utf8ToWide(mode).c_str());
vexa/models/fg_engine_impl.h|console-set|} else if (FILE *fp = _wfopen(Utf8ToWide(path).c_str(), L"w")) {
vexa/models/fg_model.cpp|synced-at-close|Fg.O_Fp = FgOpen(name, "w");
vexa/models/fg_printers.cpp|synced-at-close|fg->O_Fp = FgOpen(name, "a");
vexa/models/fg_printers.cpp|synced-at-close|FILE *fp = FgOpen(fg->Txt_TFlnm, "a");
vexa/models/fg_printers.cpp|synced-at-close|fg->O_Fp = FgOpen(name, "w");
vexa/models/quad_lsfit.cpp|synced-at-close|Log_fp = _wfopen(QUAD_LOG_FLNM, L"w");
vexa/numerics/array_files.cpp|synced-at-close|int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
vexa/numerics/channel_io.cpp|opener|return _wopen(flnm, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | O_CLOEXEC, 0666);
vexa/numerics/channel_io.cpp|opener|int OsiOpenAppend(const TCHAR *flnm) { return _wopen(flnm, _O_WRONLY | _O_APPEND | _O_BINARY | O_CLOEXEC); }
vexa/numerics/linear_fit.cpp|synced-at-close|Lsf.Log_Fp = fopen(WideToUtf8(log_flnm).c_str(), "w");
vexa/opseq/comb_ops.cpp|synced-at-close|xy.append = _wfopen(xy_name.c_str(), L"at");
vexa/opseq/opseq_run.cpp|durable|int out = _wopen(to, _O_WRONLY | _O_CREAT | _O_EXCL | O_CLOEXEC, 0666);
vexa/opseq/opseq_run.cpp|synced-at-close|run.log = _wfopen(OPSEQ_LOG_FLNM, L"wt");
vexa/opseq/twofile_ops.cpp|synced-at-close|c->o_fd = c->in_flnm ? OsiOpenAppend(c->in_flnm) : -1;
vexa/opseq/osi_frame.cpp|opener|return _wopen(flnm, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | O_CLOEXEC, 0666);
vexa/opseq/osi_frame.cpp|durable|c->o_fd = OsiCreateWrite(c->unique_flnm);
vexa/opseq/osi_frame.cpp|durable|else if (errno == EEXIST) c->o_fd = OsiCreateWrite(out_flnm);
vexa/opseq/replace_file.cpp|durable|f.out_fd = OsiCreateWrite(f.scratch);
vexa/opseq/saturation.cpp|synced-at-close|log.fp = _wfopen(SATN_LOG_FLNM, L"w");
vexa/opseq/smooth_ops.cpp|scratch|out.fp = _wfopen(list, L"wt");
vexa/rotor/rotor_file.cpp|durable|FILE *out = fopen(tmp.string().c_str(), "wb");
vexa/rotor/rotor_file_impl.h|scratch|FILE *fp = _wfopen(target.c_str(), L"w");
vexa/shell/printing.cpp|synced-at-close|prt_fd = _wopen(L"EPSONPRT.TXT", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
vexa/simfiles/legacy_set.cpp|renamed-free|if (FileSize(nm(L".a")) >= 0 && FileSize(nm(L".asc")) < 0) _wrename(nm(L".a").c_str(), nm(L".asc").c_str());
vexa/simulation/binary_spectrum.cpp|scratch|FILE *fp = scratch ? _wfopen(out_flnm, L"wb") : PlatformReplaceOpen(&r, out_flnm, L"__simbin", L"wb") ? r.fp : nullptr;
'
KINDS='durable synced-at-close console-set scratch opener renamed-free unreached in-place platform'
# Sources that may call fsync or rename themselves: the platform layer and
# the console programs' commit.
RAW_ALLOWED="platform/src/core/file.cpp vexa/core/console_run.cpp vexa/core/console_journal.cpp"

# The functions that write files, sync or rename them, and how a call of one
# tells what it opens ("<how>|<name>", <name> an extended regular expression
# over the whole demangled name; how: see classify_refs in
# scripts/program-objects.sh). A call that only reads is the readers check's.
WRITE_OPENERS='
mode:2|fopen|fopen64|freopen|freopen64|fdopen
flags:2|open|open64|__open_2|__open64_2
flags:3|openat|openat64|__openat_2|__openat64_2|openat2
sys:1|syscall
write|mmap|mmap64|creat|creat64|fopencookie|mkstemp|mkstemp64|mkostemp|mkostemp64|mkstemps|mkostemps|truncate|truncate64
write|nc_create|nc__create|nc_create_par|nc_create_mem
write|std::basic_ofstream<.*|std::basic_fstream<.*|std::basic_filebuf<.*>::open\(.*
write|std::filesystem::(__cxx11::)?(copy|copy_file|rename|resize_file|create_symlink|create_hard_link)\(.*
write|rename|renameat|renameat2|fsync|fdatasync|syncfs|sync_file_range|link|linkat
write|QFile::(open|copy|rename|link)\(.*|QSaveFile::.*|QTemporaryFile::.*|QImage::save\(.*|QPixmap::save\(.*
write|QImageWriter::.*|QPdfWriter::QPdfWriter\(.*|QPrinter::setOutputFileName\(.*|QSettings::QSettings\(.*
write|QPicture::save\(.*|QTextDocumentWriter::.*
'
# The program's own openers ("<how>|<name>", the name as the code writes
# it): each call of one is judged by the mode its caller names.
WRITE_WRAPPERS='
mode:2|_wfopen
mode:2|_wfreopen
mode:2|_wfdopen
flags:2|_wopen
flags:2|_wsopen
mode:2|OpenTemporary
mode:2|ByteStreamOn
flags:3|OpenFileAt
mode:2|kt_fopen
mode:2|kt_out_open
mode:2|FgOpen
mode:2|ConsoleOutputs::Open
write|OsiCreateWrite
write|OsiOpenAppend
write|_wrename
write|PlatformSaveWindowPng
write|PlatformSaveWindowFramePng
write|PlatformSaveDcPng
mode:2|QorOutputOpen
'
# The durable calls of platform/file.h (the replace-file writer's opens are
# durable by themselves and no write call to account for), the calls each
# kind stands for, and the raw syncs and renames.
REPLACE_CALLS='PlatformReplaceOpen\(.*|PlatformReplaceFile::.*'
DURABLE_CALLS='PlatformReplaceOpen\(.*|PlatformReplaceFile::.*|PlatformRenameOver\(.*|PlatformSyncWritten\(.*'
CLOSE_CALLS='PlatformCloseSynced\(.*|PlatformSyncWritten\(.*|PlatformSyncFile\(.*|PlatformSyncFolderOf\(.*|FgCloseOutput\(.*'
SYNC_CALLS='PlatformRenameOver\(.*|PlatformSyncWritten\(.*|PlatformSyncFolderOf\(.*|PlatformCloseSynced\(.*|PlatformSyncFile\(.*'
RAW_CALLS='fsync|fdatasync|syncfs|sync_file_range|rename|renameat|renameat2|std::filesystem::(__cxx11::)?rename\(.*'
WIDE_CALLS='fwprintf|vfwprintf|fputws|fputwc|putwc|__fwprintf_chk|__vfwprintf_chk'
# The text of the statements that only the source can tell: a plain open
# listed as durable synced around in its function, a binary replace stream.
DURABLE_AROUND='PlatformSyncWritten[(]|PlatformRenameOver[(]|PlatformSyncFolderOf[(]|PlatformReplaceCommit[(]'
BINARY_REPLACE='(PlatformReplaceOpen|\.Open) *\([^;]*L"w\+?b"'

# "<line> 1" for each line number given (blank-separated) that lies in a
# top-level function (or other top-level block) of the source calling one of
# DURABLE_AROUND, else "<line> 0". Braces in strings, characters and comments
# do not count; a namespace or extern "C" block is no function.
durable_around() {
  awk -v want="$2" -v around="$DURABLE_AROUND" '
    BEGIN { n = split(want, w, " "); depth = 0; sp = 0; cur = 0 }
    {
      line = $0
      gsub(/\\./, "", line)
      gsub(/"[^"]*"/, "\"\"", line)
      gsub(/'"'"'[^'"'"']*'"'"'/, "x", line)
      sub(/\/\/.*$/, "", line)
      ns = line ~ /^[ \t]*(namespace[^;{]*|extern "C"[ \t]*)\{/
      blk[NR] = depth > 0 ? cur : 0
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (c == "{") {
          if (ns) { st[++sp] = "n"; ns = 0 }
          else { st[++sp] = "b"; if (depth++ == 0) { cur = NR; blk[NR] = cur } }
        } else if (c == "}" && sp > 0) {
          if (st[sp--] == "b") depth--
        }
      }
      if (line ~ around && blk[NR] != 0) has[blk[NR]] = 1
    }
    END { for (i = 1; i <= n; i++) print w[i], (blk[w[i]] != 0 && has[blk[w[i]]]) ? 1 : 0 }
  ' "$1"
}

bad=0
listing=$(given_listing "$tree" "$objects") || { echo "$listing"; exit 2; }
table=$(printf '%s\n' "$WRITE_OPENERS" | grep -v '^$'; printf '%s\n' "$WRITE_WRAPPERS" | awk -F'|' 'NF == 2 { print $1 "|((\\(anonymous namespace\\)|[A-Za-z_0-9]+)::)*" $2 "(\\(.*)?" }')
family=$(printf '%s\n' "$table" | cut -d'|' -f2- | paste -sd'|')
refs=$(program_refs "^($family|$DURABLE_CALLS|$CLOSE_CALLS|$WIDE_CALLS)\$" "$listing")
# The files (sources, or headers whose code a source uses) that call a
# function of the pattern given.
files_calling() {
  printf '%s\n' "$refs" | awk -F'|' -v re="^($1)\$" '$1 !~ /^\// && $3 ~ re { print $1 }' | sort -u
}
# The write calls: statements that open for writing (or may: a mode that is
# no literal, an opener hidden behind a macro or pointer), sync or rename, as
# "<source>|<line>|<statement>" (one a statement).
writes=$(classify_refs "$tree" "$table" "$refs" | awk -F'|' '$1 != "" && $1 != "read" {
    t = $0; for (i = 1; i <= 4; i++) t = substr(t, index(t, "|") + 1)
    k = $2 "|" $3 "|" t
    if (!(k in seen)) { seen[k] = 1; print k }
  }')
entries=$(printf '%s\n' "$WRITERS" | grep -v '^$')
listed=$(printf '%s\n' "$entries" | cut -d'|' -f1 | sort)
found=$( (printf '%s\n' "$writes" | cut -d'|' -f1; files_calling "$REPLACE_CALLS|$SYNC_CALLS") | grep -v '^$' | sort -u)

for f in $(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$listed")); do
  echo "writer not under the durability rule (add it to WRITERS with how it syncs): $f"
  printf '%s\n' "$writes" | awk -F'|' -v f="$f" '$1 == f { print "    " substr($0, length(f) + 2) }'
  bad=1
done
for f in $(comm -13 <(printf '%s\n' "$found") <(printf '%s\n' "$listed")); do
  echo "listed writer no longer writes, syncs or renames (update WRITERS): $f"
  bad=1
done
# The kinds of each listed source, and which of them make the calls of a kind
# (one grep a kind over all of them, not one a source).
declare -A kinds_of has_durable has_close has_sync
while IFS='|' read -r f kinds what; do kinds_of[$f]=$kinds; done <<<"$entries"
present=$(for f in "${!kinds_of[@]}"; do [ -f "$f" ] && echo "$f"; done | sort)
for f in $(files_calling "$DURABLE_CALLS"); do has_durable[$f]=1; done
for f in $(files_calling "$CLOSE_CALLS"); do has_close[$f]=1; done
for f in $(files_calling "$DURABLE_CALLS|$CLOSE_CALLS|fsync|fdatasync"); do has_sync[$f]=1; done
for f in $present; do
  kinds=${kinds_of[$f]}
  for k in ${kinds//,/ }; do
    case " $KINDS " in *" $k "*) ;; *) echo "unknown kind [$k] of the writer $f"; bad=1 ;; esac
  done
  case ",$kinds," in
    *,durable,*) [ -n "${has_durable[$f]:-}" ] || { echo "listed as durable without the replace writer or a sync: $f"; bad=1; } ;;
  esac
  case ",$kinds," in
    *,synced-at-close,*) [ -n "${has_close[$f]:-}" ] || { echo "listed as synced at its close without a sync: $f"; bad=1; } ;;
  esac
  case "$kinds" in
    scratch | unreached | scratch,unreached | unreached,scratch)
      if [ -n "${has_sync[$f]:-}" ]; then echo "listed as written plainly, but it syncs (update its kinds): $f"; bad=1; fi ;;
  esac
done
# Each write call under a kind of its source: found and listed the same
# number of times, and a plain open listed as durable synced around.
platform_sources=$(printf '%s\n' "$entries" | awk -F'|' '(","$2",") ~ /,platform,/ {print $1}')
found_calls=$(printf '%s\n' "$writes" | awk -F'|' -v platform="$platform_sources" '
  BEGIN { n = split(platform, p, "\n"); for (i = 1; i <= n; i++) skip[p[i]] = 1 }
  $0 != "" && !($1 in skip)')
calls=$(printf '%s\n' "$CALLS" | grep -v '^$')
compare_listed "$found_calls" "$calls" \
  'write call not accounted for (list it in CALLS under its kind)' \
  'listed write call not in the source (update CALLS)' || bad=1
while IFS='|' read -r f kind text; do
  [ -n "$f" ] || continue
  kinds=${kinds_of[$f]:-}
  case ",$kinds," in
    *",$kind,"*) ;;
    *) echo "write call listed under [$kind], which its source does not have ([$kinds]): $f: $text"; bad=1 ;;
  esac
  [ "$kind" = durable ] || continue
  lines=$(printf '%s\n' "$found_calls" | awk -F'|' -v f="$f" -v t="$text" '$1 == f && substr($0, length($1 $2) + 3) == t {print $2}')
  [ -n "$lines" ] || continue
  while read -r ln synced; do
    [ "$synced" = 1 ] || { echo "plain open listed as durable without a sync and rename in its function: $f:$ln: $text"; bad=1; }
  done < <(durable_around "$f" "$(echo $lines)")
done <<<"$calls"
while IFS='|' read -r f line sym src; do
  [ -n "$f" ] || continue
  case " $RAW_ALLOWED " in *" $f "*) continue ;; esac
  echo "raw fsync or rename outside the platform layer (use the calls of platform/file.h): $f:$line: $sym"
  bad=1
done < <(printf '%s\n' "$refs" | awk -F'|' -v re="^($RAW_CALLS)\$" '$1 !~ /^\// && $3 ~ re' | sort -u -t'|' -k1,3)
for f in $(files_calling "$WIDE_CALLS"); do
  case " $RAW_ALLOWED " in *" $f "*) continue ;; esac
  if [ -f "$f" ] && grep -qE "$BINARY_REPLACE" "$f"; then
    echo "wide text in a source with a binary replace stream (a byte stream: open wide text in a text mode): $f"
    printf '%s\n' "$refs" | awk -F'|' -v f="$f" -v re="^($WIDE_CALLS)\$" '$1 == f && $3 ~ re { print "    " $1 ":" $2 ": " $3 }' | sort -u
    bad=1
  fi
done
coverage_faults "$tree" "$listing" || bad=1
if ! grep -qE 'OpsLinks\.SimFIWriteBin = SimFIWriteBinScratch;' vexa/app/connect.cpp 2>/dev/null; then
  echo "the scratch spectrum of the file operations and the GA scoring is not written plainly (vexa/app/connect.cpp)"
  bad=1
fi
exit $bad
