// File-name numbering: the first run of digits replaced, "?" placeholders
// replaced by the substitution string or by a typed string.
#include "opseq_fixture.h"

#include <deque>

#include "vexa/opseq/flnm_numbering.h"
#include "vexa/opseq/ops_links.h"

namespace {

std::deque<std::wstring> g_typed;
std::vector<std::wstring> g_presets;
// Installed as the post-kill input dialog: records the string it is offered, then answers with the
// next queued string, or returns FALSE like a cancel once the queue runs out.
BOOL TypedStandIn() {
  g_presets.push_back(Dsp.EditPostKill_InputStr);
  if (g_typed.empty()) return FALSE;
  wcscpy(Dsp.EditPostKill_InputStr, g_typed.front().c_str());
  g_typed.pop_front();
  return TRUE;
}

class Numbering : public OpseqTest {
protected:
  // The queues live at namespace scope and outlive a test, so each test starts them empty and
  // reinstalls the link.
  void SetUp() override {
    OpseqTest::SetUp();
    OpsLinks.DspEditPostKillDialog = TypedStandIn;
    g_typed.clear();
    g_presets.clear();
    Dsp.EditPostKill_FlnmStr[0] = 0;
  }
  void TearDown() override {
    OpseqTest::TearDown();
  }
};

TEST_F(Numbering, FirstRunOfDigits) {
  struct Case {
    const wchar_t *in, *sub, *out;
  };
  // Only the first run of digits is replaced, whatever its length against the new string:
  // "Run12Scan3" keeps "Scan3", and "100" can shrink to "7". An empty string is accepted when
  // there are no digits.
  for (const Case &c : std::vector<Case>{{L"OpASeq100.dat", L"101", L"OpASeq101.dat"},
                                         {L"OpASeq100.dat", L"7", L"OpASeq7.dat"},
                                         {L"Run12Scan3", L"77", L"Run77Scan3"},
                                         {L"NoDigits", L"", L"NoDigits"}}) {
    TCHAR buf[200];
    wcscpy(buf, c.in);
    ASSERT_TRUE(CnvFlnmNumSub(buf, buf, c.sub));
    EXPECT_EQ(std::wstring(buf), c.out);
  }
  TCHAR buf[200] = L"Scan7";
  EXPECT_FALSE(CnvFlnmNumSub(buf, buf, L""));
  EXPECT_EQ(std::wstring(buf), L"Scan7");
  EXPECT_EQ(CountBoxes(L"Warning", L"NO STRING TO REPLACE FIRST NUMBER WITH"), 1);
}

TEST_F(Numbering, Placeholders) {
  TCHAR buf[200] = L"Scan?";
  ASSERT_TRUE(CnvFlnmNumbering(buf, buf, L"005"));
  EXPECT_EQ(std::wstring(buf), L"Scan005");
  wcscpy(buf, L"Plain.bin");
  ASSERT_TRUE(CnvFlnmNumbering(buf, buf, L""));
  EXPECT_EQ(std::wstring(buf), L"Plain.bin");
  // A name with more than one "?" asks for a typed string, while "Scan?" took the substitution
  // string directly; the three queued answers serve the three prompts below.
  g_typed = {L"12", L"13", L"Q"};
  wcscpy(buf, L"Scan??.bin");
  ASSERT_TRUE(CnvFlnmNumbering(buf, buf, L"100"));
  EXPECT_EQ(std::wstring(buf), L"Scan12.bin");
  wcscpy(buf, L"X??");
  ASSERT_TRUE(CnvFlnmNumbering(buf, buf, L"100"));
  EXPECT_EQ(std::wstring(buf), L"X13");
  // A second "?" apart from the first: the character after the first goes.
  wcscpy(buf, L"A?b?c");
  ASSERT_TRUE(CnvFlnmNumbering(buf, buf, L"9"));
  EXPECT_EQ(std::wstring(buf), L"AQ?c");
  // The presets: the substitution string first, then the last string typed.
  EXPECT_EQ(g_presets, (std::vector<std::wstring>{L"100", L"12", L"13"}));
}

TEST_F(Numbering, RefusalsLeaveTheNameAlone) {
  TCHAR buf[200] = L"Scan?";
  EXPECT_FALSE(CnvFlnmNumbering(buf, buf, L""));
  EXPECT_EQ(CountBoxes(L"Warning", L"NO STRING FOR SUBSTITUTION SPECIFIED"), 1);
  wcscpy(buf, L"Scan??");
  g_typed = {L""};
  EXPECT_FALSE(CnvFlnmNumbering(buf, buf, L"1"));
  EXPECT_EQ(CountBoxes(L"Warning", L"NO SUB STRING SPECIFIED"), 1);
  EXPECT_FALSE(CnvFlnmNumbering(buf, buf, L"1")); // cancelled
  EXPECT_EQ(std::wstring(buf), L"Scan??");
  std::wstring long_sub(196, L'x');
  EXPECT_FALSE(CnvFlnmNumbering(L"Scan?", buf, long_sub.c_str()));
  EXPECT_FALSE(CnvFlnmNumSub(L"Scan7", buf, long_sub.c_str()));
  EXPECT_EQ(CountBoxes(L"Warning", L"LONGER THAN [199] CHARACTERS"), 2);
  EXPECT_EQ(std::wstring(buf), L"Scan??");
}

} // namespace
