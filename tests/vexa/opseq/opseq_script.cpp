// The shared fixture of the operation-sequence tests.
#include "opseq_script.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "vexa/opseq/opseq_run.h"

// These are static so the static InputStandIn can reach them. SetUp clears both for each test.
std::deque<std::wstring> OpseqScriptTest::inputs_;
std::vector<std::wstring> OpseqScriptTest::prompts_;

void OpseqScriptTest::SetUp() {
  OpseqTest::SetUp();
  // Cnl, Aom and Mti are saved byte for byte so TearDown can undo whatever a run wrote into them.
  std::memcpy(&cnl_saved_, &Cnl, sizeof Cnl);
  std::memcpy(&aom_saved_, &Aom, sizeof Aom);
  std::memcpy(&mti_saved_, &Mti, sizeof Mti);
  // From here on the input dialog is answered from inputs_, and its prompts are recorded in
  // prompts_.
  OpsLinks.DspEditPostKillDialog = InputStandIn;
  inputs_.clear();
  prompts_.clear();
  Dsp.EditPostKill_FlnmStr[0] = 0;
}

void OpseqScriptTest::TearDown() {
  // The records are restored before the base teardown, so the restored state is in place before
  // the base class runs.
  std::memcpy(&Cnl, &cnl_saved_, sizeof Cnl);
  std::memcpy(&Aom, &aom_saved_, sizeof Aom);
  std::memcpy(&Mti, &mti_saved_, sizeof Mti);
  OpseqTest::TearDown();
}

BOOL OpseqScriptTest::InputStandIn() {
  // The prompt is recorded before the answer is checked, so a cancelled prompt is still listed.
  prompts_.push_back(Dsp.EditPostKill_DspStr);
  // With no answers left, FALSE is returned, which acts as a cancel.
  if (inputs_.empty()) return FALSE;
  wcscpy(Dsp.EditPostKill_InputStr, inputs_.front().c_str());
  inputs_.pop_front();
  return TRUE;
}

bool OpseqScriptTest::Run(const std::string &script, const std::vector<int> &answers) {
  // Writing in binary keeps every byte as given, so CR-LF and garbled scripts reach the
  // interpreter unchanged.
  std::ofstream("Run1.dat", std::ios::binary | std::ios::trunc) << script;
  wcscpy(Cnv.OpSeq_TFlnm, L"Run1.dat");
  wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
  // The first answer is always CANCEL, for the editor question. The caller's answers follow in
  // order.
  answers_.assign(1, IDCANCEL);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
  // The slot flag is set first, so the return value is TRUE only if the run cleared it.
  Mti.FuncThread_Stat[1] = TRUE;
  CnvOperationSequence();
  return Mti.FuncThread_Stat[1] == FALSE;
}

std::vector<std::string> OpseqScriptTest::Log() {
  std::ifstream f("OpSeq.log", std::ios::binary);
  std::vector<std::string> lines;
  // getline splits on "\n" only, so a "\r" written to the log would show in the line.
  std::string line;
  while (std::getline(f, line)) lines.push_back(line);
  return lines;
}

std::vector<std::wstring> OpseqScriptTest::Warnings() {
  std::vector<std::wstring> w;
  for (auto &b : boxes_)
    if (b.caption == L"Warning") w.push_back(b.text);
  return w;
}

std::string OpseqScriptTest::Floats(const std::vector<float> &v) {
  // Each float is 4 bytes in host byte order, matching what the file operations read.
  return std::string(reinterpret_cast<const char *>(v.data()), v.size() * 4);
}

std::map<std::string, std::string> OpseqScriptTest::Snapshot() {
  std::map<std::string, std::string> files;
  for (auto &e : std::filesystem::directory_iterator(".")) {
    // Folders and other entries are skipped. The script and its log are left out because the
    // direct side has neither.
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name == "OpSeq.log" || name == "Run1.dat") continue;
    std::ifstream f(e.path(), std::ios::binary);
    files[name] = std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  return files;
}

void OpseqScriptTest::ExpectSameAsDirect(const std::string &script, const std::map<std::string, std::string> &fixtures,
                                         const std::function<void()> &direct, const std::vector<int> &answers,
                                         const std::vector<int> &direct_answers) {
  const std::filesystem::path home = std::filesystem::current_path();
  std::map<std::string, std::string> got[2];
  for (int side = 0; side < 2; ++side) {
    const std::filesystem::path sub = home / (side == 0 ? "script" : "direct");
    std::filesystem::remove_all(sub);
    std::filesystem::create_directory(sub);
    // Each side works in a fresh sub-folder of its own. Both sides therefore start from the same
    // fixture files and cannot see each other's output.
    std::filesystem::current_path(sub);
    for (auto &f : fixtures) std::ofstream(f.first, std::ios::binary) << f.second;
    // Both sides start from the records as they are now, and they are so
    // again after each side (the arrays a side made in Cnv freed).
    RecordKeeper<CNVDEF> cnv(Cnv);
    // OwnArrays is applied to the saved Cnv copy so that arrays a side makes are freed when the
    // keepers restore the records.
    OwnArrays(cnv);
    RecordKeeper<DSPDEF> dsp(Dsp);
    RecordKeeper<WINDEF> win(Win);
    RecordKeeper<CNLDEF> cnl(Cnl);
    if (side == 0) {
      EXPECT_TRUE(Run(script, answers));
      // An answer left over means the script asked fewer questions than the test expected.
      EXPECT_TRUE(answers_.empty()) << "script answers left over";
    } else {
      answers_.assign(direct_answers.begin(), direct_answers.end());
      direct();
    }
    // The folder is read before leaving it, and the keepers restore the records as the loop body
    // ends.
    got[side] = Snapshot();
    std::filesystem::current_path(home);
  }
  // File by file, naming the files that differ rather than printing their bytes.
  for (auto &f : got[0]) {
    auto other = got[1].find(f.first);
    if (other == got[1].end())
      ADD_FAILURE() << "only the script wrote " << f.first;
    else
      EXPECT_TRUE(other->second == f.second) << f.first << " differs";
  }
  for (auto &f : got[1])
    if (!got[0].count(f.first)) ADD_FAILURE() << "only the direct calls wrote " << f.first;
  // This check catches a script that wrote nothing. Otherwise two sides that both do nothing would
  // match and pass.
  EXPECT_FALSE(got[0] == (std::map<std::string, std::string>(fixtures.begin(), fixtures.end())))
      << "the script changed nothing";
}
