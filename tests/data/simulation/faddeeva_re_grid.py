#!/usr/bin/env python3
"""Writes faddeeva_re_grid.txt: the Faddeeva function w(z) = exp(-z^2) erfc(-iz)
on a grid of both half-planes, computed with mpmath at 60 significant digits
more than the smallness of y asks for (Re w can be 1e-300 of |w|), each value
checked against a second evaluation with 30 more digits. One line per
point: x, y, Re w, Im w, the values to 20 significant digits. Points where
Re w lies outside [1e-300, 1e300] (underflow or overflow of a double) are
left out."""
import mpmath as mp

XS = [0.0, 1e-10, 0.3, 1.0, 1.5, 1.9, 2.5, 3.2, 4.1, 5.0, 5.6, 6.04, 6.5, 7.7, 9.3,
      12.5, 30.0, 100.0, 1000.0, 1e5, -0.7, -2.2, -4.6, -6.04, -8.8, -55.0]
YS = [1e-300, 1e-200, 1e-100, 1e-40, 1e-15, 1e-10, 1e-8, 1e-6, 1e-4, 1e-3, 1e-2,
      0.05, 0.2, 0.7, 1.5, 3.0, 4.4, 6.0, 10.0, 30.0, 100.0, 1000.0]


def w(x, y, dps):
    with mp.workdps(dps):
        z = mp.mpc(x, y)
        return mp.exp(-z * z) * mp.erfc(-1j * z)


def main():
    lines = []
    for y0 in YS:
        for y in (y0, -y0):
            for x in XS:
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
