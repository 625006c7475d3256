// Fuzz target: the plain-text line lists of the line-list import
// (frequency/intensity pairs, six and eight quantum numbers, LINDOR line
// files) and the exciton listings. The first byte picks the kind, the second
// answers the exciton listing's questions; the rest is the list.
#include <cwchar>

#include "fuzz_answers.h"
#include "fuzz_support.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzSetUpAnswering();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const TCHAR *const kKinds[5] = {L"ASCII_FRQITN", L"ASCII_6QN", L"ASCII_8QN", L"ASCII_LINESDOTDAT", L"NEMBO"};
  uint8_t pick = 0;
  if (!FuzzTakeChoiceAndAnswers(&data, &size, &pick)) return 0;
  const TCHAR *kind = kKinds[pick % 5];
  FuzzWrite("F.txt", data, size);
  SimFIAscii2Binary(3, L"F.txt", kind);
  SimFIFreeVXS(3, &Sim, FALSE);
  return 0;
}
