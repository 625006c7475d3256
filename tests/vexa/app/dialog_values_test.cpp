// The dialogs on the example working set, opened as the user opens them (the
// menu's modal dialogs, the right-click menu's panels, the simulation control
// panel and the dialogs its column A opens), each with its own procedure:
// every value field holds the value the example puts there, and the widest
// text each number format the procedure used can write (all digits 8, a
// minus sign, a two-digit exponent; fixed forms with as many places before
// the point as the field's band or value has). The templates' captions are
// checked by the resources' layout test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "example_session.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/display/display_links.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/fitting_ids.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/shell/message_windows.h"
#include "vexa/simulation/gui/simulation_gui.h"

namespace {

const int kRotorReadFile = 8150; // "READ FILE" of the rigid rotor options dialog

// Buttons of a modal dialog that open modal dialogs of their own, and the
// button of that one that opens the next (0: none).
struct Nested {
  int dialog_command, button, inner_button;
};
const Nested kNested[] = {
    {IDM_ROTCALC, 108, 110}, // NON-RR PRMS (201), its CUBIC PRMS (202)
    {IDM_ROTCALC, 111, 0},   // CDIF (209)
    {IDM_ROTCALC, 112, 0},   // QUAD PRMS (8000)
    {IDM_GENETIC, 117, 0},   // rigid rotor parameters (20004)
    {IDM_GENETIC, 118, 0},   // non-rigid rotor parameters (20005)
};

// The number forms the field helpers gave each field of each dialog window.
struct Form {
  std::wstring format;
  double magnitude;
};
std::mutex g_forms_mutex;
std::map<HWND, std::map<int, std::vector<Form>>> g_forms;

void RecordForm(HWND dlg, int id, const TCHAR *format, double magnitude) {
  std::lock_guard<std::mutex> lock(g_forms_mutex);
  std::vector<Form> &forms = g_forms[dlg][id];
  for (Form &f : forms)
    if (f.format == format) {
      f.magnitude = std::max(f.magnitude, magnitude);
      return;
    }
  forms.push_back({format, magnitude});
}

// The widest text `format` writes for magnitudes up to `magnitude`.
std::wstring WidestText(const std::wstring &format, double magnitude) {
  int digits = 1;
  for (double m = std::floor(std::isfinite(magnitude) ? magnitude : 0); m >= 10; m /= 10) digits++;
  double eights = 0;
  for (int i = 0; i < digits; i++) eights = eights * 10 + 8;
  wchar_t text[128] = {};
  const wchar_t conversion = format.empty() ? L'f' : format.back();
  if (conversion == L'd') swprintf(text, 128, format.c_str(), (long long)eights);
  else if (conversion == L'e' || conversion == L'E') swprintf(text, 128, format.c_str(), -8.8888888888888888e-88);
  else swprintf(text, 128, format.c_str(), -(eights + 0.88888888888888));
  return text;
}

std::string Narrow(const std::wstring &w) { return PlatformToUtf8(w); }

std::wstring Lower(const TCHAR *text) {
  std::wstring s = text ? text : L"";
  for (wchar_t &c : s) c = (wchar_t)towlower(c);
  return s;
}

std::wstring WindowText(HWND hwnd) {
  TCHAR text[1000] = {};
  GetWindowText(hwnd, text, 1000);
  return text;
}

// The template a dialog window was made from: its caption and its controls.
const DLGTEMPLATEDEF *TemplateOf(HWND dlg) {
  const std::wstring caption = WindowText(dlg);
  const size_t controls = TestChildWindows(dlg).size();
  for (const DLGTEMPLATEDEF *t : TestRegisteredDialogs())
    if (t->caption && caption == t->caption && (size_t)t->item_count == controls) return t;
  return nullptr;
}

class DialogValues {
public:
  // Checks every value field of dialog window `dlg` once.
  void Check(HWND dlg) {
    if (!IsWindow(dlg) || checked_.count(dlg)) return;
    checked_.insert(dlg);
    const DLGTEMPLATEDEF *t = TemplateOf(dlg);
    if (t == nullptr) {
      faults_.push_back("a dialog \"" + Narrow(WindowText(dlg)) + "\" matches no template");
      return;
    }
    covered_.insert(t->id);
    std::map<int, std::vector<Form>> forms;
    {
      std::lock_guard<std::mutex> lock(g_forms_mutex);
      forms = g_forms[dlg];
    }
    const std::vector<HWND> kids = TestChildWindows(dlg);
    for (int i = 0; i < t->item_count && i < (int)kids.size(); ++i) {
      const DLGITEMDEF &item = t->items[i];
      const std::wstring cls = Lower(item.class_name);
      if (cls != L"edit" && cls != L"static") continue;
      const std::wstring shown = WindowText(kids[i]);
      // A label keeps its caption: the resources' layout test checks those.
      const bool value = cls == L"edit" || forms.count(item.id) || shown != (item.text ? item.text : L"");
      if (!value) continue;
      std::vector<std::pair<std::wstring, std::wstring>> texts{{L"the example's value", shown}};
      if (item.id != -1 && forms.count(item.id))
        for (const Form &f : forms[item.id]) texts.push_back({L"widest " + f.format, WidestText(f.format, f.magnitude)});
      for (const auto &[what, text] : texts) {
        if (text.empty()) continue;
        SetWindowText(kids[i], text.c_str());
        TestTextFit fit = TestControlTextFit(kids[i]);
        if (fit.needed > fit.room || fit.lines > fit.line_room) {
          std::ostringstream s;
          s << t->id << " \"" << Narrow(t->caption) << "\" control " << item.id << ", " << Narrow(what) << " \""
            << Narrow(text) << "\": needs " << fit.needed << " px, has " << fit.room;
          faults_.push_back(s.str());
        }
      }
      SetWindowText(kids[i], shown.c_str());
    }
  }
  // Checks every shown dialog not checked yet.
  void CheckNew() {
    TestPump();
    // Dialogs only: the child plot windows have no template.
    for (HWND w : TestTopLevelWindows())
      if (w != Win.Parent_Hwnd && IsWindowVisible(w) && TemplateOf(w) != nullptr) Check(w);
  }
  const std::vector<std::string> &Faults() const { return faults_; }
  const std::set<int> &Covered() const { return covered_; }

private:
  std::set<HWND> checked_;
  std::set<int> covered_;
  std::vector<std::string> faults_;
};

class DialogLayoutTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ExampleProgramSetUp(); }
};

TEST_F(DialogLayoutTest, EveryValueFieldHoldsTheExamplesValueAndTheWidestItsFormatWrites) {
  TempDir dir("vexa_dialog_values_");
  TestBoxResponderInstall(IDOK);
  StartExampleSession(dir);
  if (HasFatalFailure()) return;
  DlgSetFieldRecorder(RecordForm);
  DialogValues values;

  // The menu's modal dialogs (a file picker on the way is cancelled).
  for (int command : {IDM_ANALYSIS, IDM_CONVERSION, IDM_ASCII_INPUT, IDM_AOM_CALIBRATION, IDM_CAL_NORM_LINEAR,
                      IDM_ROTCALC, IDM_VIBCALC, IDM_SPECIAL_INPUT, IDM_GENETIC}) {
    bool ran = false;
    TestFilePickerReset();
    TestDriveNextModal([&](HWND dlg) {
      ran = true;
      if (command == IDM_ROTCALC) {
        // As in the walkthrough: the band's constants read from Band.in, in
        // cm-1, shown beside the defaults (the forms of both are kept).
        TestFilePickerAnswer(PlatformFromUtf8((dir.Path() / "work" / "Band.in").string()));
        TestBoxResponderQueue(IDYES);
        TestClick(dlg, kRotorReadFile);
        SendMessage(dlg, WM_INITDIALOG, 0, 0);
      }
      values.Check(dlg);
      for (const Nested &n : kNested) {
        if (n.dialog_command != command) continue;
        TestDriveNextModal([&](HWND inner) {
          values.Check(inner);
          if (n.inner_button == 0) return;
          TestDriveNextModal([&](HWND innermost) { values.Check(innermost); });
          TestClick(inner, n.inner_button);
        });
        TestClick(dlg, n.button);
      }
    });
    TestMenuCommand(Win.Parent_Hwnd, command);
    TestPump();
    EXPECT_TRUE(ran) << "menu command " << command << " opened no modal dialog";
  }
  // The right-click menu's panels and the simulation control panel.
  for (int command : {IDM_RC_SCALAR_OFFSET, IDM_RC_CURSOR_INFO, IDM_RC_SIM_CONTROL}) {
    SendMessage(Win.Parent_Hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    values.CheckNew();
  }
  HWND panel = Sim.Control_Hwnd;
  ASSERT_NE(panel, nullptr);
  // The dialogs of set A, one check box of column A after the other.
  for (int box : {IDC_SC_SOS, IDC_SC_SINE, IDC_SC_CHEBY, IDC_SC_LS, IDC_SC_RES, IDC_SC_JKK, IDC_SC_FILTER,
                  IDC_SC_TDM, IDC_SC_TEMP, IDC_SC_ABC, IDC_SC_CROSS, IDC_SC_V3, IDC_SC_COR, IDC_SC_WDD,
                  IDC_SC_QUADQN, IDC_SC_QUADTB, IDC_SC_VOIGT, IDC_SC_RDF}) {
    TestClick(panel, box);
    values.CheckNew();
  }
  // The HITRAN conditions of set A, and the dialogs the fit dialogs open:
  // Voigt+ and the cavity modes.
  Sim.HT_TrackBar_Stat[0] = 1;
  SimModelessDialogUpdate(0, TRUE);
  values.CheckNew();
  if (Lsf.VoigtDialog_Hwnd[0] != nullptr) TestClick(Lsf.VoigtDialog_Hwnd[0], IDC_LV_ADDPRMS);
  if (Lsf.RdfDialog_Hwnd[0] != nullptr) TestClick(Lsf.RdfDialog_Hwnd[0], IDC_RD_MODECALC);
  values.CheckNew();
  // The combination differences of set A (from its JKK QN dialog), the time
  // to frequency transform of window set 0, and the input window.
  if (Sim.Jkk_QN_Hwnd[0] != nullptr) TestClick(Sim.Jkk_QN_Hwnd[0], IDC_JKK_CD);
  values.CheckNew();
  if (DisplayLink.ExpTransformPrmDialog != nullptr) DisplayLink.ExpTransformPrmDialog(0, TRUE, Win.Parent_Hwnd);
  values.CheckNew();
  bool input = false;
  TestDriveNextModal([&](HWND dlg) {
    input = true;
    values.Check(dlg);
  });
  DspEditPostKillDialog();
  EXPECT_TRUE(input);
  // The message window, made hidden at start-up.
  if (Dsp.MsgPostKill_Hwnd != nullptr) values.Check(Dsp.MsgPostKill_Hwnd);
  DlgSetFieldRecorder(nullptr);

  for (const std::string &f : values.Faults()) ADD_FAILURE() << f;
  for (int id : {101, 112, 200, 201, 202, 211, 302, 744, 1000, 1201, 1270, 1300, 1402, 8000, 9001, 10300, 11500, 20004})
    EXPECT_TRUE(values.Covered().count(id)) << "dialog " << id << " was not opened";
  std::ostringstream covered;
  for (int id : values.Covered()) covered << id << " ";
  RecordProperty("dialogs", covered.str());

  TestBoxResponderRemove();
  TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
  for (HWND w : TestTopLevelWindows())
    if (w != Win.Parent_Hwnd && IsWindow(w)) DestroyWindow(w);
  DestroyWindow(Win.Parent_Hwnd);
  TestPump();
}

}  // namespace
