#!/usr/bin/env python3
"""The sum of a view record's bytes (vexa/display/view_record.cpp) written
again from its definition, one lane and one byte at a time, for the values
view_identity_test.cpp checks the program's sum against: eight 64-bit lanes,
64 bytes a stripe; word i keyed with KEY[i], its 32-bit halves multiplied into
lane i and the word added to lane i ^ 1; every eight stripes each lane is
stirred (shifted, keyed, times STIR); the end mixes the lanes, the bytes left
over and the length.

    python3 tests/vexa/display/view_sum_reference.py
"""
M = (1 << 64) - 1
P1, P2, P3 = 0x9E3779B185EBCA87, 0xC2B2AE3D27D4EB4F, 0x165667B19E3779F9
KEY = [0x1CAD21F72C81017C, 0xDB979083E96DD4DE, 0x1F67B3B7A4A44072, 0x78E5C0CC4EE679CB,
       0xC5E3D3B1A9F5CB2B, 0x3F8E1B3C5D7A9E21, 0x8B7A6C5D4E3F2A19, 0x2D4C6B8A9E1F3C57]
STIR = 0x9E3779B1
def rotl(x, r): return ((x << r) | (x >> (64 - r))) & M
def mix(h):
    h ^= h >> 33; h = h * P2 & M; h ^= h >> 29; h = h * P3 & M; h ^= h >> 32; return h
def viewsum(data):
    acc = [(i + 1) * P1 & M for i in range(8)]
    full = len(data) // 64
    for s in range(full):
        for i in range(8):
            w = int.from_bytes(data[64 * s + 8 * i: 64 * s + 8 * i + 8], 'little')
            x = w ^ KEY[i]
            acc[i] = (acc[i] + (x & 0xFFFFFFFF) * (x >> 32)) & M
            acc[i ^ 1] = (acc[i ^ 1] + w) & M
        if (s + 1) % 8 == 0:
            for i in range(8):
                a = acc[i]; a ^= a >> 47; a ^= KEY[i]; acc[i] = a * STIR & M
    n = len(data)
    h = n * P1 & M
    for i in range(8): h = rotl(h ^ mix(acc[i]), 27) * P2 & M
    for t in data[64 * full:]: h = rotl(h ^ (t * P3 & M), 11) * P1 & M
    return mix(h ^ n)
def pattern(n): return bytes((i * 37 + 11) & 0xFF for i in range(n))
for n in (0, 1000, 100003):
    print(n, "0x%016XULL" % viewsum(pattern(n)))
