// The variant KML reader: the container tree, nested documents merged into
// their container, placemarks without a position left out, style links with
// and without "#", no address fields, top-level overlays passed over, the
// topmost ground overlays after a linked document, and region links kept
// unread.
#include "exchange/kml_read_variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"

namespace {

const char kHead[] = R"(<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2">)";

std::string Overlay(const char* name, int drawOrder) {
  return std::string("<GroundOverlay><name>") + name + "</name><drawOrder>" + std::to_string(drawOrder) +
         "</drawOrder><Icon><href>" + name + ".png</href></Icon><LatLonBox><north>35.1</north><south>35</south>"
         "<east>139.1</east><west>139</west></LatLonBox></GroundOverlay>";
}

TEST(KmlReader2Test, ContainersPlacemarksAndStyleLinks) {
  TestScratch scratch;
  const std::string path = scratch.Path("doc.kml");
  std::ofstream(path, std::ios::binary)
      << kHead << "<Document><name>doc</name>"
      << "<Folder><name>A</name><description>a folder</description>"
      << "<Placemark><name>p1</name><styleUrl>#s1</styleUrl><address>東京都</address>"
         "<Point><coordinates>139.5,35.5,0</coordinates></Point></Placemark>"
      << "<Placemark><name>p2</name><styleUrl>s2</styleUrl><Point><coordinates>139.6,35.6</coordinates></Point>"
         "</Placemark>"
      << "<Placemark><name>nowhere</name></Placemark>"
      << "<Folder><name>B</name><Placemark><name>b1</name><LineString><coordinates>0,0 1,1</coordinates>"
         "</LineString></Placemark></Folder>"
      << "<Document><name>inner</name><Placemark><name>d1</name><Point><coordinates>139.7,35.7</coordinates>"
         "</Point></Placemark></Document>"
      << "</Folder></Document>" << Overlay("top", 5) << "</kml>";
  KmlReader2 reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  EXPECT_TRUE(reader.groundOverlays.empty());
  ASSERT_EQ(reader.tree.size(), 1u);
  const KmlFolder2& document = reader.tree[0];
  EXPECT_EQ(document.name, u"doc");
  ASSERT_EQ(document.children.size(), 1u);
  const KmlFolder2& a = document.children[0];
  EXPECT_EQ(a.name, u"A");
  EXPECT_EQ(a.description, u"a folder");
  // p1, p2 and the inner document's d1; the placemark without a position
  // is left out.
  ASSERT_EQ(a.placemarks.size(), 3u);
  EXPECT_EQ(a.placemarks[0].name, u"p1");
  EXPECT_EQ(a.placemarks[0].styleUrl, u"s1");
  EXPECT_EQ(a.placemarks[1].styleUrl, u"s2");
  EXPECT_EQ(a.placemarks[2].name, u"d1");
  EXPECT_TRUE(std::find(a.placemarks[0].fieldNames.begin(), a.placemarks[0].fieldNames.end(), u"address") ==
              a.placemarks[0].fieldNames.end());
  ASSERT_EQ(a.children.size(), 1u);
  EXPECT_EQ(a.children[0].name, u"B");
  ASSERT_EQ(a.children[0].placemarks.size(), 1u);
  EXPECT_EQ(a.children[0].placemarks[0].coordinates.size(), 2u);
}

TEST(KmlReader2Test, LinkedOverlaysKeepTheTopmostAndRegionLinksWait) {
  TestScratch scratch;
  std::ofstream(scratch.Path("linked.kml"), std::ios::binary)
      << kHead << "<Document><Folder><name>L</name>" << Overlay("low", 1) << Overlay("high", 3)
      << "</Folder></Document></kml>";
  const std::string path = scratch.Path("main.kml");
  std::ofstream(path, std::ios::binary)
      << kHead << "<Document><Folder><name>F</name>" << Overlay("own", 1)
      << "<NetworkLink><name>link</name><Link><href>linked.kml</href></Link></NetworkLink>"
      << "<NetworkLink><name>later</name><Region><Lod><minLodPixels>128</minLodPixels></Lod></Region>"
         "<Link><href>missing.kml</href></Link></NetworkLink>"
      << "</Folder></Document></kml>";
  KmlReader2 reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  ASSERT_EQ(reader.groundOverlays.size(), 1u);
  EXPECT_EQ(reader.groundOverlays[0].name, u"high");
  EXPECT_EQ(reader.groundOverlays[0].drawOrder, 3);
  // The linked document's container is one of the folder's.
  ASSERT_EQ(reader.tree.size(), 1u);
  ASSERT_EQ(reader.tree[0].children.size(), 1u);
  EXPECT_FALSE(reader.tree[0].children[0].children.empty());
  // The region link is kept for later and was not read.
  ASSERT_EQ(reader.regionLinks.size(), 1u);
  EXPECT_EQ(reader.regionLinks[0].minLodPixels, 128);
}

}  // namespace
