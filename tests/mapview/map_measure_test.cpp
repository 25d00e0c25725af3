// Measuring on the map: lengths and areas of picked points in degree layers
// against PROJ's geodesics (geod, pyproj's Geod) and against the same points
// projected by cs2cs, plane layers as they are, and the balloon's lines.
#include "mapview/map_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "crs/coord_info.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A degree system (JGD2000) whose extent is centred on (lon, lat).
void MakeDegreeSystem(CoordInfo& info, double lon, double lat) {
  CoordBlock& b = info.Block();
  b.Type = kCoordDegrees;
  b.JGD = 1;
  const _FPOINT corners[4] = {{lon - 0.5, lat - 0.5}, {lon - 0.5, lat + 0.5}, {lon + 0.5, lat + 0.5}, {lon + 0.5, lat - 0.5}};
  for (int i = 0; i < 4; ++i) b.RectQP[i] = b.DegQP[i] = corners[i];
  info.Recompute();
}

std::string Fixed(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10f", v);
  return buffer;
}

// The geodesic length along the points on GRS80, leg by leg, by geod -I.
double GeodLength(const std::vector<_FPOINT>& lonLat) {
  std::string input;
  for (size_t i = 0; i + 1 < lonLat.size(); ++i)
    input += Fixed(lonLat[i].y) + " " + Fixed(lonLat[i].x) + " " + Fixed(lonLat[i + 1].y) + " " +
             Fixed(lonLat[i + 1].x) + "\n";
  std::istringstream out(RunCommand("printf '" + input + "' | geod +ellps=GRS80 -I -f %.6f"));
  double total = 0, az1 = 0, az2 = 0, d = 0;
  int legs = 0;
  while (out >> az1 >> az2 >> d) {
    total += d;
    ++legs;
  }
  return legs == static_cast<int>(lonLat.size()) - 1 ? total : -1;
}

// The geodesic area of the ring on GRS80 by pyproj's Geod.
double PyprojArea(const std::vector<_FPOINT>& lonLat) {
  std::string lons, lats;
  for (const _FPOINT& p : lonLat) {
    lons += Fixed(p.x) + ",";
    lats += Fixed(p.y) + ",";
  }
  const std::string text = RunCommand(
      "/usr/bin/python3 -c \"from pyproj import Geod; a,p=Geod(ellps='GRS80').polygon_area_perimeter([" + lons +
      "],[" + lats + "]); print('%.6f' % abs(a))\" 2>/dev/null");
  return text.empty() ? -1 : std::stod(text);
}

// The points in UTM of the zone by cs2cs.
std::vector<_FPOINT> Cs2csUtm(const std::vector<_FPOINT>& lonLat, int zone) {
  std::string input;
  for (const _FPOINT& p : lonLat) input += Fixed(p.x) + " " + Fixed(p.y) + "\n";
  std::istringstream out(RunCommand("printf '" + input + "' | cs2cs -f %.6f +proj=longlat +ellps=GRS80 +to +proj=utm +zone=" +
                                    std::to_string(zone) + " +ellps=GRS80"));
  std::vector<_FPOINT> utm;
  double e = 0, n = 0, z = 0;
  while (out >> e >> n >> z) utm.push_back(_FPOINT(e, n));
  return utm;
}

// The transverse Mercator point scale at a point lon degrees from the
// central meridian (series to the fourth power, k0 0.9996).
double UtmScale(double dLonDegrees, double latDegrees) {
  const double l = dLonDegrees * kPi / 180, phi = latDegrees * kPi / 180;
  const double e2 = 0.00669438002290, ep2 = e2 / (1 - e2);
  const double c = std::cos(phi), eta2 = ep2 * c * c;
  const double lc2 = l * l * c * c;
  return 0.9996 * (1 + lc2 / 2 * (1 + eta2) + lc2 * lc2 / 24 * (5 - 4 * std::tan(phi) * std::tan(phi)));
}

struct DegreeCase {
  const char* name;
  double centreLon, centreLat;  // the layer extent's centre
  int zone;                     // UTM zone of that centre
  std::vector<_FPOINT> picked;  // longitude, latitude
  _FPOINT cursor;
  // How far the ratios to the geodesic values may lie from the UTM scale
  // (lengths) and its square (areas) at the points' mean position (the last
  // leg: at its middle): the scale's change across the figure.
  double lengthTolerance, areaTolerance;
};

const DegreeCase kDegreeCases[] = {
    // Tokyo, 1.3 degrees west of zone 54's meridian (141 E).
    {"tokyo block", 139.7, 35.7, 54, {{139.70, 35.68}, {139.72, 35.68}, {139.72, 35.70}}, {139.70, 35.70}, 2e-6, 4e-6},
    // Nagoya, 1.9 degrees east of zone 53's meridian (135 E), 15 km across.
    {"nagoya wide", 136.9, 35.2, 53, {{136.85, 35.10}, {137.00, 35.12}, {137.02, 35.25}, {136.90, 35.30}}, {136.84, 35.22}, 2e-5, 4e-5},
    // Near zone 54's meridian: the scale is almost 0.9996 itself.
    {"on the meridian", 141.0, 40.0, 54, {{140.99, 40.00}, {141.01, 40.00}}, {141.00, 40.02}, 2e-6, 4e-6},
};

class DegreeMeasureTest : public ::testing::TestWithParam<DegreeCase> {};

TEST_P(DegreeMeasureTest, LengthAndAreaAgreeWithGeodesicsWithinTheUtmScaleAndExactlyWithCs2cs) {
  const DegreeCase& c = GetParam();
  CoordInfo system;
  MakeDegreeSystem(system, c.centreLon, c.centreLat);
  const RangeMeasurement m = MeasureRange(&system, c.picked, c.cursor);

  std::vector<_FPOINT> path = c.picked;
  path.push_back(c.cursor);
  _FPOINT mean;
  for (const _FPOINT& p : path) {
    mean.x += p.x / path.size();
    mean.y += p.y / path.size();
  }
  const double k = UtmScale(mean.x - (c.zone * 6 - 183), mean.y);

  const double geodLength = GeodLength(path);
  ASSERT_GT(geodLength, 0) << "geod did not run";
  EXPECT_NEAR(m.total / geodLength, k, c.lengthTolerance) << c.name;
  const std::vector<_FPOINT> lastLeg = {c.picked.back(), c.cursor};
  const _FPOINT legMiddle((c.picked.back().x + c.cursor.x) / 2, (c.picked.back().y + c.cursor.y) / 2);
  const double legScale = UtmScale(legMiddle.x - (c.zone * 6 - 183), legMiddle.y);
  EXPECT_NEAR(m.lastLeg / GeodLength(lastLeg), legScale, c.lengthTolerance) << c.name;
  if (path.size() >= 3) {
    const double area = PyprojArea(path);
    ASSERT_GT(area, 0) << "pyproj did not run";
    EXPECT_NEAR(m.area / area, k * k, c.areaTolerance) << c.name;
  } else {
    EXPECT_EQ(m.area, 0);
  }

  // The same figure from the points cs2cs projects, to the millimetre.
  const std::vector<_FPOINT> utm = Cs2csUtm(path, c.zone);
  ASSERT_EQ(utm.size(), path.size());
  double length = 0, twice = 0;
  for (size_t i = 0; i < utm.size(); ++i) {
    const _FPOINT& a = utm[i];
    const _FPOINT& b = utm[(i + 1) % utm.size()];
    if (i + 1 < utm.size()) length += std::hypot(b.x - a.x, b.y - a.y);
    twice += (a.x - utm[0].x) * (b.y - utm[0].y) - (b.x - utm[0].x) * (a.y - utm[0].y);
  }
  EXPECT_NEAR(m.total, length, 1e-3) << c.name;
  EXPECT_NEAR(m.area, path.size() >= 3 ? std::fabs(twice) / 2 : 0, 1e-2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DegreeMeasureTest, ::testing::ValuesIn(kDegreeCases));

TEST(RangeMeasureTest, PlaneLayersMeasureOnThePlane) {
  // A 30 x 40 rectangle by three corners and the cursor on the fourth.
  const std::vector<_FPOINT> picked = {{0, 0}, {30, 0}, {30, 40}};
  const RangeMeasurement m = MeasureRange(nullptr, picked, _FPOINT(0, 40));
  EXPECT_DOUBLE_EQ(m.lastLeg, 30);
  EXPECT_DOUBLE_EQ(m.total, 100);
  EXPECT_DOUBLE_EQ(m.area, 1200);
  // North, then west: 180 - 90 + 180.
  EXPECT_NEAR(m.bend / kPi * 180, 270, 1e-12);
}

TEST(RangeMeasureTest, PickingOneByOneGivesWhatTheWholeListGives) {
  RangeMeasurer measurer;
  const std::vector<_FPOINT> picked = {{5, 5}, {25, 8}, {20, 30}, {2, 22}};
  for (const _FPOINT& p : picked) measurer.Append(p);
  const RangeMeasurement a = measurer.Measure(_FPOINT(-3, 10));
  const RangeMeasurement b = MeasureRange(nullptr, picked, _FPOINT(-3, 10));
  EXPECT_DOUBLE_EQ(a.total, b.total);
  EXPECT_DOUBLE_EQ(a.area, b.area);
  measurer.Clear();
  EXPECT_EQ(measurer.Count(), 0);
  EXPECT_EQ(measurer.Measure(_FPOINT(1, 1)).total, 0);
}

struct EdgeCase {
  const char* name;
  std::vector<_FPOINT> picked;
  _FPOINT cursor;
  int check3;
  std::u16string expected;  // L leg, T total, A area lines as the fake texts give them
};

TEST(RangeBalloonTest, EdgeCasesOfTheBalloonLines) {
  const EdgeCase cases[] = {
      {"one point: only the last leg", {{0, 0}}, {3, 4}, 1, u"L"},
      {"three in line: straight on", {{0, 0}, {10, 0}}, {20, 0}, 1, u"L\r\nT\r\nA\r\n180.00 (deg)"},
      {"area off", {{0, 0}, {10, 0}}, {10, 10}, 0, u"L\r\nT\r\n270.00 (deg)"},
  };
  for (const EdgeCase& c : cases) {
    RangeSettings settings;
    settings.check3 = c.check3;
    settings.check4 = 1;
    const RangeMeasurement m = MeasureRange(nullptr, c.picked, c.cursor);
    EXPECT_EQ(RangeBalloonText(settings, static_cast<int>(c.picked.size()), m, {u"L", u"T", u"A", u""}), c.expected)
        << c.name;
  }
}

TEST(RangeBalloonTest, SlopeAndBendLines) {
  // 5 m up over 100 m: atan(0.05) = 2.862 degrees; 5 m down the other sign.
  EXPECT_EQ(RangeSlopeLine(10, 15, 100), u"2.9(Deg) 5.0(%)");
  EXPECT_EQ(RangeSlopeLine(15, 10, 100), u"-2.9(Deg) -5.0(%)");
  EXPECT_EQ(RangeSlopeLine(15, 10, 0), u"");
  EXPECT_EQ(RangeBendLine(kPi), u"180.00 (deg)");
  RangeSettings settings;
  settings.check5 = 1;
  EXPECT_EQ(RangeBalloonText(settings, 1, {}, {u"L", u"T", u"A", u"S"}), u"L\r\nS");
}

TEST(RangeScaleTicksTest, StepsByTheLeadingDigitAndTheRoomOnScreen) {
  struct {
    double x, pixels, step;
    int longEvery;
  } const cases[] = {
      {347, 900, 10, 10},  // 37 ticks of room: every 10 m, long every 100 m
      {347, 400, 10, 5},   // 16: every 10 m, long every 50 m
      {347, 200, 50, 2},   // 8
      {347, 96, 100, 2},   // 4
      {347, 72, 0, 0},     // 3: none
      {0.5, 900, 0, 0},    // below 1: none
  };
  for (const auto& c : cases) {
    const RangeTickStep t = RangeScaleTicks(c.x, c.pixels);
    EXPECT_DOUBLE_EQ(t.step, c.step) << c.x << " over " << c.pixels;
    EXPECT_EQ(t.longEvery, c.longEvery) << c.x << " over " << c.pixels;
  }
}

}  // namespace
