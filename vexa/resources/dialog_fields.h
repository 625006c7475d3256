// Moving values between dialog controls and record members: numbers in an edit
// field with the field's own format (fixed inside a magnitude band, exponent
// notation outside it), the exact value kept with a field that shows it
// rounded, checked reads that change a member only when the whole text is a
// finite number of its type, bounded text reads, the edit's modified flag,
// check boxes, and one-row list boxes used as spinners. Every dialog procedure
// uses these instead of its own formatting and scanning (a dialog that reads
// a number from a field's text itself is refused by
// scripts/check-dialog-numbers.sh).
#pragma once

#include <cstddef>

#include "platform/types.h"

// Display format of a number field. A value whose magnitude lies strictly
// between `lo` and `hi` is shown with `fixed`, any other (0 included) with
// `expo`. With `fixed` null the field always uses `expo`; with `expo` null it
// always uses `fixed`.
struct DLGNUMFMT {
  const TCHAR *fixed;
  const TCHAR *expo;
  double lo;
  double hi;
};

// The common number field: "%.8lf" strictly between 1e-5 and 100000, else "%.10le".
extern const DLGNUMFMT DlgNumFmtDefault;

// The text a field of format `fmt` shows for v.
void DlgFormatDouble(TCHAR *dst, size_t dst_sz, double v, const DLGNUMFMT &fmt);

// For the layout test: called with every number a field is given through
// the helpers below, once for each form the field can take (a banded field:
// its fixed and its exponent form), with the printf format of that form and
// the largest magnitude it shows in it (the band's upper end, else the value
// itself); null: nothing is called.
typedef void (*DLGFIELDRECORDER)(HWND dlg, int id, const TCHAR *format, double magnitude);
void DlgSetFieldRecorder(DLGFIELDRECORDER recorder);

// Number fields keep what they were given. A field shows a number rounded to
// its format, but the show helpers below also keep the exact value with the
// control, together with the text shown. A read (DlgReadDouble, DlgReadFloat)
// of a field whose text is still that text, neither set again nor edited
// since, gives the kept value: a field the user did not edit gives back the
// very value the program put into it, however many clicks read the dialog. A
// field whose text was typed, pasted or set by other code (SetDlgItemText,
// the same text included) is read from its text, and the kept value is
// dropped. Showing a value again replaces the kept value; DlgShowLong and
// DlgShowText drop it. It lives with the control (platform window data) and
// goes with it. Only finite values are kept.

// Shows v in field id.
void DlgShowDouble(HWND dlg, int id, double v, const DLGNUMFMT &fmt = DlgNumFmtDefault);
// Shows v with one printf format (for fields that use a single notation).
void DlgShowDoubleAs(HWND dlg, int id, const TCHAR *printf_fmt, double v);
void DlgShowLong(HWND dlg, int id, long long v);
void DlgShowText(HWND dlg, int id, const TCHAR *text);

// Parses a whole text (blanks around it allowed) as a finite double or as an
// integer within [lo, hi]; FALSE (value untouched) for anything else.
BOOL DlgParseDouble(const TCHAR *text, double *value);
BOOL DlgParseInteger(const TCHAR *text, long long lo, long long hi, long long *value);

// Reads field id into the member: the value the field was shown with while
// its text is unchanged (see above), else its text. The member changes only
// when the field holds a finite number (an integer in the member's range for
// the integer forms); otherwise the member keeps its value and FALSE is
// returned. No message: the caller refreshes the field from the member, which
// shows the kept value. A float member shown through the helpers reads back
// its exact float.
BOOL DlgReadDouble(HWND dlg, int id, double *member);
BOOL DlgReadFloat(HWND dlg, int id, float *member);
BOOL DlgReadLong(HWND dlg, int id, LONG *member);
BOOL DlgReadULong(HWND dlg, int id, ULONG *member);
BOOL DlgReadShort(HWND dlg, int id, short *member);
BOOL DlgReadInt(HWND dlg, int id, int *member);
// TRUE while field id shows, unchanged, the text a number show helper gave it
// (its kept value stands). For a field that shows its member converted
// (scaled, shifted, as a difference): converting the read value back may
// differ from the member in its last bits, so such a member is taken only
// from a field that is not unedited.
BOOL DlgFieldUnedited(HWND dlg, int id);
// Field id shows *member as its difference to a base value (member - base),
// the base having been `base_before` when the field was shown and being
// `base_now`. An edited field gives the typed difference added to base_now;
// a field left alone moves the member by the base's change (the difference
// shown stays), so that the member keeps its whole value while the base
// stays. FALSE, the member kept, when an edited field holds no number.
BOOL DlgReadDifference(HWND dlg, int id, double *member, double base_before, double base_now);

// Reads field id into a fixed text member of member_sz characters. A text that
// does not fit is refused with a Warning naming `what`; the member is kept.
BOOL DlgReadText(HWND dlg, int id, TCHAR *member, size_t member_sz, const TCHAR *what);
template <size_t N>
inline BOOL DlgReadText(HWND dlg, int id, TCHAR (&member)[N], const TCHAR *what) {
  return DlgReadText(dlg, id, member, N, what);
}

// Reads the first word of field id (blanks before it skipped, the word ends at
// the next blank) into a text member of member_sz characters. An empty field
// gives FALSE with *empty set (when not null) and the member kept; a word that
// does not fit is refused with a Warning naming `what` and the member kept.
BOOL DlgReadWord(HWND dlg, int id, TCHAR *member, size_t member_sz, const TCHAR *what, BOOL *empty = nullptr);
template <size_t N>
inline BOOL DlgReadWord(HWND dlg, int id, TCHAR (&member)[N], const TCHAR *what, BOOL *empty = nullptr) {
  return DlgReadWord(dlg, id, member, N, what, empty);
}

// TRUE when the user changed field id since it was last filled or taken; the
// modified flag is cleared. Fields are read back on EN_KILLFOCUS only when this
// says so, so a field shown rounded is never written back over its member.
BOOL DlgTakeModified(HWND dlg, int id);
// Clears the modified flag of field id (after a refresh filled it).
void DlgClearModified(HWND dlg, int id);

// Check boxes.
void DlgShowCheck(HWND dlg, int id, BOOL on);
BOOL DlgReadCheck(HWND dlg, int id);

// One-row list boxes used as spinners: the entry shown at the top is the value.
// Fills the box with `count` entries of a fixed-width word list (rows of
// `width` characters), stopping early at an entry "EOL", and shows entry
// `value` (clamped into the list).
void DlgSpinnerFill(HWND dlg, int id, const TCHAR *tlist, size_t width, int count, int value);
template <size_t R, size_t W>
inline void DlgSpinnerFill(HWND dlg, int id, const TCHAR (&tlist)[R][W], int value) {
  DlgSpinnerFill(dlg, id, &tlist[0][0], W, (int)R, value);
}
// Shows entry `value` (clamped into the list).
void DlgSpinnerShow(HWND dlg, int id, int value);
// The entry shown (0 when the box is empty).
int DlgSpinnerValue(HWND dlg, int id);
