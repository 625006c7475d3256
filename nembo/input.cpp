// nembo's reader of the exciton input file.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nembo/nembo.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"

namespace {

constexpr int kLineSz = 500;

// Lines of the input file that carry values, with their line numbers.
class ValueLines {
 public:
  ValueLines(FILE *fp, const char *flnm) : fp_(fp), flnm_(flnm) {}

  // The next line that carries a value (not empty, not beginning with "#", a
  // blank or a line end), at most 499 characters, line end kept.
  bool Next(char *line) {
    while (fgets(line, kLineSz, fp_)) {
      size_t n = strlen(line);
      if (n > 0 && line[n - 1] == '\n') line_no_++;
      if (n == kLineSz - 1 && line[n - 1] != '\n') {  // drop the rest of an over-long line
        int c;
        while ((c = fgetc(fp_)) != EOF && c != '\n') {
        }
        if (c == '\n') line_no_++;
      }
      bool skip = line[0] == '#' || line[0] == ' ' || line[0] == '\n' || line[0] == '\r' || line[0] == '\t';
      if (!skip) {
        value_line_ = line_no_ + (n > 0 && line[n - 1] == '\n' ? 0 : 1);
        return true;
      }
    }
    line[0] = 0;
    return false;
  }

  // Refuses a field of the line read last: the message names the file, the
  // line and the field. Always FALSE.
  BOOL Refuse(const std::string &field, const std::string &why) const {
    printf("\nFG INPUT FILE [%s] LINE %ld: %s %s !\n", flnm_, value_line_, field.c_str(), why.c_str());
    return FALSE;
  }

 private:
  FILE *fp_;
  const char *flnm_;
  long line_no_ = 0, value_line_ = 0;
};

bool SetText(char *dst, size_t n, const std::string &src, const char *what) {
  if (src.size() >= n) {
    printf("\n%s [%.40s...] IS LONGER THAN [%zu] CHARACTERS !", what, src.c_str(), n - 1);
    return false;
  }
  strcpy(dst, src.c_str());
  return true;
}

std::vector<std::string> Words(const char *line) {
  std::vector<std::string> w;
  std::string cur;
  for (const char *p = line;; p++) {
    if (*p == 0 || isspace((unsigned char)*p)) {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
      if (*p == 0) break;
    } else {
      cur.push_back(*p);
    }
  }
  return w;
}

std::string NumberText(double v) {
  char buf[40];
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string Shown(const std::string &w) { return "[" + (w.size() > 40 ? w.substr(0, 40) + "..." : w) + "]"; }

// The first `n` words of the line as finite numbers; FALSE after the refusal
// of the first that is none (fewer words: `*got` tells how many were there).
BOOL Reals(const ValueLines &in, const char *line, int n, double *v, const char *const *names, int *got) {
  std::vector<std::string> w = Words(line);
  *got = (int)std::min(w.size(), (size_t)n);
  for (int i = 0; i < *got; i++) {
    double x;
    RotorNumberFault f = RotorNumberReal(w[i], &x);
    if (f != ROTOR_NUMBER_OK) return in.Refuse(names[i], Shown(w[i]) + " " + RotorNumberFaultText(f));
    v[i] = x;
  }
  return TRUE;
}

// The same for whole numbers.
BOOL Longs(const ValueLines &in, const char *line, int n, long *v, const char *const *names, int *got) {
  std::vector<std::string> w = Words(line);
  *got = (int)std::min(w.size(), (size_t)n);
  for (int i = 0; i < *got; i++) {
    long long x;
    RotorNumberFault f = RotorNumberWhole(w[i], &x);
    if (f == ROTOR_NUMBER_OK && (x < INT32_MIN || x > INT32_MAX)) f = ROTOR_NUMBER_TOO_LARGE;
    if (f == ROTOR_NUMBER_NONE) f = ROTOR_NUMBER_NOT_WHOLE;
    if (f != ROTOR_NUMBER_OK) return in.Refuse(names[i], Shown(w[i]) + " " + RotorNumberFaultText(f));
    v[i] = (long)x;
  }
  return TRUE;
}

// The version that the banner of the input file names ("#", then
// "FG INPUT FILE : VERSION v2.0", as the writer puts it first), looked for
// among the blank and comment lines before the first value line (a line that
// begins with neither "#" nor white space), wherever it stands there. ""
// when there is none; *banner_line is its line and *first_value the line of
// the first value line (0: none). The file is read from where it stands.
std::string FindBanner(FILE *fp, long *banner_line, long *first_value) {
  *banner_line = *first_value = 0;
  std::string line;
  for (long n = 1;; n++) {
    line.clear();
    int c;
    while ((c = fgetc(fp)) != EOF && c != '\n')
      if (line.size() < (size_t)kLineSz) line.push_back((char)c);
    if (c == EOF && line.empty()) return "";
    char first = line.empty() ? '\n' : line[0];
    if (!(first == '#' || first == ' ' || first == '\r' || first == '\t' || first == '\n')) {
      *first_value = n;
      return "";
    }
    size_t b = line.find_first_not_of(" \t\r");
    size_t text = b == std::string::npos || line[b] != '#' ? std::string::npos : line.find_first_not_of("# \t", b);
    if (text != std::string::npos) {
      std::vector<std::string> w = Words(line.c_str() + text);
      static const char *const kBanner[5] = {"FG", "INPUT", "FILE", ":", "VERSION"};
      bool banner = w.size() >= 6;
      for (int i = 0; banner && i < 5; i++) banner = w[i] == kBanner[i];
      if (banner) {
        *banner_line = n;
        return w[5];
      }
    }
    if (c == EOF) return "";
  }
}

}  // namespace

BOOL NemboReadInput(FGCDEF *fg) {
  // Never a FIFO or a device: they would block the read or never end. Read
  // whole and checked; the batch run checks it again before its outputs are
  // put in place (RunInputsFault). One input at a time.
  RunInputsRelease();
  std::string why;
  WholeInput whole;
  FILE *fp = whole.OpenConsole(fg->Input_TFlnm, &why) ? whole.Stream() : nullptr;
  if (fp == nullptr) {
    if (errno == ENOENT) printf("\nFAILED TO OPEN INPUT FILE [%s] !", fg->Input_TFlnm);
    else printf("\nINPUT FILE %s !", why.c_str());
    return FALSE;
  }
  RunInputGuard keep(whole);
  struct Closer {
    FILE *f;
    ~Closer() { fclose(f); }
  } closer{fp};
  char line[kLineSz] = "";
  fg->Mat_Stat = 0;
  // A UTF-8 byte-order mark (as some editors write one) is passed over:
  // the first line is then the line it is.
  const long start = fread(line, 1, 3, fp) == 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  fseek(fp, start, SEEK_SET);
  long banner_line = 0, first_value = 0;
  std::string version = FindBanner(fp, &banner_line, &first_value);
  if (version.empty()) {
    if (first_value > 0)
      printf("\nFG INPUT FILE [%s] LINE %ld: NO BANNER \"# FG INPUT FILE : VERSION vX.Y\" BEFORE THE FIRST VALUE"
             " - THE LAYOUT OF THE FILE IS UNKNOWN !",
             fg->Input_TFlnm, first_value);
    else
      printf("\nFG INPUT FILE [%s] HOLDS NO BANNER \"# FG INPUT FILE : VERSION vX.Y\" AND NO VALUE !", fg->Input_TFlnm);
    return FALSE;
  }
  size_t dot = version.rfind('.');
  if (dot == std::string::npos) {
    printf("\nFG INPUT FILE [%s] HAS INCORRECT VERSION NUMBER", fg->Input_TFlnm);
    return FALSE;
  }
  if (!SetText(fg->VersionIn_TStr, 16, version, "VERSION")) return FALSE;
  std::string stem = version.substr(0, dot);
  int major = 0;
  for (int i = 1; i <= fg->Version_No; i++)
    if (stem == fg->Major_Revision_TStr[i]) major = i;
  printf("INPUT FILE [%s] HAS VERSION NUMBER [%s]\n", fg->Input_TFlnm, stem.c_str());
  if (major == 0) {
    printf("\nFG INPUT FILE [%s] LINE %ld: VERSION [%s] IS NONE OF THE LAYOUTS v1.x AND v2.x !", fg->Input_TFlnm,
           banner_line, version.c_str());
    return FALSE;
  }
  fseek(fp, start, SEEK_SET);
  ValueLines in(fp, fg->Input_TFlnm);

  if (!in.Next(line) || !SetText(fg->Comment_TStr, 500, line, "COMMENT")) return FALSE;
  in.Next(line);
  char word[kLineSz] = "";
  sscanf(line, "%499s", word);
  if (strlen(word) > 195) {
    printf("\nBASE FILENAME [%.40s...] IS LONGER THAN [195] CHARACTERS !", word);
    return FALSE;
  }
  NemboSetBase(fg, word);
  if (fg->Err_Stat[0]) {
    std::string out = std::string(fg->Base_TFlnm) + ".out";
    if (fg->O_Fp) fclose(fg->O_Fp);
    fg->O_Fp = fopen(out.c_str(), "w");
    if (fg->O_Fp == nullptr) {
      printf("\nFAILED TO OPEN OUTPUT FILE [%s] !", out.c_str());
      return FALSE;
    }
  }
  int got = 0;
  static const char *const kTdm[2] = {"M- TDM", "M+ TDM"};
  double tdm[2];
  if (!in.Next(line)) got = 0;
  else if (!Reals(in, line, 2, tdm, kTdm, &got)) return FALSE;
  if (got != 2) {
    printf("\nTDM - NOT ENOUGH PRMS ON\n%s", line);
    return FALSE;
  }
  fg->Mmp_TDM[0] = tdm[0], fg->Mmp_TDM[1] = tdm[1];
  long count = 0;
  static const char *const kCount[1] = {"NUMBER OF VIBRATIONS"};
  if (!in.Next(line)) got = 0;
  else if (!Longs(in, line, 1, &count, kCount, &got)) return FALSE;
  if (got != 1) {
    printf("\nVIB TOT - NOT ENOUGH PRMS ON\n%s", line);
    return FALSE;
  }
  if (count < 0 || count > FG_VIB_MAX) {
    printf("\nVIB TOT [%ld] - NOT BETWEEN 0 AND %d ON\n%s", count, FG_VIB_MAX, line);
    return FALSE;
  }
  fg->Vib_Act = (LONG)count;
  long long N = 1;
  for (LONG v = 0; v < fg->Vib_Act; v++) {
    long b = 0;
    std::string vib = "VIB [" + std::to_string((long)v) + "] ";
    std::string bname = vib + "BASIS SET SIZE";
    const char *bnames[1] = {bname.c_str()};
    if (!in.Next(line)) got = 0;
    else if (!Longs(in, line, 1, &b, bnames, &got)) return FALSE;
    if (got != 1) {
      printf("\nREAD PRM - NOT ENOUGH PRMS ON\n%s", line);
      return FALSE;
    }
    if (b < 0) return in.Refuse(bname, Shown(std::to_string(b)) + " IS NEGATIVE");
    if (b > FG_BASIS_MAX || (b > 0 && N * b > FG_BASIS_MAX))
      return in.Refuse(bname, Shown(std::to_string(b)) + " MAKES THE BASIS LARGER THAN THE LIMIT [" +
                                  std::to_string(FG_BASIS_MAX) + "] OF THE PRODUCT OF ALL BASIS SIZES");
    if (b > 0) N *= b;
    fg->HO_Bssz[v] = (LONG)b;
    static const char *const kPrm[10] = {"C PRM", "b S1", "b S2", "b S12", "Q+ S1 FRQ",
                                         "Q- S1 FRQ", "Q+ S2 FRQ", "Q- S2 FRQ", "Q+ S0 FRQ", "Q- S0 FRQ"};
    std::vector<std::string> names;
    for (const char *n : kPrm) names.push_back(vib + n);
    const char *pn[10];
    for (int i = 0; i < 10; i++) pn[i] = names[i].c_str();
    double p[10];
    if (!in.Next(line)) got = 0;
    else if (!Reals(in, line, 10, p, pn, &got)) return FALSE;
    if (!FgSetSlot(fg, (int)v, p, got)) {
      printf("\nVIB PRMS - WRONG NUMBER OF PRMS ON\n%s", line);
      return FALSE;
    }
    // A vibrational frequency of an active vibration is above zero (the S1
    // Q+ frequency of the first one is the energy unit).
    for (int i = 4; i < 10 && b > 0; i++) {
      double f = i < got ? p[i] : 1.0;
      if (i < got && !(f > 0)) return in.Refuse(names[i], Shown(NumberText(f)) + " MUST BE ABOVE ZERO");
    }
  }
  const long long R = 2 * N * N;
  if (major >= 2) {
    long f[7];
    static const char *const kFlags[7] = {"ABS|EMS FLAG",          "S1 [-] ON|OFF",        "S2 [+] ON|OFF",
                                          "P- ON|OFF",             "P+ ON|OFF",            "S1 [-] EMISSION LEVEL",
                                          "S2 [+] EMISSION LEVEL"};
    if (!in.Next(line) || !Longs(in, line, 7, f, kFlags, &got) || got != 7) return FALSE;
    for (int k = 0; k < 5; k++)
      if (f[k] != 0 && f[k] != 1) return in.Refuse(kFlags[k], Shown(std::to_string(f[k])) + " MUST BE 0 OR 1");
    // -1 takes the lowest level of the side's character.
    for (int k = 0; k < 2; k++)
      if (f[5 + k] < -1)
        return in.Refuse(kFlags[5 + k], Shown(std::to_string(f[5 + k])) + " IS NEITHER A LEVEL NOR -1 (THE LOWEST LEVEL OF ITS SIDE)");
    for (int k = 0; k < 2; k++)
      if (f[5 + k] >= R)
        return in.Refuse(kFlags[5 + k], Shown(std::to_string(f[5 + k])) + " IS NOT A LEVEL OF THE MATRIX (0 TO " +
                                            std::to_string(R - 1) + ")");
    FgSetFlags(fg, f);
  }
  long e[2] = {0, 0};
  static const char *const kSizes[2] = {"ENERGIES TO PRINT", "EIGENVECTORS TO PRINT"};
  if (!in.Next(line)) got = 0;
  else if (!Longs(in, line, 2, e, kSizes, &got)) return FALSE;
  if (got != 2) {
    printf("\nLAST PRM - NOT ENOUGH PRMS ON\n%s", line);
    return FALSE;
  }
  for (int k = 0; k < 2; k++)
    if (e[k] < 0) return in.Refuse(kSizes[k], Shown(std::to_string(e[k])) + " IS NEGATIVE");
  fg->Erg_PrtSz = (LONG)(e[0] > R ? R : e[0]);
  fg->Eig_PrtSz = (LONG)(e[1] > R ? R : e[1]);
  return TRUE;
}
