// Processes with piped output, over POSIX: a program started from an
// argument vector (never through a shell), its standard output and error
// read while it runs, and a time limit after which it is killed.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

struct ProcessRun {
  std::vector<std::string> argv;  // argv[0] a full path or a name found on PATH
  std::string workingFolder;      // empty: the current folder
  bool capture = false;           // read standard output and error
  bool wait = false;              // wait for the end (capture implies it)
  int niceness = 0;               // added to the child's priority (negative asks for more)
  int timeoutMs = 0;              // waiting longer kills the process; 0 or less: no limit
  size_t keepBytes = 4095;        // the captured output kept; the rest is read and dropped
};

struct ProcessResult {
  bool started = false;
  int startError = 0;      // errno of a failed start
  bool timedOut = false;   // killed at the time limit
  int exitCode = -1;       // when waited for and it exited
  std::string output;
};

ProcessResult RunProcess(const ProcessRun& run);

// The full path of a program name on the PATH (a name with '/' as it is);
// empty when none is executable.
std::string FindProgram(const std::string& name);

// Splits a text into words by the shell's rules for blanks, single and
// double quotes and backslashes, without running a shell; no expansions.
// False (words unchanged) on an unterminated quote.
bool SplitShellWords(const std::string& text, std::vector<std::string>* words);

// The text of an errno value.
std::string ErrorText(int error);

}  // namespace plat
