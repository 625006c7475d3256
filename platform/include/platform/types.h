// Basic types of the platform layer: the integer, text and handle types the
// program is written in. LONG is always 32 bits (the file formats' `L` letter);
// `long` is 64 bits on Linux and never stands in for it.
//
// The platform layer gives the program the calls and messages of the system
// it was designed for, under their familiar names, implemented on Linux:
//   types.h    integer, text and handle types, the last error
//   msgbox.h   message boxes through an installable handler
//   thread.h   threads, events, waits, critical sections, ticks  (platform_core)
//   process.h  programs started from argument vectors, command lines
//   file.h     wide file calls over UTF-8 names, line readers, temp names
//   window.h   classes, windows, the message loop, sends across threads (platform_gui)
//   dialog.h   dialogs from template tables, control helpers
//   controls.h the predefined controls and their messages
//   menu.h     menus from tables, pop-up menus
//   gdi.h      device contexts and drawing into each window's image
//   commdlg.h  file pickers
//   print.h    print dialog, printer device contexts, raw printer jobs
//   test.h     test support: answers and input as a user gives them (platform_test)
// platform_core needs no GUI library; platform_gui stands on Qt 6 Widgets and
// PrintSupport (and CUPS for raw jobs). The values of the constants are this
// layer's own; only the names are the familiar ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

// Program text is wide; on Linux wchar_t is 32 bits and file names on disk are UTF-8.
typedef wchar_t TCHAR;
typedef wchar_t WCHAR;
typedef char CHAR;
typedef TCHAR *LPTSTR;
typedef const TCHAR *LPCTSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef wchar_t *LPWSTR;
typedef const wchar_t *LPCWSTR;
typedef DWORD *LPDWORD;
typedef WORD ATOM;
typedef LONG HRESULT;
typedef BOOL *LPBOOL;

// Calling-convention words of the familiar prototypes; they mean nothing here.
#define WINAPI
#define CALLBACK
#define APIENTRY

#ifndef _T
#define _T(x) L##x
#endif
#ifndef TEXT
#define TEXT(x) L##x
#endif

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Handles are opaque pointers to objects of the layer.
struct PlatformWindow;
struct PlatformObject;
typedef PlatformWindow *HWND;
typedef PlatformObject *HANDLE;
typedef struct PlatformGdi *HGDIOBJ;
typedef struct PlatformDc *HDC;
typedef struct PlatformGdi *HPEN;
typedef struct PlatformGdi *HBRUSH;
typedef struct PlatformGdi *HFONT;
typedef struct PlatformGdi *HBITMAP;
typedef struct PlatformMenu *HMENU;
typedef struct PlatformInstance *HINSTANCE;
typedef struct PlatformGdi *HICON;
typedef struct PlatformGdi *HCURSOR;
typedef uint32_t COLORREF;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xff))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xff))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xff))

#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((UINT_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((UINT_PTR)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
typedef RECT *LPRECT;
typedef POINT *LPPOINT;

// Resources (dialogs, menus, bitmaps, icons) are named by a number or a text.
// A number travels in the pointer, as the familiar MAKEINTRESOURCE does.
#define MAKEINTRESOURCE(i) ((LPTSTR)(UINT_PTR)(WORD)(i))
#define IS_INTRESOURCE(p) ((((UINT_PTR)(p)) >> 16) == 0)

// Last error of the calling thread (errno-like codes of this layer).
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_WRITE_FAULT 29
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_ALREADY_EXISTS 183
#define ERROR_CANCELLED 1223
#define ERROR_INVALID_PRINTER_NAME 1801
#define ERROR_NOT_SUPPORTED 50
DWORD GetLastError(void);
void SetLastError(DWORD code);
// The text of an error code, as shown to the user ("THE SYSTEM CANNOT FIND THE FILE ...").
// Writes at most `size` characters including the terminator; returns the length.
DWORD PlatformErrorText(DWORD code, TCHAR *text, DWORD size);
