// Runs a built program as a user runs it from a shell: in a given folder,
// with standard input from /dev/null (nobody at a terminal) or from a file
// the test names, without a
// display, standard output and standard error caught in files. A program
// still running after `limit_s` seconds is killed (code -1): a run that
// should end by itself must not hold the suite.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

struct ProgramRun {
  int code = -1;  // exit code; -1 when it did not exit normally
  std::string out, err;
};

// The lines of a program's output, without their line ends.
inline std::vector<std::string> OutputLines(const std::string &text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Starts `program` with `args` in `folder`: standard input from `input`,
// standard output and error into the files `out` and `err`, the environment
// of this process less its display variables plus `env_extra` ("NAME=value").
// Returns the process id, or -1 when it cannot start.
inline pid_t SpawnProgram(const std::string &program, const std::vector<std::string> &args,
                          const std::filesystem::path &folder, const std::string &input,
                          const std::filesystem::path &out, const std::filesystem::path &err,
                          const std::vector<std::string> &env_extra = {}) {
  std::vector<std::string> env_store;
  // An entry of env_extra replaces the inherited one of its name: the
  // program would see only the first of two (a TMPDIR the test sets after
  // the one the test itself runs with would never reach it).
  auto replaced = [&](const std::string &v) {
    for (const std::string &x : env_extra) {
      const size_t name = x.find('=');
      if (name != std::string::npos && v.compare(0, name + 1, x, 0, name + 1) == 0) return true;
    }
    return false;
  };
  for (char **e = environ; *e; e++) {
    std::string v = *e;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0)
      continue;
    if (replaced(v)) continue;
    env_store.push_back(v);
  }
  env_store.insert(env_store.end(), env_extra.begin(), env_extra.end());
  std::vector<char *> envp;
  for (std::string &v : env_store) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> store = {program};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return spawned == 0 ? pid : -1;
}

// Runs `program` as SpawnProgram starts it, `env_extra` added to its
// environment, and waits for its end.
inline ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &args,
                             const std::filesystem::path &folder, int limit_s = 120,
                             const std::string &input = "/dev/null",
                             const std::vector<std::string> &env_extra = {}) {
  ProgramRun run;
  // The captured streams live beside the system's temporary files, so that a
  // folder that takes no files can be the program's folder.
  static std::atomic<int> serial{0};
  const std::string stem = "run_" + std::to_string((long)getpid()) + "_" + std::to_string(serial++);
  const std::filesystem::path out_file = std::filesystem::temp_directory_path() / (stem + ".stdout"),
                              err_file = std::filesystem::temp_directory_path() / (stem + ".stderr");
  pid_t pid = SpawnProgram(program, args, folder, input, out_file, err_file, env_extra);
  if (pid < 0) return run;
  int status = 0;
  bool ended = false;
  for (int waited_ms = 0; waited_ms < limit_s * 1000; waited_ms += 10) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    usleep(10000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.code = WEXITSTATUS(status);
  }
  auto slurp = [](const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  run.out = slurp(out_file);
  run.err = slurp(err_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return run;
}

// One command line of a program and what it must answer: its exit code, and
// a text each stream holds ("": the stream stays empty).
struct CommandLineCase {
  const char *name;  // the case's test name
  std::vector<std::string> args;
  int code;
  std::string out_has, err_has;
};

// Runs the command line in `folder` and checks the answer.
inline ProgramRun ExpectCommandLine(const std::string &program, const CommandLineCase &c,
                                    const std::filesystem::path &folder) {
  ProgramRun run = RunProgram(program, c.args, folder);
  EXPECT_EQ(run.code, c.code);
  if (c.out_has.empty())
    EXPECT_EQ(run.out, "");
  else
    EXPECT_NE(run.out.find(c.out_has), std::string::npos) << run.out;
  if (c.err_has.empty())
    EXPECT_EQ(run.err, "");
  else
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
  return run;
}
