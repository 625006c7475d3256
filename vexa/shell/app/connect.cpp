// Joins the subsystems linked into vexa to the main window: each subsystem
// puts its functions into the members of ShellLink that it provides (keys and
// painting of the main plot, the working-file save, the dialogs behind the
// menu). A member left empty makes its command report that it is not
// available in this build.
#include "vexa/shell/links.h"
#include "vexa/shell/start_up.h"
#include "vexa/simfiles/vxs_file.h"

void ShellConnect(void) {
  ShellLink.SimFIUpdateVXS = SimFIUpdateVXS;
  WorkingSetConnect();
}
