// Geodesic distances against PROJ's geod on the same ellipsoids, including
// the near-antipodal pairs where the longitude iteration does not settle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "crs/geodesic_measure.h"

namespace {

struct Pair {
  double lat1, lon1, lat2, lon2;
};

// geod -I's distances (metres) for the pairs, empty when geod cannot be run.
std::vector<double> GeodDistances(const std::string& ellipsoid, const std::vector<Pair>& pairs) {
  std::string input;
  char line[200];
  for (const Pair& p : pairs) {
    std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f\\n", p.lat1, p.lon1, p.lat2, p.lon2);
    input += line;
  }
  const std::string command = "printf '" + input + "' | geod +ellps=" + ellipsoid + " -I -f %.6f";
  std::vector<double> out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  while (std::fgets(line, sizeof line, pipe)) {
    double az1 = 0, az2 = 0, distance = 0;
    if (std::sscanf(line, "%lf %lf %lf", &az1, &az2, &distance) == 3) out.push_back(distance);
  }
  ::pclose(pipe);
  if (out.size() != pairs.size()) out.clear();
  return out;
}

TEST(VincentyDistance, AgreesWithGeodToAMillimetreIncludingNearAntipodes) {
  const std::vector<Pair> pairs = {
      {35.6812, 139.7671, 34.7025, 135.4959},   // Tokyo - Osaka
      {43.0642, 141.3469, 26.2124, 127.6809},   // Sapporo - Naha
      {0, 0, 0.5, 179.7},                       // near-antipodal on the equator
      {0, 0, 0.2, 179.9},
      {10, 20, -10.1, -160.2},
      {35, 139, -35.3, -40.8},
      {-45, 10, 44.9, -169.7},
      {0, 0, 0, 90},
  };
  for (const auto& [flags, ellipsoid] : std::vector<std::pair<int, std::string>>{{0, "GRS80"}, {2, "WGS84"},
                                                                                  {3, "bessel"}}) {
    const std::vector<double> expected = GeodDistances(ellipsoid, pairs);
    if (expected.empty()) GTEST_SKIP() << "geod not installed";
    for (size_t i = 0; i < pairs.size(); ++i) {
      const Pair& p = pairs[i];
      EXPECT_NEAR(VincentyDistance(p.lat1, p.lon1, p.lat2, p.lon2, flags), expected[i], 1e-3)
          << ellipsoid << " pair " << i;
    }
  }
}

}  // namespace
