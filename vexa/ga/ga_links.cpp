// The link slots of the GA unit.
#include "vexa/ga/ga_links.h"

GALINKSDEF GaLinks = {nullptr};

void GaOnGuiThread(void (*fn)(void *arg), void *arg) {
  if (GaLinks.GuiThreadCall)
    GaLinks.GuiThreadCall(fn, arg);
  else
    fn(arg);
}
