# What the compiler made of the program's sources, shared by
# scripts/check-readers.sh and scripts/check-writers.sh (sourced by them; it
# runs nothing itself). The build's target source_objects (CMakeLists.txt)
# compiles every source of the program on its own at -O0 with line tables,
# into <build>/CMakeFiles/<target>_source_objects.dir/<source>.o; each
# reference an object makes to a function (a call, or its address taken) is
# found with the line of the source or header it was written on, whatever
# the line's spelling (a macro, a pointer, a wrapper in a header).
#
# A listing of the objects, one a line:
#   O|<source>|<object>|<tree the object was compiled from>
#   H|<file of the tree that some object includes>
# (a test of a check makes its own, with the objects of its changed copies).

# The folders of a tree that hold no source of the program. Every other
# folder does, a new one too.
NOT_PROGRAM_FOLDERS='tests bench docs scripts examples'
SOURCE_EXT='c|cc|cpp|cxx|c\+\+|C'
HEADER_EXT='h|hh|hpp|hxx|h\+\+|H|inl|ipp|tcc|tpp|inc'

# program_listing <tree> <build>: the listing of the build's objects of the
# program. Fails, saying what to do, when the build holds none.
program_listing() {
  local tree build objects
  tree=$(cd "$1" && pwd) || return 2
  build=$(cd "$2" 2>/dev/null && pwd) || { echo "no build folder [$2]: build the program's objects (cmake --build <build> --target source_objects)"; return 2; }
  objects=$(find "$build/CMakeFiles" -path '*_source_objects.dir/*' -name '*.o' -type f 2>/dev/null | sort)
  if [ -z "$objects" ]; then
    echo "no objects of the program's sources in [$build]: build them (cmake --build $build --target source_objects, or scripts/build.sh all_tests)"
    return 2
  fi
  local root
  root=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null)
  [ -n "$root" ] || root=$tree
  printf '%s\n' "$objects" | sed -E 's#^(.*_source_objects\.dir/)(.*)\.o$#O|\2|\1\2.o|'"$root"'#'
  # The files each object includes: from ninja's record of the compiler's
  # dependencies, or the compiler's own files beside the objects (make).
  if [ -f "$build/.ninja_deps" ]; then
    (cd "$build" && ninja -t deps 2>/dev/null) | awk '
      /^[^ ].*: #deps/ { keep = ($0 ~ /_source_objects\.dir\//); next }
      keep && /^    / { sub(/^    /, ""); print }'
  else
    find "$build/CMakeFiles" -path '*_source_objects.dir/*' -name '*.o.d' -type f -exec cat {} + |
      tr ' \\' '\n\n' | grep -v ':$'
  fi | awk -v root="$root/" 'index($0, root) == 1 { print "H|" substr($0, length(root) + 1) }' | sort -u
}

# given_listing <tree> <build folder or listing file>: the listing a check
# was given, a file of it as is (the tests of the checks make their own), or
# that of the build folder.
given_listing() {
  if [ -f "$2" ]; then cat "$2"; else program_listing "$1" "$2"; fi
}

# program_sources <tree>: the sources (S|<path>) and headers (H|<path>) of
# the program in the tree: every C or C++ file outside the folders that hold
# none and outside build folders (build*, or any holding a CMakeCache.txt).
program_sources() {
  local builds
  builds=$(cd "$1" && for d in */; do [ -e "$d/CMakeCache.txt" ] && echo "${d%/}"; done)
  (cd "$1" && find . -mindepth 1 \( -name '.*' -o -name 'build*' \) -prune -o -type f -print) |
    awk -v builds="$builds" 'BEGIN { n = split(builds, b, "\n"); for (i = 1; i <= n; i++) skip["./" b[i]] = 1 }
      { top = $0; sub(/^[.]\/[^\/]*/, "&\n", top); sub(/\n.*/, "", top); if (!(top in skip)) print }' |
    sed 's#^\./##' | awk -v skip="$NOT_PROGRAM_FOLDERS" -v src="[.]($SOURCE_EXT)\$" -v hdr="[.]($HEADER_EXT)\$" '
      BEGIN { n = split(skip, s, " "); for (i = 1; i <= n; i++) out[s[i]] = 1 }
      {
        top = $0; sub(/\/.*/, "", top)
        if (top in out) next
        if ($0 ~ src) print "S|" $0
        else if ($0 ~ hdr) print "H|" $0
      }' | sort
}

# uncovered_sources <tree> <listing>: each source of the program without an
# object and each header no object includes, one a line, as
#   source|<path>   or   header|<path>
uncovered_sources() {
  awk -F'|' '
    NR == FNR { if ($1 == "O") obj[$2] = 1; else if ($1 == "H") inc[$2] = 1; next }
    $1 == "S" && !($2 in obj) { print "source|" $2 }
    $1 == "H" && !($2 in inc) { print "header|" $2 }' <(printf '%s\n' "$2") <(program_sources "$1")
}

# stale_objects <listing>: the objects older than their source, one a line.
stale_objects() {
  local kind src obj root
  while IFS='|' read -r kind src obj root; do
    [ "$kind" = O ] || continue
    [ "$root/$src" -nt "$obj" ] && echo "$src"
  done <<<"$1"
  return 0
}

# coverage_faults <tree> <listing>: says which source of the program has no
# object, which header no source includes and which object is older than its
# source; fails when there is any.
coverage_faults() {
  local kind path f bad=0
  while IFS='|' read -r kind path; do
    case $kind in
      source) echo "source of the program with no object (add it to a library or program in its folder's CMakeLists.txt, so that it is built and checked): $path" ;;
      header) echo "header of the program that no source includes (include it from a source of the program, or remove it): $path" ;;
      *) continue ;;
    esac
    bad=1
  done < <(uncovered_sources "$1" "$2")
  for f in $(stale_objects "$2"); do
    echo "object older than its source (build the program's objects again: cmake --build build --target source_objects): $f"
    bad=1
  done
  return $bad
}

# program_refs <family> <listing>: each reference of an object of the
# listing to a function whose name (demangled) matches the extended regular
# expression <family>, as "<file>|<line>|<symbol>|<source>": <file> the
# source or header of the tree where the reference was written, <line> its
# line. A reference kept in data (a pointer to the function in a table or a
# variable outside any function) has no line: "<source>|0|<symbol>|<source>".
# A reference written in a file outside the tree (a system header) names
# that file as it is. A function of the source's own (static, or in an
# unnamed namespace) is referenced through its section (the objects are
# compiled with a section for each function).
program_refs() {
  local family=$1 objects names wanted refs
  objects=$(printf '%s\n' "$2" | awk -F'|' '$1 == "O" { print $3 }')
  [ -n "$objects" ] || return 0
  # The names referenced from code or data, demangled; those of the family.
  names=$(printf '%s\n' "$objects" | xargs -r -d '\n' objdump -r 2>/dev/null | awk '
      /^RELOCATION RECORDS FOR \[/ { code = $0 !~ /\[[.](debug|eh_frame|gcc_except_table|note|comment)/; next }
      code && NF == 3 && $1 != "OFFSET" {
        v = $3; sub(/[-+]0x[0-9a-f]+$/, "", v); sub(/^[.]text[.]/, "", v)
        if (!(v in seen)) { seen[v] = 1; print v }
      }')
  wanted=$(paste <(printf '%s\n' "$names") <(printf '%s\n' "$names" | c++filt) | awk -F'\t' -v family="$family" '$2 ~ family')
  [ -n "$wanted" ] || return 0
  # "<object>\t<section>\t<offset>\t<demangled>" of each reference of the
  # family.
  # (The lists go to awk as files, never as one argument: the system limits
  # an argument to 128 KiB, which the references of a large tree pass.)
  refs=$(printf '%s\n' "$objects" | xargs -r -d '\n' objdump -r 2>/dev/null | awk '
      NR == FNR { t = index($0, "\t"); if (t) name[substr($0, 1, t - 1)] = substr($0, t + 1); next }
      /^[^ ].*:[ \t]+file format / { obj = $0; sub(/:[ \t]+file format .*$/, "", obj); sec = ""; next }
      /^RELOCATION RECORDS FOR \[/ {
        sec = $0; sub(/^RELOCATION RECORDS FOR \[/, "", sec); sub(/\]:$/, "", sec)
        if (sec ~ /^[.](debug|eh_frame|gcc_except_table|note|comment)/) sec = ""
        next
      }
      sec != "" && NF == 3 && $1 != "OFFSET" {
        v = $3; sub(/[-+]0x[0-9a-f]+$/, "", v); sub(/^[.]text[.]/, "", v)
        if (v in name) { off = $1; sub(/^0+/, "", off); if (off == "") off = "0"; print obj "\t" sec "\t" off "\t" name[v] }
      }' <(printf '%s\n' "$wanted") -)
  [ -n "$refs" ] || return 0
  {
    # A reference in data has no line.
    printf '%s\n' "$refs" | awk -F'\t' '$2 !~ /^[.]text/ { print $1 "|??:0|" $4 }'
    # The code of the functions that hold one, disassembled with its lines
    # (one run over every object): each reference stands under its line.
    local sections
    sections=$(printf '%s\n' "$refs" | awk -F'\t' '$2 ~ /^[.]text/ && !($2 in s) { s[$2] = 1; print "-j"; print $2 }')
    if [ -n "$sections" ]; then
      local -a jargs
      mapfile -t jargs <<<"$sections"
      printf '%s\n' "$refs" | awk -F'\t' '$2 ~ /^[.]text/ && !($1 in s) { s[$1] = 1; print $1 }' |
        xargs -r -d '\n' objdump -d -l -r --no-show-raw-insn "${jargs[@]}" 2>/dev/null |
        awk '
          NR == FNR { split($0, f, "\t"); want[f[1] "\t" f[2] "\t" f[3]] = f[4]; next }
          /^[^ \t].*:[ \t]+file format / { obj = $0; sub(/:[ \t]+file format .*$/, "", obj); next }
          /^Disassembly of section / { sec = $0; sub(/^Disassembly of section /, "", sec); sub(/:$/, "", sec); where = "??:0"; next }
          /^[^ \t].*:[0-9]+( \(discriminator [0-9]+\))?$/ { where = $0; sub(/ \(discriminator [0-9]+\)$/, "", where); next }
          /^[ \t]+[0-9a-f]+: R_/ {
            off = $1; sub(/:$/, "", off)
            k = obj "\t" sec "\t" off
            if (k in want) print obj "|" where "|" want[k]
          }' <(printf '%s\n' "$refs") -
    fi
  } | awk -F'|' '
      NR == FNR { if ($1 == "O") { src[$3] = $2; root[$3] = $4 "/" } next }
      {
        obj = $1; where = $2; sym = substr($0, length(obj) + length(where) + 3)
        file = where; sub(/:[0-9?]+$/, "", file)
        line = substr(where, length(file) + 2)
        if (file == "??" || line !~ /^[0-9]+$/ || line == 0) { file = src[obj]; line = 0 }
        else if (index(file, root[obj]) == 1) file = substr(file, length(root[obj]) + 1)
        print file "|" line "|" sym "|" src[obj]
      }' <(printf '%s\n' "$2") -
}

# classify_refs <tree> <table> <refs>: what each statement of the tree that
# references a function of the table does with it, one a line as
# "<what>|<file>|<first line>|<symbol>|<statement>" (one line a statement
# and function, however many objects hold it). The table ("<how>|<name>",
# one a line, <name> an extended regular expression over the whole demangled
# name of the function) says how a call tells what it opens:
#   mode:N   its N-th argument is an fopen mode: "r", "rb", "r+" or "a+"
#            read, "w", "wb", "a", "w+" or "r+" write;
#   flags:N  its N-th argument is open flags: O_RDONLY (or no O_WRONLY)
#            reads, O_RDWR reads and writes, O_WRONLY, O_CREAT, O_TRUNC or
#            O_APPEND write; O_DIRECTORY or O_PATH without a flag that
#            writes opens no file;
#   sys:N    its N-th argument is a system call number: SYS_open,
#            SYS_openat, SYS_openat2, SYS_creat, SYS_mmap and the like
#            read and write, any other opens nothing;
#   read, write, readwrite   whatever its arguments.
# <what> is read, write or readwrite; "variable" where the mode or flags
# are no literal (a variable, a parameter: the callers decide); "hidden"
# where the statement shows no call of the function by its name (a macro, a
# pointer to the function) or the reference lies in data; a conditional
# mode or flags count with every mode they may take. Statements that open
# nothing (a folder, another system call) are left out, and so are
# references written outside the tree (the system's own headers).
classify_refs() {
  local tree=$1 table=$2 refs=$3 files
  files=$(printf '%s\n' "$refs" | cut -d'|' -f1 | sort -u | (cd "$tree" && while read -r f; do [ -f "$f" ] && echo "$f"; done))
  {
    printf '%s\n' "$table" | grep -v '^$' | sed 's/^/T|/'
    [ -z "$files" ] || (cd "$tree" && statement_spans $files) | sed 's/^/S|/'
    printf '%s\n' "$refs" | grep -v '^$' | sed 's/^/R|/'
  } | awk -F'|' '
    # Splits off the first field of s (fields joined by "|").
    function field(s) { return substr(s, 1, index(s "|", "|") - 1) }
    function rest(s) { return substr(s, index(s "|", "|") + 1) }
    # The arguments of the call whose "(" stands at position p of t, into
    # args[1..]; returns their number.
    function call_args(t, p,    n, i, c, depth, q, cur) {
      n = 0; depth = 0; cur = ""
      for (i = p + 1; i <= length(t); i++) {
        c = substr(t, i, 1)
        if (c == "\"" || c == "'"'"'") {
          q = c; cur = cur c
          for (i++; i <= length(t); i++) {
            c = substr(t, i, 1); cur = cur c
            if (c == "\\") { i++; cur = cur substr(t, i, 1) } else if (c == q) break
          }
          continue
        }
        if (c == "(" || c == "[" || c == "{") depth++
        else if (c == ")" || c == "]" || c == "}") {
          if (depth == 0) { args[++n] = trim(cur); return n }
          depth--
        } else if (c == "," && depth == 0) { args[++n] = trim(cur); cur = ""; continue }
        cur = cur c
      }
      args[++n] = trim(cur)
      return n
    }
    function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
    # What a literal fopen mode does: "r", "w" or "rw".
    function mode_of(m) {
      sub(/^L?"/, "", m); sub(/"$/, "", m); sub(/,.*/, "", m)
      if (m ~ /^r/) return m ~ /\+/ ? "rw" : "r"
      if (m ~ /^[wa]/) return m ~ /^a.*\+/ ? "rw" : "w"
      return "?"
    }
    function mode_what(a,    s, m, r, w, lit) {
      if (a ~ /^L?"[^"]*"$/) return mode_of(a)
      if (a !~ /\?/) return "variable"
      r = w = lit = 0; s = a
      while (match(s, /L?"[^"]*"/)) {
        m = mode_of(substr(s, RSTART, RLENGTH)); s = substr(s, RSTART + RLENGTH); lit = 1
        if (m ~ /r/) r = 1
        if (m ~ /w/) w = 1
      }
      if (!lit) return "variable"
      return (r ? "r" : "") (w ? "w" : "")
    }
    function flags_what(a,    top, names, r, w) {
      top = a
      while (match(top, /\([^()]*\?[^()]*\)/)) top = substr(top, 1, RSTART - 1) " " substr(top, RSTART + RLENGTH)
      if (top ~ /\?/) top = ""
      if (a !~ /\?/) {
        names = a; gsub(/_?O_[A-Z0-9_]+|0[xX]?[0-9A-Fa-f]*|[0-9]+|[ |()]/, "", names)
        if (names != "") return "variable"
      }
      r = a ~ /O_RDWR|O_RDONLY/ || top !~ /O_WRONLY/
      w = a ~ /O_RDWR|O_WRONLY|O_CREAT|O_TRUNC|O_APPEND/
      if (!w && a ~ /O_DIRECTORY|O_PATH/) r = 0
      return (r ? "r" : "") (w ? "w" : "")
    }
    function sys_what(a) {
      if (a !~ /^(SYS|__NR)_[a-z0-9_]+$/) return "variable"
      if (a ~ /_(open|openat|openat2|creat|open_by_handle_at|name_to_handle_at|mmap|mmap2|copy_file_range|sendfile|splice|rename|renameat|renameat2|truncate|ftruncate)$/) return "rw"
      return ""
    }
    function what_name(w) {
      if (w == "variable" || w == "hidden") return w
      if (w ~ /r/ && w ~ /w/) return "readwrite"
      if (w ~ /r/) return "read"
      if (w ~ /w/) return "write"
      return ""
    }
    $1 == "T" {
      s = rest($0); how[++nt] = field(s); re[nt] = "^(" rest(s) ")$"
      next
    }
    $1 == "S" {
      s = rest($0); f = field(s); s = rest(s); a = field(s); s = rest(s); b = field(s); t = rest(s)
      for (l = a + 0; l <= b + 0; l++) { at[f "|" l] = a; text[f "|" a] = t }
      next
    }
    $1 == "R" {
      s = rest($0); f = field(s); s = rest(s); l = field(s); s = rest(s)
      sym = s; sub(/\|[^|]*$/, "", sym)
      if (f ~ /^\//) next
      for (i = 1; i <= nt; i++) if (sym ~ re[i]) break
      if (i > nt) next
      k = f "|" l
      if (l == 0) { start = 0; t = "[" sym " kept in data]" }
      else if (k in at) { start = at[k]; t = text[f "|" start] }
      else { start = l; t = "[line " l "]" }
      key = f "|" start "|" sym
      if (key in done) next
      done[key] = 1
      h = how[i]; kind = h; sub(/:.*/, "", kind); argn = h; sub(/^[^:]*:?/, "", argn)
      if (kind == "read") w = "r"
      else if (kind == "write") w = "w"
      else if (kind == "readwrite") w = "rw"
      else if (l == 0) w = "hidden"
      else {
        name = sym; gsub(/\(anonymous namespace\)::/, "", name); sub(/\(.*/, "", name); sub(/.*::/, "", name)
        sub(/^__/, "", name); sub(/_2$/, "", name); sub(/64$/, "", name)
        w = ""; found = 0; s = t
        while (match(s, "(^|[^A-Za-z0-9_])" name " *\\(")) {
          p = RSTART + RLENGTH - 1
          n = call_args(s, p)
          s = substr(s, p + 1)
          found = 1
          a = argn + 0 <= n ? args[argn + 0] : ""
          if (kind == "mode") x = mode_what(a)
          else if (kind == "flags") x = flags_what(a)
          else x = sys_what(a)
          if (x == "variable") { w = "variable"; break }
          w = w x
        }
        if (!found) w = "hidden"
      }
      w = what_name(w)
      if (w != "") print w "|" f "|" start "|" sym "|" t
    }'
}
