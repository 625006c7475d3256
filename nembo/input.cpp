// nembo's reader of the exciton input file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "nembo/nembo.h"

namespace {

constexpr int kLineSz = 500;

// The next line that carries a value (not empty, not beginning with "#", a
// blank or a line end), at most 499 characters, line end kept.
bool NextLine(FILE *fp, char *line) {
  while (fgets(line, kLineSz, fp)) {
    size_t n = strlen(line);
    if (n == kLineSz - 1 && line[n - 1] != '\n') {  // drop the rest of an over-long line
      int c;
      while ((c = fgetc(fp)) != EOF && c != '\n') {
      }
    }
    if (line[0] != '#' && line[0] != ' ' && line[0] != '\n' && line[0] != '\r' && line[0] != '\t') return true;
  }
  line[0] = 0;
  return false;
}

bool SetText(char *dst, size_t n, const std::string &src, const char *what) {
  if (src.size() >= n) {
    printf("\n%s [%.40s...] IS LONGER THAN [%zu] CHARACTERS !", what, src.c_str(), n - 1);
    return false;
  }
  strcpy(dst, src.c_str());
  return true;
}

}  // namespace

BOOL NemboReadInput(FGCDEF *fg) {
  FILE *fp = fopen(fg->Input_TFlnm, "rb");
  if (fp == nullptr) {
    printf("\nFAILED TO OPEN INPUT FILE [%s] !", fg->Input_TFlnm);
    return FALSE;
  }
  struct Closer {
    FILE *f;
    ~Closer() { fclose(f); }
  } closer{fp};
  char line[kLineSz] = "";
  fg->Mat_Stat = 0;
  // Version: the seventh word of the second line.
  std::string version = "v1.0";
  if (fgets(line, kLineSz, fp) && fgets(line, kLineSz, fp)) {
    char *save = nullptr, *tok = strtok_r(line, " \t\r\n", &save);
    for (int i = 1; tok && i < 7; i++) tok = strtok_r(nullptr, " \t\r\n", &save);
    if (tok) version = tok;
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
  if (major == 0) return FALSE;
  rewind(fp);

  if (!NextLine(fp, line) || !SetText(fg->Comment_TStr, 500, line, "COMMENT")) return FALSE;
  NextLine(fp, line);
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
  if (!NextLine(fp, line) || sscanf(line, "%lf%lf", &fg->Mmp_TDM[0], &fg->Mmp_TDM[1]) != 2) {
    printf("\nTDM - NOT ENOUGH PRMS ON\n%s", line);
    return FALSE;
  }
  long count = 0;
  if (!NextLine(fp, line) || sscanf(line, "%ld", &count) != 1) {
    printf("\nVIB TOT - NOT ENOUGH PRMS ON\n%s", line);
    return FALSE;
  }
  if (count < 0 || count > FG_VIB_MAX) {
    printf("\nVIB TOT [%ld] - NOT BETWEEN 0 AND %d ON\n%s", count, FG_VIB_MAX, line);
    return FALSE;
  }
  fg->Vib_Act = (LONG)count;
  for (LONG v = 0; v < fg->Vib_Act; v++) {
    long b = 0;
    if (!NextLine(fp, line) || sscanf(line, "%ld", &b) != 1) {
      printf("\nREAD PRM - NOT ENOUGH PRMS ON\n%s", line);
      return FALSE;
    }
    if (b < 0 || b > 100000) {
      printf("\nREAD PRM - BASIS SIZE [%ld] NOT ALLOWED ON\n%s", b, line);
      return FALSE;
    }
    fg->HO_Bssz[v] = (LONG)b;
    double p[10];
    int got = NextLine(fp, line) ? sscanf(line, "%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf", &p[0], &p[1], &p[2], &p[3], &p[4],
                                          &p[5], &p[6], &p[7], &p[8], &p[9])
                                 : 0;
    if (!FgSetSlot(fg, (int)v, p, got)) {
      printf("\nVIB PRMS - WRONG NUMBER OF PRMS ON\n%s", line);
      return FALSE;
    }
  }
  if (major >= 2) {
    long f[7];
    if (!NextLine(fp, line) ||
        sscanf(line, "%ld%ld%ld%ld%ld%ld%ld", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) != 7)
      return FALSE;
    FgSetFlags(fg, f);
  }
  long e = 0, g = 0;
  if (!NextLine(fp, line) || sscanf(line, "%ld%ld", &e, &g) != 2) {
    printf("\nLAST PRM - NOT ENOUGH PRMS ON\n%s", line);
    return FALSE;
  }
  long long N = 1;
  for (LONG v = 0; v < fg->Vib_Act; v++)
    if (fg->HO_Bssz[v] > 0) N *= fg->HO_Bssz[v];
  long long R = 2 * N * N;
  fg->Erg_PrtSz = (LONG)(e > R ? R : e);
  fg->Eig_PrtSz = (LONG)(g > R ? R : g);
  return TRUE;
}
