// The shared fixture of the calibration tests.
#include "cal_fixture.h"

#include <algorithm>
#include <cwchar>
#include <sstream>

#include "vexa/core/gui_hooks.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

// answers_ and boxes_ are references bound to the box queue's own containers, so Answer(), Boxes()
// and ClearBoxes() work on the very lists the queue reads its answers from and records its boxes
// into.
std::deque<int> &CalTest::answers_ = BoxQueue::Answers();
std::vector<QueuedBox> &CalTest::boxes_ = BoxQueue::Boxes();
std::vector<std::wstring> CalTest::msg_lines_;

void CalTest::SetUp() {
  scratch_ = std::make_unique<TempDir>("vexa_cal_");
  // The records are saved before Dsp.Dir_Path is cleared, so Restore in TearDown brings the path
  // back.
  records_.Save();
  // Names resolve in the test folder.
  Dsp.Dir_Path[0] = 0;
  box_queue_ = std::make_unique<BoxQueue>();
  msg_lines_.clear();
  // Every showing of the message window now appends the current Dsp.MsgPostKill_DspStr to
  // msg_lines_, which was emptied just above.
  ShellGui.MsgWindowShow = &CalTest::MsgWindow;
}

// TearDown undoes SetUp in reverse order, removing the scratch folder last.
void CalTest::TearDown() {
  box_queue_.reset();
  ShellGui.MsgWindowShow = nullptr;
  // A leftover answer means the test expected a question that was never asked.
  EXPECT_TRUE(answers_.empty()) << "answers left over: " << answers_.size();
  records_.Restore();
  scratch_.reset();
}

bool CalTest::Exists(const std::string &name) { return std::filesystem::exists(name); }

std::vector<std::string> CalTest::Files() {
  std::vector<std::string> names;
  // Only names are kept, sorted so that comparisons do not depend on the order of the directory
  // listing.
  for (auto &e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool CalTest::MsgHas(const std::wstring &part) {
  for (auto &l : msg_lines_)
    if (l.find(part) != std::wstring::npos) return true;
  return false;
}

// Hiding records nothing; the flag is returned unchanged.
BOOL CalTest::MsgWindow(BOOL show) {
  if (show) msg_lines_.push_back(Dsp.MsgPostKill_DspStr);
  return show;
}

void AomSweeps::Write() {
  const wchar_t *names[9] = {L"c0", L"Ramp", L"Err0", L"Mk", L"Err1", L"c5", L"Err1b", L"Out", L"Data"};
  for (int c = 0; c < 9; c++) wcscpy(Cnv.Out_TFlnm[0][c], names[c]);
  // The channel of each role in set 0: data 8, ramp 1, error 4 and 6, marker 3, output 7.
  Aom.Radio_Chn[0] = 8;
  Aom.Radio_Chn[1] = 1;
  Aom.Radio_Chn[2] = 4;
  Aom.Radio_Chn[3] = 3;
  Aom.Radio_Chn[4] = 7;
  Aom.Radio_Chn[6] = 6;
  Aom.VO_Min = 1.0f;
  Aom.VO_Max = 9.0f;
  Dsp.Fsr = 520.0;
  Aom.Out_Frq_Stp = 5.2;
  std::vector<float> ramp(K * S), data(K * S), zero(K * S, 0.0f), mk(K * S, 1.0f);
  for (int t = 0; t < K * S; t++) {
    // The ramp is 1 + f/65, mapping 0 to 520 MHz onto 1 to 9 V; at t = 1999, f = 1999.5/2000 * 520
    // = 519.87 and the ramp is 8.998 V.
    ramp[(size_t)t] = (float)(1.0 + Frq(t) / 65.0);
    data[(size_t)t] = (float)G(Frq(t));
  }
  TestFiles::WriteFloats("Ramp", ramp);
  TestFiles::WriteFloats("Data", data);
  TestFiles::WriteFloats("Err1", zero);
  TestFiles::WriteFloats("Err1b", zero);
  TestFiles::WriteFloats("Mk", mk);
  std::ostringstream jumps;
  // The jump points are s * S for s = 1 to K-1, that is 2000, 4000, 6000, 8000 and 10000.
  for (int s = 1; s < K; s++) jumps << s * S << "\n";
  TestFiles::WriteText("Mks", jumps.str());
}
