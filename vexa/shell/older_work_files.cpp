// The ".WKF" working file of earlier versions of the program and the minimal
// ".WK" file, converted into the current layout. The whole file is read and
// checked before any record changes: a field that is missing, does not scan
// or lies outside its range refuses the file with a message naming it, and
// nothing changes (the old file stays, no ".VXW" is written). The new file is
// written before the read finish runs, so it holds the values as converted;
// the old file is deleted only after the new one was written.
#include "vexa/shell/older_work_files.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/shell/old_work_text.h"
#include "vexa/shell/working_file.h"

namespace {

// Traces entry and exit while function tracing is on or the area is 125.
class WorkTrace {
 public:
  explicit WorkTrace(const TCHAR *name) : name_(name), on_(Debug.Func_Stat == 1 || Debug.Local == 125) {
    if (on_) DebugPrint(1, name_, 0);
  }
  ~WorkTrace() {
    if (on_) DebugPrint(1, name_, 1);
  }

 private:
  const TCHAR *name_;
  BOOL on_;
};

// Every record member an older working file sets, taken from the records,
// changed by a conversion and put back only when the conversion succeeded:
// a file that cannot be read, or a new file that cannot be written, leaves
// the records as they were.
struct OldWorkState {
  std::wstring date, time, comment, names[9];
  double mult[9], offset[9];
  BOOL dig[9];
  long pts;
  double fsr, init;
  std::wstring pop_pow[3];  // pump, phase, probe power files
  double pop_mult[3];
  std::wstring pop_database, pop_db0, pop_cal[2], pop_intg, pop_lbl_flnm[2], pop_lbl[2], sim_flnm[2];
  double sim_offset[2], sim_scalar[2], gau[2], lor[2];
  float temper[2];
  short assoc[2];
  short numlws[9];

  void Take() {
    date = Dsp.Date_TStr;
    time = Dsp.Time_TStr;
    comment = Dsp.Comment_TStr;
    for (int c = 0; c < 9; c++) {
      names[c] = Dsp.TFlnm[c];
      mult[c] = Dsp.Mult[c];
      offset[c] = Dsp.OffSet[c];
      dig[c] = Dsp.Dig_Stat[c];
      numlws[c] = Sim.LS_NumLWs[c];
    }
    pts = Dsp.Pts_FSR;
    fsr = Dsp.Fsr;
    init = Dsp.Init_FrqAbs;
    pop_pow[0] = Sim.Pop_PmpPow_TFlnm;
    pop_pow[1] = Sim.Pop_PhsPow_TFlnm;
    pop_pow[2] = Sim.Pop_PrbPow_TFlnm;
    pop_mult[0] = Sim.Pop_PmpPow_Mult;
    pop_mult[1] = Sim.Pop_PhsPow_Mult;
    pop_mult[2] = Sim.Pop_PrbPow_Mult;
    pop_database = Sim.Pop_DataBase_TFlnm;
    pop_db0 = Sim.Pop_DB_TFlnm[0];
    pop_intg = Sim.Pop_IntgInt_TFlnm;
    for (int s = 0; s < 2; s++) {
      pop_cal[s] = Sim.Pop_Cal_TFlnm[s];
      pop_lbl_flnm[s] = Sim.Pop_Lbl_TFlnm[s];
      pop_lbl[s] = Sim.Pop_Lbl_TStr[s];
      sim_flnm[s] = Sim.Dsp_TFlnm[s];
      sim_offset[s] = Sim.Dsp_OffSet[s];
      sim_scalar[s] = Sim.Dsp_Scalar[s];
      gau[s] = Sim.LS_Gau_FWHM[s];
      lor[s] = Sim.LS_Lor_FWHM[s];
      temper[s] = Sim.LS_Temper[s];
      assoc[s] = Sim.Dsp_Assoc_Chn[s];
    }
  }
  // Every text was checked against its member when it was read.
  void Put() const {
    TStrSet(Dsp.Date_TStr, date.c_str());
    TStrSet(Dsp.Time_TStr, time.c_str());
    TStrSet(Dsp.Comment_TStr, comment.c_str());
    for (int c = 0; c < 9; c++) {
      TStrSet(Dsp.TFlnm[c], names[c].c_str());
      Dsp.Mult[c] = mult[c];
      Dsp.OffSet[c] = offset[c];
      Dsp.Dig_Stat[c] = dig[c];
      Sim.LS_NumLWs[c] = numlws[c];
    }
    Dsp.Pts_FSR = (LONG)pts;
    Dsp.Fsr = fsr;
    Dsp.Init_FrqAbs = init;
    TStrSet(Sim.Pop_PmpPow_TFlnm, pop_pow[0].c_str());
    TStrSet(Sim.Pop_PhsPow_TFlnm, pop_pow[1].c_str());
    TStrSet(Sim.Pop_PrbPow_TFlnm, pop_pow[2].c_str());
    Sim.Pop_PmpPow_Mult = pop_mult[0];
    Sim.Pop_PhsPow_Mult = pop_mult[1];
    Sim.Pop_PrbPow_Mult = pop_mult[2];
    TStrSet(Sim.Pop_DataBase_TFlnm, pop_database.c_str());
    TStrSet(Sim.Pop_DB_TFlnm[0], pop_db0.c_str());
    TStrSet(Sim.Pop_IntgInt_TFlnm, pop_intg.c_str());
    for (int s = 0; s < 2; s++) {
      TStrSet(Sim.Pop_Cal_TFlnm[s], pop_cal[s].c_str());
      TStrSet(Sim.Pop_Lbl_TFlnm[s], pop_lbl_flnm[s].c_str());
      TStrSet(Sim.Pop_Lbl_TStr[s], pop_lbl[s].c_str());
      TStrSet(Sim.Dsp_TFlnm[s], sim_flnm[s].c_str());
      Sim.Dsp_OffSet[s] = sim_offset[s];
      Sim.Dsp_Scalar[s] = sim_scalar[s];
      Sim.LS_Gau_FWHM[s] = gau[s];
      Sim.LS_Lor_FWHM[s] = lor[s];
      Sim.LS_Temper[s] = temper[s];
      Sim.Dsp_Assoc_Chn[s] = assoc[s];
    }
  }
};

// Ranges of the numbers of the older files.
const long kPtsMax = 2147483647L;
const TCHAR *const kPts = L"POINTS PER FSR";

void ReadTriple(OldWorkFields &f, OldWorkState &w, int c) {
  const std::wstring chn = L"CHANNEL " + std::to_wstring(c);
  f.Name(&w.names[c], 200, (chn + L" FILE NAME").c_str());
  f.Real(&w.mult[c], (chn + L" SCALAR").c_str());
  f.Real(&w.offset[c], (chn + L" OFFSET").c_str());
}

void ReadAxis(OldWorkFields &f, OldWorkState &w) {
  f.Whole(&w.pts, 0, kPtsMax, kPts);
  f.Real(&w.fsr, L"FSR");
  f.Real(&w.init, L"START FREQUENCY");
}

// TRUE when none of the first three characters of the line's first word
// (all of them when it is shorter) is a letter.
BOOL StartsWithoutLetter(const std::wstring &line) {
  size_t i = 0;
  while (i < line.size() && std::iswspace(line[i])) i++;
  for (size_t k = 0; k < 3 && i + k < line.size() && !std::iswspace(line[i + k]); k++)
    if (std::iswalpha(line[i + k])) return FALSE;
  return TRUE;
}

// The channel rows: six triples, then either the axis (six-channel form,
// channels 6-8 given fixed names) or three more triples and the axis.
void ReadChannels(OldWorkFields &f, OldWorkState &w) {
  for (int c = 0; c < 6; c++) ReadTriple(f, w, c);
  f.DropLine();
  std::wstring line;
  if (!f.Line(&line, 254, L"THE LINE AFTER CHANNEL 5")) return;
  OldWorkText row;
  row.Assign(line);
  OldWorkFields rf(row);
  if (StartsWithoutLetter(line)) {
    rf.Whole(&w.pts, 0, kPtsMax, kPts);
    rf.Real(&w.fsr, L"FSR");
    if (!rf.Ok()) {
      f.Fail(rf.Fault());
      return;
    }
    f.Real(&w.init, L"START FREQUENCY");
    const TCHAR *names[3] = {L"Ramp", L"Error", L"Pmt1"};
    for (int c = 6; c < 9; c++) {
      w.names[c] = names[c - 6];
      w.dig[c] = 0;
      w.mult[c] = 0.25;
      w.offset[c] = 0.0;
    }
    return;
  }
  ReadTriple(rf, w, 6);
  if (!rf.Ok()) {
    f.Fail(rf.Fault());
    return;
  }
  ReadTriple(f, w, 7);
  ReadTriple(f, w, 8);
  ReadAxis(f, w);
}

// The old population model and the two simulation sets.
void ReadSimulations(OldWorkFields &f, OldWorkState &w) {
  const TCHAR *pow_names[3] = {L"PUMP POWER FILE NAME", L"PHASE POWER FILE NAME", L"PROBE POWER FILE NAME"};
  const TCHAR *pow_mults[3] = {L"PUMP POWER MULTIPLIER", L"PHASE POWER MULTIPLIER", L"PROBE POWER MULTIPLIER"};
  for (int k = 0; k < 3; k++) {
    f.Name(&w.pop_pow[k], 200, pow_names[k]);
    f.Real(&w.pop_mult[k], pow_mults[k]);
  }
  f.DropLine();
  f.Line(&w.comment, 498, L"COMMENT LINE");
  std::wstring first_cal;
  f.Name(&w.pop_database, 200, L"POPULATION DATA BASE FILE NAME");
  f.Name(&w.pop_db0, 200, L"SET 0 POPULATION FILE NAME");
  f.Name(&first_cal, 200, L"SET 0 CALIBRATION FILE NAME");
  f.Name(&w.pop_intg, 200, L"INTEGRATED INTENSITY FILE NAME");
  f.Name(&w.pop_lbl_flnm[0], 200, L"SET 0 LABEL FILE NAME");
  f.Name(&w.pop_lbl_flnm[1], 200, L"SET 1 LABEL FILE NAME");
  f.Name(&w.pop_lbl[0], 200, L"SET 0 LABEL");
  f.Name(&w.pop_lbl[1], 200, L"SET 1 LABEL");
  f.Name(&w.sim_flnm[0], 200, L"SET 0 SIMULATION NAME");
  f.Name(&w.sim_flnm[1], 200, L"SET 1 SIMULATION NAME");
  // Set 0's calibration name comes twice; the second one stays.
  f.Name(&w.pop_cal[0], 200, L"SET 0 CALIBRATION FILE NAME");
  f.Name(&w.pop_cal[1], 200, L"SET 1 CALIBRATION FILE NAME");
  for (int s = 0; s < 2; s++) f.Real(&w.sim_offset[s], s ? L"SET 1 OFFSET" : L"SET 0 OFFSET");
  for (int s = 0; s < 2; s++) f.Real(&w.sim_scalar[s], s ? L"SET 1 SCALAR" : L"SET 0 SCALAR");
  for (int s = 0; s < 2; s++) f.Real(&w.gau[s], s ? L"SET 1 GAUSSIAN WIDTH" : L"SET 0 GAUSSIAN WIDTH");
  for (int s = 0; s < 2; s++) f.Real(&w.lor[s], s ? L"SET 1 LORENTZIAN WIDTH" : L"SET 0 LORENTZIAN WIDTH");
  for (int s = 0; s < 2; s++) f.Real(&w.temper[s], s ? L"SET 1 TEMPERATURE" : L"SET 0 TEMPERATURE");
  for (int s = 0; s < 2; s++) {
    long assoc = 0;
    // -1 is no channel, as 9 is.
    if (f.Whole(&assoc, -1, 9, s ? L"SET 1 ASSOCIATED CHANNEL" : L"SET 0 ASSOCIATED CHANNEL"))
      w.assoc[s] = (short)(assoc == -1 ? 9 : assoc);
  }
  long lws = 0;
  if (f.Whole(&lws, 0, 32767, L"NUMBER OF LINE WIDTHS"))
    for (int s = 0; s < 9; s++) w.numlws[s] = (short)lws;
}

// A file that cannot be read: the reader's Warning naming the fault.
BOOL Unreadable(const TCHAR *reader, const std::wstring &fault) {
  ShellMessage(L"Warning", L"%ls\n\nWORKING FILE [%ls] CANNOT BE CONVERTED:\n%ls\n\nNOTHING CHANGED", reader,
               Dsp.Dir_WkFlnm, fault.c_str());
  return FALSE;
}

// Loads the file; FALSE (after the open warning when `open_msg`) when it does
// not open.
BOOL LoadOld(OldWorkText *t, const TCHAR *reader, BOOL open_msg) {
  if (t->Load(Dsp.Dir_WkFlnm)) return TRUE;
  WorkFileOlder.fault = WORKOLD_OPEN;
  WorkFileOlder.open_fault = t->LoadFault();
  if (open_msg)
    ShellMessage(L"Warning", L"%ls\nFAILED TO OPEN WORKING FILE [%ls] FOR READING\n\nABORTING", reader, Dsp.Dir_WkFlnm);
  return FALSE;
}

// The user's answer to the replace question: FALSE (a stopped conversion)
// unless the new name is free or may be replaced.
BOOL MayReplace(const TCHAR *new_name) {
  if (WorkFileMayReplace(new_name, Dsp.Dir_WkFlnm)) return TRUE;
  WorkFileOlder.fault = WORKOLD_STOPPED;
  return FALSE;
}

// Puts the converted state into the records, writes it under the new name
// and deletes the old file. A write that fails puts the records and the
// name back; the old file stays.
BOOL WriteConverted(const OldWorkState &w, const TCHAR *new_name) {
  OldWorkState before;
  before.Take();
  TCHAR old_name[200];
  TStrSet(old_name, Dsp.Dir_WkFlnm);
  w.Put();
  TStrSet(Dsp.Dir_WkFlnm, new_name);
  if (!WorkFileWrite()) {
    before.Put();
    TStrSet(Dsp.Dir_WkFlnm, old_name);
    WorkFileOlder.fault = WORKOLD_WRITE;
    return FALSE;
  }
  _wremove(old_name);
  return TRUE;
}

// The ".WK" defaults of a conversion on top of the state.
void WkDefaults(OldWorkState &w) {
  for (int c = 0; c < 9; c++) {
    w.mult[c] = 0.25;
    w.offset[c] = 0.0;
  }
  w.comment.clear();
  w.pop_database = L"oh000.dat";
  w.pop_db0 = L"oh00.dat";
  w.pop_cal[0] = L"ohuvcal.dat";
  w.pop_cal[1] = L"oduvcal.dat";
  w.pop_intg = L"out.int";
  w.pop_pow[0] = L"irpow";
  w.pop_mult[0] = 0.00181;
  w.pop_pow[1] = L"expow";
  w.pop_mult[1] = 0.002;
  w.pop_pow[2] = L"uvpowl";
  w.pop_mult[2] = 0.00723;
  w.pop_lbl[0] = L"OH";
  w.pop_lbl[1] = L"OD";
  w.pop_lbl_flnm[0] = L"oh00.dat";
  w.pop_lbl_flnm[1] = L"od00.dat";
  for (int s = 0; s < 2; s++) {
    w.sim_flnm[s] = L"NoName";
    w.temper[s] = 300.0f;
    w.assoc[s] = 9;
    w.sim_scalar[s] = 1.0;
    w.sim_offset[s] = 0.0;
    w.gau[s] = 0.0;
    w.lor[s] = 0.0;
  }
  for (int s = 0; s < 9; s++) w.numlws[s] = 10;
  w.init = 0.0;
  w.fsr = 1.0;
  w.pts = 1;
}

// Reads the ".WK" file into the state with the conversion's defaults;
// FALSE after the reader's messages. Nothing of the records changes.
BOOL ReadWk(OldWorkState *w, BOOL open_msg) {
  OldWorkText t;
  if (!LoadOld(&t, L"WorkFileReadQern()", open_msg)) return FALSE;
  w->Take();
  WkDefaults(*w);
  OldWorkFields f(t);
  ReadAxis(f, *w);
  return f.Ok() || Unreadable(L"WorkFileReadQern()", f.Fault());
}

// Converts the ".WK" file: read, name, question, write.
BOOL ConvertWk(BOOL open_msg) {
  OldWorkState w;
  if (!ReadWk(&w, open_msg)) return FALSE;
  TCHAR new_name[200];
  if (!WorkFileVxwName(Dsp.Dir_WkFlnm, new_name) || !MayReplace(new_name)) return FALSE;
  return WriteConverted(w, new_name);
}

// Reads the ".WKF" text into the state; FALSE with the fault named.
BOOL ParseWkf(OldWorkText &t, OldWorkState &w, std::wstring *fault) {
  OldWorkFields f(t);
  std::wstring skipped;
  f.Name(&skipped, (size_t)-1, L"THE FIRST WORD");
  f.Name(&w.date, 256, L"DATE");
  f.Name(&w.time, 256, L"TIME");
  ReadChannels(f, w);
  ReadSimulations(f, w);
  *fault = f.Fault();
  return f.Ok();
}

}  // namespace

BOOL WorkFileParseOlder(const TCHAR *name, std::wstring *fault) {
  OldWorkText t;
  fault->clear();
  if (!t.Load(name)) {
    *fault = L"THE FILE " + t.LoadFault();
    return FALSE;
  }
  OldWorkState w;
  w.Take();
  std::wstring n = name;
  if (n.size() >= 4 && (n.compare(n.size() - 4, 4, L".WKF") == 0 || n.compare(n.size() - 4, 4, L".wkf") == 0))
    return ParseWkf(t, w, fault);
  OldWorkFields f(t);
  ReadAxis(f, w);
  *fault = f.Fault();
  return f.Ok();
}

BOOL WorkFileReadVoskOld(void) {
  WorkTrace trace(L"WorkFileReadVoskOld()");
  OldWorkText t;
  if (!LoadOld(&t, L"WorkFileReadVoskOld()", TRUE)) return FALSE;
  OldWorkState w;
  w.Take();
  std::wstring fault;
  if (!ParseWkf(t, w, &fault)) return Unreadable(L"WorkFileReadVoskOld()", fault);
  TCHAR new_name[200];
  if (!WorkFileVxwName(Dsp.Dir_WkFlnm, new_name) || !MayReplace(new_name)) return FALSE;
  if (!WriteConverted(w, new_name)) return FALSE;
  WorkFileReadFinish();
  ShellStatusText(3, L"CONVERTED FROM VOSK WORK FILE < v4.0");
  return TRUE;
}

BOOL WorkFileReadQern(void) {
  WorkTrace trace(L"WorkFileReadQern()");
  return ConvertWk(FALSE);
}

BOOL WorkFileReadDefault(void) {
  WorkTrace trace(L"WorkFileReadDefaul()");
  if (!WorkFileReadQern()) return FALSE;
  WorkFileReadFinish();
  ShellStatusText(3, L"CONVERTED FROM QERN WORK FILE");
  return TRUE;
}

void WorkFileOlderConnect(void) {
  WorkFileOlder.ReadVoskOld = WorkFileReadVoskOld;
  WorkFileOlder.ReadMassComp = WorkFileReadMassComp;
  WorkFileOlder.ReadDefault = WorkFileReadDefault;
}
