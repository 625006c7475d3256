// kaltor: asymmetric rotor with axis tilting in a static electric field.
// Shared declarations of the run record and of the stages that main runs in
// order: input, axis tilting, eigen files, transition calculators, line store
// and merge, matching and output files, least-squares fit. Vectors follow the
// 1-based convention of the numerical routines (index 0 unused). All energies
// and constants are in MHz; the axis frame is x = b, y = c, z = a.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qor/band_eigen.h"

// Process exit codes of kaltor: those of every console program
// (vexa/core/console_run.h). vexa reads none of them; they tell a script
// whether and how a run failed.
enum {
    KT_EXIT_OK = 0,       // normal end
    KT_EXIT_NUMERIC = 1,  // failure of a numerical routine (nrerror) or of memory
    KT_EXIT_RUNTIME = 1,  // failure while calculating (counts, fit)
    KT_EXIT_INPUT = 3,    // input file missing, malformed or refused
    KT_EXIT_OUTPUT = 4    // the output files (or the temporary files of the scratch folder) could not be written
};

// Dipole (Debye) times field (V/cm) in MHz.
constexpr double KT_DEBYE_VCM_MHZ = 0.50341125;
// Boltzmann constant in MHz per K, as the calculators use it.
constexpr double KT_MHZ_PER_K = 20840.4749;

// The test for 0 the run applies to the origin and the uncertainty: 0 in
// single precision, so that a value of rounding size counts as 0.
inline bool kt_zero_sp(double x)
{
    return (float)(x + 1.0) == 1.0f;
}

// Longest input-file, output-base and assignment-file name (characters).
constexpr int KT_NAME_MAX = 119;
// Longest output base when the next input file is written (base + ".in").
constexpr int KT_OUTNAME_NEXT_MAX = 96;
// Longest text of an item that is a value and the rest of its line.
constexpr size_t KT_ITEM_MAX = 249;
// Longest assignment line (characters, line end not counted).
constexpr int KT_ASN_LINE_MAX = 99;

// Everything one run shares between its stages (owned by kaltor_main).
struct KALTORRUN {
    double par[30];     // 1..29: lower 1-14, upper 15-28, origin 29
    int fit[30];        // fit flags of par
    double par0[30];    // par as read, tilt entries zero
    double tm[4];       // transition moment, 1..3
    double tm0[4];      // transition moment as read
    double dip[8];      // 1-3 lower, 4-6 upper dipole, 7 field (V/cm)
    double dip_read[8]; // dipoles as read (written back when the field is 0)
    int dipfit[8];      // fit flags of dip
    double tilt[7];     // Euler angles PHI, THETA, CHI: lower 1-3, upper 4-6
    int spin[2][2];     // nuclear spin weights EE, EO, OE, OO (not used)
    int jmax, mmax, updelta, tm_met, dm, trueint, basis;
    double temperature;
    int dksearch;
    double cutoff, lsq_cutoff, uncertainty;
    std::string outname, asnname;
    int fittype;
    int pflag, zero_origin;
    int nf_lines, m0_lines, m1_lines;
};

// Arguments every in-field and zero-field transition calculator receives.
struct KTCALC {
    int jmax;
    const double *tm;   // 1..3
    double temperature;
    double cutoff;
    int dksearch;
    double origin;
    int fittype;
    // Suffix of the in-field line files the calculators append to ("" for
    // "TRSDAT1.dbs" and the others; one per M when M values run in parallel).
    const char *tag = "";
};

// ---- run frame (run.cpp) ----
// Runs kaltor with the command-line arguments; returns the process exit code.
int kaltor_main(int argc, char **argv);
// Limits the threads that diagonalise different M values at once (0: one per
// processor). The output does not depend on it; tests and the benchmark set it.
void kaltor_set_threads(int n);

// ---- output files (errors.cpp) ----
// The output files of a run are written to temporaries beside their targets
// and renamed over them all together by kt_outputs_commit at the end of a
// successful run; a failure or a stop leaves every old file as it was.
// Outside a run (a writer used on its own) a file is replaced when closed.
// Opens the temporary of output file `name`; fatal (exit 4) when it cannot.
FILE *kt_out_open(const std::string &name, const char *mode);
// Flushes output file `name` (fatal, exit 4, on a write error); outside a
// run it replaces the file.
void kt_out_close(const std::string &name);
// Where output file `name` written in this run is read back from.
std::string kt_out_read_path(const std::string &name);

// ---- input and next input (input.cpp) ----
// The input file as its token reader goes through it: the open file, its
// name for the messages, and the line of each value token of the item read
// last.
struct KtInputFile {
    FILE *fp;
    const char *flnm = "kaltor.in";
    long line = 1;         // line of the stream position
    long last_line = 1;    // line of the token (value or comment) read last
    bool at_start = true;  // nothing read yet: a UTF-8 byte-order mark is passed over
    std::vector<long> lines;
    // The comment lines passed over before the item read last: line and text.
    std::vector<std::pair<long, std::string>> comments;
};
// Reads the next nwant value tokens (a token beginning with "#" drops itself
// and the rest of its line) joined by single blanks, and notes the line of
// each in in.lines; nwant 0 takes one value and the rest of its line, at most
// KT_ITEM_MAX characters in all (no item of the file is read so). Fatal (exit 3) at the end of the file, naming the line of
// the last token and what(k), the k-th token of the item that is missing.
std::string read_input_item(KtInputFile &in, int nwant, const std::function<std::string(int)> &what = {});
// A token as the value of a field, through the number reader of the rotor
// files: a number as written in decimal, nothing else. A whole number must
// fit 32 bits and have no leading zero: the C conversion "%i", with which
// kaltor's input files were long read, takes "010" as octal 8, a reader of
// decimals as 10, and only the writer knows which was meant. "" when taken (*v set), else why not, to
// follow the field's name ("the value 0x5 is not a whole number in decimal
// notation").
std::string kt_whole_value(const std::string &tok, int *v);
std::string kt_real_value(const std::string &tok, double *v);
// Reads all 34 items into run; fatal (exit 3) on a token that is not a
// number of its item's type or not finite, on a count outside its range
// and on refused names, with a message naming the line and the field.
// `flnm` names the file in the messages.
void read_input(FILE *fp, KALTORRUN &run, const char *flnm = "kaltor.in");
// Writes outname + ".in" after a fit so that it reads back exactly.
void write_next_input(const KALTORRUN &run);
// The shortest text that reads back to the same double ("0.1", not
// "0.10000000000000001").
std::string kt_shortest(double v);

// ---- axis tilting (tilt.cpp) ----
int euler_matrix(double R[4][4], double phi, double theta, double chi);
int rotate_state(int st, double *par, const double *tilt);
void tm_projections(int tm_met, double *tm, const double *tilt);
void dipole_projections(int tm_met, double *dip, const double *tilt);
// Turns derivatives with respect to the tilted tensor (rows 1,2,3,12,13,14
// of derivs[.][m], row index first) back to the principal A, B, C.
int dircos_build(int st, double derivs[18], const double *tilt);
// Inverse of dipole_projections for one state (st 0 lower, 1 upper): from
// tilted a, b, c components in Debye back to the form tm_met announces.
void dipole_unproject(int tm_met, int st, const double *tilt, const double abc[3], double out[3]);

// ---- Hamiltonian and eigen files (hamiltonian.cpp) ----
struct KTSTATE {
    double A, B, C, Pxy, Pxz, Pyz, Px, Py, Pz, DK, DJK, DJ, dK, dJ, DPA, DPB, DPC;
};
// The state constants of st (0 lower, 1 upper) from par and dip.
KTSTATE kt_state_of(int st, const double *par, const double *dip);
int eigenclc_nf(int jmax, const KTSTATE &s, int st);
int eigenclc(int pass, int M, int jmax, const KTSTATE &s, int st, int basis, const double *tilt);
// Builds the real (H) and imaginary (Hi) Hamiltonian of the blocks jlo..jhi
// at M, row-major n x n (n = sum of 2J+1); with field false the Stark terms
// are left out. Returns n.
int kt_hamiltonian(const KTSTATE &s, int M, int jlo, int jhi, bool field,
                   std::vector<double> &H, std::vector<double> &Hi);
bool kt_complex_state(const KTSTATE &s, bool field);

// One element of an operator over a stacked basis: O(i, j) = v with i <= j;
// the mirrored element is v (real operators) or -v (imaginary operators,
// stored as the factor of i).
struct KTELEM {
    int i, j;
    double v;
};
constexpr int KT_NOP = 17;
// One function of a class of the in-field basis: c1 |i1> + c2 |i2> (basis
// indices; i2 = -1 for a single basis function).
struct KTFN {
    int i1, i2;
    double c1, c2;
};
// The symmetry operators the in-field blocks are tested for, each a bit
// mask f a k: |J K> goes to (-1)^(a J + k K) |J, K or -K> (-K when f is
// set). They compose by exclusive or, and each is its own inverse. The
// molecule-fixed rotations by pi are C2a (0 0 1), C2b (1 1 0) and C2c
// (1 1 1); at M = 0 the rotation by pi about a space axis normal to the
// field gives (-1)^J (0 1 0) and, with the molecule-fixed ones, the rest.
enum {
    KT_SYM_C2A = 1,
    KT_SYM_SPACE = 2,
    KT_SYM_SPACE_C2A = 3,
    KT_SYM_SPACE_C2B = 4,
    KT_SYM_SPACE_C2C = 5,
    KT_SYM_C2B = 6,
    KT_SYM_C2C = 7
};
// Number of joint symmetry classes at the most (three independent operators).
constexpr int KT_NCLS = 8;
// Working memory of the in-field solutions of one thread, kept from one
// block to the next (the solver allocates nothing once it has grown).
struct KTFIELDWORK {
    std::vector<KTELEM> ops[KT_NOP + 1];          // operator elements over the block's basis
    std::vector<int> jof, kof, nb;                // J and K of each basis index; its 11 neighbours (-1: none)
    std::vector<double> hr, hi;                   // the Hamiltonian on the neighbours (row i at 11 i)
    std::vector<int> pos;                         // position of each basis index in the class being built
    std::vector<double> coef;                     // its coefficient in the function there
    std::vector<KTFN> members[KT_NCLS];           // functions of each class in band order
    std::vector<double> bre[KT_NCLS], bim[KT_NCLS]; // band (lower storage) or whole matrix of each class
    std::vector<double> w[KT_NCLS], zr[KT_NCLS], zi[KT_NCLS]; // each class's eigenvalues and vectors
    std::vector<LONG> sel[KT_NCLS];               // each class's chosen eigenvalues
    std::vector<int> ocls, ocol;                  // class and class index of each eigenvalue
    std::vector<double> ej, wt;                   // eigenvalues of J alone, weights in block J
    std::vector<int> rank;
    std::vector<char> used;
    std::vector<double> E, V, VI;                 // eigenvalues (ascending), vectors of `take` by columns
    std::vector<int> take;                        // the levels whose vectors are in V
    int holds = 0;                                // bit s set: operator s commutes with the block
    int ngen = 0, gen[3] = {0, 0, 0};             // independent operators that define the classes
    int ncls = 1;                                 // number of classes (none empty)
    int sig[KT_NCLS] = {0};                       // eigenvalue bits of each class (bit r: -1 under gen[r])
    int bw[KT_NCLS] = {0};                        // half-bandwidth of each class
    bool dense[KT_NCLS] = {false};                // the class is too wide for the band solver
    BANDEIGWORK eig{};
    long eig_n = 0;
    KTFIELDWORK() = default;
    KTFIELDWORK(const KTFIELDWORK &) = delete;
    KTFIELDWORK &operator=(const KTFIELDWORK &) = delete;
    ~KTFIELDWORK() { BandEigFree(&eig); }
};
// Builds the in-field Hamiltonian of the blocks jlo..jhi at M and solves it:
// the n eigenvalues ascending in w.E, and in w.take (ascending indices into
// E) the 2 jtake + 1 levels of jtake, or every level when jtake is negative:
// from each class as many levels as it has functions in block jtake, those of
// largest weight there, so that every class holds as many levels of jtake as
// it has labels of jtake also where the field mixes J strongly; the vector of level w.take[t] is
// w.V[t n .. t n + n - 1] (imaginary parts in w.VI for a complex state) with
// the components in the basis order (blocks by J, K from -J to J). w.ops
// holds the elements of the 17 operators over the basis. Fatal when the
// levels of jtake cannot be told apart (ties of the weights).
//
// The Hamiltonian conserves M; its elements join K to K, K +- 1 and K +- 2
// only. Every operator of the KT_SYM set is tested on the matrix itself
// (each commutes with the rotor; a rotation about axis g keeps the field's g
// term and turns the other two over, a term of P turns over with its axis,
// and the space rotation turns every field term over): those that commute
// define the joint classes, the common eigenvalues of C2a, C2b, C2c and, at
// M = 0, the space rotation, and each class is solved by itself on its
// functions |J K> or (|J K> +- phi |J -K>)/sqrt 2. A level is thus a pure
// class function also where it shares its energy with a level of another
// class (the K doublets of high K). In K order across the blocks a class is
// a band matrix, solved by the band solver of qor; a class whose band is
// wider than the solver takes (basis above 1 with b or c terms) by the
// dense solvers. Only the vectors of the taken levels are computed where
// the band solver runs: the candidates are the eigenvalues nearest to those
// of block jtake alone, and they are the taken levels when each class holds
// its number of them and, within each class, the smallest of their weights
// exceeds the weight the class's other levels share (the weights of a
// class's levels add up to its number of functions in block jtake);
// otherwise every vector is computed and the weights ranked in each class.
int kt_field_solve(const KTSTATE &s, int M, int jlo, int jhi, int jtake, bool cplx, KTFIELDWORK &w);
// The levels of block J that kt_field_solve took (jtake J; or J alone, every
// level) in the order of their labels (0, J), (1, J), (1, J-1), (2, J-1),
// ..., (J, 0): order[u - 1] is the column t of w.V of label u. A level's
// label comes from its symmetry class and its rank within the class, never
// from the order of levels of different classes: label (Ka, Kc) of J has
// the eigenvalue (-1)^Ka under C2a, (-1)^(Ka + Kc) under C2b, (-1)^Kc under
// C2c and (-1)^J under the space rotation, and the r-th lowest level of a
// class takes the r-th label of that class, its zero-field partner. Where no
// operator holds the block is one class and the labels follow the energies.
// False (labels in energy order) where a class holds other than the levels
// its labels ask for, which kt_field_solve's choice of the levels of J class
// by class rules out.
bool kt_label_order(int J, const KTFIELDWORK &w, std::vector<int> &order);

// ---- eigen file contents as the calculators read them (eigen_files.cpp) ----
struct KTBLOCK {
    int J = 0;
    std::vector<double> E;            // 2J+1 energies
    std::vector<double> D;            // 14 derivatives per level
    std::vector<double> V, VI;        // per level 2J+1 components (J block)
    std::vector<double> VM, VMI;      // per level 2J-1 components (J-1 block)
    std::vector<double> VP, VPI;      // per level 2J+3 components (J+1 block)
};
struct KTSTATEM {
    int M = 0;
    bool cplx = false;
    std::vector<KTBLOCK> blk;         // index J - M
    const KTBLOCK *at(int J) const { return (J >= M && J - M < (int)blk.size()) ? &blk[J - M] : nullptr; }
};
// Loads the files of state st (0 lower, 1 upper) at M; prefix is the message
// prefix of the calling calculator. out keeps the memory of its vectors from
// one load to the next.
void kt_load_state(int st, int M, int jmax, KTSTATEM &out, const char *prefix);
// Loads the zero-field lower energies of J 0..jmax.
void kt_load_nf_energies(int jmax, std::vector<std::vector<double>> &e0, const char *prefix);

// ---- line store and merge (line_store.cpp) ----
// Raw line data record: 31 doubles of the line plus the imaginary part of the
// amplitude (index 31).
constexpr int KT_RAW_DOUBLES = 32;
struct KTAMP {
    double re, im;      // complex amplitude
    double a, b, c;     // squared component amplitudes
};
// Direction-cosine matrices of one branch: rows lower function (1..nlo),
// columns upper function (1..nup), stored (nlo+1) x (nup+1).
struct KTDIRCOS {
    int nlo = 0, nup = 0;
    std::vector<double> A, B, C;
    void clear(int lo, int up) {
        nlo = lo; nup = up;
        A.assign((size_t)(lo + 1) * (up + 1), 0.0);
        B.assign(A.size(), 0.0);
        C.assign(A.size(), 0.0);
    }
    double &a(int k, int kp) { return A[(size_t)k * (nup + 1) + kp]; }
    double &b(int k, int kp) { return B[(size_t)k * (nup + 1) + kp]; }
    double &c(int k, int kp) { return C[(size_t)k * (nup + 1) + kp]; }
};
// Contracts lower vector g (gr + i gi, nlo components) and upper vector e
// (er + i ei, nup components) with the matrices; imaginary arrays may be null.
KTAMP kt_contract(int branch, const double *gr, const double *gi, const double *er,
                  const double *ei, KTDIRCOS &dc);
// Square of the Frobenius norm of the direction cosines kt_contract uses for
// branch: the modulus of the amplitude of a lower vector part g and an upper
// part e is at most |g| |e| times its root.
double kt_dircos_bound(int branch, KTDIRCOS &dc);
// In-field store: returns 1 when the line record was written, 0 when dropped.
int store_line(int branch, const KTAMP &amp, int jup, int jlo, int mup, int mlo,
               int iup, int ilo, double elo, double eup, double pop, double cutoff,
               double origin, FILE *fd, FILE *fq, const short lblo[4], const short lbup[4],
               const double *dlo, const double *dup);
// Zero-field store: returns 1 when written.
int store_line_nf(const KTAMP &amp, double elo, double eup, double pop, double threshold,
                  double origin, FILE *fd, FILE *fq, const int lblo[3], const int lbup[3]);
int addfun(int typ, int numlines, double cutoff, int trueint, int zero_origin);

// ---- transition calculators (transitions.cpp, zero_field.cpp) ----
int transclc0(int pass, int m, const KTCALC &c);
int transclcp1(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcm1(int pass, int m_lo, int m_up, const KTCALC &c);
int transclc0gs(int pass, int m, const KTCALC &c);
int transclc0gm(int pass, int m, const KTCALC &c);
int transclc0gp(int pass, int m, const KTCALC &c);
int transclcp1gs(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcp1gm(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcp1gp(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcm1gs(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcm1gm(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcm1gp(int pass, int m_lo, int m_up, const KTCALC &c);
int transclcnf(const KTCALC &c);
// Fills the in-field direction-cosine matrices of branch (-1 P, 0 Q, 1 R)
// from lower block g, for delta M dmt (0, +1, -1) at lower M m.
void kt_dircos_field(int branch, int g, int m, int dmt, const double *tm, KTDIRCOS &dc);
// Level label (Ka, Kc) of position t of a J block.
void kt_level_label(int J, int t, short lbl[4]);

// ---- assignment file (assignments.cpp) ----
// One line of the assignment file: upper J Ka Kc M, lower J Ka Kc M, and the
// observed frequency.
struct KTASSIGNMENT {
    int lbl[8];
    double freq;
};
// Reads the assignment file `name` whole, before the run moves or writes
// anything: false when it does not exist. A line holds, after its first two
// characters (the band type), the upper J Ka Kc M, the lower J Ka Kc M and
// the frequency; words after them (the uncertainty vexa writes) are not
// read; a line of at most two characters or without a word after them (the
// "//" of a set's end) holds none. Every value is read as written: J, Ka, Kc
// whole numbers in decimal notation (kt_whole_value) that name a level (Ka,
// Kc from 0 to J, Ka + Kc = J or J + 1), M a number whose value is whole
// (3, 3.0) within -J .. J, the frequency finite. Fatal (exit 3), naming the
// line and the field: a file that is no regular file (a FIFO, a device) or
// cannot be read, a line longer than the assignment-line limit, a line with
// fewer than the nine values, and a value of another spelling or outside its
// range. A UTF-8 byte-order mark before the first line is passed over.
bool kt_read_assignments(const std::string &name, std::vector<KTASSIGNMENT> &out);

// ---- matching and output (output.cpp) ----
void mkout_nf(int fittype, int numlines, const std::string &outname);
// Matches the calculated lines with the assignments `asn` (null: there was
// no assignment file `asnname`) and writes the in-field line lists.
int mkout(int fittype, int n0, int n1, const std::string &outname, const std::string &asnname,
          const std::vector<KTASSIGNMENT> *asn, const double *par, double lsq_cutoff);

// ---- fit (fit.cpp) ----
void mklsf(double *par, const int *fit, double field, double lsq_cutoff, double uncertainty,
           int nfound, const std::string &outname, int dm, int fittype);
double derapprox(const double *par, const std::string &outname, int nlines);
