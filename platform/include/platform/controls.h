// The predefined control classes and their messages and notifications.
//
// Controls are child windows created by a dialog template or CreateWindowEx
// with one of the class names below. They tell their parent what the user did
// through WM_COMMAND (LOWORD control id, HIWORD notification, lParam control
// handle) or, for trackbars and scroll bars, WM_HSCROLL / WM_VSCROLL
// (LOWORD scroll code, HIWORD position for the thumb codes, lParam handle).
//
// Kinds: push button, check box and radio button (automatic ones change their
// own check; the others only notify and the program sets the check), group
// box, static text and colour swatch (painted through WM_CTLCOLORSTATIC),
// edit (read-only, modified mark, focus notifications, multi-line), list box
// (also one row high as a spinner: its top index is its value), combo box,
// trackbar, scroll bar (the program moves the thumb itself), toolbar with
// image strips, status bar with parts.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

// Class names (compared without regard to case).
#define WC_BUTTON L"Button"
#define WC_EDIT L"Edit"
#define WC_STATIC L"Static"
#define WC_LISTBOX L"ListBox"
#define WC_COMBOBOX L"ComboBox"
#define WC_SCROLLBAR L"ScrollBar"
#define TRACKBAR_CLASS L"msctls_trackbar32"
#define TOOLBARCLASSNAME L"ToolbarWindow32"
#define STATUSCLASSNAME L"msctls_statusbar32"

// Buttons.
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BS_CHECKBOX 0x0002u
#define BS_AUTOCHECKBOX 0x0003u
#define BS_RADIOBUTTON 0x0004u
#define BS_3STATE 0x0005u
#define BS_AUTO3STATE 0x0006u
#define BS_GROUPBOX 0x0007u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_TYPEMASK 0x000Fu
#define BS_LEFTTEXT 0x0020u
#define BS_PUSHLIKE 0x1000u
#define BS_MULTILINE 0x2000u
#define BST_UNCHECKED 0x0000u
#define BST_CHECKED 0x0001u
#define BST_INDETERMINATE 0x0002u
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_GETSTATE 0x00F2u
#define BM_SETSTATE 0x00F3u
#define BM_SETSTYLE 0x00F4u
#define BM_CLICK 0x00F5u
#define BN_CLICKED 0
#define BN_DBLCLK 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// Statics.
#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_RIGHT 0x0002u
#define SS_BLACKRECT 0x0004u
#define SS_GRAYRECT 0x0005u
#define SS_WHITERECT 0x0006u
#define SS_BLACKFRAME 0x0007u
#define SS_SIMPLE 0x000Bu
#define SS_LEFTNOWORDWRAP 0x000Cu
#define SS_ETCHEDFRAME 0x0012u
#define SS_TYPEMASK 0x001Fu
#define SS_NOTIFY 0x0100u
#define SS_SUNKEN 0x1000u
#define STN_CLICKED 0

// Edits.
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_MULTILINE 0x0004u
#define ES_UPPERCASE 0x0008u
#define ES_PASSWORD 0x0020u
#define ES_AUTOVSCROLL 0x0040u
#define ES_AUTOHSCROLL 0x0080u
#define ES_NOHIDESEL 0x0100u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u
#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_SCROLLCARET 0x00B7u
#define EM_GETMODIFY 0x00B8u
#define EM_SETMODIFY 0x00B9u
#define EM_GETLINECOUNT 0x00BAu
#define EM_LINEINDEX 0x00BBu
#define EM_LINELENGTH 0x00C1u
#define EM_REPLACESEL 0x00C2u
#define EM_GETLINE 0x00C4u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CFu
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// List boxes. Results: an index, LB_ERR or LB_ERRSPACE.
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LBS_DISABLENOSCROLL 0x1000u
#define LBS_HASSTRINGS 0x0040u
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_RESETCONTENT 0x0184u
#define LB_SETSEL 0x0185u
#define LB_SETCURSEL 0x0186u
#define LB_GETSEL 0x0187u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SELECTSTRING 0x018Cu
#define LB_GETTOPINDEX 0x018Eu
#define LB_FINDSTRING 0x018Fu
#define LB_SETTOPINDEX 0x0197u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_FINDSTRINGEXACT 0x01A2u
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes. Results: an index or CB_ERR.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
#define CB_ERR (-1)
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_SELECTSTRING 0x014Du
#define CB_SETCURSEL 0x014Eu
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5

// Scroll codes of WM_HSCROLL / WM_VSCROLL (scroll bars and trackbars).
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// Scroll bars (the control, and the WS_HSCROLL / WS_VSCROLL bars of a window).
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
#define SBM_SETPOS 0x00E0u
#define SBM_GETPOS 0x00E1u
#define SBM_SETRANGE 0x00E2u
#define SBM_GETRANGE 0x00E3u
// For scroll bar controls `bar` is SB_CTL and `hwnd` the control.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int *min, int *max);
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info);

// Trackbars. Horizontal by default; TBS_VERT puts the minimum at the top.
// TBM_SETRANGE takes MAKELPARAM(min, max) as signed 16-bit halves (-10000..0
// fits); TBM_SETRANGEMIN / TBM_SETRANGEMAX take any int in lParam.
#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
#define TBS_HORZ 0x0000u
#define TBS_TOP 0x0004u
#define TBS_BOTTOM 0x0000u
#define TBS_LEFT 0x0004u
#define TBS_RIGHT 0x0000u
#define TBS_BOTH 0x0008u
#define TBS_NOTICKS 0x0010u
#define TBS_ENABLESELRANGE 0x0020u
#define TBS_NOTHUMB 0x0080u
#define TBM_GETPOS 0x0400u
#define TBM_GETRANGEMIN 0x0401u
#define TBM_GETRANGEMAX 0x0402u
#define TBM_SETTIC 0x0404u
#define TBM_SETPOS 0x0405u      // wParam redraw, lParam position (kept within the range)
#define TBM_SETRANGE 0x0406u
#define TBM_SETRANGEMIN 0x0407u
#define TBM_SETRANGEMAX 0x0408u
#define TBM_CLEARTICS 0x0409u
#define TBM_SETTICFREQ 0x0414u
#define TBM_SETPAGESIZE 0x0415u
#define TBM_GETPAGESIZE 0x0416u
#define TBM_SETLINESIZE 0x0417u
#define TBM_GETLINESIZE 0x0418u

// Toolbars. A button sends WM_COMMAND (its command id, BN_CLICKED) to the parent.
#define CCS_TOP 0x0001u
#define CCS_NOMOVEY 0x0002u
#define CCS_BOTTOM 0x0003u
#define CCS_NORESIZE 0x0004u
#define CCS_ADJUSTABLE 0x0020u
#define TBSTYLE_BUTTON 0x0000u
#define TBSTYLE_SEP 0x0001u
#define TBSTYLE_CHECK 0x0002u
#define TBSTYLE_TOOLTIPS 0x0100u
#define TBSTYLE_FLAT 0x0800u
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_CHECK TBSTYLE_CHECK
#define TBSTATE_CHECKED 0x01u
#define TBSTATE_PRESSED 0x02u
#define TBSTATE_ENABLED 0x04u
#define TBSTATE_HIDDEN 0x08u
struct TBBUTTON {
  int iBitmap;     // image index in the toolbar's image list
  int idCommand;   // command id sent with WM_COMMAND
  BYTE fsState;    // TBSTATE_ bits
  BYTE fsStyle;    // TBSTYLE_ / BTNS_ bits
  DWORD_PTR dwData;
  INT_PTR iString; // -1: no text
};
typedef TBBUTTON *LPTBBUTTON;
struct TBADDBITMAP {
  HINSTANCE hInst; // HINST_COMMCTRL: the standard images; null: nID is an HBITMAP
  UINT_PTR nID;    // bitmap resource id, IDB_ standard list or HBITMAP
};
#define HINST_COMMCTRL ((HINSTANCE)(intptr_t)-1)
#define IDB_STD_SMALL_COLOR 0
#define IDB_STD_LARGE_COLOR 1
// Image indices of the standard list.
#define STD_CUT 0
#define STD_COPY 1
#define STD_PASTE 2
#define STD_UNDO 3
#define STD_REDOW 4
#define STD_DELETE 5
#define STD_FILENEW 6
#define STD_FILEOPEN 7
#define STD_FILESAVE 8
#define STD_PRINTPRE 9
#define STD_PROPERTIES 10
#define STD_HELP 11
#define STD_FIND 12
#define STD_REPLACE 13
#define STD_PRINT 14
#define STD_IMAGE_COUNT 15
#define TB_ENABLEBUTTON 0x0401u   // wParam command id, lParam TRUE/FALSE
#define TB_CHECKBUTTON 0x0402u
#define TB_PRESSBUTTON 0x0403u
#define TB_HIDEBUTTON 0x0404u
#define TB_ISBUTTONENABLED 0x0409u
#define TB_ISBUTTONCHECKED 0x040Au
#define TB_ADDBITMAP 0x0413u      // wParam image count, lParam TBADDBITMAP*; returns first index
                                  // (the toolbar copies the images: a bitmap passed by handle stays the caller's)
#define TB_ADDBUTTONS 0x0414u     // wParam count, lParam TBBUTTON*
#define TB_BUTTONSTRUCTSIZE 0x041Eu
#define TB_SETBITMAPSIZE 0x0420u  // lParam MAKELONG(width, height)
#define TB_AUTOSIZE 0x0421u
#define TB_BUTTONCOUNT 0x0418u
#define TB_GETBUTTON 0x0417u      // wParam index, lParam TBBUTTON*
#define TB_LOADIMAGES 0x0432u     // wParam IDB_ list, lParam HINST_COMMCTRL; returns first index
#define TB_GETITEMRECT 0x041Du    // wParam index, lParam RECT* in toolbar co-ordinates
// Creates a toolbar with `count` buttons whose images are `image_count`
// images of `bitmap_id` (instance `bitmap_instance`), each width x height pixels.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int image_count, HINSTANCE bitmap_instance,
                     UINT_PTR bitmap_id, const TBBUTTON *buttons, int count, int button_width,
                     int button_height, int image_width, int image_height, UINT button_struct_size);

// Status bars. Parts are given by their right edges (-1: to the window's edge).
#define SBARS_SIZEGRIP 0x0100u
#define SB_SETTEXT 0x0401u        // wParam part (low byte) | SBT_ flags, lParam text
#define SB_GETTEXT 0x0402u        // wParam part, lParam buffer; returns the length in LOWORD
#define SB_GETTEXTLENGTH 0x0403u
#define SB_SETPARTS 0x0404u       // wParam count, lParam int right edges
#define SB_GETPARTS 0x0406u
#define SB_SIMPLE 0x0409u
#define SB_SETTIPTEXT 0x0411u     // wParam part, lParam text: the part's tool tip ("" or null: none)
#define SB_GETTIPTEXT 0x0413u     // wParam MAKEWPARAM(part, buffer size), lParam buffer; returns the length
#define SBT_NOBORDERS 0x0100u
#define SBT_POPOUT 0x0200u
// Creates a status bar at the bottom of `parent` with control id `id`.
HWND CreateStatusWindow(LONG style, LPCTSTR text, HWND parent, UINT id);
