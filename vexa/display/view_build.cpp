// Building or reading the reduced views of one channel. A rebuild streams the
// raw file in blocks of BLOCK_PTS points, lays a natural cubic spline through
// each block and samples it at a whole number of interpolation points per
// view point; each view point keeps the maximum or the average of its points.
// A block is cut into chunks of knots that the build threads take in turn:
// each solves the spline around its chunk and samples all three views there,
// and the chunks are then joined in order onto each view's running point
// (view_resample.cpp); the next block is read meanwhile. Memory stays
// bounded by two read buffers and small per-thread windows whatever the
// file size. The finished
// views are written to their files under a temporary name and renamed, so a
// failure never leaves a half-written view file.

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>
#include <thread>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/view_resample.h"
#include "vexa/display/views.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"

#define BLOCK_PTS 1048576L
#define SEEK_LIMIT 2147483647.0

static const TCHAR *const ViewName[3] = {L"OMNI", L"ITM1", L"ITM2"};

static void PrepStatus(int part, const TCHAR *fmt, short chn, const TCHAR *flnm) {
  TCHAR text[500];
  TStrPrintf(text, 500, fmt, (int)chn, flnm);
  ShellStatusText(part, text);
}

static std::mutex failures_lock;
static std::vector<std::wstring> failures;

static void NoteFailure(const TCHAR *text) {
  std::lock_guard<std::mutex> hold(failures_lock);
  failures.push_back(text);
}

void ViewNoteFailure(const TCHAR *text) { NoteFailure(text); }

std::vector<std::wstring> ViewBuildFailures(void) {
  std::lock_guard<std::mutex> hold(failures_lock);
  return failures;
}

static void PrepBox(const TCHAR *text, const TCHAR *caption) {
  MessageBox(Win.Parent_Hwnd, text, caption,
             (wcscmp(caption, L"Error") == 0 ? MB_ICONERROR : MB_ICONWARNING) | MB_OK | MB_SYSTEMMODAL);
}

// A file the builder could not read: the box, and the failure kept.
static void ReadFailure(const TCHAR *text) {
  NoteFailure(text);
  PrepBox(text, L"Warning");
}

// A view array that a later build or read replaced is kept, one per view,
// and handed zeroed to the next build or read of that view that fits in it:
// a pass over many channels then clears memory already mapped instead of
// taking a page fault on every page of new arrays.
static std::mutex SpareLock;
static float *Spare[3] = {nullptr, nullptr, nullptr};
static ULONG SpareSize[3] = {0, 0, 0};

// A zero-filled array of sz floats for view v in *ary. 1 on success.
static short ViewArray(short v, float **ary, ULONG sz) {
  {
    std::lock_guard<std::mutex> lk(SpareLock);
    if (Spare[v] != nullptr && SpareSize[v] >= sz && SpareSize[v] / 2 <= sz) {
      *ary = Spare[v];
      Spare[v] = nullptr;
    }
  }
  if (*ary != nullptr) {
    memset(*ary, 0, (size_t)sz * sizeof(float));
    return 1;
  }
  return FAlloc1Dim(ary, (LONG)sz);
}

// Keeps the replaced array old of sz floats for view v, or frees it.
static void ViewArrayDone(short v, float *old, ULONG sz) {
  if (old == nullptr) return;
  {
    std::lock_guard<std::mutex> lk(SpareLock);
    if (Spare[v] == nullptr || SpareSize[v] < sz) {  // the larger one is kept
      std::swap(Spare[v], old);
      SpareSize[v] = sz;
    }
  }
  FFree1Dim(&old);
}

// Replaces the published view v of chn by ary (size sz) under the view lock;
// the old array is kept for reuse or freed.
static void PublishView(short chn, short v, float **ary, ULONG sz) {
  EnterCriticalSection(DisplayViewLock());
  float *old = Dsp.Fl_Pt[v][chn];
  const ULONG old_sz = DisplayViewPoints[v][chn];
  Dsp.Fl_Pt[v][chn] = *ary;
  Dsp.Fl_Sz[v][chn] = sz;
  DisplayViewPoints[v][chn] = *ary != nullptr ? sz : 0;
  DisplayViewRawPoints[v][chn] = *ary != nullptr ? Dsp.Fl_Sz[3][chn] : 0;
  LeaveCriticalSection(DisplayViewLock());
  *ary = nullptr;
  ViewArrayDone(v, old, old_sz);
}

static void FreeViews(short chn) {
  for (short v = 0; v < 3; v++) {
    float *none = nullptr;
    PublishView(chn, v, &none, Dsp.Fl_Sz[v][chn]);
  }
}

// The abort request of slot 0, polled without waiting. Without an event
// (a build run outside the thread layer) there is nothing to poll.
static BOOL AbortRequested(void) {
  if (Mti.FuncAlive_EHwnd[0] == nullptr) return FALSE;
  return WaitForSingleObject(Mti.FuncAlive_EHwnd[0], 0) != WAIT_TIMEOUT;
}

// Writes count floats to path through a temporary file in the same folder.
// FALSE with errno saying why.
static BOOL WriteViewFile(const TCHAR *path, const float *values, ULONG count) {
  PLATFORMREPLACE out;
  errno = 0;
  if (!PlatformReplaceOpen(&out, path, L"__vxview", L"wb")) return FALSE;
  if (count > 0 && fwrite(values, sizeof(float), count, out.fp) != count) {
    const int err = errno;
    PlatformReplaceAbandon(&out);
    errno = err;
    return FALSE;
  }
  // A new view file gets the bits every new file gets (the umask applies).
  return PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
}

// The file part of a path (either separator).
static const TCHAR *FilePart(const TCHAR *path) {
  const TCHAR *last = path;
  for (const TCHAR *p = path; *p != 0; p++)
    if (*p == L'/' || *p == L'\\') last = p + 1;
  return last;
}

static BOOL RebuildPath(short chn, const VIEWBUILDGEOMETRY *g);

BOOL ViewFileOlderThanChannel(short chn, const TCHAR *name) {
  TCHAR raw[600];
  PlatformPathJoin(raw, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  PLATFORMINPUT view, channel;
  PlatformInputProbe(name, &view);
  PlatformInputProbe(raw, &channel);
  if (view.kind != PLATFORM_INPUT_REGULAR || channel.kind != PLATFORM_INPUT_REGULAR) return FALSE;
  return channel.mtime.tv_sec > view.mtime.tv_sec ||
                 (channel.mtime.tv_sec == view.mtime.tv_sec && channel.mtime.tv_nsec > view.mtime.tv_nsec)
             ? TRUE
             : FALSE;
}

// Names a reason the views of chn are built again instead of read, and
// builds them.
static BOOL RebuildInstead(short chn, const VIEWBUILDGEOMETRY *g, const std::wstring &fault) {
  DisplayNotice((fault + L": VIEWS REBUILT").c_str());
  Dsp.VxiVxo_Upd_Stat[chn] = 1;
  return RebuildPath(chn, g);
}

// Each view file is checked before it is read: a regular file of exactly
// the view's points, not older than the channel. One that is not (cut by a
// full disk, a FIFO, folder, device or link loop in its place, gone, stale)
// is named and the channel's views are rebuilt from its file instead; the
// view files of the other channels are not touched. The views must also be
// the channel's: the view record names the channel as it is now (the same
// file and change time, or the same bytes) and every view file as it is now
// (its kind, points and bytes); views without a record (of an earlier
// version) or of other data (a channel put back from a copy, view files
// copied in) are named and built again.
static BOOL ReadPath(short chn, const VIEWBUILDGEOMETRY *g) {
  PrepStatus(0, L"[%d] [%ls] READING VXM&VXI&VXO FILES", chn, Dsp.TFlnm[chn]);
  TCHAR name[620];
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] == 2) continue;
    ViewFileName(chn, v, Win.View_Type[v][chn] == 1 ? L'a' : L'm', name, 620);
    BOOL present = FALSE;
    std::wstring fault = ViewFileFault(chn, name, Dsp.Fl_Sz[v][chn], &present);
    if (!present) fault = L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] DOES NOT EXIST";
    if (fault.empty() && ViewFileOlderThanChannel(chn, name))
      fault = L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] IS OLDER THAN ITS CHANNEL FILE";
    if (!fault.empty()) return RebuildInstead(chn, g, fault);
  }
  VIEWRECORD record;
  std::wstring fault = ViewRecordRead(chn, &record);
  if (!fault.empty()) return RebuildInstead(chn, g, fault);
  // The channel the record names.
  TCHAR raw[600];
  PlatformPathJoin(raw, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  CHANNELIDENTITY now;
  const int fd = PlatformOpenInput(raw);
  const BOOL same = fd >= 0 && ChannelIdentitySame(&record.channel, fd, &now);
  if (fd >= 0) close(fd);
  if (!same)
    return RebuildInstead(chn, g,
                          L"[" + std::to_wstring(chn) + L"] [" + Dsp.TFlnm[chn] +
                              L"] IS NOT THE CHANNEL FILE ITS VIEWS WERE BUILT FROM (ITS VIEW RECORD NAMES OTHER DATA)");
  float *arys[3] = {nullptr, nullptr, nullptr};
  auto drop = [&arys]() {
    for (short u = 0; u < 3; u++) FFree1Dim(&arys[u]);
  };
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] == 2) continue;
    const TCHAR kind = Win.View_Type[v][chn] == 1 ? L'a' : L'm';
    ULONG sz = Dsp.Fl_Sz[v][chn];
    if (ViewArray(v, &arys[v], sz) != 1) {
      drop();
      PrepBox(L"DisplayVxiVxoPrep()/Dsp.Fl_Pt - CORE ALLOCATION ERROR", L"Error");
      Dsp.Dsp_Stat[chn] = 0;
      return FALSE;
    }
    ViewFileName(chn, v, kind, name, 620);
    PLATFORMINPUT info;
    FILE *fp = PlatformFOpenInput(name, &info);
    const BOOL whole = fp != nullptr && info.size == 4LL * sz &&
                       (sz == 0 || fread(arys[v], sizeof(float), sz, fp) == sz) &&
                       PlatformInputUnchanged(fileno(fp), &info);
    if (fp != nullptr) fclose(fp);
    if (!whole) {
      // Changed between the check and the read: the channel is rebuilt.
      drop();
      return RebuildInstead(chn, g,
                            L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) + L"] CHANGED WHILE IT WAS READ");
    }
    if (!record.has[v] || record.kind[v] != kind || record.pts[v] != sz ||
        record.sum[v] != ViewSumOf(arys[v], (size_t)sz * sizeof(float))) {
      drop();
      return RebuildInstead(chn, g,
                            L"[" + std::to_wstring(chn) + L"] [" + FilePart(name) +
                                L"] IS NOT THE VIEW FILE BUILT FROM ITS CHANNEL (ITS VIEW RECORD NAMES ANOTHER)");
    }
  }
  for (short v = 0; v < 3; v++)
    if (arys[v] != nullptr) PublishView(chn, v, &arys[v], Dsp.Fl_Sz[v][chn]);
  // The channel found by its bytes under a new time (a working folder
  // copied): the record takes its new time, so the next look is quick.
  if (now.ctime.tv_sec != record.channel.ctime.tv_sec || now.ctime.tv_nsec != record.channel.ctime.tv_nsec ||
      now.ino != record.channel.ino || now.dev != record.channel.dev) {
    record.channel = now;
    ViewRecordWrite(chn, &record);
  }
  ChannelNoteViewsBuilt(chn, &now);
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep(2)");
  return TRUE;
}

#define MAX_THREADS 8
#define MAX_CHUNKS (BLOCK_PTS / VIEW_CHUNK_KNOTS)

struct ViewState {
  BOOL on;
  float *ary;
  ULONG sz;
  double fs_out, fs_in, h;
  LONG d;
  unsigned long long k;  // next interpolation point
  ViewAcc st;            // next view point and its running maximum or sum
};

// What a chunk task leaves for one view: the points of the chunk are reduced
// from the view point j0 the chunk is expected to start in, with empty
// running values; the first view point it completes is kept back, since its
// earlier points belong to the chunks before.
struct ChunkView {
  bool used, has_first;
  unsigned long long j0;
  ViewAcc first, tail;
};

// One block shared by the build threads: the raw samples, the views still
// to fill and the split of their interpolation points over the chunks.
struct BlockWork {
  const float *buf;
  LONG m;
  int nchunks, nviews;
  short slot_view[3];
  ViewKnots kn;
  ViewGrid grid[3];
  unsigned long long j_start[3];
  unsigned long long krun[3][VIEW_MAX_RUNS];
  unsigned long long kcut[3][MAX_CHUNKS + 1];
  ChunkView out[MAX_CHUNKS][3];
  LONG invalid[MAX_CHUNKS];
  double *wys[MAX_THREADS];
  std::atomic<int> next;
};

static void FreeBlockWork(BlockWork **work) {
  if (*work == nullptr) return;
  for (int t = 0; t < MAX_THREADS; t++) {
    DFree1Dim(&(*work)->wys[t]);
  }
  delete *work;
  *work = nullptr;
}

static BOOL AllocBlockWork(BlockWork **work) {
  *work = new (std::nothrow) BlockWork();
  if (*work == nullptr) return FALSE;
  for (int t = 0; t < MAX_THREADS; t++)
    if (DAlloc1Dim(&(*work)->wys[t], 2 * VIEW_WINDOW_SIZE) != 1) {
      FreeBlockWork(work);
      return FALSE;
    }
  return TRUE;
}

// The view point a sequential pass has reached before interpolation point
// ka: one past the last view point whose end lies at or below the previous
// point (plus h). A wrong guess is caught when the chunks are joined.
static unsigned long long GuessViewPoint(const ViewGrid *g, unsigned long long ka) {
  if (ka == 0) return 0;
  const double X = (double)(ka - 1) * g->fs_in + g->h;
  double est = floor(X / g->fs_out - 0.499999) + 1.0;
  unsigned long long j = est > 0.0 ? (unsigned long long)est : 0;
  while (j > 0 && !(X >= g->fs_out * ((double)(j - 1) + 0.499999))) j--;
  while (X >= g->fs_out * ((double)j + 0.499999)) j++;
  return j;
}

// Solves the spline around chunk c and reduces the chunk's interpolation
// points of every view to fill. With redo set only view q is reduced,
// continuing *redo exactly (used when a chunk's expected start was wrong).
static void ChunkTask(BlockWork *w, int c, int tid, int q_only, ViewAcc *redo) {
  ViewWindow win;
  win.ys = w->wys[tid];
  const LONG clo = (LONG)c * VIEW_CHUNK_KNOTS;
  const LONG chi = clo + VIEW_CHUNK_KNOTS < w->m ? clo + VIEW_CHUNK_KNOTS : w->m;
  const LONG bad = ViewSplineWindow(w->buf, w->m, clo, chi, &win);
  if (redo != nullptr) {
    ViewReduceRange(&w->grid[q_only], &win, w->kcut[q_only][c], w->kcut[q_only][c + 1], redo, nullptr, nullptr);
    return;
  }
  w->invalid[c] = bad;
  for (int q = 0; q < w->nviews; q++) {
    ChunkView *o = &w->out[c][q];
    const unsigned long long ka = w->kcut[q][c], kb = w->kcut[q][c + 1];
    o->used = ka < kb;
    o->has_first = false;
    if (!o->used) continue;
    ViewAcc st;
    st.j = c == 0 ? w->j_start[q] : GuessViewPoint(&w->grid[q], ka);
    st.acc = w->grid[q].is_max ? -1e20 : 0.0;
    st.cnt = 0.0;
    o->j0 = st.j;
    ViewReduceRange(&w->grid[q], &win, ka, kb, &st, &o->first, &o->has_first);
    o->tail = st;
  }
}

static void RunChunks(BlockWork *w, int tid) {
  int c;
  while ((c = w->next.fetch_add(1)) < w->nchunks) ChunkTask(w, c, tid, -1, nullptr);
}

// Adds the running values b to a.
static void JoinAcc(const ViewGrid *g, ViewAcc *a, const ViewAcc *b) {
  if (g->is_max) {
    if (b->acc > a->acc) a->acc = b->acc;
  } else {
    a->acc += b->acc;
  }
  a->cnt += b->cnt;
}

// Joins the chunks of view q in order onto the view's running state.
static void JoinChunks(BlockWork *w, int q, ViewAcc *S) {
  const ViewGrid *g = &w->grid[q];
  for (int c = 0; c < w->nchunks; c++) {
    const ChunkView *o = &w->out[c][q];
    if (!o->used) continue;
    if (o->j0 != S->j) {
      ChunkTask(w, c, 0, q, S);
      continue;
    }
    if (o->has_first) {
      JoinAcc(g, S, &o->first);
      if (S->j < g->sz) g->ary[S->j] = ViewPointValue(g, S);
      *S = o->tail;
    } else {
      JoinAcc(g, S, &o->tail);
    }
  }
}

// Threads that work on the chunks of each block beside the calling thread;
// they live for one rebuild.
struct WorkerPool {
  std::mutex mu;
  std::condition_variable go, idle;
  unsigned gen;
  int running, nthreads;
  bool quit;
  BlockWork *work;
  std::thread th[MAX_THREADS];
};

static void PoolWorker(WorkerPool *p, int tid) {
  unsigned seen = 0;
  std::unique_lock<std::mutex> lk(p->mu);
  for (;;) {
    p->go.wait(lk, [&] { return p->quit || p->gen != seen; });
    if (p->quit) return;
    seen = p->gen;
    BlockWork *w = p->work;
    lk.unlock();
    RunChunks(w, tid);
    lk.lock();
    if (--p->running == 0) p->idle.notify_one();
  }
}

static void PoolStart(WorkerPool *p) {
  p->gen = 0;
  p->running = 0;
  p->quit = false;
  p->work = nullptr;
  p->nthreads = 1;
  // As many threads as the process may use cores: more would only take turns.
  const int hw = PlatformProcessorCount();
  int want = hw > MAX_THREADS ? MAX_THREADS : hw;
  for (int t = 1; t < want; t++) {
    try {
      p->th[t] = std::thread(PoolWorker, p, t);
    } catch (...) {  // no thread to spare: fewer helpers
      break;
    }
    p->nthreads++;
  }
}

// Runs the chunks of w on the pool; the calling thread first does side(arg)
// when given, then joins in.
static void PoolRun(WorkerPool *p, BlockWork *w, void (*side)(void *), void *arg) {
  w->next.store(0);
  {
    std::lock_guard<std::mutex> lk(p->mu);
    p->work = w;
    p->running = p->nthreads - 1;
    p->gen++;
  }
  p->go.notify_all();
  if (side != nullptr) side(arg);
  RunChunks(w, 0);
  std::unique_lock<std::mutex> lk(p->mu);
  p->idle.wait(lk, [&] { return p->running == 0; });
}

static void PoolStop(WorkerPool *p) {
  {
    std::lock_guard<std::mutex> lk(p->mu);
    p->quit = true;
  }
  p->go.notify_all();
  for (int t = 1; t < p->nthreads; t++) p->th[t].join();
}

// Sets up the sampling of the block's spline for every view not yet full,
// from each view's next interpolation point up to the block end F_end;
// kend[v] receives the next point of every view after the block.
static void ResamplePrepare(BlockWork *w, ViewState *vs, const float *buf, LONG m, double F0, double r, double F_end,
                            short chn, unsigned long long *kend) {
  ViewKnotsBuild(&w->kn, F0, r, m);
  w->buf = buf;
  w->m = m;
  w->nchunks = (int)((m + VIEW_CHUNK_KNOTS - 1) / VIEW_CHUNK_KNOTS);
  w->nviews = 0;
  for (short v = 0; v < 3; v++) {
    if (!vs[v].on) continue;
    kend[v] = ViewFirstPointAt(vs[v].fs_in, F_end, vs[v].k);
    if (vs[v].st.j >= vs[v].sz) continue;  // full: its later points are never stored
    const int q = w->nviews++;
    w->slot_view[q] = v;
    ViewGrid *g = &w->grid[q];
    g->fs_in = vs[v].fs_in;
    g->fs_out = vs[v].fs_out;
    g->h = vs[v].h;
    g->kn = &w->kn;
    g->krun = w->krun[q];
    w->krun[q][0] = 0;
    for (int run = 1; run < w->kn.n; run++) w->krun[q][run] = ViewFirstPointAt(g->fs_in, w->kn.x[run], 0);
    g->is_max = Win.View_Type[v][chn] == 0;
    g->ary = vs[v].ary;
    g->sz = vs[v].sz;
    w->j_start[q] = vs[v].st.j;
    w->kcut[q][0] = vs[v].k;
    for (int c = 1; c < w->nchunks; c++) {
      unsigned long long k =
          ViewFirstPointAt(g->fs_in, ViewKnotAt(&w->kn, (LONG)c * VIEW_CHUNK_KNOTS), w->kcut[q][c - 1]);
      w->kcut[q][c] = k < kend[v] ? k : kend[v];
    }
    w->kcut[q][w->nchunks] = kend[v];
  }
}

// After the chunks have run: joins them onto the views' running state and
// advances every view to kend. Returns the invalid samples of the block.
static long ResampleFinish(BlockWork *w, ViewState *vs, const unsigned long long *kend) {
  long invalid = 0;
  for (int c = 0; c < w->nchunks; c++) invalid += w->invalid[c];
  for (int q = 0; q < w->nviews; q++) JoinChunks(w, q, &vs[w->slot_view[q]].st);
  for (short v = 0; v < 3; v++)
    if (vs[v].on) vs[v].k = kend[v];
  return invalid;
}

// The work storage of a rebuild (two read buffers, the block's shared state
// and the threads' windows) is made by the first rebuild and kept for the
// next ones, so that a pass over many channels does not map, fault in and
// zero it again for each; one rebuild at a time uses it.
static std::mutex WorkLock;
static float *WorkBufs[2] = {nullptr, nullptr};
static BlockWork *WorkBlock = nullptr;

// Makes the kept work storage if it is not there yet (lock held). FALSE,
// with nothing kept, when it cannot be allocated.
static BOOL TakeWork(float **bufs, BlockWork **work) {
  if (WorkBlock == nullptr) {
    if (FAlloc1Dim(&WorkBufs[0], BLOCK_PTS) != 1 || FAlloc1Dim(&WorkBufs[1], BLOCK_PTS) != 1 ||
        !AllocBlockWork(&WorkBlock)) {
      FFree1Dim(&WorkBufs[0]);
      FFree1Dim(&WorkBufs[1]);
      FreeBlockWork(&WorkBlock);
      return FALSE;
    }
  }
  bufs[0] = WorkBufs[0];
  bufs[1] = WorkBufs[1];
  *work = WorkBlock;
  return TRUE;
}

// The rebuild is done with the work storage (which stays allocated).
static void FreeWork(float **bufs, BlockWork **work) {
  bufs[0] = bufs[1] = nullptr;
  *work = nullptr;
}

// Reads up to BLOCK_PTS samples at the file's position, sample b, into buf,
// and adds them to the channel's sum: the sum rides on the build's reads.
static size_t ReadBlock(FILE *fp, float *buf, unsigned long long b, CHANNELSUMREAD *sum) {
  const size_t m = fread(buf, sizeof(float), BLOCK_PTS, fp);
  ChannelSumRead(sum, fileno(fp), (long long)(4ULL * b), buf, m * sizeof(float));
  return m;
}

// The read of the next block, done while the current one is resampled.
struct BlockRead {
  FILE *fp;
  float *buf;
  unsigned long long b;  // its first sample
  bool wanted, seek;     // read at all; reposition the file first
  size_t m;              // samples read
  CHANNELSUMREAD *sum;
};

static void ReadAhead(void *arg) {
  BlockRead *p = (BlockRead *)arg;
  if (p->seek) fseeko(p->fp, (off_t)(4ULL * p->b), SEEK_SET);
  p->m = ReadBlock(p->fp, p->buf, p->b, p->sum);
}

BOOL ViewBlankChannelName(const TCHAR *flnm) {
  const TCHAR *last = FilePart(flnm);
  return wcscmp(last, L"blank") == 0 || wcscmp(last, L"Blank") == 0 || wcscmp(last, L"BLANK") == 0;
}

// Builds the views of chn at the pass geometry g: every channel's view of
// one kind gets the same points, each spanning its own channel. The steps of
// the views are worked out here for this channel alone; the shared axis
// (Dsp.Pts_Pxl, Dsp.Frq_Stp) is the pass's to set, from the active channel,
// so a paint during the build never sees the step of another channel.
static BOOL RebuildPath(short chn, const VIEWBUILDGEOMETRY *g) {
  PrepStatus(0, L"[%d] [%ls] WRT VXM&VXI&VXO FILES", chn, Dsp.TFlnm[chn]);
  double W = g->page_pixels;
  ViewState vs[3] = {};
  double pts_pxl[3] = {1.0, 1.0, 1.0}, frq_stp[3] = {0.0, 0.0, 0.0};
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] == 2) continue;
    vs[v].on = TRUE;
    vs[v].sz = (ULONG)(W * g->pages[v] + 0.5);
    double wp = W * g->pages[v];
    pts_pxl[v] = wp != 0.0 ? (double)Dsp.Fl_Sz[3][chn] / wp : 1.0;
    frq_stp[v] = pts_pxl[v] * Dsp.Frq_Stp[3];
    DebugArea(104,
              L"  PREP (BEG) - CHN=[%d] X_PAGES[ %ls ] = %lf FL_SZ[ WIN_RAW ][ "
              L"%ld ]/Win.Page_Pixels = %lf\n",
              (int)chn, ViewName[v], g->pages[v], (long)chn, W > 0 ? Dsp.Fl_Sz[3][chn] / W : 0.0);
    if (ViewArray(v, &vs[v].ary, vs[v].sz) != 1) {
      for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
      PrepBox(L"DisplayVxiVxoPrep()/Dsp.Fl_Pt - CORE ALLOCATION ERROR", L"Error");
      Dsp.Dsp_Stat[chn] = 0;
      return FALSE;
    }
  }
  TCHAR raw[600];
  PlatformPathJoin(raw, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  BOOL blank = ViewBlankChannelName(Dsp.TFlnm[chn]);
  // Opened without waiting and only as a regular file; its size and time at
  // the open tell at the end whether it was read as it stood.
  PLATFORMINPUT raw_info;
  FILE *fp = PlatformFOpenInput(raw, &raw_info);
  if (fp == nullptr) {
    for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
    FreeViews(chn);
    TCHAR text[800];
    TStrPrintf(text, 800, L"CHN=[%d] FAILED TO READ RAW FILE=[%ls]: %ls", (int)chn, Dsp.TFlnm[chn],
               InputFaultText(&raw_info).c_str());
    ReadFailure(text);
    Dsp.Dsp_Stat[chn] = 0;
    ChannelWithdrawNote(chn);
    return FALSE;
  }
  float *bufs[2] = {nullptr, nullptr};
  BlockWork *work = nullptr;
  std::unique_lock<std::mutex> work_lock(WorkLock);
  if (!TakeWork(bufs, &work)) {
    for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
    FreeViews(chn);
    fclose(fp);
    PrepBox(
        L"DisplayVxiVxoPrep()/f2i_dpt/i_frq_dpt/i_itn_dpt/i_itn_fpt - CORE "
        L"ALLOCATION ERROR",
        L"Warning");
    Dsp.Dsp_Stat[chn] = 0;
    return FALSE;
  }
  DebugArea(104, L"   PREP (INTP) - CHN=[%d] RAW DATA FILE OPENED & SPACE ALLOCATED\n", (int)chn);
  for (short v = 0; v < 3; v++) {
    if (!vs[v].on) continue;
    vs[v].fs_out = fabs(frq_stp[v]);
    vs[v].d = (LONG)(frq_stp[v] / Dsp.Frq_Stp[3] + 0.5);
    if (vs[v].d == 0) {
      vs[v].on = FALSE;
      Win.View_Type[v][chn] = 2;
      continue;
    }
    vs[v].fs_in = fabs(frq_stp[v] / vs[v].d);
    vs[v].h = vs[v].fs_in / 2.0;
    vs[v].st.acc = Win.View_Type[v][chn] == 0 ? -1e20 : 0.0;
    DebugArea(150, L"   PREP (INTP) - %ls FL_SZ=%ld PTS_PXL=%lf\n", ViewName[v], (long)vs[v].sz, pts_pxl[v]);
  }
  double r = fabs(Dsp.Frq_Stp[3]);
  double F0 = 0.0;
  unsigned long long b_prev = 0;
  long invalid = 0;
  long long total = 0;
  BOOL failed = FALSE;
  WorkerPool pool;
  PoolStart(&pool);
  int cur = 0;
  // The sum of the channel's bytes for its view record, taken from the
  // blocks as they are read.
  CHANNELSUMREAD sum;
  ChannelSumStart(&sum);
  size_t m = blank ? 0 : ReadBlock(fp, bufs[0], 0, &sum);
  while (!blank) {
    if (m == 0) break;
    if (AbortRequested()) {
      if (Mti.FuncDone_EHwnd[0] != nullptr) SetEvent(Mti.FuncDone_EHwnd[0]);
      ShellStatusText(0, L"VIEW PROCESSING RETURNING");
      Dsp.Dsp_Stat[chn] = 0;
      PoolStop(&pool);
      FreeWork(bufs, &work);
      fclose(fp);
      for (short v = 0; v < 3; v++)
        if (vs[v].ary != nullptr) PublishView(chn, v, &vs[v].ary, vs[v].sz);
      return FALSE;
    }
    double F_end = F0 + (double)m * r;
    unsigned long long kend[3];
    ResamplePrepare(work, vs, bufs[cur], (LONG)m, F0, r, F_end, chn, kend);
    // A full block is followed by another read at the sample below the
    // smallest next abscissa of the views (as worked out below); that read
    // goes on while this block is resampled.
    BlockRead ahead = {fp, bufs[1 - cur], 0, false, false, 0, &sum};
    if (m == (size_t)BLOCK_PTS) {
      double next_F0 = 1e20;
      for (short v = 0; v < 3; v++) {
        if (!vs[v].on) continue;
        double next = (double)kend[v] * vs[v].fs_in;
        if (next > 0 && next < next_F0) next_F0 = next;
      }
      if (fabs(next_F0 / r) < SEEK_LIMIT) {
        ahead.b = (unsigned long long)(next_F0 / r);
        ahead.wanted = true;
        ahead.seek = ahead.b - b_prev != (unsigned long long)m;
      }
    }
    PoolRun(&pool, work, ahead.wanted ? ReadAhead : nullptr, &ahead);
    invalid += ResampleFinish(work, vs, kend);
    F0 = 1e20;
    for (short v = 0; v < 3; v++) {
      if (!vs[v].on) continue;
      double next = (double)vs[v].k * vs[v].fs_in;
      if (next < F0) {
        if (next > 0) {
          F0 = next;
        } else {
          vs[v].on = FALSE;
          Win.View_Type[v][chn] = 2;
          static const TCHAR *const msg[3] = {L"OMNI VIEW ERROR\n\nDISABLING",
                                              L"INTERMEDIATE VIEW 1 ERROR\n\nDISABLING",
                                              L"INTERMEDIATE VIEW 2 ERROR\n\nDISABLING"};
          PrepBox(msg[v], L"Warning");
        }
      }
    }
    if (F0 <= 0 || fabs(F0 / r) >= SEEK_LIMIT) {
      TCHAR err[500];
      if (F0 <= 0)
        TStrCopy(err, 500, L"DisplayVxiVxoPrep()\n\nINTERNAL ERROR\n\nABORTING");
      else
        TStrPrintf(err, 500,
                   L"DisplayVxiVxoPrep()\n\nEXCEEDED LONG INTEGER FOR FILE "
                   L"SEEK\n\nFRQ BEG=[%lf] FRQ STP IN=[%lf]\n\nABORTING",
                   F0, r);
      PrepBox(err, L"Error");
      failed = TRUE;
      break;
    }
    // The next block starts at the sample below the next abscissa asked
    // for; the file is repositioned only when that is not where it stands.
    unsigned long long b = (unsigned long long)(F0 / r);
    const bool reposition = b - b_prev != (unsigned long long)m;
    F0 = (double)b * r;
    b_prev = b;
    total += (long long)m;
    TCHAR text[500];
    TStrPrintf(text, 500, L"[%d] [%ls] LNS=[%lld]", (int)chn, Dsp.TFlnm[chn], total);
    ShellStatusText(2, text);
    // Done when every view is full (a view built from the start) or the file has ended.
    BOOL all_full = TRUE;
    for (short v = 0; v < 3; v++)
      if (vs[v].st.j < vs[v].sz) all_full = FALSE;
    if (all_full || m < (size_t)BLOCK_PTS) break;
    cur = 1 - cur;
    if (ahead.wanted && ahead.b == b) {
      m = ahead.m;
    } else {
      if (ahead.wanted || reposition) fseeko(fp, (off_t)(4ULL * b), SEEK_SET);
      m = ReadBlock(fp, bufs[cur], b, &sum);
    }
  }
  // What the views are built from, for their record: the channel file with
  // the sum of its bytes (those the build read, and the end it did not
  // need), taken before the file is found unchanged.
  VIEWRECORD record;
  if (!failed && ChannelIdentityTake(fileno(fp), &record.channel, FALSE))
    record.channel.sum_known = ChannelSumFinish(&sum, fileno(fp), record.channel.size, &record.channel.sum);
  // A raw file that could not be read, or changed while it was read, gives
  // no views: the view files of its last build stay.
  if (!failed && (ferror(fp) || !PlatformInputUnchanged(fileno(fp), &raw_info))) {
    TCHAR text[800];
    TStrPrintf(text, 800, L"CHN=[%d] RAW FILE=[%ls] %ls - VIEW FILES NOT REPLACED", (int)chn, Dsp.TFlnm[chn],
               ferror(fp) ? L"COULD NOT BE READ WHOLE" : L"CHANGED WHILE IT WAS READ");
    ReadFailure(text);
    failed = TRUE;
  }
  if (failed) {
    Dsp.Dsp_Stat[chn] = 0;
    PoolStop(&pool);
    FreeWork(bufs, &work);
    for (short u = 0; u < 3; u++) FFree1Dim(&vs[u].ary);
    FreeViews(chn);
    fclose(fp);
    return FALSE;
  }
  if (invalid > 0) {
    TCHAR text[300];
    TStrPrintf(text, 300,
               L"DSP VXI&VXM&VXO PREP\n\nNUMBER OF POINTS WHERE MAX FLOAT "
               L"EXCEEDED OR NOT A NUMBER (NaN)=[%ld]",
               invalid);
    PrepBox(text, L"Warning");
  }
  fclose(fp);
  PoolStop(&pool);
  FreeWork(bufs, &work);
  ChannelNoteViewsBuilt(chn, &record.channel);
  BOOL all_written = TRUE;

  PrepStatus(0, L"[%d] [%ls] WRITING VXM&VXI&VXO FILES", chn, Dsp.TFlnm[chn]);
  for (short v = 0; v < 3; v++) {
    if (vs[v].ary == nullptr) continue;
    if (Win.View_Type[v][chn] == 2) {
      PublishView(chn, v, &vs[v].ary, vs[v].sz);
      continue;
    }
    TCHAR name[620], other[620];
    TCHAR kind = Win.View_Type[v][chn] == 1 ? L'a' : L'm';
    ViewFileName(chn, v, kind, name, 620);
    ViewFileName(chn, v, kind == L'a' ? L'm' : L'a', other, 620);
    DebugArea(104, L"   PREP (WRT FILE) - CHN=[%d] VIEW=[%d] TYPE=[%d] FLNM=[%ls]\n", (int)chn, (int)v,
              (int)Win.View_Type[v][chn], Dsp.TFlnm[chn]);
    // The file of the other kind goes only once the new one is in place. A
    // FIFO, device node or broken link under either name is this channel's
    // own bad view file: it is taken away so that the view can be written.
    ViewFileClearSpecial(name);
    if (WriteViewFile(name, vs[v].ary, vs[v].sz)) {
      if (PlatformFileExists(other)) _wunlink(other);
      ViewFileClearSpecial(other);
      record.has[v] = TRUE;
      record.kind[v] = kind;
      record.pts[v] = vs[v].sz;
      record.sum[v] = ViewSumOf(vs[v].ary, (size_t)vs[v].sz * sizeof(float));
    } else {
      const int err = errno;
      all_written = FALSE;
      Dsp.Dsp_Stat[chn] = 0;
      TCHAR text[500];
      TStrPrintf(text, 500, L"[%d] [%ls%ls%lc] FAILED TO CREATE FILE: %ls", (int)chn, Dsp.TFlnm[chn],
                 ViewFileExt[v], kind, DisplayErrorText(err).c_str());
      ShellStatusText(3, text);
      NoteFailure(text);
    }
    PublishView(chn, v, &vs[v].ary, vs[v].sz);
  }
  // The record names the channel and the view files written; without every
  // view file there is none, and the next pass builds the views again.
  if (!all_written || !ViewRecordWrite(chn, &record)) ViewRecordRemove(chn);
  Dsp.VxiVxo_Upd_Stat[chn] = 0;
  DebugArea(104, L"   PREP (WRT FILE) - END - CHN=[%d] UPD=[%d]\n", (int)chn, (int)Dsp.VxiVxo_Upd_Stat[chn]);
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep()");
  return TRUE;
}

BOOL DisplayVxiVxoPrep(short chn) {
  VIEWBUILDGEOMETRY g;
  g.page_pixels = (double)Win.Page_Pixels;
  for (short v = 0; v < 3; v++) g.pages[v] = Win.X_Pages[v];
  return DisplayVxiVxoPrepAt(chn, &g);
}

BOOL DisplayVxiVxoPrepAt(short chn, const VIEWBUILDGEOMETRY *g) {
  if (chn < 0 || chn > 8) return FALSE;
  if (Debug.Func_Stat == 1) DebugMsgBox(L"BF", 3, L"DisplayVxiVxoPrep()");
  ViewFolderEnsure();
  ViewFilesRenameOld(chn);
  BOOL all_none = TRUE;
  TCHAR name[620];
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][chn] != 2) {
      all_none = FALSE;
      continue;
    }
    for (TCHAR kind : {L'a', L'm'}) {
      ViewFileName(chn, v, kind, name, 620);
      if (PlatformFileExists(name)) {
        DebugArea(104,
                  L"   PREP (BEG FILE) - UNLINK %ls - CHN=[%d] VIEW=[%d] "
                  L"FLNM=[%ls]\n",
                  kind == L'a' ? L"AVE" : L"MAX", (int)chn, (int)v, Dsp.TFlnm[chn]);
        _wunlink(name);
      }
    }
  }
  if (all_none) {
    // No view to build: the channel is as up to date as it can be.
    Dsp.VxiVxo_Upd_Stat[chn] = 0;
    if (Dsp.Dsp_Stat[chn] == 1) ChannelNoteViewsRead(chn);
    if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep()");
    return TRUE;
  }
  if (Dsp.Dsp_Stat[chn] == 1 && Dsp.VxiVxo_Upd_Stat[chn] == 0) return ReadPath(chn, g);
  if (Dsp.Dsp_Stat[chn] == 1) return RebuildPath(chn, g);
  FreeViews(chn);
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 3, L"DisplayVxiVxoPrep()");
  return TRUE;
}
