#!/usr/bin/env bash
# Checks the floors of the tree: a folder includes only folders below it.
#   platform -> vexa/records -> vexa/core -> vexa/numerics
#   -> the subsystems' workers, in the order of WORKERS below
#   -> vexa/resources (the dialog and menu tables, on the GUI layer)
#   -> the subsystems' gui/ folders, in the order of GUIS below
#   -> vexa/shell -> vexa/app
# The console programs stand on the Qt-free floors and the workers only. The
# workers link no GUI library: a call from a worker to a dialog or window goes
# through a link slot that vexa/app fills.
# Prints every include or link that reaches upward and fails when there is one.
# Usage: bash scripts/check-layout.sh [tree]   (default: this checkout)
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

# Each worker may use the workers listed before it; each gui/ folder every
# worker, vexa/resources and the gui/ folders listed before it.
WORKERS="display simfiles simulation fitting opseq calibration instruments rotor models ga"
GUIS="display/gui simulation/gui simfiles/gui opseq/gui fitting/gui calibration/gui instruments/gui"
GUIS="$GUIS models/gui rotor/gui ga/gui"
bad=0

# allow <folder> <allowed vexa folders...>: the folders the folder's own
# sources (not those of its gui/ sub-folder) may include from.
rules=""
allow() {
  rules="$rules$1:$*
"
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

allow vexa/records records
allow vexa/core records core
allow vexa/numerics records core numerics
below="records core numerics"
for w in $WORKERS; do
  allow "vexa/$w" $below $w
  below="$below $w"
done
allow vexa/resources $below resources
below="$below resources"
for g in $GUIS; do
  allow "vexa/$g" $below $g
  below="$below $g"
done
allow vexa/shell $below shell
allow vexa/app $below shell app
for p in qor kaltor nembo kiv; do
  allow "$p" records core numerics $WORKERS
done

# One pass over every include of the program: the folder of the including
# file must allow the vexa folder the include names ("simulation" for
# vexa/simulation/x.h, "simulation/gui" for vexa/simulation/gui/x.h).
upward=$(grep -rHnE '#include "vexa/[a-z_]+/' vexa qor kaltor nembo kiv --include='*.h' --include='*.cpp' 2>/dev/null |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] == "") continue
        c = index(lines[i], ":")
        folder = substr(lines[i], 1, c - 1)
        m = split(substr(lines[i], c + 1), names, " ")
        known[folder] = 1
        for (j = 2; j <= m; j++) ok[folder SUBSEP names[j]] = 1
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      folder = file; sub(/\/[^\/]*$/, "", folder)
      inc = $0; sub(/.*#include "vexa\//, "", inc); sub(/".*/, "", inc)
      target = inc; sub(/\/[^\/]*$/, "", target)
      if (!(folder in known)) next
      if (!((folder SUBSEP target) in ok)) print "upward include: " $0
    }')
if [ -n "$upward" ]; then
  echo "$upward"
  bad=1
fi

# Every subsystem folder and gui/ folder on disk has its place in the order.
for d in vexa/*/ vexa/*/gui/; do
  d=${d#vexa/}
  d=${d%/}
  case " records core numerics resources shell app $WORKERS $GUIS " in
    *" $d "*) ;;
    *) [ -n "$(find "vexa/$d" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -print -quit)" ] &&
         { echo "folder without a floor: vexa/$d"; bad=1; } ;;
  esac
done

# The workers, and the floors below them, link no GUI library.
for d in records core numerics $WORKERS; do
  while IFS= read -r hit; do
    echo "GUI library linked below the GUI floors: vexa/$d/CMakeLists.txt: $hit"
    bad=1
  done < <(grep -nE 'platform_gui|Qt6::|vexa_resources|vexa_[a-z]+_gui|vexa_shell' "vexa/$d/CMakeLists.txt" 2>/dev/null |
           grep -vE '^[0-9]+: *#')
done

[ $bad -eq 0 ] && echo "layout: every include stays on its floor or below"
exit $bad
