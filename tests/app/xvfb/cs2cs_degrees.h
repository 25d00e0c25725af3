// Plane zone IX positions turned into longitude and latitude by cs2cs, an
// outside tool, for the tests that feed the program GPS fixes.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../../support/test_scratch.h"

// cs2cs of plane zone IX (easting, northing) to JGD2011 longitude and
// latitude, as (longitude, latitude); other EPSG codes of a plane zone and
// a geographic system may be given (northing first in, latitude first out).
inline std::vector<std::pair<double, double>> Cs2csToDegrees(const std::string& folder,
                                                     const std::vector<std::pair<double, double>>& eastNorth,
                                                     const std::string& plane = "EPSG:6677",
                                                     const std::string& geographic = "EPSG:6668") {
  const std::string inputPath = folder + "/cs2cs-input.txt";
  std::string input;
  for (const auto& p : eastNorth) input += std::to_string(p.second) + " " + std::to_string(p.first) + "\n";
  TestScratch::WriteBytes(inputPath, input);
  // EPSG axis order: northing, easting in; latitude, longitude out.
  const std::string command = "cs2cs -f %.9f " + plane + " " + geographic + " < '" + inputPath + "'";
  std::vector<std::pair<double, double>> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  double lat = 0, lon = 0, h = 0;
  while (std::fscanf(pipe, "%lf %lf %lf", &lat, &lon, &h) == 3) out.emplace_back(lon, lat);
  pclose(pipe);
  return out;
}

