// Jump points and wavemeter repair: seven procedures that turn a recorded
// auxiliary signal into marker positions or clean the wavemeter log before
// the wavemeter linearization reads it.
//   0 AOM ramp jump points: binary Cnl.C_MkFlnm -> marker file Cnl.C_PosFlnm
//   1 wavemeter-log jump points: Aom.WaveMeter_TFlnm -> marker file
//   2 wavemeter read-error repair (variant by the sign of Cnl.C_Ave_Pts)
//   3 range and low-level repair of repeated readings
//   4 TTL transitions of Cnl.C_MkFlnm -> marker file (positions or groups)
//   5 transmission points of the wavemeter file -> marker file
//   6 wavemeter repair within the section Aom.THz_MkLimLo_ULVal ..
//     THz_MkLimHi_ULVal (data points; reading k stands for point k x the
//     points per reading), appended section by section
// Repairs write the wavemeter name followed by "F". The jump threshold is
// |Cnl.C_Jump_Diff|. A marker file is replaced only when it is complete.
#pragma once

#include "platform/types.h"

// Runs procedure proc_id for processing set proc_set (its marks and limit
// switch). TRUE when it ran to its end (also when it found nothing) or the
// id is unknown; FALSE when a file could not be opened or created, memory
// ran out, or the user stopped procedure 1 or 2.
BOOL JumpPointFind(short proc_set, short proc_id);
