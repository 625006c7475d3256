// The link slots of the display, empty until the program fills them.
#include "vexa/display/display_links.h"

DISPLAYLINKDEF DisplayLink = {};
