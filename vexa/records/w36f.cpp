// Defaults of the barrier working data: the A-state rigid-rotor constants are
// derived from the given A-state constants, no refit or higher correction is
// switched on, and the unused file names keep their old values.
#include "vexa/records/w36f.h"

#include "vexa/records/text_init.h"

namespace {

constexpr W36FDEF W36FInitial() {
  W36FDEF w{};
  w.F_FitPrm = -1;
  RecTextInit(w.In_TFlnm, L"W36.V3I");
  RecTextInit(w.Out_TFlnm, L"W36.V3O");
  RecTextInit(w.AL_LogFlnm, L"QorA.log");
  RecTListInit(w.EL_LogFlnm, {L"QorE0.log", L"QorE1.log", L"QorE2.log", L"QorE3.log", L"QorE4.log"});
  w.AL_LogStat = 1;
  w.Error_Stat = 1;
  RecFill(w.Sign, 1.0);
  return w;
}

}  // namespace

constinit W36FDEF W36F = W36FInitial();
