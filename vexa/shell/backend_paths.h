// The back-end path file "Vexa.dir": four lines with the full paths of the
// rotor program, the quadrupole program, the genetic-algorithm optimizer and
// the exciton program. It is looked for in the folder above the working
// folder, then in the user's configuration folder ($XDG_CONFIG_HOME/vexa,
// by default ~/.config/vexa); while the user has none there, the file an
// earlier version left in the program's folder is read. A new file is
// written into the configuration folder.
#pragma once

#include "platform/types.h"

// rd_stat TRUE reads the file into the four paths (defaults and a status text
// when there is none); otherwise writes them, fixing the rotor program's file
// name to the Stark mode first. Always TRUE.
BOOL ExeResourceFile(BOOL rd_stat);
