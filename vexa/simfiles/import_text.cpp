// The plain-text kinds of the line-list import: frequency and intensity
// pairs, lists with six quantum numbers (the rotor program's ".asc") and with
// eight (the Stark program's ".a"), all one line per entry in blank-separated
// words, and the LINDOR line file, a stream of words whose records may share
// or split lines.
#include <cstring>
#include <cwchar>
#include <string>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/simfiles/line_import_impl.h"
#include "vexa/simfiles/ht_records.h"

namespace {

// One text entry ready to store.
struct TextEntry {
  char band;
  short q[6];
  float fm[2];
  float itn;
  double exp_frq, frq;
};

void StoreEntry(short s, LONG i, const TextEntry &e, bool fm) {
  Sim.FI_BT_Lbl[s][i] = e.band;
  std::memcpy(Sim.FI_Jkk_Lbl[s] + 6 * i, e.q, sizeof e.q);
  if (fm) {
    Sim.FI_FM_Lbl[s][2 * i] = e.fm[0];
    Sim.FI_FM_Lbl[s][2 * i + 1] = e.fm[1];
  }
  SimSetLineItn(s, i, e.itn);
  Sim.FI_Exp_Erg[s][i] = e.exp_frq;
  Sim.FI_Sim_Erg[s][i] = e.frq;
  Sim.FI_Exp_Unc[s][i] = 0.0f;
  if (SimImportTracing())
    DebugArea(DEBUG_AREA_IMPORT, L"%ls [%ld] BT=%c QN=%hd %hd %hd %hd %hd %hd F=%.1f %.1f ITN=%.4f EXP=%.4lf CALC=%.4lf\n",
              Sim.SimType_TStr[s], (long)i, (wint_t)(unsigned char)e.band, e.q[0], e.q[1], e.q[2], e.q[3], e.q[4],
              e.q[5], (double)e.fm[0], (double)e.fm[1], (double)e.itn, e.exp_frq, e.frq);
}

// Flags, count, arrays; the line count or 0 after a reported failure.
LONG Prepare(SimImportList *list, const TCHAR *type, BOOL tdm, BOOL fm, const TCHAR *alloc_text) {
  const short s = list->set;
  SimImportFlags(s, type, tdm, fm);
  const LONG n = SimImportCount(list);
  if (n == 0) return 0;
  if (!SimImportResizeCommon(s, n, fm)) {
    SimImportAllocFailed(s, alloc_text);
    return 0;
  }
  Sim.FI_Lines[s] = n;
  list->reader.Rewind();
  return n;
}

// Reads one entry per line with parse(words of the line, entry out); lines
// that do not parse are rejected and reported.
template <typename Parse>
BOOL ReadEntries(SimImportList *list, const TCHAR *type, BOOL tdm, BOOL fm, Parse parse) {
  const LONG n = Prepare(list, type, tdm, fm, fm ? SIM_IMPORT_ALLOC_TEXT_FM : SIM_IMPORT_ALLOC_TEXT);
  if (n == 0) return FALSE;
  const short s = list->set;
  const LONG stored = SimImportReadLines(list, n, [&](const SimTextLine &line, LONG i) {
    TextEntry e{};
    std::string_view words = line.text;
    if (!parse(&words, &e)) return false;
    StoreEntry(s, i, e, fm);
    return true;
  });
  Sim.FI_Lines[s] = stored;
  SimImportReportRejects(n - stored, list->too_long);
  return TRUE;
}

// Band letter and six quantum numbers, F values after the upper and the lower
// three with fm, then intensity, experimental and calculated frequency; a
// deviation may follow.
bool ParseQN(std::string_view *w, TextEntry *e, bool fm) {
  if (!SimWordLetter(w, &e->band)) return false;
  for (int state = 0; state < 2; state++) {
    for (int k = 0; k < 3; k++)
      if (!SimWordShort(w, &e->q[3 * state + k])) return false;
    if (fm && !SimWordFloat(w, &e->fm[state])) return false;
  }
  return SimWordFloat(w, &e->itn) && SimWordReal(w, &e->exp_frq) && SimWordReal(w, &e->frq);
}

// Words of a stream that runs over line ends: the LINDOR line file. A line
// too long for the line buffer gives no word: the record that reaches it
// does not read, and dropping the line passes over it.
class WordStream {
 public:
  explicit WordStream(SimLineReader *reader) : reader_(reader) {}
  // The next single non-blank character; FALSE at the end of the file.
  bool Char(char *c) {
    if (!SkipBlanks() || too_long_) return false;
    *c = rest_[0];
    rest_.remove_prefix(1);
    return true;
  }
  // The next word, which must read with conv.
  template <typename T, typename Conv>
  bool Number(T *v, Conv conv) {
    if (!SkipBlanks() || too_long_) return false;
    std::string_view w = SimNextWord(&rest_);
    return conv(w, v);
  }
  // TRUE when a non-blank character (or a line too long) follows.
  bool More() { return SkipBlanks(); }
  // Drops the rest of the current line; TRUE when it was one too long.
  bool DropLine() {
    rest_ = std::string_view();
    const bool was = too_long_;
    too_long_ = false;
    return was;
  }

 private:
  bool SkipBlanks() {
    for (;;) {
      if (too_long_) return true;
      while (!rest_.empty() && SimIsBlank(rest_[0])) rest_.remove_prefix(1);
      if (!rest_.empty()) return true;
      SimTextLine line;
      if (!reader_->Next(&line)) return false;
      rest_ = line.text;
      too_long_ = line.too_long;
    }
  }
  SimLineReader *reader_;
  std::string_view rest_;
  bool too_long_ = false;
};

// One LINDOR record: three single characters (the first the band letter),
// seven integers (the first not stored), intensity, experimental frequency,
// calculated frequency, and the deviation when the experimental frequency is
// not 0.
bool ReadLindor(WordStream *ws, TextEntry *e) {
  char c2, c3;
  long long first;
  double omc;
  if (!ws->Char(&e->band) || !ws->Char(&c2) || !ws->Char(&c3) || !ws->Number(&first, SimParseLong)) return false;
  for (int k = 0; k < 6; k++)
    if (!ws->Number(&e->q[k], SimParseShort)) return false;
  if (!ws->Number(&e->itn, SimParseFloat) || !ws->Number(&e->exp_frq, SimParseReal) ||
      !ws->Number(&e->frq, SimParseReal))
    return false;
  return e->exp_frq == 0.0 || ws->Number(&omc, SimParseReal);
}

} // namespace

BOOL SimImportFrqItn(SimImportList *list) {
  return ReadEntries(list, L"ASCII_FI", FALSE, FALSE, [](std::string_view *w, TextEntry *e) {
    e->band = 'n';
    return SimWordReal(w, &e->frq) && SimWordFloat(w, &e->itn);
  });
}

BOOL SimImport6QN(SimImportList *list) {
  return ReadEntries(list, L"ASCII_6QN", TRUE, FALSE, [](std::string_view *w, TextEntry *e) { return ParseQN(w, e, false); });
}

BOOL SimImport8QN(SimImportList *list) {
  return ReadEntries(list, L"ASCII_8QN", TRUE, TRUE, [](std::string_view *w, TextEntry *e) { return ParseQN(w, e, true); });
}

BOOL SimImportLinesDotDat(SimImportList *list) {
  const LONG n = Prepare(list, L"ASCII_LDD", TRUE, FALSE,
                         L"SimFIAscii2Binary()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_AreaPeak_FAry/FI_BT_Lbl/"
                         L"Sim.FI_Jkk_Lbl\n\nCORE ALLOCATION ERROR");
  if (n == 0) return FALSE;
  const short s = list->set;
  WordStream ws(&list->reader);
  LONG stored = 0, rejected = 0;
  // A record that does not read is rejected; reading goes on at the next line.
  while (stored + rejected < n && ws.More()) {
    TextEntry e{};
    if (ReadLindor(&ws, &e)) {
      StoreEntry(s, stored++, e, false);
    } else {
      rejected++;
      if (ws.DropLine()) list->too_long++;
    }
  }
  Sim.FI_Lines[s] = stored;
  SimImportReportRejects(rejected, list->too_long);
  return TRUE;
}
