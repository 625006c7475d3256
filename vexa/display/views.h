// Reduced views of the channels: per channel up to three float arrays (LOW,
// MED1, MED2) with one value per pixel column, each the maximum or the average
// of the raw data under that column, kept in Dsp.Fl_Pt and as view files in
// the sub-folder Dsp.VXOIM_TFlnm of the data folder. Built on function-thread
// slot 0 by DisplayVxiVxoSetup, read for painting by DisplayVxiVxoRead.
//
// View files: channel file name + ".VXOa"/".VXIa"/".VXMa" (average) or
// ".VXOm"/".VXIm"/".VXMm" (maximum), headerless little-endian floats.
#pragma once

#include "platform/file.h"
#include "platform/thread.h"
#include "platform/types.h"

#include <ctime>
#include <string>
#include <vector>

// Builder pass on the records; reads its mode from Win.View_TypeChg_Stat and
// Win.View_Prep_Stat at entry and clears Mti.FuncThread_Stat[0] on every exit.
void DisplayVxiVxoSetup(void);
// Thread body of slot 0: runs DisplayVxiVxoSetup.
DWORD DisplayVxiVxoSetupThread(LPVOID param);
// Starter used by every unit: when slot 0 is idle marks it busy, sets the two
// mode flags and starts the builder thread. FALSE when the slot was busy or
// the thread could not be started.
BOOL DisplayViewBuildStart(BOOL type_chg_stat, BOOL prep_stat);
// Signals the abort event of slot 0; does not wait.
void DisplayKillViewThread(void);
// Why the last pass left no reduced view to show (the view folder refused,
// as its part 1 text named it); "" once a pass has come to the views again.
std::wstring DisplayViewsUnusable(void);

// The geometry one pass builds every channel's views at, taken once at its
// start: the page width and the pages of each reduced view. View v of every
// channel gets (ULONG)(page_pixels x pages[v] + 0.5) points spanning its own
// channel, whatever the window does while the pass runs.
struct VIEWBUILDGEOMETRY {
  double page_pixels = 0;
  double pages[3] = {0, 0, 0};
};

// Reads (files up to date) or rebuilds (Dsp.VxiVxo_Upd_Stat set) the reduced
// views of one displayed channel; frees them for a channel not displayed.
// FALSE after a failure or an abort, with Dsp.Dsp_Stat[chn] cleared. The
// first form builds at the geometry the records hold now (Win.Page_Pixels,
// Win.X_Pages); a pass gives its own.
BOOL DisplayVxiVxoPrep(short chn);
BOOL DisplayVxiVxoPrepAt(short chn, const VIEWBUILDGEOMETRY *g);

// Values of channel chn in the window starting at raw point *x_data_init,
// x_data_sz columns wide, from reduced view view_ct or (3) the raw file. A
// raw file written since its views were built is named in status part 1 and
// not drawn (FALSE), and its views are rebuilt.
BOOL DisplayVxiVxoRead(short chn, short view_ct, LONG *x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts);
// The window start DisplayVxiVxoRead settles on for channel chn: the raw
// point at the left edge, moved so that the window stays inside the
// channel's view (reduced views) or file (RAW).
void DisplayWindowStart(short chn, short view_ct, LONG *x_data_init, LONG x_data_sz);
// The values of channel chn in the window that starts at raw point
// x_data_init (not moved), one per column of the shared axis (Dsp.Pts_Pxl
// of the view; one raw point per column in RAW), each taken from the
// channel's own points: a view that spans its channel at another step than
// the axis (a channel of another length) gives each column the maximum or
// the average of its view points under that column. Fewer values than
// x_data_sz where the channel ends; FALSE when it holds nothing there.
BOOL DisplayVxiVxoReadAt(short chn, short view_ct, LONG x_data_init, LONG x_data_sz, float *x_ary, LONG *x_totpts);

// Marks channel chn for rebuild when one of its view files is older than its
// raw file (modification times). FALSE when the raw file cannot be dated.
BOOL CheckDateTime(short chn);
// Most points of one channel file: positions on the display and in the view
// builder are 32-bit signed numbers (8 GiB of floats).
#define CHANNEL_PTS_MAX 2147483647ULL

// file_type -1: points (bytes / 4) of Dsp.Dir_Path/flnm, 0 when missing or
// not a regular file; 0: refreshes the raw sizes of all channels and returns
// 0. A file of more than 4,294,967,295 points counts as 4,294,967,295 (more
// than any channel may hold, so the view builder refuses it).
ULONG GetFileStat(short file_type, const TCHAR *flnm);
// TRUE and the size in bytes (64 bits) when the file exists and is a regular
// file; FALSE otherwise (a folder, FIFO or device has no size of data).
BOOL StatFile9564(const TCHAR *flnm, ULONGLONG *fl_bytes);
// What is wrong with the file of channel chn, as "[chn] [name] <fault>": it
// does not exist, is no regular file, cannot be read, holds no whole point,
// holds more than CHANNEL_PTS_MAX points, or (expected non-zero) fewer points
// than expected. Empty when the channel can be shown. *present (when given)
// tells whether something is there under the name.
std::wstring ChannelFileFault(short chn, ULONG expected, BOOL *present = nullptr);
// The check of a working file just read, before anything reads a channel:
// every displayed channel whose file has a fault against the raw size the
// working file gives (Dsp.Fl_Sz[3]) is not shown, with one Warning naming
// each and a failure kept for ViewBuildFailures; its view files are left
// alone. FALSE when a channel was refused.
BOOL ChannelFilesCheck(void);
// The verdict of the last ChannelFilesCheck on channel chn's file (any
// channel, displayed or not): TRUE when it could be shown.
BOOL ChannelFileShowable(short chn);
// Modification date ("m-d-yyyy") and time ("h:mm") of Dsp.Dir_Path/flnm;
// "00-00-0000" and "00:00" when it cannot be dated. Buffers of 256.
void GetDateTime(const TCHAR *flnm, TCHAR *date_str, TCHAR *time_str);
BOOL GetCurrentDateTimeStr(void);
BOOL GetCurrentEpochTime(void);

// The active channel Win.Act_ChnNo, which changes only through
// WinActiveChannelMake (vexa/records/win.h). Set: a channel chosen (by the
// user, a working file, a new channel file); a channel the view pass put in
// place of one taken off remembered before is forgotten. StandIn: the view
// pass puts channel c (9: none) in place of the active channel `away`, which
// left the display; `away` is remembered (the first one, when a stand-in
// leaves too; none when no channel stands in). Back: at the start of a pass,
// the remembered channel is active again once it is displayed with points,
// as long as nobody chose an active channel meanwhile (a choice by any
// caller of WinActiveChannelMake forgets it); returns the active channel.
// Every change makes the cursor tools (the cursor information and
// scalar/offset dialogs) take the active channel at their next refresh.
void DisplayActiveChannelSet(short c);
void DisplayActiveChannelStandIn(short away, short c);
short DisplayActiveChannelBack(void);

// Display start state for freshly loaded channels: on its first call cursor
// to the centre, smoothing off, display start 0; on every call raw sizes and
// the list of displayed channels (the last one active). Always TRUE.
BOOL DisplayInitialize(void);

// Path helpers of the view files. Extensions of views 0..2 without the kind
// letter.
extern const TCHAR *const ViewFileExt[3];
// Creates the view sub-folder when missing; clears Dsp.VXOIM_Stat when it
// cannot. FALSE when something else stands under its name (ViewFolderFault).
BOOL ViewFolderEnsure(void);
// Base path of channel chn's view files (Dir_Path/[sub-folder/]file name).
void ViewFileBase(short chn, TCHAR *base, size_t size);
// Full name of view v of channel chn; kind 'a' average or 'm' maximum.
void ViewFileName(short chn, short v, TCHAR kind, TCHAR *name, size_t size);
// Renames view files of the older naming of channel chn into place.
void ViewFilesRenameOld(short chn);
// Points (bytes / 4) of a view file; 0 when missing or empty.
ULONG ViewFilePoints(const TCHAR *path);
// The failures of the view builder in this run of the program, each as the
// text it showed: a channel or view file it could not read, a view file it
// could not write (a full disk). A run without a display reports them and
// ends with exit code 1.
std::vector<std::wstring> ViewBuildFailures(void);
// Keeps a failure of the views or the channel files for ViewBuildFailures.
void ViewNoteFailure(const TCHAR *text);
// The system's words for the errno value err (those of EIO when err is 0),
// for messages of files the display could not write.
std::wstring DisplayErrorText(int err);

// What the view files of a pass were found to need besides their build: a
// view file that was no regular file, of the wrong length or older than its
// channel, and was rebuilt; each as the text the status bar showed. A run
// without a display prints them (they do not fail the run).
std::vector<std::wstring> ViewFileNotices(void);
void ViewNoteNotice(const TCHAR *text);
// What is wrong with the view file `path` of channel chn: "" when it is a
// regular file of `expected` points (any whole, non-zero number of points
// when expected is 0) or when nothing is there (*present then FALSE);
// otherwise "[chn] [file] <fault>": a FIFO, folder, device, link to nothing
// or link loop in its place, a length that is no whole point, or another
// number of points than the view has. Looks without opening anything.
std::wstring ViewFileFault(short chn, const TCHAR *path, ULONG expected, BOOL *present = nullptr);
// Takes away what stands under the view-file name `path` when it is no
// regular file and no link to one (a FIFO, socket, device node, link to
// nothing or link loop, an empty folder), so that the rebuilt view can be
// written there; a link is removed, never what it leads to. TRUE when the
// name is free or holds a regular file.
BOOL ViewFileClearSpecial(const TCHAR *path);
// TRUE for a channel file named "blank", "Blank" or "BLANK" (in any folder):
// its views are built as zeros without reading it.
BOOL ViewBlankChannelName(const TCHAR *flnm);
// TRUE when the view file `name` was modified before channel chn's file.
BOOL ViewFileOlderThanChannel(short chn, const TCHAR *name);

// The contents check of a view file read instead of built (view_check.cpp).
// The geometry of one channel's views as their files give it: the channel's
// points, the page width and raw step of the pass, and the points of each
// view that is built (0 for one that is not).
struct VIEWGEOMETRY {
  unsigned long long raw_pts = 0;
  double page_pixels = 0;
  double raw_step = 0;  // Dsp.Frq_Stp[3]
  ULONG pts[3] = {0, 0, 0};
};
// A view point worked out again from the channel file: known FALSE when it
// could not be (the raw file could not be read there, a geometry the build
// does not make, a view point over more than 4,194,304 raw points); scale
// is the largest sample magnitude it rests on.
struct VIEWPOINTCHECK {
  BOOL known = FALSE;
  float value = 0.0f;
  double scale = 0.0;
};
// View point j of view v (maximum or average) of the channel open on fd at
// the geometry g, as the view build computes it: the same blocks, knots,
// interpolation points and spline, the stored value (0 beyond 1e18, 0 for a
// last view point the channel ends before).
VIEWPOINTCHECK ViewPointRecompute(int fd, const VIEWGEOMETRY *g, short v, BOOL is_max, ULONG j);
// TRUE when a view file's value agrees with the recomputed one (or that is
// unknown): a maximum the same float or its neighbour (the rounding of the
// spline's solve), an average to the rounding of its sum relative to the
// data's magnitude.
BOOL ViewPointAgrees(float stored, const VIEWPOINTCHECK &want, BOOL is_max);
// The view points a contents check compares: the first, one in the middle
// (one whose raw points lie inside one block of the build when there are
// several) and the last.
std::vector<ULONG> ViewCheckPoints(const VIEWGEOMETRY *g, short v);
// "[chn] [file] DOES NOT MATCH ITS CHANNEL" when a compared view point of
// the view file `path` (view v of channel chn, g->pts[v] points) differs
// from the channel file; "" when they agree or when either file cannot be
// read as it stands (their own checks name that).
std::wstring ViewFileContentFault(short chn, short v, const TCHAR *path, BOOL is_max, const VIEWGEOMETRY *g);

// A sum of a file's bytes that tells one contents from another (not a
// guard against forgery): taken in pieces, the same whatever the pieces.
// Eight lanes of 64 bits take the bytes 64 at a time (one word each), so
// that it keeps up with the reads of a view build (vector instructions where
// the processor has them, the same result without).
struct VIEWSUM {
  unsigned long long acc[8] = {};
  unsigned char tail[64] = {};
  size_t held = 0;             // bytes in tail
  unsigned stripes = 0;        // 64-byte stripes since the lanes were last stirred
  unsigned long long length = 0;
};
void ViewSumStart(VIEWSUM *s);
void ViewSumAdd(VIEWSUM *s, const void *bytes, size_t n);
// For tests: when set, the sum is taken without vector instructions, as on
// a processor that has none.
extern BOOL ViewSumPlainOnly;
unsigned long long ViewSumEnd(const VIEWSUM *s);
unsigned long long ViewSumOf(const void *bytes, size_t n);

// The sum of a channel file's bytes taken from the reads that a view build
// makes anyway, in file order and each byte once: a read that overlaps what
// was summed adds only its new part, a stretch the build skipped is read for
// the sum, and so is the end of the file the build did not need.
struct CHANNELSUMREAD {
  VIEWSUM sum;
  long long summed = 0;  // bytes summed from the file's start
  BOOL failed = FALSE;   // a stretch could not be read
};
void ChannelSumStart(CHANNELSUMREAD *s);
// The build read `n` bytes at `offset` of the file open on fd.
void ChannelSumRead(CHANNELSUMREAD *s, int fd, long long offset, const void *bytes, size_t n);
// Sums what is left up to `size` and ends: TRUE with *sum when every byte
// up to `size` was summed.
BOOL ChannelSumFinish(CHANNELSUMREAD *s, int fd, long long size, unsigned long long *sum);

// What a channel file was when its views were built or checked: the file
// (device, inode), its size, its modification and change times, and the sum
// of its bytes when taken.
struct CHANNELIDENTITY {
  BOOL known = FALSE;
  unsigned long long dev = 0, ino = 0;
  long long size = 0;
  struct timespec mtime = {}, ctime = {};
  BOOL sum_known = FALSE;
  unsigned long long sum = 0;
};
// The identity of the regular file open on fd, with the sum of its bytes
// when asked (read with pread: the file's position stays). FALSE for no
// regular file.
BOOL ChannelIdentityTake(int fd, CHANNELIDENTITY *id, BOOL with_sum);
// TRUE when the file open on fd holds what *was describes: the same file of
// the same size and times (its change time no program can set back), or
// else the same bytes (the sum; only taken when the sizes agree). *now (may
// be null) receives its identity, with the sum when it is known.
BOOL ChannelIdentitySame(const CHANNELIDENTITY *was, int fd, CHANNELIDENTITY *now);

// The view record of a channel: beside its view files, named after them
// with ".VXR", the channel its views were built from and each view file
// written (its kind 'a' or 'm', points and the sum of its bytes).
struct VIEWRECORD {
  CHANNELIDENTITY channel;
  BOOL has[3] = {FALSE, FALSE, FALSE};
  TCHAR kind[3] = {0, 0, 0};
  ULONG pts[3] = {0, 0, 0};
  unsigned long long sum[3] = {0, 0, 0};
};
void ViewRecordName(short chn, TCHAR *name, size_t size);
// Writes the record (through a temporary file); FALSE when it cannot be
// written or the channel's sum is not known (a record there stays).
BOOL ViewRecordWrite(short chn, const VIEWRECORD *r);
// Reads the record of chn: "" when it is there and readable; otherwise what
// is wrong, "[chn] [file] HAS NO RECORD OF THE CHANNEL FILE ITS VIEWS WERE
// BUILT FROM" when there is none (view folders of earlier versions).
std::wstring ViewRecordRead(short chn, VIEWRECORD *r);
void ViewRecordRemove(short chn);

// The checked read of a channel file after its views were built: the view
// build notes the channel it built the views from (or the one it found its
// view record names), and a later pass over the channel opens it through
// ChannelReadOpen, which refuses (naming file and cause) a file that is no
// regular file, holds another number of points than the display has
// (Dsp.Fl_Sz[3][chn]), or is not the one the views were built from.
void ChannelNoteViewsBuilt(short chn, const CHANNELIDENTITY *id);
void ChannelNoteViewsRead(short chn);
struct CHANNELREAD {
  int fd = -1;
  short chn = 0;
  PLATFORMINPUT info;
  ULONG pts = 0;              // points of the channel
  long long invalid = 0;      // values read that were no finite numbers or beyond 1e18
  long long nan = 0;          // of them NaN
};
// "[chn] [file] WAS WRITTEN AFTER ITS VIEWS WERE BUILT: ..." when the file
// open on fd (channel chn's) is not the one the last build or read of its
// views noted (another file, or other bytes); "" when it is, or when no
// build of this file was noted.
std::wstring ChannelChangedSinceViews(short chn, int fd);
// Marks the views of displayed channel chn for rebuild and starts the
// builder when it is idle (a busy one leaves the mark for its next pass).
void ChannelViewsRebuildAsk(short chn);
// TRUE with the file open; FALSE with *fault "[chn] [file] <cause>".
BOOL ChannelReadOpen(short chn, CHANNELREAD *r, std::wstring *fault);
// Reads points first .. first + count - 1 (inside the channel) into buf;
// a value that is no finite number or of magnitude above 1e18 becomes 0 and
// is counted. FALSE when they could not all be read.
BOOL ChannelReadBlock(CHANNELREAD *r, ULONG first, float *buf, LONG count);
// Closes the file; FALSE with *fault when it changed while it was read.
BOOL ChannelReadClose(CHANNELREAD *r, std::wstring *fault);
// TRUE for a value that is no finite number or of magnitude above 1e18.
BOOL ChannelValueInvalid(float v);
// "[chn] [file] HOLDS [n] VALUES THAT ARE NO FINITE NUMBERS, ..." naming the
// NaN among them; "" when invalid is 0.
std::wstring ChannelInvalidText(short chn, long long invalid, long long nan);

// A notice the user must be able to read (views rebuilt, a channel that
// changed or left the display): kept in the status bar until the user acts
// (ShellStatusNotice) and among the notices of the run.
void DisplayNotice(const TCHAR *text);
// Takes channel chn off the display because its file cannot be shown
// (`fault` names it, "[chn] [file] <cause>"): a notice, a failure of the run,
// and a Warning "CHANNEL FILE NOT SHOWN" when something stands under the
// name. ChannelsReturn brings it back.
void ChannelWithdraw(short chn, const std::wstring &fault);
// Notes channel chn as taken off for its file (by a caller that said so
// itself) without saying anything.
void ChannelWithdrawNote(short chn);
// TRUE while channel chn is off the display for its file.
BOOL ChannelWithdrawn(short chn);
// Brings back every channel taken off for its file whose name now holds a
// usable channel file other than the one it was taken off for: displayed
// again, its views marked for rebuild, a notice. TRUE when one came back
// (the caller starts a pass). A channel shown again by the user, or named
// for another file meanwhile, is forgotten.
BOOL ChannelsReturn(void);
void ChannelsWithdrawnForget(void);
// What is wrong with the view folder (Dsp.VXOIM_TFlnm in the working
// folder): "" when it is a folder (a link to one is) or was created, or
// when the views lie in the working folder (Dsp.VXOIM_Stat 0: the folder
// could not be created, nothing stood there); otherwise "VIEW FOLDER [name]
// <cause>" for a file, a FIFO, a link to nothing or a link loop standing
// there, which is never replaced by the working folder.
std::wstring ViewFolderFault(void);

// Guards Dsp.Fl_Pt and Dsp.Fl_Sz of the reduced views while the builder
// replaces an array and while the reader copies from it.
LPCRITICAL_SECTION DisplayViewLock(void);
// Points of each in-memory view as it was published (Dsp.Fl_Sz may already
// hold the size of a view that a running pass is about to build).
extern ULONG DisplayViewPoints[3][10];
// The raw points of its channel each in-memory view spans (0: not known,
// taken as the span the shared axis gives it).
extern ULONG DisplayViewRawPoints[3][10];

// Makes the data folder current again before the view reader touches files
// (the working-file dialogs install it; null in programs without them).
extern BOOL (*DisplayRestoreDirHook)(void);
