// The project's wide-area images drawn by the renderer beneath its layers:
// an image in plane zone IX lies where its corners say with the roads drawn
// over it, a blended layer lets the paper show through, and a layer marked
// top-level waits for the second stage and leaves its transparent colour
// out; a tiled image store is drawn from a reduced level, and the quick
// repaint loads its visible tiles; a turned GeoTIFF lies where gdalwarp
// puts it, a new project's background picture in UTM zone 54 lies where
// gdalinfo's corners, taken into zone IX by cs2cs, put it, and the offset
// layer's selected arc moves every image, and a JPEG 2000 picture is drawn
// from regions decoded at a reduction. The
// bitmap is written as a PNG
// (VELUNOR_WAI_PNG when that names a file).
#include <gtest/gtest.h>

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "../mapview/road_project_fixture.h"
#include "road_view_paint.h"
#include "turned_geotiff.h"
#include "../raster/wimage_test_writer.h"
#include "../support/plane_blocks.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "app/app_services.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "tools/background_images.h"
#include "tools/new_project.h"
#include "layers/orv_disp_mode.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr int kWidth = kRoadViewWidth, kHeight = kRoadViewHeight;

// A 40 x 20 picture whose left half is one colour and right half another
// (0xRRGGBB), saved as a PNG.
std::u16string WriteImage(const TestScratch& scratch, const std::string& name, uint32_t left, uint32_t right) {
  OrvImage image;
  image.CreateDib(40, 20, 24, 0, nullptr, 0);
  const int stride = image.GetRowBytes();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t c = x < 20 ? left : right;
      uint8_t* px = image.GetBits() + y * stride + 3 * x;
      px[0] = c & 0xFF, px[1] = (c >> 8) & 0xFF, px[2] = (c >> 16) & 0xFF;
    }
  const std::u16string path = scratch.Wide(name);
  image.SaveFile(path, nullptr, nullptr);
  return path;
}

uint32_t Rgb(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

class WaiLayersPng : public ::testing::Test {
 protected:
  void SetUp() override {
    VelunorInstallServices();
    BuildRoadProject(project);
    project.GetDispMode()->GetSwitches().Set(kDmWai, 1);
  }
  // Device x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
  static double Mx(int x) { return kRoadCx + (x - 400) / 2.0; }
  static double My(int y) { return kRoadCy + (300 - y) / 2.0; }

  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }

  // An image of two halves over device x 600 to 760, y 260 to 340, beneath
  // the main road.
  void ExpectHalvesBeneathTheRoad() const {
    EXPECT_EQ(At(620, 280), 0x20C0C0u) << "left half";
    EXPECT_EQ(At(740, 320), 0xC0C020u) << "right half";
    EXPECT_EQ(At(700, 300), Rgb(kRoadClasses[0].color)) << "the road over the image";
    EXPECT_EQ(At(590, 280), 0xFFFFFFu) << "outside the image";
  }

  void Draw(const std::string& name) {
    const char* wanted = std::getenv("VELUNOR_WAI_PNG");
    const std::string png = wanted && *wanted ? std::string(wanted) + "-" + name + ".png" : scratch.Path(name + ".png");
    PaintRoadView(project, png, &px, &w, &h);
  }

  // The quick repaint of the road view into a surface of its own: the
  // surface's pixels afterwards (empty when they cannot be read).
  std::vector<uint32_t> QuickRepaint() {
    PaintOrvMgrProject adapter(&project);
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    SetupRoadView(paint, dc, adapter);
    paint.QuickRepaint();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!PlatDcReadPixels(dc, &pixels, &width, &height)) pixels.clear();
    DeleteDC(dc);
    return pixels;
  }

  // The project's layer titled "@WAIOFFSET", without arcs yet.
  OrvLayer* AddOffsetLayer() {
    auto* marker = new OrvLayer;
    marker->SetTitle(u"@WAIOFFSET");
    marker->Block() = project.GetCurrentLayer()->GetBlock();
    marker->Recompute();
    marker->SetStatus(0);
    project.AddLayer(marker);
    project.RebuildLayerList();
    return marker;
  }

  TestScratch scratch;
  OrvMgr project{1};
  std::vector<uint32_t> px;
  int w = 0, h = 0;
};

}  // namespace

TEST_F(WaiLayersPng, ImagesLieBeneathTheRoadsWhereTheirCornersSay) {
  // Under the main road (device y 300): device x 600 to 760, y 260 to 340.
  const CoordBlock under = TestPlaneBlock(Mx(600), My(340), Mx(760), My(260));
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  layer->SetTitle(u"ortho");
  ASSERT_EQ(layer->AddImageFile(WriteImage(scratch, "under.png", 0x20C0C0, 0xC0C020).c_str(), &under, 0, 0),
            1);
  // A blended layer elsewhere: device x 40 to 120, y 40 to 80.
  OrvWaiLayer* blended = project.GetWai()->GetLayer(1);
  blended->Blend = 1;
  blended->Alpha = 128;
  const CoordBlock corner = TestPlaneBlock(Mx(40), My(80), Mx(120), My(40));
  blended->AddImageFile(WriteImage(scratch, "blend.png", 0x0000FF, 0x0000FF).c_str(), &corner, 0, 0);
  project.GetWai()->DrawAllLayer = 1;
  Draw("beneath");

  ExpectHalvesBeneathTheRoad();
  const uint32_t mixed = At(80, 60);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 255, 2);
  EXPECT_NEAR(static_cast<int>(mixed >> 16), 127, 3) << std::hex << mixed;
}

TEST_F(WaiLayersPng, ATopLevelLayerLeavesItsTransparentColourOut) {
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  layer->TopLevel = 1;
  layer->ColorTP = 0xFFFFFF;  // white, stored red in the low byte
  const CoordBlock place = TestPlaneBlock(Mx(600), My(340), Mx(760), My(260));
  layer->AddImageFile(WriteImage(scratch, "top.png", 0xFFFFFF, 0x008000).c_str(), &place, 0, 0);
  // The only layer: chosen alone, with the project asking for its title.
  project.SetParam(u"@WaiLayerTitlePaint", u"1");
  Draw("top");
  EXPECT_EQ(At(740, 320), 0x008000u);
  EXPECT_EQ(At(620, 320), 0xFFFFFFu) << "the white half is left out";
}

TEST_F(WaiLayersPng, ATiledPyramidIsDrawnFromTheRegionOfItsReducedLevel) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaladdo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's tools are not installed";
  // A 1600 x 800 picture, left half one colour and right half another, as a
  // GeoTIFF pyramid in zone IX on JGD2011 over device x 600 to 760, y 260 to
  // 340: shown at a tenth, it is read at a sixteenth from the eighth level.
  OrvImage image;
  image.CreateDib(1600, 800, 24, 0, nullptr, 0);
  const int stride = image.GetRowBytes();
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1600; ++x) {
      const uint32_t c = x < 800 ? 0x20C0C0 : 0xC0C020;
      uint8_t* p = image.GetBits() + y * stride + 3 * x;
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
    }
  const std::string source = scratch.Path("ortho-src.tif"), pyramid = scratch.Path("ortho.tif");
  ASSERT_EQ(image.SaveFile(plat::FromUtf8(source), nullptr, nullptr), 1);
  char bounds[160];
  std::snprintf(bounds, sizeof bounds, "%.6f %.6f %.6f %.6f", Mx(600), My(260), Mx(760), My(340));
  ASSERT_EQ(std::system(("gdal_translate -q -a_srs EPSG:6677 -a_ullr " + std::string(bounds) +
                         " -co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 '" + source + "' '" + pyramid +
                         "' && gdaladdo -q -r nearest '" + pyramid + "' 2 4 8")
                            .c_str()),
            0);
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(pyramid).c_str(), nullptr, 0, 0), 1);
  ASSERT_EQ(layer->GetLoadKind(0), 2);
  Draw("pyramid");
  ExpectHalvesBeneathTheRoad();
  EXPECT_EQ(At(770, 280), 0xFFFFFFu) << "outside the image";
  // Only reduced regions were read: no whole image is in the set's cache.
  ASSERT_FALSE(project.GetWai()->GetCache().empty());
  for (const WaiCacheEntry& entry : project.GetWai()->GetCache()) {
    EXPECT_EQ(entry.scale, 0.0625);
    EXPECT_EQ(entry.image->biWidth, 100);
  }
}

TEST_F(WaiLayersPng, AJpeg2000PictureIsDrawnFromARegionOfItsReducedDecode) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1") != 0) GTEST_SKIP() << "GDAL's tools are not installed";
  // The same halves as a lossless JPEG 2000 of gdal_translate's in zone IX:
  // shown at a tenth, its regions are decoded at an eighth.
  OrvImage image;
  image.CreateDib(1600, 800, 24, 0, nullptr, 0);
  const int stride = image.GetRowBytes();
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1600; ++x) {
      const uint32_t c = x < 800 ? 0x20C0C0 : 0xC0C020;
      uint8_t* p = image.GetBits() + y * stride + 3 * x;
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
    }
  const std::string source = scratch.Path("ortho-src.tif"), jp2 = scratch.Path("ortho.jp2");
  ASSERT_EQ(image.SaveFile(plat::FromUtf8(source), nullptr, nullptr), 1);
  char bounds[160];
  std::snprintf(bounds, sizeof bounds, "%.6f %.6f %.6f %.6f", Mx(600), My(260), Mx(760), My(340));
  ASSERT_EQ(std::system(("gdal_translate -q -of JP2OpenJPEG -co QUALITY=100 -co REVERSIBLE=YES -a_srs EPSG:6677 -a_ullr " +
                         std::string(bounds) + " '" + source + "' '" + jp2 + "'")
                            .c_str()),
            0);
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(jp2).c_str(), nullptr, 0, 0), 1);
  ASSERT_EQ(layer->GetLoadKind(0), 1);
  Draw("jpeg2000");
  ExpectHalvesBeneathTheRoad();
  EXPECT_EQ(At(770, 280), 0xFFFFFFu) << "outside the image";
  ASSERT_FALSE(project.GetWai()->GetCache().empty());
  for (const WaiCacheEntry& entry : project.GetWai()->GetCache()) {
    EXPECT_EQ(entry.scale, 0.128);
    EXPECT_EQ(entry.image->biWidth, 200);
  }
}

namespace {

// A 1600 x 800 store, left half 0x20C0C0 and right half 0xC0C020, with four
// levels in zlib tiles of 64 x 64, placed by the block.
// One tile of level 3 is missing (it reads white).
std::u16string WriteStore(const TestScratch& scratch, const CoordBlock& place, std::vector<PackedDib*>* owned) {
  wimage_test::Store s;
  s.coord = place;
  s.width = 1600, s.height = 800, s.bits = 24;
  s.tileWidth = s.tileHeight = 64;
  s.compression = 0;
  for (int level = 0; level < 4; ++level) {
    const int w = 1600 >> level, h = 800 >> level;
    PackedDib* dib = OrvAllocDib(w, h, 24, 0);
    const uint32_t stride = QyDibHeaderStride(*dib);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = x < w / 2 ? 0x20C0C0 : 0xC0C020;
        uint8_t* p = QyDibBits(dib) + y * stride + 3 * x;
        p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
      }
    owned->push_back(dib);
    s.levels.push_back(dib);
  }
  // Level 3 is 200 x 100: four tiles across; tile 3 is its top-right one.
  s.modeOf = [](int level, int index) {
    return level == 3 && index == 3 ? wimage_test::TileMode::kMissing : wimage_test::TileMode::kCoded;
  };
  s.scratch = scratch.Path();
  const std::string path = scratch.Path("ortho.wnai");
  wimage_test::Save(path, wimage_test::Build(s).bytes);
  return plat::FromUtf8(path);
}

}  // namespace

TEST_F(WaiLayersPng, ATileStoreIsDrawnFromItsReducedLevel) {
  // Over device x 600 to 760, y 260 to 340: shown at a tenth, read from the
  // eighth level.
  std::vector<PackedDib*> owned;
  const CoordBlock place = TestPlaneBlock(Mx(600), My(340), Mx(760), My(260));
  const std::u16string path = WriteStore(scratch, place, &owned);
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(path.c_str(), nullptr, 0, 0), 1);
  ASSERT_EQ(layer->GetLoadKind(0), 3);
  Draw("store");
  ExpectHalvesBeneathTheRoad();
  // Level 3's missing tile: columns 192 to 199 of its top 64 rows, device
  // x 753.6 to 760, y 260 to 311.
  EXPECT_EQ(At(757, 270), 0xFFFFFFu) << "the missing tile";
  EXPECT_EQ(At(750, 270), 0xC0C020u) << "beside the missing tile";
  ASSERT_EQ(project.GetWai()->GetTileStores().size(), 1u);
  OrvWImage* store = project.GetWai()->GetTileStores()[0];
  // Only level 3's tiles were read (scale 0.1): seven present tiles.
  EXPECT_EQ(store->GetCachedTileCount(), 7u);
  for (int t = 0; t < 8; ++t) EXPECT_EQ(store->IsTileCached(t, 3), t != 3) << t;
  EXPECT_FALSE(store->IsTileCached(0, 0));
  for (PackedDib* dib : owned) QyDibFree(dib);
}

TEST_F(WaiLayersPng, TheQuickRepaintLoadsTheVisibleTilesOfAStore) {
  std::vector<PackedDib*> owned;
  const CoordBlock place = TestPlaneBlock(Mx(600), My(340), Mx(760), My(260));
  const std::u16string path = WriteStore(scratch, place, &owned);
  ASSERT_EQ(project.GetWai()->GetLayer(0)->AddImageFile(path.c_str(), nullptr, 0, 0), 1);
  const std::vector<uint32_t> pixels = QuickRepaint();
  ASSERT_EQ(project.GetWai()->GetTileStores().size(), 1u);
  OrvWImage* store = project.GetWai()->GetTileStores()[0];
  EXPECT_EQ(store->GetCachedTileCount(), 7u) << "level 3's present tiles";
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  EXPECT_NE(pixels[static_cast<size_t>(280) * kWidth + 620] & 0xFFFFFF, 0x20C0C0u) << "nothing drawn";
  for (PackedDib* dib : owned) QyDibFree(dib);
}

// With the offset layer's shift taking part of a store out of view, the
// quick repaint loads exactly the tiles that drawing reads.
TEST_F(WaiLayersPng, TheQuickRepaintLoadsTheTilesDrawingReadsOfAMovedStore) {
  std::vector<PackedDib*> owned;
  const CoordBlock place = TestPlaneBlock(Mx(600), My(340), Mx(760), My(260));
  const std::u16string path = WriteStore(scratch, place, &owned);
  ASSERT_EQ(project.GetWai()->GetLayer(0)->AddImageFile(path.c_str(), nullptr, 0, 0), 1);
  // 55 east: 110 pixels right, device x 710 to 870.
  OrvLayer* marker = AddOffsetLayer();
  const int moving = AddArcToLayer(*marker, {P(kRoadCx, kRoadCy), P(kRoadCx + 55, kRoadCy)});
  marker->GetArc(moving, 0)->Flag = 1;
  Draw("store-moved");
  EXPECT_EQ(At(705, 280), 0xFFFFFFu) << "left of the moved image";
  EXPECT_EQ(At(720, 280), 0x20C0C0u) << "its left half";
  ASSERT_EQ(project.GetWai()->GetTileStores().size(), 1u);
  OrvWImage* store = project.GetWai()->GetTileStores()[0];
  auto cachedTiles = [&] {
    std::vector<int> tiles;
    for (int t = 0; t < 8; ++t)
      if (store->IsTileCached(t, 3)) tiles.push_back(t);
    return tiles;
  };
  const std::vector<int> drawn = cachedTiles();
  EXPECT_EQ(store->GetCachedTileCount(), drawn.size()) << "only level 3 was read";
  EXPECT_LT(drawn.size(), 7u) << "the tiles moved out of view are not read";
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), 0), drawn.end());

  store->ClearCache();
  QuickRepaint();
  EXPECT_EQ(cachedTiles(), drawn);
  EXPECT_EQ(store->GetCachedTileCount(), drawn.size());
  for (PackedDib* dib : owned) QyDibFree(dib);
}

TEST_F(WaiLayersPng, ATurnedGeoTiffLiesWhereGdalwarpPutsIt) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdalwarp >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's tools are not installed";
  // Between the roads below the main one (device x 220 to 580, y 320 to
  // 590), turned 30 degrees counter-clockwise.
  const std::string tif = turned_geotiff::WriteTurnedGeoTiff(scratch, Mx(250), My(420), 30);
  ASSERT_FALSE(tif.empty());
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(tif).c_str(), nullptr, 0, 0), 1);
  Draw("turned");
  // gdalwarp's picture of the same GeoTIFF over the view's map extent at the
  // view's size.
  const double ground = kWidth / 2.0, groundH = ground * kHeight / kWidth;
  const turned_geotiff::Comparison c = turned_geotiff::CompareWithGdalwarp(
      scratch, tif, kRoadCx - ground / 2, kRoadCy - groundH / 2, kRoadCx + ground / 2, kRoadCy + groundH / 2, kWidth,
      kHeight, [&](int x, int y) { return At(x, y); });
  ASSERT_TRUE(c.warped);
  ASSERT_GT(c.compared, 15000);
  RecordProperty("mean", std::to_string(c.mean));
  RecordProperty("worstRow", std::to_string(c.worstRow));
  EXPECT_LT(c.mean, 1.0);
  EXPECT_LT(c.worstRow, 1.0);
  EXPECT_NEAR(static_cast<double>(c.ours), static_cast<double>(c.theirs), 0.03 * c.theirs);
}

TEST_F(WaiLayersPng, TheSelectedArcOfTheOffsetLayerMovesEveryImage) {
  // Halves over device x 240 to 400, y 340 to 420, the boundary at x 320.
  const CoordBlock place = TestPlaneBlock(Mx(240), My(420), Mx(400), My(340));
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(WriteImage(scratch, "moved.png", 0x20C0C0, 0xC0C020).c_str(), &place, 0, 0), 1);
  OrvLayer* marker = AddOffsetLayer();
  // Arc 1 is not selected; arc 2 runs 10 east and 5 south: 20 pixels right
  // and 10 down.
  AddArcToLayer(*marker, {P(kRoadCx, kRoadCy), P(kRoadCx + 50, kRoadCy + 50)});
  const int moving = AddArcToLayer(*marker, {P(kRoadCx, kRoadCy), P(kRoadCx + 3, kRoadCy), P(kRoadCx + 10, kRoadCy - 5)});
  const CoordBlock stored = layer->GetImage(0)->f.coord;
  struct Case {
    bool selected;
    uint32_t at330, at250, at410;
  } cases[] = {
      {false, 0xC0C020, 0x20C0C0, 0xFFFFFF},
      {true, 0x20C0C0, 0xFFFFFF, 0xC0C020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    marker->GetArc(moving, 0)->Flag = c.selected ? 1 : 0;
    Draw(c.selected ? "moved" : "unmoved");
    EXPECT_EQ(At(330, 385), c.at330);
    EXPECT_EQ(At(250, 385), c.at250);
    EXPECT_EQ(At(410, 385), c.at410);
    EXPECT_EQ(c.selected ? 0xC0C020u : 0xFFFFFFu, At(395, 425)) << "below the stored image";
  }
  EXPECT_EQ(0, std::memcmp(&stored, &layer->GetImage(0)->f.coord, sizeof stored)) << "the entry keeps its place";
}

TEST_F(WaiLayersPng, AWebMercatorGriddedImageLiesWhereItsDegreeCornersSay) {
  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) GTEST_SKIP() << "PROJ's cs2cs is not installed";
  // Halves over device x 240 to 400, y 340 to 420: their corners in
  // longitude and latitude from cs2cs (zone IX takes northing first).
  auto degrees = [](double x, double y) {
    char line[160];
    std::snprintf(line, sizeof line, "echo '%.6f %.6f' | cs2cs -f %%.12f EPSG:6677 EPSG:4326", y, x);
    double lat = 0, lon = 0;
    std::sscanf(RunCommand(line).c_str(), "%lf %lf", &lat, &lon);
    return _FPOINT(lon, lat, 0);
  };
  const _FPOINT low = degrees(Mx(240), My(420)), high = degrees(Mx(400), My(340));
  ASSERT_GT(high.x, low.x);
  CoordBlock place = TestDegreeBlock(low.x, low.y, high.x, high.y);
  place.JGD = 2;
  place.Projection = 1;  // its rows follow Web Mercator
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(WriteImage(scratch, "gridded.png", 0x20C0C0, 0xC0C020).c_str(), &place, 0, 0), 1);
  Draw("gridded");
  EXPECT_EQ(At(250, 385), 0x20C0C0u) << "left half";
  EXPECT_EQ(At(390, 385), 0xC0C020u) << "right half";
  EXPECT_EQ(At(310, 385), 0x20C0C0u);
  EXPECT_EQ(At(330, 385), 0xC0C020u) << "the halves meet at x 320";
  EXPECT_EQ(At(235, 385), 0xFFFFFFu) << "left of the image";
  EXPECT_EQ(At(320, 335), 0xFFFFFFu) << "above the image";
}

// A picture in UTM zone 54 (JGD2011), made by gdal_translate over the
// device rectangle x 240 to 400, y 340 to 420 of the zone IX view, listed
// as a background picture and registered by the new-project tool: drawn
// where cs2cs takes gdalinfo's corners into zone IX, its halves inside,
// white a few pixels outside each edge.
TEST_F(WaiLayersPng, AUtmBackgroundPictureLiesWhereGdalinfoPutsItInZoneNine) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v cs2cs >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's or PROJ's tools are not installed";
  // Zone IX points (easting, northing) through cs2cs into another system
  // and back; zone IX takes northing first.
  auto cs2cs = [](const char* from, const char* to, double a, double b) {
    char line[200];
    std::snprintf(line, sizeof line, "echo '%.6f %.6f' | cs2cs -f %%.6f %s %s", a, b, from, to);
    double x = 0, y = 0;
    std::sscanf(RunCommand(line).c_str(), "%lf %lf", &x, &y);
    return _FPOINT(x, y, 0);
  };
  const _FPOINT low = cs2cs("EPSG:6677", "EPSG:6691", My(420), Mx(240));
  const _FPOINT high = cs2cs("EPSG:6677", "EPSG:6691", My(340), Mx(400));
  ASSERT_GT(high.x, low.x);
  const std::string png = plat::ToUtf8(WriteImage(scratch, "utm-source.png", 0x20C0C0, 0xC0C020));
  const std::string tif = scratch.Path("utm54.tif");
  char georef[200];
  std::snprintf(georef, sizeof georef, " -a_srs EPSG:6691 -a_ullr %.3f %.3f %.3f %.3f ", low.x, high.y, high.x, low.y);
  ASSERT_EQ(std::system(("gdal_translate -q" + std::string(georef) + "'" + png + "' '" + tif + "'").c_str()), 0);
  // gdalinfo's corners in device pixels of the view.
  const std::string info = RunCommand("gdalinfo '" + tif + "' 2>&1");
  std::vector<QPoint> corners;
  for (const char* name : {"Lower Left", "Upper Left", "Upper Right", "Lower Right"}) {
    const size_t at = info.find(name);
    ASSERT_NE(at, std::string::npos) << info;
    double e = 0, n = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + info.find('(', at), "(%lf,%lf)", &e, &n), 2);
    const _FPOINT nine = cs2cs("EPSG:6691", "EPSG:6677", e, n);  // northing, easting
    corners.emplace_back(static_cast<int>(std::lround(400 + (nine.y - kRoadCx) * 2)),
                         static_cast<int>(std::lround(300 - (nine.x - kRoadCy) * 2)));
  }

  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  BkImageList list;
  std::u16string message;
  list.AddImages({plat::FromUtf8(tif)}, &message);
  ASSERT_EQ(list.entries.size(), 1u) << plat::ToUtf8(message);
  EXPECT_EQ(BkImageList::ZoneText(list.entries[0].zone), u"UTM Zone54");
  list.alpha = 255;  // drawn unblended
  list.Store();
  CNewPrjDlg tool;
  tool.targetPath = scratch.Wide("made/site.orv");
  std::u16string messages;
  const int added = tool.AddBackgroundImages(project, messages);
  QyResetProfileStore();
  ASSERT_EQ(added, 1) << plat::ToUtf8(messages);
  Draw("utm54");

  // Inside: the middles of the halves; outside: 4 pixels beyond each edge.
  auto middle = [&](int a, int b, double t) {
    return QPoint(static_cast<int>(std::lround(corners[a].x() + (corners[b].x() - corners[a].x()) * t)),
                  static_cast<int>(std::lround(corners[a].y() + (corners[b].y() - corners[a].y()) * t)));
  };
  const QPoint centre = middle(0, 2, 0.5);
  EXPECT_EQ(At(centre.x() - 20, centre.y()), 0x20C0C0u) << "left half";
  EXPECT_EQ(At(centre.x() + 20, centre.y()), 0xC0C020u) << "right half";
  const struct {
    int a, b, dx, dy;
  } edges[] = {{0, 1, -4, 0}, {1, 2, 0, -4}, {2, 3, 4, 0}, {3, 0, 0, 4}};
  for (const auto& edge : edges) {
    const QPoint at = middle(edge.a, edge.b, 0.5);
    EXPECT_NE(At(at.x() - edge.dx, at.y() - edge.dy), 0xFFFFFFu) << "inside the edge at " << at.x() << "," << at.y();
    EXPECT_EQ(At(at.x() + edge.dx, at.y() + edge.dy), 0xFFFFFFu) << "outside the edge at " << at.x() << "," << at.y();
  }
}

namespace {

// The project's display mode with the scale-control switch of its side
// records set as given.
class ScaleSwitchMode : public PaintOrvDisplayMode {
 public:
  ScaleSwitchMode(OrvDispMode* mode, uint8_t on) : PaintOrvDisplayMode(mode), on_(on) {}
  const uint8_t* GetSideRecord(int side) override {
    std::memcpy(record_, PaintOrvDisplayMode::GetSideRecord(side), kSideRecordSize);
    record_[kSwScaleCtrl] = on_;
    return record_;
  }

 private:
  uint8_t on_;
  uint8_t record_[kSideRecordSize] = {};
};

}  // namespace

TEST_F(WaiLayersPng, ASynchronisedLayerDrawsOnlyWhileItsVectorLayerIsShownAndInRange) {
  // The view's scale is about 1:1890; the second range leaves it out.
  ScaleDispControl near, far;
  near.Ctrl = far.Ctrl = 1;
  near.MaxDenomi = 100, near.MinDenomi = 50000;
  far.MaxDenomi = 10000, far.MinDenomi = 50000;
  struct Case {
    const char* name;
    const char16_t* title;  // "roads" is the project's vector layer
    int sync, roadsShown, scaleCtrl;
    ScaleDispControl range;
    bool drawn;
    int drawAll = 0;
  } cases[] = {
      {"not synchronised", u"roads", 0, 0, 1, far, true},
      {"shown and in range", u"roads", 1, 1, 1, near, true},
      {"vector layer hidden", u"roads", 1, 0, 1, near, false},
      {"vector layer hidden, every layer drawn", u"roads", 1, 0, 1, near, false, 1},
      {"out of range with the scale control on", u"roads", 1, 1, 1, far, false},
      // The choice of the one best layer asks the vector layer's range
      // whatever the scale control says; drawing every layer does not.
      {"out of range with the scale control off", u"roads", 1, 1, 0, far, false},
      {"out of range with the scale control off, every layer drawn", u"roads", 1, 1, 0, far, true, 1},
      {"no vector layer of the title", u"nowhere", 1, 0, 1, far, true},
  };
  const CoordBlock under = TestPlaneBlock(Mx(600), My(340), Mx(760), My(260));
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(WriteImage(scratch, "synced.png", 0x20C0C0, 0xC0C020).c_str(), &under, 0, 0), 1);
  OrvLayer* roads = project.FindLayer(u"roads");
  ASSERT_NE(roads, nullptr);
  const ScaleDispControl kept = roads->GetScaleDispControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->SetTitle(c.title);
    layer->DispSyncLayer = c.sync;
    roads->SetStatus(c.roadsShown);
    roads->SetScaleDispControl(c.range);
    project.GetWai()->DrawAllLayer = c.drawAll;
    // The display mode's background scale-control switch as the paint's mode
    // gives it.
    PaintOrvMgrProject adapter(&project);
    ScaleSwitchMode mode(project.GetDispMode(), static_cast<uint8_t>(c.scaleCtrl));
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    SetupRoadView(paint, dc, adapter);
    paint.SetDisplayMode(&mode);
    EXPECT_EQ(1, paint.Paint());
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    DeleteDC(dc);
    EXPECT_EQ(At(620, 280), c.drawn ? 0x20C0C0u : 0xFFFFFFu);
  }
  roads->SetStatus(1);
  roads->SetScaleDispControl(kept);
  project.GetWai()->DrawAllLayer = 0;
}
