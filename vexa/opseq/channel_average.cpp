// The point-by-point average of the selected channels' files, streamed in
// blocks of 65,536 points. Every file is a checked input: one that is no data
// file, holds no point, or changed while it was read gives no average.
#include "vexa/opseq/channel_average.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/numerics/channel_io.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// One selected channel's input: its checked file, its channel number, the point count read at open
// (used only for the size comparison), and a block buffer of OSI_BLK_PTS floats.
struct AveInput {
  CheckedInput in;
  int chn = 0;
  int64_t pts = 0;
  std::unique_ptr<float[]> blk;
};

// Holds the opened inputs in channel order. The output is opened only after every check has
// passed, and it is committed only after every block has been written.
struct AveInputs {
  std::vector<AveInput> files;
  // The average: a result the user keeps, put in place when whole.
  PlatformReplaceFile out;
};

// Warns that channel c's file `f` gives no average, for `cause`.
BOOL Refused(const AveInput &f, const std::wstring &cause) {
  // Always returns FALSE, so a caller can refuse with `return Refused(...)`.
  ShellMessage(L"Warning", L"AveDspFiles()\n\nINPUT FILE [%ls] IN CHN=[%ld] %ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING",
               f.in.Name(), (long)f.chn, cause.c_str(), Cnv.AveOut_TFlnm);
  return FALSE;
}

} // namespace

// Runs in stages: decide on zeros, open and check the inputs, open the output, stream block by
// block, check the inputs for faults, then commit.
BOOL AveDspFiles(short zero_id, short file_set) {
  bool count_zeros;
  if (zero_id == 0)
    count_zeros = ShellMessage(L"Question", L"INCLUDE ALL VALUES IN AVERAGE [YES] | SKIP REGIONS OF ZERO AMPLITUDE [NO]?") == IDYES;
  else
    count_zeros = zero_id == 1;

  std::unique_ptr<float[]> out_blk(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!out_blk) {
    ShellMessage(L"Error", L"AveDspFiles()/tmp_fpt[] - CORE ALLOCATION ERROR");
    return FALSE;
  }
  AveInputs in;
  in.files.reserve(9);
  // Only channels 0 to 8 are scanned, and only those selected in Cnv_Stat are used.
  for (int c = 0; c < 9; ++c) {
    if (!Cnv.Cnv_Stat[c]) continue;
    AveInput f;
    f.chn = c;
    f.blk.reset(new (std::nothrow) float[OSI_BLK_PTS]);
    if (!f.blk) {
      ShellMessage(L"Error", L"AveDspFiles()/tmp_fpt[] - CORE ALLOCATION ERROR");
      return FALSE;
    }
    // The output must not be one of the inputs, however its name is written.
    if (std::wcscmp(Dsp.TFlnm[c], Cnv.AveOut_TFlnm) == 0 || OsiSameFile(Dsp.TFlnm[c], Cnv.AveOut_TFlnm)) {
      ShellMessage(L"Warning", L"AVERAGE DISPLAY FILES\n\nI/O FILESNAMES [%ls] ARE IDENTICAL FOR [%ld]\n\nABORTING",
                 Cnv.AveOut_TFlnm, (long)c);
      return FALSE;
    }
    if (!f.in.Open(Dsp.TFlnm[c])) {
      // With a negative file_set, the loop ends at the first file that fails to open. Selected
      // channels after it are not tried, and the files opened so far are averaged.
      if (file_set >= 0) {
        ShellMessage(L"Warning",
                   L"AveDspFiles()\n\nFAILED TO OPEN BINARY INPUT FILE [%ls] IN CHN=[%ld] FOR READING\n\nTHE FILE "
                   L"%ls\n\nABORTING",
                   Dsp.TFlnm[c], (long)c, f.in.OpenFault().c_str());
        return FALSE;
      }
      break;
    }
    // A file without a point would cut the average to nothing.
    if (!f.in.NoPoint().empty()) return Refused(f, f.in.NoPoint());
    // Kept only so the sizes can be compared against the first file's size.
    f.pts = f.in.Pts();
    in.files.push_back(std::move(f));
  }
  const long nfiles = (long)in.files.size();
  if (nfiles == 0) {
    ShellMessage(L"Warning", L"AVERAGE DISPLAY FILES\n\nNO FILES SELECTED (CNV STAT) TO AVERAGE\n\nABORTING");
    return FALSE;
  }
  // The first file found sets the reference size and the reference scalar and offset. The size
  // question is asked once for each file that differs.
  const int c0 = in.files[0].chn;
  for (long k = 1; k < nfiles; ++k) {
    const AveInput &f = in.files[k];
    if (f.pts != in.files[0].pts &&
        ShellMessage(L"Question",
                   L"AVERAGE DISPLAY FILES\n\nFILE SIZES IN AVERAGE OF [%ld] FILES DIFFER\n\nCONTINUE [YES] | ABORT [NO]?",
                   nfiles) != IDYES)
      return FALSE;
    if (Dsp.Mult[f.chn] != Dsp.Mult[c0] || Dsp.OffSet[f.chn] != Dsp.OffSet[c0]) {
      if (ShellMessage(L"Question",
                     L"AVERAGE DISPLAY FILES\n\nDSP CHN SCALARS | OFFSETS USED IN AVE OF [%ld] FILES DIFFER\n\n"
                     L"CONTINUE [YES] | ABORT [NO]?",
                     nfiles) != IDYES)
        return FALSE;
      // After the user agrees to differing scalars or offsets, the loop ends, so files after this
      // one are not compared in size.
      break;
    }
  }

  if (!in.out.Open(Cnv.AveOut_TFlnm, L"__vxave", L"wb")) {
    ShellMessage(L"Warning", L"AveDspFiles()\n\nFAILED TO CREATE BINARY OUTPUT FILE [%ls] FOR WRITING\n\n%s\n\nABORTING",
               Cnv.AveOut_TFlnm, FileReason(errno));
    return FALSE;
  }
  long written = 0;
  // Each pass reads one block from every file and averages the shortest read. For example, files
  // of 100,000 and 70,000 points give passes of 65,536, then 4,464, and then stop at the empty
  // read, so 70,000 points are written.
  for (;;) {
    LONG len = OSI_BLK_PTS;
    bool ended = false;
    for (auto &f : in.files) {
      std::memset(f.blk.get(), 0, sizeof(float) * OSI_BLK_PTS);
      LONG got = f.in.Read(f.blk.get(), OSI_BLK_PTS);
      // Any file that is exhausted or fails to read ends the average for all files.
      if (got <= 0) ended = true;
      if (got < len) len = got;
    }
    if (ended || len <= 0) break;
    float *o = out_blk.get();
    for (LONG p = 0; p < len; ++p) {
      double sum = 0.0;
      long used = 0;
      for (auto &f : in.files) {
        float v = f.blk[p];
        // When zeros are skipped, the values 2, 0 and 4 average to 3 instead of 2. A point where
        // every value is zero gives 0.
        if (count_zeros || v != 0.0f) {
          sum += v;
          ++used;
        }
      }
      o[p] = used > 0 ? (float)(sum / (double)used) : 0.0f;
    }
    // An early return leaves the output uncommitted.
    if (!in.out.Write(o, sizeof(float), (size_t)len)) {
      ShellMessage(L"Warning", L"AveDspFiles()\n\nFAILED TO WRITE BINARY OUTPUT FILE [%ls]\n\nABORTING", Cnv.AveOut_TFlnm);
      return FALSE;
    }
    written += len;
    ShellStatus(3, L"AVE VALS WRITTEN=[%ld]", written);
  }
  // Faults are checked only after reading has ended, so a file that changed while it was read
  // refuses the whole average, even though every block has been written.
  for (const auto &f : in.files)
    if (!f.in.Fault().empty()) return Refused(f, f.in.Fault());
  if (!in.out.Commit()) {
    ShellMessage(L"Warning", L"AveDspFiles()\n\nFAILED TO WRITE BINARY OUTPUT FILE [%ls]\n\nABORTING", Cnv.AveOut_TFlnm);
    return FALSE;
  }
  // The count reported is the number of files opened, including any files that ended before the
  // others.
  ShellMessage(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[%ld]\n\nZERO VALUES EXCLUDED=[%ls]", nfiles,
             count_zeros ? L"NO" : L"YES");
  return TRUE;
}
