// Dialog templates of the shell: the message window "INFO" (300, modeless,
// also serving as the error window) and the input dialog "INPUT" (302, modal).
#include "platform/dialog.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/tables.h"

// The text panel fills the window above the buttons, spanning 4 to 276 across and 4 to 388 down;
// OK and CANCEL share the row at 394, which ends at 408 inside the 409-unit height.
static const DLGITEMDEF info_items[] = {
    {IDC_INFO_TEXT, WC_STATIC, L"", SS_LEFT | WS_BORDER | WS_CHILD | WS_VISIBLE, 4, 4, 272, 384, 0},
    {IDOK, WC_BUTTON, L"OK", BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 28, 394, 40, 14, 0},
    {IDCANCEL, WC_BUTTON, L"CANCEL", BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 204, 394, 40, 14, 0},
};

// OK is the default push button, so Enter in the edit field acts as OK. The prompt (4 to 196) and
// the edit (200 to 252) share one row.
static const DLGITEMDEF input_items[] = {
    {IDC_INPUT_PROMPT, WC_STATIC, L"", SS_LEFT | WS_BORDER | WS_CHILD | WS_VISIBLE, 4, 8, 192, 12, 0},
    {IDC_INPUT_EDIT, WC_EDIT, L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 8,
     52, 12, 0},
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 104, 24, 40, 14, 0},
};

// Only INFO carries WS_VISIBLE, and only INPUT has DS_MODALFRAME.
const DLGTEMPLATEDEF VexaShellDialogs[] = {
    {IDD_INFO, nullptr, L"INFO", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT, 459, 17, 279, 409,
     L"MS Sans Serif", 8, info_items, (int)(sizeof(info_items) / sizeof(info_items[0]))},
    {IDD_INPUT, nullptr, L"INPUT", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 144, 18, 257, 41,
     L"MS Sans Serif", 8, input_items, (int)(sizeof(input_items) / sizeof(input_items[0]))},
};
// Taken from the array's size, so a template added above is counted without further edits.
const int VexaShellDialogCount = (int)(sizeof(VexaShellDialogs) / sizeof(VexaShellDialogs[0]));
