// The web-tile background's overlay link layers drawn by the renderer's
// stage 42 over a loopback server: a KML pyramid whose region links are
// followed while in view and large enough, a KMZ, a BBOX layer answering
// the view's box, PNG and JPEG overlays at their corners with the layer's
// opacity, the fall-back to a document's own features, the credit line,
// the cache files and the silent failures. The project is a document in
// degrees drawn through the map view's project adapter, as the map view
// draws it; the bitmap of each paint is written as a PNG into the scratch
// folder (or beside VELUNOR_KML_PNG when that names a file).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_kml_overlays.h"
#include "crs/coord_info.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/tile_painting.h"
#include "webmap/web_tile_stages.h"
#include "../support/test_scratch.h"
#include "../webmap/tile_test_server.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 512, kHeight = 256;
// The view: longitude 139.5 to 140.0, latitude centred on 35.6.
constexpr double kCx = 139.75, kCy = 35.6, kSpan = 0.5;

std::string ImageBytes(uint32_t rgb, const char* format, int w = 16, int h = 16) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 100);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

struct Box {
  double west, south, east, north;
};

std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9f", v);
  return b;
}

std::string Edges(const Box& b) {
  return "<north>" + Num(b.north) + "</north><south>" + Num(b.south) + "</south><east>" + Num(b.east) +
         "</east><west>" + Num(b.west) + "</west>";
}

std::string Overlay(const std::string& name, const std::string& href, const Box& b) {
  return "<GroundOverlay><name>" + name + "</name><Icon><href>" + href + "</href></Icon><LatLonBox>" + Edges(b) +
         "</LatLonBox></GroundOverlay>";
}

std::string RegionLink(const std::string& href, const Box& b, int minLod) {
  return "<NetworkLink><Region><LatLonAltBox>" + Edges(b) + "</LatLonAltBox><Lod><minLodPixels>" +
         std::to_string(minLod) + "</minLodPixels><maxLodPixels>-1</maxLodPixels></Lod></Region><Link><href>" + href +
         "</href></Link></NetworkLink>";
}

std::string PlainLink(const std::string& href) { return "<NetworkLink><Link><href>" + href + "</href></Link></NetworkLink>"; }

std::string Kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" + body +
         "</Document></kml>";
}

// Boxes of the view in degrees: one in its left half, one in its right
// half, one far outside.
constexpr Box kLeft{139.55, 35.55, 139.65, 35.65};
constexpr Box kRight{139.85, 35.55, 139.95, 35.65};
constexpr Box kOutside{141.0, 36.5, 141.1, 36.6};

class KmlLinkOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
    QyWriteProfileString(u"CJBK", u"CacheFolder", plat::FromUtf8(scratch.Path("cache")).c_str());
    QyWriteProfileString(u"SystemEnvMgr", u"CJBKGP", u"0");
    TileMemoryCache::Instance()->Clear();
    previousStages = SetDefaultBackgroundStages(OrvWebTileStages());
    previousMaker = OrvSetWebTileMaker(&OrvMakeWebTileBackground);
    previousReader = SetKmlOverlayReader(&ReadKmlOverlayDocument);
    project = std::make_unique<OrvMgr>(1);
    auto* layer = new OrvLayer;
    layer->SetTitle(u"degrees");
    CoordBlock& block = layer->Block();
    block.Type = kCoordDegrees;
    block.JGD = 2;
    layer->Recompute();
    project->AddLayer(layer);
    project->RebuildLayerList();
    project->SetCurrentLayer(static_cast<uint32_t>(layer->GetObjectId()), 0);
    background = dynamic_cast<OrvCJBK*>(project->GetWebTileBackground());
    ASSERT_NE(background, nullptr);
  }
  void TearDown() override {
    project.reset();
    SetKmlOverlayReader(previousReader);
    OrvSetWebTileMaker(previousMaker);
    SetDefaultBackgroundStages(previousStages);
    TileMemoryCache::Instance()->Clear();
    QyResetProfileStore();
  }

  OverlayLinkLayer& AddLayer(int kind, const std::string& path, const std::u16string& title, int opacity = 0) {
    OverlayLinkLayer layer;
    layer.shown = 1;
    layer.linkKind = kind;
    layer.opacity = opacity;
    layer.title = title;
    layer.url = server.Base() + plat::FromUtf8(path);
    background->OverlayLinks.push_back(std::move(layer));
    return background->OverlayLinks.back();
  }

  // One paint of the project through the map view's adapter; the pixels
  // are kept and written as a PNG.
  void Paint(const std::string& name) {
    PaintOrvMgrProject adapter(project.get());
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    OrvPaint paint;
    const QyRotRect view{kCx, kCy, kSpan, kSpan * kHeight / kWidth, 0};
    const QyDRect client(0, 0, kWidth, kHeight);
    ASSERT_TRUE(paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, 25000));
    paint.Paint();
    // Where longitude and latitude fall on this paint's device.
    TileLonLatRect box;
    ASSERT_TRUE(BindViewLonLat(paint, &box));
    viewBox = box;
    _FPOINT a, b;
    paint.MapToDevice(_FPOINT(139.6, kCy), a);
    paint.MapToDevice(_FPOINT(139.7, kCy + 0.1), b);
    origin = a;
    pixelsPerDegree = (b.x - a.x) / 0.1;
    pixelsPerDegreeY = (a.y - b.y) / 0.1;
    paint.RestoreViewTransform();
    tileCredit = paint.tileCreditText;
    const char* wanted = std::getenv("VELUNOR_KML_PNG");
    const std::string png = wanted && *wanted ? std::string(wanted) + "-" + name + ".png" : scratch.Path(name + ".png");
    PlatDcSavePng(dc, png.c_str());
    PlatDcReadPixels(dc, &px, &w, &h);
    DeleteDC(dc);
  }

  // The pixel (0xRRGGBB) at a longitude and latitude of the last paint.
  uint32_t At(double lon, double lat) const {
    const int x = static_cast<int>(std::floor(origin.x + (lon - 139.6) * pixelsPerDegree));
    const int y = static_cast<int>(std::floor(origin.y - (lat - kCy) * pixelsPerDegreeY));
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEAD;
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
  }
  uint32_t Centre(const Box& b) const { return At((b.west + b.east) / 2, (b.south + b.north) / 2); }
  // A box whose width spans that many pixels of the view, left of centre.
  Box BoxOfPixels(double pixels) const {
    return Box{139.6, 35.55, 139.6 + pixels / pixelsPerDegree, 35.65};
  }
  // The server's address of a path ("/a/b.kml").
  std::string Url(const std::string& path) const { return server.BaseUtf8() + path.substr(1); }
  std::u16string CacheFile(const char* folder, const std::string& path) const {
    return plat::FromUtf8(scratch.Path("cache/CJ4/")) + plat::FromUtf8(folder) + u"/" +
           HashNameOfText(plat::FromUtf8(Url(path)));
  }

  TestScratch scratch;
  TileTestServer server;
  std::unique_ptr<OrvMgr> project;
  OrvCJBK* background = nullptr;
  PaintBackgroundStages* previousStages = nullptr;
  OrvWebTileMaker previousMaker = nullptr;
  KmlOverlayReader previousReader = nullptr;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  _FPOINT origin;
  double pixelsPerDegree = 0, pixelsPerDegreeY = 0;
  std::u16string tileCredit;
  TileLonLatRect viewBox;
};

bool Near(uint32_t colour, uint32_t wanted, int tolerance = 3) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

}  // namespace

TEST_F(KmlLinkOverlays, APyramidFollowsTheLinksInViewAndDrawsTheirImages) {
  // The root links to two documents, one in view (through "..") and one
  // outside it; the one in view holds a red PNG and a blue JPEG.
  server.Put("/kml/a/root.kml", Kml(RegionLink("../b/inner.kml", Box{139.5, 35.5, 139.99, 35.7}, 128) +
                                    RegionLink(Url("/kml/far.kml"), kOutside, 128)));
  server.Put("/kml/b/inner.kml", Kml(Overlay("Ortho", "red.png", kLeft) + Overlay("Map", Url("/img/blue.jpg"), kRight)));
  server.Put("/kml/far.kml", Kml(Overlay("Far", "red.png", kOutside)));
  server.Put("/kml/b/red.png", ImageBytes(0xFF0000, "PNG"));
  server.Put("/img/blue.jpg", ImageBytes(0x0000FF, "JPG"));
  AddLayer(2, "kml/a/root.kml", u"pyramid");
  Paint("pyramid");

  EXPECT_TRUE(Near(Centre(kLeft), 0xFF0000)) << std::hex << Centre(kLeft);
  EXPECT_TRUE(Near(Centre(kRight), 0x0000FF, 12)) << std::hex << Centre(kRight);
  // The corners: just inside the box is the image, just outside is not.
  EXPECT_TRUE(Near(At(kLeft.west + 0.003, kLeft.north - 0.003), 0xFF0000));
  EXPECT_EQ(At(kLeft.west - 0.003, kLeft.north - 0.003), 0xFFFFFFu);
  EXPECT_EQ(At(kLeft.east + 0.003, kLeft.south + 0.003), 0xFFFFFFu);
  EXPECT_EQ(server.Hits("/kml/far.kml"), 0) << "a link outside the view is passed over";
  // The last overlay drawn (they run last to first) names the credit.
  EXPECT_EQ(background->GetCaption(), u"Ortho");
  EXPECT_EQ(tileCredit, u"地理院タイル Ortho");
}

TEST_F(KmlLinkOverlays, ALinkTooSmallOnTheScreenStopsTheWalkAndTheDocumentDrawsItsOwn) {
  Paint("measure");  // the view's pixels per degree
  struct Case {
    double pixels;
    bool followed;
  };
  for (const Case& c : {Case{255, false}, Case{257, true}}) {
    SCOPED_TRACE(c.pixels);
    TileMemoryCache::Instance()->Clear();
    background->OverlayLinks.clear();
    const std::string root = "/lod" + std::to_string(static_cast<int>(c.pixels)) + ".kml";
    server.Put(root, Kml(RegionLink("leaf.kml", BoxOfPixels(c.pixels), 256) + Overlay("Own", "green.png", kRight)));
    server.Put("/leaf.kml", Kml(Overlay("Leaf", "red.png", kLeft)));
    server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
    server.Put("/green.png", ImageBytes(0x00FF00, "PNG"));
    const int before = server.Hits("/leaf.kml");
    AddLayer(2, root.substr(1), u"lod");
    Paint("lod" + std::to_string(static_cast<int>(c.pixels)));
    EXPECT_EQ(server.Hits("/leaf.kml") - before, c.followed ? 1 : 0);
    EXPECT_EQ(Near(Centre(kLeft), 0xFF0000), c.followed);
    // Without a linked document drawn, the document's own overlay is.
    EXPECT_EQ(Near(Centre(kRight), 0x00FF00), !c.followed);
  }
}

// Region links always in view that lead back to documents already drawn: a
// document linking itself ten times, five documents each linking all five.
// Each document is fetched and drawn once in a paint.
TEST_F(KmlLinkOverlays, LinksToDocumentsAlreadyDrawnInThePaintAreNotFollowedAgain) {
  const Box all{139.5, 35.5, 139.99, 35.7};
  std::string self;
  for (int i = 0; i < 10; ++i) self += RegionLink(Url("/self.kml"), all, 16);
  server.Put("/self.kml", Kml(self + Overlay("Self", Url("/red.png"), kLeft)));
  std::string five;
  for (int i = 0; i < 5; ++i) five += RegionLink(Url("/d" + std::to_string(i) + ".kml"), all, 16);
  for (int i = 0; i < 5; ++i) server.Put("/d" + std::to_string(i) + ".kml", Kml(five + Overlay("D", Url("/red.png"), kLeft)));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  AddLayer(2, "self.kml", u"self");
  AddLayer(2, "d0.kml", u"five");
  Paint("wide");
  EXPECT_EQ(server.Hits("/self.kml"), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.Hits("/d" + std::to_string(i) + ".kml"), 1) << i;
  EXPECT_TRUE(Near(Centre(kLeft), 0xFF0000));
}

TEST_F(KmlLinkOverlays, ALinkWithoutARegionIsAlwaysFollowed) {
  server.Put("/plain.kml", Kml(PlainLink(Url("/leaf.kml"))));
  server.Put("/leaf.kml", Kml(Overlay("Leaf", Url("/red.png"), kLeft) + Overlay("Away", Url("/red.png"), kOutside)));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  AddLayer(2, "plain.kml", u"plain");
  Paint("plain");
  EXPECT_EQ(server.Hits("/leaf.kml"), 1);
  EXPECT_TRUE(Near(Centre(kLeft), 0xFF0000));
}

TEST_F(KmlLinkOverlays, AboveTwoHundredDpiOnlyASheetUpToA3GetsTheOverlays) {
  server.Put("/all.kml", Kml(Overlay("All", Url("/red.png"), Box{139.0, 35.0, 140.5, 36.2})));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  AddLayer(2, "all.kml", u"all");
  // 4960 dots at 300 dpi are 420 mm, 4961 dots a little more; at 200 dpi
  // the sheet is not measured, nor when the paint lifts the tile limit.
  struct Case {
    int dpi, width, noTileLimit;
    bool drawn;
  } cases[] = {
      {300, 4960, 0, true}, {300, 4961, 0, false}, {300, 4961, 1, true}, {200, 4961, 0, true},
  };
  constexpr int kRows = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.width << " dots, limit lifted " << c.noTileLimit);
    PaintOrvMgrProject adapter(project.get());
    HDC dc = PlatCreateSurfaceDC(c.width, kRows, c.dpi);
    PatBlt(dc, 0, 0, c.width, kRows, WHITENESS);
    OrvPaint paint;
    const QyRotRect view{kCx, kCy, kSpan, kSpan * kRows / c.width, 0};
    const QyDRect client(0, 0, c.width, kRows);
    ASSERT_TRUE(paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, 25000));
    ASSERT_EQ(c.dpi, paint.dpi);
    paint.noTileLimit = c.noTileLimit;
    paint.Paint();
    std::vector<uint32_t> pixels;
    int pw = 0, ph = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &pixels, &pw, &ph));
    DeleteDC(dc);
    const uint32_t centre = pixels[static_cast<size_t>(kRows / 2) * pw + pw / 2] & 0xFFFFFF;
    EXPECT_EQ(c.drawn ? 0xFF0000u : 0xFFFFFFu, centre) << std::hex << centre;
  }
}

TEST_F(KmlLinkOverlays, AKmzIsReadFromItsKmlEntry) {
  const std::string kml = scratch.Path("doc.kml"), kmz = scratch.Path("pack.kmz");
  std::ofstream(kml) << Kml(Overlay("Packed", Url("/red.png"), kLeft));
  const std::string zip = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                          "z.writestr('readme.txt','x'); z.write(sys.argv[2],'Doc.KML'); z.close()\" '" +
                          kmz + "' '" + kml + "'";
  if (std::system(zip.c_str()) != 0) GTEST_SKIP() << "python3 cannot write the archive";
  std::ifstream in(kmz, std::ios::binary);
  server.Put("/pack.kmz", std::string(std::istreambuf_iterator<char>(in), {}));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  AddLayer(2, "pack.kmz", u"packed");
  Paint("kmz");
  EXPECT_TRUE(Near(Centre(kLeft), 0xFF0000));
  EXPECT_EQ(background->GetCaption(), u"Packed");
}

TEST_F(KmlLinkOverlays, TheLayersOpacityBlendsItsImagesAndZeroOr255IsOpaque) {
  server.Put("/one.kml", Kml(Overlay("One", Url("/red.png"), kLeft)));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  struct Case {
    int opacity;
    uint32_t seen;
  };
  for (const Case& c : {Case{128, 0xFF7F7F}, Case{0, 0xFF0000}, Case{255, 0xFF0000}}) {
    SCOPED_TRACE(c.opacity);
    background->OverlayLinks.clear();
    AddLayer(2, "one.kml", u"one", c.opacity);
    Paint("opacity" + std::to_string(c.opacity));
    EXPECT_TRUE(Near(Centre(kLeft), c.seen)) << std::hex << Centre(kLeft);
  }
}

TEST_F(KmlLinkOverlays, ABBoxLayerAsksForTheViewsBoxAndTheCreditsJoinWithTwoSpaces) {
  Paint("measure");
  char query[200];
  // The box the renderer asks with: the view's corners in degrees.
  std::snprintf(query, sizeof query, "/bbox?BBOX=%.9f,%.9f,%.9f,%.9f", viewBox.x1, viewBox.y1, viewBox.x2,
                viewBox.y2);
  ASSERT_NEAR(viewBox.x1, kCx - kSpan / 2, 0.01);
  ASSERT_NEAR(viewBox.x2, kCx + kSpan / 2, 0.01);
  server.Put(query, Kml(Overlay("Flood", Url("/blue.png"), kRight)));
  server.Put("/blue.png", ImageBytes(0x0000FF, "PNG"));
  server.Put("/one.kml", Kml(Overlay("Ortho", Url("/red.png"), kLeft)));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  AddLayer(2, "one.kml", u"kml title");
  AddLayer(1, "bbox", u"洪水");
  Paint("bbox");
  EXPECT_EQ(server.Hits(query), 1);
  EXPECT_TRUE(Near(Centre(kRight), 0x0000FF));
  EXPECT_TRUE(Near(Centre(kLeft), 0xFF0000));
  // Drawn last to first: the BBOX layer (its title), then the KML layer
  // (its overlay's name).
  EXPECT_EQ(background->GetCaption(), u"洪水  Ortho");
}

TEST_F(KmlLinkOverlays, ImagesAreKeptInTheCacheAndUndecodableOnesAreDeleted) {
  server.Put("/one.kml", Kml(Overlay("One", Url("/red.png"), kLeft) + Overlay("Bad", Url("/bad.png"), kRight)));
  server.Put("/red.png", ImageBytes(0xFF0000, "PNG"));
  server.Put("/bad.png", "this is no image");
  AddLayer(2, "one.kml", u"one");
  Paint("cache1");
  EXPECT_TRUE(fs::exists(plat::ToUtf8(CacheFile("kml2", "/red.png"))));
  EXPECT_FALSE(fs::exists(plat::ToUtf8(CacheFile("kml2", "/bad.png"))));
  EXPECT_EQ(Centre(kRight), 0xFFFFFFu);
  // Again from the memory cache, then from the cache file alone.
  Paint("cache2");
  TileMemoryCache::Instance()->Clear();
  Paint("cache3");
  EXPECT_TRUE(Near(Centre(kLeft), 0xFF0000));
  EXPECT_EQ(server.Hits("/red.png"), 1);
  EXPECT_EQ(server.Hits("/bad.png"), 3) << "an undecodable image is asked for again";
  EXPECT_EQ(server.Hits("/one.kml"), 3) << "the documents themselves are not cached";
}

TEST_F(KmlLinkOverlays, FailuresAreSilent) {
  server.Put("/empty.kml", "<kml><Document>");  // cut short
  AddLayer(2, "missing.kml", u"missing");
  AddLayer(2, "empty.kml", u"broken");
  AddLayer(1, "nobbox", u"no box");
  // A document that links to itself with a region always in view.
  server.Put("/loop.kml", Kml(RegionLink(Url("/loop.kml"), Box{139.4, 35.4, 140.1, 35.8}, 1)));
  AddLayer(2, "loop.kml", u"loop");
  background->SetCaption(u"before");
  Paint("failures");
  // The pass forgot the last caption, and nothing drawn names a new one.
  EXPECT_EQ(background->GetCaption(), u"");
  EXPECT_EQ(Centre(kLeft), 0xFFFFFFu);
  // Fetched once: its link to itself is not followed again in the paint.
  EXPECT_EQ(server.Hits("/loop.kml"), 1);
}

TEST_F(KmlLinkOverlays, ADocumentWithoutImagesDrawsItsFeaturesWithTheLayersOpacity) {
  // A red polygon over the left box, and a region link that draws nothing.
  const std::string ring = Num(kLeft.west) + "," + Num(kLeft.south) + " " + Num(kLeft.east) + "," +
                           Num(kLeft.south) + " " + Num(kLeft.east) + "," + Num(kLeft.north) + " " +
                           Num(kLeft.west) + "," + Num(kLeft.north) + " " + Num(kLeft.west) + "," + Num(kLeft.south);
  server.Put("/features.kml",
             Kml("<Style id=\"red\"><PolyStyle><color>ff0000ff</color></PolyStyle></Style>" +
                 RegionLink(Url("/gone.kml"), kLeft, 16) +
                 "<Placemark><name>area</name><styleUrl>#red</styleUrl><Polygon><outerBoundaryIs><LinearRing>"
                 "<coordinates>" + ring + "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"));
  struct Case {
    int opacity;
    uint32_t seen;
  };
  for (const Case& c : {Case{0, 0xFF0000}, Case{128, 0xFF7F7F}}) {
    SCOPED_TRACE(c.opacity);
    background->OverlayLinks.clear();
    AddLayer(2, "features.kml", u"features", c.opacity);
    Paint("features" + std::to_string(c.opacity));
    EXPECT_TRUE(Near(Centre(kLeft), c.seen)) << std::hex << Centre(kLeft);
    EXPECT_EQ(Centre(kRight), 0xFFFFFFu);
  }
  EXPECT_EQ(server.Hits("/gone.kml"), 2);
}

TEST_F(KmlLinkOverlays, AnOverlaysSubImageIsCountedFromTheImagesBottom) {
  // 16 x 16: the top half red, the bottom half green; the overlay takes the
  // 16 x 8 part at x 0, y 0, which is the bottom half.
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(0, 255, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  server.Put("/halves.png", std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  const std::string overlay = "<GroundOverlay><name>Part</name><Icon><href>" + Url("/halves.png") +
                              "</href><x>0</x><y>0</y><w>16</w><h>8</h></Icon><LatLonBox>" + Edges(kLeft) +
                              "</LatLonBox></GroundOverlay>";
  server.Put("/part.kml", Kml(overlay));
  AddLayer(2, "part.kml", u"part");
  Paint("subimage");
  EXPECT_TRUE(Near(At(kLeft.west + 0.01, kLeft.north - 0.01), 0x00FF00));
  EXPECT_TRUE(Near(At(kLeft.east - 0.01, kLeft.south + 0.01), 0x00FF00));
}
