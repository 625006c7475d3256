// The numerical constants every unit uses: pi, 2 pi and degrees to radians.
// They hold their values from the start; start-up sets them once more.
#pragma once

extern double PIE;
extern double PIE2;
extern double DEG2RAD;
