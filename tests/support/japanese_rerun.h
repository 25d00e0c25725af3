// Runs tests of this test program again in a child whose user-interface
// language is Japanese (the language is read once a process), and answers
// whether they ran and passed there.
#pragma once
#include <unistd.h>

#include <climits>
#include <string>

#include "run_command.h"

inline bool PassesUnderJapaneseUi(const std::string& filter) {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  const std::string out = RunCommand("env -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 '" + std::string(self, n) +
                                     "' --gtest_filter='" + filter + "' 2>&1; echo \"exit=$?\"");
  return out.find("[  PASSED  ] ") != std::string::npos && out.find("exit=0") != std::string::npos &&
         out.find("0 tests") == std::string::npos;
}
