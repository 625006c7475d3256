// How the calibration writers leave their files, recorded from the calls that
// make a file durable (fsync) or give it its name (rename): the peak search's
// marker file and its trace files grow in place and are synced with their
// folder when the search ends; the repaired wavemeter file replaces an older
// one when its first section is whole, and a later section appended to it is
// synced at its close.
#include <sstream>
#include <vector>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "support/sync_recorder.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/calibration/jump_points.h"
#include "vexa/calibration/peak_find.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/debug.h"

namespace {

class CalWriterSync : public CalTest {
 protected:
  void TearDown() override {
    Debug.Local = 0;
    CalTest::TearDown();
  }
};

TEST_F(CalWriterSync, PeakListsAreSyncedWithTheirFolderWhenTheSearchEnds) {
  std::vector<float> t(200, 0.0f);
  t[50] = 10.0f;
  t[120] = 8.0f;
  WriteFloats("Trace", t);
  WriteText("Mks", "older list\n");
  wcscpy(Cnl.C_MkFlnm, L"Trace");
  wcscpy(Cnl.C_PosFlnm, L"Mks");
  Cnl.C_Ave_Pts = 1;
  Debug.Local = CAL_AREA_PEAKS;  // the raw peaks and the cutoffs are written too
  Answer({IDYES});
  SyncRecorder::Get().Clear();
  ASSERT_TRUE(PeakFindHWHM(0));
  const std::vector<SyncEvent> ev = SyncRecorder::Get().Events();
  for (const char *name : {"Mks", "Peak.txt", "Cutoff.txt"}) EXPECT_EQ(SyncKindOf(ev, name), "durable") << name;
  EXPECT_EQ(ReadText("Mks"), "50\n120\n");
}

TEST_F(CalWriterSync, RepairedWavemeterSectionsAreOnTheDiskWithTheFile) {
  std::ostringstream s;
  for (int k = 0; k < 7; k++) s << 100.0 + 0.1 * k << " " << k << "\n";
  WriteText("Wave.dat", s.str());
  WriteText("Wave.datF", "an older repair\n");
  wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
  Cnl.C_Jump_Diff = 0.5;
  Aom.Asychron_Stat = 0;
  Aom.THz_ItnTotPts = 100;
  struct Section {
    ULONG lo, hi;
    int renames;  // the first section replaces the older file, a later one is appended in place
    const char *after;
  } sections[] = {
      {0, 500, 1, "100.000000 0 0\n100.100000 1 0\n100.200000 2 0\n100.300000 3 0\n100.400000 4 0\n"},
      {500, 700, 0,
       "100.000000 0 0\n100.100000 1 0\n100.200000 2 0\n100.300000 3 0\n100.400000 4 0\n100.500000 5 0\n"
       "100.600000 6 0\n"},
  };
  for (const Section &sec : sections) {
    SCOPED_TRACE(sec.lo);
    Aom.THz_MkLimLo_ULVal = sec.lo;
    Aom.THz_MkLimHi_ULVal = sec.hi;
    SyncRecorder::Get().Clear();
    ASSERT_TRUE(JumpPointFind(0, 6));
    const std::vector<SyncEvent> ev = SyncRecorder::Get().Events();
    EXPECT_EQ(SyncKindOf(ev, "Wave.datF"), "durable");
    int renames = 0;
    for (const SyncEvent &e : ev) renames += e.call == "rename" && e.to == SyncRecorder::Absolute("Wave.datF");
    EXPECT_EQ(renames, sec.renames);
    EXPECT_EQ(ReadText("Wave.datF"), sec.after);
  }
}

}  // namespace
