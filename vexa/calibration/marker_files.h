// Small tools around the marker position file Cnl.C_PosFlnm: equally spaced
// markers, the frequency and value of a channel at every marker, markers at
// threshold crossings of the ramp file and markers at air wavelengths.
#pragma once

#include "platform/types.h"

// Writes the markers Cnl.C_Fl_Beg + k Cnl.C_Fl_Inc (k = 1, 2, ...) below
// Cnl.C_Fl_End, asking before an existing file is replaced. FALSE when the
// user declined, the spacing is not positive or the file cannot be written.
BOOL CreateMarkerFile(void);

// Writes "FrqItn.dat": for every marker of Cnl.C_PosFlnm the absolute
// frequency of the point (RAW view) and the value of channel chn there
// ("%16.8lf %16.8f"). A marker outside the channel file is refused with a
// message and the older "FrqItn.dat" stays. FALSE for a channel outside 0-8
// (silently) and after a refusal or failure.
BOOL ManMks2FrqItnFile(short chn);

// Markers at the points where the ramp file Cnl.C_MkFlnm reaches the next
// threshold (offset, then steps of the increment; both 0 in this build, so
// every non-negative sample that does not follow a marked one is marked).
// No operation calls it.
BOOL CreateXYMarkerFile(void);

// Markers at air wavelengths over the wavenumber range of channel chn (the
// range and the wavelength steps are 0 in this build, so the file is
// written empty). No operation calls it.
void CreateFreqMarkerFile(int chn);
