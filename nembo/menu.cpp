// nembo's run modes: the batch run of an input file and the single-key menu.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nembo/nembo.h"
#include "qor/eigen.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"

namespace {

const char *const kDash = "\n---------------------------------------------------------------------------";

struct Session {
  FGCDEF fg;
  LONG N = 1, R = 2;         // sizes of the current slots (or of the matrix read)
  LONG mat_N = 0;            // N of the matrix in memory; 0: none yet
  FILE *in;
};

// Product of the non-zero basis sizes of the first Vib_Act slots.
LONG SlotBasis(const FGCDEF &fg) {
  long long N = 1;
  for (LONG v = 0; v < fg.Vib_Act; v++)
    if (fg.HO_Bssz[v] > 0) N *= fg.HO_Bssz[v];
  return N > FG_BASIS_MAX ? FG_BASIS_MAX + 1 : (LONG)N;  // above the limit: refused by the run
}

void ClampPrintSizes(FGCDEF &fg, LONG R) {
  if (fg.Erg_PrtSz > R) fg.Erg_PrtSz = R;
  if (fg.Eig_PrtSz > R) fg.Eig_PrtSz = R;
}

void DeleteListing(const FGCDEF &fg) { remove((std::string(fg.Base_TFlnm) + ".out").c_str()); }
void DeleteTable(const FGCDEF &fg) { remove(fg.Txt_TFlnm); }

// Compacts the slots and computes the matrix with its listing header and
// characterisation. 1 on a failure of the engine, 3 when the model is
// refused, 0 when done.
int Compute(Session &s) {
  FGCDEF &fg = s.fg;
  for (LONG v = 0; v < fg.Vib_Act; v++)
    if (fg.HO_Bssz[v] < 0) {
      printf("\nBASIS SIZE [%ld] OF VIBRATION [%ld] IS NEGATIVE !\n", (long)fg.HO_Bssz[v], (long)v);
      return NEMBO_EXIT_REFUSED;
    }
  FgCompactSlots(&fg, fg.Vib_Act);
  LONG N = FgHalfBasis(&fg);
  if (N < 0) {
    printf("\nTHE BASIS IS TOO LARGE !\n");
    return NEMBO_EXIT_REFUSED;
  }
  s.N = N;
  s.R = 2 * N * N;
  ClampPrintSizes(fg, s.R);
  if (!FgPrntHeader(&fg, N) || !FgMatFull(&fg, N) || !FgCharacterize(&fg, N))
    return FgConsoleWriteFailure.empty() ? NEMBO_EXIT_FAILED : NEMBO_EXIT_OUTPUT;
  s.mat_N = N;
  return NEMBO_EXIT_OK;
}

// The names of the batch run's outputs, and the journal of their set.
std::vector<std::string> OutputNames(const FGCDEF &fg, const ConsoleLock &lock) {
  return {std::string(fg.Base_TFlnm) + ".out", fg.Txt_TFlnm, fg.Mat_TFlnm, lock.Journal()};
}

// Temporaries of the batch run's output set, by target name (FgConsolePath).
std::map<std::string, std::string> g_batch_paths;
std::string BatchPath(const std::string &name) {
  auto it = g_batch_paths.find(name);
  return it == g_batch_paths.end() ? name : it->second;
}

// The batch run: reads the input, computes and prints, and writes the
// listing, the line table and the matrix file as one set that replaces the
// old files only when everything succeeded.
int Batch(Session &s) {
  if (!NemboReadInput(&s.fg)) {
    printf("\nINPUT FILE [%s] REFUSED - NOTHING COMPUTED, NO FILE CHANGED !\n", s.fg.Input_TFlnm);
    return NEMBO_EXIT_REFUSED;
  }
  FGCDEF &fg = s.fg;
  std::string base = fg.Base_TFlnm, why;
  std::string folder = ConsoleFolderOf(base);
  if (!ConsoleFolderWritable(folder, &why)) {
    printf("\nTHE OUTPUT FILES [%s.out/.txt/.fgm] CANNOT BE WRITTEN: %s - NOTHING COMPUTED !\n", base.c_str(),
           why.c_str());
    return NEMBO_EXIT_OUTPUT;
  }
  // One run at a time with these outputs; a commit that a killed run left is
  // finished first, and the input file may not be one of the outputs.
  ConsoleLock lock;
  size_t cut = base.find_last_of('/');
  if (!lock.Take(folder, cut == std::string::npos ? base : base.substr(cut + 1), &why)) {
    printf("\nTHE OUTPUT FILES [%s.out/.txt/.fgm] CANNOT BE WRITTEN: %s - NOTHING COMPUTED !\n", base.c_str(),
           why.c_str());
    return NEMBO_EXIT_OUTPUT;
  }
  std::string hit = ConsoleInputIsOutput(fg.Input_TFlnm, OutputNames(fg, lock));
  if (!hit.empty()) {
    printf("\nINPUT FILE [%s] IS THE OUTPUT FILE [%s] OF THIS RUN - NOTHING COMPUTED, NO FILE CHANGED !\n",
           fg.Input_TFlnm, hit.c_str());
    return NEMBO_EXIT_REFUSED;
  }
  FgConsoleWriteFailure.clear();
  ConsoleOutputs outs(&lock);
  for (const std::string &name : {base + ".out", std::string(fg.Txt_TFlnm), std::string(fg.Mat_TFlnm)}) {
    if (!outs.Open(name, "wb")) {
      printf("\n%s - NOTHING COMPUTED, NO FILE CHANGED !\n", outs.Why().c_str());
      return NEMBO_EXIT_OUTPUT;
    }
    g_batch_paths[name] = outs.TempPath(name);
  }
  FgConsolePath = BatchPath;
  struct Unmap {
    ~Unmap() {
      FgConsolePath = nullptr;
      g_batch_paths.clear();
    }
  } unmap;
  int code = Compute(s);
  if (code != NEMBO_EXIT_OK) {
    printf("\nNO FILE CHANGED !\n");
    return code;
  }
  FgPrntAbsorption(&fg, fg.Matrix, s.N, 0, 0, fg.Erg_PrtSz);
  FgPrntEmission(&fg, fg.Matrix, s.N, fg.Smp1st_Ele[0], fg.Erg_PrtSz);
  FgPrntEmission(&fg, fg.Matrix, s.N, fg.Smp1st_Ele[1], fg.Erg_PrtSz);
  FgPrntItnMatrix(&fg, fg.Matrix, s.N, 3);
  // A listing or a table cut short by a full disk is never put in place.
  if (!FgConsoleWriteFailure.empty()) {
    printf("\n%s - NO FILE CHANGED !\n", FgConsoleWriteFailure.c_str());
    return NEMBO_EXIT_OUTPUT;
  }
  // Outputs made from an input that changed since it was read are not put
  // in place.
  const std::string changed = RunInputsFault();
  if (!changed.empty()) {
    printf("\n%s - NO FILE CHANGED !\n", changed.c_str());
    return NEMBO_EXIT_REFUSED;
  }
  if (!outs.Commit()) {
    printf("\n%s%s !\n", outs.Why().c_str(), outs.Unchanged() ? " - NO FILE CHANGED" : "");
    return NEMBO_EXIT_OUTPUT;
  }
  fflush(stdout);
  return NEMBO_EXIT_OK;
}

void PrintMenu(const Session &s, LONG t) {
  const FGCDEF &fg = s.fg;
  const char *eq = "\n===========================================================================";
  printf("%s", eq);
  printf("\n(c) COMMENT> %s", fg.Comment_TStr);
  printf("\n(I) INPUT FILENAME                          %-20s", fg.Input_TFlnm);
  printf("\n(O) OUTPUT FILENAME                         %-20s", (std::string(fg.Base_TFlnm) + ".out").c_str());
  printf("%s", kDash);
  printf("\n(M) S1 [-] TDM TDM^2 (REL)                  %-20lf%lf", fg.Mmp_TDM[0], fg.Mmp_TDM[0] * fg.Mmp_TDM[0]);
  printf("\n(P) S2 [+] TDM TDM^2 (REL)                  %-20lf%lf", fg.Mmp_TDM[1], fg.Mmp_TDM[1] * fg.Mmp_TDM[1]);
  printf("%s", kDash);
  printf("\n(V) TOTAL TS VIBS                           %-20ld", (long)fg.Vib_Act);
  printf("\n(t) TOGGLE ACTIVE VIB                       %-20ld", (long)t);
  printf("%s", kDash);
  for (LONG m = 0; m < fg.Vib_Act; m++) {
    printf("\n[%ld] (b) BASIS SET SIZE                      %-20ld", (long)m, (long)fg.HO_Bssz[m]);
    printf("\n    (1) C PRM                               %-20lf", fg.C_Prm[m]);
    printf("\n    (2) b S1 : S2 : S12 (OFF-DIAG) PRM      %-12.3lf%-12.3lf%.3lf", fg.b_Prm[0][m], fg.b_Prm[1][m],
           fg.b_Prm[2][m]);
    printf("\n    (3) Q+ S1 : S2 : S0 FRQ (CM-1)          %-12.3lf%-12.3lf%.3lf", fg.Qp_Prm[0][m], fg.Qp_Prm[1][m],
           fg.Qp_Prm[2][m]);
    printf("\n    (4) Q- S1 : S2 : S0 FRQ (CM-1)          %-12.3lf%-12.3lf%.3lf", fg.Qm_Prm[0][m], fg.Qm_Prm[1][m],
           fg.Qm_Prm[2][m]);
    printf("%s", kDash);
  }
  printf("\n(R) RUN PROGRAM - FG MATRIX SIZE            %ld", (long)s.R * s.R);
  printf("%s", kDash);
  printf("\n(Z) READ BINARY FG MATRIX                   %-20s", fg.Mat_TFlnm);
  printf("\n(e) ENERGIES/TRANSITIONS TO PRINT           %-20ld", (long)fg.Erg_PrtSz);
  printf("\n(A) OUTPUT ERGS & (00) ABSORPTION SPECTRA");
  printf("\n(8) S1 [-] EMISSION LEVEL (FOR POS C)       %-20ld", (long)fg.Smp1st_Ele[0]);
  printf("\n(9) S2 [+] EMISSION LEVEL (FOR POS C)       %-20ld", (long)fg.Smp1st_Ele[1]);
  printf("\n(E) OUTPUT EMISSION SPECTRA");
  printf("\n(K) OUTPUT INTENSITY MATRIX (QN<=3)");
  printf("%s", kDash);
  printf("\n(f) EIGENVECTORS TO PRINT                   %-20ld", (long)fg.Eig_PrtSz);
  printf("\n(L) OUTPUT EIGENVECTORS");
  printf("%s", kDash);
  printf("\n(Q) QUIT");
  printf("%s\n", eq);
  fflush(stdout);
}

}  // namespace

int NemboMain(int argc, char **argv, FILE *in) {
  FgConsoleQl = tql2_;
  // The model's arrays live as long as the program, like the records of vexa:
  // each session is kept, so nothing it made is lost when the run returns.
  static auto *sessions = new std::vector<std::unique_ptr<Session>>;
  sessions->push_back(std::make_unique<Session>());
  Session &s = *sessions->back();
  s.fg = FgConsoleInitial();
  s.in = in;
  FGCDEF &fg = s.fg;
  if (argc >= 3) {
    NemboSetText(fg.Input_TFlnm, sizeof fg.Input_TFlnm, argv[1]);
    return Batch(s);
  }
  if (argc == 2) {
    NemboSetText(fg.Input_TFlnm, sizeof fg.Input_TFlnm, argv[1]);
    NemboReadInput(&fg);
  }
  LONG t = 0;
  int key = ' ';
  const char *no_matrix = "\nRUN CALCULATION | READ FG MATRIX FIRST!\n";
  // Reads a number (or word) after its prompt and drops the line end.
  // Numbers are whole words: a word that is not a finite number of the
  // prompt's type is refused and the value kept.
  auto number = [&](const char *fmt, void *dst) {
    char word[500] = "";
    int ok = fscanf(in, strcmp(fmt, "%195s") == 0 ? "%195s" : "%499s", word);
    fgetc(in);
    if (ok != 1) return false;
    if (strcmp(fmt, "%195s") == 0) {
      strcpy((char *)dst, word);
      return true;
    }
    long long l;
    double d;
    bool whole = strcmp(fmt, "%ld") == 0;
    if (whole ? RotorParseLong(word, &l) && l >= INT32_MIN && l <= INT32_MAX : RotorParseDouble(word, &d)) {
      if (whole) *(long *)dst = (long)l;
      else *(double *)dst = d;
      return true;
    }
    printf("\n[%s] IS NOT A %s - VALUE KEPT\n", word, whole ? "WHOLE NUMBER" : "FINITE NUMBER");
    return false;
  };
  for (;;) {
    if (fg.Mat_Stat == 0) {
      s.N = SlotBasis(fg);
      s.R = 2 * s.N * s.N;
    }
    ClampPrintSizes(fg, s.R);
    if (t >= fg.Vib_Act) t = 0;
    if (key != '\n') PrintMenu(s, t);
    key = fgetc(in);
    if (key == EOF) return NEMBO_EXIT_OK;  // no more input: the same as Q
    double x;
    long n;
    char line[500];
    switch (key) {
      case 'c':
        printf("\nENTER COMMMENT ? ");
        fflush(stdout);
        fgetc(in);
        if (fgets(line, sizeof line, in)) NemboSetText(fg.Comment_TStr, sizeof fg.Comment_TStr, line);
        key = '\n';
        break;
      case 'I':
        printf("\nENTER INPUT FILENAME (RETURN FOR OLD FILE) ? ");
        fflush(stdout);
        if (fgets(line, sizeof line, in) && line[0] == '\n' && !fgets(line, sizeof line, in)) line[0] = '\n';
        if (line[0] != ' ' && line[0] != '\n' && line[0] != '\r') sscanf(line, "%199s", fg.Input_TFlnm);
        NemboReadInput(&fg);
        key = '\n';
        break;
      case 'O':
        printf("\nENTER BASE (OUTPUT) FILENAME ? ");
        if (number("%195s", line)) NemboSetBase(&fg, line);
        key = '\n';
        break;
      case 'M':
      case 'P':
        printf(key == 'M' ? "\nENTER M- TDM ? " : "\nENTER M+ TDM ? ");
        if (number("%lf", &x)) fg.Mmp_TDM[key == 'M' ? 0 : 1] = x;
        DeleteTable(fg);
        key = '\n';
        break;
      case 'V':
        printf("\nENTER NUMBER OF VIBRATIONS (%d IS CURRENT MAX) ? ", FG_VIB_MAX);
        if (number("%ld", &n)) fg.Vib_Act = (LONG)(n > FG_VIB_MAX ? FG_VIB_MAX : n < 0 ? 0 : n);
        t = 0;
        DeleteListing(fg);
        DeleteTable(fg);
        key = '\n';
        break;
      case 't':
        if (fgets(line, sizeof line, in) && sscanf(line, "%ld", &n) == 1) t = (LONG)n;
        else t++;
        if (t < 0 || t >= fg.Vib_Act) t = 0;
        key = '\n';
        break;
      case 'b': case '1': case '2': case '3': case '4': {
        const char *prompt = key == 'b' ? "\nENTER BASIS SET SIZE FOR [%ld] VIB ? "
                           : key == '1' ? "\nENTER C PRM FOR [%ld] VIB ? "
                           : key == '2' ? "\nENTER b PRM FOR [%ld] VIB ? "
                           : key == '3' ? "\nENTER OMEGA (Q+) PRM FOR [%ld] VIB (FOR S1 STATE ONLY) ? "
                                        : "\nENTER OMEGA (Q-) PRM FOR [%ld] VIB (FOR S1 STATE ONLY) ? ";
        printf(prompt, (long)t);
        if (key == 'b') {
          if (number("%ld", &n)) {
            if (n < 0 || n > FG_BASIS_MAX) printf("\nBASIS SET SIZE [%ld] NOT BETWEEN 0 AND %d - VALUE KEPT\n", n, FG_BASIS_MAX);
            else fg.HO_Bssz[t] = (LONG)n;
          }
        } else if (number("%lf", &x)) {
          if ((key == '3' || key == '4') && !(x > 0)) {
            printf("\nFREQUENCY [%g] MUST BE ABOVE ZERO - VALUE KEPT\n", x);
            x = key == '3' ? fg.Qp_Prm[0][t] : fg.Qm_Prm[0][t];
          }
          if (key == '1') fg.C_Prm[t] = x;
          if (key == '2') fg.b_Prm[0][t] = fg.b_Prm[1][t] = fg.b_Prm[2][t] = x;
          if (key == '3') fg.Qp_Prm[0][t] = x;
          if (key == '4') fg.Qm_Prm[0][t] = x;
        }
        DeleteListing(fg);
        DeleteTable(fg);
        key = '\n';
        break;
      }
      case 'e':
      case 'f':
        printf(key == 'e' ? "\nENTER NUMBER OF ENERGIES TO PRINT OUT ? "
                          : "\nENTER NUMBER OF EIGENVECTOR COEFFICIENTS TO PRINT OUT ? ");
        if (number("%ld", &n)) (key == 'e' ? fg.Erg_PrtSz : fg.Eig_PrtSz) = (LONG)(n > s.R ? s.R : n);
        DeleteTable(fg);
        key = '\n';
        break;
      case 'R': {
        printf("RUNNING CALC\n");
        fg.Mat_Stat = 0;
        FgConsoleWriteFailure.clear();
        int code = Compute(s);
        if (code == NEMBO_EXIT_FAILED || code == NEMBO_EXIT_OUTPUT) return code;
        break;
      }
      case 'Z': {
        std::string version, why;
        BOOL older = FALSE;
        // A FIFO or a device is never read from; a missing file and a
        // damaged one are named by the reader.
        FILE *probe = ConsoleOpenInput(fg.Mat_TFlnm, "rb", &why);
        if (probe) fclose(probe);
        if (!probe && errno != ENOENT) {
          printf("FG MATRIX %s!\n", why.c_str());
        } else if (FgLoadMatrix(&fg, fg.Mat_TFlnm, &version, &older)) {
          s.N = s.mat_N = fg.HO_TotBssz;
          s.R = fg.FG_Bssz;
          ClampPrintSizes(fg, s.R);
          if (!FgPrntHeader(&fg, s.N)) return NEMBO_EXIT_FAILED;
          if (older)
            printf("\nS0 FRQS AND S2 b PRM AND OFF DIAGONAL b PRM DAMPING NOT SAVED IN FG MATRIX IN THIS VERSION - "
                   "USING INPUT VALUES!\n");
        }
        break;
      }
      case 'A':
        if (!FgPrntHeader(&fg, s.mat_N ? s.mat_N : s.N)) return NEMBO_EXIT_FAILED;
        if (s.mat_N) FgPrntAbsorption(&fg, fg.Matrix, s.mat_N, 0, 0, fg.Erg_PrtSz);
        else printf("%s", no_matrix);
        break;
      case '8':
      case '9': {
        int k = key == '8' ? 0 : 1;
        printf(k == 0 ? "\nENTER S- LEVEL ? " : "\nENTER S+ LEVEL ? ");
        if (number("%ld", &n)) fg.Smp1st_Ele[k] = (LONG)n;
        LONG R = 2 * s.mat_N * s.mat_N;
        if (s.mat_N && n >= 0 && n < R) {
          double wgt = k == 0 ? fg.PSIm_Nrm[n] : fg.PSIp_Nrm[n];
          if (wgt < 0.5) printf(k == 0 ? "\nLEVEL [%ld] IS NOT A PSI- LEVEL [%lf] !" : "\nLEVEL [%ld] IS NOT A PSI+ LEVEL [%lf] !", n, wgt);
        }
        key = '\n';
        break;
      }
      case 'E':
        if (s.mat_N) {
          FgPrntEmission(&fg, fg.Matrix, s.mat_N, fg.Smp1st_Ele[0], fg.Erg_PrtSz);
          FgPrntEmission(&fg, fg.Matrix, s.mat_N, fg.Smp1st_Ele[1], fg.Erg_PrtSz);
        } else {
          printf("%s", no_matrix);
        }
        break;
      case 'K':
        if (s.mat_N) FgPrntItnMatrix(&fg, fg.Matrix, s.mat_N, 3);
        else printf("%s", no_matrix);
        break;
      case 'L':
        if (s.mat_N) FgPrnt1DMat(&fg, fg.Matrix, 2 * s.mat_N * s.mat_N);
        else printf("%s", no_matrix);
        break;
      case 'Q':
        return NEMBO_EXIT_OK;
      case '\n':
        break;
      default:
        printf("COMMAND NOT VALID\n");
        break;
    }
    fflush(stdout);
  }
}
