#include "platform/plat_limited_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace plat {

namespace {

int MillisecondsLeft(LimitedChild::Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 60 * 60 * 1000 ? 60 * 60 * 1000 : static_cast<int>(left.count());
}

// Waits until the socket is ready for the events or the deadline passes.
bool WaitReady(int socket, short events, LimitedChild::Deadline deadline) {
  for (;;) {
    pollfd fd{socket, events, 0};
    const int ready = ::poll(&fd, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool ApplyChildLimits(const ChildLimits& limits) {
  const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), RLIM_INFINITY};
  const rlimit size{limits.fileSizeBytes, limits.fileSizeBytes};
  const rlimit noCore{0, 0};
  // Where the system lets no process make a namespace, the child runs with
  // the network it has: the other limits still hold.
  if (limits.noNetwork && ::unshare(CLONE_NEWNET) != 0) ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
  if (kChildAddressSpaceCapped && limits.addressSpaceBytes > 0 && ::setrlimit(RLIMIT_AS, &space) != 0) return false;
  if (limits.cpuSeconds > 0 && ::setrlimit(RLIMIT_CPU, &cpu) != 0) return false;
  if (limits.fileSizeBytes > 0) {
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return false;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }
  ::setrlimit(RLIMIT_CORE, &noCore);
  return true;
}

void ResetChildSignals() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

LimitedChild::~LimitedChild() { Stop(); }

bool LimitedChild::Start(const std::vector<std::string>& argv, const ChildLimits& limits) {
  Stop();
  if (argv.empty() || argv[0].empty()) return false;
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  // Everything the child needs is made before the fork: between the fork and
  // the exec only async-signal-safe calls run.
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  if (pid == 0) {
    // The child: default signal dispositions and no blocked signals, the
    // limits, the socket as standard input and output, no other descriptor
    // of this process (standard error stays, for the engine's warnings).
    ResetChildSignals();
    if (!ApplyChildLimits(limits)) ::_exit(126);
    if (::dup2(ends[1], STDIN_FILENO) < 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(126);
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    ::execve(words[0], words.data(), environ);
    ::_exit(127);
  }
  ::close(ends[1]);
  pid_ = pid;
  socket_ = ends[0];
  return true;
}

bool LimitedChild::Send(const void* data, size_t size, Deadline deadline) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (socket_ < 0 || !WaitReady(socket_, POLLOUT, deadline)) {
      Stop();
      return false;
    }
    const ssize_t sent = ::send(socket_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (sent <= 0) {
      Stop();
      return false;
    }
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool LimitedChild::Receive(void* data, size_t size, Deadline deadline) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    if (socket_ < 0 || !WaitReady(socket_, POLLIN, deadline)) {
      Stop();
      return false;
    }
    const ssize_t got = ::recv(socket_, bytes, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) {
      Stop();
      return false;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void LimitedChild::Stop(int graceMs) {
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
  if (pid_ <= 0) return;
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = 0;
}

bool ReadStandardInput(void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(STDIN_FILENO, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteStandardOutput(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

void LimitProcessorTimeFromNow(int seconds) {
  rusage used {};
  ::getrusage(RUSAGE_SELF, &used);
  // Whole seconds, the part of one begun counted.
  const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1);
  const rlimit cpu{spent + static_cast<rlim_t>(seconds > 0 ? seconds : 0), RLIM_INFINITY};
  ::setrlimit(RLIMIT_CPU, &cpu);
}

}  // namespace plat
