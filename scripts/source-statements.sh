# The statements of the program's sources and the lists of calls kept beside
# a check, shared by scripts/check-readers.sh and scripts/check-writers.sh
# (sourced by them; it runs nothing itself).

# statements <source>...: the statements of the sources, one a line as
# "<source>|<first line>|<text>": comments left out (a line's code between
# block comments kept), white space folded. A statement ends with a line
# that ends with ";", "{" or "}", so that a call written over several lines
# is seen whole. A macro's definition is a statement of its own
# ("#define ...", its continued lines joined); other preprocessor lines are
# none.
statements() {
  _statements 0 "$@"
}

# statement_spans <source>...: the same as "<source>|<first line>|<last
# line>|<text>".
statement_spans() {
  _statements 1 "$@"
}

_statements() {
  local spans=$1
  shift
  [ $# -gt 0 ] || return 0
  awk -v spans="$spans" '
    function flush() {
      if (buf != "") print file "|" start (spans ? "|" last : "") "|" buf
      buf = ""
    }
    # The line without its comments (a block comment open at its end noted
    # in incomment); strings and characters kept as they are.
    function uncomment(s,    out, i, n, c, q) {
      if (!incomment && s !~ /[\/]/) return s
      out = ""; n = length(s); i = 1
      while (i <= n) {
        c = substr(s, i, 1)
        if (incomment) {
          if (c == "*" && substr(s, i + 1, 1) == "/") { incomment = 0; i += 2; out = out " " }
          else i++
          continue
        }
        if (c == "\"" || c == "'"'"'") {
          q = c; out = out c; i++
          while (i <= n) {
            c = substr(s, i, 1); out = out c; i++
            if (c == "\\") { out = out substr(s, i, 1); i++ }
            else if (c == q) break
          }
          continue
        }
        if (c == "/" && substr(s, i + 1, 1) == "/") break
        if (c == "/" && substr(s, i + 1, 1) == "*") { incomment = 1; i += 2; continue }
        out = out c; i++
      }
      return out
    }
    function fold(s) {
      gsub(/[ \t]+/, " ", s); sub(/^ /, "", s); sub(/ $/, "", s)
      return s
    }
    FNR == 1 { flush(); file = FILENAME; incomment = 0; pp = 0 }
    {
      line = $0
      sub(/\r$/, "", line)
      line = uncomment(line)
      if (pp) {
        # A continued preprocessor line.
        cont = line ~ /\\[ \t]*$/
        sub(/\\[ \t]*$/, "", line)
        if (pp == 2) { def = def " " line; last_def = FNR }
        if (!cont) {
          if (pp == 2 && fold(def) != "") print file "|" def_start (spans ? "|" last_def : "") "|" fold(def)
          pp = 0
        }
        next
      }
      if (line ~ /^[ \t]*#/) {
        flush()
        cont = line ~ /\\[ \t]*$/
        sub(/\\[ \t]*$/, "", line)
        if (line ~ /^[ \t]*#[ \t]*define[ \t]/) { pp = 2; def = line; def_start = FNR; last_def = FNR }
        else pp = 1
        if (!cont) {
          if (pp == 2) print file "|" def_start (spans ? "|" last_def : "") "|" fold(def)
          pp = 0
        }
        next
      }
      line = fold(line)
      if (line == "") next
      if (buf == "") { buf = line; start = FNR } else buf = buf " " line
      last = FNR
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
