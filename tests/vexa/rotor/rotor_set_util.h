// A minimal loaded simulation set for the rotor tests: lines whose frequency
// is the band origin plus a fixed derivative times each flagged constant, so
// that a re-simulation from derivatives can be checked by hand.
#pragma once

#include <utility>
#include <vector>

#include "vexa/records/sim.h"

// Fills set s with n lines; `flagged` lists (state, constant) pairs with
// derivatives; line i has derivative (i + 1) x 1e-3 x (column + 1) for each.
void RotorMakeDevSet(short s, LONG n, const std::vector<std::pair<int, int>> &flagged, const wchar_t *name = L"Test");
// Empties set s.
void RotorFreeSet(short s);
// The frequency SimFIDevRun gives line i of a set made by RotorMakeDevSet
// (before sorting), from the set's current constants.
double RotorDevFrq(short s, LONG i, const std::vector<std::pair<int, int>> &flagged);
