// The window record: version texts and program path, the handles of the main
// window, its toolbar and status bar and of the 10 x 3 child plot windows, the
// geometry and data window of every plot, the current view and view types,
// the cursor and cursor window with its statistics, the active channel list,
// the marks of every processing set, the shared drawing buffers and the locks
// of the child windows.
//
// Index conventions: channel 0-8 (9 = none); view 0 LOW, 1 MED1, 2 MED2,
// 3 RAW; child windows [window set 0-9][kind 0 TIME, 1 FREQ, 2 DATA];
// processing sets 0-29, set 0 being the main plot.
#pragma once

#include "platform/thread.h"
#include "platform/types.h"

// Processing sets: set 0 is the main plot, the others belong to workers.
#define VEXA_PROC_SETS 30

// The active channel (0-8; 9: none), the one the read-out, the cursor tools,
// the keys and the simulations' residuals work on. It reads as a short
// anywhere; it changes only through WinActiveChannelMake, so that the cursor
// tools always follow it and the view pass knows that a channel was chosen:
// an assignment anywhere else does not compile. (A whole record copied back,
// as a test's saved state, carries it as it was.)
class ActiveChannelNo {
public:
  constexpr ActiveChannelNo() = default;
  constexpr operator short() const { return no_; }

private:
  friend void WinActiveChannelMake(short c);
  short no_ = 9;
};

struct WINDEF {
  short Vexa_Version_No;
  TCHAR Vexa_Version_TStr[3][16];
  TCHAR Exec_Path[500];
  TCHAR *Exec_Path_Pt;
  HINSTANCE HInstance;
  HWND Parent_Hwnd;
  HWND ToolBar_Hwnd;
  HWND StatusBar_Hwnd;
  HWND Child_Hwnd[10][3];
  HWND ChildToolBar_Hwnd[10][3];
  HWND ChildStatusBar_Hwnd[10][3];
  HDC ParentWin_hDc;
  HDC ParentMem_hDc;
  HDC ChildWin_hDc[10][3];
  HDC ChildMem_hDc[10][3];
  BOOL Child_Stat[10][3];
  BOOL ChildInitPos_Stat[10][3];
  BOOL ChildWinDsp_Stat;
  int Child_XPos[10][3];
  int Child_YPos[10][3];
  int Child_Width[10][3];
  int Child_Height[10][3];
  short X_View;
  LONG X_Data_Init;
  LONG Child_X_Data_Init[10][3];
  LONG Child_X_Data_Ave[10][3];
  LONG X_Data_Sz;
  LONG Y_Data_Sz;
  LONG Page_Pixels;
  float *PM_DrawAry;
  float *PM_DrawAry_Sum;
  float *CM_DrawAry1;
  float *CM_DrawAry2;
  float *CM_DrawAry3;
  float *PM_ChebyAry;
  float *P_DrawAry[9];
  LONG Draw_TotPts;
  LONG Draw_TotPts_Old;
  int ToolBar_YOffSet;
  int ChildToolBar_YOffSet[10][3];
  LONG Child_X_Data_Sz[10][3];
  LONG Child_Y_Data_Sz[10][3];
  double X_Pages[4];
  short View_Type[4][10];
  TCHAR View_Type_TList[4][25];
  TCHAR View_Type_TStr[4][10][25];
  BOOL View_TypeAll_Stat;
  BOOL View_TypeChg_Stat;
  BOOL View_Prep_Stat;
  LONG X_Scr_Lt, X_Scr_Rt;
  LONG Y_Scr_Top, Y_Scr_Bot;
  LONG Child_X_Scr_Lt[10][3], Child_X_Scr_Rt[10][3], Child_Y_Scr_Top[10][3], Child_Y_Scr_Bot[10][3];
  LONG X_Cursor;
  LONG Y_Cursor;
  LONG Child_X_Cursor[10][3], Child_Y_Cursor[10][3];
  LONG CW_X_Width;
  double CW_XFrq_Low, CW_XFrq_High;
  double CW_XFrq_Diff, CW_XFrq_Ctr;
  BOOL CW_Stat;
  BOOL CW_Adj_Stat;
  BOOL CW_Intg_Stat;
  BOOL CW_Line_Stat;
  BOOL CW_XFrq_Ctr_Stat;
  BOOL CW_DopplerLine_Stat;
  BOOL LButton_Down_Stat, MouseDrag_Stat;
  double CW_LoAve[10], CW_HiAve[10], CW_DiffAve[10], CW_LoStdDev[10], CW_HiStdDev[10], CW_DiffStdDev[10],
      CW_MaxVal[10], CW_MinVal[10];
  LONG CW_X1_Save, CW_X2_Save, CW_Y1_Save, CW_Y2_Save;
  LONG Lin_XSave, Lin_YSave;
  BOOL FFT_Stat;
  BOOL Marker_Stat[2];
  BOOL RelFrq_Stat;
  BOOL Child_RelFrq_Stat[10][3];
  float FFT_WinSz;
  double RelFrq_Anchor;
  double Child_RelFrq_Anchor[10][3];
  LONG RelPos_Anchor;
  LONG Child_RelPos_Anchor[10][3];
  double Dsp_Shift;
  ActiveChannelNo Act_ChnNo;  // through WinActiveChannelMake
  short Act_NChns;
  short Act_ChnList[10];
  short Sel_ChnNo;
  TCHAR Chn_Lbl_TList[11][5];
  TCHAR Chn_Lbl_TStr[5];
  LONG Mark_LAry[VEXA_PROC_SETS][2];
  LONG Mark_Save[2];
  LONG Child_Mark_LAry[10][3][3];
  LONG Child_FFTMark_LAry[10][2];
  short BRDLinePen_Color_No;
  short BKGFillBrush_Color_No;
  BOOL CursorInfo_Stat;
  BOOL CursorInfo_Init_Stat;
  HWND CursorInfo_Hwnd;
  CRITICAL_SECTION ChildPaint_lpCritSect;
  CRITICAL_SECTION ChildRead_lpCritSect;
};

extern WINDEF Win;

// Makes channel c (0-8; 9 or any other value: none) the active channel: the
// cursor tools (the cursor information and scalar/offset dialogs) take it at
// their next refresh when it changed. Every call counts as a choice, the
// channel already active too (WinActiveChannelChoices).
void WinActiveChannelMake(short c);
// How many times an active channel was chosen since the start: a view pass
// that put a stand-in in place of a channel taken off the display takes the
// remembered channel back only when nobody chose one meanwhile.
unsigned long WinActiveChannelChoices(void);
