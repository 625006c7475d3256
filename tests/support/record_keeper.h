// Keeps the bytes of a global record (or a link-slot table) while it lives
// and puts them back when it goes, so a test may change the record freely.
#pragma once

#include <cstring>
#include <memory>

template <typename T>
struct RecordKeeper {
  T &rec;
  std::unique_ptr<unsigned char[]> bytes{new unsigned char[sizeof(T)]};
  explicit RecordKeeper(T &r) : rec(r) { std::memcpy(bytes.get(), &rec, sizeof(T)); }
  ~RecordKeeper() { std::memcpy((void *)&rec, bytes.get(), sizeof(T)); }
  RecordKeeper(const RecordKeeper &) = delete;
  RecordKeeper &operator=(const RecordKeeper &) = delete;
  // The record as it was when kept.
  const T &Kept() const { return *(const T *)bytes.get(); }
};
