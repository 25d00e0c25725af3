#include "cs2cs_runner.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

bool Cs2csAvailable() { return std::system("cs2cs </dev/null >/dev/null 2>&1") == 0; }

std::vector<CoordPair> RunCs2cs(const std::string& from, const std::string& to,
                                const std::vector<CoordPair>& points) {
  std::vector<CoordPair> out;
  auto dir = std::filesystem::temp_directory_path() /
             ("velunor_cs2cs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto input = dir / "in.txt";
  {
    FILE* f = std::fopen(input.c_str(), "w");
    if (!f) return out;
    for (const auto& p : points) std::fprintf(f, "%.15g %.15g\n", p.first, p.second);
    std::fclose(f);
  }
  // PROJ strings go in the "+to" form (longitude first); EPSG codes as two
  // arguments in their own axis order.
  std::string command = from[0] == '+' ? "cs2cs -f %.12f " + from + " +to " + to
                                       : "cs2cs -f %.12f " + from + " " + to;
  command += " < " + input.string();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
      double a = 0, b = 0;
      if (std::sscanf(line, "%lf %lf", &a, &b) == 2) out.emplace_back(a, b);
      else out.emplace_back(NAN, NAN);
    }
    ::pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  if (out.size() != points.size()) out.clear();
  return out;
}
