// Throughput of the file-operation engine: scale, offset and a two-file
// subtraction of a large float32 channel file (default 512 MB), each printed
// in MB/s beside a plain read-and-write copy of the same file in the same run.
//
//   bench_opseq [megabytes] [folder]
//
// The files are made in a fresh folder under `folder` (default: the system's
// temporary folder) and removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/cnv.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool WriteTestFile(const char *name, int64_t pts, float base) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<float> blk(1 << 16);
  int64_t done = 0;
  while (done < pts) {
    int64_t n = pts - done < (int64_t)blk.size() ? pts - done : (int64_t)blk.size();
    for (int64_t k = 0; k < n; ++k) blk[(size_t)k] = base + (float)((done + k) % 1000) * 0.001f;
    if (::write(fd, blk.data(), (size_t)n * 4) != (ssize_t)(n * 4)) {
      ::close(fd);
      return false;
    }
    done += n;
  }
  return ::close(fd) == 0;
}

// The reference: read and write the file in blocks of the engine's size.
bool PlainCopy(const char *from, const char *to) {
  int in = ::open(from, O_RDONLY), out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return false;
  std::vector<char> buf((size_t)OSI_BLK_PTS * 4);
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r <= 0) break;
    if (::write(out, buf.data(), (size_t)r) != r) return false;
  }
  ::close(in);
  return ::close(out) == 0;
}

int QuietBox(HWND, const TCHAR *, const TCHAR *, UINT) { return IDYES; }

} // namespace

int main(int argc, char **argv) {
  const long mb = argc > 1 ? std::atol(argv[1]) : 512;
  std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("vexa_bench_opseq_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SetMessageBoxHandler(QuietBox);

  const int64_t pts = (int64_t)mb * 1024 * 1024 / 4;
  if (!WriteTestFile("chan.bin", pts, 1.0f) || !WriteTestFile("SubBin", pts, 0.5f)) {
    std::fprintf(stderr, "cannot write the test files in %s\n", dir.c_str());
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
    const wchar_t *out;
  };
  Cnv.Scalar_FAry[0] = 1.5f;
  Cnv.OffSet_FAry[0] = -0.25f;
  const Run runs[] = {
      {"scale", OSI_SCALE, L"out.bin"},
      {"offset", OSI_OFFSET, L"out.bin"},
      {"subtract (two files)", OSI_SUBTRACT, L"out.bin"},
      {"scale in place", OSI_SCALE, L"chan.bin"},
  };
  std::printf("%-22s %12s %12s %8s\n", "operation", "op MB/s", "copy MB/s", "op/copy");
  int failures = 0;
  for (const Run &r : runs) {
    // Best of five, each timing started with no dirty pages left to write back.
    double copy_s = 1e30, op_s = 1e30;
    BOOL ok = TRUE;
    for (int rep = 0; rep < 5; ++rep) {
      ::sync();
      auto t0 = std::chrono::steady_clock::now();
      PlainCopy("chan.bin", "copy.bin");
      copy_s = std::min(copy_s, Seconds(t0));
      ::sync();
      TCHAR in[200] = L"chan.bin", out[200];
      std::wcscpy(out, r.out);
      t0 = std::chrono::steady_clock::now();
      ok &= OSIFile(0, 0, r.id, in, out, 1, FALSE, FALSE);
      op_s = std::min(op_s, Seconds(t0));
    }
    if (!ok) ++failures;
    std::printf("%-22s %12.1f %12.1f %7.0f%%%s\n", r.what, size_mb / op_s, size_mb / copy_s, 100.0 * copy_s / op_s,
                ok ? "" : "  (FAILED)");
  }

  std::filesystem::current_path(base);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return failures ? 1 : 0;
}
