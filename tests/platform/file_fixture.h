// A scratch folder and whole-file helpers shared by the file tests of the layer.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/temp_dir.h"

// A scratch folder that leaves the current folder alone, with the names of
// its files as the layer's callers write them.
struct FileDir : ScratchDir {
  explicit FileDir(const std::string &stem = "platform_file_") : ScratchDir(stem) {}
  // The wide path of a file in the folder, written with the program's separator.
  std::wstring W(const std::wstring &name) const { return PlatformFromUtf8(Path().string()) + L"\\" + name; }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

inline void WriteBytes(const std::wstring &name, const std::string &bytes) {
  FILE *f = _wfopen(name.c_str(), L"wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::wstring &name) {
  FILE *f = _wfopen(name.c_str(), L"rb");
  if (!f) return "<missing>";
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s += (char)c;
  fclose(f);
  return s;
}
