// kiv's program frame: the command line, the working folder, the input file
// with its refusals, the work folder of the outside program's exchange
// files, the fit or scan, and the results copied into the user's folder all
// together when the run succeeded.
#include "kiv/kiv.h"
#include "kiv/text.h"

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "vexa/core/console_run.h"
#include "vexa/core/console_args.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/core/line_print.h"

namespace {

// kiv's own lines of the usage; the lines of the common options follow them.
const char *const kUsage =
    "Usage: $0 [--timeout SECONDS] kiv.in\n"
    "Fits named Z-matrix variables to observed rotational constants and methyl-rotor\n"
    "axis angles, or scans them over a grid, through the outside Z-matrix program\n"
    "wq95 (looked for in the current folder, then on PATH). The folder of the input\n"
    "file becomes the current folder; the results are \"kiv.out\" (report), \"t1.job\"\n"
    "and \"coord.out\" (last geometry) and, after a fit, \"Opt.gjf\" (final job).\n"
    "  --timeout SECONDS  longest run of wq95 (default 3600; 0 waits for ever); a run\n"
    "                     that takes longer is ended and the fit or scan fails\n"
    "Exit codes: 0 done, 1 fit or scan failed (wq95 missing, failing or too slow),\n"
    "2 refused command line, 3 input refused, 4 results not written, 130 Ctrl-C,\n"
    "143 SIGTERM; on every code but 0 no file of the folder is changed.\n";

static_assert(KIV_EXIT_USAGE == CONSOLE_EXIT_USAGE, "kiv refuses a command line like every program");

// The results of a run, in the folder of the input file.
const char *const kResults[] = {"kiv.out", "t1.job", "coord.out", "Opt.gjf"};

// Names of the rotor axis methods.
const char *const kMethodName[3] = {"C1-C2 AXIS", "C1-C2H3(COM) AXIS", "C2-H3(COM) AXIS"};

// White-space separated items of the input file, of any length. Every
// refusal names the input file, the line of the item and the item.
class InputItems {
 public:
  InputItems(FILE *fp, const char *flnm) : fp_(fp), flnm_(flnm) {}

  // The next item; false (after a message naming what) at end of file.
  bool Word(std::string &w, const char *what)
  {
    w.clear();
    int c;
    while ((c = fgetc(fp_)) != EOF && isspace(c))
      if (c == '\n') line_++;
    item_line_ = line_;
    while (c != EOF && !isspace(c)) {
      w += (char)c;
      c = fgetc(fp_);
    }
    if (c == '\n') ungetc(c, fp_);
    if (w.empty()) KivError("INPUT FILE [%s] ENDS AFTER LINE %ld BEFORE %s\n\nABORTING\n", flnm_, last_line_, what);
    else last_line_ = item_line_;
    return !w.empty();
  }

  // The next item as a number of type T (long: a whole number).
  template <class T>
  bool Number(T *v, const char *what)
  {
    std::string w;
    if (!Word(w, what)) return false;
    if (KivNumber(w, v)) return true;
    KivError("INPUT FILE [%s] LINE %ld: [%s] %s FOR %s\n\nABORTING\n", flnm_, item_line_, w.c_str(),
             KivNumberWhy(w, std::is_integral_v<T>), what);
    return false;
  }
  bool Long(long *v, const char *what) { return Number(v, what); }
  bool Double(double *v, const char *what) { return Number(v, what); }

  // A name of at most KIV_NAME_MAX characters into dst.
  bool Name(char *dst, const char *what)
  {
    std::string w;
    if (!Word(w, what)) return false;
    if ((int)w.size() > KIV_NAME_MAX) {
      KivError("INPUT FILE [%s] LINE %ld: %s [%.40s...] LONGER THAN %d CHARACTERS\n\nABORTING\n", flnm_, item_line_,
               what, w.c_str(), KIV_NAME_MAX);
      return false;
    }
    memcpy(dst, w.c_str(), w.size() + 1);
    return true;
  }

  // Refuses the item read last: the message names its line and `what`.
  int Refuse(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
  {
    va_list ap;
    va_start(ap, fmt);
    RefuseLine(item_line_, fmt, ap);
    va_end(ap);
    return KIV_EXIT_INPUT;
  }
  // The same for an item read earlier, on line `line`.
  int RefuseAt(long line, const char *fmt, ...) __attribute__((format(printf, 3, 4)))
  {
    va_list ap;
    va_start(ap, fmt);
    RefuseLine(line, fmt, ap);
    va_end(ap);
    return KIV_EXIT_INPUT;
  }
  // The line of the item read last.
  long Line() const { return item_line_; }

 private:
  void RefuseLine(long line, const char *fmt, va_list ap)
  {
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    KivError("INPUT FILE [%s] LINE %ld: %s\n\nABORTING\n", flnm_, line, text);
  }
  FILE *fp_;
  const char *flnm_;
  long line_ = 1, item_line_ = 1, last_line_ = 0;
};

// Reads the observables: count, values, uncertainties; the constants become
// moments of inertia.
int ReadObservables(InputItems &in, KIVRUN *run)
{
  if (!in.Long(&run->nobs, "THE OBSERVABLE COUNT")) return KIV_EXIT_INPUT;
  if (run->nobs > KIV_MAX_OBS) {
    return in.Refuse("MAX OBSERVABLES EXCEEDED (INCREASE IN PROGRAM) - MAX=%ld", (long)KIV_MAX_OBS);
  }
  if (run->nobs < 0) return in.Refuse("THE OBSERVABLE COUNT MUST NOT BE NEGATIVE");
  for (long i = 0; i < run->nobs; i++) {
    if (!in.Double(&run->obs[i], i < 3 ? "AN OBSERVED ROTATIONAL CONSTANT" : "AN OBSERVED ROTOR ANGLE"))
      return KIV_EXIT_INPUT;
    if (i < 3 && run->obs[i] == 0) return in.Refuse("OBSERVED ROTATIONAL CONSTANT [%ld] IS ZERO", i + 1);
    if (i < 3 && run->obs[i] < 0)
      return in.Refuse("OBSERVED ROTATIONAL CONSTANT [%ld] IS NEGATIVE [%g]", i + 1, run->obs[i]);
  }
  for (long i = 0; i < run->nobs; i++) {
    if (!in.Double(&run->sig[i], "AN UNCERTAINTY")) return KIV_EXIT_INPUT;
    if (run->sig[i] == 0) return in.Refuse("UNCERTAINTY OF OBSERVED VALUE [%ld] IS ZERO", i + 1);
    if (run->sig[i] < 0)
      return in.Refuse("UNCERTAINTY OF OBSERVED VALUE [%ld] IS NEGATIVE [%g]", i + 1, run->sig[i]);
  }
  for (long i = 0; i < run->nobs && i < 3; i++) {
    double b = run->obs[i];
    run->obs[i] = KIV_MHZ_AMU_A2 / b;
    run->sig[i] = -KIV_MHZ_AMU_A2 / (b * b) * run->sig[i];
  }
  return KIV_EXIT_OK;
}

// Reads the rotors: atom count (0 ends the list), atom numbers, axis method.
int ReadRotors(InputItems &in, KIVRUN *run)
{
  for (int r = 0; r < KIV_MAX_ROTORS; r++) {
    long n;
    if (!in.Long(&n, "A ROTOR ATOM COUNT")) return KIV_EXIT_INPUT;
    if (n == 0) {
      printf("NO METHYL ROTORS\n\nCONTINUUING\n");
      break;
    }
    if (n > KIV_MAX_ROTOR_ATOMS) {
      return in.Refuse("MAX OF %ld ATOMS NEEDED IN DEFINITION OF ROTOR AXIS ANGLE", (long)KIV_MAX_ROTOR_ATOMS);
    }
    if (n < 2) {
      return in.Refuse("A ROTOR AXIS NEEDS AT LEAST 2 ATOMS - %ld", n);
    }
    run->rotor_atoms[r] = n;
    for (long i = 0; i < n; i++) {
      if (!in.Long(&run->rotor_atom[r][i], "A ROTOR ATOM NUMBER")) return KIV_EXIT_INPUT;
      if (run->rotor_atom[r][i] < 1) {
        return in.Refuse("ROTOR ATOM NUMBER [%ld] MUST BE 1 OR MORE", run->rotor_atom[r][i]);
      }
    }
    long m;
    if (!in.Long(&m, "A ROTOR AXIS METHOD")) return KIV_EXIT_INPUT;
    if (m < 0 || m > 2) {
      return in.Refuse("ROTOR AXIS METHOD MUST BE 0, 1 OR 2 - %ld", m);
    }
    if (m > 0 && n < KIV_MAX_ROTOR_ATOMS) {
      return in.Refuse("MUST BE %ld ATOMS FOR ROTOR ANGLE AND DEFINITION - %ld", (long)KIV_MAX_ROTOR_ATOMS, n);
    }
    run->rotor_method[r] = m;
  }
  return KIV_EXIT_OK;
}

// Reads the parameters: count, then per parameter its vary flag and name, and
// for a scanned one its start, end and number of points.
int ReadParameters(InputItems &in, KIVRUN *run)
{
  if (!in.Long(&run->nprm, "THE PARAMETER COUNT")) return KIV_EXIT_INPUT;
  if (run->nprm == 0) printf("*** WARNING - NO PARAMETERS VARIED ***\n\nCONTINUUING\n");
  if (run->nprm > KIV_MAX_PRMS) {
    return in.Refuse("MAX NUMBER OF PARAMETERS EXCEEDED (ADJUST IN PROGRAM) - MAX=%ld", (long)KIV_MAX_PRMS);
  }
  if (run->nprm > run->nobs) {
    return in.Refuse("NUMBER OF PARAMETERS=[%ld] EXCEED NUMBER OF OBSERVED VALUES=[%ld]", run->nprm, run->nobs);
  }
  if (run->nprm < 0) return in.Refuse("THE PARAMETER COUNT MUST NOT BE NEGATIVE");
  for (long p = 0; p < run->nprm; p++) {
    if (!in.Long(&run->vary[p], "A VARY FLAG") || !in.Name(run->prm_name[p], "A PARAMETER NAME"))
      return KIV_EXIT_INPUT;
    if (run->vary[p] >= 0) continue;
    run->scan = true;
    if (!in.Double(&run->scan_beg[p], "A SCAN START") || !in.Double(&run->scan_end[p], "A SCAN END") ||
        !in.Long(&run->scan_pts[p], "A NUMBER OF SCAN POINTS"))
      return KIV_EXIT_INPUT;
    if (run->scan_pts[p] < 1) {
      return in.Refuse("SCAN OF [%s] NEEDS 1 POINT OR MORE - %ld", run->prm_name[p], run->scan_pts[p]);
    }
  }
  return KIV_EXIT_OK;
}

// The fit of a run that scans nothing: the initial values, the fit and the
// final job. KIV_EXIT_OK, KIV_EXIT_FAILED after a refused step (the last
// accepted values then go to the console) or the code of a fatal error.
int FitRun(KIVRUN *run)
{
  FILE *out = run->out;
  FilePrintf(out, "INITIAL OBS VALUES - %ld\n", run->nobs);
  for (long i = 0; i < run->nobs; i++) {
    FilePrintf(out, "   [%ld] =%18.10lf (%.10lf) ", i + 1, run->obs[i], run->sig[i]);
    if (i < 3) FilePrintf(out, "[RC=%18.10lf]\n", KIV_MHZ_AMU_A2 / run->obs[i]);
    else FilePrintf(out, "\n");
  }
  FilePrintf(out, "INITIAL PRM VALUES - %ld\n", run->nprm);
  for (long p = 0; p < run->nprm; p++)
    FilePrintf(out, "   [%ld] %-3s=%18.10lf VAR=%s\n", p + 1, run->prm_name[p], run->prm[p], run->vary[p] ? "YES" : "NO");
  FilePrintf(out, "\n");
  int fitted = NLLsf(run);
  if (run->fatal) return run->fatal;
  if (fitted) return WriteOptJob();
  // A failed run replaces no file: the last accepted values go to the console.
  KivError("FIT FAILED - NO FILE WRITTEN; LAST ACCEPTED PARAMETER VALUES:\n");
  for (long p = 0; p < run->nprm; p++) KivError("   [%ld] %-3s=%18.10lf\n", p + 1, run->prm_name[p], run->prm[p]);
  return KIV_EXIT_FAILED;
}

} // namespace

void KivPause(unsigned ms)
{
  if (isatty(STDIN_FILENO)) Sleep(ms);
}

int KivReadInput(FILE *fp, const char *flnm, KIVRUN *run, const std::string &home,
                 const std::vector<std::string> &results)
{
  // a byte-order mark that the editor wrote is no part of the first name
  QorRewind(fp);
  InputItems in(fp, flnm);
  if (!in.Name(run->zmat_flnm, "THE Z-MATRIX FILE NAME")) return KIV_EXIT_INPUT;
  std::string zmat = run->zmat_flnm;
  if (!home.empty() && !zmat.empty() && zmat[0] != '/') zmat = home + "/" + zmat;
  std::string hit = ConsoleInputIsOutput(zmat, results);
  if (!hit.empty())
    return in.Refuse("THE Z-MATRIX FILE [%s] IS THE RESULT [%s] OF THIS RUN", run->zmat_flnm, hit.c_str());
  int job = ZMatrixToJob(zmat.c_str(), run->zmat_flnm);
  if (job != 1) {
    KivError("FAILED TO COPY Z-MATRIX TO WQ FORMAT [%s]\n\nABORTING\n", "wq.job");
    return job < 0 ? KIV_EXIT_OUTPUT : KIV_EXIT_INPUT;
  }
  if (!in.Long(&run->cycles, "THE CYCLE LIMIT")) return KIV_EXIT_INPUT;
  long cycles_line = in.Line();
  if (!in.Double(&run->threshold, "THE CONVERGENCE THRESHOLD")) return KIV_EXIT_INPUT;
  if (run->threshold < 0)
    return in.Refuse("THE CONVERGENCE THRESHOLD MUST NOT BE NEGATIVE - %g", run->threshold);
  int code = ReadObservables(in, run);
  if (code == KIV_EXIT_OK) code = ReadRotors(in, run);
  if (code == KIV_EXIT_OK) code = ReadParameters(in, run);
  if (code == KIV_EXIT_OK && !run->scan && run->cycles < 1)
    return in.RefuseAt(cycles_line, "CYCLE LIMIT MUST BE 1 OR MORE FOR A FIT - %ld", run->cycles);
  return code;
}

namespace {

// The work folder of one run: every exchange file of the outside program
// lives there ("wq.in", "wq.job", "t1.job", "wq.menu", "wq.out",
// "coord.out", "quib.cor") together with the report while it is written, so
// that a refused, failed or stopped run leaves the user's folder as it was.
// It is removed at the end of every run and by a stop.
class WorkFolder {
 public:
  bool Make(std::string *why)
  {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    ConsoleRemoveStale(base.string(), true);
    std::string templ = (base / (ConsoleScratchPrefix() + "XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
      *why = "FAILED TO MAKE A WORK FOLDER IN [" + base.string() + "]: " + strerror(errno);
      return false;
    }
    path_ = buf.data();
    stop_id_ = ConsoleAtStop([this] { Remove(); });
    return true;
  }
  ~WorkFolder()
  {
    if (stop_id_) ConsoleStopCancel(stop_id_);
    Remove();
  }
  const std::string &Path() const { return path_; }

 private:
  void Remove()
  {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path_;
  int stop_id_ = 0;
};

// Copies the run's results from the work folder into the output set (the
// files that exist; "kiv.out" always).
bool CopyResults(ConsoleOutputs &outs, const std::string &home, std::string *why)
{
  for (const char *name : kResults) {
    FILE *in = fopen(name, "rb");
    if (!in) continue;
    FILE *out = outs.Open(home + "/" + name, "wb");
    if (!out) {
      fclose(in);
      *why = outs.Why();
      return false;
    }
    char buf[1 << 14];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    bool read = !ferror(in);
    fclose(in);
    if (!read) {
      *why = std::string("FAILED TO READ [") + name + "] OF THE WORK FOLDER";
      return false;
    }
  }
  return true;
}

// The run inside the work folder: the report, the keystroke file, the
// input, the initial values, then the fit or the scan. Returns the exit code.
int KivRunIn(FILE *fp, const char *flnm, const std::string &home, const std::vector<std::string> &results,
             const ConsoleLock &lock)
{
  KIVRUN run{};
  run.first_eval = true;
  run.out = fopen("kiv.out", "w");
  if (!run.out) {
    KivError("FAILED TO CREATE OUTPUT FILE [%s]\n", "kiv.out");
    return KIV_EXIT_OUTPUT;
  }
  struct Closer {
    FILE *&f;
    ~Closer()
    {
      if (f) fclose(f);
    }
  } closer{run.out};
  FILE *keys = fopen(KIV_WQ_KEYS, "w");
  bool keys_ok = keys && fputs("\nq\n", keys) >= 0;
  if (keys && fclose(keys) != 0) keys_ok = false;
  if (!keys_ok) {
    KivError("FAILED TO CREATE INPUT FILE TO WQ [%s]\n", KIV_WQ_KEYS);
    return KIV_EXIT_OUTPUT;
  }
  int code = KivReadInput(fp, flnm, &run, home, results);
  if (code != KIV_EXIT_OK) return code;
  for (int r = 0; r < KIV_MAX_ROTORS; r++)
    if (run.rotor_atoms[r] > 0)
      FilePrintf(run.out, "[%d] ROTOR ANGLE DEFINITION=[%ld]=[%s]\n", r, run.rotor_method[r],
              kMethodName[run.rotor_method[r]]);
  FilePrintf(run.out, "\n");
  // The initial values are those that the Z-matrix file gives.
  for (long p = 0; p < run.nprm; p++) {
    bool found = false;
    code = WriteTrialJob(run.nprm, run.prm_name, run.prm, p, run.prm[p], &run.prm[p], &found);
    if (code != KIV_EXIT_OK) return code;
    run.prm_init[p] = run.prm[p];
    if (!found)
      printf("*** WARNING - PARAMETER [%s] NOT IN THE Z-MATRIX FILE [%s] - IT STAYS 0 ***\n", run.prm_name[p],
             run.zmat_flnm);
  }
  // The results this run puts in place must be this user's to replace:
  // else refused before the first call of the outside program, whose calls
  // may take hours.
  std::vector<std::string> targets;
  for (const char *name : kResults)
    if (!run.scan || strcmp(name, "Opt.gjf") != 0) targets.push_back(home + "/" + name);
  std::string why;
  if (!lock.Replaceable(targets, false, &why)) {
    KivError("THE RESULTS CANNOT BE WRITTEN: %s\n", why.c_str());
    return KIV_EXIT_OUTPUT;
  }
  if (run.scan) {
    code = KivScan(&run) ? KIV_EXIT_OK : KIV_EXIT_FAILED;
    if (run.fatal) code = run.fatal;
  } else {
    code = FitRun(&run);
  }
  bool written = !ferror(run.out);
  if (fclose(run.out) != 0) written = false;
  run.out = nullptr;
  if (code == KIV_EXIT_OK && !written) {
    KivError("FAILED TO WRITE FILE %s\n", "kiv.out");
    code = KIV_EXIT_OUTPUT;
  }
  return code;
}

int Finish(int code)
{
  if (code != KIV_EXIT_OK && code != KIV_EXIT_USAGE) KivError("NO FILE OF THE FOLDER WAS CHANGED\n");
  KivPause(3000);
  return code;
}

}  // namespace

int KivMain(int argc, char **argv)
{
  ConsoleStopBegin("kiv");
  long timeout_s = KIV_WQ_TIMEOUT_S;
  const ConsoleOption options[] = {{"--timeout", &timeout_s, 0, 100000000}};
  int code = ConsoleOptions("kiv", kUsage, &argc, argv, options, 1);
  if (code != CONSOLE_RUN) return code;
  if (argc < 2) {
    KivError("USAGE: %s 'kiv.in'\n", ConsoleInvokedName());
    ConsolePrintUsage(stderr, kUsage);
    KivPause(5000);
    return KIV_EXIT_USAGE;
  }
  std::string arg = argv[1];
  // Only the first word of the argument names the input file; "\" and "/" both separate folders.
  std::string flnm = arg.substr(0, arg.find_first_of(" \t"));
  for (char &c : flnm)
    if (c == '\\') c = '/';
  size_t slash = flnm.rfind('/');
  if (slash != std::string::npos) {
    std::string folder = slash == 0 ? std::string("/") : flnm.substr(0, slash);
    if (chdir(folder.c_str()) != 0) {
      KivError("FAILED TO SET DIRECTORY PATH TO [%s]!\n", folder.c_str());
      return Finish(KIV_EXIT_FOLDER);
    }
  }
  // The name is opened as given, now from the new folder; never a FIFO or
  // a device, which would block the read or never end. It is read whole and
  // checked, and checked again before the results are put in place.
  std::string why;
  RunInputsRelease();
  struct Release {
    ~Release() { RunInputsRelease(); }
  } release;
  WholeInput input;
  FILE *fp = input.OpenConsole(flnm, &why) ? input.Stream() : nullptr;
  if (!fp) {
    if (errno == ENOENT) KivError("FAILED TO OPEN INPUT FILE [%s]\n", flnm.c_str());
    else KivError("INPUT FILE %s\n", why.c_str());
    return Finish(KIV_EXIT_INPUT);
  }
  char cwd[4096];
  std::string home = getcwd(cwd, sizeof cwd) ? cwd : ".";
  if (!ConsoleFolderWritable(home, &why)) {
    fclose(fp);
    KivError("THE RESULTS CANNOT BE WRITTEN: %s\n", why.c_str());
    return Finish(KIV_EXIT_OUTPUT);
  }
  // One run at a time in this folder; a commit that a killed run left is
  // finished first.
  ConsoleLock lock;
  if (!lock.Take(home, "kiv", &why, std::vector<std::string>(std::begin(kResults), std::end(kResults)))) {
    fclose(fp);
    KivError("THE RESULTS CANNOT BE WRITTEN: %s\n", why.c_str());
    return Finish(KIV_EXIT_OUTPUT);
  }
  std::vector<std::string> results;
  for (const char *name : kResults) results.push_back(home + "/" + name);
  results.push_back(lock.Journal());
  std::string hit = ConsoleInputIsOutput(flnm, results);
  if (!hit.empty()) {
    fclose(fp);
    KivError("INPUT FILE [%s] IS THE RESULT [%s] OF THIS RUN - REFUSED\n", flnm.c_str(), hit.c_str());
    return Finish(KIV_EXIT_INPUT);
  }
  for (const char *name : kResults) {
    struct stat st;
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
      fclose(fp);
      KivError("RESULT [%s] IS %s - NOT REPLACED\n", name, S_ISDIR(st.st_mode) ? "A FOLDER" : "NO FILE");
      return Finish(KIV_EXIT_OUTPUT);
    }
  }
  // The outside program is looked for from the user's folder.
  std::wstring wq = PlatformFindProgram(L"" KIV_WQ_PROGRAM);
  if (!wq.empty() && wq[0] != L'/') wq = PlatformFromUtf8(home) + L"/" + wq;
  KivSetWq(wq, timeout_s);
  WorkFolder work;
  if (!work.Make(&why) || chdir(work.Path().c_str()) != 0) {
    fclose(fp);
    KivError("%s\n", why.c_str());
    return Finish(KIV_EXIT_OUTPUT);
  }
  std::string input_name = flnm.substr(slash == std::string::npos ? 0 : slash + 1);
  code = KivRunIn(fp, input_name.c_str(), home, results, lock);
  fclose(fp);
  RunInputKeep(&input);
  // Results made from an input that changed since it was read are not put
  // in place.
  const std::string changed = code == KIV_EXIT_OK ? RunInputsFault() : std::string();
  if (!changed.empty()) {
    KivError("%s\n", changed.c_str());
    code = KIV_EXIT_INPUT;
  }
  if (code == KIV_EXIT_OK) {
    ConsoleOutputs outs(&lock);
    if (!CopyResults(outs, home, &why)) {
      KivError("%s\n", why.c_str());
      code = KIV_EXIT_OUTPUT;
    } else if (!outs.Commit()) {
      KivError("%s\n", outs.Why().c_str());
      if (!outs.Unchanged()) {
        KivPause(3000);
        return KIV_EXIT_OUTPUT;
      }
      code = KIV_EXIT_OUTPUT;
    }
  }
  if (chdir(home.c_str()) != 0) {
  }
  return Finish(code);
}
