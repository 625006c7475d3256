// Registration of the program's resources with the platform layer.
#include <mutex>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/tables.h"

void VexaRegisterResources(void) {
  static std::once_flag once;
  // std::call_once runs the lambda one time. A concurrent caller waits until that run finishes,
  // and any later call returns at once.
  std::call_once(once, [] {
    PlatformRegisterMenus(VexaMenus, VexaMenuCount);
    PlatformRegisterDialogs(VexaShellDialogs, VexaShellDialogCount);
    PlatformRegisterDialogs(VexaDisplayDialogs, VexaDisplayDialogCount);
    PlatformRegisterDialogs(VexaOpseqDialogs, VexaOpseqDialogCount);
    PlatformRegisterDialogs(VexaCalibrationDialogs, VexaCalibrationDialogCount);
    PlatformRegisterDialogs(VexaInstrumentsDialogs, VexaInstrumentsDialogCount);
    // The models, rotor and GA tables are built at run time, so their functions report the count
    // through a pointer. The other tables are arrays with count constants.
    int models = 0;
    const DLGTEMPLATEDEF *models_dialogs = VexaModelsDialogs(&models);
    PlatformRegisterDialogs(models_dialogs, models);
    PlatformRegisterDialogs(VexaFittingDialogs, VexaFittingDialogCount);
    int rotor = 0;
    const DLGTEMPLATEDEF *rotor_dialogs = VexaRotorDialogs(&rotor);
    PlatformRegisterDialogs(rotor_dialogs, rotor);
    PlatformRegisterDialogs(VexaSimulationDialogs, VexaSimulationDialogCount);
    PlatformRegisterDialogs(VexaHitranDialogs, VexaHitranDialogCount);
    PlatformRegisterDialogs(VexaAssignmentDialogs, VexaAssignmentDialogCount);
    int ga = 0;
    const DLGTEMPLATEDEF *ga_dialogs = VexaGaDialogs(&ga);
    PlatformRegisterDialogs(ga_dialogs, ga);
    PlatformRegisterDialogs(VexaPrintDialogs, VexaPrintDialogCount);
    // The toolbar strip is registered as 24 * 15 = 360 pixels wide and 24 high.
    PlatformRegisterBitmap(IDB_TOOLBAR, TOOLBAR_IMAGE_SIZE * TOOLBAR_IMAGE_COUNT, TOOLBAR_IMAGE_SIZE,
                           ToolbarStripPixels());
  });
}
