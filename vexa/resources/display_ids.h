// Dialog and control identifiers of the display's dialogs: analysis options
// (101), cursor window information (1330) and display scalar/offset (1200).
// Ranges of per-channel controls start at channel 0.
#pragma once

#define IDD_ANALYSIS 101
#define IDD_CURSOR_INFO 1330
#define IDD_SCALAR_OFFSET 1200

// Analysis options dialog 101.
#define IDC_AN_COLOR 20       // 20-28: colour spinners
#define IDC_AN_SWATCH 60      // 60-68: colour swatches
#define IDC_AN_ACT 1100       // 1100-1108: "ACT CHN" radio buttons
#define IDC_AN_DSP 1110       // 1110-1118: "DSP STAT"
#define IDC_AN_DIG 1120       // 1120-1128: "DIG STAT"
#define IDC_AN_FILENAME 1130  // 1130-1138
#define IDC_AN_SCALAR 1140    // 1140-1148
#define IDC_AN_OFFSET 1150    // 1150-1158
#define IDC_AN_SIZE 1160      // 1160-1168
#define IDC_AN_PAGES 1170     // 1170-1172 LOW, MED1, MED2; 1173 RAW (static)
#define IDC_AN_TYPE 1174      // 1174-1176
#define IDC_AN_ALL 1178
#define IDC_AN_XSCALAR 1180
#define IDC_AN_LINEWIDTH 1181
#define IDC_AN_WHITE 1182
#define IDC_AN_PTS 1183
#define IDC_AN_COMMENT 1184
#define IDC_AN_INITFRQ 1185
#define IDC_AN_FSR 1186
#define IDC_AN_PTSFSR 1187
#define IDC_AN_DATE 1188
#define IDC_AN_TIME 1189
#define IDC_AN_PWD 1190
#define IDC_AN_UNITS 1191
#define IDC_AN_HARM 1192
#define IDC_AN_OPEN 1193
#define IDC_AN_TB 1194
#define IDC_AN_T2F 1200       // 1200-1208
#define IDC_AN_SEL 1260
#define IDC_AN_FIX 1350
#define IDC_AN_NUM 2067
#define IDC_AN_EXT 2332
#define IDC_AN_SAVEVXW 93
#define IDC_AN_APPLY 30

// Cursor window information dialog 1330.
#define IDC_CI_SPIN 20
#define IDC_CI_SWATCH 60
#define IDC_CI_CHN 1260
#define IDC_CI_LOAVE 1331
#define IDC_CI_HIAVE 1332
#define IDC_CI_DIFF 1333
#define IDC_CI_LODEV 1334
#define IDC_CI_HIDEV 1335
#define IDC_CI_SUMDEV 1336
#define IDC_CI_LOW 1337
#define IDC_CI_HIGH 1338
#define IDC_CI_LOFRQ 1339
#define IDC_CI_HIFRQ 1340
#define IDC_CI_CTRFRQ 1341
#define IDC_CI_ADJ 1342
#define IDC_CI_INTG 1343
#define IDC_CI_CTR 1344

// Display scalar/offset dialog 1200.
#define IDC_SO_CHNSPIN 20
#define IDC_SO_CLRSPIN 21
#define IDC_SO_SCALAR_TB 40
#define IDC_SO_OFFSET_TB 41
#define IDC_SO_SWATCH 60
#define IDC_SO_FLNM 1130
#define IDC_SO_OPEN 1193
#define IDC_SO_SCALAR_HI 1204
#define IDC_SO_OFFSET_HI 1205
#define IDC_SO_SCALAR_LO 1206
#define IDC_SO_OFFSET_LO 1207
#define IDC_SO_SCALAR 1210
#define IDC_SO_OFFSET 1211
#define IDC_SO_SCALAR_X2 1213
#define IDC_SO_SCALAR_D2 1214
#define IDC_SO_OFFSET_X2 1217
#define IDC_SO_OFFSET_D2 1218
#define IDC_SO_CHN 1260
#define IDC_SO_FIX 1350
#define IDC_SO_AUTO 1351
#define IDC_SO_FOLLOW 1352    // sent by the offset and scale keys: refresh from the records
#define IDC_SO_CENTER 1353
