// The HITRAN kind of the line-list import: 160-column line-by-line records
// (.par) cut into fixed fields. Frequencies, lower-state energies, widths
// and shifts are read in cm-1; the synthesis unit's unit switch brings them
// into the display's unit at the end.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/msgbox.h"
#include "platform/thread.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/threads.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/line_import_impl.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_text.h"

namespace {

// Characters a record must give: through the parity letter of column 122 (a
// line end there counts).
const size_t kRecordChars = 122;

// Why a record was refused. HT_REJ_SUMS: an isotopologue of 10 or above
// (HITRAN's "0", "A", "B", ...) that the partition-sum tables do not hold,
// counted per molecule and isotopologue.
enum HitranReject { HT_REJ_SHORT, HT_REJ_LONG, HT_REJ_MOL, HT_REJ_ISO, HT_REJ_ERG, HT_REJ_SUMS, HT_REJ_CAUSES };

// Molecule numbers of the two-column field: HITRAN numbers its molecules
// from 1; the third column is the isotopologue character.
const long long kMolMin = 1, kMolMax = 99;

// The values of one record. The 296 K strength is kept whole (itn296) and
// rounded to a float (itn), which the lines of high-temperature lists fall
// below.
struct HitranRecord {
  short mol, iso, label;
  double nu, erg, itn296;
  float itn, air, self, temp, delta;
  short q[6];
  char band;
};

// TRUE when the tables hold partition sums and a mass for the isotopologue.
bool HasPartitionSums(short mol, short iso) {
  if (mol < 1 || mol > HT_TIP_MOLS || iso < 1 || iso > HT_TIP_ISOS || iso > Sim.HT_Tip_IsoTot[mol - 1] ||
      !(Sim.HT_Tip_IsoMass[mol - 1][iso - 1] > 0.0))
    return false;
  double q = 0.0;
  return SimHooks.HTTipFunc == nullptr || (SimHooks.HTTipFunc(mol, 296.0, iso, &q) && q > 0.0);
}

// The molecule and isotopologue of columns 1-3: a molecule number of 1 to 99
// (a blank or digit, then a digit) and HITRAN's isotopologue character.
bool ReadMolecule(std::string_view cols, HitranRecord *r) {
  const char a = cols[0], b = cols[1];
  if (!(a == ' ' || (a >= '0' && a <= '9')) || !(b >= '0' && b <= '9')) return false;
  const long long mol = (a == ' ' ? 0 : 10 * (a - '0')) + (b - '0');
  r->iso = HtIsoOfChar(cols[2]);
  if (mol < kMolMin || mol > kMolMax || r->iso == 0) return false;
  r->mol = (short)mol;
  r->label = HtLabel(r->mol, r->iso);
  return true;
}

// A broadening coefficient: a blank field is 0, anything else must read.
bool ReadCoef(std::string_view field, float *v) {
  if (SimParseFloat(field, v)) return true;
  *v = 0.0f;
  return SimBlank(field);
}

// HITRAN's value of a Ka or Kc it does not know.
const short kUnassignedK = -2;

// The local quanta (columns 98-122): six numbers of an asymmetric rotor, or,
// with the upper J field blank, a linear molecule's lower J (columns
// 119-121) in the first slot, 5 or 6 for the parity "e" or "f" in the sixth
// and the branch letter of column 118 as band letter. Numbers that do not
// read are six zeros with band letter 'Z'. A Ka or Kc given as -2 is not
// known: it is stored as 0, and the line, whose band type is then unknown
// too, gets band letter 'Z' with its J values kept.
void ReadQuanta(std::string_view cols, HitranRecord *r) {
  std::memset(r->q, 0, sizeof r->q);
  bool valid = true;
  if (SimBlank(SimField(cols, 98, 3))) {
    valid = !SimBlank(SimField(cols, 119, 3)) && SimParseShort(SimField(cols, 119, 3), &r->q[0]);
    if (valid) {
      char parity = cols.size() >= 122 ? cols[121] : '\n';
      r->q[5] = parity == 'e' ? 5 : parity == 'f' ? 6 : 0;
      r->band = cols[117];
    }
  } else {
    static const size_t kFirst[6] = {98, 101, 104, 113, 116, 119};
    for (int k = 0; k < 6 && valid; k++) valid = SimParseShort(SimField(cols, kFirst[k], 3), &r->q[k]);
    if (valid) {
      bool unassigned = false;
      for (int k : {1, 2, 4, 5})
        if (r->q[k] == kUnassignedK) {
          r->q[k] = 0;
          unassigned = true;
        }
      r->band = unassigned ? 'Z' : SimBandParity(r->q);
    }
  }
  if (!valid) {
    std::memset(r->q, 0, sizeof r->q);
    r->band = 'Z';
  }
}

// Cuts one record; FALSE with the cause when it is refused. iso_sel of 10 or
// more selects a whole molecule label (11: the first isotopologue of water),
// 1 to 9 an isotopologue digit, anything else every line.
bool ReadRecord(const SimTextLine &line, long iso_sel, std::string *store, HitranRecord *r, HitranReject *cause) {
  *cause = HT_REJ_LONG;
  if (line.too_long) return false;
  std::string_view cols = SimColumns(line.text, store);
  *cause = HT_REJ_SHORT;
  if (SimLineChars(cols, line.ended) < kRecordChars) return false;
  if (!ReadMolecule(cols, r)) {
    *cause = HT_REJ_MOL;
    return false;
  }
  // The strength is read whole and, apart, as the float it rounds to (a
  // value below the float's normal range becomes a subnormal or 0 there).
  if (!SimParseReal(SimField(cols, 4, 12), &r->nu) || !SimParseReal(SimField(cols, 16, 10), &r->itn296) ||
      !SimParseFloat(SimField(cols, 16, 10), &r->itn) || !ReadCoef(SimField(cols, 36, 5), &r->air) ||
      !ReadCoef(SimField(cols, 41, 5), &r->self) || !SimParseReal(SimField(cols, 46, 10), &r->erg) ||
      !ReadCoef(SimField(cols, 56, 4), &r->temp) || !ReadCoef(SimField(cols, 60, 8), &r->delta))
    return false;
  *cause = HT_REJ_ISO;
  if (iso_sel >= 10 && r->label != iso_sel) return false;
  if (iso_sel > 0 && iso_sel < 10 && r->iso != iso_sel) return false;
  // Isotopologues 1 to 9 are kept without partition sums as before (the
  // synthesis names them); the higher ones have neither sums nor a mass.
  *cause = HT_REJ_SUMS;
  if (r->iso >= 10 && !HasPartitionSums(r->mol, r->iso)) return false;
  *cause = HT_REJ_ERG;
  if (r->erg == -1.0) return false;
  ReadQuanta(cols, r);
  return true;
}

// The isotopologue selection: -1 (every line) unless the user screens and
// enters a number.
long AskIsotope(void) {
  if (SimAskYesNoCancel(L"SCREEN FOR ISOTOPE [YES] | INCLUDE ALL [NO]?") != IDYES) return -1;
  TStrSet(Dsp.EditPostKill_DspStr, L"ISOTOPE: ENTER HITRAN NUMBER?");
  TStrSet(Dsp.EditPostKill_InputStr, L"11");
  if (!SimHooks.DspEditPostKillDialog || !SimHooks.DspEditPostKillDialog()) return -1;
  long long v = 0;
  return SimParseLong(SimWideToUtf8(Dsp.EditPostKill_InputStr), &v) ? (long)v : -1;
}

BOOL ResizeHitran(short s, LONG n) {
  return SimImportResizeCommon(s, n, FALSE) && DReAlloc1Dim(&Sim.FI_HamErg_Vector[s][0], Sim.FI_Erg_Sz[s]) == 1 &&
         LReAlloc1Dim(&Sim.FI_Erg_Idx[s][0], n) == 1 && FReAlloc1Dim(&Sim.HT_Air_Gamma[s], n) == 1 &&
         FReAlloc1Dim(&Sim.HT_Self_Gamma[s], n) == 1 && FReAlloc1Dim(&Sim.HT_Air_Delta[s], n) == 1 &&
         FReAlloc1Dim(&Sim.HT_Temp_Gamma[s], n) == 1 && DReAlloc1Dim(&Sim.FI_Sim_HTFrq[s], n) == 1 &&
         FReAlloc1Dim(&Sim.FI_Sim_HTItn[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Gau_FWHM[s], n) == 1 &&
         FReAlloc1Dim(&Sim.FI_Lor_FWHM[s], n) == 1 && SReAlloc1Dim(&Sim.HT_Mol_Lbl[s], n) == 1 &&
         DReAlloc1Dim(&Sim.HT_Itn296[s], n) == 1;
}

void Store(short s, LONG i, const HitranRecord &r) {
  Sim.HT_Mol_Lbl[s][i] = r.label;
  Sim.FI_Sim_Erg[s][i] = r.nu;
  SimSetLineItn(s, i, r.itn296);
  Sim.HT_Air_Gamma[s][i] = r.air * 2.0f;
  Sim.HT_Self_Gamma[s][i] = r.self * 2.0f;
  Sim.FI_HamErg_Vector[s][0][i] = r.erg;
  Sim.HT_Temp_Gamma[s][i] = r.temp;
  Sim.HT_Air_Delta[s][i] = r.delta;
  Sim.FI_Erg_Idx[s][0][i] = i;
  std::memcpy(Sim.FI_Jkk_Lbl[s] + 6 * i, r.q, sizeof r.q);
  Sim.FI_BT_Lbl[s][i] = r.band;
  Sim.FI_Exp_Erg[s][i] = 0.0;
  Sim.FI_Exp_Unc[s][i] = 0.0f;
  Sim.FI_Gau_FWHM[s][i] = 0.0f;
  Sim.FI_Lor_FWHM[s][i] = 0.0f;
}

// Moves the stored record at index `from` to index `to` (below it), as Store
// left it; the line's level index follows its new place.
void MoveRecord(short s, LONG from, LONG to) {
  Sim.HT_Mol_Lbl[s][to] = Sim.HT_Mol_Lbl[s][from];
  Sim.FI_Sim_Erg[s][to] = Sim.FI_Sim_Erg[s][from];
  Sim.FI_Sim_Itn[s][to] = Sim.FI_Sim_Itn[s][from];
  Sim.HT_Itn296[s][to] = Sim.HT_Itn296[s][from];
  Sim.HT_Air_Gamma[s][to] = Sim.HT_Air_Gamma[s][from];
  Sim.HT_Self_Gamma[s][to] = Sim.HT_Self_Gamma[s][from];
  Sim.FI_HamErg_Vector[s][0][to] = Sim.FI_HamErg_Vector[s][0][from];
  Sim.HT_Temp_Gamma[s][to] = Sim.HT_Temp_Gamma[s][from];
  Sim.HT_Air_Delta[s][to] = Sim.HT_Air_Delta[s][from];
  Sim.FI_Erg_Idx[s][0][to] = to;
  std::memmove(Sim.FI_Jkk_Lbl[s] + 6 * to, Sim.FI_Jkk_Lbl[s] + 6 * from, 6 * sizeof(short));
  Sim.FI_BT_Lbl[s][to] = Sim.FI_BT_Lbl[s][from];
  Sim.FI_Exp_Erg[s][to] = Sim.FI_Exp_Erg[s][from];
  Sim.FI_Exp_Unc[s][to] = Sim.FI_Exp_Unc[s][from];
  Sim.FI_Gau_FWHM[s][to] = Sim.FI_Gau_FWHM[s][from];
  Sim.FI_Lor_FWHM[s][to] = Sim.FI_Lor_FWHM[s][from];
}

// Clears what Store wrote at index i (a place left behind by MoveRecord).
void ClearRecord(short s, LONG i) {
  HitranRecord zero{};
  Store(s, i, zero);
  Sim.FI_Erg_Idx[s][0][i] = 0;
  Sim.FI_BT_Lbl[s][i] = 0;
}

// A list is read in parts, each by a thread of its own: the bytes [begin,
// end) of the file, which begin at a line start, so that the parts together
// give the pieces of the whole file in their order. The records of a part
// are stored from the index of its first piece on, and moved down over the
// places of rejected pieces when every part is done.
struct HitranPart {
  long long begin = 0, end = 0;
  bool stream = false;           // the list is no regular file: read as a stream
  LONG pieces = 0;               // pieces of the part
  LONG first = 0;                // index in the list of the part's first piece
  LONG stored = 0;               // records stored from index `first` on
  LONG rejected[HT_REJ_CAUSES] = {};
  std::map<short, LONG> no_sums;  // refused for want of partition sums, by label
  LONG self_zero = 0;
  std::vector<LONG> reject_at;   // list indices of the rejected pieces, ascending
};

// Each thread of the import reads at least this many bytes.
const long long kPartBytes = 4ll << 20;
const int kMaxParts = 8;
int forced_parts = 0;

// The parts of the list behind fp: one for a small file, a stream or while
// every record is traced (the trace lines keep their order), else one per
// processor up to kMaxParts.
std::vector<HitranPart> SplitList(FILE *fp, bool one) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::vector<HitranPart> parts(1);
    parts[0].stream = true;
    return parts;
  }
  const long long size = (long long)st.st_size;
  long long count = forced_parts > 0 ? forced_parts : std::min<long long>(kMaxParts, size / kPartBytes);
  if (forced_parts <= 0) count = std::min<long long>(count, (long long)PlatformProcessorCount());
  if (one || count < 1) count = 1;
  std::vector<HitranPart> parts((size_t)count);
  for (long long k = 0; k < count; k++) {
    parts[(size_t)k].begin = k == 0 ? 0 : SimLineStartFrom(fp, size * k / count, size);
    if (k > 0) parts[(size_t)k - 1].end = parts[(size_t)k].begin;
  }
  parts.back().end = size;
  return parts;
}

// Runs f on every part, each but the first on a thread of its own (on this
// thread when none can be started), and waits for all.
template <typename F>
void ForEachPart(std::vector<HitranPart> *parts, F f) {
  std::vector<std::thread> helpers;
  for (size_t k = 1; k < parts->size(); k++) {
    try {
      helpers.emplace_back(f, &(*parts)[k]);
    } catch (...) {
      f(&(*parts)[k]);
    }
  }
  f(&(*parts)[0]);
  for (std::thread &h : helpers) h.join();
}

// The reader of a part: by position, or the stream from its start.
SimLineReader PartReader(FILE *fp, const HitranPart &part) {
  if (!part.stream) return SimLineReader(fp, part.begin, part.end);
  SimLineReader reader(fp);
  reader.Rewind();
  return reader;
}

void MsgLine(const TCHAR *fmt, long a, long b = 0, long c = 0) {
  TCHAR text[500];
  TStrPrintf(text, 500, fmt, a, b, c);
  DspMsgPostLine(text);
}

} // namespace

void SimImportHitranParts(int parts) { forced_parts = parts > 0 ? parts : 0; }

BOOL SimImportHitran(SimImportList *list) {
  const short s = list->set;
  const long iso_sel = AskIsotope();
  SimImportFlags(s, L"HITRAN", FALSE, FALSE);
  Sim.HT_Global_Stat[s] = 1;
  Sim.FI_LS_IdvWidth_Stat[s] = 1;
  Sim.LS_Nrm_Stat[s] = 1;
  Sim.OneState_Stat[s] = 0;
  Sim.HT_MHz_Stat[s] = 0;
  Sim.RTemp_Global_Stat[s] = 1;
  Dsp.MsgPostKill_Stat = ShellMsgWindowShow(FALSE);
  DspMsgPostLine(L"HITRAN:   ASCII CONVERSION:\n");

  const bool trace = SimImportTracing();
  std::vector<HitranPart> parts = SplitList(list->fp, trace);
  FILE *fp = list->fp;
  ForEachPart(&parts, [fp](HitranPart *part) {
    SimLineReader reader = PartReader(fp, *part);
    SimTextLine line;
    while (reader.Next(&line)) part->pieces++;
  });
  LONG n = 0;
  for (HitranPart &part : parts) {
    part.first = n;
    n += part.pieces;
  }
  if (n == 0) {
    SimImportNoLines(list);
    return FALSE;
  }
  MsgLine(L"   ASCII LINES=[%ld]\n", (long)n);
  Sim.FI_Erg_Sz[s] = n;
  if (!ResizeHitran(s, n))
    return SimImportAllocFailed(s, L"SimFIAscii2Binary()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_AreaPeak_FAry/"
                                   L"FI_BT_Lbl/FI_Jkk_Lbl+\n\nCORE ALLOCATION ERROR");
  Sim.FI_Lines[s] = n;

  ForEachPart(&parts, [fp, s, iso_sel, trace](HitranPart *part) {
    SimLineReader reader = PartReader(fp, *part);
    SimTextLine line;
    std::string store;
    for (LONG k = 0; k < part->pieces && reader.Next(&line); k++) {
      HitranRecord r;
      HitranReject cause;
      if (!ReadRecord(line, iso_sel, &store, &r, &cause)) {
        part->rejected[cause]++;
        if (cause == HT_REJ_SUMS) part->no_sums[r.label]++;
        part->reject_at.push_back(part->first + k);
        continue;
      }
      const LONG i = part->first + part->stored++;
      Store(s, i, r);
      if (Sim.HT_Self_Gamma[s][i] == 0.0f) part->self_zero++;
      if (trace)
        DebugArea(DEBUG_AREA_IMPORT, L"HITRAN [%ld] MOL=%lld FRQ=%.6lf ITN=%.3e AIR=%.4f SELF=%.4f ERG=%.4lf N=%.2f "
                  L"DELTA=%.6f QN=%hd %hd %hd %hd %hd %hd BT=%c\n",
                  (long)i, (long long)r.label, r.nu, r.itn296, (double)r.air, (double)r.self, r.erg, (double)r.temp,
                  (double)r.delta, r.q[0], r.q[1], r.q[2], r.q[3], r.q[4], r.q[5], (wint_t)(unsigned char)r.band);
    }
  });

  // The records without gaps: each part's block moves down over the places
  // of the pieces rejected before it.
  LONG stored = 0, written = 0, rejected[HT_REJ_CAUSES] = {}, self_zero = 0;
  std::map<short, LONG> no_sums;
  std::vector<LONG> reject_at;
  for (const HitranPart &part : parts) {
    for (const auto &[label, count] : part.no_sums) no_sums[label] += count;
    if (part.first != stored)
      for (LONG k = 0; k < part.stored; k++) MoveRecord(s, part.first + k, stored + k);
    stored += part.stored;
    if (part.stored > 0) written = part.first + part.stored;
    for (int c = 0; c < HT_REJ_CAUSES; c++) rejected[c] += part.rejected[c];
    self_zero += part.self_zero;
    reject_at.insert(reject_at.end(), part.reject_at.begin(), part.reject_at.end());
  }
  for (LONG i = stored; i < written; i++) ClearRecord(s, i);
  // Progress of every thousandth record, with the pieces rejected before it.
  for (LONG i = 0, r = 0; i < stored; i += 1000) {
    while (r < (LONG)reject_at.size() && reject_at[(size_t)r] <= i + r) r++;
    MsgLine(L"   PROCESSED LINES=[%ld] OF [%ld]\n", (long)i, (long)(n - r));
  }

  Sim.FI_Lines[s] = stored;
  if (SimHooks.SimHTUnitsChange) SimHooks.SimHTUnitsChange(s, FALSE);

  LONG all = 0;
  for (LONG r : rejected) all += r;
  ShellStatus(1, L"HITRAN LINES READ=[%ld]", (long)stored);
  if (all > 0) {
    // Records read, lines kept, records refused; then each cause, the
    // isotopologues without partition sums one by one.
    TCHAR head[600];
    TStrPrintf(head, 600,
                  L"HITRAN CONVERSION\n\nRECORDS READ=[%ld]\nLINES KEPT=[%ld]\nRECORDS REFUSED=[%ld]\n\n"
                  L"SHORT OR UNREADABLE RECORDS=[%ld]\nLINES LONGER THAN [%d] CHARACTERS=[%ld]\n"
                  L"MOLECULE NOT 1 TO 99 OR ISOTOPOLOGUE NOT A DIGIT OR CAPITAL LETTER=[%ld]\n"
                  L"OTHER ISOTOPOLOGUES=[%ld]\nGND STATE ENERGY=[-1.0]: [%ld]",
                  (long)n, (long)stored, (long)all, (long)rejected[HT_REJ_SHORT], SIM_LINE_CHARS,
                  (long)rejected[HT_REJ_LONG], (long)rejected[HT_REJ_MOL], (long)rejected[HT_REJ_ISO],
                  (long)rejected[HT_REJ_ERG]);
    std::wstring text = head;
    for (const auto &[label, count] : no_sums) {
      TCHAR row[200];
      TStrPrintf(row, 200, L"\nNO PARTITION SUMS: MOLECULE [%d] ISOTOPOLOGUE [%d]=[%ld]", (int)HtLabelMol(label),
                    (int)HtLabelIso(label), (long)count);
      text += row;
    }
    ShellMessage(L"Info", L"%ls", text.c_str());
  }
  if (self_zero > 0)
    ShellMessage(L"Info", L"HITRAN CONVERSION\n\nMODIFIED LINES [%ld] OF [%ld] WITH SELF-WIDTHS ZERO", (long)self_zero,
                 (long)stored);
  TCHAR text[500];
  TStrPrintf(text, 500,
                L"   CONVERSION COMPLETE\n      HITRAN LINES=[%ld]\n      REJECTED LINES=[%ld]\n      SELF-WIDTHS "
                L"ZERO=[%ld]\n",
                (long)stored, (long)all, (long)self_zero);
  DspMsgPostLine(text);
  // The pause lets the user read the window; without one there is nothing to read.
  if (Dsp.MsgPostKill_Stat) Sleep(3000);
  Dsp.MsgPostKill_Stat = ShellMsgWindowShow(FALSE);
  return TRUE;
}
