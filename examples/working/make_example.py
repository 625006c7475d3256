#!/usr/bin/env python3
"""Writes the channel files of the example working set into the folder given
(default: the current folder), beside a copy of Example.VXW, so that the
simulation the working file shows lies on the data.

Three channels of little-endian 32-bit floats without a header, on the axis
that Example.VXW gives (2989.5 cm-1 onwards, 500 points per free spectral
range of 0.05 cm-1, 125,000 points):
  spectrum.bin  (the channel of simulation set A) the absorbance of the band that qor predicts from Band.in
                (its line list Band.asc in the same folder: run `qor Band.in`
                there first): every line a Voigt profile of the Gaussian and
                Lorentzian widths that the working file gives simulation set
                A, its peak the line's intensity times the set's scalar, on
                the flat baseline scalar x offset of the set, with noise
  etalon.bin    transmission fringes of the 0.05 cm-1 reference etalon
  power.bin     the slowly varying laser power
The values are made from a fixed seed, so every run writes the same files.

It also leaves, in the folder of the reduced views (DARURAR), one empty view
file of the spectrum's channel, the active one, for each of the views LOW, MED1 and MED2, dated before the
channel files. vexa takes the number of points of a view from its file, finds
these older than their channel file and builds them anew at that size: so the
example opens with four zoom levels (1, 5 and 25 windows across the data,
then the raw points) in a window of the default width.
"""
import cmath
import math
import os
import random
import struct
import sys

NOISE = 0.003          # standard deviation of the absorbance noise
EXTENT = 0.05          # cm-1 on either side of a line centre that it covers
TABLE_STEP = 20        # profile table points per data point
VIEW_PAGES = (1, 5, 25)      # windows across the data in the views LOW, MED1, MED2
VIEW_SUFFIXES = (".VXOm", ".VXIm", ".VXMm")
PAGE_PIXELS = 1279     # plot columns of the main window at its default width
VIEW_DATE = 946728000  # 1 January 2000, 12:00 UTC: older than any channel file


def rows_after(lines, title, count=9):
    """The first `count` value rows (split into words) after the comment line
    that begins with `title`."""
    for n, line in enumerate(lines):
        if line.startswith(title):
            rows = [l.split() for l in lines[n + 1:] if l.strip() and not l.lstrip().startswith("#")]
            return rows[:count]
    raise ValueError("working file: no block '%s'" % title)


def read_working_file(name):
    with open(name) as f:
        lines = f.read().splitlines()
    channels = rows_after(lines, "# CHN DIG DSP FILENAME")
    sizes = rows_after(lines, "# CHN RAW SIZE")
    axis = rows_after(lines, "# CHN INIT FREQ")[0]
    sim = rows_after(lines, "# CHN DSP FILENAME")[0]
    shape = rows_after(lines, "# CHN GAU WIDTH")[0]
    chn = int(shape[7])
    if channels[chn][3] != "spectrum.bin":
        raise ValueError("working file: simulation set A is not shown over spectrum.bin")
    return {
        "points": int(sizes[chn][1]),
        "init": float(axis[1]),
        "step": float(axis[2]) / int(axis[3]),
        "scalar": float(sim[3]),
        "offset": float(sim[4]),
        "gauss": float(shape[1]),
        "lorentz": float(shape[2]),
    }


# Faddeeva function w(z) = exp(-z^2) erfc(-iz) for Im z >= 0 by Weideman's
# rational series (SIAM J. Numer. Anal. 31 (1994) 1497), N = 32 terms.
def _weideman_coefficients(n=32):
    m = 2 * n
    m2 = 2 * m
    big_l = math.sqrt(n / math.sqrt(2.0))
    # f at t_k = L tan(k pi / M2), k = -M+1 .. M-1, with a 0 in front.
    f = [0.0]
    for k in range(-m + 1, m):
        t = big_l * math.tan(k * math.pi / m2)
        f.append(math.exp(-t * t) * (big_l * big_l + t * t))
    # a = real(fft(fftshift(f))) / M2, then terms 1..N in reverse order.
    shifted = f[m:] + f[:m]
    a = []
    for j in range(m2):
        s = sum(shifted[k] * math.cos(2.0 * math.pi * j * k / m2) for k in range(m2))
        a.append(s / m2)
    return big_l, list(reversed(a[1:n + 1]))


_WL, _WA = _weideman_coefficients()


def faddeeva(z):
    big_z = (_WL + 1j * z) / (_WL - 1j * z)
    p = 0.0
    for c in _WA:
        p = p * big_z + c
    return 2.0 * p / (_WL - 1j * z) ** 2 + (1.0 / math.sqrt(math.pi)) / (_WL - 1j * z)


def voigt_table(gauss, lorentz, step):
    """Voigt profile of the given full widths at half maximum, normalised to
    1 at its centre, at distances 0, step, 2 step, ... up to EXTENT."""
    if gauss <= 0.0:
        return [1.0 / (1.0 + (k * step / (lorentz / 2.0)) ** 2) for k in range(int(EXTENT / step) + 2)]
    sigma = gauss / (2.0 * math.sqrt(2.0 * math.log(2.0)))
    gamma = lorentz / 2.0
    scale = 1.0 / (sigma * math.sqrt(2.0))
    peak = faddeeva(1j * gamma * scale).real
    return [faddeeva((k * step + 1j * gamma) * scale).real / peak for k in range(int(EXTENT / step) + 2)]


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


def add_lines(absorbance, lines, work):
    """Adds every line, its peak the intensity times the set's scalar."""
    step, init, n = work["step"], work["init"], len(absorbance)
    table_step = step / TABLE_STEP
    table = voigt_table(work["gauss"], work["lorentz"], table_step)
    reach = int(EXTENT / step)
    for centre, itn in lines:
        peak = itn * work["scalar"]
        c = (centre - init) / step
        for i in range(max(0, int(c) - reach), min(n, int(c) + reach + 2)):
            d = abs(i - c) * TABLE_STEP
            k = int(d)
            if k + 1 < len(table):
                absorbance[i] += peak * (table[k] + (d - k) * (table[k + 1] - table[k]))


def write(name, values):
    with open(name, "wb") as out:
        out.write(struct.pack("<%df" % len(values), *values))


def write_view_files(folder, channel_file, points):
    """Empty views of the channel at the sizes of VIEW_PAGES, dated before
    the channel file, which vexa then builds anew at those sizes."""
    views = os.path.join(folder, "DARURAR")
    os.makedirs(views, exist_ok=True)
    for pages, suffix in zip(VIEW_PAGES, VIEW_SUFFIXES):
        size = min(points, pages * PAGE_PIXELS)
        name = os.path.join(views, channel_file + suffix)
        with open(name, "wb") as out:
            out.write(bytes(4 * size))
        os.utime(name, (VIEW_DATE, VIEW_DATE))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    work = read_working_file(os.path.join(folder, "Example.VXW"))
    n = work["points"]
    rng = random.Random(20261214)
    absorbance = [work["scalar"] * work["offset"]] * n
    lines = band_lines(os.path.join(folder, "Band.asc"))
    add_lines(absorbance, lines, work)
    spectrum = [a + rng.gauss(0.0, NOISE) for a in absorbance]
    etalon, power = [], []
    for i in range(n):
        f = i * work["step"]
        power.append(1.0 + 0.2 * math.sin(i / 40000.0))
        etalon.append(1.0 / (1.0 + 8.0 * math.sin(math.pi * f / 0.05) ** 2))
    for name, values in (("spectrum.bin", spectrum), ("etalon.bin", etalon), ("power.bin", power)):
        write(os.path.join(folder, name), values)
    write_view_files(folder, "spectrum.bin", n)
    print("spectrum.bin (%d lines of Band.asc, noise %g), etalon.bin and power.bin, %d points each"
          % (len(lines), NOISE, n))


if __name__ == "__main__":
    main()
