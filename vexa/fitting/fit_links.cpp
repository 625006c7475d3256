// The link record of the fits, empty until the program connects it.
#include "vexa/fitting/fit_links.h"

FITLINKDEF FitLink = {};
