// The conversion record: every setting of the file operations, the
// operation-sequence interpreter and the conversion dialogs. Dialogs and
// commands write their parameters here, the file operations read them and
// write some results back. Arrays of 9 are indexed by channel 0-8, arrays of
// 30 by processing set 0-29 (set 0: dialogs and most callers, set 1: the
// operation-sequence interpreter, set i + 1: pool worker i). The record is
// not saved in the working file; its static initial values are the defaults.
#pragma once

#include "platform/types.h"

#define CNV_CHNS 9
#define CNV_SETS 30
#define CNV_FLNM 200
#define CNV_PATH 260
#define CNV_OPSEL_TOT 55
#define CNV_OPSEL_LEN 50

struct CNVDEF {
  BOOL Cnv_Stat[CNV_CHNS];                    // channel selected for the conversion dialog's operations
  BOOL DelNumFile_Stat[CNV_SETS];             // delete removes the numbered series name000, name001, ...
  BOOL ADCConv_Stat;                          // integer conversions scale converter counts to volts
  BOOL Bipolar_Stat;                          // bipolar converter (20 V span, -10 V offset) or unipolar
  BOOL Bit16_Stat;                            // 16-bit or 12-bit converter
  BOOL FTMW_Ascii_Stat;                       // FTMW dialog writes a text table instead of channel 1
  BOOL RSz_Stat[CNV_SETS];                    // resampling given by sizes (TRUE) or spacings (FALSE)
  BOOL RSzScale_Stat[CNV_SETS];               // resampling size of the co-adding was given as a factor
  TCHAR OutFlnmExt_TStr[CNV_FLNM];            // suffix for an output name equal to its input; NUM SUB text
  TCHAR Seg_TFlnm[CNV_FLNM];                  // segment table of SEQ COADD; step list of the sequence split
  TCHAR Shift_TFlnm[CNV_FLNM];                // binary file of shift values (float32, one per sequence)
  TCHAR MixingRatio_TFlnm[CNV_SETS][CNV_FLNM];  // second input of MIXINGRATIO_FILE
  TCHAR SclOfs_TFlnm[CNV_SETS][CNV_FLNM];     // parameter file of SCLOFS_FILE
  TCHAR SclOfsFunc_TStr[CNV_SETS][CNV_FLNM];  // function name of SCLOFS_FILE
  TCHAR Out_TFlnm[CNV_SETS][CNV_CHNS][CNV_FLNM];  // output file name per set and channel
  ULONG OFl_Sz[CNV_CHNS];                     // points of each channel's output file (dialog display)
  LONG Seq_Sz[CNV_SETS];                      // points per sequence
  LONG Seq_Tot[CNV_SETS];                     // sequences per segment of SEQ COADD; set by the scroll
  LONG Seg_Pts[CNV_SETS];                     // points per segment of sort and repack
  LONG Seg_Num[CNV_SETS];                     // number of segments of sort and repack
  LONG SeqBeg_LAry[CNV_SETS];                 // first sequence kept by CHOPSEQ_FILE
  LONG SeqEnd_LAry[CNV_SETS];                 // sequence after the last one kept by CHOPSEQ_FILE
  LONG Win_Lo[CNV_SETS];                      // low end of a window inside a sequence, in points
  LONG Win_Hi[CNV_SETS];                      // high end of that window
  LONG PMTDisc_SkipTot;                       // pulse-height analysis: samples in one pulse interval
  LONG PMTDisc_LvlTot;                        // pulse-height analysis: number of discriminator levels
  LONG FFTInSz_LAry[CNV_SETS];                // transform length of the sequence FFTs
  LONG CCRad_LAry[CNV_SETS];                  // cross-correlation radius in points
  LONG CCNStps_LAry[CNV_SETS];                // cross-correlation steps / baseline choice / SEQ COADD count
  LONG CCOfs_LAry[CNV_SETS];                  // cross-correlation offset of the two-file alignment
  LONG AvePts_LAry[CNV_SETS];                 // points to average; count of many operations (zeros, shift ...)
  ULONG RSzIn_ULAry[CNV_SETS];                // input size of RESIZE; points read by RESIZE, NOISE, ALLAN
  ULONG RSzOut_ULAry[CNV_SETS];               // output size of RESIZE; size produced by the resampler
  LONG ShiftPts_LAry[CNV_SETS];               // shift in points of SHIFT SECT (non-dialog callers)
  LONG CombWidth_LAry[CNV_SETS];              // half-width of the comb integration windows
  double PMTDisc_LvlLo;                       // pulse-height analysis: first discriminator level
  double PMTDisc_LvlHi;                       // pulse-height analysis: last discriminator level
  double AveVal_DAry[CNV_SETS];               // addend of AVEOFFSET; averages stored by AVEVALUE
  double MixingRatioScl_DAry[CNV_SETS];       // scale of MIXINGRATIO_FILE
  double SclOfsPrm1_DAry[CNV_SETS];           // first parameter of SCLOFS_FILE
  double SclOfsPrm2_DAry[CNV_SETS];           // second parameter of SCLOFS_FILE
  double SclOfsPrm3_DAry[CNV_SETS];           // third parameter of SCLOFS_FILE
  double RSFrqStpIn_DAry[CNV_SETS];           // input point spacing of RESIZE (0: Dsp.Fsr)
  double RSFrqStpOut_DAry[CNV_SETS];          // output point spacing of RESIZE; spacing produced
  double CombSpacing_DAry[CNV_SETS];          // comb tooth spacing in points
  double CombLimLo_DAry[CNV_SETS];            // centre of the first comb window
  double CombLimHi_DAry[CNV_SETS];            // centre limit of the last comb window
  double CCDamp_DAry[CNV_SETS];               // cross-correlation damping
  double BB_SegStp;                           // sequence split: frequency step between sequences
  double BB_Ctr;                              // sequence split: band centre
  double BB_Width;                            // sequence split: band width
  double BB_Gap;                              // sequence split: width of the zeroed gap
  LONG S2M_WinLo;                             // SCALE2POS: points before a segment end held constant
  LONG S2M_WinHi;                             // SCALE2POS: points after a segment end held constant
  LONG S2M_Shift;                             // SCALE2POS: shift added to every segment end
  float FFT_Win;                              // FFT smoothing window in points
  float Degl_Win;                             // deglitching threshold
  float Scalar_FAry[CNV_SETS];                // factor of SCALE, SQR and MULTIPLY
  float OffSet_FAry[CNV_SETS];                // addend of OFFSET
  float Flip_FAry[CNV_SETS];                  // reference value of FLIP
  float INot_FAry[CNV_SETS];                  // Io of the log conversions; <= 0 selects -log(y)
  TCHAR Sub_TFlnm[CNV_SETS][CNV_FLNM];        // second input file of SUBTRACT, MULTIPLY, APPEND ...
  TCHAR Ascii_TFlnm[CNV_FLNM];                // no operation uses it
  TCHAR AveOut_TFlnm[CNV_FLNM];               // output of AVE FILES and of the co-adding
  TCHAR OpSeq_TFlnm[CNV_FLNM];                // operation-sequence script
  TCHAR OpSeq_Sub_TFlnm[CNV_FLNM];            // substitution string of the script's file names
  TCHAR NetCdf_TFlnm[CNV_FLNM];               // input of the netCDF import
  double Lin_Slp;                             // no operation uses it
  double Lin_Itc;                             // no operation uses it
  double Sine_Amp;                            // no operation uses it
  double Sine_Period;                         // no operation uses it
  double Sine_Phase;                          // no operation uses it
  double FFT_SmpRate_GHz;                     // sampling rate of the sequence FFTs in GS/s
  BOOL A2B_Filestat;                          // ASCII import could open its text file
  TCHAR A2B_Ascii_Path[CNV_PATH];             // ASCII import: input path
  TCHAR FTMW_In_Path[CNV_PATH];               // FTMW and oscilloscope import: input path
  TCHAR FTMW_BinOut_TFlnm[CNV_FLNM];          // FTMW import: float output file
  TCHAR FTMW_AsciiOut_TFlnm[CNV_FLNM];        // FTMW import: text table
  TCHAR A2B_Bin_TFlnm[4][CNV_FLNM];           // ASCII import: output file of column Yk (k 1-3)
  LONG A2B_Fl_Sz[4];                          // ASCII import: points in output file k
  LONG A2B_MemSz;                             // ASCII import: memory needed in megabytes
  short A2B_Cnv_Chn[4];                       // ASCII import: file column of X and Y1-Y3
  short A2B_ChrSkip;                          // ASCII import: characters skipped per line
  short FFTOut_ID;                            // output of the sequence FFTs
  LONG A2B_Header_Lns;                        // ASCII import: first accepted line
  LONG A2B_Tailer_Lns;                        // ASCII import: last accepted line (0: to the end)
  TCHAR A2B_Header_TStr[1500];                // ASCII import: text of the first accepted line
  TCHAR A2B_Tailer_TStr[1500];                // ASCII import: text of the last accepted line
  double A2B_InFrq_L;                         // ASCII import: X of the first accepted line
  double A2B_InFrq_H;                         // ASCII import: X of the last accepted line
  double A2B_OutFrq_L;                        // ASCII import: low end of the output X range
  double A2B_OutFrq_H;                        // ASCII import: high end of the output X range
  double A2B_OutDig_Res;                      // ASCII import: output X step
  double A2B_Frq_Ofs;                         // ASCII import: X offset
  double A2B_Frq_Scalar;                      // ASCII import: X factor
  double A2B_Itn_Scl;                         // ASCII import: Y factor
  double A2B_Itn_Ofs;                         // ASCII import: Y offset
  BOOL A2B_FlAppend_Stat[4];                  // ASCII import: add into existing output k
  BOOL A2B_LimitSet_Stat;                     // ASCII import: replace only the marked region
  BOOL A2B_BlankSpace_Stat;                   // ASCII import: create an empty output over the range
  BOOL A2B_ItnInv_Stat;                       // ASCII import: take 1/Y
  double A2B_InDig_Res;                       // ASCII import: input X step found
  double A2B_FrqScan_Dir;                     // ASCII import: 1.0 when X rises through the file
  LONG A2B_Valid_Lns;                         // ASCII import: accepted lines
  LONG A2B_Min_FrqLns;                        // ASCII import: lines removed for too small an X step
  LONG A2B_Max_FrqLns;                        // ASCII import: gaps zeroed for too large an X step
  LONG A2B_Cnv_FrqLns;                        // ASCII import: lines without a readable X value
  double A2B_Min_FrqSp;                       // ASCII import: minimum X step
  double A2B_Max_FrqSp;                       // ASCII import: maximum X step
  float A2B_MaxValue[4];                      // ASCII import: largest value written to output k
  float A2B_MinValue[4];                      // ASCII import: smallest value written to output k
  BOOL A2B_Stick_Stat;                        // ASCII import: stick spectrum
  BOOL Limit_Stat[CNV_SETS];                  // operations of the set work between its marks
  short FFT_WinFunc_ID;                       // leakage window: 1 tapers both ends, -1 the inverse
  double FFT_WinFunc_Prm;                     // taper fraction of that window
  double FFT_PhasePrm;                        // rotation angle (degrees) of complex file pairs
  LONG Tmp_Out_1DSz_Old;                      // remembered size of the resampler's output array
  LONG Tmp_I_1DSz_Old;                        // remembered size of the resampler's input array
  LONG Tmp_O_1DSz_Old;                        // remembered size of the resampler's second output
  LONG Tmp_PLM_1DSz_Old[4];                   // remembered sizes of the child-plot drawing arrays
  LONG Tmp_Frq2Itn_1DSz_Old;                  // remembered size of the resampler's spline arrays
  float *Tmp_PLM_FPt[4];                      // child-plot drawing arrays
  LONG Tmp_CCRad_1DSz_Old[CNV_SETS];          // remembered radius of each set's correlation arrays
  LONG *Tmp_CCEqual_LPt[CNV_SETS];            // cross-correlation work array per set
  double Tmp_CCDamp_Val_Old[CNV_SETS];        // remembered damping of each set's weight table
  double *Tmp_CCCtr_DPt[CNV_SETS];            // cross-correlation work array per set
  double *Tmp_CCWtCoeff_DPt[CNV_SETS];        // cross-correlation weight table per set
  HWND Dialog_Hwnd;                           // the FILE CONVERSION dialog while it is open
  TCHAR OpSel_TList[CNV_OPSEL_TOT][CNV_OPSEL_LEN];  // keywords of the operation sequence (index = id)
  TCHAR OpSel_TStr[CNV_OPSEL_LEN];            // keyword of the command being processed
};

extern CNVDEF Cnv;
