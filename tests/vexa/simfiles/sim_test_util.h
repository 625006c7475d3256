// Helpers of the simulation-file tests: a temporary working folder that the
// test runs in, and a message-box responder that records every box and
// answers from a script.
#pragma once

#include <gtest/gtest.h>


#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "support/temp_dir.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/asn_files.h"

struct SeenBox {
  std::wstring caption;
  std::wstring text;
};

// Records boxes; answers with the queued buttons, then with the default.
class BoxRecorder {
 public:
  BoxRecorder() {
    prev_self_ = Self();
    Self() = this;
    prev_ = SetMessageBoxHandler(&BoxRecorder::Handler);
  }
  ~BoxRecorder() {
    SetMessageBoxHandler(prev_);
    Self() = prev_self_;
  }
  void Answer(int button) { answers_.push_back(button); }
  const std::vector<SeenBox> &Boxes() const { return boxes_; }
  bool Saw(const std::wstring &part) const {
    for (const SeenBox &b : boxes_)
      if (b.text.find(part) != std::wstring::npos) return true;
    return false;
  }
  int default_answer = IDOK;

 private:
  static BoxRecorder *&Self() {
    static BoxRecorder *self = nullptr;
    return self;
  }
  static int Handler(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
    BoxRecorder *r = Self();
    if (!r) return IDOK;
    r->boxes_.push_back({caption ? caption : L"", text ? text : L""});
    if (!r->answers_.empty()) {
      int a = r->answers_.front();
      r->answers_.pop_front();
      return a;
    }
    return r->default_answer;
  }
  MessageBoxHandler prev_;
  BoxRecorder *prev_self_;
  std::deque<int> answers_;
  std::vector<SeenBox> boxes_;
};

// Makes a fresh folder under the system temp folder, works in it ("work") with
// its parent as the folder above, and removes everything afterwards.
class TempWorkDir : public ScratchDir {
 public:
  TempWorkDir() : ScratchDir("vexa_simfiles_") {
    old_ = std::filesystem::current_path();
    std::filesystem::create_directories(Work());
    std::filesystem::current_path(Work());
  }
  ~TempWorkDir() { std::filesystem::current_path(old_); }
  std::filesystem::path Work() const { return Path() / "work"; }
  std::filesystem::path Parent() const { return Path(); }

 private:
  std::filesystem::path old_;
};

// Writes the assignment file of set s as the panel's "WRT" does, with no
// channel active and the data starting at init_frq (a start of 1 MHz or more
// makes the writer offer to add it to offsets); every question answered YES.
inline BOOL WriteAsnAsWrt(short s, const wchar_t *name, double init_frq) {
  WinActiveChannelMake(9);
  const double saved = Dsp.Init_FrqAbs;
  Dsp.Init_FrqAbs = init_frq;
  BoxRecorder boxes;
  boxes.default_answer = IDYES;
  BOOL ok = QorWriteAsnFile(s, (TCHAR *)name, 0.0);
  Dsp.Init_FrqAbs = saved;
  return ok;
}

inline std::vector<unsigned char> ReadAll(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path &p, const std::vector<unsigned char> &bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

inline std::string ReadText(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Little-endian writers into a byte image.
template <typename T>
inline void PutLE(std::vector<unsigned char> &buf, size_t off, T value) {
  uint64_t v = 0;
  std::memcpy(&v, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); i++) buf[off + i] = (unsigned char)(v >> (8 * i));
}
inline void PutText(std::vector<unsigned char> &buf, size_t off, const char *s) {
  for (size_t i = 0; s[i]; i++) buf[off + i] = (unsigned char)s[i];
}
