// The exciton engine: work arrays, basis labels, the Fulton-Gouterman
// Hamiltonian, its diagonalisation, the characterisation of the eigenstates
// and the FG matrix file, for both forms of the exciton record.
#include "vexa/models/fg_engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vexa/core/typed_arrays.h"
#include "vexa/models/fg_engine_impl.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/rotor/whole_input.h"

// The matrix file's numbers are written and read by copying their native bytes (PutI32, PutF64,
// GetI32, GetF64). This check stops the build on a big-endian target, where those bytes would come
// out in a different order.
static_assert(std::endian::native == std::endian::little, "the FG matrix file holds little-endian numbers");

// When set, the console form of SolveBlock calls this instead of imtql2_ with the same arguments.
// When null, imtql2_ is used. The other record form never reads it.
int (*FgConsoleQl)(integer *nm, integer *n, doublereal *d, doublereal *e, doublereal *z, integer *ierr) = nullptr;
std::string (*FgConsolePath)(const std::string &name) = nullptr;
// FgMatFull prints this text to stdout, and to O_Fp when that is open, when FgCloseOutput reports
// that the matrix file was opened but not written whole.
std::string FgConsoleWriteFailure;

namespace {

// Bounds the element count of the full matrix, r*r with r = 2*N*N. For example, N = 152 gives r =
// 46208 and r*r = 2135179264, which is accepted; N = 153 gives r = 46818 and r*r = 2191925124,
// which is refused.
constexpr long long kArrayMax = 0x7fffffffLL;  // elements of the largest typed array
// Byte counts of the file layout. A vibration in the new form is 4 (basis size) + 8 (C) + 3*8 (b)
// + 3*16 (Qp, Qm pairs) = 84; in the older form it is 4 + 8 + 5*8 = 52. The new header is 16
// (version) + 4 (Vib_Act) + 16 (two moments) = 36; the older one has no version and is 20.
constexpr int kVibBytesNew = 84, kVibBytesOld = 52, kHeadNew = 36, kHeadOld = 20;

// Rows the block arrays of each record form were last made with.
template <class R>
LONG &BlockRows() {
  // Each record type R gets its own counter, starting at 0. FgBuildMatrix needs it to free the
  // three PSI block arrays with the row count they were made with, which is b*b of the previous
  // vibration or of the previous call.
  static LONG rows = 0;
  return rows;
}

// The overload is chosen by the destination's character type. The char form copies through
// snprintf, so it writes at most n-1 characters and always ends the string with a terminator.
template <class R>
void SetText(R *, char *dst, size_t n, const char *src) {
  snprintf(dst, n, "%s", src);
}
// The wide form first converts the UTF-8 source to wide characters and then copies it into dst
// with room n.
template <class R>
void SetText(R *, TCHAR *dst, size_t n, const char *src) {
  TStrCopyCut(dst, n, Utf8ToWide(src).c_str());
}

// Appends v's four bytes in memory order, which is little-endian under the check above. Going
// through memcpy keeps the byte view of the integer well defined.
void PutI32(std::vector<unsigned char> &b, int32_t v) {
  unsigned char c[4];
  std::memcpy(c, &v, 4);
  b.insert(b.end(), c, c + 4);
}
void PutF64(std::vector<unsigned char> &b, double v) {
  unsigned char c[8];
  std::memcpy(c, &v, 8);
  b.insert(b.end(), c, c + 8);
}
// Reads through memcpy so that p need not be aligned; the loader passes offsets such as at + 4
// inside a byte buffer.
int32_t GetI32(const unsigned char *p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
double GetF64(const unsigned char *p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// Writes the record's version into the 16-byte field: 16-bit characters in
// vexa, 8-bit in nembo.
void PutVersion(std::vector<unsigned char> &b, const TCHAR *v) {
  // Writes eight 16-bit characters, low byte first, padded with zeros to 16 bytes; a longer
  // version is cut at 8 characters. FgLoadMatrix recognises this form by a zero in the second
  // byte.
  for (int i = 0; i < 8; i++) {
    uint16_t c = (uint16_t)(i < (int)wcslen(v) ? v[i] : 0);
    b.push_back((unsigned char)(c & 0xff));
    b.push_back((unsigned char)(c >> 8));
  }
}
// Writes 16 single bytes, padded with zeros; a longer version is cut at 16. The loader keeps every
// non-zero byte of the field.
void PutVersion(std::vector<unsigned char> &b, const char *v) {
  for (int i = 0; i < 16; i++) b.push_back((unsigned char)(i < (int)strlen(v) ? v[i] : 0));
}

// Solves one symmetric block (column-major, order n) in place: eigenvalues
// into d ascending, vectors into the columns of a. ierr as the solver's.
template <class R>
int SolveBlock(double *a, LONG n, double *d, double *e) {
  // The solver routines take pointers, so n is copied into integer variables. An empty block
  // returns 0 before any call. tred2_ reduces a to tridiagonal form (diagonal in d, off-diagonal
  // in e) and keeps the transform in a itself, which serves as both input and output. The QL step
  // then turns d into the eigenvalues and the columns of a into the eigenvectors. An ierr of 0
  // means every eigenvalue converged.
  integer nm = n, nn = n, ierr = 0;
  if (n == 0) return 0;
  // The console form reports on stdout. Its TRED2 status line always shows 0, because tred2_ gives
  // back no status here.
  if constexpr (FgConsole<R>()) {
    puts("TRED2 - RUNNING");
    tred2_(&nm, &nn, a, d, e, a);
    puts("TRED2 - DIAG STAT (0 OK | -1 ERROR IN INDICIES | > 0 TOO MANY CYCLES) 0");
    puts("TQL2  - RUNNING");
    (FgConsoleQl ? FgConsoleQl : imtql2_)(&nm, &nn, d, e, a, &ierr);
    printf("TQL2  - DIAG STAT (0 OK | -1 ERROR IN INDICIES | > 0 TOO MANY CYCLES) %d\n", (int)ierr);
    fflush(stdout);
  } else {
    // The other form reports through ShellStatus at level 2 and always calls imtql2_, whatever
    // FgConsoleQl holds.
    ShellStatus(2, L"TRED2 RUNNING\n");
    tred2_(&nm, &nn, a, d, e, a);
    ShellStatus(2, L"TRED2 - DIAG STAT [%d]\n", 0);
    ShellStatus(2, L"TQL2 RUNNING\n");
    imtql2_(&nm, &nn, d, e, a, &ierr);
    ShellStatus(2, L"TQL2  - DIAG STAT [%d]\n", (int)ierr);
  }
  return (int)ierr;
}

}  // namespace

// The console record's defaults start from a zero-filled record. Vib_Act and every b_Prm therefore
// stay 0. All selection flags are on, each slot has basis size 2 and C of 1.0, and all three Qp/Qm
// pairs are 100.0. Both print sizes are 1024.
FGCDEF FgConsoleInitial(void) {
  FGCDEF f{};
  f.Version_No = 2;
  strcpy(f.VersionOut_TStr, "v2.0");
  strcpy(f.Major_Revision_TStr[1], "v1");
  strcpy(f.Major_Revision_TStr[2], "v2");
  strcpy(f.Comment_TStr, "MULTI-D FULTON-GOUTERMAN VIBRONIC COUPLING MODEL");
  strcpy(f.Input_TFlnm, "FG.in");
  strcpy(f.Base_TFlnm, "fg");
  strcpy(f.Mat_TFlnm, "fg.fgm");
  strcpy(f.Txt_TFlnm, "fg.txt");
  for (int s = 0; s < 9; s++) {
    f.AESel_Stat[s] = 1;
    f.SmpSel_Stat[s][0] = f.SmpSel_Stat[s][1] = 1;
    f.PmpSel_Stat[s][0] = f.PmpSel_Stat[s][1] = 1;
  }
  f.AESel_StatD = 1;
  f.SmpSel_StatD[0] = 1;
  f.PmpSel_StatD[0] = 1;
  f.Mmp_TDM[0] = f.Mmp_TDM[1] = 0.707;
  for (int v = 0; v < FG_VIB_MAX; v++) {
    f.HO_Bssz[v] = f.HO_BsszD[v] = 2;
    f.C_Prm[v] = f.C_PrmD[v] = 1.0;
    for (int k = 0; k < 3; k++) {
      f.Qp_Prm[k][v] = f.Qm_Prm[k][v] = f.Qp_PrmD[k][v] = f.Qm_PrmD[k][v] = 100.0;
    }
  }
  f.Smp1st_Ele[0] = 0;
  f.Smp1st_Ele[1] = 1;
  f.Erg_PrtSz = f.Eig_PrtSz = 1024;
  return f;
}

// N is the half basis, the product of the active basis sizes; H = N*N and the full matrix order is
// r = 2H. For N = 4: H = 16, r = 32, and Matrix gets 1024 doubles. The Ems and Chr arrays are
// resized, passing their old row count when they already exist, so repeated calls can change N.
// The call ends by relabelling the basis, so the labels always match the new size.
template <class R>
BOOL FgAllocSpace(R *fg, LONG N) {
  FgTrace(fg, "FgAllocSpace", FALSE);
  long long n2 = (long long)N * N, r = 2 * n2;
  FgDetail(fg, "FG_BSSZ = %ld FG_MATSZ=%ld VIB_TOT=%ld\n", (long)r, (long)(r * r), (long)fg->Vib_Act);
  auto fail = [&](const char *routine, const char *what) {
    FgFail<R>(FgFmt("FgAllocSpace()/%s - CORE ALLOCATION ERROR\n\nABORTING", what),
              FgFmt("%s()/%s - CORE ALLOCATION ERROR!\n", routine, what));
    return FALSE;
  };
  // N and the matrix size are checked before anything is allocated. The report names Matrix for
  // both causes.
  if (N < 1 || r * r > kArrayMax) return fail("DAlloc1Dim", "Matrix");
  LONG R2 = (LONG)r, H = (LONG)n2;
  if (DAlloc1Dim(&fg->Matrix, R2 * R2) < 0) return fail("DAlloc1Dim", "Matrix");
  if (DAlloc1Dim(&fg->Erg, R2) < 0) return fail("DAlloc1Dim", "Erg");
  if (DAlloc1Dim(&fg->PSIp_Nrm, R2) < 0 || DAlloc1Dim(&fg->PSIm_Nrm, R2) < 0 || DAlloc1Dim(&fg->Sp_Nrm, R2) < 0 ||
      DAlloc1Dim(&fg->Sm_Nrm, R2) < 0)
    return fail("DAlloc1Dim", "PSIp_Nrm/PSIm_Nrm/Sp_Nrm/Sm_Nrm");
  if (DReAlloc2Dim(&fg->Abs_Itn, fg->Abs_Itn ? 2 : 0, 2, R2) < 0) return fail("DReAlloc2Dim", "Abs_Itn");
  if (DReAlloc1Dim(&fg->EmsM_Erg, H) < 0) return fail("DReAlloc1Dim", "EmsM_Erg");
  if (DReAlloc1Dim(&fg->EmsM_Itn, H) < 0) return fail("DReAlloc1Dim", "EmsM_Itn");
  // Each of these label arrays has five rows of H entries, one row per vibration that
  // FgBasisSetLabels fills. Vib_Act must therefore be at most 5 here.
  if (LReAlloc2Dim(&fg->EmsM_Qp, fg->EmsM_Qp ? 5 : 0, 5, H) < 0) return fail("LReAlloc2Dim", "EmsM_Qp");
  if (LReAlloc2Dim(&fg->EmsM_Qm, fg->EmsM_Qm ? 5 : 0, 5, H) < 0) return fail("LReAlloc2Dim", "EmsM_Qm");
  if (DReAlloc1Dim(&fg->EmsP_Erg, H) < 0) return fail("DReAlloc1Dim", "EmsP_Erg");
  if (DReAlloc1Dim(&fg->EmsP_Itn, H) < 0) return fail("DReAlloc1Dim", "EmsP_Itn");
  if (LReAlloc2Dim(&fg->EmsP_Qp, fg->EmsP_Qp ? 5 : 0, 5, H) < 0) return fail("LReAlloc2Dim", "EmsP_Qp");
  if (LReAlloc2Dim(&fg->EmsP_Qm, fg->EmsP_Qm ? 5 : 0, 5, H) < 0) return fail("LReAlloc2Dim", "EmsP_Qm");
  if (LReAlloc2Dim(&fg->PSIpChr_Ele, fg->PSIpChr_Ele ? 1 : 0, 1, R2) < 0) return fail("LReAlloc2Dim", "PSIpChr_Ele");
  if (LReAlloc2Dim(&fg->PSImChr_Ele, fg->PSImChr_Ele ? 1 : 0, 1, R2) < 0) return fail("LReAlloc2Dim", "PSImChr_Ele");
  if (LReAlloc2Dim(&fg->SpChr_Ele, fg->SpChr_Ele ? 1 : 0, 1, R2) < 0) return fail("LReAlloc2Dim", "SpChr_Ele");
  if (LReAlloc2Dim(&fg->SmChr_Ele, fg->SmChr_Ele ? 1 : 0, 1, R2) < 0) return fail("LReAlloc2Dim", "SmChr_Ele");
  FgBasisSetLabels(fg, N);
  FgTrace(fg, "FgAllocSpace", TRUE);
  return TRUE;
}

// Labels each half-basis index k in mixed radix. HO_LblSz[v] is the product of b*b over the
// earlier vibrations, and HO_QpStp[v] is HO_LblSz[v]*b. Q- = (k/LblSz)%b and Q+ = (k/QpStp)%b.
// Take sizes 2 and 3 (N = 6, H = 36): the steps are 1, 2, 4 and 12, so k = 17 = 1*1 + 0*2 + 1*4 +
// 1*12 gives Q- = 1, Q+ = 0 for vibration 0 and Q- = 1, Q+ = 1 for vibration 1. The M and P arrays
// get identical labels.
template <class R>
void FgBasisSetLabels(R *fg, LONG N) {
  FgTrace(fg, FgConsole<R>() ? "FgBasisSetLabels" : "BasisSetLabels", FALSE);
  LONG H = N * N;
  for (LONG v = 0; v < fg->Vib_Act; v++) {
    fg->HO_LblSz[v] = v == 0 ? 1 : fg->HO_LblSz[v - 1] * fg->HO_Bssz[v - 1] * fg->HO_Bssz[v - 1];
    fg->HO_QpStp[v] = fg->HO_LblSz[v] * fg->HO_Bssz[v];
    FgDetail(fg, v == 0 ? "LBL[0]=%ld\n" : "LBL[%ld]=%ld\n", (long)v, (long)fg->HO_LblSz[v]);
    FgDetail(fg, v == 0 ? "QP[0]=%ld\n" : "QP[%ld]=%ld\n", (long)v, (long)fg->HO_QpStp[v]);
  }
  for (LONG k = 0; k < H; k++) {
    for (LONG v = 0; v < fg->Vib_Act; v++) {
      LONG b = fg->HO_Bssz[v];
      LONG w = (k / fg->HO_LblSz[v]) % b, u = (k / fg->HO_QpStp[v]) % b;
      fg->EmsP_Qp[v][k] = fg->EmsM_Qp[v][k] = u;
      fg->EmsP_Qm[v][k] = fg->EmsM_Qm[v][k] = w;
      if (k % fg->HO_LblSz[v] == 0) {
        FgDetail(fg, "M VIB_TOT=%3ld FG_CT=%2ld VIB_LVL=%2ld QN+=%2ld QN-=%2ld\n", (long)fg->Vib_Act, (long)k, (long)v,
                 (long)u, (long)w);
        FgDetail(fg, "P VIB_TOT=%3ld FG_CT=%2ld VIB_LVL=%2ld QN+=%2ld QN-=%2ld\n", (long)fg->Vib_Act, (long)k, (long)v,
                 (long)u, (long)w);
      }
    }
  }
  FgTrace(fg, FgConsole<R>() ? "FgBasisSetLabels" : "BasisSetLabels", TRUE);
}

// Fills the b*b by b*b block of one vibration, indexed u*b+w, where u is the Q+ quantum and w the
// Q- quantum. The block is zeroed first, so arrays can be reused. The diagonal form puts
// s*r*(C+(u+1/2)+q*(w+1/2)) on the diagonal and couples u to u±1 with weight s*r*beta*sqrt(larger
// u). The other form couples w to w±1 with weight q*r*beta instead. For b = 2, C = 0, q = s = r =
// 1 and b_prm = sqrt(2), the diagonal form gives entries 1 and 2 on the diagonal and 1 between
// indices 0 and 2.
BOOL FgPsiMatBlock(BOOL diag_stat, double C, double b_prm, double r, double q, double s, double **m, LONG b) {
  LONG n = b * b;
  for (LONG i = 0; i < n; i++)
    for (LONG j = 0; j < n; j++) m[i][j] = 0.0;
  double beta = b_prm / std::sqrt(2.0);
  for (LONG u1 = 0; u1 < b; u1++)
    for (LONG w1 = 0; w1 < b; w1++) {
      double *row = m[u1 * b + w1];
      if (diag_stat) {
        row[u1 * b + w1] += s * r * (C + (u1 + 0.5) + q * (w1 + 0.5));
        if (u1 + 1 < b) row[(u1 + 1) * b + w1] += s * r * beta * std::sqrt(u1 + 1.0);
        if (u1 >= 1) row[(u1 - 1) * b + w1] += s * r * beta * std::sqrt((double)u1);
      } else {
        if (w1 + 1 < b) row[u1 * b + w1 + 1] += q * r * beta * std::sqrt(w1 + 1.0);
        if (w1 >= 1) row[u1 * b + w1 - 1] += q * r * beta * std::sqrt((double)w1);
      }
    }
  return TRUE;
}

// p holds C, three b values and three Qp/Qm pairs, so it must have room for 10 entries. With 8
// parsed values the third pair repeats the first; with 6, the second and third both do. For
// example, got = 6 with Qp0 = 50 makes all three Qp equal 50. Any other count returns FALSE and
// leaves the slot untouched.
template <class R>
BOOL FgSetSlot(R *fg, int v, double *p, int got) {
  if (got != 10 && got != 8 && got != 6) return FALSE;
  if (got <= 6) p[6] = p[4], p[7] = p[5];
  if (got <= 8) p[8] = p[4], p[9] = p[5];
  fg->C_Prm[v] = p[0];
  for (int k = 0; k < 3; k++) fg->b_Prm[k][v] = p[1 + k];
  for (int k = 0; k < 3; k++) fg->Qp_Prm[k][v] = p[4 + 2 * k], fg->Qm_Prm[k][v] = p[5 + 2 * k];
  return TRUE;
}

// Takes seven values in order: the AE flag, two Smp flags, two Pmp flags and the two first-element
// indices. Only the edited (D) flags are set.
template <class R>
void FgSetFlags(R *fg, const long *f) {
  fg->AESel_StatD = (BOOL)f[0];
  fg->SmpSel_StatD[0] = (BOOL)f[1], fg->SmpSel_StatD[1] = (BOOL)f[2];
  fg->PmpSel_StatD[0] = (BOOL)f[3], fg->PmpSel_StatD[1] = (BOOL)f[4];
  fg->Smp1st_Ele[0] = (LONG)f[5], fg->Smp1st_Ele[1] = (LONG)f[6];
}

// Copies every slot up to FG_VIB_MAX, not only the active ones, in the direction given by
// to_edited. The generic lambda serves the LONG and the double fields alike.
void FgCopySlots(FGDEF *fg, BOOL to_edited) {
  auto copy = [to_edited](auto &work, auto &edit) {
    if (to_edited) edit = work;
    else work = edit;
  };
  for (int v = 0; v < FG_VIB_MAX; v++) {
    copy(fg->HO_Bssz[v], fg->HO_BsszD[v]);
    copy(fg->C_Prm[v], fg->C_PrmD[v]);
    for (int k = 0; k < 3; k++) {
      copy(fg->b_Prm[k][v], fg->b_PrmD[k][v]);
      copy(fg->Qp_Prm[k][v], fg->Qp_PrmD[k][v]);
      copy(fg->Qm_Prm[k][v], fg->Qm_PrmD[k][v]);
    }
  }
}

// Checks after each multiplication, so the product never grows past FG_BASIS_MAX. It returns -1
// when a size lies outside 1..FG_BASIS_MAX, the product exceeds it, or the full matrix exceeds
// kArrayMax. Sizes 2, 2, 2 give N = 8 and a full order of 128. With no active vibration the result
// is 1.
template <class R>
LONG FgHalfBasis(const R *fg) {
  long long N = 1;
  for (LONG v = 0; v < fg->Vib_Act; v++) {
    if (fg->HO_Bssz[v] < 1 || fg->HO_Bssz[v] > FG_BASIS_MAX) return -1;
    N *= fg->HO_Bssz[v];
    if (N > FG_BASIS_MAX) return -1;
  }
  long long r = 2 * N * N;
  return r * r > kArrayMax ? -1 : (LONG)N;
}

// Moves the slots with a non-zero basis size down, keeping their order, clears every slot after
// them, and sets Vib_Act to their count. For example, sizes {3, 0, 2} with slots = 3 become {3, 2,
// 0} and Vib_Act = 2. The D copies are not touched.
template <class R>
void FgCompactSlots(R *fg, LONG slots) {
  LONG n = 0;
  for (LONG v = 0; v < slots && v < FG_VIB_MAX; v++) {
    if (fg->HO_Bssz[v] == 0) continue;
    if (n != v) {
      fg->HO_Bssz[n] = fg->HO_Bssz[v];
      fg->C_Prm[n] = fg->C_Prm[v];
      for (int k = 0; k < 3; k++) {
        fg->b_Prm[k][n] = fg->b_Prm[k][v];
        fg->Qp_Prm[k][n] = fg->Qp_Prm[k][v];
        fg->Qm_Prm[k][n] = fg->Qm_Prm[k][v];
      }
    }
    n++;
  }
  for (LONG v = n; v < FG_VIB_MAX; v++) {
    fg->HO_Bssz[v] = 0;
    fg->C_Prm[v] = 0.0;
    for (int k = 0; k < 3; k++) fg->b_Prm[k][v] = fg->Qp_Prm[k][v] = fg->Qm_Prm[k][v] = 0.0;
  }
  fg->Vib_Act = n;
}

// Builds the 2H by 2H Hamiltonian row by row in Matrix, one vibration at a time. Q is the extent
// built so far, the product of b*b over the earlier vibrations. Each quadrant's finished Q by Q
// part is first repeated along the diagonal (identity in the new vibration). The new vibration's
// block is then added with stride Q (identity in the earlier ones). This makes the later vibration
// the more significant digit, as in the labels.
template <class R>
BOOL FgBuildMatrix(R *fg, LONG N) {
  if (!FgAllocSpace(fg, N)) {
    if constexpr (FgConsole<R>()) fputs("CORE ALLOCATION ERROR !\n", stdout);
    return FALSE;
  }
  LONG H = N * N, RR = 2 * H;
  double *M = fg->Matrix;
  // Both the copy and the additions below accumulate into the matrix, so it must start at zero.
  std::fill(M, M + (size_t)RR * RR, 0.0);
  FgDetail(fg, "FG_BSSZ = %ld FG_MATSZ = %ld INITIALIZED MATRIX\n", (long)RR, (long)RR * RR);
  const LONG quad[4][2] = {{0, 0}, {H, H}, {0, H}, {H, 0}};  // UL, LR, UR, LL
  LONG &rows_old = BlockRows<R>();
  LONG Q = 1;
  // Later vibrations are scaled by their first Qp relative to this first vibration's value.
  double w0 = fg->Qp_Prm[0][0];
  for (LONG v = 0; v < fg->Vib_Act; v++) {
    LONG b = fg->HO_Bssz[v], b2 = b * b;
    FgDetail(fg, "HO_TOTBSSZ=%ld HO_TOTMATSZ=%ld\n", (long)N, (long)H);
    if (v > 0) {
      FgDetail(fg, "COPY BLOCK - COPY SZ=%ld HO_TOTMATSZ_OLD=%ld\n", (long)Q, (long)Q);
      // For example, after a first vibration with b = 2 (Q = 4), a second one with b = 3 copies
      // each quadrant's 4 by 4 corner to offsets 4, 8, …, 32 along that quadrant's diagonal.
      for (const auto &o : quad)
        for (LONG j = 1; j < b2; j++)
          for (LONG i = 0; i < Q; i++)
            std::memcpy(M + (size_t)(o[0] + j * Q + i) * RR + o[1] + j * Q, M + (size_t)(o[0] + i) * RR + o[1],
                        sizeof(double) * Q);
    }
    double **blocks[3] = {nullptr, nullptr, nullptr};
    // The blocks change size with b, so they are freed with the previous row count and made anew.
    // rows_old is cleared before the allocation, so a failure leaves no stale count.
    if (fg->PSIp_Block) DFree2Dim(&fg->PSIp_Block, rows_old);
    if (fg->PSIm_Block) DFree2Dim(&fg->PSIm_Block, rows_old);
    if (fg->PSIpm_Block) DFree2Dim(&fg->PSIpm_Block, rows_old);
    rows_old = 0;
    if (DAlloc2Dim(&fg->PSIp_Block, b2, b2) < 0 || DAlloc2Dim(&fg->PSIm_Block, b2, b2) < 0 ||
        DAlloc2Dim(&fg->PSIpm_Block, b2, b2) < 0) {
      if (fg->PSIp_Block) DFree2Dim(&fg->PSIp_Block, b2);
      if (fg->PSIm_Block) DFree2Dim(&fg->PSIm_Block, b2);
      FgFail<R>("FgMatFull()/PSIp_Block/PSIm_Block/PSIpm_Block - CORE ALLOCATION ERROR\n\nABORTING",
                "DAlloc2Dim()/PSIp_Block/PSIm_Block/PSIpm_Block - CORE ALLOCATION ERROR!\n");
      return FALSE;
    }
    rows_old = b2;
    // A vibration whose first Qm is not positive adds nothing, but it still widens Q below.
    if (fg->Qm_Prm[0][v] > 0.0) {
      // A zero on either side gives 1 rather than a division by zero.
      auto ratio = [](double a, double c) { return a == 0.0 || c == 0.0 ? 1.0 : a / c; };
      double r = v == 0 ? 1.0 : ratio(fg->Qp_Prm[0][v], w0);
      // The PSI- block takes -C, b_Prm[0] and q = Qm0/Qp0 with s = 1. The PSI+ block takes +C,
      // b_Prm[1], q = Qm1/Qp1 and s = Qp1/Qp0. The coupling block uses only b_Prm[2], in the
      // off-diagonal form.
      FgPsiMatBlock(1, -fg->C_Prm[v], fg->b_Prm[0][v], r, ratio(fg->Qm_Prm[0][v], fg->Qp_Prm[0][v]), 1.0,
                    fg->PSIm_Block, b);
      FgPsiMatBlock(1, fg->C_Prm[v], fg->b_Prm[1][v], r, ratio(fg->Qm_Prm[1][v], fg->Qp_Prm[1][v]),
                    ratio(fg->Qp_Prm[1][v], fg->Qp_Prm[0][v]), fg->PSIp_Block, b);
      FgPsiMatBlock(0, 0.0, fg->b_Prm[2][v], r, 1.0, 1.0, fg->PSIpm_Block, b);
      blocks[0] = fg->PSIp_Block, blocks[1] = fg->PSIm_Block, blocks[2] = fg->PSIpm_Block;
      if (fg->Err_Stat[1]) {
        FgPrnt2DMat(fg, fg->PSIp_Block, b);
        FgPrnt2DMat(fg, fg->PSIm_Block, b);
        FgPrnt2DMat(fg, fg->PSIpm_Block, b);
      }
      // The upper-left quadrant gets PSI+, the lower-right PSI-, and both off-diagonal quadrants
      // get the coupling block. Zero entries are skipped.
      for (int qd = 0; qd < 4; qd++) {
        double **blk = blocks[qd < 2 ? qd : 2];
        for (LONG ro = 0; ro < b2; ro++)
          for (LONG ga = 0; ga < b2; ga++) {
            double x = blk[ro][ga];
            if (x == 0.0) continue;
            for (LONG k = 0; k < Q; k++) M[(size_t)(quad[qd][0] + ro * Q + k) * RR + quad[qd][1] + ga * Q + k] += x;
          }
      }
    }
    Q *= b2;
    FgDetail(fg, "FG_MATSZ=%ld VIB_LVL=%ld\n", (long)RR * RR, (long)v);
  }
  FgDetail(fg, "FG_MATSZ=%ld\n", (long)RR * RR);
  if (fg->Err_Stat[1]) FgPrnt1DMat(fg, M, RR);
  return TRUE;
}

// After diagonalisation Matrix holds one eigenvector per row and Erg the energies in ascending
// order. The file then holds the header, the vibration records, RR energies and RR*RR matrix
// entries. For one vibration with b = 2 (RR = 8) that is 36 + 84 + 64 + 512 = 696 bytes, the size
// FgLoadMatrix demands.
template <class R>
BOOL FgMatFull(R *fg, LONG N) {
  FgTrace(fg, "FgMatFull", FALSE);
  if (!FgBuildMatrix(fg, N)) return FALSE;
  LONG RR = 2 * N * N;
  double *M = fg->Matrix;
  if (!FgDiagonalize(fg, M, N)) return FALSE;

  // The matrix file, field by field, replacing the old one only when whole.
  std::vector<unsigned char> head;
  PutVersion(head, fg->VersionOut_TStr);
  PutI32(head, fg->Vib_Act);
  PutF64(head, fg->Mmp_TDM[0]);
  PutF64(head, fg->Mmp_TDM[1]);
  for (LONG v = 0; v < fg->Vib_Act; v++) {
    PutI32(head, fg->HO_Bssz[v]);
    PutF64(head, fg->C_Prm[v]);
    for (int k = 0; k < 3; k++) PutF64(head, fg->b_Prm[k][v]);
    for (int k = 0; k < 3; k++) {
      PutF64(head, fg->Qp_Prm[k][v]);
      PutF64(head, fg->Qm_Prm[k][v]);
    }
  }
  std::string name = FgNarrow(fg->Mat_TFlnm);
  std::wstring wname = Utf8ToWide(name);
  BOOL ok;
  if (FgPath(name) != name) {
    // A temporary of nembo's output set: written in place, renamed with the set.
    FILE *fp = FgOpen(name, "wb");
    ok = fp != nullptr;
    if (ok) {
      fwrite(head.data(), 1, head.size(), fp);
      fwrite(fg->Erg, sizeof(double), (size_t)RR, fp);
      fwrite(M, sizeof(double), (size_t)RR * RR, fp);
      if (!FgCloseOutput(fp, name)) {
        // Opened but not written whole (a full disk): that is the cause.
        printf("\n%s\n", FgConsoleWriteFailure.c_str());
        if (fg->O_Fp) fprintf(fg->O_Fp, "\n%s\n", FgConsoleWriteFailure.c_str());
        return FALSE;
      }
    }
  } else {
    // The file is written under a temporary name and replaces the old one only through the commit.
    PLATFORMREPLACE out;
    ok = PlatformReplaceOpen(&out, wname.c_str(), L"__vxfgm", L"wb");
    if (ok) {
      fwrite(head.data(), 1, head.size(), out.fp);
      fwrite(fg->Erg, sizeof(double), (size_t)RR, out.fp);
      fwrite(M, sizeof(double), (size_t)RR * RR, out.fp);
      ok = PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
    }
  }
  // Covers both an open that failed and a commit that failed.
  if (!ok) {
    FgFail<R>(FgFmt("FgMatFull()/FAILED TO OPEN FILE [%s]\n\nABORTING", name.c_str()),
              FgFmt("\nFAILED TO OPEN FILE [%s]\n", name.c_str()));
    if constexpr (FgConsole<R>())
      if (fg->O_Fp) fprintf(fg->O_Fp, "\nFAILED TO OPEN FILE [%s]\n", name.c_str());
    return FALSE;
  }
  FgTrace(fg, "FgMatFull", TRUE);
  return TRUE;
}

// Splits the basis into two parity classes and tests whether h has any non-zero entry linking
// them. If it has none, each class is solved on its own, as two smaller blocks; otherwise the
// whole matrix is solved as one. The eigenpairs are then merged by energy, and h is overwritten so
// that row s holds eigenvector s at the basis' full indices, with the matching energy in Erg[s].
template <class R>
BOOL FgDiagonalize(R *fg, double *h, LONG N) {
  FgTrace(fg, "FgDiagonalize", FALSE);
  LONG H = N * N, RR = 2 * H;
  // Parity of each basis state: upper half with even sum of Q- quanta and
  // lower half with odd sum form PSI+, the rest PSI-. Nothing in the
  // Hamiltonian changes it; a matrix that does couple the two sets is
  // diagonalised whole.
  std::vector<LONG> cls[2];
  // This needs EmsM_Qm labelled for the current N. For one vibration with b = 2, the Q- sums for k
  // = 0..3 are 0, 1, 0, 1, so class 0 is {0, 5, 2, 7} and class 1 is {4, 1, 6, 3}. The lists are
  // unsorted, but gathering and scattering use the same order.
  for (LONG k = 0; k < H; k++) {
    LONG s = 0;
    for (LONG v = 0; v < fg->Vib_Act; v++) s += fg->EmsM_Qm[v][k];
    cls[s % 2].push_back(k);
    cls[(s + 1) % 2].push_back(H + k);
  }
  std::vector<char> in_plus((size_t)RR, 0);
  for (LONG i : cls[0]) in_plus[i] = 1;
  BOOL split = TRUE;
  // The test is for exact zero, so any cross entry, however small, forces the whole solve. The
  // break ends only the inner loop; the outer loop stops through split.
  for (LONG i = 0; i < RR && split; i++)
    for (LONG j = 0; j < RR; j++)
      if (in_plus[i] != in_plus[j] && h[(size_t)i * RR + j] != 0.0) {
        split = FALSE;
        break;
      }
  if (!split) {
    cls[0].clear();
    cls[1].clear();
    // The whole solve keeps all indices in class 0. Class 1 is left empty and is skipped at n ==
    // 0.
    for (LONG i = 0; i < RR; i++) cls[0].push_back(i);
  }
  struct Pair {
    double e;
    int blk;
    LONG col;
  };
  std::vector<Pair> pairs;
  std::vector<std::vector<double>> vec(2), val(2);
  for (int c = 0; c < 2; c++) {
    LONG n = (LONG)cls[c].size();
    if (n == 0) continue;
    std::vector<double> a, e;
    try {
      a.resize((size_t)n * n);
      e.resize((size_t)n);
      val[c].resize((size_t)n);
    } catch (const std::bad_alloc &) {
      FgFail<R>("FgDiagonalize()/off_diag - CORE ALLOCATION ERROR\n\nABORTING",
                "DAlloc1Dim()/off_diag - CORE ALLOCATION ERROR!\n");
      return FALSE;
    }
    // Gathers the class's submatrix in column-major order for the solver.
    for (LONG j = 0; j < n; j++)
      for (LONG i = 0; i < n; i++) a[(size_t)j * n + i] = h[(size_t)cls[c][i] * RR + cls[c][j]];
    int ierr = SolveBlock<R>(a.data(), n, val[c].data(), e.data());
    if (ierr != 0) {
      FgFail<R>(FgFmt("FgDiagonalize()\n\nEIGENVALUE [%d] DID NOT CONVERGE\n\nABORTING", ierr),
                FgFmt("EIGENVALUE [%d] DID NOT CONVERGE!\n", ierr));
      return FALSE;
    }
    for (LONG j = 0; j < n; j++) pairs.push_back({val[c][j], c, j});
    vec[c].swap(a);
  }
  // The stable sort keeps equal energies in class order, then in column order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &x, const Pair &y) { return x.e < y.e; });
  std::fill(h, h + (size_t)RR * RR, 0.0);
  for (LONG s = 0; s < RR; s++) {
    const Pair &p = pairs[s];
    LONG n = (LONG)cls[p.blk].size();
    fg->Erg[s] = p.e;
    const double *col = vec[p.blk].data() + (size_t)p.col * n;
    for (LONG i = 0; i < n; i++) h[(size_t)s * RR + cls[p.blk][i]] = col[i];
  }
  FgTrace(fg, "FgDiagonalize", TRUE);
  return TRUE;
}

// Reads each row of Matrix as an eigenvector. a2 and c2 are the squared upper and lower components
// for basis k; PSI+ takes a2 when k's Q- sum is even and c2 otherwise, matching the classes in
// FgDiagonalize. Sp and Sm are the plain upper and lower halves. Each Chr_Ele keeps the first k
// with the largest weight, or stays 0 when all weights are zero. EmsM_Qm must be labelled for N.
template <class R>
BOOL FgCharacterize(R *fg, LONG N) {
  FgTrace(fg, "FgCharacterize", FALSE);
  LONG H = N * N, RR = 2 * H;
  const double *M = fg->Matrix;
  for (LONG n = 0; n < RR; n++) {
    fg->PSIp_Nrm[n] = fg->PSIm_Nrm[n] = fg->Sp_Nrm[n] = fg->Sm_Nrm[n] = 0.0;
    fg->PSIpChr_Ele[0][n] = fg->PSImChr_Ele[0][n] = fg->SpChr_Ele[0][n] = fg->SmChr_Ele[0][n] = 0;
  }
  for (LONG n = 0; n < RR; n++) {
    const double *row = M + (size_t)n * RR;
    double pmax = 0.0, mmax = 0.0, spmax = 0.0, smmax = 0.0;
    for (LONG k = 0; k < H; k++) {
      LONG s = 0;
      for (LONG v = 0; v < fg->Vib_Act; v++) s += fg->EmsM_Qm[v][k];
      double a2 = row[k] * row[k], c2 = row[H + k] * row[H + k];
      double p = s % 2 == 0 ? a2 : c2, m = s % 2 == 0 ? c2 : a2;
      fg->PSIp_Nrm[n] += p;
      fg->PSIm_Nrm[n] += m;
      if (p > pmax) pmax = p, fg->PSIpChr_Ele[0][n] = k;
      if (m > mmax) mmax = m, fg->PSImChr_Ele[0][n] = k;
      FgDetail(fg, "[-/+] ROW=%3ld ELE=%3ld VP_SYM=%ld %lf %lf\n", (long)n, (long)k, (long)s, fg->PSIm_Nrm[n],
               fg->PSIp_Nrm[n]);
      fg->Sp_Nrm[n] += a2;
      fg->Sm_Nrm[n] += c2;
      if (a2 > spmax) spmax = a2, fg->SpChr_Ele[0][n] = k;
      if (c2 > smmax) smmax = c2, fg->SmChr_Ele[0][n] = k;
    }
  }
  // Rows are in ascending energy, so each of these is the lowest state whose norm exceeds 0.5, or
  // -1 if there is none. For a unit vector the two norms of each pair add to 1, so 0.5 marks the
  // part that dominates.
  fg->PSIp1st_Ele = fg->PSIm1st_Ele = fg->Sp1st_Ele = fg->Sm1st_Ele = -1;
  for (LONG n = 0; n < RR; n++) {
    if (fg->PSIp1st_Ele < 0 && fg->PSIp_Nrm[n] > 0.5) fg->PSIp1st_Ele = n;
    if (fg->PSIm1st_Ele < 0 && fg->PSIm_Nrm[n] > 0.5) fg->PSIm1st_Ele = n;
    if (fg->Sp1st_Ele < 0 && fg->Sp_Nrm[n] > 0.5) fg->Sp1st_Ele = n;
    if (fg->Sm1st_Ele < 0 && fg->Sm_Nrm[n] > 0.5) fg->Sm1st_Ele = n;
  }
  FgTrace(fg, "FgCharacterize", TRUE);
  return TRUE;
}

// A first byte 'v' marks the new form with its version field; anything else, including an empty
// file, is taken as the older form. In the new form a zero second byte means 16-bit characters, so
// only every other byte is kept: "v2.0" written wide reads back as "v2.0". older reports which
// form was read.
template <class R>
BOOL FgLoadMatrix(R *fg, const std::string &path, std::string *version, BOOL *older) {
  FgTrace(fg, "FgReadMatrix", FALSE);
  const bool con = FgConsole<R>();
  auto wrong = [&](const char *why) {
    fg->Mat_Stat = 0;
    FgFail<R>(FgFmt("FG MATRIX [%s] %s\n\nABORTING", path.c_str(), why), FgFmt("FG MATRIX %s!\n", why));
    return FALSE;
  };
  // The file refused or changed while it was read: named with the cause.
  auto refused = [&](const std::wstring &why) {
    const std::string w = WideToUtf8(why.c_str());
    fg->Mat_Stat = 0;
    FgFail<R>(FgFmt("FG MATRIX [%s] %s\n\nABORTING", path.c_str(), w.c_str()),
              FgFmt("FG MATRIX [%s] %s!\n", path.c_str(), w.c_str()));
    return FALSE;
  };
  // A checked input: a regular file only (a FIFO or a device is never waited
  // on or read), its sizes taken from its length at the open, and every read
  // that ends before that length or a file changed meanwhile refused.
  CheckedInput in;
  const std::string file = FgPath(path);
  BOOL opened;
  if constexpr (FgConsole<R>()) opened = in.OpenNative(file);
  else opened = in.Open(Utf8ToWide(file).c_str());
  FILE *fp = opened ? in.Stream() : nullptr;
  if (fp == nullptr) {
    fg->Mat_Stat = 0;
    if (!opened && !InputNotThere(in)) return refused(in.OpenFault());
    FgFail<R>(FgFmt("FG MATRIX [%s] NOT FOUND", path.c_str()), "FG MATRIX NOT FOUND!\n");
    return FALSE;
  }
  auto read = [&](void *buf, size_t size, size_t n) { return in.StreamRead(buf, size, n); };
  const long long size = in.Bytes();
  unsigned char first[16] = {};
  size_t got = read(first, 1, 16);
  *older = !(got >= 1 && first[0] == 'v');
  long long head = *older ? kHeadOld : kHeadNew;
  int vib_bytes = *older ? kVibBytesOld : kVibBytesNew;
  version->clear();
  if (!*older) {
    BOOL wide = first[1] == 0;
    for (int i = 0; i < 16; i += wide ? 2 : 1)
      if (first[i]) version->push_back((char)first[i]);
  }
  if (size < head) return wrong(con ? "WRONG SIZE" : "WRONG SZ");
  std::vector<unsigned char> hdr((size_t)head);
  // The first 16 bytes were already consumed, so the header is read again from the start.
  fseeko(fp, 0, SEEK_SET);
  if (read(hdr.data(), 1, (size_t)head) != (size_t)head) return wrong(con ? "WRONG SIZE" : "WRONG SZ");
  // Vib_Act follows the 16-byte version in the new form and opens the header in the older one.
  long long at = *older ? 0 : 16;
  int32_t V = GetI32(&hdr[at]);
  // V is checked before it sizes the vibration buffer.
  if (V < 0 || V > FG_VIB_MAX) return wrong(FgFmt("HAS [%d] VIBRATIONS", (int)V).c_str());
  std::vector<unsigned char> vb((size_t)V * vib_bytes);
  if (read(vb.data(), 1, vb.size()) != vb.size()) return wrong(con ? "WRONG SIZE" : "WRONG SZ");
  // The sizes the file claims are checked against the bytes it holds before
  // anything is sized by them; every product stays far inside 64 bits.
  long long N = 1;
  for (int v = 0; v < V; v++) {
    int32_t b = GetI32(&vb[(size_t)v * vib_bytes]);
    if (b < 1 || b > FG_BASIS_MAX) return wrong(FgFmt("HAS BASIS SIZE [%d]", (int)b).c_str());
    N *= b;
    if (N > FG_BASIS_MAX) return wrong("IS TOO LARGE");
  }
  long long RR = 2 * N * N;
  if (RR * RR > kArrayMax) return wrong("IS TOO LARGE");
  // For example, the older form with V = 1 and b = 2 (RR = 8) must be exactly 20 + 52 + 64 + 512 =
  // 648 bytes.
  if (size != head + (long long)V * vib_bytes + 8 * RR + 8 * RR * RR) return wrong(con ? "WRONG SIZE" : "WRONG SZ");
  // The file is whole: take its parameters (those it replaces are kept, to be
  // put back when the file turns out to have changed while it was read; the
  // work arrays are the load's own).
  struct Params {
    LONG vib_act, bssz[FG_VIB_MAX], erg_prt, eig_prt;
    double tdm[2], c[FG_VIB_MAX], b[3][FG_VIB_MAX], qp[3][FG_VIB_MAX], qm[3][FG_VIB_MAX];
  } kept;
  kept.vib_act = fg->Vib_Act, kept.erg_prt = fg->Erg_PrtSz, kept.eig_prt = fg->Eig_PrtSz;
  std::memcpy(kept.bssz, fg->HO_Bssz, sizeof kept.bssz);
  std::memcpy(kept.tdm, fg->Mmp_TDM, sizeof kept.tdm);
  std::memcpy(kept.c, fg->C_Prm, sizeof kept.c);
  std::memcpy(kept.b, fg->b_Prm, sizeof kept.b);
  std::memcpy(kept.qp, fg->Qp_Prm, sizeof kept.qp);
  std::memcpy(kept.qm, fg->Qm_Prm, sizeof kept.qm);
  auto put_back = [&]() {
    fg->Vib_Act = kept.vib_act, fg->Erg_PrtSz = kept.erg_prt, fg->Eig_PrtSz = kept.eig_prt;
    std::memcpy(fg->HO_Bssz, kept.bssz, sizeof kept.bssz);
    std::memcpy(fg->Mmp_TDM, kept.tdm, sizeof kept.tdm);
    std::memcpy(fg->C_Prm, kept.c, sizeof kept.c);
    std::memcpy(fg->b_Prm, kept.b, sizeof kept.b);
    std::memcpy(fg->Qp_Prm, kept.qp, sizeof kept.qp);
    std::memcpy(fg->Qm_Prm, kept.qm, sizeof kept.qm);
  };
  // The status is set before the data are read; each failure path below sets it back to 0.
  fg->Mat_Stat = 1;
  fg->Vib_Act = V;
  fg->Mmp_TDM[0] = GetF64(&hdr[at + 4]);
  fg->Mmp_TDM[1] = GetF64(&hdr[at + 12]);
  // Slots past V are cleared in the new form and left as they were in the older one. The older
  // form also leaves b_Prm[1], b_Prm[2] and the third Qp/Qm pair unchanged.
  for (int v = 0; v < FG_VIB_MAX; v++) {
    const unsigned char *p = v < V ? &vb[(size_t)v * vib_bytes] : nullptr;
    if (p == nullptr) {
      if (!*older) {
        fg->HO_Bssz[v] = 0;
        fg->C_Prm[v] = 0.0;
        for (int k = 0; k < 3; k++) fg->b_Prm[k][v] = fg->Qp_Prm[k][v] = fg->Qm_Prm[k][v] = 0.0;
      }
      continue;
    }
    fg->HO_Bssz[v] = GetI32(p);
    fg->C_Prm[v] = GetF64(p + 4);
    if (*older) {
      fg->b_Prm[0][v] = GetF64(p + 12);
      fg->Qp_Prm[0][v] = GetF64(p + 20);
      fg->Qm_Prm[0][v] = GetF64(p + 28);
      fg->Qp_Prm[1][v] = GetF64(p + 36);
      fg->Qm_Prm[1][v] = GetF64(p + 44);
    } else {
      for (int k = 0; k < 3; k++) fg->b_Prm[k][v] = GetF64(p + 12 + 8 * k);
      for (int k = 0; k < 3; k++) {
        fg->Qp_Prm[k][v] = GetF64(p + 36 + 16 * k);
        fg->Qm_Prm[k][v] = GetF64(p + 44 + 16 * k);
      }
    }
  }
  // The print sizes are clipped so that they never exceed the matrix order.
  if (fg->Erg_PrtSz > RR) fg->Erg_PrtSz = (LONG)RR;
  if (fg->Eig_PrtSz > RR) fg->Eig_PrtSz = (LONG)RR;
  FgDetail(fg, "FG_MATSZ = %ld FG_BSSZ = %ld HO_TOTBSSZ=%ld\n", (long)(RR * RR), (long)RR, (long)N);
  // Sizes the work arrays and labels the basis for N before Erg and Matrix are read into them.
  if (!FgAllocSpace(fg, (LONG)N)) {
    fg->Mat_Stat = 0;
    FgFail<R>("FgReadMatrix()/n/nCORE ALLOCATION ERROR", "CORE ALLOCATION ERROR !\n");
    return FALSE;
  }
  if (read(fg->Erg, sizeof(double), (size_t)RR) != (size_t)RR ||
      read(fg->Matrix, sizeof(double), (size_t)(RR * RR)) != (size_t)(RR * RR))
    return wrong(con ? "WRONG SIZE" : "WRONG SZ");
  // The matrix stands only when the file was not changed while it was read.
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    put_back();
    return refused(cause);
  }
  // The sizes are recorded only after a complete, unchanged read.
  FgCharacterize(fg, (LONG)N);
  fg->HO_TotBssz = (LONG)N;
  fg->FG_Bssz = (LONG)RR;
  FgTrace(fg, "FgReadMatrix", TRUE);
  return TRUE;
}

// Each template above is instantiated for both record forms, FGDEF and FGCDEF. SolveBlock and
// BlockRows follow from these uses.
#define FG_INSTANTIATE(R)                                                                                        \
  template BOOL FgAllocSpace<R>(R *, LONG);                                                                      \
  template void FgBasisSetLabels<R>(R *, LONG);                                                                  \
  template BOOL FgMatFull<R>(R *, LONG);                                                                         \
  template BOOL FgBuildMatrix<R>(R *, LONG);                                                                     \
  template BOOL FgDiagonalize<R>(R *, double *, LONG);                                                           \
  template BOOL FgCharacterize<R>(R *, LONG);                                                                    \
  template void FgCompactSlots<R>(R *, LONG);                                                                    \
  template LONG FgHalfBasis<R>(const R *);                                                                       \
  template BOOL FgSetSlot<R>(R *, int, double *, int);                                                           \
  template void FgSetFlags<R>(R *, const long *);                                                                \
  template BOOL FgLoadMatrix<R>(R *, const std::string &, std::string *, BOOL *);
FG_INSTANTIATE(FGDEF)
FG_INSTANTIATE(FGCDEF)
