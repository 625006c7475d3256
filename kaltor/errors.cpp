// Fatal exits of kaltor and the scratch folder that holds a run's temporary
// files. A fatal error prints its texts and unwinds to kaltor_main, which
// removes the scratch folder, so no temporary file outlives the run.
#include "kaltor/nrutil.h"
#include "kaltor/kaltor.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

// Path of the current run's scratch folder; set before any worker starts and
// only read while they run.
static std::string g_scratch;

void run_time_error(const char *msg)
{
    fprintf(stderr, "run time error...\n%s\n...exiting program...and cleaning up\n\n", msg);
    fflush(stderr);
    throw KtFatal{KT_EXIT_RUNTIME};
}

void input_error(const char *msg)
{
    fprintf(stderr, "run time error...\n%s\n...exiting program...and cleaning up\n\n", msg);
    fflush(stderr);
    throw KtFatal{KT_EXIT_INPUT};
}

void nrerror(const char *msg)
{
    fprintf(stderr, "Numerical Recipes run-time error...\n%s\n...now exiting to system...\n", msg);
    fflush(stderr);
    throw KtFatal{KT_EXIT_NUMERIC};
}

bool kt_scratch_open()
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = fs::current_path(ec);
    std::string templ = (base / "kaltor-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    g_scratch = buf.data();
    return true;
}

void kt_scratch_close()
{
    if (g_scratch.empty()) return;
    std::error_code ec;
    fs::remove_all(g_scratch, ec);
    g_scratch.clear();
}

std::string kt_path(const std::string &name)
{
    if (g_scratch.empty()) return name;
    return g_scratch + "/" + name;
}

FILE *kt_fopen(const std::string &name, const char *mode)
{
    return fopen(kt_path(name).c_str(), mode);
}

void kt_remove(const std::string &name)
{
    std::remove(kt_path(name).c_str());
}

bool kt_exists(const std::string &name)
{
    std::error_code ec;
    return fs::exists(kt_path(name), ec);
}
