// Throughput of the calibration engine:
//   - the marker-spline linearization (CsF2ISetup) of a large channel file
//     (default 100 M points, 400 MB) with a marker about every 1,000 points
//     (5 % jitter) onto 1,000 points per free spectral range, in MB/s of
//     input beside a plain read-and-write copy of the same file in the same
//     run, and beside that copy synced to the disk as the linearization's
//     result is; its output compared with a one-thread run, and the peak
//     memory;
//   - the AOM calibration (AomCalibrate) of a 10 M-point record in MB/s of
//     its five input channels, beside a plain read of them;
//   - phase II of the wavemeter linearization on 10 M points, in seconds,
//     beside a plain read of its inputs and write of its output.
//
//   bench_calibration [megabytes] [folder] [rounds]
//
// Each stage runs in turn with its reference in each of `rounds` rounds (at
// least 5): the linearization with a plain read-and-write copy of its input,
// the AOM calibration with a plain read of its five inputs, phase II with a
// plain read of its two inputs and write of an output of the same size. All
// keep their memory from round to round (the calibration its working memory
// of processing set 0, the references their buffers, made before the rounds),
// so all touch fresh memory in round 1 only. Printed are the median and range
// of every figure and of the rounds' ratios, with the load average. The files
// are made in a fresh folder under `folder` (default: the system's temporary
// folder) and removed at the end.
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {


// FNV-1a of a file's bytes.
unsigned long long FileHash(const char *name) {
  unsigned long long h = 1469598103934665603ULL;
  FILE *f = std::fopen(name, "rb");
  if (!f) return 0;
  std::vector<unsigned char> buf(1 << 20);
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
    for (size_t i = 0; i < n; i++) h = (h ^ buf[i]) * 1099511628211ULL;
  std::fclose(f);
  return h;
}

long PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

int QuietBox(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
  if ((type & MB_BUTTONMASK) == MB_OK && std::wcscmp(caption, L"Info") != 0)
    std::fprintf(stderr, "%ls: %ls\n", caption, text);
  return (type & MB_BUTTONMASK) == MB_OK ? IDOK : IDYES;
}

// Reads each of the files in 4 MB blocks (and writes `out_bytes` bytes of the
// last block's kind to `out` when out is not null): the plain work of a
// calibration stage, its reference. The buffer is the caller's, kept from
// round to round.
void PlainReadWrite(std::initializer_list<const char *> files, const char *out, long long out_bytes,
                    std::vector<char> &buf) {
  for (const char *name : files) {
    FILE *f = std::fopen(name, "rb");
    if (!f) continue;
    while (std::fread(buf.data(), 1, buf.size(), f) > 0) {
    }
    std::fclose(f);
  }
  if (!out) return;
  FILE *o = std::fopen(out, "wb");
  for (long long done = 0; o && done < out_bytes;) {
    const size_t n = (size_t)std::min<long long>((long long)buf.size(), out_bytes - done);
    std::fwrite(buf.data(), 1, n, o);
    done += (long long)n;
  }
  if (o) std::fclose(o);
}

void Linearization(long long pts, int rounds) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  FILE *mk = std::fopen("Mks", "w");
  long long markers = 0;
  for (double p = 1000.0; p < (double)pts; p += 1000.0 * (1.0 + jitter(rng)), markers++)
    std::fprintf(mk, "%lld\n", (long long)p);
  std::fclose(mk);
  auto scan = [](long long t) { return (float)(1.0 + std::sin(t * 0.0137) + 0.2 * std::sin(t * 0.91)); };
  if (!BenchWriteFile<float>("Scan", pts, scan)) {
    std::printf("cannot write the scan\n");
    return;
  }
  const double mb = pts * 4.0 / 1e6;
  wcscpy(Cnl.C_PosFlnm, L"Mks");
  wcscpy(Cnl.L_InFlnm, L"Scan");
  wcscpy(Cnl.L_OutFlnm, L"ScanL");
  Cnl.L_Fin_Mk = 0;
  Dsp.Fsr = 100.0;
  Dsp.Pts_FSR = 1000;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  const long before = PeakMegabytes();
  std::vector<double> copy, synced, lin, one, ratio, ratio_synced;
  bool same = true;
  int ok = 1;
  const std::string load = BenchLoad();
  // The copy writes over its copy of the round before (its pages freed as
  // the file is emptied and taken again at once); the linearization writes
  // its result beside the file it replaces.
  for (int r = 0; r < rounds; r++) {
    auto t0 = std::chrono::steady_clock::now();
    BenchPlainCopy("Scan", "Copy", 1 << 22);
    copy.push_back(mb / BenchSeconds(t0));
    // The same copy synced to the disk, as the linearization's result is
    // before it replaces the old one.
    t0 = std::chrono::steady_clock::now();
    BenchSyncedCopy("Scan", "Copy", 1 << 22);
    synced.push_back(mb / BenchSeconds(t0));
    CsF2ISetThreadCount(0);
    t0 = std::chrono::steady_clock::now();
    ok &= CsF2ISetup();
    lin.push_back(mb / BenchSeconds(t0));
    ratio.push_back(lin.back() / copy.back());
    ratio_synced.push_back(lin.back() / synced.back());
    const unsigned long long many = FileHash("ScanL");
    CsF2ISetThreadCount(1);
    t0 = std::chrono::steady_clock::now();
    CsF2ISetup();
    one.push_back(mb / BenchSeconds(t0));
    same = same && FileHash("ScanL") == many;
  }
  CsF2ISetThreadCount(0);
  std::printf("linearization: %lld points, %lld markers, result %d, %d rounds, load %s -> %s\n", pts, markers, ok,
              rounds, load.c_str(), BenchLoad().c_str());
  std::printf("  plain copy      %s MB/s\n", BenchSpreadText(copy, "%.0f").c_str());
  std::printf("  copy, synced    %s MB/s\n", BenchSpreadText(synced, "%.0f").c_str());
  std::printf("  CsF2ISetup      %s MB/s, of the copy's %s, of the synced copy's %s\n",
              BenchSpreadText(lin, "%.0f").c_str(), BenchSpreadText(ratio, "%.2f").c_str(),
              BenchSpreadText(ratio_synced, "%.2f").c_str());
  std::printf("  one thread      %s MB/s, output equal: %s\n", BenchSpreadText(one, "%.0f").c_str(), same ? "yes" : "NO");
  std::printf("  peak memory     %ld MB before, %ld MB after\n", before, PeakMegabytes());
  std::remove("Scan");
  std::remove("ScanL");
  std::remove("Copy");
  std::remove("Mks");
}

void AomCalibration(long long pts, int rounds) {
  const long long sweep = 1000;
  BenchWriteFile<float>("Data", pts, [](long long t) { return (float)(t % 37); });
  BenchWriteFile<float>("Ramp", pts, [&](long long t) { return (float)(1.24 + 8.355 * ((t % sweep) + 0.5) / sweep); });
  BenchWriteFile<float>("Err", pts, [](long long) { return 0.0f; });
  BenchWriteFile<float>("Mk", pts, [](long long) { return 1.0f; });
  FILE *mk = std::fopen("Mks", "w");
  for (long long p = sweep; p < pts; p += sweep) std::fprintf(mk, "%lld\n", p);
  std::fclose(mk);
  const wchar_t *names[9] = {L"c0", L"Ramp", L"Mk", L"c3", L"Err", L"c5", L"Err", L"Out", L"Data"};
  for (int c = 0; c < 9; c++) wcscpy(Cnv.Out_TFlnm[0][c], names[c]);
  Dsp.Fsr = 520.0;
  Aom.Out_Frq_Stp = 0.52;
  const double in_mb = 5 * pts * 4.0 / 1e6;
  std::vector<char> buf(1 << 22);
  std::vector<double> plain, aom, ratio;
  BOOL ok = TRUE;
  const std::string load = BenchLoad();
  for (int r = 0; r < rounds; r++) {
    auto t0 = std::chrono::steady_clock::now();
    PlainReadWrite({"Data", "Ramp", "Err", "Err", "Mk"}, nullptr, 0, buf);
    plain.push_back(in_mb / BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    ok &= AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, FALSE);
    aom.push_back(in_mb / BenchSeconds(t0));
    ratio.push_back(plain.back() / aom.back());
  }
  std::printf("AOM calibration: %lld points, result %d, %d rounds, load %s -> %s\n", pts, ok, rounds, load.c_str(),
              BenchLoad().c_str());
  std::printf("  plain read      %s MB/s of the five inputs\n", BenchSpreadText(plain, "%.0f").c_str());
  std::printf("  AomCalibrate    %s MB/s of its five inputs, time / read's %s\n", BenchSpreadText(aom, "%.1f").c_str(),
              BenchSpreadText(ratio, "%.1f").c_str());
  for (const char *f : {"Data", "Ramp", "Err", "Mk", "Mks", "Out"}) std::remove(f);
}

void PhaseTwo(long long pts, int rounds) {
  const long long per = 100;
  FILE *w = std::fopen("Wave.dat", "w");
  for (long long k = 0; k * per <= pts; k++) std::fprintf(w, "%.7f %lld\n", 15000.0 + 2e-5 * k * per, k);
  std::fclose(w);
  BenchWriteFile<float>("Scan", pts, [](long long t) { return (float)(1.0 + std::sin(t * 0.001)); });
  wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
  wcscpy(Cnv.Out_TFlnm[0][8], L"Scan");
  wcscpy(Cnv.Out_TFlnm[0][7], L"ScanOut");
  Cnv.FFT_Win = 0.0f;
  Frq_TFlnm[0] = 0;
  std::vector<char> buf(1 << 22);
  std::vector<double> plain, first, second, ratio;
  BOOL ok = TRUE;
  const std::string load = BenchLoad();
  for (int r = 0; r < rounds; r++) {
    Aom.Asychron_Stat = 0;
    Aom.THz_ItnTotPts = (LONG)per;
    Aom.THz_LowerMk = Aom.THz_UpperMk = 0;
    Aom.THz_MinResIntv = 1e-9;
    Aom.THz_OutFrqStp = 2e-5;
    auto t0 = std::chrono::steady_clock::now();
    ok = ok && THzLinearization(0, 0, FALSE) && THzLinearization(0, 1, FALSE);
    first.push_back(BenchSeconds(t0));
    Aom.THz_MkLimLo_ULVal = (ULONG)(Aom.THz_LowerMk * Aom.THz_ItnTotPts);
    Aom.THz_MkLimHi_ULVal = (ULONG)(Aom.THz_UpperMk * Aom.THz_ItnTotPts);
    const long long out_bytes = (long long)std::filesystem::file_size("Scan");
    t0 = std::chrono::steady_clock::now();
    PlainReadWrite({"Scan", "FRQ_FRQ"}, "Plain", out_bytes, buf);
    plain.push_back(BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    ok = ok && THzLinearization(0, 2, FALSE);
    second.push_back(BenchSeconds(t0));
    ratio.push_back(second.back() / plain.back());
  }
  std::printf("wavemeter linearization: %lld points, result %d, %d rounds, load %s -> %s\n", pts, ok, rounds,
              load.c_str(), BenchLoad().c_str());
  std::printf("  phases 0 and I  %s s\n", BenchSpreadText(first, "%.2f").c_str());
  std::printf("  plain read and write of phase II's files %s s\n", BenchSpreadText(plain, "%.3f").c_str());
  std::printf("  phase II        %s s, time / plain's %s\n", BenchSpreadText(second, "%.2f").c_str(),
              BenchSpreadText(ratio, "%.0f").c_str());
  for (const char *f : {"Wave.dat", "Scan", "ScanOut", "FRQ_FRQ", "Plain"}) std::remove(f);
}

} // namespace

int main(int argc, char **argv) {
  const long long mb = argc > 1 ? std::atoll(argv[1]) : 400;
  const std::filesystem::path base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  const int rounds = argc > 3 ? std::max(5, std::atoi(argv[3])) : 5;
  const std::filesystem::path dir = base / ("vexa_bench_calibration_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(QuietBox);
  Linearization(mb * 1000000 / 4, rounds);
  AomCalibration(10000000, rounds);
  PhaseTwo(10000000, rounds);
  std::filesystem::current_path(base);
  std::filesystem::remove_all(dir);
  return 0;
}
