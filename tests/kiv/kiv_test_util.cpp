// Shared helpers of kiv's tests.
#include "kiv_test_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
extern char **environ;

KivDir::KivDir(bool with_standin)
{
  if (with_standin) LinkStandIn();
}

void KivDir::LinkStandIn(const std::string &sub) const
{
  fs::create_directories(Path() / sub);
  fs::create_symlink(WQ95_STANDIN, Path() / sub / "wq95");
}

void WriteFile(const std::string &name, const std::string &text)
{
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadFile(const std::string &name)
{
  std::ifstream in(name, std::ios::binary);
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string &name)
{
  std::error_code ec;
  return fs::exists(fs::symlink_status(name, ec));
}

void WriteFakeWq(const std::string &script)
{
  std::error_code ec;
  fs::remove("wq95", ec);
  WriteFile("wq95", "#!/bin/sh\n" + script);
  fs::permissions("wq95", fs::perms::owner_all);
}

long StandInRuns()
{
  std::ifstream in("wq95.log");
  long n = 0;
  std::string line;
  while (std::getline(in, line)) n++;
  return n;
}

KivRun RunKiv(const std::vector<std::string> &args, const std::string &path)
{
  std::vector<std::string> argv_s{KIV_EXE};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char **e = environ; *e; ++e)
    if (path.empty() || strncmp(*e, "PATH=", 5) != 0) env_s.push_back(*e);
  if (!path.empty()) env_s.push_back("PATH=" + path);
  std::vector<char *> envp;
  for (std::string &e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The console goes to files of a folder of its own, removed afterwards.
  fs::path console = fs::current_path() / "console";
  fs::create_directories(console);
  std::string out_name = (console / "out").string(), err_name = (console / "err").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  KivRun r{-1, "", ""};
  if (posix_spawn(&pid, KIV_EXE, &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadFile(out_name);
  r.err = ReadFile(err_name);
  std::error_code ec;
  fs::remove_all(console, ec);
  return r;
}

std::string Ch3fZMatrix(double cf, double ch, double hcf)
{
  char buf[512];
  snprintf(buf, sizeof buf,
           "C\nF  1 CF\nH  1 CH 2 HCF\nH  1 CH 2 HCF 3 D1\nH  1 CH 2 HCF 3 D2\n\n"
           "CF   %.10f\nCH   %.10f\nHCF  %.10f\nD1 = 120.0\nD2  -120.0\n",
           cf, ch, hcf);
  return buf;
}

void Ch3fConstants(double cf, double ch, double hcf, double *a, double *b)
{
  const double t = hcf * std::acos(-1.0) / 180.0;
  const double ia = 3.0 * kMassH * std::pow(ch * std::sin(t), 2);
  // Positions along the symmetry axis: C at 0, F at cf, the hydrogens at ch cos(HCF).
  const double m[3] = {kMassC, kMassF, 3.0 * kMassH}, z[3] = {0.0, cf, ch * std::cos(t)};
  double mz = 0, msum = 0;
  for (int i = 0; i < 3; i++) {
    mz += m[i] * z[i];
    msum += m[i];
  }
  double ib = ia / 2.0;
  for (int i = 0; i < 3; i++) ib += m[i] * std::pow(z[i] - mz / msum, 2);
  *a = kMhzAmuA2 / ia;
  *b = kMhzAmuA2 / ib;
}

std::string KivInput(const std::string &zmat, long cycles, double threshold, const std::vector<double> &obs,
                     const std::vector<double> &sig, const std::string &rotors, const std::string &prms)
{
  std::ostringstream s;
  s.precision(17);
  s << zmat << "\n" << cycles << " " << threshold << "\n" << obs.size() << "\n";
  for (double v : obs) s << v << " ";
  s << "\n";
  for (double v : sig) s << v << " ";
  s << "\n" << rotors << "\n" << prms << "\n";
  return s.str();
}

std::vector<double> ValuesAfter(const std::string &text, const std::string &key)
{
  std::vector<double> v;
  size_t pos = 0;
  while ((pos = text.find(key, pos)) != std::string::npos) {
    pos += key.size();
    v.push_back(std::strtod(text.c_str() + pos, nullptr));
  }
  return v;
}

std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
