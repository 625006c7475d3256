// The shared fixture of the instrument tests.
#include "instr_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/msgbox.h"
#include "support/record_arrays.h"
#include "support/temp_dir.h"
#include "vexa/instruments/netcdf_record.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"

// A reference bound to the list BoxQueue::Boxes() returns, so a test that reads or clears boxes_
// works on the same list the queue records into.
std::vector<QueuedBox> &InstrTest::boxes_ = BoxQueue::Boxes();
std::vector<std::wstring> InstrTest::msg_lines_;
std::vector<std::pair<int, std::wstring>> InstrTest::status_;

namespace {

// Installed as ShellGui.MsgWindowShow: a show records the text in Dsp.MsgPostKill_DspStr at that
// moment, a hide records the marker "<HIDE>", and the flag is returned unchanged so the caller
// sees the window's requested state.
BOOL RecordMsgWindow(BOOL show) {
  InstrTest::msg_lines_.push_back(show ? std::wstring(Dsp.MsgPostKill_DspStr) : std::wstring(L"<HIDE>"));
  return show;
}

// Installed as ShellGui.StatusText; every call is kept in order, so Status(part) can find the
// latest text for a part.
void RecordStatus(int part, const TCHAR *text) { InstrTest::status_.push_back({part, text}); }

}  // namespace

// One keeper for each global record the units change. Saved is made in SetUp and destroyed in
// TearDown, so its lifetime spans one test.
struct InstrTest::Saved {
  RecordKeeper<CNVDEF> cnv{Cnv};
  RecordKeeper<DSPDEF> dsp{Dsp};
  RecordKeeper<MTIDEF> mti{Mti};
  RecordKeeper<NETCDFDEF> netcdf{NetCdf};
  RecordKeeper<DEBUGDEF> debug{Debug};
  RecordKeeper<OPSLINKSDEF> links{OpsLinks};
  RecordKeeper<SHELLGUIHOOKS> gui{ShellGui};
  Saved() {
    OwnArrays(cnv);
    netcdf.Owns(&NETCDFDEF::EpochT_LPt)
        .Owns(&NETCDFDEF::Range_DPt)
        .Owns(&NETCDFDEF::Buf_DPt)
        .Owns(&NETCDFDEF::Chn1_LPt)
        .Owns(&NETCDFDEF::Chn2_LPt)
        .Owns(&NETCDFDEF::DataSum_LPt)
        .Owns(&NETCDFDEF::Chn1_DPt)
        .Owns(&NETCDFDEF::Chn2_DPt)
        .Owns(&NETCDFDEF::DataSum_DPt);
  }
};

InstrTest::InstrTest() = default;
InstrTest::~InstrTest() = default;

// The folder name joins the process id, a per-process counter and a random number, so parallel
// test processes and successive tests in one process get distinct folders. The working folder is
// changed before the records are kept and before the hooks and the Mti flag are set below.
void InstrTest::SetUp() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("vexa_instr_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  saved_ = std::make_unique<Saved>();
  box_queue_ = std::make_unique<BoxQueue>();
  msg_lines_.clear();
  status_.clear();
  ShellGui.MsgWindowShow = RecordMsgWindow;
  ShellGui.StatusText = RecordStatus;
  Mti.FuncThread_Stat[1] = TRUE;
}

// Answers queued with Answer but never asked for fail the test here. The working folder is
// restored before the scratch folder is removed, and the removal reports through ec instead of
// throwing.
void InstrTest::TearDown() {
  EXPECT_EQ(BoxQueue::Unanswered(), 0u) << "answers left over";
  box_queue_.reset();
  saved_.reset();
  std::filesystem::current_path(old_cwd_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Shown texts are joined as they are; only a hide marker gets a newline. For example {"A",
// "<HIDE>", "B"} gives "A<HIDE>\nB".
std::wstring InstrTest::MsgWindow() {
  std::wstring all;
  for (auto &l : msg_lines_) all += l == L"<HIDE>" ? l + L"\n" : l;
  return all;
}

// Searches from the newest entry, so the last text sent for the part wins; an empty string means
// that part was never set.
std::wstring InstrTest::Status(int part) {
  for (auto it = status_.rbegin(); it != status_.rend(); ++it)
    if (it->first == part) return it->second;
  return L"";
}

void InstrTest::WriteBytes(const std::string &name, const std::vector<unsigned char> &bytes) {
  TempDir::WriteBytes(name, bytes);
}

std::vector<unsigned char> InstrTest::ReadBytes(const std::string &name) { return TempDir::ReadBytes(name); }

// Each 4 bytes are put together low byte first into a float's bit pattern, whatever the host
// order. Bytes past the last full group of 4 are dropped, so 10 bytes give 2 floats.
std::vector<float> InstrTest::ReadFloats(const std::string &name) {
  std::vector<unsigned char> b = ReadBytes(name);
  std::vector<float> v(b.size() / 4);
  for (size_t i = 0; i < v.size(); i++) {
    uint32_t u = (uint32_t)b[4 * i] | (uint32_t)b[4 * i + 1] << 8 | (uint32_t)b[4 * i + 2] << 16 |
                 (uint32_t)b[4 * i + 3] << 24;
    std::memcpy(&v[i], &u, 4);
  }
  return v;
}

// Reuses the little-endian decoding of ReadFloats and copies the bits unchanged, so each value is
// the 32-bit integer stored in the file.
std::vector<int32_t> InstrTest::ReadLongs(const std::string &name) {
  std::vector<float> f = ReadFloats(name);
  std::vector<int32_t> v(f.size());
  std::memcpy(v.data(), f.data(), f.size() * 4);
  return v;
}

void InstrTest::WriteFloats(const std::string &name, const std::vector<float> &v) {
  Bytes b;
  for (float f : v) b.AppendF(f);
  WriteBytes(name, b.b);
}

// The buffer is sized to 4 bytes per value up front, and value i is put at byte offset 4 x i.
void InstrTest::WriteLongs(const std::string &name, const std::vector<int32_t> &v) {
  Bytes b(v.size() * 4);
  for (size_t i = 0; i < v.size(); i++) b.Put32(4 * i, v[i]);
  WriteBytes(name, b.b);
}
