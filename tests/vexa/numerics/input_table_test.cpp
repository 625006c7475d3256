// Every reading operation of the numerical routines against every kind of
// input (an empty file, 3 bytes, a FIFO, a folder, a link to /dev/zero, a file
// cut, grown or rewritten while read): the complex file arithmetic
// (MULTDIV_FILE), the ASCII spectrum import (ASCII2BIN), the transform of a
// file and the marker line edit. The older outputs stay byte for byte, a
// warning names the input, nothing waits and no temporary is left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/read_op_table.h"
#include "support/temp_dir.h"
#include "vexa/numerics/ascii_import.h"
#include "vexa/numerics/fft_transforms.h"
#include "vexa/numerics/marker_file.h"
#include "vexa/numerics/phase.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

const CNVDEF *const kReadCnvStart = new CNVDEF(Cnv);
const DSPDEF *const kReadDspStart = new DSPDEF(Dsp);

std::vector<float> ReadRamp(int n, float step) {
  std::vector<float> v((size_t)n);
  for (int i = 0; i < n; i++) v[(size_t)i] = 1.0f + step * (float)i;
  return v;
}

const std::vector<ReadOp> &Ops() {
  using F = TestFiles;
  static const std::vector<ReadOp> ops = {
      {"ComplexMultiply", {"aRe", "aIm", "bRe", "bIm"}, {"pRe", "pIm"},
       [] {
         F::WriteFloats("aRe", ReadRamp(100, 0.5f));
         F::WriteFloats("aIm", ReadRamp(100, 0.25f));
         F::WriteFloats("bRe", ReadRamp(100, -0.5f));
         F::WriteFloats("bIm", ReadRamp(100, 2.0f));
       },
       [] {
         TCHAR a[] = L"a", b[] = L"b", p[] = L"p";
         return FFTwMultDivFile(a, b, p, 0) == TRUE;
       },
       L"HOLDS NO WHOLE POINT"},
      {"AsciiImport", {"table.txt"}, {"Output1.bin"},
       [] {
         Cnv = *kReadCnvStart;
         Dsp = *kReadDspStart;
         Dsp.Pts_FSR = 100;
         Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 0;
         WinActiveChannelMake(9);
         Cnv.A2B_Cnv_Chn[1] = 2;
         wcscpy(Cnv.A2B_Ascii_Path, L"table.txt");
         std::string rows;
         for (int f = 100; f <= 200; f++) rows += std::to_string(f) + " " + std::to_string(0.5 * f) + "\n";
         F::WriteText("table.txt", rows);
       },
       [] { return CnvA2BFile(2, TRUE, FALSE) == TRUE; }},
      {"FileTransform", {"Sig"}, {"SigMa", "SigRe", "SigIm", "SigPh"},
       [] { F::WriteFloats("Sig", ReadRamp(8, 1.0f)); },
       [] {
         TCHAR name[] = L"Sig";
         return FFTwConvertFileAry(TRUE, name, -1, -1, 0, 8, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0, FALSE,
                                   0.0, FALSE, nullptr, FALSE) == TRUE;
       },
       L"FAILED TO READ INPUT FILE"},
      {"MarkerLineEdit", {"Mks"}, {"Mks"}, [] { F::WriteText("Mks", "100\n200\n"); },
       [] { return ManMarkerAddDelete(L"Mks", L"150", 1) == TRUE; }, nullptr, true, true},
  };
  return ops;
}

class NumericsReadTable : public ::testing::TestWithParam<ReadCase> {
 protected:
  TempDir dir_{"vexa_numerics_reads_"};
  MsgBoxRecorder boxes_{IDNO};
};

TEST_P(NumericsReadTable, OlderOutputsStayAndTheInputIsNamed) { RunReadCase(Ops()[GetParam().op], GetParam(), &boxes_); }

INSTANTIATE_TEST_SUITE_P(Reads, NumericsReadTable, ::testing::ValuesIn(ReadCases(Ops())), ReadCaseNames(Ops()));

TEST(NumericsReadTableInputs, GoodInputsGiveResults) {
  TempDir dir("vexa_numerics_reads_");
  MsgBoxRecorder boxes(IDNO);
  ExpectGoodInputsGiveResults(Ops());
}

}  // namespace
