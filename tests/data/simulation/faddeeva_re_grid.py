#!/usr/bin/env python3
"""Writes faddeeva_re_grid.txt: the Faddeeva function w(z) = exp(-z^2) erfc(-iz)
on a grid of both half-planes, computed with mpmath at 60 significant digits
more than the smallness of y asks for (Re w can be 1e-300 of |w|), each value
checked against a second evaluation with 30 more digits. One line per
point: x, y, Re w, Im w, the values to 20 significant digits. Points where
Re w lies outside [1e-300, 1e300] (underflow or overflow of a double) are
left out. Then points of the lower half-plane where exp(-z^2) dominates w
and 2xy lies within 3e-5 of an odd multiple of pi/2 (Re w there hangs on
the cosine of 2xy near its zero, so on 2xy to the last bit), from LOWER."""
import mpmath as mp

XS = [0.0, 1e-10, 0.3, 1.0, 1.5, 1.9, 2.5, 3.2, 4.1, 5.0, 5.6, 6.04, 6.5, 7.7, 9.3,
      12.5, 30.0, 100.0, 1000.0, 1e5, -0.7, -2.2, -4.6, -6.04, -8.8, -55.0]
YS = [1e-300, 1e-200, 1e-100, 1e-40, 1e-15, 1e-10, 1e-8, 1e-6, 1e-4, 1e-3, 1e-2,
      0.05, 0.12, 0.2, 0.29, 0.7, 1.5, 3.0, 4.4, 6.0, 10.0, 30.0, 100.0, 1000.0]
# For each x, the odd multiples k + 1/2 of pi whose y = -((k + 1/2) pi + 3e-5) / 2x
# (as a double) makes |y| > |x| + 1 with y^2 - x^2 below 600.
LOWER_X = [0.37, 1.3, 3.0, 7.1, 15.2, -2.2]
LOWER_K = [0, 2, 5, 9, 14, 40, 100]


def lower_points():
    out = []
    for x in LOWER_X:
        for k in LOWER_K:
            y = -float(((k + 0.5) * mp.pi + mp.mpf('3e-5')) / (2 * abs(x)))
            if abs(y) > abs(x) + 1 and y * y - x * x < 600:
                out.append((x, y))
    return out


def w(x, y, dps):
    with mp.workdps(dps):
        z = mp.mpc(x, y)
        return mp.exp(-z * z) * mp.erfc(-1j * z)


def main():
    points = [(x, y) for y0 in YS for y in (y0, -y0) for x in XS] + lower_points()
    lines = []
    for x, y in points:
        y0 = abs(y)
        extra = 0 if y0 >= 1 else int(-mp.log10(y0)) + 10
        v = w(x, y, 60 + extra)
        check = w(x, y, 90 + extra)
        with mp.workdps(90 + extra):
            assert abs(v.real - check.real) <= abs(check.real) * mp.mpf(10) ** -40
        re = v.real
        if not (mp.mpf('1e-300') <= abs(re) <= mp.mpf('1e300')):
            continue
        lines.append('%s %s %s %s' % (repr(x), repr(y), mp.nstr(re, 20, min_fixed=1, max_fixed=0),
                                      mp.nstr(v.imag, 20, min_fixed=1, max_fixed=0)))
    with open('faddeeva_re_grid.txt', 'w') as f:
        f.write('# x y Re(w) Im(w); mpmath %s, 60 digits beyond the smallness of y\n' % mp.__version__)
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
