// A run of vexa without a display: nobody can see or use the window, so the
// run opens the working file, lets start-up and the view build finish, writes
// a picture of the whole window beside the working file, prints its path and
// how each shown simulation lies on its data, and ends by itself.
#pragma once

#include "platform/types.h"

// Name of the picture, written into the current folder at the end of the run
// (the working folder when a working file was named).
#define HEADLESS_PICTURE_FLNM L"Vexa_Window.png"

// Arms the end of a run without a display; call on the GUI thread before the
// message loop runs, after the GUI's message-box handler is installed (the
// run counts its error boxes through its own handler, which hands every box
// on). The run ends when start-up has finished and the view builder is idle
// (not after a fixed time): then the picture is written, its path printed on
// standard output, then the residual of each shown set
// (HeadlessResidualReport), and the main window destroyed. View files that
// failed their check and were rebuilt are named on standard error. The exit
// code is 0, or 1, after the reason on standard error, when start-up failed,
// the working file named could not be read, the view builder could not read
// or write a file, an error box or a warning that ended its job ("ABORTING")
// was shown, a residual could not be computed,
// or the picture could not be written (a picture that was not finished is
// removed).
void HeadlessRunArm(void);
// TRUE when the run is done: start-up finished and no view build running or
// about to run.
BOOL HeadlessRunSettled(void);
// One line on standard output for every shown simulation set with lines whose
// channel (the associated one, or the active one) is shown: the first moment
// (mean) and the second moment (rms about the mean) of simulation minus data
// over all raw points of the channel, as the residual dialog computes them
// with "AVE" and "RMS" ticked. The sets' residual switches are left as they
// were; nothing is drawn. Data values that are no finite numbers are counted
// and named on standard error. A set whose channel file changed since its
// views were built, or that has no finite point to compare, gets no moments
// but a line on standard error naming the file and the cause; FALSE then.
BOOL HeadlessResidualReport(void);
// Error boxes and warnings that ended their job, shown since HeadlessRunArm.
int HeadlessErrorBoxes(void);
