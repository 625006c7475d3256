// Catalog sets in the layout written before level energies were kept in MHz:
// files built byte by byte at the offsets of the format, as the import and
// the writer of that time made them under either rotor energy unit, load and
// draw the catalog's intensities; written again they carry the layout mark.
#include <cmath>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/simulation/line_intensity.h"

namespace vxs_layout {

const double kMHzPerCm = 29979.2458;

// A catalog line: frequency (MHz), catalog intensity at the import's
// temperature, lower-state energy (cm-1), J Ka Kc of the upper and the lower
// level. The upper level of the first line is the lower level of the second.
struct CatLine {
  double frq, itn, e_cm;
  int16_t qn[6];
};
const CatLine kLines[3] = {{12000.0, 3.1623e-06, 0.0, {1, 0, 1, 0, 0, 0}},
                           {23900.5, 1.0e-05, 0.4003, {2, 0, 2, 1, 0, 1}},
                           {33000.75, 5.0119e-06, 2.1, {3, 1, 3, 2, 1, 2}}};

struct LayoutCase {
  const char *name;
  bool cm;        // rotor energies in cm-1 at the time of the import
  bool one_state;
  bool shared = true;  // lines that share a level (else every label 0)
};

// The file the import and writer of that time made: energies in the rotor's
// unit, its energy per kelvin, intensities divided by the Boltzmann factor
// (two states) or the population difference of the two levels times the
// frequency times 1e-4 (one state), each formed in that unit; layout mark 0.
std::vector<unsigned char> EarlierCatalogFile(const LayoutCase &c, double t) {
  const double factor = c.cm ? 0.6950348 : 0.6950348 * kMHzPerCm;  // energy per kelvin
  const double to_unit = c.cm ? 1.0 : kMHzPerCm;                   // rotor unit per cm-1
  const double kt = t * factor;
  const int n = 3;
  std::vector<unsigned char> f(13344, 0);
  PutText(f, 0, "VXS v6.0");
  PutLE<int32_t>(f, 2968, c.one_state ? 1 : 0);  // OneState_Stat
  PutLE<double>(f, 3040, t);                      // RTemp[0]
  PutLE<double>(f, 3064, factor);                 // T2Erg_Factor
  PutLE<int32_t>(f, 5284, n);                     // Trs_NoLvls
  PutLE<int32_t>(f, 5308, 1);                     // RTemp_Global_Stat
  PutLE<int32_t>(f, 5328, n);                     // Erg_Sz
  PutText(f, 5392, "PICKETT_8QN");                // SimType_CStr
  auto add = [&](auto v) {
    size_t at = f.size();
    f.resize(at + sizeof v);
    PutLE(f, at, v);
  };
  for (const CatLine &l : kLines) add(l.frq);
  for (int i = 0; i < n; i++) add(0.0);   // observed
  for (int i = 0; i < n; i++) add(0.0f);  // uncertainties
  for (const CatLine &l : kLines) {
    const double e = l.e_cm * to_unit, nu = l.frq / kMHzPerCm * to_unit;
    const double boltz = c.one_state ? (std::exp(-e / kt) - std::exp(-(e + nu) / kt)) * l.frq * 1e-4 : std::exp(-e / kt);
    add((float)(l.itn / boltz));
  }
  for (int i = 0; i < n; i++) f.push_back('Z');
  for (const CatLine &l : kLines)
    for (int16_t q : l.qn) add(c.shared ? q : (int16_t)0);
  for (const CatLine &l : kLines) add(l.e_cm * to_unit);
  for (int32_t i = 0; i < n; i++) add(i);
  if (c.one_state) {
    for (const CatLine &l : kLines) add(l.e_cm * to_unit + l.frq / kMHzPerCm * to_unit);
    for (int32_t i = 0; i < n; i++) add(i);
  }
  return f;
}

class EarlierCatalogLayout : public ImportTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(EarlierCatalogLayout, DrawsTheCatalogIntensities) {
  const LayoutCase &c = GetParam();
  const double t = 2.0;
  WriteAll(dir.Work() / "Earlier.VXS", EarlierCatalogFile(c, t));
  const short s = 5;
  for (bool rewritten : {false, true}) {
    SCOPED_TRACE(rewritten ? "written again and loaded" : "as written before");
    wcscpy(Sim.Dsp_TFlnm[s], L"Earlier");
    ASSERT_TRUE(SimFIReadVXS(s, &Sim, 0, 0));
    ASSERT_EQ(Sim.FI_Lines[s], 3);
    // The level energies in MHz, with the energy per kelvin in MHz.
    EXPECT_NEAR(Sim.FI_T2Erg_Factor[s], 0.6950348 * kMHzPerCm, 1e-9 * kMHzPerCm);
    EXPECT_NEAR(Sim.FI_HamErg_Vector[s][0][1], 0.4003 * kMHzPerCm, 1e-9);
    EXPECT_DOUBLE_EQ(Sim.FI_RTemp[s][0], t);
    for (LONG i = 0; i < 3; i++)
      EXPECT_NEAR(SimFIItnCalc(s, i), kLines[i].itn, 1e-6 * kLines[i].itn) << kLines[i].frq << " MHz";
    if (!rewritten) {
      ASSERT_TRUE(SimFIWriteVXS(s, &Sim));
      const std::vector<unsigned char> f = ReadAll(dir.Work() / "Earlier.VXS");
      EXPECT_EQ(f.at(5808), VXS_LAYOUT_CURRENT);  // Layout_No
      SimFIFreeVXS(s, &Sim, FALSE);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Units, EarlierCatalogLayout,
                         testing::Values(LayoutCase{"CmTwoStates", true, false}, LayoutCase{"CmOneState", true, true},
                                         LayoutCase{"MHzTwoStates", false, false},
                                         LayoutCase{"MHzOneState", false, true}),
                         [](const testing::TestParamInfo<LayoutCase> &i) { return std::string(i.param.name); });

// A two-state set of the earlier layout whose energy per kelvin is in MHz and
// whose lines share no level does not tell the unit of its energies: it may
// be a set saved under CM-1 before the factor followed the unit. It is
// refused by name and left as it is; one whose factor is in cm-1 loads.
TEST_F(ImportTest, EarlierSetWithoutSharedLevelsIsRefusedUnlessItsFactorTells) {
  for (bool cm : {true, false}) {
    SCOPED_TRACE(cm ? "factor in cm-1" : "factor in MHz");
    const std::vector<unsigned char> f = EarlierCatalogFile({"", cm, false, false}, 2.0);
    WriteAll(dir.Work() / "Untold.VXS", f);
    wcscpy(Sim.Dsp_TFlnm[3], L"Untold");
    EXPECT_EQ(SimFIReadVXS(3, &Sim, 0, 0), cm);
    EXPECT_EQ(boxes.Saw(L"[D] SIM [Untold]\n\nCATALOG SET OF AN EARLIER LAYOUT: THE UNIT OF ITS LEVEL ENERGIES IS NOT "
                        L"TOLD BY ITS LINES\n\nIMPORT THE CATALOG AGAIN\n\nNOT LOADED"),
              !cm);
    EXPECT_EQ(Sim.FI_Lines[3], cm ? 3 : 0);
    EXPECT_EQ(ReadAll(dir.Work() / "Untold.VXS"), f);
  }
}

// A layout number this program does not know is refused, not read as another.
TEST_F(ImportTest, UnknownLayoutIsRefused) {
  std::vector<unsigned char> f = EarlierCatalogFile({"", true, false}, 2.0);
  PutLE<int32_t>(f, 5808, 7);
  WriteAll(dir.Work() / "Later.VXS", f);
  wcscpy(Sim.Dsp_TFlnm[6], L"Later");
  EXPECT_FALSE(SimFIReadVXS(6, &Sim, 0, 0));
  EXPECT_EQ(Sim.FI_Lines[6], 0);
  EXPECT_TRUE(boxes.Saw(L"LINE DATA LAYOUT [7] NOT KNOWN TO THIS PROGRAM"));
}

}  // namespace vxs_layout
