// Stand-in for the outside second-order quadrupole program in the tests.
// Started as "<program> ." in the working folder, it reads "quad_mod.dat",
// computes the components of a linear molecule (B = C: the line at
// (B+C)/2 (J'(J'+1) - J''(J''+1)) plus the first-order shifts -eQq Y(F) of
// both levels), fits B+C and eQq(zz) when their order numbers mark them as
// varied, and writes "quad_mod.out" in the layout vexa reads, under a
// temporary name renamed over the target when complete.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Comp {
  double obs, unc, fu, fl;
  int ju, kau, kcu, jl, kal, kcl;
};

double Y(double F, double J, double I) {
  if (J == 0.0 || I < 1.0) return 0.0;
  double C = F * (F + 1) - I * (I + 1) - J * (J + 1);
  return (0.75 * C * (C + 1) - I * (I + 1) * J * (J + 1)) / (2 * I * (2 * I - 1) * (2 * J - 1) * (2 * J + 3));
}

// Derivatives of a component frequency with respect to B+C and eQq(zz).
void Derivs(const Comp &c, double I, double *dp, double *dz) {
  *dp = 0.5 * (c.ju * (c.ju + 1.0) - c.jl * (c.jl + 1.0));
  *dz = -(Y(c.fu, c.ju, I) - Y(c.fl, c.jl, I));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2 || std::string(argv[1]) != ".") return 2;
  std::ifstream in("quad_mod.dat");
  std::string banner;
  if (!std::getline(in, banner)) return 1;
  long total, prmvar, wt, cycles, kmax, order[11];
  double spin, prm[11];
  in >> total >> prmvar >> wt >> cycles >> spin >> kmax;
  for (long &o : order) in >> o;
  for (double &v : prm) in >> v;  // p, m, A, zz, d, xz, DJ, DJK, DK, dJ, dK
  std::vector<Comp> comps;
  for (long i = 0; i < total; i++) {
    Comp c;
    long z1, z2;
    in >> c.obs >> c.unc >> c.fu >> c.ju >> c.kau >> c.kcu >> c.fl >> c.jl >> c.kal >> c.kcl >> z1 >> z2;
    if (!in) return 1;
    comps.push_back(c);
  }
  bool vary_p = order[0] <= prmvar, vary_z = order[3] <= prmvar;
  double p = prm[0], zz = prm[3], sd_p = 0.0, sd_z = 0.0;
  // Linear least squares in (B+C, eQq(zz)) over the assigned components.
  for (int cyc = 0; cyc < 2; cyc++) {
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0, chi = 0;
    long n = 0;
    for (const Comp &c : comps) {
      if (c.obs == 0.0) continue;
      double dp, dz;
      Derivs(c, spin, &dp, &dz);
      double r = c.obs - (p * dp + zz * dz);
      if (!vary_p) dp = 0.0;
      if (!vary_z) dz = 0.0;
      a11 += dp * dp, a12 += dp * dz, a22 += dz * dz, b1 += dp * r, b2 += dz * r, chi += r * r;
      n++;
    }
    if (!vary_p) a11 = 1.0;
    if (!vary_z) a22 = 1.0;
    double det = a11 * a22 - a12 * a12;
    if (det == 0.0) break;
    p += (a22 * b1 - a12 * b2) / det;
    zz += (a11 * b2 - a12 * b1) / det;
    long m = (vary_p ? 1 : 0) + (vary_z ? 1 : 0);
    double s2 = n > m ? chi / (n - m) : 0.0;
    sd_p = std::sqrt(s2 * a22 / det);
    sd_z = std::sqrt(s2 * a11 / det);
  }
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out << "SECOND-ORDER QUADRUPOLE STAND-IN\n\nNUMBER OF CALCULATED LINES = " << comps.size() << "\n";
  for (int i = 0; i < 15; i++) out << "-\n";
  for (const Comp &c : comps) {
    double dp, dz;
    Derivs(c, spin, &dp, &dz);
    double calc = p * dp + zz * dz;
    char line[256];
    snprintf(line, sizeof line, "%.6f : %.8f %.8f %.1f %d %d %d : %.1f %d %d %d 0 0\n", c.obs, calc,
             c.obs == 0.0 ? 0.0 : c.obs - calc, c.fu, c.ju, c.kau, c.kcu, c.fl, c.jl, c.kal, c.kcl);
    out << line;
  }
  out << "\nFITTED CONSTANTS\n";
  char line[128];
  for (int pos = 0; pos < 11; pos++) {
    if (order[pos] > prmvar) continue;
    double v = pos == 0 ? p : pos == 3 ? zz : prm[pos], sd = pos == 0 ? sd_p : pos == 3 ? sd_z : 0.0;
    snprintf(line, sizeof line, "%.10f +- %.10f\n", v, sd);
    out << line;
  }
  {
    std::ofstream tmp("quad_mod.out.tmp", std::ios::trunc);
    tmp << out.str();
    if (!tmp) return 1;
  }
  return std::rename("quad_mod.out.tmp", "quad_mod.out") == 0 ? 0 : 1;
}
