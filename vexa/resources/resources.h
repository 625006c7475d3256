// The resources of vexa: the menu "MainMenu" and the right-click menu, the
// dialog templates of the shell, and the toolbar strip, registered with the
// platform layer once at start.
#pragma once

#include "platform/types.h"

// Menu and toolbar command identifiers of the main window.
#define IDM_SCALE_DOUBLE 71
#define IDM_SCALE_HALF 72
#define IDM_VIEW_FINER 73
#define IDM_VIEW_COARSER 74
#define IDM_SCROLL_RIGHT 75
#define IDM_SCROLL_LEFT 76
#define IDM_SIM_A 77
#define IDM_SIM_B 78
#define IDM_SIM_SUM 79
#define IDM_QN_A 80
#define IDM_QN_B 81
#define IDM_MARK_LOW 82
#define IDM_MARK_HIGH 83
#define IDM_TOGGLEPATH 90
#define IDM_OPEN 91
#define IDM_PRINT 92
#define IDM_SAVE 93
#define IDM_UPDATE_SAVE 94
#define IDM_EXIT 95
#define IDM_UPDATE_EXIT 96
#define IDM_DEBUG_FILE 97
#define IDM_DEBUG_MESSAGE 98
#define IDM_ANALYSIS 100
#define IDM_ASCII_OUTPUT 101
#define IDM_ASCII_INPUT 102
#define IDM_CONVERSION 103
#define IDM_AOM_CALIBRATION 104
#define IDM_CAL_NORM_LINEAR 106
#define IDM_ROTCALC 107
#define IDM_VIBCALC 113
#define IDM_SPECIAL_INPUT 115
#define IDM_GENETIC 116
#define IDM_ABOUT 130
#define IDM_RC_SCALAR_OFFSET 10017
#define IDM_RC_SIM_CONTROL 10019
#define IDM_RC_CURSOR_INFO 10020
#define IDM_RC_REPLACE_SECTION 10021
#define IDM_RC_ZERO_SECTION 10022
#define IDM_RC_ZERO_OFFSET 10023

// Resources by number.
#define IDR_RIGHT_CLICK_MENU 10010
#define IDI_VEXA 300
#define IDB_TOOLBAR 301
#define IDD_INFO 300
#define IDD_INPUT 302

// Controls of the message window "INFO" and the input dialog "INPUT".
#define IDC_INFO_TEXT 301
#define IDC_INPUT_PROMPT 303
#define IDC_INPUT_EDIT 304

// Toolbar strip 301: 15 images of 24 x 24 pixels side by side.
#define TOOLBAR_IMAGE_SIZE 24
#define TOOLBAR_IMAGE_COUNT 15

// Registers the menus, dialog templates and bitmaps above with the platform
// layer; a second call does nothing.
void VexaRegisterResources(void);

// The pixels (0xAARRGGBB, row by row) of the toolbar strip, 360 x 24.
const uint32_t *ToolbarStripPixels(void);
