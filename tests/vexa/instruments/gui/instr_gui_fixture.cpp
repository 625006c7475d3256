// The shared fixture of the instrument dialog tests.
#include "instr_gui_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/record_arrays.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/picker_links.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"

std::vector<std::tuple<BOOL, short, short>> InstrDialogTest::child_calls_;
std::vector<std::tuple<short, short, int, std::wstring>> InstrDialogTest::child_texts_;

namespace {

// Each call is recorded, and open_stat is passed back as the result. An open request therefore
// reports TRUE and a close reports FALSE.
BOOL ChildStandIn(BOOL open_stat, short win_set, short win_type) {
  InstrDialogTest::child_calls_.push_back({open_stat, win_set, win_type});
  return open_stat;
}

void ChildTextStandIn(short win_set, short win_type, int part, const TCHAR *text) {
  InstrDialogTest::child_texts_.push_back({win_set, win_type, part, text});
}

}  // namespace

struct InstrDialogTest::Saved {
  RecordKeeper<CNVDEF> cnv{Cnv};
  RecordKeeper<DSPDEF> dsp{Dsp};
  RecordKeeper<WINDEF> win{Win};
  RecordKeeper<CNLDEF> cnl{Cnl};
  RecordKeeper<EXPDEF> exp{Exp};
  RecordKeeper<SIMDEF> sim{Sim};
  RecordKeeper<MTIDEF> mti{Mti};
  RecordKeeper<OPSLINKSDEF> ops{OpsLinks};
  RecordKeeper<SHELLLINKDEF> shell{ShellLink};
  RecordKeeper<FILEPICKERLINKDEF> pickers{FilePickerLink};
  RecordKeeper<SHELLGUIHOOKS> gui{ShellGui};
  Saved() {
    OwnArrays(cnv);
    OwnArrays(exp);
  }
};

InstrDialogTest::InstrDialogTest() = default;
InstrDialogTest::~InstrDialogTest() = default;

void InstrDialogTest::SetUpTestSuite() {
  TestGuiInit();
  VexaRegisterResources();
}

// The folder name joins the process id with a counter, so parallel test processes and successive
// tests never share a folder. Saved must exist before the writes to Dsp, ShellLink, ShellGui and
// Mti below.
void InstrDialogTest::SetUp() {
  static std::atomic<int> counter{0};
  dir_ = std::filesystem::temp_directory_path() /
         ("vexa_instr_gui_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(dir_);
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  saved_ = std::make_unique<Saved>();
  std::wcsncpy(Dsp.Dir_Path, dir_.wstring().c_str(), 259);
  child_calls_.clear();
  child_texts_.clear();
  ShellLink.ChildWindowOpenClose = ChildStandIn;
  ShellGui.ChildStatusText = ChildTextStandIn;
  // No view builder starts behind the tests.
  Mti.FuncThread_Stat[0] = 1;
  TestBoxResponderInstall(IDOK, FALSE);
}

void InstrDialogTest::TearDown() {
  TestBoxResponderRemove();
  // The modeless dialogs of the test go with it.
  for (short c = 0; c < 9; c++) {
    HWND h = Exp.Trans_TrackBar_Hwnd[c];
    if (h == nullptr || h == saved_->exp.Kept().Trans_TrackBar_Hwnd[c]) continue;
    DestroyWindow(h);
  }
  saved_.reset();
  std::filesystem::current_path(old_cwd_);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(dir_, ec);
}

// Texts longer than 599 characters come back cut short.
std::wstring InstrDialogTest::Text(HWND dlg, int id) {
  TCHAR buf[600] = {0};
  GetDlgItemText(dlg, id, buf, 600);
  return buf;
}

// The caption must match exactly; the text only has to contain part.
int InstrDialogTest::Boxes(const std::wstring &caption, const std::wstring &part) {
  int n = 0;
  for (auto &b : TestBoxResponderRecords())
    if (b.caption == caption && b.text.find(part) != std::wstring::npos) ++n;
  return n;
}

void InstrDialogTest::WriteFloats(const std::string &name, const std::vector<float> &v) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write((const char *)v.data(), (std::streamsize)(v.size() * 4));
}

// A missing file gives an empty vector. Trailing bytes short of a whole float are dropped, so a
// 10-byte file gives two floats. The memcpy is skipped when the vector is empty.
std::vector<float> InstrDialogTest::ReadFloats(const std::string &name) {
  std::ifstream f(name, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<float> v(b.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * 4);
  return v;
}

void InstrDialogTest::SavePng(HWND hwnd, const std::string &name) {
  ASSERT_TRUE(TestSaveWindowPng(hwnd, (dir_ / name).wstring()));
  if (const char *keep = std::getenv("VEXA_PNG_DIR"))
    std::filesystem::copy_file(dir_ / name, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
}
