// Linear least squares with rejection: a model linear in at most five parameters
// is fitted by singular value decomposition, observations whose |O - C| reaches
// the rejection level are dropped and the fit repeated (at most two cycles), and a
// report is written to the open fit log Lsf.Log_Fp. Observations or calculated
// values of exactly 0 mark gaps in the data and never take part.
#pragma once

#include <string>

#include "platform/types.h"
#include "vexa/core/typed_arrays.h"

#define LSF_MAX_PRMS 5

// Names under which the report prints the parameters; callers fill them first.
extern TCHAR LsfPrm_TStr[LSF_MAX_PRMS][10];

// Fits ori_nolvls observations itn_zo against their coefficient rows
// dvs_zo[l * lsf_totprms + k], varying the parameters whose lsf_stat is exactly 1.
// On success the varied entries of ori_prm receive the fitted values. Requires
// Lsf.Log_Fp open. FALSE when refused (more than 5 parameters), short of memory,
// left with fewer observations than varied parameters, or the SVD failed.
BOOL LsfCyc(LONG ori_nolvls, short lsf_totprms, BOOL *lsf_stat, double *ori_prm, double *itn_zo, double *dvs_zo,
            double lsf_rejlv);

// The work arrays of LsfCyc that hold a row per observation, kept by the
// caller's workspace between fits, so that a repeated fit of many
// observations writes into memory already in use.
struct LSFCYCWORK {
  WorkArray<double> obl, wts, dvs, u, b;
  WorkArray<double *> u_rows;
};

// LsfCyc with the work arrays of work; the same results, report and messages.
BOOL LsfCycWith(LONG ori_nolvls, short lsf_totprms, BOOL *lsf_stat, double *ori_prm, double *itn_zo, double *dvs_zo,
                double lsf_rejlv, LSFCYCWORK *work);

// One run of the linear fits owns their log: the constructor waits until no
// other run holds it, opens log_flnm for writing and sets Lsf.Log_Fp (check
// Open()); the destructor closes it (its contents then on the disk with its
// name), clears Lsf.Log_Fp and lets the next run in. So two threads fitting at
// once never write into each other's log.
class LsfLogRun {
 public:
  explicit LsfLogRun(const TCHAR *log_flnm);
  ~LsfLogRun();
  LsfLogRun(const LsfLogRun &) = delete;
  LsfLogRun &operator=(const LsfLogRun &) = delete;
  bool Open() const;

 private:
  std::wstring name_;
};

// Straight line itn = slope * frq + intercept over ary_sz points, varying the
// slope and the intercept as flagged, from the start values at slp and intp; the
// report goes to "LLsf.log" in the working folder. Both values are written back on
// success only.
BOOL LsfLineFit(LONG ary_sz, double *frq_dary, double *itn_dary, BOOL slp_stat, BOOL intp_stat, double *slp,
                double *intp, double lsf_rejlv);

// Prints the parameters at positions i_ct..f_ct (fit_idx gives each position's
// parameter, str_idx its name number) to Lsf.Log_Fp: names only when prm_lsf is
// null, else old, new, old - new and standard deviation in groups of three.
void LsfPrntPrm(LONG i_ct, LONG f_ct, LONG *fit_idx, LONG *str_idx, double *prm_lsf, double *prm_old, double *prm_std);
