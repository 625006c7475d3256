// A stand-in for the outside Z-matrix program that kiv runs as "wq95". It
// serves kiv's tests and the example run only; it is never installed.
//
// It reads its keystrokes from standard input (and ignores them), reads the
// job "t1.job" (Z-matrix lines of words, an empty line, then "name value"
// lines), builds Cartesian coordinates from bond lengths (A), angles and
// dihedrals (degrees), takes each atom's isotope mass from the letters that
// begin its label, turns the molecule into its principal-axis frame (a = the
// smallest moment) and writes
//   "wq.out"    lines "RCMHz(x)", "RCMHz(y)", "RCMHz(z)" with B, C and A in
//               MHz (505379.0765 / I) from the 13th character;
//   "coord.out" one line per atom: number, label, atomic number, then x y z
//               in the principal frame (z = a, x = b, y = c), x y z of the
//               Z-matrix frame and the mass;
//   "quib.cor"  the Z-matrix-frame coordinates.
// Every run appends one line to "wq95.log" so that tests can count runs, and
// a short menu text goes to standard output. On a fault it prints a message
// on standard error, writes nothing and exits with 1.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Element {
  const char *symbol;
  int number;
  double mass;  // most abundant isotope, amu
};

const Element kElements[] = {
    {"H", 1, 1.00782503207}, {"D", 1, 2.01410177785}, {"C", 6, 12.0},
    {"N", 7, 14.0030740048}, {"O", 8, 15.99491461956}, {"F", 9, 18.99840322},
    {"S", 16, 31.97207100},
};

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Unit(Vec a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

struct Atom {
  std::string label;
  const Element *element;
  Vec r;
};

[[noreturn]] void Fail(const std::string &text) {
  std::fprintf(stderr, "wq95 stand-in: %s\n", text.c_str());
  std::exit(1);
}

std::vector<std::string> Words(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ParseNumber(const std::string &w, double *v) {
  char *end = nullptr;
  *v = std::strtod(w.c_str(), &end);
  return !w.empty() && end && *end == 0;
}

// A bond, angle or dihedral word: a number, or a variable name with an
// optional leading minus sign.
double Value(const std::string &w, const std::map<std::string, double> &vars) {
  double v;
  if (ParseNumber(w, &v)) return v;
  bool minus = w[0] == '-';
  auto it = vars.find(minus ? w.substr(1) : w);
  if (it == vars.end()) Fail("variable [" + w + "] has no value");
  return minus ? -it->second : it->second;
}

const Element *ElementOf(const std::string &label) {
  std::string sym;
  for (char c : label) {
    if (!std::isalpha((unsigned char)c)) break;
    sym += c;
  }
  for (const Element &e : kElements)
    if (sym == e.symbol) return &e;
  Fail("no mass for atom [" + label + "]");
}

// Position of a new atom at distance r from a, angle theta (a, b) and
// dihedral phi (a, b, c), in degrees.
Vec Place(Vec a, Vec b, Vec c, double r, double theta, double phi) {
  const double deg = std::acos(-1.0) / 180.0;
  Vec bc = Unit(a - b);
  Vec n = Unit(Cross(b - c, bc));
  Vec m = Cross(n, bc);
  double t = theta * deg, p = phi * deg;
  Vec d{-r * std::cos(t), r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p)};
  return a + (d.x * bc + d.y * m + d.z * n);
}

// Eigenvalues (ascending) and eigenvectors (columns of v) of a symmetric 3x3
// matrix by cyclic Jacobi rotations.
void Jacobi3(double a[3][3], double w[3], double v[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0 : 0.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    double diag = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
    if (off <= 1e-300 || off < 1e-17 * diag) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; ++k) {
          double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int order[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (a[order[j]][order[j]] < a[order[i]][order[i]]) std::swap(order[i], order[j]);
  double vs[3][3];
  for (int i = 0; i < 3; ++i) {
    w[i] = a[order[i]][order[i]];
    for (int k = 0; k < 3; ++k) vs[k][i] = v[k][order[i]];
  }
  std::memcpy(v, vs, sizeof vs);
}

std::string Escaped(const std::string &s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}

} // namespace

int main() {
  std::string keys;
  for (int c; (c = std::getchar()) != EOF;) keys += (char)c;

  FILE *job = std::fopen("t1.job", "r");
  if (!job) Fail("cannot open t1.job");
  std::vector<std::vector<std::string>> zlines;
  std::map<std::string, double> vars;
  bool zpart = true;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, job)) {
    std::vector<std::string> w = Words(buf);
    if (zpart) {
      if (w.empty()) zpart = false;
      else zlines.push_back(w);
      continue;
    }
    double v;
    if (w.size() == 2 && ParseNumber(w[1], &v)) vars[w[0]] = v;
  }
  std::fclose(job);
  if (zlines.empty()) Fail("t1.job holds no Z-matrix");

  std::vector<Atom> atoms;
  for (const std::vector<std::string> &w : zlines) {
    size_t n = atoms.size();
    size_t need = n == 0 ? 1 : n == 1 ? 3 : n == 2 ? 5 : 7;
    if (w.size() < need) Fail("Z-matrix line of atom " + std::to_string(n + 1) + " is short");
    auto ref = [&](size_t i) -> Vec {
      long k = std::strtol(w[i].c_str(), nullptr, 10);
      if (k < 1 || (size_t)k > n) Fail("reference atom [" + w[i] + "] of atom " + std::to_string(n + 1));
      return atoms[(size_t)k - 1].r;
    };
    Atom a{w[0], ElementOf(w[0]), {0, 0, 0}};
    if (n == 1) {
      a.r = ref(1) + Vec{0, 0, Value(w[2], vars)};
    } else if (n == 2) {
      Vec p1 = ref(1), p2 = ref(3);
      // Any third point off the line p1-p2 fixes the plane of the first three atoms.
      Vec axis = Unit(p1 - p2);
      Vec off = std::fabs(axis.x) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
      a.r = Place(p1, p2, p2 + off, Value(w[2], vars), Value(w[4], vars), 0.0);
    } else if (n >= 3) {
      a.r = Place(ref(1), ref(3), ref(5), Value(w[2], vars), Value(w[4], vars), Value(w[6], vars));
    }
    atoms.push_back(a);
  }

  double mass = 0;
  Vec com{0, 0, 0};
  for (const Atom &a : atoms) {
    mass += a.element->mass;
    com = com + a.element->mass * a.r;
  }
  com = (1.0 / mass) * com;
  double t[3][3] = {};
  for (const Atom &a : atoms) {
    Vec d = a.r - com;
    double m = a.element->mass, c[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] += m * ((i == j ? Dot(d, d) : 0.0) - c[i] * c[j]);
  }
  double moments[3], axes[3][3];
  Jacobi3(t, moments, axes);
  const double k = 505379.0765;

  FILE *out = std::fopen("wq.out", "w");
  if (!out) Fail("cannot write wq.out");
  std::fprintf(out, "WQ STAND-IN ROTATIONAL CONSTANTS\n");
  std::fprintf(out, "%-12s%.10f\n", "RCMHz(x)", k / moments[1]);
  std::fprintf(out, "%-12s%.10f\n", "RCMHz(y)", k / moments[2]);
  std::fprintf(out, "%-12s%.10f\n", "RCMHz(z)", k / moments[0]);
  std::fclose(out);

  FILE *coord = std::fopen("coord.out", "w");
  FILE *cor = std::fopen("quib.cor", "w");
  if (!coord || !cor) Fail("cannot write coord.out or quib.cor");
  for (size_t i = 0; i < atoms.size(); ++i) {
    const Atom &a = atoms[i];
    Vec d = a.r - com;
    double pa = d.x * axes[0][0] + d.y * axes[1][0] + d.z * axes[2][0];
    double pb = d.x * axes[0][1] + d.y * axes[1][1] + d.z * axes[2][1];
    double pc = d.x * axes[0][2] + d.y * axes[1][2] + d.z * axes[2][2];
    std::fprintf(coord, "%4zu %-4s %3d %16.10f %16.10f %16.10f %16.10f %16.10f %16.10f %16.11f\n", i + 1,
                 a.label.c_str(), a.element->number, pb, pc, pa, a.r.x, a.r.y, a.r.z, a.element->mass);
    std::fprintf(cor, "%-4s %16.10f %16.10f %16.10f\n", a.label.c_str(), a.r.x, a.r.y, a.r.z);
  }
  std::fclose(coord);
  std::fclose(cor);

  // The log goes where WQ95_LOG names (kiv runs the program in a work folder
  // of its own), else into the current folder.
  const char *log_name = std::getenv("WQ95_LOG");
  FILE *log = std::fopen(log_name && *log_name ? log_name : "wq95.log", "a");
  if (log) {
    std::fprintf(log, "run keys=[%s] atoms=%zu\n", Escaped(keys).c_str(), atoms.size());
    std::fclose(log);
  }
  std::printf("WQ STAND-IN: t1.job, %zu atoms, keys [%s]\n", atoms.size(), Escaped(keys).c_str());
  return 0;
}
