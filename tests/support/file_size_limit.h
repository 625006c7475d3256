// Files may not grow beyond a limit while a FileSizeLimit lives: writes past
// it fail as they do on a full disk (the signal such a write raises is
// ignored meanwhile). Used to provoke write failures without a device.
#pragma once

#include <sys/resource.h>

#include <csignal>

struct FileSizeLimit {
  rlimit saved{};
  void (*old_handler)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lim = saved;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
  }
};
