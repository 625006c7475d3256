// Scratch folders for tests and whole-file helpers: ScratchDir is a unique
// folder below the system's temporary folder, removed with everything in it
// afterwards, that leaves the current folder alone; TempDir is one made the
// current folder while the test runs (the folder it replaced comes back
// before the removal).
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Whole files as bytes, text or 4-byte floats (the test machine is
// little-endian, as the files are; a last partial float is dropped). A file
// that cannot be read gives an empty result. Fixtures that work in a scratch
// folder inherit these.
struct TestFiles {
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
  static void WriteText(const std::filesystem::path &p, const std::string &text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::vector<float> ReadFloats(const std::filesystem::path &p) {
    std::vector<unsigned char> b = ReadBytes(p);
    std::vector<float> v(b.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
  static void WriteFloats(const std::filesystem::path &p, const std::vector<float> &v) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write((const char *)v.data(), (std::streamsize)(v.size() * 4));
  }
};

class ScratchDir : public TestFiles {
 public:
  // The folder's name is the stem, the process id and a serial number; what
  // an earlier process of the same id left under that name is removed first.
  explicit ScratchDir(const std::string &stem = "vexa_test_") {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            (stem + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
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
  explicit TempDir(const std::string &stem = "vexa_shell_test_") : ScratchDir(stem) {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(Path());
  }
  ~TempDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};
