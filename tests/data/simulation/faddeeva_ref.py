#!/usr/bin/python3
# Reference values of the Faddeeva function w(z) = exp(-z^2) erfc(-iz) at 60
# significant digits with mpmath, printed as "x y Re(w) Im(w)" with 17
# significant digits. Run with Debian's python3 (mpmath installed):
#   /usr/bin/python3 faddeeva_ref.py > faddeeva_ref.txt
# The points cover the power-series disc, the accelerated and the plain
# continued fraction, both axes and the lower half-plane.
import mpmath

mpmath.mp.dps = 60


def w(x, y):
    z = mpmath.mpc(x, y)
    return mpmath.exp(-z * z) * mpmath.erfc(-1j * z)


points = [
    (0.5, 0.5), (1, 1), (3, 0.1), (6.3, 4.4), (0, 0.5), (2, 0),
    (0, 0), (0.1, 0.05), (1e-8, 1e-8), (0.9, 0.3), (0.3, 1.1), (1.5, 0.0),
    (1.8, 0.2), (2.5, 0.5), (4, 1), (0.5, 2.5), (3, 3), (5, 0.01), (1e-3, 3.5),
    (5.5, 1.5), (7, 0.5), (10, 10), (30, 0), (25, 1e-4), (100, 1), (1e3, 1e3),
    (0.2, 1e-12), (2, 1e-10), (6, 1e-6), (0, 10), (0, 1e-6), (-1.3, 0.7),
    (-4, 2), (-0.2, 0.1),
    (0.5, -0.5), (-1, -0.3), (2, -1), (-3, -0.5), (1.2, -1.5), (0.1, -0.05),
]

print("# x y Re(w) Im(w); mpmath %s, 60 digits" % mpmath.__version__)
for x, y in points:
    r = w(x, y)
    print("%s %s %s %s" % (repr(float(x)), repr(float(y)),
                           mpmath.nstr(r.real, 17, min_fixed=0, max_fixed=0),
                           mpmath.nstr(r.imag, 17, min_fixed=0, max_fixed=0)))
