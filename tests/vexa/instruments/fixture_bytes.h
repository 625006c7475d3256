// Fixtures built byte by byte: little-endian fields put at their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian byte writers for the fixtures built field by field.
struct Bytes {
  std::vector<unsigned char> b;
  explicit Bytes(size_t n = 0) : b(n, 0) {}
  void Put16(size_t at, int16_t v);
  void Put32(size_t at, int32_t v);
  void PutF(size_t at, float v);
  void PutD(size_t at, double v);
  void PutText(size_t at, const std::string &s);
  void Append16(int16_t v);
  void AppendF(float v);
  void AppendD(double v);
};

// A KORVAL FTMW scan: the 1,680-byte header (points per measurement, first
// frequency 1000 MHz, 0.01 MHz between points, `step` between measurements),
// then `measurements` measurements whose values are their frequencies.
Bytes KorvalScanBytes(int32_t points, double step, int measurements);
// A LeCroy trace: a 346-byte descriptor at byte 0 (16-bit samples, low byte
// first, gain 0.5, offset 1, 1 ns apart from 2 us on) and the samples.
Bytes LecroyTraceBytes(const std::vector<int16_t> &samples);
