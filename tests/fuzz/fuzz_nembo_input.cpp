// Fuzz target: the files nembo reads: the exciton input file as its batch
// run and its menu read it, and the FG matrix file of its "Z" command (both
// layouts), whose sizes are checked against the bytes it holds. The first
// byte chooses the reader: even the input file, odd the matrix file.
#include "fuzz_support.h"
#include "nembo/nembo.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const bool matrix = data[0] & 1;
  FuzzWrite(matrix ? "fg.fgm" : "FG.in", data + 1, size - 1);
  char *out_text = nullptr;
  size_t out_len = 0;
  FILE *saved = stdout;
  FILE *sink = open_memstream(&out_text, &out_len);
  if (sink) stdout = sink;
  // One record for the process, as in nembo: each input starts from the
  // initial values, the arrays the record made are kept (and resized).
  static FGCDEF *fg = new FGCDEF(FgConsoleInitial());
  FGCDEF fresh = FgConsoleInitial();
#define KEEP(m) fresh.m = fg->m
  KEEP(PSIpChr_Ele), KEEP(PSImChr_Ele), KEEP(SpChr_Ele), KEEP(SmChr_Ele), KEEP(EmsP_Qp), KEEP(EmsP_Qm);
  KEEP(EmsM_Qp), KEEP(EmsM_Qm), KEEP(Abs_Itn), KEEP(EmsM_Erg), KEEP(EmsM_Itn), KEEP(EmsP_Erg), KEEP(EmsP_Itn);
  KEEP(Matrix), KEEP(Erg), KEEP(PSIp_Block), KEEP(PSIm_Block), KEEP(PSIpm_Block), KEEP(PSIp_Nrm), KEEP(PSIm_Nrm);
  KEEP(Sp_Nrm), KEEP(Sm_Nrm);
#undef KEEP
  *fg = fresh;
  if (matrix) {
    std::string version;
    BOOL older = FALSE;
    FgLoadMatrix(fg, "fg.fgm", &version, &older);
  } else {
    NemboReadInput(fg);
  }
  stdout = saved;
  if (sink) std::fclose(sink);
  std::free(out_text);
  return 0;
}
