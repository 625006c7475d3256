// What is wrong with an input file that the safe open (PlatformOpenInput)
// refused, in the words the program's messages use, so that every reader
// names the real cause: a missing file, a link to nothing, a folder, a FIFO
// or device in place of a data file, or a file that is there but cannot be
// read; and the system's reason for any other failed file call.
#pragma once

#include <string>

#include "platform/file.h"

// "DOES NOT EXIST", "IS A FOLDER, NOT A DATA FILE", "CANNOT BE READ: ...", ...;
// empty for a regular file that opened.
std::wstring InputFaultText(const PLATFORMINPUT *info);

// The system's words for a failed open, create or write (errno `why`, taken
// right after the failing call; EIO when none was set), for the line after
// "FAILED TO CREATE ..." and the like in the messages.
const char *FileReason(int why);
