// Initial values of the conversion record: the defaults of every run, and the
// keyword table of the operation-sequence language (index = command id).
#include "vexa/records/cnv.h"
#include "vexa/records/text_init.h"

namespace {

// Position k is the command id; CnvInitial copies each keyword, in this order, into
// OpSel_TList[k].
constexpr const TCHAR *kOpSelKeywords[CNV_OPSEL_TOT] = {
    L"CHNSUB",         L"CHOPSEQ_FILE",    L"FFTWINSEQ",      L"FFTSEQ_ARY",    L"FFTSEQ_FILE",
    L"SCALE",          L"OFFSET",          L"SCALE2MKS",      L"SQR",           L"LOG10",
    L"NATLOG",         L"SMOOTH",          L"AVERAGE",        L"DEGLITCH",      L"SUBTRACT",
    L"CUTSECT_FILE",   L"REMSECT_FILE",    L"ZEROSECT_FILE",  L"ADDSECT_FILE",  L"SHIFTSECT_FILE",
    L"REPSECT_FILE",   L"APPEND_FILE",     L"REVERSE_FILE",   L"SORT_FILE",     L"MULTDIV_FILE",
    L"PEAKFIND",       L"JUMPFIND",        L"CALIB",          L"NORMALIZE",     L"ASCII2BIN",
    L"LINEARIZE",      L"THZLINEARIZE",    L"REPEATLINEARIZE", L"AVEDSPFILES",  L"BBMWSEQSPLIT",
    L"AVEVALUE",       L"COMBINTG",        L"SEQCOADD",       L"SEQDUP",        L"SEQCMP",
    L"SEQREP",         L"RESIZE_FILE",     L"LECROYDELETE",   L"SEQCCFILEFIX",  L"SEQCC2FILE",
    L"COADD_FILE",     L"NLLSF_FIT",       L"S2F_FILE",       L"L2F_FILE",      L"D2F_FILE",
    L"DELETE_FILE",    L"REPACK_FILE",     L"SCLOFS_FILE",    L"MIXINGRATIO_FILE", L"AVEOFFSET",
};

// N comes from the array type, so the write count always equals the member's declared size. Both
// parameters deduce T, so the value must have exactly the element type; hence the (LONG) casts and
// float literals at the call sites, since a plain 5 deduces int and conflicts where LONG differs.
template <typename T, size_t N> constexpr void SetAll(T (&dst)[N], T value) {
  for (size_t i = 0; i < N; ++i) dst[i] = value;
}

// Value-initialised, so members not set below start at zero: OffSet_FAry and AveVal_DAry add
// nothing, and Seq_Sz 0 makes AVEOFFSET skip its window test, because seq > 1 fails.
constexpr CNVDEF CnvInitial() {
  CNVDEF c{};
  c.Bipolar_Stat = TRUE;
  c.Bit16_Stat = TRUE;
  RecTextInit(c.OutFlnmExt_TStr, L"00");
  for (int s = 0; s < CNV_SETS; ++s) {
    RecTextInit(c.MixingRatio_TFlnm[s], L"MixingRatio");
    RecTextInit(c.SclOfs_TFlnm[s], L"Func.txt");
    RecTextInit(c.SclOfsFunc_TStr[s], L"LINEAR");
    RecTextInit(c.Sub_TFlnm[s], L"SubBin");
  }
  c.PMTDisc_SkipTot = 20;
  c.PMTDisc_LvlTot = 500;
  SetAll(c.CCRad_LAry, (LONG)5);
  SetAll(c.CCNStps_LAry, (LONG)1);
  SetAll(c.AvePts_LAry, (LONG)1);
  c.PMTDisc_LvlLo = -0.02;
  c.PMTDisc_LvlHi = -0.62;
  SetAll(c.MixingRatioScl_DAry, 1.0);
  SetAll(c.SclOfsPrm1_DAry, 1.0);
  SetAll(c.SclOfsPrm2_DAry, 1.0);
  SetAll(c.RSFrqStpIn_DAry, 1.0);
  SetAll(c.RSFrqStpOut_DAry, 1.0);
  SetAll(c.CombSpacing_DAry, 100.0);
  SetAll(c.CCDamp_DAry, 0.01);
  c.FFT_Win = 4.0f;
  c.Degl_Win = 10.0f;
  // Unity defaults keep the value operations neutral or simple: SCALE multiplies by 1, SQR asks
  // nothing about its scalar, FLIP gives 1 - y, and LOG10 with Io 1 gives log10(1 / y), e.g. y =
  // 0.01 yields 2.
  SetAll(c.Scalar_FAry, 1.0f);
  SetAll(c.Flip_FAry, 1.0f);
  SetAll(c.INot_FAry, 1.0f);
  RecTextInit(c.Ascii_TFlnm, L"Ascii");
  RecTextInit(c.AveOut_TFlnm, L"AveBinF");
  RecTextInit(c.OpSeq_TFlnm, L"OpASeq100.dat");
  RecTextInit(c.OpSeq_Sub_TFlnm, L"100");
  RecTextInit(c.NetCdf_TFlnm, L"NetCDF");
  c.Lin_Slp = 1.0;
  c.Sine_Amp = 1.0;
  c.Sine_Period = 0.001;
  c.FFT_SmpRate_GHz = 2.0;
  RecTextInit(c.A2B_Ascii_Path, L"ASCII");
  RecTextInit(c.FTMW_In_Path, L"FTWM.bin");
  RecTextInit(c.FTMW_BinOut_TFlnm, L"MW");
  RecTextInit(c.FTMW_AsciiOut_TFlnm, L"FTMW.txt");
  RecTextInit(c.A2B_Bin_TFlnm[0], L"Output0.bin");
  RecTextInit(c.A2B_Bin_TFlnm[1], L"Output1.bin");
  RecTextInit(c.A2B_Bin_TFlnm[2], L"Output2.bin");
  RecTextInit(c.A2B_Bin_TFlnm[3], L"Output3.bin");
  c.A2B_Cnv_Chn[0] = 1;
  c.A2B_Header_Lns = 1;
  c.A2B_OutDig_Res = 1.0;
  c.A2B_Frq_Scalar = 1.0;
  c.A2B_Itn_Scl = 1.0;
  c.A2B_InDig_Res = 1.0;
  c.A2B_FrqScan_Dir = 1.0;
  SetAll(c.A2B_MaxValue, 1.0f);
  c.FFT_WinFunc_ID = 1;
  c.FFT_WinFunc_Prm = 0.1;
  // The chosen operation starts at the first keyword, CHNSUB.
  for (int k = 0; k < CNV_OPSEL_TOT; ++k) RecTextInit(c.OpSel_TList[k], kOpSelKeywords[k]);
  RecTextInit(c.OpSel_TStr, L"CHNSUB");
  return c;
}

} // namespace

// constinit rejects at compile time any CnvInitial that is not constant-evaluable, so Cnv never
// depends on dynamic initialisation order.
constinit CNVDEF Cnv = CnvInitial();
