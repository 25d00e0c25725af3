// Raster images placed on four map corners, upright and turned, drawn by
// the renderer and by gdalwarp to the same extent and size: the pictures
// agree within a level on average and in every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/run_command.h"
#include "../../support/test_dib.h"
#include "../../support/dc_pixels.h"
#include "../../support/test_scratch.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "crs/view_transform.h"
#include "paint_project_fixture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/raster_geometry.h"

namespace {

constexpr int kImageW = 64, kImageH = 48, kViewW = 256, kViewH = 192;

uint32_t Colour(int x, int top) { return (static_cast<uint32_t>(4 * top) << 16) | (static_cast<uint32_t>(4 * x) << 8) | 100; }

// The image as a binary PPM, top row first.
void WritePpm(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kImageW << " " << kImageH << "\n255\n";
  for (int y = 0; y < kImageH; ++y)
    for (int x = 0; x < kImageW; ++x) {
      const uint32_t c = Colour(x, y);
      out.put(static_cast<char>(c >> 16)).put(static_cast<char>((c >> 8) & 0xFF)).put(static_cast<char>(c & 0xFF));
    }
}

// A VRT placing the PPM with its top-left corner at (x0, y0), columns along
// the angle and rows at right angles to them, `size` map units a pixel.
void WriteVrt(const std::string& path, const std::string& ppm, double x0, double y0, double size, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  std::ofstream out(path);
  char gt[256];
  std::snprintf(gt, sizeof gt, "%.12f, %.12f, %.12f, %.12f, %.12f, %.12f", x0, size * c, size * s, y0, size * s,
                -size * c);
  out << "<VRTDataset rasterXSize=\"" << kImageW << "\" rasterYSize=\"" << kImageH << "\">\n"
      << "  <GeoTransform>" << gt << "</GeoTransform>\n";
  for (int band = 1; band <= 3; ++band)
    out << "  <VRTRasterBand dataType=\"Byte\" band=\"" << band << "\"><SimpleSource><SourceFilename relativeToVRT=\"0\">"
        << ppm << "</SourceFilename><SourceBand>" << band << "</SourceBand></SimpleSource></VRTRasterBand>\n";
  out << "</VRTDataset>\n";
}

// A VRT of the PPM in the named system, axis-aligned, its top-left corner
// at (x0, y0) and (dx, dy) a pixel.
void WriteAxisVrt(const std::string& path, const std::string& ppm, double x0, double y0, double dx, double dy,
                  const char* srs) {
  std::ofstream out(path);
  char gt[256];
  std::snprintf(gt, sizeof gt, "%.12f, %.15f, 0, %.12f, 0, %.15f", x0, dx, y0, dy);
  out << "<VRTDataset rasterXSize=\"" << kImageW << "\" rasterYSize=\"" << kImageH << "\">\n"
      << "  <SRS>" << srs << "</SRS>\n  <GeoTransform>" << gt << "</GeoTransform>\n";
  for (int band = 1; band <= 3; ++band)
    out << "  <VRTRasterBand dataType=\"Byte\" band=\"" << band << "\"><SimpleSource><SourceFilename relativeToVRT=\"0\">"
        << ppm << "</SourceFilename><SourceBand>" << band << "</SourceBand></SimpleSource></VRTRasterBand>\n";
  out << "</VRTDataset>\n";
}

// EPSG:3857 metres of a longitude and latitude.
double MercatorX(double lon) { return 6378137.0 * lon * M_PI / 180; }
double MercatorY(double lat) { return 6378137.0 * std::log(std::tan(M_PI / 4 + lat * M_PI / 360)); }

// gdalwarp's picture of the VRT over the extent, as three bands of
// kViewW x kViewH bytes; empty when it gave none.
std::vector<unsigned char> Gdalwarp(TestScratch& scratch, const std::string& vrt, const std::string& extent,
                                    const std::string& options = "") {
  const std::string warped = scratch.Path("warped.bin");
  std::remove(warped.c_str());
  RunCommand("gdalwarp -q -overwrite -r near " + options + " -te " + extent + " -ts " + std::to_string(kViewW) + " " +
             std::to_string(kViewH) + " -of ENVI '" + vrt + "' '" + warped + "' 2>&1");
  std::ifstream in(warped, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Agreement {
  double mean = 0, worstRow = 0;
  long compared = 0, ours = 0, theirs = 0;
};

// Our picture against gdalwarp's where both have ink (blue is 100 inside
// the image): the mean level difference overall and in the worst row of
// more than 20 compared pixels.
Agreement Compare(HDC dc, const std::vector<unsigned char>& bands) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  Agreement a;
  if (!PlatDcReadPixels(dc, &px, &w, &h)) return a;
  double total = 0;
  for (int y = 0; y < kViewH; ++y) {
    double rowTotal = 0;
    long rowCount = 0;
    for (int x = 0; x < kViewW; ++x) {
      const size_t i = static_cast<size_t>(y) * kViewW + static_cast<size_t>(x);
      const int g[3] = {bands[i], bands[i + kViewW * kViewH], bands[i + 2 * kViewW * kViewH]};
      const uint32_t p = px[i];
      const int o[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                        static_cast<int>(p & 0xFF)};
      const bool gdalInk = g[2] != 0, ourInk = o[2] != 0;
      a.theirs += gdalInk, a.ours += ourInk;
      if (!gdalInk || !ourInk) continue;
      rowTotal += (std::abs(g[0] - o[0]) + std::abs(g[1] - o[1]) + std::abs(g[2] - o[2])) / 3.0, ++rowCount;
    }
    if (rowCount > 20) a.worstRow = std::max(a.worstRow, rowTotal / rowCount);
    total += rowTotal, a.compared += rowCount;
  }
  a.mean = a.compared > 0 ? total / a.compared : 0;
  return a;
}

void ExpectAgreement(const Agreement& a) {
  ASSERT_GT(a.compared, 1000);
  EXPECT_LT(a.mean, 1.0);
  EXPECT_LT(a.worstRow, 1.0);
  // Both cover the same area, give or take the edge pixels.
  EXPECT_NEAR(static_cast<double>(a.theirs), static_cast<double>(a.ours), 0.03 * a.theirs);
}

// A renderer over a black kViewW x kViewH surface showing the map
// rectangle one to one in x and y scale of its own.
struct WarpView {
  explicit WarpView(const QyRotRect& area) {
    dc = PlatCreateSurfaceDC(kViewW, kViewH, 96);
    PatBlt(dc, 0, 0, kViewW, kViewH, BLACKNESS);
    paint.dc = dc;
    paint.dpi = 96;
    paint.viewArea = area;
    paint.clientRect = QyDRect(0, 0, kViewW, kViewH);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  }
  ~WarpView() { DeleteDC(dc); }
  HDC dc = nullptr;
  OrvPaint paint;
};

}  // namespace

TEST(RasterWarpTest, ImagesOnFourCornersMatchGdalwarp) {
  TestScratch scratch;
  const std::string ppm = scratch.Path("image.ppm");
  WritePpm(ppm);
  PackedDib* dib = test_support::MakeDib24(kImageW, kImageH, Colour);
  struct Case {
    const char* what;
    double x0, y0, size, angleDegrees;
  } cases[] = {
      {"upright, enlarged four times", 0, 192, 4, 0},
      {"upright, part outside the view", -40, 150, 3.5, 0},
      {"turned 30 degrees", 60, 190, 2.5, 30},
      {"turned a quarter", 200, 10, 2.5, 90},
      {"turned 200 degrees", 200, 40, 2, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double a = c.angleDegrees * M_PI / 180, co = std::cos(a), si = std::sin(a);
    // Pixel (u, v) of the image lies at x0 + u s (cos, sin) + v s (sin, -cos).
    auto at = [&](double u, double v) {
      return _FPOINT(c.x0 + u * c.size * co + v * c.size * si, c.y0 + u * c.size * si - v * c.size * co);
    };
    const _FPOINT corners[4] = {at(0, kImageH), at(0, 0), at(kImageW, 0), at(kImageW, kImageH)};
    const std::string vrt = scratch.Path("image.vrt");
    WriteVrt(vrt, ppm, c.x0, c.y0, c.size, a);
    const std::vector<unsigned char> bands =
        Gdalwarp(scratch, vrt, "0 0 " + std::to_string(kViewW) + " " + std::to_string(kViewH));
    ASSERT_EQ(static_cast<size_t>(3 * kViewW * kViewH), bands.size()) << "gdalwarp gave no picture";
    const QyRotRect area{kViewW / 2.0, kViewH / 2.0, kViewW, kViewH, 0};
    {
      WarpView view(area);
      ASSERT_EQ(1, view.paint.DrawRasterImage(dib, corners, 0, 0, 0, 255));
      ExpectAgreement(Compare(view.dc, bands));
    }
    // The same image placed by its centre, size and angle.
    {
      SCOPED_TRACE("placed by centre, size and angle");
      WarpView view(area);
      QyRotRect placement;
      ExtentFromCorners(corners, &placement);
      EXPECT_NEAR(kImageW * c.size, placement.width, 1e-9);
      EXPECT_NEAR(kImageH * c.size, placement.height, 1e-9);
      placement.angle = a;
      ASSERT_EQ(1, view.paint.DrawRotatedRasterImage(dib, &placement, 0, 0, 0, 255, 0, a));
      ExpectAgreement(Compare(view.dc, bands));
    }
  }
  QyDibFree(dib);
}

// An image of sixty degrees of latitude: its rows in equal latitude steps on a
// Web Mercator view, and its rows in Web Mercator steps on a degree view,
// against gdalwarp into EPSG:3857 and EPSG:4326; drawn without saying how
// its rows are spaced, rows come out shifted.
TEST(RasterWarpTest, RowsSpacedForTheOtherKindOfViewAreResampledAsGdalwarpDoes) {
  TestScratch scratch;
  const std::string ppm = scratch.Path("image.ppm");
  WritePpm(ppm);
  PackedDib* dib = test_support::MakeDib24(kImageW, kImageH, Colour);
  const double lon0 = 139, lon1 = 141, lat0 = 0, lat1 = 60;
  const _FPOINT corners[4] = {_FPOINT(lon0, lat0), _FPOINT(lon0, lat1), _FPOINT(lon1, lat1), _FPOINT(lon1, lat0)};
  const QyRotRect area{140, 30, 3, 62, 0};
  char extent[160];
  struct Case {
    const char* what;
    bool webView;
    int flag;
  } cases[] = {{"degree rows on a Web Mercator view", true, OrvPaint::kRasterLatitudeRows},
               {"Web Mercator rows on a degree view", false, OrvPaint::kRasterWebMercatorRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string vrt = scratch.Path("rows.vrt");
    std::vector<unsigned char> bands;
    if (c.webView) {
      WriteAxisVrt(vrt, ppm, lon0, lat1, (lon1 - lon0) / kImageW, -(lat1 - lat0) / kImageH, "EPSG:4326");
      std::snprintf(extent, sizeof extent, "%.6f %.6f %.6f %.6f", MercatorX(138.5), MercatorY(-1), MercatorX(141.5),
                    MercatorY(61));
      bands = Gdalwarp(scratch, vrt, extent, "-t_srs EPSG:3857");
    } else {
      WriteAxisVrt(vrt, ppm, MercatorX(lon0), MercatorY(lat1), (MercatorX(lon1) - MercatorX(lon0)) / kImageW,
                   -(MercatorY(lat1) - MercatorY(lat0)) / kImageH, "EPSG:3857");
      bands = Gdalwarp(scratch, vrt, "138.5 -1 141.5 61", "-t_srs EPSG:4326");
    }
    ASSERT_EQ(static_cast<size_t>(3 * kViewW * kViewH), bands.size()) << "gdalwarp gave no picture";
    auto draw = [&](int flags) {
      auto view = std::make_unique<WarpView>(area);
      if (c.webView) {
        view->paint.viewTransform->Converter().SetMapping(area, view->paint.clientRect, 0, 1);
        view->paint.viewTransform->SetWebMercatorMode(1);
      }
      EXPECT_EQ(1, view->paint.DrawRasterImage(dib, corners, 0, 0, 0, 255, flags));
      return Compare(view->dc, bands);
    };
    // The rows are resampled at the image's own height and then drawn, two
    // nearest samplings: a row may take its neighbour (4 levels in one
    // channel, 4/3 on average), never one further away.
    const Agreement corrected = draw(c.flag);
    ASSERT_GT(corrected.compared, 1000);
    EXPECT_LT(corrected.mean, 1.0);
    EXPECT_LE(corrected.worstRow, 4.0 / 3 + 1e-9);
    EXPECT_NEAR(static_cast<double>(corrected.theirs), static_cast<double>(corrected.ours), 0.03 * corrected.theirs);
    // The other kind's flag, or none, leaves the rows shifted by several.
    EXPECT_GT(draw(0).worstRow, 3 * 4.0 / 3);
    EXPECT_GT(draw(c.flag ^ (OrvPaint::kRasterLatitudeRows | OrvPaint::kRasterWebMercatorRows)).worstRow, 3 * 4.0 / 3);
  }
  QyDibFree(dib);
}

// Spans below 0.4 degrees are drawn as they stand (0.6 / 0.2 falls just
// below 3); the corner frame is drawn once, in magenta.
TEST(RasterWarpTest, ShortSpansAreNotResampledAndTheFrameIsMagenta) {
  struct Case {
    double span;
    int steps;
  } cases[] = {{0.39, 1}, {0.4, 2}, {0.6, 2}, {5, 25}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.steps, WebMercatorRowSteps(c.span)) << c.span;
  PackedDib* dib = test_support::MakeDib24(kImageW, kImageH, Colour);
  WarpView framed(QyRotRect{kViewW / 2.0, kViewH / 2.0, kViewW, kViewH, 0});
  const _FPOINT corners[4] = {_FPOINT(20, 20), _FPOINT(20, 120), _FPOINT(220, 120), _FPOINT(220, 20)};
  PlatDcStartRecording(framed.dc);
  framed.paint.DrawRasterImage(dib, corners, 0, 0, 0, 255, OrvPaint::kRasterCornerFrame);
  EXPECT_EQ((std::vector<std::string>{"Polyline 5 20 172 20 172"}), PlatDcRecordLines(framed.dc, "Polyline"));
  EXPECT_EQ(0xFF00FFu, test_support::PixelAt(framed.dc, 120, 72));
  EXPECT_EQ(0xFF00FFu, test_support::PixelAt(framed.dc, 220, 120));
  QyDibFree(dib);
}

// Placed images: the extent of four corners, the scale of an image at its
// natural size, what the semi conversion does to an object's corners.
TEST(PlacedImages, ExtentsFromCornersAndTheVisiblePartOfATurnedImage) {
  auto turnedBy = [](double turn) {
    return [turn](double x, double y) {
      return _FPOINT(50 + x * std::cos(turn) - y * std::sin(turn), 20 + x * std::sin(turn) + y * std::cos(turn));
    };
  };
  const double turn = M_PI / 6;
  const auto turned = turnedBy(turn), clockwise = turnedBy(-1e-4);
  struct Case {
    const char* what;
    _FPOINT corners[4];
    double width, height, angle;
  } cases[] = {
      {"upright", {_FPOINT(0, 0), _FPOINT(0, 5), _FPOINT(10, 5), _FPOINT(10, 0)}, 10, 5, 0},
      {"turned 30 degrees", {turned(-5, -2), turned(-5, 2), turned(5, 2), turned(5, -2)}, 10, 4, turn},
      {"turned a little clockwise", {clockwise(-5, -2), clockwise(-5, 2), clockwise(5, 2), clockwise(5, -2)}, 10, 4,
       2 * M_PI - 1e-4},
      {"a parallelogram with upright sides: the smaller angle",
       {_FPOINT(0, 0.001), _FPOINT(0, 5.001), _FPOINT(10, 5), _FPOINT(10, 0)}, std::hypot(10, 0.001), 5, 0},
  };
  for (const Case& k : cases) {
    QyRotRect r;
    ExtentFromCorners(k.corners, &r);
    EXPECT_NEAR(k.width, r.width, 1e-9) << k.what;
    EXPECT_NEAR(k.height, r.height, 1e-6) << k.what;
    EXPECT_NEAR(k.angle, r.angle, 1e-9) << k.what;
    EXPECT_GE(r.angle, 0) << k.what;
  }
  // An image of 1000 x 500 pixels at its natural scale: scale 1; only what
  // falls into the view is visible.
  WarpView view(QyRotRect{kViewW / 2.0, kViewH / 2.0, kViewW, kViewH, 0});
  const QyRotRect placement{500, 250, 1000, 500, 0};
  const QyDRect image(0, 0, 1000, 500);
  QyDRect visible;
  double scale = 0;
  ASSERT_EQ(1, view.paint.GetVisibleSourceRectRotated(&placement, 0, 0, &image, &visible, &scale, 4));
  EXPECT_NEAR(1.0, scale, 1e-12);
  EXPECT_NEAR(0, visible.x1, 1e-9);
  EXPECT_NEAR(kViewW, visible.x2, 1e-9);
  EXPECT_NEAR(500 - kViewH, visible.y1, 1e-9);
  EXPECT_NEAR(500, visible.y2, 1e-9);
  const QyRotRect away{5000, 5000, 100, 100, 0};
  EXPECT_EQ(0, view.paint.GetVisibleSourceRectRotated(&away, 0, 0, &image, &visible, nullptr, 0));
}

TEST(PlacedImages, TheSemiConversionTurnsCornersIntoTheCurrentLayersSystem) {
  OrvLayer degrees;
  CoordBlock d = degrees.GetBlock();
  d.Type = kCoordDegrees;
  d.JGD = 2;
  d.DegQP[0] = _FPOINT(139, 35, 0), d.DegQP[1] = _FPOINT(139, 36, 0);
  d.DegQP[2] = _FPOINT(140, 36, 0), d.DegQP[3] = _FPOINT(140, 35, 0);
  degrees.SetBlock(d);
  degrees.Recompute();
  FakeProject project;
  project.AddLayer(&degrees);
  WarpView view(QyRotRect{kViewW / 2.0, kViewH / 2.0, kViewW, kViewH, 0});
  view.paint.project = &project;
  view.paint.settings.semiCoordConv = 1;
  // A plane object (zone IX) comes back in degrees, as its own conversion
  // gives them, with the extent in degrees.
  CoordInfo plane;
  CoordBlock b = plane.GetBlock();
  b.Type = kCoordPlane;
  b.RectKei = 9;
  b.JGD = 2;
  b.RectQP[0] = _FPOINT(-31000, -9000, 0), b.RectQP[1] = _FPOINT(-30000, -9000, 0);
  b.RectQP[2] = _FPOINT(-30000, -8000, 0), b.RectQP[3] = _FPOINT(-31000, -8000, 0);
  plane.SetBlock(b);
  plane.Recompute();
  QyRotRect extent;
  _FPOINT corners[4], expected[4];
  ASSERT_EQ(1, view.paint.GetExtentInLayerCrs(&plane, &extent, corners));
  ASSERT_TRUE(plane.GetCornersLonLat(expected));
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(expected[i].x, corners[i].x) << i;
    EXPECT_DOUBLE_EQ(expected[i].y, corners[i].y) << i;
  }
  EXPECT_GT(extent.cx, 139);
  EXPECT_LT(extent.width, 0.1);
  // Off: the object's own corners and extent.
  view.paint.settings.semiCoordConv = 0;
  view.paint.semiCoordConv = 0;
  ASSERT_EQ(1, view.paint.GetExtentInLayerCrs(&plane, &extent, corners));
  EXPECT_NEAR(1000, extent.width, 1e-6);
  // A paper object is never converted; no system: 0.
  view.paint.settings.semiCoordConv = 1;
  CoordInfo paper;
  CoordBlock p = paper.GetBlock();
  p.Type = kCoordPaper;
  paper.SetBlock(p);
  paper.Recompute();
  _FPOINT own[4];
  const int hasExtent = paper.GetCornerPoints(own);
  if (hasExtent) {
    ASSERT_EQ(1, view.paint.GetExtentInLayerCrs(&paper, &extent, corners));
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(own[i].x, corners[i].x);
  }
  EXPECT_EQ(0, view.paint.GetExtentInLayerCrs(nullptr, &extent, corners));
}
