// GeoPDFs written by GDAL over the layouts it writes (margins 0 to 60
// points, a picture turned by -90 to 180 degrees, both encodings: the ISO
// 32000 measure and the OGC best practice's LGIDict), sampled with a fixed
// seed by tests/raster/pdf_georef_sweep.py: the registration read from each
// file gives the page's corners where gdalinfo puts them (within 0.01 m),
// and so does the page placed by that registration. Pages of one to three
// viewports (a map and insets, every order, by tests/raster/pdf_viewports.py)
// are placed by the map, as gdalinfo places them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"

namespace {

// The sample of the sweep's product (7 margins x 55 rotations x 2
// encodings = 770): enough to meet every kind of layout in seconds.
constexpr int kSweepCases = 40;

// Metres between two longitude/latitude points a few kilometres apart.
double Metres(const _FPOINT& a, double lon, double lat) {
  constexpr double kMetresPerDegree = 6378137.0 * M_PI / 180;
  const double dx = (a.x - lon) * kMetresPerDegree * std::cos(lat * M_PI / 180), dy = (a.y - lat) * kMetresPerDegree;
  return std::hypot(dx, dy);
}

}  // namespace

TEST(PdfGeorefSweep, CornersOfEveryMarginRotationAndEncodingAreWhereGdalPutsThem) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v cs2cs >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's or PROJ's tools are not installed";
  TestScratch scratch;
  std::istringstream lines(RunCommand("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/pdf_georef_sweep.py' '" +
                                      scratch.Path() + "' " + std::to_string(kSweepCases) + " 2>/dev/null"));
  std::string line;
  int cases = 0, wrong = 0;
  while (std::getline(lines, line)) {
    std::istringstream row(line);
    std::string pdf, encoding;
    int margin = 0, rotation = 0;
    double want[8] = {};
    row >> pdf >> margin >> rotation >> encoding;
    for (double& v : want) row >> v;
    ASSERT_TRUE(row) << line;
    SCOPED_TRACE(::testing::Message() << "margin " << margin << " rotation " << rotation << " " << encoding);
    ++cases;
    _FPOINT corners[4];
    int zone = 0, datum = 0;
    std::vector<OrvControlPoint> points;
    std::vector<double> parameters;
    const int kind = PdfReadRegistrationFile(plat::FromUtf8(pdf), corners, &zone, &datum, &points, &parameters);
    ASSERT_GT(kind, kPdfRegNone);
    EXPECT_EQ(zone, 9);
    EXPECT_EQ(datum, kPdfDatumJgd2011);
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, Metres(corners[i], want[2 * i], want[2 * i + 1]));
    EXPECT_LT(worst, 0.01) << "registration corners";

    // The page placed by the registration (its picture of any size): its
    // corners in degrees.
    auto* page = new OrvImage;
    page->CreateDib(400, 300, 24, 0, nullptr, 0);
    OrvImage* placed = PdfApplyRegistration(page, kind, corners, zone, points, parameters, false);
    ASSERT_NE(placed, nullptr);
    _FPOINT placedCorners[4];
    ASSERT_TRUE(placed->GetCornersLonLat(placedCorners));
    double placedWorst = 0;
    for (int i = 0; i < 4; ++i)
      placedWorst = std::max(placedWorst, Metres(placedCorners[i], want[2 * i], want[2 * i + 1]));
    EXPECT_LT(placedWorst, 0.01) << "placed page";
    delete placed;
    if (worst >= 0.01 || placedWorst >= 0.01) ++wrong;
  }
  EXPECT_EQ(cases, kSweepCases);
  EXPECT_EQ(wrong, 0) << "of " << cases;
}

TEST(PdfGeorefSweep, PagesOfSeveralViewportsArePlacedByTheMapInEveryOrder) {
  if (std::system("command -v gdal_create >/dev/null 2>&1 && command -v cs2cs >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's or PROJ's tools are not installed";
  TestScratch scratch;
  std::istringstream lines(RunCommand("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/pdf_viewports.py' '" +
                                      scratch.Path() + "' 2>/dev/null"));
  std::string line;
  int cases = 0, wrong = 0;
  while (std::getline(lines, line)) {
    std::istringstream row(line);
    std::string pdf, order;
    double want[8] = {};
    row >> pdf >> order;
    for (double& v : want) row >> v;
    ASSERT_TRUE(row) << line;
    SCOPED_TRACE(order);
    ++cases;
    _FPOINT corners[4];
    int zone = 0, datum = 0;
    std::vector<OrvControlPoint> points;
    std::vector<double> parameters;
    const int kind = PdfReadRegistrationFile(plat::FromUtf8(pdf), corners, &zone, &datum, &points, &parameters);
    ASSERT_GT(kind, kPdfRegNone);
    EXPECT_EQ(zone, 9);
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, Metres(corners[i], want[2 * i], want[2 * i + 1]));
    EXPECT_LT(worst, 0.01) << "registration corners";
    if (worst >= 0.01) ++wrong;
  }
  // One viewport, two in both orders, three in all six.
  EXPECT_EQ(cases, 9);
  std::printf("viewport orders: %d of %d placed away from gdalinfo's corners\n", wrong, cases);
  EXPECT_EQ(wrong, 0);
}
