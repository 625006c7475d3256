#!/usr/bin/env python3
"""Writes the channel files of the example working set into the folder given
(default: the current folder), where a copy of Example.VXW reads them.

Three channels of 300,000 points each, little-endian 32-bit floats without a
header, on the axis that Example.VXW gives (2980 cm-1 onwards, 500 points per
free spectral range of 0.05 cm-1):
  spectrum.bin  the absorbance of the band that qor predicts from Band.in
                (its line list Band.asc in the same folder: run `qor Band.in`
                there first), Gaussian lines on a slowly varying baseline,
                with noise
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
FWHM = 0.0035          # cm-1, Gaussian width of the measured lines
DEPTH = 0.15           # absorbance at the centre per unit of qor intensity


def band_lines(name):
    """(centre, intensity) of each line of the qor line list: the columns
    ITN and CALC after the two triples of quantum numbers."""
    lines = []
    with open(name) as asc:
        next(asc)
        for row in asc:
            words = row.split()
            if len(words) >= 10:
                lines.append((float(words[9]), float(words[7])))
    return lines


def add_line(absorbance, centre, depth):
    """Adds a Gaussian line of peak depth and width FWHM over +-10 widths."""
    k = 4.0 * math.log(2.0) / (FWHM * FWHM)
    c = (centre - INIT) / STEP
    half = int(10 * FWHM / STEP)
    for i in range(max(0, int(c) - half), min(POINTS, int(c) + half + 1)):
        d = (i - c) * STEP
        absorbance[i] += depth * math.exp(-k * d * d)


def write(name, values):
    with open(name, "wb") as out:
        out.write(struct.pack("<%df" % len(values), *values))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    rng = random.Random(20261214)
    absorbance = [0.0] * POINTS
    for centre, itn in band_lines(os.path.join(folder, "Band.asc")):
        add_line(absorbance, centre, DEPTH * itn)
    spectrum, etalon, power = [], [], []
    for i in range(POINTS):
        f = INIT + i * STEP
        p = 1.0 + 0.2 * math.sin(i / 40000.0)
        power.append(p)
        spectrum.append(0.03 + 0.02 * math.sin(i / 60000.0) + absorbance[i] + rng.gauss(0.0, 0.003))
        etalon.append(1.0 / (1.0 + 8.0 * math.sin(math.pi * (f - INIT) / 0.05) ** 2))
    write(os.path.join(folder, "spectrum.bin"), spectrum)
    write(os.path.join(folder, "etalon.bin"), etalon)
    write(os.path.join(folder, "power.bin"), power)


if __name__ == "__main__":
    main()
