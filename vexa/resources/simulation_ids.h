// Dialog and control numbers of the simulation control panel (11500) and of
// the per-set dialogs of the synthesis: scalar, offset and slope (1201), sine
// baseline (1203), Chebyshev baseline, power normalisation and chirp (1280)
// and line shape (1300). Per-set controls of the panel come in pairs: id for
// the left column, id + 1 for the right.
#pragma once

#define IDD_SIM_CONTROL 11500
#define IDD_SIM_SCALAR_OFFSET 1201
#define IDD_SIM_SINE 1203
#define IDD_SIM_CHEBY 1280
#define IDD_SIM_LINESHAPE 1300

// Shared by the per-set dialogs: the colour bar, the set letter, the colour
// scroll bar, the channel list, the intercept and the re-centring button.
#define IDC_SIM_SWATCH 60
#define IDC_SIM_SETLBL 762
#define IDC_SIM_RGB 21
#define IDC_SIM_CHN 11503
#define IDC_SIM_INTERCEPT 11515
#define IDC_SIM_CENTER 1353

// Panel 11500 (left column; + 1 for the right column where paired).
#define IDC_SC_SETSCROLL 20
#define IDC_SC_SWATCH 60
#define IDC_SC_RGB 21
#define IDC_SC_SETLBL 762
#define IDC_SC_DSP 11501
#define IDC_SC_EXPCHN 11503
#define IDC_SC_FLNM 11505
#define IDC_SC_LINES 11507
#define IDC_SC_SCALAR 11509
#define IDC_SC_OFFSET 11511
#define IDC_SC_SLOPE 11513
#define IDC_SC_INTERCEPT 11515
#define IDC_SC_SHIFT_STAT 11517
#define IDC_SC_SHIFT 11519
#define IDC_SC_FRQSCALAR 11521
#define IDC_SC_LOR 11532
#define IDC_SC_GAU 11534
#define IDC_SC_NUM 11536
#define IDC_SC_WIDTH 11538
#define IDC_SC_FUNC 11540
#define IDC_SC_EDIT 8730
#define IDC_SC_OPEN 754
#define IDC_SC_RDQOR 8157
#define IDC_SC_ASNLNS 8129
#define IDC_SC_SUM 758
#define IDC_SC_OMC 8127
#define IDC_SC_WRT 750
#define IDC_SC_CLR 752
#define IDC_SC_PUB 774
#define IDC_SC_SOS 8722
#define IDC_SC_SINE 8724
#define IDC_SC_CHEBY 8726
#define IDC_SC_VOIGT 1404
#define IDC_SC_LS 8728
#define IDC_SC_IDV 8732
#define IDC_SC_ACTIVE 768
#define IDC_SC_RES 8720
#define IDC_SC_JKK 8700
#define IDC_SC_FILTER 8718
#define IDC_SC_TDM 8712
#define IDC_SC_TEMP 8714
#define IDC_SC_ABC 8704
#define IDC_SC_CROSS 8708
#define IDC_SC_V3 8734
#define IDC_SC_COR 8706
#define IDC_SC_WDD 8710
#define IDC_SC_QUADQN 8702
#define IDC_SC_QUADTB 8716
#define IDC_SC_QUADDSP 8736
#define IDC_SC_RDF 1407
#define IDC_SC_LBL 770
#define IDC_SC_LBLASN 771
#define IDC_SC_RDSIM 764
#define IDC_SC_RDASN 766
#define IDC_SC_BIN 760
#define IDC_SC_VXS 772
#define IDC_SC_QOR 756
#define IDC_SC_ZERO 776

// Scalar, offset and slope dialog 1201: per column scalar / slope / offset.
#define IDC_SOS_SCALAR 1210
#define IDC_SOS_SLOPE 1211
#define IDC_SOS_OFFSET 1212
#define IDC_SOS_SCALAR_HI 1204
#define IDC_SOS_SLOPE_HI 1205
#define IDC_SOS_OFFSET_HI 1206
#define IDC_SOS_SCALAR_LO 1207
#define IDC_SOS_SLOPE_LO 1208
#define IDC_SOS_OFFSET_LO 1209
#define IDC_SOS_SCALAR_TB 40
#define IDC_SOS_SLOPE_TB 41
#define IDC_SOS_OFFSET_TB 42
#define IDC_SOS_SCALAR_X2 1213
#define IDC_SOS_SCALAR_D2 1214
#define IDC_SOS_SLOPE_X2 1215
#define IDC_SOS_SLOPE_D2 1216
#define IDC_SOS_OFFSET_X2 1217
#define IDC_SOS_OFFSET_D2 1218
#define IDC_SOS_FIX 1350

// Sine baseline dialog 1203, quantity k = 0 amplitude, 1 period, 2 end
// period, 3 phase, 4 damping, 5 chirp time.
#define IDC_SINE_HI 1220    // + k
#define IDC_SINE_LO 1226    // + k
#define IDC_SINE_VALUE 1232 // + k
#define IDC_SINE_X2 1238    // + 2 k; the "/2" button is + 2 k + 1
#define IDC_SINE_TB 40      // + k
#define IDC_SINE_OFS 1250
#define IDC_SINE_FFT 1251
#define IDC_SINE_REL 1252
#define IDC_SINE_SET 1255

// Chebyshev, power normalisation and chirp dialog 1280; k = 0 rate, 1 delay.
#define IDC_CHB_DEF 1281
#define IDC_CHB_ORDER 1282
#define IDC_CHB_SECTIONS 1283
#define IDC_CHB_X2 1285     // + 2 k; "/2" + 2 k + 1
#define IDC_CHB_HI 1289     // + k
#define IDC_CHB_LO 1291     // + k
#define IDC_CHB_VALUE 1293  // + k
#define IDC_CHB_NRM_STAT 1295
#define IDC_CHB_NRM_FLNM 1296
#define IDC_CHB_NRM_MULT 1297
#define IDC_CHB_TB 43       // + k

// Line-shape dialog 1300; k = 0 Gaussian, 1 Lorentzian.
#define IDC_LS_WIDTH 1301   // + k
#define IDC_LS_LO 1303      // + 2 k
#define IDC_LS_HI 1304      // + 2 k
#define IDC_LS_D2 1307      // + 2 k
#define IDC_LS_X2 1308      // + 2 k
#define IDC_LS_NORM 1311
#define IDC_LS_AREAPEAK 1312
#define IDC_LS_AREAPEAK_VAL 1313
#define IDC_LS_TB 40        // + k
