// Whole layers converted between the plane-rectangular zones, UTM zones 51
// to 56 and degrees, on the Tokyo datum (Bessel) and on JGD2011 (GRS80),
// checked against PROJ (the transformations cs2cs runs, through pyproj in
// one process) on the same coordinates within a millimetre (a millimetre's
// worth of degrees for degree results); conversions that
// cannot be done leave the layer byte for byte as it was and name the
// object that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_mem_file.h"
#include "layer_saved_bytes.h"
#include "layer_test_coords.h"
#include "layers/orv_layer.h"

namespace {

constexpr double kMillimetre = 1e-3;
constexpr double kMillimetreInDegrees = 1e-3 / 111000.0;
constexpr int kTokyo = 0;
constexpr int kJgd2011 = 2;

// The systems by EPSG code: plane zone z on each datum, UTM zone z on
// JGD2011 (zone 56 has no code and is given by its definition), and the
// geographic systems.
std::string PlaneCrs(int zone, int datum) { return "EPSG:" + std::to_string(datum == kTokyo ? 30160 + zone : 6668 + zone); }
std::string UtmCrs(int zone) {
  return zone <= 55 ? "EPSG:" + std::to_string(6688 + zone - 51)
                    : "+proj=utm +zone=" + std::to_string(zone) + " +ellps=GRS80 +units=m +type=crs";
}
std::string GeographicCrs(int datum) { return datum == kTokyo ? "EPSG:4301" : "EPSG:6668"; }

// PROJ (through pyproj, the library behind cs2cs) converts every job's
// points in one process, x east or longitude first.
constexpr const char* kScript = R"PY(
import sys
from pyproj import Transformer
folder = sys.argv[1]
jobs = [line.rstrip('\n').split('|') for line in open(folder + '/jobs')]
# The meridian convergence of UTM zone 54 at (139, 35), in degrees.
from pyproj import Proj
with open(folder + '/convergence', 'w') as out:
    out.write('%.15f\n' % Proj('+proj=utm +zone=54 +ellps=GRS80').get_factors(139, 35).meridian_convergence)
for number, (source, target) in enumerate(jobs):
    t = Transformer.from_crs(source, target, always_xy=True)
    with open('%s/job%d.out' % (folder, number), 'w') as out:
        for line in open('%s/job%d.in' % (folder, number)):
            x, y = [float(v) for v in line.split()]
            a, b = t.transform(x, y)
            out.write('%.12f %.12f\n' % (a, b))
)PY";

struct Job {
  std::string from, to;
  std::vector<_FPOINT> points;  // x east or longitude, y north or latitude
  std::vector<_FPOINT> result;
};

void RunProj(TestScratch& scratch, std::vector<Job>& jobs) {
  std::string list;
  for (size_t j = 0; j < jobs.size(); ++j) {
    std::ostringstream in;
    in.precision(17);
    for (const _FPOINT& p : jobs[j].points) in << p.x << ' ' << p.y << '\n';
    scratch.Write("job" + std::to_string(j) + ".in", in.str());
    list += jobs[j].from + "|" + jobs[j].to + "\n";
  }
  scratch.Write("jobs", list);
  const std::string script = scratch.Write("proj.py", kScript);
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + scratch.Path("") + "'").c_str()), 0);
  for (size_t j = 0; j < jobs.size(); ++j) {
    std::ifstream out(scratch.Path("job" + std::to_string(j) + ".out"));
    for (double a, b; out >> a >> b;) jobs[j].result.emplace_back(a, b);
    ASSERT_EQ(jobs[j].result.size(), jobs[j].points.size()) << j;
  }
}

std::unique_ptr<OrvLayer> LayerWithPoints(const std::vector<_FPOINT>& points) {
  auto layer = std::make_unique<OrvLayer>();
  for (const _FPOINT& p : points) layer->AddPoint(1, &p, 0);
  return layer;
}

void SetUtm(OrvLayer& layer, int zone, int datum) {
  CoordBlock b = layer.GetBlock();
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = 0;
  b.UtmZone = zone;
  b.Tolerance = 1e-6;
  b.ToleranceFixed = 1;
  layer.SetBlock(b);
}

CoordInfo Degrees(int datum) {
  OrvLayer shape;
  SetDegrees(shape, datum, 139, 35, 140, 36);
  CoordInfo info;
  info.SetBlock(shape.GetBlock());
  return info;
}

CoordInfo Plane(int zone, int datum) {
  OrvLayer shape;
  SetPlane(shape, zone, datum, -1000, -1000, 1000, 1000);
  CoordInfo info;
  info.SetBlock(shape.GetBlock());
  return info;
}

CoordInfo Utm(int zone, int datum, double lon1, double lat1, double lon2, double lat2) {
  OrvLayer shape;
  SetDegrees(shape, datum, lon1, lat1, lon2, lat2);
  CoordBlock b = shape.GetBlock();
  b.Type = kCoordUtmInput;
  b.UtmZone = zone;
  CoordInfo info;
  info.SetBlock(b);
  return info;
}

std::vector<_FPOINT> PointsOf(OrvLayer& layer) {
  std::vector<_FPOINT> points;
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    points.emplace_back(layer.GetPoint(n, 1)->P[0], layer.GetPoint(n, 1)->P[1]);
  return points;
}

void ExpectNear(const std::vector<_FPOINT>& ours, const std::vector<_FPOINT>& theirs, double tolerance,
                const std::string& what) {
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_NEAR(ours[i].x, theirs[i].x, tolerance) << what << " point " << i;
    EXPECT_NEAR(ours[i].y, theirs[i].y, tolerance) << what << " point " << i;
  }
}

const std::vector<_FPOINT> kPlanePoints = {{0, 0}, {25000.123, -40000.456}, {-60000.5, 80000.25}};

TEST(LayerDupCrs, EveryPlaneZoneToDegreesAndBackOnBothDatums) {
  TestScratch scratch;
  std::vector<Job> jobs;
  std::vector<std::unique_ptr<OrvLayer>> layers;
  for (int datum : {kTokyo, kJgd2011})
    for (int zone = 1; zone <= 19; ++zone) {
      jobs.push_back({PlaneCrs(zone, datum), GeographicCrs(datum), kPlanePoints, {}});
      layers.push_back(LayerWithPoints(kPlanePoints));
      SetPlane(*layers.back(), zone, datum, -1000, -1000, 1000, 1000);
    }
  RunProj(scratch, jobs);
  // cs2cs itself agrees for zone IX on the Tokyo datum (northing first in,
  // latitude first out).
  std::string in;
  for (const _FPOINT& p : kPlanePoints) in += std::to_string(p.y) + " " + std::to_string(p.x) + "\n";
  const std::string input = scratch.Write("cs2cs.in", in);
  ASSERT_EQ(std::system(("cs2cs -f %.12f EPSG:30169 EPSG:4301 < '" + input + "' > '" + scratch.Path("cs2cs.out") + "'").c_str()), 0);
  std::ifstream cs2cs(scratch.Path("cs2cs.out"));
  std::vector<_FPOINT> answer;
  for (double lat, lon, z; cs2cs >> lat >> lon >> z;) answer.emplace_back(lon, lat);
  ExpectNear(answer, jobs[8].result, 1e-10, "cs2cs against PROJ");
  for (size_t j = 0; j < jobs.size(); ++j) {
    OrvLayer& layer = *layers[j];
    const int zone = layer.GetBlock().RectKei, datum = layer.GetBlock().JGD;
    const std::string what = "zone " + std::to_string(zone) + " datum " + std::to_string(datum);
    const CoordInfo degrees = Degrees(datum);
    ASSERT_EQ(layer.ConvertCoordSystem(&degrees, nullptr), 1) << what;
    EXPECT_TRUE(layer.IsDegrees());
    ExpectNear(PointsOf(layer), jobs[j].result, kMillimetreInDegrees, what);
    const CoordInfo back = Plane(zone, datum);
    ASSERT_EQ(layer.ConvertCoordSystem(&back, nullptr), 1) << what;
    ExpectNear(PointsOf(layer), kPlanePoints, kMillimetre, what + " back");
  }
}

TEST(LayerDupCrs, UtmZonesPlaneZonesAndDegreesBetweenEachOther) {
  TestScratch scratch;
  const std::vector<_FPOINT> utmPoints = {{500000, 3900000}, {420000.5, 4100000.25}, {610000.75, 3700000.5}};
  const std::vector<_FPOINT> lonLat = {{140.1, 35.7}, {141.4, 38.2}, {139.55, 36.05}};
  std::vector<Job> jobs;
  for (int zone = 51; zone <= 56; ++zone)
    jobs.push_back({UtmCrs(zone), "EPSG:6668", utmPoints, {}});
  jobs.push_back({"EPSG:6668", UtmCrs(54), lonLat, {}});
  jobs.push_back({"EPSG:6677", UtmCrs(54), kPlanePoints, {}});
  jobs.push_back({UtmCrs(53), UtmCrs(54), utmPoints, {}});
  jobs.push_back({"EPSG:6677", "EPSG:6678", kPlanePoints, {}});
  jobs.push_back({UtmCrs(54), "EPSG:6677", utmPoints, {}});
  RunProj(scratch, jobs);

  for (int zone = 51; zone <= 56; ++zone) {
    auto layer = LayerWithPoints(utmPoints);
    SetUtm(*layer, zone, kJgd2011);
    const CoordInfo degrees = Degrees(kJgd2011);
    ASSERT_EQ(layer->ConvertCoordSystem(&degrees, nullptr), 1) << zone;
    ExpectNear(PointsOf(*layer), jobs[static_cast<size_t>(zone - 51)].result, kMillimetreInDegrees,
               "UTM " + std::to_string(zone));
  }
  // Degrees into UTM 54, with the zone's reference kept on the layer.
  auto degreesLayer = LayerWithPoints(lonLat);
  SetDegrees(*degreesLayer, kJgd2011, 139, 35, 142, 39);
  const CoordInfo utm54 = Utm(54, kJgd2011, 139, 35, 142, 39);
  ASSERT_EQ(degreesLayer->ConvertCoordSystem(&utm54, nullptr), 1);
  ExpectNear(PointsOf(*degreesLayer), jobs[6].result, kMillimetre, "degrees to UTM 54");
  EXPECT_TRUE(degreesLayer->IsUtm());
  EXPECT_EQ(degreesLayer->GetBlock().UtmZone, 54);
  EXPECT_EQ(degreesLayer->GetParamDouble(u"UTM_REF", 0), 141);
  // The corners' references and the convergence at the first corner.
  EXPECT_NEAR(degreesLayer->GetParamDouble(u"DEG_RECT1L", 0), 139, 1e-12);
  EXPECT_NEAR(degreesLayer->GetParamDouble(u"DEG_RECT1B", 0), 35, 1e-12);
  double convergence = 0;
  std::ifstream(scratch.Path("convergence")) >> convergence;
  EXPECT_NEAR(std::fabs(degreesLayer->GetParamDouble(u"子午線収差角", 0)) * 180 / M_PI, std::fabs(convergence), 1e-6);
  // Plane zone IX into UTM 54, UTM 53 into 54, zone IX into X, UTM 54 into IX.
  struct Pair {
    std::vector<_FPOINT> points;
    CoordInfo from, to;
    size_t job;
  };
  OrvLayer utm53Shape, utm54Shape;
  SetUtm(utm53Shape, 53, kJgd2011);
  SetUtm(utm54Shape, 54, kJgd2011);
  CoordInfo utm53, utm54Plain;
  utm53.SetBlock(utm53Shape.GetBlock());
  utm54Plain.SetBlock(utm54Shape.GetBlock());
  const std::vector<Pair> pairs = {{kPlanePoints, Plane(9, kJgd2011), utm54, 7},
                                   {utmPoints, utm53, utm54, 8},
                                   {kPlanePoints, Plane(9, kJgd2011), Plane(10, kJgd2011), 9},
                                   {utmPoints, utm54Plain, Plane(9, kJgd2011), 10}};
  for (const Pair& pair : pairs) {
    auto layer = LayerWithPoints(pair.points);
    layer->SetBlock(pair.from.GetBlock());
    std::unique_ptr<OrvLayer> copy(OrvLayer::DupInCoordSystem(layer.get(), &pair.to, 0, nullptr));
    ASSERT_TRUE(copy) << pair.job;
    ExpectNear(PointsOf(*copy), jobs[pair.job].result, kMillimetre, "job " + std::to_string(pair.job));
    ExpectNear(PointsOf(*layer), pair.points, 0, "source kept");
  }
  // Matching systems: no copy with flag 2, and no conversion.
  auto same = LayerWithPoints(kPlanePoints);
  SetPlane(*same, 9, kJgd2011, -1000, -1000, 1000, 1000);
  const CoordInfo nine = Plane(9, kJgd2011);
  EXPECT_EQ(OrvLayer::DupInCoordSystem(same.get(), &nine, 2, nullptr), nullptr);
  EXPECT_EQ(same->ConvertCoordSystem(&nine, nullptr), 0);
  EXPECT_EQ(OrvLayer::DupInCoordSystem(nullptr, &nine, 0, nullptr), nullptr);
}

// The zone definitions and the two ellipsoids as projinfo gives them from
// the EPSG registry, and GeographicLib's transverse Mercator
// (TransverseMercatorProj) on the corners of each job: easting, northing and
// the meridian convergence in degrees, one line per corner.
constexpr const char* kReferenceScript = R"PY(
import json, subprocess, sys
folder = sys.argv[1]
def projinfo(name):
    out = subprocess.run(['projinfo', '-o', 'PROJJSON', '-q', '--single-line', name],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)
ellipsoids = {}
for datum, code in (('0', 7004), ('2', 7019)):
    e = projinfo('urn:ogc:def:ellipsoid:EPSG::%d' % code)
    ellipsoids[datum] = (e['semi_major_axis'], e['inverse_flattening'])
with open(folder + '/references', 'w') as out:
    for line in open(folder + '/corners'):
        zone, datum, *values = line.split()
        conversion = projinfo('urn:ogc:def:coordinateOperation:EPSG::160%s' % zone)
        p = {q['name']: q['value'] for q in conversion['parameters']}
        a, invf = ellipsoids[datum]
        corners = ''.join('%s %s\n' % (values[i + 1], values[i]) for i in range(0, len(values), 2))
        tm = subprocess.run(['TransverseMercatorProj', '-l', repr(p['Longitude of natural origin']),
                             '-k', repr(p['Scale factor at natural origin']), '-e', repr(a), '1/' + repr(invf)],
                            input=corners, check=True, capture_output=True, text=True).stdout
        out.write('%s %s %r\n' % (zone, datum, p['Longitude of natural origin']))
        for row in tm.splitlines():
            x, y, gamma, k = [float(v) for v in row.split()]
            out.write('%.6f %.6f %.15f\n' % (x + p['False easting'], y + p['False northing'], gamma))
)PY";

// A layer in degrees moved into each UTM zone 51 to 56 on both datums keeps
// the zone's central meridian, the four corners of its extent in the zone
// and the convergence at the first corner as its parameters; they agree
// with the EPSG definitions and GeographicLib.
TEST(LayerDupCrs, UtmReferencesAndConvergenceAgreeWithProjinfoAndGeographicLib) {
  TestScratch scratch;
  struct Case {
    int zone, datum;
    double lon1, lat1, lon2, lat2;
  };
  std::vector<Case> cases;
  for (int zone = 51; zone <= 56; ++zone)
    for (int datum : {kTokyo, kJgd2011}) {
      const double meridian = 6.0 * zone - 183;
      // West and east of the meridian, out to the zone's edges.
      cases.push_back({zone, datum, meridian - 2.9, 24.0 + zone - 51, meridian + 2.6, 27.5 + zone - 51});
    }
  std::ostringstream corners;
  corners.precision(17);
  for (const Case& c : cases) {
    corners << c.zone << ' ' << c.datum;
    for (const _FPOINT& p : {_FPOINT(c.lon1, c.lat1), _FPOINT(c.lon1, c.lat2), _FPOINT(c.lon2, c.lat2),
                             _FPOINT(c.lon2, c.lat1)})
      corners << ' ' << p.x << ' ' << p.y;
    corners << '\n';
  }
  scratch.Write("corners", corners.str());
  const std::string script = scratch.Write("references.py", kReferenceScript);
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + scratch.Path("") + "'").c_str()), 0);
  std::ifstream references(scratch.Path("references"));
  for (const Case& c : cases) {
    const std::string what = "zone " + std::to_string(c.zone) + " datum " + std::to_string(c.datum);
    int zone = 0, datum = -1;
    double meridian = 0;
    ASSERT_TRUE(references >> zone >> datum >> meridian) << what;
    ASSERT_EQ(zone, c.zone);
    ASSERT_EQ(datum, c.datum);
    double east[4], north[4], gamma[4];
    for (int n = 0; n < 4; ++n) ASSERT_TRUE(references >> east[n] >> north[n] >> gamma[n]) << what;

    auto layer = LayerWithPoints({_FPOINT((c.lon1 + c.lon2) / 2, (c.lat1 + c.lat2) / 2)});
    SetDegrees(*layer, c.datum, c.lon1, c.lat1, c.lon2, c.lat2);
    const CoordInfo target = Utm(c.zone, c.datum, c.lon1, c.lat1, c.lon2, c.lat2);
    ASSERT_EQ(layer->ConvertCoordSystem(&target, nullptr), 1) << what;
    EXPECT_EQ(layer->GetParamDouble(u"UTM_REF", 0), meridian) << what;
    for (int n = 0; n < 4; ++n) {
      const std::u16string index(1, static_cast<char16_t>(u'1' + n));
      EXPECT_NEAR(layer->GetParamDouble((u"UTM_RECT" + index + u"H").c_str(), 0), east[n], kMillimetre)
          << what << " corner " << n + 1;
      EXPECT_NEAR(layer->GetParamDouble((u"UTM_RECT" + index + u"V").c_str(), 0), north[n], kMillimetre)
          << what << " corner " << n + 1;
    }
    // The convergence, signed: west of the meridian grid north lies west
    // of true north. A thousandth of an arc second.
    EXPECT_LT(layer->GetParamDouble(u"子午線収差角", 0), 0) << what;
    EXPECT_NEAR(layer->GetParamDouble(u"子午線収差角", 0) * 180 / M_PI, gamma[0], 1e-3 / 3600) << what;
    // The extent in the zone spans the corners.
    const CoordBlock& block = layer->GetBlock();
    EXPECT_NEAR(block.RectQP[0].x, std::min({east[0], east[1], east[2], east[3]}), kMillimetre) << what;
    EXPECT_NEAR(block.RectQP[0].y, std::min({north[0], north[1], north[2], north[3]}), kMillimetre) << what;
    EXPECT_NEAR(block.RectQP[2].x, std::max({east[0], east[1], east[2], east[3]}), kMillimetre) << what;
    EXPECT_NEAR(block.RectQP[2].y, std::max({north[0], north[1], north[2], north[3]}), kMillimetre) << what;
  }
}

TEST(LayerDupCrs, AFailedPointOrZoneLeavesTheLayerAndNamesTheObject) {
  auto layer = LayerWithPoints({{139.7, 35.6}, {139.8, 95.0}, {139.9, 35.7}});
  SetDegrees(*layer, kJgd2011, 139, 35, 140, 36);
  layer->ClearModified();
  const std::vector<uint8_t> before = Saved(*layer);
  const CoordInfo nine = Plane(9, kJgd2011);
  EXPECT_EQ(layer->ConvertCoordSystem(&nine, nullptr), 0);
  EXPECT_EQ(Saved(*layer), before);
  EXPECT_EQ(layer->GetConversionFailure(), std::make_pair(static_cast<int>(kOrvKindPoint), 2));
  EXPECT_EQ(layer->IsModified(), 0);
  // A target zone outside 1 to 19 is not taken from the points.
  layer->GetPoint(2, 1)->P[1] = 35.65;
  const std::vector<uint8_t> fixed = Saved(*layer);
  CoordBlock zone25 = nine.GetBlock();
  zone25.RectKei = 25;
  EXPECT_EQ(layer->ConvertDegreesToPlane(zone25), 0);
  EXPECT_EQ(Saved(*layer), fixed);
  EXPECT_EQ(layer->ConvertDegreesToPlane(nine.GetBlock()), 1);
}

// A curve record of an arc the layer does not hold is stale: it is dropped
// before the conversion, so its point off the earth fails nothing.
TEST(LayerDupCrs, StaleCurveRecordsAreDroppedNotConverted) {
  auto layer = LayerWithPoints({{139.7, 35.6}, {139.9, 35.7}});
  SetDegrees(*layer, kJgd2011, 139, 35, 140, 36);
  const _FPOINT offEarth[] = {{139.8, 95.0}, {139.9, 95.0}};
  ASSERT_TRUE(layer->GetColorMap()->Set(5, offEarth, 2, kOrvCurveCircle, 0));
  const CoordInfo nine = Plane(9, kJgd2011);
  EXPECT_EQ(layer->ConvertCoordSystem(&nine, nullptr), 1);
  EXPECT_EQ(0, layer->GetColorMap()->GetCount());
}

}  // namespace
