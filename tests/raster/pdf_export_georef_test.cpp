// The georeference of written pages: the GEO measure and LGIDict forms as
// gdalinfo reads them (datum, projection, corners), their texts, the
// registration read back by the PDF reader, and a second save writing the
// same registration.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_export.h"
#include "raster/pdf_registration.h"
#include "../support/plane_blocks.h"
#include "../support/scoped_profile_file.h"
#include "pdf_test_files.h"
#include "raster_test_util.h"

namespace {

// The picture is 100 by 80 pixels at 72 dpi, so a page written from it is 100 by 80 points, and a
// block 1000 m wide gives 10 m a point. SetDib hands back a bitmap that the caller has to free.
// Recompute comes last, once the picture, the resolution and the block are all in place.
std::unique_ptr<OrvImage> PlacedImage(const CoordBlock& block) {
  auto image = std::make_unique<OrvImage>();
  QyDibFree(image->SetDib(raster_test::SampleDib(100, 80, 24)));
  image->SetResolution(72);
  image->SetBlock(block);
  image->Recompute();
  return image;
}

// The block covers 1000 by 800 m, which is 10 m a pixel on the picture of PlacedImage. Setting
// RectKei to 0 and UtmZone to 54 turns the plane block into a UTM one. The datum codes, as the
// cases pair them with names, are 0 Tokyo, 1 JGD2000, 2 JGD2011 and 3 JGD2024.
CoordBlock UtmBlock(int datum) {
  CoordBlock block = TestPlaneBlock(400000, 3900000, 401000, 3900800);
  block.RectKei = 0;
  block.UtmZone = 54;
  block.JGD = static_cast<uint8_t>(datum);
  return block;
}

// Relabels a copy of the block. The coordinates are not converted, so the same numbers are then
// read in the other datum.
CoordBlock WithDatum(CoordBlock block, int datum) {
  block.JGD = static_cast<uint8_t>(datum);
  return block;
}

// gdalinfo's corners in the file's system (lower-left, upper-left,
// upper-right, lower-right) and its WKT.
void GdalInfo(const std::string& pdf, std::vector<double>* corners, std::string* wkt) {
  // The copy is cut at eight numbers, four x, y pairs. When gdalinfo finds fewer, the vector stays
  // short and the caller's size check reports it before anything is indexed.
  const std::vector<double> peer = pdf_test::PeerCorners(pdf);
  corners->assign(peer.begin(), peer.begin() + std::min<size_t>(8, peer.size()));
  *wkt = RunCommand("gdalsrsinfo -o wkt1 " + pdf_test::Quoted(pdf) + " 2>/dev/null");
}

// Each page is saved through OrvImage and its corners, as gdalinfo finds them, are compared one by
// one with the image's own. Both lists must therefore run lower-left, upper-left, upper-right,
// lower-right.
TEST(PdfExportGeoreference, PagesAsGdalinfoReadsThem) {
  ScopedProfileFile profile;
  struct Case {
    const char* name;
    CoordBlock block;
    // 1 writes the GEO measure, 0 the LGIDict.
    int geospatial;
    // Fragments that must occur somewhere in the WKT, in any order. The LGIDict rows ask for
    // ellipsoid and projection figures and not for a datum name.
    std::vector<std::string> wktParts;
    double tolerance;  // of the corners, in the system's units
  } cases[] = {
      {"JGD2011 zone IX, GEO", TestPlaneBlock(-10000, 19200, -9000, 20000), 1,
       {"JGD", "2011", "139.8333333", "0.9999", "36"}, 0.01},
      {"JGD2000 UTM 54N, GEO", UtmBlock(1), 1, {"JGD", "2000", "141", "0.9996", "500000"}, 0.01},
      {"Tokyo degrees, GEO", WithDatum(TestDegreeBlock(139, 35.6, 139.5, 36), 0), 1, {"Tokyo", "Bessel"}, 1e-7},
      {"JGD2024 zone IX, GEO", WithDatum(TestPlaneBlock(-10000, 19200, -9000, 20000), 3), 1,
       {"2024", "139.8333333", "6378137"}, 0.01},
      {"JGD2011 zone IX, LGIDict", TestPlaneBlock(-10000, 19200, -9000, 20000), 0,
       {"6378137", "298.257222101", "139.8333333", "0.9999", "36"}, 0.01},
      {"JGD2000 UTM 54N, LGIDict", UtmBlock(1), 0, {"6378137", "298.257222101", "141", "0.9996"}, 0.01},
      {"JGD2024 zone IX, LGIDict", WithDatum(TestPlaneBlock(-10000, 19200, -9000, 20000), 3), 0,
       {"6378137", "139.8333333"}, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's flag reaches the writer only through the profile, so it has to be written before
    // the save.
    QyWriteProfileInt(kPdfExportSection, u"Geospatial", c.geospatial);
    auto image = PlacedImage(c.block);
    const std::string pdf = profile.scratch.Path("placed.pdf");
    ASSERT_EQ(image->SaveFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
    std::vector<double> corners;
    std::string wkt;
    GdalInfo(pdf, &corners, &wkt);
    // The later loop reads eight numbers, so a shorter list must end the test here. The gdalinfo
    // command in the message runs only on failure.
    ASSERT_EQ(corners.size(), 8u) << RunCommand("gdalinfo " + pdf_test::Quoted(pdf) + " 2>&1");
    for (const std::string& part : c.wktParts) EXPECT_NE(wkt.find(part), std::string::npos) << part << " in " << wkt;
    _FPOINT ours[4];
    ASSERT_TRUE(image->GetCornerPoints(ours));
    for (int i = 0; i < 4; ++i) {
      // The peer's list is flat: corner i has its x at 2i and its y at 2i + 1. The tolerance of
      // 0.01 m is a thousandth of a 10 m pixel, and 1e-7 degrees is about a centimetre of
      // latitude.
      EXPECT_NEAR(corners[2 * i], ours[i].x, c.tolerance) << "corner " << i;
      EXPECT_NEAR(corners[2 * i + 1], ours[i].y, c.tolerance) << "corner " << i;
    }
  }
}

// The pieces are searched for in the raw bytes of the file, so spacing, number of decimals and
// line ends all count. The /CTM piece follows from the block: 1000 m over 100 points gives the
// scale 10, and the lower-left corner (-10000, 19200) gives the offset.
TEST(PdfExportGeoreference, TextsOfTheDictionaries) {
  ScopedProfileFile profile;
  struct Case {
    const char* name;
    CoordBlock block;
    int geospatial;
    // With 0 the arrays describe the page's corners in short form. With 4 they come from the
    // control points and carry fixed decimals.
    int controlPoints;
    std::vector<std::string> texts;
  } cases[] = {
      {"zone IX without control points", TestPlaneBlock(-10000, 19200, -9000, 20000), 1, 0,
       {"PROJCS[\"JGD2011_Japan_Zone_9\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,"
        "298.257222101]]",
        "PARAMETER[\"Central_Meridian\",139.8333333333333]", "PARAMETER[\"Scale_Factor\",0.9999]",
        "PARAMETER[\"Latitude_Of_Origin\",36]", "/LPTS [ 0 1 0 0 1 0 1 1  ]", "/Type /PROJCS"}},
      {"UTM 54 north", UtmBlock(1), 1, 0,
       {"PROJCS[\"JGD_2000_UTM_Zone_54N\"", "PARAMETER[\"Central_Meridian\",141.0]"}},
      {"Tokyo degrees", WithDatum(TestDegreeBlock(139, 35.6, 139.5, 36), 0), 1, 0,
       {"GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]]", "/Type /GEOGCS"}},
      {"four control points", WithDatum(TestDegreeBlock(139, 35.6, 139.5, 36), 2), 1, 4,
       {"/GPTS [ 35.600000000000 139.000000000000 36.000000000000 139.000000000000 36.000000000000 139.500000000000 "
        "35.600000000000 139.500000000000 ]",
        "/LPTS [ 0.0000000000 1.0000000000 0.0000000000 0.0000000000 1.0000000000 0.0000000000 1.0000000000 "
        "1.0000000000 ]"}},
      {"LGIDict of an axis-aligned plane page", TestPlaneBlock(-10000, 19200, -9000, 20000), 0, 0,
       {"/CTM [(10.000000000000) (0.000000000000) (0.000000000000) (10.000000000000) (-10000.000000000000) "
        "(19200.000000000000) ]",
        " /ProjectionType (TC)\r\n", " /OriginLatitude (36.000000000)\r\n", " /CentralMeridian (139.833333333)\r\n",
        " /ScaleFactor (0.999900000)\r\n", " /Datum << /Description (Japanese_Geodetic_Datum_2011)"}},
      {"LGIDict of Tokyo degrees", WithDatum(TestDegreeBlock(139, 35.6, 139.5, 36), 0), 0, 0,
       {" /ProjectionType (GEODETIC)\r\n", " /ProjectionType (GEOGRAPHIC)\r\n", " /Datum (TOY-A)\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyWriteProfileInt(kPdfExportSection, u"Geospatial", c.geospatial);
    auto image = PlacedImage(c.block);
    // Pixel positions count y from the top, and the order matches GetCornerPoints: lower-left
    // first, then clockwise. Divided by the picture's size they become the expected /LPTS, so
    // (100, 80) turns into 1 1 and (0, 80) into 0 1.
    const double pixels[4][2] = {{0, 80}, {0, 0}, {100, 0}, {100, 80}};
    _FPOINT corners[4];
    image->GetCornerPoints(corners);
    for (int i = 0; i < c.controlPoints; ++i) {
      OrvControlPoint point{};
      point.used = 1;
      point.pixel[0] = pixels[i][0], point.pixel[1] = pixels[i][1];
      // The map position is stored as longitude, latitude, while the expected /GPTS puts the
      // latitude first.
      point.map[0] = corners[i].x, point.map[1] = corners[i].y;
      point.weight = 1;
      image->SetControlPoint(i, point);
    }
    const std::string pdf = profile.scratch.Path("texts.pdf");
    ASSERT_EQ(image->SaveFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
    const std::string text = TestScratch::ReadFile(pdf);
    for (const std::string& piece : c.texts) EXPECT_NE(text.find(piece), std::string::npos) << piece;
    // Had the save scaled the stored points in place, point 2 would now hold 1 instead of 100, and
    // the second file would show 0.01 in /LPTS.
    if (c.controlPoints == 4) {
      // The positions stay in pixels: a second save writes the same arrays.
      EXPECT_DOUBLE_EQ(image->GetControlPoint(2)->pixel[0], 100);
      ASSERT_EQ(image->SaveFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
      for (const std::string& piece : c.texts) EXPECT_NE(TestScratch::ReadFile(pdf).find(piece), std::string::npos);
    }
  }
}

// Both forms the writer writes (the GEO measure, and the LGIDict with the
// geospatial flag 0) read back as the page's corners and zone.
TEST(PdfExportGeoreference, AWrittenPageReadsBack) {
  ScopedProfileFile profile;
  for (const int geospatial : {1, 0}) {
  SCOPED_TRACE(geospatial);
  QyWriteProfileInt(kPdfExportSection, u"Geospatial", geospatial);
  auto image = PlacedImage(TestPlaneBlock(-10000, 19200, -9000, 20000));
  const std::string pdf = profile.scratch.Path("back.pdf");
  ASSERT_EQ(image->SaveFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
  _FPOINT corners[4], degrees[4];
  int zone = 0, datum = 0;
  std::vector<OrvControlPoint> points;
  std::vector<double> parameters;
  // The reader gives the corners in degrees even though the page was placed in plane metres, hence
  // the conversion below before they are compared.
  EXPECT_EQ(PdfReadRegistrationFile(plat::FromUtf8(pdf), corners, &zone, &datum, &points, &parameters),
            kPdfRegTransverseMercator);
  EXPECT_EQ(zone, 9);
  EXPECT_EQ(datum, 2);
  // The only parameter is the central meridian of zone 9, 139 degrees 50 minutes. The size is
  // asserted because the next line indexes the vector.
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_DOUBLE_EQ(parameters[0], 139.8333333333333);
  // The conversion works on a separate CoordInfo, so the image keeps its plane block.
  CoordInfo inDegrees;
  inDegrees.SetBlock(image->GetBlock());
  ASSERT_TRUE(inDegrees.ConvertPlaneToDegrees());
  inDegrees.GetCornerPoints(degrees);
  for (int i = 0; i < 4; ++i) {
    // 1e-11 degrees is about a micrometre on the ground, so this allows for rounding only.
    EXPECT_NEAR(corners[i].x, degrees[i].x, 1e-11);
    EXPECT_NEAR(corners[i].y, degrees[i].y, 1e-11);
  }
  // Through the import the page is placed on those corners again.
  OrvImage reopened;
  // Opening the page rectifies it, which relies on the corner fit installed when the test program
  // starts.
  ASSERT_EQ(reopened.OpenFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
  EXPECT_EQ(reopened.GetBlock().JGD, 2);
  _FPOINT placed[4];
  reopened.GetCornerPoints(placed);
  // One pixel of the written picture in degrees of longitude: lower-left to upper-right, divided
  // by its 100 columns. The import resamples the page, so its corners are held only to this step,
  // and the same step serves for latitude.
  const double pixel = (degrees[2].x - degrees[0].x) / 100;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(placed[i].x, degrees[i].x, pixel);
    EXPECT_NEAR(placed[i].y, degrees[i].y, pixel);
  }
  }
}

}  // namespace
