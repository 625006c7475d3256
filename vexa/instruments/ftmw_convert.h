// Conversions of spectrometer and oscilloscope files into headerless float32
// channel files with their display axis: the stepped FTMW spectrometer's
// scans (KORVAL files with a 1,680-byte header, headerless VOSK files of
// 12-byte frequency/value records) and LeCroy waveform traces (".TRC").
// Names come from Cnv: the input path Cnv.FTMW_In_Path, the output
// Cnv.FTMW_BinOut_TFlnm in the data folder.
//
// An output is written under a temporary name and replaces the old file only
// when the conversion wrote it completely; a refused conversion leaves it as
// it was. GUI thread (the conversion dialog).
#pragma once

#include "platform/types.h"

// Classifies (pre_stat 1) or converts (any other value) the FTMW file:
// version_kvstr receives "KORVAL" or "VOSK" (7 characters at least). The
// conversion keeps the centre of every measurement so that the kept parts
// abut, pads both ends with zeros and sets Dsp.Init_FrqAbs, Dsp.Pts_FSR (100),
// Dsp.Fsr and Dsp.Frq_Stp[3]; a descending result is turned ascending by
// the engine's reversal. TRUE when classified or converted; FALSE after the
// message of a refusal, a declined replacement or a failure.
BOOL CnvFTMWFileRead(TCHAR *version_kvstr, short pre_stat);

// Converts a single-segment 16-bit LeCroy trace: sample x VERTICAL_GAIN -
// VERTICAL_OFFSET in single precision, and the axis of its time base
// (Dsp.Init_FrqAbs = HORIZ_OFFSET, Dsp.Pts_FSR = 1, Dsp.Fsr = HORIZ_INTERVAL).
// TRUE when converted; FALSE after the message of a refusal or failure.
BOOL CnvLecroyWaveformRead(void);
