#!/usr/bin/env bash
# The intensities check on a scratch copy of the tree: the copy passes, and
# each kind of write that sets a line's float without its exact strength
# makes the check fail and name the place: an element assigned (also over two
# lines), changed by a compound assignment or incremented, its address handed
# on, a set's array assigned or handed to a call, a swap, a listed write made
# a second time and a listed write gone from its source. A write through
# SimSetLineItn and a read of the arrays pass.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-intensities.sh vexa_intensities_test

copy_tree vexa

expect_pass

alone='intensity set without its exact strength (set it with SimSetLineItn, or list it in WRITES with its reason)'

plant vexa/fitting/voigt_params.cpp 'static void Zero(short s, LONG i) { Sim.FI_Sim_Itn[s][i] = 0.0f; }'
expect_refusal "an element assigned" "$alone: vexa/fitting/voigt_params.cpp:$at:"

plant vexa/simulation/synthesis.cpp \
  'static void Scale(short s, LONG i, float f) {' \
  '  Sim.FI_Sim_Itn[s]' \
  '             [i] *= f;' \
  '}'
expect_refusal "a compound assignment written over two lines" "$alone: vexa/simulation/synthesis.cpp:$((at + 1)):"

plant vexa/models/fg_sim.cpp 'static void Bump(short s, LONG i) { ++Sim.FI_Sim_Itn[s][i]; }'
expect_refusal "an element incremented" "$alone: vexa/models/fg_sim.cpp:$at:"

plant vexa/fitting/gui/voigt_dialog.cpp 'static void Take(HWND d, short s, LONG i) { DlgReadFloat(d, 1, &Sim.FI_Sim_Itn[s][i]); }'
expect_refusal "the address of an element handed on" "$alone: vexa/fitting/gui/voigt_dialog.cpp:$at:"

plant vexa/simfiles/line_edits.cpp 'static void Fill(short s, LONG n) { std::fill_n(Sim.FI_Sim_Itn[s], n, 0.0f); }'
expect_refusal "a set's array handed to a call" "$alone: vexa/simfiles/line_edits.cpp:$at:"

plant vexa/simfiles/import_text.cpp 'static void Take(short s, float *a) { Sim.FI_Sim_Itn[s] = a; }'
expect_refusal "a set's array assigned" "$alone: vexa/simfiles/import_text.cpp:$at:"

plant vexa/simulation/ht_sets.cpp 'static void Flip(short s, LONG a, LONG b) { std::swap(Sim.HT_Itn296[s][a], Sim.HT_Itn296[s][b]); }'
expect_refusal "a swap of exact strengths" "$alone: vexa/simulation/ht_sets.cpp:$at:"

change vexa/simfiles/line_edits.cpp 's|^\( *\)CopyBlock(Sim.FI_Sim_Itn\[s\], 1, from, to);|&\n\1CopyBlock(Sim.FI_Sim_Itn[s], 1, from, to);|'
expect_refusal "a listed write made a second time" "$alone: vexa/simfiles/line_edits.cpp:"

change vexa/simfiles/vxs_read.cpp 's|sp->HT_Itn296\[s\]\[i\] = (double)sp->FI_Sim_Itn\[s\]\[i\];|SimSetLineItn(sp, s, i, sp->FI_Sim_Itn[s][i]);|'
expect_refusal "a listed write gone from its source" 'listed write not in the source (update WRITES): vexa/simfiles/vxs_read.cpp:'

plant vexa/fitting/voigt_params.cpp \
  'static double Set(short s, LONG i, double v) {' \
  '  SimSetLineItn(s, i, v);' \
  '  if (Sim.FI_Sim_Itn[s] != nullptr && Sim.HT_Itn296[s]) return Sim.FI_Sim_Itn[s][i] == 0.0f ? 0.0 : HtLineStrength(s, i);' \
  '  return Sim.HT_Itn296[s][i];' \
  '}'
expect_accept "a write through SimSetLineItn and reads of the arrays"

exit $fail
