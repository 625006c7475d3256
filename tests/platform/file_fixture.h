// A scratch folder and whole-file helpers shared by the file tests of the layer.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"

// A unique folder under the temporary folder, removed with everything in it.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string &stem = "platform_file_") {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / (stem + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  // The wide path of a file in the folder, written with the program's separator.
  std::wstring W(const std::wstring &name) const { return PlatformFromUtf8(path.string()) + L"\\" + name; }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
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
