// Numbers written into text files that the programs read back: one column
// formatter for every writer of such a file, so that a value comes back as it
// was written whatever its size.
//
// A column keeps its printf form ("%15.6lf", "%-15.8le", "%.9g"). NumText
// writes a value in that form when the text reads back as the value itself,
// judged in the value's own type (a float as a float, through a double or
// straight into a float), and otherwise in the shortest exponent form that
// does ("1.5e-19"), padded to the form's width on the side the form pads. A
// value the column holds exactly is so written byte for byte as printf
// writes it, and a file of values an earlier build could write looks the
// same; a value below the column's digits (an intensity of 1e-19 in a column
// of six decimals) or one the column would round (a fitted constant of 17
// digits in a column of ten) is written so that it reads back the same, not
// as 0 or rounded.
//
// Rules beyond the form:
//   - the fixed text is used only while it is at most max(width, 24)
//     characters (24 is the longest exponent text), so 1e30 in "%15.6lf" is
//     written "1e+30", not 38 digits;
//   - an exponent text that fills or passes the width gets one blank on the
//     side the form pads (before it for a right-aligned form, after it for a
//     left-aligned one), so that it never runs into the next column of a
//     layout without blanks between its columns ("%15.3f%15.3f");
//     NumTextAbut, for such a column, does so for every text (printf ran
//     10000000.000000000 of "%-18.9lf" into its neighbour);
//   - NaN and infinity are written as printf writes them;
//   - the texts are in the C convention ('.' decimal point, "e" exponent)
//     whatever the process locale.
// Every reader of these files takes the exponent form: the C library's
// scanf and strtod families, from_chars and the rotor token reader.
//
// A form that is not one floating conversion (flags "-+ 0#", a width, a
// precision, "l" or "L", then one of "fFeEgG") is a fault of its caller; the
// value is then written in its shortest exponent form.
#pragma once

#include <string>

std::string NumText(const char *form, double v);
std::string NumText(const char *form, float v);

// The same as wide text, for the writers of wide formats.
std::wstring NumTextW(const char *form, double v);
std::wstring NumTextW(const char *form, float v);

// The same for a column that the next follows (or, right-aligned, that
// follows the one before) without a blank between ("%-18lf%-18lf",
// "%15.3f%15.3f"): a text that fills or passes the width gets a blank on the
// side the form pads, whatever its form.
std::string NumTextAbut(const char *form, double v);
std::string NumTextAbut(const char *form, float v);
std::wstring NumTextAbutW(const char *form, double v);
std::wstring NumTextAbutW(const char *form, float v);

// Whether text (leading blanks, one sign) reads back as v, as the readers
// take it: a double as a double; a float both as a float and as a double
// rounded to a float.
bool NumTextReadsBack(const std::string &text, double v);
bool NumTextReadsBack(const std::string &text, float v);
