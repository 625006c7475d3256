# Shared by the tests of the tree checks, sourced with the check's script (in
# scripts/) and a prefix for the scratch folder, $src the top of the checkout:
# sets $check (run by bash, or by python3 when it ends in .py), makes the
# scratch folder $scratch (removed at the end; the copy of the tree goes to
# $scratch/tree) and sets $fail to 0. $check_args are handed to the check
# after the copy's folder (the checks that read the program's objects get
# their listing there, see use_objects).
check="$src/scripts/$1"
case "$check" in *.py) runner=python3 ;; *) runner=bash ;; esac
scratch=$(mktemp -d "${TMPDIR:-/tmp}/$2_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail=0
check_args=()

# copy_tree <path>...: copies these folders or files of the checkout (as
# "vexa" or "platform/src") to the same places in the copy.
copy_tree() {
  local p
  for p in "$@"; do
    mkdir -p "$scratch/tree/$(dirname "$p")"
    cp -r "$src/$p" "$scratch/tree/$(dirname "$p")/"
  done
}

# The faults planted in the copy, one at a time: each first puts back what the
# one before changed (restore).
#   plant <file> <line>...: appends the lines to the file (a new file, with
#     its folders, where there is none) and sets $at to the number of the
#     first;
#   change <file> <sed expression>: changes lines of the file;
#   move <from> <to>: renames a file.
undo=""
restore() {
  case "$undo" in
    copy) cp "$scratch/kept" "$scratch/tree/$undo_path" ;;
    remove) rm -rf "${scratch:?}/tree/$undo_path" ;;
    move) mv "$scratch/tree/$undo_to" "$scratch/tree/$undo_path" ;;
  esac
  undo=""
}
keep() {
  cp "$scratch/tree/$1" "$scratch/kept"
  undo=copy undo_path=$1
}
plant() {
  local file=$1 top=$1
  shift
  restore
  if [ -e "$scratch/tree/$file" ]; then
    keep "$file"
    at=$(($(wc -l <"$scratch/tree/$file") + 1))
  else
    while [ "$(dirname "$top")" != . ] && [ ! -e "$scratch/tree/$(dirname "$top")" ]; do top=$(dirname "$top"); done
    mkdir -p "$scratch/tree/$(dirname "$file")"
    undo=remove undo_path=$top
    at=1
  fi
  printf '%s\n' "$@" >>"$scratch/tree/$file"
}
change() {
  restore
  keep "$1"
  sed -i "$2" "$scratch/tree/$1"
}
move() {
  restore
  mv "$scratch/tree/$1" "$scratch/tree/$2"
  undo=move undo_path=$1 undo_to=$2
}

# expect_refusal <what> <text the report must hold> [more texts it must hold]:
# the check fails and says so.
expect_refusal() {
  local out what=$1 text
  shift
  if out=$("$runner" "$check" "$scratch/tree" "${check_args[@]}" 2>&1); then
    echo "FAIL: $what: the check passed"
    fail=1
    return
  fi
  for text in "$@"; do
    if [[ "$out" != *"$text"* ]]; then
      echo "FAIL: $what: the report does not name [$text]:"
      echo "$out"
      fail=1
      return
    fi
  done
  echo "ok: $what"
}

# expect_accept <what>: the check passes with the planted change in place.
expect_accept() {
  local out
  if ! out=$("$runner" "$check" "$scratch/tree" "${check_args[@]}" 2>&1); then
    echo "FAIL: $1: the check refused it:"
    echo "$out"
    fail=1
  else
    echo "ok: $1"
  fi
}

# The copy as made passes the check; the test ends here when it does not.
expect_pass() {
  local out
  if ! out=$("$runner" "$check" "$scratch/tree" "${check_args[@]}" 2>&1); then
    echo "FAIL: the copy of the tree does not pass:"
    echo "$out"
    exit 1
  fi
  echo "ok: the tree passes"
}

# A table of faults planted side by side in one copy, each on lines of its
# own (so that the check names each by its place), and one run of the check
# over all of them:
#   add <file> <line>...: appends the lines to the file (a new file, with its
#     folders, where there is none) and sets $at to the number of the first;
#   edit <file> <sed expression>: changes lines of the file;
#   run_check: runs the check over the copy and keeps its report (with the
#     objects of the changed sources compiled again, see use_objects);
#   expect_named <what> <text>...: the report holds each text;
#   expect_unnamed <what> <text>: the report does not hold the text.
changed=()
add() {
  local file=$1
  shift
  mkdir -p "$scratch/tree/$(dirname "$file")"
  if [ -e "$scratch/tree/$file" ]; then at=$(($(wc -l <"$scratch/tree/$file") + 1)); else at=1; fi
  printf '%s\n' "$@" >>"$scratch/tree/$file"
  changed+=("$file")
}
edit() {
  sed -i "$2" "$scratch/tree/$1"
  changed+=("$1")
}
report=""
run_check() {
  [ -z "${objects_build:-}" ] || objects_of_copy || exit 1
  report=$("$runner" "$check" "$scratch/tree" "${check_args[@]}" 2>&1)
  if [ $? -eq 0 ]; then
    echo "FAIL: the check passed the copy with the table's faults in it"
    fail=1
  fi
}
expect_named() {
  local what=$1 text
  shift
  for text in "$@"; do
    if [[ "$report" != *"$text"* ]]; then
      echo "FAIL: $what: the report does not name [$text]:"
      echo "$report"
      fail=1
      return
    fi
  done
  echo "ok: $what"
}
expect_unnamed() {
  if [[ "$report" == *"$2"* ]]; then
    echo "FAIL: $1: the report names [$2]:"
    echo "$report"
    fail=1
  else
    echo "ok: $1"
  fi
}

# use_objects <build>: the check reads what the compiler made of the program
# (scripts/program-objects.sh): it is given the listing of the build's
# objects for the copy as it stands, and run_check first compiles the
# changed sources of the copy again, each with its own compile line from the
# build (compile_commands.json), into the scratch folder.
use_objects() {
  objects_build=$(cd "$1" && pwd) || { echo "FAIL: no build folder [$1]"; exit 1; }
  source "$src/scripts/source-statements.sh"
  source "$src/scripts/program-objects.sh"
  real_listing=$(program_listing "$src" "$objects_build") || { echo "FAIL: $real_listing"; exit 1; }
  printf '%s\n' "$real_listing" >"$scratch/listing"
  check_args=("$scratch/listing")
}
objects_of_copy() {
  local out=$scratch/objects
  mkdir -p "$out"
  # "<source>\t<compile line>" of each changed source the build compiles on
  # its own, its paths moved into the copy and its object into $out.
  python3 - "$objects_build/compile_commands.json" "$src" "$scratch/tree" "$out" "${changed[@]}" >"$scratch/compiles" <<'PY' || return 1
import json, shlex, sys
db, src, tree, out = sys.argv[1:5]
changed = set(sys.argv[5:])
done = set()
for n, e in enumerate(json.load(open(db))):
    rel = e["file"][len(src) + 1:] if e["file"].startswith(src + "/") else None
    if rel not in changed or "_source_objects.dir/" not in e["command"] or rel in done:
        continue
    done.add(rel)
    args = shlex.split(e["command"])
    def moved(a):
        for flag in ("-I", "-isystem", ""):
            if a == flag + src:
                return flag + tree
        return a.replace(src + "/", tree + "/")
    args = [moved(a) for a in args]
    i = args.index("-o")
    obj = "%s/%d.o" % (out, n)
    args[i + 1] = obj
    args += ["-MD", "-MF", obj + ".d"]
    print(rel + "\t" + obj + "\t" + e["directory"] + "\t" + shlex.join(args))
PY
  local failed
  failed=$(while IFS=$'\t' read -r rel obj dir cmd; do printf '%s\0%s\0' "$dir" "$cmd"; done <"$scratch/compiles" |
    xargs -0 -r -n 2 -P "$(nproc)" sh -c 'out=$(cd "$1" && eval "$2" 2>&1) || { echo "$2"; echo "$out" | head -20; }' _)
  if [ -n "$failed" ]; then
    echo "FAIL: a changed source of the copy does not compile: $failed"
    return 1
  fi
  {
    printf '%s\n' "$real_listing" | awk -F'|' -v changed="$(cut -f1 "$scratch/compiles")" '
      BEGIN { n = split(changed, c, "\n"); for (i = 1; i <= n; i++) redo[c[i]] = 1 }
      !($1 == "O" && ($2 in redo))'
    while IFS=$'\t' read -r rel obj rest; do
      echo "O|$rel|$obj|$scratch/tree"
      tr ' \\' '\n\n' <"$obj.d" | grep -v ':$' | awk -v root="$scratch/tree/" 'index($0, root) == 1 { print "H|" substr($0, length(root) + 1) }'
    done <"$scratch/compiles"
  } | sort -u >"$scratch/listing"
}
