// Small helpers shared by the benchmarks: elapsed milliseconds, the median and
// range of repeated timings, the machine's load average, large headerless
// input files and the plain read-and-write copy that file engines are measured
// against. Qt-free; the GUI benchmarks add bench/bench_gui.h.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline double BenchMs(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double BenchSeconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double BenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median, smallest and largest of the values of several rounds.
struct BenchSpread {
  double median, lo, hi;
};

inline BenchSpread BenchSpreadOf(const std::vector<double> &v) {
  if (v.empty()) return {0.0, 0.0, 0.0};
  const auto mm = std::minmax_element(v.begin(), v.end());
  return {BenchMedian(v), *mm.first, *mm.second};
}

// "median [lo<dash>hi]", each number printed with fmt (a printf format of one
// double).
inline std::string BenchRangeText(double median, double lo, double hi, const char *fmt, const char *dash) {
  char a[64], b[64], c[64], out[220];
  std::snprintf(a, sizeof a, fmt, median);
  std::snprintf(b, sizeof b, fmt, lo);
  std::snprintf(c, sizeof c, fmt, hi);
  std::snprintf(out, sizeof out, "%s [%s%s%s]", a, b, dash, c);
  return out;
}

// "median [lo - hi]" of the values, each printed with fmt (a printf format
// of one double).
inline std::string BenchSpreadText(const std::vector<double> &v, const char *fmt = "%.3f") {
  const BenchSpread s = BenchSpreadOf(v);
  return BenchRangeText(s.median, s.lo, s.hi, fmt, " - ");
}

// The machine's load average over 1, 5 and 15 minutes ("1.00 2.00 3.00"),
// or "unknown".
inline std::string BenchLoad() {
  double l[3];
  if (getloadavg(l, 3) != 3) return "unknown";
  char t[64];
  std::snprintf(t, sizeof t, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return t;
}

// The reference of a file engine: `from` read and written to `to` in blocks
// of `block` bytes. FALSE when a file cannot be opened or a write fails.
inline bool BenchPlainCopy(const char *from, const char *to, size_t block) {
  int in = ::open(from, O_RDONLY), out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return false;
  std::vector<char> buf(block);
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r <= 0) break;
    if (::write(out, buf.data(), (size_t)r) != r) return false;
  }
  ::close(in);
  return ::close(out) == 0;
}

// The same copy with its file synced to the disk before the close, as a kept
// result of the program is before it replaces the old one.
inline bool BenchSyncedCopy(const char *from, const char *to, size_t block) {
  if (!BenchPlainCopy(from, to, block)) return false;
  const int fd = ::open(to, O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// A headerless file of `pts` elements of type T, element i being value(i),
// written block by block. FALSE when the file cannot be made or written.
template <class T, class F>
bool BenchWriteFile(const char *name, long long pts, F value) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<T> blk(1 << 16);
  for (long long done = 0; done < pts;) {
    long long n = std::min<long long>(pts - done, (long long)blk.size());
    for (long long k = 0; k < n; ++k) blk[(size_t)k] = value(done + k);
    if (::write(fd, blk.data(), (size_t)n * sizeof(T)) != (ssize_t)(n * sizeof(T))) {
      ::close(fd);
      return false;
    }
    done += n;
  }
  return ::close(fd) == 0;
}
