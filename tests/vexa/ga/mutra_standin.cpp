// Stand-in for the outside genetic-algorithm optimizer in the tests. Started
// as "<program> Mutra.gai <base>.out <workers>" in the working folder, it
// records its arguments in "mutra_args.txt", reads "Mutra.gai" (layout
// "v3.0", rotor genes or the harmonic genes of the "AWG" score) and the
// experimental data file named in it with readers of its own, and writes a
// population around targets: every varied gene takes target + d_k in the
// individuals k = 0 .. P-1, d_k = spread (2k - (P-1)) / (P-1), whose sum is
// 0, so the mean of each gene is its target. The targets come from
// "mutra_targets.txt" (lines "<gene> <target>"; "spread <d>"; "form gaq" for
// the text form); a gene without a target is centred on its file value. The
// population ("<base>.gap" or ".gaq") and the score file ("<base>.gao") are
// written under temporary names and renamed when complete; "mutra_done" is
// written last.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const kStems[15] = {"A", "B", "C", "PX", "PY", "PZ", "PXPY", "PXPZ", "PYPZ", "DK", "DJK", "DJ",
                                "dK/2", "dJ/1", "PZ3"};

// The 8-character label of gene i of a rotor set (50 "UNK").
std::string Label(int i) {
  std::string l;
  if (i < 15) l = std::string(kStems[i]) + "\"";
  else if (i < 30) l = std::string(kStems[i - 15]) + "'(D)";
  else if (i == 30) l = "ORI";
  else if (i == 31) l = "DI\"";
  else if (i == 32) l = "DI'(D)";
  else if (i < 36) l = std::string(i == 33 ? "PHI" : i == 34 ? "THE" : "CHI") + "\"";
  else if (i < 39) l = std::string(i == 36 ? "PHI" : i == 37 ? "THE" : "CHI") + "'(D)";
  else {
    const char *rest[12] = {"T1", "T2S", "T2WT", "A-BC", "B-C", "LORZ", "GAUS", "SLP(E)", "OFS(E)", "xFRQ(E)", "xSIM",
                            "UNK"};
    l = rest[i < 51 ? i - 39 : 11];
  }
  l.resize(8, ' ');
  return l;
}

struct Row {
  int gene;
  int stat;
  double lo, hi, val;
};

// The lines of a text file that carry values: blank lines and lines whose
// first character that is not a blank is "#" are passed over.
std::vector<std::string> ValueLines(const char *name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    size_t p = l.find_first_not_of(" \t");
    if (p == std::string::npos || l[p] == '#') continue;
    lines.push_back(l);
  }
  return lines;
}

void PutLE(std::string &out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out += (char)((v >> (8 * i)) & 0xFF);
}

bool WriteReplacing(const std::string &name, const std::string &bytes) {
  std::string tmp = name + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), name.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  {
    std::ofstream args("mutra_args.txt");
    for (int i = 1; i < argc; i++) args << argv[i] << "\n";
  }
  if (argc != 4) return 2;
  std::vector<std::string> lines = ValueLines(argv[1]);
  if (lines.size() < 10) return 1;
  std::istringstream names(lines[1]), sizes(lines[2]), score(lines[4]);
  std::string base, data, next;
  long gens = 0, pop = 0, repl = 0;
  int score_fn = 0;
  names >> base >> data >> next;
  sizes >> gens >> pop >> repl;
  score >> score_fn;
  if (base.empty() || pop < 2) return 1;
  // The gene rows: 50 rotor rows around the origin offset, or 22 harmonic rows.
  std::vector<Row> rows;
  bool awg = score_fn == 3;
  int gene = 0;
  for (size_t i = 10; i < lines.size(); i++) {
    std::istringstream r(lines[i]);
    Row row{};
    if (!(r >> row.stat >> row.lo >> row.hi >> row.val)) continue;  // the origin offset
    row.gene = awg ? 50 : gene;
    rows.push_back(row);
    gene++;
  }
  // The experimental data: lines whose first field is a number.
  long points = 0;
  {
    std::ifstream in(data);
    std::string l;
    while (std::getline(in, l)) {
      double f;
      if (std::sscanf(l.c_str(), "%lf", &f) == 1) points++;
    }
  }
  {
    std::ofstream args("mutra_args.txt", std::ios::app);
    args << "rows " << rows.size() << "\ndata " << points << "\n";
  }
  std::map<int, double> target;
  double spread = 0.001;
  bool text = false;
  for (const std::string &l : ValueLines("mutra_targets.txt")) {
    std::istringstream t(l);
    std::string key;
    t >> key;
    if (key == "spread") t >> spread;
    else if (key == "form") {
      std::string f;
      t >> f;
      text = f == "gaq";
    } else {
      double v;
      if (t >> v) target[std::stoi(key)] = v;
    }
  }
  std::vector<Row> varied;
  for (const Row &r : rows)
    if (r.stat == 1) varied.push_back(r);
  const long P = pop;
  const int G = (int)varied.size();
  std::vector<double> values;
  for (const Row &r : varied) {
    double t = target.count(r.gene) ? target[r.gene] : r.val;
    for (long k = 0; k < P; k++) values.push_back(t + spread * (double)(2 * k - (P - 1)) / (double)(P - 1));
    values.push_back(r.lo);
    values.push_back(r.hi);
  }
  std::string out;
  if (text) {
    char num[64];
    out = "v3.0 " + std::to_string(P) + " " + std::to_string(G) + "\n";
    for (const Row &r : varied) {
      std::string l = Label(r.gene);
      out += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
    }
    out += "EOL\n";
    for (double v : values) {
      std::snprintf(num, sizeof num, "%.17e\n", v);
      out += num;
    }
  } else {
    char version[16] = "v3.0";
    out.append(version, 16);
    PutLE(out, (uint32_t)(int32_t)P, 4);
    PutLE(out, (uint16_t)(int16_t)G, 2);
    for (const Row &r : varied) out += Label(r.gene);
    out += "EOL     ";
    for (double v : values) {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      PutLE(out, bits, 8);
    }
  }
  if (!WriteReplacing(base + (text ? ".gaq" : ".gap"), out)) return 1;
  std::string scores;
  long lines_out = gens < 50 ? (gens > 0 ? gens : 1) : 50;
  for (long g = 0; g < lines_out; g++) {
    char l[128];
    std::snprintf(l, sizeof l, "%ld %.6f %.6f %.6f\n", g, 100.0 / (g + 1), 50.0 / (g + 1) + 10.0, 5.0 + g * 0.1);
    scores += l;
  }
  if (!WriteReplacing(base + ".gao", scores)) return 1;
  std::ofstream("mutra_done") << "done\n";
  return 0;
}
