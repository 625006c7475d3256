// The model dialogs' link slots, empty until vexa fills them.
#include "vexa/models/model_links.h"

MODELLINKSDEF ModelLinks = {};
