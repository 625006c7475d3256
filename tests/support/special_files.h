// Names that lead to no data file, made in a scratch folder for the tests of
// the readers that must refuse them at once, without waiting on a FIFO or
// reading a device: nothing, a link to nothing, a folder, a FIFO, a link to
// /dev/zero (read only: nothing is ever written to /dev), and files that
// hold no whole 4-byte point. Each comes with the words the program's
// messages use for it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

enum class SpecialFile { kMissing, kDangling, kFolder, kFifo, kDevice, kEmpty, kThreeBytes };

struct SpecialCase {
  const char *what;
  SpecialFile kind;
  const wchar_t *fault;  // what the messages say of it after its name
};

// Puts a thing of this kind under `path` (which must not exist yet).
inline void MakeSpecialFile(SpecialFile kind, const std::filesystem::path &path) {
  namespace fs = std::filesystem;
  switch (kind) {
    case SpecialFile::kMissing: break;
    case SpecialFile::kDangling: fs::create_symlink(path.string() + ".gone", path); break;
    case SpecialFile::kFolder: fs::create_directory(path); break;
    case SpecialFile::kFifo: mkfifo(path.c_str(), 0600); break;
    case SpecialFile::kDevice: fs::create_symlink("/dev/zero", path); break;
    case SpecialFile::kEmpty: std::ofstream(path, std::ios::binary); break;
    case SpecialFile::kThreeBytes: std::ofstream(path, std::ios::binary) << "abc"; break;
  }
}

// The kinds a name can lead to that are no regular file.
inline const std::vector<SpecialCase> &NoRegularFiles() {
  static const std::vector<SpecialCase> cases = {
      {"missing", SpecialFile::kMissing, L"DOES NOT EXIST"},
      {"a link to nothing", SpecialFile::kDangling, L"IS A LINK TO A FILE THAT DOES NOT EXIST"},
      {"a folder", SpecialFile::kFolder, L"IS A FOLDER, NOT A DATA FILE"},
      {"a FIFO", SpecialFile::kFifo, L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE"},
      {"/dev/zero", SpecialFile::kDevice, L"IS A DEVICE, NOT A REGULAR FILE"},
  };
  return cases;
}

// The words the messages use for a kind of NoRegularFiles (null for another).
inline const wchar_t *NoRegularFault(SpecialFile kind) {
  for (const SpecialCase &c : NoRegularFiles())
    if (c.kind == kind) return c.fault;
  return nullptr;
}

// A kind with the message a reader gives for it.
struct SpecialMessage {
  std::string what;
  SpecialFile kind;
  std::wstring text;
};

// The same, but only those present under the name (neither missing nor a
// link to nothing).
inline std::vector<SpecialCase> PresentNoRegularFiles() {
  std::vector<SpecialCase> cases;
  for (const SpecialCase &c : NoRegularFiles())
    if (c.kind != SpecialFile::kMissing && c.kind != SpecialFile::kDangling) cases.push_back(c);
  return cases;
}

// The present kinds with their messages: `before`, the fault, `after`; the
// list starts with `first`.
inline std::vector<SpecialMessage> PresentNoRegularMessages(const std::wstring &before, const std::wstring &after,
                                                            std::vector<SpecialMessage> first = {}) {
  for (const SpecialCase &c : PresentNoRegularFiles()) first.push_back({c.what, c.kind, before + c.fault + after});
  return first;
}
