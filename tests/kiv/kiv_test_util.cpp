// Shared helpers of kiv's tests.
#include "kiv_test_util.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

KivDir::KivDir(bool with_standin)
{
  // wq95 is linked only when asked; tests of single functions pass false and write their own
  // script or none.
  if (with_standin) LinkStandIn();
}

void KivDir::LinkStandIn(const std::string &sub) const
{
  // create_directories accepts "." and nested folders; create_symlink throws if "wq95" already
  // exists there.
  fs::create_directories(Path() / sub);
  fs::create_symlink(WQ95_STANDIN, Path() / sub / "wq95");
}

void WriteFile(const std::string &name, const std::string &text)
{
  // Binary mode writes "\r\n" and every other byte exactly as given; trunc drops any earlier
  // content.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadFile(const std::string &name)
{
  std::ifstream in(name, std::ios::binary);
  // A missing file reads as "<missing>", so a comparison fails with a readable text instead of
  // throwing.
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string &name)
{
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts. The error
  // code turns a failure into false instead of an exception.
  return fs::exists(fs::symlink_status(name, ec));
}

void WriteFakeWq(const std::string &script)
{
  std::error_code ec;
  // An earlier "wq95" is removed first, since opening a linked one for writing would overwrite the
  // file it points to.
  fs::remove("wq95", ec);
  WriteFile("wq95", "#!/bin/sh\n" + script);
  // owner_all gives the owner read, write and execute, so the script can be run as "./wq95".
  fs::permissions("wq95", fs::perms::owner_all);
}

long StandInRuns()
{
  // One log line per run; with no log the count is 0.
  std::ifstream in("wq95.log");
  long n = 0;
  std::string line;
  while (std::getline(in, line)) n++;
  return n;
}

KivRun RunKiv(const std::vector<std::string> &args, const std::string &path)
{
  const char *old = getenv("PATH");
  std::string old_path = old ? old : "";
  if (!path.empty()) setenv("PATH", path.c_str(), 1);
  // The stand-in logs its runs into this folder, wherever kiv runs it.
  setenv("WQ95_LOG", (fs::current_path() / "wq95.log").c_str(), 1);
  KivRun r = RunProgram(KIV_EXE, args, fs::current_path());
  unsetenv("WQ95_LOG");
  if (!path.empty()) setenv("PATH", old_path.c_str(), 1);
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
  // Degrees to radians.
  const double t = hcf * std::acos(-1.0) / 180.0;
  const double ia = 3.0 * kMassH * std::pow(ch * std::sin(t), 2);
  // Positions along the symmetry axis: C at 0, F at cf, the hydrogens at ch cos(HCF).
  const double m[3] = {kMassC, kMassF, 3.0 * kMassH}, z[3] = {0.0, cf, ch * std::cos(t)};
  double mz = 0, msum = 0;
  for (int i = 0; i < 3; i++) {
    mz += m[i] * z[i];
    msum += m[i];
  }
  // The hydrogens' share about an axis perpendicular to the symmetry axis is half of I_a. The loop
  // adds each mass times its squared distance from the centre of mass along the axis.
  double ib = ia / 2.0;
  for (int i = 0; i < 3; i++) ib += m[i] * std::pow(z[i] - mz / msum, 2);
  *a = kMhzAmuA2 / ia;
  *b = kMhzAmuA2 / ib;
}

std::string KivInput(const std::string &zmat, long cycles, double threshold, const std::vector<double> &obs,
                     const std::vector<double> &sig, const std::string &rotors, const std::string &prms)
{
  std::ostringstream s;
  // 17 significant digits, so each double reads back as the same value.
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
    // strtod reads from just past the key; where no number follows, it gives 0.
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
