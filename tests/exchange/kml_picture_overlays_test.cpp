// The project's image pictures as KML ground overlays: a degree picture as a
// LatLonBox with its rotation, a plane picture as a gx:LatLonQuad whose
// corners cs2cs agrees with, hidden pictures and other kinds left out, the
// last picture first, the PNG files beside the document. xmllint, cs2cs and
// GDAL check the files.
#include <gtest/gtest.h>

#include "../support/test_scratch.h"
#include "exchange/kml_export.h"
#include "kml_overlay_checks.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

using namespace kml_overlay_checks;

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
  picture->SetBlock(BoxBlock(picture->GetBlock(), degrees, x1, y1, x2, y2));
  picture->Recompute();
  return picture;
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
  ExpectZoneIxQuad(kml, scratch.Path(), -6000, -35500, -5800, -35300);
  // The images beside the document, under the hrefs the overlays name.
  for (const OrvPicture* picture : {box, quad}) {
    const std::string name = "PImg-" + std::to_string(picture->GetObjectId()) + ".png";
    EXPECT_NE(kml.find("<href>pictures.kml.files/" + name + "</href>"), std::string::npos);
    const std::string info = Gdalinfo(scratch.Path("pictures.kml.files/" + name));
    EXPECT_NE(info.find("Size is 4, 2"), std::string::npos) << info;
  }
}

}  // namespace
