// Limits of the counts that the rotor input files (qor's and kaltor's) give
// and that size the rotor programs' arrays and loops. Values beyond them are
// refused when a file is read, with a message naming the value and its
// range, before anything is allocated. No real molecule comes near them: a
// rotationally resolved spectrum needs J up to a few dozen (the files suggest
// 35), a Stark spectrum fewer still, and a fit settles in a handful of cycles.
#pragma once

// qor: highest J (levels (J+1)^2, eigenvectors about 4/3 J^3 doubles a state).
constexpr long QOR_J_MAX_LIMIT = 200;
// qor: Delta K order (|Delta Ka| searched around each level); beyond J max
// it selects nothing more. vexa's reader takes any order up to that limit,
// as its dialog may hold one; qor computes with the orders 0, 1 and 2 alone.
constexpr long QOR_DK_ORDER_LIMIT = QOR_J_MAX_LIMIT;
constexpr long QOR_DK_ORDER_RUN = 2;
// qor: least-squares cycles, either sign (a negative count asks for the
// Euler-angle scan).
constexpr long QOR_FIT_CYCLES_LIMIT = 100;

// kaltor: highest J and M (M max at most J max).
constexpr long KT_J_MAX_LIMIT = 100;
// kaltor: basis set size, the neighbouring J blocks (+/-) coupled in the
// field; with J max it fixes the matrix order, at most
// (J max + basis + 1)^2 - (J max - basis)^2 = 4221 at the limits.
constexpr long KT_BASIS_LIMIT = 10;

// An asymmetric-top level label J Ka Kc: J >= 0, Ka and Kc from 0 to J and
// Ka + Kc = J or J + 1, the 2J + 1 levels of J (tau = J + Ka - Kc = 0 .. 2J).
// Any other triple names no level: it matches none, or, packed by its tau,
// another level of the same J.
inline bool RotorLevelLabel(long long j, long long ka, long long kc) {
  return j >= 0 && ka >= 0 && kc >= 0 && ka <= j && kc <= j && (ka + kc == j || ka + kc == j + 1);
}
