// The shared fixture of the dialog tests.
#include "opseq_gui_fixture.h"

#include <cstdlib>
#include <cstring>

#include "vexa/opseq/ops_control.h"
#include "vexa/resources/resources.h"

void OpseqDialogTest::SetUpTestSuite() {
  TestGuiInit();
  VexaRegisterResources();
}

void OpseqDialogTest::SetUp() {
  scratch_ = std::make_unique<TempDir>("vexa_opseq_gui_");
  dir_ = scratch_->Path();
  cnv_ = new CNVDEF;
  dsp_ = new DSPDEF;
  win_ = new WINDEF;
  mti_ = new MTIDEF;
  std::memcpy(cnv_, &Cnv, sizeof Cnv);
  std::memcpy(dsp_, &Dsp, sizeof Dsp);
  std::memcpy(win_, &Win, sizeof Win);
  std::memcpy(mti_, &Mti, sizeof Mti);
  links_ = OpsLinks;
  pickers_ = FilePickerLink;
  const std::wstring path = dir_.wstring();
  wcsncpy(Dsp.Dir_Path, path.c_str(), 259);
  // No view builder starts behind the tests; pauses are off.
  Mti.FuncThread_Stat[0] = 1;
  OpsSetPauses(FALSE);
  TestBoxResponderInstall(IDOK, FALSE);
}

void OpseqDialogTest::TearDown() {
  TestBoxResponderRemove();
  // A thread a test started on slot 1 has ended; its handle goes with the test.
  if (Mti.FuncThread_Hwnd[1] && Mti.FuncThread_Hwnd[1] != mti_->FuncThread_Hwnd[1]) {
    WaitForSingleObject(Mti.FuncThread_Hwnd[1], INFINITE);
    CloseHandle(Mti.FuncThread_Hwnd[1]);
  }
  OpsLinks = links_;
  FilePickerLink = pickers_;
  std::memcpy(&Cnv, cnv_, sizeof Cnv);
  std::memcpy(&Dsp, dsp_, sizeof Dsp);
  std::memcpy(&Win, win_, sizeof Win);
  std::memcpy(&Mti, mti_, sizeof Mti);
  delete cnv_;
  delete dsp_;
  delete win_;
  delete mti_;
  scratch_.reset();
}

