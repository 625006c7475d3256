// The command-line conventions of the workstation's programs: help, version
// and refused options, the same words and exit codes everywhere.
#include "vexa/core/console_args.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The name the program was invoked by. It stays empty until ConsoleOptions runs, so "$0" becomes
// empty text in usage printed before then.
std::string g_invoked;

}  // namespace

const char *VexaVersionText(void) { return VEXA_VERSION; }

const char *ConsoleInvokedName(void) { return g_invoked.c_str(); }

void ConsolePrintUsage(FILE *out, const char *usage) {
  std::string text = usage ? usage : "";
  // The search resumes after the inserted name, so a name that itself contains "$0" is not
  // expanded again.
  for (size_t at = text.find("$0"); at != std::string::npos; at = text.find("$0", at + g_invoked.size()))
    text.replace(at, 2, g_invoked);
  fputs(text.c_str(), out);
  fputs("Options:\n"
        "  -h, --help  print this text and exit\n"
        "  --version   print the version and exit\n",
        out);
  fflush(out);
}

int ConsoleOptions(const char *program, const char *usage, int *argc, char **argv) {
  return ConsoleOptions(program, usage, argc, argv, nullptr, 0);
}

int ConsoleOptions(const char *program, const char *usage, int *argc, char **argv, const ConsoleOption *options,
                   int count) {
  g_invoked = program;
  if (*argc > 0 && argv[0] && argv[0][0]) {
    // Only the part after the last '/' is kept, so "/opt/bin/qor" gives "qor". An argv[0] ending
    // in '/' leaves nothing, and the program's own name is used instead.
    const char *slash = strrchr(argv[0], '/');
    g_invoked = slash ? slash + 1 : argv[0];
    if (g_invoked.empty()) g_invoked = program;
  }
  const char *name = g_invoked.c_str();
  // Arguments are packed down in place from argv[1]. Every word is read before it is overwritten,
  // because kept never passes i.
  int kept = 1;
  bool opts = true;
  for (int i = 1; i < *argc; i++) {
    const char *word = argv[i];
    if (opts && strcmp(word, "--") == 0) {
      opts = false;
      continue;
    }
    // A lone "-" fails this test and is kept as an argument.
    if (opts && word[0] == '-' && word[1] != 0) {
      // Help and version end the run at once, so later words, even unknown options, are never
      // checked.
      if (strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0) {
        ConsolePrintUsage(stdout, usage);
        return 0;
      }
      if (strcmp(word, "--version") == 0) {
        printf("%s %s\n", program, VexaVersionText());
        fflush(stdout);
        return 0;
      }
      const ConsoleOption *o = nullptr;
      const char *value = nullptr;
      for (int k = 0; k < count && !o; k++) {
        size_t n = strlen(options[k].name);
        if (strncmp(word, options[k].name, n) != 0) continue;
        // A name must be followed by '=' or end the word, so "--timeout5" matches no option. The
        // separate form takes the next word even if it starts with '-'.
        if (word[n] == '=') o = &options[k], value = word + n + 1;
        else if (word[n] == 0) o = &options[k], value = i + 1 < *argc ? argv[++i] : nullptr;
      }
      if (o == nullptr) {
        fprintf(stderr, "%s: unknown option '%s'\n", name, word);
        ConsolePrintUsage(stderr, usage);
        return CONSOLE_EXIT_USAGE;
      }
      char *end = nullptr;
      errno = 0;
      long v = value ? strtol(value, &end, 10) : 0;
      // A whole number written plainly: digits, with a minus sign only before them.
      const bool plain = value && (isdigit((unsigned char)value[0]) ||
                                   (value[0] == '-' && isdigit((unsigned char)value[1])));
      // strtol alone would accept leading spaces or '+'. The plain test refuses those, and *end
      // refuses "12x".
      if (!plain || *end || errno == ERANGE || v < o->min || v > o->max) {
        fprintf(stderr, "%s: option '%s' needs a whole number from %ld to %ld, not '%s'\n", name, o->name, o->min,
                o->max, value ? value : "");
        ConsolePrintUsage(stderr, usage);
        return CONSOLE_EXIT_USAGE;
      }
      *o->value = v;
      continue;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  // The list stays null-terminated after compaction. The slot exists because kept is at most
  // *argc.
  argv[kept] = nullptr;
  return CONSOLE_RUN;
}
