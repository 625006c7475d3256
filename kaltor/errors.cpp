// Fatal exits of kaltor and the scratch folder that holds a run's temporary
// files. A fatal error prints its texts and unwinds to kaltor_main, which
// removes the scratch folder, so no temporary file outlives the run.
#include "kaltor/nrutil.h"
#include "kaltor/kaltor.h"
#include "vexa/core/console_run.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

// Path of the current run's scratch folder; set before any worker starts and
// only read while they run.
static std::string g_scratch;
static int g_scratch_stop = 0;
// The output set of the run in progress (null outside a run) and the set of
// a writer used on its own.
static ConsoleOutputs *g_outputs = nullptr;
static ConsoleOutputs *g_single = nullptr;

void kt_outputs_begin(ConsoleOutputs *outs)
{
    g_outputs = outs;
}

void kt_outputs_commit()
{
    if (!g_outputs) return;
    ConsoleOutputs *outs = g_outputs;
    g_outputs = nullptr;
    if (!outs->Commit()) {
        std::string msg = outs->Why() + " - no output file was changed";
        output_error(msg.c_str());
    }
}

void kt_outputs_end()
{
    if (g_outputs) g_outputs->Abandon();
    g_outputs = nullptr;
}

FILE *kt_out_open(const std::string &name, const char *mode)
{
    ConsoleOutputs *outs = g_outputs;
    if (!outs) {
        if (!g_single) g_single = new ConsoleOutputs;
        outs = g_single;
    }
    FILE *fp = outs->Open(name, mode);
    if (!fp) {
        std::string msg = outs->Why() + (g_outputs ? " - no output file was changed" : "");
        if (!g_outputs) outs->Abandon();
        output_error(msg.c_str());
    }
    return fp;
}

void kt_out_close(const std::string &name)
{
    ConsoleOutputs *outs = g_outputs ? g_outputs : g_single;
    if (!outs) return;
    bool ok = outs->Flush(name);
    if (ok && !g_outputs) ok = outs->Commit();
    if (!ok) {
        std::string msg = outs->Why() + (g_outputs ? " - no output file was changed" : "");
        if (!g_outputs) outs->Abandon();
        output_error(msg.c_str());
    }
}

std::string kt_out_read_path(const std::string &name)
{
    std::string tmp = g_outputs ? g_outputs->TempPath(name) : std::string();
    return tmp.empty() ? name : tmp;
}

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

void output_error(const char *msg)
{
    fprintf(stderr, "run time error...\n%s\n...exiting program...and cleaning up\n\n", msg);
    fflush(stderr);
    throw KtFatal{KT_EXIT_OUTPUT};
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
    ConsoleRemoveStale(base.string(), true);
    std::string templ = (base / (ConsoleScratchPrefix() + "XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    g_scratch = buf.data();
    std::string path = g_scratch;
    // Workers may still create files in it while a stop removes it.
    g_scratch_stop = ConsoleAtStop([path] {
        for (int i = 0; i < 5; i++) {
            std::error_code e;
            fs::remove_all(path, e);
            if (!fs::exists(path, e)) break;
        }
    });
    return true;
}

void kt_scratch_close()
{
    if (g_scratch_stop) ConsoleStopCancel(g_scratch_stop);
    g_scratch_stop = 0;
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
