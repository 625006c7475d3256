// Labels, sticks, the search list and the selection marks, through a painter
// that records what it is asked to draw: letter case and visibility, device
// positions from the plot scale, the list order by intensity, the edit slot,
// and selections whose indices lie outside their lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vexa/simulation/synth_fixture.h"

namespace {

struct Recorder {
  std::vector<std::string> ops;
};

void RecPen(void *dc, int pen) { static_cast<Recorder *>(dc)->ops.push_back("pen " + std::to_string(pen)); }
void RecText(void *dc, int pen) { static_cast<Recorder *>(dc)->ops.push_back("text " + std::to_string(pen)); }
void RecLine(void *dc, LONG x1, LONG y1, LONG x2, LONG y2) {
  static_cast<Recorder *>(dc)->ops.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " +
                                             std::to_string(x2) + " " + std::to_string(y2));
}
void RecLetter(void *dc, LONG x, LONG y, TCHAR c) {
  static_cast<Recorder *>(dc)->ops.push_back("letter " + std::to_string(x) + " " + std::to_string(y) + " " +
                                             std::string(1, (char)c));
}

class SearchList : public SynthFixture {
 protected:
  static constexpr short S = 0;
  Recorder rec;
  SIMPAINTER painter{&rec, 6, 10, RecPen, RecText, RecLine, RecLetter};

  void SetUp() override {
    SynthFixture::SetUp();
    Sim.LS_Gau_FWHM[S] = 0.1;  // a template of several points: sticks are drawn
    Win.Y_Cursor = 200;
    Win.CW_X_Width = 10;
  }
  // Cursor window around raw points lo .. hi of the axis.
  static void Cursor(LONG lo, LONG hi) {
    Win.CW_XFrq_Low = kInit + lo * kRawStep;
    Win.CW_XFrq_High = kInit + hi * kRawStep;
  }
  BOOL Paint(LONG sz = 400) {
    rec.ops.clear();
    std::vector<float> out;
    return Run(S, 3, 0, sz, out, 2, &painter);
  }
  static std::vector<LONG> List() {
    return std::vector<LONG>(Sim.FI_QN_List_Ary[S], Sim.FI_QN_List_Ary[S] + Sim.FI_QN_List_Tot[S]);
  }
  bool Has(const std::string &op) const {
    for (const std::string &o : rec.ops)
      if (o == op) return true;
    return false;
  }
  size_t Count(const std::string &prefix) const {
    size_t n = 0;
    for (const std::string &o : rec.ops) n += o.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(SearchList, OrderedByDecreasingIntensity) {
  BuildSet(S, {{kInit + 100 * kRawStep, 1.0f, 'A'}, {kInit + 102 * kRawStep, 5.0f, 'B'}, {kInit + 104 * kRawStep, 3.0f, 'C'},
               {kInit + 300 * kRawStep, 9.0f, 'A'}});
  Cursor(95, 110);
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  ASSERT_TRUE(Paint());
  EXPECT_FALSE(Sim.FI_Jkk_Search_Stat[S]);
  EXPECT_TRUE(Sim.FI_QN_Flag[S]);
  EXPECT_TRUE(Sim.FI_QN_Sel_Stat[S]);
  EXPECT_EQ(List(), (std::vector<LONG>{1, 2, 0}));
  // Without the intensity order the list keeps the line order.
  Sim.FI_QN_ItnOrder_Stat[S] = FALSE;
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(List(), (std::vector<LONG>{0, 1, 2}));
  // No search pending: the list stays as it is.
  Cursor(290, 310);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(List(), (std::vector<LONG>{0, 1, 2}));
}

TEST_F(SearchList, EmptyCursorWindow) {
  BuildSet(S, {{kInit + 100 * kRawStep, 1.0f, 'A'}});
  Cursor(200, 210);
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(Sim.FI_QN_List_Tot[S], 0);
  EXPECT_EQ(Sim.FI_QN_List_Sz[S], 0);
  EXPECT_FALSE(Has("pen 1"));  // no selection marks
}

// In edit mode entry 0 is the slot of a line to be added: two lines found
// give three entries, the first repeated, and entry 1 is selected.
TEST_F(SearchList, EditSlot) {
  BuildSet(S, {{kInit + 100 * kRawStep, 1.0f, 'A'}, {kInit + 102 * kRawStep, 5.0f, 'B'}});
  Sim.VXS_Edit_Stat[S] = TRUE;
  Cursor(95, 110);
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(List(), (std::vector<LONG>{1, 1, 0}));
  EXPECT_EQ(Sim.FI_QN_List_Sel[S], 1);
  EXPECT_TRUE(Has("pen 1"));
  // With the slot itself selected there are no selection marks.
  Sim.FI_QN_List_Sel[S] = 0;
  ASSERT_TRUE(Paint());
  EXPECT_FALSE(Has("pen 1"));
}

// Labels: upper case for an assigned line, lower case otherwise, none for an
// unassigned line with "ASN" only; an 'R' line keeps its letter with labels
// off. Positions follow X = x, Y = (h + offset + slope term) my + by.
TEST_F(SearchList, LabelsAndSticks) {
  const double fa = kInit + 100 * kRawStep, fb = kInit + 200 * kRawStep, fr = kInit + 300 * kRawStep;
  BuildSet(S, {{fa, 2.0f, 'A', fa}, {fb, 4.0f, 'B'}, {fr, 1.0f, 'R'}});
  Sim.Dsp_OffSet[S] = 1.0;
  ASSERT_TRUE(Paint());
  // my = -400/10 = -40, by = 400: line a tops at (2 + 1) * -40 + 400 = 280, base 360.
  EXPECT_TRUE(Has("line 100 280 100 360"));
  EXPECT_TRUE(Has("letter 97 270 A"));
  EXPECT_TRUE(Has("line 200 200 200 360"));
  EXPECT_TRUE(Has("letter 197 190 b"));
  EXPECT_TRUE(Has("letter 297 310 r"));
  EXPECT_TRUE(Has("letter 297 310 R"));
  Sim.Lbl_Asn_Stat = TRUE;
  ASSERT_TRUE(Paint());
  EXPECT_TRUE(Has("letter 97 270 A"));
  EXPECT_FALSE(Has("letter 197 190 b"));
  Sim.Lbl_Stat = FALSE;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(Count("line"), 0u);
  EXPECT_EQ(Count("letter"), 1u);
  EXPECT_TRUE(Has("letter 297 310 R"));
  // A slope adds its value at the line.
  Sim.Lbl_Stat = TRUE;
  Sim.Dsp_Slope[S] = 2.0;
  Sim.Dsp_Intercept[S] = fa - 0.5;
  ASSERT_TRUE(Paint());
  EXPECT_TRUE(Has("line 100 240 100 320"));
}

// The selection marks of a rotor set stand at the unscaled calculated
// frequency; an assigned selection also gets its line at the assigned
// position and the cursor brackets.
TEST_F(SearchList, SelectionMarks) {
  const double f = kInit + 100 * kRawStep, fexp = kInit + 150 * kRawStep;
  BuildSet(S, {{f, 2.0f, 'C', fexp}});
  Sim.FI_Scalar[S] = 1.001;  // the drawn line moves to about point 164
  Cursor(90, 200);
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  Sim.FI_QN_ItnOrder_Stat[S] = FALSE;
  ASSERT_TRUE(Paint());
  ASSERT_EQ(List(), (std::vector<LONG>{0}));
  EXPECT_EQ(Sim.FI_QN_Sel[S], 0);
  EXPECT_TRUE(Has("pen 1"));
  EXPECT_TRUE(Has("line 100 320 100 400"));
  EXPECT_TRUE(Has("text 1"));
  EXPECT_TRUE(Has("letter 97 310 C"));
  EXPECT_TRUE(Has("line 150 0 150 400"));       // assigned position, top of the plot to by
  EXPECT_TRUE(Has("line 140 210 140 190"));     // brackets at +- the cursor half-width
  EXPECT_TRUE(Has("line 160 210 160 190"));
}

// Selections outside their lists fall back to the current selection; one
// outside the set draws nothing.
TEST_F(SearchList, SelectionIndicesAreChecked) {
  BuildSet(S, {{kInit + 100 * kRawStep, 2.0f, 'A'}, {kInit + 120 * kRawStep, 2.0f, 'B'}});
  LReAlloc1Dim(&Sim.FI_QN_List_Ary[S], 3);
  Sim.FI_QN_List_Ary[S][0] = 0;
  Sim.FI_QN_List_Ary[S][1] = 1;
  Sim.FI_QN_List_Tot[S] = 2;
  Sim.FI_QN_Sel_Stat[S] = TRUE;
  Sim.FI_QN_List_Sel[S] = 7;
  Sim.FI_QN_Sel[S] = 1;
  Sim.FI_CD_Sel_Stat[S] = TRUE;  // no combination-difference list at all
  Sim.FI_CD_List_Sel[S] = 3;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(Sim.FI_QN_Sel[S], 1);
  EXPECT_TRUE(Has("letter 117 310 b"));
  Sim.FI_QN_Sel[S] = 12;
  ASSERT_TRUE(Paint());
  EXPECT_FALSE(Has("pen 1"));
  Sim.FI_QN_Sel[S] = -3;
  ASSERT_TRUE(Paint());
  EXPECT_FALSE(Has("pen 1"));
}

TEST_F(SearchList, QuadrupoleSetWithoutFindsClearsItsComponents) {
  BuildSet(S, {{kInit + 100 * kRawStep, 2.0f, 'A'}});
  Sim.Quad_Global_Stat[S] = 1;
  Quad.QN_List_Tot[S] = 5;
  Quad.QN_Flag[S] = FALSE;
  Cursor(300, 310);
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  Quad.F_Search_Stat[S] = TRUE;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(Quad.QN_List_Tot[S], 0);
  EXPECT_TRUE(Quad.QN_Flag[S]);
  EXPECT_FALSE(Has("pen 1"));
}

TEST_F(SearchList, ListAllocationFailure) {
  BuildSet(S, {{kInit + 100 * kRawStep, 1.0f, 'A'}, {kInit + 101 * kRawStep, 1.0f, 'A'}});
  Sim.Jkk_QN_Stat[S] = TRUE;
  Cursor(95, 110);
  ASSERT_TRUE(Paint());  // templates built: the next paint allocates only the list
  Sim.FI_Jkk_Search_Stat[S] = TRUE;
  TypedArraySetFailLimit(8);
  EXPECT_FALSE(Paint());
  TypedArraySetFailLimit(0);
  EXPECT_TRUE(HasBox(L"Error|SimFIPlot()/Sim.FI_QN_List_Ary\n\nCORE ALLOCATION ERROR"));
  EXPECT_FALSE(Sim.Jkk_QN_Stat[S]);
  EXPECT_EQ(Sim.FI_QN_List_1DSz_Old[S], 0);
}

}  // namespace
