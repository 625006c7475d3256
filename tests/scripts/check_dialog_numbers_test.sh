#!/usr/bin/env bash
# The dialog-number check on a scratch copy of the tree and the program's
# objects of the build given (default build/), the changed sources compiled
# again into the scratch folder: the copy passes, and the reads of a field's
# number past the helpers, planted side by side, are refused, each named by
# its function: a field's text scanned with wcstod, through GetWindowText
# with swscanf, with DlgParseDouble or std::stod; GetDlgItemInt; a field's
# text taken bare (its number scanned elsewhere); the text taken by
# WM_GETTEXT; and a listed function that no longer takes a text. A number
# read through DlgReadDouble and a text's length taken alone pass.
# Usage: bash tests/scripts/check_dialog_numbers_test.sh [build folder]
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-dialog-numbers.sh vexa_dialog_numbers_test

copy_tree vexa qor kaltor nembo kiv platform
use_objects "${1:-$src/build}"

expect_pass

scanned='number read from a field'"'"'s text outside the helpers (read it with DlgReadDouble, DlgReadFloat or the integer reads, which keep the value shown)'
bare='field'"'"'s text taken outside the helpers (read numbers with DlgReadDouble and the other reads, words and names with DlgReadWord or DlgReadText, or list the function in TEXTS with its reason)'

# A listed function that no longer takes a text: the input box's word given
# up.
edit vexa/shell/message_windows.cpp 's|GetDlgItemText(hwndDlg, IDC_INPUT_EDIT, text, 2000);|text[0] = 0;|'

g=vexa/display/gui/residuals.cpp
add $g '#include <cwchar>' '#include <string>' '#include "platform/controls.h"' '#include "platform/dialog.h"' \
  '#include "vexa/resources/dialog_fields.h"'
add $g 'double PlantedWcstod(HWND dlg) {' '  wchar_t t[64];' '  GetDlgItemText(dlg, 7, t, 64);' \
  '  return wcstod(t, nullptr);' '}'
add $g 'double PlantedWindowScan(HWND dlg) {' '  wchar_t t[64];' '  double v = 0;' \
  '  GetWindowText(GetDlgItem(dlg, 7), t, 64);' '  swscanf(t, L"%lf", &v);' '  return v;' '}'
add $g 'double PlantedParse(HWND dlg) {' '  wchar_t t[64];' '  double v = 0;' '  GetDlgItemText(dlg, 7, t, 64);' \
  '  DlgParseDouble(t, &v);' '  return v;' '}'
add $g 'double PlantedStod(HWND dlg) {' '  wchar_t t[64];' '  GetDlgItemText(dlg, 7, t, 64);' \
  '  return std::stod(std::wstring(t));' '}'
add $g 'unsigned PlantedInt(HWND dlg) { return GetDlgItemInt(dlg, 7, nullptr, FALSE); }'
add $g 'void PlantedBare(HWND dlg, wchar_t *t) { GetDlgItemText(dlg, 7, t, 64); }' \
  'double PlantedScanElsewhere(const wchar_t *t) { return wcstod(t, nullptr); }'
add $g 'void PlantedMessage(HWND dlg, wchar_t *t) { SendDlgItemMessage(dlg, 7, WM_GETTEXT, 64, (LPARAM)t); }'
message=$at
add $g 'double PlantedSound(HWND dlg) {' '  double v = 0;' '  DlgReadDouble(dlg, 7, &v);' \
  '  return v + GetWindowTextLength(GetDlgItem(dlg, 7));' '}'

run_check
expect_named "a field's text scanned with wcstod" "$scanned: $g: PlantedWcstod(PlatformWindow*)"
expect_named "GetWindowText and swscanf" "$scanned: $g: PlantedWindowScan(PlatformWindow*)"
expect_named "a field's text parsed by DlgParseDouble" "$scanned: $g: PlantedParse(PlatformWindow*)"
expect_named "a field's text through std::stod" "$scanned: $g: PlantedStod(PlatformWindow*)"
expect_named "GetDlgItemInt" "$g: PlantedInt(PlatformWindow*): GetDlgItemInt"
expect_named "a field's text taken bare" "$bare: $g: PlantedBare(PlatformWindow*, wchar_t*)"
expect_named "the text taken by WM_GETTEXT" "taken by message outside the helpers" "$g:$message:"
expect_named "a listed function that no longer takes a text" \
  "listed function no longer takes a field's text itself (update TEXTS): vexa/shell/message_windows.cpp: EditPostKillTakeWord(PlatformWindow*)"
expect_unnamed "a number read through DlgReadDouble" "PlantedSound"
expect_unnamed "a scan of a text that is no field's" "PlantedScanElsewhere"

exit $fail
