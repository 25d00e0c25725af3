// A program's output of lines "name rest ...", as a map from each line's
// first word to the rest of the line (empty when the line is one word).
#pragma once
#include <map>
#include <sstream>
#include <string>

inline std::map<std::string, std::string> FirstWordLines(const std::string& output) {
  std::map<std::string, std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return lines;
}
