// Readers of the eigen files: the energies, derivatives and eigenvector
// parts of one state at one M, block by block from J = M to jmax, as
// eigenclc wrote them, and the zero-field lower energies.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <string>

// Sizes v to n doubles and fills it from the file's current position, so the files must be read in
// the order they were written; a short read is fatal, and n = 0 reads nothing and leaves v empty.
static void read_or_die(FILE *fp, std::vector<double> &v, size_t n, const std::string &msg)
{
    v.resize(n);
    if (n && fread(v.data(), sizeof(double), n, fp) != n) run_time_error(msg.c_str());
}

// File names are the state's four-letter key plus M and ".dbs" (state 0 uses the G keys, any other
// the E keys); prefix only leads the error messages. A missing GSI_/EXI_ file marks the state
// real, and the two other imaginary files are then neither opened nor needed.
void kt_load_state(int st, int M, int jmax, KTSTATEM &out, const char *prefix)
{
    std::string pre = prefix ? prefix : "";
    std::string ms = std::to_string(M) + ".dbs";
    const char *nE = st == 0 ? "GSE_" : "EXE_", *nD = st == 0 ? "GSD_" : "EXD_";
    const char *nV = st == 0 ? "GSV_" : "EXV_", *nVM = st == 0 ? "GVM_" : "EVM_";
    const char *nVP = st == 0 ? "GVP_" : "EVP_", *nI = st == 0 ? "GSI_" : "EXI_";
    const char *nIM = st == 0 ? "GIM_" : "EIM_", *nIP = st == 0 ? "GIP_" : "EIP_";
    auto open_scratch = [&](const char *n, bool need) -> FILE * {
        FILE *f = kt_fopen(std::string(n) + ms, "rb");
        if (!f && need) {
            std::string key(n);
            // Drops the trailing underscore, so the message names the key, e.g. "GSE".
            key.pop_back();
            run_time_error((pre + "trouble with " + key + " file").c_str());
        }
        return f;
    };
    FILE *fe = open_scratch(nE, true), *fd = open_scratch(nD, true), *fv = open_scratch(nV, true);
    FILE *fvm = open_scratch(nVM, true), *fvp = open_scratch(nVP, true);
    FILE *fi = open_scratch(nI, false);
    FILE *fim = nullptr, *fip = nullptr;
    if (fi) {
        fim = open_scratch(nIM, true);
        fip = open_scratch(nIP, true);
    }
    out.M = M;
    out.cplx = fi != nullptr;
    // blocks and their vectors keep their memory from an earlier load
    out.blk.resize(jmax >= M ? jmax - M + 1 : 0);
    for (int J = M; J <= jmax; J++) {
        KTBLOCK &b = out.blk[J - M];
        b.J = J;
        // Block sizes follow from n = 2J + 1; e.g. J = 3 reads 7 energies, 98 derivatives, 49
        // vector entries, 35 for VM and 63 for VP.
        size_t n = 2 * (size_t)J + 1;
        read_or_die(fe, b.E, n, pre + "trouble with file read #1");
        read_or_die(fd, b.D, 14 * n, pre + "trouble with file read #1d");
        read_or_die(fv, b.V, n * n, pre + "trouble with file read #2");
        // The J = M block has no VM part; clearing keeps a reused block from holding data of an
        // earlier load.
        if (J > M) read_or_die(fvm, b.VM, n * (n - 2), pre + "trouble with file read #2m");
        else b.VM.clear();
        read_or_die(fvp, b.VP, n * (n + 2), pre + "trouble with file read #2p");
        if (fi) {
            read_or_die(fi, b.VI, n * n, pre + "trouble with file read #2i");
            if (J > M) read_or_die(fim, b.VMI, n * (n - 2), pre + "trouble with file read #2mi");
            else b.VMI.clear();
            read_or_die(fip, b.VPI, n * (n + 2), pre + "trouble with file read #2pi");
        } else {
            b.VI.clear();
            b.VMI.clear();
            b.VPI.clear();
        }
    }
    // Null entries are the files never opened.
    for (FILE *f : {fe, fd, fv, fvm, fvp, fi, fim, fip})
        if (f) fclose(f);
}

void kt_load_nf_energies(int jmax, std::vector<std::vector<double>> &e0, const char *prefix)
{
    std::string pre = prefix ? prefix : "";
    FILE *f = kt_fopen("GSE_NF.dbs", "rb");
    if (!f) run_time_error((pre + "trouble with zero feild file").c_str());
    e0.resize(jmax + 1);
    // All blocks come in sequence from one file, row J holding 2J + 1 energies.
    for (int J = 0; J <= jmax; J++) read_or_die(f, e0[J], 2 * (size_t)J + 1, pre + "trouble with file read #0");
    fclose(f);
}
