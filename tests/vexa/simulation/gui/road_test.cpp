// The road of a rotor simulation into the panel: qor computes the example
// rotor of examples/qor, the pick-up reads its result header, and "RD QOR"
// gives the outputs the set's name, loads them into set A and rewrites the
// file in the current layout.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "tests/vexa/simulation/gui/sim_gui_fixture.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/backend.h"
#include "vexa/simfiles/vxs_header.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Road : public SimGuiTest {
 protected:
  // Runs qor on the example with "QOR" as its output name, as the rigid rotor
  // dialog's run does, and picks the result up.
  void RunExample() {
    const fs::path ex = fs::path(VEXA_EXAMPLES) / "qor";
    fs::copy_file(ex / "Example.asn", dir_->Path() / "Example.asn");
    std::string in = Slurp(ex / "Example.in");
    size_t at = in.find("ExampleOut");
    ASSERT_NE(at, std::string::npos);
    in.replace(at, 10, "QOR");
    std::ofstream(dir_->Path() / "QOR.in") << in;
    ProgramRun run = RunProgram(QOR_EXE, {"QOR.in"}, dir_->Path());
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    ASSERT_TRUE(fs::exists(dir_->Path() / "QOR.VXS"));
    ASSERT_TRUE(QorFinish(&Qor));
    ASSERT_STREQ(Qor.Sim_TFlnm, L"SIM_READ");
  }
};

TEST_F(Road, ReadQorLoadsTheResultInTheCurrentLayout) {
  RunExample();
  const std::string packed = Slurp(dir_->Path() / "QOR.VXS");
  QORSIMDEF hdr;
  ASSERT_EQ(VxsHeaderDecode((const unsigned char *)packed.data(), packed.size(), TRUE, &hdr), 0);
  ASSERT_STREQ(hdr.Version_CStr, "VXS v1.6");
  const LONG n = hdr.Trs_NoLvls;
  ASSERT_GT(n, 10);
  ASSERT_GE(packed.size(), VXS_HDR_PACKED_SIZE + 8 * (size_t)n);
  // The packed file's frequencies (little-endian doubles at no aligned address).
  auto frq = [&](LONG i) {
    double d;
    std::memcpy(&d, packed.data() + VXS_HDR_PACKED_SIZE + 8 * (size_t)i, 8);
    return d;
  };

  HWND dlg = OpenPanel();
  SetDlgItemText(dlg, IDC_SC_FLNM, L"RoadA");
  TestClick(dlg, IDC_SC_RDQOR);
  TestPump();
  EXPECT_STREQ(Sim.Dsp_TFlnm[0], L"RoadA");
  ASSERT_EQ(Sim.FI_Lines[0], n);
  for (LONG i = 0; i < n; i++) ASSERT_EQ(Sim.FI_Sim_Erg[0][i], frq(i)) << i;
  EXPECT_EQ(Sim.Dsp_Stat[0], 1);
  EXPECT_EQ(Sim.Act_ChnNo, 0);
  EXPECT_EQ(Text(dlg, IDC_SC_LINES), std::to_wstring(n));
  EXPECT_STREQ(Qor.Sim_TFlnm, L"NO_SIM");
  EXPECT_EQ(Qor.Sim_Lines, 0);
  EXPECT_FALSE(fs::exists(dir_->Path() / "QOR.VXS"));
  EXPECT_TRUE(fs::exists(dir_->Path() / "RoadA.log"));
  const std::string current = Slurp(dir_->Path() / "RoadA.VXS");
  QORSIMDEF now;
  ASSERT_EQ(VxsHeaderDecode((const unsigned char *)current.data(), current.size(), FALSE, &now), 0);
  EXPECT_STREQ(now.Version_CStr, "VXS v6.0");
  EXPECT_EQ(now.Trs_NoLvls, n);
  // The pick-up is used up: a second press finds no result.
  TestClick(dlg, IDC_SC_RDQOR);
  TestPump();
  EXPECT_TRUE(HasBox(L"Warning",
                     L"[A] SIM [RoadA]\n\nFAILED TO FIND OUTPUT FILES\n\nRUN Qor FROM RIGID ROTOR DIALOG FIRST"));
}

// A name whose file exists is asked about even when nothing was modified;
// NO leaves the outputs under their "QOR" names.
TEST_F(Road, ExistingSimulationIsAskedAbout) {
  RunExample();
  std::ofstream(dir_->Path() / "Kept.VXS") << "an older simulation";
  HWND dlg = OpenPanel();
  SetDlgItemText(dlg, IDC_SC_FLNM + 1, L"Kept");
  TestBoxResponderQueue(IDNO);
  TestClick(dlg, IDC_SC_RDQOR + 1);
  TestPump();
  EXPECT_TRUE(HasBox(L"Question", L"[B] SIM [Kept]\n\nSIM EXISTS\n\nOVERWRITE [YES] | ABORT [NO]?"));
  EXPECT_TRUE(fs::exists(dir_->Path() / "QOR.VXS"));
  EXPECT_EQ(Slurp(dir_->Path() / "Kept.VXS"), "an older simulation");
  EXPECT_STREQ(Qor.Sim_TFlnm, L"SIM_READ");
  EXPECT_EQ(Sim.FI_Lines[1], 0);
}

}  // namespace
