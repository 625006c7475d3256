#!/usr/bin/env bash
# The intensities check on a scratch copy of the tree: the copy passes, and a
# table of writes that set a line's float without its exact strength,
# planted side by side, is refused, each write named at its place: an
# element assigned (also over two lines), changed by a compound assignment,
# incremented or decremented, its address handed on, an exact strength
# assigned, a set's array handed to a call or assigned, a swap, a listed
# write made a second time and a listed write gone from its source; and what
# a line's spelling hid before: a pointer, a reference or an auto alias of a
# set's row or an element, a reference to a row, *(row + i) =, memcpy and
# std::fill from an offset row, a nested index, a macro's body, a row kept in
# a struct and a row handed out by a function. A write through SimSetLineItn,
# reads of the arrays and tests of a row pass.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-intensities.sh vexa_intensities_test

copy_tree vexa

expect_pass

alone='intensity set without its exact strength (set it with SimSetLineItn, or list it in WRITES with its reason)'
at_of() { echo "$alone: $1:$2:"; }

# Lines changed first: the lines added after them keep their numbers.
edit vexa/simfiles/line_edits.cpp 's|^\( *\)CopyBlock(Sim.FI_Sim_Itn\[s\], 1, from, to);|&\n\1CopyBlock(Sim.FI_Sim_Itn[s], 1, from, to);|'
edit vexa/simfiles/vxs_read.cpp 's|sp->HT_Itn296\[s\]\[i\] = (double)sp->FI_Sim_Itn\[s\]\[i\];|SimSetLineItn(sp, s, i, sp->FI_Sim_Itn[s][i]);|'

add vexa/fitting/voigt_params.cpp 'static void Zero(short s, LONG i) { Sim.FI_Sim_Itn[s][i] = 0.0f; }'
zero=$at
add vexa/simulation/synthesis.cpp \
  'static void Scale(short s, LONG i, float f) {' \
  '  Sim.FI_Sim_Itn[s]' \
  '             [i] *= f;' \
  '}'
scale=$((at + 1))
add vexa/models/fg_sim.cpp 'static void Bump(short s, LONG i) { ++Sim.FI_Sim_Itn[s][i]; }'
bump=$at
add vexa/models/fg_sim.cpp 'static void Drop(short s, LONG i) { Sim.HT_Itn296[s][i]--; }'
drop=$at
add vexa/fitting/gui/voigt_dialog.cpp 'static void Take(HWND d, short s, LONG i) { DlgReadFloat(d, 1, &Sim.FI_Sim_Itn[s][i]); }'
take=$at
add vexa/simulation/ht_sets.cpp 'static void Exact(short s, LONG i, double v) { Sim.HT_Itn296[s][i] = v; }'
exact=$at
add vexa/simfiles/line_edits.cpp 'static void Fill(short s, LONG n) { std::fill_n(Sim.FI_Sim_Itn[s], n, 0.0f); }'
fill=$at
add vexa/simfiles/import_text.cpp 'static void Own(short s, float *a) { Sim.FI_Sim_Itn[s] = a; }'
own=$at
add vexa/simulation/ht_sets.cpp 'static void Flip(short s, LONG a, LONG b) { std::swap(Sim.HT_Itn296[s][a], Sim.HT_Itn296[s][b]); }'
flip=$at

f=vexa/simulation/line_intensity.cpp
add $f 'static void Alias(short s, LONG i, float x) {' '  float *row = Sim.FI_Sim_Itn[s];' '  row[i] = x;' '}'
alias=$((at + 1))
add $f 'static void Ref(short s, LONG i, float x) { float &v = Sim.FI_Sim_Itn[s][i]; v = x; }'
ref=$at
add $f 'static void Auto(short s, LONG i, float x) { auto row = Sim.FI_Sim_Itn[s]; row[i] = x; }'
auto_row=$at
add $f 'static void RowRef(short s, LONG i, double x) { auto &row = Sim.HT_Itn296[s]; row[i] = x; }'
row_ref=$at
add $f 'static void Star(short s, LONG i, float x) { *(Sim.FI_Sim_Itn[s] + i) = x; }'
star=$at
add $f 'static void Copy(short s, LONG i, const float *from, LONG n) { memcpy(Sim.FI_Sim_Itn[s] + i, from, n * sizeof(float)); }'
copy=$at
add $f 'static void Clear(short s, LONG i, LONG n) { std::fill(Sim.FI_Sim_Itn[s] + i, Sim.FI_Sim_Itn[s] + n, 0.0f); }'
clear=$at
add $f 'static void Nested(const short *sets, int k, LONG i) { Sim.FI_Sim_Itn[sets[k]][i] = 0.0f; }'
nested=$at
add $f '#define ZERO_LINE(s, i) \' '  Sim.FI_Sim_Itn[s][i] = 0.0f' 'static void Macro(short s, LONG i) { ZERO_LINE(s, i); }'
macro=$at
add $f 'struct ItnRows { float *itn; };' 'static void Keep(ItnRows *r, short s) { r->itn = Sim.FI_Sim_Itn[s]; }'
keep=$((at + 1))
add $f 'static float *Row(short s) { return Sim.FI_Sim_Itn[s]; }'
row=$at
add vexa/fitting/voigt_params.cpp \
  'static double Set(short s, LONG i, double v) {' \
  '  SimSetLineItn(s, i, v);' \
  '  if (Sim.FI_Sim_Itn[s] != nullptr && Sim.HT_Itn296[s]) return Sim.FI_Sim_Itn[s][i] == 0.0f ? 0.0 : HtLineStrength(s, i);' \
  '  const float f = Sim.FI_Sim_Itn[s] ? Sim.FI_Sim_Itn[s][i] * 2.0f : 0.0f;' \
  '  if (!Sim.HT_Itn296[s]) return f;' \
  '  return Sim.HT_Itn296[s][i] + Sim.FI_Sim_Itn[s][i];' \
  '}'
reads=$at

run_check
expect_named "an element assigned" "$(at_of vexa/fitting/voigt_params.cpp $zero)"
expect_named "a compound assignment written over two lines" "$(at_of vexa/simulation/synthesis.cpp $scale)"
expect_named "an element incremented" "$(at_of vexa/models/fg_sim.cpp $bump)"
expect_named "an exact strength decremented" "$(at_of vexa/models/fg_sim.cpp $drop)"
expect_named "the address of an element handed on" "$(at_of vexa/fitting/gui/voigt_dialog.cpp $take)"
expect_named "an exact strength assigned alone" "$(at_of vexa/simulation/ht_sets.cpp $exact)"
expect_named "a set's array handed to a call" "$(at_of vexa/simfiles/line_edits.cpp $fill)"
expect_named "a set's array assigned" "$(at_of vexa/simfiles/import_text.cpp $own)"
expect_named "a swap of exact strengths" "$(at_of vexa/simulation/ht_sets.cpp $flip)"
expect_named "a listed write made a second time" "$alone: vexa/simfiles/line_edits.cpp:" \
  'CopyBlock(Sim.FI_Sim_Itn[s], 1, from, to);'
expect_named "a listed write gone from its source" 'listed write not in the source (update WRITES): vexa/simfiles/vxs_read.cpp:'
expect_named "a pointer alias of a row" "$(at_of $f $alias)"
expect_named "a reference alias of an element" "$(at_of $f $ref)"
expect_named "an auto alias of a row" "$(at_of $f $auto_row)"
expect_named "a reference to a row of exact strengths" "$(at_of $f $row_ref)"
expect_named "a write through an offset row" "$(at_of $f $star)"
expect_named "memcpy into an offset row" "$(at_of $f $copy)"
expect_named "std::fill over an offset row" "$(at_of $f $clear)"
expect_named "an element under a nested index" "$(at_of $f $nested)"
expect_named "a macro's body" "$(at_of $f $macro)"
expect_named "a row kept in a struct" "$(at_of $f $keep)"
expect_named "a row handed out by a function" "$(at_of $f $row)"
expect_unnamed "a write through SimSetLineItn, reads of the arrays and tests of a row" "vexa/fitting/voigt_params.cpp:$((reads + 1))"
for l in 2 3 4 5; do
  expect_unnamed "a read or test of the arrays (line $l of the reads)" "vexa/fitting/voigt_params.cpp:$((reads + l))"
done

exit $fail
