// Runs a built program as another user, as root does through setpriv: that
// user's id, its group as the only group, no capability inherited. The other
// user may be unable to reach the build tree (a checkout under root's home
// folder, mode 0700, is closed to every other user), and a program that
// user runs starts its own programs as that user: so the program and every
// executable it starts run from copies in a folder of the test's scratch
// folder that every user may enter. Every run of a test as another user goes
// through RunAsUser.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

struct OtherUser {
  uid_t uid;
  gid_t gid;
};

// Copies `program` and the executables `starts` it finds on its PATH (the
// stand-in of an outside program, each under its own name) into the folder
// "as-user" of `scratch`, opens `scratch` and that folder to every user
// (mode 0755 added to their bits), and runs the copy of `program` with
// `args` in `folder` as `user`, the copies' folder first on its PATH (and
// copies of the suppression files that sanitizer options name).
// `scratch` lies below the system's temporary folder, which every user may
// enter; `folder` is the test's to open to the user.
inline ProgramRun RunAsUser(const OtherUser &user, const std::filesystem::path &scratch, const std::string &program,
                            const std::vector<std::string> &args, const std::filesystem::path &folder,
                            const std::vector<std::string> &starts = {}, int limit_s = 120) {
  namespace fs = std::filesystem;
  const fs::perms reachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  const fs::path copies = scratch / "as-user";
  fs::create_directories(copies);
  for (const fs::path &f : {scratch, copies}) fs::permissions(f, reachable, fs::perm_options::add);
  // Each copy is written beside its name and renamed over it: a copy that an
  // earlier run still executes is never written into.
  auto copy = [&](const std::string &from) {
    const fs::path to = copies / fs::path(from).filename(), part = copies / (".part-" + to.filename().string());
    fs::copy_file(from, part, fs::copy_options::overwrite_existing);
    fs::permissions(part, reachable);
    fs::rename(part, to);
    return to.string();
  };
  const std::string copied = copy(program);
  for (const std::string &s : starts) copy(s);
  const char *path = getenv("PATH");
  std::vector<std::string> env = {"PATH=" + copies.string() + ":" + (path ? path : "/usr/bin:/bin")};
  // A sanitizer build reads the suppressions its options name when the
  // program starts: the run gets copies of them too.
  for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char *options = getenv(name);
    if (options == nullptr) continue;
    std::string rewritten, item;
    std::istringstream in(options);
    while (std::getline(in, item, ':')) {
      if (item.rfind("suppressions=", 0) == 0) item = "suppressions=" + copy(item.substr(13));
      rewritten += (rewritten.empty() ? "" : ":") + item;
    }
    env.push_back(std::string(name) + "=" + rewritten);
  }
  std::vector<std::string> command = {"--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                                      "--groups=" + std::to_string(user.gid), "--inh-caps=-all", copied};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", command, folder, limit_s, "/dev/null", env);
}
