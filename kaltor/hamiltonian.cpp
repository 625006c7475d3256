// Rotor Hamiltonian of one state in the symmetric-top basis |J K M> (K from
// -J to J within a block, blocks by ascending J), without field one J at a
// time and in the field for one M with the neighbouring J blocks coupled by
// the Stark terms; its diagonalisation, the assignment of levels to J, their
// labels from their symmetry classes, the energy derivatives, and the eigen
// files the transition calculators read (the levels of each J in the order
// of their labels).
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Elem = KTELEM;
constexpr int NOP = KT_NOP;

bool op_imaginary(int code)
{
    return code == 10 || code == 12 || code == 14 || code == 17;
}

// Stacked basis of the blocks jlo..jhi at M.
struct Basis {
    int jlo, jhi, M, n;
    std::vector<int> off;  // off[J - jlo]: index of K = -J of block J
    Basis(int lo, int hi, int m) : jlo(lo), jhi(hi), M(m), n(0)
    {
        for (int J = jlo; J <= jhi; J++) {
            off.push_back(n);
            n += 2 * J + 1;
        }
    }
    int idx(int J, int K) const { return off[J - jlo] + K + J; }
};

double V1(double S, int K) { return sqrt(fmax(0.0, S - (double)K * (K + 1))); }
double W1(double S, int K) { return sqrt(fmax(0.0, S - (double)(K + 1) * (K + 2))); }

// Elements of operator code (1..17) over the basis; codes 15..17 only with field.
void op_elements(int code, const Basis &b, std::vector<Elem> &out)
{
    out.clear();
    const double M = b.M;
    for (int J = b.jlo; J <= b.jhi; J++) {
        double S = (double)J * (J + 1);
        for (int K = -J; K <= J; K++) {
            int i = b.idx(J, K);
            double K2 = (double)K * K;
            switch (code) {
            case 1: out.push_back({i, i, K2}); break;
            case 4: out.push_back({i, i, -K2 * K2}); break;
            case 5: out.push_back({i, i, -S * K2}); break;
            case 6: out.push_back({i, i, -S * S}); break;
            case 11: out.push_back({i, i, (double)K}); break;
            case 2:
            case 3:
                out.push_back({i, i, (S - K2) / 2.0});
                if (K + 2 <= J) out.push_back({i, i + 2, (code == 2 ? 0.25 : -0.25) * V1(S, K) * W1(S, K)});
                break;
            case 7:
                if (K + 2 <= J) out.push_back({i, i + 2, -((K + 2.0) * (K + 2.0) + K2) * V1(S, K) * W1(S, K) / 2.0});
                break;
            case 8:
                if (K + 2 <= J) out.push_back({i, i + 2, -S * V1(S, K) * W1(S, K)});
                break;
            case 12:
                if (K + 2 <= J) out.push_back({i, i + 2, V1(S, K) * W1(S, K) / 2.0});
                break;
            case 9:
                if (K + 1 <= J) out.push_back({i, i + 1, V1(S, K) / 2.0});
                break;
            case 10:
                if (K + 1 <= J) out.push_back({i, i + 1, -V1(S, K) / 2.0});
                break;
            case 13:
            case 14:
                if (K + 1 <= J) out.push_back({i, i + 1, (2.0 * K + 1.0) * V1(S, K) / 2.0});
                break;
            case 15:
            case 16:
            case 17: {
                if (J > 0) {
                    double f = 1.0 / (4.0 * S), X = 2.0 * M;
                    if (code == 15) out.push_back({i, i, f * X * 2.0 * K});
                    else if (K + 1 <= J) out.push_back({i, i + 1, (code == 16 ? 1.0 : -1.0) * f * X * V1(S, K)});
                }
                if (J < b.jhi) {
                    double g = 1.0 / (4.0 * (J + 1.0) * sqrt((2.0 * J + 1.0) * (2.0 * J + 3.0)));
                    double Y = 2.0 * sqrt(fmax(0.0, (J + 1.0 - M) * (J + 1.0 + M)));
                    int J1 = J + 1;
                    if (code == 15) {
                        out.push_back({i, b.idx(J1, K), 2.0 * g * Y * sqrt((J + 1.0) * (J + 1.0) - K2)});
                    } else {
                        double lo = g * Y * sqrt((J + 1.0 - K) * (J + 2.0 - K));
                        double hi = g * Y * sqrt((J + 1.0 + K) * (J + 2.0 + K));
                        if (code == 16) {
                            out.push_back({i, b.idx(J1, K - 1), lo});
                            out.push_back({i, b.idx(J1, K + 1), -hi});
                        } else {
                            out.push_back({i, b.idx(J1, K - 1), lo});
                            out.push_back({i, b.idx(J1, K + 1), hi});
                        }
                    }
                }
                break;
            }
            }
        }
    }
}

void coefficients(const KTSTATE &s, double c[NOP + 1])
{
    c[1] = s.A; c[2] = s.B; c[3] = s.C; c[4] = s.DK; c[5] = s.DJK; c[6] = s.DJ;
    c[7] = s.dK; c[8] = s.dJ; c[9] = s.Px; c[10] = s.Py; c[11] = s.Pz;
    c[12] = s.Pxy; c[13] = s.Pxz; c[14] = s.Pyz; c[15] = s.DPA; c[16] = s.DPB; c[17] = s.DPC;
}

// Adds the Hamiltonian into H and Hi (row-major n x n, zeroed by the caller).
void fill_hamiltonian(const KTSTATE &s, const Basis &b, bool field, double *H, double *Hi)
{
    double c[NOP + 1];
    coefficients(s, c);
    std::vector<Elem> el;
    int last = field ? 17 : 14;
    int n = b.n;
    for (int code = 1; code <= last; code++) {
        if (c[code] == 0.0) continue;
        op_elements(code, b, el);
        bool im = op_imaginary(code);
        double *T = im ? Hi : H;
        if (im && !T) continue;
        for (const Elem &e : el) {
            double v = c[code] * e.v;
            T[(size_t)e.i * n + e.j] += v;
            if (e.i != e.j) T[(size_t)e.j * n + e.i] += im ? -v : v;
        }
    }
}

// Expectation values of one operator in K eigenvectors vr[k] (+ i vi[k]; vi
// null for real states), components in basis order. The K sums are
// independent chains run side by side, each adding its terms in element
// order, so every value is the one a single-vector loop gives, at a fraction
// of the time (one chain waits on each addition).
template <int K>
void expectations(const std::vector<Elem> &el, bool im, const double *const *vr, const double *const *vi,
                  double *out)
{
    double sum[K];
    for (int k = 0; k < K; k++) sum[k] = 0.0;
    if (!im) {
        for (const Elem &e : el) {
            const int i = e.i, j = e.j;
            const double f = (i == j ? 1.0 : 2.0) * e.v;
            for (int k = 0; k < K; k++) {
                double t = vr[k][i] * vr[k][j] + (vi ? vi[k][i] * vi[k][j] : 0.0);
                sum[k] += f * t;
            }
        }
    } else if (vi) {
        for (const Elem &e : el) {
            const int i = e.i, j = e.j;
            const double f = 2.0 * e.v;
            for (int k = 0; k < K; k++) sum[k] += f * (vi[k][i] * vr[k][j] - vr[k][i] * vi[k][j]);
        }
    }
    for (int k = 0; k < K; k++) out[k] = sum[k];
}

bool differs_from_zero(double x)
{
    return (float)(x + 1.0) != 1.0f;
}

void write_or_die(FILE *fp, const double *p, size_t n, const char *msg)
{
    if (n && fwrite(p, sizeof(double), n, fp) != n) run_time_error(msg);
}

} // namespace

bool kt_complex_state(const KTSTATE &s, bool field)
{
    if (field) return fabs(s.DPC) > 1e-8 || fabs(s.Py) > 1e-8 || fabs(s.Pxy) > 1e-8 || fabs(s.Pyz) > 1e-8;
    return fabs(s.Py) > 1e-5 || fabs(s.Pxy) > 1e-8 || fabs(s.Pyz) > 1e-8;
}

KTSTATE kt_state_of(int st, const double *par, const double *dip)
{
    int o = st == 0 ? 0 : 14, d = st == 0 ? 0 : 3;
    KTSTATE s;
    s.A = par[o + 1]; s.B = par[o + 2]; s.C = par[o + 3];
    s.DK = par[o + 4]; s.DJK = par[o + 5]; s.DJ = par[o + 6]; s.dK = par[o + 7]; s.dJ = par[o + 8];
    s.Px = par[o + 9]; s.Py = par[o + 10]; s.Pz = par[o + 11];
    s.Pxy = par[o + 12]; s.Pxz = par[o + 13]; s.Pyz = par[o + 14];
    s.DPA = dip[d + 1]; s.DPB = dip[d + 2]; s.DPC = dip[d + 3];
    return s;
}

int kt_hamiltonian(const KTSTATE &s, int M, int jlo, int jhi, bool field, std::vector<double> &H,
                   std::vector<double> &Hi)
{
    Basis b(jlo, jhi, M);
    H.assign((size_t)b.n * b.n, 0.0);
    Hi.assign((size_t)b.n * b.n, 0.0);
    fill_hamiltonian(s, b, field, H.data(), Hi.data());
    return b.n;
}

namespace {

// Neighbour slots of a basis index (J, K), where the elements of every
// operator lie: 0..4 block J at K-2 .. K+2, 5..7 block J+1 at K-1 .. K+1,
// 8..10 block J-1 at K-1 .. K+1.
constexpr int NSLOT = 11;

int slot_of(int dj, int dk)
{
    return dj == 0 ? dk + 2 : dj > 0 ? 6 + dk : 9 + dk;
}

// The slot of the element (J', K') -> (J, K) of slot s of (J, K) -> (J', K').
int reverse_slot(int s)
{
    return s < 5 ? 4 - s : 15 - s;
}

// The slot of (J, -K) -> (J', -K') of slot s of (J, K) -> (J', K').
int mirror_slot(int s)
{
    return s < 5 ? 4 - s : s < 8 ? 12 - s : 18 - s;
}

// Exponent (mod 2) of the phase (-1)^(a J + k K) of operator sym on |J K>.
int sym_phase(int sym, int J, int K)
{
    return (((sym >> 1) & 1) * J + (sym & 1) * K) & 1;
}

// Exponent (mod 2) of the eigenvalue of operator sym on the level labelled
// (Ka, Kc) of J: sym is the product of C2c (when it turns K over), of the
// space rotation and of C2a, whose eigenvalues are (-1)^Kc, (-1)^J, (-1)^Ka.
int sym_label(int sym, int J, int Ka, int Kc)
{
    const int f = (sym >> 2) & 1, a = (sym >> 1) & 1, k = sym & 1;
    return (f * Kc + (a ^ f) * J + (k ^ f) * Ka) & 1;
}

// The J, K and neighbours of each basis index of b, and the Hamiltonian
// (coefficients c of the active operators) on the neighbours, row i at
// NSLOT i, each element the same sum as in the dense set-up (operators in
// code order). Returns the largest modulus of an element.
double build_neighbours(const Basis &b, const double *c, const bool *active, KTFIELDWORK &w)
{
    const int n = b.n;
    w.jof.resize(n);
    w.kof.resize(n);
    w.nb.assign((size_t)n * NSLOT, -1);
    for (int J = b.jlo; J <= b.jhi; J++)
        for (int K = -J; K <= J; K++) {
            const int i = b.idx(J, K);
            w.jof[i] = J;
            w.kof[i] = K;
            for (int dj = -1; dj <= 1; dj++) {
                const int J2 = J + dj, reach = dj == 0 ? 2 : 1;
                if (J2 < b.jlo || J2 > b.jhi) continue;
                for (int dk = -reach; dk <= reach; dk++)
                    if (std::abs(K + dk) <= J2) w.nb[(size_t)i * NSLOT + slot_of(dj, dk)] = b.idx(J2, K + dk);
            }
        }
    w.hr.assign((size_t)n * NSLOT, 0.0);
    w.hi.assign((size_t)n * NSLOT, 0.0);
    for (int code = 1; code <= NOP; code++) {
        if (!active[code]) continue;
        const bool im = op_imaginary(code);
        double *T = im ? w.hi.data() : w.hr.data();
        for (const Elem &e : w.ops[code]) {
            const double v = c[code] * e.v;
            const int s = slot_of(w.jof[e.j] - w.jof[e.i], w.kof[e.j] - w.kof[e.i]);
            T[(size_t)e.i * NSLOT + s] += v;
            if (e.i != e.j) T[(size_t)e.j * NSLOT + reverse_slot(s)] += im ? -v : v;
        }
    }
    double big = 0.0;
    for (size_t x = 0; x < w.hr.size(); x++) big = std::max(big, std::fabs(w.hr[x]) + std::fabs(w.hi[x]));
    return big;
}

// True when operator sym commutes with the Hamiltonian on the neighbours
// (elements that break it at most tol): a diagonal operator when no element
// joins functions of different phase, one that turns K over when
// H(J -K, J' -K') = phi(J, K) phi(J', K') H(J K, J' K') for every element.
bool commutes(int sym, int n, double tol, const KTFIELDWORK &w)
{
    const bool flip = (sym & 4) != 0;
    for (int i = 0; i < n; i++)
        for (int s = 0; s < NSLOT; s++) {
            const size_t at = (size_t)i * NSLOT + s;
            const int j = w.nb[at];
            if (j < 0) continue;
            const bool odd = sym_phase(sym, w.jof[i], w.kof[i]) != sym_phase(sym, w.jof[j], w.kof[j]);
            if (!flip) {
                if (odd && (std::fabs(w.hr[at]) > tol || std::fabs(w.hi[at]) > tol)) return false;
                continue;
            }
            const size_t m = (size_t)(i - 2 * w.kof[i]) * NSLOT + mirror_slot(s);
            const double f = odd ? -1.0 : 1.0;
            if (std::fabs(w.hr[m] - f * w.hr[at]) > tol || std::fabs(w.hi[m] - f * w.hi[at]) > tol) return false;
        }
    return true;
}

// The operators that commute with the Hamiltonian (w.holds) and independent
// ones among them that generate all of them (w.gen): the diagonal ones
// first, so that at most one turns K over.
void find_symmetries(int n, double tol, KTFIELDWORK &w)
{
    static const int order[7] = {KT_SYM_C2A, KT_SYM_SPACE, KT_SYM_SPACE_C2A, KT_SYM_C2C,
                                 KT_SYM_C2B, KT_SYM_SPACE_C2C, KT_SYM_SPACE_C2B};
    w.holds = 0;
    for (int sym = 1; sym < 8; sym++)
        if (commutes(sym, n, tol, w)) w.holds |= 1 << sym;
    int span = 1; // bit x: operator x is a product of those chosen (bit 0: identity)
    w.ngen = 0;
    for (int sym : order) {
        if (!((w.holds >> sym) & 1) || ((span >> sym) & 1)) continue;
        w.gen[w.ngen++] = sym;
        int more = span;
        for (int x = 0; x < 8; x++)
            if ((span >> x) & 1) more |= 1 << (x ^ sym);
        span = more;
    }
}

// The functions of the joint classes of w.gen in band order: without an
// operator that turns K over the |J K>, K ascending and within one K the
// blocks by J; with one (phase phi) the functions (|J K> +- phi |J -K>)/sqrt 2
// of K > 0 and |J 0>, K ascending from 0. A class holds the functions of one
// set of eigenvalues (w.sig: bit r set for -1 under w.gen[r]); sets without
// a function make no class. Returns the number of classes.
int order_classes(const Basis &b, KTFIELDWORK &w)
{
    int flip = 0, fbit = 0;
    for (int r = 0; r < w.ngen; r++)
        if (w.gen[r] & 4) {
            flip = w.gen[r];
            fbit = 1 << r;
        }
    auto diag_sig = [&](int J, int K) {
        int sig = 0;
        for (int r = 0; r < w.ngen; r++)
            if (!(w.gen[r] & 4)) sig |= sym_phase(w.gen[r], J, K) << r;
        return sig;
    };
    for (int k = 0; k < KT_NCLS; k++) w.members[k].clear();
    if (flip) {
        const double half = std::sqrt(0.5);
        for (int K = 0; K <= b.jhi; K++)
            for (int J = std::max(b.jlo, K); J <= b.jhi; J++) {
                const int i = b.idx(J, K), sig = diag_sig(J, K), odd = sym_phase(flip, J, K);
                if (K == 0) {
                    w.members[sig | (odd ? fbit : 0)].push_back({i, -1, 1.0, 0.0});
                } else {
                    const double ph = odd ? -1.0 : 1.0;
                    w.members[sig].push_back({i, b.idx(J, -K), half, ph * half});
                    w.members[sig | fbit].push_back({i, b.idx(J, -K), half, -ph * half});
                }
            }
    } else {
        for (int K = -b.jhi; K <= b.jhi; K++)
            for (int J = std::max(b.jlo, std::abs(K)); J <= b.jhi; J++)
                w.members[diag_sig(J, K)].push_back({b.idx(J, K), -1, 1.0, 0.0});
    }
    int ncls = 0;
    for (int sig = 0; sig < KT_NCLS; sig++) {
        if (w.members[sig].empty()) continue;
        if (sig != ncls) w.members[ncls].swap(w.members[sig]);
        w.sig[ncls++] = sig;
    }
    return w.ncls = ncls;
}

// The matrix of class k from the neighbours: its band (lower storage) and
// half-bandwidth, or, when that is wider than the band solver takes, the
// whole matrix (row-major). w.pos is -1 everywhere before and after.
void build_class(int k, bool cplx, KTFIELDWORK &w)
{
    const std::vector<KTFN> &mem = w.members[k];
    const int nc = (int)mem.size();
    for (int p = 0; p < nc; p++) {
        w.pos[mem[p].i1] = p;
        w.coef[mem[p].i1] = mem[p].c1;
        if (mem[p].i2 >= 0) {
            w.pos[mem[p].i2] = p;
            w.coef[mem[p].i2] = mem[p].c2;
        }
    }
    // visits every contribution c_j c_i H(j, i) to the element (p, q)
    auto each = [&](auto &&add) {
        for (int p = 0; p < nc; p++)
            for (int x = 0; x < 2; x++) {
                const int j = x == 0 ? mem[p].i1 : mem[p].i2;
                if (j < 0) continue;
                const double cj = x == 0 ? mem[p].c1 : mem[p].c2;
                for (int s = 0; s < NSLOT; s++) {
                    const size_t at = (size_t)j * NSLOT + s;
                    const int i = w.nb[at];
                    if (i < 0 || w.pos[i] < 0 || (w.hr[at] == 0.0 && w.hi[at] == 0.0)) continue;
                    add(p, w.pos[i], cj * w.coef[i], at);
                }
            }
    };
    int bw = 0;
    each([&](int p, int q, double, size_t) { bw = std::max(bw, std::abs(p - q)); });
    w.bw[k] = bw;
    w.dense[k] = bw > BANDEIG_MAX_B;
    const size_t ld = w.dense[k] ? (size_t)nc : (size_t)bw + 1;
    w.bre[k].assign(ld * nc, 0.0);
    if (cplx) w.bim[k].assign(ld * nc, 0.0);
    each([&](int p, int q, double f, size_t at) {
        if (w.dense[k]) {
            w.bre[k][(size_t)p * nc + q] += f * w.hr[at];
            if (cplx && p != q) w.bim[k][(size_t)p * nc + q] += f * w.hi[at];
        } else if (p >= q) {
            w.bre[k][(size_t)(p - q) + (size_t)q * ld] += f * w.hr[at];
            if (cplx && p != q) w.bim[k][(size_t)(p - q) + (size_t)q * ld] += f * w.hi[at];
        }
    });
    for (const KTFN &f : mem) {
        w.pos[f.i1] = -1;
        if (f.i2 >= 0) w.pos[f.i2] = -1;
    }
}

// Every eigenvalue (ascending, in w.w[k]) and vector (column m at m nc of
// w.zr[k], w.zi[k]) of the whole matrix of class k: Householder and QL, or
// the EISPACK route for a complex state.
void dense_class(int k, bool cplx, KTFIELDWORK &w)
{
    const int nc = (int)w.members[k].size();
    KtMat H(1, nc, 1, nc), Hi(1, nc, 1, nc);
    KtVec d(1, nc);
    for (int p = 0; p < nc; p++)
        for (int q = 0; q < nc; q++) {
            H[p + 1][q + 1] = w.bre[k][(size_t)p * nc + q];
            Hi[p + 1][q + 1] = cplx ? w.bim[k][(size_t)p * nc + q] : 0.0;
        }
    diag(H, Hi, d, nc, cplx ? 6 : 2);
    w.w[k].assign(d + 1, d + 1 + nc);
    w.zr[k].resize((size_t)nc * nc);
    if (cplx) w.zi[k].resize((size_t)nc * nc);
    for (int m = 0; m < nc; m++)
        for (int p = 0; p < nc; p++) {
            w.zr[k][(size_t)m * nc + p] = H[p + 1][m + 1];
            if (cplx) w.zi[k][(size_t)m * nc + p] = Hi[p + 1][m + 1];
        }
}

// Eigenvalues of the classes (band classes values only, dense ones values
// and vectors), merged ascending into w.E (among equal values the lower
// class first), with the class and class index of each in w.ocls, w.ocol.
void class_values(bool cplx, KTFIELDWORK &w)
{
    int count[KT_NCLS], n = 0;
    for (int k = 0; k < w.ncls; k++) {
        const int nc = (int)w.members[k].size();
        count[k] = nc;
        n += nc;
        w.w[k].resize(nc);
        if (w.dense[k]) {
            dense_class(k, cplx, w);
        } else if (!BandEigValues(nc, w.bw[k], w.bre[k].data(), cplx ? w.bim[k].data() : nullptr, w.bw[k] + 1,
                                  w.w[k].data(), &w.eig)) {
            nrerror("Too many iterations in tqli");
        }
    }
    w.E.resize(n);
    w.ocls.resize(n);
    w.ocol.resize(n);
    int at[KT_NCLS] = {0};
    for (int m = 0; m < n; m++) {
        int k = -1;
        for (int x = 0; x < w.ncls; x++)
            if (at[x] < count[x] && (k < 0 || w.w[x][at[x]] < w.w[k][at[k]])) k = x;
        const int col = at[k]++;
        w.E[m] = w.w[k][col];
        w.ocls[m] = k;
        w.ocol[m] = col;
    }
}

// The vectors of the levels w.take (ascending) into w.V (and w.VI): band
// classes solve for the chosen ones, dense classes have them all.
void class_vectors(bool cplx, int n, KTFIELDWORK &w)
{
    const int nt = (int)w.take.size();
    for (int k = 0; k < w.ncls; k++) w.sel[k].clear();
    for (int t = 0; t < nt; t++) w.sel[w.ocls[w.take[t]]].push_back(w.ocol[w.take[t]]);
    bool pairs = false; // functions of two basis indices (an operator turns K over)
    for (int r = 0; r < w.ngen; r++) pairs = pairs || (w.gen[r] & 4);
    for (int k = 0; k < w.ncls; k++) {
        const int nc = (int)w.members[k].size(), m = (int)w.sel[k].size();
        if (m == 0 || w.dense[k]) continue;
        w.zr[k].resize((size_t)nc * m);
        if (cplx) w.zi[k].resize((size_t)nc * m);
        if (!BandEigVectors(nc, w.bw[k], w.bre[k].data(), cplx ? w.bim[k].data() : nullptr, w.bw[k] + 1,
                            w.w[k].data(), m, w.sel[k].data(), w.zr[k].data(), cplx ? w.zi[k].data() : nullptr,
                            nc, &w.eig))
            nrerror("Too many iterations in tqli");
    }
    // with one class of single functions every component is written below
    if (w.ncls > 1 || pairs) {
        w.V.assign((size_t)n * nt, 0.0);
        if (cplx) w.VI.assign((size_t)n * nt, 0.0);
    } else {
        w.V.resize((size_t)n * nt);
        if (cplx) w.VI.resize((size_t)n * nt);
    }
    int at[KT_NCLS] = {0};
    for (int t = 0; t < nt; t++) {
        const int k = w.ocls[w.take[t]], nc = (int)w.members[k].size();
        const int col = w.dense[k] ? w.ocol[w.take[t]] : at[k]++;
        const std::vector<KTFN> &mem = w.members[k];
        const double *zr = w.zr[k].data() + (size_t)col * nc;
        double *vr = w.V.data() + (size_t)t * n;
        for (int i = 0; i < nc; i++) {
            vr[mem[i].i1] = mem[i].c1 * zr[i];
            if (mem[i].i2 >= 0) vr[mem[i].i2] = mem[i].c2 * zr[i];
        }
        if (cplx) {
            const double *zi = w.zi[k].data() + (size_t)col * nc;
            double *vi = w.VI.data() + (size_t)t * n;
            for (int i = 0; i < nc; i++) {
                vi[mem[i].i1] = mem[i].c1 * zi[i];
                if (mem[i].i2 >= 0) vi[mem[i].i2] = mem[i].c2 * zi[i];
            }
        }
    }
}

// Eigenvalues (ascending, into w.ej) of block J alone with its own terms,
// the Stark terms within it included: in K order a band of half-width 2,
// or two of half-width 1 (even and odd K) when C2a commutes. They serve to
// choose the candidate levels of J only.
void block_values(const Basis &b, int J, bool cplx, KTFIELDWORK &w)
{
    const bool split = (w.holds >> KT_SYM_C2A) & 1;
    const int np = split ? 2 : 1, o = b.idx(J, -J), nj = 2 * J + 1;
    int count[2] = {0, 0};
    for (int K = -J; K <= J; K++) count[split ? (K & 1) : 0]++;
    w.ej.clear();
    for (int par = 0; par < np; par++) {
        const int nc = count[par], bw = std::min(split ? 1 : 2, std::max(nc - 1, 0)), ld = bw + 1;
        if (nc == 0) continue;
        w.bre[par].assign((size_t)ld * nc, 0.0);
        if (cplx) w.bim[par].assign((size_t)ld * nc, 0.0);
        for (int t = 0; t < nj; t++) {
            const int K = t - J;
            if (split && (K & 1) != par) continue;
            const int p = split ? t / 2 : t; // position in the class
            for (int dk = -2; dk <= 0; dk++) {
                if (K + dk < -J || (split && (dk & 1))) continue;
                const int q = split ? (t + dk) / 2 : t + dk;
                const size_t at = (size_t)(o + t) * NSLOT + slot_of(0, dk);
                w.bre[par][(size_t)(p - q) + (size_t)q * ld] = w.hr[at];
                if (cplx && p != q) w.bim[par][(size_t)(p - q) + (size_t)q * ld] = w.hi[at];
            }
        }
        w.w[par].resize(nc);
        if (!BandEigValues(nc, bw, w.bre[par].data(), cplx ? w.bim[par].data() : nullptr, ld, w.w[par].data(), &w.eig))
            nrerror("Too many iterations in tqli");
        w.ej.insert(w.ej.end(), w.w[par].begin(), w.w[par].end());
    }
    std::sort(w.ej.begin(), w.ej.end());
}

// Weight of the vector in column t of w.V (w.VI) on the nj components from o.
double block_weight(const KTFIELDWORK &w, bool cplx, int n, int t, int o, int nj)
{
    const double *vr = w.V.data() + (size_t)t * n, *vi = cplx ? w.VI.data() + (size_t)t * n : nullptr;
    double sum = 0.0;
    for (int k = o; k < o + nj; k++) sum += vr[k] * vr[k] + (vi ? vi[k] * vi[k] : 0.0);
    return sum;
}

// The number of functions of each class in block J: the number of levels of
// J each class holds (the weights of a class's levels in block J add up to
// it), and the number of labels of J with the class's eigenvalues.
void class_quota(int J, const KTFIELDWORK &w, int quota[KT_NCLS])
{
    for (int k = 0; k < KT_NCLS; k++) quota[k] = 0;
    for (int k = 0; k < w.ncls; k++)
        for (const KTFN &f : w.members[k])
            if (w.jof[f.i1] == J) quota[k]++;
}

// From the vectors of every level in w.V: in each class k the quota[k]
// levels of largest weight on the components o .. o+nj-1 (ties at the
// boundary are fatal), their vectors moved to the front of w.V in energy
// order. The levels of J are chosen class by class: a field that mixes J
// shifts weight between levels of one class only, so a class keeps as many
// levels of J as it has labels of J however strong the field.
void take_by_rank(bool cplx, int n, int o, int nj, const int quota[KT_NCLS], KTFIELDWORK &w)
{
    w.wt.resize((size_t)n);
    w.rank.resize((size_t)n);
    for (int m = 0; m < n; m++) w.wt[m] = block_weight(w, cplx, n, m, o, nj);
    // rank within the class: 1 + the number of its levels of greater weight
    for (int m = 0; m < n; m++) {
        int r = 1;
        for (int x = 0; x < n; x++)
            if (x != m && w.ocls[w.take[x]] == w.ocls[w.take[m]] && w.wt[x] > w.wt[m]) r++;
        w.rank[m] = r;
    }
    int count[KT_NCLS] = {0};
    for (int m = 0; m < n; m++)
        if (w.rank[m] <= quota[w.ocls[w.take[m]]]) count[w.ocls[w.take[m]]]++;
    for (int k = 0; k < w.ncls; k++) {
        if (count[k] < quota[k]) run_time_error("I didn't get all the eigenvalues");
        if (count[k] > quota[k]) run_time_error("I got too many of the eigenvalues");
    }
    int t = 0;
    for (int m = 0; m < n; m++) {
        if (w.rank[m] > quota[w.ocls[w.take[m]]]) continue;
        // columns move forward only (t <= m)
        if (t != m) {
            std::copy_n(w.V.data() + (size_t)m * n, n, w.V.data() + (size_t)t * n);
            if (cplx) std::copy_n(w.VI.data() + (size_t)m * n, n, w.VI.data() + (size_t)t * n);
        }
        w.take[t++] = w.take[m];
    }
    w.take.resize(nj);
}

} // namespace

int kt_field_solve(const KTSTATE &s, int M, int jlo, int jhi, int jtake, bool cplx, KTFIELDWORK &w)
{
    Basis b(jlo, jhi, M);
    const int n = b.n;
    for (int code = 1; code <= NOP; code++) op_elements(code, b, w.ops[code]);
    double c[NOP + 1];
    coefficients(s, c);
    // the terms the Hamiltonian holds (a real state leaves the imaginary ones out)
    bool active[NOP + 1];
    for (int code = 1; code <= NOP; code++) active[code] = c[code] != 0.0 && (cplx || !op_imaginary(code));
    const double big = build_neighbours(b, c, active, w);
    find_symmetries(n, 1e-13 * big, w);

    if (w.eig_n < n) {
        BandEigFree(&w.eig);
        w.eig_n = 0;
        if (!BandEigAlloc(&w.eig, n, BANDEIG_MAX_B)) nrerror("allocation failure in vector()");
        w.eig_n = n;
    }
    // start vectors of the inverse iteration by the order of the block alone,
    // whatever the thread solved before: the same results on any thread count
    w.eig.seed_span = 2 * (long)n;
    const int nj = jtake >= 0 ? 2 * jtake + 1 : n, o = jtake >= 0 ? b.idx(jtake, -jtake) : 0;
    if (jtake >= 0) block_values(b, jtake, cplx, w);

    order_classes(b, w);
    int quota[KT_NCLS];
    class_quota(jtake, w, quota);
    w.pos.assign(n, -1);
    w.coef.resize(n);
    bool band = false;
    for (int k = 0; k < w.ncls; k++) {
        build_class(k, cplx, w);
        band = band || !w.dense[k];
    }
    class_values(cplx, w);

    if (jtake >= 0 && band) {
        // candidates: the nearest free eigenvalue to each of block jtake
        w.used.assign(n, 0);
        w.take.clear();
        int lo = 0;
        for (int k = 0; k < nj; k++) {
            const double e = w.ej[k];
            while (lo < n && w.used[lo]) lo++;
            int best = -1;
            for (int m = lo; m < n; m++) {
                if (w.used[m]) continue;
                if (best < 0 || std::fabs(w.E[m] - e) < std::fabs(w.E[best] - e)) best = m;
                if (w.E[m] > e) break;
            }
            w.used[best] = 1;
            w.take.push_back(best);
        }
        std::sort(w.take.begin(), w.take.end());
        class_vectors(cplx, n, w);
        // The candidates are the levels of J when each class holds as many
        // of them as it has functions in block J and, within the class, the
        // smallest of their weights exceeds what the class's other levels
        // share (every other level's weight is at most that).
        int have[KT_NCLS] = {0};
        double sum[KT_NCLS] = {0.0}, least[KT_NCLS];
        std::fill_n(least, KT_NCLS, 2.0);
        for (int t = 0; t < nj; t++) {
            const int k = w.ocls[w.take[t]];
            const double x = block_weight(w, cplx, n, t, o, nj);
            have[k]++;
            sum[k] += x;
            least[k] = std::min(least[k], x);
        }
        bool levels_of_j = true;
        for (int k = 0; k < w.ncls; k++)
            if (have[k] != quota[k] || (quota[k] > 0 && !(least[k] > (double)quota[k] - sum[k] + 1e-9)))
                levels_of_j = false;
        if (levels_of_j) return n;
    }
    w.take.resize(n);
    for (int m = 0; m < n; m++) w.take[m] = m;
    class_vectors(cplx, n, w);
    if (jtake >= 0) take_by_rank(cplx, n, o, nj, quota, w);
    return n;
}

bool kt_label_order(int J, const KTFIELDWORK &w, std::vector<int> &order)
{
    const int nj = 2 * J + 1;
    order.resize(nj);
    for (int t = 0; t < nj; t++) order[t] = t;
    // one class: the energy order is the order within the class
    if (w.ngen == 0) return true;
    // the r-th label of a class goes to the r-th lowest level of the class
    // (the taken levels are in ascending energy)
    std::vector<int> by_label(nj);
    int next[KT_NCLS] = {0};
    for (int u = 1; u <= nj; u++) {
        const int Ka = u / 2, Kc = J - (u - 1) / 2;
        int sig = 0;
        for (int r = 0; r < w.ngen; r++) sig |= sym_label(w.gen[r], J, Ka, Kc) << r;
        int k = 0;
        while (k < w.ncls && w.sig[k] != sig) k++;
        if (k == w.ncls) return false; // no function of this class: not a class of this J
        int &t = next[k];
        while (t < nj && w.ocls[w.take[t]] != k) t++;
        if (t == nj) return false; // a class short of levels
        by_label[u - 1] = t++;
    }
    order = by_label;
    return true;
}

namespace {

// Says on standard output that the levels of J at M of state st (0 or -1
// lower, 1 upper) are labelled by energy alone; field false: the zero-field
// levels.
void report_energy_labels(int J, bool field, int M, int st)
{
    char at[32] = "without field";
    if (field) snprintf(at, sizeof at, "at M = %i", M);
    // one call, so that lines of different threads do not mix
    printf("the labels of J = %i %s of the %s state follow the energies: its symmetry classes hold other "
           "numbers of levels than of labels\n",
           J, at, st == 1 ? "upper" : "lower");
}

} // namespace

int eigenclc_nf(int jmax, const KTSTATE &s, int st)
{
    const char *pre;
    if (st == -1) pre = "GS";
    else if (st == 1) pre = "EX";
    else run_time_error("No meaning for st in eigenclc");
    bool cplx = kt_complex_state(s, false);
    std::string P = pre;
    FILE *fe = kt_fopen(P + "E_NF.dbs", "wb");
    if (!fe) run_time_error("EIGENCLC NF has trouble making file #1");
    FILE *fv = kt_fopen(P + "V_NF.dbs", "wb");
    if (!fv) run_time_error("EIGENCLC NF has trouble making file #2");
    FILE *fk = kt_fopen(P + "K_NF.dbs", "wb");
    if (!fk) run_time_error("EIGENCLC NF has trouble making file #3");
    FILE *fi = nullptr;
    if (cplx) {
        fi = kt_fopen(P + "I_NF.dbs", "wb");
        if (!fi) run_time_error("EIGENCLC NF has trouble making file #2i");
    }
    // Each J alone, solved by its symmetry classes (the field terms are
    // zero): the two levels of a K doublet stay apart in their classes also
    // where their energies agree below the rounding, and they are written in
    // the order of their labels.
    KTSTATE s0 = s;
    s0.DPA = s0.DPB = s0.DPC = 0.0;
    KTFIELDWORK w;
    std::vector<int> order;
    for (int J = 0; J <= jmax; J++) {
        const int n = kt_field_solve(s0, 0, J, J, -1, cplx, w);
        if (!kt_label_order(J, w, order)) report_energy_labels(J, false, 0, st);
        std::vector<double> buf((size_t)n * n);
        for (int u = 0; u < n; u++) buf[u] = w.E[w.take[order[u]]];
        write_or_die(fe, buf.data(), n, "NF trouble with file write #1");
        for (int k = 0; k < n; k++)
            for (int u = 0; u < n; u++) buf[(size_t)k * n + u] = w.V[(size_t)order[u] * n + k];
        write_or_die(fv, buf.data(), buf.size(), "NF trouble with file write #2");
        if (cplx) {
            for (int k = 0; k < n; k++)
                for (int u = 0; u < n; u++) buf[(size_t)k * n + u] = w.VI[(size_t)order[u] * n + k];
            write_or_die(fi, buf.data(), buf.size(), "NF trouble with file write #2i");
        }
        std::vector<int32_t> lbl(3 * (size_t)n);
        for (int t = 1; t <= n; t++) {
            lbl[t - 1] = J;
            lbl[n + t - 1] = t / 2;
            lbl[2 * n + t - 1] = J - (t - 1) / 2;
        }
        if (fwrite(lbl.data(), sizeof(int32_t), lbl.size(), fk) != lbl.size())
            run_time_error("NF trouble with file write #7");
    }
    fclose(fe);
    fclose(fv);
    fclose(fk);
    if (fi) fclose(fi);
    return cplx ? 2 : 1;
}

int eigenclc(int pass, int M, int jmax, const KTSTATE &s, int st, int basis, const double *tilt)
{
    const char *nE, *nD, *nV, *nVM, *nVP, *nI, *nIM, *nIP;
    if (st == 0) {
        nE = "GSE_"; nD = "GSD_"; nV = "GSV_"; nVM = "GVM_"; nVP = "GVP_"; nI = "GSI_"; nIM = "GIM_"; nIP = "GIP_";
    } else if (st == 1) {
        nE = "EXE_"; nD = "EXD_"; nV = "EXV_"; nVM = "EVM_"; nVP = "EVP_"; nI = "EXI_"; nIM = "EIM_"; nIP = "EIP_";
    } else {
        run_time_error("No meaning for st in eigenclc");
    }
    bool cplx = kt_complex_state(s, true);
    std::string ms = std::to_string(M) + ".dbs";
    auto make = [&](const char *n, const char *msg) {
        FILE *f = kt_fopen(std::string(n) + ms, "wb");
        if (!f) run_time_error(msg);
        return f;
    };
    FILE *fe = make(nE, "EIGENCLC has trouble making file #1");
    FILE *fd = make(nD, "EIGENCLC has trouble making file #2");
    FILE *fv = make(nV, "EIGENCLC has trouble making file #3");
    FILE *fvm = make(nVM, "EIGENCLC has trouble making file #5");
    FILE *fvp = make(nVP, "EIGENCLC has trouble making file #6");
    FILE *fi = nullptr, *fim = nullptr, *fip = nullptr;
    if (cplx) {
        fi = make(nI, "EIGENCLC has trouble making file #3i");
        fim = make(nIM, "EIGENCLC has trouble making file #5i");
        fip = make(nIP, "EIGENCLC has trouble making file #6i");
    }
    bool tilt_terms = differs_from_zero(s.Pxy) || differs_from_zero(s.Pxz) || differs_from_zero(s.Pyz);
    // working memory of this thread, kept from one call to the next
    static thread_local KTFIELDWORK w;
    static thread_local std::vector<double> E, D, buf, ders;
    static thread_local std::vector<int> order;
    for (int J = M; J <= jmax; J++) {
        int jlo = J - basis > M ? J - basis : M;
        Basis b(jlo, J + basis, M);
        // the levels belonging to J: from each class as many as it has labels
        // of J, those of the largest weight in block J
        int n = kt_field_solve(s, M, jlo, J + basis, J, cplx, w);
        // the levels go to the files in the order of their labels
        if (!kt_label_order(J, w, order)) report_energy_labels(J, true, pass == 1 ? -M : M, st);
        const double *V = w.V.data(), *VI = cplx ? w.VI.data() : nullptr;
        int nj = 2 * J + 1;
        E.resize(nj);
        D.resize(14 * (size_t)nj);
        // Expectation values of every operator, four levels at a time.
        ders.resize((size_t)nj * 18);
        for (int t0 = 0; t0 < nj; t0 += 4) {
            const int k = nj - t0 < 4 ? nj - t0 : 4;
            const double *vr[4], *vi[4];
            for (int q = 0; q < k; q++) {
                vr[q] = V + (size_t)(t0 + q) * n;
                vi[q] = VI ? VI + (size_t)(t0 + q) * n : nullptr;
            }
            for (int code = 1; code <= NOP; code++) {
                double val[4];
                const bool im = op_imaginary(code);
                if (k == 4) expectations<4>(w.ops[code], im, vr, VI ? vi : nullptr, val);
                else
                    for (int q = 0; q < k; q++) expectations<1>(w.ops[code], im, vr + q, VI ? vi + q : nullptr, val + q);
                for (int q = 0; q < k; q++) ders[(size_t)(t0 + q) * 18 + code] = val[q];
            }
        }
        for (int u = 0; u < nj; u++) {
            const int t = order[u];
            E[u] = w.E[w.take[t]];
            double der[18];
            for (int code = 1; code <= NOP; code++) der[code] = ders[(size_t)t * 18 + code];
            if (tilt_terms) dircos_build(st, der, tilt);
            der[12] = der[15];
            der[13] = der[16];
            der[14] = der[17];
            if (st == 0)
                for (int r = 1; r <= 14; r++) der[r] = -der[r];
            if (pass == 1)
                for (int r = 9; r <= 11; r++) der[r] = -der[r];
            for (int r = 1; r <= 14; r++) D[(size_t)u * 14 + r - 1] = der[r];
        }
        write_or_die(fe, E.data(), E.size(), "trouble with file write #1");
        write_or_die(fd, D.data(), D.size(), "trouble with file write #2");
        // Components of the taken levels on blocks J, J-1 and J+1.
        auto part = [&](const double *Z, int Jb, FILE *fp, const char *msg) {
            int nb = 2 * Jb + 1, ob = b.idx(Jb, -Jb);
            buf.resize((size_t)nj * nb);
            for (int u = 0; u < nj; u++) {
                const double *z = Z + (size_t)order[u] * n + ob;
                for (int k = 0; k < nb; k++) buf[(size_t)u * nb + k] = z[k];
            }
            write_or_die(fp, buf.data(), buf.size(), msg);
        };
        part(V, J, fv, "trouble with file write #3");
        if (J > M) part(V, J - 1, fvm, "trouble with file write #5");
        part(V, J + 1, fvp, "trouble with file write #6");
        if (cplx) {
            part(VI, J, fi, "trouble with file write #3i");
            if (J > M) part(VI, J - 1, fim, "trouble with file write #5i");
            part(VI, J + 1, fip, "trouble with file write #6i");
        }
    }
    for (FILE *f : {fe, fd, fv, fvm, fvp, fi, fim, fip})
        if (f) fclose(f);
    return cplx ? 2 : 1;
}
