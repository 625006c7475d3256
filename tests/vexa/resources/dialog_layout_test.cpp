// Every registered dialog template, opened offscreen at the default font:
// each control's text fits the control on one line (a label with room for
// more lines may wrap at its blanks), a push button's caption is never broken,
// a number field holds the widest value the program writes into it, a
// one-row list shows one whole entry, and no text, field or box of a check
// box or radio button (captioned or not) runs into another. The values the
// dialogs' own procedures write on the example working set, and the widest
// text of each of their formats, are checked by the whole program's
// DialogLayoutTest (tests/vexa/app/dialog_values_test.cpp). The test also writes one picture of
// all the dialogs, "dialog_sheet.png", into its working folder in the build
// tree (and into the folder named by VEXA_PNG_DIR, when set), for a person to
// look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/test.h"
#include "vexa/resources/display_ids.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/resources/hitran_ids.h"

namespace {

// The widest text a printf number format writes for values of at most
// `digits` places before the point: all eights (the widest digit of a
// proportional face or equal), a minus sign, a two-digit exponent.
std::wstring Widest(const wchar_t *format, int digits = 1) {
  double v = 0;
  for (int i = 0; i < digits; ++i) v = v * 10 + 8;
  v += 0.88888888888888;
  if (std::wcschr(format, L'e')) v = -8.8888888888888e-88;
  else v = -v;
  wchar_t text[64];
  std::swprintf(text, 64, format, v);
  return text;
}

// A field of a template and the widest text the program writes into it.
struct FieldCase {
  int dialog;
  std::vector<int> ids;
  std::wstring text;
};

// The number fields whose formats the program fixes, with the widest value
// each format writes (bands as the dialogs choose between fixed and
// exponent form). Lists: their widest entry.
std::vector<FieldCase> FieldCases() {
  std::vector<FieldCase> cases;
  auto add = [&](int dialog, std::vector<int> ids, std::wstring text) { cases.push_back({dialog, ids, text}); };
  // Simulation control panel: both columns.
  for (int i = 0; i < 2; ++i) {
    add(IDD_SIM_CONTROL, {IDC_SC_SCALAR + i, IDC_SC_OFFSET + i, IDC_SC_SLOPE + i, IDC_SC_LOR + i, IDC_SC_GAU + i},
        Widest(L"%.8le"));
    add(IDD_SIM_CONTROL, {IDC_SC_INTERCEPT + i}, Widest(L"%.9le").substr(1)); // a frequency: never below 0
    add(IDD_SIM_CONTROL, {IDC_SC_OMC + i}, Widest(L"%f", 2));
    add(IDD_SIM_CONTROL, {IDC_SC_SHIFT + i}, Widest(L"%lf", 1));
    add(IDD_SIM_CONTROL, {IDC_SC_FRQSCALAR + i}, Widest(L"%lf", 1).substr(1));
    add(IDD_SIM_CONTROL, {IDC_SC_LINES + i, IDC_SC_ASNLNS + i}, L"888888");
    add(IDD_SIM_CONTROL, {IDC_SC_FUNC + i}, L"LORENTZ");
    add(IDD_SIM_CONTROL, {IDC_SC_EXPCHN + i}, L"N");
  }
  // Scalar, offset and slope of a set: value and bounds in the refresh
  // format (fixed strictly between 0.01 and 100), the intercept always in
  // exponent form.
  std::wstring sos = std::max(Widest(L"%.6lf", 2), Widest(L"%.4le"));
  add(IDD_SIM_SCALAR_OFFSET,
      {IDC_SOS_SCALAR, IDC_SOS_SCALAR_HI, IDC_SOS_SCALAR_LO, IDC_SOS_OFFSET, IDC_SOS_OFFSET_HI, IDC_SOS_OFFSET_LO,
       IDC_SOS_SLOPE, IDC_SOS_SLOPE_HI, IDC_SOS_SLOPE_LO},
      sos.size() > Widest(L"%.4le").size() ? sos : Widest(L"%.4le"));
  add(IDD_SIM_SCALAR_OFFSET, {IDC_SIM_INTERCEPT}, Widest(L"%.9le").substr(1));
  add(IDD_SIM_SCALAR_OFFSET, {IDC_SIM_CHN}, L"N");
  // Line shape: widths in MHz below 1000 in fixed form, the area or peak
  // height in exponent form.
  add(IDD_SIM_LINESHAPE, {IDC_LS_WIDTH, IDC_LS_WIDTH + 1, IDC_LS_HI, IDC_LS_LO, IDC_LS_HI + 2, IDC_LS_LO + 2},
      Widest(L"%.6lf", 3).substr(1));
  add(IDD_SIM_LINESHAPE, {IDC_LS_AREAPEAK_VAL}, Widest(L"%.4e"));
  // Residuals: scale and offset with six places, the moments in exponent form.
  add(IDD_RESIDUALS, {IDC_RES_SCALAR, IDC_RES_OFFSET}, Widest(L"%.6lf", 1));
  add(IDD_RESIDUALS, {IDC_RES_1MOM, IDC_RES_2MOM}, Widest(L"%.8le"));
  // Display scalar and offset: limits and value with five places inside the
  // band, else three in exponent form.
  add(IDD_SCALAR_OFFSET,
      {IDC_SO_SCALAR, IDC_SO_SCALAR_HI, IDC_SO_SCALAR_LO, IDC_SO_OFFSET, IDC_SO_OFFSET_HI, IDC_SO_OFFSET_LO},
      Widest(L"%.5lf", 2));
  add(IDD_SCALAR_OFFSET,
      {IDC_SO_SCALAR, IDC_SO_SCALAR_HI, IDC_SO_SCALAR_LO, IDC_SO_OFFSET, IDC_SO_OFFSET_HI, IDC_SO_OFFSET_LO},
      Widest(L"%.3le"));
  add(IDD_SCALAR_OFFSET, {IDC_SO_CHN}, L"8");
  return cases;
}

INT_PTR CALLBACK StandIn(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

std::wstring Describe(const DLGTEMPLATEDEF *t) {
  std::wostringstream s;
  s << t->id << L" \"" << (t->caption ? t->caption : L"") << L"\"";
  return s.str();
}

std::string Narrow(const std::wstring &w) { return std::string(w.begin(), w.end()); }

class DialogLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    VexaRegisterResources();
  }
};

// The kinds of controls that show a text of their own.
bool ShowsText(const DLGITEMDEF &item) {
  std::wstring cls = item.class_name;
  for (wchar_t &c : cls) c = (wchar_t)towlower(c);
  return cls == L"button" || cls == L"static" || cls == L"edit" || cls == L"listbox";
}

TEST_F(DialogLayoutTest, EveryTextFitsItsControlAndTheSheetShowsEveryDialog) {
  std::vector<const DLGTEMPLATEDEF *> all = TestRegisteredDialogs();
  ASSERT_FALSE(all.empty());
  std::multimap<int, FieldCase> fields;
  for (const FieldCase &c : FieldCases()) fields.emplace(c.dialog, c);
  std::wstring scratch = TestMakeTempFolder();
  ASSERT_FALSE(scratch.empty());
  std::vector<std::wstring> pngs, labels;
  std::vector<std::string> faults;
  for (const DLGTEMPLATEDEF *t : all) {
    const std::wstring name = Describe(t);
    HWND dlg = CreateDialogParam(PlatformInstance(), t->name ? t->name : MAKEINTRESOURCE(t->id), nullptr, StandIn, 0);
    if (dlg == nullptr) {
      faults.push_back(Narrow(name) + ": not created");
      continue;
    }
    ShowWindow(dlg, SW_SHOWNOACTIVATE);
    // Controls the program fills: the widest value each gets.
    std::map<int, std::vector<std::wstring>> shown;
    auto range = fields.equal_range(t->id);
    for (auto it = range.first; it != range.second; ++it)
      for (int id : it->second.ids) shown[id].push_back(it->second.text);
    std::vector<HWND> children = TestChildWindows(dlg);
    if ((int)children.size() != t->item_count) {
      faults.push_back(Narrow(name) + ": not every control was made");
      DestroyWindow(dlg);
      continue;
    }
    // The part of each control its text (or its field) covers, to find texts
    // that run into each other.
    std::vector<RECT> ink(t->item_count, RECT{0, 0, 0, 0});
    for (int i = 0; i < t->item_count; ++i) {
      const DLGITEMDEF &item = t->items[i];
      if (!ShowsText(item)) continue;
      HWND c = children[i];
      std::wstring cls = item.class_name;
      for (wchar_t &ch : cls) ch = (wchar_t)towlower(ch);
      std::vector<std::wstring> texts{item.text ? item.text : L""};
      if (item.id != -1 && shown.count(item.id)) texts = shown[item.id];
      for (const std::wstring &text : texts) {
        if (cls == L"listbox") {
          SendMessage(c, LB_RESETCONTENT, 0, 0);
          if (!text.empty()) {
            SendMessage(c, LB_ADDSTRING, 0, (LPARAM)text.c_str());
            SendMessage(c, LB_ADDSTRING, 0, (LPARAM)L"W");
          }
        } else {
          SetWindowText(c, text.c_str());
        }
        TestTextFit fit = TestControlTextFit(c);
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dlg, &r);
        const DWORD kind = item.style & 0xF;
        const bool label = cls == L"static";
        const bool group = cls == L"button" && kind == BS_GROUPBOX;
        if (label && fit.needed > 0) {
          // A line of text is eight vertical units high.
          RECT line{0, 0, 0, 8 * fit.lines};
          MapDialogRect(dlg, &line);
          r.bottom = std::min(r.bottom, r.top + line.bottom);
        }
        if (label && fit.needed > 0 && fit.lines == 1 && fit.needed < r.right - r.left) {
          int spare = (r.right - r.left) - fit.needed;
          if (kind == SS_CENTER) r.left += spare / 2, r.right -= spare - spare / 2;
          else if (kind == SS_RIGHT) r.left += spare;
          else r.right -= spare;
        }
        // Units round to whole pixels: a pixel's touch is not an overlap.
        if (!group && (fit.needed > 0 || cls == L"edit")) ink[i] = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        // A check box or radio button without a caption draws its box alone.
        RECT mark = TestControlMark(c);
        if (fit.needed == 0 && mark.right > mark.left)
          ink[i] = RECT{r.left + mark.left + 1, r.top + mark.top + 1, r.left + mark.right - 1, r.top + mark.bottom - 1};
        if (fit.needed > fit.room || fit.lines > fit.line_room) {
          std::ostringstream s;
          s << Narrow(name) << " control " << i << " id " << item.id << " \"" << Narrow(text) << "\": needs "
            << fit.needed << " px on " << fit.lines << " line(s), has " << fit.room << " px on " << fit.line_room
            << " need x" << (double)fit.needed / std::max(fit.room, 1);
          faults.push_back(s.str());
        }
      }
    }
    for (int i = 0; i < t->item_count; ++i)
      for (int j = i + 1; j < t->item_count; ++j) {
        const RECT &a = ink[i], &b = ink[j];
        if (a.right <= a.left || b.right <= b.left) continue;
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) {
          std::ostringstream s;
          s << Narrow(name) << ": controls " << i << " \"" << Narrow(t->items[i].text ? t->items[i].text : L"")
            << "\" and " << j << " \"" << Narrow(t->items[j].text ? t->items[j].text : L"") << "\" overlap";
          faults.push_back(s.str());
        }
      }
    TestPump();
    std::wstring png = scratch + L"/" + std::to_wstring(t->id) + L".png";
    if (TestSaveWindowPng(dlg, png)) {
      pngs.push_back(png);
      labels.push_back(name);
    }
    DestroyWindow(dlg);
  }
  for (const std::string &f : faults) ADD_FAILURE() << f;
  std::wstring sheet = L"dialog_sheet.png";
  EXPECT_TRUE(TestSaveContactSheet(pngs, labels, 2400, sheet));
  if (const char *keep = std::getenv("VEXA_PNG_DIR"))
    std::filesystem::copy_file("dialog_sheet.png", std::filesystem::path(keep) / "dialog_sheet.png",
                               std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(pngs.size(), all.size());
  TestRemoveFolder(scratch);
}

}  // namespace
