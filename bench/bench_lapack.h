// LAPACK libraries the rotor benchmarks measure against, loaded into the
// benchmark process with dlopen from their own files: Debian's reference
// LAPACK (over the reference BLAS, loaded first so that LAPACK binds to it)
// and OpenBLAS (Debian libopenblas0-pthread), pinned to one thread. Both are
// thus timed on the same matrices in the same process and minutes of a shared
// machine, whatever library the system links by default; the programs
// themselves link neither. Also the summary of interleaved rounds (median and
// range, from bench_util.h with the load average the figures are read
// against).
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"

typedef void (*BenchDsyevd)(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                            double *work, const int *lwork, int *iwork, const int *liwork, int *info);
typedef void (*BenchZheevd)(const char *jobz, const char *uplo, const int *n, std::complex<double> *a,
                            const int *lda, double *w, std::complex<double> *work, const int *lwork, double *rwork,
                            const int *lrwork, int *iwork, const int *liwork, int *info);
typedef void (*BenchDsbevd)(const char *jobz, const char *uplo, const int *n, const int *kd, double *ab,
                            const int *ldab, double *w, double *z, const int *ldz, double *work, const int *lwork,
                            int *iwork, const int *liwork, int *info);
typedef void (*BenchZhbevd)(const char *jobz, const char *uplo, const int *n, const int *kd, std::complex<double> *ab,
                            const int *ldab, double *w, std::complex<double> *z, const int *ldz,
                            std::complex<double> *work, const int *lwork, double *rwork, const int *lrwork, int *iwork,
                            const int *liwork, int *info);

struct BenchLapack {
    const char *name = "";
    BenchDsyevd dsyevd = nullptr;
    BenchZheevd zheevd = nullptr;
    BenchDsbevd dsbevd = nullptr;
    BenchZhbevd zhbevd = nullptr;
};

inline const char *BenchLibDir()
{
    return "/usr/lib/x86_64-linux-gnu/";
}

inline bool BenchBind(void *h, BenchLapack *lib)
{
    lib->dsyevd = (BenchDsyevd)dlsym(h, "dsyevd_");
    lib->zheevd = (BenchZheevd)dlsym(h, "zheevd_");
    lib->dsbevd = (BenchDsbevd)dlsym(h, "dsbevd_");
    lib->zhbevd = (BenchZhbevd)dlsym(h, "zhbevd_");
    return lib->dsyevd && lib->zheevd && lib->dsbevd && lib->zhbevd;
}

// Reference LAPACK over the reference BLAS.
inline bool BenchLoadReference(BenchLapack *lib)
{
    std::string blas = std::string(BenchLibDir()) + "blas/libblas.so.3";
    std::string lapack = std::string(BenchLibDir()) + "lapack/liblapack.so.3";
    if (!dlopen(blas.c_str(), RTLD_NOW | RTLD_LOCAL)) return false;
    void *h = dlopen(lapack.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    lib->name = "reference";
    return BenchBind(h, lib);
}

// OpenBLAS (BLAS and LAPACK in one object), pinned to one thread.
inline bool BenchLoadOpenBlas(BenchLapack *lib)
{
    std::string path = std::string(BenchLibDir()) + "openblas-pthread/libopenblas.so.0";
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    auto threads = (void (*)(int))dlsym(h, "openblas_set_num_threads");
    if (!threads) return false;
    threads(1);
    lib->name = "OpenBLAS";
    return BenchBind(h, lib);
}

// Median and range of the rounds of one figure.
struct BenchStat {
    double med, lo, hi;
};
inline BenchStat BenchSummary(const std::vector<double> &v)
{
    const BenchSpread s = BenchSpreadOf(v);
    return {s.median, s.lo, s.hi};
}
// "median [low-high]" with the printf format f of one number.
inline std::string BenchText(const BenchStat &s, const char *f = "%.3f")
{
    return BenchRangeText(s.med, s.lo, s.hi, f, "-");
}
