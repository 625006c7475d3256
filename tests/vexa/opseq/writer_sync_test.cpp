// How the file operations leave their results, recorded from the calls that
// make a file durable (fsync) or give it its name (rename): a result the user
// keeps is on the disk, with its folder entry, before it replaces an older
// file; the frame's scratch file is gone once it has taken the target's name.
#include "opseq_fixture.h"

#include "platform/file.h"
#include "support/sync_recorder.h"
#include "vexa/opseq/file_coadd.h"
#include "vexa/opseq/file_ops.h"

namespace {

class WriterSync : public OpseqTest {};

TEST_F(WriterSync, KeptResultsAreSyncedWithTheirFolderBeforeTheyReplaceTheOld) {
  struct Row {
    const char *writer;
    const char *output;
    bool exists;  // an older output of that name is there before
  } rows[] = {
      {"file operation, new output", "new.bin", false},
      {"file operation, replacing an older output", "old.bin", true},
      {"file operation, in place", "in.bin", true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.writer);
    std::filesystem::remove(r.output);
    if (r.exists) WriteFloats(r.output, {7});
    WriteFloats("in.bin", {1, 2, 3});
    Cnv.Scalar_FAry[0] = 2.0f;
    SyncRecorder::Get().Clear();
    ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"in.bin"), Name(PlatformFromUtf8(r.output).c_str()), 1, FALSE, FALSE));
    EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), r.output), "durable");
    EXPECT_EQ(ReadFloats(r.output), (std::vector<float>{2, 4, 6}));
  }

  // The co-adding of a numbered series writes its average beside the target
  // and renames it over.
  WriteFloats("f001", {1, 1});
  WriteFloats("f002", {3, 3});
  WriteFloats("ave.bin", {9});
  SyncRecorder::Get().Clear();
  ASSERT_TRUE(ManBinFileCoadd(Name(L"f"), Name(L"ave.bin"), nullptr, 1, 2, FALSE));
  EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), "ave.bin"), "durable");
  EXPECT_EQ(ReadFloats("ave.bin"), (std::vector<float>{2, 2}));
}

}  // namespace
