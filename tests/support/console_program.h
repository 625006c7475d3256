// Tests of the console programs' run control: snapshots of every file of a
// folder (to show that a refused, failed or stopped run changed nothing), a
// program started in the background to be stopped by a signal, and names of
// temporaries and scratch folders that killed runs leave.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/file_size_limit.h"
#include "support/run_program.h"
#include "vexa/core/console_run.h"

// Every file below a folder with its bytes ("<folder>" for a folder, what a
// symbolic link leads to, "<special file>" for a FIFO or a device), by path
// relative to it; the files of the test's own program runs left out. A file
// of more than 64 MiB (a sparse file standing for an input too large to be
// read) by its size and its first and last MiB.
inline std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path &folder) {
  std::map<std::string, std::string> snap;
  for (const auto &e : std::filesystem::recursive_directory_iterator(folder)) {
    std::string rel = std::filesystem::relative(e.path(), folder).string();
    if (rel == ".run_stdout" || rel == ".run_stderr") continue;
    // Links, FIFOs and devices by what they are: a FIFO would block the
    // read, a device never end it.
    const std::filesystem::file_status own = e.symlink_status();
    if (std::filesystem::is_symlink(own)) {
      snap[rel] = "<link to " + std::filesystem::read_symlink(e.path()).string() + ">";
    } else if (e.is_directory()) {
      snap[rel] = "<folder>";
    } else if (!std::filesystem::is_regular_file(own)) {
      snap[rel] = "<special file>";
    } else {
      // Read in one piece: the matrix files of the console programs run to
      // megabytes, which a character-by-character read takes seconds over.
      std::ifstream in(e.path(), std::ios::binary | std::ios::ate);
      const std::streamoff size = std::max<std::streamoff>(0, in.tellg());
      const std::streamoff part = size > (64 << 20) ? (1 << 20) : size;
      std::string bytes((size_t)part, '\0'), last;
      in.seekg(0);
      in.read(bytes.data(), (std::streamsize)bytes.size());
      bytes.resize((size_t)std::max<std::streamsize>(0, in.gcount()));
      if (part < size) {
        last.assign((size_t)part, '\0');
        in.seekg(size - part);
        in.read(last.data(), (std::streamsize)last.size());
        bytes = "<" + std::to_string(size) + " bytes> " + bytes + " ... " + last;
      }
      snap[rel] = std::move(bytes);
    }
  }
  return snap;
}

// "" when both snapshots are equal, else the paths that differ.
inline std::string SnapshotDiff(const std::map<std::string, std::string> &before,
                                const std::map<std::string, std::string> &after) {
  std::string diff;
  for (const auto &[name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end()) diff += " removed:" + name;
    else if (it->second != bytes) diff += " changed:" + name;
  }
  for (const auto &[name, bytes] : after)
    if (!before.count(name)) diff += " added:" + name;
  return diff;
}

// A program started in `folder` with standard input from /dev/null and its
// output caught in files of the folder, with extra environment entries
// ("NAME=value"); stopped and awaited by the test.
class StartedProgram {
 public:
  StartedProgram(const std::string &program, const std::vector<std::string> &args,
                 const std::filesystem::path &folder, const std::vector<std::string> &env_extra = {})
      : out_(folder / ".run_stdout"), err_(folder / ".run_stderr") {
    pid_ = SpawnProgram(program, args, folder, "/dev/null", out_, err_, env_extra);
  }
  ~StartedProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  // Waits until `ready` holds (polled every 10 ms) or `limit_s` passed.
  bool WaitUntil(const std::function<bool()> &ready, int limit_s = 60) {
    for (int ms = 0; ms < limit_s * 1000; ms += 10) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit code (-1 when the program did not exit by itself within the
  // limit or was ended by a signal it did not handle).
  int Wait(int limit_s = 60) {
    int status = 0;
    for (int ms = 0; ms < limit_s * 1000; ms += 10) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  std::string Out() const { return Slurp(out_); }
  std::string Err() const { return Slurp(err_); }
  void RemoveCapture() const {
    std::filesystem::remove(out_);
    std::filesystem::remove(err_);
  }

 private:
  static std::string Slurp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Runs `program` with `args` in the current folder and lets the commit's
// test hook kill it (SIGKILL) at `point` ("k", or "step:k" for the step-th
// journaled step of the run; CONSOLE_TEST_KILL_ENV). True when it was
// killed.
inline bool RunKilledInCommit(const std::string &program, const std::vector<std::string> &args,
                              const std::string &point) {
  StartedProgram p(program, args, std::filesystem::current_path(), {std::string(CONSOLE_TEST_KILL_ENV) + "=" + point});
  const bool killed = p.Wait() == -1;
  p.RemoveCapture();
  return killed;
}

// Two sets of files by name (the results of two runs): the same names, every
// file different, so that a folder can only hold one or the other whole.
inline void ExpectEveryFileDiffers(const std::map<std::string, std::string> &a,
                                   const std::map<std::string, std::string> &b, size_t count) {
  ASSERT_EQ(a.size(), count);
  ASSERT_EQ(b.size(), count);
  for (const auto &[name, bytes] : a) ASSERT_NE(bytes, b.at(name)) << name;
}

// The text file `path` with its line `line` (1-based) set to `text`; a
// missing last line end stays missing.
inline void SetFileLine(const std::filesystem::path &path, int line, const std::string &text) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out;
  in.close();
  size_t at = 0;
  for (int n = 1; at < all.size(); n++) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    out += (n == line ? text : all.substr(at, end - at)) + (end < all.size() ? "\n" : "");
    at = end + 1;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// RunProgram with files limited to `fsize` bytes (0: no limit), as on a disk
// that fills up.
inline ProgramRun RunProgramLimited(const std::string &program, const std::vector<std::string> &args,
                                    const std::filesystem::path &folder, long fsize) {
  if (fsize <= 0) return RunProgram(program, args, folder);
  FileSizeLimit limit((rlim_t)fsize);
  return RunProgram(program, args, folder);
}

// RunProgram in the current folder while it takes no new files (as a user
// meets it; root writes into it anyway, so callers skip as root).
inline ProgramRun RunInReadOnlyFolder(const std::string &program, const std::vector<std::string> &args) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::permissions(here, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  ProgramRun r = RunProgram(program, args, here);
  std::filesystem::permissions(here, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  return r;
}

// The stop signals and the exit codes they end a console program with.
struct StopSignal {
  int sig, code;
  const char *name;
};
inline const StopSignal kStopSignals[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};

// A process id that no process has (for names of temporaries that a killed
// run left): above every id the system hands out.
inline long DeadPid() { return 99999999L; }

// Whether a process runs with this id.
inline bool ProcessAlive(long pid) { return pid > 0 && kill((pid_t)pid, 0) == 0; }

// Names in `folder` that start with `prefix`.
inline std::vector<std::string> NamesStartingWith(const std::filesystem::path &folder, const std::string &prefix) {
  std::vector<std::string> v;
  for (const auto &e : std::filesystem::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0) v.push_back(n);
  }
  return v;
}
