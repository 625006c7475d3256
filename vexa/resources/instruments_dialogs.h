// Dialog and control identifiers of the instrument dialogs: 1270 "TIME/FREQ
// TRANSFORM PRMS" (one modeless dialog per channel) and 210 "FTMW
// CONVERSION DIALOG".
#pragma once

#define IDD_TRANSFORM 1270
#define IDD_FTMW 210

// Dialog 1270.
#define IDC_TF_SWATCH 60
#define IDC_TF_STAT 1209
#define IDC_TF_FFT 1210
#define IDC_TF_TIMEFLNM 1211
#define IDC_TF_REIMPH 1212
#define IDC_TF_TUKEY 1213
#define IDC_TF_TUKEYPRM 1214
#define IDC_TF_HORZINTV 1215
#define IDC_TF_ASSOC 1216
#define IDC_TF_RATE 1217
#define IDC_TF_DELAY 1218
#define IDC_TF_UNWRAP 1219
#define IDC_TF_FRQSZ 1220
#define IDC_TF_PHASEFIT 1221
#define IDC_TF_RES 1222
#define IDC_TF_CYCS 1223
#define IDC_TF_UPPER0 1230   // 1230-1233: upper ends of the slider ranges
#define IDC_TF_LOWER0 1234   // 1234-1237: lower ends
#define IDC_TF_VALUE0 1238   // 1238-1241: "PHASE^0" to "PHASE^3"
#define IDC_TF_SLIDER0 40    // 40-43: "TrackBarA" to "TrackBarD"
#define IDC_TF_TIMES2_0 50000  // 50000, 50002, 50004, 50006: "x2"
#define IDC_TF_HALF0 50001     // 50001, 50003, 50005, 50007: "/2"
#define IDC_TF_CENTER 1353

// Dialog 210.
#define IDC_FTMW_OPEN 10162
#define IDC_FTMW_INFLNM 10180
#define IDC_FTMW_BINFLNM 10181
#define IDC_FTMW_ASCII 10182
#define IDC_FTMW_ASCIIFLNM 10183
#define IDC_FTMW_CONVERT 10184
