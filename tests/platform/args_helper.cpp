// Writes its arguments (after the first) one per line to the file named by
// the first, then exits with the code in the second, or sleeps when it is
// "sleep", or copies its standard input to its standard output when it is "copy".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 2) return 100;
  FILE *f = std::fopen(argv[1], "w");
  if (!f) return 101;
  char cwd[4096];
  std::fprintf(f, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  for (int i = 2; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  if (argc > 2 && std::strcmp(argv[2], "copy") == 0) {
    int c;
    while ((c = std::getchar()) != EOF) std::putchar(c);
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[2], "sleep") == 0) {
    for (;;) pause();
  }
  return argc > 2 ? std::atoi(argv[2]) : 0;
}
