#include "platform/plat_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace plat {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string ErrorText(int error) {
  // The system's messages as a Japanese desktop words them; an errno without
  // one of its own keeps its number and the C library's text.
  switch (error) {
    case EAGAIN: return "リソースが一時的に利用できません。";
    case ENOENT: return "指定されたファイルが見つかりません。";
    case EACCES:
    case EPERM: return "アクセスが拒否されました。";
    case EBUSY: return "要求されたリソースは使用中です。";
    case ENODEV:
    case ENXIO: return "指定されたデバイスが見つかりません。";
    case EIO: return "I/O デバイス エラーのため、要求を実行できませんでした。";
    case ENOSPC: return "ディスクに十分な空き領域がありません。";
    case EEXIST: return "既に存在するファイルを作成することはできません。";
    case ENOTDIR: return "ディレクトリ名が無効です。";
    case EISDIR: return "指定されたパスはフォルダーです。";
    case EROFS: return "メディアは書き込み禁止になっています。";
    case ENOMEM: return "このコマンドを実行するのに十分な記憶域がありません。";
    case ETIMEDOUT: return "タイムアウト期間が経過しました。";
    case EINVAL: return "パラメーターが間違っています。";
    case ENAMETOOLONG: return "ファイル名または拡張子が長すぎます。";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎるため、ファイルを開けません。";
    default: break;
  }
  return "システム エラー " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

ChildLimits ToolChildLimits(uint64_t fileSizeBytes) {
  ChildLimits limits;
  limits.addressSpaceBytes = 4096ull << 20;
  limits.fileSizeBytes = fileSizeBytes > 0 ? fileSizeBytes : 2048ull << 20;
  return limits;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

bool SplitShellWords(const std::string& text, std::vector<std::string>* words) {
  std::vector<std::string> found;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) found.push_back(word), word.clear(), inWord = false;
    } else if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return false;
      word += text.substr(i + 1, close - i - 1);
      i = close;
      inWord = true;
    } else if (c == '"') {
      size_t j = i + 1;
      for (; j < text.size() && text[j] != '"'; ++j) {
        // Inside double quotes a backslash escapes only these.
        if (text[j] == '\\' && j + 1 < text.size() && std::strchr("\"\\$`\n", text[j + 1])) ++j;
        word += text[j];
      }
      if (j >= text.size()) return false;
      i = j;
      inWord = true;
    } else if (c == '\\') {
      if (i + 1 < text.size()) word += text[++i];
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) found.push_back(word);
  *words = std::move(found);
  return true;
}

namespace {

void EndGroup(pid_t pid, int* status) {
  ::kill(-pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProcessEndGraceMs);
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What the program left running in its group goes with it.
  ::kill(-pid, SIGKILL);
}


std::vector<char*> ArgumentPointers(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts the program through posix_spawn; 0 or the error.
int Spawn(const ProcessRun& run, const std::string& program, int output, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (run.capture) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!run.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingFolder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // Signals this process ignores or blocks are the child's own affair.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv = ArgumentPointers(run.argv);
  const int spawned = posix_spawn(pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

// The same start by fork and exec, with the limits set in the child; the
// child reports a failure before the exec through a pipe that the exec
// closes. 0 or the error.
int ForkWithLimits(const ProcessRun& run, const std::string& program, int output, pid_t* pid) {
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  // Everything the child uses is made before the fork: between the fork
  // and the exec only async-signal-safe calls run.
  std::vector<char*> argv = ArgumentPointers(run.argv);
  const char* folder = run.workingFolder.empty() ? nullptr : run.workingFolder.c_str();
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (child == 0) {
    auto fail = [&](int error) {
      while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
      }
      ::_exit(127);
    };
    ::setpgid(0, 0);
    ResetChildSignals();
    if (run.capture && (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0)) fail(errno);
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) fail(errno);
    if (folder && ::chdir(folder) != 0) fail(errno);
    if (!ApplyChildLimits(run.limits)) fail(errno);
    ::execve(program.c_str(), argv.data(), environ);
    fail(errno);
  }
  ::close(report[1]);
  // The group is set on both sides, so that it holds before either goes on.
  ::setpgid(child, child);
  int error = 0;
  ssize_t got = 0;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return error != 0 ? error : ECHILD;
  }
  *pid = child;
  return 0;
}

}  // namespace

ProcessResult RunProcess(const ProcessRun& run) {
  ProcessResult result;
  if (run.argv.empty()) {
    result.startError = EINVAL;
    return result;
  }
  const std::string program = FindProgram(run.argv[0]);
  if (program.empty()) {
    result.startError = ENOENT;
    return result;
  }
  int pipeEnds[2] = {-1, -1};
  if (run.capture && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    result.startError = errno;
    return result;
  }
  pid_t pid = 0;
  const int spawned = run.limits.Any() ? ForkWithLimits(run, program, pipeEnds[1], &pid)
                                       : Spawn(run, program, pipeEnds[1], &pid);
  if (run.capture) ::close(pipeEnds[1]);
  if (spawned != 0) {
    if (run.capture) ::close(pipeEnds[0]);
    result.startError = spawned;
    return result;
  }
  result.started = true;
  result.pid = pid;
  // Asking for more priority needs rights the user may not have: then the
  // tool runs at normal priority.
  if (run.niceness != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), run.niceness);
  if (!run.capture && !run.wait) {
    if (!run.reap) return result;
    // Nobody waits: a thread of its own reaps the process when it ends.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.timeoutMs);
  auto timeUp = [&] { return run.timeoutMs > 0 && std::chrono::steady_clock::now() >= deadline; };
  constexpr int kSliceMs = 50;
  int status = 0;
  bool ended = false;
  auto keep = [&](const char* bytes, ssize_t n) {
    const size_t room = run.keepBytes > result.output.size() ? run.keepBytes - result.output.size() : 0;
    result.output.append(bytes, std::min(room, static_cast<size_t>(n)));
  };
  char buffer[65536];
  bool open = run.capture;
  while (!ended) {
    if (open) {
      pollfd fd{pipeEnds[0], POLLIN, 0};
      const int ready = ::poll(&fd, 1, kSliceMs);
      if (ready > 0) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) keep(buffer, n);
        else if (n == 0 || errno != EINTR) open = false;
      }
    } else if (run.timeoutMs <= 0) {
      // Nothing to read and no time limit: wait for the end itself.
      pid_t done = 0;
      while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
      }
      if (done == pid) result.exitCode = ExitCodeOf(status);
      else result.waitError = errno;
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      ended = true;
      result.exitCode = ExitCodeOf(status);
    } else if (done < 0 && errno != EINTR) {
      result.waitError = errno;
      break;
    } else if (timeUp()) {
      EndGroup(pid, &status);
      result.timedOut = true;
      break;
    }
  }
  if (open) {
    // The program has ended: take what it wrote, without waiting for a
    // child of its own that may keep the pipe open.
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    for (;;) {
      const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n > 0) keep(buffer, n);
      else if (n < 0 && errno == EINTR) continue;
      else break;
    }
  }
  if (run.capture) ::close(pipeEnds[0]);
  return result;
}

bool WaitProcess(int pid, int timeoutMs, int* exitCode) {
  if (exitCode) *exitCode = -1;
  if (pid <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (exitCode) *exitCode = ExitCodeOf(status);
      return true;
    }
    // Not a child of ours: it has ended when it is gone.
    if (done < 0 && errno == ECHILD && ::kill(pid, 0) != 0 && errno == ESRCH) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace plat
