// Scratch folders for tests: ScratchDir is a unique folder below the system's
// temporary folder, removed with everything in it afterwards, that leaves the
// current folder alone; TempDir is one made the current folder while the test
// runs (the folder it replaced comes back before the removal).
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchDir {
 public:
  // The folder's name is the stem, the process id and a serial number.
  explicit ScratchDir(const std::string &stem = "vexa_test_") {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            (stem + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::filesystem::path &Path() const { return path_; }
  // The wide path of a file in the folder.
  std::wstring File(const std::string &name) const { return (path_ / name).wstring(); }

 private:
  std::filesystem::path path_;
};

class TempDir : public ScratchDir {
 public:
  TempDir() : ScratchDir("vexa_shell_test_") {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(Path());
  }
  ~TempDir() { std::filesystem::current_path(old_); }

  static std::vector<unsigned char> ReadBytes(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::filesystem::path &p, const std::vector<unsigned char> &bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  }
  static std::string ReadText(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path old_;
};
