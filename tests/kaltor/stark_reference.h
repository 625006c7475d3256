// An independent calculation of Stark levels and line strengths in the
// |J K M> basis for the kaltor tests: the rigid rotor from the
// molecule-fixed components of the angular momentum, the field term and the
// transition moment from the direction cosines. Phi_Zz comes from its closed
// form; Phi_Zx and Phi_Zy follow from the commutation rules of the
// molecule-fixed components (i [P_y, Phi_Zz] and -i [P_x, Phi_Zz]) and Phi_X
// from the space-fixed ones (-i [J_Y, Phi_Z]). Axes: x = b, y = c, z = a, as
// kaltor's. Nothing here uses kaltor's matrix elements or solvers.
#pragma once

#include <complex>
#include <map>
#include <utility>
#include <vector>

namespace ktref {

using cplx = std::complex<double>;
using CMat = std::vector<cplx>; // by columns

// The blocks jlo..jhi of one M, stacked by ascending J, K from -J to J.
struct IndBasis {
    int M, jlo, jhi, n;
    int idx(int J, int K) const
    {
        int i = 0;
        for (int j = jlo; j < J; j++) i += 2 * j + 1;
        return i + K + J;
    }
    IndBasis(int m, int lo, int hi) : M(m), jlo(lo), jhi(hi), n(0)
    {
        for (int j = lo; j <= hi; j++) n += 2 * j + 1;
    }
};

CMat Zeros(int r, int c);
CMat Mul(const CMat &a, const CMat &b, int n);
// <J K M|Phi_Zz|J2 K M> between blocks of one M.
double PhiZz(int J, int J2, int K, int M);
// Molecule-fixed P_x, P_y, P_z of a basis (block diagonal): P+ = P_x + i P_y
// lowers K, <J K-1|P+|J K> = sqrt(J(J+1) - K(K-1)).
void MoleculeFixed(const IndBasis &b, CMat P[3]);
// Phi_Zg (g = 0 x, 1 y, 2 z) over the basis of one M.
void PhiZ(const IndBasis &b, const CMat P[3], CMat phi[3]);
// Hermitian eigen-solution by LAPACK: values ascending, vectors in columns.
void Eigen(CMat h, int n, std::vector<double> &w, CMat &v);

// A rotor in the field: rotational constants and the dipole-field products
// (MHz) on x = b, y = c, z = a.
struct RefRotor {
    double A, B, C;
    double dp[3];
};

// A level: its energy and its vector over the whole basis of its M, kept
// only on the blocks J-1 .. J+1 (what kaltor's eigen files hold of it).
struct RefLevel {
    double E;
    std::vector<cplx> vec;
};
using RefLevels = std::map<std::pair<int, int>, RefLevel>; // by (Ka, Kc)

// The operators of one M on the blocks M..jhi, and the levels of each J
// solved by the symmetry the dipole leaves.
class StarkReference {
public:
    StarkReference(int M, int jhi);
    const IndBasis &basis() const { return b_; }
    // The levels of J of rotor r on the blocks max(J - nbasis, M) .. J +
    // nbasis, solved class by class: the classes are those of the rotations
    // by pi about a molecule-fixed axis g (exp(-i pi P_g), computed from
    // P_g) where the dipole lies along g, and at M = 0 of each rotation about
    // an axis the dipole has no component on times (-1)^J, the rotation by
    // pi about a space axis normal to the field. Each commutes with the
    // Hamiltonian (checked). Each class gives as many levels as it has labels
    // (Ka, Kc) of J (eigenvalues (-1)^Ka, (-1)^Kc, (-1)^(Ka+Kc) about a, c,
    // b, and (-1)^J), those of largest weight in block J, and they take these
    // labels in the order of their energy.
    RefLevels Levels(const RefRotor &r, int J, int nbasis) const;
    // The transition moment tm (x, y, z) from the levels of this M
    // (columns) to those of up (rows), M' = M (Phi_Z) or M +- 1 (Phi_X).
    CMat Moment(const StarkReference &up, const double tm[3]) const;

private:
    IndBasis b_;
    CMat P2_[3], phi_[3], rot_[3];
};

// <up| T |lo> with T from StarkReference::Moment (rows up, columns lo).
cplx Amplitude(const CMat &T, const RefLevel &lo, const RefLevel &up);

} // namespace ktref
