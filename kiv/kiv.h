// kiv: fits named Z-matrix variables to observed rotational constants and
// methyl-rotor axis angles, or maps the mismatch over a grid of their values.
// The geometry is never computed here: for every trial the outside Z-matrix
// program "wq95" reads the job "t1.job" and writes the rotational constants
// ("wq.out") and principal-axis coordinates ("coord.out"). All files are used
// by bare names in the current folder. Shared declarations of the run record,
// the program frame (run.cpp), the job files (jobs.cpp), the outside-program
// link and model evaluation (model.cpp), the fit (fit.cpp) and the surface
// scan (scan.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

// Process exit codes of kiv: those of every console program (console_run.h).
enum {
  KIV_EXIT_OK = 0,       // fit or scan done
  KIV_EXIT_FAILED = 1,   // the fit or scan failed: an evaluation, the outside program or a fit step
  KIV_EXIT_USAGE = 2,    // refused command line (unknown option, no input file)
  KIV_EXIT_INPUT = 3,    // input refused: the input file, its folder, the Z-matrix file or a value
  KIV_EXIT_FOLDER = 3,   // the folder of the input file could not be made current (input refused)
  KIV_EXIT_OUTPUT = 4    // a file of the run could not be written (a result, a file of the work folder)
};
// Longest wait for one run of the outside program, in seconds, unless the
// command line sets another (--timeout; 0 waits for ever).
constexpr long KIV_WQ_TIMEOUT_S = 3600;

constexpr int KIV_MAX_OBS = 9;          // observables: A, B, C, then TA, TB, TC of two rotors
constexpr int KIV_MAX_ROTORS = 2;
constexpr int KIV_MAX_ROTOR_ATOMS = 5;
constexpr int KIV_MAX_PRMS = 10;
constexpr int KIV_NAME_MAX = 255;       // file and parameter names (characters)
constexpr int KIV_ZWORD_MAX = 3;        // a word of a Z-matrix line, a variable name
constexpr int KIV_VALUE_MAX = 19;       // a variable's value as written in the Z-matrix file
// Rotational constant (MHz) times moment of inertia (amu A^2).
constexpr double KIV_MHZ_AMU_A2 = 505379.0765;
// Step of the numeric derivatives, in the unit of the Z-matrix variable.
constexpr double KIV_DERIV_STEP = 1e-5;

// The outside program, its keystroke file and its console output.
#define KIV_WQ_PROGRAM "wq95"
#define KIV_WQ_KEYS "wq.in"
#define KIV_WQ_MENU "wq.menu"

// Everything one run shares (owned by KivMain). Observables are indexed from
// 0: 0..2 the moments of inertia about a, b, c (amu A^2), 3 + 3r .. 5 + 3r
// the angles TA, TB, TC (degrees) of rotor r; uncertainties in the same unit.
struct KIVRUN {
  char zmat_flnm[KIV_NAME_MAX + 1];
  long cycles;                                       // largest number of fit cycles
  double threshold;                                  // convergence threshold on chi-square
  long nobs;
  double obs[KIV_MAX_OBS], sig[KIV_MAX_OBS];
  long rotor_atoms[KIV_MAX_ROTORS];                  // 0: no such rotor
  long rotor_atom[KIV_MAX_ROTORS][KIV_MAX_ROTOR_ATOMS];  // line numbers in "coord.out"
  long rotor_method[KIV_MAX_ROTORS];                 // 0, 1 or 2 (see KivRotorAngles)
  long nprm;
  long vary[KIV_MAX_PRMS];                           // 1 fitted, 0 fixed, >1 shown varied, <0 scanned
  char prm_name[KIV_MAX_PRMS][KIV_NAME_MAX + 1];
  double prm[KIV_MAX_PRMS], prm_init[KIV_MAX_PRMS];
  double scan_beg[KIV_MAX_PRMS], scan_end[KIV_MAX_PRMS], scan_stp[KIV_MAX_PRMS];
  long scan_pts[KIV_MAX_PRMS];
  bool scan;                                         // at least one scanned parameter
  // Model state of the fit: values of the current geometry and, per
  // parameter, of the geometry shifted up (row 0) and down (row 1).
  double calc[KIV_MAX_OBS];
  double dvs[2][KIV_MAX_PRMS][KIV_MAX_OBS];
  double dstep[KIV_MAX_PRMS];
  bool first_eval;                                   // no evaluation done yet in this run
  // Scan state.
  long scan_list[KIV_MAX_PRMS], nscan;
  long grid_count, best_count;
  double best_z, best_rc, best_ang;
  FILE *out;                                         // "kiv.out"
  // Exit code of a fatal error met while fitting or scanning (0: none); the
  // program then ends with it at once.
  int fatal;
};

// ---- program frame (run.cpp) ----
// Runs kiv with the command-line arguments; returns the process exit code.
int KivMain(int argc, char **argv);
// Waits ms milliseconds when standard input is a terminal, so that a window
// opened for the run stays readable; scripts and tests never wait.
void KivPause(unsigned ms);
// Reads the input file into the run record, refusing bad items with their
// message (naming the line of the input file and the item); returns
// KIV_EXIT_OK or the exit code of the refusal. The Z-matrix it names is
// converted into "wq.job" on the way; a relative Z-matrix name is taken from
// folder `home` ("" = the current folder), and a Z-matrix file that is one of
// the files `results` (a result of the run, the journal of their set) is
// refused.
int KivReadInput(FILE *fp, const char *flnm, KIVRUN *run, const std::string &home = "",
                 const std::vector<std::string> &results = {});

// ---- job files (jobs.cpp) ----
// Converts the user's Z-matrix file into "wq.job": Z-matrix lines in fields of
// six with labels numbered and reference atoms bare, an empty line, then
// "name value" lines. 1 done, 0 refused (the file is missing, no regular
// file, unreadable or holds a word too long), -1 when "wq.job" could not be
// written (message printed). `shown` names the file in the messages (null:
// zmat).
int ZMatrixToJob(const char *zmat, const char *shown = nullptr);
// Writes "t1.job" from "wq.job" with the parameter values (parameter k,
// 0-based, gets trial instead; k = -1 for none) and stores in *held the value
// "wq.job" holds for parameter k (0 when k is -1 or the name is absent; *found,
// when given, tells which). Returns KIV_EXIT_OK, or the exit code after its
// message.
int WriteTrialJob(long nprm, const char (*names)[KIV_NAME_MAX + 1], const double *values, long k, double trial,
                  double *held, bool *found = nullptr);
// Writes "Opt.gjf": a job header followed by a copy of "t1.job". Returns
// KIV_EXIT_OK, or KIV_EXIT_INPUT after its message.
int WriteOptJob();
// Line search over an open text file. mode 0 rewinds and reads lines until
// one whose first word equals key (empty lines are passed over); with a null
// or empty key it reads skip further lines instead. line_no counts the lines
// read; buf holds the last one without its line end. FALSE at end of file.
bool FindKeyLine(int mode, long *line_no, FILE *fp, const char *key, long skip, std::string &buf);

// ---- outside program and model evaluation (model.cpp) ----
// Starts "wq95" with its keystrokes from "wq.in" and its output into
// "wq.menu", after deleting the old "wq.out" and "coord.out", and waits.
// FALSE when it cannot be started (message printed).
bool RunWq();
// The outside program found at the start of the run (full path; "" when
// none) and the longest wait for it in seconds (0: none).
void KivSetWq(const std::wstring &program, long timeout_s);
// Reads A, B, C (MHz) from "wq.out"; 1 when all three were read as positive
// numbers, 0 otherwise (message printed).
int ReadRotConstants(double rc[3]);
// Computes the angles TA, TB, TC of rotor `rotor` by axis method `method`
// from "coord.out" into vals[3(rotor+1) .. 3(rotor+1)+2]; 1 done, 0 when the
// file, an atom line or a usable axis is missing (message printed).
int ReadCoordinates(const KIVRUN *run, int rotor, double *vals, int method);
// Evaluates one geometry: writes "t1.job" (as WriteTrialJob), runs "wq95" and
// fills vals[0..2] with the moments and the rotors' angles by their own
// methods. FALSE after a message; run->fatal is set when the job file failed.
bool KivEvaluate(KIVRUN *run, const double *values, long k, double trial, double *vals);

// ---- fit (fit.cpp) ----
// Model function handed to mrqmin: x is the observable index; at x = 0 the
// geometry of the parameters a[1..ma] and each parameter's geometries shifted
// up and down are evaluated, 1 + 2 ma runs of the outside program. A failed
// evaluation clears the fit's run flag, so that mrqmin refuses the step.
void NLLsfFunc(short proc_set, short sim_set, LONG point, double x, double *a, double *ymod, double *dyda, LONG ma);
// Levenberg-Marquardt fit of the parameters with vary flag 1; reports into
// "kiv.out". 1 done, 0 on an allocation failure, a refused step or a failed
// final evaluation; the fitted (or last accepted) values are left in run->prm
// and in "t1.job".
int NLLsf(KIVRUN *run);

// ---- surface scan (scan.cpp) ----
// Runs the scan over every scanned parameter and reports the global minimum.
// 1 done, 0 when an evaluation failed.
int KivScan(KIVRUN *run);
// The scan over scanned parameter d (index into run->scan_list) and those
// after it; the last changes fastest. 1 done, 0 when an evaluation failed.
int ScanRun(KIVRUN *run, long d);
