// Common dialogs: the open and save file pickers.
//
// The picker shows the filter pairs of `lpstrFilter` (description and pattern,
// each ended by a zero, the list ended by a second zero; patterns joined by
// ";"), starts with pair nFilterIndex (1-based; 0 means the first), proposes the
// file in lpstrFile (a name, or a path whose folder becomes the start folder)
// and writes the full path of the choice back into lpstrFile with "\" as the
// folder separator, as the program expects. A save picker adds lpstrDefExt
// when the name has no extension and asks before overwriting when
// OFN_OVERWRITEPROMPT is set. Tests answer pickers without any window
// through test.h.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_EXPLORER 0x00080000u
#define OFN_LONGNAMES 0x00200000u

// Errors of CommDlgExtendedError.
#define FNERR_BUFFERTOOSMALL 0x3003u
#define CDERR_GENERALCODES 0x0000u

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCTSTR lpstrFilter;
  LPTSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPTSTR lpstrFile;      // in: proposed name; out: the full path picked
  DWORD nMaxFile;        // size of lpstrFile in characters
  LPTSTR lpstrFileTitle; // out (may be null): the file part of the pick
  DWORD nMaxFileTitle;
  LPCTSTR lpstrInitialDir;
  LPCTSTR lpstrTitle;    // null: "Open" / "Save As"
  DWORD Flags;
  WORD nFileOffset;      // out: index of the file part in lpstrFile
  WORD nFileExtension;   // out: index of the extension in lpstrFile (0 when none)
  LPCTSTR lpstrDefExt;
  LPARAM lCustData;
  void *lpfnHook;
  LPCTSTR lpTemplateName;
};
typedef OPENFILENAME *LPOPENFILENAME;

// TRUE with the answer in the record; FALSE when cancelled (CommDlgExtendedError 0)
// or when the path does not fit nMaxFile (FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
DWORD CommDlgExtendedError(void);

// Hook through which tests answer pickers: called on the GUI thread instead
// of showing a picker; `save` tells which kind. It fills ofn->lpstrFile (as
// the picker would) and returns TRUE, or returns FALSE for a cancel.
typedef BOOL (*PlatformFilePickerHook)(LPOPENFILENAME ofn, BOOL save);
PlatformFilePickerHook PlatformSetFilePickerHook(PlatformFilePickerHook hook);
