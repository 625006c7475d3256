#!/usr/bin/env python3
"""Writes the channel files of the example working set into the folder given
(default: the current folder), where a copy of Example.VXW reads them.

Three channels of 300,000 points each, little-endian 32-bit floats without a
header, on the axis that Example.VXW gives (2980 cm-1 onwards, 500 points per
free spectral range of 0.05 cm-1):
  spectrum.bin  absorption lines (Voigt-like profiles) on a sloping baseline, with noise
  etalon.bin    transmission fringes of the 0.05 cm-1 reference etalon
  power.bin     the slowly varying laser power
The values are made from a fixed seed, so every run writes the same files.
"""
import math
import os
import random
import struct
import sys

POINTS = 300000
INIT = 2980.0          # cm-1 of point 0
STEP = 0.05 / 500      # cm-1 per point


def write(name, values):
    with open(name, "wb") as out:
        out.write(struct.pack("<%df" % len(values), *values))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    rng = random.Random(20261214)
    lines = []
    for k in range(60):
        centre = INIT + rng.uniform(0.5, 29.5)
        depth = rng.uniform(0.05, 0.9)
        width = rng.uniform(0.002, 0.01)
        lines.append((centre, depth, width))
    spectrum, etalon, power = [], [], []
    for i in range(POINTS):
        f = INIT + i * STEP
        a = 0.0
        for centre, depth, width in lines:
            x = (f - centre) / width
            if abs(x) < 40:
                a += depth / (1.0 + x * x)
        p = 1.0 + 0.2 * math.sin(i / 40000.0)
        power.append(p)
        spectrum.append(p * (1.0 - 0.02 * (f - INIT)) * math.exp(-a) + rng.gauss(0.0, 0.003))
        etalon.append(1.0 / (1.0 + 8.0 * math.sin(math.pi * (f - INIT) / 0.05) ** 2))
    write(os.path.join(folder, "spectrum.bin"), spectrum)
    write(os.path.join(folder, "etalon.bin"), etalon)
    write(os.path.join(folder, "power.bin"), power)


if __name__ == "__main__":
    main()
