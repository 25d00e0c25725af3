// A GeoTIFF made by gdal_create and a DXF drawing written by ogr2ogr as the
// bases of new projects.
#include <gtest/gtest.h>

#include "core/orv_bookmark.h"

#include <QImage>

#include <filesystem>

#include "../support/gdal_dxf_header.h"
#include "../support/run_command.h"
#include "foundation/qy_profile_store.h"
#include "layers/orv_layer_image.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "project/orv_layer_images.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "project_def_fixture.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"


namespace {

class ProjectBase : public project_def_fixture::NewProjectFixture {
 protected:
  ProjectBase() {
    tool.defPath = plat::FromUtf8(scratch.Write("def.txt", "レイヤー名,調査\n文字入力項目,A\nf\n"));
    tool.targetPath = scratch.Wide("site.orv");
    tool.radio = CNewPrjDlg::kAreaFromBase;
  }
};

// A picture base lies where its own GeoTIFF keys put it when they name a
// plane rectangular zone (its corners those gdal_create was given); a
// picture without a georeference becomes a paper sheet at 1:1000 from its
// resolution, and so does one in UTM, which no new project is made in, with
// the user told why.
TEST_F(ProjectBase, AGeoTiffLiesInItsOwnZoneAndOtherPicturesOnPaperAtOneToAThousand) {
  struct Case {
    const char* name;
    const char* placement;  // gdal_create's options
    bool placed;
    bool told;
  } cases[] = {
      {"zone9", "-a_srs EPSG:6677 -a_ullr -35000 -5000 -34700 -5200", true, false},
      {"plain", "", false, false},
      {"utm", "-a_srs EPSG:6690 -a_ullr 380000 3950200 380300 3950000", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.notices.clear();
    const std::string tif = scratch.Path(std::string(c.name) + ".tif");
    RunCommand("gdal_create -q -of GTiff -outsize 300 200 -bands 3 -ot Byte -burn 200 " + std::string(c.placement) +
               " -mo TIFFTAG_XRESOLUTION=300 -mo TIFFTAG_YRESOLUTION=300 -mo TIFFTAG_RESOLUTIONUNIT=2 '" + tif + "' 2>&1");
    ASSERT_NE(RunCommand("tiffinfo '" + tif + "' 2>/dev/null").find("Resolution: 300, 300 pixels/inch"), std::string::npos);
    tool.dxf = plat::FromUtf8(tif);
    tool.kei = 9;
    std::unique_ptr<OrvMgr> project = Create();
    ASSERT_TRUE(project) << plat::ToUtf8(host.informed + host.notices);
    EXPECT_EQ(host.informed.find(u"初期表示位置"), std::u16string::npos) << "no area message for a base";
    EXPECT_EQ(host.notices.find(u"用紙（1/1000）として配置しました") != std::u16string::npos, c.told)
        << plat::ToUtf8(host.notices);
    OrvLayer* image = project->FindLayer(plat::FromUtf8(c.name).c_str());
    OrvLayer* survey = project->FindLayer(u"調査");
    ASSERT_TRUE(image && survey);
    // The picture is held in the project: the layer names no file.
    EXPECT_TRUE(image->GetLayerBkImage().ImagePath.empty());
    EXPECT_EQ(image->GetLayerBkImage().ImageInLayer, 1);
    EXPECT_EQ(image->GetLayerBkImage().Disp, 1);
    for (OrvLayer* layer : {image, survey}) {
      const CoordBlock& block = layer->GetBlock();
      QyDRect extent{};
      ASSERT_TRUE(layer->GetBoundingRect(&extent));
      if (c.placed) {
        EXPECT_EQ(block.Type, kCoordPlane);
        EXPECT_EQ(block.RectKei, 9);
        EXPECT_EQ(block.JGD, 2);
        EXPECT_NEAR(extent.x1, -35000, 1e-6);
        EXPECT_NEAR(extent.x2, -34700, 1e-6);
        EXPECT_NEAR(extent.y1, -5200, 1e-6);
        EXPECT_NEAR(extent.y2, -5000, 1e-6);
        continue;
      }
      EXPECT_EQ(block.Type, kCoordPaper);
      EXPECT_NEAR(block.PaperWidth, 25.4, 1e-9);  // 300 px at 300 dpi
      EXPECT_NEAR(block.PaperHeight, 200 / 300.0 * 25.4, 1e-9);
      EXPECT_NEAR(block.PaperResolution, 300 / 25.4, 1e-9);
      EXPECT_EQ(double(block.PaperScaleDenomi), 1000);
      EXPECT_NEAR(extent.x2 - extent.x1, 25.4, 1e-6);
    }
  }
}

TEST_F(ProjectBase, ADxfDrawingInZoneNine) {
  const std::string json = scratch.Write(
      "lines.geojson",
      R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"Layer":"道路"},"geometry":{"type":"LineString","coordinates":[[-6000,-35400],[-5800,-35300]]}},
        {"type":"Feature","properties":{"Layer":"水路"},"geometry":{"type":"LineString","coordinates":[[-6100,-35500],[-6000,-35200],[-5900,-35250]]}}]})");
  const std::string dxf = scratch.Path("base.dxf");
  // (in metres: GDAL's own header template says inches)
  ASSERT_TRUE(WriteGdalDxfHeaderInMetres(scratch.Path("header.dxf")));
  RunCommand("ogr2ogr -f DXF -dsco HEADER='" + scratch.Path("header.dxf") + "' '" + dxf + "' '" + json + "' 2>&1");
  ASSERT_TRUE(TestScratch::Exists(dxf));
  tool.dxf = plat::FromUtf8(dxf);
  tool.kei = 9;
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed + host.notices);
  int arcs = 0;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    arcs += layer->GetCount(kOrvKindArc, 0);
    EXPECT_EQ(layer->GetBlock().Type, kCoordPlane) << plat::ToUtf8(layer->GetTitle());
    EXPECT_EQ(layer->GetRectKei(), 9);
    EXPECT_EQ(layer->GetBlock().JGD, 1) << "a drawing in a plane zone is taken on JGD2000";
    EXPECT_EQ(layer->GetScaleDenominator(), 1000) << "the drawing is taken at 1:1000, its texts sized for it";
    QyDRect extent{};
    ASSERT_TRUE(layer->GetBoundingRect(&extent));
    EXPECT_NEAR(extent.x1, -6100, 1e-6);
    EXPECT_NEAR(extent.y2, -35200, 1e-6);
  }
  EXPECT_EQ(arcs, 2);
  EXPECT_TRUE(project->FindLayer(u"道路") && project->FindLayer(u"水路") && project->FindLayer(u"調査"));
  // It opens on the drawing: zone IX of JGD2000.
  const OrvBookMark* initial = project->GetBookmarkList()->GetSelected();
  ASSERT_TRUE(initial);
  EXPECT_EQ(initial->epsg, 2451);
  EXPECT_NEAR(initial->view.cx, -5950, 1e-6);
  EXPECT_NEAR(initial->view.height, 300, 1e-6);
}

TEST_F(ProjectBase, UnreadableOrUnlistedBasesLeaveTheDefinedProject) {
  struct Case {
    const char* name;
    const char16_t* notice;
  } cases[] = {{"broken.dxf", u"DxfImport: "},
               {"broken.tif", u" 読み込めませんでした"},
               {"drawing.sxf", u""},
               {"plan.DWG", u"DWGをDXFに変換するプログラムが設定されていません"}};
  for (const Case& c : cases) {
    host.notices.clear();
    std::filesystem::remove(scratch.Path("site.orv"));
    tool.dxf = plat::FromUtf8(scratch.Write(c.name, "not a drawing"));
    std::unique_ptr<OrvMgr> project = Create();
    ASSERT_TRUE(project) << c.name;
    EXPECT_TRUE(project->FindLayer(u"調査"));
    EXPECT_EQ(project->GetLayerCount(), 1) << c.name;
    if (*c.notice) EXPECT_NE(host.notices.find(c.notice), std::u16string::npos) << c.name;
    else EXPECT_EQ(host.notices, u"") << c.name;
  }
}

// A picture of kPictureWidth x kPictureHeight pixels at 300 dpi: the left
// half red, the right half blue, with a green block of a quarter of the
// width and height in the top left corner.
constexpr int kPictureWidth = 400, kPictureHeight = 200;
void WriteHalvesPng(const std::string& path) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool green = x < kPictureWidth / 4 && y < kPictureHeight / 4;
      image.setPixel(x, y, green ? 0xFF00FF00u : x < kPictureWidth / 2 ? 0xFFFF0000u : 0xFF0000FFu);
    }
  image.setDotsPerMeterX(11811);
  image.setDotsPerMeterY(11811);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

// The new project drawn by the renderer the map view uses, around its
// initial view with a margin on every side; pixels 0xRRGGBB.
struct DrawnBase {
  static constexpr int kWidth = 400, kHeight = 250;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  QyRotRect view;

  // The pixel at a map point.
  uint32_t At(double x, double y) const {
    const int X = static_cast<int>((x - view.cx) * kWidth / view.width + kWidth / 2.0);
    const int Y = static_cast<int>(kHeight / 2.0 - (y - view.cy) * kWidth / view.width);
    if (X < 0 || Y < 0 || X >= w || Y >= h) return 0x1000000;
    return px[static_cast<size_t>(Y * w + X)] & 0xFFFFFF;
  }
  int Count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) == colour;
    return n;
  }
};

DrawnBase DrawInitialView(OrvMgr& project) {
  DrawnBase drawn;
  const OrvBookMark* initial = project.GetBookmarkList()->GetSelected();
  EXPECT_TRUE(initial);
  if (!initial) return drawn;
  drawn.view = initial->view;
  drawn.view.width *= 1.5;
  drawn.view.height = drawn.view.width * DrawnBase::kHeight / DrawnBase::kWidth;
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(DrawnBase::kWidth, DrawnBase::kHeight, 96);
  OrvPaint paint;
  const QyDRect client(0, 0, DrawnBase::kWidth, DrawnBase::kHeight);
  const double scale = drawn.view.width / (DrawnBase::kWidth / 96.0 * 0.0254);
  paint.Setup(nullptr, dc, {&adapter}, drawn.view, client, client, 0, 0, scale);
  EXPECT_EQ(1, paint.Paint());
  EXPECT_TRUE(PlatDcReadPixels(dc, &drawn.px, &drawn.w, &drawn.h));
  DeleteDC(dc);
  return drawn;
}

TEST_F(ProjectBase, TheBaseImageShowsOnTheMapOfTheNewProject) {
  // The layers open their attached images as the program's start-up lets them.
  const OrvLayerImageService previous = OrvSetLayerImageService({});
  OrvSetLayerImageService(OrvRasterLayerImages());
  const std::string png = scratch.Path("halves.png");
  WriteHalvesPng(png);
  const std::string tif = scratch.Path("halves.tif");
  RunCommand("gdal_translate -q -of GTiff -a_srs EPSG:6677 -a_ullr -35000 -5000 -34600 -5200 "
             "-mo TIFFTAG_XRESOLUTION=300 -mo TIFFTAG_YRESOLUTION=300 -mo TIFFTAG_RESOLUTIONUNIT=2 '" + png + "' '" +
             tif + "' 2>&1");
  ASSERT_NE(RunCommand("gdalinfo '" + tif + "' 2>/dev/null").find("ID[\"EPSG\",6677]]"), std::string::npos);
  // Its copy of 16 bits a sample draws the same.
  std::filesystem::create_directories(scratch.Path("deep"));
  const std::string deep = scratch.Path("deep/halves.tif");
  RunCommand("gdal_translate -q -ot UInt16 '" + tif + "' '" + deep + "' 2>&1");
  ASSERT_NE(RunCommand("gdalinfo '" + deep + "' 2>/dev/null").find("Type=UInt16"), std::string::npos);
  for (const std::string& base : {png, tif, deep}) {
    SCOPED_TRACE(base);
    std::filesystem::remove(scratch.Path("site.orv"));
    tool.dxf = plat::FromUtf8(base);
    std::unique_ptr<OrvMgr> project = Create();
    ASSERT_TRUE(project) << plat::ToUtf8(host.informed + host.notices);
    OrvLayer* image = project->FindLayer(u"halves");
    ASSERT_TRUE(image);
    QyDRect extent{};
    ASSERT_TRUE(image->GetBoundingRect(&extent));
    const DrawnBase v = DrawInitialView(*project);
    // The picture's point at fractions of its width and height from its
    // top left corner.
    auto pixel = [&](double across, double down) {
      return v.At(extent.x1 + across * extent.Width(), extent.y2 - down * extent.Height());
    };
    EXPECT_EQ(pixel(0.1, 0.1), 0x00FF00u);
    EXPECT_EQ(pixel(0.1, 0.8), 0xFF0000u);
    EXPECT_EQ(pixel(0.4, 0.1), 0xFF0000u);
    EXPECT_EQ(pixel(0.8, 0.5), 0x0000FFu);
    EXPECT_EQ(pixel(-0.2, 0.5), 0xFFFFFFu) << "the paper beside the image stays empty";
    // The picture covers two thirds of the view's width and its height in
    // proportion, the halves equal and the green block an eighth of the red.
    const double covered = static_cast<double>(DrawnBase::kWidth) * DrawnBase::kWidth / 1.5 / 2 / 1.5;
    EXPECT_NEAR(v.Count(0x0000FF), covered / 2, covered * 0.05);
    EXPECT_NEAR(v.Count(0xFF0000) + v.Count(0x00FF00), covered / 2, covered * 0.05);
    EXPECT_NEAR(v.Count(0x00FF00), covered / 16, covered * 0.02);
  }
  OrvSetLayerImageService(previous);
}

}  // namespace
