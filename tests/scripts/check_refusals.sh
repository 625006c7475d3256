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
