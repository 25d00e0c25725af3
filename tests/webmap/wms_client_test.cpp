// The WMS client: GetMap addresses against what GDAL's WMS driver asks of a
// loopback server for the same layer, box and size, the split of large
// views, the request cache, service errors and credentials, and the XML form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_rect.h"
#include "map_service_fixtures.h"
#include "platform/plat_codepage.h"
#include "platform/plat_utf8.h"
#include "tile_test_server.h"
#include "webmap/map_service_layers.h"
#include "webmap/web_map_requests.h"
#include "webmap/wms_client.h"

namespace {

std::string U8(const std::u16string& s) { return plat::ToUtf8(s); }

struct GetMapCase {
  const char* version;
  const char* crs;
  double x1, y1, x2, y2;
  int width, height;
  const char* layers;  // UTF-8, comma separated
};

// The GetMap GDAL's WMS driver sends for the whole data window in one block.
std::string GdalGetMap(TileTestServer& server, const TestScratch& scratch, const GetMapCase& c) {
  const bool v13 = std::string(c.version) >= "1.3";
  char window[512];
  std::snprintf(window, sizeof window,
                "<DataWindow><UpperLeftX>%.10f</UpperLeftX><UpperLeftY>%.10f</UpperLeftY><LowerRightX>%.10f"
                "</LowerRightX><LowerRightY>%.10f</LowerRightY><SizeX>%d</SizeX><SizeY>%d</SizeY></DataWindow>",
                c.x1, c.y2, c.x2, c.y1, c.width, c.height);
  // The axis order GDAL takes for the box when it opens the service from a
  // GetMap address (as a user opens a WMS in GDAL).
  const std::string probe = scratch.Path("gdal_probe.xml");
  if (v13)
    RunGdal(std::string("gdal_translate -q -of WMS 'WMS:") + server.BaseUtf8() + "wms?SERVICE=WMS&VERSION=" +
          c.version + "&REQUEST=GetMap&LAYERS=x&" + (v13 ? "CRS=" : "SRS=") + c.crs +
          "&BBOX=0,0,1,1&FORMAT=image/png' '" + probe + "'");
  const std::string described = v13 ? RunCommand("cat '" + probe + "'") : std::string();
  const size_t order = described.find("<BBoxOrder>");
  const size_t orderEnd = described.find("</BBoxOrder>");
  const std::string bboxOrder =
      order == std::string::npos || orderEnd == std::string::npos ? "" : described.substr(order, orderEnd + 12 - order);
  const std::string xml = std::string("<GDAL_WMS><Service name=\"WMS\"><Version>") + c.version +
                          "</Version><ServerUrl>" + server.BaseUtf8() + "wms?</ServerUrl><" +
                          (v13 ? "CRS" : "SRS") + ">" + c.crs + "</" + (v13 ? "CRS" : "SRS") +
                          "><ImageFormat>image/png</ImageFormat>" + bboxOrder + "<Layers>" + c.layers +
                          "</Layers><Styles></Styles></Service>" + window + "<BlockSizeX>" +
                          std::to_string(c.width) + "</BlockSizeX><BlockSizeY>" + std::to_string(c.height) +
                          "</BlockSizeY><BandsCount>3</BandsCount></GDAL_WMS>";
  const std::string path = scratch.Path("gdal_wms.xml");
  std::ofstream(path) << xml;
  server.ClearRequests();
  RunGdal("gdal_translate -q -of PNG '" + path + "' '" + scratch.Path("gdal_out.png") + "'");
  for (const std::string& request : server.Requests())
    if (request.rfind("/wms?", 0) == 0) return request;
  return std::string();
}

std::vector<std::u16string> Layers(const char* utf8) {
  std::vector<std::u16string> list;
  std::string text(utf8);
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    list.push_back(plat::FromUtf8(text.substr(at, end - at)));
    at = end + 1;
  }
  return list;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> values;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    values.push_back(std::atof(text.substr(at, end - at).c_str()));
    at = end + 1;
  }
  return values;
}

}  // namespace

TEST(WmsGetMap, AddressEdgeCases) {
  const std::vector<std::u16string> one{u"a"};
  // A base ending in "?" or "&" takes no further separator; one with a query
  // joins with "&".
  EXPECT_EQ(0u, OrvWMSclient::GetMapUrl(u"http://h/wms?", u"1.1.1", u"EPSG:4326", 0, 0, 1, 1, 2, 2, one, u"",
                                        u"image/png")
                    .find(u"http://h/wms?VERSION=1.1.1&REQUEST=GetMap"));
  EXPECT_EQ(0u, OrvWMSclient::GetMapUrl(u"http://h/wms?map=x&", u"1.1.1", u"EPSG:4326", 0, 0, 1, 1, 2, 2, one, u"",
                                        u"image/png")
                    .find(u"http://h/wms?map=x&VERSION="));
  EXPECT_EQ(0u, OrvWMSclient::GetMapUrl(u"http://h/wms?map=x", u"1.1.1", u"EPSG:4326", 0, 0, 1, 1, 2, 2, one, u"",
                                        u"image/png")
                    .find(u"http://h/wms?map=x&VERSION="));
  EXPECT_TRUE(OrvWMSclient::GetMapUrl(u"", u"1.1.1", u"EPSG:4326", 0, 0, 1, 1, 2, 2, one, u"", u"image/png").empty());
  // 1.1.1 sends SRS and never CRS.
  const std::u16string v111 =
      OrvWMSclient::GetMapUrl(u"http://h/w", u"1.1.1", u"EPSG:4326", 139.5, 35.25, 140, 36, 800, 600, one, u"",
                              u"image/png");
  EXPECT_NE(std::u16string::npos, v111.find(u"&SRS=EPSG:4326&BBOX=139.5,35.25,140,36&WIDTH=800&HEIGHT=600"));
  EXPECT_EQ(std::u16string::npos, v111.find(u"CRS="));
  // 1.3.0 boxes follow the system's axis order: latitude (northing) first
  // for EPSG:4326 and the JGD2011 plane zones, easting first for Web Mercator.
  EXPECT_NE(std::u16string::npos, OrvWMSclient::GetMapUrl(u"http://h/w", u"1.3.0", u"EPSG:4326", 139.5, 35.25, 140, 36,
                                                          8, 6, one, u"", u"image/png")
                                      .find(u"&CRS=EPSG:4326&BBOX=35.25,139.5,36,140&"));
  EXPECT_NE(std::u16string::npos, OrvWMSclient::GetMapUrl(u"http://h/w", u"1.3.0", u"EPSG:6677", -1000, 2000, -500,
                                                          2500, 8, 6, one, u"", u"image/png")
                                      .find(u"&BBOX=2000,-1000,2500,-500&"));
  EXPECT_NE(std::u16string::npos, OrvWMSclient::GetMapUrl(u"http://h/w", u"1.3.0", u"EPSG:3857", 1, 2, 3, 4, 8, 6,
                                                          one, u"", u"image/png")
                                      .find(u"&BBOX=1,2,3,4&"));
  // Layer names in the console code page, each double-byte character as two
  // escapes; a space is %20; eight decimals at most.
  const std::u16string named = OrvWMSclient::GetMapUrl(u"http://h/w", u"1.1.1", u"EPSG:4326", 0.123456789, 0, 1, 1, 8,
                                                       6, {u"道路", u"a b"}, u"", u"image/png; mode=8bit");
  EXPECT_NE(std::u16string::npos, named.find(u"&LAYERS=%93%B9%98%48,a%20b&STYLES=&FORMAT=image%2Fpng%3B%20mode%3D8bit"));
  EXPECT_NE(std::u16string::npos, named.find(u"BBOX=0.12345679,"));
}

TEST(WmsGetMap, CacheExtensionsAndNames) {
  EXPECT_EQ(u".jpg", OrvWMSclient::CacheExtension(u"image/jpeg"));
  EXPECT_EQ(u".jpg", OrvWMSclient::CacheExtension(u"image/JPG"));
  EXPECT_EQ(u".gif", OrvWMSclient::CacheExtension(u"image/gif"));
  EXPECT_EQ(u".tif", OrvWMSclient::CacheExtension(u"image/tiff"));
  EXPECT_EQ(u".png", OrvWMSclient::CacheExtension(u"image/png; mode=8bit"));
  const std::u16string a = WmsCacheFileName(u"http://h/a", u".png"), b = WmsCacheFileName(u"http://h/A", u".png");
  EXPECT_NE(a, b);
  EXPECT_EQ(WmsCacheFolder() + u"da39a3ee5e6b4b0d3255bfef95601890afd80709.png", WmsCacheFileName(u"", u".png"));
}

TEST(WmsGetMap, PercentEncoding) {
  EXPECT_EQ(u"a%20b%2Fc%7Ed.e_f*g-h", WmsPercentEncode(u"a b/c~d.e_f*g-h"));
  // ソ is 83 5C in Shift_JIS: its trail byte is escaped though it is "\".
  EXPECT_EQ(u"%83%5C", WmtsPercentEncode(u"ソ"));
  EXPECT_EQ(u"%82%60", WmtsPercentEncode(u"Ａ"));
  EXPECT_EQ(u"", WmtsPercentEncode(u""));
}

// Each request carries the parameters GDAL's WMS driver sends for the same
// layer, box and size (GDAL adds nothing else but its own parameter order).
TEST(WmsGetMap, SameParametersAsGdal) {
  TileTestServer server;
  server.SetFallback([](const std::string& path) {
    const auto q = QueryOf(path);
    const int w = q.count("WIDTH") ? std::atoi(q.at("WIDTH").c_str()) : 1;
    const int h = q.count("HEIGHT") ? std::atoi(q.at("HEIGHT").c_str()) : 1;
    return MakePng(std::max(1, w), std::max(1, h), 0x336699);
  });
  TestScratch scratch;
  const GetMapCase cases[] = {
      {"1.1.1", "EPSG:4326", 139.70, 35.60, 139.80, 35.70, 300, 200, "roads"},
      {"1.3.0", "EPSG:4326", 139.70, 35.60, 139.80, 35.70, 300, 200, "roads,rivers"},
      {"1.3.0", "EPSG:3857", 15550000.5, 4240000.25, 15560000.5, 4250000.25, 256, 256, "ortho"},
      {"1.3.0", "EPSG:6677", -8000.0, -35000.0, -6000.0, -34000.0, 400, 200, "plan"},
      {"1.1.1", "EPSG:6677", -8000.0, -35000.0, -6000.0, -34000.0, 400, 200, "plan"},
      {"1.3.0", "EPSG:4326", 139.7, 35.6, 139.8, 35.7, 120, 90, "道路"},
  };
  for (const GetMapCase& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.crs + " " + c.layers);
    const std::string gdal = GdalGetMap(server, scratch, c);
    ASSERT_FALSE(gdal.empty()) << "GDAL sent no GetMap";
    const std::string ours = U8(OrvWMSclient::GetMapUrl(server.Base() + u"wms?", plat::FromUtf8(c.version),
                                                        plat::FromUtf8(c.crs), c.x1, c.y1, c.x2, c.y2, c.width,
                                                        c.height, Layers(c.layers), u"", u"image/png"));
    const auto g = QueryOf(gdal), o = QueryOf(ours.substr(ours.find("/wms?")));
    for (const char* key : {"VERSION", "REQUEST", "SERVICE", "WIDTH", "HEIGHT", "STYLES", "FORMAT"}) {
      ASSERT_TRUE(o.count(key)) << key;
      EXPECT_EQ(g.at(key), o.at(key)) << key;
    }
    const char* crsKey = std::string(c.version) >= "1.3" ? "CRS" : "SRS";
    EXPECT_EQ(g.at(crsKey), o.at(crsKey));
    EXPECT_EQ(0u, o.count(std::string(c.version) >= "1.3" ? "SRS" : "CRS"));
    const std::vector<double> gb = Numbers(g.at("BBOX")), ob = Numbers(o.at("BBOX"));
    ASSERT_EQ(4u, gb.size());
    ASSERT_EQ(4u, ob.size());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(gb[static_cast<size_t>(i)], ob[static_cast<size_t>(i)], 1e-6) << i;
    // GDAL sends the layer names as UTF-8; ours are in the console code page.
    const std::u16string ourLayers =
        QyMultiByteToWideStr(std::string_view(o.at("LAYERS")), plat::kCpShiftJis);
    EXPECT_EQ(plat::FromUtf8(g.at("LAYERS")), ourLayers);
  }
}

TEST(WmsSplit, PiecesTileTheViewWithoutGapsOrOverlaps) {
  const QyDRect box{100, 200, 300, 300};
  // 2000 x 1000 with "MaxWMSpx" 900: 3 x 2 pieces of 666 or 668 by 500.
  const std::vector<WmsPiece> pieces = SplitWmsRequest(box, 2000, 1000, 900);
  ASSERT_EQ(6u, pieces.size());
  const int widths[3] = {666, 666, 668};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      const WmsPiece& p = pieces[static_cast<size_t>(row * 3 + col)];
      EXPECT_EQ(widths[col], p.width);
      EXPECT_EQ(500, p.height);
    }
  // Shared edges are the same numbers, the outer ones the box's; the pieces'
  // pixel density equals the whole view's.
  for (const WmsPiece& p : pieces) {
    EXPECT_NEAR((p.x2 - p.x1) / p.width, 200.0 / 2000, 1e-12);
    EXPECT_NEAR((p.y2 - p.y1) / p.height, 100.0 / 1000, 1e-12);
  }
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(box.x1, pieces[static_cast<size_t>(row * 3)].x1);
    EXPECT_EQ(box.x2, pieces[static_cast<size_t>(row * 3 + 2)].x2);
    for (int col = 0; col + 1 < 3; ++col)
      EXPECT_EQ(pieces[static_cast<size_t>(row * 3 + col)].x2, pieces[static_cast<size_t>(row * 3 + col + 1)].x1);
  }
  EXPECT_EQ(box.y1, pieces[0].y1);
  EXPECT_EQ(pieces[0].y2, pieces[3].y1);
  EXPECT_EQ(box.y2, pieces[3].y2);
  // No split up to the limit; an odd size leaves the rest to the last piece.
  EXPECT_EQ(1u, SplitWmsRequest(box, 900, 900, 900).size());
  const std::vector<WmsPiece> odd = SplitWmsRequest(box, 1801, 901, 900);
  ASSERT_EQ(6u, odd.size());
  EXPECT_EQ(600 + 600 + 601, odd[0].width + odd[1].width + odd[2].width);
  EXPECT_EQ(901, odd[0].height + odd[3].height);
}

TEST(WmsSplit, AspectFollowsTheBox) {
  int w = 1000, h = 800;
  WmsImageSize(QyDRect{0, 0, 2, 1}, 1, &w, &h);
  EXPECT_EQ(1000, w);
  EXPECT_EQ(500, h);
  w = 1000, h = 800;
  WmsImageSize(QyDRect{0, 0, 1, 2}, 1, &w, &h);
  EXPECT_EQ(400, w);
  EXPECT_EQ(800, h);
  w = 1000, h = 800;
  WmsImageSize(QyDRect{0, 0, 1, 2}, 0, &w, &h);
  EXPECT_EQ(1000, w);
}

TEST(WmsClient, DownloadsCachesAndReportsServiceErrors) {
  TileTestServer server;
  server.SetFallback([](const std::string& path) {
    if (path.find("LAYERS=bad") != std::string::npos)
      return std::string("<?xml version=\"1.0\"?><ServiceExceptionReport><ServiceException code=\"LayerNotDefined\">"
                         "layer bad 未定義</ServiceException></ServiceExceptionReport>");
    return MakePng(64, 32, 0x00FF00);
  });
  OrvWMSclient client;
  client.BaseUrl = server.Base() + u"wms";
  client.LayerName = {u"good"};
  std::unique_ptr<WebMapImage> image(client.GetMapImage(139, 35, 140, 35.5, 64, 32));
  ASSERT_TRUE(image);
  EXPECT_EQ(64, image->dib->biWidth);
  EXPECT_EQ(139, image->rect.x1);
  EXPECT_EQ(35.5, image->rect.y2);
  ASSERT_EQ(1u, client.temporaryFiles.size());
  // The same request is answered from the request cache.
  std::unique_ptr<WebMapImage> again(client.GetMapImage(139, 35, 140, 35.5, 64, 32));
  ASSERT_TRUE(again);
  EXPECT_EQ(1, server.TotalHits());
  // A service exception with status 200 is no image; its text is the error.
  client.LayerName = {u"bad"};
  EXPECT_EQ(nullptr, client.GetMapImage(139, 35, 140, 35.5, 64, 32));
  EXPECT_NE(std::u16string::npos, client.lastError.find(u"layer bad 未定義")) << plat::ToUtf8(client.lastError);
  // A stopped server: no image, a transport message.
  server.Stop();
  client.LayerName = {u"other"};
  EXPECT_EQ(nullptr, client.GetMapImage(139, 35, 140, 35.5, 64, 32));
  EXPECT_FALSE(client.lastError.empty());
  const std::u16string cached = client.temporaryFiles.front();
  {
    OrvWMSclient scoped;
    scoped.temporaryFiles.push_back(cached);
  }
  EXPECT_FALSE(QyFileExists(cached));
}

TEST(WmsClient, SendsCredentialsAndKeepsThePasswordOutOfErrors) {
  TileTestServer server;
  OrvWMSclient client;
  client.BaseUrl = server.Base() + u"wms";
  client.LayerName = {u"x"};
  client.User = u"surveyor";
  client.Pass = u"s3cret";
  // c3VydmV5b3I6czNjcmV0 is "surveyor:s3cret" in Base64; the credentials go
  // out when the server asks for them.
  server.RequireBasic("c3VydmV5b3I6czNjcmV0");
  server.Put("/wms", "");
  server.SetFallback([](const std::string&) { return MakePng(8, 8, 0xFF0000); });
  std::unique_ptr<WebMapImage> image(client.GetMapImage(0, 0, 1, 1, 8, 8));
  EXPECT_TRUE(image);
  ASSERT_GE(server.RequestHeads().size(), 1u);
  EXPECT_NE(std::string::npos, server.RequestHeads().back().find("Authorization: Basic c3VydmV5b3I6czNjcmV0"));
  client.Pass = u"wrong";
  client.LayerName = {u"y"};
  EXPECT_EQ(nullptr, client.GetMapImage(0, 0, 1, 1, 8, 8));
  EXPECT_EQ(std::u16string::npos, client.lastError.find(u"s3cret"));
  OrvWMSclient ftp;
  ftp.BaseUrl = u"ftp://127.0.0.1/wms";
  ftp.LayerName = {u"x"};
  EXPECT_EQ(nullptr, ftp.GetMapImage(0, 0, 1, 1, 8, 8));
}

TEST(WmsClient, XmlFormRoundTrips) {
  OrvWMSclient client;
  client.Title = u"基盤地図 <WMS> & co";
  client.BaseUrl = u"https://example.invalid/wms?map=a&b=c";
  client.Version = u"1.3.0";
  client.SRS = u"EPSG:6677";
  client.Format = u"image/jpeg";
  client.LayerName = {u"道路", u"建物"};
  client.display = 0;
  client.Aspect = 1;
  client.scaleDispControl.Ctrl = 1;
  client.scaleDispControl.MinDenomi = 500;
  client.scaleDispControl.MaxDenomi = 25000;
  client.alpha = 1;
  client.alphalevel = 128;
  client.Tp = 1;
  client.TpCol = 0x00FEFDFC;
  const std::string plain = WrittenXml(client);
  EXPECT_EQ(std::string::npos, plain.find("<User>"));
  EXPECT_EQ(std::string::npos, plain.find("<Pass>"));
  EXPECT_EQ(std::string::npos, plain.find("<Proxy>"));
  EXPECT_NE(std::string::npos, plain.find("\t<Options display=\"0\" alpha=\"1\" alphalevel=\"128\" Tp=\"1\" "
                                          "TpCol=\"252,253,254\" Aspect=\"1\"/>"));
  client.User = u"user";
  client.Pass = u"パスワード123";
  client.Proxy = u"proxy:8080";
  const std::string xml = WrittenXml(client);
  EXPECT_EQ(std::string::npos, xml.find("パスワード"));
  TestScratch scratch;
  std::ofstream(scratch.Path("wms.xml")) << xml;
  EXPECT_EQ("", RunCommand("xmllint --noout '" + scratch.Path("wms.xml") + "' 2>&1"));
  std::unique_ptr<OrvWMSclient> back = ReadClient<OrvWMSclient>(xml);
  EXPECT_EQ(client.Title, back->Title);
  EXPECT_EQ(client.BaseUrl, back->BaseUrl);
  EXPECT_EQ(client.Version, back->Version);
  EXPECT_EQ(client.SRS, back->SRS);
  EXPECT_EQ(client.Format, back->Format);
  EXPECT_EQ(client.LayerName, back->LayerName);
  EXPECT_EQ(0, back->display);
  EXPECT_EQ(1, back->Aspect);
  EXPECT_EQ(1, back->scaleDispControl.Ctrl);
  EXPECT_EQ(500.0f, back->scaleDispControl.MinDenomi);
  EXPECT_EQ(25000.0f, back->scaleDispControl.MaxDenomi);
  EXPECT_EQ(128, back->alphalevel);
  EXPECT_EQ(0x00FEFDFCu, back->TpCol);
  EXPECT_EQ(client.User, back->User);
  EXPECT_EQ(client.Pass, back->Pass);
  EXPECT_EQ(client.Proxy, back->Proxy);
  // Reading resets version and format; unknown elements answer 0.
  std::unique_ptr<OrvWMSclient> bare = ReadClient<OrvWMSclient>("<OrvWMSclient><Title>t</Title></OrvWMSclient>");
  EXPECT_EQ(u"1.1.1", bare->Version);
  EXPECT_EQ(u"image/png", bare->Format);
  EXPECT_EQ(u"t", bare->Title);
}

// Every part of the XML form is found whatever the letter case of its name;
// the Options element's own text is its display value, and its display
// attribute, when present, wins.
TEST(WmsClient, EveryPartOfTheXmlFormIsReadWhateverItsLetterCase) {
  std::unique_ptr<OrvWMSclient> c = ReadClient<OrvWMSclient>(
      "<orvwmsCLIENT><TITLE>地図</TITLE><baseurl>http://h/wms?</baseurl><Version>1.3.0</Version><srs>EPSG:6677</srs>"
      "<FORMAT>image/jpeg</FORMAT><options ALPHA=\"1\" alphaLevel=\"300\" tp=\"1\" TPCOL=\"1,2,3\" aspect=\"1\">5"
      "</options><scaledispcontrol ctrl=\"1\" mindenomi=\"500\" MAXDENOMI=\"2.5e4\"/><LayerName>a</LayerName>"
      "<layername>b</layername><USER>u</USER><proxy>p:1</proxy><Other>x</Other></orvwmsCLIENT>");
  auto n = [](double v) { return std::to_string(v); };
  const struct {
    const char* part;
    std::string got, expected;
  } rows[] = {
      {"Title", U8(c->Title), "地図"},
      {"BaseUrl", U8(c->BaseUrl), "http://h/wms?"},
      {"Version", U8(c->Version), "1.3.0"},
      {"SRS", U8(c->SRS), "EPSG:6677"},
      {"Format", U8(c->Format), "image/jpeg"},
      {"display", n(c->display), n(5)},
      {"alpha", n(c->alpha), n(1)},
      {"alphalevel", n(c->alphalevel), n(300 & 0xFF)},
      {"Tp", n(c->Tp), n(1)},
      {"TpCol", n(c->TpCol), n(0x030201)},
      {"Aspect", n(c->Aspect), n(1)},
      {"Ctrl", n(c->scaleDispControl.Ctrl), n(1)},
      {"MinDenomi", n(c->scaleDispControl.MinDenomi), n(500)},
      {"MaxDenomi", n(c->scaleDispControl.MaxDenomi), n(25000)},
      {"LayerName", c->LayerName.size() == 2 ? U8(c->LayerName[0] + u"|" + c->LayerName[1]) : "", "a|b"},
      {"User", U8(c->User), "u"},
      {"Proxy", U8(c->Proxy), "p:1"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.expected) << row.part;
  EXPECT_EQ(2, ReadClient<OrvWMSclient>("<OrvWMSclient><Options display=\"2\">5</Options></OrvWMSclient>")->display);
  EXPECT_EQ(1, ReadClient<OrvWMSclient>("<OrvWMSclient><Options/></OrvWMSclient>")->display);
}
