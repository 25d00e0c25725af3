// Where images land on the map: world files, MapInfo .tab files and GeoTIFF
// keys, checked against the placement that GDAL's own tools report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/orv_error_codes.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_image_georef_files.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

bool HaveGdal() { return std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdalinfo >/dev/null 2>&1") == 0; }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The corners gdalinfo reports: upper left x y, lower right x y, and the
// EPSG code of the system (0 when none), one line.
struct GdalPlacement {
  // NaN stands for a corner that was not found, since 0 is a possible coordinate; it is checked
  // for before corners are compared.
  double ulx = NAN, uly = NAN, lrx = NAN, lry = NAN;
  int epsg = 0;
};

// Runs gdalinfo and lets a small Python script pick the corners and the EPSG code from its JSON.
// When no output comes, the placement keeps its NaN corners and code 0.
GdalPlacement GdalCorners(const std::string& path, const TestScratch& dir) {
  // The pattern takes an EPSG identifier only at the very end of the WKT, where the code of the
  // whole system stands; identifiers further inside belong to parts such as the datum. Twelve
  // decimals keep degrees well within the tolerance, which is 1e-9 for pixels of 0.001 degree.
  const std::string script =
      "import json,sys\n"
      "d=json.load(sys.stdin)\n"
      "c=d.get('cornerCoordinates',{})\n"
      "ul=c.get('upperLeft',[float('nan')]*2); lr=c.get('lowerRight',[float('nan')]*2)\n"
      "w=d.get('coordinateSystem',{}).get('wkt','')\n"
      "import re\n"
      "m=re.findall(r'ID\\[\"EPSG\",(\\d+)\\]\\]$', w.strip())\n"
      "print('%.12f %.12f %.12f %.12f %s' % (ul[0], ul[1], lr[0], lr[1], m[-1] if m else 0))\n";
  dir.Write("corners.py", script);
  const std::string out = RunCommand("gdalinfo -json " + Quote(path) + " 2>/dev/null | python3 " + Quote(dir.Path("corners.py")));
  GdalPlacement placement;
  std::istringstream in(out);
  in >> placement.ulx >> placement.uly >> placement.lrx >> placement.lry >> placement.epsg;
  return placement;
}

// The upper-left and lower-right corners of gdalinfo's JSON, read here.
GdalPlacement GdalCornersOfJson(const std::string& json) {
  GdalPlacement placement;
  // Finds the quoted key, then the first bracket after it, and reads two numbers with the comma
  // between them: [500.0, 900.0] gives 500 and 900. A missing key leaves both values NaN.
  auto pair = [&json](const char* key, double* x, double* y) {
    const size_t at = json.find(key);
    if (at == std::string::npos) return;
    std::istringstream in(json.substr(json.find('[', at) + 1));
    char comma;
    in >> *x >> comma >> *y;
  };
  pair("\"upperLeft\"", &placement.ulx, &placement.uly);
  pair("\"lowerRight\"", &placement.lrx, &placement.lry);
  return placement;
}

// Compares an image that holds its pixels with gdalinfo's corners. The block orders corners lower
// left, upper left, upper right, lower right, so the two that gdalinfo's placement holds are 1 and
// 3.
void ExpectCornersMatch(OrvImage& image, const GdalPlacement& gdal) {
  ASSERT_FALSE(std::isnan(gdal.ulx));
  const CoordBlock& block = image.GetBlock();
  // Degrees and plane coordinates sit in separate corner arrays; Type tells which one holds the
  // placement.
  const CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
  // A millionth of a pixel.
  const double tolerance = 1e-6 * std::fabs(gdal.lrx - gdal.ulx) / image.GetWidth();
  // For 64 pixels across 128 units the tolerance is 2e-6.
  EXPECT_NEAR(corners[1].x, gdal.ulx, tolerance);
  EXPECT_NEAR(corners[1].y, gdal.uly, tolerance);
  EXPECT_NEAR(corners[3].x, gdal.lrx, tolerance);
  EXPECT_NEAR(corners[3].y, gdal.lry, tolerance);
  _FPOINT map;
  // Stored corners could be right while the mapping from pixels used them wrongly, so the corner
  // of pixel 0, 0 is mapped as well.
  ASSERT_EQ(image.PixelToMap(_FPOINT(0, 0), &map), 1);
  EXPECT_NEAR(map.x, gdal.ulx, tolerance);
  EXPECT_NEAR(map.y, gdal.uly, tolerance);
}

class ImageGeoref : public ::testing::Test {
 protected:
  // Tests here write settings that change how files are placed, so each starts from a reset store
  // and a settings file in its own scratch directory.
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(dir.Wide("settings.ini").c_str());
  }
  // Keeps the settings of one test out of whatever runs next in the same process.
  void TearDown() override { QyResetProfileStore(); }
  // A 64 x 48 colour picture saved as "src.png", the source of GDAL's files.
  void SaveSampleSource(OrvImage* source) {
    source->SetDib(raster_test::SampleDib(64, 48, 24));
    // An ASSERT in a helper ends only the helper, so callers wrap this one in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(source->SaveFile(dir.Wide("src.png"), nullptr, nullptr), 1);
  }
  TestScratch dir;
};

// ---- World files --------------------------------------------------------------

TEST_F(ImageGeoref, WorldFilesPlaceUprightAndRotatedPictures) {
  struct Case {
    const char* text;
    bool rotated;
    std::vector<_FPOINT> corners;  // lower left, upper left, upper right, lower right
  };
  // A world file gives x per column, y per column, x per row, y per row and the centre of the
  // upper-left pixel. Upright, half a pixel takes 1000.5, 1999.5 to the corner 1000, 2000, and 100
  // x 50 pixels reach 1100, 1950. In the last case x also grows by 0.5 per row, so 50 rows move
  // the lower left to 1025.5; there the corners start at 1000.5, 1999.5 without the half pixel.
  const std::vector<Case> cases = {
      {"1.0\n0\n0\n-1.0\n1000.5\n1999.5\n", false, {{1000, 1950}, {1000, 2000}, {1100, 2000}, {1100, 1950}}},
      // Empty lines may stand before each number.
      {"1.0\n\n0\n0\n\n-1.0\n1000.5\n1999.5\n", false, {{1000, 1950}, {1000, 2000}, {1100, 2000}, {1100, 1950}}},
      {"1.0\n0\n0.5\n-1.0\n1000.5\n1999.5\n", true,
       {{1025.5, 1949.5}, {1000.5, 1999.5}, {1100.5, 1999.5}, {1125.5, 1949.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dir.Write("a.tfw", c.text);
    OrvImage image;
    // The picture's size must be known before the read, as the file holds only the pixel size and
    // one position.
    ASSERT_TRUE(image.CreateDib(100, 50, 8, 0, nullptr, 0));
    ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("a.tif"), &image, 0), 1);
    const CoordBlock& block = image.GetBlock();
    EXPECT_EQ(block.Type, kCoordPlane);
    EXPECT_EQ(block.Rotated, c.rotated ? 1 : 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(block.RectQP[i].x, c.corners[i].x) << i;
      EXPECT_DOUBLE_EQ(block.RectQP[i].y, c.corners[i].y) << i;
    }
    if (!c.rotated) EXPECT_EQ(image.GetRotation(), 0);
  }
}

TEST_F(ImageGeoref, WorldFileNamesAreTriedInOrderThenWithX) {
  OrvImage image;
  ASSERT_TRUE(image.CreateDib(10, 10, 24, 0, nullptr, 0));
  // The files appear in rising order of preference while the earlier ones stay: a.tifwx answers
  // only when alone, a.tifw beats it, and a.tfw beats both. The left edge, 500, 300 or 200, tells
  // which file was read.
  dir.Write("m/a.tifwx", "1\n0\n0\n-1\n500.5\n600.5\n");
  ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("m/a.tif"), &image, 0), 1);
  EXPECT_DOUBLE_EQ(image.GetBlock().RectQP[0].x, 500);
  dir.Write("m/a.tifw", "1\n0\n0\n-1\n300.5\n600.5\n");
  ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("m/a.tif"), &image, 0), 1);
  EXPECT_DOUBLE_EQ(image.GetBlock().RectQP[0].x, 300);
  dir.Write("m/a.tfw", "1\n0\n0\n-1\n200.5\n600.5\n");
  // The case of the extension does not matter: a.TIF still leads to a.tfw.
  ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("m/a.TIF"), &image, 0), 1);
  EXPECT_DOUBLE_EQ(image.GetBlock().RectQP[0].x, 200);
  // A world file named directly is the only candidate; short files do not count.
  dir.Write("m/b.jgw", "1\n0\n0\n");
  EXPECT_EQ(OrvImage::ReadWorldFile(dir.Wide("m/b.jgw"), &image, 0), 0);
  EXPECT_EQ(OrvImage::ReadWorldFile(dir.Wide("m/c.gif"), &image, 0), 0);
  // An image without a picture or stored header has no size to place.
  OrvImage empty;
  EXPECT_EQ(OrvImage::ReadWorldFile(dir.Wide("m/a.tif"), &empty, 0), 0);
}

TEST_F(ImageGeoref, LongitudeLatitudeRangesReadAsDegreesUnlessTurnedOff) {
  OrvImage image;
  ASSERT_TRUE(image.CreateDib(360, 180, 8, 0, nullptr, 0));
  // With pixels of 0.001 degree the left edge is 139.0005 - 0.0005 = 139 and the top 36; 360
  // columns and 180 rows then reach 139.36 and 35.82. Nothing in the file says degrees: the type
  // follows from values that lie in the longitude and latitude ranges.
  dir.Write("w.pgw", "0.001\n0\n0\n-0.001\n139.0005\n35.9995\n");
  ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("w.png"), &image, 0), 1);
  EXPECT_EQ(image.GetBlock().Type, kCoordDegrees);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[0].x, 139.0);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[0].y, 35.82);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[2].x, 139.36);
  // With the setting at 0 the same file and the same numbers stay plane coordinates.
  ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"CoordChangeFromXY", 0), 1);
  ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("w.png"), &image, 0), 1);
  EXPECT_EQ(image.GetBlock().Type, kCoordPlane);
}

TEST_F(ImageGeoref, SouthernUtmNorthingsComeDownByTenMillion) {
  OrvImage image;
  ASSERT_TRUE(image.CreateDib(100, 100, 8, 0, nullptr, 0));
  CoordBlock block = image.GetBlock();
  // The UTM zone has to be in the block before the read, since a world file names no coordinate
  // system.
  block.Type = kCoordPlane;
  block.RectKei = 0;
  block.UtmZone = 54;
  image.SetBlock(block);
  // The top edge is 9999995 + 5 = 10000000, the equator in southern northings, and becomes 0; 100
  // rows of 10 m lead down to -1000.
  dir.Write("s.tfw", "10\n0\n0\n-10\n500005\n9999995\n");
  ASSERT_EQ(OrvImage::ReadWorldFile(dir.Wide("s.tif"), &image, 0), 1);
  EXPECT_DOUBLE_EQ(image.GetBlock().RectQP[2].y, 0);
  EXPECT_DOUBLE_EQ(image.GetBlock().RectQP[0].y, -1000);
}

TEST(ImageGeorefText, RoundingHelpers) {
  EXPECT_DOUBLE_EQ(RoundToDecimals(1.23456789, 3), 1.235);
  // Values too large or too small to round come back unchanged: neighbouring doubles near 1e16 are
  // 2 apart, and 3e-11 must not turn into 0. A negative number of decimals also returns the value
  // as it is.
  EXPECT_DOUBLE_EQ(RoundToDecimals(1e16 + 0.3, 2), 1e16 + 0.3);
  EXPECT_DOUBLE_EQ(RoundToDecimals(3e-11, 2), 3e-11);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, -1), 2.5);
}

// ---- MapInfo .tab -------------------------------------------------------------

TEST_F(ImageGeoref, TabFilesSetCornersOrControlPoints) {
  const std::string head = "!table\n!version 300\nDefinition Table\n  File \"p.png\"\n  Type \"RASTER\"\n";
  // Central meridian 135 with scale 0.9996 and false easting 500000 is UTM zone 53, as 6 * 53 -
  // 183 = 135.
  const std::string coordSys = "  CoordSys Earth Projection 8, 104, \"m\", 135, 0, 0.9996, 500000, 0\n";
  OrvImage image;
  ASSERT_TRUE(image.CreateDib(200, 100, 24, 0, nullptr, 0));
  // The four pixel positions are exactly the corners of the 200 x 100 picture, so an upright
  // placement is expected from them and not control points.
  dir.Write("p.tab", head +
                         "  (1000,2000) (0,0) Label \"a\",\n  (1200,2000) (200,0) Label \"b\",\n"
                         "  (1200,1900) (200,100) Label \"c\",\n  (1000,1900) (0,100) Label \"d\"\n" +
                         coordSys);
  std::u16string name;
  // The image's name is passed and p.tab is found beside it; the name comes back with the quotes
  // it has in the file.
  ASSERT_EQ(OrvImage::ApplyMapInfoTab(dir.Wide("p.png"), &name, &image), 1);
  EXPECT_EQ(name, u"\"p.png\"");
  const CoordBlock& block = image.GetBlock();
  EXPECT_EQ(block.Type, kCoordPlane);
  EXPECT_EQ(block.JGD, 1);
  EXPECT_EQ(block.UtmZone, 53);
  EXPECT_EQ(block.RectKei, 0);
  EXPECT_DOUBLE_EQ(block.RectQP[0].x, 1000);
  EXPECT_DOUBLE_EQ(block.RectQP[0].y, 1900);
  EXPECT_DOUBLE_EQ(block.RectQP[2].x, 1200);
  EXPECT_DOUBLE_EQ(block.RectQP[2].y, 2000);

  // Five points: control points, 1 and 3 in slots 3 and 1, the fifth appended.
  dir.Write("q.tab", head +
                         "  (1000,2000) (0,0) Label \"a\",\n  (1200,2000) (200,0) Label \"b\",\n"
                         "  (1200,1900) (200,100) Label \"c\",\n  (1000,1900) (0,100) Label \"d\",\n" +
                         coordSys);
  OrvImage points;
  // On a picture of 50 rows the points at row 100 are not corners, and here they are expected as
  // control points.
  ASSERT_TRUE(points.CreateDib(200, 50, 24, 0, nullptr, 0));
  ASSERT_EQ(OrvImage::ApplyMapInfoTab(dir.Wide("q.png"), nullptr, &points), 1);
  // Counting the list from 0, point 1 at pixel 200, 0 is expected in slot 3, and point 3 at map
  // position 1000, 1900 in slot 1.
  EXPECT_EQ(double(points.GetControlPoint(3)->pixel[0]), 200);
  EXPECT_EQ(double(points.GetControlPoint(3)->pixel[1]), 0);
  EXPECT_EQ(double(points.GetControlPoint(1)->map[1]), 1900);
  EXPECT_EQ(points.GetControlPoint(1)->used, 1);

  // The system line before the points: no answer.
  dir.Write("r.tab", "Definition Table\n" + coordSys + "  Type \"RASTER\"\n  (1,2) (0,0)\n  (1,2) (1,0)\n"
                     "  (1,2) (1,1)\n  (1,2) (0,1)\n");
  EXPECT_EQ(OrvImage::ApplyMapInfoTab(dir.Wide("r.png"), nullptr, &points), 0);
}

// ---- Placement against GDAL ---------------------------------------------------

TEST_F(ImageGeoref, FilesMadeByGdalLoadWithTheirPlacement) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  OrvImage source;
  ASSERT_NO_FATAL_FAILURE(SaveSampleSource(&source));
  struct Case {
    const char* file;
    const char* options;
    int epsg;
  };
  // The numbers after -a_ullr are the left, top, right and bottom edges. Over 64 x 48 pixels they
  // give square pixels of 2, 10, 0.001 and 1 units, in the order listed.
  const std::vector<Case> cases = {
      {"geo.tif", "-of GTiff -a_srs EPSG:6677 -a_ullr -12000.25 36000.5 -11872.25 35904.5", 6677},
      // WGS 84's zone stays WGS 84's.
      {"utm.tif", "-of GTiff -a_srs EPSG:32654 -a_ullr 380000 3950000 380640 3949520", 32654},
      {"deg.tif", "-of GTiff -a_srs EPSG:6668 -a_ullr 139.5 35.75 139.564 35.702", 6668},
      {"photo.jpg", "-of JPEG -co WORLDFILE=YES -a_ullr 1000 2000 1064 1952", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(std::system(("gdal_translate -q " + std::string(c.options) + " " + Quote(dir.Path("src.png")) + " " +
                           Quote(dir.Path(c.file)))
                              .c_str()),
              0);
    // GDAL names its world files ".wld"; the names this program reads are
    // those the image types have (".jgw" for a JPEG).
    const std::string file = c.file;
    if (file.size() > 4 && file.substr(file.size() - 4) == ".jpg") {
      const std::string stem = dir.Path(file.substr(0, file.size() - 4));
      ASSERT_EQ(std::rename((stem + ".wld").c_str(), (stem + ".jgw").c_str()), 0);
    }
    OrvImage image;
    int status = 0;
    ASSERT_EQ(image.OpenFile(dir.Wide(c.file), &status, nullptr), 1);
    // Bit 0x1000 is expected from each file placed in this test, whether by keys, world file or
    // .tab; 0x6000 comes on top for the files with GeoTIFF keys.
    EXPECT_NE(status & 0x1000, 0);
    const GdalPlacement gdal = GdalCorners(dir.Path(c.file), dir);
    ExpectCornersMatch(image, gdal);
    if (c.epsg) {
      EXPECT_EQ(status & 0x6000, 0x6000);
      EXPECT_EQ(GeoTiffEpsgOf(image.GetBlock()), c.epsg);  // Japan's UTM zones go out with the JGD2000 codes
    }
  }

  // A JPEG placed by a .tab file (GDAL's PNG driver reads no .tab files).
  ASSERT_EQ(source.SaveFile(dir.Wide("tab.jpg"), nullptr, nullptr), 1);
  dir.Write("tab.tab", "!table\n!version 300\nDefinition Table\n  File \"tab.jpg\"\n  Type \"RASTER\"\n"
                       "  (500,900) (0,0) Label \"Pt 1\",\n  (564,900) (64,0) Label \"Pt 2\",\n"
                       "  (564,852) (64,48) Label \"Pt 3\",\n  (500,852) (0,48) Label \"Pt 4\"\n"
                       "  CoordSys Earth Projection 8, 104, \"m\", 141, 0, 0.9996, 500000, 0\n  Units \"m\"\n");
  OrvImage tab;
  int status = 0;
  ASSERT_EQ(tab.OpenFile(dir.Wide("tab.jpg"), &status, nullptr), 1);
  EXPECT_NE(status & 0x1000, 0);
  EXPECT_EQ(tab.GetBlock().UtmZone, 54);
  // gdalinfo finds tab.tab beside the JPEG too, so both sides place the picture from the same side
  // file.
  ExpectCornersMatch(tab, GdalCorners(dir.Path("tab.jpg"), dir));
}

// The header and place without the pixels: the same corners as gdalinfo,
// the size of the file, and no picture in memory.
TEST_F(ImageGeoref, ReadGeoInfoPlacesFilesAsGdalinfoWithoutReadingPixels) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  OrvImage source;
  ASSERT_NO_FATAL_FAILURE(SaveSampleSource(&source));
  struct Case {
    const char* file;
    const char* options;  // for gdal_translate; null: the source saved and a side file written
    const char* sideName;
    const char* sideText;
    // The exact value of the bits under 0xF000, so a picture placed by a side file must leave
    // 0x6000 unset.
    int status;
  };
  // Kept in a named string because the case below stores only its c_str() pointer, which must stay
  // valid through the loop.
  const std::string tab = "!table\n!version 300\nDefinition Table\n  File \"tab.jpg\"\n  Type \"RASTER\"\n"
                          "  (500,900) (0,0) Label \"Pt 1\",\n  (564,900) (64,0) Label \"Pt 2\",\n"
                          "  (564,852) (64,48) Label \"Pt 3\",\n  (500,852) (0,48) Label \"Pt 4\"\n"
                          "  CoordSys Earth Projection 8, 104, \"m\", 141, 0, 0.9996, 500000, 0\n  Units \"m\"\n";
  const std::vector<Case> cases = {
      {"geo.tif", "-of GTiff -a_srs EPSG:6677 -a_ullr -12000.25 36000.5 -11872.25 35904.5", nullptr, nullptr, 0x7000},
      {"deg.tif", "-of GTiff -a_srs EPSG:6668 -a_ullr 139.5 35.75 139.564 35.702", nullptr, nullptr, 0x7000},
      {"world.jpg", nullptr, "world.jgw", "2.0\n0\n0\n-2.0\n1001\n1999\n", 0x1000},
      {"world.bmp", nullptr, "world.bpw", "0.5\n0\n0\n-0.5\n-20000.25\n-30000.25\n", 0x1000},
      {"tab.jpg", nullptr, "tab.tab", tab.c_str(), 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.options) {
      ASSERT_EQ(std::system(("gdal_translate -q " + std::string(c.options) + " " + Quote(dir.Path("src.png")) + " " +
                             Quote(dir.Path(c.file))).c_str()), 0);
    } else {
      ASSERT_EQ(source.SaveFile(dir.Wide(c.file), nullptr, nullptr), 1);
      dir.Write(c.sideName, c.sideText);
    }
    OrvImage image;
    BITMAPINFOHEADER header{};
    int status = 0;
    ASSERT_EQ(image.ReadGeoInfo(dir.Wide(c.file), &header, &status), 1);
    EXPECT_EQ(image.GetDib(), nullptr);
    EXPECT_EQ(header.biWidth, 64);
    EXPECT_EQ(std::abs(header.biHeight), 48);
    EXPECT_EQ(status & 0xF000, c.status);
    const GdalPlacement gdal = GdalCornersOfJson(RunCommand("gdalinfo -json " + Quote(dir.Path(c.file)) + " 2>/dev/null"));
    ASSERT_FALSE(std::isnan(gdal.ulx));
    const CoordBlock& block = image.GetBlock();
    const CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
    // ExpectCornersMatch cannot serve here: it divides by GetWidth(), which is 0 without a
    // picture, so the known width of 64 is used.
    const double tolerance = 1e-6 * std::fabs(gdal.lrx - gdal.ulx) / 64;
    EXPECT_NEAR(corners[1].x, gdal.ulx, tolerance);
    EXPECT_NEAR(corners[1].y, gdal.uly, tolerance);
    EXPECT_NEAR(corners[3].x, gdal.lrx, tolerance);
    EXPECT_NEAR(corners[3].y, gdal.lry, tolerance);
  }
  // Types without a header reader here, and files that do not open.
  dir.Write("w.ecw", "not a wavelet file");
  OrvImage none;
  EXPECT_EQ(none.ReadGeoInfo(dir.Wide("w.ecw"), nullptr, nullptr), 0);
  EXPECT_EQ(none.ReadGeoInfo(dir.Wide("missing.tif"), nullptr, nullptr), 0);
  // Through the GeoTIFF layer ("LibTIFF" 1, the default) and through the
  // kit's reader (0), a placed page keeps its citation, the whole
  // GeoAsciiParams text as tiffinfo prints it; what the layer cannot open as
  // a TIFF answers 0.
  const std::string listed = RunCommand("tiffinfo " + Quote(dir.Path("geo.tif")) + " 2>/dev/null");
  const size_t at = listed.find("Tag 34737: ");
  ASSERT_NE(at, std::string::npos) << listed;
  const size_t end = listed.find('\n', at);
  // The marker "Tag 34737: " is 11 characters long, so the text starts at at + 11 and runs to the
  // end of the line without its newline.
  const std::u16string citation = plat::FromUtf8(listed.substr(at + 11, end - at - 11));
  dir.Write("text.tif", "not a TIFF");
  for (int libTiff : {1, 0}) {
    SCOPED_TRACE(libTiff);
    QyWriteProfileInt(u"SystemEnvMgr", u"LibTIFF", libTiff);
    OrvImage placed;
    ASSERT_EQ(placed.ReadGeoInfo(dir.Wide("geo.tif"), nullptr, nullptr), 1);
    EXPECT_EQ(placed.GetParam(u"GTCitationGeoKey", u""), citation);
    EXPECT_EQ(placed.GetGeoTiffOption(), 1);
    EXPECT_EQ(none.ReadGeoInfo(dir.Wide("text.tif"), nullptr, nullptr), 0);
  }
}

// The name as a map-sheet code, only when the setting allows it.
TEST_F(ImageGeoref, CoordFromFileNameFollowsItsSetting) {
  OrvImage image;
  EXPECT_EQ(OrvImage::CoordFromFileName(u"/m/5339.tif", &image), 0);  // "NoCoordFromName" defaults to 1
  QyWriteProfileInt(u"SystemEnvMgr", u"NoCoordFromName", 0);
  // The test never creates this path, as the position comes from the name alone.
  ASSERT_EQ(OrvImage::CoordFromFileName(u"/m/5339.tif", &image), 1);
  QyDRect box;
  ASSERT_TRUE(image.GetBoundingRect(&box));
  EXPECT_NEAR(box.x1, 139.0, 1e-9);  // the first mesh 5339: 139-140 E, 35.333-36 N
  // The first two digits give the latitude, 53 / 1.5 = 35.333, and the last two the longitude, 39
  // + 100 = 139.
  EXPECT_NEAR(box.y1, 53.0 / 1.5, 1e-9);
  EXPECT_EQ(OrvImage::CoordFromFileName(u"/m/notacode.tif", &image), 0);
}

TEST_F(ImageGeoref, SavedImagesOpenInGdalWithTheSamePlacementAndPixels) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  OrvImage image;
  image.SetDib(raster_test::SampleDib(80, 60, 24));
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.UtmZone = 0;
  block.Rotated = 0;
  // Only the lower left and upper right are set, 80 x 60 units for one unit per pixel. The block
  // is not rotated, so the other two follow from them, and those, 1 and 3, are what
  // ExpectCornersMatch reads.
  block.RectQP[0] = _FPOINT(-12000, 35940);
  block.RectQP[2] = _FPOINT(-11920, 36000);
  image.SetBlock(block);
  ASSERT_EQ(image.SaveFile(dir.Wide("out.tif"), nullptr, nullptr), 1);
  const GdalPlacement gdal = GdalCorners(dir.Path("out.tif"), dir);
  EXPECT_EQ(gdal.epsg, 6677);
  ExpectCornersMatch(image, gdal);
  // GDAL's own decoding of our file, re-encoded losslessly, gives our pixels.
  ASSERT_EQ(std::system(("gdal_translate -q -of PNG " + Quote(dir.Path("out.tif")) + " " + Quote(dir.Path("back.png"))).c_str()), 0);
  OrvImage back;
  ASSERT_EQ(back.OpenFile(dir.Wide("back.png"), nullptr, nullptr), 1);
  raster_test::ExpectSamePicture(image.GetDib(), back.GetDib());

  // JPEG: within the codec's tolerance, at the quality asked for, on a
  // smooth picture (noise is no fair test of a lossy codec).
  uint8_t* rows = image.GetBits();
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      uint8_t* p = rows + y * image.GetRowBytes() + 3 * x;
      p[0] = static_cast<uint8_t>(3 * x), p[1] = static_cast<uint8_t>(4 * y), p[2] = static_cast<uint8_t>(2 * (x + y));
    }
  }
  image.SetJpegQuality(95);
  ASSERT_EQ(image.SaveFile(dir.Wide("out.jpg"), nullptr, nullptr), 1);
  ASSERT_EQ(std::system(("gdal_translate -q -of PNG " + Quote(dir.Path("out.jpg")) + " " + Quote(dir.Path("jback.png"))).c_str()), 0);
  OrvImage jpeg;
  ASSERT_EQ(jpeg.OpenFile(dir.Wide("jback.png"), nullptr, nullptr), 1);
  // Size and depth are asserted first, because the loop reads 80 x 60 pixels from this picture.
  ASSERT_EQ(jpeg.GetWidth(), 80);
  ASSERT_EQ(jpeg.GetBitCount(), 24);
  double total = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      const uint32_t a = raster_test::PixelColour(image.GetDib(), x, y), b = raster_test::PixelColour(jpeg.GetDib(), x, y);
      for (int k = 0; k < 3; ++k) total += std::abs(static_cast<int>((a >> (8 * k)) & 255) - static_cast<int>((b >> (8 * k)) & 255));
    }
  }
  // The mean is taken over 80 * 60 * 3 = 14400 channel values, so the sum must stay below 28800.
  // Single pixels may differ by more.
  EXPECT_LT(total / (80 * 60 * 3), 2.0);
  // And our own reader reads our JPEG like GDAL does.
  OrvImage ours;
  ASSERT_EQ(ours.OpenFile(dir.Wide("out.jpg"), nullptr, nullptr), 1);
  // No tolerance is allowed here: both decoders start from the same JPEG file and must agree on
  // the picture.
  raster_test::ExpectSamePicture(jpeg.GetDib(), ours.GetDib());
}

}  // namespace
