// Defaults of the V3 barrier record: no A-state partner chosen (each set's
// partner label is its own), a barrier of 50 cm-1, F_RR 5.3 cm-1 and the top
// axis perpendicular to a, b and c.
#include "vexa/records/w36.h"

#include "vexa/records/text_init.h"

namespace {

constexpr W36DEF W36Initial() {
  W36DEF w{};
  RecTListInit(w.Chn_Lbl_TStr, {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I"});
  RecTListInit(w.State_TList, {L"GND", L"EXC", L"EOL"});
  RecTextInit(w.State_TStr, L"GND");
  RecFill(w.F_RR_Value, 5.3);
  RecFill(w.V3_Value, 50.0);
  RecFill(w.Theta_Value, 90.0);
  return w;
}

}  // namespace

constinit W36DEF W36 = W36Initial();
