// Fuzz set-up of the readers that fill the rotor record: each input is read
// into a fresh copy of the record as the program starts with it.
#pragma once

#include <memory>

#include "fuzz_support.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/rotor_text.h"

// The record at the start, taken by FuzzQorSetUp.
inline std::unique_ptr<QORDEF> &FuzzQorStart() {
  static std::unique_ptr<QORDEF> start;
  return start;
}

inline void FuzzQorSetUp() {
  FuzzSetUp();
  FuzzQorStart().reset(new QORDEF(Qor));
}

// Writes the input as "F.in" and runs reader on a fresh record naming it.
inline void FuzzReadQorFile(const uint8_t *data, size_t size, BOOL (*reader)(QORDEF *)) {
  FuzzWrite("F.in", data, size);
  std::unique_ptr<QORDEF> q(new QORDEF(*FuzzQorStart()));
  RotorSetText(q->Input_TFlnm, "F.in");
  reader(q.get());
}
