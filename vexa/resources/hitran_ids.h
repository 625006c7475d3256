// Dialog and control numbers of the HITRAN conditions dialog (1000), one per
// simulation set. The colour bar (60) and the re-centring button (1353) are
// those of every per-set dialog (simulation_ids.h).
#pragma once

#define IDD_SIM_HITRAN 1000

// Slider columns: self pressure, air pressure, temperature.
#define IDC_HT_SELF_LO 1001
#define IDC_HT_SELF_HI 1002
#define IDC_HT_SELF 1003
#define IDC_HT_AIR_LO 1004
#define IDC_HT_AIR_HI 1005
#define IDC_HT_AIR 1006
#define IDC_HT_TEMP_LO 1007
#define IDC_HT_TEMP_HI 1008
#define IDC_HT_TEMP 1009
#define IDC_HT_SELF_X2 1010
#define IDC_HT_SELF_D2 1011
#define IDC_HT_AIR_X2 1012
#define IDC_HT_AIR_D2 1013
#define IDC_HT_TEMP_X2 1014
#define IDC_HT_TEMP_D2 1015
#define IDC_HT_SELF_TB 40
#define IDC_HT_AIR_TB 41
#define IDC_HT_TEMP_TB 42

#define IDC_HT_HICUT 1016
#define IDC_HT_SELFX 1017
#define IDC_HT_LNS 1018
#define IDC_HT_PATH 1019
#define IDC_HT_DENSITY 1020
#define IDC_HT_MASS 1021
#define IDC_HT_TRANS 1022
#define IDC_HT_OD 1023
#define IDC_HT_TORR 1024
#define IDC_HT_PPM 1025
#define IDC_HT_DOPP 1027
#define IDC_HT_HICUT_STAT 1028
#define IDC_HT_SCAN 1029
#define IDC_HT_TIPS 1030
#define IDC_HT_QT 1031
#define IDC_HT_QT_RATIO 1032
#define IDC_HT_ISONAME 1033
