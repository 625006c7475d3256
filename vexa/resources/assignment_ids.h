// Dialog and control numbers of the assignment dialogs of a simulation set:
// the JKK QN dialog (800, with F/M labels 801), the filter dialog (802), the
// combination-difference dialog (744, with F/M labels 745), the quadrupole QN
// dialog (8002) and the residuals dialog (9001). Row controls come in runs:
// the control of row r (0-4) is the first id + r, the quantum numbers of row
// r are the first id + 6r + q (q 0-5: J' Ka' Kc' J" Ka" Kc"), the F/M labels
// the first id + 2r (upper) and + 1 (lower).
#pragma once

#define IDD_JKK_QN 800
#define IDD_JKK_FM_QN 801
#define IDD_JKK_FILTER 802
#define IDD_JKK_CD 744
#define IDD_JKK_FM_CD 745
#define IDD_QUAD_QN 8002
#define IDD_RESIDUALS 9001

// Shared by the assignment dialogs.
#define IDC_ASN_SWATCH 60
#define IDC_ASN_SCROLL 20
#define IDC_ASN_HEADING 10
#define IDC_ASN_SEL 810      // 810-814 row selectors
#define IDC_ASN_BAND 815     // 815-819
#define IDC_ASN_QN 820       // 820-849
#define IDC_ASN_FM 850       // 850-859
#define IDC_ASN_ITN 860      // 860-864
#define IDC_ASN_SIMFRQ 870   // 870-874
#define IDC_ASN_EXPFRQ 880   // 880-884 (observed - calculated in 744/745)
#define IDC_ASN_EXPUNC 890   // 890-894
#define IDC_ASN_CALL 895
#define IDC_ASN_ASSIGN 896
#define IDC_ASN_CLEAR 897
#define IDC_ASN_OMC 8168
#define IDC_ASN_UNC 8169

// JKK QN dialog.
#define IDC_JKK_CALC 8153
#define IDC_JKK_AUTOCTR 8164
#define IDC_JKK_ITNORDER 8167
#define IDC_JKK_ASNLIST 8170
#define IDC_JKK_CD 746

// Filter dialog.
#define IDC_FLT_QN 780
#define IDC_FLT_BRANCH 781
#define IDC_FLT_VALUE 782

// Combination-difference dialog.
#define IDC_CD_LS 747
#define IDC_CD_US 748
#define IDC_CD_LOOP 749
#define IDC_CD_FIX 778
#define IDC_CD_ALL 898

// Quadrupole QN dialog.
#define IDC_QQN_ITNCUT 865
#define IDC_QQN_2ND 8813
#define IDC_QQN_WIN 8824

// Residuals dialog.
#define IDC_RES_1ST 9010
#define IDC_RES_2ND 9011
#define IDC_RES_AVE 9012
#define IDC_RES_RMS 9013
#define IDC_RES_1MOM 9014
#define IDC_RES_2MOM 9015
#define IDC_RES_SCALAR 9016
#define IDC_RES_OFFSET 9017
#define IDC_RES_WRITE 9018
#define IDC_RES_LIMIT 2341
#define IDC_RES_LO 3502
#define IDC_RES_HI 3503
