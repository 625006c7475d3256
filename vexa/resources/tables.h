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
extern const DLGTEMPLATEDEF VexaCalibrationDialogs[];
extern const int VexaCalibrationDialogCount;
extern const DLGTEMPLATEDEF VexaInstrumentsDialogs[];
extern const int VexaInstrumentsDialogCount;
// The dialogs of the models (8000, 30000); *count receives their number.
const DLGTEMPLATEDEF *VexaModelsDialogs(int *count);
extern const DLGTEMPLATEDEF VexaFittingDialogs[];
extern const int VexaFittingDialogCount;
// The dialogs of the rotor (200-209, 8001, 4150); *count receives their number.
const DLGTEMPLATEDEF *VexaRotorDialogs(int *count);
extern const DLGTEMPLATEDEF VexaSimulationDialogs[];
extern const int VexaSimulationDialogCount;
extern const DLGTEMPLATEDEF VexaHitranDialogs[];
extern const int VexaHitranDialogCount;
extern const DLGTEMPLATEDEF VexaAssignmentDialogs[];
extern const int VexaAssignmentDialogCount;
// The strip-chart printer's dialog (113).
extern const DLGTEMPLATEDEF VexaPrintDialogs[];
extern const int VexaPrintDialogCount;
// The dialogs of the genetic-algorithm fits (20001, 20004, 20005); *count receives their number.
const DLGTEMPLATEDEF *VexaGaDialogs(int *count);
