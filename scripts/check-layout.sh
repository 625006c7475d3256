#!/usr/bin/env bash
# Checks the floors of the tree: a folder includes only folders below it
#   platform -> vexa/records, vexa/core -> vexa/numerics -> subsystems
#   -> vexa/shell -> vexa/app
# and the console programs stand on the Qt-free floors and subsystems only.
# Prints every include that reaches upward and fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

subsystems="display simfiles simulation rotor fitting calibration opseq instruments ga models resources"
bad=0

# check <folder> <allowed vexa folders...>: every '#include "vexa/<x>/' in the
# folder's sources must name an allowed folder.
check() {
  local dir=$1; shift
  [ -d "$dir" ] || return 0
  local allowed=" $* "
  while IFS= read -r hit; do
    local target=${hit#*\#include \"vexa/}
    target=${target%%/*}
    if [[ "$allowed" != *" $target "* ]]; then
      echo "upward include: $hit"
      bad=1
    fi
  done < <(grep -rnE '#include "vexa/[a-z_]+/' "$dir" --include='*.h' --include='*.cpp' 2>/dev/null)
}

# Qt is confined to the platform layer.
while IFS= read -r hit; do
  echo "Qt outside the platform layer: $hit"
  bad=1
done < <(grep -rnE '#include <Q[A-Za-z]+' vexa qor kaltor nembo kiv --include='*.h' --include='*.cpp' 2>/dev/null)

# The platform layer knows nothing of the program.
while IFS= read -r hit; do
  echo "platform includes the program: $hit"
  bad=1
done < <(grep -rnE '#include "vexa/' platform 2>/dev/null)

check vexa/records records
check vexa/core records core
check vexa/numerics records core numerics
for s in $subsystems; do
  check "vexa/$s" records core numerics $subsystems
done
check vexa/shell records core numerics $subsystems shell
for p in qor kaltor nembo kiv; do
  check "$p" records core numerics $subsystems
done

[ $bad -eq 0 ] && echo "layout: every include stays on its floor or below"
exit $bad
