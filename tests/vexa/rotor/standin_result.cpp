/*
 * Writes result files whose shape the mode string picks. "refused" writes nothing, "none" writes
 * only QOR.log.failed, and "stark" writes QOR.log, a line list and a derivative file. Any other
 * mode writes QOR.log, QOR.asc and a QOR.VXS header followed by three lines of data, with single
 * header fields changed by mode. StandInConstant and StandInDeviation give the written constants,
 * so what a reader took can be checked against them.
 */
#include "standin_result.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "vexa/records/qorsim.h"
#include "vexa/simfiles/vxs_header.h"

// Example: state 0, slot 3 gives 1003.5 with deviation 0.004; state 1, slot 3 gives 2003.5 with
// deviation 1.004.
double StandInConstant(int state, int slot) { return 1000.0 * (state + 1) + slot + 0.5; }
double StandInDeviation(int state, int slot) { return 0.001 * (slot + 1) + state; }

static bool WriteBytes(const char *name, const void *p, size_t n, const char *mode = "wb") {
  FILE *fp = fopen(name, mode);
  if (!fp) return false;
  bool ok = fwrite(p, 1, n, fp) == n;
  // A short write or a failed close both count as failure, so output that fails only when flushed
  // on close is still reported.
  return fclose(fp) == 0 && ok;
}

template <class T>
static void Append(std::vector<unsigned char> &out, const T *v, size_t n) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(v);
  out.insert(out.end(), b, b + n * sizeof(T));
}

bool WriteStandInResult(const std::string &mode, const std::string &note) {
  std::string log = "STAND-IN BACK END " + mode + " " + note + "\n";
  if (mode == "refused") return true;  // an input refused before anything is written
  // A run that leaves no result keeps its log under a name of its own, as qor does.
  if (mode == "none") return WriteBytes("QOR.log.failed", log.data(), log.size());
  if (!WriteBytes("QOR.log", log.data(), log.size())) return false;
  if (mode == "stark") {
    // The Stark program's outputs under the names it writes: a line list of
    // two lines and their derivatives.
    const char *list = "A 1 0 1 1.0 0 0 0 0.0 0.5 0.0000 1500.2500\nB 2 1 2 1.0 1 0 1 1.0 0.25 2750.5000 2750.7500\n";
    if (!WriteBytes("KALTOR.a", list, strlen(list))) return false;
    std::vector<double> d(2 * 28);
    for (size_t i = 0; i < d.size(); ++i) d[i] = (double)i;
    return WriteBytes("KALTOR.d", d.data(), d.size() * sizeof(double));
  }
  const char *asc = "LINE TABLE\n";
  if (!WriteBytes("QOR.asc", asc, strlen(asc))) return false;

  std::unique_ptr<QORSIMDEF> h(new QORSIMDEF);
  memset(h.get(), 0, sizeof *h);
  // Every mode but "current" writes the packed header with the older version string, and the
  // buffer size follows the same choice.
  bool packed = mode != "current";
  strcpy(h->Version_CStr, packed ? "VXS v1.6" : "VXS v6.0");
  strcpy(h->SimType_CStr, "QOR v5.6");
  strcpy(h->Comment_CStr, "STAND-IN\n");
  h->RunExit_Code = mode == "fail" ? 1 : 0;
  h->Qor_NoPrm = mode == "many" ? 30 : 22;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 22; ++i) {
      h->RC_Prm_A[s][i] = StandInConstant(s, i);
      h->RC_StdDev[s][i] = StandInDeviation(s, i);
    }
  h->RC_Prm_A[1][22] = kStandInOrigin;
  h->RC_StdDev[1][22] = 0.5;
  h->Fit_State = mode == "delta" ? 2 : mode == "fitstate" ? 7 : 1;
  const int n = 3;
  h->Trs_NoLvls = n;
  h->AsnAcp_NoLvls = 1;
  h->OmC_StdDev = 0.25f;
  std::vector<unsigned char> out(packed ? VXS_HDR_PACKED_SIZE : VXS_HDR_SIZE);
  VxsHeaderEncode(h.get(), packed ? TRUE : FALSE, out.data());
  double sim[n] = {1000.0, 2000.0, 3000.0}, exp[n] = {0.0, 2000.1, 0.0};
  float unc[n] = {0, 0.05f, 0}, itn[n] = {1.0f, 0.5f, 0.25f};
  char bt[n] = {'A', 'B', 'C'};
  short jkk[6 * n] = {1, 0, 1, 0, 0, 0, 2, 1, 2, 1, 1, 1, 3, 0, 3, 2, 0, 2};
  // The line arrays follow the header as raw bytes in this order: sim, exp, unc, itn, one bt
  // character per line, then six jkk shorts per line.
  Append(out, sim, n);
  Append(out, exp, n);
  Append(out, unc, n);
  Append(out, itn, n);
  Append(out, bt, n);
  Append(out, jkk, 6 * n);
  // Resizing leaves exactly 5000 bytes, dropping the tail or padding with zero bytes, depending on
  // the encoded size.
  if (mode == "truncated") out.resize(5000);
  return WriteBytes("QOR.VXS", out.data(), out.size());
}
