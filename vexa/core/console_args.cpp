// The command-line conventions of the workstation's programs: help, version
// and refused options, the same words and exit codes everywhere.
#include "vexa/core/console_args.h"

#include <climits>
#include <cstdlib>
#include <cstring>

const char *VexaVersionText(void) { return VEXA_VERSION; }

void ConsolePrintUsage(FILE *out, const char *usage) {
  fputs(usage ? usage : "", out);
  fputs("Options:\n"
        "  -h, --help  print this text and exit\n"
        "  --version   print the version and exit\n",
        out);
  fflush(out);
}

int ConsoleOptions(const char *program, const char *usage, int *argc, char **argv) {
  int kept = 1;
  bool options = true;
  for (int i = 1; i < *argc; i++) {
    const char *word = argv[i];
    if (options && strcmp(word, "--") == 0) {
      options = false;
      continue;
    }
    if (options && word[0] == '-' && word[1] != 0) {
      if (strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0) {
        ConsolePrintUsage(stdout, usage);
        return 0;
      }
      if (strcmp(word, "--version") == 0) {
        printf("%s %s\n", program, VexaVersionText());
        fflush(stdout);
        return 0;
      }
      fprintf(stderr, "%s: unknown option '%s'\n", program, word);
      ConsolePrintUsage(stderr, usage);
      return CONSOLE_EXIT_USAGE;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = nullptr;
  return CONSOLE_RUN;
}

int ConsoleCountOption(const char *program, const char *usage, const char *name, int *value, int *argc,
                       char **argv) {
  const size_t len = strlen(name);
  int kept = 1;
  bool options = true;
  for (int i = 1; i < *argc; i++) {
    const char *word = argv[i];
    if (options && strcmp(word, "--") == 0) options = false;
    const bool joined = options && strncmp(word, name, len) == 0 && word[len] == '=';
    if (!options || (!joined && strcmp(word, name) != 0)) {
      argv[kept++] = argv[i];
      continue;
    }
    const char *text = joined ? word + len + 1 : (i + 1 < *argc ? argv[++i] : "");
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != 0 || v < 1 || v > INT_MAX) {
      fprintf(stderr, "%s: option '%s' needs a whole number of at least 1\n", program, name);
      ConsolePrintUsage(stderr, usage);
      return CONSOLE_EXIT_USAGE;
    }
    *value = (int)v;
  }
  *argc = kept;
  argv[kept] = nullptr;
  return CONSOLE_RUN;
}
