// Control identifiers of dialog 113 "SCROLL PRINTER (EPSON IMPACT ONLY)", the
// range, averaging, dot density and comment of a strip chart.
#pragma once

#define IDD_SCROLL_PRINT 113

#define IDC_PRT_START 1610    // START POINT
#define IDC_PRT_END 1611      // END POINT
#define IDC_PRT_AVERAGE 1612  // AVERAGE PTS
#define IDC_PRT_DENSITY 1613  // DOT DENSITY (NOT RES), one-row list
#define IDC_PRT_UPDATE 1614   // UPDATE
#define IDC_PRT_PAGES 1615    // NUMBER OF PAGES (shown)
#define IDC_PRT_PRINT 1616    // PRINT: ends the dialog with 1616
#define IDC_PRT_ADVANCE 1617  // ADVANCE: paper forward at once
#define IDC_PRT_RETRACT 1618  // RETRACT: paper back at once
#define IDC_PRT_COMMENT 1619  // PRINTED COMMENT
