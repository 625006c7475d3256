// Helpers of the kaltor tests.
#include "kaltor_test_util.h"
#include "kaltor/nrutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Every item gets a '#' comment line, then one line of values, each with a leading blank. A failed
// fopen ends the function through ASSERT_NE, and nothing is written.
void write_input(const std::string &path, const KtInput &in)
{
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // %.17g is enough to read any double back exactly, so the settings reach the reader unchanged.
    auto d3 = [&](const double *v) { fprintf(fp, " %.17g %.17g %.17g\n", v[0], v[1], v[2]); };
    auto i3 = [&](const int *v) { fprintf(fp, " %i %i %i\n", v[0], v[1], v[2]); };
    auto d5 = [&](const double *v) { fprintf(fp, " %.17g %.17g %.17g %.17g %.17g\n", v[0], v[1], v[2], v[3], v[4]); };
    auto i5 = [&](const int *v) { fprintf(fp, " %i %i %i %i %i\n", v[0], v[1], v[2], v[3], v[4]); };
    fprintf(fp, "# J MAX AND M MAX\n %i %i\n", in.jmax, in.mmax);
    fprintf(fp, "# LOWER STATE RIGID ROTOR CONSTANTS (A/B/C)\n"); d3(in.lo_abc);
    fprintf(fp, "# FIT ON|OFF 1|0\n"); i3(in.lo_fit_abc);
    fprintf(fp, "# LOWER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n"); d3(in.lo_tilt);
    fprintf(fp, "# LOWER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n"); d3(in.lo_p);
    fprintf(fp, "# FIT ON|OFF 1|0\n"); i3(in.lo_fit_p);
    fprintf(fp, "# LOWER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n"); d5(in.lo_dist);
    fprintf(fp, "# FIT ON|OFF 1|0\n"); i5(in.lo_fit_dist);
    fprintf(fp, "# UPPER STATE RR CONSTANTS AS ABS OR DELTA 0|1\n %i\n", in.updelta);
    fprintf(fp, "# UPPER STATE RIGID ROTOR CONSTANTS (A/B/C)\n"); d3(in.up_abc);
    fprintf(fp, "# FIT ON|OFF 1|0\n"); i3(in.up_fit_abc);
    fprintf(fp, "# UPPER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n"); d3(in.up_tilt);
    fprintf(fp, "# UPPER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n"); d3(in.up_p);
    fprintf(fp, "# FIT ON|OFF 1|0\n"); i3(in.up_fit_p);
    fprintf(fp, "# UPPER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n"); d5(in.up_dist);
    fprintf(fp, "# FIT ON|OFF 1|0\n"); i5(in.up_fit_dist);
    fprintf(fp, "# ORIGIN AND FIT ON|OFF 1|0\n %.17g %i\n", in.origin, in.fit_origin);
    fprintf(fp, "# TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1\n %i\n", in.tm_met);
    fprintf(fp, "# TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)\n"); d3(in.tm);
    fprintf(fp, "# LOWER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n"); d3(in.lo_dip);
    fprintf(fp, "# UPPER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n"); d3(in.up_dip);
    fprintf(fp, "# FIELD STRENGTH (VOLTS/CM) AND DIRECTION (AS delta M)\n %.17g %i\n", in.field, in.dm);
    fprintf(fp, "# FIT LOWER DIPOLE MOMENT COMPONENTS A/B/C\n"); i3(in.dipfit);
    // dipfit[0..2] are the lower flags, dipfit[3..5] the upper flags, and dipfit[6] the field's
    // flag, written on the next line with trueint.
    fprintf(fp, "# FIT UPPER DIPOLE MOMENT COMPONENTS A/B/C\n"); i3(in.dipfit + 3);
    fprintf(fp, "# FIT FIELD STRENGTH AND CALC TRUE INTENSITIES (0|1 = NO|YES)\n %i %i\n", in.dipfit[6], in.trueint);
    fprintf(fp, "# BASIS SET SIZE TO USE (+/- J TO INCLUDE)\n %i\n", in.basis);
    fprintf(fp, "# ROTATIONAL TEMPERATURE (K)\n %.17g\n", in.temperature);
    // The spin weights are always written as 1 1 1 1; cases that need other weights replace this
    // text.
    fprintf(fp, "# NUCLEAR SPIN WEIGHTS (EE/EO/OE/OO)\n 1 1 1 1\n");
    fprintf(fp, "# DELTA K SEARCH PARAMETER\n %i\n", in.dksearch);
    fprintf(fp, "# CUTOFF INTENSITY \n %.17g\n", in.cutoff);
    fprintf(fp, "# LEAST SQUARES FIT CUTOFF AND LINE POSITION UNCERTAINTY\n %.17g %.17g\n", in.lsq_cutoff, in.uncertainty);
    // Names are printed as they stand, so a blank, '#', CR or tab in them reaches the reader; the
    // refusal cases rely on this.
    fprintf(fp, "# OUTPUT FILE NAME (WITHOUT EXTENSIONS, \".a\" WILL BE ADDED)\n %s\n", in.outname.c_str());
    fprintf(fp, "# ASSIGNMENT FILE NAME\n %s\n", in.asnname.c_str());
    fprintf(fp, "# FITTING TYPE\n %i\n", in.fittype);
    fclose(fp);
}

KtWorkDir::KtWorkDir() : TempDir("kaltortest_")
{
    // A tmp folder inside the work folder, which TMPDIR then names, so each test's scratch folders
    // stay in its own folder.
    fs::create_directories(Path() / "tmp");
    const char *t = getenv("TMPDIR");
    // had_tmp_ tells an unset TMPDIR from a set one, so the destructor can unset it rather than
    // leave an empty value.
    had_tmp_ = t != nullptr;
    if (t) old_tmp_ = t;
    setenv("TMPDIR", (Path() / "tmp").c_str(), 1);
}

KtWorkDir::~KtWorkDir()
{
    // Puts TMPDIR back as it was before construction.
    if (had_tmp_) setenv("TMPDIR", old_tmp_.c_str(), 1);
    else unsetenv("TMPDIR");
}

int kt_fatal_code(const std::function<void()> &f, std::string *message)
{
    testing::internal::CaptureStderr();
    int code = -1;
    // Only KtFatal is caught; code stays -1 when f returns normally. Standard error is captured
    // either way and handed back in message.
    try {
        f();
    } catch (const KtFatal &e) {
        code = e.code;
    }
    std::string text = testing::internal::GetCapturedStderr();
    if (message) *message = text;
    return code;
}

int run_kaltor(const std::vector<std::string> &args, std::string *stderr_text, std::string *stdout_text)
{
    // The strings live in store for the whole call, so the char pointers in argv stay valid.
    // argv[0] is "kaltor" and the array ends with a null pointer, as a real argv does.
    std::vector<std::string> store = {"kaltor"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = kaltor_main((int)store.size(), argv.data());
    // Both streams are captured around kaltor_main, so nothing it prints reaches the test output.
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    if (stderr_text) *stderr_text = err;
    if (stdout_text) *stdout_text = out;
    return code;
}

std::vector<KtLine> read_line_list(const std::string &path)
{
    std::vector<KtLine> out;
    std::ifstream f(path);
    std::string s;
    while (std::getline(f, s)) {
        KtLine l{};
        // The first character is the band, and the fields start at column 2. The M values are read
        // as doubles and truncated into up[3] and lo[3].
        l.band = s[0];
        double um, lm, omc;
        int n = sscanf(s.c_str() + 2, "%d %d %d %lf %d %d %d %lf %lf %lf %lf %lf", &l.up[0], &l.up[1], &l.up[2], &um,
                       &l.lo[0], &l.lo[1], &l.lo[2], &lm, &l.inten, &l.obs, &l.calc, &omc);
        EXPECT_GE(n, 11) << s;
        l.up[3] = (int)um;
        l.lo[3] = (int)lm;
        // A line is taken as assigned when all twelve fields are read, i.e. the
        // observed-minus-calculated value is present. Eleven fields (no such value) is still
        // accepted.
        l.assigned = n == 12;
        out.push_back(l);
    }
    return out;
}

std::vector<double> read_doubles(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<double> v;
    double x;
    while (f.read(reinterpret_cast<char *>(&x), sizeof x)) v.push_back(x);
    return v;
}

std::string read_text(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream ss;
    // A missing file gives an empty string, not an error.
    ss << f.rdbuf();
    return ss.str();
}

int count_scratch_folders()
{
    int n = 0;
    // temp_directory_path follows TMPDIR, so under KtWorkDir only this test's scratch folders are
    // counted. rfind at position 0 is a prefix test.
    for (auto &e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().rfind("kaltor-", 0) == 0) n++;
    return n;
}

std::map<KtLineKey, std::pair<double, double>> kt_merged_lines(int m_lo, int m_up, int jmax, double tm[4])
{
    const int dm = m_up - m_lo;
    // delta M of 0 uses the TRS file family and delta M of +1 or -1 uses TRS1.
    const char *raw[2] = {dm == 0 ? "TRSDAT1.dbs" : "TRS1DAT1.dbs", dm == 0 ? "TRSDAT4.dbs" : "TRS1DAT4.dbs"};
    // Files 1 and 4 are created empty before the calculators run.
    for (const char *f : raw) fclose(kt_fopen(f, "wb"));
    KTCALC c{jmax, tm, 0.0, -1.0, 99, 0.0, 0};
    int n = 0;
    // n is the total of the contributions the three calculators store; addfun merges that many
    // into lines.
    if (dm == 0) n = transclc0gs(0, m_lo, c) + transclc0gm(0, m_lo, c) + transclc0gp(0, m_lo, c);
    if (dm == 1)
        n = transclcp1gs(0, m_lo, m_up, c) + transclcp1gm(0, m_lo, m_up, c) + transclcp1gp(0, m_lo, m_up, c);
    if (dm == -1)
        n = transclcm1gs(0, m_lo, m_up, c) + transclcm1gm(0, m_lo, m_up, c) + transclcm1gp(0, m_lo, m_up, c);
    testing::internal::CaptureStdout();
    const int merged = addfun(dm == 0 ? 0 : 1, n, -1.0, 1, 0);
    // addfun's printout is captured and discarded.
    testing::internal::GetCapturedStdout();
    // Each merged line is 30 doubles in file 2 and 10 shorts in file 3.
    std::vector<double> d(30 * (size_t)merged);
    std::vector<short> q(10 * (size_t)merged);
    FILE *f2 = kt_fopen(dm == 0 ? "TRSDAT2.dbs" : "TRS1DAT2.dbs", "rb");
    FILE *f3 = kt_fopen(dm == 0 ? "TRSDAT3.dbs" : "TRS1DAT3.dbs", "rb");
    std::map<KtLineKey, std::pair<double, double>> out;
    // On a missing file or a short read, the failure is recorded and an empty map is returned.
    if (!f2 || !f3 || fread(d.data(), sizeof(double), d.size(), f2) != d.size() ||
        fread(q.data(), sizeof(short), q.size(), f3) != q.size()) {
        ADD_FAILURE() << "line files of M " << m_lo << " -> " << m_up;
    } else {
        for (int r = 0; r < merged; r++) {
            // In each row, l[2..4] is the lower J Ka Kc, l[5] the lower M, l[6..8] the upper J Ka
            // Kc and l[9] the upper M. d[0] and d[1] of the row give the frequency and strength.
            const short *l = &q[10 * (size_t)r];
            EXPECT_EQ(l[5], m_lo);
            EXPECT_EQ(l[9], m_up);
            const KtLineKey key{l[2], l[3], l[4], l[6], l[7], l[8]};
            // A key seen twice fails the test; the later line then overwrites the earlier.
            EXPECT_EQ(out.count(key), 0u) << kt_line_name(key, m_lo, m_up) << " listed twice";
            out[key] = {d[30 * (size_t)r], d[30 * (size_t)r + 1]};
        }
    }
    if (f2) fclose(f2);
    if (f3) fclose(f3);
    return out;
}

std::string kt_line_name(const KtLineKey &k, int m_lo, int m_up)
{
    std::ostringstream os;
    // The key holds the lower state first, but the name prints the upper state first.
    os << "(" << k[3] << "," << k[4] << "," << k[5] << ") M " << m_up << " <- (" << k[0] << "," << k[1] << "," << k[2]
       << ") M " << m_lo;
    return os.str();
}
