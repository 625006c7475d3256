// kaltor's run: reads the input file, tilts the axes, computes the zero-field
// and the Stark spectrum M by M, merges and matches the line lists, fits on
// request and writes the next input file. Temporary files live in a scratch
// folder of unique name that is removed at the end of every run, also after
// an error. The diagonalisations of different M values are independent and
// run in parallel, and so do the transition calculators of different M, each
// into line files of its own M that are joined in M order afterwards; the
// output does not depend on the number of threads. One run at a time per
// output name (the lock of the set); the input and assignment files are read
// and checked, and refused when they are outputs of the run, before anything
// is written.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "platform/thread.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_limits.h"
#include "vexa/rotor/whole_input.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <atomic>
#include <exception>
#include <future>
#include <vector>

// Upper limit of the diagonalisation threads; 0 = one per processor.
static int g_max_threads = 0;

void kaltor_set_threads(int n)
{
    g_max_threads = n;
}

namespace {

void remove_temp_files(int M, int lo_res, int up_res)
{
    std::string sfx = M < 0 ? std::string("_NF.dbs") : "_" + std::to_string(M) + ".dbs";
    const char *always[] = {"GSE", "EXE", "GSK", "EXK", "GSV", "EXV", "GSD", "EXD", "GVM", "EVM", "GVP", "EVP"};
    for (const char *x : always) {
        if (M < 0 && strcmp(x, "GSE") == 0) continue;
        kt_remove(x + sfx);
    }
    if (lo_res == 2)
        for (const char *x : {"GSI", "GIM", "GIP"}) kt_remove(x + sfx);
    if (up_res == 2)
        for (const char *x : {"EXI", "EIM", "EIP"}) kt_remove(x + sfx);
}

// Runs job(M) for M = 0 .. nm-1 on several threads, M = 0 (the largest)
// first; waits for all and passes on the first failure.
template <typename Job>
void parallel_over_m(int nm, Job job)
{
    int nthreads = g_max_threads > 0 ? g_max_threads : PlatformProcessorCount();
    if (nthreads > nm) nthreads = nm;
    std::atomic<int> next{0};
    auto worker = [&]() {
        for (;;) {
            int M = next.fetch_add(1);
            if (M >= nm) return;
            job(M);
        }
    };
    std::vector<std::future<void>> jobs;
    for (int t = 0; t < nthreads; t++) jobs.push_back(std::async(std::launch::async, worker));
    // Wait for all, then pass on the first failure.
    std::exception_ptr err;
    for (auto &j : jobs) {
        try {
            j.get();
        } catch (...) {
            if (!err) err = std::current_exception();
            next.store(nm);
        }
    }
    if (err) std::rethrow_exception(err);
}

// Diagonalises both states at every M of one pass, several M at a time.
void eigen_pass(KALTORRUN &r, int pass, std::vector<int> &lo_res, std::vector<int> &up_res)
{
    KTSTATE lo = kt_state_of(0, r.par, r.dip), up = kt_state_of(1, r.par, r.dip);
    int nm = r.mmax + 1;
    lo_res.assign(nm, 1);
    up_res.assign(nm, 1);
    parallel_over_m(nm, [&](int M) {
        lo_res[M] = eigenclc(pass, M, r.jmax, lo, 0, r.basis, r.tilt);
        up_res[M] = eigenclc(pass, M, r.jmax, up, 1, r.basis, r.tilt);
    });
}

// Appends the temporary file src to dst.
void append_file(const std::string &dst, const std::string &src)
{
    FILE *in = kt_fopen(src, "rb");
    if (!in) run_time_error("trouble with LD file");
    FILE *out = kt_fopen(dst, "ab");
    if (!out) {
        fclose(in);
        run_time_error("trouble with LD file");
    }
    char buf[1 << 16];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, k, out) != k) {
            fclose(in);
            fclose(out);
            run_time_error("trouble with file write (float) in store_line!");
        }
    fclose(in);
    fclose(out);
}

// Every name an output of a run with output name `out` may have: the files
// of its set.
std::vector<std::string> set_names(const std::string &out)
{
    std::vector<std::string> names;
    for (const char *ext : {"NF.a", ".a", ".d", "0.a", "0.d", "1.a", "1.d", ".log", "d.a", ".in"})
        names.push_back(out + ext);
    return names;
}

// The files of the set, and the journal of its set.
std::vector<std::string> output_names(const std::string &out, const ConsoleLock &lock)
{
    std::vector<std::string> names = set_names(out);
    names.push_back(lock.Journal());
    return names;
}

// Refuses an input file that is one of the run's outputs (a hard link
// counts). The input file may be the next input file <out>.in: it is read
// whole before anything is written and replaced only by a successful fit.
void refuse_outputs_as_inputs(const KALTORRUN &r, const std::string &inname, const ConsoleLock &lock)
{
    const std::vector<std::string> names = output_names(r.outname, lock);
    std::string hit = ConsoleInputIsOutput(inname, names);
    if (!hit.empty() && hit != r.outname + ".in") {
        std::string msg = "the input file " + inname + " is the output file " + hit + " of this run";
        input_error(msg.c_str());
    }
    hit = ConsoleInputIsOutput(r.asnname, names);
    if (!hit.empty()) {
        std::string msg = "the assignment file " + r.asnname + " is the output file " + hit + " of this run";
        input_error(msg.c_str());
    }
}

void run(int argc, char **argv, ConsoleLock &lock)
{
    KALTORRUN r{};
    std::string inname = argc == 2 ? argv[1] : "kaltor.in";
    if ((int)inname.size() > KT_NAME_MAX) {
        char msg[200];
        snprintf(msg, sizeof msg, "the input file name is longer than %i characters", KT_NAME_MAX);
        input_error(msg);
    }
    // Read whole and checked, and checked again before the outputs are put
    // in place (RunInputsFault).
    std::string why;
    WholeInput in;
    FILE *fp = in.OpenConsole(inname, &why) ? in.Stream() : nullptr;
    if (!fp) {
        std::string msg = errno == ENOENT ? "I still can't open " + inname : "the input file " + why;
        input_error(msg.c_str());
    }
    try {
        read_input(fp, r, inname.c_str());
    } catch (...) {
        fclose(fp);
        throw;
    }
    fclose(fp);
    RunInputKeep(&in);
    // The output folder takes new files before anything is computed.
    if (!ConsoleFolderWritable("", &why)) {
        std::string msg = "the output files cannot be written: " + why;
        output_error(msg.c_str());
    }
    // One run at a time with these outputs; a commit that a killed run left
    // is finished first, then every input is read and checked before
    // anything is written.
    if (!lock.Take("", r.outname, &why, set_names(r.outname))) {
        std::string msg = "the output files cannot be written: " + why;
        output_error(msg.c_str());
    }
    refuse_outputs_as_inputs(r, inname, lock);
    std::vector<KTASSIGNMENT> assigned;
    const bool have_asn = kt_read_assignments(r.asnname, assigned);
    // A fit needs its assigned lines: refused before anything is computed
    // (a prediction runs without them).
    if (!have_asn && r.fittype > 0) {
        std::string msg = "the assignment file " + r.asnname + " does not exist: a fit (fitting type " +
                          std::to_string(r.fittype) + ") needs assigned lines";
        input_error(msg.c_str());
    }
    // The files this run may write must be this user's to replace: else
    // refused before anything is computed or written.
    std::vector<std::string> targets;
    for (const char *ext : {"NF.a", ".a", ".d"}) targets.push_back(r.outname + ext);
    if (r.dm == 2)
        for (const char *ext : {"0.a", "0.d", "1.a", "1.d"}) targets.push_back(r.outname + ext);
    if (r.fittype > 0)
        for (const char *ext : {".log", "d.a", ".in"}) targets.push_back(r.outname + ext);
    if (!lock.Replaceable(targets, false, &why)) {
        std::string msg = "the output files cannot be written: " + why;
        output_error(msg.c_str());
    }

    if (kt_zero_sp(r.uncertainty)) r.uncertainty = 1.0;
    if (r.updelta == 1)
        for (int i = 0; i < 3; i++) r.par[15 + i] += r.par[1 + i];
    memcpy(r.par0, r.par, sizeof r.par);
    for (int i = 12; i <= 14; i++) r.par0[i] = r.par0[i + 14] = 0.0;
    memcpy(r.tm0, r.tm, sizeof r.tm);
    if (kt_zero_sp(r.par[29])) {
        r.zero_origin = 1;
        for (int i = 15; i <= 28; i++) r.par[i] = r.par[i - 14];
        for (int i = 4; i <= 6; i++) r.dip[i] = r.dip[i - 3];
        for (int i = 1; i <= 3; i++) r.tm[i] = r.dip[i];
    }

    rotate_state(0, r.par, r.tilt);
    rotate_state(1, r.par, r.tilt);
    tm_projections(r.tm_met, r.tm, r.tilt);
    dipole_projections(r.tm_met, r.dip, r.tilt);
    if (r.temperature < 0.01) r.temperature = 0.0;
    if (r.dksearch == 0) r.dksearch = 3;
    // Any P term, of either sign, breaks the symmetry between M and -M.
    for (int i : {9, 10, 11, 23, 24, 25})
        if (fabs(r.par[i]) > 1e-6) r.pflag = 1;

    if (!kt_scratch_open()) run_time_error("can't make a folder for the temporary files");

    KTCALC c{r.jmax, r.tm, r.temperature, r.cutoff, r.dksearch, r.par[29], r.fittype};
    eigenclc_nf(r.jmax, kt_state_of(0, r.par, r.dip), -1);
    eigenclc_nf(r.jmax, kt_state_of(1, r.par, r.dip), 1);
    r.nf_lines = transclcnf(c);
    mkout_nf(r.fittype, r.nf_lines, r.outname);
    remove_temp_files(-1, kt_exists("GSI_NF.dbs") ? 2 : 1, kt_exists("EXI_NF.dbs") ? 2 : 1);

    for (const char *n : {"TRSDAT1.dbs", "TRSDAT4.dbs", "TRS1DAT1.dbs", "TRS1DAT4.dbs"}) {
        FILE *f = kt_fopen(n, "wb");
        if (!f) run_time_error("trouble with LD file");
        fclose(f);
    }
    for (int pass = 0; pass <= (r.pflag ? 1 : 0); pass++) {
        if (pass == 1)
            for (int i : {9, 10, 11, 23, 24, 25}) r.par[i] = -r.par[i];
        std::vector<int> lo_res, up_res;
        eigen_pass(r, pass, lo_res, up_res);
        std::vector<int> n0(r.mmax + 1, 0), n1(r.mmax + 1, 0);
        parallel_over_m(r.mmax + 1, [&](int M) {
            std::string tag = "_" + std::to_string(M);
            KTCALC cm = c;
            cm.tag = tag.c_str();
            for (const char *base : {"TRSDAT1", "TRSDAT4", "TRS1DAT1", "TRS1DAT4"}) {
                FILE *f = kt_fopen(base + tag + ".dbs", "wb");
                if (!f) run_time_error("trouble with LD file");
                fclose(f);
            }
            // The delta-M-0 lines at M = 0 belong to both signs of M; the
            // negative-M pass would count them twice.
            if ((r.dm == 0 || r.dm == 2) && !(pass == 1 && M == 0)) {
                if (r.trueint == 0) {
                    n0[M] += transclc0(pass, M, cm);
                } else {
                    n0[M] += transclc0gs(pass, M, cm);
                    n0[M] += transclc0gm(pass, M, cm);
                    n0[M] += transclc0gp(pass, M, cm);
                }
            }
            if ((r.dm == 1 || r.dm == 2) && M != 0) {
                if (r.trueint == 0) {
                    n1[M] += transclcp1(pass, M - 1, M, cm);
                    n1[M] += transclcm1(pass, M, M - 1, cm);
                } else {
                    n1[M] += transclcp1gs(pass, M - 1, M, cm);
                    n1[M] += transclcm1gs(pass, M, M - 1, cm);
                    n1[M] += transclcp1gm(pass, M - 1, M, cm);
                    n1[M] += transclcm1gm(pass, M, M - 1, cm);
                    n1[M] += transclcp1gp(pass, M - 1, M, cm);
                    n1[M] += transclcm1gp(pass, M, M - 1, cm);
                }
            }
        });
        // The lines of each M join the lists in M order.
        for (int M = 0; M <= r.mmax; M++) {
            printf("starting m = %i\n", M);
            fflush(stdout);
            std::string tag = "_" + std::to_string(M);
            for (const char *base : {"TRSDAT1", "TRSDAT4", "TRS1DAT1", "TRS1DAT4"}) {
                append_file(base + std::string(".dbs"), base + tag + ".dbs");
                kt_remove(base + tag + ".dbs");
            }
            r.m0_lines += n0[M];
            r.m1_lines += n1[M];
            remove_temp_files(M, lo_res[M], up_res[M]);
        }
        if (pass == 1)
            for (int i : {9, 10, 11, 23, 24, 25}) r.par[i] = -r.par[i];
    }
    kt_remove("GSE_NF.dbs");
    kt_remove("EXE_NF.dbs");

    r.m0_lines = addfun(0, r.m0_lines, r.cutoff, r.trueint, r.zero_origin);
    r.m1_lines = addfun(1, r.m1_lines, r.cutoff, r.trueint, r.zero_origin);

    for (int i = 1; i <= 3; i++) {
        r.par[i] = r.par0[i];
        r.par[14 + i] = r.par0[14 + i];
        r.par[11 + i] = r.dip[i];
        r.fit[11 + i] = r.dipfit[i];
        r.par[25 + i] = r.dip[3 + i];
        r.fit[25 + i] = r.dipfit[3 + i];
    }
    printf("zero feild  lines: %i \n", r.nf_lines);
    printf("Delta M = 0 lines: %i \n", r.m0_lines);
    printf("Delta M = 1 lines: %i \n", r.m1_lines);
    fflush(stdout);
    kt_scratch_check();
    int nfound =
        mkout(r.fittype, r.m0_lines, r.m1_lines, r.outname, r.asnname, have_asn ? &assigned : nullptr, r.par, r.lsq_cutoff);
    if (r.fittype > 0) {
        mklsf(r.par, r.fit, r.dip[7], r.lsq_cutoff, r.uncertainty, nfound, r.outname, r.dm, r.fittype);
        write_next_input(r);
    }
    kt_scratch_check();
    kt_outputs_commit();
}

} // namespace

int kaltor_main(int argc, char **argv)
{
    setlocale(LC_NUMERIC, "C");
    if (!*ConsoleProgram()) ConsoleSetProgram("kaltor");
    int code = KT_EXIT_OK;
    RunInputsRelease();
    ConsoleLock lock;
    ConsoleOutputs outs(&lock);
    kt_outputs_begin(&outs);
    try {
        run(argc, argv, lock);
    } catch (const KtFatal &f) {
        code = f.code;
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "Numerical Recipes run-time error...\nout of memory (a work array of the run)\n"
                        "...now exiting to system...\n");
        code = KT_EXIT_NUMERIC;
    }
    kt_outputs_end();
    if (code != KT_EXIT_OK && outs.Unchanged()) fprintf(stderr, "no output file was changed\n");
    fflush(stdout);
    kt_scratch_close();
    RunInputsRelease();
    return code;
}
