// Values of the shared numerical constants.
#include "vexa/records/constants.h"

double PIE = 3.14159265358979323846;
double PIE2 = 2.0 * 3.14159265358979323846;
double DEG2RAD = 3.14159265358979323846 / 180.0;
