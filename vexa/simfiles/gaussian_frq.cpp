// Extraction of the frequency section of a GAUSSIAN output. The section
// starts at the line "Harmonic frequencies ..." and prints the normal modes in
// blocks of at most three side by side: rows "Frequencies --", "Red. masses
// --", "Frc consts --" and "IR Inten --" (numbers from character 16 on),
// then an atom table with x, y, z per mode; the section ends at a rule
// "-----".
#include "vexa/simfiles/gaussian_frq.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/line_text.h"

namespace {

const long kMaxAtoms = 500;
// Characters of the row title ("Frequencies --") before the numbers.
const size_t kTitleChars = 16;

// Up to three reals from character 16 of the line on; their number (none
// for a line too long for the line buffer, whose numbers may be cut).
int ModeRow(const SimTextLine &line, double v[3]) {
  if (line.too_long) return 0;
  std::string store;
  std::string_view s = SimColumns(line.text, &store);
  s = s.size() > kTitleChars ? s.substr(kTitleChars) : std::string_view();
  int n = 0;
  while (n < 3 && SimWordReal(&s, &v[n])) n++;
  return n;
}

// An atom row of a block of n modes: atom number and atomic number, then x,
// y, z per mode; adds x² + y² + z² of each mode to sums. FALSE (nothing
// added) when the line does not give those 2 + 3n numbers.
bool AtomRow(std::string_view s, int n, double sums[3]) {
  long long atom, an;
  double xyz[9];
  if (!SimWordLong(&s, &atom) || !SimWordLong(&s, &an)) return false;
  for (int k = 0; k < 3 * n; k++)
    if (!SimWordReal(&s, &xyz[k])) return false;
  for (int m = 0; m < n; m++)
    sums[m] += xyz[3 * m] * xyz[3 * m] + xyz[3 * m + 1] * xyz[3 * m + 1] + xyz[3 * m + 2] * xyz[3 * m + 2];
  return true;
}

// What ended the reading of a block.
enum BlockResult { BLOCK_OK, BLOCK_FRQ, BLOCK_MASS, BLOCK_FRC, BLOCK_IR };

// Reads the block whose "Frequencies" row is `line` and writes its table
// lines; *atoms gets the number of atom rows taken, *rule whether the line
// that ended the atom table was the rule that ends the section.
BlockResult ReadBlock(SimLineReader *rd, const SimTextLine &line, FILE *out, long *atoms, bool *rule) {
  double frq[3], mass[3], frc[3], ir[3], sums[3] = {0.0, 0.0, 0.0};
  const int n = ModeRow(line, frq);
  if (n == 0) return BLOCK_FRQ;
  SimTextLine next{};
  if (!rd->Next(&next) || ModeRow(next, mass) != n) return BLOCK_MASS;
  if (!rd->Next(&next) || ModeRow(next, frc) != n) return BLOCK_FRC;
  if (!rd->Next(&next) || ModeRow(next, ir) != n) return BLOCK_IR;
  *atoms = 0;
  rd->Next(&next);  // the atom-table heading
  bool more = false;
  while (*atoms < kMaxAtoms && (more = rd->Next(&next)) && !next.too_long && AtomRow(next.text, n, sums)) ++*atoms;
  if (more && SimFirstWord(next.text).compare(0, 5, "-----") == 0) *rule = true;
  // The output prints every value of the section with four decimals, so the
  // columns' four decimals hold each as it was read (the infrared intensity
  // included).
  for (int m = 0; m < n; m++)
    FilePrintf(out, "%10.4lf %10.4lf %10.4lf %10.4lf %10.4lf\n", frq[m], ir[m], frc[m], mass[m], std::sqrt(sums[m]));
  return BLOCK_OK;
}

} // namespace

std::wstring SimGaussianTableName(const TCHAR *ascii_flnm) {
  std::wstring path = ascii_flnm ? ascii_flnm : L"";
  size_t cut = path.find_last_of(L"/\\");
  return (cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1)) + L"_Gaussian.txt";
}

BOOL SimGaussianFrqExtract(const TCHAR *ascii_flnm) {
  if (Debug.Func_Stat) DebugPrint(2, L"SimGaussianFrqExtract()", 0);
  // Only a regular file, checked before the table replaces the older one: an
  // output still being written, or changed while it was read, gives none.
  CheckedInput input;
  FILE *in = input.Open(ascii_flnm) ? input.Stream() : nullptr;
  if (!in) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", ascii_flnm,
                 input.IsOpen() ? L"CANNOT BE READ" : input.OpenFault().c_str());
    return FALSE;
  }
  const std::wstring table = SimGaussianTableName(ascii_flnm);
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, table.c_str(), L"gau", L"w")) {
    ShellMessage(L"Warning", L"FAILED TO CREATE OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", L"_Gaussian.txt");
    return FALSE;
  }
  auto fail = [&](const TCHAR *text) {
    PlatformReplaceAbandon(&out);
    ShellMessage(L"Warning", L"%ls", text);
    return FALSE;
  };
  if (!SimFindLineLabel(in, L"Harmonic", 5, 1)) return fail(L"LABEL 'Harmonic' NOT FOUND IN GAUSSIAN FRQ FILE\n\nABORTING");

  SimLineReader rd(in);
  SimTextLine line;
  std::string word;  // first word of the last line that had one
  long atoms = 0;
  bool closed = false;  // the section's closing rule was seen (or the atom limit reached)
  while (rd.Next(&line)) {
    std::string_view w = SimFirstWord(line.text);
    // A blank line keeps the word of the line before it; it never starts a block.
    if (!w.empty()) word.assign(w);
    if (!w.empty() && word == "Frequencies") {
      switch (ReadBlock(&rd, line, out.fp, &atoms, &closed)) {
        case BLOCK_FRQ: return fail(L"GAUSSIAN FRQ FILE READ ERROR\n\nABORTING");
        case BLOCK_MASS: return fail(L"GAUSSIAN REDUCED MASS FILE READ ERROR\n\nABORTING");
        case BLOCK_FRC: return fail(L"GAUSSIAN FORCE CONSTANT FILE READ ERROR\n\nABORTING");
        case BLOCK_IR: return fail(L"GAUSSIAN IR ITN FILE READ ERROR\n\nABORTING");
        case BLOCK_OK: break;
      }
    }
    if (atoms == kMaxAtoms) {
      ShellMessage(L"Warning", L"MAX ATOMS EXCEEDED [%ld]\n\nPLEASE E-MAIL THE VEXA MAINTAINERS FOR A REVISION",
                   kMaxAtoms);
      closed = true;
      break;
    }
    if (word.compare(0, 5, "-----") == 0) {
      closed = true;
      break;
    }
  }
  // A file that ends inside the section was cut or is still being written:
  // its last modes are missing.
  if (!closed) {
    PlatformReplaceAbandon(&out);
    ShellMessage(L"Warning",
                 L"GAUSSIAN FRQ FILE [%ls] ENDS INSIDE ITS FREQUENCY SECTION\n\nFILE [%ls] NOT REPLACED\n\nABORTING",
                 ascii_flnm, table.c_str());
    return FALSE;
  }
  if (!CheckedInputsStand(L"SimGaussianFrqExtract()", {&input}, table.c_str())) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  if (!PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    ShellMessage(L"Warning", L"FAILED TO CREATE OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", L"_Gaussian.txt");
    return FALSE;
  }
  if (Debug.Func_Stat) DebugPrint(2, L"SimGaussianFrqExtract()", 1);
  return TRUE;
}
