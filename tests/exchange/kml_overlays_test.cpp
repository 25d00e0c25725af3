// KML ground overlays: the LatLonBox of an unrotated degree image with its
// rotation, the gx:LatLonQuad of a plane image's converted corners in KML's
// order, the alpha colour, escaped names and hrefs, well-formed output, and
// the PNG of an image with a transparent colour.
#include "exchange/kml_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "ogr_table.h"
#include "raster/orv_image.h"

namespace {

CoordInfo DegreeBox(double west, double south, double east, double north) {
  CoordInfo coords;
  CoordBlock& block = coords.Block();
  block.Type = kCoordDegrees;
  block.JGD = 2;
  const _FPOINT corners[4] = {{west, south}, {west, north}, {east, north}, {east, south}};
  for (int i = 0; i < 4; ++i) block.DegQP[i] = corners[i];
  coords.Recompute();
  return coords;
}

}  // namespace

TEST(KmlOverlays, UnrotatedDegreeImageIsABoxWithThePictureRotation) {
  CoordInfo coords = DegreeBox(139.5, 35.25, 139.75, 35.5);
  // A picture turned by 0.5 radians is written turned back in degrees.
  const double rotation = -(0.5 * 180 / std::numbers::pi);
  const std::string text = KmlGroundOverlay(coords, 1, u"付箋紙 <A&B>", u"a.kml.files/PImg-7.png", 128, rotation);
  EXPECT_EQ(text,
            "  <GroundOverlay>\r\n"
            "   <name>付箋紙 &lt;A&amp;B&gt;</name>\r\n"
            "   <color>80ffffff</color>\r\n"
            "   <drawOrder>1</drawOrder>\r\n"
            "   <Icon>\r\n"
            "    <href>a.kml.files/PImg-7.png</href>\r\n"
            "   </Icon>\r\n"
            "   <LatLonBox>\r\n"
            "    <north>35.5</north>\r\n"
            "    <south>35.25</south>\r\n"
            "    <east>139.75</east>\r\n"
            "    <west>139.5</west>\r\n"
            "    <rotation>-28.648</rotation>\r\n"
            "   </LatLonBox>\r\n"
            "  </GroundOverlay>\r\n");
  // No rotation line at 0, no name line for an empty name, opaque as ff.
  const std::string plain = KmlGroundOverlay(coords, 0, u"", u"x&y.png", 255, 0);
  EXPECT_EQ(plain.find("<rotation>"), std::string::npos);
  EXPECT_EQ(plain.find("<name>"), std::string::npos);
  EXPECT_NE(plain.find("<color>ffffffff</color>"), std::string::npos);
  EXPECT_NE(plain.find("<href>x&amp;y.png</href>"), std::string::npos);
}

TEST(KmlOverlays, PlaneImageIsAQuadOfItsConvertedCorners) {
  CoordInfo coords;
  CoordBlock& block = coords.Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  // Lower-left, upper-left, upper-right, lower-right around zone 9's origin.
  const _FPOINT corners[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  for (int i = 0; i < 4; ++i) block.RectQP[i] = corners[i];
  coords.Recompute();
  const std::string text = KmlGroundOverlay(coords, 0, u"P", u"p.png", 255, 12.5);
  EXPECT_EQ(text.find("<rotation>"), std::string::npos) << text;
  const size_t start = text.find("<coordinates>"), end = text.find("</coordinates>");
  ASSERT_NE(start, std::string::npos) << text;
  // Counter-clockwise from lower-left: lower-left, lower-right, upper-right, upper-left.
  std::vector<std::pair<double, double>> read;
  std::istringstream pairs(text.substr(start + 13, end - start - 13));
  std::string pair;
  while (pairs >> pair) {
    const size_t comma = pair.find(',');
    read.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  ASSERT_EQ(read.size(), 4u);
  EXPECT_NEAR(read[0].first, 139 + 50.0 / 60, 1e-8);  // zone 9's origin
  EXPECT_NEAR(read[0].second, 36, 1e-8);
  EXPECT_GT(read[1].first, read[0].first);   // lower-right: east of it
  EXPECT_GT(read[2].second, read[1].second);  // upper-right: north of that
  EXPECT_LT(read[3].first, read[2].first);   // upper-left: west again
  // A document made of it is well-formed.
  TestScratch scratch;
  const std::string kml = scratch.Write(
      "quad.kml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                  "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\r\n<Document>\r\n" +
                      text + "</Document>\r\n</kml>\r\n");
  if (std::system("xmllint --version > /dev/null 2>&1") == 0) {
    int status = 0;
    RunCommand("xmllint --noout '" + kml + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
}

TEST(KmlOverlays, TransparentColourBecomesAlphaInThePng) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  TestScratch scratch;
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(4, 2, 24, 0, nullptr, 1, 0xffffff), 1);
  image.GetBits()[0] = 0;  // one pixel of the bottom row: blue 0, so not the key
  const std::string path = scratch.Path("img.png");
  ASSERT_EQ(KmlSaveImagePng(&image, plat::FromUtf8(path), 1, 0xffffff), 1);
  EXPECT_EQ(image.GetBitCount(), 24);  // the image itself is unchanged
  const std::string alpha =
      RunCommand("convert '" + path + "' -format '%[fx:p{1,1}.a] %[fx:p{0,1}.a]' info: 2>&1");
  EXPECT_EQ(alpha, "0 1") << alpha;
  ASSERT_EQ(KmlSaveImagePng(&image, plat::FromUtf8(scratch.Path("plain.png")), 0, 0xffffff), 1);
  EXPECT_EQ(RunCommand("convert '" + scratch.Path("plain.png") + "' -format '%[fx:p{1,1}.a]' info: 2>&1"), "1");
}

TEST(KmlOverlays, UnitNames) {
  EXPECT_STREQ(KmlUnitsName(1), "pixels");
  EXPECT_STREQ(KmlUnitsName(2), "insetPixels");
  EXPECT_STREQ(KmlUnitsName(0), "fraction");
  EXPECT_STREQ(KmlUnitsName(7), "fraction");
}
