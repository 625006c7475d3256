// The link record of the main window's services, empty until connected.
#include "vexa/core/links.h"

SHELLLINKDEF ShellLink = {};
