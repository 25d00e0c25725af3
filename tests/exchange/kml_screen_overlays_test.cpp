// Screen overlays in the KML document: after the document folder, each shown
// overlay with a picture as a ScreenOverlay with its anchors, units and size,
// its picture written as "image-<n>.png" (translucent, keyed or plain), and
// the others left out. xmllint and GDAL check the files.
#include <gtest/gtest.h>

#include "../support/test_scratch.h"
#include "core/orv_screen_overlay.h"
#include "exchange/kml_export.h"
#include "kml_overlay_checks.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"

namespace {

using namespace kml_overlay_checks;

// A 24-bit picture of w by h pixels: the left half the colour 0xBBGGRR, the
// right half white.
PackedDib* Picture(int w, int h, uint32_t color) {
  OrvImage image;
  image.CreateDibFilled(w, h, 24, 0, nullptr, 1, 0xFFFFFF);
  PackedDib* dib = image.DetachDib();
  uint8_t* bits = QyDibBits(dib);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bits + static_cast<size_t>(y) * QyDibStride(24ull * w);
    for (int x = 0; x < w / 2; ++x) {
      row[3 * x] = static_cast<uint8_t>(color >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(color >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(color);
    }
  }
  return dib;
}

std::string Stats(const std::string& path) { return Gdalinfo(path, "-stats"); }

// The "Minimum=…,Maximum=…" line of a band, empty when there is none.
std::string BandRange(const std::string& info, int band) {
  const size_t at = info.find("Band " + std::to_string(band));
  if (at == std::string::npos) return {};
  const size_t min = info.find("Minimum=", at);
  return info.substr(min, info.find(',', info.find("Maximum=", min)) - min);
}

TEST(KmlScreenOverlays, ShownOverlaysFollowTheDocumentFolder) {
  TestScratch scratch;
  OrvMgr project;
  OrvScreenOverlay logo, keyed, plain, hidden, empty;
  logo.SetShown(1);
  logo.SetName(u"logo <&>");
  logo.SetImage(Picture(4, 2, 0x0000FF), 0x0000FF, 128);
  logo.SetImageAnchor(0, 1);
  logo.SetImageAnchorUnits(0, 0);
  logo.SetScreenAnchor(10, 20);
  logo.SetScreenAnchorUnits(1, 2);
  logo.SetSize(64, 0.25, 1, 0);
  keyed.SetShown(1);
  keyed.SetImage(Picture(6, 2, 0x00FF00), 0x8000FF00, 0);
  plain.SetShown(1);
  plain.SetImage(Picture(2, 2, 0x00FF00), 0x0000FF00, 255);
  hidden.SetImage(Picture(2, 2, 0), 0, 0);
  empty.SetShown(1);

  KMLExport writer;
  writer.SetKindSwitches(0, 0, 0, 0, 0, 0);
  writer.screenOverlays = {&logo, &hidden, &empty, &keyed, &plain};
  const std::string path = scratch.Path("screen.kml");
  ASSERT_EQ(writer.Save(plat::FromUtf8(path), &project, QyArray<int>(), nullptr), 1);
  const std::string kml = ReadText(path);
  EXPECT_TRUE(WellFormed(path)) << kml;
  EXPECT_EQ(writer.imageCounter, 3);

  // After the document folder, inside the document.
  const size_t folderEnd = kml.rfind("</Folder>"), first = kml.find("<ScreenOverlay");
  ASSERT_NE(first, std::string::npos) << kml;
  EXPECT_LT(folderEnd, first);
  EXPECT_LT(kml.rfind("</ScreenOverlay>"), kml.find("</Document>"));
  EXPECT_NE(kml.find("<ScreenOverlay id=\"logo &lt;&amp;&gt;\">\r\n"
                     "  <name>logo &lt;&amp;&gt;</name>\r\n"
                     "  <Icon>\r\n"
                     "   <href>screen.kml.files/image-1.png</href>\r\n"
                     "  </Icon>\r\n"
                     "  <overlayXY x=\"0.000\" y=\"1.000\" xunits=\"fraction\" yunits=\"fraction\"/>\r\n"
                     "  <screenXY x=\"10.000\" y=\"20.000\" xunits=\"pixels\" yunits=\"insetPixels\"/>\r\n"
                     "  <size x=\"64.000\" y=\"0.250\" xunits=\"pixels\" yunits=\"fraction\"/>\r\n"
                     " </ScreenOverlay>"),
            std::string::npos)
      << kml;
  // Untitled overlays are named by their numbers; a size of 1 is written -1.
  EXPECT_NE(kml.find("<ScreenOverlay id=\"sovr" + std::to_string(keyed.Number()) + "\">"), std::string::npos);
  EXPECT_NE(kml.find("<size x=\"-1\" y=\"-1\" xunits=\"fraction\" yunits=\"fraction\"/>"), std::string::npos);
  EXPECT_EQ(kml.find("sovr" + std::to_string(hidden.Number()) + "\""), std::string::npos);
  EXPECT_EQ(kml.find("sovr" + std::to_string(empty.Number()) + "\""), std::string::npos);
  EXPECT_NE(kml.find("image-3.png"), std::string::npos);

  // The translucent picture: the key colour clear, the rest at alpha 128.
  const std::string translucent = Stats(scratch.Path("screen.kml.files/image-1.png"));
  EXPECT_NE(translucent.find("Size is 4, 2"), std::string::npos) << translucent;
  EXPECT_EQ(BandRange(translucent, 4), "Minimum=0.000, Maximum=128.000") << translucent;
  // The keyed picture: the key colour clear, the rest opaque.
  const std::string keyedInfo = Stats(scratch.Path("screen.kml.files/image-2.png"));
  EXPECT_EQ(BandRange(keyedInfo, 4), "Minimum=0.000, Maximum=255.000") << keyedInfo;
  // A colour word without its top bit keys nothing.
  const std::string plainInfo = Stats(scratch.Path("screen.kml.files/image-3.png"));
  EXPECT_EQ(BandRange(plainInfo, 4), "") << plainInfo;
  EXPECT_NE(plainInfo.find("Band 3"), std::string::npos) << plainInfo;
}

TEST(KmlScreenOverlays, APictureWithAlphaKeepsItScaledByTheOpacity) {
  TestScratch scratch;
  OrvMgr project;
  OrvImage image;
  ASSERT_TRUE(image.CreateDibFilled(2, 2, 32, 0, nullptr, 1, 0x0000FF));
  PackedDib* dib = image.DetachDib();
  uint8_t* bits = QyDibBits(dib);
  for (int i = 0; i < 4; ++i) bits[4 * i + 3] = 200;
  OrvScreenOverlay overlay;
  overlay.SetShown(1);
  overlay.SetImage(dib, 0x00FF00, 128);
  KMLExport writer;
  writer.SetKindSwitches(0, 0, 0, 0, 0, 0);
  writer.screenOverlays = {&overlay};
  const std::string path = scratch.Path("alpha.kml");
  ASSERT_EQ(writer.Save(plat::FromUtf8(path), &project, QyArray<int>(), nullptr), 1);
  // 128 x 200 / 256 = 100 everywhere.
  EXPECT_EQ(BandRange(Stats(scratch.Path("alpha.kml.files/image-1.png")), 4), "Minimum=100.000, Maximum=100.000");
}

TEST(KmlScreenOverlays, AnOverlayWhoseImageCannotBeWrittenIsLeftOut) {
  TestScratch scratch;
  OrvMgr project;
  OrvScreenOverlay logo;
  logo.SetShown(1);
  logo.SetImage(Picture(2, 2, 0), 0, 0);
  // A file where the image folder should be.
  const std::string path = scratch.Path("blocked.kml");
  TestScratch::WriteBytes(path + ".files", "not a folder");
  KMLExport writer;
  writer.SetKindSwitches(0, 0, 0, 0, 0, 0);
  writer.screenOverlays = {&logo};
  ASSERT_EQ(writer.Save(plat::FromUtf8(path), &project, QyArray<int>(), nullptr), 1);
  const std::string kml = ReadText(path);
  EXPECT_EQ(kml.find("ScreenOverlay"), std::string::npos) << kml;
  EXPECT_EQ(writer.imageCounter, 1);
}

}  // namespace
