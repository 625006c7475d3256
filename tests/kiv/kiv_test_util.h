// Shared helpers of kiv's tests: a scratch folder with the stand-in Z-matrix
// program linked in as "wq95", whole-file helpers, runs of the kiv program
// with its console captured, and the test's own rotational constants of the
// molecules the tests use (closed forms, independent of the stand-in).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

// A scratch folder, made current, holding "wq95" (the stand-in) unless told not to.
class KivDir : public TempDir {
 public:
  explicit KivDir(bool with_standin = true);
  // Links the stand-in as "wq95" into folder `sub` of the scratch folder.
  void LinkStandIn(const std::string &sub = ".") const;
};

void WriteFile(const std::string &name, const std::string &text);
std::string ReadFile(const std::string &name);
bool Exists(const std::string &name);
// Writes an executable shell script "wq95" that stands in for the outside program.
void WriteFakeWq(const std::string &script);

// Number of runs the stand-in logged in the current folder.
long StandInRuns();

using KivRun = ProgramRun;
// Runs the kiv program in the current folder with these arguments, standard
// input not a terminal; `path` replaces PATH when not empty.
KivRun RunKiv(const std::vector<std::string> &args, const std::string &path = "");

// CH3F Z-matrix (atoms C, F, H, H, H; variables CF, CH, HCF, D1, D2).
std::string Ch3fZMatrix(double cf, double ch, double hcf);
// Rotational constants A, B = C (MHz) of CH3F from the closed forms
// I_a = 3 m_H (r_CH sin HCF)^2 and I_b = I_a / 2 + sum m (z - z_com)^2.
void Ch3fConstants(double cf, double ch, double hcf, double *a, double *b);
// A kiv input file: Z-matrix file name, cycles, threshold, observables and
// uncertainties, the rotor lines and parameter lines as given.
std::string KivInput(const std::string &zmat, long cycles, double threshold, const std::vector<double> &obs,
                     const std::vector<double> &sig, const std::string &rotors, const std::string &prms);

// The numbers that follow "key=" on the lines of text that contain it, in order.
std::vector<double> ValuesAfter(const std::string &text, const std::string &key);
// Lines of a text.
std::vector<std::string> Lines(const std::string &text);

constexpr double kMassH = 1.00782503207, kMassC = 12.0, kMassO = 15.99491461956, kMassF = 18.99840322;
constexpr double kMhzAmuA2 = 505379.0765;
