// kiv's program frame: the command line, the working folder, the input file
// with its refusals, the keystroke file of the outside program, the fit or
// scan, the final job and the clean-up of the exchange files.
#include "kiv/kiv.h"
#include "kiv/text.h"

#include <cctype>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>

#include "platform/thread.h"
#include "vexa/core/console_args.h"

namespace {

// kiv's own lines of the usage; the lines of the common options follow them.
const char *const kUsage =
    "Usage: kiv kiv.in\n"
    "Fits named Z-matrix variables to observed rotational constants and methyl-rotor\n"
    "axis angles, or scans them over a grid, through the outside Z-matrix program\n"
    "wq95 (looked for in the current folder, then on PATH). The folder of the input\n"
    "file becomes the current folder; the report is \"kiv.out\", the final job \"Opt.gjf\".\n"
    "Exit codes: 0 done, 1 input refused or a run file failed, 2 refused command line,\n"
    "3 folder of the input file not made current, 4 fit or scan failed.\n";

static_assert(KIV_EXIT_USAGE == CONSOLE_EXIT_USAGE, "kiv refuses a command line like every program");

// Names of the rotor axis methods.
const char *const kMethodName[3] = {"C1-C2 AXIS", "C1-C2H3(COM) AXIS", "C2-H3(COM) AXIS"};

// Refuses the input: the message, then the code.
int Refuse(const char *text)
{
  KivError("%s", text);
  return KIV_EXIT_INPUT;
}

// White-space separated items of the input file, of any length.
class InputItems {
 public:
  InputItems(FILE *fp, const char *flnm) : fp_(fp), flnm_(flnm) {}

  // The next item; false (after a message naming what) at end of file.
  bool Word(std::string &w, const char *what)
  {
    w.clear();
    int c;
    while ((c = fgetc(fp_)) != EOF && isspace(c)) {
    }
    while (c != EOF && !isspace(c)) {
      w += (char)c;
      c = fgetc(fp_);
    }
    if (w.empty()) KivError("INPUT FILE [%s] ENDS BEFORE %s\n\nABORTING\n", flnm_, what);
    return !w.empty();
  }

  // The next item as a number of type T (long: a whole number).
  template <class T>
  bool Number(T *v, const char *what)
  {
    std::string w;
    if (!Word(w, what)) return false;
    if (KivNumber(w, v)) return true;
    KivError("INPUT FILE [%s]: [%s] IS NOT A %s FOR %s\n\nABORTING\n", flnm_, w.c_str(),
             std::is_integral_v<T> ? "WHOLE NUMBER" : "NUMBER", what);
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
      KivError("INPUT FILE [%s]: %s [%.40s...] LONGER THAN %d CHARACTERS\n\nABORTING\n", flnm_, what, w.c_str(),
               KIV_NAME_MAX);
      return false;
    }
    memcpy(dst, w.c_str(), w.size() + 1);
    return true;
  }

 private:
  FILE *fp_;
  const char *flnm_;
};

// Reads the observables: count, values, uncertainties; the constants become
// moments of inertia.
int ReadObservables(InputItems &in, KIVRUN *run)
{
  if (!in.Long(&run->nobs, "THE OBSERVABLE COUNT")) return KIV_EXIT_INPUT;
  if (run->nobs > KIV_MAX_OBS) {
    KivError("MAX OBSERVABLES EXCEEDED (INCREASE IN PROGRAM) - MAX=%ld\n\nABORTING\n", (long)KIV_MAX_OBS);
    return KIV_EXIT_INPUT;
  }
  if (run->nobs < 0) return Refuse("THE OBSERVABLE COUNT MUST NOT BE NEGATIVE\n\nABORTING\n");
  for (long i = 0; i < run->nobs; i++)
    if (!in.Double(&run->obs[i], "AN OBSERVED VALUE")) return KIV_EXIT_INPUT;
  for (long i = 0; i < run->nobs; i++)
    if (!in.Double(&run->sig[i], "AN UNCERTAINTY")) return KIV_EXIT_INPUT;
  for (long i = 0; i < run->nobs; i++) {
    if (run->sig[i] == 0) {
      KivError("UNCERTAINTY OF OBSERVED VALUE [%ld] IS ZERO\n\nABORTING\n", i + 1);
      return KIV_EXIT_INPUT;
    }
    if (i < 3) {
      if (run->obs[i] == 0) {
        KivError("OBSERVED ROTATIONAL CONSTANT [%ld] IS ZERO\n\nABORTING\n", i + 1);
        return KIV_EXIT_INPUT;
      }
      double b = run->obs[i];
      run->obs[i] = KIV_MHZ_AMU_A2 / b;
      run->sig[i] = -KIV_MHZ_AMU_A2 / (b * b) * run->sig[i];
    }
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
      KivError("MAX OF %ld ATOMS NEEDED IN DEFINITION OF ROTOR AXIS ANGLE\n\nABORTING\n", (long)KIV_MAX_ROTOR_ATOMS);
      return KIV_EXIT_INPUT;
    }
    if (n < 2) {
      KivError("A ROTOR AXIS NEEDS AT LEAST 2 ATOMS - %ld\n\nABORTING\n", n);
      return KIV_EXIT_INPUT;
    }
    run->rotor_atoms[r] = n;
    for (long i = 0; i < n; i++) {
      if (!in.Long(&run->rotor_atom[r][i], "A ROTOR ATOM NUMBER")) return KIV_EXIT_INPUT;
      if (run->rotor_atom[r][i] < 1) {
        KivError("ROTOR ATOM NUMBER [%ld] MUST BE 1 OR MORE\n\nABORTING\n", run->rotor_atom[r][i]);
        return KIV_EXIT_INPUT;
      }
    }
    long m;
    if (!in.Long(&m, "A ROTOR AXIS METHOD")) return KIV_EXIT_INPUT;
    if (m < 0 || m > 2) {
      KivError("ROTOR AXIS METHOD MUST BE 0, 1 OR 2 - %ld\n\nABORTING\n", m);
      return KIV_EXIT_INPUT;
    }
    if (m > 0 && n < KIV_MAX_ROTOR_ATOMS) {
      KivError("MUST BE %ld ATOMS FOR ROTOR ANGLE AND DEFINITION - %ld\n\nABORTING\n", (long)KIV_MAX_ROTOR_ATOMS, n);
      return KIV_EXIT_INPUT;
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
    KivError("MAX NUMBER OF PARAMETERS EXCEEDED (ADJUST IN PROGRAM) - MAX=%ld\n\nABORTING\n", (long)KIV_MAX_PRMS);
    return KIV_EXIT_INPUT;
  }
  if (run->nprm > run->nobs) {
    KivError("NUMBER OF PARAMETERS=[%ld] EXCEED NUMBER OF OBSERVED VALUES=[%ld]\n\nABORTING\n", run->nprm, run->nobs);
    return KIV_EXIT_INPUT;
  }
  if (run->nprm < 0) return Refuse("THE PARAMETER COUNT MUST NOT BE NEGATIVE\n\nABORTING\n");
  for (long p = 0; p < run->nprm; p++) {
    if (!in.Long(&run->vary[p], "A VARY FLAG") || !in.Name(run->prm_name[p], "A PARAMETER NAME"))
      return KIV_EXIT_INPUT;
    if (run->vary[p] >= 0) continue;
    run->scan = true;
    if (!in.Double(&run->scan_beg[p], "A SCAN START") || !in.Double(&run->scan_end[p], "A SCAN END") ||
        !in.Long(&run->scan_pts[p], "A NUMBER OF SCAN POINTS"))
      return KIV_EXIT_INPUT;
    if (run->scan_pts[p] < 1) {
      KivError("SCAN OF [%s] NEEDS 1 POINT OR MORE - %ld\n\nABORTING\n", run->prm_name[p], run->scan_pts[p]);
      return KIV_EXIT_INPUT;
    }
  }
  if (!run->scan && run->cycles < 1) {
    KivError("CYCLE LIMIT MUST BE 1 OR MORE FOR A FIT - %ld\n\nABORTING\n", run->cycles);
    return KIV_EXIT_INPUT;
  }
  return KIV_EXIT_OK;
}

// Deletes the exchange files of the outside program at the end of a run.
void CleanUp(KIVRUN *run)
{
  remove(KIV_WQ_KEYS);
  fclose(run->out);
  run->out = nullptr;
  remove("quib.cor");
  remove("wq.out");
  remove("wq.job");
  remove(KIV_WQ_MENU);
}

// The fit of a run that scans nothing: the initial values, the fit and the
// final job. KIV_EXIT_OK, KIV_EXIT_FAILED after a refused step (the final job
// then holds the last accepted values) or the code of a fatal error.
int FitRun(KIVRUN *run)
{
  FILE *out = run->out;
  fprintf(out, "INITIAL OBS VALUES - %ld\n", run->nobs);
  for (long i = 0; i < run->nobs; i++) {
    fprintf(out, "   [%ld] =%18.10lf (%.10lf) ", i + 1, run->obs[i], run->sig[i]);
    if (i < 3) fprintf(out, "[RC=%18.10lf]\n", KIV_MHZ_AMU_A2 / run->obs[i]);
    else fprintf(out, "\n");
  }
  fprintf(out, "INITIAL PRM VALUES - %ld\n", run->nprm);
  for (long p = 0; p < run->nprm; p++)
    fprintf(out, "   [%ld] %-3s=%18.10lf VAR=%s\n", p + 1, run->prm_name[p], run->prm[p], run->vary[p] ? "YES" : "NO");
  fprintf(out, "\n");
  int fitted = NLLsf(run);
  if (run->fatal) return run->fatal;
  int code = WriteOptJob();
  if (code != KIV_EXIT_OK) return code;
  if (fitted) return KIV_EXIT_OK;
  const char *text = "FIT FAILED - Opt.gjf HOLDS THE LAST ACCEPTED PARAMETER VALUES\n";
  fprintf(out, "\n%s", text);
  KivError("%s", text);
  return KIV_EXIT_FAILED;
}

} // namespace

void KivPause(unsigned ms)
{
  if (isatty(STDIN_FILENO)) Sleep(ms);
}

int KivReadInput(FILE *fp, const char *flnm, KIVRUN *run)
{
  InputItems in(fp, flnm);
  if (!in.Name(run->zmat_flnm, "THE Z-MATRIX FILE NAME")) return KIV_EXIT_INPUT;
  if (!ZMatrixToJob(run->zmat_flnm)) {
    KivError("FAILED TO COPY Z-MATRIX TO WQ FORMAT [%s]\n\nABORTING\n", "wq.job");
    return KIV_EXIT_INPUT;
  }
  if (!in.Long(&run->cycles, "THE CYCLE LIMIT") || !in.Double(&run->threshold, "THE CONVERGENCE THRESHOLD"))
    return KIV_EXIT_INPUT;
  int code = ReadObservables(in, run);
  if (code == KIV_EXIT_OK) code = ReadRotors(in, run);
  if (code == KIV_EXIT_OK) code = ReadParameters(in, run);
  return code;
}

int KivMain(int argc, char **argv)
{
  int code = ConsoleOptions("kiv", kUsage, &argc, argv);
  if (code != CONSOLE_RUN) return code;
  if (argc < 2) {
    KivError("USAGE: Kiv 'kiv.in'\n");
    ConsolePrintUsage(stderr, kUsage);
    KivPause(5000);
    return KIV_EXIT_INPUT;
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
      KivPause(5000);
      return KIV_EXIT_FOLDER;
    }
  }
  // The name is opened as given, now from the new folder.
  FILE *fp = fopen(flnm.c_str(), "r");
  if (!fp) {
    KivError("FAILED TO OPEN INPUT FILE [%s]\n", flnm.c_str());
    KivPause(3000);
    return KIV_EXIT_INPUT;
  }
  KIVRUN run{};
  run.first_eval = true;
  run.out = fopen("kiv.out", "w");
  if (!run.out) {
    fclose(fp);
    KivError("FAILED TO CREATE OUTPUT FILE [%s]\n", "kiv.out");
    KivPause(3000);
    return KIV_EXIT_INPUT;
  }
  FILE *keys = fopen(KIV_WQ_KEYS, "w");
  bool keys_ok = keys && fputs("\nq\n", keys) >= 0;
  if (keys && fclose(keys) != 0) keys_ok = false;
  if (!keys_ok) {
    fclose(fp);
    fclose(run.out);
    KivError("FAILED TO CREATE INPUT FILE TO WQ [%s]\n", KIV_WQ_KEYS);
    KivPause(3000);
    return KIV_EXIT_INPUT;
  }
  code = KivReadInput(fp, flnm.c_str(), &run);
  fclose(fp);
  if (code != KIV_EXIT_OK) {
    fclose(run.out);
    KivPause(3000);
    return code;
  }

  for (int r = 0; r < KIV_MAX_ROTORS; r++)
    if (run.rotor_atoms[r] > 0)
      fprintf(run.out, "[%d] ROTOR ANGLE DEFINITION=[%ld]=[%s]\n", r, run.rotor_method[r],
              kMethodName[run.rotor_method[r]]);
  fprintf(run.out, "\n");
  // The initial values are those that the Z-matrix file gives.
  for (long p = 0; p < run.nprm; p++) {
    bool found = false;
    code = WriteTrialJob(run.nprm, run.prm_name, run.prm, p, run.prm[p], &run.prm[p], &found);
    if (code != KIV_EXIT_OK) {
      fclose(run.out);
      return code;
    }
    run.prm_init[p] = run.prm[p];
    if (!found)
      printf("*** WARNING - PARAMETER [%s] NOT IN THE Z-MATRIX FILE [%s] - IT STAYS 0 ***\n", run.prm_name[p],
             run.zmat_flnm);
  }

  if (run.scan) {
    code = KivScan(&run) ? KIV_EXIT_OK : KIV_EXIT_FAILED;
    if (run.fatal) code = run.fatal;
  } else {
    code = FitRun(&run);
  }
  if (run.fatal) {
    fclose(run.out);
    return code;
  }
  CleanUp(&run);
  KivPause(3000);
  return code;
}
