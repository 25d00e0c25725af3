// A helper program run as a child process under resource limits, spoken to
// over one connected socket that is its standard input and output. The
// limits are set in the child before the program starts: a cap on its
// address space (so that an allocation past it fails inside the child), a
// processor-time limit (the kernel ends it with SIGXCPU) and no core file.
// Every wait on it has a deadline; a child that does not answer in time is
// killed. Writes never raise SIGPIPE in this process.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Whether the address-space cap is set on the children. A build with
// AddressSanitizer or ThreadSanitizer (the compilers' own defines say so) is
// the exception: each of its programs maps terabytes of shadow memory as it
// starts, which no cap a child could be given leaves room for, so there the
// cap is not set and the other limits still are.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kChildAddressSpaceCapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kChildAddressSpaceCapped = false;
#else
inline constexpr bool kChildAddressSpaceCapped = true;
#endif
#else
inline constexpr bool kChildAddressSpaceCapped = true;
#endif

struct ChildLimits {
  uint64_t addressSpaceBytes = 0;  // RLIMIT_AS; 0: none (see kChildAddressSpaceCapped)
  int cpuSeconds = 0;              // RLIMIT_CPU's soft limit; 0: none
  uint64_t fileSizeBytes = 0;      // RLIMIT_FSIZE: the largest file it may write; 0: none
  bool noNetwork = false;          // a network namespace of its own, with no interface up
  bool Any() const { return addressSpaceBytes > 0 || cpuSeconds > 0 || fileSizeBytes > 0 || noNetwork; }
};

// Sets the limits in the calling process (the child between fork and exec:
// only async-signal-safe calls), with no core file; false when one could not
// be set. A file-size limit also makes SIGXFSZ ignored, so that a write past
// it fails with EFBIG instead of ending the program half-way through a file.
// Without network the process moves into a network namespace of its own
// (through a user namespace of its own where it has no right to make one
// directly), where no address, not even this machine's loopback, answers;
// where the system allows neither, it keeps the network it has.
bool ApplyChildLimits(const ChildLimits& limits);
// Gives the calling process (a child between fork and exec) the default
// disposition of every signal and blocks none, so that what this process
// ignores or blocks is not the program's.
void ResetChildSignals();

class LimitedChild {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  LimitedChild() = default;
  ~LimitedChild();
  LimitedChild(const LimitedChild&) = delete;
  LimitedChild& operator=(const LimitedChild&) = delete;

  // Starts argv[0] (a full path) with the limits; false when it could not
  // be started. A running child is stopped first.
  bool Start(const std::vector<std::string>& argv, const ChildLimits& limits);
  bool IsRunning() const { return pid_ > 0; }
  int Pid() const { return pid_; }

  // Writes all the bytes by the deadline. False when the child has gone or
  // the time ran out; the child is then stopped.
  bool Send(const void* data, size_t size, Deadline deadline);
  // Reads exactly size bytes by the deadline. False when the child ended
  // before (or closed its end) or the time ran out; the child is then
  // stopped.
  bool Receive(void* data, size_t size, Deadline deadline);

  // Closes the socket, gives the child up to graceMs to end by itself, then
  // kills it; the process is always collected.
  void Stop(int graceMs = 0);

 private:
  int pid_ = 0;
  int socket_ = -1;
};

// The child's side, in the helper program: exactly size bytes from its
// standard input (false at its end), all of them to its standard output.
bool ReadStandardInput(void* data, size_t size);
bool WriteStandardOutput(const void* data, size_t size);
// Moves this process's processor-time limit to `seconds` beyond what it has
// used so far, so that the limit covers the work that follows alone.
void LimitProcessorTimeFromNow(int seconds);

}  // namespace plat
