// Little-endian byte writers of the fixtures.
#include "fixture_bytes.h"

#include <cstring>

void Bytes::Put16(size_t at, int16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  uint16_t u = (uint16_t)v;
  b[at] = (unsigned char)u;
  b[at + 1] = (unsigned char)(u >> 8);
}

void Bytes::Put32(size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  uint32_t u = (uint32_t)v;
  for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(u >> (8 * i));
}

void Bytes::PutF(size_t at, float v) {
  int32_t u;
  std::memcpy(&u, &v, 4);
  Put32(at, u);
}

void Bytes::PutD(size_t at, double v) {
  if (b.size() < at + 8) b.resize(at + 8);
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; i++) b[at + i] = (unsigned char)(u >> (8 * i));
}

void Bytes::PutText(size_t at, const std::string &s) {
  if (b.size() < at + s.size()) b.resize(at + s.size());
  // An empty text writes nothing; b may still be empty then (no element at).
  if (!s.empty()) std::memcpy(b.data() + at, s.data(), s.size());
}

void Bytes::Append16(int16_t v) { Put16(b.size(), v); }
void Bytes::AppendF(float v) { PutF(b.size(), v); }
void Bytes::AppendD(double v) { PutD(b.size(), v); }
