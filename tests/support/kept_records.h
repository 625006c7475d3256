// The program keeps its global records, and the arrays they point to, for its
// whole run. A test that puts a record back to its start value, or drops a
// record of its own, hands the old one here: it stays reachable to the end of
// the test program instead of being lost with its arrays (the sanitizer
// build reports lost memory as a leak).
#pragma once

#include <memory>
#include <vector>

template <class R>
void TestKeepRecord(std::unique_ptr<R> record) {
  static auto *kept = new std::vector<std::unique_ptr<R>>;
  kept->push_back(std::move(record));
}

// Puts the global record back to `start`, keeping the record it replaces.
template <class R>
void TestResetRecord(R &record, const R &start) {
  TestKeepRecord(std::make_unique<R>(record));
  record = start;
}
