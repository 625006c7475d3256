#!/usr/bin/env bash
# The layout check on a scratch copy of the tree: the copy passes, and each
# kind of upward reach planted into it (a worker including a worker above it,
# a worker including a dialog, a gui/ folder including a gui/ folder above it,
# a console program including a dialog, a worker linking the GUI library, a
# folder outside the order) makes the check fail and name the place.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-layout.sh vexa_layout_test

copy_tree vexa platform qor kaltor nembo kiv

expect_pass

plant vexa/simulation/synthesis.cpp '#include "vexa/opseq/file_ops.h"'
expect_refusal "worker includes a worker above it" 'upward include: vexa/simulation/synthesis.cpp'

plant vexa/display/view_build.cpp '#include "vexa/display/gui/main_plot.h"'
expect_refusal "worker includes its own dialogs" 'upward include: vexa/display/view_build.cpp'

plant vexa/simulation/gui/sim_plot.cpp '#include "vexa/rotor/gui/rotor_dialogs.h"'
expect_refusal "gui folder includes a gui folder above it" 'upward include: vexa/simulation/gui/sim_plot.cpp'

plant qor/scan.cpp '#include "vexa/simulation/gui/simulation_gui.h"'
expect_refusal "console program includes a dialog" 'upward include: qor/scan.cpp'

plant vexa/fitting/CMakeLists.txt 'target_link_libraries(vexa_fitting PUBLIC platform_gui)'
expect_refusal "worker links the GUI library" 'GUI library linked below the GUI floors: vexa/fitting/CMakeLists.txt'

plant vexa/extras/x.cpp '// nothing'
expect_refusal "folder outside the order" 'folder without a floor: vexa/extras'

exit $fail
