// The kill tests' child: this test executable started again with one test
// of it (a gtest filter) and variables added to the environment, its
// standard output (and, when asked, its standard input) a pipe of the
// caller's. The pipes' other ends are closed in the child.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern "C" char** environ;

// The child's pid, or 0 when it could not be started; *out reads what it
// writes, *in (when given) writes what it reads.
inline pid_t SpawnSelf(const std::string& test, const std::vector<std::string>& variables, int* out,
                       int* in = nullptr) {
  int output[2], input[2] = {-1, -1};
  if (pipe2(output, O_CLOEXEC) != 0) return 0;
  if (in != nullptr && pipe2(input, O_CLOEXEC) != 0) {
    close(output[0]);
    close(output[1]);
    return 0;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  if (in != nullptr) posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=" + test;
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (in != nullptr) close(input[0]);
  if (spawned != 0) {
    close(output[0]);
    if (in != nullptr) close(input[1]);
    return 0;
  }
  *out = output[0];
  if (in != nullptr) *in = input[1];
  return child;
}
