// Little-endian byte writers of the fixtures.
#include "fixture_bytes.h"

#include <cstring>

// Put16 first grows the buffer with zero bytes when the field would run past its end, so any
// offset can be written. Casting to uint16_t keeps the two's-complement bits: -2 is written as FE
// then FF.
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

// The float's bits go unchanged into an int32 through memcpy, and Put32 then lays them out low
// byte first: 1.0f becomes 00 00 80 3F.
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

// Each Append writes at the current size, so the new value lands directly after the last byte.
void Bytes::Append16(int16_t v) { Put16(b.size(), v); }
void Bytes::AppendF(float v) { PutF(b.size(), v); }
void Bytes::AppendD(double v) { PutD(b.size(), v); }

// The header is 1,680 zero bytes with a few fields set. Values follow it, measurement by
// measurement: with step 6, measurement 1, point 2 holds 1000 + 6 + 0.02 = 1006.02.
Bytes KorvalScanBytes(int32_t points, double step, int measurements) {
  Bytes b(1680);
  b.PutText(704, "FTMW v3");
  b.Put32(1280, points);
  b.PutD(1360, 1000.0);
  b.PutD(1368, 0.01);
  b.PutD(1376, step);
  for (int m = 0; m < measurements; m++)
    for (int i = 0; i < points; i++) b.AppendF((float)(1000.0 + step * m + 0.01 * i));
  return b;
}

Bytes LecroyTraceBytes(const std::vector<int16_t> &samples) {
  Bytes b;
  b.PutText(0, "WAVEDESC");
  b.Put16(32, 1);
  b.Put16(34, 1);
  b.Put32(36, 346);
  b.Put32(116, (int32_t)samples.size());
  b.Put32(144, 1);
  b.PutF(156, 0.5f);
  b.PutF(160, 1.0f);
  b.PutF(176, 1e-9f);
  b.PutD(180, 2e-6);
  // The fields written above end at byte 188. Resizing pads with zeros so the first sample starts
  // at byte 346, the length stored at offset 36.
  b.b.resize(346);
  for (int16_t s : samples) b.Append16(s);
  return b;
}
