// The images of the project's wide-area image set as KML ground overlays:
// every shown layer's images from the last to the first, a degree image as a
// LatLonBox, a plane image as a gx:LatLonQuad whose corners cs2cs agrees
// with, the layer's blend alpha and transparent colour, hidden layers and
// images that do not load left out, and the PNG files beside the document
// (and inside a KMZ). xmllint, cs2cs, GDAL and Python's zip reader check the
// files.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/test_scratch.h"
#include "exchange/kml_export.h"
#include "kml_overlay_checks.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"

namespace {

using namespace kml_overlay_checks;

class KmlBackgroundOverlays : public ::testing::Test {
 protected:
  // A PNG image of w by h pixels of one colour (0xBBGGRR) over the rectangle,
  // in degrees or in plane zone IX, added to the layer.
  void AddImage(OrvWaiLayer* layer, const std::string& name, bool degrees, double x1, double y1, double x2,
                double y2, int w = 4, int h = 2, uint32_t color = 0x3060C0) {
    OrvImage image;
    ASSERT_TRUE(image.CreateDibFilled(w, h, 24, 0, nullptr, 1, color));
    image.SetBlock(BoxBlock(image.GetBlock(), degrees, x1, y1, x2, y2));
    image.Recompute();
    const std::u16string path = plat::FromUtf8(scratch.Path(name));
    ASSERT_TRUE(image.SaveFile(path, nullptr, nullptr));
    ASSERT_GE(layer->AddImage(&image, path.c_str()), 1);
  }
  // The set's next layer (a new set holds its empty layers already).
  OrvWaiLayer* AddLayer() { return project.GetWai()->GetLayer(nextLayer++); }
  std::string Save(const std::string& name) {
    KMLExport writer;
    writer.SetKindSwitches(0, 0, 0, 0, 0, 0);
    writer.SetOverlayOptions(0, 0, 1);
    const std::string path = scratch.Path(name);
    EXPECT_EQ(writer.Save(plat::FromUtf8(path), &project, QyArray<int>(), nullptr), 1);
    return path;
  }
  TestScratch scratch;
  OrvMgr project;
  int nextLayer = 0;
};

TEST_F(KmlBackgroundOverlays, ShownLayersGiveTheirImagesLastFirst) {
  OrvWaiLayer* shown = AddLayer();
  shown->Blend = 1;
  shown->Alpha = 128;
  AddImage(shown, "box.png", true, 139.5, 35.5, 139.75, 35.625);
  AddImage(shown, "quad.png", false, -6000, -35500, -5800, -35300, 3, 5);
  OrvWaiLayer* hidden = AddLayer();
  hidden->Hide = 1;
  AddImage(hidden, "hidden.png", true, 139, 35, 140, 36);
  OrvWaiLayer* opaque = AddLayer();
  AddImage(opaque, "gone.png", true, 139, 35, 140, 36);
  AddImage(opaque, "kept.png", true, 139.25, 35.25, 139.5, 35.5);
  std::filesystem::remove(scratch.Path("gone.png"));

  const std::string path = Save("wai.kml");
  const std::string kml = ReadText(path);
  EXPECT_TRUE(WellFormed(path)) << kml;
  // Layer 0's second image first, then its first; layer 1 is hidden, and
  // layer 2's first image does not load.
  const size_t quad = kml.find("<name>WI0-1</name>"), box = kml.find("<name>WI0-0</name>"),
               kept = kml.find("<name>WI2-1</name>");
  ASSERT_NE(quad, std::string::npos) << kml;
  ASSERT_NE(box, std::string::npos);
  ASSERT_NE(kept, std::string::npos);
  EXPECT_LT(quad, box);
  EXPECT_LT(box, kept);
  EXPECT_EQ(kml.find("WI1-"), std::string::npos);
  EXPECT_EQ(kml.find("WI2-0"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("wai.kml.files/WImg-2-0.png")));
  // The blended layer's alpha; the other layer's overlay is opaque.
  const std::string layer0 = kml.substr(quad, kept - quad), layer2 = kml.substr(kept);
  EXPECT_EQ(layer0.find("<color>80ffffff</color>"), layer0.find("<color>"));
  EXPECT_NE(layer2.find("<color>ffffffff</color>"), std::string::npos);
  // The degree image: a box without rotation.
  EXPECT_NE(kml.find("<north>35.625</north>"), std::string::npos);
  EXPECT_NE(kml.find("<west>139.5</west>"), std::string::npos);
  EXPECT_NE(kml.find("<east>139.75</east>"), std::string::npos);
  EXPECT_EQ(kml.find("<rotation>"), std::string::npos);
  // The plane image: its corners from lower-left counter-clockwise, as cs2cs
  // turns them into degrees.
  ExpectZoneIxQuad(layer0, scratch.Path(), -6000, -35500, -5800, -35300);
  // The images beside the document under the hrefs the overlays name.
  for (const auto& [name, size] : {std::pair<std::string, std::string>{"WImg-0-0.png", "4, 2"},
                                   {"WImg-0-1.png", "3, 5"}, {"WImg-2-1.png", "4, 2"}}) {
    EXPECT_NE(kml.find("<href>wai.kml.files/" + name + "</href>"), std::string::npos) << name;
    const std::string info = Gdalinfo(scratch.Path("wai.kml.files/" + name));
    EXPECT_NE(info.find("Size is " + size), std::string::npos) << info;
  }
  // GDAL's KML reader takes the document (it holds no placemarks).
  int status = 0;
  const std::string ogr = RunCommand("ogrinfo -ro -so '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << ogr;
}

TEST_F(KmlBackgroundOverlays, TransparentLayersKeyTheirColourOut) {
  OrvWaiLayer* keyed = AddLayer();
  keyed->Transparent = 1;
  keyed->ColorTP = 0x3060C0;
  AddImage(keyed, "keyed.png", true, 139.5, 35.5, 139.75, 35.625);
  OrvWaiLayer* plain = AddLayer();
  plain->ColorTP = 0x3060C0;
  AddImage(plain, "plain.png", true, 139.5, 35.5, 139.75, 35.625);
  Save("keyed.kml");
  // The keyed image gains an alpha band that is 0 everywhere (every pixel is
  // the key colour); the other stays three opaque bands.
  const std::string keyedInfo = Gdalinfo(scratch.Path("keyed.kml.files/WImg-0-0.png"), "-stats");
  const size_t band4 = keyedInfo.find("Band 4");
  ASSERT_NE(band4, std::string::npos) << keyedInfo;
  EXPECT_NE(keyedInfo.find("ColorInterp=Alpha", band4), std::string::npos) << keyedInfo;
  EXPECT_NE(keyedInfo.find("Maximum=0.000", band4), std::string::npos) << keyedInfo;
  const std::string plainInfo = Gdalinfo(scratch.Path("keyed.kml.files/WImg-1-0.png"));
  EXPECT_EQ(plainInfo.find("Band 4"), std::string::npos) << plainInfo;
  EXPECT_NE(plainInfo.find("Band 3"), std::string::npos) << plainInfo;
}

TEST_F(KmlBackgroundOverlays, AKmzCarriesTheImages) {
  AddImage(AddLayer(), "box.png", true, 139.5, 35.5, 139.75, 35.625);
  const std::string path = Save("wai.kmz");
  int status = 0;
  const std::string listing = RunCommand(
      "/usr/bin/python3 -c \"import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" '" +
          path + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("doc.kml\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("doc.kml.files/WImg-0-0.png"), std::string::npos) << listing;
  const std::string ogr = RunCommand("ogrinfo -ro -so '/vsizip/" + path + "/doc.kml' 2>&1", &status);
  EXPECT_EQ(status, 0) << ogr;
}

}  // namespace
