// A job run in a child process in which no thread can be started: the
// threads' stacks are made larger than what is left of the child's address
// space, so the system refuses every new thread as it would when it has no
// room for one.
#pragma once
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

// The job's answer (0 to 199), kThreadsNotRefused when the child could still
// start a thread, or -1 when the child did not end normally.
constexpr int kThreadsNotRefused = 200;

inline int RunWhereThreadsAreRefused(const std::function<int()>& job) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // A child forked from a process with threads may deadlock on a lock one
    // of them held: it is ended after 20 s, and the test fails instead of
    // waiting for ever.
    alarm(20);
    constexpr size_t kStack = size_t{256} << 20;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStack);
    pthread_setattr_default_np(&attributes);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (kStack / 4);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kThreadsNotRefused);
    try {
      std::thread probe([] {});
      probe.join();
      _exit(kThreadsNotRefused);
    } catch (const std::system_error&) {
    }
    _exit(job());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
