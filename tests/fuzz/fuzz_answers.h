// Answers of the fuzz targets whose readers ask questions: the first bytes of
// an input decide, bit by bit, whether each question is answered "yes" or
// "no" (a "cancel" where a box offers it and the bit pair says so), so that
// the fuzzer reaches every branch the questions open. Nothing here is part of
// a program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/msgbox.h"

// The bits still to be used for answers; when they run out, every question
// is answered "yes".
struct FuzzAnswerBits {
  uint64_t bits = 0;
  int left = 0;
};

inline FuzzAnswerBits &FuzzAnswers() {
  static FuzzAnswerBits a;
  return a;
}

// Takes the answer bits from the first `n` bytes (n <= 8) of the input and
// moves the input past them.
inline void FuzzTakeAnswers(const uint8_t **data, size_t *size, size_t n) {
  FuzzAnswerBits &a = FuzzAnswers();
  a.bits = 0;
  a.left = 0;
  for (size_t k = 0; k < n && *size > 0; k++, ++*data, --*size) {
    a.bits |= (uint64_t)**data << (8 * k);
    a.left += 8;
  }
}

inline int FuzzAnswerFromBits(HWND, const TCHAR *, const TCHAR *, UINT type) {
  FuzzAnswerBits &a = FuzzAnswers();
  const UINT buttons = type & MB_BUTTONMASK;
  if (buttons != MB_YESNO && buttons != MB_YESNOCANCEL) return IDOK;
  if (a.left < 2) return IDYES;
  const int pick = (int)(a.bits & 3);
  a.bits >>= 2;
  a.left -= 2;
  if (pick == 3 && buttons == MB_YESNOCANCEL) return IDCANCEL;
  return pick == 0 || pick == 3 ? IDYES : IDNO;
}

// The set-up of a target whose reader asks: the scratch folder, and the
// answers taken from the input.
inline void FuzzSetUpAnswering() {
  FuzzSetUp();
  SetMessageBoxHandler(FuzzAnswerFromBits);
}

// Takes the first byte of the input (the target's own choices) and then one
// byte of answer bits; FALSE when the input holds fewer than two bytes.
inline bool FuzzTakeChoiceAndAnswers(const uint8_t **data, size_t *size, uint8_t *choice) {
  if (*size < 2) return false;
  *choice = **data;
  ++*data;
  --*size;
  FuzzTakeAnswers(data, size, 1);
  return true;
}
