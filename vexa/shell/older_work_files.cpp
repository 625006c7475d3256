// The ".WKF" working file of earlier versions of the program and the minimal
// ".WK" file, converted into the current layout. Old values replace the
// record members as they are read; a value that does not scan leaves its
// member as it was. The new file is written before the read finish runs, so
// it holds the values as converted; the old file is deleted only after the
// new one was written.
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

void ReadTriple(OldWorkText &t, short c) {
  t.Text(Dsp.TFlnm[c], L"WORKING FILE CHANNEL FILE NAME");
  t.Real(&Dsp.Mult[c]);
  t.Real(&Dsp.OffSet[c]);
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
void ReadChannels(OldWorkText &t) {
  for (short c = 0; c < 6; c++) ReadTriple(t, c);
  t.DropLine();
  std::wstring line;
  t.Line(&line, 254);
  OldWorkText row;
  row.Assign(line);
  if (StartsWithoutLetter(line)) {
    long pts = 0;
    if (row.Long(&pts)) Dsp.Pts_FSR = (LONG)pts;
    row.Real(&Dsp.Fsr);
    t.Real(&Dsp.Init_FrqAbs);
    const TCHAR *names[3] = {L"Ramp", L"Error", L"Pmt1"};
    for (short c = 6; c < 9; c++) {
      TStrSet(Dsp.TFlnm[c], names[c - 6]);
      Dsp.Dig_Stat[c] = 0;
      Dsp.Mult[c] = 0.25;
      Dsp.OffSet[c] = 0.0;
    }
    return;
  }
  ReadTriple(row, 6);
  ReadTriple(t, 7);
  ReadTriple(t, 8);
  long pts = 0;
  if (t.Long(&pts)) Dsp.Pts_FSR = (LONG)pts;
  t.Real(&Dsp.Fsr);
  t.Real(&Dsp.Init_FrqAbs);
}

// The old population model and the two simulation sets.
void ReadSimulations(OldWorkText &t) {
  const TCHAR *name = L"WORKING FILE POPULATION FILE NAME";
  t.Text(Sim.Pop_PmpPow_TFlnm, name);
  t.Real(&Sim.Pop_PmpPow_Mult);
  t.Text(Sim.Pop_PhsPow_TFlnm, name);
  t.Real(&Sim.Pop_PhsPow_Mult);
  t.Text(Sim.Pop_PrbPow_TFlnm, name);
  t.Real(&Sim.Pop_PrbPow_Mult);
  t.DropLine();
  std::wstring comment;
  if (t.Line(&comment, 498)) TStrSet(Dsp.Comment_TStr, comment.c_str());
  t.Text(Sim.Pop_DataBase_TFlnm, name);
  t.Text(Sim.Pop_DB_TFlnm[0], name);
  t.Text(Sim.Pop_Cal_TFlnm[0], name);
  t.Text(Sim.Pop_IntgInt_TFlnm, name);
  t.Text(Sim.Pop_Lbl_TFlnm[0], name);
  t.Text(Sim.Pop_Lbl_TFlnm[1], name);
  t.Text(Sim.Pop_Lbl_TStr[0], name);
  t.Text(Sim.Pop_Lbl_TStr[1], name);
  t.Text(Sim.Dsp_TFlnm[0], L"WORKING FILE SIMULATION NAME");
  t.Text(Sim.Dsp_TFlnm[1], L"WORKING FILE SIMULATION NAME");
  t.Text(Sim.Pop_Cal_TFlnm[0], name);
  t.Text(Sim.Pop_Cal_TFlnm[1], name);
  for (int s = 0; s < 2; s++) t.Real(&Sim.Dsp_OffSet[s]);
  for (int s = 0; s < 2; s++) t.Real(&Sim.Dsp_Scalar[s]);
  for (int s = 0; s < 2; s++) t.Real(&Sim.LS_Gau_FWHM[s]);
  for (int s = 0; s < 2; s++) t.Real(&Sim.LS_Lor_FWHM[s]);
  for (int s = 0; s < 2; s++) t.Real(&Sim.LS_Temper[s]);
  for (int s = 0; s < 2; s++) {
    long assoc = 0;
    if (t.Long(&assoc)) Sim.Dsp_Assoc_Chn[s] = (short)(assoc == -1 ? 9 : assoc);
  }
  long lws = 0;
  if (t.Long(&lws))
    for (int s = 0; s < 9; s++) Sim.LS_NumLWs[s] = (short)lws;
}

// Writes the converted file under the new name and deletes the old one.
BOOL WriteConverted(const TCHAR *new_name) {
  TCHAR old_name[200];
  TStrSet(old_name, Dsp.Dir_WkFlnm);
  TStrSet(Dsp.Dir_WkFlnm, new_name);
  if (!WorkFileWrite()) return FALSE;
  _wremove(old_name);
  return TRUE;
}

}  // namespace

BOOL WorkFileReadVoskOld(void) {
  WorkTrace trace(L"WorkFileReadVoskOld()");
  OldWorkText t;
  if (!t.Load(Dsp.Dir_WkFlnm)) {
    ShellMessage(L"Warning", L"WorkFileReadVoskOld()\nFAILED TO OPEN WORKING FILE [%ls] FOR READING\n\nABORTING",
                 Dsp.Dir_WkFlnm);
    return FALSE;
  }
  TCHAR new_name[200];
  if (!WorkFileVxwName(Dsp.Dir_WkFlnm, new_name) || !WorkFileMayReplace(new_name, Dsp.Dir_WkFlnm)) return FALSE;
  std::wstring skipped;
  t.Word(&skipped);
  t.Text(Dsp.Date_TStr, L"WORKING FILE DATE");
  t.Text(Dsp.Time_TStr, L"WORKING FILE TIME");
  ReadChannels(t);
  ReadSimulations(t);
  if (!WriteConverted(new_name)) return FALSE;
  WorkFileReadFinish();
  ShellStatusText(3, L"CONVERTED FROM VOSK WORK FILE < v4.0");
  return TRUE;
}

BOOL WorkFileReadQern(void) {
  WorkTrace trace(L"WorkFileReadQern()");
  OldWorkText t;
  if (!t.Load(Dsp.Dir_WkFlnm)) return FALSE;
  TCHAR new_name[200];
  if (!WorkFileVxwName(Dsp.Dir_WkFlnm, new_name) || !WorkFileMayReplace(new_name, Dsp.Dir_WkFlnm)) return FALSE;
  long pts = 0;
  if (t.Long(&pts)) Dsp.Pts_FSR = (LONG)pts;
  t.Real(&Dsp.Fsr);
  t.Real(&Dsp.Init_FrqAbs);
  return WriteConverted(new_name);
}

BOOL WorkFileReadDefault(void) {
  WorkTrace trace(L"WorkFileReadDefaul()");
  for (int c = 0; c < 9; c++) {
    Dsp.Mult[c] = 0.25;
    Dsp.OffSet[c] = 0.0;
  }
  Dsp.Comment_TStr[0] = 0;
  TStrSet(Sim.Pop_DataBase_TFlnm, L"oh000.dat");
  TStrSet(Sim.Pop_DB_TFlnm[0], L"oh00.dat");
  TStrSet(Sim.Pop_Cal_TFlnm[0], L"ohuvcal.dat");
  TStrSet(Sim.Pop_Cal_TFlnm[1], L"oduvcal.dat");
  TStrSet(Sim.Pop_IntgInt_TFlnm, L"out.int");
  TStrSet(Sim.Pop_PmpPow_TFlnm, L"irpow");
  Sim.Pop_PmpPow_Mult = 0.00181;
  TStrSet(Sim.Pop_PhsPow_TFlnm, L"expow");
  Sim.Pop_PhsPow_Mult = 0.002;
  TStrSet(Sim.Pop_PrbPow_TFlnm, L"uvpowl");
  Sim.Pop_PrbPow_Mult = 0.00723;
  TStrSet(Sim.Pop_Lbl_TStr[0], L"OH");
  TStrSet(Sim.Pop_Lbl_TStr[1], L"OD");
  TStrSet(Sim.Pop_Lbl_TFlnm[0], L"oh00.dat");
  TStrSet(Sim.Pop_Lbl_TFlnm[1], L"od00.dat");
  for (int s = 0; s < 2; s++) {
    TStrSet(Sim.Dsp_TFlnm[s], L"NoName");
    Sim.LS_Temper[s] = 300.0f;
    Sim.Dsp_Assoc_Chn[s] = 9;
    Sim.Dsp_Scalar[s] = 1.0;
    Sim.Dsp_OffSet[s] = 0.0;
    Sim.LS_Gau_FWHM[s] = 0.0;
    Sim.LS_Lor_FWHM[s] = 0.0;
  }
  for (int s = 0; s < 9; s++) Sim.LS_NumLWs[s] = 10;
  Dsp.Init_FrqAbs = 0.0;
  Dsp.Fsr = 1.0;
  Dsp.Pts_FSR = 1;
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
