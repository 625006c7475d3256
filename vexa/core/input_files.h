// What is wrong with an input file that the safe open (PlatformOpenInput)
// refused, in the words the program's messages use, so that every reader
// names the real cause: a missing file, a link to nothing, a folder, a FIFO
// or device in place of a data file, or a file that is there but cannot be
// read.
#pragma once

#include <string>

#include "platform/file.h"

// "DOES NOT EXIST", "IS A FOLDER, NOT A DATA FILE", "CANNOT BE READ: ...", ...;
// empty for a regular file that opened.
std::wstring InputFaultText(const PLATFORMINPUT *info);
