// kiv's console texts and the few text helpers of its own. Lines, words,
// whole-word numbers and formatting come from the rotor files' text helpers
// (vexa/rotor/rotor_text.h), which serve the console programs too.
#pragma once

#include <cstdio>
#include <string>

// Longest line kiv reads from a job or an output of the outside program; the
// rest of a longer line is passed over.
constexpr size_t KIV_LINE_MAX = 999;

// Prints a refusal or failure on standard error.
void KivError(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Prints the same text into fp and on standard output.
void KivPrintBoth(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// True when the whole word is a finite number (or a whole number that fits a
// long) as the rotor files' number reader takes it (decimal notation only)
// and stores it.
bool KivNumber(const std::string &word, double *v);
bool KivNumber(const std::string &word, long *v);
// Why the word is no such number ("IS NOT A WHOLE NUMBER", "IS NOT A FINITE
// NUMBER", "IS NOT 0 BUT BELOW THE SMALLEST DOUBLE ..."); null when it is one.
const char *KivNumberWhy(const std::string &word, bool whole);
