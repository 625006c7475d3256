// The program vexa: connects the subsystems to the main window and hands over
// to the platform layer's entry, which calls wWinMain. Without a display the
// program runs on Qt's offscreen platform and says so.
#include <cstdio>
#include <cstdlib>

#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/shell/main_window.h"

static void ChooseOffscreenWithoutDisplay() {
  if (getenv("QT_QPA_PLATFORM") != nullptr) return;
  if (getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fprintf(stderr, "vexa: no display found, running on the offscreen platform (nothing is shown)\n");
}

int main(int argc, char **argv) {
  ChooseOffscreenWithoutDisplay();
  ShellConnect();
  return PlatformRunWinMain(argc, argv, wWinMain);
}
