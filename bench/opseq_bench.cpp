// Throughput of the file-operation engine: scale, offset, a two-file
// subtraction, the format conversions, reversal, sequence co-adding and block
// averaging of a large channel file (default 512 MB), each printed in MB/s
// beside a plain read-and-write copy of the same file in the same run and
// beside the same copy synced to the disk, as the operation's result is; and a
// 20-step operation-sequence script against the same 20 engine calls made
// directly (pauses off), as a time ratio.
//
//   bench_opseq [megabytes] [folder] [rounds]
//   bench_opseq sequence [megabytes] [folder] [rounds]
//
// Each operation runs in turn with its copies in every round (at least 5);
// printed are the median and range of the rates and of the rounds' ratios,
// with the load average.
//
// "sequence" runs the 20-step script as a user's run of it goes (default
// 200 MB, 3 rounds): no sync() before a step or between rounds, so each step
// replaces the output of the step before while its pages are still dirty;
// one operation that replaces a freshly written (dirty) output; and one
// operation into a new output with nothing pending (the ordinary single
// operation). It prints the times per round, their median and range, the
// pages the system wrote out meanwhile (all processes) and the load average.
// Run two builds of it in turn (bench/runs.py) to compare them.
//
// The files are made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/opseq_run.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/records/cnv.h"
#include "vexa/records/win.h"

namespace {

bool WriteTestFile(const char *name, int64_t pts, float base) {
  return BenchWriteFile<float>(name, pts, [base](long long i) { return base + (float)(i % 1000) * 0.001f; });
}

// The reference: read and write the file in blocks of the engine's size.
bool PlainCopy(const char *from, const char *to) { return BenchPlainCopy(from, to, (size_t)OSI_BLK_PTS * 4); }
bool SyncedCopy(const char *from, const char *to) { return BenchSyncedCopy(from, to, (size_t)OSI_BLK_PTS * 4); }

// Questions are answered Yes, except the script's editor question (Cancel:
// no editor is started).
int QuietBox(HWND, const TCHAR *text, const TCHAR *, UINT type) {
  if ((type & MB_BUTTONMASK) == MB_YESNOCANCEL && std::wcsstr(text, L"EDIT USING")) return IDCANCEL;
  return IDYES;
}

// A headerless file of `pts` elements of type T.
template <class T> bool WriteTyped(const char *name, int64_t pts) {
  return BenchWriteFile<T>(name, pts, [](long long i) { return (T)(i % 30000); });
}

// The 20 steps: scale and offset in turn between two files.
struct Step {
  WPARAM id;
  const char *keyword;
  float value;
};
const Step kSteps[20] = {
    {OSI_SCALE, "SCALE", 1.5f},    {OSI_OFFSET, "OFFSET", 0.25f}, {OSI_SCALE, "SCALE", 0.5f},
    {OSI_OFFSET, "OFFSET", -0.1f}, {OSI_SCALE, "SCALE", 2.0f},    {OSI_OFFSET, "OFFSET", 1.0f},
    {OSI_SCALE, "SCALE", 0.75f},   {OSI_OFFSET, "OFFSET", -2.0f}, {OSI_SCALE, "SCALE", 1.25f},
    {OSI_OFFSET, "OFFSET", 0.5f},  {OSI_SCALE, "SCALE", 0.8f},    {OSI_OFFSET, "OFFSET", 0.3f},
    {OSI_SCALE, "SCALE", 1.1f},    {OSI_OFFSET, "OFFSET", -0.7f}, {OSI_SCALE, "SCALE", 0.9f},
    {OSI_OFFSET, "OFFSET", 0.2f},  {OSI_SCALE, "SCALE", 1.3f},    {OSI_OFFSET, "OFFSET", -0.4f},
    {OSI_SCALE, "SCALE", 0.6f},    {OSI_OFFSET, "OFFSET", 0.1f},
};
const char *StepIn(int k) { return k == 0 ? "chan.bin" : (k % 2 ? "s1" : "s2"); }
const char *StepOut(int k) { return k % 2 ? "s2" : "s1"; }

// The 20 steps as a script "Run1.dat", named for the interpreter.
bool WriteScript() {
  FILE *f = std::fopen("Run1.dat", "w");
  if (!f) return false;
  for (int k = 0; k < 20; ++k) {
    if (kSteps[k].id == OSI_SCALE)
      std::fprintf(f, "%s\n0 %s %s %g\n", kSteps[k].keyword, StepIn(k), StepOut(k), (double)kSteps[k].value);
    else
      std::fprintf(f, "%s\n0 %s %s %g 1\n", kSteps[k].keyword, StepIn(k), StepOut(k), (double)kSteps[k].value);
  }
  std::fclose(f);
  std::wcscpy(Cnv.OpSeq_TFlnm, L"Run1.dat");
  std::wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
  return true;
}

// The script run by the interpreter, timed after a sync.
double ScriptSeconds() {
  WriteScript();
  ::sync();
  auto t0 = std::chrono::steady_clock::now();
  CnvOperationSequence();
  return BenchSeconds(t0);
}

// The same 20 steps as engine calls with the settings the script gives.
double DirectSeconds() {
  ::sync();
  auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < 20; ++k) {
    TCHAR in[200], out[200];
    std::swprintf(in, 200, L"%s", StepIn(k));
    std::swprintf(out, 200, L"%s", StepOut(k));
    Cnv.Limit_Stat[1] = kSteps[k].id == OSI_OFFSET;
    Win.Mark_LAry[1][0] = Win.Mark_LAry[1][1] = 0;
    if (kSteps[k].id == OSI_SCALE)
      Cnv.Scalar_FAry[1] = kSteps[k].value;
    else
      Cnv.OffSet_FAry[1] = kSteps[k].value;
    OSIFile(1, 0, kSteps[k].id, in, out, kSteps[k].id == OSI_OFFSET ? 1 : 0, FALSE, FALSE);
  }
  return BenchSeconds(t0);
}

// A fresh folder under `base` (null: the system's temporary folder), current
// while the benchmark runs and removed with its files at the end.
struct ScratchFolder {
  std::filesystem::path base, dir;
  explicit ScratchFolder(const char *under)
      : base(under ? std::filesystem::path(under) : std::filesystem::temp_directory_path()),
        dir(base / ("vexa_bench_opseq_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(base);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Pages the system has written to storage since it started (all processes).
long long WrittenPages() {
  FILE *f = std::fopen("/proc/vmstat", "r");
  if (!f) return -1;
  char key[64];
  long long v, found = -1;
  while (std::fscanf(f, "%63s %lld", key, &v) == 2)
    if (std::strcmp(key, "nr_written") == 0) found = v;
  std::fclose(f);
  return found;
}

// The sequence as a user's run of it goes, without a sync between steps.
int SequenceMain(int argc, char **argv) {
  const long mb = argc > 1 ? std::atol(argv[1]) : 200;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const ScratchFolder folder(argc > 2 ? argv[2] : nullptr);
  SetMessageBoxHandler(QuietBox);
  OpsSetPauses(FALSE);
  const int64_t pts = (int64_t)mb * 1024 * 1024 / 4;
  if (!WriteTestFile("chan.bin", pts, 1.0f)) {
    std::fprintf(stderr, "cannot write the test files in %s\n", folder.dir.c_str());
    return 1;
  }
  // The input is a recorded file, long on the disk; the outputs are not.
  ::sync();
  std::printf("sequence: 20 steps on %ld MB, %d rounds without sync, load %s\n", mb, rounds, BenchLoad().c_str());
  std::vector<double> seq_s, dirty_s, seq_mb;
  for (int r = 0; r < rounds; ++r) {
    if (!WriteScript()) return 1;
    const long long w0 = WrittenPages();
    auto t0 = std::chrono::steady_clock::now();
    CnvOperationSequence();
    seq_s.push_back(BenchSeconds(t0));
    const long long w1 = WrittenPages();
    seq_mb.push_back(w0 >= 0 && w1 >= 0 ? (double)(w1 - w0) * ::getpagesize() / (1024.0 * 1024.0) : 0.0);
    std::printf("  round %d: sequence %.3f s, %.0f MB written by the system meanwhile\n", r + 1, seq_s.back(),
                seq_mb.back());
  }
  // One operation over an output written just before as a new file, so that
  // its pages are all dirty (a file emptied and written again, or one renamed
  // over another, is soon written out by the file system itself), with no
  // other dirty pages of this program pending.
  Cnv.Limit_Stat[0] = FALSE;
  Cnv.Scalar_FAry[0] = 1.5f;
  for (int r = 0; r < rounds; ++r) {
    std::remove("dirty.bin");
    ::sync();
    if (!WriteTestFile("dirty.bin", pts, 2.0f)) return 1;
    TCHAR in[200] = L"chan.bin", out[200] = L"dirty.bin";
    auto t0 = std::chrono::steady_clock::now();
    OSIFile(0, 0, OSI_SCALE, in, out, 1, FALSE, FALSE);
    dirty_s.push_back(BenchSeconds(t0));
  }
  // The ordinary single operation: a new output, nothing of this program
  // left to write back when it starts.
  std::vector<double> single_s;
  for (int r = 0; r < rounds; ++r) {
    std::remove("single.bin");
    ::sync();
    TCHAR in[200] = L"chan.bin", out[200] = L"single.bin";
    auto t0 = std::chrono::steady_clock::now();
    OSIFile(0, 0, OSI_SCALE, in, out, 1, FALSE, FALSE);
    single_s.push_back(BenchSeconds(t0));
  }
  std::printf("sequence %s s, written %s MB; replace of a dirty output %s s; single operation %s s; load %s\n",
              BenchSpreadText(seq_s, "%.3f").c_str(), BenchSpreadText(seq_mb, "%.0f").c_str(),
              BenchSpreadText(dirty_s, "%.3f").c_str(), BenchSpreadText(single_s, "%.3f").c_str(),
              BenchLoad().c_str());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "sequence") == 0) return SequenceMain(argc - 1, argv + 1);
  const long mb = argc > 1 ? std::atol(argv[1]) : 512;
  const ScratchFolder folder(argc > 2 ? argv[2] : nullptr);
  SetMessageBoxHandler(QuietBox);

  const int64_t pts = (int64_t)mb * 1024 * 1024 / 4;
  if (!WriteTestFile("chan.bin", pts, 1.0f) || !WriteTestFile("SubBin", pts, 0.5f) ||
      !WriteTyped<int16_t>("s16.bin", pts) || !WriteTyped<int32_t>("l32.bin", pts) ||
      !WriteTyped<double>("d64.bin", pts)) {
    std::fprintf(stderr, "cannot write the test files in %s\n", folder.dir.c_str());
    return 1;
  }
  const double size_mb = (double)pts * 4 / (1024.0 * 1024.0);
  std::printf("channel file: %.0f MB (%lld points), blocks of %d points\n", size_mb, (long long)pts, OSI_BLK_PTS);

  // One untimed copy brings both files into the same state of the page cache;
  // then every operation is timed right after a plain copy of the same file.
  PlainCopy("chan.bin", "copy.bin");

  struct Run {
    const char *what;
    WPARAM id;
    const wchar_t *in;
    const wchar_t *out;
  };
  Cnv.Scalar_FAry[0] = 1.5f;
  Cnv.OffSet_FAry[0] = -0.25f;
  Cnv.Seq_Sz[0] = 4096;
  Cnv.Seq_Tot[0] = 1;
  Cnv.AvePts_LAry[0] = 8;
  const Run runs[] = {
      {"scale", OSI_SCALE, L"chan.bin", L"out.bin"},
      {"offset", OSI_OFFSET, L"chan.bin", L"out.bin"},
      {"subtract (two files)", OSI_SUBTRACT, L"chan.bin", L"out.bin"},
      {"scale in place", OSI_SCALE, L"chan.bin", L"chan.bin"},
      {"short2float 2047", OSI_SHORT2FLOAT, L"s16.bin", L"out.bin"},
      {"long2float 2048", OSI_LONG2FLOAT, L"l32.bin", L"out.bin"},
      {"doubl2float 2049", OSI_DOUBL2FLOAT, L"d64.bin", L"out.bin"},
      {"reverse 2022", OSI_REVERSE, L"chan.bin", L"out.bin"},
      {"seq coadd 2037", OSI_SEQCOADD, L"chan.bin", L"out.bin"},
      {"average 2012", OSI_AVERAGE, L"chan.bin", L"out.bin"},
  };
  // Rounds of the copy and the operation in turn, each timing started with no
  // dirty pages left to write back. Both write their output into new page-
  // cache pages every round (the copy truncates its file, the operation
  // replaces its output); the engine's blocks are the set's, kept from call
  // to call, the copy's buffer is made once per call as it always was.
  const int rounds = argc > 3 ? std::max(5, std::atoi(argv[3])) : 5;
  std::printf("%d rounds of each, load %s\n", rounds, BenchLoad().c_str());
  // Every result of an operation is synced to the disk before it replaces the
  // old output; the synced copy is the reference that pays the same.
  std::printf("%-22s %24s %24s %20s %24s %20s\n", "operation", "op MB/s", "copy MB/s", "op/copy", "synced copy MB/s",
              "op/synced copy");
  int failures = 0;
  for (const Run &r : runs) {
    std::vector<double> op_rate, copy_rate, ratio, synced_rate, synced_ratio;
    BOOL ok = TRUE;
    for (int rep = 0; rep < rounds; ++rep) {
      ::sync();
      auto t0 = std::chrono::steady_clock::now();
      PlainCopy("chan.bin", "copy.bin");
      const double copy_s = BenchSeconds(t0);
      ::sync();
      t0 = std::chrono::steady_clock::now();
      SyncedCopy("chan.bin", "copy.bin");
      const double synced_s = BenchSeconds(t0);
      ::sync();
      TCHAR in[200], out[200];
      std::wcscpy(in, r.in);
      std::wcscpy(out, r.out);
      t0 = std::chrono::steady_clock::now();
      ok &= OSIFile(0, 0, r.id, in, out, 1, FALSE, FALSE);
      const double op_s = BenchSeconds(t0);
      op_rate.push_back(size_mb / op_s);
      copy_rate.push_back(size_mb / copy_s);
      ratio.push_back(100.0 * copy_s / op_s);
      synced_rate.push_back(size_mb / synced_s);
      synced_ratio.push_back(100.0 * synced_s / op_s);
    }
    if (!ok) ++failures;
    std::printf("%-22s %24s %24s %20s %24s %20s%s\n", r.what, BenchSpreadText(op_rate, "%.0f").c_str(),
                BenchSpreadText(copy_rate, "%.0f").c_str(), BenchSpreadText(ratio, "%.0f%%").c_str(),
                BenchSpreadText(synced_rate, "%.0f").c_str(), BenchSpreadText(synced_ratio, "%.0f%%").c_str(),
                ok ? "" : "  (FAILED)");
    std::fflush(stdout);
  }

  // The 20-step script against the same engine calls, in turn.
  OpsSetPauses(FALSE);
  std::vector<double> script_s, direct_s, step_ratio;
  for (int rep = 0; rep < rounds; ++rep) {
    script_s.push_back(ScriptSeconds());
    direct_s.push_back(DirectSeconds());
    step_ratio.push_back(script_s.back() / direct_s.back());
  }
  std::printf("20-step script %s s, the same 20 engine calls %s s: ratio %s (goal <= 1.05), load %s\n",
              BenchSpreadText(script_s, "%.2f").c_str(), BenchSpreadText(direct_s, "%.2f").c_str(),
              BenchSpreadText(step_ratio, "%.3f").c_str(), BenchLoad().c_str());
  return failures ? 1 : 0;
}
