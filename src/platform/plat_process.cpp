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
#include <cstring>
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

std::string ErrorText(int error) { return std::strerror(error); }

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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (run.capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!run.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingFolder.c_str());
  std::vector<char*> argv;
  for (const std::string& word : run.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (run.capture) ::close(pipeEnds[1]);
  if (spawned != 0) {
    if (run.capture) ::close(pipeEnds[0]);
    result.startError = spawned;
    return result;
  }
  result.started = true;
  // Asking for more priority needs rights the user may not have: then the
  // tool runs at normal priority.
  if (run.niceness != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), run.niceness);
  if (!run.capture && !run.wait) {
    // Nobody waits: a thread of its own reaps the process when it ends.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.timeoutMs);
  auto remainingMs = [&]() -> int {
    if (run.timeoutMs <= 0) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  };
  bool open = run.capture;
  char buffer[65536];
  while (open) {
    pollfd fd{pipeEnds[0], POLLIN, 0};
    const int wait = remainingMs();
    if (wait == 0) break;
    const int ready = ::poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // the time is up
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      open = false;
      break;
    }
    const size_t room = run.keepBytes > result.output.size() ? run.keepBytes - result.output.size() : 0;
    result.output.append(buffer, std::min(room, static_cast<size_t>(n)));
  }
  if (run.capture) ::close(pipeEnds[0]);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, run.timeoutMs > 0 ? WNOHANG : 0);
    if (done == pid) {
      result.exitCode = ExitCodeOf(status);
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (done == 0) {
      if (remainingMs() == 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return result;
}

}  // namespace plat
