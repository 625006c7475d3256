// Matching of the sensor series to the lidar records: for every lidar record
// (epoch second of "Gage_EpochTime.dat") the value each sensor recorded in
// the same second, written as matched series ("...C.dat", "...SC.dat" for
// the gas analyzer on its delay-shifted times) of one value per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

// Runs the three passes (weather station, gas analyzer, humidity sensor),
// each offered with Yes (run), No (skip) or Cancel (abort). FALSE when the
// time grid or an accepted pass's epoch-time file cannot be opened or an
// allocation fails; TRUE otherwise.
int NetCDFFilePostProc(void);

// The matching rule on arrays: for grid second i the first sensor record k
// at or after the search position with the same second; a match keeps the
// position at k, a miss puts it back to 0. match[i] receives k, or -1 for a
// miss. Returns the number of misses.
long long SensorMatchIndex(const LONG *grid, size_t n, const LONG *times, size_t m, long long *match);
// The same with the caller's working memory `order`, which keeps its size
// for the next call (it is used only when the sensor's seconds are not in
// ascending order).
long long SensorMatchIndex(const LONG *grid, size_t n, const LONG *times, size_t m, long long *match,
                           std::vector<uint32_t> *order);
