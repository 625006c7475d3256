// kiv's link to the outside Z-matrix program and the evaluation of one
// geometry: the program is started from an argument vector with its standard
// streams redirected (no shell) and awaited; its rotational constants and
// principal-axis coordinates are read back and turned into moments of
// inertia and rotor-axis angles. Old outputs are deleted before every run, so
// a run that writes nothing can never hand stale values to the fit.
#include "kiv/kiv.h"
#include "kiv/text.h"
#include "vexa/rotor/rotor_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "vexa/core/console_run.h"

namespace {

std::wstring g_program;
bool g_program_set = false;
long g_timeout_s = KIV_WQ_TIMEOUT_S;

}  // namespace

void KivSetWq(const std::wstring &program, long timeout_s)
{
  g_program = program;
  g_program_set = true;
  g_timeout_s = timeout_s;
}

bool RunWq()
{
  remove("wq.out");
  remove("coord.out");
  std::wstring program = g_program_set ? g_program : PlatformFindProgram(L"" KIV_WQ_PROGRAM);
  if (program.empty()) {
    KivError("Z-MATRIX PROGRAM [%s] NOT FOUND IN THE CURRENT FOLDER OR ON THE PATH!\n", KIV_WQ_PROGRAM);
    return false;
  }
  fflush(stdout);
  // The program leads a process group of its own: a time-out or a stop of
  // kiv ends it with everything it started.
  PlatformStdio stdio{L"" KIV_WQ_KEYS, L"" KIV_WQ_MENU};
  stdio.own_group = true;
  HANDLE h;
  int stop_id = 0;
  {
    // A stop waits until the program's end is among the stop actions: one
    // that came between the start and that would leave the program running.
    ConsoleStopGuard guard;
    h = PlatformStartProgram({program}, L"", stdio);
    if (h) {
      const DWORD pid = GetProcessId(h);
      stop_id = ConsoleAtStop([pid] { PlatformEndProgramGroupId(pid); });
    }
  }
  if (!h) {
    KivError("FAILED TO START Z-MATRIX PROGRAM [%s] WITH INPUT [%s] AND OUTPUT [%s]!\n",
             PlatformToUtf8(program).c_str(), KIV_WQ_KEYS, KIV_WQ_MENU);
    return false;
  }
  DWORD wait = g_timeout_s <= 0 ? INFINITE : (DWORD)std::min<long>(g_timeout_s, 4000000L) * 1000u;
  bool ended = WaitForSingleObject(h, wait) == WAIT_OBJECT_0;
  if (!ended) {
    PlatformEndProgramGroup(h);
    WaitForSingleObject(h, 10000);
  }
  ConsoleStopCancel(stop_id);
  CloseHandle(h);
  if (!ended) {
    KivError("Z-MATRIX PROGRAM [%s] DID NOT END WITHIN %ld S - ENDED (SEE --timeout)\n", PlatformToUtf8(program).c_str(),
             g_timeout_s);
    return false;
  }
  return true;
}

int ReadRotConstants(double rc[3])
{
  const char *flnm = "wq.out";
  FILE *fp = fopen(flnm, "r");
  if (!fp) {
    KivError("FAILED TO OPEN FILE %s\n", flnm);
    return 0;
  }
  // The lines of B, C and A, in this order; each value starts at the 13th character.
  static const char *const keys[3] = {"RCMHz(x)", "RCMHz(y)", "RCMHz(z)"};
  static const int slot[3] = {1, 2, 0};
  std::string buf;
  long line_no = 0;
  int ok = 1;
  for (int i = 0; i < 3 && ok; i++) {
    bool found = i == 0 ? FindKeyLine(0, &line_no, fp, keys[0], 0, buf) : FindKeyLine(1, &line_no, fp, nullptr, 1, buf);
    double v = 0;
    if (!found || buf.size() < 13 || sscanf(buf.c_str() + 12, "%lf", &v) != 1 || !std::isfinite(v) || v <= 0) {
      KivError("'%s' NOT FOUND IN FILE %s OR SCAN ERROR IN\n%s\n", keys[i], flnm, found ? buf.c_str() : "");
      ok = 0;
    }
    rc[slot[i]] = v;
  }
  fclose(fp);
  return ok;
}

int ReadCoordinates(const KIVRUN *run, int rotor, double *vals, int method)
{
  const char *flnm = "coord.out";
  FILE *fp = fopen(flnm, "r");
  if (!fp) {
    KivError("FAILED TO OPEN FILE %s\n", flnm);
    return 0;
  }
  std::vector<std::string> lines;
  std::string line;
  while (QorReadLine(fp, line, KIV_LINE_MAX)) lines.push_back(line);
  fclose(fp);

  const long n = run->rotor_atoms[rotor];
  double pos[KIV_MAX_ROTOR_ATOMS][3], mass[KIV_MAX_ROTOR_ATOMS];
  for (long i = 0; i < n; i++) {
    long atom = run->rotor_atom[rotor][i];
    double x, y, z, m;
    if (atom < 1 || atom > (long)lines.size()) {
      KivError("ATOM [%ld] OF ROTOR [%d] NOT FOUND IN FILE %s\n", atom, rotor, flnm);
      return 0;
    }
    const char *text = lines[(size_t)atom - 1].c_str();
    if (sscanf(text, "%*s%*s%*s%lf%lf%lf%*f%*f%*f%lf", &x, &y, &z, &m) != 4) {
      KivError("SCAN ERROR IN FILE %s LINE %ld\n%s\n", flnm, atom, text);
      return 0;
    }
    // The file's z, x, y are the a, b, c components.
    pos[i][0] = z;
    pos[i][1] = x;
    pos[i][2] = y;
    mass[i] = m;
  }
  // The axis: from the mass-weighted centre of atoms first..n-1 to atom `tip`.
  auto centre_to = [&](long tip, long first, double d[3]) {
    double c[3] = {0, 0, 0}, msum = 0;
    for (long i = first; i < n; i++) {
      msum += mass[i];
      for (int k = 0; k < 3; k++) c[k] += mass[i] * pos[i][k];
    }
    for (int k = 0; k < 3; k++) d[k] = pos[tip][k] - c[k] / msum;
  };
  double d[3];
  if (method == 0) {
    for (int k = 0; k < 3; k++) d[k] = pos[0][k] - pos[1][k];
  } else if (method == 1) {
    centre_to(0, 1, d);
  } else {
    centre_to(1, 2, d);
  }
  double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(len > 0) || !std::isfinite(len)) {
    KivError("AXIS OF ROTOR [%d] (METHOD %d) HAS NO LENGTH IN FILE %s\n", rotor, method, flnm);
    return 0;
  }
  const double deg = 360.0 / (2.0 * 4.0 * std::atan(1.0));
  for (int k = 0; k < 3; k++) {
    double cosine = std::fmax(-1.0, std::fmin(1.0, d[k] / len));
    double angle = std::fabs(std::acos(cosine)) * deg;
    vals[3 * (rotor + 1) + k] = angle > 90.0 ? 180.0 - angle : angle;
  }
  return 1;
}

bool KivEvaluate(KIVRUN *run, const double *values, long k, double trial, double *vals)
{
  double held;
  int code = WriteTrialJob(run->nprm, run->prm_name, values, k, trial, &held);
  if (code != KIV_EXIT_OK) {
    run->fatal = code;
    return false;
  }
  if (!RunWq()) return false;
  double rc[3];
  if (!ReadRotConstants(rc)) return false;
  for (int i = 0; i < 3; i++) vals[i] = KIV_MHZ_AMU_A2 / rc[i];
  for (int r = 0; r < KIV_MAX_ROTORS; r++)
    if (run->rotor_atoms[r] > 0 && !ReadCoordinates(run, r, vals, (int)run->rotor_method[r])) return false;
  return true;
}
