// How the writers of line lists leave their files, recorded from the calls
// that make a file durable (fsync) or give it its name (rename): the
// assignment file, the publication table and the header dump each replace an
// older file of their name only when whole, synced with their folder.
#include <fstream>
#include <functional>

#include "support/sync_recorder.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/simfiles/asn_files.h"
#include "vexa/simfiles/pub_table.h"
#include "vexa/simfiles/vxs_header.h"

namespace {

class SimWriterSync : public ::testing::Test {
 protected:
  void SetUp() override { ResetSets(); }
  void TearDown() override { ResetSets(); }
  TempWorkDir dir;
};

TEST_F(SimWriterSync, LineListFilesReplaceOlderOnesOnlyWhenWholeAndSynced) {
  BuildSet(0, 4, 0, L"Sync");
  Sim.FI_Exp_Erg[0][1] = Sim.FI_Sim_Erg[0][1] + 0.01;
  Sim.FI_Exp_Erg[0][3] = Sim.FI_Sim_Erg[0][3] - 0.01;
  QORSIMDEF h{};
  QorSimInit(&h, &QorSim);
  struct Row {
    const char *file;
    std::function<BOOL()> write;
  } rows[] = {
      {"Sync.asn", [] { return QorWriteAsnFile(0, (TCHAR *)L"Sync.asn", 0.0); }},
      {"Sync.aso", [] { return QorPubFormattedAsn(0, (TCHAR *)L"Sync.aso"); }},
      {"Sync.TXT", [&h] { return SimFIPrntHeaderVXS((TCHAR *)L"Sync.VXS", &h); }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.file);
    std::ofstream(dir.Work() / r.file) << "an older file\n";
    BoxRecorder boxes;
    boxes.Answer(IDYES);  // the publication table: assigned lines only
    SyncRecorder::Get().Clear();
    ASSERT_TRUE(r.write());
    EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), r.file), "durable");
    EXPECT_NE(ReadText(dir.Work() / r.file), "an older file\n");
  }
}

}  // namespace
