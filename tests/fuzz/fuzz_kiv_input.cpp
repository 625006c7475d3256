// Fuzz target: kiv's input file as kiv reads it, with the Z-matrix file it
// names converted into the job on the way. The scratch folder holds a
// Z-matrix "user.zmt" (the name the seeds use); names with a folder part are
// passed over, so that the target reads no file outside its folder.
#include "fuzz_support.h"
#include "kiv/kiv.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUp();
  const char zmt[] = "C\nF  1 CF\nH  1 CH 2 HCF\nH  1 CH 2 HCF 3 D1\nH  1 CH 2 HCF 3 D2\n\n"
                     "CF   1.383\nCH   1.086\nHCF  108.8\nD1 = 120.0\nD2  -120.0\n";
  FuzzWrite("user.zmt", (const uint8_t *)zmt, sizeof zmt - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b != std::string::npos) {
    std::string first = text.substr(b, text.find_first_of(" \t\r\n", b) - b);
    if (first.find('/') != std::string::npos || first.find('\\') != std::string::npos) return 0;
  }
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;  // an empty input has no stream
  // kiv's refusals and the job echo go to the console: kept in memory here.
  char *out_text = nullptr, *err_text = nullptr;
  size_t out_len = 0, err_len = 0;
  FILE *saved_out = stdout, *saved_err = stderr;
  FILE *out_sink = open_memstream(&out_text, &out_len), *err_sink = open_memstream(&err_text, &err_len);
  if (out_sink) stdout = out_sink;
  if (err_sink) stderr = err_sink;
  KIVRUN *run = new KIVRUN();
  KivReadInput(fp, "kiv.in", run);
  delete run;
  stdout = saved_out;
  stderr = saved_err;
  if (out_sink) std::fclose(out_sink);
  if (err_sink) std::fclose(err_sink);
  std::free(out_text);
  std::free(err_text);
  std::fclose(fp);
  return 0;
}
