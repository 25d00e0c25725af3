// The project's image pictures as KML ground overlays: a degree picture as a
// LatLonBox with its rotation, a plane picture as a gx:LatLonQuad whose
// corners cs2cs agrees with, hidden pictures and other kinds left out, the
// last picture first, the PNG files beside the document. xmllint, cs2cs and
// GDAL check the files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../app/xvfb/cs2cs_degrees.h"
#include "ogr_table.h"
#include "../support/test_scratch.h"
#include "exchange/kml_export.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

OrvImage* Image(int w, int h) {
  auto* image = new OrvImage();
  image->CreateDibFilled(w, h, 24, 0, nullptr, 1, 0x3060C0);
  return image;
}

// A picture over the rectangle in a degree system or in plane zone IX.
OrvPicture* Picture(const char16_t* title, bool degrees, double x1, double y1, double x2, double y2) {
  auto* picture = new OrvPicture();
  picture->SetImage(Image(4, 2), kOrvPictureReleaseOld);
  picture->SetTitle(title);
  CoordBlock block = picture->GetBlock();
  block.Type = degrees ? kCoordDegrees : kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.RectRotMode = block.DegRotMode = 0;
  block.Rotated = 0;
  CoordPoint* corners = degrees ? block.DegQP : block.RectQP;
  corners[0] = _FPOINT(x1, y1, 0);
  corners[2] = _FPOINT(x2, y2, 0);
  picture->SetBlock(block);
  picture->Recompute();
  return picture;
}

bool WellFormed(const std::string& path) {
  int status = 0;
  RunCommand("xmllint --noout '" + path + "' 2>&1", &status);
  return status == 0;
}

TEST(KmlPictureOverlays, ShownImagePicturesBecomeGroundOverlaysLastFirst) {
  TestScratch scratch;
  OrvMgr project;
  OrvPicture* box = Picture(u"箱 <1>", true, 139.5, 35.5, 139.75, 35.625);
  box->SetRotation(0.5);
  box->AlphaFlag = 1;
  box->Alpha = 128;
  project.AddPicture(box);
  OrvPicture* quad = Picture(u"quad", false, -6000, -35500, -5800, -35300);
  project.AddPicture(quad);
  OrvPicture* hidden = Picture(u"hidden", false, -6000, -35500, -5800, -35300);
  hidden->SetStatus(0);
  project.AddPicture(hidden);
  auto* bar = new OrvPicture();
  bar->SetType(kOrvPictureScaleBar, kOrvPictureReleaseOld);
  project.AddPicture(bar);

  const std::string path = scratch.Path("pictures.kml");
  ASSERT_EQ(KmlSaveProjectPictures(project, plat::FromUtf8(path)), 1);
  const std::string kml = ReadText(path);
  EXPECT_TRUE(WellFormed(path)) << kml;
  // Two overlays, the later picture first.
  const size_t first = kml.find("<GroundOverlay>"), second = kml.find("<GroundOverlay>", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(kml.find("<GroundOverlay>", second + 1), std::string::npos);
  EXPECT_NE(kml.find("<name>quad</name>"), std::string::npos);
  EXPECT_LT(kml.find("<name>quad</name>"), kml.find("<name>箱 &lt;1&gt;</name>"));
  EXPECT_EQ(kml.find("hidden"), std::string::npos);
  EXPECT_EQ(kml.find("<Placemark>"), std::string::npos);
  // The degree picture: a box with the picture's rotation turned to degrees
  // and negated, and its alpha.
  EXPECT_NE(kml.find("<north>35.625</north>"), std::string::npos);
  EXPECT_NE(kml.find("<west>139.5</west>"), std::string::npos);
  EXPECT_NE(kml.find("<rotation>-28.648</rotation>"), std::string::npos);
  EXPECT_NE(kml.find("<color>80ffffff</color>"), std::string::npos);
  // The plane picture: four corners from lower-left counter-clockwise, as
  // cs2cs turns them into degrees.
  const std::regex coordinates("<coordinates>([^<]*)</coordinates>");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(kml, match, coordinates));
  std::istringstream corners(std::regex_replace(match[1].str(), std::regex(","), " "));
  const auto expected = Cs2csToDegrees(scratch.Path(), {{-6000, -35500}, {-5800, -35500}, {-5800, -35300}, {-6000, -35300}});
  ASSERT_EQ(expected.size(), 4u);
  for (const auto& [lon, lat] : expected) {
    double x = 0, y = 0;
    ASSERT_TRUE(corners >> x >> y);
    EXPECT_NEAR(x, lon, 1e-7);
    EXPECT_NEAR(y, lat, 1e-7);
  }
  // The images beside the document, under the hrefs the overlays name.
  for (const OrvPicture* picture : {box, quad}) {
    const std::string name = "PImg-" + std::to_string(picture->GetObjectId()) + ".png";
    EXPECT_NE(kml.find("<href>pictures.kml.files/" + name + "</href>"), std::string::npos);
    const std::string png = scratch.Path("pictures.kml.files/" + name);
    int status = 0;
    const std::string info = RunCommand("gdalinfo '" + png + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Size is 4, 2"), std::string::npos) << info;
  }
}

}  // namespace
