// A stand-in for the rotor program in the tests: started with the run file's
// name as its only argument, it leaves the result files of the mode named in
// "standin.mode" (default "ok") and then "standin.done".
#include <cstdio>
#include <fstream>
#include <string>

#include "standin_result.h"

int main(int argc, char **argv) {
  std::string mode = "ok";
  std::ifstream m("standin.mode");
  if (m) m >> mode;
  std::string note = argc > 1 ? argv[1] : "";
  std::ifstream run(note);
  note += run ? " FOUND" : " MISSING";
  bool ok = WriteStandInResult(mode, note);
  FILE *done = fopen("standin.done", "w");
  if (done) fclose(done);
  return ok ? 0 : 1;
}
