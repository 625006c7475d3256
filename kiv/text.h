// kiv's console and text helpers: messages, formatted strings, whole lines of
// any length (LF or CRLF ends), white-space separated words and strict number
// scans of single words.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Prints a refusal or failure on standard error.
void KivError(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// printf into a string.
std::string KivFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Reads the next line without its line end; false at end of file.
bool KivReadLine(FILE *fp, std::string &line);
// The white-space separated words of a line.
std::vector<std::string> KivWords(const std::string &line);
// True when the whole word is a finite number (a double, or a whole number
// for the long form) and stores it.
bool KivParseDouble(const char *word, double *v);
bool KivParseLong(const char *word, long *v);
