// A layer's attached image as a KML ground overlay after the layer's
// placemarks: shown images only, the settings' alpha and transparent colour,
// the image title or "<layer>-Img", a kind folder of its own, and a plane
// layer's corners as cs2cs gives them. xmllint, cs2cs and GDAL check the
// files.
#include <gtest/gtest.h>

#include "../support/test_scratch.h"
#include "exchange/kml_export.h"
#include "kml_overlay_checks.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "platform/plat_utf8.h"
#include "project/orv_layer_images.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"

namespace {

using namespace kml_overlay_checks;

class KmlLayerImageOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    OrvSetLayerImageService(OrvRasterLayerImages());
    // The document folder is turned off so that each layer's folder is easy
    // to find.
    project.SetParam(u"foldername", u"@NoFolder");
  }

  // A layer over the rectangle (degrees, or plane zone IX) with an attached
  // image of w by h pixels of one colour, shown.
  OrvLayer* AddLayer(const char16_t* title, bool degrees, double x1, double y1, double x2, double y2, int w = 4,
                     int h = 2) {
    auto* layer = new OrvLayer();
    layer->SetTitle(title);
    layer->SetBlock(BoxBlock(layer->GetBlock(), degrees, x1, y1, x2, y2));
    auto* image = new OrvImage();
    EXPECT_TRUE(image->CreateDibFilled(w, h, 24, 0, nullptr, 1, 0x3060C0));
    layer->SetImage(image, u"attached.png", 0);
    layer->GetLayerBkImage().Disp = 1;
    project.AddLayer(layer);
    return layer;
  }
  std::string Save(KMLExport& writer, const std::string& name, int layers) {
    writer.SetOverlayOptions(1, 0, 0);
    QyArray<int> list;
    for (int i = 0; i < layers; ++i) list.Add(i);
    path = scratch.Path(name);
    EXPECT_EQ(writer.Save(plat::FromUtf8(path), &project, list, nullptr), 1);
    const std::string kml = ReadText(path);
    EXPECT_TRUE(WellFormed(path)) << kml;
    return kml;
  }
  // The text of the layer's folder.
  static std::string FolderOf(const std::string& kml, const std::string& title) {
    const size_t at = kml.find("<name>" + title + "</name>");
    if (at == std::string::npos) return {};
    return kml.substr(at, kml.find("\r\n </Folder>", at) - at);
  }

  // Takes the layer images' service away only after the project (declared
  // below it) has released the layers' images through it.
  struct ImageServiceScope {
    ~ImageServiceScope() { OrvSetLayerImageService({}); }
  } imageServices;
  TestScratch scratch;
  OrvMgr project;
  std::string path;
};

TEST_F(KmlLayerImageOverlay, ShownLayerImagesFollowTheirPlacemarks) {
  OrvLayer* blended = AddLayer(u"blended <1>", true, 139.5, 35.5, 139.75, 35.625);
  blended->GetLayerBkImage().AlphaOn = 1;
  blended->GetLayerBkImage().Alpha = 128;
  OrvLayer* titled = AddLayer(u"titled", false, -6000, -35500, -5800, -35300, 3, 5);
  titled->SetParam(u"ImageTitle", u"航空写真 & more");
  titled->GetLayerBkImage().Alpha = 128;  // without its flag: opaque
  OrvLayer* hidden = AddLayer(u"hidden", true, 139, 35, 140, 36);
  hidden->GetLayerBkImage().Disp = 0;
  KMLExport writer;
  const std::string kml = Save(writer, "layers.kml", 3);

  const std::string first = FolderOf(kml, "blended &lt;1&gt;");
  EXPECT_NE(first.find("<name>blended &lt;1&gt;-Img</name>"), std::string::npos) << kml;
  EXPECT_NE(first.find("<color>80ffffff</color>"), std::string::npos);
  EXPECT_NE(first.find("<north>35.625</north>"), std::string::npos);
  EXPECT_NE(first.find("<west>139.5</west>"), std::string::npos);
  const std::string blendedFile = "LImg-" + std::to_string(blended->GetObjectId()) + ".png";
  EXPECT_NE(first.find("<href>layers.kml.files/" + blendedFile + "</href>"), std::string::npos);
  EXPECT_NE(Gdalinfo(scratch.Path("layers.kml.files/" + blendedFile)).find("Size is 4, 2"), std::string::npos);

  const std::string second = FolderOf(kml, "titled");
  EXPECT_NE(second.find("<name>航空写真 &amp; more</name>"), std::string::npos) << kml;
  EXPECT_NE(second.find("<color>ffffffff</color>"), std::string::npos);
  ExpectZoneIxQuad(second, scratch.Path(), -6000, -35500, -5800, -35300);
  const std::string titledFile = "LImg-" + std::to_string(titled->GetObjectId()) + ".png";
  EXPECT_NE(Gdalinfo(scratch.Path("layers.kml.files/" + titledFile)).find("Size is 3, 5"), std::string::npos);

  EXPECT_EQ(FolderOf(kml, "hidden").find("GroundOverlay"), std::string::npos);
  EXPECT_NE(FolderOf(kml, "hidden"), "");
  // GDAL reads the layer folders.
  int status = 0;
  const std::string ogr = RunCommand("ogrinfo -ro -q '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << ogr;
  EXPECT_NE(ogr.find("titled"), std::string::npos) << ogr;
}

TEST_F(KmlLayerImageOverlay, KindFoldersAndTransparentColours) {
  OrvLayer* keyed = AddLayer(u"keyed", true, 139.5, 35.5, 139.75, 35.625);
  keyed->GetLayerBkImage().TransparentOn = 1;
  keyed->GetLayerBkImage().ColorTP = 0x3060C0;
  KMLExport writer;
  writer.kindFolders = 1;
  const std::string kml = Save(writer, "kinds.kml", 1);
  EXPECT_NE(kml.find("  <Folder>\r\n   <name>keyed（画像）</name>\r\n    <GroundOverlay>"), std::string::npos) << kml;
  EXPECT_LT(kml.find("</GroundOverlay>"), kml.find("</Folder>"));
  // Every pixel is the transparent colour: an alpha band of zeros.
  const std::string info = Gdalinfo(scratch.Path("kinds.kml.files/LImg-" + std::to_string(keyed->GetObjectId()) + ".png"), "-stats");
  const size_t band4 = info.find("Band 4");
  ASSERT_NE(band4, std::string::npos) << info;
  EXPECT_NE(info.find("Maximum=0.000", band4), std::string::npos) << info;
  // Without layerImages nothing of the image is written.
  KMLExport without;
  without.kindFolders = 1;
  without.SetOverlayOptions(0, 0, 0);
  QyArray<int> list;
  list.Add(0);
  ASSERT_EQ(without.Save(plat::FromUtf8(scratch.Path("without.kml")), &project, list, nullptr), 1);
  EXPECT_EQ(ReadText(scratch.Path("without.kml")).find("GroundOverlay"), std::string::npos);
}

}  // namespace
