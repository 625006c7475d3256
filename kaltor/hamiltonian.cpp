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

// The dense route for blocks whose band is wider than the band solver takes:
// the whole matrix, Householder and QL (real) or the EISPACK route (complex);
// every vector.
void field_solve_dense(const KTSTATE &s, const Basis &b, bool cplx, KTFIELDWORK &w)
{
    const int n = b.n;
    KtMat H(1, n, 1, n), Hi(1, n, 1, n);
    KtVec d(1, n);
    fill_hamiltonian(s, b, true, &H[1][1], cplx ? &Hi[1][1] : nullptr);
    diag(H, Hi, d, n, cplx ? 6 : 2);
    w.E.assign(d + 1, d + 1 + n);
    w.take.resize(n);
    w.V.resize((size_t)n * n);
    for (int m = 0; m < n; m++) {
        w.take[m] = m;
        for (int k = 0; k < n; k++) w.V[(size_t)m * n + k] = H[k + 1][m + 1];
    }
    if (cplx) {
        w.VI.resize((size_t)n * n);
        for (int m = 0; m < n; m++)
            for (int k = 0; k < n; k++) w.VI[(size_t)m * n + k] = Hi[k + 1][m + 1];
    }
}

// Adds the elements of one operator (coefficient c) that lie in class k into
// that class's band (half-bandwidth ld - 1); im: an imaginary operator.
void add_to_band(const std::vector<Elem> &el, double c, bool im, int k, int ld, KTFIELDWORK &w)
{
    for (const Elem &e : el) {
        if (w.cls[e.i] != k) continue;
        const double v = c * e.v;
        const int p = w.pos[e.i], q = w.pos[e.j];
        if (!im) {
            const int r = std::max(p, q), cc = std::min(p, q);
            w.bre[k][(size_t)(r - cc) + (size_t)cc * ld] += v;
        } else if (p > q) {
            w.bim[k][(size_t)(p - q) + (size_t)q * ld] += v;
        } else {
            w.bim[k][(size_t)(q - p) + (size_t)p * ld] -= v;
        }
    }
}

// phi(J, K) of the mirror type: 1 (-1)^K, 2 (-1)^(J+K), 3 (-1)^J, 4 one.
double mirror_phase(int type, int J, int K)
{
    int e = type == 1 ? K : type == 2 ? J + K : type == 3 ? J : 0;
    return (e & 1) ? -1.0 : 1.0;
}

// The mirror type of the whole matrix of b in w.hr (w.hi) (row-major): the
// first phi with H(J -K, J' -K') = phi(J, K) phi(J', K') H(J K, J' K') for
// every element, or 0.
int mirror_type(const Basis &b, bool cplx, KTFIELDWORK &w)
{
    const int n = b.n;
    double big = 0.0;
    for (int i = 0; i < n * n; i++) big = std::max(big, std::fabs(w.hr[i]) + (cplx ? std::fabs(w.hi[i]) : 0.0));
    const double tol = 1e-13 * big;
    std::vector<int> &jof = w.cls, &mir = w.pos; // scratch: J and mirror index of each basis index
    jof.resize(n);
    mir.resize(n);
    for (int J = b.jlo; J <= b.jhi; J++)
        for (int K = -J; K <= J; K++) {
            jof[b.idx(J, K)] = J;
            mir[b.idx(J, K)] = b.idx(J, -K);
        }
    for (int type = 1; type <= 4; type++) {
        bool holds = true;
        for (int i = 0; i < n && holds; i++)
            for (int j = 0; j < n && holds; j++) {
                const double f = mirror_phase(type, jof[i], w.kof[i]) * mirror_phase(type, jof[j], w.kof[j]);
                const size_t a = (size_t)i * n + j, m = (size_t)mir[i] * n + mir[j];
                if (std::fabs(w.hr[m] - f * w.hr[a]) > tol) holds = false;
                if (cplx && std::fabs(w.hi[m] - f * w.hi[a]) > tol) holds = false;
            }
        if (holds) return type;
    }
    return 0;
}

// Classes and band order of the basis b: K ascending, within one K the
// blocks by J; with `split` the classes of even and odd K, with a mirror
// type the classes of the functions (|J K> + s phi |J -K>)/sqrt 2 (K >= 0,
// |J 0> in the class of s = phi(J, 0)). Without mirror the half-bandwidth of
// each class from the elements of the active operators in ops. Returns the
// number of classes.
int order_basis(const Basis &b, bool split, int mirror, const std::vector<Elem> *ops, const bool *active,
                KTFIELDWORK &w, int bw[KT_NCLS])
{
    const int np = split ? 2 : 1, ncls = np * (mirror ? 2 : 1);
    for (int k = 0; k < KT_NCLS; k++) {
        w.members[k].clear();
        bw[k] = 0;
    }
    if (mirror) {
        const double half = std::sqrt(0.5);
        for (int K = 0; K <= b.jhi; K++)
            for (int J = std::max(b.jlo, K); J <= b.jhi; J++) {
                const int par = split ? (K & 1) : 0, i = b.idx(J, K);
                const double ph = mirror_phase(mirror, J, K);
                if (K == 0) {
                    w.members[par + np * (ph > 0 ? 0 : 1)].push_back({i, -1, 1.0, 0.0});
                } else {
                    w.members[par].push_back({i, b.idx(J, -K), half, ph * half});
                    w.members[par + np].push_back({i, b.idx(J, -K), half, -ph * half});
                }
            }
        return ncls;
    }
    w.cls.resize(b.n);
    w.pos.resize(b.n);
    for (int K = -b.jhi; K <= b.jhi; K++)
        for (int J = std::max(b.jlo, std::abs(K)); J <= b.jhi; J++) {
            int i = b.idx(J, K), k = split ? (K & 1) : 0;
            w.cls[i] = k;
            w.pos[i] = (int)w.members[k].size();
            w.members[k].push_back({i, -1, 1.0, 0.0});
        }
    for (int code = 1; code <= NOP; code++) {
        if (!active[code]) continue;
        for (const Elem &e : ops[code])
            if (e.v != 0.0) bw[w.cls[e.i]] = std::max(bw[w.cls[e.i]], std::abs(w.pos[e.i] - w.pos[e.j]));
    }
    return ncls;
}

// The bands of the classes, each element the same sum as in the dense set-up
// (operators in code order).
void build_bands(int ncls, const int *bw, const double *c, const bool *active, bool cplx, KTFIELDWORK &w)
{
    for (int k = 0; k < ncls; k++) {
        const int nc = (int)w.members[k].size(), ld = bw[k] + 1;
        w.bre[k].assign((size_t)ld * nc, 0.0);
        if (cplx) w.bim[k].assign((size_t)ld * nc, 0.0);
    }
    for (int code = 1; code <= NOP; code++) {
        if (!active[code]) continue;
        for (int k = 0; k < ncls; k++) add_to_band(w.ops[code], c[code], op_imaginary(code), k, bw[k] + 1, w);
    }
}

// The bands of the mirror classes from the whole matrix in w.hr (w.hi), and
// their half-bandwidths; false when one is wider than the band solver takes.
bool build_mirror_bands(int ncls, int n, bool cplx, KTFIELDWORK &w, int *bw)
{
    auto element = [&](const KTFN &a, const KTFN &f, double &re, double &im) {
        re = im = 0.0;
        const int ia[2] = {a.i1, a.i2}, ib[2] = {f.i1, f.i2};
        const double ca[2] = {a.c1, a.c2}, cb[2] = {f.c1, f.c2};
        for (int x = 0; x < 2; x++)
            for (int y = 0; y < 2; y++) {
                if (ia[x] < 0 || ib[y] < 0) continue;
                const size_t at = (size_t)ia[x] * n + ib[y];
                re += ca[x] * cb[y] * w.hr[at];
                if (cplx) im += ca[x] * cb[y] * w.hi[at];
            }
    };
    for (int k = 0; k < ncls; k++) {
        const std::vector<KTFN> &mem = w.members[k];
        const int nc = (int)mem.size();
        bw[k] = 0;
        for (int q = 0; q < nc; q++)
            for (int p = q + 1; p < nc; p++) {
                double re, im;
                element(mem[p], mem[q], re, im);
                if ((re != 0.0 || im != 0.0) && p - q > bw[k]) bw[k] = p - q;
            }
        if (bw[k] > BANDEIG_MAX_B) return false;
        const int ld = bw[k] + 1;
        w.bre[k].assign((size_t)ld * nc, 0.0);
        if (cplx) w.bim[k].assign((size_t)ld * nc, 0.0);
        for (int q = 0; q < nc; q++)
            for (int p = q; p < nc && p <= q + bw[k]; p++) {
                double re, im;
                element(mem[p], mem[q], re, im);
                w.bre[k][(size_t)(p - q) + (size_t)q * ld] = re;
                if (cplx) w.bim[k][(size_t)(p - q) + (size_t)q * ld] = p == q ? 0.0 : im;
            }
    }
    return true;
}

// Eigenvalues of the classes, merged ascending into out (among equal values
// the lower class first), and with record the class and class index of each
// in w.ocls, w.ocol.
void class_values(int ncls, const int *bw, bool cplx, KTFIELDWORK &w, std::vector<double> &out, bool record)
{
    int count[KT_NCLS] = {0, 0, 0, 0}, n = 0;
    for (int k = 0; k < ncls; k++) {
        const int nc = (int)w.members[k].size();
        count[k] = nc;
        n += nc;
        w.w[k].resize(nc);
        if (nc && !BandEigValues(nc, bw[k], w.bre[k].data(), cplx ? w.bim[k].data() : nullptr, bw[k] + 1,
                                 w.w[k].data(), &w.eig))
            nrerror("Too many iterations in tqli");
    }
    out.resize(n);
    if (record) {
        w.ocls.resize(n);
        w.ocol.resize(n);
    }
    int at[KT_NCLS] = {0, 0, 0, 0};
    for (int m = 0; m < n; m++) {
        int k = -1;
        for (int x = 0; x < ncls; x++)
            if (at[x] < count[x] && (k < 0 || w.w[x][at[x]] < w.w[k][at[k]])) k = x;
        const int col = at[k]++;
        out[m] = w.w[k][col];
        if (record) {
            w.ocls[m] = k;
            w.ocol[m] = col;
        }
    }
}

// The vectors of the levels w.take (ascending) into w.V (and w.VI).
void class_vectors(int ncls, const int *bw, bool cplx, int n, KTFIELDWORK &w)
{
    const int nt = (int)w.take.size();
    for (int k = 0; k < ncls; k++) w.sel[k].clear();
    for (int t = 0; t < nt; t++) w.sel[w.ocls[w.take[t]]].push_back(w.ocol[w.take[t]]);
    for (int k = 0; k < ncls; k++) {
        const int nc = (int)w.members[k].size(), m = (int)w.sel[k].size();
        if (m == 0) continue;
        w.zr[k].resize((size_t)nc * m);
        if (cplx) w.zi[k].resize((size_t)nc * m);
        if (!BandEigVectors(nc, bw[k], w.bre[k].data(), cplx ? w.bim[k].data() : nullptr, bw[k] + 1, w.w[k].data(),
                            m, w.sel[k].data(), w.zr[k].data(), cplx ? w.zi[k].data() : nullptr, nc, &w.eig))
            nrerror("Too many iterations in tqli");
    }
    // with one class of single functions every component is written below
    if (ncls > 1) {
        w.V.assign((size_t)n * nt, 0.0);
        if (cplx) w.VI.assign((size_t)n * nt, 0.0);
    } else {
        w.V.resize((size_t)n * nt);
        if (cplx) w.VI.resize((size_t)n * nt);
    }
    int at[KT_NCLS] = {0, 0, 0, 0};
    for (int t = 0; t < nt; t++) {
        const int k = w.ocls[w.take[t]], col = at[k]++, nc = (int)w.members[k].size();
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

// Weight of the vector in column t of w.V (w.VI) on the nj components from o.
double block_weight(const KTFIELDWORK &w, bool cplx, int n, int t, int o, int nj)
{
    const double *vr = w.V.data() + (size_t)t * n, *vi = cplx ? w.VI.data() + (size_t)t * n : nullptr;
    double sum = 0.0;
    for (int k = o; k < o + nj; k++) sum += vr[k] * vr[k] + (vi ? vi[k] * vi[k] : 0.0);
    return sum;
}

// From the vectors of every level in w.V: the nj levels of largest weight on
// the components o.. o+nj-1 (ties at the boundary are fatal), their vectors
// moved to the front of w.V.
void take_by_rank(bool cplx, int n, int o, int nj, KTFIELDWORK &w)
{
    w.wt.resize((size_t)n + 1);
    w.rank.resize((size_t)n + 1);
    for (int m = 1; m <= n; m++) w.wt[m] = block_weight(w, cplx, n, m - 1, o, nj);
    rank_desc(n, w.wt.data(), w.rank.data());
    int count = 0;
    for (int m = 1; m <= n; m++)
        if (w.rank[m] <= nj) count++;
    if (count < nj) run_time_error("I didn't get all the eigenvalues");
    if (count > nj) run_time_error("I got too many of the eigenvalues");
    int t = 0;
    for (int m = 1; m <= n; m++) {
        if (w.rank[m] > nj) continue;
        // columns move forward only (t <= m - 1)
        if (t != m - 1) {
            std::copy_n(w.V.data() + (size_t)(m - 1) * n, n, w.V.data() + (size_t)t * n);
            if (cplx) std::copy_n(w.VI.data() + (size_t)(m - 1) * n, n, w.VI.data() + (size_t)t * n);
        }
        w.take[t++] = w.take[m - 1];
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

    // Even and odd K fall apart when no term changes K by an odd step.
    w.kof.resize(n);
    for (int J = jlo; J <= jhi; J++)
        for (int K = -J; K <= J; K++) w.kof[b.idx(J, K)] = K;
    bool split = true;
    for (int code = 1; code <= NOP && split; code++) {
        if (!active[code]) continue;
        for (const Elem &e : w.ops[code])
            if (e.v != 0.0 && ((w.kof[e.i] - w.kof[e.j]) & 1) != 0) {
                split = false;
                break;
            }
    }
    // At M = 0 the mirror symmetry, tested on the whole matrix.
    int mirror = 0;
    if (M == 0) {
        w.hr.assign((size_t)n * n, 0.0);
        if (cplx) w.hi.assign((size_t)n * n, 0.0);
        fill_hamiltonian(s, b, true, w.hr.data(), cplx ? w.hi.data() : nullptr);
        mirror = mirror_type(b, cplx, w);
    }
    const int nj = jtake >= 0 ? 2 * jtake + 1 : n, o = jtake >= 0 ? b.idx(jtake, -jtake) : 0;
    w.split = split;
    w.mirror = mirror;
    int bw[KT_NCLS];
    int ncls = order_basis(b, split, mirror, w.ops, active, w, bw);
    bool dense = std::max(std::max(bw[0], bw[1]), std::max(bw[2], bw[3])) > BANDEIG_MAX_B;
    if (!dense && mirror) dense = !build_mirror_bands(ncls, n, cplx, w, bw);
    w.by_class = !dense;
    if (dense) {
        field_solve_dense(s, b, cplx, w);
        if (jtake >= 0) take_by_rank(cplx, n, o, nj, w);
        return n;
    }
    if (w.eig_n < n) {
        BandEigFree(&w.eig);
        w.eig_n = 0;
        if (!BandEigAlloc(&w.eig, n, BANDEIG_MAX_B)) nrerror("allocation failure in vector()");
        w.eig_n = n;
    }
    // start vectors of the inverse iteration by the order of the block alone,
    // whatever the thread solved before: the same results on any thread count
    w.eig.seed_span = 2 * (long)n;

    // The levels of jtake alone, when they are wanted: eigenvalues of block
    // jtake with its own terms (the Stark terms within it included), by the
    // classes of K parity. They serve to choose the candidates only.
    if (jtake >= 0) {
        Basis bj(jtake, jtake, M);
        const int nclsj = split ? 2 : 1;
        int bwj[KT_NCLS] = {0, 0, 0, 0};
        std::vector<KTFN> keep[KT_NCLS];
        for (int k = 0; k < KT_NCLS; k++) keep[k].swap(w.members[k]);
        w.cls.resize(bj.n);
        w.pos.resize(bj.n);
        for (int K = -jtake; K <= jtake; K++) {
            int i = bj.idx(jtake, K), k = split ? (K & 1) : 0;
            w.cls[i] = k;
            w.pos[i] = (int)w.members[k].size();
            w.members[k].push_back({i, -1, 1.0, 0.0});
        }
        // within one block K changes by at most 2: in K order the band of a
        // class is 1 (split) or 2 wide
        for (int k = 0; k < nclsj; k++) {
            const int nc = (int)w.members[k].size();
            bwj[k] = std::min(split ? 1 : 2, std::max(nc - 1, 0));
            w.bre[k].assign((size_t)(bwj[k] + 1) * nc, 0.0);
            if (cplx) w.bim[k].assign((size_t)(bwj[k] + 1) * nc, 0.0);
        }
        for (int code = 1; code <= NOP; code++) {
            if (!active[code]) continue;
            op_elements(code, bj, w.jops);
            for (int k = 0; k < nclsj; k++) add_to_band(w.jops, c[code], op_imaginary(code), k, bwj[k] + 1, w);
        }
        class_values(nclsj, bwj, cplx, w, w.ej, false);
        for (int k = 0; k < KT_NCLS; k++) keep[k].swap(w.members[k]);
        if (!mirror) order_basis(b, split, mirror, w.ops, active, w, bw);
        else build_mirror_bands(ncls, n, cplx, w, bw);
    }
    if (!mirror) build_bands(ncls, bw, c, active, cplx, w);
    class_values(ncls, bw, cplx, w, w.E, true);

    if (jtake >= 0) {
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
        class_vectors(ncls, bw, cplx, n, w);
        double sum = 0.0, least = 2.0;
        for (int t = 0; t < nj; t++) {
            double x = block_weight(w, cplx, n, t, o, nj);
            sum += x;
            least = std::min(least, x);
        }
        // every other level's weight is at most what they share
        if (least > (double)nj - sum + 1e-9) return n;
    }
    w.take.resize(n);
    for (int m = 0; m < n; m++) w.take[m] = m;
    class_vectors(ncls, bw, cplx, n, w);
    if (jtake >= 0) take_by_rank(cplx, n, o, nj, w);
    return n;
}

namespace {

// Class (as order_basis numbers them) of the level labelled u (Ka = u/2,
// Kc = J - (u-1)/2) of block J. The mirror of a type is, on the functions of
// one J, the rotation by pi about c (type 2), about b (type 3), or either
// times (-1)^J (types 1, 4): |J K> goes to (-1)^(J+K) |J -K> under the
// rotation about c, whose eigenvalue on a level is (-1)^Kc, and the one about
// a gives (-1)^Ka.
int label_class(int J, int u, bool split, int mirror)
{
    const int Ka = u / 2, Kc = J - (u - 1) / 2, np = split ? 2 : 1;
    const int par = split ? (Ka & 1) : 0;
    if (!mirror) return par;
    const int e = mirror == 1 ? J + Kc : mirror == 2 ? Kc : mirror == 3 ? Ka + Kc : J + Ka + Kc;
    return par + np * (e & 1);
}

// Class of the vector in column t of w.V from its symmetry, for the dense
// route, whose vectors carry no class: -1 when it is not a pure class vector.
int vector_class(const Basis &b, bool cplx, int t, const KTFIELDWORK &w)
{
    const int n = b.n, np = w.split ? 2 : 1;
    const double *vr = w.V.data() + (size_t)t * n, *vi = cplx ? w.VI.data() + (size_t)t * n : nullptr;
    const double tol = 1e-6;
    double kpar = 0.0, mir = 0.0;
    for (int J = b.jlo; J <= b.jhi; J++)
        for (int K = -J; K <= J; K++) {
            const int i = b.idx(J, K), m = b.idx(J, -K);
            const double sq = vr[i] * vr[i] + (vi ? vi[i] * vi[i] : 0.0);
            kpar += (K & 1) ? -sq : sq;
            if (w.mirror) mir += mirror_phase(w.mirror, J, K) * (vr[i] * vr[m] + (vi ? vi[i] * vi[m] : 0.0));
        }
    int cls = 0;
    if (w.split) {
        if (std::fabs(std::fabs(kpar) - 1.0) > tol) return -1;
        cls = kpar > 0.0 ? 0 : 1;
    }
    if (w.mirror) {
        if (std::fabs(std::fabs(mir) - 1.0) > tol) return -1;
        cls += mir > 0.0 ? 0 : np;
    }
    return cls;
}

} // namespace

void kt_label_order(int M, int jlo, int jhi, int J, bool cplx, const KTFIELDWORK &w, std::vector<int> &order)
{
    const Basis b(jlo, jhi, M);
    const int nj = 2 * J + 1;
    order.resize(nj);
    for (int t = 0; t < nj; t++) order[t] = t;
    if (!w.split && !w.mirror) return;
    // the class of each taken level; the levels are in ascending energy
    std::vector<int> cls(nj);
    for (int t = 0; t < nj; t++) {
        cls[t] = w.by_class ? w.ocls[w.take[t]] : vector_class(b, cplx, t, w);
        if (cls[t] < 0) return;
    }
    // the r-th label of a class goes to the r-th lowest level of the class
    std::vector<int> by_label(nj);
    int next[KT_NCLS] = {0, 0, 0, 0};
    for (int u = 1; u <= nj; u++) {
        const int k = label_class(J, u, w.split, w.mirror);
        int &t = next[k];
        while (t < nj && cls[t] != k) t++;
        if (t == nj) return; // a class short of levels: not a class of this J
        by_label[u - 1] = t++;
    }
    order = by_label;
}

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
        kt_label_order(0, J, J, J, cplx, w, order);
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
        // the levels belonging to J: the 2J+1 with the largest weight in block J
        int n = kt_field_solve(s, M, jlo, J + basis, J, cplx, w);
        // the levels go to the files in the order of their labels
        kt_label_order(M, jlo, J + basis, J, cplx, w, order);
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
