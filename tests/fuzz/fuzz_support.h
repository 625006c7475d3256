// Shared set-up of the fuzz targets (libFuzzer): every target reads its
// input as the file the reader under test opens, in a scratch folder of its
// own that is the current folder while it runs. Message boxes are answered
// without a display: "yes" to every question, so that the readers go as far
// into the file as they can. Nothing here is part of a program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/file.h"
#include "platform/msgbox.h"

inline int FuzzAnswer(HWND, const TCHAR *, const TCHAR *, UINT type) {
  switch (type & MB_BUTTONMASK) {
  case MB_YESNO:
  case MB_YESNOCANCEL: return IDYES;
  default: return IDOK;
  }
}

// Makes the scratch folder (under TMPDIR or /tmp), enters it, installs the
// message answers; the folder goes when the process ends normally.
inline void FuzzSetUp() {
  PlatformInitLocale();
  SetMessageBoxHandler(FuzzAnswer);
  static std::string folder;
  std::string templ = (std::filesystem::temp_directory_path() / "vexa-fuzz-XXXXXX").string();
  if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0) {
    std::perror("vexa fuzz: scratch folder");
    std::exit(1);
  }
  folder = templ;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

// Writes the bytes as the named file of the scratch folder.
inline void FuzzWrite(const char *name, const uint8_t *data, size_t size) {
  FILE *fp = std::fopen(name, "wb");
  if (!fp) std::abort();
  if (size && std::fwrite(data, 1, size, fp) != size) std::abort();
  std::fclose(fp);
}

// Splits the input at the marker line "#==#" into up to n parts (the files
// of a reader that takes several); missing parts are empty.
inline void FuzzSplit(const uint8_t *data, size_t size, std::string *parts, int n) {
  std::string all((const char *)data, size);
  const std::string mark = "\n#==#\n";
  size_t at = 0;
  for (int i = 0; i < n; i++) {
    size_t cut = i + 1 < n ? all.find(mark, at) : std::string::npos;
    if (at > all.size()) {
      parts[i].clear();
      continue;
    }
    parts[i] = all.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
    at = cut == std::string::npos ? all.size() + 1 : cut + mark.size();
  }
}

