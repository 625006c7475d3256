// Default values of the thread record: five pool workers, both slots idle.
#include "vexa/records/mti.h"

static constexpr MTIDEF MtiDefaults() {
  MTIDEF m{};
  m.Proc_Use = 5;
  return m;
}

constinit MTIDEF Mti = MtiDefaults();
