// Fuzz target: the Stark input file as kaltor itself reads it, with the
// checks kaltor makes before it sizes anything (a refusal ends the read
// with kaltor's fatal-error exception, which the program turns into its
// exit code).
#include "fuzz_support.h"
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0; // an empty input has no stream
  KALTORRUN r{};
  // kaltor's refusals print to standard error: kept in memory here, so that
  // the fuzzer's own output stays readable.
  char *text = nullptr;
  size_t len = 0;
  FILE *saved = stderr;
  FILE *sink = open_memstream(&text, &len);
  if (sink) stderr = sink;
  try {
    read_input(fp, r);
  } catch (const KtFatal &) {
  }
  stderr = saved;
  if (sink) std::fclose(sink);
  std::free(text);
  std::fclose(fp);
  return 0;
}
