// How the program's parts call each other, read from the objects the
// compiler made (their symbols, as nm lists them): the reduced views of a
// channel are built or read only by the view pass, which names the cause of
// every rebuild it finds needed and puts a stand-in in place of an active
// channel it takes off (and takes it back). A call of either from any other
// object would bypass that.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct ObjectSymbols {
  std::set<std::string> defined, undefined;
};

// The symbols of every object of the program's libraries, by
// "<archive>:<object>"; the mangled names as the linker sees them.
std::map<std::string, ObjectSymbols> LibrarySymbols() {
  std::vector<std::string> archives;
  for (const auto &e : fs::recursive_directory_iterator(fs::path(VEXA_BUILD_DIR) / "vexa"))
    if (e.is_regular_file() && e.path().extension() == ".a") archives.push_back(e.path().string());
  std::map<std::string, ObjectSymbols> objects;
  if (archives.empty()) return objects;
  std::vector<std::string> args = {"-A"};
  args.insert(args.end(), archives.begin(), archives.end());
  const ProgramRun run = RunProgram("/usr/bin/nm", args, fs::path(VEXA_BUILD_DIR), 120);
  EXPECT_EQ(run.code, 0) << run.err;
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line)) {
    // "<archive>:<object>:<value> <type> <name>", the value blank when undefined.
    const size_t colon = line.find(':'), second = line.find(':', colon + 1);
    if (colon == std::string::npos || second == std::string::npos) continue;
    std::istringstream rest(line.substr(second + 1));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    if (fields.size() < 2) continue;
    const std::string &type = fields[fields.size() - 2], &name = fields.back();
    ObjectSymbols &o = objects[line.substr(0, second)];
    if (type == "U")
      o.undefined.insert(name);
    else if (type == "T")
      o.defined.insert(name);
  }
  return objects;
}

bool Has(const std::set<std::string> &names, const std::string &part) {
  for (const std::string &n : names)
    if (n.find(part) != std::string::npos) return true;
  return false;
}

TEST(ProgramStructure, ViewsAreBuiltAndActiveChannelsStoodInOnlyByTheViewPass) {
  const std::map<std::string, ObjectSymbols> objects = LibrarySymbols();
  ASSERT_FALSE(objects.empty()) << "no library under " << VEXA_BUILD_DIR;
  const std::string pass = "18DisplayVxiVxoSetupv";
  bool built = false, stood = false, has_pass = false;
  for (const auto &[object, s] : objects) {
    built = built || Has(s.defined, "19DisplayVxiVxoPrepAt");
    stood = stood || Has(s.defined, "27DisplayActiveChannelStandIn");
    has_pass = has_pass || Has(s.defined, pass);
    // The build of one channel's views (DisplayVxiVxoPrep, DisplayVxiVxoPrepAt)
    // and the active channel's stand-in and return.
    for (const char *callee : {"DisplayVxiVxoPrep", "27DisplayActiveChannelStandIn", "24DisplayActiveChannelBack"})
      if (Has(s.undefined, callee))
        EXPECT_TRUE(Has(s.defined, pass)) << object << " calls " << callee << " outside the view pass";
  }
  // The names looked for are the program's (a rename would leave the test
  // looking at nothing).
  EXPECT_TRUE(built);
  EXPECT_TRUE(stood);
  EXPECT_TRUE(has_pass);
}

}  // namespace
