// The program vexa: handles the command-line options, connects the subsystems
// to the main window and hands over to the platform layer's entry, which
// calls wWinMain. Without a display the program runs on Qt's offscreen
// platform, says so, and ends by itself once the working file is open and its
// views are built (headless.h).
#include <cstdio>
#include <cstdlib>

#include "platform/window.h"
#include "vexa/app/headless.h"
#include "vexa/core/console_args.h"
#include "vexa/core/links.h"
#include "vexa/shell/main_window.h"

static const char *const kUsage =
    "Usage: vexa [working-file]\n"
    "Opens the workstation on a working file (.VXW); its folder becomes the\n"
    "working folder, where every data file of the work lies.\n"
    "Without a display vexa runs on Qt's offscreen platform: it opens the\n"
    "working file, builds the reduced views, writes a picture of the window\n"
    "to Vexa_Window.png in the working folder, prints its path and, for each\n"
    "shown simulation, the mean and rms of simulation minus data, and exits.\n"
    "Message boxes are then written to standard error; one that needs an\n"
    "answer asks on the terminal, or takes its default answer when there is none.\n"
    "Exit codes: 0 success, 1 failed start-up or no picture, 2 refused option.\n";

static void ChooseOffscreenWithoutDisplay() {
  if (getenv("QT_QPA_PLATFORM") != nullptr) return;
  if (getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fprintf(stderr, "vexa: no display found, running on the offscreen platform (nothing is shown)\n");
}

int main(int argc, char **argv) {
  int code = ConsoleOptions("vexa", kUsage, &argc, argv);
  if (code != CONSOLE_RUN) return code;
  ChooseOffscreenWithoutDisplay();
  ShellConnect();
  PlatformGuiInit(argc, argv);
  if (!PlatformHasDisplay()) HeadlessRunArm();
  return PlatformRunWinMain(argc, argv, wWinMain);
}
