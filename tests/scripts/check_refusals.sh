# Shared by the tests of the tree checks, sourced with the check's script (in
# scripts/) and a prefix for the scratch folder, $src the top of the checkout:
# sets $check (run by bash, or by python3 when it ends in .py), makes the
# scratch folder $scratch (removed at the end; the copy of the tree goes to
# $scratch/tree) and sets $fail to 0.
check="$src/scripts/$1"
case "$check" in *.py) runner=python3 ;; *) runner=bash ;; esac
scratch=$(mktemp -d "${TMPDIR:-/tmp}/$2_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail=0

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
  if out=$("$runner" "$check" "$scratch/tree" 2>&1); then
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
  if ! out=$("$runner" "$check" "$scratch/tree" 2>&1); then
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
  if ! out=$("$runner" "$check" "$scratch/tree" 2>&1); then
    echo "FAIL: the copy of the tree does not pass:"
    echo "$out"
    exit 1
  fi
  echo "ok: the tree passes"
}
