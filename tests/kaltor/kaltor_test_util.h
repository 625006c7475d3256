// Helpers of the kaltor tests: a temporary working folder, an input file
// written from a settings record, and readers of the output files.
#pragma once

#include "kaltor/kaltor.h"
#include "support/temp_dir.h"

#include <filesystem>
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
// code; stderr_text receives what it printed on standard error.
int run_kaltor(const std::vector<std::string> &args, std::string *stderr_text = nullptr);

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

// Number of entries "kaltor-*" in the system's temporary folder.
int count_scratch_folders();
