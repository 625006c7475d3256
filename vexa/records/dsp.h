// The display record: the work in hand (working folder and file), the table of
// up to nine channels sharing one frequency axis, their reduced views, the
// palette and pens, and the texts and handles of the message, error and input
// windows. Also the conversions between file positions, screen columns and
// frequencies, and the unit conversion for display.
//
// Index conventions: channel 0-8, slot 9 = no channel / spare; view 0 LOW,
// 1 MED1, 2 MED2, 3 RAW. Integer members are 32 bits (LONG) as in the files.
#pragma once

#include "platform/types.h"

struct DSPDEF {
  BOOL WorkingFileRead_Stat;
  TCHAR Dir_Path[260];
  TCHAR Dir_WkFlnm[200];
  TCHAR VXOIM_TFlnm[200];
  TCHAR DateTime_TStr[500];
  TCHAR DateTime_TFlnm[500];
  BOOL ScrUpdate_Stat;
  BOOL SetCWDPath_Stat;
  BOOL VXOIM_Stat;
  BOOL Dsp_Stat[10];
  BOOL Fl_Stat[10];
  BOOL Dig_Stat[10];
  TCHAR TFlnm[10][200];
  LONG EpochTime_LVal;
  ULONG Fl_Sz[4][10];
  double Mult[10];
  double OffSet[10];
  BOOL FixOffSetAll_Stat;
  BOOL FixOffSet_Stat[10];
  float *Fl_Pt[4][10];
  BOOL VxiVxo_Upd_Stat[10];
  unsigned short RGB[11][3];
  HPEN Pen_Colors[11];
  HBRUSH Brush_Colors[11];
  short Color_No[10];
  int Line_Width;
  BOOL White_Bkg_Stat;
  BOOL DrawPts_Stat;
  double X_Scalar;
  LONG Pts_FSR;
  double Pts_Pxl[4];
  double Init_FrqAbs;
  double Fsr;
  double Frq_Stp[4];
  TCHAR Date_TStr[256];
  TCHAR Time_TStr[256];
  TCHAR Comment_TStr[500];
  short Abs_Units;
  short Abs_Harmonic;
  short Dsp_Units;
  short Dsp_Harmonic;
  TCHAR Abs_Units_TList[4][25];
  TCHAR Abs_Units_TListL[4][25];
  TCHAR Abs_Harmonic_TList[5][25];
  TCHAR Abs_Units_TStr[25];
  TCHAR Abs_Harmonic_TStr[25];
  BOOL SO_TrackBar_Stat;
  BOOL SO_Init_Stat;
  HWND SO_TrackBar_Hwnd;
  double SO_Range[10][2][2];
  short MsgPostKill_LineTot;
  short ErrPostKill_LineTot;
  BOOL MsgPostKill_Stat;
  BOOL MsgPostKill_Keep_Stat;
  BOOL ErrPostKill_Stat;
  BOOL ErrPostKill_Keep_Stat;
  TCHAR MsgPostKill_CmdStr[500];
  TCHAR MsgPostKill_DspStr[500];
  TCHAR MsgPostKill_InputStr[500];
  TCHAR MsgPostKill_DspFullStr[2500];
  TCHAR ErrPostKill_CmdStr[500];
  TCHAR ErrPostKill_DspStr[500];
  TCHAR ErrPostKill_InputStr[500];
  TCHAR ErrPostKill_DspFullStr[2500];
  TCHAR EditPostKill_CmdStr[500];
  TCHAR EditPostKill_DspStr[500];
  TCHAR EditPostKill_InputStr[500];
  TCHAR EditPostKill_FlnmStr[500];
  HWND Analysis_Hwnd;
  HWND Msg_Thread_Hwnd;
  HWND MsgPostKill_Hwnd;
  HWND ErrPostKill_Hwnd;
  HANDLE Msg_Thread_StopEvent;
  HANDLE Msg_Thread_WaitEvent;
  DWORD Msg_Thread_ID;
  DWORD Msg_Thread_ExitCode;
};

extern DSPDEF Dsp;

// Frequency of screen column pos relative to Dsp.Init_FrqAbs.
double ScreenPos2RelFrq(short view, LONG pos);
// Raw file position shown at cursor column pos (rounded half up).
LONG CurPos2FilePos(short view, LONG pos);
// Screen column of a frequency relative to Dsp.Init_FrqAbs.
LONG RelFrq2ScreenPos(short view, double relfrq);
// Absolute frequency of column pos for a data window starting at x_data_init.
double ScreenPos2AbsFrq(short view, LONG x_data_init, LONG pos);
// Cursor column of raw position pos in the current data window.
LONG FilePos2CurPos(short view, LONG pos);
// Column of absolute frequency frq for a data window starting at x_data_init;
// rounds half away from zero.
LONG AbsFrq2ScreenPos(short view, LONG x_data_init, double frq);
// Frequency of raw position pos relative to Dsp.Init_FrqAbs.
double FilePos2RelFrq(short view, LONG pos);
// Absolute frequency of raw position pos.
double FilePos2AbsFrq(short view, LONG pos);
// Raw position of absolute frequency frq, at least 0; for a channel 0-8 at
// most its raw point count, for any other channel value unlimited.
ULONG AbsFrq2FilePos(short active_chn, double frq);
// View point at frequency freq, clamped to 0 .. the raw point count of active_chn.
ULONG SeekFlPos(short view, short active_chn, double freq);
// Absolute frequency of view point pos.
double SeekFlFreq(short view, LONG pos);
// Data window start and cursor column that centre frq in the main plot.
// FALSE (outputs untouched) when the column falls outside the plot.
BOOL AbsFrq2ScreenCtr(short view, short exp_chn, double frq, LONG *x_data_init, LONG *x_cursor);
// D(unit) + D(unit2), D converting from the stored unit and harmonic to the
// display unit and harmonic. (f, -anchor) gives a difference to an anchor.
double Units2Dsp(double unit, double unit2);
