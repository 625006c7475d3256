// Texts of the faults of an input file.
#include "vexa/core/input_files.h"

#include <cerrno>
#include <cstring>

// info must not be null. A regular file gives the empty string, so callers test for emptiness to
// see success; any kind not listed falls to the default with the system's reason for info->error.
std::wstring InputFaultText(const PLATFORMINPUT *info) {
  switch (info->kind) {
    case PLATFORM_INPUT_REGULAR:
      return L"";
    case PLATFORM_INPUT_MISSING:
      return L"DOES NOT EXIST";
    case PLATFORM_INPUT_DANGLING:
      return L"IS A LINK TO A FILE THAT DOES NOT EXIST";
    case PLATFORM_INPUT_FOLDER:
      return L"IS A FOLDER, NOT A DATA FILE";
    case PLATFORM_INPUT_FIFO:
      return L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE";
    case PLATFORM_INPUT_DEVICE:
      return L"IS A DEVICE, NOT A REGULAR FILE";
    case PLATFORM_INPUT_SOCKET:
      return L"IS A SOCKET, NOT A REGULAR FILE";
    default:
      return L"IS PRESENT BUT CANNOT BE READ: " +
             PlatformFromUtf8(FileReason(info->error));
  }
}

// An errno of 0 is replaced by EIO, so a reason text always results.
const char *FileReason(int why) { return std::strerror(why != 0 ? why : EIO); }
