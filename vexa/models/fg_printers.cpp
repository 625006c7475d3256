// The FG output listing: header, energy tables, absorption and emission
// spectra, matrix dumps and intensity matrices. The line-list import reads
// the absorption and emission sections back by their title words, the
// heading line under each title, the empty line after every table and the
// character positions of the label groups, so those stay as they are. The
// console form also writes the line table (base name + ".txt").
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_engine_impl.h"
#include "vexa/core/line_print.h"

namespace {

// kRule begins and ends with a line break, so two written in a row leave an empty line between the
// rules.
const char *const kRule = "\n===============================================================================\n";
const char *const kDash = "-------------------------------------------------------------------------------\n";

// The label columns: a "(Q+,Q-)" group for every active vibration whose
// basis size is not 1, " : " between neighbouring groups.
struct LabelCols {
  // head is the heading text, vibs holds the slots that get a group, and sep tells whether " : "
  // follows each group. Example: sizes 2, 3, 1 give groups for slots 0 and 1 with a separator
  // after slot 0 only, so head is "(Q+,Q-) : (Q+,Q-)".
  std::string head;
  std::vector<LONG> vibs;
  std::vector<bool> sep;
  template <class R>
  explicit LabelCols(const R *fg) {
    for (LONG v = 0; v < fg->Vib_Act; v++) {
      if (fg->HO_Bssz[v] == 1) continue;
      bool s = v + 1 < fg->Vib_Act && fg->HO_Bssz[v + 1] != 1;
      vibs.push_back(v);
      sep.push_back(s);
      head += "(Q+,Q-)";
      if (s) head += " : ";
    }
  }
  // For numbers below 100 each "(%2ld,%2ld)" group is seven characters, as wide as "(Q+,Q-)", so
  // the labels stand under the heading. k is the half-basis state whose quantum numbers are looked
  // up.
  void Print(FILE *fp, LONG **qp, LONG **qm, LONG k) const {
    for (size_t i = 0; i < vibs.size(); i++) {
      FilePrintf(fp, "(%2ld,%2ld)", (long)qp[vibs[i]][k], (long)qm[vibs[i]][k]);
      if (sep[i]) fputs(" : ", fp);
    }
  }
};

// Console printers open the listing for appending (it must exist) and close
// it at the end; vexa's write to the listing its caller opened.
template <class R>
class Listing {
 public:
  // The console form needs the listing that FgPrntHeader created with "w". It reopens it for
  // appending and owns it, so the destructor closes it. In vexa's form Ok() only tells whether the
  // caller opened a listing.
  Listing(R *fg, const char *missing_text) : fg_(fg) {
    if constexpr (FgConsole<R>()) {
      std::string name = FgListingName(fg);
      if (!FgExists(name)) {
        printf(missing_text, name.c_str());
        fflush(stdout);
        return;
      }
      fg->O_Fp = FgOpen(name, "a");
      if (fg->O_Fp == nullptr) {
        printf("\nFAILED TO OPEN OUTPUT FILE [%s]", name.c_str());
        return;
      }
      owned_ = true;
    }
    ok_ = fg->O_Fp != nullptr;
  }
  // The close goes through FgCloseOutput, which records a failed write in FgConsoleWriteFailure.
  // It runs on every return of a printer, early ones included.
  ~Listing() {
    if (owned_ && fg_->O_Fp) {
      FgCloseOutput(fg_->O_Fp, FgListingName(fg_));
      fg_->O_Fp = nullptr;
    }
  }
  bool Ok() const { return ok_; }
  FILE *Fp() const { return fg_->O_Fp; }

 private:
  R *fg_;
  bool ok_ = false, owned_ = false;
};

// The console line table, opened for appending.
template <class R>
FILE *OpenTable(R *fg) {
  // Only the console form writes the table. FgPrntHeader empties it when a run starts, so the
  // printers' sections follow one another in it.
  if constexpr (!FgConsole<R>()) {
    (void)fg;
    return nullptr;
  } else {
    FILE *fp = FgOpen(fg->Txt_TFlnm, "a");
    if (fp == nullptr) printf("\nFAILED TO OPEN OUTPUT TXT FILE [%s]", fg->Txt_TFlnm);
    return fp;
  }
}

template <class R>
void PrintTrace(R *fg, const char *name, BOOL exit) {
  if constexpr (FgConsole<R>()) {
    FgTrace(fg, name, exit);
  } else if (Debug.Local == DEBUG_AREA_FG) {
    // Dropping two characters relies on every caller passing a literal that begins with "Fg". The
    // console form keeps the full name and writes it to the listing.
    std::string short_name = name + 2;  // "FgPrntHeader" -> "PrntHeader"
    DebugWrite(Utf8ToWide(std::string(exit ? "EXIT " : "ENTER ") + short_name + "()\n").c_str());
  }
}

template <class R>
BOOL LevelRefused(LONG level, LONG limit, const char *what) {
  // The level is refused, with a message, when it is at or above limit; callers raise negative
  // levels to 0 first. With limit 3, level 3 is refused as "0 TO 2".
  if (level < limit) return FALSE;
  FgFail<R>(FgFmt("%s [%ld] IS NOT A LEVEL OF THE MATRIX (0 TO %ld)\n\nABORTING", what, (long)level, (long)limit - 1),
            FgFmt("\n%s [%ld] IS NOT A LEVEL OF THE MATRIX (0 TO %ld) !\n", what, (long)level, (long)limit - 1));
  return TRUE;
}

}  // namespace

template <class R>
void FgAbsorptionItn(R *fg, const double *mat, LONG n, LONG Qp_ele, LONG Qm_ele, double *sum_m, double *sum_p) {
  // Eigenstate i is row i of mat (NN values). The S0 product state is element ele of the upper [+]
  // half and element ele + H of the lower [-] half. Example: with n 3, the state (1,2) gives ele 5
  // and, with H 9, element 14 for [-].
  LONG H = n * n, NN = 2 * H, ele = Qp_ele * n + Qm_ele;
  LONG km = 0, kp = 0;
  *sum_m = *sum_p = 0.0;
  // Each list packs only the states of its kind to the front, in ascending energy, so both are
  // cleared over all NN places; the places after the last state stay 0.
  for (LONG i = 0; i < NN; i++) fg->Abs_Itn[0][i] = fg->Abs_Itn[1][i] = 0.0;
  for (LONG i = 0; i < NN; i++) {
    // A state counts only when its weight in a kind exceeds 0.5, so a state at exactly 0.5 counts
    // in neither. The intensity is (sqrt(0.5) TDM c)^2: TDM 0.707 and c = 1 give about 0.25.
    if (fg->PSIm_Nrm[i] > 0.5) {
      double a = std::sqrt(0.5) * fg->Mmp_TDM[0] * mat[(size_t)i * NN + ele + H];
      fg->Abs_Itn[0][km++] = a * a;
      *sum_m += a * a;
    }
    if (fg->PSIp_Nrm[i] > 0.5) {
      double a = std::sqrt(0.5) * fg->Mmp_TDM[1] * mat[(size_t)i * NN + ele];
      fg->Abs_Itn[1][kp++] = a * a;
      *sum_p += a * a;
    }
  }
}

template <class R>
void FgEmissionItn(R *fg, const double *mat, LONG n, LONG e) {
  LONG H = n * n, NN = 2 * H;
  // For each S0 product state j of a half, the amplitudes come from eigenvector e (H + j for
  // minus, j for plus). The energy sums its quantum numbers times the S0 Q+ and Q- frequencies:
  // labels (2,1) with frequencies 100 and 80 give 280 cm-1.
  for (LONG j = 0; j < H; j++) {
    double am = std::sqrt(0.5) * fg->Mmp_TDM[0] * mat[(size_t)e * NN + H + j];
    double ap = std::sqrt(0.5) * fg->Mmp_TDM[1] * mat[(size_t)e * NN + j];
    double em = 0.0, ep = 0.0;
    for (LONG v = 0; v < fg->Vib_Act; v++) {
      em += fg->EmsM_Qp[v][j] * fg->Qp_Prm[2][v] + fg->EmsM_Qm[v][j] * fg->Qm_Prm[2][v];
      ep += fg->EmsP_Qp[v][j] * fg->Qp_Prm[2][v] + fg->EmsP_Qm[v][j] * fg->Qm_Prm[2][v];
    }
    fg->EmsM_Itn[j] = am * am, fg->EmsM_Erg[j] = em;
    fg->EmsP_Itn[j] = ap * ap, fg->EmsP_Erg[j] = ep;
    FgDetail(fg, "N ITN=%10.6lf ITN^2=%10.6lf ERG=%10.6lf ITN=%10.6lf\n", am, am * am, em, fg->EmsM_Itn[j]);
    FgDetail(fg, "P ITN=%10.6lf ITN^2=%10.6lf ERG=%10.6lf ITN=%10.6lf\n", ap, ap * ap, ep, fg->EmsP_Itn[j]);
  }
}

template <class R>
BOOL FgPrntHeader(R *fg, LONG n) {
  // The console form starts the listing afresh with "w", and the later printers append to it.
  // vexa's form writes to the stream FgRunCalc opened, or skips the text when none is open.
  if constexpr (FgConsole<R>()) {
    std::string name = FgListingName(fg);
    fg->O_Fp = FgOpen(name, "w");
    if (fg->O_Fp == nullptr) {
      printf("\nFAILED TO OPEN OUTPUT FILE [%s]", name.c_str());
      return FALSE;
    }
  }
  FILE *fp = fg->O_Fp;
  PrintTrace(fg, "FgPrntHeader", FALSE);
  if (fp) {
    LONG NN = 2 * n * n;
    // FG_MATSZ is the element count of the R x R matrix, with R = 2 n^2.
    FgDetail(fg, "FG_MATSZ=%ld VIB_TOT=%ld\n", (long)NN * NN, (long)fg->Vib_Act);
    fputs(kRule, fp);
    fputs("\nMULTI-D FULTON-GOUTERMAN FORMULATION ACCORDING TO ANDRZEJAK-PETELENZ\n", fp);
    fputs(kRule, fp);
    fputs(kRule, fp);
    fputs(FgNarrow(fg->Comment_TStr).c_str(), fp);
    fputs(kRule, fp);
    fputs("\n", fp);
    FilePrintf(fp, "S1 [-] TDM : TDM^2                  %-20lf %-20lf\n", fg->Mmp_TDM[0], fg->Mmp_TDM[0] * fg->Mmp_TDM[0]);
    FilePrintf(fp, "S2 [+] TDM : TDM^2                  %-20lf %-20lf\n", fg->Mmp_TDM[1], fg->Mmp_TDM[1] * fg->Mmp_TDM[1]);
    fputs(kDash, fp);
    for (LONG v = 0; v < fg->Vib_Act; v++) {
      FilePrintf(fp, "BASIS SET SIZE                      %-20ld\n", (long)fg->HO_Bssz[v]);
      FilePrintf(fp, "C PRM                               %-20lf\n", fg->C_Prm[v]);
      FilePrintf(fp, "b  S1 : S2 : S12 (OFF-DIAG) PRM     %-12.3lf %-12.3lf %.3lf\n", fg->b_Prm[0][v], fg->b_Prm[1][v],
              fg->b_Prm[2][v]);
      FilePrintf(fp, "Q+ S1 : S2 : S0 FRQ (CM-1)          %-12.3lf %-12.3lf %.3lf\n", fg->Qp_Prm[0][v], fg->Qp_Prm[1][v],
              fg->Qp_Prm[2][v]);
      FilePrintf(fp, "Q- S1 : S2 : S0 FRQ (CM-1)          %-12.3lf %-12.3lf %.3lf\n", fg->Qm_Prm[0][v], fg->Qm_Prm[1][v],
              fg->Qm_Prm[2][v]);
      fputs(kDash, fp);
    }
    fputs(kRule, fp);
    fputs("\n", fp);
    PrintTrace(fg, "FgPrntHeader", TRUE);
    fflush(fp);
  }
  // The line table is emptied, or deleted, whether or not a listing was written, so the printers'
  // appends begin on an empty file.
  FgRemove(FgNarrow(fg->Txt_TFlnm));
  if constexpr (FgConsole<R>()) {
    // The console listing is closed here, and a failed write makes the header's result FALSE.
    BOOL written = FgCloseOutput(fg->O_Fp, FgListingName(fg));
    fg->O_Fp = nullptr;
    return written;
  }
  return TRUE;
}

template <class R>
BOOL FgPrntAbsorption(R *fg, double *mat, LONG n, LONG Qp_ele, LONG Qm_ele, LONG prt_tot) {
  Listing<R> out(fg, "\nOUTPUT FILE [%s] DOES NOT EXIST - RUN CALCULATION FIRST");
  if (!out.Ok()) return FALSE;
  // A negative level means level 0. Levels from n upward are refused.
  if (Qp_ele < 0) Qp_ele = 0;
  if (Qm_ele < 0) Qm_ele = 0;
  if (LevelRefused<R>(Qp_ele, n, "Q+ LEVEL") || LevelRefused<R>(Qm_ele, n, "Q- LEVEL")) return FALSE;
  FILE *fp = out.Fp();
  PrintTrace(fg, "FgPrntAbsorption", FALSE);
  LONG NN = 2 * n * n;
  // Energies print in units of w, the S1 Q+ frequency of the first slot. They are measured from
  // the lowest eigenvalue E0 and from Z01, the midpoint of the two lowest. Example: Erg 0.5, 1.5
  // and 2.0 with w 100 give Z01 1.0, and state 2 shows 150 and 100.
  double w = fg->Qp_Prm[0][0], E0 = fg->Erg[0], Z01 = (fg->Erg[0] + fg->Erg[1]) / 2.0;
  LabelCols lbl(fg);
  double sum_m = 0.0, sum_p = 0.0;
  FgAbsorptionItn(fg, mat, n, Qp_ele, Qm_ele, &sum_m, &sum_p);
  // The tail of a row: the [-] and S- weights with the labels of the state's characteristic S-
  // element, then the same for [+] and S+.
  auto groups = [&](LONG i) {
    FilePrintf(fp, "  %6.3lf %6.3lf ", fg->PSIm_Nrm[i], fg->Sm_Nrm[i]);
    lbl.Print(fp, fg->EmsM_Qp, fg->EmsM_Qm, fg->SmChr_Ele[0][i]);
    FilePrintf(fp, "  %6.3lf %6.3lf ", fg->PSIp_Nrm[i], fg->Sp_Nrm[i]);
    lbl.Print(fp, fg->EmsM_Qp, fg->EmsM_Qm, fg->SpChr_Ele[0][i]);
    fputs("\n", fp);
  };
  fputs("ALL ERGS\n", fp);
  FilePrintf(fp, "  I              EE    EE*OMEGA(Z)  EE*OMEGA(0+1)     [-]     S- %s     [+]     S+ %s\n",
          lbl.head.c_str(), lbl.head.c_str());
  for (LONG i = 0; i < NN && i < prt_tot; i++) {
    FilePrintf(fp, "%3ld %15.6lf%15.6lf%15.6lf", (long)i, fg->Erg[i], (fg->Erg[i] - E0) * w, (fg->Erg[i] - Z01) * w);
    groups(i);
  }
  // Each table lists only states whose weight exceeds 0.5, at most prt_tot rows. The third column
  // is measured from the lowest state of that kind. For S- and S+ it is the chosen emitting level
  // when that is 0 or more; an index outside 0..NN-1 falls back to E0.
  struct Table {
    const char *title, *heading;
    const double *weight;
    LONG ref;
  } tables[4] = {
      {"\n[-] ERGS\n", "  I              EE    EE*OMEGA(Z)   EE*OMEGA(Z-)   EE*OMEGA(0+1)\n", fg->PSIm_Nrm,
       fg->PSIm1st_Ele},
      {"\n[+] ERGS\n", "  I              EE    EE*OMEGA(Z)   EE*OMEGA(Z+)   EE*OMEGA(0+1)\n", fg->PSIp_Nrm,
       fg->PSIp1st_Ele},
      {"\nS- ERGS\n", "  I              EE    EE*OMEGA(Z)  EE*OMEGA(ZS-)   EE*OMEGA(0+1)\n", fg->Sm_Nrm,
       fg->Smp1st_Ele[0] < 0 ? fg->Sm1st_Ele : fg->Smp1st_Ele[0]},
      {"\nS+ ERGS\n", "  I              EE    EE*OMEGA(Z)  EE*OMEGA(ZS+)   EE*OMEGA(0+1)\n", fg->Sp_Nrm,
       fg->Smp1st_Ele[1] < 0 ? fg->Sp1st_Ele : fg->Smp1st_Ele[1]},
  };
  for (const Table &t : tables) {
    fputs(t.title, fp);
    fputs(t.heading, fp);
    double ref = t.ref >= 0 && t.ref < NN ? fg->Erg[t.ref] : E0;
    LONG rows = 0;
    for (LONG i = 0; i < NN && rows < prt_tot; i++) {
      if (t.weight[i] <= 0.5) continue;
      FilePrintf(fp, "%3ld %15.6lf%15.6lf%15.6lf %15.6lf\n", (long)i, fg->Erg[i], (fg->Erg[i] - E0) * w,
              (fg->Erg[i] - ref) * w, (fg->Erg[i] - Z01) * w);
      rows++;
    }
  }
  FILE *tab = OpenTable(fg);
  // Without its table the console printer stops here; out's destructor still closes the listing.
  if (FgConsole<R>() && tab == nullptr) return FALSE;
  const char *titles[2] = {"\nABSORPTION : S1 [-](I) <- S0(00) SPECTRUM\n",
                           "\nABSORPTION : S2 [+](I) <- S0(00) SPECTRUM\n"};
  for (int kind = 0; kind < 2; kind++) {
    const double *weight = kind == 0 ? fg->PSIm_Nrm : fg->PSIp_Nrm;
    fputs(titles[kind], fp);
    FilePrintf(fp,
            "  I         EE(ABS)     EE*OMEGA(Z)   EE*OMEGA(0+1)             ITN     [-]     S- %s     [+]     S+ %s\n",
            lbl.head.c_str(), lbl.head.c_str());
    if (tab) FilePrintf(tab, "%s    EE*OMEGA(Z)             ITN\n", titles[kind]);
    // k counts only this kind's states in ascending order, the order in which FgAbsorptionItn
    // packed Abs_Itn[kind]. The weight test must therefore match the one there. The printed row
    // number is k, not the eigenstate index.
    LONG k = 0;
    for (LONG i = 0; i < NN && k < prt_tot; i++) {
      if (weight[i] <= 0.5) continue;
      double itn = fg->Abs_Itn[kind][k];
      // The intensity spans decades: seven digits of the exponent form in
      // the column's width (six decimals lost a weak line). The energies
      // keep their six decimals.
      FilePrintf(fp, "%3ld %15.6lf %15.6lf %15.6lf %15.6e", (long)k, fg->Erg[i], (fg->Erg[i] - E0) * w,
                 (fg->Erg[i] - Z01) * w, itn);
      groups(i);
      // The table takes only lines with an intensity above 1e-6.
      if (tab && itn > 1e-6) FilePrintf(tab, "%15.6lf %15.6e\n", (fg->Erg[i] - E0) * w, itn);
      k++;
    }
  }
  // These sums cover every state of each kind, printed or not.
  FilePrintf(fp, "\n[-] SUM=%lf [+] SUM=%lf\n\n\n", sum_m, sum_p);
  if (tab) FgCloseOutput(tab, FgNarrow(fg->Txt_TFlnm));
  PrintTrace(fg, "FgPrntAbsorption", TRUE);
  fflush(fp);
  return TRUE;
}

template <class R>
BOOL FgPrntEmission(R *fg, double *mat, LONG n, LONG e, LONG prt_tot) {
  Listing<R> out(fg, "\nOUTPUT FILE [%s] DOES NOT EXIST - RUN CALCULATION FIRST");
  if (!out.Ok()) return FALSE;
  LONG H = n * n, NN = 2 * H;
  if (e < 0) e = 0;
  // The emitting level must be an eigenstate, 0 to NN - 1; a negative one means 0.
  if (LevelRefused<R>(e, NN, "EMISSION LEVEL")) return FALSE;
  FILE *fp = out.Fp();
  PrintTrace(fg, "FgPrntEmission", FALSE);
  FgDetail(fg, "FG ELE=%ld\n", (long)e);
  FgEmissionItn(fg, mat, n, e);
  LabelCols lbl(fg);
  FILE *tab = OpenTable(fg);
  if (FgConsole<R>() && tab == nullptr) return FALSE;
  double w = fg->Qp_Prm[0][0], sums[2] = {0.0, 0.0};
  // The source level is named S2 [+] when its PSI+ weight exceeds 0.5, and S1 [-] otherwise.
  const char *pol = fg->PSIp_Nrm[e] > 0.5 ? "S2 [+]" : "S1 [-]";
  std::vector<LONG> idx((size_t)H);
  for (int kind = 0; kind < 2; kind++) {
    const double *erg = kind == 0 ? fg->EmsM_Erg : fg->EmsP_Erg, *itn = kind == 0 ? fg->EmsM_Itn : fg->EmsP_Itn;
    LONG **qp = kind == 0 ? fg->EmsM_Qp : fg->EmsP_Qp, **qm = kind == 0 ? fg->EmsM_Qm : fg->EmsP_Qm;
    std::iota(idx.begin(), idx.end(), 0);
    // Each kind is listed by ascending S0 energy. The stable sort keeps the half-basis order among
    // equal energies, such as (1,0) and (0,1) of a vibration whose S0 Q+ and Q- frequencies are
    // equal.
    std::stable_sort(idx.begin(), idx.end(), [&](LONG a, LONG b) { return erg[a] < erg[b]; });
    std::string title = FgFmt(kind == 0 ? "\nEMISSION : S1 [-] POL  %s(%ld) -> S0(Q+Q-)  US EE*OMEGA(Z)=[%lf]\n"
                                        : "\nEMISSION : S2 [+] POL  %s(%ld) -> S0(Q+Q-)  US EE*OMEGA(Z)=[%lf]\n",
                              pol, (long)e, (fg->Erg[e] - fg->Erg[0]) * w);
    fputs(title.c_str(), fp);
    FilePrintf(fp, "%s   EE*OMEGA(REL)             ITN\n", lbl.head.c_str());
    if (tab) FilePrintf(tab, "%s    EE*OMEGA(Z)             ITN\n", title.c_str());
    for (LONG r = 0; r < H && r < prt_tot; r++) {
      LONG j = idx[r];
      lbl.Print(fp, qp, qm, j);
      // Frequency and intensity (seven digits of the exponent form).
      FilePrintf(fp, " %15.6lf %15.6e\n", -erg[j], itn[j]);
      // Unlike the absorption sums, these add only the printed rows: the first prt_tot by energy.
      sums[kind] += itn[j];
      if (tab && itn[j] > 1e-6) FilePrintf(tab, "%15.6lf %15.6e\n", -erg[j], itn[j]);
    }
  }
  FilePrintf(fp, "\n[-] SUM=%lf [+] SUM=%lf\n\n\n", sums[0], sums[1]);
  if (tab) FgCloseOutput(tab, FgNarrow(fg->Txt_TFlnm));
  PrintTrace(fg, "FgPrntEmission", TRUE);
  fflush(fp);
  return TRUE;
}

template <class R>
BOOL FgPrnt1DMat(R *fg, double *mat, LONG s) {
  Listing<R> out(fg, "\nOUTPUT FILE [%s] DOES NOT EXIST - RUN CALCULATION FIRST !");
  if (!out.Ok()) return FALSE;
  FILE *fp = out.Fp();
  // The header and rows use six-character fields ("   %3ld", "%2ld    ", %6.2lf) so the columns
  // line up. A zero prints as six blanks, so the nonzero pattern stands out. Rows stop at
  // Eig_PrtSz.
  fputs("      ", fp);
  for (LONG c = 0; c < s; c++) FilePrintf(fp, "   %3ld", (long)c);
  fputs("\n", fp);
  for (LONG r = 0; r < s && r < fg->Eig_PrtSz; r++) {
    FilePrintf(fp, "%2ld    ", (long)r);
    for (LONG c = 0; c < s; c++) {
      double v = mat[(size_t)r * s + c];
      if (v == 0.0) fputs("      ", fp);
      else FilePrintf(fp, "%6.2lf", v);
    }
    fputs("\n", fp);
  }
  fputs("\n", fp);
  return TRUE;
}

// A label of two quantum numbers, one word: u right-aligned in `width`,
// then v ("  0" and "1" give "  01"). Written as one text, so that the line
// printer, which keeps two numbers apart, leaves the label whole.
inline std::string FgIndexPair(int width, long u, long v) {
  std::string a = std::to_string(u);
  if ((int)a.size() < width) a.insert(0, (size_t)width - a.size(), ' ');
  return a + std::to_string(v);
}

template <class R>
BOOL FgPrnt2DMat(R *fg, double **mat, LONG b) {
  Listing<R> out(fg, "\nOUTPUT FILE [%s] DOES NOT EXIST - RUN CALCULATION FIRST !");
  if (!out.Ok()) return FALSE;
  FILE *fp = out.Fp();
  // mat has b^2 rows and columns. Row u1 b + v1 and column u b + v each stand for one pair of
  // quantum numbers. With single digits, "  " plus FgIndexPair(3, 0, 1), which is "  01", fills
  // six characters, and a row label " 01" plus three blanks fills the six-blank lead.
  fputs("      ", fp);
  for (LONG u = 0; u < b; u++)
    for (LONG v = 0; v < b; v++) FilePrintf(fp, "  %s", FgIndexPair(3, (long)u, (long)v).c_str());
  fputs("\n", fp);
  for (LONG u1 = 0; u1 < b; u1++)
    for (LONG v1 = 0; v1 < b; v1++) {
      FilePrintf(fp, "%s   ", FgIndexPair(2, (long)u1, (long)v1).c_str());
      for (LONG u = 0; u < b; u++)
        for (LONG v = 0; v < b; v++) FilePrintf(fp, "%6.2lf", mat[u1 * b + v1][u * b + v]);
      fputs("\n", fp);
    }
  return TRUE;
}

template <class R>
BOOL FgPrntItnMatrix(R *fg, double *mat, LONG n, LONG P) {
  Listing<R> out(fg, "\nOUTPUT FILE [%s] DOES NOT EXIST - RUN CALCULATION FIRST !");
  if (!out.Ok()) return FALSE;
  FILE *fp = out.Fp();
  // Columns are the S0 product states (p, m) with p and m up to top. Each cell is the squared
  // coefficient of eigenstate i on that state, in the S- half (offset H) or in the S+ half.
  // Example: n 3 and P 5 give top 2 and nine columns. Rows stop at Erg_PrtSz.
  LONG H = n * n, NN = 2 * H;
  // Product states exist for quantum numbers below n only.
  LONG top = std::min(P, n - 1);
  for (int kind = 0; kind < 2; kind++) {
    fputs(kind == 0 ? "\nS- INTENSITIES\n" : "\nS+ INTENSITIES\n", fp);
    fputs("       ", fp);
    for (LONG p = 0; p <= top; p++)
      for (LONG m = 0; m <= top; m++) FilePrintf(fp, "  %s", FgIndexPair(3, (long)p, (long)m).c_str());
    fputs("\n", fp);
    for (LONG i = 0; i < NN && i < fg->Erg_PrtSz; i++) {
      FilePrintf(fp, "%2ld     ", (long)i);
      for (LONG p = 0; p <= top; p++)
        for (LONG m = 0; m <= top; m++) {
          double c = mat[(size_t)i * NN + p * n + m + (kind == 0 ? H : 0)];
          FilePrintf(fp, "%6.2lf", c * c);
        }
      fputs("\n", fp);
    }
  }
  return TRUE;
}

// The templates are defined only here, so they are instantiated explicitly for both record forms,
// which lets the other files that call them link.
#define FG_INSTANTIATE_PRINTERS(R)                                                                   \
  template void FgAbsorptionItn<R>(R *, const double *, LONG, LONG, LONG, double *, double *);       \
  template void FgEmissionItn<R>(R *, const double *, LONG, LONG);                                   \
  template BOOL FgPrntHeader<R>(R *, LONG);                                                          \
  template BOOL FgPrntAbsorption<R>(R *, double *, LONG, LONG, LONG, LONG);                          \
  template BOOL FgPrntEmission<R>(R *, double *, LONG, LONG, LONG);                                  \
  template BOOL FgPrnt1DMat<R>(R *, double *, LONG);                                                 \
  template BOOL FgPrnt2DMat<R>(R *, double **, LONG);                                                \
  template BOOL FgPrntItnMatrix<R>(R *, double *, LONG, LONG);
FG_INSTANTIATE_PRINTERS(FGDEF)
FG_INSTANTIATE_PRINTERS(FGCDEF)
