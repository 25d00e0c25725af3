// The mesh's cells as images and back: round trips of stored values and of
// float heights with their markers; a float image written out as a GeoTIFF
// that gdalinfo and gdallocationinfo read with the mesh's extent and
// heights; height-code PNGs made with numpy read by FromImage and compared
// with numpy's decoding of the same codes; RenderImage then FromImage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "mesh_test_util.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/orv_image.h"

namespace {

uint32_t PixelWord(OrvImage& image, int column, int memoryRow) {
  uint32_t word;
  std::memcpy(&word, image.GetBits() + static_cast<size_t>(memoryRow) * image.GetRowBytes() + 4 * column, 4);
  return word;
}

void SetPixelWord(OrvImage& image, int column, int memoryRow, uint32_t word) {
  std::memcpy(image.GetBits() + static_cast<size_t>(memoryRow) * image.GetRowBytes() + 4 * column, &word, 4);
}

// A 3 x 2 plane mesh in zone 9 with the values given row by row (row 0 at y1).
std::unique_ptr<OrvHMesh> SmallMesh(const std::vector<int32_t>& values, double factor) {
  auto mesh = std::make_unique<OrvHMesh>();
  mesh->Allocate(3, 2, 0);
  mesh->SetExtent(QyDRect(-1000, -2000, -700, -1800), kHMeshPlane);
  mesh->KEI = 9, mesh->JGD = 2;
  mesh->HeightFactor = factor;
  mesh->Cells = values;
  mesh->SetTitle(u"small");
  return mesh;
}

TEST(HMeshImages, RoundTripsOfStoredValuesAndFloatHeights) {
  struct Case {
    const char* what;
    int flags;
    int32_t stored;
    double factor;
    uint32_t pixel;  // the image's word for the cell (float words as Python's struct packs them)
    int32_t back;
  } cases[] = {
      {"raw -1 through 0xF000000F", 0, -1, 1, 0xF000000Fu, -1},
      {"raw value", 0, 123456, 1, 123456u, 123456},
      {"raw no data", 0, kHMeshNoData, 1, 0xF0000001u, kHMeshNoData},
      {"float no data", 1, kHMeshNoData, 0.01, 0xC61C3C00u, kHMeshNoData},  // -9999.0f
      {"float sea", 1, kHMeshSea, 0.01, 0xC61C3800u, kHMeshSea},           // -9998.0f
      {"float 12.34 m", 1, 1234, 0.01, 0x414570A4u, 1234},                 // 12.34f
      {"float below sea level", 1, -4321, 0.1, 0xC3D80CCDu, -4321},        // -432.1f
  };
  for (const Case& c : cases) {
    auto mesh = SmallMesh({c.stored, 1, 2, 3, 4, 5}, c.factor);
    std::unique_ptr<OrvImage> image(mesh->ToImageData(c.flags));
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->GetBitCount(), 32);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetTitle(), u"small");
    EXPECT_EQ(image->GetParamInt(u"@HMESH", 0), c.flags & 1 ? 2 : 1);
    // Mesh row 0 is the bottom row: the first row in memory.
    EXPECT_EQ(PixelWord(*image, 0, 0), c.pixel) << c.what;
    OrvHMesh back;
    back.HeightFactor = c.factor;
    ASSERT_EQ(back.FromImageData(image.get(), 0), 1) << c.what;
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(back.Cells[0], c.back) << c.what;
    EXPECT_EQ(back.Cells[5], 5) << c.what;
    EXPECT_EQ(back.Rect.x1, -1000);
    EXPECT_EQ(back.Rect.y2, -1800);
    EXPECT_EQ(back.CoordType, kHMeshPlane);
    EXPECT_EQ(back.KEI, 9);
    EXPECT_EQ(back.JGD, 2);
  }
  // A raw pixel of all ones is no data; with flag 0x10 as a float, too.
  auto mesh = SmallMesh({7, 1, 2, 3, 4, 5}, 1);
  std::unique_ptr<OrvImage> raw(mesh->ToImageData(0));
  SetPixelWord(*raw, 0, 0, 0xFFFFFFFFu);
  OrvHMesh back;
  ASSERT_EQ(back.FromImageData(raw.get(), 0), 1);
  EXPECT_EQ(back.Cells[0], kHMeshNoData);
  std::unique_ptr<OrvImage> floats(mesh->ToImageData(1));
  SetPixelWord(*floats, 0, 0, 0xFFFFFFFFu);
  ASSERT_EQ(back.FromImageData(floats.get(), 0x10), 1);
  EXPECT_EQ(back.Cells[0], kHMeshNoData);
  // Missing images, other depths and empty meshes.
  EXPECT_EQ(back.FromImageData(nullptr, 0), 0);
  OrvImage colour;
  ASSERT_EQ(colour.CreateDib(4, 4, 24, 0, nullptr, 0), 1);
  EXPECT_EQ(back.FromImageData(&colour, 0), 0);
  OrvHMesh empty;
  EXPECT_EQ(empty.ToImageData(0), nullptr);
  EXPECT_EQ(empty.RenderImage(1), nullptr);
}

// The image's block holds the mesh's extent at all four corners: corners 0
// and 2 written, 1 and 3 rebuilt from them, for plane and degree meshes and
// for both image writers.
TEST(HMeshImages, TheImagesFourCornersAreTheMeshsRectangle) {
  struct Case {
    const char* what;
    int coordType;
    bool rendered;
  } cases[] = {{"plane data", kHMeshPlane, false}, {"plane codes", kHMeshPlane, true},
               {"degree data", kHMeshDegrees, false}, {"degree codes", kHMeshDegrees, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mesh = SmallMesh({1, 2, 3, 4, 5, 6}, 1);
    const QyDRect r = c.coordType == kHMeshDegrees ? QyDRect(139.5, 35.25, 139.625, 35.3125) : mesh->Rect;
    mesh->SetExtent(r, c.coordType);
    std::unique_ptr<OrvImage> image(c.rendered ? mesh->RenderImage(1) : mesh->ToImageData(0));
    ASSERT_NE(image, nullptr);
    const CoordBlock& block = image->GetBlock();
    EXPECT_EQ(block.Type, c.coordType == kHMeshDegrees ? kCoordDegrees : kCoordPlane);
    const CoordPoint* q = c.coordType == kHMeshDegrees ? block.DegQP : block.RectQP;
    const double expected[4][2] = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}};
    for (int i = 0; i < 4; ++i) {
      const double x = q[i].x, y = q[i].y;
      EXPECT_DOUBLE_EQ(x, expected[i][0]) << "corner " << i;
      EXPECT_DOUBLE_EQ(y, expected[i][1]) << "corner " << i;
    }
  }
}

TEST(HMeshImages, AFloatImageWrittenAsGeoTiffReadsInGdalWithTheMeshsExtentAndHeights) {
  if (!mesh_test::HaveGdal()) GTEST_SKIP() << "no GDAL tools";
  TestScratch scratch;
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 40, 30, QyDRect(139.70, 35.60, 139.75, 35.6375), kHMeshDegrees, 0.1,
                      [](int c, int r) { return c == 3 && r == 4 ? kHMeshNoData : -500 + 97 * c + 13 * r; });
  mesh.JGD = 2;
  std::unique_ptr<OrvImage> image(mesh.ToImageData(1));
  ASSERT_NE(image, nullptr);
  // The image's own rows and its georeference, as a raw file GDAL is told
  // about, translated into a GeoTIFF.
  const CoordBlock& block = image->GetBlock();
  ASSERT_EQ(block.Type, kCoordDegrees);
  const double x1 = block.DegQP[0].x, y1 = block.DegQP[0].y, x2 = block.DegQP[2].x, y2 = block.DegQP[2].y;
  std::string rows;
  for (int r = image->GetHeight() - 1; r >= 0; --r)
    rows.append(reinterpret_cast<const char*>(image->GetBits()) + static_cast<size_t>(r) * image->GetRowBytes(),
                4 * static_cast<size_t>(image->GetWidth()));
  const std::string raw = scratch.Write("cells.raw", rows);
  std::ostringstream vrt;
  vrt.precision(15);
  vrt << "<VRTDataset rasterXSize=\"40\" rasterYSize=\"30\"><SRS>EPSG:6668</SRS><GeoTransform>" << x1 << ","
      << (x2 - x1) / 40 << ",0," << y2 << ",0," << -(y2 - y1) / 30 << "</GeoTransform>"
      << "<VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\"><NoDataValue>-9999</NoDataValue>"
      << "<SourceFilename relativetoVRT=\"0\">" << raw << "</SourceFilename><ByteOrder>LSB</ByteOrder>"
      << "<ImageOffset>0</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>160</LineOffset></VRTRasterBand>"
      << "</VRTDataset>";
  const std::string vrtPath = scratch.Write("cells.vrt", vrt.str());
  const std::string tif = scratch.Path("cells.tif");
  ASSERT_EQ(std::system(("gdal_translate -q " + mesh_test::Quote(vrtPath) + " " + mesh_test::Quote(tif)).c_str()), 0);
  const std::string info = RunCommand("gdalinfo " + mesh_test::Quote(tif));
  EXPECT_NE(info.find("Size is 40, 30"), std::string::npos) << info;
  EXPECT_NE(info.find("Upper Left  ( 139.7000000,  35.6375000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Lower Right ( 139.7500000,  35.6000000)"), std::string::npos) << info;
  // Heights at cell centres, and the no-data cell.
  std::vector<std::pair<double, double>> points;
  std::vector<std::pair<int, int>> cells = {{0, 0}, {39, 29}, {10, 20}, {25, 3}, {3, 4}};
  for (auto [c, r] : cells) points.emplace_back(139.70 + (c + 0.5) * 0.05 / 40, 35.60 + (r + 0.5) * 0.0375 / 30);
  const std::vector<double> values = mesh_test::GdalValuesAt(tif, points);
  for (size_t i = 0; i < cells.size(); ++i) {
    const auto [c, r] = cells[i];
    double height = 0;
    if (mesh.GetCellHeight(c, r, &height)) {
      EXPECT_NEAR(values[i], height, 1e-4) << c << "," << r;
    } else {
      EXPECT_EQ(values[i], -9999) << c << "," << r;
    }
  }
}

// The PNGs: an RGB image of codes (red the high byte) for each case, made
// with numpy and written with PIL, and numpy's decoding of each image as
// FromImage decodes it: rows top first, cut to multiples of 16, grid-point
// images averaged, "N" for no data.
constexpr char kMakePngs[] = R"PY(
import sys
import numpy as np
from PIL import Image
folder = sys.argv[1]
rng = np.random.default_rng(7)
def save(name, codes):
    rgb = np.stack([(codes >> 16) & 255, (codes >> 8) & 255, codes & 255], axis=-1).astype(np.uint8)
    Image.fromarray(rgb, 'RGB').save(folder + '/' + name + '.png')
def decode(codes, offset):
    h = np.where(codes >= 0x800000, codes - 0x1000000, codes) if not offset else codes - 0x10000
    return np.where(codes == 0x800000, np.nan, h)
def expect(name, codes, offset=False):
    rows, cols = codes.shape
    w, hgt = cols // 16 * 16, rows // 16 * 16
    v = decode(codes.astype(np.int64), offset)
    if rows % 2 == 1 and cols % 2 == 1:
        p = np.stack([v[:hgt, :w], v[:hgt, 1:w + 1], v[1:hgt + 1, :w], v[1:hgt + 1, 1:w + 1]])
        n = np.sum(~np.isnan(p), axis=0)
        s = np.nansum(p, axis=0)
        out = np.where(n > 0, np.trunc(s / np.maximum(n, 1)), np.nan)
    else:
        out = v[:hgt, :w]
    with open(folder + '/' + name + '.txt', 'w') as f:
        f.write('%d %d\n' % (w, hgt))
        for row in out:
            f.write(' '.join('N' if np.isnan(x) else str(int(x)) for x in row) + '\n')
    save(name, codes)
special = np.full((16, 16), 1000, dtype=np.int64)
special[0, 0] = 0x800000
special[0, 1] = 0xFFFFFF
special[0, 2] = 0x7FFFFF
special[15, 15] = 0x800001
expect('special', special)
offset = np.full((16, 32), 0x010000, dtype=np.int64)
offset[3, 4] = 0x010000 + 250
offset[5, 6] = 0x800000
expect('offset', offset, True)
points = rng.integers(-3000, 30000, size=(257, 257))
points[rng.random((257, 257)) < 0.05] = 0x800000
points = np.where(points < 0, points + 0x1000000, points)
points[10:12, 10:12] = 0x800000
expect('points', points)
cells = rng.integers(0, 0x1000000, size=(200, 300))
expect('cells', cells)
)PY";

TEST(HMeshImages, HeightCodePngsMadeWithNumpyReadAsNumpyDecodesThem) {
  TestScratch scratch;
  const std::string folder = scratch.Path("png");
  std::filesystem::create_directories(folder);
  const std::string script = scratch.Write("make.py", kMakePngs);
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  ASSERT_EQ(std::system((python + " '" + script + "' '" + folder + "'").c_str()), 0) << "numpy or PIL missing";
  struct Case {
    const char* name;
    int flags;
    int width, height;
  } cases[] = {{"special", 0, 16, 16}, {"offset", 0x10, 32, 16}, {"points", 0, 256, 256}, {"cells", 0, 288, 192}};
  for (const Case& c : cases) {
    OrvImage image;
    int code = 0;
    ASSERT_EQ(image.OpenFile(plat::FromUtf8(folder + "/" + c.name + ".png"), &code, nullptr), 1) << c.name;
    OrvHMesh mesh;
    ASSERT_EQ(mesh.FromImage(&image, 0.1, c.flags), 1) << c.name;
    ASSERT_EQ(mesh.Width, c.width) << c.name;
    ASSERT_EQ(mesh.Height, c.height) << c.name;
    EXPECT_EQ(mesh.HeightFactor, 0.1);
    std::ifstream expected(folder + "/" + c.name + ".txt");
    int w = 0, h = 0;
    expected >> w >> h;
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    int wrong = 0;
    for (int p = 0; p < h; ++p)
      for (int x = 0; x < w; ++x) {
        std::string word;
        expected >> word;
        // Picture row p is mesh row Height - 1 - p.
        const int32_t v = mesh.Cells[static_cast<size_t>(h - 1 - p) * w + x];
        const int32_t want = word == "N" ? kHMeshNoData : std::stoi(word);
        if (v != want && wrong++ < 5) ADD_FAILURE() << c.name << " cell " << x << "," << p << ": " << v << " not " << want;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
  // The cases the codes name on their own.
  OrvImage image;
  int code = 0;
  ASSERT_EQ(image.OpenFile(plat::FromUtf8(folder + "/special.png"), &code, nullptr), 1);
  OrvHMesh mesh;
  ASSERT_EQ(mesh.FromImage(&image, 1, 0), 1);
  EXPECT_EQ(mesh.Cells[15 * 16 + 0], kHMeshNoData);  // 0x800000
  EXPECT_EQ(mesh.Cells[15 * 16 + 1], -1);            // 0xFFFFFF
  EXPECT_EQ(mesh.Cells[15 * 16 + 2], 8388607);       // 0x7FFFFF
  OrvImage offset;
  ASSERT_EQ(offset.OpenFile(plat::FromUtf8(folder + "/offset.png"), &code, nullptr), 1);
  ASSERT_EQ(mesh.FromImage(&offset, 1, 0x10), 1);
  EXPECT_EQ(mesh.Cells[15 * 32 + 0], 0);  // 0x010000
}

TEST(HMeshImages, RenderImageThenFromImageGivesBackTheHeightsBelowSeaLevelToo) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 32, 16, QyDRect(-1000, -2000, -680, -1840), kHMeshPlane, 0.01,
                      [](int c, int r) { return c == 5 && r == 5 ? kHMeshSea : -250000 + 17011 * c - 3001 * r; });
  mesh.KEI = 9, mesh.JGD = 2;
  std::unique_ptr<OrvImage> image(mesh.RenderImage(1));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBitCount(), 24);
  OrvHMesh back;
  ASSERT_EQ(back.FromImage(image.get(), mesh.HeightFactor, 0), 1);
  ASSERT_EQ(back.Width, 32);
  ASSERT_EQ(back.Height, 16);
  EXPECT_EQ(back.Rect.x1, -1000);
  EXPECT_EQ(back.Rect.y2, -1840);
  EXPECT_EQ(back.KEI, 9);
  int below = 0;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 32; ++c) {
      const int32_t v = back.Cells[static_cast<size_t>(r) * 32 + c];
      if (c == 5 && r == 5) {
        EXPECT_EQ(v, kHMeshNoData);
        continue;
      }
      EXPECT_EQ(v, mesh.Cells[static_cast<size_t>(r) * 32 + c]) << c << "," << r;
      below += v < 0 ? 1 : 0;
    }
  EXPECT_GT(below, 100);
  EXPECT_LT(back.GetMinHeight(), -2000);
  // An image narrower than 16 pixels makes no mesh.
  OrvImage narrow;
  ASSERT_EQ(narrow.CreateDib(15, 40, 24, 0, nullptr, 0), 1);
  EXPECT_EQ(back.FromImage(&narrow, 1, 0), 0);
  EXPECT_EQ(back.FromImage(nullptr, 1, 0), 0);
}

// A 32-bit picture of height codes: alpha 0 is no data, the rest loses its
// alpha byte; flag bit 1 reads blue as the top byte of the code.
TEST(HMeshImages, ThirtyTwoBitCodesTakeAlphaAsNoDataUnderEitherByteOrder) {
  OrvImage image;
  PackedDib* dib = QyDibAlloc(kDibHeaderSize + 16 * 16 * 4);
  std::memset(dib, 0, kDibHeaderSize + 16 * 16 * 4);
  dib->biSize = kDibHeaderSize;
  dib->biWidth = 16, dib->biHeight = 16, dib->biPlanes = 1, dib->biBitCount = 32;
  QyDibFree(image.SetDib(dib));
  image.Refresh(1, 0);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) SetPixelWord(image, c, r, 0xFF010203u);  // alpha, red 1, green 2, blue 3
  SetPixelWord(image, 5, 15, 0x00010203u);  // picture row 0: transparent
  const struct {
    int flags;
    int32_t code;
  } cases[] = {{0, 0x010203}, {2, 0x030201}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    OrvHMesh mesh;
    ASSERT_EQ(mesh.FromImage(&image, 1, c.flags), 1);
    EXPECT_EQ(mesh.Cells[15 * 16 + 5], kHMeshNoData);
    EXPECT_EQ(mesh.Cells[15 * 16 + 6], c.code);
    EXPECT_EQ(mesh.Cells[0], c.code);
  }
}

}  // namespace
