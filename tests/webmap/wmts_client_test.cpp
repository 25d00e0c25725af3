// The WMTS client: its XML form, the tile geometry against the tiles GDAL's
// WMTS driver asks of a loopback server for the same view (Web Mercator, a
// JGD2011 plane zone, degrees) and against cs2cs, and the tile fetching with
// its caches, failed-tile memory and the worker pool.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

#include "../support/replay_cases.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "foundation/qy_file.h"
#include "graphics/packed_dib.h"
#include "map_service_fixtures.h"
#include "platform/plat_utf8.h"
#include "tile_test_server.h"
#include "webmap/map_service_layers.h"
#include "webmap/tile_download.h"
#include "webmap/web_map_requests.h"
#include "webmap/wmts_client.h"
#include "wmts_service_item_target.h"

namespace {

constexpr double kHalf = 20037508.34278925;
constexpr double kMetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180.0;

struct Matrix {
  std::string id;
  double scale;     // scale denominator
  double ogcFirst;  // TopLeftCorner as the capabilities write it
  double ogcSecond;
  int nx, ny;
};

struct TileSetCase {
  const char* name;
  const char* crsUrn;
  const char* crsText;  // as our client's set stores it
  std::vector<Matrix> matrices;
  bool northingFirst;  // the OGC corner is (northing, easting) or (lat, lon)
  std::string ourLayerRects;
};

std::string Fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10f", v);
  return b;
}

std::string Capabilities(const std::string& base, const TileSetCase& c) {
  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" xmlns:ows=\"http://www.opengis.net/ows/1.1\" "
       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0.0\">\n"
    << "<ows:OperationsMetadata><ows:Operation name=\"GetTile\"><ows:DCP><ows:HTTP><ows:Get xlink:href=\"" << base
    << "wmts?\"><ows:Constraint name=\"GetEncoding\"><ows:AllowedValues><ows:Value>KVP</ows:Value>"
       "</ows:AllowedValues></ows:Constraint></ows:Get></ows:HTTP></ows:DCP></ows:Operation>"
       "</ows:OperationsMetadata>\n<Contents>\n<Layer><ows:Title>plan</ows:Title><ows:Identifier>plan</ows:Identifier>"
       "<Style isDefault=\"true\"><ows:Identifier>default</ows:Identifier></Style><Format>image/png</Format>"
       "<TileMatrixSetLink><TileMatrixSet>"
    << c.name << "</TileMatrixSet></TileMatrixSetLink></Layer>\n<TileMatrixSet><ows:Identifier>" << c.name
    << "</ows:Identifier><ows:SupportedCRS>" << c.crsUrn << "</ows:SupportedCRS>\n";
  for (const Matrix& m : c.matrices)
    s << "<TileMatrix><ows:Identifier>" << m.id << "</ows:Identifier><ScaleDenominator>" << Fixed(m.scale)
      << "</ScaleDenominator><TopLeftCorner>" << Fixed(m.ogcFirst) << " " << Fixed(m.ogcSecond)
      << "</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>" << m.nx
      << "</MatrixWidth><MatrixHeight>" << m.ny << "</MatrixHeight></TileMatrix>\n";
  s << "</TileMatrixSet>\n</Contents>\n</Capabilities>\n";
  return s.str();
}

// Our client's XML of the same layer and set. The stored corner keeps the
// capabilities' order for projected systems (northing first) and is
// longitude first for degrees.
std::string ClientXml(const std::string& base, const TileSetCase& c, bool degrees) {
  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMTSclient><Title>plan</Title><BaseUrl>" << base
    << "wmts</BaseUrl><Version>1.0.0</Version><Layer><Title>plan</Title><id>plan</id><style>default</style>"
       "<Image>image/png</Image>"
    << c.ourLayerRects << "<sid>" << c.name << "</sid></Layer><TileSet><sid>" << c.name << "</sid>";
  for (const Matrix& m : c.matrices) {
    const double x = degrees ? m.ogcSecond : m.ogcFirst, y = degrees ? m.ogcFirst : m.ogcSecond;
    s << "<Tile><sid>" << m.id << "</sid><wx>256</wx><wy>256</wy><nx>" << m.nx << "</nx><ny>" << m.ny
      << "</ny><topLeftCorner.x>" << Fixed(x) << "</topLeftCorner.x><topLeftCorner.y>" << Fixed(y)
      << "</topLeftCorner.y><ScaleDenominator>" << Fixed(m.scale) << "</ScaleDenominator></Tile>";
  }
  s << "<crs>" << c.crsText << "</crs></TileSet><CurImgType>image/png</CurImgType></OrvWMTSclient>";
  return s.str();
}

using Tile = std::tuple<std::string, int, int>;  // matrix id, row, column

std::set<Tile> GdalTiles(TileTestServer& server, const TestScratch& scratch, const TileSetCase& c, double ulx,
                         double uly, double lrx, double lry, int w, int h) {
  server.Put("/caps.xml", Capabilities(server.BaseUtf8(), c));
  server.ClearRequests();
  RunGdal("gdal_translate -q -of PNG -projwin " + Fixed(ulx) + " " + Fixed(uly) + " " + Fixed(lrx) + " " +
          Fixed(lry) + " -outsize " + std::to_string(w) + " " + std::to_string(h) + " 'WMTS:" + server.BaseUtf8() +
          "caps.xml,layer=plan,tilematrixset=" + c.name + "' '" + scratch.Path("wmts.png") + "'");
  std::set<Tile> tiles;
  for (const std::string& r : server.Requests()) {
    if (r.rfind("/wmts?", 0) != 0) continue;
    const auto q = QueryOf(r);
    tiles.insert(Tile{q.at("TILEMATRIX"), std::atoi(q.at("TILEROW").c_str()), std::atoi(q.at("TILECOL").c_str())});
  }
  return tiles;
}

// The tiles the renderer walks for the view, as its own range function
// gives them.
std::set<Tile> OurTiles(OrvWMTSclient& client, const QyDRect& box, int pixels, int* matrix) {
  *matrix = client.ChooseTileMatrix(box.x2 - box.x1, pixels);
  std::set<Tile> tiles;
  if (*matrix < 0) return tiles;
  WmtsTileSpan span;
  EXPECT_TRUE(WmtsViewTiles(client, box, *matrix, &span));
  const std::string id = plat::ToUtf8(client.GetCurTileSet()->matrices[static_cast<size_t>(*matrix)].sid);
  for (int r = span.rowFrom; r <= span.rowTo; ++r)
    for (int c = span.colFrom; c <= span.colTo; ++c) tiles.insert(Tile{id, r, c});
  return tiles;
}

_FPOINT SphereInverse(double x, double y) {
  return _FPOINT(x / kMetresPerDegree, (2 * std::atan(std::exp(y / 6378137.0)) - 3.14159265358979323846 / 2) * 180 /
                                           3.14159265358979323846,
                 0);
}

// cs2cs of points (in the source system's axis order) into a geographic
// system, answered longitude first.
std::vector<_FPOINT> Cs2cs(const std::string& from, const std::string& to, const std::vector<_FPOINT>& points) {
  TestScratch scratch;
  std::ofstream input(scratch.Path("in.txt"));
  for (const _FPOINT& p : points) input << Fixed(p.x) << " " << Fixed(p.y) << "\n";
  input.close();
  const std::string out =
      RunCommand("cs2cs -f %.10f " + from + " " + to + " < '" + scratch.Path("in.txt") + "'");
  std::istringstream lines(out);
  std::vector<_FPOINT> result;
  double a, b, z;
  while (lines >> a >> b >> z) result.push_back(_FPOINT(b, a, 0));
  return result;
}

TileTestServer& TileServer() {
  static TileTestServer server;
  static bool set = [] {
    server.SetFallback([](const std::string& path) {
      if (path.rfind("/wmts", 0) != 0) return std::string();
      return MakePng(256, 256, 0x4080C0);
    });
    return true;
  }();
  (void)set;
  return server;
}

}  // namespace

TEST(WmtsSettings, XmlEdgeCases) {
  std::unique_ptr<OrvWMTSclient> c = ReadClient<OrvWMTSclient>(
      "<orvwmtsclient><title>小文字</title><Options alphalevel=\"300\"/><ScaleDispControl ctrl=\"2\"/>"
      "<Layer><id>a</id></Layer><Layer><id>b</id><Rect x0=\"5\" y0=\"5\" x1=\"5\" y1=\"9\"/></Layer>"
      "<CurLayer>-3</CurLayer></orvwmtsclient>");
  EXPECT_EQ(u"小文字", c->Title);
  EXPECT_EQ(0, c->display);  // an Options element without display or text
  EXPECT_EQ(44, c->alphalevel);
  EXPECT_EQ(2, c->scaleDispControl.Ctrl);
  EXPECT_EQ(0.0f, c->scaleDispControl.MinDenomi);
  EXPECT_EQ(0.0f, c->scaleDispControl.MaxDenomi);
  ASSERT_EQ(2u, c->layers.size());
  EXPECT_EQ(u"a", c->GetCurLayer()->id);
  c->CurLayer = 7;
  EXPECT_EQ(u"b", c->GetCurLayer()->id);
  EXPECT_EQ(nullptr, c->GetCurTileSet());
  EXPECT_EQ(u"1.0.0", c->Version);
  // A zero-width rectangle is not written and reads back as all 0.
  const std::string xml = WrittenXml(*c);
  EXPECT_EQ(std::string::npos, xml.find("<Rect"));
  c->Pass = u"秘密 pass";
  c->tpcolor = 0x00102030;
  const std::string withPass = WrittenXml(*c);
  const size_t open = withPass.find("<Pass>") + 6, close = withPass.find("</Pass>");
  for (size_t i = open; i < close; ++i) {
    const char ch = withPass[i];
    EXPECT_TRUE((ch >= 'A' && ch <= 'P') || ch == '\n' || ch == '\r' || ch == ' ') << ch;
  }
  std::unique_ptr<OrvWMTSclient> back = ReadClient<OrvWMTSclient>(withPass);
  EXPECT_EQ(u"秘密 pass", back->Pass);
  EXPECT_EQ(0x00102030u, back->tpcolor);
  EXPECT_EQ(2u, back->layers.size());
  EXPECT_EQ(0, back->layers[1].Rect.x2);
  TestScratch scratch;
  std::ofstream(scratch.Path("wmts.xml")) << withPass;
  EXPECT_EQ("", RunCommand("xmllint --noout '" + scratch.Path("wmts.xml") + "' 2>&1"));
}

// Every part of the XML form, the layers', tile sets' and matrices' too, is
// found whatever the letter case of its name; the Options element's own text
// is its display value and its display attribute, when present, wins.
TEST(WmtsSettings, EveryPartOfTheXmlFormIsReadWhateverItsLetterCase) {
  std::unique_ptr<OrvWMTSclient> c = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><TITLE>背景</TITLE><baseurl>http://h/</baseurl><GETTILEURL>http://h/t</GETTILEURL>"
      "<version>1.0.1</version><user>u</user><curimgtype>image/jpeg</curimgtype><CurLayer>1</CurLayer>"
      "<curtileset>1</curtileset><options ALPHA=\"1\" alphalevel=\"128\" Transparent=\"1\" USEGDIP=\"1\" "
      "TPCOLOR=\"1,2,3\">7</options><scaledispcontrol CTRL=\"3\" minDenomi=\"100\" maxdenomi=\"200\"/>"
      "<Layer><title>L</title><ID>id1</ID><Style>s</Style><Template>http://x/{TileMatrix}</Template>"
      "<image>image/png</image><IMAGE>image/jpeg</IMAGE><sid>m1</sid><SID>m2</SID>"
      "<rect X0=\"1\" y0=\"2\" x1=\"3\" Y1=\"4\"/><rectwgs84 x0=\"5\" y0=\"6\" x1=\"7\" y1=\"8\"/>"
      "<LIMIT SID=\"m1\" x0=\"1\" y0=\"2\" X1=\"3\" y1=\"4\"/><Limit sid=\"m2\" x1=\"9\"/><Other/></Layer>"
      "<layer><id>second</id></layer>"
      "<tileset><SID>set</SID><CRS>EPSG:3857</CRS><scaleset>GoogleMaps</scaleset>"
      "<RECT x0=\"-1\" y0=\"-2\" x1=\"1\" y1=\"2\"/><tile><sid>0</sid><WX>512</WX><wy>128</wy><NX>2</NX>"
      "<ny>3</ny><topleftcorner.X>-1.5</topleftcorner.X><TopLeftCorner.y>2.5</TopLeftCorner.y>"
      "<scaledenominator>5000.5</scaledenominator></tile><Tile><sid>1</sid></Tile></tileset>"
      "<Other>x</Other></OrvWMTSclient>");
  ASSERT_EQ(2u, c->layers.size());
  ASSERT_EQ(1u, c->tileSets.size());
  ASSERT_EQ(2u, c->tileSets[0].matrices.size());
  const WmtsLayer& l = c->layers[0];
  const WmtsTileMatrixSet& set = c->tileSets[0];
  const WmtsTileMatrix& m = set.matrices[0];
  const WmtsTileMatrix& plain = set.matrices[1];
  auto n = [](double v) { return std::to_string(v); };
  auto rect = [&n](const QyDRect& r) { return n(r.x1) + " " + n(r.y1) + " " + n(r.x2) + " " + n(r.y2); };
  auto list = [](const std::vector<std::u16string>& v) {
    std::string s;
    for (const std::u16string& t : v) s += plat::ToUtf8(t) + "|";
    return s;
  };
  std::string limits;
  for (const auto& [sid, limit] : l.limits)
    limits += plat::ToUtf8(sid) + ":" + plat::ToUtf8(limit.sid) + " " + std::to_string(limit.x0) + " " +
              std::to_string(limit.y0) + " " + std::to_string(limit.x1) + " " + std::to_string(limit.y1) + "|";
  const struct {
    const char* part;
    std::string got, expected;
  } rows[] = {
      {"Title", plat::ToUtf8(c->Title), "背景"},
      {"BaseUrl", plat::ToUtf8(c->BaseUrl), "http://h/"},
      {"GetTileUrl", plat::ToUtf8(c->GetTileUrl), "http://h/t"},
      {"Version", plat::ToUtf8(c->Version), "1.0.1"},
      {"User", plat::ToUtf8(c->User), "u"},
      {"CurImgType", plat::ToUtf8(c->CurImgType), "image/jpeg"},
      {"CurLayer", n(c->CurLayer), n(1)},
      {"CurTileSet", n(c->CurTileSet), n(1)},
      {"display", n(c->display), n(7)},
      {"alpha", n(c->alpha), n(1)},
      {"alphalevel", n(c->alphalevel), n(128)},
      {"transparent", n(c->transparent), n(1)},
      {"useGdiP", n(c->useGdiP), n(1)},
      {"tpcolor", n(c->tpcolor), n(0x030201)},
      {"ctrl", n(c->scaleDispControl.Ctrl), n(3)},
      {"MinDenomi", n(c->scaleDispControl.MinDenomi), n(100)},
      {"MaxDenomi", n(c->scaleDispControl.MaxDenomi), n(200)},
      {"Layer Title", plat::ToUtf8(l.Title), "L"},
      {"Layer id", plat::ToUtf8(l.id), "id1"},
      {"Layer style", plat::ToUtf8(l.style), "s"},
      {"Layer template", plat::ToUtf8(l.templateUrl), "http://x/{TileMatrix}"},
      {"Layer Image", list(l.Image), "image/png|image/jpeg|"},
      {"Layer sid", list(l.sid), "m1|m2|"},
      {"Layer Rect", rect(l.Rect), rect(QyDRect{1, 2, 3, 4})},
      {"Layer RectWgs84", rect(l.RectWgs84), rect(QyDRect{5, 6, 7, 8})},
      {"Layer Limit", limits, "m1:m1 1 2 3 4|m2:m2 0 0 9 0|"},
      {"second Layer", plat::ToUtf8(c->layers[1].id), "second"},
      {"TileSet sid", plat::ToUtf8(set.sid), "set"},
      {"TileSet crs", plat::ToUtf8(set.crs), "EPSG:3857"},
      {"TileSet scaleSet", plat::ToUtf8(set.scaleSet), "GoogleMaps"},
      {"TileSet Rect", rect(set.Rect), rect(QyDRect{-1, -2, 1, 2})},
      {"Tile sid", plat::ToUtf8(m.sid), "0"},
      {"Tile size", n(m.wx) + " " + n(m.wy) + " " + n(m.nx) + " " + n(m.ny), n(512) + " " + n(128) + " " + n(2) + " " + n(3)},
      {"Tile corner", n(m.topLeftCorner.x) + " " + n(m.topLeftCorner.y), n(-1.5) + " " + n(2.5)},
      {"Tile ScaleDenominator", n(m.ScaleDenominator), n(5000.5)},
      {"plain Tile", n(plain.wx) + " " + n(plain.wy) + " " + n(plain.nx) + " " + n(plain.ny) + " " + n(plain.ScaleDenominator),
       n(256) + " " + n(256) + " " + n(1) + " " + n(1) + " " + n(1)},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.expected) << row.part;
  EXPECT_EQ(2, ReadClient<OrvWMTSclient>("<OrvWMTSclient><Options display=\"2\">5</Options></OrvWMTSclient>")->display);
}

TEST(WmtsGeometry, EdgeCases) {
  // Web Mercator 1 x 1: the world in degrees.
  std::unique_ptr<OrvWMTSclient> wm = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>w</id><Image>image/png</Image></Layer><TileSet><sid>g</sid><Tile><sid>0</sid>"
      "<topLeftCorner.x>-20037508.34278925</topLeftCorner.x><topLeftCorner.y>20037508.34278925</topLeftCorner.y>"
      "<ScaleDenominator>559082264.0287178</ScaleDenominator></Tile><crs>EPSG:3857</crs></TileSet>"
      "</OrvWMTSclient>");
  EXPECT_EQ(1, wm->webMercator);
  EXPECT_NEAR(-180, wm->extent.x1, 1e-9);
  EXPECT_NEAR(kWebMercatorMaxLatitude, wm->extent.y2, 1e-9);
  QyDRect r;
  ASSERT_TRUE(wm->GetTileRect(0, 0, 0, &r, 1));
  EXPECT_NEAR(-180, r.x1, 1e-9);
  EXPECT_NEAR(180, r.x2, 1e-9);
  EXPECT_NEAR(-85.0511, r.y1, 1e-4);
  EXPECT_NEAR(85.0511, r.y2, 1e-4);
  EXPECT_FALSE(wm->GetTileRect(0, 0, 1, &r, 1));
  // Plane zone: scale 1000, 256 px, corner northing 100000 easting -50000.
  std::unique_ptr<OrvWMTSclient> plane = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>p</id><Image>image/png</Image><Rect x0=\"-50000\" y0=\"0\" x1=\"0\" y1=\"100000\"/>"
      "</Layer><TileSet><sid>z9</sid><Tile><sid>a</sid><topLeftCorner.x>100000</topLeftCorner.x>"
      "<topLeftCorner.y>-50000</topLeftCorner.y><ScaleDenominator>1000</ScaleDenominator></Tile>"
      "<Tile><sid>b</sid><topLeftCorner.x>100000</topLeftCorner.x><topLeftCorner.y>-50000</topLeftCorner.y>"
      "<ScaleDenominator>1000</ScaleDenominator></Tile><crs>EPSG:6677</crs></TileSet></OrvWMTSclient>");
  ASSERT_TRUE(plane->IsOwnProjected());
  ASSERT_TRUE(plane->GetTileRect(0, 0, 0, &r, 0));
  EXPECT_NEAR(-50000, r.x1, 1e-9);
  EXPECT_NEAR(-49928.32, r.x2, 1e-9);
  EXPECT_NEAR(99928.32, r.y1, 1e-9);
  EXPECT_NEAR(100000, r.y2, 1e-9);
  // Equal resolutions: the first matrix.
  EXPECT_EQ(0, plane->ChooseTileMatrix(0.28 * 1000, 1));
  // Degrees 2 x 1 from -180: tiles of 180 degrees.
  std::unique_ptr<OrvWMTSclient> deg = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>d</id><Image>image/png</Image><RectWgs84 x0=\"-180\" y0=\"-90\" x1=\"180\" "
      "y1=\"90\"/></Layer><TileSet><sid>q</sid><Tile><sid>0</sid><nx>2</nx><topLeftCorner.x>-180</topLeftCorner.x>"
      "<topLeftCorner.y>90</topLeftCorner.y></Tile><crs>EPSG:4326</crs></TileSet></OrvWMTSclient>");
  ASSERT_TRUE(deg->GetTileRect(1, 0, 0, &r, 0));
  EXPECT_EQ(0, r.x1);
  EXPECT_EQ(180, r.x2);
  EXPECT_EQ(-90, r.y1);
  EXPECT_EQ(90, r.y2);
  // Degrees with corner (0, 0): the XYZ tiling, zoom = matrix index.
  std::unique_ptr<OrvWMTSclient> xyz = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>x</id><Image>image/png</Image><RectWgs84 x0=\"-180\" y0=\"-85\" x1=\"180\" "
      "y1=\"85\"/></Layer><TileSet><sid>x</sid><Tile><sid>0</sid></Tile><Tile><sid>1</sid></Tile><Tile><sid>2</sid>"
      "</Tile><crs>EPSG:4326</crs></TileSet></OrvWMTSclient>");
  double col, row;
  ASSERT_TRUE(xyz->PointToTile(139.7, 35.6, 2, &col, &row));
  EXPECT_EQ(3, static_cast<int>(col));
  EXPECT_EQ(1, static_cast<int>(row));
  ASSERT_TRUE(xyz->GetTileRect(3, 1, 2, &r, 0));
  EXPECT_EQ(90, r.x1);
  EXPECT_EQ(180, r.x2);
  // No rectangle and no Web Mercator: no coordinate system.
  std::unique_ptr<OrvWMTSclient> none = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>n</id></Layer><TileSet><sid>s</sid><Tile><sid>0</sid></Tile><crs>EPSG:4326</crs>"
      "</TileSet></OrvWMTSclient>");
  EXPECT_EQ(0, none->SetupCoordinateSystem());
  // Zero tile or matrix sizes are refused, not divided by.
  std::unique_ptr<OrvWMTSclient> zero = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>z</id><Image>image/png</Image><RectWgs84 x0=\"0\" y0=\"0\" x1=\"1\" y1=\"1\"/>"
      "</Layer><TileSet><sid>s</sid><Tile><sid>0</sid><wx>0</wx></Tile><Tile><sid>1</sid><nx>0</nx></Tile>"
      "<crs>EPSG:4326</crs></TileSet></OrvWMTSclient>");
  EXPECT_EQ(-1, zero->ChooseTileMatrix(1, 256));
  EXPECT_FALSE(zero->PointToTile(0.5, 0.5, 0, &col, &row));
  EXPECT_FALSE(zero->GetTileRect(0, 0, 1, &r, 0));
  EXPECT_EQ(-1, OrvWMTSclient().IsOutside(QyDRect{0, 0, 1, 1}));
}

// A stored item's matrix may put the view's tiles anywhere: columns of
// -2e14, beyond what an int holds, beyond what a double holds, or a thin view spanning
// millions of columns over no rows. None is turned into a tile number that
// does not fit, and none makes the renderer walk more than 65536 tiles.
TEST(WmtsGeometry, ViewTilesOfCraftedMatricesStayInRange) {
  struct Case {
    const char* name;
    const char* cornerX;  // topLeftCorner.x of the one matrix (degrees, 1 x 1 extent)
    QyDRect view;
    bool drawn;
    WmtsTileSpan span;
  };
  const Case cases[] = {
      {"ordinary", "0.25", {0.3, 0.2, 0.9, 0.7}, true, {0, 0, 0, 0}},
      {"far east corner", "200000000000000", {0, 0, 1, 1}, false, {}},
      {"far west corner", "-200000000000000.5", {0, 0, 1, 1}, false, {}},
      {"beyond int", "-1000000000000", {0, 0, 1, 1}, false, {}},  // tiles of 360 degrees
      {"overflowing number", "1e400", {0, 0, 1, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OrvWMTSclient> client = ReadClient<OrvWMTSclient>(
        std::string("<OrvWMTSclient><Layer><id>l</id><Image>image/png</Image><RectWgs84 x0=\"0\" y0=\"0\" x1=\"1\" "
                    "y1=\"1\"/></Layer><TileSet><sid>s</sid><Tile><sid>0</sid><topLeftCorner.x>") +
        c.cornerX + "</topLeftCorner.x><topLeftCorner.y>1</topLeftCorner.y></Tile><crs>EPSG:4326</crs></TileSet>"
                    "</OrvWMTSclient>");
    WmtsTileSpan span;
    ASSERT_EQ(c.drawn, WmtsViewTiles(*client, c.view, 0, &span));
    if (!c.drawn) continue;
    EXPECT_EQ(c.span.colFrom, span.colFrom);
    EXPECT_EQ(c.span.colTo, span.colTo);
    EXPECT_EQ(c.span.rowFrom, span.rowFrom);
    EXPECT_EQ(c.span.rowTo, span.rowTo);
  }
  // A view of no height over a wide matrix: the corners' span is 0 tiles,
  // the columns walked would be 2^26.
  std::unique_ptr<OrvWMTSclient> wide = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>l</id><Image>image/png</Image><RectWgs84 x0=\"0\" y0=\"0\" x1=\"1\" y1=\"1\"/>"
      "</Layer><TileSet><sid>s</sid><Tile><sid>0</sid><nx>67108864</nx><topLeftCorner.x>0</topLeftCorner.x>"
      "<topLeftCorner.y>1</topLeftCorner.y></Tile><crs>EPSG:4326</crs></TileSet></OrvWMTSclient>");
  WmtsTileSpan span;
  EXPECT_FALSE(WmtsViewTiles(*wide, QyDRect{0, 0.5, 1, 0.5}, 0, &span));
  EXPECT_TRUE(WmtsViewTiles(*wide, QyDRect{0, 0.5, 0.0001220703125, 0.5}, 0, &span));  // 2^-13
  EXPECT_EQ(0, span.colFrom);
  EXPECT_EQ(8192, span.colTo);
  // A matrix index outside the set gives no tiles.
  EXPECT_FALSE(WmtsViewTiles(*wide, QyDRect{0, 0, 1, 1}, 1, &span));
}

// The inputs the WMTS service item fuzzer keeps read without a fault; the
// seeds find tiles for their views, the matrix far east of its view none.
TEST(WmtsGeometry, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "wmts_service_item_cases";
  EXPECT_GE(ReplayCases(folder, [](const uint8_t* data, size_t size) { webmap_test::RunWmtsServiceItem(data, size); }),
            4);
  auto ranges = [&](const char* name) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return webmap_test::RunWmtsServiceItem(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  for (const char* seed : {"seed-web-mercator", "seed-plane-zone", "seed-degrees-xyz"}) EXPECT_GT(ranges(seed), 0) << seed;
  EXPECT_EQ(0, ranges("columns-far-west-of-the-view"));
}

// The matrix, the tile numbers and rectangles agree with what GDAL's WMTS
// driver requests for the same view, and the corners with cs2cs.
// Zone IX's three levels of 4, 8 and 16 tiles square from (-10000, -30000),
// 256 pixels of 1, 1/2 and 1/4 m, under a layer of the rectangle given and
// viewed 500 x 300 pixels of 0.5 m from (ulx, uly): GDAL's driver and our
// client ask for the same tiles, of level 1, each 128 m square from the
// matrix's corner. The client and its tiles' rectangles in metres.
void ZoneNineTilesAgreeWithGdal(TileTestServer& server, const TestScratch& scratch, const char* name,
                                const std::string& layerRect, double ulx, double uly,
                                std::unique_ptr<OrvWMTSclient>* client, std::vector<QyDRect>* rects) {
  TileSetCase c{name, "urn:ogc:def:crs:EPSG::6677", "EPSG:6677", {}, true, layerRect};
  for (int k = 0; k < 3; ++k)
    c.matrices.push_back(Matrix{"L" + std::to_string(k), (1.0 / (1 << k)) / 0.00028, -30000, -10000, 4 << k, 4 << k});
  const double res = 0.5;
  const std::set<Tile> gdal = GdalTiles(server, scratch, c, ulx, uly, ulx + 500 * res, uly - 300 * res, 500, 300);
  *client = ReadClient<OrvWMTSclient>(ClientXml(server.BaseUtf8(), c, false));
  ASSERT_TRUE((*client)->IsOwnProjected());
  int matrix = -1;
  const std::set<Tile> ours = OurTiles(**client, QyDRect{ulx, uly - 300 * res, ulx + 500 * res, uly}, 500, &matrix);
  EXPECT_EQ(1, matrix);
  EXPECT_FALSE(gdal.empty());
  EXPECT_EQ(gdal, ours);
  for (const Tile& t : ours) {
    QyDRect m;
    ASSERT_TRUE((*client)->GetTileRect(std::get<2>(t), std::get<1>(t), matrix, &m, 0));
    EXPECT_NEAR(-10000 + std::get<2>(t) * 128.0, m.x1, 1e-9);
    EXPECT_NEAR(-30000 - std::get<1>(t) * 128.0, m.y2, 1e-9);
    rects->push_back(m);
  }
}

TEST(WmtsGeometry, SameTilesAsGdal) {
  TileTestServer& server = TileServer();
  TestScratch scratch;
  {
    SCOPED_TRACE("Web Mercator");
    TileSetCase c{"google", "urn:ogc:def:crs:EPSG::3857", "urn:ogc:def:crs:EPSG::3857", {}, false, ""};
    for (int z = 0; z <= 14; ++z)
      c.matrices.push_back(Matrix{std::to_string(z), 559082264.0287178 / (1 << z), -kHalf, kHalf, 1 << z, 1 << z});
    const double res = 2 * kHalf / 256 / 4096;  // zoom 12
    const double ulx = 15550000.5, uly = 4260000.3, w = 600, h = 400;
    const std::set<Tile> gdal = GdalTiles(server, scratch, c, ulx, uly, ulx + w * res, uly - h * res, 600, 400);
    std::unique_ptr<OrvWMTSclient> client = ReadClient<OrvWMTSclient>(ClientXml(server.BaseUtf8(), c, false));
    ASSERT_EQ(1, client->webMercator);
    const _FPOINT a = SphereInverse(ulx, uly - h * res), b = SphereInverse(ulx + w * res, uly);
    int matrix = -1;
    const std::set<Tile> ours = OurTiles(*client, QyDRect{a.x, a.y, b.x, b.y}, 600, &matrix);
    EXPECT_EQ(12, matrix);
    EXPECT_FALSE(gdal.empty());
    EXPECT_EQ(gdal, ours);
    // Tile corners in degrees against cs2cs of the metre corners.
    std::vector<_FPOINT> metres, degrees;
    for (const Tile& t : ours) {
      QyDRect m, d;
      ASSERT_TRUE(client->GetTileRect(std::get<2>(t), std::get<1>(t), matrix, &m, 0));
      ASSERT_TRUE(client->GetTileRect(std::get<2>(t), std::get<1>(t), matrix, &d, 1));
      const double size = 2 * kHalf / 4096;
      EXPECT_NEAR(-kHalf + std::get<2>(t) * size, m.x1, 1e-6);
      EXPECT_NEAR(kHalf - std::get<1>(t) * size, m.y2, 1e-6);
      metres.push_back(_FPOINT(m.x1, m.y1, 0));
      metres.push_back(_FPOINT(m.x2, m.y2, 0));
      degrees.push_back(_FPOINT(d.x1, d.y1, 0));
      degrees.push_back(_FPOINT(d.x2, d.y2, 0));
    }
    const std::vector<_FPOINT> proj = Cs2cs("EPSG:3857", "EPSG:4326", metres);
    ASSERT_EQ(degrees.size(), proj.size());
    for (size_t i = 0; i < proj.size(); ++i) {
      // 1e-8 degrees is about 1 mm.
      EXPECT_NEAR(proj[i].x, degrees[i].x, 1e-8);
      EXPECT_NEAR(proj[i].y, degrees[i].y, 1e-8);
    }
    // The requests carry GDAL's key-value parameters.
    const Tile first = *ours.begin();
    server.ClearRequests();
    std::unique_ptr<WebMapImage> image(nullptr);
    WebMapImage* tile = client->WmtsLoadTile(std::get<2>(first), std::get<1>(first), matrix);
    ASSERT_NE(nullptr, tile);
    ASSERT_EQ(1u, server.Requests().size());
    const auto q = QueryOf(server.Requests()[0]);
    EXPECT_EQ("WMTS", q.at("SERVICE"));
    EXPECT_EQ("GetTile", q.at("REQUEST"));
    EXPECT_EQ("1.0.0", q.at("VERSION"));
    EXPECT_EQ("plan", q.at("LAYER"));
    EXPECT_EQ("default", q.at("STYLE"));
    EXPECT_EQ("image/png", q.at("FORMAT"));
    EXPECT_EQ("google", q.at("TILEMATRIXSET"));
    EXPECT_EQ("12", q.at("TILEMATRIX"));
    client->ReleaseTile(tile);
  }
  {
    SCOPED_TRACE("JGD2011 plane zone IX");
    std::unique_ptr<OrvWMTSclient> client;
    std::vector<QyDRect> tiles;
    ASSERT_NO_FATAL_FAILURE(ZoneNineTilesAgreeWithGdal(
        server, scratch, "jgd9", "<Rect x0=\"-10000\" y0=\"-31024\" x1=\"-8976\" y1=\"-30000\"/>", -9800.3,
        -30100.7, &client, &tiles));
    std::vector<_FPOINT> corners, lonlat;
    for (const QyDRect& m : tiles) {
      // cs2cs takes the zone's points northing first.
      corners.push_back(_FPOINT(m.y2, m.x1, 0));
      _FPOINT ll;
      ASSERT_TRUE(client->crs->ToLonLat(_FPOINT(m.x1, m.y2, 0), ll));
      lonlat.push_back(ll);
    }
    const std::vector<_FPOINT> proj = Cs2cs("EPSG:6677", "EPSG:6668", corners);
    ASSERT_EQ(lonlat.size(), proj.size());
    for (size_t i = 0; i < proj.size(); ++i) {
      EXPECT_NEAR(proj[i].x, lonlat[i].x, 1e-8);
      EXPECT_NEAR(proj[i].y, lonlat[i].y, 1e-8);
    }
  }
  {
    // The layer covers only part of what the matrices cover: the matrix of
    // the view's resolution comes from the scale denominators and the tiles
    // from the matrix's own corner, as GDAL's driver takes them: level 1,
    // columns 3 to 5 (the layer's share of a matrix would give level 0 and
    // columns 0 to 2, tiles that GetTileRect places elsewhere).
    SCOPED_TRACE("JGD2011 plane zone IX, a layer inside the matrices");
    std::unique_ptr<OrvWMTSclient> client;
    std::vector<QyDRect> tiles;
    ASSERT_NO_FATAL_FAILURE(ZoneNineTilesAgreeWithGdal(
        server, scratch, "jgd9part", "<Rect x0=\"-9700\" y0=\"-30800\" x1=\"-9200\" y1=\"-30300\"/>",
        -9600.3, -30350.7, &client, &tiles));
  }
  {
    SCOPED_TRACE("degrees");
    TileSetCase c{"crs84", "urn:ogc:def:crs:EPSG::4326", "EPSG:4326", {}, true,
                  "<RectWgs84 x0=\"-180\" y0=\"-90\" x1=\"180\" y1=\"90\"/>"};
    for (int z = 0; z <= 5; ++z)
      c.matrices.push_back(
          Matrix{std::to_string(z), 180.0 / 256 / (1 << z) * kMetresPerDegree / 0.00028, 90, -180, 2 << z, 1 << z});
    const double res = 180.0 / 256 / 16, ulx = 139.61, uly = 35.93;
    const std::set<Tile> gdal = GdalTiles(server, scratch, c, ulx, uly, ulx + 320 * res, uly - 240 * res, 320, 240);
    std::unique_ptr<OrvWMTSclient> client = ReadClient<OrvWMTSclient>(ClientXml(server.BaseUtf8(), c, true));
    int matrix = -1;
    const std::set<Tile> ours = OurTiles(*client, QyDRect{ulx, uly - 240 * res, ulx + 320 * res, uly}, 320, &matrix);
    EXPECT_EQ(4, matrix);
    EXPECT_FALSE(gdal.empty());
    EXPECT_EQ(gdal, ours);
    for (const Tile& t : ours) {
      QyDRect d;
      ASSERT_TRUE(client->GetTileRect(std::get<2>(t), std::get<1>(t), matrix, &d, 1));
      EXPECT_NEAR(-180 + std::get<2>(t) * 180.0 / 16, d.x1, 1e-12);
      EXPECT_NEAR(90 - std::get<1>(t) * 180.0 / 16, d.y2, 1e-12);
    }
  }
}

// The layer's rectangles become the client's extent in its own system: a
// Web Mercator layer's in degrees (its WGS 84 rectangle as it is, its metre
// rectangle through the inverse projection), a plane zone's WGS 84
// rectangle through its four corners, on a Tokyo-datum zone through the
// datum shift too; cs2cs gives the expected corners (the Tokyo datum's to a
// few metres: its transformation is not the shift grid).
TEST(WmtsGeometry, LayerRectanglesBecomeTheExtentInTheClientsSystem) {
  struct Row {
    const char* name;
    const char* crs;
    const char* rects;
    // cs2cs from (EPSG code of the points, the points in its axis order),
    // empty: the extent is the WGS 84 rectangle itself.
    const char* from;
    const char* to;
    double tolerance;
  };
  const Row rows[] = {
      {"Web Mercator, both rectangles", "EPSG:3857",
       "<Rect x0=\"15000000\" y0=\"4000000\" x1=\"16000000\" y1=\"4500000\"/>"
       "<RectWgs84 x0=\"134.5\" y0=\"33.5\" x1=\"143.5\" y1=\"37.5\"/>",
       "", "", 1e-12},
      {"Web Mercator, metres only", "EPSG:3857",
       "<Rect x0=\"15000000\" y0=\"4000000\" x1=\"16000000\" y1=\"4500000\"/>", "EPSG:3857", "EPSG:4326", 1e-8},
      {"JGD2011 zone IX", "EPSG:6677", "<RectWgs84 x0=\"139.5\" y0=\"35.5\" x1=\"140\" y1=\"36\"/>", "EPSG:4326",
       "EPSG:6677", 1e-3},
      {"Tokyo zone IX", "EPSG:30169", "<RectWgs84 x0=\"139.5\" y0=\"35.5\" x1=\"140\" y1=\"36\"/>", "EPSG:4326",
       "EPSG:30169", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<OrvWMTSclient> c = ReadClient<OrvWMTSclient>(
        std::string("<OrvWMTSclient><Layer><id>l</id><Image>image/png</Image>") + row.rects +
        "</Layer><TileSet><sid>s</sid><Tile><sid>0</sid></Tile><crs>" + row.crs + "</crs></TileSet></OrvWMTSclient>");
    const WmtsLayer& layer = *c->GetCurLayer();
    QyDRect expected = layer.RectWgs84;
    if (std::string(row.from) == "EPSG:3857") {
      const std::vector<_FPOINT> d = Cs2cs(row.from, row.to, {_FPOINT(layer.Rect.x1, layer.Rect.y1, 0),
                                                              _FPOINT(layer.Rect.x2, layer.Rect.y2, 0)});
      ASSERT_EQ(2u, d.size());
      expected = QyDRect{d[0].x, d[0].y, d[1].x, d[1].y};
    } else if (std::string(row.from) == "EPSG:4326") {
      // Latitude first in, northing first out.
      const QyDRect& g = layer.RectWgs84;
      TestScratch scratch;
      {
        std::ofstream in(scratch.Path("in.txt"));
        for (const _FPOINT& p : {_FPOINT(g.x1, g.y1), _FPOINT(g.x1, g.y2), _FPOINT(g.x2, g.y2), _FPOINT(g.x2, g.y1)})
          in << Fixed(p.y) << " " << Fixed(p.x) << "\n";
      }
      std::istringstream out(RunCommand(std::string("cs2cs -f %.6f ") + row.from + " " + row.to + " < '" +
                                        scratch.Path("in.txt") + "'"));
      expected = QyDRect{1e300, 1e300, -1e300, -1e300};
      double north, east, z;
      int n = 0;
      while (out >> north >> east >> z) {
        ++n;
        expected.x1 = std::min(expected.x1, east), expected.x2 = std::max(expected.x2, east);
        expected.y1 = std::min(expected.y1, north), expected.y2 = std::max(expected.y2, north);
      }
      ASSERT_EQ(4, n);
    }
    ASSERT_EQ(1, c->SetupCoordinateSystem());
    EXPECT_NEAR(expected.x1, c->extent.x1, row.tolerance);
    EXPECT_NEAR(expected.y1, c->extent.y1, row.tolerance);
    EXPECT_NEAR(expected.x2, c->extent.x2, row.tolerance);
    EXPECT_NEAR(expected.y2, c->extent.y2, row.tolerance);
    // A view inside the extent is drawn.
    const QyDRect inside{(c->extent.x1 * 3 + c->extent.x2) / 4, (c->extent.y1 * 3 + c->extent.y2) / 4,
                         (c->extent.x1 + c->extent.x2 * 3) / 4, (c->extent.y1 + c->extent.y2 * 3) / 4};
    EXPECT_EQ(0, c->IsOutside(inside));
  }
  // A WGS 84 rectangle whose west edge is not a number the zone can take,
  // and nothing else: no extent (the corner pairs share that edge, so no
  // two of the corners make one either).
  std::unique_ptr<OrvWMTSclient> endless = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>l</id><Image>image/png</Image><RectWgs84 x0=\"-1e400\" y0=\"35.5\" x1=\"140\" "
      "y1=\"36\"/></Layer><TileSet><sid>s</sid><Tile><sid>0</sid></Tile><crs>EPSG:6677</crs></TileSet>"
      "</OrvWMTSclient>");
  ASSERT_TRUE(std::isinf(endless->GetCurLayer()->RectWgs84.x1));
  EXPECT_EQ(0, endless->SetupCoordinateSystem());
  // A Tokyo-datum UTM layer reaching to 89.989 degrees north: shifted to the
  // Tokyo datum, its corners at longitude 100 pass the latitude UTM takes,
  // so the four corners give no box; the two corners (x1, y1) and (x2, y2)
  // taken into the system as they are span the extent.
  std::unique_ptr<OrvWMTSclient> polar = ReadClient<OrvWMTSclient>(
      "<OrvWMTSclient><Layer><id>l</id><Image>image/png</Image><RectWgs84 x0=\"100\" y0=\"89.9\" x1=\"160\" "
      "y1=\"89.989\"/></Layer><TileSet><sid>s</sid><Tile><sid>0</sid></Tile><crs>EPSG:3095</crs></TileSet>"
      "</OrvWMTSclient>");
  const QyDRect wgs84 = polar->GetCurLayer()->RectWgs84;
  {
    CoordInfo worldDegrees, tokyoDegrees, tokyoUtm;
    worldDegrees.SetCoordType(kCoordDegrees);
    worldDegrees.SetDatum(2);
    tokyoDegrees.SetCoordType(kCoordDegrees);
    EpsgCrsInfo(u"EPSG:3095").ApplyTo(tokyoUtm);
    ASSERT_TRUE(tokyoUtm.IsUtm());
    ASSERT_TRUE(tokyoUtm.IsTokyoDatum());
    QyDRect box;
    ASSERT_EQ(0, worldDegrees.TransformRect(wgs84, tokyoUtm, box));
    ASSERT_EQ(1, tokyoDegrees.TransformRect(wgs84, tokyoUtm, box));
  }
  // Cs2cs reads its answers northing first: these come easting first.
  std::vector<_FPOINT> corners = Cs2cs("+proj=longlat +ellps=bessel +to", "+proj=utm +zone=54 +ellps=bessel",
                                       {_FPOINT(wgs84.x1, wgs84.y1, 0), _FPOINT(wgs84.x2, wgs84.y2, 0)});
  ASSERT_EQ(2u, corners.size());
  for (_FPOINT& p : corners) std::swap(p.x, p.y);
  ASSERT_EQ(1, polar->SetupCoordinateSystem());
  const QyDRect spanned{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                        std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  // Within a centimetre: the zone's series 60 degrees of longitude from its
  // meridian, though only 11 km from the pole.
  for (const QyDRect& got : {polar->extent, polar->crsBounds}) {
    EXPECT_NEAR(spanned.x1, got.x1, 1e-2);
    EXPECT_NEAR(spanned.y1, got.y1, 1e-2);
    EXPECT_NEAR(spanned.x2, got.x2, 1e-2);
    EXPECT_NEAR(spanned.y2, got.y2, 1e-2);
  }
}

// Points and tiles of a Web Mercator set go through the spherical converter:
// tile numbers of a grid of points over the whole range, and the corners of
// every tile of zoom 3 in degrees, agree with PROJ's EPSG:3857 to 1 mm.
TEST(WmtsGeometry, WebMercatorPointsAndTilesAgreeWithProj) {
  TileSetCase c{"google", "urn:ogc:def:crs:EPSG::3857", "urn:ogc:def:crs:EPSG::3857", {}, false, ""};
  for (int z = 0; z <= 5; ++z)
    c.matrices.push_back(Matrix{std::to_string(z), 559082264.0287178 / (1 << z), -kHalf, kHalf, 1 << z, 1 << z});
  std::unique_ptr<OrvWMTSclient> client = ReadClient<OrvWMTSclient>(ClientXml("http://127.0.0.1/", c, false));
  ASSERT_EQ(1, client->webMercator);
  constexpr int kZoom = 5;
  const double size = 2 * kHalf / (1 << kZoom);
  // 13 longitudes by 13 latitudes, the latitude limit and its neighbours
  // included.
  std::vector<_FPOINT> lonlat;
  const double lats[] = {-kWebMercatorMaxLatitude, -85, -70, -45.5, -20, -0.001, 0, 0.001, 20, 45.5, 70, 85,
                         kWebMercatorMaxLatitude};
  for (int i = 0; i <= 12; ++i)
    for (double lat : lats) lonlat.push_back(_FPOINT(-180 + 30 * i, lat, 0));
  TestScratch scratch;
  {
    std::ofstream input(scratch.Path("lonlat.txt"));
    for (const _FPOINT& p : lonlat) input << Fixed(p.x) << " " << Fixed(p.y) << "\n";
  }
  std::istringstream metres(RunCommand("cs2cs -f %.6f +proj=longlat +datum=WGS84 +to EPSG:3857 < '" +
                                       scratch.Path("lonlat.txt") + "'"));
  size_t n = 0;
  double x, y, z;
  while (metres >> x >> y >> z) {
    ASSERT_LT(n, lonlat.size());
    double column = 0, row = 0;
    ASSERT_EQ(1, client->PointToTile(lonlat[n].x, lonlat[n].y, kZoom, &column, &row));
    EXPECT_NEAR((x + kHalf) / size, column, 1e-3 / size) << lonlat[n].x << " " << lonlat[n].y;
    EXPECT_NEAR((kHalf - y) / size, row, 1e-3 / size) << lonlat[n].x << " " << lonlat[n].y;
    ++n;
  }
  EXPECT_EQ(lonlat.size(), n);
  // Tile corners in degrees against the inverse of their metre corners.
  std::vector<_FPOINT> corners, degrees;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      QyDRect m, d;
      ASSERT_EQ(1, client->GetTileRect(column, row, 3, &m, 0));
      ASSERT_EQ(1, client->GetTileRect(column, row, 3, &d, 1));
      corners.push_back(_FPOINT(m.x1, m.y1, 0));
      corners.push_back(_FPOINT(m.x2, m.y2, 0));
      degrees.push_back(_FPOINT(d.x1, d.y1, 0));
      degrees.push_back(_FPOINT(d.x2, d.y2, 0));
    }
  const std::vector<_FPOINT> proj = Cs2cs("EPSG:3857", "EPSG:4326", corners);
  ASSERT_EQ(degrees.size(), proj.size());
  for (size_t i = 0; i < proj.size(); ++i) {
    // 1e-8 degrees is about 1 mm.
    EXPECT_NEAR(proj[i].x, degrees[i].x, 1e-8) << i;
    EXPECT_NEAR(proj[i].y, degrees[i].y, 1e-8) << i;
  }
}
