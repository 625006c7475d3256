// Keeps the bytes of a global record (or a link-slot table) while it lives
// and puts them back when it goes, so a test may change the record freely.
//
// The heap arrays a record owns are named with Owns() and are not put back
// with the rest: an array slot that was null when the record was kept and
// holds an array now got it from the test, and that array is freed (the slot
// stays null); a slot that held an array when kept keeps whatever it holds
// now (the program never drops its records' arrays, and the old pointer may
// have been freed or moved by a resize meanwhile).
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "vexa/core/typed_arrays.h"

// Frees one typed 1-D array (vexa/core/typed_arrays.h) of the element types
// the records hold.
inline void FreeOwnedArray(float *p) { FFree1Dim(&p); }
inline void FreeOwnedArray(double *p) { DFree1Dim(&p); }
inline void FreeOwnedArray(LONG *p) { LFree1Dim(&p); }
inline void FreeOwnedArray(short *p) { SFree1Dim(&p); }
inline void FreeOwnedArray(char *p) { CFree1Dim(&p); }

template <typename T>
struct RecordKeeper {
  T &rec;
  std::unique_ptr<unsigned char[]> bytes{new unsigned char[sizeof(T)]};
  explicit RecordKeeper(T &r) : rec(r) { std::memcpy(bytes.get(), &rec, sizeof(T)); }
  ~RecordKeeper() {
    std::unique_ptr<unsigned char[]> now(new unsigned char[sizeof(T)]);
    std::memcpy(now.get(), (const void *)&rec, sizeof(T));
    std::memcpy((void *)&rec, bytes.get(), sizeof(T));
    for (auto &settle : owned_) settle(now.get());
  }
  RecordKeeper(const RecordKeeper &) = delete;
  RecordKeeper &operator=(const RecordKeeper &) = delete;
  // The record as it was when kept.
  const T &Kept() const { return *(const T *)bytes.get(); }

  // Names a member the record owns: a 1-D typed array, or a (multi-
  // dimensional) table of them.
  template <typename M>
  RecordKeeper &Owns(M T::*member) {
    using P = std::remove_all_extents_t<M>;
    static_assert(std::is_pointer_v<P> && !std::is_pointer_v<std::remove_pointer_t<P>>,
                  "an owned member is a 1-D array or a table of them");
    const size_t at = (size_t)((const unsigned char *)&(rec.*member) - (const unsigned char *)&rec);
    owned_.push_back([this, at](const unsigned char *now) {
      for (size_t i = 0; i < sizeof(M) / sizeof(P); i++) {
        const size_t off = at + i * sizeof(P);
        P cur, kept;
        std::memcpy(&cur, now + off, sizeof(P));
        std::memcpy(&kept, bytes.get() + off, sizeof(P));
        if (cur == kept) continue;
        if (kept == nullptr)
          FreeOwnedArray(cur);
        else
          std::memcpy((unsigned char *)&rec + off, &cur, sizeof(P));
      }
    });
    return *this;
  }

 private:
  std::vector<std::function<void(const unsigned char *)>> owned_;
};
