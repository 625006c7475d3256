# The statements of the program's sources and the lists of calls kept beside
# a check, shared by scripts/check-readers.sh and scripts/check-writers.sh
# (sourced by them; it runs nothing itself).

# statements <source>...: the statements of the sources, one a line as
# "<source>|<first line>|<text>" (white space folded, comments left out): a
# statement ends with ";", "{" or "}", so that a call written over several
# lines is seen whole.
statements() {
  awk '
    function flush() { if (buf != "") print file "|" start "|" buf; buf = "" }
    FNR == 1 { flush(); file = FILENAME; incomment = 0 }
    {
      line = $0
      sub(/\r$/, "", line)
      if (incomment) {
        if (line !~ /\*\//) next
        incomment = 0
        sub(/^.*\*\//, "", line)
      }
      if (line ~ /^[ \t]*\/\//) next
      if (line ~ /^[ \t]*\/\*/) {
        if (line !~ /\*\//) { incomment = 1; next }
        sub(/\/\*.*\*\//, "", line)
      }
      sub(/[ \t]+\/\/.*$/, "", line)
      gsub(/[ \t]+/, " ", line)
      sub(/^ /, "", line)
      sub(/ $/, "", line)
      if (line == "") next
      if (line ~ /^#/) { flush(); next }
      if (buf == "") { buf = line; start = FNR } else buf = buf " " line
      if (line ~ /[;{}]$/) flush()
    }
    END { flush() }' "$@"
}

# compare_listed <found> <listed> <unlisted> <gone>: the calls found in the
# sources ("<source>|<line>|<statement>", one a line) against the list kept
# beside the check ("<source>|<what>|<statement>"), by source and statement.
# A call the sources make more often than the list holds it is named at each
# place it is made, as "<unlisted>: <source>:<line>: <statement>"; a listed
# call the sources make fewer times than listed, once, as
# "<gone>: <source>: <statement>". Fails when it named any.
compare_listed() {
  awk -v unlisted="$3" -v gone="$4" '
    # "<source>|<statement>" of an entry: its second field left out.
    function key(s, f1, f2) {
      f1 = s; sub(/\|.*/, "", f1)
      f2 = substr(s, length(f1) + 2); sub(/\|.*/, "", f2)
      return f1 "|" substr(s, length(f1) + length(f2) + 3)
    }
    $0 == "" { next }
    listing {
      k = key($0)
      if (!(k in listed)) listed_order[++nl] = k
      listed[k]++
      next
    }
    {
      k = key($0)
      if (!(k in found)) found_order[++nf] = k
      found[k]++
      places[k] = places[k] "\n" $0
    }
    END {
      bad = 0
      for (i = 1; i <= nf; i++) {
        k = found_order[i]
        if (found[k] <= listed[k]) continue
        m = split(substr(places[k], 2), at, "\n")
        for (j = 1; j <= m; j++) {
          f = at[j]; sub(/\|.*/, "", f)
          r = substr(at[j], length(f) + 2)
          l = r; sub(/\|.*/, "", l)
          print unlisted ": " f ":" l ": " substr(r, length(l) + 2)
        }
        bad = 1
      }
      for (i = 1; i <= nl; i++) {
        k = listed_order[i]
        if (listed[k] <= found[k]) continue
        print gone ": " substr(k, 1, index(k, "|") - 1) ": " substr(k, index(k, "|") + 1)
        bad = 1
      }
      exit bad
    }' <(printf '%s\n' "$1") listing=1 <(printf '%s\n' "$2")
}
