// Raster frames of SXF drawings through the stand-in library: a GeoTIFF
// made by gdal_translate placed by its frame as an image layer or as a
// picture, the frame's corners checked against the ground positions of
// the frame's sheet corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "project/orv_layer_images.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "sxf_fake_drawing.h"
#include "../ogr_table.h"

namespace {

using namespace sxf_make;

constexpr double kScale = 1000;   // 1 mm of sheet is 1 m of ground (unit factor 1000)
constexpr double kOriginX = 500;  // ground of the sheet's origin
constexpr double kOriginY = 300;

struct Corner {
  double x, y;
};

// The ground position of a sheet position.
Corner Ground(Corner sheet) { return {sheet.x * kScale / 1000 + kOriginX, sheet.y * kScale / 1000 + kOriginY}; }

// The ground corners of a picture: those of its frame turned about their
// centre by the picture's own rotation.
std::vector<Corner> Corners(const OrvPicture& picture) {
  _FPOINT c[4];
  static_cast<const CoordInfo&>(picture).GetCornerPoints(c);
  const double cx = (c[0].x + c[2].x) / 2, cy = (c[0].y + c[2].y) / 2;
  const double a = picture.GetRotation(), cosA = std::cos(a), sinA = std::sin(a);
  std::vector<Corner> out;
  for (const _FPOINT& p : c)
    out.push_back({cx + (p.x - cx) * cosA - (p.y - cy) * sinA, cy + (p.x - cx) * sinA + (p.y - cy) * cosA});
  return out;
}

// Every expected corner has a corner of the rectangle within tolerance.
::testing::AssertionResult SameCorners(const std::vector<Corner>& got, const std::vector<Corner>& expected) {
  for (const Corner& e : expected) {
    const bool found = std::any_of(got.begin(), got.end(), [&](const Corner& g) {
      return std::fabs(g.x - e.x) < 1e-6 && std::fabs(g.y - e.y) < 1e-6;
    });
    if (!found) return ::testing::AssertionFailure() << "no corner at (" << e.x << ", " << e.y << ")";
  }
  return ::testing::AssertionSuccess();
}

class SxfRasterTest : public SxfFakeTest {
 protected:
  void SetUp() override {
    SxfFakeTest::SetUp();
    OrvSetLayerImageService(OrvRasterLayerImages());
    // A 20 x 10 pixel grey image made into a GeoTIFF by GDAL.
    std::string ppm = "P5\n20 10\n255\n";
    for (int i = 0; i < 200; ++i) ppm += static_cast<char>(i % 2 ? 40 : 200);
    const std::string source = scratch.Write("source.pgm", ppm);
    tiff = scratch.Path("raster.tif");
    int status = -1;
    RunCommand("gdal_translate -q -of GTiff -a_ullr 0 10 20 0 '" + source + "' '" + tiff + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
  }

  // Reads one sheet whose raster figure of that name is drawn as a frame
  // through the four corners.
  OrvMgr* Read(const std::string& figureName, const std::vector<Corner>& frame, int rasterMode,
               bool placed = false) {
    fake.Reset();
    fake.Table(kSxfTableLayers, 1, Layer("L", 1));
    if (placed) {
      fake.Assembly(kSxfAssemblyFigure, 1, Figure("PLAN", 1));
      fake.Feature("LINE", 11, Line(1, 1, 1, 1, 0, 0, 1000, 500));
    }
    fake.Assembly(kSxfAssemblyFigure, 2, Figure(QyWideToMultiByteStr(plat::FromUtf8(figureName), 932), 3));
    std::vector<double> xs, ys;
    for (const Corner& c : frame) xs.push_back(c.x), ys.push_back(c.y);
    xs.push_back(frame[0].x), ys.push_back(frame[0].y);
    fake.Feature("POLYLINE", 21, Polyline(1, 5, xs, ys));
    fake.Assembly(kSxfAssemblySheet, 3, Sheet("S", 3, 1, 0, 0));
    fake.Feature("SFIG_LOCATE", 31, Locate(0, QyWideToMultiByteStr(plat::FromUtf8(figureName), 932), 0, 0, 0, 1, 1));
    if (placed) fake.Feature("SFIG_LOCATE", 32, Locate(1, "PLAN", 100, 50, 0, 0.01, 0.01));
    reader = std::make_unique<SxfImport>();
    reader->SetUsePlacements(placed ? 1 : 0);
    reader->SetCoordinateSettings(kScale, 0.004, 0, kOriginX, kOriginY, 9);
    reader->SetErrorPassDefault(1);
    reader->SetRasterMode(rasterMode);
    if (reader->Read(plat::FromUtf8(drawing), u"", nullptr) != 1) return nullptr;
    project.reset(reader->BuildProject(0));
    return project.get();
  }

  void TearDown() override {
    project.reset();
    OrvSetLayerImageService({});
    SxfFakeTest::TearDown();
  }

  std::string tiff;
  std::unique_ptr<SxfImport> reader;
  std::unique_ptr<OrvMgr> project;
};

TEST_F(SxfRasterTest, AnAxisAlignedFrameBecomesAnImageLayerOfThatPaperSizeAndOrigin) {
  QyWriteProfileColor(u"SxfImport", u"ImageColor", 0x00FF00);
  const std::vector<Corner> frame = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
  OrvMgr* built = Read("$$RASTER$$raster.tif", frame, 0);
  ASSERT_NE(built, nullptr);
  OrvLayer* layer = built->FindLayerInFolders(u"raster.tif");
  ASSERT_NE(layer, nullptr);
  const CoordBlock& block = layer->GetBlock();
  EXPECT_EQ(block.Type, kCoordPaper);
  EXPECT_DOUBLE_EQ(block.PaperWidth, 100);
  EXPECT_DOUBLE_EQ(block.PaperHeight, 50);
  EXPECT_DOUBLE_EQ(block.PaperOrigin.x, 10 * kScale / 1000 + kOriginX);
  EXPECT_DOUBLE_EQ(block.PaperOrigin.y, 20 * kScale / 1000 + kOriginY);
  EXPECT_DOUBLE_EQ(double(block.PaperScaleDenomi), kScale);
  EXPECT_DOUBLE_EQ(block.PaperResolution, 250);
  const LayerBkImage& background = layer->GetLayerBkImage();
  EXPECT_EQ(background.Disp, 1);
  EXPECT_EQ(background.Level, 1);
  EXPECT_EQ(background.Color, 0x00FF00u) << "the setting ImageColor";
  ASSERT_NE(layer->GetImage(0), nullptr);
  EXPECT_EQ(layer->GetImage(0)->GetTransparentColor(), 0xFFFFFFu);
  EXPECT_EQ(built->GetPictureCount(), 0);
  EXPECT_EQ(built->FindLayerInFolders(u"L"), nullptr) << "the frame's line makes no arc";
}

TEST_F(SxfRasterTest, FramesOfEveryRasterModeArePlacedAtTheirSheetCorners) {
  const double a = 30 * M_PI / 180;
  auto turned = [&](double u, double v) { return Corner{40 + u * std::cos(a) - v * std::sin(a), 30 + u * std::sin(a) + v * std::cos(a)}; };
  struct Case {
    const char* what;
    std::vector<Corner> frame;  // c0 to c3: c1 is c0 + height, c3 is c0 + width
    int rasterMode;
    bool picture;
  };
  const Case cases[] = {
      {"clockwise from the lower right, mode 0", {{110, 20}, {10, 20}, {10, 70}, {110, 70}}, 0, false},
      {"axis-aligned, mode 1", {{10, 20}, {10, 70}, {110, 70}, {110, 20}}, 1, true},
      {"turned by 30 degrees, mode 1", {turned(0, 0), turned(0, 40), turned(80, 40), turned(80, 0)}, 1, true},
      {"turned by 30 degrees, mode 2", {turned(0, 0), turned(0, 40), turned(80, 40), turned(80, 0)}, 2, true},
  };
  for (const Case& c : cases) {
    OrvMgr* built = Read("$$RASTER$$raster.tif", c.frame, c.rasterMode);
    ASSERT_NE(built, nullptr) << c.what;
    std::vector<Corner> expected;
    for (const Corner& corner : c.frame) expected.push_back(Ground(corner));
    if (!c.picture) {
      OrvLayer* layer = built->FindLayerInFolders(u"raster.tif");
      ASSERT_NE(layer, nullptr) << c.what;
      const CoordBlock& block = layer->GetBlock();
      // The general case: width |c3 - c0|, height |c1 - c0| about the
      // frame's centre (60, 45); an image layer does not turn.
      const double width = std::hypot(c.frame[3].x - c.frame[0].x, c.frame[3].y - c.frame[0].y);
      const double height = std::hypot(c.frame[1].x - c.frame[0].x, c.frame[1].y - c.frame[0].y);
      const Corner lowerLeft = Ground({(c.frame[0].x + c.frame[2].x) / 2 - width / 2,
                                       (c.frame[0].y + c.frame[2].y) / 2 - height / 2});
      EXPECT_DOUBLE_EQ(block.PaperWidth, 50) << c.what;
      EXPECT_DOUBLE_EQ(block.PaperHeight, 100) << c.what;
      EXPECT_DOUBLE_EQ(block.PaperOrigin.x, lowerLeft.x) << c.what;
      EXPECT_DOUBLE_EQ(block.PaperOrigin.y, lowerLeft.y) << c.what;
      EXPECT_EQ(built->GetPictureCount(), 0) << c.what;
      continue;
    }
    ASSERT_EQ(built->GetPictureCount(), 1) << c.what;
    OrvPicture* picture = built->GetPicture(0);
    EXPECT_EQ(picture->GetTitle(), u"raster.tif") << c.what;
    EXPECT_TRUE(SameCorners(Corners(*picture), expected)) << c.what;
    if (c.rasterMode == 2) {
      EXPECT_EQ(picture->GetContent(), nullptr) << c.what << ": read from the file when drawn";
      EXPECT_EQ(picture->GetPathName(), plat::FromUtf8(tiff)) << c.what;
      ASSERT_NE(picture->GetImage(), nullptr) << c.what << ": the file loads on demand";
    } else {
      EXPECT_NE(picture->GetContent(), nullptr) << c.what;
    }
  }
}

// A sheet placed by a partial figure: the frames are in the figure's own
// coordinates, (sheet - (100, 50)) / 0.01 / 1000.
TEST_F(SxfRasterTest, WithPlacementsTheFrameIsInTheFiguresCoordinates) {
  const double a = 30 * M_PI / 180;
  auto turned = [&](double u, double v) { return Corner{140 + u * std::cos(a) - v * std::sin(a), 90 + u * std::sin(a) + v * std::cos(a)}; };
  auto part = [](Corner c) { return Corner{(c.x - 100) / 10, (c.y - 50) / 10}; };
  struct Case {
    const char* what;
    std::vector<Corner> frame;
    int rasterMode;
  };
  const Case cases[] = {
      {"axis-aligned, mode 1", {{110, 60}, {110, 110}, {210, 110}, {210, 60}}, 1},
      {"turned by 30 degrees, mode 1", {turned(0, 0), turned(0, 40), turned(80, 40), turned(80, 0)}, 1},
      {"turned by 30 degrees, mode 2", {turned(0, 0), turned(0, 40), turned(80, 40), turned(80, 0)}, 2},
  };
  for (const Case& c : cases) {
    OrvMgr* built = Read("$$RASTER$$raster.tif", c.frame, c.rasterMode, true);
    ASSERT_NE(built, nullptr) << c.what;
    ASSERT_EQ(built->GetPictureCount(), 1) << c.what;
    OrvPicture* picture = built->GetPicture(0);
    EXPECT_EQ(picture->GetBlock().Type, kCoordPlane) << c.what;
    std::vector<Corner> expected;
    for (const Corner& corner : c.frame) expected.push_back(part(corner));
    EXPECT_TRUE(SameCorners(Corners(*picture), expected)) << c.what;
    EXPECT_DOUBLE_EQ(picture->GetRotation(), 0) << c.what << ": the corners carry the turn";
  }
}

TEST_F(SxfRasterTest, TitledRastersAndFileNamesThatLeaveTheDrawingsFolder) {
  const std::vector<Corner> aligned = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
  const std::vector<Corner> clockwise = {{110, 20}, {10, 20}, {10, 70}, {110, 70}};
  // A file beside the drawing's folder, which the drawing may not reach.
  const std::string outside = scratch.Path("../sxf_raster_outside.tif");
  std::filesystem::copy_file(tiff, outside, std::filesystem::copy_options::overwrite_existing);
  struct Case {
    const char* what;
    std::string figure;
    std::vector<Corner> frame;
    std::u16string layer;  // empty: no layer
  };
  const Case cases[] = {
      {"titled, general case", "$$ATRU$$写真$$航空写真$$画像$$raster.tif", clockwise, u"航空写真"},
      {"titled, axis-aligned", "$$ATRU$$写真$$航空写真$$画像$$raster.tif", aligned, u"raster.tif"},
      {"a missing file", "$$RASTER$$missing.tif", aligned, u""},
      {"a name climbing out of the folder", "$$RASTER$$../sxf_raster_outside.tif", aligned, u""},
      {"an absolute name outside", "$$RASTER$$" + outside, aligned, u""},
      {"an absolute Windows name of a file beside the drawing", "$$RASTER$$C:\\maps\\raster.tif", aligned,
       u"C:\\maps\\raster.tif"},
  };
  for (const Case& c : cases) {
    OrvMgr* built = Read(c.figure, c.frame, 0);
    ASSERT_NE(built, nullptr) << c.what;
    int imageLayers = 0;
    for (int i = 0; i < built->GetLayerCount(); ++i)
      if (built->GetLayerAt(i)->GetImage(0) != nullptr) ++imageLayers;
    if (c.layer.empty()) {
      EXPECT_EQ(imageLayers, 0) << c.what;
      continue;
    }
    EXPECT_EQ(imageLayers, 1) << c.what;
    EXPECT_NE(built->FindLayerInFolders(c.layer.c_str()), nullptr) << c.what;
  }
  std::filesystem::remove(outside);
}

// The drawing's raster names are looked for in its own folder alone: a
// name that is missing there is not opened from the current folder, which
// holds a file of that name. A raster that names a PDF reaches the PDF
// import with its pixel cap: the crafted 100000-point page is refused, a
// small page is placed.
TEST_F(SxfRasterTest, RasterNamesStayInTheDrawingsFolderAndPdfPagesKeepTheCap) {
  const std::vector<Corner> aligned = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
  const std::filesystem::path elsewhere = std::filesystem::path(scratch.Path("elsewhere"));
  std::filesystem::create_directories(elsewhere);
  std::filesystem::copy_file(tiff, elsewhere / "only_here.tif");
  std::filesystem::copy_file(std::string(VELUNOR_SOURCE_DIR) + "/tests/data/raster/pdf_pages/page-100000pt.pdf",
                             scratch.Path("huge.pdf"));
  // One page of 40 x 20 points.
  const std::string page =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 "
      ">>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 20] >>\nendobj\ntrailer\n<< /Root 1 0 R "
      ">>\n%%EOF\n";
  scratch.Write("small.pdf", page);
  QyWriteProfileInt(u"PDFImport", u"PdfConvDPI", 72);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  struct Case {
    const char* what;
    std::string figure;
    int imageLayers;
  } const cases[] = {
      {"a name found only in the current folder", "$$RASTER$$only_here.tif", 0},
      {"the crafted 100000-point PDF", "$$RASTER$$huge.pdf", 0},
      {"a small PDF page", "$$RASTER$$small.pdf", 1},
  };
  for (const Case& c : cases) {
    OrvMgr* built = Read(c.figure, aligned, 0);
    ASSERT_NE(built, nullptr) << c.what;
    int imageLayers = 0;
    for (int i = 0; i < built->GetLayerCount(); ++i)
      if (const OrvImage* image = built->GetLayerAt(i)->GetImage(0)) {
        ++imageLayers;
        EXPECT_EQ(image->GetWidth(), 40) << c.what;
        EXPECT_EQ(image->GetHeight(), 20) << c.what;
      }
    EXPECT_EQ(imageLayers, c.imageLayers) << c.what;
  }
  std::filesystem::current_path(before);
}

}  // namespace

