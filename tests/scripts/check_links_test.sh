#!/usr/bin/env bash
# The link check on a scratch copy of the tree: the copy passes, and each kind
# of dead link planted into it (a link to no file, a picture that is not
# there, a heading that is not there, a link out of the tree, a path in
# backticks or in a fenced command that names nothing, a pattern that matches
# nothing, a file moved or a heading renamed without its links, a dead link in
# a folder's README that the README links or names) makes the check fail and
# name the file, the line and the target. What is no link into the tree
# (addresses, build outputs, text in code, a printout's column) passes.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-links.py vexa_links_test

for entry in "$src"/* "$src"/.ci; do
  case "$(basename "$entry")" in build*) continue ;; esac
  copy_tree "$(basename "$entry")"
done

expect_pass

plant docs/vexa.md 'See [the manual](no-such-manual.md).'
expect_refusal "link to a file that does not exist" "docs/vexa.md:$at: dead link: no-such-manual.md"

plant README.md '![The window](docs/no-such-picture.png)'
expect_refusal "picture that does not exist" "README.md:$at: dead link: docs/no-such-picture.png"

plant docs/layout.md 'The lock: [here](durability.md#no-such-heading).'
expect_refusal "heading that does not exist" 'no heading "#no-such-heading" in docs/durability.md'

plant docs/layout.md 'See [this](../../../etc/hostname).'
expect_refusal "link out of the tree" "docs/layout.md:$at: dead link: ../../../etc/hostname (leads out of the tree)"

plant docs/running-and-testing.md 'Then run `bash scripts/no-such-check.sh` once.'
expect_refusal "path in backticks that names nothing" "docs/running-and-testing.md:$at: dead path: \`scripts/no-such-check.sh\`"

plant docs/running-and-testing.md '```' 'bash scripts/fuzz.sh 10 1 vxs' 'bash scripts/no-such-stage.sh' '```'
expect_refusal "path of a command in a fenced block" "docs/running-and-testing.md:$((at + 2)): dead path: \`scripts/no-such-stage.sh\`"

plant docs/benchmarks.md 'Every `bench/*_NOTHING.md` and `tests/fuzz/corpus/<target>/`.'
expect_refusal "pattern that matches nothing" 'dead path: `bench/*_NOTHING.md` (matches no file)'

move docs/walkthrough.md docs/walk.md
expect_refusal "file moved without its links" 'README.md:'
expect_refusal "file moved without its links (the target named)" 'dead link: docs/walkthrough.md'

move tests/vexa/app/walkthrough_test.cpp tests/vexa/app/walk_test.cpp
expect_refusal "file named in backticks moved" 'dead path: `tests/vexa/app/walkthrough_test.cpp`'

change docs/durability.md 's/^## Output sets, crashes and the lock$/## Output sets and crashes/'
expect_refusal "heading renamed without its links" 'no heading "#output-sets-crashes-and-the-lock" in docs/durability.md'

plant kaltor/README.md 'Also [the notes](no-such-notes.md).'
expect_refusal "dead link in a folder's README that the README links" "kaltor/README.md:$at: dead link: no-such-notes.md"

plant bench/views_README.md 'See `bench/no_such_README.md`.'
expect_refusal "dead path in a README named in backticks only" "bench/views_README.md:$at: dead path:"

plant docs/layout.md \
  'Addresses: [web](https://example.org/none.md), [mail](mailto:x@example.org), [here](#layout).' \
  'Build outputs `build/bin/none` and `build-asan/none/`; a link in code `[x](no-such.md)`.' \
  'A source unit `vexa/core/console_run`, a header as included `platform/file.h`.' \
  '```' 'states  kaltor/OpenBLAS  [x](nowhere.md)' '```'
expect_accept "addresses, build outputs, code, a source unit, a printout's column"

exit $fail
