// Small text helpers of the GA unit: rows of blank-separated fields scanned
// field by field into typed values with bounded words, and the file-name
// tests the GA files use.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

// The blank-separated words of text.
std::vector<std::wstring> GaWords(const TCHAR *text);

// One field of a row: its kind and where it goes. Kinds: 'i' int (BOOL),
// 'l' LONG, 'h' short, 'f' float, 'g' double, 's' a word into a text member
// of `size` characters, 'x' a word that is read and dropped.
struct GAFIELD {
  char kind;
  void *dst;
  size_t size;
};

// Scans the words of row into the fields in order and returns how many were
// taken, stopping at the first word that does not scan (a number field takes
// the number a word starts with) and at a word too long for its member. Each
// field is written only when taken.
int GaScanRow(const TCHAR *row, const GAFIELD *fields, int count);

// TRUE when the part of name from its last "." is one of the two spellings.
BOOL GaExtIs(const TCHAR *name, const TCHAR *lower, const TCHAR *upper);
