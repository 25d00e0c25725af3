// The vector-tile source record: readiness, the address split and its XML
// document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "foundation/qy_mem_file.h"
#include "raster/waline/orv_wvec_tile_info.h"
#include "waline_fixture.h"

// Checks that a tile source record splits its address, judges its own readiness and comes back
// from its XML document unchanged. The split and readiness tests set public fields and ask one
// method for the result. The XML test writes one record into a memory file and then feeds a second
// record one document after another, so the order of its loads matters: each later check relies on
// values left by an earlier one.
TEST(WvecTileInfo, AddressesSplitIntoUrlNameAndExtension) {
  // The name is the folder before {z}, without its query: "api?layer=a&k=1" gives "api". VecType 1
  // gives ".pbf" even for a .geojson address, while 0 follows the address and falls back to
  // ".geojson" when it has no extension. With nothing before {z}, the address gains a closing
  // slash and its last piece becomes the name.
  struct Case {
    const char16_t* base;
    int vecType;
    const char16_t* url;
    const char16_t* name;
    const char16_t* extension;
  } cases[] = {
      {u"https://h.example/data/roads/{z}/{x}/{y}.pbf", 0, u"https://h.example/data/roads/{z}/{x}/{y}.pbf", u"roads",
       u".pbf"},
      {u"https://h.example/tiles/", 1, u"https://h.example/tiles/", u"tiles", u".pbf"},
      {u"https://h.example/x/{z}/{x}/{y}.geojson", 1, u"https://h.example/x/{z}/{x}/{y}.geojson", u"x", u".pbf"},
      {u"https://h.example/x/{z}/{x}/{y}.geojson", 0, u"https://h.example/x/{z}/{x}/{y}.geojson", u"x", u".geojson"},
      {u"{z}/{x}/{y}.pbf", 0, u"{z}/{x}/{y}.pbf/", u"{y}.pbf", u".pbf"},
      {u"https://h.example/api?layer=a&k=1/{z}/{x}/{y}", 0, u"https://h.example/api?layer=a&k=1/{z}/{x}/{y}",
       u"api", u".geojson"},
      {u"C:\\tiles\\gsi\\{z}\\{x}\\{y}.geojson", 0, u"C:\\tiles\\gsi\\{z}\\{x}\\{y}.geojson", u"gsi", u".geojson"},
      {u"/{z}/{x}/{y}.pbf", 1, u"/{z}/{x}/{y}.pbf", u"", u".pbf"},
  };
  for (const Case& c : cases) {
    OrvWvecTileInfo info;
    info.BaseUrl = c.base;
    info.VecType = c.vecType;
    std::u16string url, name, extension;
    info.GetUrlParts(&url, &name, &extension);
    EXPECT_EQ(std::u16string(c.url), url);
    EXPECT_EQ(std::u16string(c.name), name);
    EXPECT_EQ(std::u16string(c.extension), extension);
  }
}

TEST(WvecTileInfo, ReadinessNeedsTheFlagAnAddressAndAZoomRange) {
  OrvWvecTileInfo info;
  EXPECT_EQ(100, info.MaxTileOneTime);
  EXPECT_EQ(0, info.IsReady());
  info.Ready = 1;
  info.BaseUrl = u"https://h.example/{z}/{x}/{y}.pbf";
  EXPECT_EQ(0, info.IsReady());  // ZoomMax 0
  info.ZoomMax = 16;
  EXPECT_EQ(1, info.IsReady());
  info.VecType = -1;
  EXPECT_EQ(0, info.IsReady());
  // Back to an accepted type, so that the next refusal can only come from ZoomMin.
  info.VecType = 1;
  info.ZoomMin = -1;
  EXPECT_EQ(0, info.IsReady());
}

TEST(WvecTileInfo, TheDocumentIsWellFormedAndReadsBackWhileMissingFieldsKeepTheirValues) {
  OrvWvecTileInfo info;
  info.Ready = 1;
  // The ampersand here and the angle brackets in the header are markup in XML, so they test the
  // escaping both ways.
  info.BaseUrl = u"https://h.example/v?a=1&b=2/{z}/{x}/{y}.pbf";
  info.RequestHeader = u"Referer: <道路>";
  info.ZoomMin = 14;
  info.ZoomMax = 16;
  info.VecType = 1;
  info.Title = u"道路中心線";
  info.CacheFolder = u"/tmp/wvec";
  info.UseSchema = 1;
  info.SchemaPath = u"schema/roads.xml";
  info.MaxTileOneTime = 40;
  info.NoSaveNav = 1;
  QyMemFile memory;
  ASSERT_EQ(1, info.WriteXmlTo(&memory));
  const std::vector<uint8_t> bytes = MemoryBytes(memory);
  TestScratch scratch;
  const std::string path = scratch.Write("tile.xml", std::string(bytes.begin(), bytes.end()));
  // xmllint exits with 0 only if it could parse the file, so the test also fails where the tool is
  // not installed.
  EXPECT_EQ(0, std::system(("xmllint --noout " + path).c_str()));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(std::string::npos, text.find("<ZoomMin>14</ZoomMin>"));
  EXPECT_NE(std::string::npos, text.find("a=1&amp;b=2"));
  EXPECT_LT(text.find("<Ready>"), text.find("<NoSaveNav>"));

  OrvWvecTileInfo read;
  memory.SeekToBegin();
  ASSERT_EQ(1, read.ReadXmlFrom(&memory, static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(info.BaseUrl, read.BaseUrl);
  EXPECT_EQ(info.RequestHeader, read.RequestHeader);
  EXPECT_EQ(info.Title, read.Title);
  EXPECT_EQ(16, read.ZoomMax);
  EXPECT_EQ(40, read.MaxTileOneTime);
  EXPECT_EQ(1, read.NoSaveNav);
  EXPECT_EQ(u"schema/roads.xml", read.SchemaPath);

  // Tag names match in whatever case, an unknown tag is skipped, and fields the document lacks
  // keep what the first load put in `read`.
  const std::string partial = "<orvwvectileinfo><ZOOMMAX>9</ZOOMMAX><Other>5</Other></orvwvectileinfo>";
  LoadBytes(memory, std::vector<uint8_t>(partial.begin(), partial.end()));
  ASSERT_EQ(1, read.ReadXmlFrom(&memory, static_cast<uint32_t>(partial.size())));
  EXPECT_EQ(9, read.ZoomMax);
  EXPECT_EQ(1, read.NoSaveNav);
  EXPECT_EQ(info.BaseUrl, read.BaseUrl);

  // ZoomMax 3 is complete before the text breaks off, yet 9 must stay: a document that fails to
  // parse changes nothing.
  const std::string broken = "<OrvWvecTileInfo><ZoomMax>3</Zoom";
  LoadBytes(memory, std::vector<uint8_t>(broken.begin(), broken.end()));
  EXPECT_EQ(0, read.ReadXmlFrom(&memory, static_cast<uint32_t>(broken.size())));
  EXPECT_EQ(9, read.ZoomMax);
  EXPECT_EQ(0, read.ReadXmlFrom(nullptr, 10));
  // A length beyond what the file holds is refused before anything is taken.
  LoadBytes(memory, std::vector<uint8_t>(partial.begin(), partial.end()));
  // So near the top of 32 bits that adding a position to it could wrap round; the next line tries
  // the tightest case, one byte too many.
  EXPECT_EQ(0, read.ReadXmlFrom(&memory, 0xFFFFFFF0u));
  EXPECT_EQ(0, read.ReadXmlFrom(&memory, static_cast<uint32_t>(partial.size()) + 1));
  EXPECT_EQ(9, read.ZoomMax);
}
