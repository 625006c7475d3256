// Independent HITRAN results for the tests of HITRAN sets: the partition sums
// interpolated from the published table the program is built from
// (vexa/simulation/data/tips_q.csv: the TIPS-2003 total internal partition
// sums with their later public updates), the line-strength formula, HITRAN
// records written from a template, and a high-temperature list of carbon
// monoxide with the absorbance of each of its lines by hand.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "tests/vexa/simulation/cerf_reference.h"

namespace ht_ref {

// Row `row` of molecule `mol` of the table: Q at 60, 85, ..., 3010 K.
inline std::vector<double> TableRow(int mol, int row) {
  std::ifstream in(VEXA_TEST_DATA "/../../vexa/simulation/data/tips_q.csv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string f;
    std::vector<std::string> v;
    while (std::getline(fields, f, ',')) v.push_back(f);
    if (v.size() < 6 || std::stoi(v[0]) != mol || std::stoi(v[2]) != row) continue;
    std::vector<double> q;
    for (size_t k = 5; k < v.size(); k++) q.push_back(std::stod(v[k]));
    return q;
  }
  return {};
}

// Q(T) between grid temperatures (not on one, not at the ends of the grid):
// four-point Lagrange between the two grid temperatures below and the two at
// or above T.
inline double Q(const std::vector<double> &row, double t) {
  const int i = (int)std::floor((t - 60.0) / 25.0);  // grid index just below T
  double q = 0.0;
  for (int m = i - 1; m <= i + 2; m++) {
    double w = row[(size_t)m];
    for (int k = i - 1; k <= i + 2; k++)
      if (k != m) w *= (t - (60.0 + 25.0 * k)) / (25.0 * (m - k));
    q += w;
  }
  return q;
}

// Q(T) in the last grid interval (2985 to 3010 K): the quadratic through
// the last three grid points.
inline double QTop(const std::vector<double> &row, double t) {
  const size_t n = row.size();
  const double x[3] = {60.0 + 25.0 * (double)(n - 3), 60.0 + 25.0 * (double)(n - 2), 60.0 + 25.0 * (double)(n - 1)};
  double q = 0.0;
  for (int m = 0; m < 3; m++) {
    double w = row[n - 3 + (size_t)m];
    for (int k = 0; k < 3; k++)
      if (k != m) w *= (t - x[k]) / (x[m] - x[k]);
    q += w;
  }
  return q;
}

// S(T) / S(296 K) with c2 = hc/k = 1 / 0.695038770005 cm K: the Boltzmann
// factor of the lower level, stimulated emission and the partition sums.
inline double StrengthRatio(double nu, double erg, double t, double q296, double qt) {
  const double c2 = 1.0 / 0.695038770005;
  return q296 / qt * std::exp(-c2 * erg / t) / std::exp(-c2 * erg / 296.0) * (1.0 - std::exp(-c2 * nu / t)) /
         (1.0 - std::exp(-c2 * nu / 296.0));
}

// A HITRAN record of carbon monoxide's form (linear-molecule quanta, the
// first record of tests/data/simfiles/hitran_two_molecules.par: self half
// width 0.067 cm-1/atm, temperature exponent 0.71) with columns 1-3, the
// frequency, the 296 K strength and the lower-state energy given.
inline std::string Record(const char *mol_iso, double nu, double s296, double erg) {
  std::string r = ReadText(DataFile("hitran_two_molecules.par"));
  r = r.substr(0, r.find('\n'));
  char field[32];
  r.replace(0, 3, mol_iso);
  std::snprintf(field, sizeof field, "%12.6f", nu);
  r.replace(3, 12, field);
  std::snprintf(field, sizeof field, "%10.3E", s296);
  r.replace(15, 10, field);
  std::snprintf(field, sizeof field, "%10.4f", erg);
  r.replace(45, 10, field);
  return r + "\n";
}

struct HotCoLine {
  double nu, s296, erg;
};

// A high-temperature list of carbon monoxide in the manner of HITEMP: two
// fundamental lines and sixteen hot-band lines about the first of them, 296 K
// strengths of 1e-18 x exp(-c2 E" / 296) at E" of 9000 to 13,500 cm-1. All
// but the first two hot-band lines lie below the float's normal range at
// 296 K (1.18e-38), the last three below its smallest subnormal (a float
// holds 0), yet at 3000 K they alone reach 8 % of the window's peak; drawn
// from float strengths the window would be off by 0.9 % of it. The strengths
// are as a record holds them (four digits).
inline std::vector<HotCoLine> HotCoLines() {
  std::vector<HotCoLine> lines = {{2143.2716, 3.5e-19, 76.9}, {2147.0811, 4.2e-19, 57.7}};
  for (int k = 0; k < 16; k++) {
    const double erg = 9000.0 + 300.0 * k;
    char s296[32];
    std::snprintf(s296, sizeof s296, "%10.3E", 1e-18 * std::exp(-erg / (0.695038770005 * 296.0)));
    lines.push_back({2143.2716 + 0.004 * (k - 8), std::stod(s296), erg});
  }
  return lines;
}

// The records of the list, carbon monoxide 26 (molecule 5, isotopologue 1).
inline std::string HotCoList(const std::vector<HotCoLine> &lines) {
  std::string list;
  for (const HotCoLine &l : lines) list += Record(" 51", l.nu, l.s296, l.erg);
  return list;
}

// A line below the float's normal range at 296 K.
inline bool Weak(const HotCoLine &l) { return l.s296 < (double)std::numeric_limits<float>::min(); }

// One line of the list at the set's conditions: its integrated absorbance
// (cm-1), centre, and the Voigt profile's Gaussian standard deviation and
// Lorentzian half width.
struct RefLine {
  double area, nu, sigma, gamma;
  bool weak;
};

// The lines at t kelvin, `self` atm of carbon monoxide alone (self
// broadening only, no shift) and a path of `path` m: S(T) by the formula with
// the table's sums (t within the grid), the column 7.3388931384e21 / t x self
// x path x 100 molecules per cm2 (HITRAN's number density at 1 atm), the
// Doppler width of 12C16O's mass from the physical constants.
inline std::vector<RefLine> HotCoReference(const std::vector<HotCoLine> &lines, double t, double self, double path) {
  const std::vector<double> row = TableRow(5, 1);
  const double q296 = Q(row, 296.0), qt = t >= 2985.0 ? QTop(row, t) : Q(row, t);
  const double column = 7.3388931384e21 / t * self * path * 100.0;
  const double k = 1.380649e-23, u = 1.66053906660e-27, c = 299792458.0, mass = 12.0 + 15.99491461957;
  std::vector<RefLine> ref;
  for (const HotCoLine &l : lines)
    ref.push_back({column * l.s296 * StrengthRatio(l.nu, l.erg, t, q296, qt), l.nu,
                   l.nu / c * std::sqrt(k * t / (mass * u)), 0.067 * std::pow(296.0 / t, 0.71) * self, Weak(l)});
  return ref;
}

// Absorbance at x (cm-1) of the lines, or of the weak lines alone.
inline double Absorbance(const std::vector<RefLine> &ref, double x, bool weak_only = false) {
  double a = 0.0;
  for (const RefLine &r : ref)
    if (!weak_only || r.weak) a += r.area * voigt(x - r.nu, r.sigma, r.gamma);
  return a;
}

}  // namespace ht_ref
