// Channel-file editing across the cursor window (zero, connect, flat line,
// offset, replacement under simulated lines), through a scratch file that
// atomically replaces the target.
#include "vexa/opseq/replace_file.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

// Question headings indexed by cmd_id: 0 zero, 1 connect or flat line, 2 offset, 3 replacement
// under simulated lines.
const TCHAR *const kHeading[4] = {
    L"ZERO FILE SECTION ACROSS CURSOR WINDOW\n\n",
    L"REPLACE FILE SECTION WITH CONNECT LINE | FLAT LINE AT CURSOR ACROSS CURSOR WINDOW\n\n",
    L"OFFSET FILE BASED ON AVERAGE VALUE ACROSS CURSOR WINDOW\n\n",
    L"REPLACE EXPT DATA ACROSS FULL LINEWIDTH OF EVERY SIMULATED LINE\n\n",
};
// Status tags. kCmdTag is indexed by cmd_id and kConnTag by mode: 0 zero, 1 flat line at the
// cursor, 2 connected endpoints.
const TCHAR *const kCmdTag[4] = {L"[REPL W/]", L"[REPL W/]", L"[OFFSET FILE @ CURSOR AVE]", L"[REPL AT SIM LNS]"};
const TCHAR *const kConnTag[3] = {L"[ZERO SECT]", L"[FLAT LINE @ CURSOR]", L"[CONN ENDPTS]"};

// The files of one call; the scratch file goes unless it was renamed into place.
struct ReplaceFiles {
  // Name of the file written before it replaces the target; the destructor removes it unless
  // committed is set.
  TCHAR scratch[MAX_PATH] = {0};
  // Name of the temporary simulation file of cmd_id 3, removed in every case once it is set.
  TCHAR simfile[MAX_PATH] = {0};
  // The channel file and the simulation are checked inputs: one that was cut
  // or changed while it was read gives no file that replaces the target.
  CheckedInput in, sim;
  int out_fd = -1;
  bool committed = false;
  ~ReplaceFiles() {
    if (out_fd >= 0) ::close(out_fd);
    if (simfile[0]) OsiRemoveFile(simfile);
    if (scratch[0] && !committed) OsiRemoveFile(scratch);
  }
};

// The data value at the cursor height of the main plot for channel a.
double CursorValue(short a) {
  // Inverts the plot's mapping, screen y = Y_Scr_Bot + my (value + OffSet) below the toolbar, with
  // my = -Y_Data_Sz Mult / d, where d is 1 for digital channels and 10 otherwise. Y_Data_Sz 100,
  // Mult 1, a digital channel, OffSet 0, bottom 500, no toolbar and the cursor at 400 give (400 -
  // 500) / -100 = 1. A zero scale returns 0 instead of dividing.
  const double d = Dsp.Dig_Stat[a] ? 1.0 : 10.0;
  const double my = -(double)Win.Y_Data_Sz * Dsp.Mult[a] / d;
  if (my == 0.0) return 0.0;
  const double by = (double)Win.Y_Scr_Bot + my * Dsp.OffSet[a];
  return ((double)Win.Y_Cursor - (double)Win.ToolBar_YOffSet - by) / my;
}

// File positions of the cursor window, X_Cursor ± CW_X_Width on screen, in ascending order.
void CursorRange(LONG *first, LONG *last) {
  *first = CurPos2FilePos(Win.X_View, Win.X_Cursor - Win.CW_X_Width);
  *last = CurPos2FilePos(Win.X_View, Win.X_Cursor + Win.CW_X_Width);
  if (*first > *last) std::swap(*first, *last);
}

struct Sections {
  std::vector<LONG> lo, hi;
  bool join = false; // whole-sequence joining: lines run to the next section's first value
};

// Sections under the simulated lines: where the simulation rises above t.
BOOL SimSections(CheckedInput &sim, LONG from, LONG to, double t, Sections &s) {
  std::unique_ptr<float[]> blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!blk) {
    ShellMessage(L"Error", L"CnvReplaceFile()/sim_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  bool open = false;
  LONG start = 0, last_read = from;
  int64_t pos = 0;
  try {
    for (;;) {
      LONG n = sim.Read(blk.get(), OSI_BLK_PTS);
      if (n <= 0) break;
      // Only points inside from..to count. A section opens at the first point above t and closes
      // at the next point that is not, which becomes its high end: with t 0, values 0, 0, 5, 6, 0
      // at points 0..4 give the section 2..4.
      for (LONG q = 0; q < n; ++q) {
        const int64_t p = pos + q;
        if (p < from || p > to) continue;
        last_read = (LONG)p;
        if (!open && blk[(size_t)q] > t) {
          open = true;
          start = (LONG)p;
        } else if (open && !(blk[(size_t)q] > t)) {
          open = false;
          if ((LONG)p != start) {
            s.lo.push_back(start);
            s.hi.push_back((LONG)p);
          }
        }
      }
      pos += n;
    }
    // A section still open at the end closes at the last point read in range, unless that point is
    // its own first point.
    if (open && last_read != start) {
      s.lo.push_back(start);
      s.hi.push_back(last_read);
    }
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"CnvReplaceFile()/lolim_lpt | hilim_lpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  return TRUE;
}

// Reads one point of the input.
bool ReadPoint(CheckedInput &in, LONG p, float *v) { return in.Seek(p) && in.Read(v, 1) == 1; }

// Copies the input to the scratch file with the sections replaced; the count
// of replaced points goes to *mods.
BOOL Rewrite(ReplaceFiles &f, const Sections &s, short mode, double cursor_value, long *mods) {
  const size_t n_sec = s.lo.size();
  std::vector<float> first_v(n_sec, 0.0f), last_v(n_sec, 0.0f);
  size_t usable = n_sec;
  // Connect mode needs each section's end values first. The first section whose ends cannot be
  // read, and every section after it, are left unchanged.
  if (mode == 2)
    for (size_t k = 0; k < n_sec; ++k)
      if (!ReadPoint(f.in, s.lo[k], &first_v[k]) || !ReadPoint(f.in, s.hi[k], &last_v[k])) {
        usable = k;
        break;
      }
  std::unique_ptr<float[]> blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!blk) {
    ShellMessage(L"Error", L"CnvReplaceFile()/tmp_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (!f.in.Seek(0)) return FALSE;
  // With whole-sequence joining the last section is copied unchanged.
  const size_t active = s.join && usable > 0 ? usable - 1 : usable;
  size_t cur = 0;
  int64_t pos = 0;
  *mods = 0;
  for (;;) {
    LONG n = f.in.Read(blk.get(), OSI_BLK_PTS);
    if (n <= 0) break;
    for (LONG q = 0; q < n; ++q) {
      const int64_t p = pos + q;
      while (cur < active && s.hi[cur] < p) ++cur;
      if (cur >= active || p < s.lo[cur]) continue;
      float &v = blk[(size_t)q];
      if (mode == 0) {
        v = 0.0f;
      } else if (mode == 1) {
        v = (float)cursor_value;
      } else {
        // A straight line through the section's ends: lo 10 at value 1 and hi 14 at value 5 give 1
        // + 2 × 4 / 4 = 3 at point 12. Joined sections run instead to the next section's first
        // point and value, which is why the last section is not active.
        const double x0 = s.lo[cur];
        const double y0 = first_v[cur];
        double x1 = s.hi[cur], y1 = last_v[cur];
        if (s.join) {
          x1 = s.lo[cur + 1];
          y1 = first_v[cur + 1];
        }
        // A one-point section keeps its value.
        if (x1 != x0) v = (float)(y0 + ((double)p - x0) * (y1 - y0) / (x1 - x0));
      }
      // Every point inside an active section counts, a one-point section included.
      ++*mods;
    }
    // Four bytes per float. A short write or a pending abort fails the copy, and the abort fails
    // it without a message.
    const int64_t bytes = (int64_t)n * 4;
    if (::write(f.out_fd, blk.get(), (size_t)bytes) != (ssize_t)bytes || OpsAbortPending()) {
      if (!OpsAbortPending()) ShellMessage(L"Error", L"CnvReplaceFile()\n\nFILE WRITE ERROR\n\nABORTING");
      return FALSE;
    }
    pos += n;
  }
  return TRUE;
}

} // namespace

// Edits the active channel's file interactively (msg_stat), or iflnm into oflnm otherwise. The
// result goes to a scratch file, which is synced and renamed over the target only after every step
// and every input check passes.
BOOL CnvReplaceFile(short proc_set, short cmd_id, short sim_set, TCHAR *iflnm, TCHAR *oflnm, LONG seg_no, LONG seq_sz,
                    LONG lo_pos, LONG hi_pos, BOOL msg_stat) {
  if (proc_set < 0 || proc_set >= CNV_SETS || cmd_id < 0 || cmd_id > 3) {
    ShellMessage(L"Warning", L"CnvReplaceFile()\n\nSET=[%d] CMD=[%d] NOT VALID\n\nABORTING", (int)proc_set, (int)cmd_id);
    return FALSE;
  }
  if (cmd_id == 3 && (sim_set < 0 || sim_set > 8))
    return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nSIM SET=[%d] NOT VALID\n\nABORTING", (int)sim_set), FALSE;
  if (cmd_id == 3 && !OpsLinks.SimFIWriteBin) return OpsNotAvailable(L"CnvReplaceFile()\n\nSIMULATED SPECTRUM");
  const short a = Win.Act_ChnNo;
  // The active channel is needed for the interactive questions and for the offset and simulation
  // commands.
  if ((msg_stat || cmd_id >= 2) && (a < 0 || a > 8))
    return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nACTIVE CHANNEL=[%d] NOT VALID\n\nABORTING", (int)a), FALSE;
  ReplaceFiles f;
  std::wstring input, target;
  if (!msg_stat) {
    if (!iflnm || !oflnm || !iflnm[0] || !oflnm[0])
      return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nNO FILE NAMES GIVEN\n\nABORTING"), FALSE;
    input = iflnm;
    target = oflnm;
    if (seq_sz < 0 || (seg_no < 0 && seq_sz == 0))
      return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nSEQUENCE SIZE=[%ld] NOT VALID\n\nABORTING", (long)seq_sz), FALSE;
    // A negative seg_no is derived from the file size: 400,000 bytes with seq_sz 1000 give 100
    // sequences, capped at INT32_MAX. When the size cannot be read, one sequence is assumed.
    if (seg_no < 0) {
      ULONGLONG bytes = 0;
      seg_no = StatFile9564(input.c_str(), &bytes) ? (LONG)std::min<ULONGLONG>((bytes / 4) / (ULONGLONG)seq_sz, INT32_MAX) : 1;
    }
    if (seg_no < 1)
      return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nNUMBER OF SEQUENCES=[%ld] NOT > 0\n\nABORTING", (long)seg_no),
             FALSE;
  } else {
    input = Dsp.TFlnm[a];
    const std::wstring alt = input + L"m";
    const int ans = OpsAskYesNoCancel(L"%lsOVERWRITE CHN [%hd] FILE [%ls] [YES] |\nCREATE NEW FLNM(m) [NO] |\nABORT [CANCEL]?",
                                      kHeading[cmd_id], a, input.c_str());
    if (ans == IDCANCEL) return FALSE;
    // NO writes to the input's name with m appended, asking first when that file exists.
    if (ans == IDYES) {
      target = input;
    } else {
      target = alt;
      if (OsiFileExists(alt.c_str()) &&
          ShellMessage(L"Question", L"OVERWRITE EXISTING FILE [%ls] [YES] |\nABORT [NO]?", alt.c_str()) != IDYES)
        return FALSE;
    }
  }
  // The target later goes into buffers of CNV_FLNM characters, Dsp.TFlnm among them.
  if (target.size() >= CNV_FLNM)
    return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nFILE NAME [%ls] TOO LONG\n\nABORTING", target.c_str()), FALSE;
  if (!OsiTempFile(target.c_str(), L"__vx", f.scratch, MAX_PATH)) {
    // Emptied so that the destructor removes nothing.
    f.scratch[0] = 0;
    return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nGET TEMP FLNM FAILED\n\nABORTING"), FALSE;
  }
  // mode picks the replacement: 0 zero, 1 flat line at the cursor value, 2 line between endpoints.
  // cmd_id 2 keeps 0 but is tagged [NONE].
  short mode = 0;
  double threshold = 0.0;
  if (cmd_id == 1) {
    if (!msg_stat) {
      mode = 2;
    } else {
      const int ans = OpsAskYesNoCancel(L"CONNECT ENDPOINTS [YES] |\nDRAW FLAT LINE AT CURSOR POS [NO] |\nABORT [CANCEL]?");
      if (ans == IDCANCEL) return FALSE;
      mode = ans == IDYES ? 2 : 1;
    }
  } else if (cmd_id == 3) {
    const int ans = OpsAskYesNoCancel(L"CONNECT ENDPOINTS [YES] |\nDRAW FLAT LINES AT CURSOR POS [NO] |\nZERO SECTIONS [CANCEL]?");
    // Here CANCEL means zero the sections, not abort.
    mode = ans == IDYES ? 2 : ans == IDNO ? 1 : 0;
    // A display mark on either side limits the edit to the region between the marks.
    const bool marked = Win.Mark_LAry[proc_set][0] != 0 || Win.Mark_LAry[proc_set][1] != 0;
    Cnv.Limit_Stat[proc_set] = marked ? TRUE : FALSE;
    const int t_ans = OpsAskYesNoCancel(
        L"USE CURSOR POSITION AS INTENSITY THRESHOLD FOR [%ls] SIM [%ls] [YES] | USE ALL SIM LINES [NO] | ABORT [CANCEL]?%ls",
        Sim.Chn_Lbl_TList[sim_set], Sim.Dsp_TFlnm[sim_set],
        marked ? L"\n\nMODIFIED REGION INCLUDES ONLY SIM LINES WITHIN DISPLAY MARKS (GREEN LINES)" : L"");
    if (t_ans == IDCANCEL) return FALSE;
    // The cursor value less the simulation's displayed offset, because the simulation file is
    // written with its offset at 0. Answering NO keeps 0, so every point above 0 lies under a
    // line.
    if (t_ans == IDYES) threshold = CursorValue(a) - Sim.Dsp_Scalar[sim_set] * Sim.Dsp_OffSet[sim_set];
  }
  if (!f.in.Open(input.c_str()))
    return ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                        input.c_str(), f.in.OpenFault().c_str()),
           FALSE;
  if (!f.in.NoPoint().empty())
    return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING",
                        input.c_str(), f.in.NoPoint().c_str(), target.c_str()),
           FALSE;
  const LONG fl_pts = f.in.Pts();
  BOOL ok = TRUE;
  long mods = 0;
  // The offset command closes the input and measures the cursor window with FileGetAveValue. That
  // call also overwrites the channel's low statistics in Win and follows its integral mode.
  // OffSet_FAry gets the negated result, and OSIFile writes the offset file to the scratch name
  // with a sequence size of 1.
  if (cmd_id == 2) {
    f.in.Close();
    LONG first, last;
    CursorRange(&first, &last);
    // The offset is the mean measured now, or nothing is replaced.
    if (!FileGetAveValue(a, TRUE, (TCHAR *)input.c_str(), first, last)) {
      const RANGESTATSFAILURE &why = FileGetAveValueFailure();
      if (!why.reported)
        ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                     input.c_str(), why.cause.c_str());
      return FALSE;
    }
    Cnv.OffSet_FAry[proc_set] = (float)-Win.CW_LoAve[a];
    Cnv.Seq_Sz[proc_set] = 1;
    TCHAR in_buf[CNV_FLNM], out_buf[CNV_FLNM];
    TStrCopy(in_buf, CNV_FLNM, input.c_str());
    TStrCopy(out_buf, CNV_FLNM, f.scratch);
    ok = TStrCopy(out_buf, CNV_FLNM, f.scratch) && OSIFile(proc_set, a, OSI_OFFSET, in_buf, out_buf, 0, FALSE, FALSE);
  } else {
    f.out_fd = OsiCreateWrite(f.scratch);
    if (f.out_fd < 0)
      return ShellMessage(L"Warning", L"FAILED TO OPEN BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", f.scratch, FileReason(errno)), FALSE;
    Sections s;
    if (cmd_id == 3) {
      // The simulation is written with its display offset at 0, and the offset is restored before
      // the result is checked.
      const double keep = Sim.Dsp_OffSet[sim_set];
      Sim.Dsp_OffSet[sim_set] = 0.0;
      TStrCopy(Sim.FI_BinFlnm, 200, L"Sim__Tmp.bin");
      TStrCopy(f.simfile, MAX_PATH, Sim.FI_BinFlnm);
      const BOOL written = OpsLinks.SimFIWriteBin(Sim.FI_BinFlnm, sim_set, TRUE);
      Sim.Dsp_OffSet[sim_set] = keep;
      if (!written)
        return ShellMessage(L"Warning", L"FAILED TO WRITE BINARY SIMULATION FILE [%ls]\n\nABORTING", f.simfile), FALSE;
      if (!f.sim.Open(f.simfile))
        return ShellMessage(L"Warning", L"FAILED TO OPEN BINARY SIM FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING",
                            f.simfile, f.sim.OpenFault().c_str()),
               FALSE;
      // Whole file, or the marks. A first mark outside the file becomes 0, and a second mark that
      // is not above the first or lies past the end becomes the last point: 1000 points with marks
      // 200 and 50 give 200..999.
      LONG from = 0, to = fl_pts - 1;
      if (Cnv.Limit_Stat[proc_set]) {
        from = Win.Mark_LAry[proc_set][0] < fl_pts ? Win.Mark_LAry[proc_set][0] : 0;
        if (from < 0) from = 0;
        const LONG m1 = Win.Mark_LAry[proc_set][1];
        to = (m1 > from && m1 <= fl_pts - 1) ? m1 : fl_pts - 1;
      }
      if (!SimSections(f.sim, from, to, threshold, s)) return FALSE;
    } else if (msg_stat) {
      LONG first, last;
      CursorRange(&first, &last);
      // A cursor window of one point ends the call without a message.
      if (first == last) return FALSE;
      s.lo.push_back(first);
      s.hi.push_back(last);
    } else {
      // With sequences, a window outside one sequence covers all of it and, in connect mode, joins
      // each sequence's line to the next sequence's first point. Without sequences, the window
      // must lie inside the file.
      if (seq_sz > 0 && (lo_pos < 0 || hi_pos >= seq_sz)) {
        lo_pos = 0;
        hi_pos = seq_sz - 1;
        s.join = mode == 2;
      } else if (seq_sz == 0 && (lo_pos < 0 || lo_pos > hi_pos || hi_pos >= fl_pts)) {
        return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nWINDOW [%ld]-[%ld] OUTSIDE FILE [%ls] OF [%ld] POINTS\n\nABORTING",
                            (long)lo_pos, (long)hi_pos, input.c_str(), (long)fl_pts),
               FALSE;
      }
      if (lo_pos > hi_pos)
        return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nWINDOW [%ld]-[%ld] NOT VALID\n\nABORTING", (long)lo_pos,
                            (long)hi_pos),
               FALSE;
      try {
        // One section per sequence at the same offsets: seq_sz 100, 3 sequences and window 10..20
        // give 10..20, 110..120 and 210..220.
        for (LONG k = 0; k < seg_no; ++k) {
          s.lo.push_back((LONG)((int64_t)k * seq_sz + lo_pos));
          s.hi.push_back((LONG)((int64_t)k * seq_sz + hi_pos));
        }
      } catch (const std::bad_alloc &) {
        return ShellMessage(L"Error", L"CnvReplaceFile()/lolim_lpt | hilim_lpt - CORE ALLOCATION ERROR"), FALSE;
      }
    }
    ok = Rewrite(f, s, mode, mode == 1 ? CursorValue(a) : 0.0, &mods);
    // Each checked input still open is asked whether it was cut or changed while it was read. Such
    // a fault, or a failed sync or close, keeps the target as it was.
    for (const CheckedInput *in : {&f.in, &f.sim}) {
      const std::wstring cause = ok && in->IsOpen() ? in->Fault() : std::wstring();
      if (!cause.empty()) {
        ShellMessage(L"Warning", L"CnvReplaceFile()\n\nINPUT FILE [%ls] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING",
                     in->Name(), cause.c_str(), target.c_str());
        ok = FALSE;
      }
    }
    if (ok && !PlatformSyncWritten(f.out_fd)) ok = FALSE;  // on the disk before it replaces the target
    if (::close(f.out_fd) != 0) ok = FALSE;
    f.out_fd = -1;
    if (ok) ShellStatus(1, L"MODS=[%ld]", mods);
  }
  if (!ok) return FALSE;
  // The scratch file replaces the target in one step.
  if (!PlatformRenameOver(f.scratch, target.c_str()))
    return ShellMessage(L"Warning", L"CnvReplaceFile()\n\nFAILED TO RENAME FILE FROM [%ls] TO [%ls]", f.scratch,
                        target.c_str()),
           FALSE;
  f.committed = true;
  // Interactive edits point the channel at the target and rebuild the display.
  if (msg_stat) {
    TStrCopy(Dsp.TFlnm[a], CNV_FLNM, target.c_str());
    DisplayViewBuildStart(FALSE, TRUE);
    OpsRepaint(L"CnvReplaceFile()");
    ShellStatus(2, L"FILE [%ls] MODIFIED", target.c_str());
  }
  ShellStatus(3, L"CMD[%d]=%ls CONN[%d]=%ls", (int)cmd_id, kCmdTag[cmd_id], (int)mode,
              cmd_id == 2 ? L"[NONE]" : kConnTag[mode]);
  return TRUE;
}
