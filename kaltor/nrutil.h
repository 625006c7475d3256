// kaltor's small numerical library: 1-based allocation routines with their
// fatal exit, the fatal exit of the program's own errors, the scratch folder
// of the temporary files, and the eigen solvers, index sort and ranking.
#pragma once

#include <cstdio>
#include <string>

// Thrown by run_time_error and nrerror; caught only by kaltor_main, which
// removes the scratch folder and returns the code as the exit code.
struct KtFatal {
    int code;
};

// Prints "run time error..." with msg to standard error and ends the run
// with KT_EXIT_RUNTIME.
[[noreturn]] void run_time_error(const char *msg);
// The same for input errors, ending with KT_EXIT_INPUT.
[[noreturn]] void input_error(const char *msg);
// The same for output files that cannot be written, ending with KT_EXIT_OUTPUT.
[[noreturn]] void output_error(const char *msg);
// Prints "Numerical Recipes run-time error..." with msg and ends the run with
// KT_EXIT_NUMERIC.
[[noreturn]] void nrerror(const char *msg);

// Scratch folder of one run: a folder of unique name under the system's
// temporary folder, holding every temporary ".dbs" file of the run; a stop
// (Ctrl-C, SIGTERM) removes it, and the next run removes those that killed
// runs left.
bool kt_scratch_open();
// The output set of a run: kaltor_main hands it over at the start, commits it
// at the end of a successful run (fatal, exit 4, when that fails) and ends it
// (abandoning what was not committed) in every case.
class ConsoleOutputs;
void kt_outputs_begin(ConsoleOutputs *outs);
void kt_outputs_commit();
void kt_outputs_end();
// Ends the run with exit code 4 and the cause when a file of the scratch
// folder could not be written (run_time_error and nrerror do so too: an
// error met after such a write is its consequence).
void kt_scratch_check();
void kt_scratch_close();
// Full path of a temporary file name in the scratch folder.
std::string kt_path(const std::string &name);
FILE *kt_fopen(const std::string &name, const char *mode);
void kt_remove(const std::string &name);
bool kt_exists(const std::string &name);

// 1-based vectors v[nl..nh] and matrices m[nrl..nrh][ncl..nch].
double *vector(long nl, long nh);
int *ivector(long nl, long nh);
short *svector(long nl, long nh);
double **matrix(long nrl, long nrh, long ncl, long nch);
int **imatrix(long nrl, long nrh, long ncl, long nch);
short **smatrix(long nrl, long nrh, long ncl, long nch);
void free_vector(double *v, long nl, long nh);
void free_ivector(int *v, long nl, long nh);
void free_svector(short *v, long nl, long nh);
void free_matrix(double **m, long nrl, long nrh, long ncl, long nch);
void free_imatrix(int **m, long nrl, long nrh, long ncl, long nch);
void free_smatrix(short **m, long nrl, long nrh, long ncl, long nch);

// Owners of a 1-based matrix or vector: freed when the owner's scope ends,
// also when a fatal error unwinds through it. They convert to the plain
// pointers the routines take.
class KtMat {
public:
    KtMat(long nrl, long nrh, long ncl, long nch) : m_(matrix(nrl, nrh, ncl, nch)), nrl_(nrl), nrh_(nrh), ncl_(ncl), nch_(nch) {}
    ~KtMat() { free_matrix(m_, nrl_, nrh_, ncl_, nch_); }
    KtMat(const KtMat &) = delete;
    KtMat &operator=(const KtMat &) = delete;
    operator double **() const { return m_; }
    double **get() const { return m_; }

private:
    double **m_;
    long nrl_, nrh_, ncl_, nch_;
};
template <typename T, T *(*Alloc)(long, long), void (*Free)(T *, long, long)>
class KtVecOf {
public:
    KtVecOf(long nl, long nh) : v_(Alloc(nl, nh)), nl_(nl), nh_(nh) {}
    ~KtVecOf() { Free(v_, nl_, nh_); }
    KtVecOf(const KtVecOf &) = delete;
    KtVecOf &operator=(const KtVecOf &) = delete;
    operator T *() const { return v_; }

private:
    T *v_;
    long nl_, nh_;
};
using KtVec = KtVecOf<double, vector, free_vector>;
using KtIVec = KtVecOf<int, ivector, free_ivector>;

// Diagonalises H (+ i Hi for typ 6), n x n, 1-based: eigenvalues ascending in
// d[1..n], eigenvectors in the columns of H (and Hi). typ 2: Householder and
// QL; 3: cyclic Jacobi; 6: complex Hermitian (EISPACK). Returns 0.
int diag(double **H, double **Hi, double *d, int n, int typ);
void jacobi(double **a, int n, double *d, double **v, int *nrot);
void eigsrt(double *d, double **v, int n);
double pythag(double a, double b);
// Index sort: indx[1..n] lists arr[1..n] in ascending order.
void indexx(int n, const double *arr, int *indx);
// rank[i] = 1 + number of entries greater than arr[i] (1-based).
void rank_desc(int n, const double *arr, int *rank);
