// The work arrays of an exciton record belong to the record that made them
// (the engine resizes and frees them through the record's pointers). A copy
// of a record that runs the engine must start without them, and a record put
// back after a test keeps the arrays it holds now.
#pragma once

#include <memory>

#include "vexa/records/fg.h"

// The work-array pointers of `from` into `to`, the other members of `to` as
// they are.
inline void FgTakeWorkArrays(FGDEF &to, const FGDEF &from) {
  to.PSIpChr_Ele = from.PSIpChr_Ele, to.PSImChr_Ele = from.PSImChr_Ele;
  to.SpChr_Ele = from.SpChr_Ele, to.SmChr_Ele = from.SmChr_Ele;
  to.EmsP_Qp = from.EmsP_Qp, to.EmsP_Qm = from.EmsP_Qm, to.EmsM_Qp = from.EmsM_Qp, to.EmsM_Qm = from.EmsM_Qm;
  to.Abs_Itn = from.Abs_Itn;
  to.EmsM_Erg = from.EmsM_Erg, to.EmsM_Itn = from.EmsM_Itn, to.EmsP_Erg = from.EmsP_Erg, to.EmsP_Itn = from.EmsP_Itn;
  to.Matrix = from.Matrix, to.Erg = from.Erg;
  to.PSIp_Block = from.PSIp_Block, to.PSIm_Block = from.PSIm_Block, to.PSIpm_Block = from.PSIpm_Block;
  to.PSIp_Nrm = from.PSIp_Nrm, to.PSIm_Nrm = from.PSIm_Nrm, to.Sp_Nrm = from.Sp_Nrm, to.Sm_Nrm = from.Sm_Nrm;
}

// A copy of the settings of `from` without its work arrays.
inline std::unique_ptr<FGDEF> FgSettingsCopy(const FGDEF &from) {
  auto copy = std::make_unique<FGDEF>(from);
  FgTakeWorkArrays(*copy, FGDEF{});
  return copy;
}

// Puts the global record back to `saved`, keeping the work arrays it holds now.
inline void FgPutBack(const FGDEF &saved) {
  auto now = std::make_unique<FGDEF>(Fg);
  Fg = saved;
  FgTakeWorkArrays(Fg, *now);
}
