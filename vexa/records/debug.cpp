// Default values of the debug log record: log closed, tracing off, no area.
#include "vexa/records/debug.h"

constinit DEBUGDEF Debug{};
