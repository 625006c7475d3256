// Fatal exits of kaltor and the scratch folder that holds a run's temporary
// files. A fatal error prints its texts and unwinds to kaltor_main, which
// removes the scratch folder, so no temporary file outlives the run. Every
// file written into the scratch folder goes through a stream that keeps the
// first write that failed (a full TMPDIR): a run that then stumbles over a
// short temporary file ends with that cause and exit code 4.
#include "kaltor/nrutil.h"
#include "kaltor/kaltor.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/whole_input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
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
// The first file of the scratch folder that could not be written, with the
// cause ("" while none); the workers of several M values write at once.
static std::mutex g_scratch_mutex;
static std::string g_scratch_failure;

namespace {

void note_scratch_failure(const std::string &what, int err)
{
    std::lock_guard<std::mutex> lock(g_scratch_mutex);
    if (g_scratch_failure.empty()) g_scratch_failure = what + ": " + strerror(err ? err : EIO);
}

// A file of the scratch folder open for writing: its descriptor and name.
struct ScratchFile {
    int fd;
    std::string path;
};

ssize_t scratch_read(void *c, char *buf, size_t size)
{
    return read(((ScratchFile *)c)->fd, buf, size);
}

ssize_t scratch_write(void *c, const char *buf, size_t size)
{
    ScratchFile *f = (ScratchFile *)c;
    size_t done = 0;
    while (done < size) {
        ssize_t w = write(f->fd, buf + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            int err = w == 0 ? ENOSPC : errno;
            note_scratch_failure("the temporary file " + f->path + " cannot be written", err);
            errno = err;
            return (ssize_t)done;
        }
        done += (size_t)w;
    }
    return (ssize_t)size;
}

int scratch_seek(void *c, off64_t *pos, int whence)
{
    off64_t at = lseek64(((ScratchFile *)c)->fd, *pos, whence);
    if (at < 0) return -1;
    *pos = at;
    return 0;
}

int scratch_close(void *c)
{
    ScratchFile *f = (ScratchFile *)c;
    int r = close(f->fd);
    delete f;
    return r;
}

// The fatal exit of an error met after a write to the scratch folder failed:
// that failure is the cause, and the code that of outputs not written.
void scratch_failure_exit()
{
    std::string cause;
    {
        std::lock_guard<std::mutex> lock(g_scratch_mutex);
        cause = g_scratch_failure;
    }
    if (cause.empty()) return;
    fprintf(stderr, "run time error...\n%s\n...exiting program...and cleaning up\n\n", cause.c_str());
    fflush(stderr);
    throw KtFatal{KT_EXIT_OUTPUT};
}

} // namespace

void kt_outputs_begin(ConsoleOutputs *outs)
{
    g_outputs = outs;
}

void kt_outputs_commit()
{
    if (!g_outputs) return;
    ConsoleOutputs *outs = g_outputs;
    g_outputs = nullptr;
    // Outputs made from an input that changed since it was read are not put
    // in place.
    const std::string changed = RunInputsFault();
    if (!changed.empty()) input_error(changed.c_str());
    if (!outs->Commit()) {
        std::string msg = outs->Why() + (outs->Unchanged() ? " - no output file was changed" : "");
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
    scratch_failure_exit();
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
    scratch_failure_exit();
    fprintf(stderr, "Numerical Recipes run-time error...\n%s\n...now exiting to system...\n", msg);
    fflush(stderr);
    throw KtFatal{KT_EXIT_NUMERIC};
}

bool kt_scratch_open()
{
    {
        std::lock_guard<std::mutex> lock(g_scratch_mutex);
        g_scratch_failure.clear();
    }
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = fs::current_path(ec);
    ConsoleRemoveStale(base.string(), true);
    std::string templ = (base / (ConsoleScratchPrefix() + "XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        note_scratch_failure("the folder for the temporary files cannot be made in " + base.string(), errno);
        return false;
    }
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

void kt_scratch_check()
{
    scratch_failure_exit();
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
    std::string path = kt_path(name);
    if (mode[0] == 'r') return fopen(path.c_str(), mode);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (mode[0] == 'a' ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0) {
        note_scratch_failure("the temporary file " + path + " cannot be made", errno);
        return nullptr;
    }
    ScratchFile *f = new ScratchFile{fd, path};
    cookie_io_functions_t io = {scratch_read, scratch_write, scratch_seek, scratch_close};
    FILE *fp = fopencookie(f, mode, io);
    if (!fp) {
        close(fd);
        delete f;
    }
    return fp;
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
