// Every tag of a file as exiftool reads it, in numbers (-n), by tag name: the
// photo tests' independent reader.
#pragma once
#include <cstdio>
#include <map>
#include <string>

namespace exiftool {

inline std::map<std::string, std::string> Tags(const std::string& file) {
  std::string out;
  if (FILE* pipe = popen(("exiftool -n -s '" + file + "' 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  std::map<std::string, std::string> tags;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const size_t colon = line.find(" : ");
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      name.erase(name.find_last_not_of(' ') + 1);
      tags[name] = line.substr(colon + 3);
    }
    start = end + 1;
  }
  return tags;
}

}  // namespace exiftool
