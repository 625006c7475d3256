// The resource tables of this folder, gathered by the registration.
#pragma once

#include "platform/dialog.h"
#include "platform/menu.h"

extern const MENUTEMPLATEDEF VexaMenus[];
extern const int VexaMenuCount;
extern const DLGTEMPLATEDEF VexaShellDialogs[];
extern const int VexaShellDialogCount;
extern const DLGTEMPLATEDEF VexaDisplayDialogs[];
extern const int VexaDisplayDialogCount;
