// IMAGE entities whose IMAGEDEF names a small PNG beside the drawing become
// image pictures over the IMAGE's rectangle; a file that does not open
// leaves an outline and the file name; a drawing of images only yields a
// layer "背景ピクチャー" spanning them, and the new-project import takes the
// pictures into its project.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <sys/stat.h>

#include "dxf_drawing_text.h"
#include "dxf_test_support.h"
#include "exchange/cad/dxf_project_import.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// A PNG of w x h pixels, the left half red and the right half blue.
void WritePng(const std::string& path, int w, int h) {
  OrvImage image;
  image.CreateDib(w, h, 24, 0, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = image.GetBits() + y * image.GetRowBytes() + 3 * x;
      p[0] = x < w / 2 ? 0 : 0xFF, p[1] = 0, p[2] = x < w / 2 ? 0xFF : 0;
    }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int code = 0;
  ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
}

// One IMAGE at P with pixel vectors U and V over w x h pixels, and its
// IMAGEDEF naming the file.
void Image(DxfText& d, const char* layer, const char* handle, double px, double py, double ux, double uy, double vx,
           double vy, int w, int h) {
  d.G(0, "IMAGE").G(8, layer).G(10, px).G(20, py).G(11, ux).G(21, uy).G(12, vx).G(22, vy);
  d.G(13, static_cast<double>(w)).G(23, static_cast<double>(h)).G(340, handle);
}
void ImageDef(DxfText& d, const char* handle, const char* file) { d.G(0, "IMAGEDEF").G(5, handle).G(1, file); }

struct Drawing {
  TestScratch scratch;
  std::unique_ptr<DxfImport> reader = std::make_unique<DxfImport>();
  std::unique_ptr<OrvMgr> project;
  int result = 0;

  explicit Drawing(const DxfText& text) {
    WritePng(scratch.Path("images/site.png"), 8, 4);
    const std::string path = scratch.Path("d.dxf");
    text.Write(path);
    reader->SetCoordinateSystem(0, 9, 2, 1000.0);
    reader->SetScale(1.0, 1.0);
    int code = 0;
    result = reader->Read(plat::FromUtf8(path), &code, nullptr);
    if (result) project.reset(reader->BuildProject(0, nullptr));
  }
};

void ExpectNear(const _FPOINT& a, const _FPOINT& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(DxfImages, AnImageBecomesAPictureOverItsRectangle) {
  DxfText d;
  d.Section("ENTITIES");
  // The line runs from the image's lower-left to its upper-right corner.
  d.G(0, "LINE").G(8, "L").G(10, 100.0).G(20, 200.0).G(11, 104.0).G(21, 202.0);
  Image(d, "L", "D1", 100, 200, 0.5, 0, 0, 0.5, 8, 4);
  // A quarter turn: U points up, V to the left.
  Image(d, "L", "D2", 300, 200, 0, 0.5, -0.5, 0, 8, 4);
  Image(d, "L", "D3", 500, 200, 1, 0, 0, 1, 8, 4);
  d.EndSection().Section("OBJECTS");
  ImageDef(d, "D1", "images/site.png");
  ImageDef(d, "D2", "images\\site.png");  // a Windows separator resolves too
  ImageDef(d, "D3", "images/gone.png");
  d.EndSection().Eof();
  Drawing r(d);
  ASSERT_EQ(r.result, 1);
  ASSERT_TRUE(r.project);
  ASSERT_EQ(r.project->GetPictureCount(), 2);

  OrvPicture* plain = r.project->GetPicture(0);
  EXPECT_EQ(plain->Type, kOrvPictureImage);
  EXPECT_EQ(plain->GetTitle(), u"site");
  EXPECT_DOUBLE_EQ(plain->GetRotation(), 0);
  ASSERT_NE(plain->GetImage(), nullptr);
  EXPECT_EQ(plain->GetImage()->GetWidth(), 8);
  OrvLayer* layer = r.project->GetLayer(0, 1);
  ASSERT_NE(layer, nullptr);
  _FPOINT start, end;
  std::vector<_FPOINT> points;
  ASSERT_GT(layer->GetArcVertices(1, points), 0);
  start = points.front();
  end = points.back();
  const CoordBlock& b = plain->GetBlock();
  EXPECT_EQ(b.Type, kCoordPlane);
  EXPECT_EQ(b.RectKei, 9);
  ExpectNear(b.RectQP[0], start);
  ExpectNear(b.RectQP[2], end);

  OrvPicture* turned = r.project->GetPicture(1);
  EXPECT_NEAR(turned->GetRotation(), M_PI / 2, 1e-12);
  QyRotRect extent;
  ASSERT_EQ(turned->GetExtent(&extent), 1);
  // Centre (w U + h V) / 2 + P = (300 - 1, 200 + 2); the unturned size 4 x 2.
  const double unit = (end.x - start.x) / 4;
  EXPECT_NEAR(extent.width, 4 * unit, 1e-9);
  EXPECT_NEAR(extent.height, 2 * unit, 1e-9);
  EXPECT_NEAR(extent.cx - (start.x + 2 * unit), 197 * unit, 1e-9);
  EXPECT_NEAR(extent.cy - (start.y + unit), 1 * unit, 1e-9);
  _FPOINT corners[4];
  QyDRect box;
  DxfPictureCorners(*turned, corners, &box);
  EXPECT_NEAR(box.x2 - box.x1, 2 * unit, 1e-9);
  EXPECT_NEAR(box.y2 - box.y1, 4 * unit, 1e-9);

  // The missing file: an outline arc that names the file.
  OrvDb* arcs = layer->GetKindDb(1);
  const int field = arcs->FindField(u"画像パス名");
  ASSERT_GE(field, 0);
  char16_t text[256] = {};
  arcs->GetCellText(field, layer->GetCount(1, 1), text, 256, 0);
  EXPECT_EQ(std::u16string(text), u"images/gone.png");
}

TEST(DxfImages, ADrawingOfImagesOnlyGetsAPictureLayerAndTheImportTakesThePictures) {
  DxfText d;
  d.Section("ENTITIES");
  Image(d, "0", "D1", 100, 200, 0.5, 0, 0, 0.5, 8, 4);
  Image(d, "0", "D2", 120, 230, 0.5, 0, 0, 0.5, 8, 4);
  d.EndSection().Section("OBJECTS");
  ImageDef(d, "D1", "images/site.png");
  ImageDef(d, "D2", "images/site.png");
  d.EndSection().Eof();
  {
    Drawing r(d);
    ASSERT_EQ(r.result, 1);
    ASSERT_TRUE(r.project);
    ASSERT_EQ(r.project->GetLayerCount(), 1);
    OrvLayer* layer = r.project->GetLayer(0, 1);
    EXPECT_EQ(layer->GetTitle(), u"背景ピクチャー");
    // The layer spans both pictures: from the first's lower-left to the
    // second's upper-right.
    const CoordBlock& spans = layer->GetBlock();
    ExpectNear(spans.RectQP[0], r.project->GetPicture(0)->GetBlock().RectQP[0]);
    ExpectNear(spans.RectQP[2], r.project->GetPicture(1)->GetBlock().RectQP[2]);
  }
  TestScratch scratch;
  WritePng(scratch.Path("images/site.png"), 8, 4);
  d.Write(scratch.Path("only.dxf"));
  OrvMgr target;
  int code = 0;
  ASSERT_EQ(DxfImportIntoProject(&target, plat::FromUtf8(scratch.Path("only.dxf")), 9, &code), 1) << code;
  EXPECT_EQ(target.GetPictureCount(), 2);
  EXPECT_EQ(target.GetPicture(0)->GetOwnerProjectId(), target.GetObjectId());
  ASSERT_NE(target.GetPicture(1)->GetImage(), nullptr);
}

// Picture names from outside the drawing's folder are never opened: an
// absolute name or one that climbs out is looked for by its file name in the
// drawing's folder, a FIFO named like a picture is refused at once (the read
// does not wait for a writer), and every picture not opened is counted in the
// message the user is shown.
TEST(DxfImages, PictureNamesAreResolvedInsideTheDrawingsFolderAndOnlyRegularFilesOpen) {
  TestScratch scratch;
  WritePng(scratch.Path("draw/in.png"), 8, 4);
  WritePng(scratch.Path("outside.png"), 8, 4);
  WritePng(scratch.Path("elsewhere/away.png"), 8, 4);
  ASSERT_EQ(::mkfifo(scratch.Path("draw/fifo.png").c_str(), 0600), 0);
  struct Case {
    std::string name;
    int pictures;  // 1 when the picture opens
  };
  const Case cases[] = {
      {"in.png", 1},
      {"./in.png", 1},
      {"../outside.png", 0},
      {scratch.Path("outside.png"), 0},
      {scratch.Path("elsewhere/away.png"), 0},
      {"../elsewhere/away.png", 0},
      {scratch.Path("draw/in.png"), 1},  // by its file name, in the folder
      {"../draw/in.png", 1},
      {"fifo.png", 0},
      {"C:\\drawings\\in.png", 1},  // a Windows path: its file name in the folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxfText d;
    d.Section("ENTITIES");
    d.G(0, "LINE").G(8, "L").G(10, 0.0).G(20, 0.0).G(11, 4.0).G(21, 2.0);
    Image(d, "L", "D1", 0, 0, 0.5, 0, 0, 0.5, 8, 4);
    d.EndSection().Section("OBJECTS");
    ImageDef(d, "D1", c.name.c_str());
    d.EndSection().Eof();
    d.Write(scratch.Path("draw/d.dxf"));
    DxfImport reader;
    reader.SetCoordinateSystem(0, 9, 2, 1000.0);
    reader.SetScale(1.0, 1.0);
    int code = 0;
    ASSERT_EQ(reader.Read(plat::FromUtf8(scratch.Path("draw/d.dxf")), &code, nullptr), 1) << code;
    std::unique_ptr<OrvMgr> project(reader.BuildProject(0, nullptr));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetPictureCount(), c.pictures);
    EXPECT_EQ(reader.GetMissingPictureCount(), 1 - c.pictures);
    const std::u16string message = reader.ReadMessage();
    EXPECT_EQ(message.find(u"画像") != std::u16string::npos, c.pictures == 0) << plat::ToUtf8(message);
  }
}

}  // namespace

namespace {

// A drawing that names its unit ($INSUNITS) opens at the size of the same
// drawing in metres, the unit stated to the user; a unitless one in the
// unit assumed; an unknown code is read as unitless and said so.
TEST(DxfUnits, ADrawingInEachUnitOpensAtTheSizeOfTheSameDrawingInMetres) {
  struct Case {
    int code;
    double metres;  // in one drawing unit, as the DXF reference gives them
  };
  const Case cases[] = {{1, 0.0254}, {2, 0.3048}, {4, 0.001}, {5, 0.01}, {6, 1}, {7, 1000}, {21, 1200.0 / 3937},
                        {0, 1}, {99, 1}};
  TestScratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DxfText d;
    d.Section("HEADER").G(9, "$INSUNITS").G(70, std::to_string(c.code)).EndSection();
    d.Section("ENTITIES");
    d.Line("L", -12000 / c.metres, 34000 / c.metres, -11990 / c.metres, 34010 / c.metres);
    d.G(0, "TEXT").G(8, "L").G(10, -12000 / c.metres).G(20, 34000 / c.metres).G(40, 2.5 / c.metres).G(1, "T");
    d.EndSection().Eof();
    const std::string path = scratch.Path("u" + std::to_string(c.code) + ".dxf");
    d.Write(path);
    OrvMgr project;
    int code = 0;
    std::u16string said;
    ASSERT_EQ(DxfImportIntoProject(&project, plat::FromUtf8(path), 9, &code, &said), 1) << code;
    const auto seen = DxfSeeProject(&project);
    ASSERT_TRUE(seen.count("L"));
    const DxfSeenLayer& layer = seen.at("L");
    ASSERT_EQ(layer.lines.size(), 1u);
    EXPECT_NEAR(layer.lines[0].front().x, -12000, 1e-6);
    EXPECT_NEAR(layer.lines[0].back().y, 34010, 1e-6);
    ASSERT_EQ(layer.points.size(), 1u);
    EXPECT_NEAR(layer.points[0].x, -12000, 1e-6);
    // The text as high as the same text in metres (its size the em of the
    // face whose capitals stand 2.5 m high).
    OrvLayer* drawn = project.FindLayer(u"L");
    ASSERT_TRUE(drawn);
    OrvDb* table = drawn->GetKindDb(4);
    struct Size {
      int32_t length, mode;
      uint8_t zero[8];
      double height, width, spacing;
    };
    const auto* size = static_cast<const Size*>(table->GetCellString(table->FindField(u"Size"), 1, 0, nullptr));
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->height * kDxfCapHeightPerEm, 2.5, 1e-9);
    const std::string message = plat::ToUtf8(said);
    EXPECT_EQ(message.find("図面の単位") != std::string::npos, c.code != 6 && c.code != 0 && c.code != 99) << message;
    EXPECT_EQ(message.find("不明な単位") != std::string::npos, c.code == 99) << message;
  }
}

}  // namespace
