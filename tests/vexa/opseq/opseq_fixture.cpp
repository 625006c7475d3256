// The shared test fixture of the file operations.
#include "opseq_fixture.h"

#include "vexa/opseq/ops_control.h"
#include "vexa/numerics/checked_input.h"
#include "support/input_change.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <random>
#include <unistd.h>

// Both references bind to BoxQueue's static storage, which all tests share; each test's state is
// reset through box_queue_.
std::deque<int> &OpseqTest::answers_ = BoxQueue::Answers();
std::vector<QueuedBox> &OpseqTest::boxes_ = BoxQueue::Boxes();

void OpseqTest::SetUp() {
  // Process id, a process-wide counter and a random number together keep folder names apart across
  // parallel processes and successive tests.
  static std::atomic<int> counter{0};
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("vexa_opseq_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  old_cwd_ = std::filesystem::current_path();
  // Each test works in its own folder, so relative names such as in.bin stay inside it.
  std::filesystem::current_path(dir_);
  // The records are kept so TearDown can put them back. The Owns calls and OwnArrays name the
  // array members whose storage the keeper is to handle.
  cnl_saved_ = std::make_unique<RecordKeeper<CNLDEF>>(Cnl);
  cnl_saved_->Owns(&CNLDEF::Mks_Pos).Owns(&CNLDEF::Mks_Dif);
  cnv_saved_ = std::make_unique<RecordKeeper<CNVDEF>>(Cnv);
  OwnArrays(*cnv_saved_);
  dsp_saved_ = std::make_unique<RecordKeeper<DSPDEF>>(Dsp);
  win_saved_ = std::make_unique<RecordKeeper<WINDEF>>(Win);
  box_queue_ = std::make_unique<BoxQueue>();
  // Pauses of the sequence commands would only slow the tests down.
  OpsSetPauses(FALSE);
}

void OpseqTest::ChangeAtCheck(const std::string &name, Change how) { ChangeInputAtCheck(name, how); }

std::vector<OpseqTest::BadInput> OpseqTest::BadInputs() {
  std::vector<BadInput> kinds = {
      {"empty", SpecialFile::kEmpty, Change::kNone, L"HOLDS NO WHOLE POINT ([0] BYTES)"},
      {"3 bytes", SpecialFile::kThreeBytes, Change::kNone, L"HOLDS NO WHOLE POINT ([3] BYTES)"},
      {"grown while read", SpecialFile::kMissing, Change::kGrown, L"CHANGED WHILE IT WAS READ"},
      {"cut while read", SpecialFile::kMissing, Change::kCut, L"CHANGED WHILE IT WAS READ"},
      {"rewritten in place while read", SpecialFile::kMissing, Change::kRewritten, L"CHANGED WHILE IT WAS READ"},
      {"rewritten in place while read, its modification time put back", SpecialFile::kMissing,
       Change::kRewrittenTimeKept, L"CHANGED WHILE IT WAS READ"}};
  // Each present kind that is no regular file gets its own case with no change armed.
  for (const SpecialCase &c : PresentNoRegularFiles()) kinds.push_back({c.what, c.kind, Change::kNone, c.fault});
  return kinds;
}

void OpseqTest::MakeBadInput(const BadInput &k, const std::string &name, const std::vector<float> &values) {
  std::string bytes(values.size() * 4, '\0');
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size()); // little-endian, as the files
  MakeBadText(k, name, bytes);
}

void OpseqTest::MakeBadText(const BadInput &k, const std::string &name, const std::string &text) {
  // Kinds with no change are made by MakeSpecialFile and never receive `text`.
  if (k.change == Change::kNone) {
    MakeSpecialFile(k.special, name);
    return;
  }
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) - std::chrono::hours(24));
  ChangeAtCheck(name, k.change);
}

int OpseqTest::NamedBoxes(const BadInput &k, const std::string &name) {
  // The name is widened byte by byte, so only ASCII names match.
  const std::wstring bracketed = L"[" + std::wstring(name.begin(), name.end()) + L"]";
  int n = 0;
  for (const auto &b : boxes_)
    n += b.text.find(bracketed) != std::wstring::npos && b.text.find(k.cause) != std::wstring::npos;
  return n;
}

void OpseqTest::TearDown() {
  // Disarms any change a test left armed before the folder goes away.
  ChangeAtCheck("", Change::kNone);
  box_queue_.reset();
  // Answers still queued mean the code asked fewer questions than the test expected.
  EXPECT_TRUE(answers_.empty()) << "answers left over: " << answers_.size();
  cnl_saved_.reset();
  cnv_saved_.reset();
  dsp_saved_.reset();
  win_saved_.reset();
  std::filesystem::current_path(old_cwd_);
  std::error_code ec;
  // Removal errors go to ec and are ignored, so cleanup never throws.
  std::filesystem::remove_all(dir_, ec);
}

void OpseqTest::WriteFloats(const std::string &name, const std::vector<float> &values) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  for (float v : values) {
    unsigned char b[4];
    std::memcpy(b, &v, 4); // the test machine is little-endian, as the files are
    f.write(reinterpret_cast<const char *>(b), 4);
  }
}

std::vector<char> OpseqTest::ReadBytes(const std::string &name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<float> OpseqTest::ReadFloats(const std::string &name) {
  std::vector<char> bytes = ReadBytes(name);
  // A trailing partial point of fewer than 4 bytes is dropped.
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

std::vector<float> OpseqTest::Ramp(int n, float start, float step) {
  std::vector<float> v((size_t)n);
  for (int i = 0; i < n; ++i) v[(size_t)i] = start + step * (float)i;
  return v;
}

std::vector<std::pair<double, double>> OpseqTest::ReadPairs(const std::string &name) {
  std::ifstream f(name);
  std::vector<std::pair<double, double>> rows;
  double a, b;
  while (f >> a >> b) rows.push_back({a, b});
  return rows;
}

std::vector<std::string> OpseqTest::Files() {
  std::vector<std::string> names;
  for (auto &e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Name::Name(const wchar_t *name) {
  // The buffer is zeroed and at most 199 characters are copied, so the last character always stays
  // a terminator.
  std::wmemset(buf, 0, 200);
  std::wcsncpy(buf, name, 199);
}
