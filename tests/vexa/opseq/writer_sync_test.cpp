// How the file operations leave their results, recorded from the calls that
// make a file durable (fsync) or give it its name (rename): a result the user
// keeps is on the disk, with its folder entry, before it replaces an older
// file; a file that grows in place is synced with its folder at its close;
// the frame's scratch file is gone once it has taken the target's name, and
// the write-back of a large output starts while it is written.
#include "opseq_script.h"

#include "platform/file.h"
#include "support/sync_recorder.h"
#include "vexa/opseq/cross_corr.h"
#include "vexa/opseq/file_coadd.h"
#include "vexa/opseq/file_ops.h"

namespace {

class WriterSync : public OpseqScriptTest {};

// The position of the largest product of a with b moved by s, -rad <= s <= rad.
BOOL BestShift(float *a, float *b, ULONG n, LONG rad, double, LONG *k, double *best_out) {
  double best = -1e300;
  for (LONG s = -rad; s <= rad; ++s) {
    double sum = 0.0;
    for (LONG i = 0; i < (LONG)n; ++i)
      if (i - s >= 0 && i - s < (LONG)n) sum += (double)a[i - s] * b[i];
    if (sum > best) {
      best = sum;
      *k = s + rad;
    }
  }
  if (best_out) *best_out = best;
  return TRUE;
}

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

// The side outputs of the operations: each replaces an older file of its
// name, which stays whole until then, by a complete and synced one.
TEST_F(WriterSync, SideOutputsReplaceOlderFilesOnlyWhenWholeAndSynced) {
  struct Row {
    const char *writer;
    std::function<BOOL()> run;
    std::vector<std::string> outputs;
  };
  const std::vector<float> a = Ramp(300, 1.0f, 0.5f);
  std::vector<float> b(a.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = a[(i + 297) % a.size()];  // a moved by 3 points
  WriteFloats("a.bin", a);
  WriteFloats("b.bin", b);
  const Row rows[] = {
      {"cross-correlation function",
       [] { return CrossCorrFiles(0, 0, Name(L"a.bin"), Name(L"b.bin"), Name(L"cc.bin"), 1.0, 0, TRUE, FALSE); },
       {"cc.bin"}},
      {"shift list of two files",
       [] {
         Cnv.Seq_Sz[1] = 100;
         Cnv.CCRad_LAry[1] = 5;
         Cnv.CCDamp_DAry[1] = 0.0;
         Cnv.Win_Lo[1] = 10;
         Cnv.Win_Hi[1] = 90;
         Cnv.CCOfs_LAry[1] = 0;
         Cnv.Limit_Stat[1] = FALSE;
         return CrossCorr2Files(1, Name(L"a.bin"), Name(L"b.bin"), Name(L"shift.bin"), FALSE);
       },
       {"shift.bin"}},
      {"sequence shifts and aligned sequences",
       [&a] {
         WriteFloats("ref.bin", std::vector<float>(a.begin(), a.begin() + 100));
         std::wcscpy(Cnv.Sub_TFlnm[0], L"ref.bin");
         Cnv.AvePts_LAry[0] = 100;
         Cnv.CCRad_LAry[0] = 4;
         OpsLinks.CrossCorrArys = BestShift;
         return OSIFile(0, 0, OSI_SEQCMP, Name(L"b.bin"), Name(L"rms.bin"), 0, FALSE, FALSE);
       },
       {"ref.bincc", "b.binccf", "rms.bin"}},
      {"numbered files of the sequence split",
       [] {
         WriteFloats("bb.in", Ramp(3000));
         SplitSettings(250.0);
         return OSIFile(0, 0, OSI_BBSPLIT, Name(L"bb.in"), Name(L"bb"), 0, FALSE, FALSE);
       },
       {"bb000", "bb001", "bb002"}},
      {"Allan variance tables",
       [] {
         Answer({IDNO, IDYES});  // variance; save the text files
         return OSIFile(0, 0, OSI_ALLANVAR, Name(L"a.bin"), Name(L"av"), 0, FALSE, FALSE);
       },
       {"av", "avLIN.txt", "avLOG.txt"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.writer);
    for (const std::string &o : r.outputs) WriteFloats(o, {99});
    const std::vector<char> old = ReadBytes(r.outputs[0]);
    SyncRecorder::Get().Clear();
    ASSERT_TRUE(r.run());
    const std::vector<SyncEvent> ev = SyncRecorder::Get().Events();
    for (const std::string &o : r.outputs) {
      SCOPED_TRACE(o);
      EXPECT_EQ(SyncKindOf(ev, o), "durable");
      EXPECT_NE(ReadBytes(o), old) << "the older file was replaced";
    }
    for (const std::string &f : Files()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
  }
}

// Files that grow in place while the program runs: a file the APPEND
// operation lengthens, and the sequence run's log (also when the run fails).
TEST_F(WriterSync, FilesGrowingInPlaceAreSyncedWithTheirFolderAtTheirClose) {
  WriteFloats("data.bin", {1, 2});
  WriteFloats("SubBin", {3});
  std::wcscpy(Cnv.Sub_TFlnm[0], L"SubBin");
  SyncRecorder::Get().Clear();
  ASSERT_TRUE(OSIFile(0, 0, OSI_APPEND, Name(L"data.bin"), nullptr, 1, FALSE, FALSE));
  EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), "data.bin"), "durable");
  EXPECT_EQ(ReadFloats("data.bin"), (std::vector<float>{1, 2, 3}));

  for (const char *script : {"SCALE\n0 data.bin scaled.bin 2\n", "NOSUCHCOMMAND\n"}) {
    SCOPED_TRACE(script);
    SyncRecorder::Get().Clear();
    Run(script);
    EXPECT_FALSE(Log().empty());
    EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), "OpSeq.log"), "durable");
  }
  EXPECT_EQ(ReadFloats("scaled.bin"), (std::vector<float>{2, 4, 6}));
}

// An output of more than one stretch has its write-back started while the
// operation writes it, in stretches that follow each other, all before the
// sync that ends it.
TEST_F(WriterSync, TheWriteBackOfALargeOutputStartsWhileItIsWritten) {
  const int pts = (int)(2 * PLATFORM_WRITEBACK_STRETCH / 4) + OSI_BLK_PTS;
  WriteFloats("big.in", std::vector<float>((size_t)pts, 1.0f));
  Cnv.Scalar_FAry[0] = 3.0f;
  SyncRecorder::Get().Clear();
  ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"big.in"), Name(L"big.out"), 1, FALSE, FALSE));
  const std::vector<SyncEvent> ev = SyncRecorder::Get().Events();
  const WriteBackStarts w = WriteBackOf(ev, "big.out");
  EXPECT_EQ(w.starts, 2);
  EXPECT_GE(w.covered, 2 * PLATFORM_WRITEBACK_STRETCH);
  EXPECT_TRUE(w.in_order);
  EXPECT_TRUE(w.before_sync);
  EXPECT_TRUE(w.synced);
  EXPECT_EQ(SyncKindOf(ev, "big.out"), "durable");
  const std::vector<float> got = ReadFloats("big.out");
  ASSERT_EQ(got.size(), (size_t)pts);
  EXPECT_EQ(got.front(), 3.0f);
  EXPECT_EQ(got.back(), 3.0f);
}

}  // namespace
