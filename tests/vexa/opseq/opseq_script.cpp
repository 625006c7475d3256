// The shared fixture of the operation-sequence tests.
#include "opseq_script.h"

#include <cstring>
#include <fstream>

#include "vexa/opseq/opseq_run.h"

std::deque<std::wstring> OpseqScriptTest::inputs_;
std::vector<std::wstring> OpseqScriptTest::prompts_;

void OpseqScriptTest::SetUp() {
  OpseqTest::SetUp();
  links_ = OpsLinks;
  std::memcpy(&cnl_saved_, &Cnl, sizeof Cnl);
  std::memcpy(&aom_saved_, &Aom, sizeof Aom);
  std::memcpy(&mti_saved_, &Mti, sizeof Mti);
  OpsLinks.DspEditPostKillDialog = InputStandIn;
  inputs_.clear();
  prompts_.clear();
  Dsp.EditPostKill_FlnmStr[0] = 0;
}

void OpseqScriptTest::TearDown() {
  OpsLinks = links_;
  std::memcpy(&Cnl, &cnl_saved_, sizeof Cnl);
  std::memcpy(&Aom, &aom_saved_, sizeof Aom);
  std::memcpy(&Mti, &mti_saved_, sizeof Mti);
  OpseqTest::TearDown();
}

BOOL OpseqScriptTest::InputStandIn() {
  prompts_.push_back(Dsp.EditPostKill_DspStr);
  if (inputs_.empty()) return FALSE;
  wcscpy(Dsp.EditPostKill_InputStr, inputs_.front().c_str());
  inputs_.pop_front();
  return TRUE;
}

bool OpseqScriptTest::Run(const std::string &script, const std::vector<int> &answers) {
  std::ofstream("Run1.dat", std::ios::binary | std::ios::trunc) << script;
  wcscpy(Cnv.OpSeq_TFlnm, L"Run1.dat");
  wcscpy(Cnv.OpSeq_Sub_TFlnm, L"1");
  answers_.assign(1, IDCANCEL);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
  Mti.FuncThread_Stat[1] = TRUE;
  CnvOperationSequence();
  return Mti.FuncThread_Stat[1] == FALSE;
}

std::vector<std::string> OpseqScriptTest::Log() {
  std::ifstream f("OpSeq.log", std::ios::binary);
  std::vector<std::string> lines;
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
