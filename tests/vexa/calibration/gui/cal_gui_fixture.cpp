// The shared fixture of the calibration dialog tests.
#include "cal_gui_fixture.h"

#include <cstdlib>
#include <cstring>

#include "vexa/calibration/gui/calibration_dialogs.h"
#include "vexa/core/links.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/resources/calibration_ids.h"
#include "vexa/resources/resources.h"

namespace {

// What the dialogs change besides the calibration records.
struct Saved {
  // Copies of the three globals the dialogs change, stored as raw bytes in saved_.
  MTIDEF mti;
  SHELLLINKDEF shell;
  OPSLINKSDEF ops;
};

} // namespace

// Runs once per suite: the GUI platform starts and the dialog resources are registered.
void CalDialogTest::SetUpTestSuite() {
  TestGuiInit();
  VexaRegisterResources();
}

void CalDialogTest::SetUp() {
  scratch_ = std::make_unique<TempDir>("vexa_cal_gui_");
  dir_ = scratch_->Path();
  records_.Save();
  // Mti is copied with memcpy, the two link records by assignment; TearDown copies them back in
  // the same way.
  saved_.resize(sizeof(Saved));
  Saved *s = reinterpret_cast<Saved *>(saved_.data());
  std::memcpy(&s->mti, &Mti, sizeof Mti);
  s->shell = ShellLink;
  s->ops = OpsLinks;
  const std::wstring path = dir_.wstring();
  // Dsp.Dir_Path names the scratch folder, so the dialogs read and write their files there.
  wcsncpy(Dsp.Dir_Path, path.c_str(), 259);
  // No view builder starts behind the tests.
  Mti.FuncThread_Stat[0] = 1;
  // Every box is answered OK unless a test queues another answer.
  TestBoxResponderInstall(IDOK, FALSE);
}

void CalDialogTest::TearDown() {
  // The responder is removed before the records are restored, and the scratch folder is removed
  // last.
  TestBoxResponderRemove();
  records_.Restore();
  const Saved *s = reinterpret_cast<const Saved *>(saved_.data());
  std::memcpy(&Mti, &s->mti, sizeof Mti);
  ShellLink = s->shell;
  OpsLinks = s->ops;
  scratch_.reset();
}

bool CalDialogTest::Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

INT_PTR CalDialogTest::RunAom(std::function<void(HWND)> drive) {
  // The dialog runs modally with no owner; drive gets its handle, and the value given to EndDialog
  // is returned.
  return TestRunModal(MAKEINTRESOURCE(IDD_AOM_CALIBRATION), nullptr, ManAOMCalProc, 0, drive);
}

INT_PTR CalDialogTest::RunCnl(std::function<void(HWND)> drive) {
  return TestRunModal(MAKEINTRESOURCE(IDD_CAL_NORM_LINEAR), nullptr, ManCalNrmLinProc, 0, drive);
}
