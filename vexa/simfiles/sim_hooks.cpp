// The hooks of the simulation-file functions; all empty until vexa installs them.
#include "vexa/simfiles/sim_hooks.h"

SIMHOOKS SimHooks = {};
