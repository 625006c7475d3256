#!/usr/bin/env python3
"""Writes the line-list fixtures of the simulation-file tests from chosen values:

  hitran.par   HITRAN 160-character records (I2, I1, F12.6, 2E10.3, F5.4, F5.3,
               F10.4, F4.2, F8.6, 4A15, 6I1, 6I2, A1, 2F7.1)
  hitran_two_molecules.par
               carbon monoxide and water lines in one list, interleaved
  hitran_edge.par
               intensities at and below the smallest normal single-precision
               number, and the placeholder -2 of an unknown Ka or Kc
  pickett.cat  Pickett catalog records (F13.4, 2F8.4, I2, F10.4, I3, I7, I4, 12I2;
               frequencies above 1e8 MHz in F14.4)
  co_linear.cat
               a linear molecule's catalog (carbon monoxide): one quantum
               number per state (QNFMT 101), the columns of the others blank,
               lines cut behind their last number or padded to 80 columns
  spcat_packed.cat
               SPCAT output with packed quantum numbers (A0 = 100, a0 = -10),
               parity signs, tags of 3 to 6 digits, six quantum numbers per
               state, and lines the reader refuses
  linear_high_j.cat
               a long linear molecule's catalog (B about that of HC7N) from
               J' 165 to 191, every line measured: quantum numbers of three
               digits, packed (G5 = 165, J1 = 191)
  symtop_signed_k.cat
               a symmetric top's catalog (B about that of CH3CN) with signed
               K down to -25 (a0 = -10, b5 = -25), every line measured
  kleiner.txt  Kleiner line-list records (I4, I3, A3, I2, I9, I3, A3, I2, 23X,
               F13.4, 18X, E13.4, I2, F13.4)
  onestate_mw.cat, onestate_mw.txt
               one microwave band of an asymmetric rotor as a Pickett catalog
               and as a Kleiner list, for the one-state Boltzmann removal

F fields are written as Fortran writes them: a leading zero is dropped when the
number would not fit otherwise (".0693", "-.002700"). The tests hold the same
values and check every field against them.

  python3 make_linelists.py [folder]     (default: the folder of this script)
"""
import os
import sys


def F(value, w, d):
    s = "%.*f" % (d, value)
    if len(s) > w and s.startswith("0."):
        s = s[1:]
    elif len(s) > w and s.startswith("-0."):
        s = "-" + s[2:]
    if len(s) > w:
        raise ValueError("%r does not fit F%d.%d" % (value, w, d))
    return s.rjust(w)


def E(value, w, d):
    s = "%.*E" % (d, value)
    if len(s) > w:
        raise ValueError("%r does not fit E%d.%d" % (value, w, d))
    return s.rjust(w)


def I(value, w):
    s = "%d" % value
    if len(s) > w:
        raise ValueError("%r does not fit I%d" % (value, w))
    return s.rjust(w)


def A(text, w):
    return text.ljust(w)[:w]


def asym_quanta(j, ka, kc):
    return I(j, 3) + I(ka, 3) + I(kc, 3) + A("", 5) + A("", 1)


def linear_lower(branch, j, parity):
    return A("", 5) + A(branch, 1) + (I(j, 3) if j is not None else "   ") + A(parity, 1) + A("", 5)


def hitran(mol, iso, nu, s, a, gair, gself, erg, n, delta, upper, lower):
    rec = (I(mol, 2) + I(iso, 1) + F(nu, 12, 6) + E(s, 10, 3) + E(a, 10, 3) + F(gair, 5, 4) +
           F(gself, 5, 3) + F(erg, 10, 4) + F(n, 4, 2) + F(delta, 8, 6) + A("", 15) + A("", 15) +
           upper + lower + "345332" + " 1 1 1 1 1 1" + " " + F(7.0, 7, 1) + F(5.0, 7, 1))
    assert len(rec) == 160, len(rec)
    return rec


HITRAN = [
    # water, first isotopologue: J Ka Kc 3 2 1 <- 2 1 2
    hitran(1, 1, 1000.288940, 2.345e-21, 1.234e-02, 0.0693, 0.351, 1827.9484, 0.74, -0.002700,
           asym_quanta(3, 2, 1), asym_quanta(2, 1, 2)),
    # water, second isotopologue, self width 0: 5 1 5 <- 4 1 4
    hitran(1, 2, 1234.567891, 1.5e-23, 2.5e-01, 0.0810, 0.0, 300.1234, 0.68, 0.001500,
           asym_quanta(5, 1, 5), asym_quanta(4, 1, 4)),
    # carbon dioxide, linear: P(10), parity e
    hitran(2, 1, 2349.143300, 3.512e-18, 2.0e+02, 0.0721, 0.095, 234.1352, 0.73, -0.002870,
           A("", 15), linear_lower("P", 10, "e")),
    # carbon monoxide, linear: R(3), parity f
    hitran(5, 1, 2158.300400, 4.011e-19, 1.5e+01, 0.0612, 0.067, 11.5350, 0.71, -0.001900,
           A("", 15), linear_lower("R", 3, "f")),
    # nitric acid (molecule 12), first isotopologue: 10 3 7 <- 9 2 8
    hitran(12, 1, 879.123456, 6.0e-21, 3.3e-02, 0.1100, 0.300, 256.4321, 0.75, 0.000000,
           asym_quanta(10, 3, 7), asym_quanta(9, 2, 8)),
    # water, lower-state energy -1: rejected
    hitran(1, 1, 1500.000000, 1.0e-24, 1.0e-03, 0.0500, 0.250, -1.0, 0.70, 0.000000,
           asym_quanta(1, 0, 1), asym_quanta(0, 0, 0)),
    # carbon dioxide, sixth isotopologue: blank upper J and blank lower J: no quantum numbers
    hitran(2, 6, 667.380000, 1.0e-22, 1.0e+00, 0.0700, 0.090, 960.9579, 0.76, -0.001000,
           A("", 15), linear_lower("Q", None, " ")),
]
# a record cut after column 100: too short
SHORT = hitran(1, 1, 1600.000000, 1.0e-24, 1.0e-03, 0.0500, 0.250, 100.0, 0.70, 0.0,
               asym_quanta(1, 0, 1), asym_quanta(0, 0, 0))[:100]
# water, first isotopologue, an upper Ka that does not read: no quantum numbers
BADQN = hitran(1, 1, 1700.654321, 7.7e-22, 1.0e-03, 0.0555, 0.444, 42.3716, 0.69, 0.000300,
               I(4, 3) + " **" + I(2, 3) + A("", 6), asym_quanta(3, 1, 2))


def QN(q):
    """A catalog quantum number in two columns: from 100 on a capital letter
    for the hundreds and tens (A0 = 100, Z9 = 359), below -9 a small letter
    for the negative tens (a0 = -10, b5 = -25), a parity sign as itself, and
    None as blanks."""
    if q is None:
        return "  "
    if isinstance(q, str):
        return q.rjust(2)
    if q >= 100:
        return chr(ord("A") + (q - 100) // 10) + str(q % 10)
    if q <= -10:
        return chr(ord("a") + (-q - 10) // 10) + str(-q % 10)
    return I(q, 2)


def pickett(frq, unc, lgint, dr, elo, gup, tag, qnfmt, qup, qlo, wide=False, pad=False):
    qup = list(qup) + [None] * (6 - len(qup))
    qlo = list(qlo) + [None] * (6 - len(qlo))
    rec = (F(frq, 14 if wide else 13, 4) + F(unc, 8, 4) + F(lgint, 8, 4) + I(dr, 2) + F(elo, 10, 4) +
           I(gup, 3) + I(tag, 7) + I(qnfmt, 4) + "".join(QN(q) for q in qup) + "".join(QN(q) for q in qlo))
    return rec if pad else rec.rstrip()


PICKETT = [
    # the carbon monoxide line of the tests, experimental (negative tag): 2 0 2 <- 1 0 1
    pickett(230538.0000, 0.0005, -4.1197, 3, 3.8450, 5, -28503, 303,
            [2, 0, 2, None, None, None], [1, 0, 1, None, None, None]),
    # intensity 1e-5, F values: 3 1 2 F=4 <- 2 1 1 F=3
    pickett(100000.1234, 0.0100, -5.0000, 3, 12.3456, 9, 46501, 1404,
            [3, 1, 2, 4, None, None], [2, 1, 1, 3, None, None]),
    # above 1e8 MHz: 14-character frequencies; 4 1 3 <- 3 1 2 and 5 0 5 <- 4 1 4
    pickett(150000000.1234, 0.0200, -3.5000, 3, 100.0000, 9, 46501, 303,
            [4, 1, 3, None, None, None], [3, 1, 2, None, None, None], wide=True),
    pickett(150000001.0000, 0.0300, -2.5000, 3, 200.0000, 11, 46501, 303,
            [5, 0, 5, None, None, None], [4, 1, 4, None, None, None], wide=True),
]
# a record that ends inside the upper quantum numbers: too short
PICKETT_SHORT = pickett(90000.0000, 0.0005, -6.0, 3, 1.0, 3, 28503, 303,
                        [1, 0, 1, None, None, None], [0, 0, 0, None, None, None])[:58]


# Carbon monoxide as a linear molecule's catalog gives it: J alone (QNFMT
# 101). The first two lines were measured (negative tags).
CO_LINEAR = [
    pickett(115271.2018, 0.0005, -5.0105, 2, 0.0000, 3, -28001, 101, [1], [0]),
    pickett(230538.0000, 0.0005, -4.1197, 2, 3.8450, 5, -28001, 101, [2], [1]),
    pickett(345795.9899, 0.0005, -3.6118, 2, 11.5350, 7, 28001, 101, [3], [2], pad=True),
    pickett(461040.7682, 0.0005, -3.2657, 2, 23.0695, 9, 28001, 101, [4], [3]),
]

# A long linear molecule (QNFMT 101), B and D near those of HC7N: the
# measured lines J' 165 to 191 of its catalog.
LINEAR_HIGH_J = [
    pickett(2.0 * 564.0011 * j - 4.0 * 4.0e-6 * j ** 3, 0.0020, -4.0 - j / 1000.0, 2, 564.0011 * (j - 1) * j / 29979.2458,
            2 * j + 1, -99501, 101, [j], [j - 1])
    for j in range(165, 192)
]

# A symmetric top (QNFMT 303: J, K with its sign, and a third number, here 1),
# B and DJK near those of CH3CN: K -10, -25 and -5, each line measured.
SYMTOP_SIGNED_K = [
    pickett(2.0 * 9198.8992 * j - 2.0 * 0.1774 * j * k * k, 0.0050, -3.5, 3,
            9198.8992 * (j - 1) * j / 29979.2458, 2 * j + 1, -41505, 303, [j, k, 1], [j - 1, k, 1])
    for (j, k) in ((22, -10), (25, -25), (12, -5))
]

# SPCAT output of an asymmetric rotor (QNFMT 303 and 1306).
SPCAT = [
    # J 100 and 99: "A0"; a positive five-digit tag
    pickett(512345.6789, 0.0100, -4.5000, 3, 1234.5678, 201, 12345, 303, [100, 3, 97], [99, 2, 98]),
    # J 109 and 108: "A9"; a negative three-digit tag (measured)
    pickett(523456.7891, 0.0100, -4.6000, 3, 1345.6789, 219, -123, 303, [109, 5, 105], [108, 4, 104]),
    # J 110 and 109: "B0", "A9"; a negative six-digit tag filling its field
    pickett(534567.8912, 0.0100, -4.7000, 3, 1456.7891, 221, -100001, 303, [110, 0, 110], [109, 1, 109]),
    # negative numbers below -9: "a0" = -10, "b5" = -25
    pickett(45678.9123, 0.0020, -6.1000, 3, 56.7891, 25, 12345, 303, [12, -10, 3], [12, -25, 2]),
    # parity signs in the third number
    pickett(56789.1234, 0.0020, -6.2000, 3, 67.8912, 11, 12345, 303, [5, 2, "+"], [4, 2, "-"]),
    # six numbers per state (J Ka Kc F1 F2 F): J'' is the first lower number
    pickett(67891.2345, 0.0020, -6.3000, 3, 78.9123, 9, -12345, 1306, [3, 1, 2, 4, 3, 5], [2, 1, 1, 3, 2, 4]),
    # two numbers per state (N and a second one in the Ka slot)
    pickett(78912.3456, 0.0020, -6.4000, 3, 89.1234, 5, 12345, 102, [1, 2], [0, 1]),
    # a Ka that does not read: refused
    pickett(89123.4567, 0.0020, -6.5000, 3, 91.2345, 7, 12345, 303, [4, "**", 3], [3, 1, 2]),
    # an intensity below the single-precision range: refused
    pickett(91234.5678, 0.0020, -40.0000, 3, 12.3456, 7, 12345, 303, [4, 1, 3], [3, 1, 2]),
]

# One list of two molecules: the lines of each take its own partition sums.
HITRAN_TWO = [
    hitran(5, 1, 2158.300400, 4.011e-19, 1.5e+01, 0.0612, 0.067, 11.5350, 0.71, -0.001900,
           A("", 15), linear_lower("R", 3, "f")),
    hitran(1, 1, 1000.288940, 2.345e-21, 1.234e-02, 0.0693, 0.351, 1827.9484, 0.74, -0.002700,
           asym_quanta(3, 2, 1), asym_quanta(2, 1, 2)),
    hitran(5, 1, 2169.198000, 4.394e-19, 1.7e+01, 0.0594, 0.065, 19.2247, 0.71, -0.002000,
           A("", 15), linear_lower("R", 4, "f")),
    hitran(1, 1, 1500.000000, 1.0e-20, 1.0e+00, 0.0800, 0.400, 200.0000, 0.70, -0.005000,
           asym_quanta(1, 0, 1), asym_quanta(0, 0, 0)),
]

# Intensities against the single-precision range (smallest normal number
# 1.1755e-38) and the placeholder -2 of a Ka or Kc HITRAN does not know.
HITRAN_EDGE = [
    hitran(1, 1, 1001.000000, 2.354e-44, 1.0e-03, 0.0693, 0.351, 500.0, 0.74, 0.0,
           asym_quanta(3, 2, 1), asym_quanta(2, 1, 2)),
    hitran(1, 1, 1002.000000, 1.0e-45, 1.0e-03, 0.0693, 0.351, 500.0, 0.74, 0.0,
           asym_quanta(3, 2, 1), asym_quanta(2, 1, 2)),
    hitran(1, 1, 1003.000000, 1.2e-38, 1.0e-03, 0.0693, 0.351, 500.0, 0.74, 0.0,
           asym_quanta(3, 2, 1), asym_quanta(2, 1, 2)),
    hitran(1, 1, 1004.000000, 0.0, 1.0e-03, 0.0693, 0.351, 500.0, 0.74, 0.0,
           asym_quanta(3, 2, 1), asym_quanta(2, 1, 2)),
    hitran(1, 1, 1005.000000, 3.0e-22, 1.0e-03, 0.0693, 0.351, 500.0, 0.74, 0.0,
           asym_quanta(7, -2, -2), asym_quanta(6, 3, -2)),
]


def kleiner(ju, ku, symu, subu, jl, kl, syml, subl, frq, itn, wt, erg):
    rec = (I(ju, 4) + I(ku, 3) + symu.rjust(3) + I(subu, 2) + I(jl, 9) + I(kl, 3) + syml.rjust(3) +
           I(subl, 2) + A("", 23) + F(frq, 13, 4) + A("", 18) + E(itn, 13, 4) + I(wt, 2) + F(erg, 13, 4))
    assert len(rec) == 111, len(rec)
    return rec


KLEINER = [
    kleiner(5, 2, "E1", 3, 4, 1, "E2", 4, 12345.6789, 1.2345e-05, 3, 15000.0),
    kleiner(3, 0, "A2", 1, 2, 0, "A1", 2, 23456.7891, 2.5e-04, 5, 2500.5),
    kleiner(7, 3, "B1", 0, 6, 2, "B2", 0, 34567.8912, 7.5e-06, 1, 40000.25),
]


# A microwave band of an asymmetric rotor in both catalog forms (Pickett: E"
# in cm-1, base-10 logarithms; Kleiner: E" in MHz, linear intensities), for
# the one-state Boltzmann removal: lines of a few GHz, whose stimulated
# emission takes a large share of the absorption at a few kelvin.
MW_PICKETT = [
    pickett(12000.0000, 0.0050, -5.5000, 3, 0.0000, 3, 46501, 303, [1, 0, 1], [0, 0, 0]),
    pickett(23900.5000, 0.0050, -5.0000, 3, 0.4003, 5, 46501, 303, [2, 0, 2], [1, 0, 1]),
    pickett(6000.2500, 0.0050, -6.2000, 3, 2.1000, 5, 46501, 303, [2, 1, 1], [2, 1, 2]),
    pickett(33000.7500, 0.0050, -5.3000, 3, 2.1000, 7, 46501, 303, [3, 1, 3], [2, 1, 2]),
]
MW_KLEINER = [
    kleiner(1, 0, "A1", 0, 0, 0, "A1", 0, 12000.0, 3.1623e-06, 1, 0.0),
    kleiner(2, 0, "A1", 0, 1, 0, "A2", 0, 23900.5, 1.0e-05, 1, 12000.0),
    kleiner(2, 1, "B2", 0, 2, 1, "B1", 0, 6000.25, 6.3096e-07, 1, 62956.4162),
    kleiner(3, 1, "B1", 0, 2, 1, "B1", 0, 33000.75, 5.0119e-06, 1, 62956.4162),
]


def write(folder, name, lines):
    with open(os.path.join(folder, name), "w", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(folder, "hitran.par", HITRAN + [SHORT, BADQN])
    write(folder, "hitran_two_molecules.par", HITRAN_TWO)
    write(folder, "hitran_edge.par", HITRAN_EDGE)
    write(folder, "pickett.cat", PICKETT + [PICKETT_SHORT])
    write(folder, "co_linear.cat", CO_LINEAR)
    write(folder, "spcat_packed.cat", SPCAT)
    write(folder, "linear_high_j.cat", LINEAR_HIGH_J)
    write(folder, "symtop_signed_k.cat", SYMTOP_SIGNED_K)
    write(folder, "kleiner.txt", KLEINER)
    write(folder, "onestate_mw.cat", MW_PICKETT)
    write(folder, "onestate_mw.txt", MW_KLEINER)


if __name__ == "__main__":
    main()
