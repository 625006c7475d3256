// The least-squares fit: synthetic assignments fitted back to the constants
// that made them, the fit log as the Stark reader takes it, the predicted
// list, the assignment file's edge cases and the refused fits.
#include "kaltor/kaltor.h"
#include "kaltor_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

KtInput truth()
{
    KtInput in;
    in.jmax = 4;
    in.mmax = 4;
    in.field = 200.0;
    in.lo_dip[0] = 1.5;
    in.up_dip[0] = 1.2;
    in.temperature = 0.0;
    // Lines the symmetry of the field forbids carry a strength of rounding
    // size only (about 1e-30), kept or dropped at random by a cut of 0; they
    // make no assignments. Every line of real strength lies far above 1e-20.
    in.cutoff = 1e-20;
    return in;
}

// Writes assignments for every n-th line of the predicted list of in.
int write_assignments(const KtInput &in, int every, const char *name, bool last_newline = true)
{
    {
        KtWorkDir sub;
        write_input("kaltor.in", in);
        EXPECT_EQ(run_kaltor({}), KT_EXIT_OK);
        auto lines = read_line_list("KALTOR.a");
        std::ostringstream os;
        int n = 0;
        for (size_t k = 0; k < lines.size(); k += every) {
            const auto &l = lines[k];
            char buf[200];
            snprintf(buf, sizeof buf, "  %d %d %d %d.0 %d %d %d %d.0 %.4f", l.up[0], l.up[1], l.up[2], l.up[3], l.lo[0],
                     l.lo[1], l.lo[2], l.lo[3], l.calc);
            os << buf << "\n";
            n++;
        }
        std::string s = os.str();
        if (!last_newline) s.pop_back();
        std::ofstream(sub.path().parent_path() / "asn.tmp") << s;
        (void)n;
    }
    fs::rename(fs::temp_directory_path() / "asn.tmp", name);
    std::ifstream f(name);
    std::string line;
    int count = 0;
    while (std::getline(f, line)) count++;
    return count;
}

// Reads the new values and standard deviations of the log's result table as
// the Stark reader does: the first line starting "Old", then per state three
// lines and fourteen constant lines, then three lines to the origin line.
bool read_log_results(const std::string &path, double newval[29], double sd[29])
{
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("Old", 0) == 0) break;
    if (f.eof()) return false;
    for (int st = 0; st < 2; st++) {
        for (int i = 0; i < 3; i++) std::getline(f, line);
        for (int r = 0; r < 14; r++) {
            if (!std::getline(f, line)) return false;
            size_t p = 0;
            while (p < line.size() && isalpha((unsigned char)line[p])) p++;
            double old, nv, ch, s;
            if (sscanf(line.c_str() + p, "%lf %lf %lf %lf", &old, &nv, &ch, &s) != 4) return false;
            newval[st * 14 + r] = nv;
            sd[st * 14 + r] = s;
        }
    }
    for (int i = 0; i < 3; i++) std::getline(f, line);
    double old, nv, ch, s;
    if (sscanf(line.c_str(), "%lf %lf %lf %lf", &old, &nv, &ch, &s) != 4) return false;
    newval[28] = nv;
    sd[28] = s;
    return true;
}

} // namespace

TEST(KaltorFit, SyntheticAssignmentsFitBackToTheirConstants)
{
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE("fit type " + std::to_string(type));
        KtWorkDir wd;
        KtInput in = truth();
        int nasn = write_assignments(in, 3, "kaltor.asn");
        ASSERT_GT(nasn, 15);
        // Start from displaced constants with A, B, C of both states, the
        // origin and the lower dipole free.
        KtInput start = in;
        start.lo_abc[0] += 2.0; start.lo_abc[1] -= 0.7; start.lo_abc[2] += 0.4;
        start.up_abc[0] -= 1.5; start.up_abc[1] += 0.5; start.up_abc[2] -= 0.3;
        start.origin += 3.0;
        start.lo_dip[0] = 1.45;
        for (int i = 0; i < 3; i++) start.lo_fit_abc[i] = start.up_fit_abc[i] = 1;
        start.fit_origin = 1;
        start.dipfit[0] = 1;
        start.fittype = type;
        start.lsq_cutoff = 1000.0;
        write_input("kaltor.in", start);
        // One linear step per run; the next input file carries the constants on.
        for (int iter = 0; iter < 3; iter++) {
            ASSERT_EQ(run_kaltor({iter == 0 ? "kaltor.in" : "KALTOR.in"}), KT_EXIT_OK) << iter;
            ASSERT_TRUE(fs::exists("KALTOR.in"));
        }
        std::ifstream f("KALTOR.in");
        std::vector<double> vals;
        std::string tok;
        while (f >> tok) {
            if (tok[0] == '#') {
                std::getline(f, tok);
                continue;
            }
            vals.push_back(atof(tok.c_str()));
        }
        ASSERT_GT(vals.size(), 60u);
        // Value positions from the item order: lower A B C at 2-4, upper at
        // 28-30, origin at 53, lower dipole at 59-61.
        EXPECT_NEAR(vals[2], in.lo_abc[0], 2e-3);
        EXPECT_NEAR(vals[3], in.lo_abc[1], 2e-3);
        EXPECT_NEAR(vals[4], in.lo_abc[2], 2e-3);
        EXPECT_NEAR(vals[28], in.up_abc[0], 2e-3);
        EXPECT_NEAR(vals[29], in.up_abc[1], 2e-3);
        EXPECT_NEAR(vals[30], in.up_abc[2], 2e-3);
        EXPECT_NEAR(vals[53], in.origin, 2e-3);
        EXPECT_NEAR(vals[59], in.lo_dip[0], 1e-4);  // lower dipole a, Debye

        double nv[29], sd[29];
        ASSERT_TRUE(read_log_results("KALTOR.log", nv, sd));
        EXPECT_NEAR(nv[0], in.lo_abc[0], 2e-3);
        EXPECT_NEAR(nv[11], in.lo_dip[0], 2e-3);
        EXPECT_NEAR(nv[28], in.origin, 2e-3);
        EXPECT_EQ(sd[3], 0.0);  // DK fixed
        // The predicted list carries the observed frequencies beside the new ones.
        auto pred = read_line_list("KALTORd.a");
        int assigned = 0;
        for (const auto &l : pred)
            if (l.assigned) {
                EXPECT_NEAR(l.obs, l.calc, 2e-3);
                assigned++;
            }
        EXPECT_EQ(assigned, nasn);
    }
}

TEST(KaltorFit, AssignmentFileEdgeCases)
{
    KtWorkDir wd;
    KtInput in = truth();
    int nasn = write_assignments(in, 7, "kaltor.asn", false);
    ASSERT_GT(nasn, 3);
    write_input("kaltor.in", in);
    ASSERT_EQ(run_kaltor({}), KT_EXIT_OK);
    int assigned = 0;
    for (const auto &l : read_line_list("KALTOR.a")) assigned += l.assigned;
    EXPECT_EQ(assigned, nasn);  // the last line, without line end, is read

    std::ofstream("long.asn") << "  1 0 1 0.0 0 0 0 0.0 100000.0" << std::string(80, ' ') << "\n";
    in.asnname = "long.asn";
    write_input("kaltor.in", in);
    std::string err;
    EXPECT_EQ(run_kaltor({}, &err), KT_EXIT_INPUT);
    EXPECT_NE(err.find("longer than 99 characters"), std::string::npos) << err;
}

TEST(KaltorFit, RefusedFits)
{
    struct Case {
        const char *what;
        int every, nfree, dm, code;
        const char *message;
    } cases[] = {
        {"as many accepted lines as parameters", 0, 3, 0, KT_EXIT_RUNTIME, "more accepted lines"},
        {"fewer assignments than parameters", 0, 4, 0, KT_EXIT_RUNTIME, "STOP not enough assignments"},
        {"two delta-M lists", 5, 1, 2, KT_EXIT_RUNTIME, "change dm to 0 or 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KtWorkDir wd;
        KtInput in = truth();
        if (c.every) {
            write_assignments(in, c.every, "kaltor.asn");
        } else {
            int n = write_assignments(in, 1, "all.asn");
            ASSERT_GT(n, 3);
            std::ifstream f("all.asn");
            std::ofstream o("kaltor.asn");
            std::string line;
            for (int i = 0; i < 3 && std::getline(f, line); i++) o << line << "\n";
        }
        in.dm = c.dm;
        in.fittype = 2;
        in.lsq_cutoff = 1000.0;
        int free[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
        for (int i = 0; i < c.nfree; i++) {
            // Through a named pointer: GCC 12's bounds sanitizer drops a store
            // into the array a conditional expression picks.
            int *flags = free[i][0] ? in.up_fit_abc : in.lo_fit_abc;
            flags[free[i][1]] = 1;
        }
        write_input("kaltor.in", in);
        std::string err;
        EXPECT_EQ(run_kaltor({}, &err), c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(fs::exists("KALTOR.in"));
    }
}
