// The menu bar "MainMenu" of the main window and the right-click menu 10010.
#include "platform/menu.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/tables.h"

// Entries are flat: level 0 is for the bar and level 1 is for the items shown under the last
// MF_POPUP before them. Analysis, RotCalc, VibCalc and Genetic Algorithms are level-0 MF_STRING
// entries, so they are commands on the bar itself with no menu below them. Separators carry id 0
// and no text.
static const MENUITEMDEF main_menu_items[] = {
    {0, MF_POPUP, 0, L"&File"},
    {1, MF_STRING, IDM_TOGGLEPATH, L"&TogglePath"},
    {1, MF_STRING, IDM_OPEN, L"&Open"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, IDM_ASCII_INPUT, L"Ascii &Input"},
    {1, MF_STRING, IDM_ASCII_OUTPUT, L"&Ascii Output"},
    {1, MF_STRING, IDM_SPECIAL_INPUT, L"&Special Input"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, IDM_PRINT, L"&Print"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, IDM_SAVE, L"&Save"},
    {1, MF_STRING, IDM_UPDATE_SAVE, L"Update+&Save"},
    {1, MF_STRING, IDM_EXIT, L"E&xit"},
    {1, MF_STRING, IDM_UPDATE_EXIT, L"&Update+Exit"},
    {0, MF_STRING, IDM_ANALYSIS, L"&Analysis"},
    {0, MF_STRING, IDM_ROTCALC, L"&RotCalc"},
    {0, MF_STRING, IDM_VIBCALC, L"&VibCalc"},
    {0, MF_STRING, IDM_GENETIC, L"&Genetic Algorithms"},
    {0, MF_POPUP, 0, L"&Manipulation"},
    {1, MF_STRING, IDM_CAL_NORM_LINEAR, L"&Cal/Norm/Linear"},
    {1, MF_STRING, IDM_CONVERSION, L"&Conversion"},
    {1, MF_STRING, IDM_AOM_CALIBRATION, L"&AOM Calibration"},
    {0, MF_POPUP, 0, L"&Help"},
    {1, MF_STRING, IDM_ABOUT, L"&About"},
    {1, MF_STRING, IDM_DEBUG_FILE, L"&Debug to File"},
    {1, MF_STRING, IDM_DEBUG_MESSAGE, L"&Debug to Message"},
};

// One level-0 popup holds every entry. The menu is known by its number IDR_RIGHT_CLICK_MENU
// (10010), not by a name, as the table below sets.
static const MENUITEMDEF right_click_items[] = {
    {0, MF_POPUP, 0, L"RIGHT CLICK"},
    {1, MF_STRING, IDM_RC_SCALAR_OFFSET, L"&Dsp Scalar/Offset Dialog"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, IDM_RC_SIM_CONTROL, L"Sim &Control Dialog"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, IDM_RC_CURSOR_INFO, L"&Cursor Info Dialog"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, IDM_RC_ZERO_SECTION, L"&Zero File Section"},
    {1, MF_STRING, IDM_RC_REPLACE_SECTION, L"&Replace File Section"},
    {1, MF_STRING, IDM_RC_ZERO_OFFSET, L"Zero &Offset File"},
};

// The main menu is listed under the name "MainMenu" with number 0, and the right-click menu under
// number 10010 with a null name. Each item count comes from sizeof, so adding or removing an entry
// needs no other edit.
const MENUTEMPLATEDEF VexaMenus[] = {
    {0, L"MainMenu", main_menu_items, (int)(sizeof(main_menu_items) / sizeof(main_menu_items[0]))},
    {IDR_RIGHT_CLICK_MENU, nullptr, right_click_items, (int)(sizeof(right_click_items) / sizeof(right_click_items[0]))},
};
// This is 2, and it is passed with VexaMenus to PlatformRegisterMenus.
const int VexaMenuCount = (int)(sizeof(VexaMenus) / sizeof(VexaMenus[0]));
