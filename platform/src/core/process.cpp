// Programs: command lines split into arguments, programs started by posix_spawn
// from an argument vector (never through a shell), with standard input and
// output taken from files on request, process handles that become signalled
// when the process ends, and the desktop's opener.
#include "kernel.h"

#include "platform/file.h"
#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so each child inherits this process's environment.
extern char **environ;

namespace {

struct ProcessObject : PlatformObject {
  ProcessObject() { kind = OBJ_PROCESS; }
  pid_t pid = 0;
  // Stays STILL_ACTIVE until the watcher records the real code while marking the object signalled.
  DWORD exit_code = STILL_ACTIVE;
};

// Reads the registry, so the caller must hold KernelMutex().
ProcessObject *AsProcess(HANDLE h) {
  if (!KernelIsObject(h) || h->kind != OBJ_PROCESS) return nullptr;
  return static_cast<ProcessObject *>(h);
}

// Reaps the child and marks its object signalled.
void Watch(ProcessObject *p) {
  int status = 0;
  pid_t r;
  // Blocks this watcher thread until the child ends; an interrupted waitpid is retried.
  do {
    r = waitpid(p->pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // 255 when the child could not be reaped; a child killed by a signal gets 128 plus its number,
  // so SIGKILL gives 137.
  DWORD code = 255;
  if (r == p->pid) {
    if (WIFEXITED(status)) code = (DWORD)WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) code = 128u + (DWORD)WTERMSIG(status);
  }
  std::unique_lock<std::mutex> lock(KernelMutex());
  p->exit_code = code;
  p->signalled = true;
  KernelSignalAll();
  // Drops the watcher's reference; when the handle has already been closed, the watcher is the one
  // that frees the object.
  bool dead = KernelRelease(p);
  lock.unlock();
  if (dead) delete p;
}

// Storage behind GetCommandLine, built by PlatformSetCommandLine.
std::wstring g_command_line;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

} // namespace

// Example: the line prog "a b" c\"d splits into prog, a b and c"d.
std::vector<std::wstring> PlatformSplitCommandLine(const std::wstring &line) {
  std::vector<std::wstring> args;
  size_t i = 0, n = line.size();
  while (i < n && (line[i] == L' ' || line[i] == L'\t')) ++i;
  if (i >= n) return args;
  // The program: up to the next blank, or between quotes; backslashes literal.
  std::wstring prog;
  // Quotes around the program are stripped and its backslashes kept, so "C:\x y\p" gives the
  // program C:\x y\p.
  if (line[i] == L'"') {
    ++i;
    while (i < n && line[i] != L'"') prog += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && line[i] != L' ' && line[i] != L'\t') prog += line[i++];
  }
  args.push_back(prog);
  for (;;) {
    while (i < n && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    while (i < n) {
      wchar_t c = line[i];
      // A run of k backslashes before a quote gives k / 2 backslashes; an odd run also escapes the
      // quote, so a\\\"b gives a\"b, while an even run leaves the quote to open or close quoting.
      if (c == L'\\') {
        size_t k = 0;
        while (i < n && line[i] == L'\\') {
          ++k;
          ++i;
        }
        if (i < n && line[i] == L'"') {
          arg.append(k / 2, L'\\');
          if (k % 2) {
            arg += L'"';
            ++i;
          }
        } else {
          // Backslashes not followed by a quote are kept exactly.
          arg.append(k, L'\\');
        }
        continue;
      }
      if (c == L'"') {
        // Inside quotes a doubled quote gives one literal quote and quoting goes on.
        if (quoted && i + 1 < n && line[i + 1] == L'"') {
          arg += L'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && (c == L' ' || c == L'\t')) break;
      arg += c;
      ++i;
    }
    args.push_back(arg);
  }
  return args;
}

std::wstring PlatformQuoteArgument(const std::wstring &a) {
  // The result is always quoted, so PlatformSplitCommandLine gives the argument back unchanged,
  // even when it is empty or holds blanks.
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Backslashes before a quote are doubled and one more escapes the quote: say "hi" becomes
      // "say \"hi\"".
      out.append(backslashes * 2 + 1, L'\\');
      out += L'"';
    } else {
      out.append(backslashes, L'\\');
      out += c;
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

BOOL PlatformIsExecutableFile(const TCHAR *path) {
  if (!path || !*path) return FALSE;
  std::string p = PlatformNativePath(path);
  struct stat st;
  // The path must be a regular file that the current user may execute.
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  return access(p.c_str(), X_OK) == 0 ? TRUE : FALSE;
}

std::wstring PlatformFindProgram(const std::wstring &name) {
  if (name.empty()) return L"";
  std::vector<std::wstring> candidates{name};
  // A name longer than four characters ending in .exe, in any case, is also tried without it:
  // Tool.EXE falls back to Tool.
  if (name.size() > 4) {
    std::wstring ext = name.substr(name.size() - 4);
    for (wchar_t &c : ext) c = (wchar_t)towlower(c);
    if (ext == L".exe") candidates.push_back(name.substr(0, name.size() - 4));
  }
  bool has_folder = false;
  for (wchar_t c : name) has_folder = has_folder || IsSeparator(c);
  for (const std::wstring &c : candidates) {
    // A name containing a separator is looked up only as given, never in PATH.
    if (has_folder) {
      if (PlatformIsExecutableFile(c.c_str())) return PlatformFromUtf8(PlatformNativePath(c.c_str()));
      continue;
    }
    // A bare name is tried in the current folder first, returned as ./name, then in each PATH
    // folder.
    if (PlatformIsExecutableFile(c.c_str())) return L"./" + c;
    const char *path = getenv("PATH");
    // When PATH is unset, /usr/bin:/bin is searched.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield a final empty entry: PATH /bin: searches /bin, then the
    // current folder.
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      // An empty entry of PATH means the current folder.
      std::string dir = end > start ? dirs.substr(start, end - start) : std::string(1, '.');
      std::wstring full = PlatformFromUtf8(dir);
      full.append(1, L'/');
      full.append(c);
      if (PlatformIsExecutableFile(full.c_str())) return full;
      start = end + 1;
    }
  }
  return L"";
}

HANDLE PlatformStartProgram(const std::vector<std::wstring> &argv, const std::wstring &folder) {
  return PlatformStartProgram(argv, folder, PlatformStdio{});
}

namespace {

// Opens one redirection file for the child; -1 with the last error set.
// Close-on-exec keeps it out of programs other threads start meanwhile: the
// child gets its own copy through dup2, which clears the flag. An input is a
// regular file only (PlatformOpenInputNative): a FIFO would hold the start
// until some writer came.
int OpenStdioFile(const std::wstring &path, bool output) {
  std::string p = PlatformNativePath(path.c_str());
  int fd;
  do {
    fd = output ? open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)
                : PlatformOpenInputNative(p);
  } while (fd < 0 && errno == EINTR);
  // Missing files and folders map to ERROR_FILE_NOT_FOUND; any other failure is reported as access
  // denied.
  if (fd < 0) SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  return fd;
}

} // namespace

HANDLE PlatformStartProgram(const std::vector<std::wstring> &argv, const std::wstring &folder,
                            const PlatformStdio &stdio) {
  if (argv.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The resolved path is what gets started, while argv[0] is passed on to the program as given.
  std::wstring program = PlatformFindProgram(argv[0]);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::string prog = PlatformToUtf8(program);
  std::vector<std::string> args;
  for (const std::wstring &a : argv) args.push_back(PlatformToUtf8(a));
  std::vector<char *> cargs;
  // These pointers point into args, which must outlive the posix_spawn call.
  for (std::string &a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  int in_fd = -1, out_fd = -1;
  // OpenStdioFile has already set the last error when the open fails.
  if (!stdio.input.empty() && (in_fd = OpenStdioFile(stdio.input, false)) < 0) return nullptr;
  if (!stdio.output.empty() && (out_fd = OpenStdioFile(stdio.output, true)) < 0) {
    if (in_fd >= 0) close(in_fd);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The redirection files are close-on-exec, so the child keeps only the copies dup2 makes as its
  // standard input and output.
  if (in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  std::string dir;
  if (!folder.empty()) {
    dir = PlatformNativePath(folder.c_str());
    // A relative program path must still name the file found from here.
    if (prog[0] != '/') {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof cwd)) prog = std::string(cwd) + "/" + prog;
    }
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  // The program starts with no signal blocked (a console program that
  // takes its stop signals on a watcher thread blocks them everywhere else)
  // and, on request, as the leader of a process group of its own.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGMASK;
  if (stdio.own_group) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno.
  int rc = posix_spawn(&pid, prog.c_str(), &actions, &attr, cargs.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copies are closed either way; the child has its own.
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (rc != 0) {
    SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  ProcessObject *p = new ProcessObject;
  p->pid = pid;
  // The watcher holds the second reference, so the object outlives a CloseHandle made while the
  // program still runs.
  p->refs = 2; // the handle and the watcher
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    KernelRegister(p);
  }
  // One detached watcher thread for each program reaps it and signals its handle.
  std::thread(Watch, p).detach();
  return p;
}

BOOL CreateProcess(LPCTSTR application, LPTSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD, LPVOID, LPCTSTR current_dir, LPSTARTUPINFO, LPPROCESS_INFORMATION info) {
  // A nonempty application name replaces the command line's program; no thread handle or thread id
  // is given.
  std::vector<std::wstring> args = PlatformSplitCommandLine(command_line ? command_line : L"");
  if (application && *application) {
    if (args.empty()) args.push_back(application);
    else args[0] = application;
  }
  HANDLE h = PlatformStartProgram(args, current_dir ? current_dir : L"");
  if (!h) return FALSE;
  if (info) {
    info->hProcess = h;
    info->hThread = nullptr;
    info->dwProcessId = GetProcessId(h);
    info->dwThreadId = 0;
  } else {
    // Without info the handle is closed at once; the watcher keeps the object until the program
    // ends.
    CloseHandle(h);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD *code) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ProcessObject *p = AsProcess(process);
  if (!p || !code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = p->signalled ? p->exit_code : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ProcessObject *p = AsProcess(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Once reaped, the pid may already belong to another process, so nothing is sent.
  if (p->signalled) return TRUE; // already ended (and reaped): nothing to stop
  return kill(p->pid, SIGKILL) == 0 ? TRUE : FALSE;
}

BOOL PlatformEndProgramGroup(HANDLE process) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ProcessObject *p = AsProcess(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The group outlives its leader while programs it started still run; a
  // program without a group of its own has none (ESRCH).
  kill(-p->pid, SIGKILL);
  if (!p->signalled) kill(p->pid, SIGKILL);
  return TRUE;
}

void PlatformEndProgramGroupId(DWORD id) {
  pid_t pid = (pid_t)id;
  // Refused because kill with 0 would signal this process's own group and with -1 every process it
  // may signal.
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

DWORD GetProcessId(HANDLE process) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  ProcessObject *p = AsProcess(process);
  return p ? (DWORD)p->pid : 0;
}

void PlatformSetCommandLine(int argc, char **argv) {
  std::wstring line;
  // The program is quoted without escapes, matching how PlatformSplitCommandLine reads the program
  // part; the arguments go through PlatformQuoteArgument so splitting restores them.
  if (argc > 0 && argv && argv[0]) line = L"\"" + PlatformFromUtf8(argv[0]) + L"\"";
  for (int i = 1; i < argc; ++i) line += L" " + PlatformQuoteArgument(PlatformFromUtf8(argv[i]));
  g_command_line = line;
}

LPTSTR GetCommandLine(void) { return g_command_line.data(); }

// One malloc block holds a null-terminated pointer table followed by the strings, so a single
// LocalFree frees it all; for a and bc, the head is 3 pointers and the text 5 wide characters.
LPWSTR *CommandLineToArgvW(LPCWSTR command_line, int *count) {
  std::vector<std::wstring> args = PlatformSplitCommandLine(command_line ? command_line : L"");
  size_t chars = 0;
  for (const std::wstring &a : args) chars += a.size() + 1;
  size_t head = (args.size() + 1) * sizeof(LPWSTR);
  char *block = (char *)malloc(head + chars * sizeof(wchar_t));
  if (!block) return nullptr;
  LPWSTR *table = (LPWSTR *)block;
  wchar_t *text = (wchar_t *)(block + head);
  for (size_t i = 0; i < args.size(); ++i) {
    table[i] = text;
    wmemcpy(text, args[i].c_str(), args[i].size() + 1);
    text += args[i].size() + 1;
  }
  table[args.size()] = nullptr;
  if (count) *count = (int)args.size();
  return table;
}

// Frees blocks made by malloc, such as the table from CommandLineToArgvW; always returns null.
void *LocalFree(void *block) {
  free(block);
  return nullptr;
}

DWORD GetModuleFileName(HINSTANCE, TCHAR *path, DWORD size) {
  char buf[PATH_MAX];
  // readlink does not terminate, so one byte is kept free for the terminator.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0 || !path || size == 0) return 0;
  buf[n] = 0;
  std::wstring w = PlatformFromUtf8(buf);
  // The path is cut to size - 1 characters; the count copied is returned.
  DWORD k = (DWORD)std::min<size_t>(w.size(), size - 1);
  wmemcpy(path, w.c_str(), k);
  path[k] = 0;
  return k;
}

BOOL PlatformOpenDocument(const std::wstring &path) {
  // The desktop opener runs detached: its handle is closed at once and it is never waited for.
  HANDLE h = PlatformStartProgram({L"xdg-open", path}, L"");
  if (!h) return FALSE;
  CloseHandle(h);
  return TRUE;
}

HINSTANCE ShellExecute(HWND, LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR folder, int) {
  std::wstring v = verb ? verb : L"open";
  std::wstring f = file ? file : L"";
  std::vector<std::wstring> params;
  if (parameters && *parameters) {
    // The parameters form a command line without a program: split them after a dummy one.
    params = PlatformSplitCommandLine(std::wstring(L"x ") + parameters);
    params.erase(params.begin());
  }
  std::wstring lower = f;
  for (wchar_t &c : lower) c = (wchar_t)towlower(c);
  if (lower.size() > 4 && lower.substr(lower.size() - 4) == L".exe") lower.resize(lower.size() - 4);
  const bool editor = lower == L"wordpad" || lower == L"notepad" || lower == L"write";
  // When the editor is not installed, the first parameter is opened with the desktop opener
  // instead; 42, like any value above 32, reports success.
  if (editor && PlatformFindProgram(f).empty()) {
    if (params.empty()) return (HINSTANCE)(intptr_t)SE_ERR_FNF;
    return PlatformOpenDocument(PlatformFromUtf8(PlatformNativePath(params[0].c_str()))) ? (HINSTANCE)(intptr_t)42
                                                                                      : (HINSTANCE)(intptr_t)SE_ERR_NOASSOC;
  }
  // Only the open verb, or none, starts a program; other verbs fall through to opening the file.
  if (!PlatformFindProgram(f).empty() && (v == L"open" || v.empty())) {
    std::vector<std::wstring> argv{f};
    argv.insert(argv.end(), params.begin(), params.end());
    HANDLE h = PlatformStartProgram(argv, folder ? folder : L"");
    if (!h) return (HINSTANCE)(intptr_t)SE_ERR_FNF;
    CloseHandle(h);
    return (HINSTANCE)(intptr_t)42;
  }
  // Neither a file nor a folder by that name gives SE_ERR_FNF before the desktop opener is tried.
  if (!PlatformFileExists(f.c_str()) && !PlatformFolderExists(f.c_str())) return (HINSTANCE)(intptr_t)SE_ERR_FNF;
  return PlatformOpenDocument(PlatformFromUtf8(PlatformNativePath(f.c_str()))) ? (HINSTANCE)(intptr_t)42
                                                                              : (HINSTANCE)(intptr_t)SE_ERR_NOASSOC;
}
