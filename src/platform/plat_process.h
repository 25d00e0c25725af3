// Processes with piped output, over POSIX: a program started from an
// argument vector (never through a shell), its standard output and error
// read while it runs, and a time limit after which it is killed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_limited_child.h"

namespace plat {

struct ProcessRun {
  std::vector<std::string> argv;  // argv[0] a full path or a name found on PATH
  std::string workingFolder;      // empty: the current folder
  bool capture = false;           // read standard output and error
  bool wait = false;              // wait for the end (capture implies it)
  int niceness = 0;               // added to the child's priority (negative asks for more)
  int timeoutMs = 0;              // waiting longer ends the process; 0 or less: no limit
  size_t keepBytes = 4095;        // the captured output kept; the rest is read and dropped
  bool reap = true;               // without waiting: a thread of its own collects the end
  ChildLimits limits;             // set in the child before the program starts; none by default
};

struct ProcessResult {
  bool started = false;
  int startError = 0;      // errno of a failed start
  bool timedOut = false;   // ended at the time limit
  int exitCode = -1;       // when waited for and it exited
  int waitError = 0;       // errno of a wait that could not read the exit code
  int pid = 0;             // the process id once started
  std::string output;
};

// The program runs in a process group of its own. At the time limit the
// group is asked to end (SIGTERM) and, when it has not ended within
// kProcessEndGraceMs, killed; the process is always collected, so none is
// left behind as a zombie. When the program ends while a child of its own
// still holds the output open, what has been written is read and the wait
// ends. Without waiting and with reap cleared, the caller collects the end
// through WaitProcess. A run with limits starts the child by fork and exec,
// so that the limits are the child's before its first instruction; a limit
// that cannot be set fails the start (startError).
ProcessResult RunProcess(const ProcessRun& run);
constexpr int kProcessEndGraceMs = 500;

// Waits up to the time (0: only looks) for a child process started by
// RunProcess without reaping, or for any other process to disappear; true
// when it has ended, with its exit code when it was a child (-1 otherwise).
bool WaitProcess(int pid, int timeoutMs, int* exitCode);

// The full path of a program name on the PATH (a name with '/' as it is);
// empty when none is executable.
std::string FindProgram(const std::string& name);

// Splits a text into words by the shell's rules for blanks, single and
// double quotes and backslashes, without running a shell; no expansions.
// False (words unchanged) on an unterminated quote.
bool SplitShellWords(const std::string& text, std::vector<std::string>* words);

// The limits of a helper tool run on files from outside (a converter, a
// metadata reader, a database export): 4 GiB of address space and files of
// at most fileSizeBytes (0: 2 GiB), so that no crafted input can make it
// take the machine's memory or fill its disk.
ChildLimits ToolChildLimits(uint64_t fileSizeBytes = 0);

// The text of an errno value, in Japanese as the system's messages read on
// a Japanese desktop (UTF-8).
std::string ErrorText(int error);

}  // namespace plat
