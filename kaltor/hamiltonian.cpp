// Rotor Hamiltonian of one state in the symmetric-top basis |J K M> (K from
// -J to J within a block, blocks by ascending J), without field one J at a
// time and in the field for one M with the neighbouring J blocks coupled by
// the Stark terms; its diagonalisation, the assignment of levels to J, the
// energy derivatives, and the eigen files the transition calculators read.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One element of an operator: O(i, j) = v with i <= j; the mirrored element
// is v (real operators) or -v (imaginary operators, stored as the factor of i).
struct Elem {
    int i, j;
    double v;
};

constexpr int NOP = 17;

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

// Expectation value of one operator in eigenvector m (columns of vr, vi; 1-based
// NR matrices over a 0-based basis index + 1).
double expectation(const std::vector<Elem> &el, bool im, double **vr, double **vi, int m)
{
    double sum = 0.0;
    for (const Elem &e : el) {
        int i = e.i + 1, j = e.j + 1;
        if (!im) {
            double t = vr[i][m] * vr[j][m] + (vi ? vi[i][m] * vi[j][m] : 0.0);
            sum += (e.i == e.j ? 1.0 : 2.0) * e.v * t;
        } else if (vi) {
            sum += 2.0 * e.v * (vi[i][m] * vr[j][m] - vr[i][m] * vi[j][m]);
        }
    }
    return sum;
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
    for (int J = 0; J <= jmax; J++) {
        Basis b(J, J, 0);
        int n = b.n;
        KtMat H(1, n, 1, n), Hi(1, n, 1, n);
        KtVec d(1, n);
        fill_hamiltonian(s, b, false, &H[1][1], cplx ? &Hi[1][1] : nullptr);
        diag(H, Hi, d, n, cplx ? 6 : 2);
        std::vector<double> buf((size_t)n * n);
        write_or_die(fe, d + 1, n, "NF trouble with file write #1");
        for (int k = 1; k <= n; k++)
            for (int m = 1; m <= n; m++) buf[(size_t)(k - 1) * n + (m - 1)] = H[k][m];
        write_or_die(fv, buf.data(), buf.size(), "NF trouble with file write #2");
        if (cplx) {
            for (int k = 1; k <= n; k++)
                for (int m = 1; m <= n; m++) buf[(size_t)(k - 1) * n + (m - 1)] = Hi[k][m];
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
    std::vector<Elem> ops[NOP + 1];
    for (int J = M; J <= jmax; J++) {
        int jlo = J - basis > M ? J - basis : M;
        Basis b(jlo, J + basis, M);
        int n = b.n;
        KtMat H(1, n, 1, n), Hi(1, n, 1, n);
        KtVec d(1, n);
        fill_hamiltonian(s, b, true, &H[1][1], cplx ? &Hi[1][1] : nullptr);
        diag(H, Hi, d, n, cplx ? 6 : 2);

        // Levels belonging to J: the 2J+1 with the largest weight in block J.
        int nj = 2 * J + 1, o = b.idx(J, -J);
        KtVec w(1, n);
        KtIVec rank(1, n);
        for (int m = 1; m <= n; m++) {
            double sum = 0.0;
            for (int k = o + 1; k <= o + nj; k++) sum += H[k][m] * H[k][m] + (cplx ? Hi[k][m] * Hi[k][m] : 0.0);
            w[m] = sum;
        }
        rank_desc(n, w, rank);
        std::vector<int> take;
        for (int m = 1; m <= n; m++)
            if (rank[m] <= nj) take.push_back(m);
        if ((int)take.size() < nj) run_time_error("I didn't get all the eigenvalues");
        if ((int)take.size() > nj) run_time_error("I got too many of the eigenvalues");

        for (int code = 1; code <= NOP; code++) op_elements(code, b, ops[code]);
        std::vector<double> E(nj), D(14 * (size_t)nj);
        for (int t = 0; t < nj; t++) {
            int m = take[t];
            E[t] = d[m];
            double der[18];
            for (int code = 1; code <= NOP; code++)
                der[code] = expectation(ops[code], op_imaginary(code), H, cplx ? Hi.get() : nullptr, m);
            if (tilt_terms) dircos_build(st, der, tilt);
            der[12] = der[15];
            der[13] = der[16];
            der[14] = der[17];
            if (st == 0)
                for (int r = 1; r <= 14; r++) der[r] = -der[r];
            if (pass == 1)
                for (int r = 9; r <= 11; r++) der[r] = -der[r];
            for (int r = 1; r <= 14; r++) D[(size_t)t * 14 + r - 1] = der[r];
        }
        write_or_die(fe, E.data(), E.size(), "trouble with file write #1");
        write_or_die(fd, D.data(), D.size(), "trouble with file write #2");
        // Components of the taken levels on blocks J, J-1 and J+1.
        auto part = [&](double **Z, int Jb, FILE *fp, const char *msg) {
            int nb = 2 * Jb + 1, ob = b.idx(Jb, -Jb);
            std::vector<double> buf((size_t)nj * nb);
            for (int t = 0; t < nj; t++)
                for (int k = 0; k < nb; k++) buf[(size_t)t * nb + k] = Z[ob + k + 1][take[t]];
            write_or_die(fp, buf.data(), buf.size(), msg);
        };
        part(H, J, fv, "trouble with file write #3");
        if (J > M) part(H, J - 1, fvm, "trouble with file write #5");
        part(H, J + 1, fvp, "trouble with file write #6");
        if (cplx) {
            part(Hi, J, fi, "trouble with file write #3i");
            if (J > M) part(Hi, J - 1, fim, "trouble with file write #5i");
            part(Hi, J + 1, fip, "trouble with file write #6i");
        }
    }
    for (FILE *f : {fe, fd, fv, fvm, fvp, fi, fim, fip})
        if (f) fclose(f);
    return cplx ? 2 : 1;
}
