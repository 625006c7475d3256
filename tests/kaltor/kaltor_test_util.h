// Helpers of the kaltor tests: a temporary working folder, an input file
// written from a settings record, and readers of the output files.
#pragma once

#include "kaltor/kaltor.h"
#include "support/temp_dir.h"

#include <array>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <vector>

// Settings of one kaltor input file (defaults: a prolate near-symmetric top).
struct KtInput {
    int jmax = 3, mmax = 3;
    double lo_abc[3] = {3000.0, 1000.0, 900.0};
    int lo_fit_abc[3] = {0, 0, 0};
    double lo_tilt[3] = {0, 0, 0};
    double lo_p[3] = {0, 0, 0};
    int lo_fit_p[3] = {0, 0, 0};
    double lo_dist[5] = {0, 0, 0, 0, 0};
    int lo_fit_dist[5] = {0, 0, 0, 0, 0};
    int updelta = 0;
    double up_abc[3] = {2990.0, 995.0, 896.0};
    int up_fit_abc[3] = {0, 0, 0};
    double up_tilt[3] = {0, 0, 0};
    double up_p[3] = {0, 0, 0};
    int up_fit_p[3] = {0, 0, 0};
    double up_dist[5] = {0, 0, 0, 0, 0};
    int up_fit_dist[5] = {0, 0, 0, 0, 0};
    double origin = 100000.0;
    int fit_origin = 0;
    int tm_met = 0;
    double tm[3] = {1, 0, 0};
    double lo_dip[3] = {1.5, 0, 0};
    double up_dip[3] = {1.2, 0, 0};
    double field = 1000.0;
    int dm = 0;
    int dipfit[7] = {0, 0, 0, 0, 0, 0, 0};
    int trueint = 0;
    int basis = 1;
    double temperature = 0.0;
    int dksearch = 3;
    double cutoff = 0.0;
    double lsq_cutoff = 5.0, uncertainty = 0.1;
    std::string outname = "KALTOR", asnname = "kaltor.asn";
    int fittype = 0;
};

void write_input(const std::string &path, const KtInput &in);

// A fresh folder under the system's temporary folder that is the current
// folder while the object lives, with its own temporary folder (TMPDIR) so
// that runs of parallel tests never see each other's scratch folders;
// removed afterwards.
class KtWorkDir : public TempDir {
public:
    KtWorkDir();
    ~KtWorkDir();
    std::filesystem::path path() const { return Path(); }
private:
    std::string old_tmp_;
    bool had_tmp_ = false;
};

// Runs kaltor in the current folder with the given arguments; returns the exit
// code; stderr_text and stdout_text receive what it printed on standard error
// and standard output.
int run_kaltor(const std::vector<std::string> &args, std::string *stderr_text = nullptr,
               std::string *stdout_text = nullptr);

// Runs f in this process; the exit code of the fatal error it ends with (-1:
// none), and in *message what it printed on standard error.
int kt_fatal_code(const std::function<void()> &f, std::string *message = nullptr);

// One line of an in-field text list.
struct KtLine {
    char band;
    int up[4], lo[4];
    double inten, obs, calc;
    bool assigned;
};
std::vector<KtLine> read_line_list(const std::string &path);
std::vector<double> read_doubles(const std::string &path);
std::string read_text(const std::string &path);

// The lines of lower M m_lo and upper M m_up (m_up - m_lo 0, 1 or -1) from
// the eigen files of both states in the scratch folder: the true-intensity
// calculators (transition moment tm[1..3], temperature 0, every line kept)
// and the merge. Key: lower J Ka Kc, upper J Ka Kc; value: frequency and
// strength.
using KtLineKey = std::array<int, 6>;
std::map<KtLineKey, std::pair<double, double>> kt_merged_lines(int m_lo, int m_up, int jmax, double tm[4]);
// "(J,Ka,Kc) M m_up <- (J,Ka,Kc) M m_lo" of a line key, for messages.
std::string kt_line_name(const KtLineKey &k, int m_lo, int m_up);

// Number of entries "kaltor-*" in the system's temporary folder.
int count_scratch_folders();
