// Runs a shell command of the test's own (paths quoted by the caller) and
// answers what it printed on standard output.
#pragma once
#include <cstdio>
#include <string>

inline std::string RunCommand(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  return text;
}
