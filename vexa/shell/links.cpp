// The link record of the main window's services, empty until connected.
#include "vexa/shell/links.h"

SHELLLINKDEF ShellLink = {};
