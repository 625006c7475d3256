// Little-endian field access.
#include "vexa/instruments/le_fields.h"

#include <cstring>

int16_t LeInt16At(const unsigned char *b) {
  // The low byte goes first and memcpy reinterprets the bits as signed, so bytes FF FF give -1.
  uint16_t u = (uint16_t)(b[0] | b[1] << 8);
  int16_t v;
  std::memcpy(&v, &u, 2);
  return v;
}

int32_t LeInt32At(const unsigned char *b) {
  uint32_t u = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

float LeFloatAt(const unsigned char *b) {
  uint32_t u = (uint32_t)LeInt32At(b);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

double LeDoubleAt(const unsigned char *b) {
  uint64_t u = 0;
  // Walking from byte 7 down to byte 0 leaves b[0] in the lowest eight bits.
  for (int i = 7; i >= 0; i--) u = (u << 8) | b[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

void LePutUInt32(unsigned char *b, uint32_t u) {
  // Writes the lowest byte first, mirroring LeInt32At.
  for (int i = 0; i < 4; i++) b[i] = (unsigned char)(u >> (8 * i));
}
