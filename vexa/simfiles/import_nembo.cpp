// The exciton-listing kind of the line-list import: one absorption or
// emission section of a Fulton-Gouterman listing (.fgo). A section is a
// title line ("ABSORPTION ..." or "EMISSION ..."), a column heading and rows
// up to the first empty line. Rows carry label lists "( a, b) : ( c, d) ..."
// (one pair per vibrational mode); the number of ':' in the heading tells how
// many pairs a list has. Rows are read word by word and label by label, so
// that wide numbers and long lists cannot shift the columns; a row whose
// lists do not have the heading's pair count is rejected.
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/line_import_impl.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/ht_records.h"

namespace {

// Label values kept per row: J' Ka' Kc' F' J" Ka" Kc" F", the first four pairs.
const int kKeptValues = 8;

// Skips blanks and takes the character c.
bool Expect(std::string_view *s, char c) {
  while (!s->empty() && SimIsBlank((*s)[0])) s->remove_prefix(1);
  if (s->empty() || (*s)[0] != c) return false;
  s->remove_prefix(1);
  return true;
}

// Skips blanks and reads an integer of optional sign and digits.
bool Integer(std::string_view *s, long long *v) {
  while (!s->empty() && SimIsBlank((*s)[0])) s->remove_prefix(1);
  size_t n = 0;
  if (n < s->size() && ((*s)[n] == '-' || (*s)[n] == '+')) n++;
  size_t digits = n;
  while (n < s->size() && (*s)[n] >= '0' && (*s)[n] <= '9') n++;
  if (n == digits || !SimParseLong(s->substr(0, n), v)) return false;
  s->remove_prefix(n);
  return true;
}

// A label list of seps + 1 pairs; the values of the first pairs go to vals
// (kKeptValues at most, the rest read and dropped).
bool LabelList(std::string_view *s, long seps, short vals[kKeptValues]) {
  int kept = 0;
  for (long k = 0; k <= seps; k++) {
    if (k > 0 && !Expect(s, ':')) return false;
    long long a, b;
    if (!Expect(s, '(') || !Integer(s, &a) || !Expect(s, ',') || !Integer(s, &b) || !Expect(s, ')')) return false;
    if (a < -32768 || a > 32767 || b < -32768 || b > 32767) return false;
    if (kept < kKeptValues) {
      vals[kept++] = (short)a;
      vals[kept++] = (short)b;
    }
  }
  return true;
}

// One row read.
struct NemboRow {
  double frq;
  float itn;
  short vals[kKeptValues];
};

// Absorption row: index, energy, position, energy above the mean of the two
// lowest levels, intensity, the [-] weight and norm with their labels, the
// [+] weight and norm with theirs. A row of zero [-] weight takes the [+]
// labels.
bool AbsorptionRow(std::string_view s, long colons, NemboRow *r) {
  long long index;
  double erg, rel, wm, wp, norm;
  if (!SimWordLong(&s, &index) || !SimWordReal(&s, &erg) || !SimWordReal(&s, &r->frq) || !SimWordReal(&s, &rel) ||
      !SimWordFloat(&s, &r->itn) || !SimWordReal(&s, &wm) || !SimWordReal(&s, &norm) ||
      !LabelList(&s, colons / 2, r->vals))
    return false;
  if (wm != 0.0) return true;
  std::memset(r->vals, 0, sizeof r->vals);
  return SimWordReal(&s, &wp) && SimWordReal(&s, &norm) && LabelList(&s, colons / 2, r->vals);
}

// Emission row: one label list, then the position and the intensity.
bool EmissionRow(std::string_view s, long colons, NemboRow *r) {
  return LabelList(&s, colons, r->vals) && SimWordReal(&s, &r->frq) && SimWordFloat(&s, &r->itn);
}

BOOL LabelMissing(const TCHAR *label) {
  ShellMessage(L"Warning", L"LABEL [%ls] NOT FOUND IN FILE\n\nABORTING", label);
  return FALSE;
}

} // namespace

BOOL SimImportNembo(SimImportList *list) {
  const short s = list->set;
  int r = SimAskYesNoCancel(L"ABSORPTION SPECTRUM [YES] | EMISSION SPECTRUM [NO] | ABORT [CANCEL]?\n");
  if (r == IDCANCEL) return FALSE;
  const bool absorption = r == IDYES;
  const TCHAR *label = absorption ? L"ABSORPTION" : L"EMISSION";
  const char band = absorption ? 'A' : 'E';
  LONG section;
  if (absorption) {
    section = ShellMessage(L"Question", L"ABSORPTION SPECTRUM FOR [-] [YES] | [+] [NO] STATE ?\n") == IDYES ? 1 : 2;
  } else {
    section = ShellMessage(L"Question", L"EMISSION SPECTRUM FROM [-] [YES] | [+] [NO] STATE ?\n") == IDYES ? 1 : 3;
    if (ShellMessage(L"Question", L"POLARIZATION OF THE [-] [YES] | [+] [NO] STATE ?\n") != IDYES) section++;
  }
  SimImportFlags(s, L"NEMBO", TRUE, TRUE);

  // Rows behind the title and the heading, up to the first empty line.
  if (!SimFindLineLabel(list->fp, label, 1, section)) return LabelMissing(label);
  SimLineReader rows(list->fp);
  SimTextLine line;
  LONG n = 0;
  while (rows.Next(&line) && !(line.text.empty() && line.ended)) n++;
  if (n == 0) {
    SimImportNoLines(list);
    return FALSE;
  }
  if (!SimImportResizeCommon(s, n, TRUE)) return SimImportAllocFailed(s, SIM_IMPORT_ALLOC_TEXT_FM);
  Sim.FI_Lines[s] = n;

  if (!SimFindLineLabel(list->fp, label, 0, section)) return LabelMissing(label);
  SimLineReader section_reader(list->fp);
  long colons = 0;
  if (section_reader.Next(&line))
    for (char c : line.text) colons += c == ':';
  LONG stored = 0;
  for (LONG k = 0; k < n && section_reader.Next(&line); k++) {
    NemboRow row{};
    if (line.too_long) {
      list->too_long++;
      continue;
    }
    if (!(absorption ? AbsorptionRow(line.text, colons, &row) : EmissionRow(line.text, colons, &row))) continue;
    const LONG i = stored++;
    Sim.FI_Sim_Erg[s][i] = row.frq;
    SimSetLineItn(s, i, row.itn);
    Sim.FI_Exp_Erg[s][i] = 0.0;
    Sim.FI_Exp_Unc[s][i] = 0.0f;
    Sim.FI_BT_Lbl[s][i] = band;
    short *q = Sim.FI_Jkk_Lbl[s] + 6 * i;
    q[0] = row.vals[0];
    q[1] = row.vals[1];
    q[2] = row.vals[2];
    q[3] = row.vals[4];
    q[4] = row.vals[5];
    q[5] = row.vals[6];
    Sim.FI_FM_Lbl[s][2 * i] = row.vals[3];
    Sim.FI_FM_Lbl[s][2 * i + 1] = row.vals[7];
    if (SimImportTracing())
      DebugArea(DEBUG_AREA_IMPORT, L"NEMBO [%ld] FRQ=%.6lf ITN=%.6f QN=%hd %hd %hd %hd %hd %hd F=%hd %hd\n", (long)i,
                row.frq, (double)row.itn, q[0], q[1], q[2], q[3], q[4], q[5], row.vals[3], row.vals[7]);
  }
  Sim.FI_Lines[s] = stored;
  if (stored == 0) SimFIFreeVXS(s, &Sim, TRUE);
  SimImportReportRejects(n - stored, list->too_long);
  return TRUE;
}
