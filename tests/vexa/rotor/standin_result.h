// Result files as the rotor program leaves them, made by the stand-in back
// end of the tests and by the tests themselves: a "VXS v1.6" simulation file
// (packed header and three lines), a log and a line table.
#pragma once

#include <string>

// Values of the result written in mode "ok".
double StandInConstant(int state, int slot);
double StandInDeviation(int state, int slot);
const double kStandInOrigin = 12345.678;

// Writes the result files into the current folder. Modes: "ok" (run status 0),
// "delta" (fit state 2), "fail" (run status 1), "truncated" (header cut short),
// "many" (constant count 30), "current" (current header layout "VXS v6.0"),
// "none" (no result: the log only, as "QOR.log.failed"), "refused" (no
// file at all), "fitstate" (fit
// state 7, which no run writes), "stark" (the Stark program's line list "KALTOR.A" of
// two lines at 1500.25 and 2750.75 and its derivative file, and a log). `note` goes into the log.
bool WriteStandInResult(const std::string &mode, const std::string &note);
