// Strip charts in ESC/P: the dialog of their settings (113), the band loop
// over the channel files, the header and trailer, the bit image of each band
// and the labels of markers and simulation lines.
//
// A band is one pass of the print head: up to 8 dot rows of 1/72 inch, one
// averaged data point per row. Its bit image holds one byte per dot column
// (bit 7 fires the top pin). A trace reaches each point one dot row below
// the point's own row, and the line joining two points is drawn half on the
// row before and half on the row of the point; the half a band cannot hold
// is drawn on the top pin of the next band.
#include "vexa/shell/strip_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/prt.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/print_ids.h"
#include "vexa/shell/printing.h"
#include "vexa/simfiles/pop_files.h"

namespace {

const BYTE ESC = 0x1B;
// Width of the print in 1/60 inch (8 inches), the unit of the text positions.
const int kWidth60 = 480;
// Characters of a label row.
const size_t kLabelRow = 200;

// Job state of the running chart.
LONG Start_Pt = 0, End_Pt = 0;
short Ave_Pts = 1;
int No_Cols = 480;
int No_Pins = 8;
BYTE density_letter = 'K';
// Per channel: column of the last printed point, and where the segment to it
// was cut at the end of the previous band (-1: nothing left to draw).
short old_indx[9] = {0}, old_half[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
// Raw position of the last simulation label that began a label row, and the
// text already printed on that row.
LONG peak_save = 0;
TCHAR old_str[kLabelRow] = L"";
// The first population file of this print that could not be read (its
// peaks are marked NP like peaks without a population), named at the end.
std::wstring pop_fault;
// The channels of the chart (those whose file opened), in list order.
short job_chn[9];
int job_nchns = 0;

void Out(int byte) { biosprint(0, (short)byte, prt_port); }
void OutSeq(std::initializer_list<int> bytes) {
  for (int b : bytes) Out(b);
}
void OutLast(int byte) { biosprint(1, (short)byte, prt_port); }
void OutText(const TCHAR *text) {
  for (const TCHAR *t = text; *t; ++t) Out((int)(*t & 0xFF));
}
void OutCount(int n) {
  Out(n & 0xFF);
  Out((n >> 8) & 0xFF);
}
// ESC $: absolute print position in 1/60 inch.
void OutPosition(int pos) {
  Out(ESC);
  Out('$');
  OutCount(pos < 0 ? 0 : pos);
}
void OutNewLine() {
  Out(0x0A);
  Out(0x0D);
}
void OutRuler(BYTE pins) {
  Out(ESC);
  Out(density_letter);
  OutCount(No_Cols);
  for (int c = 0; c < No_Cols; c++) Out(pins);
}

// Column of value v: the full width spans a scaled value of 0 to 10 (0 to 1
// for a digital channel).
int Column(float v, BOOL dig, double offset, double mult) {
  double x = ((v + offset) * mult / (dig ? 1.0 : 10.0)) * No_Cols;
  if (!(x > 0.0)) return 0;
  if (x >= No_Cols) return No_Cols - 1;
  return (int)x;
}

// A group of Ave_Pts raw values as one row: their mean below 10 values, else
// the value of largest magnitude (the first of equal ones).
float Reduce(const float *v, int n) {
  if (n < 10) {
    double s = 0.0;
    for (int i = 0; i < n; i++) s += v[i];
    return (float)(s / n);
  }
  float best = 0.0f;
  for (int i = 0; i < n; i++)
    if (std::fabs(v[i]) > std::fabs(best)) best = v[i];
  return best;
}

double RawFrequency(LONG pos) { return Dsp.Init_FrqAbs + Dsp.Frq_Stp[3] * pos; }

// Dialog 113.

BOOL filling = FALSE;

// Range presets from the main plot's view, when a channel is active.
void PresetRange() {
  short a = Win.Act_ChnNo;
  if (a < 0 || a >= 9) return;
  LONG ave = 1;
  switch (Win.X_View) {
    case 0:
      ave = (LONG)(Dsp.Fl_Sz[3][Win.Act_ChnList[0] % 10] / 650);
      break;
    case 1:
    case 2:
      ave = (LONG)Dsp.Pts_Pxl[Win.X_View];
      break;
    default:
      break;
  }
  if (Win.X_View == 3) {
    Prt.Start_Pt = Win.X_Data_Init;
    Prt.End_Pt = Win.X_Data_Init + Win.X_Data_Sz;
  } else {
    Prt.Start_Pt = 0;
    Prt.End_Pt = (LONG)Dsp.Fl_Sz[3][a];
  }
  Prt.Ave_Pts = (short)std::clamp<LONG>(ave, 1, 32767);
}

void ShowPages(HWND dlg) {
  Prt.Num_Pages = (double)(Prt.End_Pt - Prt.Start_Pt) / (72.0 * 11.0 * Prt.Ave_Pts);
  BOOL was = filling;
  filling = TRUE;
  DlgShowDoubleAs(dlg, IDC_PRT_PAGES, L"%.3lf", Prt.Num_Pages);
  filling = was;
}

int DensityIndex() {
  for (int i = 0; i < 4 && wcscmp(Prt.Density_TList[i], L"EOL") != 0; i++)
    if (wcscmp(Prt.Density_TList[i], Prt.Density_TStr) == 0) return i;
  return 0;
}

void ShowAll(HWND dlg) {
  filling = TRUE;
  DlgShowLong(dlg, IDC_PRT_START, Prt.Start_Pt);
  DlgShowLong(dlg, IDC_PRT_END, Prt.End_Pt);
  DlgShowLong(dlg, IDC_PRT_AVERAGE, Prt.Ave_Pts);
  DlgSpinnerFill(dlg, IDC_PRT_DENSITY, Prt.Density_TList, DensityIndex());
  DlgShowText(dlg, IDC_PRT_COMMENT, Prt.Comment_TStr);
  filling = FALSE;
  ShowPages(dlg);
}

void ReadBack(HWND dlg) {
  DlgReadLong(dlg, IDC_PRT_START, &Prt.Start_Pt);
  DlgReadLong(dlg, IDC_PRT_END, &Prt.End_Pt);
  DlgReadShort(dlg, IDC_PRT_AVERAGE, &Prt.Ave_Pts);
  if (Prt.Ave_Pts == 0) Prt.Ave_Pts = 1;
  int d = DlgSpinnerValue(dlg, IDC_PRT_DENSITY);
  if (d >= 0 && d < 4) TStrSet(Prt.Density_TStr, Prt.Density_TList[d]);
  DlgReadText(dlg, IDC_PRT_COMMENT, Prt.Comment_TStr, L"PRINTED COMMENT");
  ShowPages(dlg);
}

// A chart needs an end after its start (neither below 0) and at least one
// point per row.
BOOL RangeUsable() {
  if (Prt.Start_Pt >= 0 && Prt.End_Pt > Prt.Start_Pt && Prt.Ave_Pts >= 1) return TRUE;
  ShellMessage(L"Warning",
               L"SCROLL PRINT RANGE\n\nSTART=[%ld] END=[%ld] AVERAGE PTS=[%hd]\n\nTHE END POINT MUST LIE AFTER THE "
               L"START POINT (NEITHER BELOW 0)\nAND AT LEAST 1 POINT MUST BE AVERAGED",
               (long)Prt.Start_Pt, (long)Prt.End_Pt, Prt.Ave_Pts);
  return FALSE;
}

// Reads n floats at the file's position into dst; the rest of the n is 0.
void ReadBlock(FILE *fp, float *dst, size_t n) {
  size_t got = fread(dst, sizeof(float), n, fp);
  std::fill(dst + got, dst + n, 0.0f);
}

}  // namespace

int PrntColumns(const TCHAR *density) {
  if (wcscmp(density, L"QUADRUPLE") == 0) return 1920;
  if (wcscmp(density, L"DOUBLE") == 0) return 960;
  return 480;
}

INT_PTR PrntScrollProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PresetRange();
      ShowAll(hwndDlg);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_PRT_START:
        case IDC_PRT_END:
        case IDC_PRT_AVERAGE:
          if (code == EN_CHANGE && !filling) ReadBack(hwndDlg);
          return TRUE;
        case IDC_PRT_PRINT:
        case IDOK:
          ReadBack(hwndDlg);
          if (RangeUsable()) EndDialog(hwndDlg, id);
          return TRUE;
        case IDCANCEL:
          EndDialog(hwndDlg, IDCANCEL);
          return TRUE;
        case IDC_PRT_ADVANCE: {
          TCHAR name[] = PRT_STRIP_DEVICE;
          PrntCmd(hwndDlg, name, 1);
          return TRUE;
        }
        case IDC_PRT_RETRACT: {
          TCHAR name[] = PRT_STRIP_DEVICE;
          PrntCmd(hwndDlg, name, -1);
          return TRUE;
        }
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

BOOL EpsonSetup(int stat, float *f_pt) {
  if (stat != 0) {
    OutRuler(0x80);
    OutNewLine();
    OutSeq({ESC, '!', 0x1C});
    if (Cnl.Mks_UPts > 0) {
      TCHAR text[100];
      TStrPrintf(text, 100, L"FINAL FREQ = %.8lf", RawFrequency(End_Pt));
      OutText(text);
    }
    OutSeq({ESC, 'J', 0xD8, 0x0D});
    OutSeq({ESC, '4'});
    Out(ESC);
    OutLast('@');
    if (prt_port != -1) {
      PrtFl_Stat = 2;
      biosprint(0, 0, prt_port);
    }
    return TRUE;
  }
  if (prt_port != -1) {
    if (PrtFl_Stat != 0) {
      PrtFl_Stat = 2;
      biosprint(0, 0, prt_port);
    }
    PrtFl_Stat = 0;
    if (!biosprint(0, 0, prt_port)) return FALSE;
  }
  OutSeq({ESC, '@'});
  OutSeq({ESC, 'U', '0'});
  OutSeq({ESC, '!', 0x38});
  OutPosition((kWidth60 - 12 * (int)wcslen(Dsp.Dir_Path)) / 2);
  OutText(Dsp.Dir_Path);
  OutNewLine();
  OutText(Dsp.Date_TStr);
  OutPosition(kWidth60 - 12 * (int)wcslen(Dsp.Time_TStr));
  OutText(Dsp.Time_TStr);
  OutSeq({ESC, '!', 0x1C});
  if (Prt.Comment_TStr[0] != 0 || Dsp.Comment_TStr[0] != 0) {
    OutNewLine();
    OutText(Prt.Comment_TStr[0] != 0 ? Prt.Comment_TStr : Dsp.Comment_TStr);
  }
  OutNewLine();
  std::wstring axis;
  TCHAR part[120];
  TStrPrintf(part, 120, L"INIT FREQ = %.8lf", RawFrequency(Start_Pt));
  axis += part;
  TStrPrintf(part, 120, L"      FSR = %.8lf", Dsp.Fsr);
  axis += part;
  if (Cnl.Mks_UPts > 0) {
    TStrPrintf(part, 120, L"      # MARKERS = %lu", (unsigned long)(Cnl.Mks_UPts - 1));
    axis += part;
  }
  TStrPrintf(part, 120, L"      FRQ UNIT/CM = %.8lf", Dsp.Frq_Stp[3] * Ave_Pts * 8 / 0.2822222222222222);
  axis += part;
  TStrPrintf(part, 120, L"      POINTS AVERAGED = %hd", Ave_Pts);
  axis += part;
  OutText(axis.c_str());
  OutNewLine();
  for (int k = 0; k < job_nchns; k++) {
    short c = job_chn[k];
    int len = (int)wcslen(Dsp.TFlnm[c]);
    double d = Dsp.Dig_Stat[c] ? 1.0 : 10.0;
    double qv = (f_pt[k * No_Pins] + Dsp.OffSet[c]) * Dsp.Mult[c] * kWidth60 / d;
    int q = qv > 0.0 && qv < 1e6 ? (int)qv : qv >= 1e6 ? kWidth60 : 0;
    if (q + 3 * (len + 1) >= kWidth60) q = kWidth60 - 3 * (len + 1);
    OutPosition(q);
    OutText(Dsp.TFlnm[c]);
  }
  Out(0x0D);
  OutSeq({ESC, 'A', 8});
  OutRuler(0x01);
  Out(0x0D);
  OutSeq({ESC, 'J', 0x15});
  OutSeq({ESC, '!', 0x0C});
  return TRUE;
}

void PrntDataEpson(float *f_pt, int no_chns, BOOL *dig_stat, double *offset, double *mult, short fl_row) {
  static std::vector<BYTE> cols;
  cols.assign((size_t)No_Cols, 0);
  cols[0] = fl_row == 1 ? 0x80 : (BYTE)((0xFF << (8 - No_Pins)) & 0xFF);
  int largest = 0;
  for (int k = 0; k < no_chns; k++) {
    unsigned mask = 0x80;
    if (fl_row != -1 && old_half[k] >= 0) {
      int lo = std::min(old_half[k], old_indx[k]), hi = std::max(old_half[k], old_indx[k]);
      for (int c = lo; c <= hi; c++) cols[(size_t)c] |= 0x80;
      largest = std::max(largest, hi);
    }
    old_half[k] = -1;
    if (fl_row == 1) continue;
    for (int r = 0; r < No_Pins; r++) {
      int c = Column(f_pt[k * No_Pins + r], dig_stat[k], offset[k], mult[k]);
      if (fl_row == -1 && r == 0) old_indx[k] = (short)c;
      int from = old_indx[k], m = from + (c - from) / 2, step = c >= from ? 1 : -1;
      for (int col = from;; col += step) {
        if (col == m) {
          mask >>= 1;
          if (mask == 0) {
            old_half[k] = (short)m;
            break;
          }
        }
        cols[(size_t)col] |= (BYTE)mask;
        largest = std::max(largest, col);
        if (col == c) break;
      }
      old_indx[k] = (short)c;
    }
  }
  Out(ESC);
  Out(density_letter);
  OutCount(largest + 1);
  for (int c = 0; c <= largest; c++) Out(cols[(size_t)c]);
  Out(0x0D);
  OutSeq({ESC, 'J', fl_row == 1 ? 3 : 3 * No_Pins});
}

void PrntPeakLbl(LONG peak, LONG file_pos, const TCHAR *lbl) {
  LONG back = (No_Pins + 3) - (peak - file_pos) / Ave_Pts;
  OutSeq({ESC, 'j', (int)(3 * back)});
  TCHAR text[kLabelRow];
  if (lbl == nullptr) {
    TCHAR frq[80];
    TStrPrintf(frq, 80, L"%.8lf", RawFrequency(peak));
    std::wstring t(std::max<int>(136 - (int)wcslen(frq), 0), L'-');
    t += L' ';
    t += frq;
    TStrCopyCut(text, kLabelRow, t.c_str());
  } else {
    std::wstring t;
    if ((peak - peak_save) / Ave_Pts > No_Pins) {
      t = lbl;
      peak_save = peak;
    } else {
      size_t blanks = wcslen(old_str) + 1;
      if (blanks + wcslen(lbl) < kLabelRow) t.assign(blanks, L' ');
      t += lbl;
    }
    TStrCopyCut(text, kLabelRow, t.c_str());
    TStrSet(old_str, text);
  }
  OutText(text);
  Out(0x0D);
  OutSeq({ESC, 'J', (int)(3 * back)});
}

void SimPrint(LONG file_cnt) {
  for (short s = 0; s < 2; s++) {
    if (!Sim.Dsp_Stat[s]) continue;
    std::wstring db = std::wstring(L"..\\") + Sim.Pop_Lbl_TFlnm[s];
    CheckedInput db_in;
    FILE *fp = db_in.Open(db.c_str()) ? db_in.Stream() : nullptr;
    if (fp == nullptr) {
      ShellMessage(L"Warning", L"PrntData()\n\nLINE DATABASE [%ls] %ls\n\nTHE PRINT SHOWS NO LABELS OF SIM [%d]",
                   db.c_str(), db_in.IsOpen() ? L"CANNOT BE READ" : db_in.OpenFault().c_str(), (int)s);
      Sim.Dsp_Stat[s] = 0;
      continue;
    }
    TCHAR lbl[POP_LBL_LEN];
    float frq = 0.0f, tp = 0.0f, gerg = 0.0f, gj = 0.0f;
    DataBaseInfo(fp, s, 0, lbl, &frq, &tp, &gerg, &gj);
    double f1 = SeekFlFreq(3, file_cnt), f2 = SeekFlFreq(3, file_cnt + No_Pins * Ave_Pts);
    if (f2 < f1) std::swap(f1, f2);
    short chn = Sim.Dsp_Assoc_Chn[s] >= 0 && Sim.Dsp_Assoc_Chn[s] < 9 ? Sim.Dsp_Assoc_Chn[s] : 0;
    std::wstring cal = std::wstring(L"..\\") + Sim.Pop_Cal_TFlnm[s];
    for (LONG j = 1; j <= Sim.Pop_DB_Lines[s] && j <= 32767; j++) {
      if (DataBaseInfo(fp, s, (short)j, lbl, &frq, &tp, &gerg, &gj) <= 0 || !(f1 <= frq && frq < f2)) continue;
      LONG pos = (LONG)SeekFlPos(3, chn, frq);
      float m1 = 0.0f, m2 = 0.0f;
      short set = 0, at = 0, var = 0;
      std::wstring fault;
      BOOL no_pop =
          UVCalInfo(cal.c_str(), (short)j, &m1, &m2, &set, &at) <= 0 || GetPopFromFile(s, set, at, &var, &fault) < 0.0;
      if (!fault.empty() && pop_fault.empty()) pop_fault = fault;
      std::wstring label = std::wstring(lbl) + Sim.Pop_Lbl_TStr[s];
      if (no_pop) label += L" NP";
      PrntPeakLbl(pos, file_cnt, label.c_str());
    }
  }
}

BOOL PrntData(HWND) {
  Start_Pt = Prt.Start_Pt;
  End_Pt = Prt.End_Pt;
  Ave_Pts = Prt.Ave_Pts > 0 ? Prt.Ave_Pts : 1;
  peak_save = 0;
  old_str[0] = 0;
  pop_fault.clear();
  No_Cols = PrntColumns(Prt.Density_TStr);
  density_letter = No_Cols == 1920 ? 'Z' : No_Cols == 960 ? 'L' : 'K';
  for (int k = 0; k < 9; k++) old_half[k] = -1;
  DataBaseInfoForget();
  // The channels and the marker file: regular files only (a FIFO would hold
  // the print, a device never end), checked once the print is done.
  CheckedInput inputs[9], marker_in;
  FILE *files[9] = {};
  BOOL dig[9];
  double offset[9], mult[9];
  job_nchns = 0;
  for (short i = 0; i < Win.Act_NChns && i < 9; i++) {
    short c = Win.Act_ChnList[i];
    if (c < 0 || c > 8) continue;
    CheckedInput &in = inputs[job_nchns];
    FILE *fp = in.Open(Dsp.TFlnm[c]) ? in.Stream() : nullptr;
    if (fp == nullptr) {
      if (!in.IsOpen() && !in.Absent())
        ShellMessage(L"Warning", L"PrntData()\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls",
                     Dsp.TFlnm[c], in.OpenFault().c_str());
      in.Close();
      continue;
    }
    fseeko(fp, 4 * (off_t)Start_Pt, SEEK_SET);
    files[job_nchns] = fp;
    dig[job_nchns] = Dsp.Dig_Stat[c];
    offset[job_nchns] = Dsp.OffSet[c];
    mult[job_nchns] = Dsp.Mult[c];
    job_chn[job_nchns++] = c;
  }
  auto close_all = [&](FILE *) {
    for (CheckedInput &in : inputs) in.Close();
    marker_in.Close();
  };
  if (job_nchns == 0) {
    ShellMessage(L"Warning", L"DISPLAY CHANNELS TO PLOT FIRST\n\nABORTING");
    return FALSE;
  }
  const size_t group = (size_t)Ave_Pts, block = group * 8;
  float *f_pt = nullptr;
  if (FAlloc1Dim(&f_pt, (LONG)(block * job_nchns)) != 1) {
    close_all(nullptr);
    ShellMessage(L"Error", L"PrntData()/f_pt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  FILE *markers = nullptr;
  if (Win.Marker_Stat[0] == 1) {
    markers = marker_in.Open(Cnl.C_PosFlnm) ? marker_in.Stream() : nullptr;
    if (markers == nullptr) Win.Marker_Stat[0] = 0;
  }
  BOOL first = TRUE;
  for (LONG p = Start_Pt;;) {
    size_t got = fread(f_pt, sizeof(float), block, files[0]);
    int n = (int)(got / group);
    if (n == 0) break;
    No_Pins = n;
    for (int k = 1; k < job_nchns; k++) ReadBlock(files[k], f_pt + (size_t)k * No_Pins * group, (size_t)No_Pins * group);
    int read_pins = No_Pins;
    long long left = ((long long)End_Pt - p + Ave_Pts - 1) / Ave_Pts;
    if (left < No_Pins) No_Pins = (int)std::max<long long>(left, 1);
    // Rows replace their groups in place: row (k, r) lies before any group
    // still to be read.
    for (int k = 0; k < job_nchns; k++)
      for (int r = 0; r < No_Pins; r++)
        f_pt[k * No_Pins + r] = Reduce(f_pt + ((size_t)k * read_pins + r) * group, Ave_Pts);
    if (first && !EpsonSetup(0, f_pt)) {
      close_all(markers);
      FFree1Dim(&f_pt);
      ShellMessage(L"Warning", L"PrntData()\n\nEPSON SETUP ERROR\n\nABORTING");
      return FALSE;
    }
    PrntDataEpson(f_pt, job_nchns, dig, offset, mult, first ? -1 : 0);
    first = FALSE;
    LONG band = No_Pins * Ave_Pts;
    if (markers) {
      rewind(markers);
      long long m;
      while (fscanf(markers, "%lld", &m) == 1)
        if (m >= p && m < p + band) PrntPeakLbl((LONG)m, p, nullptr);
    }
    if (Sim.Dsp_Stat[0] || Sim.Dsp_Stat[1]) SimPrint(p);
    if ((long long)p + band >= End_Pt) break;
    p += band;
  }
  PrntDataEpson(f_pt, job_nchns, dig, offset, mult, 1);
  EpsonSetup(1, nullptr);
  FFree1Dim(&f_pt);
  // A channel or the marker file written to while it was printed: the print
  // does not show it as it is.
  for (const CheckedInput *in : {&inputs[0], &inputs[1], &inputs[2], &inputs[3], &inputs[4], &inputs[5], &inputs[6],
                                 &inputs[7], &inputs[8], &marker_in}) {
    const std::wstring cause = in->IsOpen() ? in->Fault() : std::wstring();
    if (cause.empty()) continue;
    ShellMessage(L"Warning", L"PrntData()\n\nINPUT FILE [%ls] %ls\n\nTHE PRINT DOES NOT SHOW IT AS IT IS", in->Name(),
                 cause.c_str());
    close_all(markers);
    return FALSE;
  }
  close_all(markers);
  if (!pop_fault.empty())
    ShellMessage(L"Warning", L"PrntData()\n\nPOPULATION FILE %ls\n\nITS PEAKS ARE MARKED NP (NO POPULATION)",
                 pop_fault.c_str());
  return TRUE;
}
