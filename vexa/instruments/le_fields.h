// Little-endian fields of the instrument files' binary layouts, read and
// written byte by byte whatever the host's byte order.
#pragma once

#include <cstdint>

int16_t LeInt16At(const unsigned char *b);
int32_t LeInt32At(const unsigned char *b);
float LeFloatAt(const unsigned char *b);
double LeDoubleAt(const unsigned char *b);
void LePutUInt32(unsigned char *b, uint32_t u);
