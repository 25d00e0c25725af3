// Wavelet-file headers without their pixels, as GDAL describes them: JPEG
// 2000 files made by gdal_translate placed as gdalinfo places them, the
// MrSID rectangle, and the information record's rules of place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "crs/coord_info.h"
#include "platform/plat_utf8.h"
#include "raster/gdal_raster_info.h"
#include "raster/orv_image.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

// Single quotes keep the shell from splitting or expanding a path; the text must hold no single
// quote itself, since that would end the quoting.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Google Test builds a new fixture object for each test, so the files one test makes are reached
// through its own profile_. The tests make an input with MakeJp2 and, where the expected place is
// not written out, ask GdalCorners for it.
class WaveletInfo : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  // A 40 x 30 JPEG 2000 of gdal_translate's with the options given.
  void MakeJp2(const std::string& name, const std::string& options) {
    const std::string png = Path("source.png");
    // The driver is forced with -of, so the content is JPEG 2000 whatever extension the name
    // carries. The && lets the translation run only once the PNG exists, and the exit status is 0
    // only if both steps succeed.
    const std::string command =
        "/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (40, 30), (9, 99, 199)).save('" + png +
        "')\" && gdal_translate -q -of JP2OpenJPEG " + options + " " + Quote(png) + " " + Quote(Path(name)) +
        " 2>/dev/null";
    // A fatal assertion leaves only this helper; the calling test carries on and fails again at
    // its read.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // gdalinfo's lower-left and upper-right corners.
  void GdalCorners(const std::string& name, double* ll, double* ur) {
    const std::string script = Path("corners.py");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before python runs it. It prints four numbers: lower-left x and y, then upper-right x
    // and y.
    std::ofstream(script) << "import json, sys\nc = json.load(sys.stdin)['cornerCoordinates']\n"
                             "print(*c['lowerLeft'], *c['upperRight'])\n";
    std::istringstream out(RunCommand("gdalinfo -json " + Quote(Path(name)) + " | /usr/bin/python3 " + Quote(script)));
    out >> ll[0] >> ll[1] >> ur[0] >> ur[1];
  }
  ScopedProfileFile profile_;
};

TEST_F(WaveletInfo, JpegTwoThousandIsPlacedAsGdalinfoPlacesItWithoutPixels) {
  // The -a_ullr numbers run upper-left x, y, then lower-right x, y. The first row thus has its
  // lower left at (-1000, 1700) and its upper right at (-600, 2000), 10 metres to a pixel. Zone 0
  // means the zone is not compared.
  struct Case {
    const char* name;
    const char* options;
    uint8_t type;
    int zone;
    int datum;
    int status;
  } cases[] = {
      {"plane.jp2", "-a_srs EPSG:6677 -a_ullr -1000 2000 -600 1700", kCoordPlane, 9, 2, 0x7000},
      {"jgd2000.j2k", "-a_srs EPSG:2451 -a_ullr 5000 -3000 5400 -3300", kCoordPlane, 9, 1, 0x7000},
      {"degrees.jp2", "-a_srs EPSG:6668 -a_ullr 139.5 36.25 139.9 36.0", kCoordDegrees, 0, 2, 0x7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeJp2(c.name, c.options);
    OrvImage image;
    BITMAPINFOHEADER header{};
    int status = 0;
    ASSERT_EQ(image.ReadGeoInfo(profile_.scratch.Wide(c.name), &header, &status), 1);
    EXPECT_EQ(image.GetDib(), nullptr) << "no pixels are read";
    EXPECT_EQ(header.biWidth, 40);
    EXPECT_EQ(header.biHeight, 30);
    // Three bands of 8 bits from the RGB source.
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(status, c.status);
    const CoordBlock& block = image.GetBlock();
    EXPECT_EQ(block.Type, c.type);
    EXPECT_EQ(block.JGD, c.datum);
    if (c.zone) EXPECT_EQ(block.RectKei, c.zone);
    double ll[2] = {}, ur[2] = {};
    GdalCorners(c.name, ll, ur);
    // Corner 0 is the lower left and corner 2 the upper right in both arrays; the type chooses
    // which array holds the place.
    const CoordPoint* corners = c.type == kCoordPlane ? block.RectQP : block.DegQP;
    // The tolerance follows the cell size, a millionth of a pixel: 400 / 40 = 10 gives 1e-5
    // metres, 0.4 / 40 = 0.01 gives 1e-8 degrees.
    const double pixel = (ur[0] - ll[0]) / 40;
    EXPECT_NEAR(corners[0].x, ll[0], 1e-6 * pixel);
    EXPECT_NEAR(corners[0].y, ll[1], 1e-6 * pixel);
    EXPECT_NEAR(corners[2].x, ur[0], 1e-6 * pixel);
    EXPECT_NEAR(corners[2].y, ur[1], 1e-6 * pixel);
    EXPECT_GE(image.GetWaveletRatio(), 1);
  }
}

TEST_F(WaveletInfo, MrSidRectanglesAndFilesGdalCannotDescribe) {
  // A MrSID driver is not among GDAL's here: the rectangle of a file GDAL
  // does describe stands in for one, placed as a degree system.
  MakeJp2("degrees.sid", "-a_srs EPSG:4326 -a_ullr -10 60 20 30");
  OrvImage image;
  int status = 0;
  ASSERT_EQ(image.ReadGeoInfo(profile_.scratch.Wide("degrees.sid"), nullptr, &status), 1);
  EXPECT_EQ(status, 0x7000);
  EXPECT_EQ(image.GetBlock().Type, kCoordDegrees);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[0].x, -10);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[0].y, 30);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[2].x, 20);
  EXPECT_DOUBLE_EQ(image.GetBlock().DegQP[2].y, 60);

  // The first two exist but hold plain text; the third is never written, so its open has nothing
  // to find.
  for (const char* name : {"noise.ecw", "noise.sid", "missing.jp2"}) {
    SCOPED_TRACE(name);
    if (std::string(name) != "missing.jp2") std::ofstream(Path(name)) << "not a wavelet file";
    OrvImage unknown;
    int code = 0;
    EXPECT_EQ(unknown.ReadGeoInfo(profile_.scratch.Wide(name), nullptr, &code), 0);
    EXPECT_EQ(code, 0);
  }
}

TEST(WaveletRecord, TextsGiveZonesAndSystems) {
  // In these rows flag 1 is common to all, 2 goes with a zone and 4 with a datum. A jgd of -1
  // leaves the datum uncompared, the missing 4 being the check; zone 0 does the same for the zone.
  struct Case {
    int units;
    const char* datum;
    const char* projection;
    int flags;
    uint8_t type;
    int zone;
    int jgd;
  } cases[] = {
      {kEcwCellMetres, "RAW", "2451", 1 | 2, kCoordPlane, 9, -1},          // the zone, no datum
      {kEcwCellMetres, "", "30169", 1 | 2, kCoordPlane, 9, -1},             // Tokyo's zone IX
      {kEcwCellMetres, "NOTACRS", "EPSG:6677", 1 | 2 | 4, kCoordPlane, 9, 2},  // through the CRS parser
      {kEcwCellMetres, "EPSG:2451", "2451", 1 | 2 | 4, kCoordPlane, 9, 1},
      {kEcwCellMetres, "TOKYO", "RAW", 1, kCoordPlane, 0, -1},
      {kEcwCellDegrees, "JGD2011", "GEODETIC", 1 | 4, kCoordDegrees, 0, 2},
      {kEcwCellDegrees, "WGS84", "GEODETIC", 1 | 4, kCoordDegrees, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.datum << " " << c.projection);
    EcwInfoRecord info;
    info.Width = 100, info.Height = 50, info.CellUnits = c.units;
    info.CellSizeX = c.units == kEcwCellDegrees ? 0.001 : 2.0;
    // Rows run downwards from the upper-left origin, hence the negative height. The plane rows end
    // at -1000 + 100 * 2 = -800 and 2000 - 50 * 2 = 1900, the degree rows at 139.6 and 35.95.
    info.CellSizeY = -info.CellSizeX;
    info.OriginX = c.units == kEcwCellDegrees ? 139.5 : -1000;
    info.OriginY = c.units == kEcwCellDegrees ? 36.0 : 2000;
    // strncpy adds a terminator only when the text is shorter than the count, so table texts must
    // stay under 15 characters.
    std::strncpy(info.Datum, c.datum, 15);
    std::strncpy(info.Projection, c.projection, 15);
    CoordBlock block{};
    // No row expects this value, so a matching datum must have been written by the conversion.
    block.JGD = 0xEE;
    EXPECT_EQ(EcwInfoToCoordBlock(info, &block), c.flags);
    EXPECT_EQ(block.Type, c.type);
    if (c.zone) EXPECT_EQ(block.RectKei, c.zone);
    if (c.jgd >= 0) EXPECT_EQ(block.JGD, c.jgd);
    if (c.type == kCoordPlane) {
      EXPECT_DOUBLE_EQ(block.RectQP[0].x, -1000);
      EXPECT_DOUBLE_EQ(block.RectQP[0].y, 1900);
      EXPECT_DOUBLE_EQ(block.RectQP[2].x, -800);
      EXPECT_DOUBLE_EQ(block.RectQP[2].y, 2000);
    } else {
      EXPECT_DOUBLE_EQ(block.DegQP[0].y, 35.95);
      EXPECT_DOUBLE_EQ(block.DegQP[2].x, 139.6);
    }
  }
  // Degree corners are held within the longitude and latitude ranges.
  EcwInfoRecord wide;
  wide.Width = 400, wide.Height = 200, wide.CellUnits = kEcwCellDegrees;
  // Unclamped, the rectangle would span -200 to 200 in x and -100 to 100 in y, past the limit on
  // all four sides.
  wide.CellSizeX = 1, wide.CellSizeY = -1, wide.OriginX = -200, wide.OriginY = 100;
  CoordBlock block{};
  EXPECT_EQ(EcwInfoToCoordBlock(wide, &block), 1);
  EXPECT_DOUBLE_EQ(block.DegQP[0].x, -180);
  EXPECT_DOUBLE_EQ(block.DegQP[0].y, -90);
  EXPECT_DOUBLE_EQ(block.DegQP[2].x, 180);
  EXPECT_DOUBLE_EQ(block.DegQP[2].y, 90);
  // A rectangle outside the degree ranges is a plane one.
  const double plane[4] = {-1000, 1700, -600, 2000};
  // The extent is ordered x minimum, y minimum, x maximum, y maximum. The block still carries the
  // degree rectangle's result, so the type has to be set anew here.
  SidExtentToCoordBlock(plane, &block);
  EXPECT_EQ(block.Type, kCoordPlane);
  EXPECT_DOUBLE_EQ(block.RectQP[2].y, 2000);
}

}  // namespace
