// End-to-end runs of kaltor in a temporary folder: the output files and their
// layouts, frequencies as constants times derivatives, the two passes of the
// P terms, refusals with distinct exit codes, and the temporary files.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "kaltor_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
extern char **environ;

namespace {

// The fit vector of an input: principal constants, P terms, distortion,
// dipoles times field in the tilted frame (MHz), origin.
std::vector<double> fit_vector(const KtInput &in)
{
    std::vector<double> p(30, 0.0);
    for (int i = 0; i < 3; i++) {
        p[1 + i] = in.lo_abc[i];
        p[15 + i] = in.updelta ? in.lo_abc[i] + in.up_abc[i] : in.up_abc[i];
        p[9 + i] = in.lo_p[i];
        p[23 + i] = in.up_p[i];
    }
    for (int i = 0; i < 5; i++) {
        p[4 + i] = in.lo_dist[i];
        p[18 + i] = in.up_dist[i];
    }
    double dip[8] = {0, in.lo_dip[0], in.lo_dip[1], in.lo_dip[2], in.up_dip[0], in.up_dip[1], in.up_dip[2], in.field};
    double tilt[7] = {0, in.lo_tilt[0], in.lo_tilt[1], in.lo_tilt[2], in.up_tilt[0], in.up_tilt[1], in.up_tilt[2]};
    dipole_projections(in.tm_met, dip, tilt);
    for (int i = 0; i < 3; i++) {
        p[12 + i] = dip[1 + i];
        p[26 + i] = dip[4 + i];
    }
    p[29] = in.origin;
    return p;
}

void expect_linear_in_constants(const KtInput &in, const std::string &base)
{
    auto lines = read_line_list(base + ".a");
    auto d = read_doubles(base + ".d");
    ASSERT_FALSE(lines.empty()) << base;
    ASSERT_EQ(d.size(), 28 * lines.size()) << base;
    std::vector<double> p = fit_vector(in);
    for (size_t k = 0; k < lines.size(); k++) {
        double f = p[29];
        for (int i = 0; i < 28; i++) f += p[i + 1] * d[28 * k + i];
        ASSERT_NEAR(f, lines[k].calc, 5e-4) << base << " line " << k;
        if (k) {
            EXPECT_GE(lines[k - 1].calc, lines[k].calc);
        }
    }
}

} // namespace

TEST(KaltorRun, PredictionWritesTheListsTheStarkReaderTakes)
{
    KtWorkDir wd;
    KtInput in;
    in.temperature = 3.0;
    write_input("kaltor.in", in);
    int before = count_scratch_folders();
    ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
    EXPECT_EQ(count_scratch_folders(), before);
    EXPECT_TRUE(fs::exists("KALTORNF.a"));
    EXPECT_FALSE(fs::exists("KALTOR.log"));
    EXPECT_FALSE(fs::exists("KALTOR.in"));
    // Every line of the list: letter, 4 + 4 labels (M as "n.0"), intensity,
    // experimental 0 and calculated frequency, twelve words; the labels in
    // their columns, the numbers as wide as they need to come back whole.
    std::string text = read_text("KALTOR.a");
    size_t pos = 0, n = 0;
    while (pos < text.size()) {
        size_t e = text.find('\n', pos);
        std::string line = text.substr(pos, e - pos + 1);
        std::istringstream words(line);
        std::string w;
        size_t count = 0;
        while (words >> w) count++;
        EXPECT_EQ(count, 12u) << line;
        EXPECT_NE(std::string("ABCDE").find(line[0]), std::string::npos);
        EXPECT_EQ(line.substr(13, 2), ".0");
        pos = e + 1;
        n++;
    }
    EXPECT_GT(n, 10u);
    expect_linear_in_constants(in, "KALTOR");
    for (const auto &l : read_line_list("KALTOR.a")) {
        EXPECT_EQ(l.obs, 0.0);
        EXPECT_EQ(l.up[3], l.lo[3]);  // delta M 0
    }
    // Zero-field list: prefix, six labels, intensity, 0.0000 and frequency.
    std::string nf = read_text("KALTORNF.a");
    int up[3], lo[3];
    double it, z, f;
    ASSERT_EQ(sscanf(nf.c_str() + 3, "%d %d %d %d %d %d %lf %lf %lf", &up[0], &up[1], &up[2], &lo[0], &lo[1], &lo[2], &it,
                     &z, &f), 9);
    EXPECT_EQ(z, 0.0);
    for (const auto &e : fs::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".dbs") << e.path();
}

TEST(KaltorRun, FrequenciesAreConstantsTimesDerivatives)
{
    struct Case {
        const char *what;
        KtInput in;
    };
    std::vector<Case> cases;
    KtInput base;
    base.field = 300.0;
    base.lo_dip[1] = 0.4;
    base.up_dip[1] = 0.3;
    {
        KtInput in = base;
        cases.push_back({"plain", in});
    }
    {
        KtInput in = base;
        in.tm_met = 1;
        in.tm[0] = 1; in.tm[1] = 30; in.tm[2] = 0;
        in.lo_dip[0] = 2.25; in.lo_dip[1] = 20; in.lo_dip[2] = 0;
        in.up_dip[0] = 1.44; in.up_dip[1] = 25; in.up_dip[2] = 0;
        in.lo_tilt[1] = 12; in.up_tilt[0] = 5; in.up_tilt[1] = 15; in.up_tilt[2] = -8;
        cases.push_back({"tilted, magnitude and angles", in});
    }
    {
        KtInput in = base;
        in.lo_p[0] = 0.8; in.lo_p[2] = -1.5; in.up_p[0] = 0.6; in.up_p[2] = -1.2;
        in.lo_dist[0] = 0.01; in.lo_dist[1] = 0.002; in.lo_dist[2] = 3e-4; in.lo_dist[3] = 1e-4; in.lo_dist[4] = 1e-5;
        in.up_dist[0] = 0.012; in.up_dist[2] = 2e-4;
        cases.push_back({"P terms and distortion, two passes", in});
    }
    {
        KtInput in = base;
        in.lo_p[1] = 0.5; in.up_p[1] = 0.4; in.lo_dip[2] = 0.3; in.up_dip[2] = 0.2;
        in.trueint = 1;
        in.tm[0] = 1; in.tm[1] = 1; in.tm[2] = 1;
        cases.push_back({"complex states, true intensities", in});
    }
    {
        KtInput in = base;
        in.dm = 1;
        in.tm[0] = 0; in.tm[1] = 1;
        cases.push_back({"delta M 1", in});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KtWorkDir wd;
        write_input("kaltor.in", c.in);
        ASSERT_EQ(run_kaltor({"kaltor.in"}), KT_EXIT_OK);
        expect_linear_in_constants(c.in, "KALTOR");
    }
}

TEST(KaltorRun, BothDeltaMListsGetTheirOwnFiles)
{
    KtWorkDir wd;
    KtInput in;
    in.dm = 2;
    in.tm[0] = 1; in.tm[1] = 1;
    write_input("kaltor.in", in);
    ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
    EXPECT_FALSE(fs::exists("KALTOR.a"));
    for (const char *f : {"KALTOR0.a", "KALTOR0.d", "KALTOR1.a", "KALTOR1.d"}) EXPECT_TRUE(fs::exists(f)) << f;
    for (const auto &l : read_line_list("KALTOR1.a")) EXPECT_EQ(abs(l.up[3] - l.lo[3]), 1);
}

TEST(KaltorRun, PTermsOfEitherSignGiveTheNegativeMPassOnce)
{
    for (double px : {1.0, -1.0}) {
        KtWorkDir wd;
        KtInput in;
        in.lo_p[2] = px;
        in.up_p[2] = px * 0.9;
        write_input("kaltor.in", in);
        ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
        auto lines = read_line_list("KALTOR.a");
        std::set<std::vector<int>> seen;
        bool negative = false;
        for (const auto &l : lines) {
            std::vector<int> key(l.up, l.up + 4);
            key.insert(key.end(), l.lo, l.lo + 4);
            EXPECT_TRUE(seen.insert(key).second) << "duplicate line at M " << l.lo[3];
            if (l.lo[3] < 0) negative = true;
        }
        EXPECT_TRUE(negative) << "Pz " << px;
        // Lines of M and -M differ when the P terms are present.
        double fpos = 0, fneg = 0;
        for (const auto &l : lines)
            if (l.up[0] == 2 && l.up[1] == 1 && l.up[2] == 1 && l.lo[0] == 1 && l.lo[1] == 1 && l.lo[2] == 0) {
                if (l.lo[3] == 1) fpos = l.calc;
                if (l.lo[3] == -1) fneg = l.calc;
            }
        EXPECT_GT(fabs(fpos - fneg), 1e-3);
    }
}

TEST(KaltorRun, RefusalsHaveClearMessagesAndDistinctCodes)
{
    struct Case {
        const char *what;
        std::function<void(KtInput &)> setup;
        std::vector<std::string> args;
        int code;
        const char *message;
    };
    Case cases[] = {
        {"M above J", [](KtInput &in) { in.mmax = 4; }, {}, KT_EXIT_INPUT, "Max M must not be greater than max J"},
        {"long output name", [](KtInput &in) { in.outname = std::string(130, 'K'); }, {}, KT_EXIT_INPUT, "longer than 119"},
        {"long name when fitting", [](KtInput &in) { in.outname = std::string(100, 'K'); in.fittype = 2; }, {},
         KT_EXIT_INPUT, "not be longer than 96"},
        {"output name with a path", [](KtInput &in) { in.outname = "../KALTOR"; }, {}, KT_EXIT_INPUT, "bare name"},
        {"missing input", [](KtInput &) {}, {"nosuch.in"}, KT_EXIT_INPUT, "I still can't open nosuch.in"},
        {"long input file name", [](KtInput &) {}, {std::string(130, 'i')}, KT_EXIT_INPUT,
         "input file name is longer than 119"},
        {"no in-field direction", [](KtInput &in) { in.dm = 3; }, {}, KT_EXIT_INPUT, "delta M must be 0, 1 or 2 (both), not 3"},
        {"delta M 1 at M 0 only", [](KtInput &in) { in.dm = 1; in.mmax = 0; }, {}, KT_EXIT_RUNTIME,
         "STOP no lines calculated!"},
        // Counts that would wrap the matrix order or its index arithmetic.
        {"basis 65535", [](KtInput &in) { in.jmax = in.mmax = 0; in.basis = 65535; }, {}, KT_EXIT_INPUT,
         "basis set size not above 10"},
        {"basis above the limit", [](KtInput &in) { in.basis = 11; }, {}, KT_EXIT_INPUT, "basis set size not above 10"},
        {"J max above the limit", [](KtInput &in) { in.jmax = 101; in.mmax = 0; }, {}, KT_EXIT_INPUT,
         "max J must not be above 100"},
        {"J max 2^31-1", [](KtInput &in) { in.jmax = 2147483647; in.mmax = 0; }, {}, KT_EXIT_INPUT,
         "max J must not be above 100"},
        {"NaN constant", [](KtInput &in) { in.lo_abc[1] = std::nan(""); }, {}, KT_EXIT_INPUT, "value nan"},
        {"infinite field", [](KtInput &in) { in.field = HUGE_VAL; }, {}, KT_EXIT_INPUT, "value inf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KtWorkDir wd;
        KtInput in;
        c.setup(in);
        write_input("kaltor.in", in);
        int before = count_scratch_folders();
        std::string err;
        EXPECT_EQ(run_kaltor(c.args, &err), c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A refused or failed run writes no output file (the calculation
        // failures come after the zero-field list was computed).
        for (const char *f : {"KALTORNF.a", "KALTOR.a", "KALTOR.d", "KALTOR.log", "KALTORd.a", "KALTOR.in"})
            EXPECT_FALSE(fs::exists(f)) << f;
        EXPECT_EQ(count_scratch_folders(), before);
    }
}

TEST(KaltorRun, OutputDoesNotDependOnTheNumberOfThreads)
{
    KtWorkDir wd;
    KtInput in;
    in.jmax = 6;
    in.mmax = 6;
    in.dm = 2;
    in.trueint = 1;
    in.lo_p[2] = 0.5;
    in.tm[1] = 1;
    write_input("kaltor.in", in);
    std::string out[2][2];
    for (int k = 0; k < 2; k++) {
        kaltor_set_threads(k == 0 ? 1 : 4);
        ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
        out[k][0] = read_text("KALTOR0.a") + read_text("KALTOR1.a");
        auto d = read_doubles("KALTOR0.d");
        auto d1 = read_doubles("KALTOR1.d");
        d.insert(d.end(), d1.begin(), d1.end());
        out[k][1] = std::string(reinterpret_cast<const char *>(d.data()), d.size() * sizeof(double));
    }
    kaltor_set_threads(0);
    EXPECT_FALSE(out[0][0].empty());
    EXPECT_EQ(out[0][0], out[1][0]);
    EXPECT_EQ(out[0][1], out[1][1]);
}

TEST(KaltorRun, DefaultInputNameAndTwoRunsInOneFolder)
{
    KtWorkDir wd;
    KtInput in;
    write_input("kaltor.in", in);
    ASSERT_EQ(run_kaltor({"a", "b"}), KT_EXIT_OK);  // two arguments: kaltor.in
    std::string ref = read_text("KALTOR.a");
    ASSERT_FALSE(ref.empty());

    // Two processes in the same folder at the same time each get their own
    // temporary files and produce the same list as the single run.
    in.outname = "RUNA";
    write_input("a.in", in);
    in.outname = "RUNB";
    write_input("b.in", in);
    std::vector<pid_t> pids;
    for (const char *f : {"a.in", "b.in"}) {
        pid_t pid;
        char *argv[] = {const_cast<char *>(KALTOR_EXE), const_cast<char *>(f), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The console output goes to a file of the scratch folder.
        std::string console = std::string(f) + ".console";
        posix_spawn_file_actions_addopen(&fa, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(posix_spawn(&pid, KALTOR_EXE, &fa, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), KT_EXIT_OK);
    }
    EXPECT_EQ(read_text("RUNA.a"), ref);
    EXPECT_EQ(read_text("RUNB.a"), ref);
}

TEST(KaltorRun, InFieldStrengthsSummedOverMAreAThirdOfTheZeroFieldStrength)
{
    // Without field, light polarised along the field (delta M 0) and light
    // polarised across it (delta M +1 and -1), each summed over all M, carry
    // one third of the zero-field line strength; the merge multiplies by 10.
    // Only M >= 0 is computed: a delta-M-0 line of M > 0 stands for -M too,
    // and the delta-M-1 pairs of negative M mirror those computed. Checks the
    // in-field direction cosines against the zero-field Honl-London factors.
    double comps[4][3] = {{100, 0, 0}, {100, 90, 0}, {100, 90, 90}, {100, 90, 90}};
    for (int ci = 0; ci < 4; ci++) {
        const double *tmv = comps[ci];
        int trueint = ci == 3;  // the true-intensity merge adds the same amplitudes
        SCOPED_TRACE("theta " + std::to_string(tmv[1]) + " chi " + std::to_string(tmv[2]) + " trueint " +
                     std::to_string(trueint));
        KtWorkDir wd;
        KtInput in;
        in.jmax = 3;
        in.mmax = 3;
        in.lo_abc[0] = 3000; in.lo_abc[1] = 1300; in.lo_abc[2] = 1000;
        in.up_abc[0] = 2950; in.up_abc[1] = 1310; in.up_abc[2] = 990;
        in.field = 0.0;
        in.tm_met = 1;
        for (int i = 0; i < 3; i++) in.tm[i] = tmv[i];
        in.lo_dip[0] = in.up_dip[0] = 1.0;
        in.lo_dip[1] = in.up_dip[1] = 0.0;
        in.dm = 2;
        in.cutoff = -1.0;
        in.dksearch = 9;
        in.trueint = trueint;
        write_input("kaltor.in", in);
        ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
        using Key = std::vector<int>;
        std::map<Key, double> nf, m0, m1;
        {
            std::ifstream f("KALTORNF.a");
            std::string s;
            while (std::getline(f, s)) {
                Key k(6);
                double it, z, fr;
                ASSERT_EQ(sscanf(s.c_str() + 3, "%d %d %d %d %d %d %lf %lf %lf", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5],
                                 &it, &z, &fr), 9);
                nf[k] += it;
            }
        }
        for (const auto &l : read_line_list("KALTOR0.a")) {
            Key k = {l.up[0], l.up[1], l.up[2], l.lo[0], l.lo[1], l.lo[2]};
            m0[k] += (l.lo[3] == 0 ? 1.0 : 2.0) * l.inten;
        }
        for (const auto &l : read_line_list("KALTOR1.a")) {
            Key k = {l.up[0], l.up[1], l.up[2], l.lo[0], l.lo[1], l.lo[2]};
            m1[k] += 2.0 * l.inten;
        }
        int strong = 0;
        for (const auto &[k, s] : nf) {
            EXPECT_NEAR(m0[k], 10.0 * s / 3.0, 0.01 + 1e-5 * s);
            EXPECT_NEAR(m1[k], 10.0 * s / 3.0, 0.01 + 1e-5 * s);
            if (s > 1.0) strong++;
        }
        EXPECT_GT(strong, 10);
    }
}

TEST(KaltorRun, ExampleFitsBackToTheConstantsOfItsAssignments)
{
    KtWorkDir wd;
    for (const char *f : {"kaltor.in", "kaltor.asn"})
        fs::copy_file(fs::path(KALTOR_EXAMPLES) / f, wd.path() / f);
    ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
    for (const char *f : {"KALTORNF.a", "KALTOR.a", "KALTOR.d", "KALTOR.log", "KALTORd.a", "KALTOR.in"})
        EXPECT_TRUE(fs::exists(f)) << f;
    // The example's assignments come from A = 3000, B = 1000, C = 900 and the
    // origin 1000000 MHz; the start values are off by up to 2 MHz.
    std::string next = read_text("KALTOR.in");
    double a, b, c;
    size_t p = next.find("(A/B/C)\n");
    ASSERT_NE(p, std::string::npos);
    ASSERT_EQ(sscanf(next.c_str() + p + 8, "%lf %lf %lf", &a, &b, &c), 3);
    EXPECT_NEAR(a, 3000.0, 0.01);
    EXPECT_NEAR(b, 1000.0, 0.01);
    EXPECT_NEAR(c, 900.0, 0.01);
}

// A numerical failure in the middle of the fit ends the run with its code and
// removes the scratch folder; the matrices the fit holds are freed on the way
// out (kaltor_main runs inside this process: the sanitizer build reports any
// that stay).
TEST(KaltorRun, NumericalFailureEndsTheRunAndFreesItsMatrices)
{
    KtWorkDir wd;
    fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.asn", wd.path() / "kaltor.asn");
    std::string in = read_text(fs::path(KALTOR_EXAMPLES) / "kaltor.in");
    // No fit flag left on, fitting type 2: the normal equations have nothing to solve.
    for (size_t at; (at = in.find(" 1 1 1\n")) != std::string::npos;) in.replace(at, 7, " 0 0 0\n");
    in.replace(in.find(" 1000002.0 1\n"), 13, " 1000002.0 0\n");
    std::ofstream("kaltor.in") << in;
    int before = count_scratch_folders();
    std::string err;
    EXPECT_EQ(run_kaltor({}, &err), KT_EXIT_NUMERIC);
    EXPECT_NE(err.find("lfit: no parameters to be fitted"), std::string::npos) << err;
    EXPECT_EQ(count_scratch_folders(), before);
}
