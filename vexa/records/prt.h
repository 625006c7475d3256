// The print record of the strip-chart printer: dot density, the plot area of a
// printed page, the raw point range and averaging of a chart and its comment.
#pragma once

#include "platform/types.h"

struct PRTDEF {
  TCHAR Density_TList[4][25];
  TCHAR Density_TStr[25];
  LONG X_Data_Sz, Y_Data_Sz;
  LONG X_Scr_Lt, X_Scr_Rt, Y_Scr_Top, Y_Scr_Bot;
  short Ave_Pts;
  LONG Start_Pt, End_Pt;
  double Num_Pages;
  TCHAR Comment_TStr[500];
};

extern PRTDEF Prt;
