// An independent rigid asymmetric rotor for the qor tests. Each J block is
// built from the molecule-fixed angular momentum (P+ = Px + i Py lowers K),
// split into its four symmetry species with the rotations by pi about the a
// and c axes (exp(-i pi Pz) and exp(-i pi Py), computed numerically; their
// eigenvalues are (-1)^Ka and (-1)^Kc), and each species block is
// diagonalised by LAPACK; the levels of a species take its labels in the
// order of J + Ka - Kc. Line amplitudes use the direction cosines: the z part
// from Clebsch-Gordan coefficients (normalised so that each lower level's
// strengths sum to 2J''+1), the x and y parts from the commutation rules of
// the molecule-fixed components.
#pragma once

#include <complex>
#include <map>
#include <utility>
#include <vector>

namespace rigid_reference {

typedef std::complex<double> cplx;

struct Level {
    double E;
    std::vector<cplx> v; // components K = -J .. J
};

struct Rotor {
    int jmax;
    // levels of each J by (Ka, Kc)
    std::vector<std::map<std::pair<int, int>, Level>> levels;
    // molecule-fixed Px, Py of each J block (by columns)
    std::vector<std::vector<cplx>> px, py;
};

// Solves A Pz^2 + B Px^2 + C Py^2 for J = 0 .. jmax.
Rotor Solve(double A, double B, double C, int jmax);

// Direction-cosine matrix <J'' K''|phi_g|J' K'> (rows K'', columns K') of
// axis g (0 x = b, 1 y = c, 2 z = a) between blocks J'' of `lower` and J' of
// `upper` (J' = J''-1, J'', J''+1).
std::vector<cplx> DirectionCosine(const Rotor &lower, const Rotor &upper, int J2, int J1, int g);

// Amplitude <g|phi_axis|e> of two vectors (components K = -J..J of their
// blocks) with the matrix of DirectionCosine.
cplx Amplitude(const std::vector<cplx> &phi, const std::vector<cplx> &g, int J2, const std::vector<cplx> &e, int J1);

} // namespace rigid_reference
