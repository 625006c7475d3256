// Default values of the print record.
#include "vexa/records/prt.h"

#include "vexa/records/text_init.h"

// The density list ends with "EOL", and "DOUBLE", entry 1, starts selected; every other member
// starts at zero.
static constexpr PRTDEF PrtDefaults() {
  PRTDEF p{};
  const TCHAR *density[4] = {L"QUADRUPLE", L"DOUBLE", L"SINGLE", L"EOL"};
  for (int i = 0; i < 4; i++) RecTextInit(p.Density_TList[i], density[i]);
  RecTextInit(p.Density_TStr, L"DOUBLE");
  return p;
}

constinit PRTDEF Prt = PrtDefaults();
