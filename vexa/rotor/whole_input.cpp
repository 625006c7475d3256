// Inputs read whole at their open and parsed from memory (see whole_input.h).
#include "vexa/rotor/whole_input.h"

#include <cerrno>
#include <exception>
#include <utility>
#include <vector>

#include "vexa/core/console_run.h"
#include "vexa/core/input_files.h"

namespace {

struct KeptInput {
  std::string name;
  CheckedInput in;
};

std::vector<KeptInput> &Kept() {
  static std::vector<KeptInput> kept;
  return kept;
}

}  // namespace

bool InputNotThere(const CheckedInput &in) {
  // Told by the words of the checked input's open fault.
  const std::wstring fault = in.OpenFault();
  for (int kind : {PLATFORM_INPUT_MISSING, PLATFORM_INPUT_DANGLING}) {
    PLATFORMINPUT info;
    info.kind = kind;
    if (fault == InputFaultText(&info)) return true;
  }
  return false;
}

BOOL WholeInput::Open(const TCHAR *name) {
  Close();
  native_ = PlatformNativePath(name ? name : L"");
  if (!in_.Open(name)) {
    why_ = in_.OpenFault();
    missing_ = InputNotThere(in_);
    return FALSE;
  }
  return ReadAndCheck();
}

BOOL WholeInput::OpenNative(const std::string &path) {
  Close();
  native_ = path;
  if (!in_.OpenNative(path)) {
    why_ = in_.OpenFault();
    missing_ = InputNotThere(in_);
    return FALSE;
  }
  return ReadAndCheck();
}

BOOL WholeInput::OpenConsole(const std::string &path, std::string *why, long long limit) {
  Close();
  native_ = path;
  if (in_.OpenNative(path)) {
    // Refused by its size before anything is read or held.
    if (in_.Bytes() > limit) {
      *why = "[" + path + "] HOLDS " + std::to_string(in_.Bytes()) + " BYTES, MORE THAN " + ConsoleProgram() +
             " USES OF SUCH A FILE (AT MOST " + std::to_string(limit) + " BYTES)";
      in_.Close();
      errno = EFBIG;
      return FALSE;
    }
    if (ReadAndCheck()) return TRUE;
  } else {
    why_ = in_.OpenFault();
    missing_ = InputNotThere(in_);
  }
  if (in_.IsOpen()) {
    // Opened, but not read whole as it was.
    *why = "[" + path + "] " + PlatformToUtf8(why_);
    errno = EIO;
    return FALSE;
  }
  // Refused at its open: in the words the console programs give every
  // refused input. The opener never waits and opens only a regular file; one
  // that has become a regular file since is not taken, as it was refused.
  FILE *fp = ConsoleOpenInput(path, "rb", why);
  if (fp != nullptr) {
    std::fclose(fp);
    *why = "[" + path + "] " + PlatformToUtf8(why_);
    errno = missing_ ? ENOENT : EIO;
  }
  return FALSE;
}

BOOL WholeInput::ReadAndCheck() {
  try {
    bytes_.assign((size_t)in_.Bytes(), '\0');
  } catch (const std::exception &) {
    bytes_.clear();
    why_ = L"IS TOO LARGE TO BE HELD IN MEMORY";
    return FALSE;
  }
  // A read that ends before the length at the open is noted for Fault().
  const size_t got = bytes_.empty() ? 0 : in_.StreamRead(bytes_.data(), 1, bytes_.size());
  bytes_.resize(got);
  why_ = in_.Fault();
  if (why_.empty()) return TRUE;
  bytes_.clear();
  return FALSE;
}

FILE *WholeInput::Stream() {
  // A stream over no bytes at all needs a buffer to point at.
  static char none = 0;
  FILE *fp = fmemopen(bytes_.empty() ? &none : bytes_.data(), bytes_.size(), "rb");
  if (fp == nullptr) why_ = L"CANNOT BE READ: " + PlatformFromUtf8(FileReason(errno));
  return fp;
}

void WholeInput::Close() {
  in_.Close();
  bytes_.clear();
  bytes_.shrink_to_fit();
  why_.clear();
  missing_ = false;
}

void RunInputKeep(WholeInput *in) {
  // Only an input that was read whole: a refused one gave the run nothing.
  // A name read again replaces its earlier read (the run uses the last).
  if (!in->in_.IsOpen() || !in->why_.empty()) return;
  std::vector<KeptInput> &kept = Kept();
  for (auto it = kept.begin(); it != kept.end();)
    it = it->name == in->native_ ? kept.erase(it) : it + 1;
  kept.push_back({in->native_, std::move(in->in_)});
  in->Close();
}

std::string RunInputsFault() {
  for (const KeptInput &k : Kept()) {
    const std::wstring cause = k.in.Fault();
    if (!cause.empty()) return "INPUT FILE [" + k.name + "] " + PlatformToUtf8(cause);
  }
  return "";
}

void RunInputsRelease() { Kept().clear(); }
