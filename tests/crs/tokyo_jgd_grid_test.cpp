// The Tokyo-JGD2000 grid shift over small parameter files written by the
// tests in the format of "TKY2JGD.par", checked against hand-computed
// bilinear values; the datum formulas against cs2cs; the loader's rules.
#include "crs/tokyo_jgd_grid.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "crs/convert2000.h"
#include "crs/plane_converter.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_wait_cursor.h"
#include "cs2cs_runner.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

// South-west corner of mesh 53392600: 139.75 E, 35.5 N.
constexpr double kLon0 = 139.75, kLat0 = 35.5;

class GridFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velunor_grid_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file: header line, title line, then "%8lld%10.5f%10.5f" per record.
  std::u16string Write(const std::string& name, const std::map<long long, std::pair<double, double>>& records,
                       const std::string& header = "JGD2000-TokyoDatum Ver.2.1.1") {
    fs::path path = dir_ / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fprintf(f, "%s\r\nMeshCode  dB(sec)   dL(sec)\r\n", header.c_str());
    for (const auto& [code, shift] : records)
      std::fprintf(f, "%8lld%10.5f%10.5f\r\n", code, shift.first, shift.second);
    std::fclose(f);
    return plat::FromUtf8(path.string());
  }

  // The four corners of mesh 53392600 with dB 11, 12, 14, 13 and dL -8, -9,
  // -11, -10 seconds (south-west, north-west, north-east, south-east).
  std::map<long long, std::pair<double, double>> FourCorners() {
    return {{53392600, {11, -8}}, {53392610, {12, -9}}, {53392611, {14, -11}}, {53392601, {13, -10}}};
  }

  fs::path dir_;
};

// 8 x 8 meshes north and east of mesh 53392600 with the shifts (dB, dL in
// seconds) the function gives for row i and column j.
template <class Shift>
std::map<long long, std::pair<double, double>> Meshes8x8(Shift shift) {
  std::map<long long, std::pair<double, double>> records;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      MeshRecord m{53, 39, 2, 6, 0, 0};
      for (int k = 0; k < i; ++k) MeshStepNorth(m);
      for (int k = 0; k < j; ++k) MeshStepEast(m);
      records[MeshCodeNumber(m)] = shift(i, j);
    }
  }
  return records;
}

TEST_F(GridFiles, MeshCodesAndSteps) {
  MeshRecord m;
  double fx = -1, fy = -1;
  EXPECT_EQ(MeshCodeOfPoint(kLon0, kLat0, &m, &fx, &fy), 53392600);
  EXPECT_EQ(fx, 0);
  EXPECT_EQ(fy, 0);
  EXPECT_EQ(MeshCodeOfPoint(kLon0 + 0.25 / 80, kLat0 + 0.5 / 120, &m, &fx, &fy), 53392600);
  EXPECT_NEAR(fx, 0.25, 1e-9);
  EXPECT_NEAR(fy, 0.5, 1e-9);
  MeshRecord n = m;
  EXPECT_EQ(MeshStepNorth(n), 53392610);
  MeshRecord top{53, 39, 7, 6, 9, 9};
  EXPECT_EQ(MeshStepNorth(top), 54390600 + 9);  // r and q carry into p
  MeshRecord east{53, 39, 2, 7, 0, 9};
  EXPECT_EQ(MeshStepEast(east), 53402000);  // w and v carry into u
  MeshRecord west{53, 39, 2, 0, 0, 0};
  EXPECT_EQ(MeshStepWest(west), 53382709);
  MeshRecord south{53, 39, 0, 6, 0, 0};
  EXPECT_EQ(MeshStepSouth(south), 52397690);
}

TEST_F(GridFiles, BilinearShiftOfFourCorners) {
  TokyoJgdTable table;
  std::u16string version;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("four.par", FourCorners()), table, &version), 4);
  EXPECT_EQ(version, u"Ver.2.1.1");
  EXPECT_DOUBLE_EQ(table.records[0].dB, 11.0 / 3600);
  // At fx 0.25, fy 0.5: dB = 0.5 (0.75 x 11 + 0.25 x 13) + 0.5 (0.75 x 12 + 0.25 x 14) = 12",
  // dL = 0.5 (0.75 x -8 + 0.25 x -10) + 0.5 (0.75 x -9 + 0.25 x -11) = -9".
  _FPOINT in(kLon0 + 0.25 / 80, kLat0 + 0.5 / 120, 42), out;
  EXPECT_EQ(TokyoToJgd2000(in, &out, table), 1);
  EXPECT_NEAR(out.x, in.x - 9.0 / 3600, 1e-12);
  EXPECT_NEAR(out.y, in.y + 12.0 / 3600, 1e-12);
  EXPECT_EQ(out.z, 42);
  // Exactly on the south-west corner: that record's shift exactly.
  double dL = 0, dB = 0;
  EXPECT_EQ(TokyoJgdGridShift(_FPOINT(kLon0, kLat0), table, &dL, &dB), 1);
  EXPECT_EQ(dB, 11.0 / 3600);
  EXPECT_EQ(dL, -8.0 / 3600);
  // The same mesh again comes from the cache with the same answer.
  EXPECT_EQ(TokyoJgdGridShift(in, table, &dL, &dB), 1);
  EXPECT_NEAR(dB, 12.0 / 3600, 1e-15);
}

TEST_F(GridFiles, MissingCornersAreReplaced) {
  auto three = FourCorners();
  three.erase(53392601);  // south-east missing: south-west stands in
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("three.par", three), table, nullptr), 3);
  double dL = 0, dB = 0;
  _FPOINT in(kLon0 + 0.25 / 80, kLat0 + 0.5 / 120);
  EXPECT_EQ(TokyoJgdGridShift(in, table, &dL, &dB), 2);
  EXPECT_NEAR(dB * 3600, 0.5 * 11 + 0.5 * (0.75 * 12 + 0.25 * 14), 1e-9);

  TokyoJgdTable single;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("one.par", {{53392600, {11, -8}}}), single, nullptr), 1);
  for (double f : {0.1, 0.5, 0.9}) {
    EXPECT_EQ(TokyoJgdGridShift(_FPOINT(kLon0 + f / 80, kLat0 + f / 120), single, &dL, &dB), 3);
    EXPECT_DOUBLE_EQ(dB, 11.0 / 3600);
    EXPECT_DOUBLE_EQ(dL, -8.0 / 3600);
  }
}

TEST_F(GridFiles, OutsideTheAreaOrGridTheFormulaAnswers) {
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("four.par", FourCorners()), table, nullptr), 4);
  _FPOINT out, formula;
  EXPECT_EQ(TokyoToJgd2000(_FPOINT(150.0001, 35.5), &out, table), 0);
  double lat = 0, lon = 0;
  TokyoToJgdFormula(35.5, 150.0001, &lat, &lon);
  EXPECT_EQ(out.x, lon);
  EXPECT_EQ(out.y, lat);
  EXPECT_EQ(TokyoToJgd2000(_FPOINT(135, 35), &out, table), 0);  // no record there
  EXPECT_EQ(Jgd2000ToTokyo(_FPOINT(135, 35), &formula, table), 0);
  TokyoJgdTable empty;
  double dL = 0, dB = 0;
  EXPECT_EQ(TokyoJgdGridShift(_FPOINT(kLon0, kLat0), empty, &dL, &dB), 0);
  // A point without coordinates is refused, not converted to (0, 0).
  EXPECT_EQ(TokyoToJgd2000(_FPOINT(NAN, 35), &out, table), kTokyoJgdInvalidPoint);
  EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y));
}

TEST_F(GridFiles, InverseIteratesBackToTheTokyoPoint) {
  // 8 x 8 meshes whose shifts change linearly: interpolation is exact and
  // the two-step inverse meets the forward to its own accuracy (the second
  // step leaves about 1e-8 degree for these gradients).
  const auto records = Meshes8x8([](int i, int j) {
    return std::pair<double, double>(12 + 0.05 * i + 0.02 * j, -9 - 0.03 * i + 0.01 * j);
  });
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("block.par", records), table, nullptr), 64);
  for (double f : {1.3, 2.5, 4.1}) {
    _FPOINT tokyo(kLon0 + f / 80, kLat0 + f / 120), jgd, back;
    ASSERT_EQ(TokyoToJgd2000(tokyo, &jgd, table), 1);
    ASSERT_EQ(Jgd2000ToTokyo(jgd, &back, table), 1);
    EXPECT_NEAR(back.x, tokyo.x, 2e-8);
    EXPECT_NEAR(back.y, tokyo.y, 2e-8);
  }
}

TEST_F(GridFiles, InverseMeetsTheForwardShiftWithinAFractionOfAMillimetre) {
  // Shifts that bend (a product term and squares) and change fast: the
  // inverse, shifted forward again, lands within 0.02 mm of the JGD2000
  // point (about 2e-10 degree).
  const auto records = Meshes8x8([](int i, int j) {
    return std::pair<double, double>(12 + 0.4 * i + 0.3 * j + 0.05 * i * j, -9 - 0.3 * i * i + 0.2 * j);
  });
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("bent.par", records), table, nullptr), 64);
  for (double f : {0.7, 1.3, 2.5, 4.1, 5.9}) {
    const _FPOINT jgd(kLon0 + f / 80, kLat0 + f / 110);
    _FPOINT tokyo, again;
    ASSERT_EQ(Jgd2000ToTokyo(jgd, &tokyo, table), 1);
    ASSERT_EQ(TokyoToJgd2000(tokyo, &again, table), 1);
    EXPECT_NEAR(again.x, jgd.x, 2e-10) << f;
    EXPECT_NEAR(again.y, jgd.y, 2e-10) << f;
  }
}

TEST_F(GridFiles, PointsOffTheEarthFailBothWays) {
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("four.par", FourCorners()), table, nullptr), 4);
  for (const _FPOINT& p : {_FPOINT(135, 90.5), _FPOINT(135, -91), _FPOINT(180.5, 35), _FPOINT(-200, 0)}) {
    _FPOINT out;
    EXPECT_EQ(TokyoToJgd2000(p, &out, table), kTokyoJgdInvalidPoint) << p.x << " " << p.y;
    EXPECT_TRUE(std::isnan(out.x));
    EXPECT_EQ(Jgd2000ToTokyo(p, &out, table), kTokyoJgdInvalidPoint) << p.x << " " << p.y;
  }
  _FPOINT out;
  EXPECT_EQ(TokyoToJgd2000(_FPOINT(180, 35), &out, table), 0);  // the edge itself is a place
}

TEST_F(GridFiles, ReloadingATableInPlaceDropsItsCachedMeshes) {
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("a.par", FourCorners()), table, nullptr), 4);
  double dL = 0, dB = 0;
  TokyoJgdGridShift(_FPOINT(kLon0, kLat0), table, &dL, &dB);
  EXPECT_DOUBLE_EQ(dB, 11.0 / 3600);
  auto changed = FourCorners();
  changed[53392600] = {20, -8};
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("b.par", changed), table, nullptr), 4);
  TokyoJgdGridShift(_FPOINT(kLon0, kLat0), table, &dL, &dB);
  EXPECT_DOUBLE_EQ(dB, 20.0 / 3600);
}

TEST_F(GridFiles, ForeignOrMissingFilesLeaveTheTableAlone) {
  TokyoJgdTable table;
  ASSERT_EQ(ReadTokyoJgdParameterFile(Write("four.par", FourCorners()), table, nullptr), 4);
  EXPECT_EQ(ReadTokyoJgdParameterFile(Write("bad.par", FourCorners(), "JGD2011-TokyoDatum"), table,
                                      nullptr),
            0);
  EXPECT_EQ(ReadTokyoJgdParameterFile(u"/nonexistent/TKY2JGD.par", table, nullptr), 0);
  EXPECT_EQ(table.records.size(), 4u);
}

TEST_F(GridFiles, Convert2000CountsAndLoadsOnce) {
  Convert2000 c;
  uint64_t now = 100000;
  auto* real_clock = Convert2000::TickCount;
  static uint64_t* clock = nullptr;
  clock = &now;
  Convert2000::TickCount = [] { return *clock; };
  Convert2000::LastLoadFailure = 0;
  std::u16string path = Write("TKY2JGD.par", FourCorners());
  ASSERT_EQ(c.LoadParameterFile(path), 1);
  EXPECT_EQ(c.Version, u"Ver.2.1.1");
  uint64_t generation = c.Grid.generation;
  ASSERT_EQ(c.LoadParameterFile(path), 1);
  EXPECT_EQ(c.Grid.generation, generation);  // unchanged file: not read again
  _FPOINT out;
  EXPECT_EQ(c.TokyoToJgd(_FPOINT(kLon0 + 0.25 / 80, kLat0 + 0.5 / 120), out), 1);
  EXPECT_EQ(c.TokyoToJgd(_FPOINT(135, 35), out), 0);
  EXPECT_EQ(c.Converted, 1);
  EXPECT_EQ(c.Failed, 1);
  EXPECT_EQ(c.ResultCounts[1], 1);

  // A failed load blocks further loads for 5000 ms.
  std::u16string bad = Write("bad.par", FourCorners(), "nothing");
  EXPECT_EQ(c.LoadParameterFile(bad), 0);
  now += 4000;
  EXPECT_EQ(c.LoadParameterFile(path), 0);
  now += 1001;
  EXPECT_EQ(c.LoadParameterFile(path), 1);
  EXPECT_EQ(c.Grid.records.size(), 4u);
  Convert2000::TickCount = real_clock;
  Convert2000::LastLoadFailure = 0;
}

namespace {
int g_gridWaitBegins = 0;
int g_gridWaitEnds = 0;
}  // namespace

TEST_F(GridFiles, Convert2000ShowsTheWaitCursorWhileItReadsTheFile) {
  g_gridWaitBegins = g_gridWaitEnds = 0;
  QyScopedHook cursor(&QySetWaitCursorService,
                      QyWaitCursorService{+[] { ++g_gridWaitBegins; }, +[] { ++g_gridWaitEnds; }});
  Convert2000::LastLoadFailure = 0;
  Convert2000 c;
  std::u16string path = Write("TKY2JGD.par", FourCorners());
  ASSERT_EQ(c.LoadParameterFile(path), 1);
  EXPECT_EQ(g_gridWaitBegins, 1);
  EXPECT_EQ(g_gridWaitEnds, 1);
  ASSERT_EQ(c.LoadParameterFile(path), 1);  // unchanged file: no read, no cursor
  EXPECT_EQ(g_gridWaitBegins, 1);
  EXPECT_EQ(c.LoadParameterFile(Write("bad.par", FourCorners(), "nothing")), 0);
  EXPECT_EQ(g_gridWaitBegins, 2);  // a failed read shows it too, and ends it
  EXPECT_EQ(g_gridWaitEnds, 2);
  Convert2000::LastLoadFailure = Convert2000::TickCount();  // a failure just now blocks loads
  EXPECT_EQ(c.LoadParameterFile(path), 0);  // blocked: no file access, no cursor
  EXPECT_EQ(g_gridWaitBegins, 2);
  Convert2000::LastLoadFailure = 0;
}

TEST(DatumFormulas, AgreeWithCs2csThreeParameterShift) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs not installed";
  std::vector<CoordPair> points;
  for (double lon = 123; lon <= 153; lon += 6)
    for (double lat = 21; lat <= 49; lat += 7) points.emplace_back(lon, lat);
  const std::string tokyo = "+proj=longlat +ellps=bessel +towgs84=-146.414,507.337,680.507";
  const std::string grs80 = "+proj=longlat +ellps=GRS80 +towgs84=0,0,0";
  std::vector<CoordPair> forward = RunCs2cs(tokyo, grs80, points);
  ASSERT_EQ(forward.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    double lat = 0, lon = 0;
    EXPECT_EQ(TokyoToJgdFormula(points[i].second, points[i].first, &lat, &lon), 1);
    EXPECT_NEAR(lon, forward[i].first, 1e-8) << i;
    EXPECT_NEAR(lat, forward[i].second, 1e-8) << i;
    // The inverse makes its second pass from the height the first one left,
    // so that it lands on the Tokyo ellipsoid at height 0: it undoes the
    // forward formula.
    double t_lat = 0, t_lon = 0;
    JgdToTokyoFormula(points[i].second, points[i].first, &t_lat, &t_lon);
    TokyoToJgdFormula(t_lat, t_lon, &lat, &lon);
    EXPECT_NEAR(lon, points[i].first, 1e-9) << i;
    EXPECT_NEAR(lat, points[i].second, 1e-9) << i;
  }
}

TEST(DatumFormulas, SevenParametersAndGeocentric) {
  constexpr double kDeg = 3.14159265358979323846 / 180;
  double xyz[3];
  const EllipsoidRecord& grs = EllipsoidTable(1);
  GeodeticToGeocentric(35 * kDeg, 139 * kDeg, 100, xyz, grs);
  double lat = 0, lon = 0, h = 0;
  ASSERT_EQ(GeocentricToGeodetic(xyz, &lat, &lon, &h, grs), 1);
  EXPECT_NEAR(lat / kDeg, 35, 1e-10);
  EXPECT_NEAR(lon / kDeg, 139, 1e-12);
  EXPECT_NEAR(h, 100, 1e-4);
  double pole[3] = {0, 0, 6356752.3};
  EXPECT_EQ(GeocentricToGeodetic(pole, &lat, &lon, &h, grs), 0);
  // Identity parameters return the point; none gives the Tokyo shift.
  const double identity[7] = {0, 0, 0, 0, 0, 0, 1};
  _FPOINT out;
  double out_lat = 0;
  EXPECT_EQ(SevenParameterTransform(35 * kDeg, 139 * kDeg, &out_lat, &out, grs, grs, 7, identity), 1);
  EXPECT_NEAR(out_lat, 35, 1e-9);
  EXPECT_NEAR(out.x, 139, 1e-9);
  SevenParameterTransform(35 * kDeg, 139 * kDeg, &out_lat, &out, EllipsoidTable(0), grs, 0, nullptr);
  double f_lat = 0, f_lon = 0;
  TokyoToJgdFormula(35, 139, &f_lat, &f_lon);
  EXPECT_NEAR(out_lat, f_lat, 1e-12);
  EXPECT_NEAR(out.x, f_lon, 1e-12);
}

}  // namespace
