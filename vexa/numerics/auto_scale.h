// Automatic display scale and offset of channels: each trace is scaled to
// fill the plot height from its smallest and largest value, over the whole
// file or between the display marks.
#pragma once

#include "platform/types.h"

// chn_sel -1 treats every displayed channel (asking first when more than one
// is displayed); any other value treats that channel alone. Sets Dsp.Mult and
// Dsp.OffSet so that the smallest value sits at 1 % and the largest at 99 % of
// the plot height. TRUE when the channels were treated, FALSE on a refusal or
// a failure (after its message).
BOOL CnvAutoScalarOffSetChn(short chn_sel);
