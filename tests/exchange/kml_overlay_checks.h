// Shared checks of the KML image-overlay tests: reading the document, the
// outside tools' verdicts (xmllint, gdalinfo) and the corners of a plane
// zone IX overlay against cs2cs.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "../app/xvfb/cs2cs_degrees.h"
#include "crs/coord_info.h"
#include "ogr_table.h"

namespace kml_overlay_checks {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline bool WellFormed(const std::string& path) {
  int status = 0;
  RunCommand("xmllint --noout '" + path + "' 2>&1", &status);
  return status == 0;
}

// gdalinfo's report of the file (a failure is a test failure).
inline std::string Gdalinfo(const std::string& path, const std::string& options = "") {
  int status = 0;
  const std::string info = RunCommand("gdalinfo " + options + " '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  return info;
}

// The block made to cover the rectangle: in degrees, or in plane zone IX.
inline CoordBlock BoxBlock(CoordBlock block, bool degrees, double x1, double y1, double x2, double y2) {
  block.Type = degrees ? kCoordDegrees : kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.RectRotMode = block.DegRotMode = 0;
  block.Rotated = 0;
  CoordPoint* corners = degrees ? block.DegQP : block.RectQP;
  corners[0] = _FPOINT(x1, y1, 0);
  corners[2] = _FPOINT(x2, y2, 0);
  return block;
}

// The first <coordinates> of the text hold the corners of the zone IX
// rectangle from lower-left counter-clockwise, as cs2cs turns them into
// degrees (scratch is a folder for cs2cs's input).
inline void ExpectZoneIxQuad(const std::string& kml, const std::string& scratch, double x1, double y1, double x2,
                             double y2) {
  const std::regex coordinates("<coordinates>([^<]*)</coordinates>");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(kml, match, coordinates)) << kml;
  std::istringstream corners(std::regex_replace(match[1].str(), std::regex(","), " "));
  const auto expected = Cs2csToDegrees(scratch, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
  ASSERT_EQ(expected.size(), 4u);
  for (const auto& [lon, lat] : expected) {
    double x = 0, y = 0;
    ASSERT_TRUE(corners >> x >> y);
    EXPECT_NEAR(x, lon, 1e-7);
    EXPECT_NEAR(y, lat, 1e-7);
  }
}

}  // namespace kml_overlay_checks
