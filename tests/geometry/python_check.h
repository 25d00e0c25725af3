// Runs a Python script of the test's own once over an input text, with the
// distribution's interpreter (which numpy, scipy and shapely belong to), and
// answers the lines it printed. A test group builds all its cases into one
// input so that Python starts once per group.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"

inline std::vector<std::string> RunPythonCheck(const char* script, const std::string& input) {
  TestScratch scratch;
  const std::string scriptPath = scratch.Write("check.py", script);
  const std::string inputPath = scratch.Write("input.txt", input);
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string text = RunCommand(python + " '" + scriptPath + "' '" + inputPath + "'");
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Doubles written so that Python reads them back exactly.
inline std::string ExactText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
