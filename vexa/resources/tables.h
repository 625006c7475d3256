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
extern const DLGTEMPLATEDEF VexaOpseqDialogs[];
extern const int VexaOpseqDialogCount;
// The dialogs of the models (8000, 30000); *count receives their number.
const DLGTEMPLATEDEF *VexaModelsDialogs(int *count);
extern const DLGTEMPLATEDEF VexaFittingDialogs[];
extern const int VexaFittingDialogCount;
