// Throughput of the calibration engine:
//   - the marker-spline linearization (CsF2ISetup) of a large channel file
//     (default 100 M points, 400 MB) with a marker about every 1,000 points
//     (5 % jitter) onto 1,000 points per free spectral range, in MB/s of
//     input beside a plain read-and-write copy of the same file in the same
//     run; its output compared with a one-thread run, and the peak memory;
//   - the AOM calibration (AomCalibrate) of a 10 M-point record in MB/s of
//     its five input channels;
//   - phase II of the wavemeter linearization on 10 M points, in seconds.
//
//   bench_calibration [megabytes] [folder]
//
// The files are made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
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

void Linearization(long long pts) {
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
  auto t0 = std::chrono::steady_clock::now();
  BenchPlainCopy("Scan", "Copy", 1 << 22);
  const double copy_s = BenchSeconds(t0);
  std::remove("Copy");
  wcscpy(Cnl.C_PosFlnm, L"Mks");
  wcscpy(Cnl.L_InFlnm, L"Scan");
  wcscpy(Cnl.L_OutFlnm, L"ScanL");
  Cnl.L_Fin_Mk = 0;
  Dsp.Fsr = 100.0;
  Dsp.Pts_FSR = 1000;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  const long before = PeakMegabytes();
  CsF2ISetThreadCount(0);
  t0 = std::chrono::steady_clock::now();
  const int ok = CsF2ISetup();
  const double lin_s = BenchSeconds(t0);
  const long peak = PeakMegabytes();
  const unsigned long long many = FileHash("ScanL");
  CsF2ISetThreadCount(1);
  t0 = std::chrono::steady_clock::now();
  CsF2ISetup();
  const double one_s = BenchSeconds(t0);
  const bool same = FileHash("ScanL") == many;
  std::printf("linearization: %lld points, %lld markers, result %d\n", pts, markers, ok);
  std::printf("  plain copy      %8.1f MB/s\n", mb / copy_s);
  std::printf("  CsF2ISetup      %8.1f MB/s  (%.0f %% of the copy)\n", mb / lin_s, 100.0 * copy_s / lin_s);
  std::printf("  one thread      %8.1f MB/s  output equal: %s\n", mb / one_s, same ? "yes" : "NO");
  std::printf("  peak memory     %ld MB before, %ld MB after\n", before, peak);
  std::remove("Scan");
  std::remove("ScanL");
  std::remove("Mks");
}

void AomCalibration(long long pts) {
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
  auto t0 = std::chrono::steady_clock::now();
  const BOOL ok = AomCalibrate(0, 0, 0, FALSE, FALSE, FALSE, FALSE);
  const double s = BenchSeconds(t0);
  std::printf("AOM calibration: %lld points, result %d\n", pts, ok);
  std::printf("  AomCalibrate    %8.1f MB/s of its 5 inputs  (%.2f s)\n", 5 * pts * 4.0 / 1e6 / s, s);
  for (const char *f : {"Data", "Ramp", "Err", "Mk", "Mks", "Out"}) std::remove(f);
}

void PhaseTwo(long long pts) {
  const long long per = 100;
  FILE *w = std::fopen("Wave.dat", "w");
  for (long long k = 0; k * per <= pts; k++) std::fprintf(w, "%.7f %lld\n", 15000.0 + 2e-5 * k * per, k);
  std::fclose(w);
  BenchWriteFile<float>("Scan", pts, [](long long t) { return (float)(1.0 + std::sin(t * 0.001)); });
  wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
  wcscpy(Cnv.Out_TFlnm[0][8], L"Scan");
  wcscpy(Cnv.Out_TFlnm[0][7], L"ScanOut");
  Aom.Asychron_Stat = 0;
  Aom.THz_ItnTotPts = (LONG)per;
  Aom.THz_LowerMk = Aom.THz_UpperMk = 0;
  Aom.THz_MinResIntv = 1e-9;
  Aom.THz_OutFrqStp = 2e-5;
  Cnv.FFT_Win = 0.0f;
  Frq_TFlnm[0] = 0;
  auto t0 = std::chrono::steady_clock::now();
  BOOL ok = THzLinearization(0, 0, FALSE) && THzLinearization(0, 1, FALSE);
  const double one_s = BenchSeconds(t0);
  Aom.THz_MkLimLo_ULVal = (ULONG)(Aom.THz_LowerMk * Aom.THz_ItnTotPts);
  Aom.THz_MkLimHi_ULVal = (ULONG)(Aom.THz_UpperMk * Aom.THz_ItnTotPts);
  t0 = std::chrono::steady_clock::now();
  ok = ok && THzLinearization(0, 2, FALSE);
  const double two_s = BenchSeconds(t0);
  std::printf("wavemeter linearization: %lld points, result %d\n", pts, ok);
  std::printf("  phases 0 and I  %8.2f s\n  phase II        %8.2f s\n", one_s, two_s);
  for (const char *f : {"Wave.dat", "Scan", "ScanOut", "FRQ_FRQ"}) std::remove(f);
}

} // namespace

int main(int argc, char **argv) {
  const long long mb = argc > 1 ? std::atoll(argv[1]) : 400;
  const std::filesystem::path base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  const std::filesystem::path dir = base / ("vexa_bench_calibration_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(QuietBox);
  Linearization(mb * 1000000 / 4);
  AomCalibration(10000000);
  PhaseTwo(10000000);
  std::filesystem::current_path(base);
  std::filesystem::remove_all(dir);
  return 0;
}
