#!/usr/bin/env bash
# The stored intensities of the simulation sets, after one rule: a line's
# intensity is set through SimSetLineItn (vexa/simfiles/ht_records.h), which
# sets the float every set keeps (FI_Sim_Itn) and, where a HITRAN set keeps
# it, the exact 296 K strength (HT_Itn296) together. A writer that sets the
# float alone leaves the exact strength drawn and saved whenever the new float
# equals its rounding (an edit to 0 of a weak line, whose float is already 0,
# was lost so).
#
# Every other statement of vexa/ that may write the two arrays is listed in
# WRITES with its reason, one statement a line, as
# "<source>|<reason>|<statement>" (white space folded, comments left out; a
# statement written over several lines is one, and a macro's definition is a
# statement of its own). Each place the statement names an array is judged
# by what stands around the whole access (its member path before it, all its
# indices after it, brackets inside them counted); what follows is a write:
#   - an element assigned, changed by a compound assignment, incremented or
#     decremented (FI_Sim_Itn[s][i] = ..., ++FI_Sim_Itn[s][k[j]]);
#   - an element whose address is taken or that a reference that is not
#     const is bound to (&FI_Sim_Itn[s][i], float &v = FI_Sim_Itn[s][i]), or
#     that is swapped;
#   - a set's array (a row) used in any way but tested (against nullptr, as
#     a condition) or indexed: assigned, kept in a pointer, a reference or an
#     auto (an alias, through which the row can be written unseen), kept in a
#     struct, handed to a call (memcpy, std::fill, a reader), offset
#     (FI_Sim_Itn[s] + i, *(FI_Sim_Itn[s] + i)) or its address taken;
#   - the arrays of all sets named without an index.
# A read of an element (in an expression, handed to a call by value) and a
# test of a row pass; so do the arrays' own declarations and a record's
# designated initializer that starts them empty (.FI_Sim_Itn = nullptr).
# The check fails on a write that WRITES does not hold (or holds fewer times
# than the source makes it), on a listed write the source no longer makes and
# on an entry without a reason.
# Usage: bash scripts/check-intensities.sh [tree]   (default: this checkout)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/source-statements.sh" || exit 2
cd "${1:-$(dirname "$0")/..}" || exit 2

WRITES='
vexa/simfiles/ht_records.h|the setter itself: the float and the exact strength together|sp->FI_Sim_Itn[s][i] = (float)itn;
vexa/simfiles/ht_records.h|the setter itself: the float and the exact strength together|if (sp->HT_Itn296[s] != nullptr) sp->HT_Itn296[s][i] = itn;
vexa/simfiles/import_hitran.cpp|the HITRAN import sizes the lines of a new set, the exact strengths with them|return SimImportResizeCommon(s, n, FALSE) && DReAlloc1Dim(&Sim.FI_HamErg_Vector[s][0], Sim.FI_Erg_Sz[s]) == 1 && LReAlloc1Dim(&Sim.FI_Erg_Idx[s][0], n) == 1 && FReAlloc1Dim(&Sim.HT_Air_Gamma[s], n) == 1 && FReAlloc1Dim(&Sim.HT_Self_Gamma[s], n) == 1 && FReAlloc1Dim(&Sim.HT_Air_Delta[s], n) == 1 && FReAlloc1Dim(&Sim.HT_Temp_Gamma[s], n) == 1 && DReAlloc1Dim(&Sim.FI_Sim_HTFrq[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Sim_HTItn[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Gau_FWHM[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Lor_FWHM[s], n) == 1 && SReAlloc1Dim(&Sim.HT_Mol_Lbl[s], n) == 1 && DReAlloc1Dim(&Sim.HT_Itn296[s], n) == 1;
vexa/simfiles/import_hitran.cpp|the HITRAN import moves a kept record down over a dropped one, float and exact strength alike|Sim.FI_Sim_Itn[s][to] = Sim.FI_Sim_Itn[s][from];
vexa/simfiles/import_hitran.cpp|the HITRAN import moves a kept record down over a dropped one, float and exact strength alike|Sim.HT_Itn296[s][to] = Sim.HT_Itn296[s][from];
vexa/simfiles/line_edits.cpp|a line copied over another, float and exact strength alike|CopyBlock(Sim.FI_Sim_Itn[s], 1, from, to);
vexa/simfiles/line_edits.cpp|a line copied over another, float and exact strength alike|CopyBlock(Sim.HT_Itn296[s], 1, from, to);
vexa/simfiles/line_import.cpp|a line-list import releases the exact strengths of the set it replaces (its set is no HITRAN set)|DFree1Dim(&Sim.HT_Itn296[s]);
vexa/simfiles/line_import.cpp|a line-list import sizes the lines of a new set, whose exact strengths it released|BOOL ok = DReAlloc1Dim(&Sim.FI_Sim_Erg[s], n) == 1 && DReAlloc1Dim(&Sim.FI_Exp_Erg[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Exp_Unc[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Sim_Itn[s], n) == 1 && FReAlloc2Dim(&Sim.FI_AreaPeak_FAry[s], Sim.FI_AreaPeak_FAry[s] ? 2 : 0, 2, n) == 1 && CReAlloc1Dim(&Sim.FI_BT_Lbl[s], n) == 1 && SReAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * n) == 1;
vexa/models/fg_sim.cpp|the model sizes the lines of its new set after releasing every array of the set (SimFIFreeVXS), the exact strengths with them|BOOL ok = DReAlloc1Dim(&Sim.FI_Sim_Erg[s], n) > 0 && DReAlloc1Dim(&Sim.FI_Exp_Erg[s], n) > 0 && FReAlloc1Dim(&Sim.FI_Exp_Unc[s], n) > 0 && FReAlloc1Dim(&Sim.FI_Sim_Itn[s], n) > 0 && FReAlloc2Dim(&Sim.FI_AreaPeak_FAry[s], 0, 2, n) > 0 && CReAlloc1Dim(&Sim.FI_BT_Lbl[s], n) > 0 && SReAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * n) > 0 && FReAlloc1Dim(&Sim.FI_FM_Lbl[s], 2 * n) > 0;
vexa/simfiles/sim_lines.cpp|a set released whole, both arrays|FFree1Dim(&sp->FI_Sim_Itn[s]);
vexa/simfiles/sim_lines.cpp|a set released whole, both arrays|DFree1Dim(&sp->HT_Itn296[s]);
vexa/simfiles/sim_lines.cpp|lines added or dropped: both arrays resized together|ok = ok && ResizeLines(&sp->FI_Sim_Itn[s], n_old, n, 1, FReAlloc1Dim);
vexa/simfiles/sim_lines.cpp|lines added or dropped: both arrays resized together|if (sp->HT_Itn296[s]) ok = ok && ResizeLines(&sp->HT_Itn296[s], n_old, n, 1, DReAlloc1Dim);
vexa/simfiles/sim_lines.cpp|a line added: both arrays get it|add(sp->FI_Sim_Itn[s], 1);
vexa/simfiles/sim_lines.cpp|a line added: both arrays get it|add(sp->HT_Itn296[s], 1);
vexa/simfiles/vxs_read.cpp|a set read from its file: the arrays sized for its lines (the exact strengths below, from the same file)|BOOL ok = DReAlloc1Dim(&sp->FI_Sim_Erg[s], n) == 1 && DReAlloc1Dim(&sp->FI_Exp_Erg[s], n) == 1 && FReAlloc1Dim(&sp->FI_Exp_Unc[s], n) == 1 && FReAlloc1Dim(&sp->FI_Sim_Itn[s], n) == 1 && FReAlloc2Dim(&sp->FI_AreaPeak_FAry[s], sp->FI_AreaPeak_FAry[s] ? 2 : 0, 2, n) == 1 && (!sp->FI_Amp_Stat[s] || FReAlloc1Dim(&sp->FI_ABC_RealAmp[s], 3 * n) == 1) && (!sp->FI_Imag_Stat[s] || FReAlloc1Dim(&sp->FI_ABC_ImagAmp[s], 3 * n) == 1) && CReAlloc1Dim(&sp->FI_BT_Lbl[s], n) == 1 && SReAlloc1Dim(&sp->FI_Jkk_Lbl[s], 6 * n) == 1 && (!sp->FI_FM_Stat[s] || FReAlloc1Dim(&sp->FI_FM_Lbl[s], 2 * n) == 1) && LReAlloc1Dim(&sp->FI_QN_List_Ary[s], 5) == 1;
vexa/simfiles/vxs_read.cpp|a set read from its file: the floats of its lines|ok = ok && in.Read(sp->FI_Sim_Itn[s], 4, n);
vexa/simfiles/vxs_read.cpp|a set read from its file that is no HITRAN set keeps no exact strengths|DFree1Dim(&sp->HT_Itn296[s]);
vexa/simfiles/vxs_read.cpp|a HITRAN set read from its file: the exact strengths sized for its lines|if (DReAlloc1Dim(&sp->HT_Itn296[s], n) != 1) return AllocFail(L"SimFIReadVXS()/HT_Itn296");
vexa/simfiles/vxs_read.cpp|a HITRAN set read from its file: the exact strengths it holds|if (!in.Read(sp->HT_Itn296[s], 8, n)) return Warn(L"[%ls] SIM [%ls]\n\nHITRAN LINE STRENGTHS CORRUPTED\n\nABORTING", sp->Chn_Lbl_TList[s], sp->Dsp_TFlnm[s]);
vexa/simfiles/vxs_read.cpp|a HITRAN set of an earlier file holds the floats only: they are its strengths|sp->HT_Itn296[s][i] = (double)sp->FI_Sim_Itn[s][i];
vexa/simfiles/vxs_write.cpp|a set written to its file: its floats are read, not changed|ok = ok && PutBlock(fp, sp->FI_Sim_Erg[s], 8, n) && PutBlock(fp, sp->FI_Exp_Erg[s], 8, n) && PutBlock(fp, sp->FI_Exp_Unc[s], 4, n) && PutBlock(fp, sp->FI_Sim_Itn[s], 4, n);
vexa/rotor/kaltor_result.cpp|a scratch copy of the record whose set I holds the Stark lines read, written and dropped; that set is no HITRAN set (HT_Global_Stat 0)|S.FI_Sim_Itn[kSet] = L.itn.data();
'

# The statements on stdin ("<source>|<line>|<text>") that write the arrays.
intensity_writes() {
  awk '
    # The text with the contents of its strings and characters left out.
    function unquote(t,    out, i, c, q) {
      out = ""
      for (i = 1; i <= length(t); i++) {
        c = substr(t, i, 1)
        if (c == "\"" || c == "'"'"'") {
          q = c; out = out c
          for (i++; i <= length(t); i++) {
            c = substr(t, i, 1)
            if (c == "\\") i++
            else if (c == q) break
          }
          out = out q
          continue
        }
        out = out c
      }
      return out
    }
    # The position of the bracket that closes the one at p (0 if none).
    function closing(t, p,    d, i, c) {
      d = 0
      for (i = p; i <= length(t); i++) {
        c = substr(t, i, 1)
        if (c == "[" || c == "(") d++
        else if (c == "]" || c == ")") { if (--d == 0) return i }
      }
      return 0
    }
    # The position of the bracket that opens the one at p (0 if none).
    function opening(t, p,    d, i, c) {
      d = 0
      for (i = p; i >= 1; i--) {
        c = substr(t, i, 1)
        if (c == "]" || c == ")") d++
        else if (c == "[" || c == "(") { if (--d == 0) return i }
      }
      return 0
    }
    # TRUE when the access t[s..e] of the given depth writes (see the head
    # of the script).
    function writes(t, s, e, depth, bare,    pre, post) {
      pre = substr(t, 1, s - 1); post = substr(t, e + 1)
      sub(/ +$/, "", pre); sub(/^ +/, "", post)
      if (bare && pre ~ /(^|[;{}(,] ?)(static )?(const )?(float|double) ?\*$/ && post ~ /^(\[[^]]*\] ?)?[;,]/) return 0
      # The initial value of a record (a designated initializer): no array.
      if (depth == 0 && substr(t, s, p - s) == "." && pre ~ /[{,]$/ && post ~ /^= ?(nullptr|NULL|0|\{\}) ?[,}]/) return 0
      if (depth >= 2) {
        if (post ~ /^(=[^=]|[-+*\/%&|^]=|<<=|>>=|\+\+|--)/) return 1
        if (pre ~ /(\+\+|--)$/ || pre ~ /(^|[^&])&$/) return 1
        if (pre ~ /(^|[^A-Za-z0-9_])(float|double|auto|decltype\(.*\)) ?&&? ?[A-Za-z_][A-Za-z_0-9]* ?=$/ && pre !~ /const (float|double|auto|decltype\(.*\)) ?&&? ?[A-Za-z_][A-Za-z_0-9]* ?=$/) return 1
        if (pre ~ /(^|[^A-Za-z0-9_])swap ?\(/) return 1
        return 0
      }
      # A row (or the arrays of all sets): tested or nothing else.
      if (depth == 1) {
        if (post ~ /^(==|!=|&&|\|\||\?)/ || pre ~ /(==|!=|&&|\|\||!)$/) return 0
        if (pre ~ /(^|[^A-Za-z0-9_])(if|while) ?\($/ && post ~ /^\)/) return 0
        if (pre ~ /\($/ && post ~ /^\) ?(&&|\|\||\?)/) return 0
      }
      return 1
    }
    {
      t = $0
      sub(/^[^|]*[|][0-9]+[|]/, "", t)
      t = unquote(t)
      hit = 0; rest = t; off = 0
      while (!hit && match(rest, /(FI_Sim_Itn|HT_Itn296)/)) {
        p = off + RSTART; q = p + RLENGTH - 1
        rest = substr(rest, RSTART + RLENGTH); off = q
        if (p > 1 && substr(t, p - 1, 1) ~ /[A-Za-z0-9_]/) continue
        if (substr(t, q + 1, 1) ~ /[A-Za-z0-9_]/) continue
        # The member path before the name: names, ".", "->", "::" and
        # bracketed indices or parentheses.
        s = p
        while (s > 1) {
          c = substr(t, s - 1, 1)
          if (c ~ /[A-Za-z0-9_.: ]/ && !(c == " " && substr(t, s - 2, 1) !~ /[.>:]/ && substr(t, s, 1) !~ /[.:-]/)) { s--; continue }
          if (c == ">" && substr(t, s - 2, 1) == "-") { s -= 2; continue }
          if (c == "]" || c == ")") { o = opening(t, s - 1); if (o == 0) break; s = o; continue }
          break
        }
        while (substr(t, s, 1) == " ") s++
        bare = (s == p)
        # Its indices after it.
        e = q; depth = 0
        while (1) {
          n = e + 1
          while (substr(t, n, 1) == " ") n++
          if (substr(t, n, 1) != "[") break
          c = closing(t, n)
          if (c == 0) break
          e = c; depth++
        }
        if (writes(t, s, e, depth, bare)) hit = 1
      }
      if (hit) print
    }'
}

bad=0
entries=$(printf '%s\n' "$WRITES" | grep -v '^$')
sources=$(find vexa \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)
found=$(statements $sources | intensity_writes)
compare_listed "$found" "$entries" \
  'intensity set without its exact strength (set it with SimSetLineItn, or list it in WRITES with its reason)' \
  'listed write not in the source (update WRITES)' || bad=1
report=$(awk '
  $0 == "" { next }
  {
    f = $0; sub(/\|.*/, "", f)
    rest = substr($0, length(f) + 2)
    reason = rest; sub(/\|.*/, "", reason)
    if (reason == "") print "listed write without a reason: " f ": " substr(rest, length(reason) + 2)
  }' <<<"$entries")
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  bad=1
fi
exit $bad
