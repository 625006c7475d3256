// Dialog and control numbers of the fit dialogs: the Voigt fit dialog (1401),
// the Voigt+ dialog (1402), the ringdown fit dialog (1406) and the cavity
// mode structure dialog (10300).
#pragma once

// Dialog numbers: 1401 and 1402 are the two Voigt dialogs, 1406 the ringdown fit and 10300 the
// cavity mode dialog. The cavity dialog's controls (10302 up) and IDC_RD_MODECALC (10301) follow
// 10300 directly.
#define IDD_LSF_VOIGT 1401
#define IDD_LSF_VOIGT2 1402
#define IDD_LSF_RDF 1406
#define IDD_RDF_CAVITY 10300

// Shared by several fit dialogs.
#define IDC_FIT_BAR 60            // strip painted in the set's colour
// Shared ids must mean the same control in every fit dialog that holds them, so a handler can act
// on the number without checking which dialog sent it.
#define IDC_FIT_SEG_SZ 1500
#define IDC_FIT_SEQ_SZ 1501
#define IDC_FIT_UPD 1502
#define IDC_FIT_CRIT 1504
#define IDC_FIT_CHISQ 1505
#define IDC_FIT_DELTA 1506
#define IDC_FIT_CYC 1511
#define IDC_FIT_ABORT 1516
#define IDC_FIT_SEQFIT 1521
#define IDC_FIT_RUN 1522
// The same numbers 3502 and 3503 are the LOW PT LIMIT and HIGH PT LIMIT edits of the
// genetic-algorithm options dialog.
#define IDC_FIT_LO_LIM 3502
#define IDC_FIT_HI_LIM 3503
// Has the same value, 772, as IDC_LV2_DEFSIM below.
#define IDC_FIT_VXS 772

// Voigt fit dialog 1401. The parameter rows hold a check box (stat), a value
// and a deviation field with the ids base + row, base 1420 / 1440 / 1460.
#define IDC_LV_STAT 1420
// A row n has its check box at 1420 + n, its value at 1440 + n and its deviation at 1460 + n. For
// example, LV_ROW_LOR (3) gives 1423, 1443 and 1463. A row must stay below 20, or its ids run into
// the next base; the highest row used is 19.
#define IDC_LV_VALUE 1440
#define IDC_LV_SD 1460
#define LV_ROW_ITN 0
#define LV_ROW_CTR 1
#define LV_ROW_GAU 2
#define LV_ROW_LOR 3
#define LV_ROW_SLP 5
#define LV_ROW_OFS 6
#define LV_ROW_SCL 7
#define LV_ROW_AMP 8
#define LV_ROW_PER 9
#define LV_ROW_PHA 10
#define LV_ROW_T1 11
#define LV_ROW_TS 12
#define LV_ROW_WT 13
#define LV_ROW_PCA 14
#define LV_ROW_PCB 15
#define LV_ROW_PCC 16
#define LV_ROW_SHIFT 19
#define IDC_LV_ADDPRMS 1403
#define IDC_LV_SINE_STAT 1415
#define IDC_LV_TEMP_STAT 1416
#define IDC_LV_TDM_STAT 1417
#define IDC_LV_SIGMA 1503
#define IDC_LV_ALL 1507
#define IDC_LV_SEL 1510
#define IDC_LV_LOG 1524
#define IDC_LV_FUNC 1525
#define IDC_LV_NRM 1526
#define IDC_LV_DEVSCL 1543
#define IDC_LV_EXPT 11503
#define IDC_LV_LINES 11507

// Voigt+ dialog 1402.
#define IDC_LV2_SIM_SCROLL 20
#define IDC_LV2_GRP_SCROLL 21
#define IDC_LV2_ADDLN_SCROLL 22
#define IDC_LV2_GROUP 1409
#define IDC_LV2_GRP_ITN 1411
#define IDC_LV2_GRP_UNC 1412
// Row 4 of the same base scheme (1420 + 4, 1440 + 4, 1460 + 4). The Voigt rows above leave this
// row out.
#define IDC_LV2_XE_STAT 1424
#define IDC_LV2_XE 1444
#define IDC_LV2_XE_SD 1464
#define IDC_LV2_LOGFLNM 1508
#define IDC_LV2_INIT 1509
#define IDC_LV2_VIB_STAT 1512
#define IDC_LV2_VIB_TEMP 1513
#define IDC_LV2_PF_E 1514
#define IDC_LV2_PF_A 1515
#define IDC_LV2_COMB 1517
#define IDC_LV2_VIB_UPD 1518
#define IDC_LV2_UMOR 1519
#define IDC_LV2_XCUT 1520
#define IDC_LV2_PRES 1527
#define IDC_LV2_TEMP 1528
#define IDC_LV2_PATH 1529
#define IDC_LV2_PRES_FLNM 1530
#define IDC_LV2_TEMP_FLNM 1531
#define IDC_LV2_PATH_FLNM 1532
#define IDC_LV2_PATH_SCL 1533
#define IDC_LV2_ITNCUT 1534
#define IDC_LV2_HTLINES 1535
#define IDC_LV2_EOM 1536
#define IDC_LV2_EOM_CTR 1537
#define IDC_LV2_EOM_SCL 1538
#define IDC_LV2_ADDLN 1539
#define IDC_LV2_ADDLN_FRQ 1540
#define IDC_LV2_ADDLN_ITN 1541
#define IDC_LV2_AVE 1542
#define IDC_LV2_READ 766
#define IDC_LV2_WRITE 750
#define IDC_LV2_DEFSIM 772
// Same number as the SIM UPD list of the genetic-algorithm options dialog.
#define IDC_LV2_SIM 20036
#define IDC_LV2_BINS 11543
#define IDC_LV2_BINS_TOT 11544
#define IDC_LV2_PRES_LO 11545
#define IDC_LV2_PRES_HI 11546
#define IDC_LV2_TEMP_LO 11547
#define IDC_LV2_TEMP_HI 11548
#define IDC_LV2_UPDSIM 11549

// Ringdown fit dialog 1406.
#define IDC_RD_MODECALC 10301
// Each triplet runs amplitude, rate, offset. So the value id is its VAR id + 3 and the deviation
// id is VAR + 6; for example, rate gives 10456, 10459 and 10462.
#define IDC_RD_HORZSTP 10453
#define IDC_RD_VAR_AMP 10455
#define IDC_RD_VAR_RATE 10456
#define IDC_RD_VAR_OFS 10457
#define IDC_RD_AMP 10458
#define IDC_RD_RATE 10459
#define IDC_RD_OFS 10460
#define IDC_RD_AMP_SD 10461
#define IDC_RD_RATE_SD 10462
#define IDC_RD_OFS_SD 10463
#define IDC_RD_AMPTRIG 10468
#define IDC_RD_AMPTRIG_LVL 10469
#define IDC_RD_INITZERO 10470
#define IDC_RD_INITZERO_PTS 10471

// Cavity mode structure dialog 10300.
#define IDC_CM_LENGTH 10302
#define IDC_CM_RADIUS 10303
#define IDC_CM_FSR 10304
#define IDC_CM_FSR_PTS 10305
#define IDC_CM_FSR_OFS 10306
#define IDC_CM_PLUS 10307
#define IDC_CM_MINUS 10308
#define IDC_CM_QMAX 10309
#define IDC_CM_MMAX 10310
#define IDC_CM_NMAX 10311
#define IDC_CM_ORDER 10312
#define IDC_CM_MWFRQ 10313
// Slider ids 40 and 41, the same pair the display scalar/offset dialog uses for its two sliders.
#define IDC_CM_OFS_TB 40
#define IDC_CM_PTS_TB 41
