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

std::wstring OpseqDialogTest::Text(HWND dlg, int id) {
  TCHAR buf[600] = {0};
  GetDlgItemText(dlg, id, buf, 600);
  return buf;
}

int OpseqDialogTest::Boxes(const std::wstring &caption, const std::wstring &part) {
  int n = 0;
  for (auto &b : TestBoxResponderRecords())
    if (b.caption == caption && b.text.find(part) != std::wstring::npos) ++n;
  return n;
}

void OpseqDialogTest::SavePng(HWND dlg, const std::string &name) {
  ASSERT_TRUE(TestSaveWindowPng(dlg, (dir_ / name).wstring()));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng((dir_ / name).wstring(), &w, &h, &px));
  EXPECT_GT(w, 400);
  EXPECT_GT(h, 200);
  if (const char *keep = std::getenv("VEXA_PNG_DIR"))
    std::filesystem::copy_file(dir_ / name, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
}
