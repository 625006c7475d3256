// Catalog sets that an earlier build wrote (tests/data/simfiles/earlier-sets:
// onestate_mw.cat imported at 2 K and saved under CM-1 and MHz, one and two
// states) are drawn with the catalog's intensities, read here from the
// catalog itself, or refused by name; saved again and loaded they stay
// right. The same files with the layout mark 1 stand for what the builds
// that marked the layout without converting wrote when they saved such a set.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/simulation/line_intensity.h"

namespace earlier_sets {

const double kMHzPerCm = 29979.2458;
const double kCmPerKelvin = 0.695038770005;
const double kImportKelvin = 2.0;  // the import's T1
const size_t kLayoutAt = 5808;     // Layout_No

// A catalog line: frequency (MHz), intensity (10 to the catalog's log) and
// lower-state energy (cm-1), cut from the fixed columns of the record.
struct CatLine {
  double frq, itn, e_cm;
};

std::vector<CatLine> ReadCatalog(const std::filesystem::path &p) {
  std::vector<CatLine> lines;
  std::ifstream f(p);
  std::string rec;
  while (std::getline(f, rec)) {
    if (rec.size() < 41) continue;
    lines.push_back({std::stod(rec.substr(0, 13)), std::pow(10.0, std::stod(rec.substr(21, 8))),
                     std::stod(rec.substr(31, 10))});
  }
  return lines;
}

// The thermal weight of a line at t kelvin, worked out in cm-1: the lower
// level's Boltzmann factor, and with one state times the share the upper
// level does not take back, 1 - exp(-h nu / kT), and the frequency.
double Weight(const CatLine &l, double t, bool one_state) {
  const double kt = kCmPerKelvin * t;
  const double w = std::exp(-l.e_cm / kt);
  return one_state ? w * (1.0 - std::exp(-l.frq / kMHzPerCm / kt)) * l.frq : w;
}

struct EarlierSet {
  const char *name;
  const char *file;
  bool one_state;
  int layout;  // the mark the file carries
  bool loads;  // drawn right; else refused by name
};

class EarlierSets : public ImportTest, public testing::WithParamInterface<EarlierSet> {};

TEST_P(EarlierSets, DrawTheCatalogIntensitiesOrAreRefused) {
  const EarlierSet &c = GetParam();
  const std::vector<CatLine> cat = ReadCatalog(DataFile("onestate_mw.cat"));
  ASSERT_EQ(cat.size(), 4u);
  std::vector<unsigned char> bytes = ReadAll(DataFile((std::string("earlier-sets/") + c.file).c_str()));
  ASSERT_GT(bytes.size(), kLayoutAt + 4);
  ASSERT_EQ(bytes[kLayoutAt], 0);
  bytes[kLayoutAt] = (unsigned char)c.layout;
  WriteAll(dir.Work() / "Earlier.VXS", bytes);
  const short s = 4;
  wcscpy(Sim.Dsp_TFlnm[s], L"Earlier");

  if (!c.loads) {
    EXPECT_FALSE(SimFIReadVXS(s, &Sim, 0, 0));
    EXPECT_EQ(Sim.FI_Lines[s], 0);
    EXPECT_TRUE(boxes.Saw(L"[E] SIM [Earlier]\n\nCATALOG SET OF AN EARLIER LAYOUT: "));
    EXPECT_TRUE(boxes.Saw(L"\n\nIMPORT THE CATALOG AGAIN\n\nNOT LOADED"));
    EXPECT_EQ(ReadAll(dir.Work() / "Earlier.VXS"), bytes);  // the file as it was
    return;
  }
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved and loaded again" : "as the earlier build wrote it");
    ASSERT_TRUE(SimFIReadVXS(s, &Sim, 0, 0));
    ASSERT_EQ(Sim.FI_Lines[s], 4);
    EXPECT_NEAR(Sim.FI_T2Erg_Factor[s], kCmPerKelvin * kMHzPerCm, 1e-9 * kMHzPerCm);
    for (LONG i = 0; i < 4; i++) {
      const CatLine *l = nullptr;
      for (const CatLine &k : cat)
        if (k.frq == Sim.FI_Sim_Erg[s][i]) l = &k;
      ASSERT_NE(l, nullptr) << Sim.FI_Sim_Erg[s][i];
      EXPECT_NEAR(Sim.FI_HamErg_Vector[s][0][Sim.FI_Erg_Idx[s][0][i]], l->e_cm * kMHzPerCm, 1e-9 * kMHzPerCm);
      for (double t : {kImportKelvin, 6.0}) {
        Sim.FI_RTemp[s][0] = t;
        const double want = l->itn * Weight(*l, t, c.one_state) / Weight(*l, kImportKelvin, c.one_state);
        EXPECT_NEAR(SimFIItnCalc(s, i), want, 1e-6 * want) << l->frq << " MHz at " << t << " K";
      }
    }
    if (saved) break;
    ASSERT_TRUE(SimFIWriteVXS(s, &Sim));
    EXPECT_EQ(ReadAll(dir.Work() / "Earlier.VXS").at(kLayoutAt), VXS_LAYOUT_CURRENT);
    SimFIFreeVXS(s, &Sim, FALSE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EarlierSets,
    testing::Values(EarlierSet{"OneStateCm", "OldCm.VXS", true, 0, false},
                    EarlierSet{"OneStateMHz", "OldMHz.VXS", true, 0, true},
                    EarlierSet{"TwoStatesCm", "TwoOldCm.VXS", false, 0, true},
                    EarlierSet{"TwoStatesMHz", "TwoOldMHz.VXS", false, 0, true},
                    EarlierSet{"OneStateCmMarked", "OldCm.VXS", true, 1, false},
                    EarlierSet{"OneStateMHzMarked", "OldMHz.VXS", true, 1, true},
                    EarlierSet{"TwoStatesCmMarked", "TwoOldCm.VXS", false, 1, true},
                    EarlierSet{"TwoStatesMHzMarked", "TwoOldMHz.VXS", false, 1, true}),
    [](const testing::TestParamInfo<EarlierSet> &i) { return std::string(i.param.name); });

}  // namespace earlier_sets
