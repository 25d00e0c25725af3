// Resizing and the four-corner warp, against gdalwarp (nearest and bilinear,
// parallelograms through four control points), an independent per-pixel
// oracle for any quadrilateral, and gdalinfo for the result's georeference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/test_dib.h"
#include "../support/test_scratch.h"

namespace {

// True when the shell finds both gdalwarp and gdal_translate; the comparisons with GDAL skip
// themselves otherwise, so the rest of the suite runs without the tools.
bool HaveGdal() { return std::system("command -v gdalwarp >/dev/null 2>&1 && command -v gdal_translate >/dev/null 2>&1") == 0; }
// The tool's output is thrown away and its status returned. Callers assert 0 before they read a
// result, as the loops reuse the same scratch names and a failed run could leave the last case's
// file to be read.
int RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A repeatable hash of the position, so that a sample taken one pixel off almost surely shows
// another colour. The top byte is cleared to compare equal with what At returns.
uint32_t Noise(int x, int y) {
  // The products are taken in uint32_t, where overflow wraps by definition.
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
  return h & 0xFFFFFF;
}

// A smooth picture for the bilinear comparisons (noise has no meaning there).
uint32_t Smooth(int x, int y) {
  // 127 plus or minus 120 stays within 7..247, so red and green need no clamping before they are
  // packed.
  const int r = static_cast<int>(127 + 120 * std::sin(x * 0.21)), g = static_cast<int>(127 + 120 * std::cos(y * 0.17));
  // Blue is a ramp that falls back to 0 after 255. Of the sources resized below, the 64 x 40 one
  // reaches that point (63 * 3 + 39 * 5 = 384).
  const int b = (x * 3 + y * 5) & 0xFF;
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// Paints a 24-bit picture whose pixel (x, y), counted from the top left, is colour(x, y). The
// tests can thus name the expected source pixel by calling the same function again.
std::unique_ptr<OrvImage> Image24(int w, int h, uint32_t (*colour)(int, int)) {
  auto image = std::make_unique<OrvImage>();
  // SetDib hands back a DIB that the caller has to free; the new one stays with the image.
  QyDibFree(image->SetDib(test_support::MakeDib24(w, h, [colour](int x, int y) { return colour(x, y); })));
  return image;
}

// The picture as a PPM (rows from the top, red first).
void WritePpm(const OrvImage& image, const std::string& path) {
  std::string bytes = "P6\n" + std::to_string(image.GetWidth()) + " " + std::to_string(image.GetHeight()) + "\n255\n";
  for (int y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = DibRowFromTop(image.GetDib(), y);
    // The DIB holds blue first and PPM wants red first, so the three bytes are swapped. Taking 3 *
    // width bytes of a row also leaves out the padding at its end, which PPM does not have.
    for (int x = 0; x < image.GetWidth(); ++x) bytes += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
  }
  TestScratch::WriteBytes(path, bytes);
}

// A pixel-interleaved raw file of gdalwarp's as 0xRRGGBB per pixel.
std::vector<uint32_t> ReadRaw(const std::string& path) {
  const std::vector<uint8_t> bytes = TestScratch::ReadBytes(path);
  // The raw file has neither header nor row padding, so its size divided by three is the pixel
  // count. Comparing that count with the expected size detects output of the wrong size.
  std::vector<uint32_t> pixels(bytes.size() / 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
  return pixels;
}

// Reads three bytes a pixel, so the image must be 24-bit, and x and y must lie inside it.
uint32_t At(const OrvImage& image, int x, int y) {
  const uint8_t* p = DibRowFromTop(image.GetDib(), y) + 3 * x;
  return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Expects one entry a pixel, top row first, without gaps between rows; pixel (x, y) is entry y *
// width + x.
int CountDifferent(const OrvImage& image, const std::vector<uint32_t>& expected) {
  int different = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) different += At(image, x, y) != expected[y * image.GetWidth() + x];
  return different;
}

double MeanChannelDifference(const OrvImage& image, const std::vector<uint32_t>& expected) {
  double sum = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const uint32_t a = At(image, x, y), b = expected[y * image.GetWidth() + x];
      // The shifts 0, 8 and 16 take blue, green and red. The casts to int come before the
      // subtraction, as 3 - 5 in unsigned arithmetic would wrap to a huge number.
      for (int s = 0; s < 24; s += 8) sum += std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
    }
  return sum / (3.0 * image.GetWidth() * image.GetHeight());
}

std::string Num(double v) {
  std::ostringstream s;
  // Seventeen significant digits bring a double back unchanged, so GDAL works from the very
  // corners that WarpCopy gets. Fewer digits could move a sample across a pixel edge and break the
  // exact comparisons.
  s.precision(17);
  s << v;
  return s.str();
}

class CancelAtOnce : public QyProgress {
 public:
  // A result other than 0 asks the running operation to stop, here at its first report.
  int SetProgress(int64_t, int64_t) override { return 1; }
};

TEST(ResizeTest, NearestHalvingTakesTheOddSourcePixelsAndKeepsTheGeoreference) {
  auto image = Image24(4, 4, Noise);
  // The image needs a placement first, or the comparison of the blocks at the end would say
  // little.
  raster_test::PlaceOnZone9(*image);
  std::unique_ptr<OrvImage> half(image->Resize(2, 2, 0, nullptr));
  ASSERT_TRUE(half);
  // Output pixel 0 has its centre at 0.5 * 4 / 2 = 1.0 in the source, which is pixel 1; output
  // pixel 1 has it at 1.5 * 2 = 3.0, pixel 3. Sampling from pixel corners would give 0 and 2
  // instead.
  EXPECT_EQ(At(*half, 0, 0), Noise(1, 1));
  EXPECT_EQ(At(*half, 1, 0), Noise(3, 1));
  EXPECT_EQ(At(*half, 0, 1), Noise(1, 3));
  EXPECT_EQ(At(*half, 1, 1), Noise(3, 3));
  EXPECT_EQ(0, std::memcmp(&half->GetBlock(), &image->GetBlock(), sizeof(CoordBlock)));
}

// A smooth resize of an 8-bit picture whose table is not a grey ramp
// interpolates no indices (an index between two entries is another
// colour): every pixel keeps one of the source's entries.
TEST(ResizeTest, ASmoothResizeOfAColourTableKeepsItsEntries) {
  OrvImage image;
  uint8_t table[256 * 4] = {};
  table[0 * 4 + 2] = 255;    // entry 0 red
  table[200 * 4 + 0] = 255;  // entry 200 blue; the others black
  ASSERT_EQ(image.CreateDib(8, 8, 8, 256, table, 0), 1);
  // A chequerboard of indices 0 and 200 puts the two entries side by side everywhere. Interpolated
  // indices would land between them, such as 100, which is black in this table.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) DibRowFromTop(image.GetDib(), y)[x] = (x + y) % 2 ? 200 : 0;
  std::unique_ptr<OrvImage> bigger(image.Resize(13, 11, 1, nullptr));
  ASSERT_TRUE(bigger);
  ASSERT_EQ(bigger->GetBitCount(), 8);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint8_t index = DibRowFromTop(bigger->GetDib(), y)[x];
      EXPECT_TRUE(index == 0 || index == 200) << x << "," << y << ": " << int(index);
    }
}

TEST(WarpCopyTest, CornersPartlyOutsideGiveTheBackgroundThere) {
  auto image = Image24(10, 10, Noise);
  // Corners are source positions in the order top left, top right, bottom right, bottom left.
  // Output column x samples source x - 4.5: column 4 gives -0.5, outside, and column 5 gives 0.5,
  // source column 0.
  const _FPOINT corners[4] = {_FPOINT(-5, 0), _FPOINT(5, 0), _FPOINT(5, 10), _FPOINT(-5, 10)};
  std::unique_ptr<OrvImage> warped(image->WarpCopy(10, 10, corners, nullptr));
  ASSERT_TRUE(warped);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(*warped, x, y), 0xFFFFFFu);
    for (int x = 5; x < 10; ++x) EXPECT_EQ(At(*warped, x, y), Noise(x - 5, y));
  }
}

TEST(WarpCopyTest, MarginsAreBackgroundOrTheExtrapolatedSource) {
  auto image = Image24(30, 20, Noise);
  // Margins are added around the requested size: 30 + 10 + 10 by 20 + 10 + 10 gives the 50 x 40
  // checked below.
  const OrvWarpMargins margins{10, 10, 10, 10};
  const _FPOINT full[4] = {_FPOINT(0, 0), _FPOINT(30, 0), _FPOINT(30, 20), _FPOINT(0, 20)};
  std::unique_ptr<OrvImage> framed(image->WarpCopy(30, 20, full, &margins, nullptr, nullptr));
  ASSERT_TRUE(framed);
  ASSERT_EQ(framed->GetWidth(), 50);
  ASSERT_EQ(framed->GetHeight(), 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 10 && y < 30;
      EXPECT_EQ(At(*framed, x, y), inside ? Noise(x - 10, y - 10) : 0xFFFFFFu) << x << "," << y;
    }
  // Corners inside the source: a margin pixel shows the source where its
  // extrapolated position still falls inside.
  const _FPOINT inner[4] = {_FPOINT(10, 5), _FPOINT(20, 5), _FPOINT(20, 15), _FPOINT(10, 15)};
  std::unique_ptr<OrvImage> extended(image->WarpCopy(10, 10, inner, &margins, nullptr, nullptr));
  ASSERT_TRUE(extended);
  // Without its margin of 10, output (0, 5) is (-10, -5). The corners map at scale 1 from (10, 5),
  // so its centre falls on (0.5, 0.5), source pixel (0, 0).
  EXPECT_EQ(At(*extended, 0, 5), Noise(0, 0));
  EXPECT_EQ(At(*extended, 29, 29), 0xFFFFFFu);  // row 24.5 of the source: outside
  // Here (19, 4) past the margin falls on (29.5, 9.5), the last source column and still inside.
  EXPECT_EQ(At(*extended, 29, 14), Noise(29, 9));
}

TEST(WarpCopyTest, TheEdgeCasesOfSizeDepthAndCancel) {
  auto image = Image24(8, 8, Noise);
  const _FPOINT corners[4] = {_FPOINT(0, 0), _FPOINT(8, 0), _FPOINT(8, 8), _FPOINT(0, 8)};
  const OrvWarpMargins shrinking{-4, 0, -4, 0};
  struct Case {
    int width, height;
    const OrvWarpMargins* margins;
  } refused[] = {{0, 8, nullptr}, {8, -1, nullptr}, {8, 8, &shrinking}};
  // The corners are valid throughout, so the refusal comes from the size or the margins. Null is
  // passed for the error and the progress, which a refusal must cope with.
  for (const Case& c : refused) EXPECT_EQ(image->WarpCopy(c.width, c.height, corners, c.margins, nullptr, nullptr), nullptr);

  CancelAtOnce cancel;
  int error = 0;
  EXPECT_EQ(image->WarpCopy(8, 8, corners, nullptr, &error, &cancel), nullptr);
  // The error starts at 0, so the 9 was written by the cancelled call.
  EXPECT_EQ(error, 9);

  OrvImage grey;
  ASSERT_TRUE(grey.CreateDib(4, 4, 8, 0, nullptr, 1));
  // Four 8-bit pixels fill a row of exactly 4 bytes, so 16 bytes are the whole picture. The copy
  // shows that a refused resize from 24 to 8 bits leaves the target as it was.
  const std::vector<uint8_t> before(grey.GetBits(), grey.GetBits() + 16);
  EXPECT_EQ(image->ResizeInto(&grey, 0, nullptr), 0);
  EXPECT_EQ(std::vector<uint8_t>(grey.GetBits(), grey.GetBits() + 16), before);
  EXPECT_EQ(image->ResizeInto(nullptr, 1, nullptr), 0);
}

TEST(WarpCopyTest, PackedDepthsKeepTheirValuesAndTables) {
  for (int bits : {1, 4}) {
    OrvImage image;
    QyDibFree(image.SetDib(raster_test::SampleDib(9, 5, bits)));
    // Shifted by one column: odd output columns fall inside next to an even
    // one outside.
    const _FPOINT corners[4] = {_FPOINT(-1, 0), _FPOINT(8, 0), _FPOINT(8, 5), _FPOINT(-1, 5)};
    std::unique_ptr<OrvImage> warped(image.WarpCopy(9, 5, corners, nullptr));
    ASSERT_TRUE(warped);
    EXPECT_EQ(warped->GetBitCount(), bits);
    // 4 << bits is the table's size in bytes, four for an entry: 8 for the two entries of 1 bit,
    // 64 for the sixteen of 4 bits.
    EXPECT_EQ(0, std::memcmp(warped->GetColourTable(), image.GetColourTable(), 4 << bits));
    for (int y = 0; y < 5; ++y)
      for (int x = 1; x < 9; ++x)
        EXPECT_EQ(DibIndexAt(DibRowFromTop(warped->GetDib(), y), x, bits),
                  DibIndexAt(DibRowFromTop(image.GetDib(), y), x - 1, bits));
  }
}

TEST(ResizeAgainstGdal, NearestEqualsGdalwarpAndSmoothIsWithinOneLevelOfBilinear) {
  if (!HaveGdal()) GTEST_SKIP() << "GDAL tools are not installed";
  TestScratch scratch;
  struct Case {
    // Source and target sizes: a reduction, an enlargement, and a change of height alone, all but
    // the last by uneven ratios in both directions.
    int sw, sh, tw, th;
  } cases[] = {{37, 29, 17, 11}, {20, 15, 53, 47}, {64, 40, 64, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.tw) + "x" + std::to_string(c.th));
    for (int mode : {0, 1}) {
      // Noise makes a wrong nearest sample visible, while the smooth picture keeps small
      // differences in bilinear weights small in the result.
      auto image = Image24(c.sw, c.sh, mode ? Smooth : Noise);
      WritePpm(*image, scratch.Path("in.ppm"));
      // Gives the picture one map unit a pixel with north up, so that gdalwarp keeps this extent
      // and -ts changes nothing but the pixel count.
      ASSERT_EQ(RunTool("gdal_translate -q -a_ullr 0 " + std::to_string(c.sh) + " " + std::to_string(c.sw) + " 0 " +
                    scratch.Path("in.ppm") + " " + scratch.Path("in.tif")), 0);
      ASSERT_EQ(RunTool("gdalwarp -q -overwrite -r " + std::string(mode ? "bilinear" : "near") + " -ts " + std::to_string(c.tw) +
                    " " + std::to_string(c.th) + " -of ENVI -co INTERLEAVE=BIP " + scratch.Path("in.tif") + " " +
                    scratch.Path("out.raw")), 0);
      const std::vector<uint32_t> expected = ReadRaw(scratch.Path("out.raw"));
      // The comparison helpers index this list by the resized picture's size, so its length is
      // settled first.
      ASSERT_EQ(expected.size(), static_cast<size_t>(c.tw * c.th));
      std::unique_ptr<OrvImage> resized(image->Resize(c.tw, c.th, mode, nullptr));
      ASSERT_TRUE(resized);
      if (mode == 0) EXPECT_EQ(CountDifferent(*resized, expected), 0);
      else EXPECT_LE(MeanChannelDifference(*resized, expected), 1.0);
    }
  }
}

// The source point of output pixel (j, i) written the other way round:
// P0 + u (P1 - P0) + v (P3 - P0) + u v (P0 - P1 + P2 - P3).
uint32_t Oracle(const OrvImage& source, const _FPOINT p[4], int w, int h, int j, int i) {
  // The output pixel's centre as a fraction of the width and height: pixel 0 of 33 is at 0.5 / 33,
  // not at 0.
  const double u = (j + 0.5) / w, v = (i + 0.5) / h;
  const double x = p[0].x + u * (p[1].x - p[0].x) + v * (p[3].x - p[0].x) + u * v * (p[0].x - p[1].x + p[2].x - p[3].x);
  const double y = p[0].y + u * (p[1].y - p[0].y) + v * (p[3].y - p[0].y) + u * v * (p[0].y - p[1].y + p[2].y - p[3].y);
  // A cast alone would turn -0.4 into 0 and show an edge pixel; floor makes it -1, which the next
  // line answers with the white background.
  const int sx = static_cast<int>(std::floor(x)), sy = static_cast<int>(std::floor(y));
  if (sx < 0 || sy < 0 || sx >= source.GetWidth() || sy >= source.GetHeight()) return 0xFFFFFF;
  return At(source, sx, sy);
}

TEST(WarpAgainstGdal, ParallelogramsEqualGdalwarpThroughFourControlPoints) {
  if (!HaveGdal()) GTEST_SKIP() << "GDAL tools are not installed";
  TestScratch scratch;
  auto image = Image24(41, 33, Noise);
  WritePpm(*image, scratch.Path("in.ppm"));
  struct Case {
    _FPOINT p0, p1, p3;
    int w, h;
  } cases[] = {{_FPOINT(3.3, 2.7), _FPOINT(37.1, 9.9), _FPOINT(-1.4, 28.4), 29, 23},   // turned, partly outside
               {_FPOINT(40.2, 31.9), _FPOINT(0.7, 31.1), _FPOINT(39.3, 1.3), 50, 40},  // a half turn, enlarged
               {_FPOINT(5.05, 4.1), _FPOINT(30.2, 4.1), _FPOINT(12.7, 25.3), 17, 13}};  // sheared, reduced
  for (const Case& c : cases) {
    // The fourth corner completes the parallelogram, in the first case (32.4, 35.6). The u v term
    // of the mapping is then zero and the mapping affine, which is what lets gdalwarp's
    // first-order fit pass through the four points exactly.
    const _FPOINT p2(c.p1.x + c.p3.x - c.p0.x, c.p1.y + c.p3.y - c.p0.y);
    const _FPOINT corners[4] = {c.p0, c.p1, p2, c.p3};
    std::string gcps;
    // The output corners in map units, one a pixel. Map y grows upwards, so rows going down have
    // negative y, matching the -te extent from -h to 0.
    const double map[4][2] = {{0, 0}, {double(c.w), 0}, {double(c.w), -double(c.h)}, {0, -double(c.h)}};
    for (int k = 0; k < 4; ++k)
      gcps += " -gcp " + Num(corners[k].x) + " " + Num(corners[k].y) + " " + Num(map[k][0]) + " " + Num(map[k][1]);
    ASSERT_EQ(RunTool("gdal_translate -q -of VRT" + gcps + " " + scratch.Path("in.ppm") + " " + scratch.Path("g.vrt")), 0);
    // INIT_DEST=255 paints white where no source pixel falls, as WarpCopy does; without it the
    // parts outside the source would differ.
    ASSERT_EQ(RunTool("gdalwarp -q -overwrite -order 1 -r near -wo INIT_DEST=255 -te 0 " + std::to_string(-c.h) + " " +
                  std::to_string(c.w) + " 0 -ts " + std::to_string(c.w) + " " + std::to_string(c.h) +
                  " -of ENVI -co INTERLEAVE=BIP " + scratch.Path("g.vrt") + " " + scratch.Path("out.raw")), 0);
    const std::vector<uint32_t> expected = ReadRaw(scratch.Path("out.raw"));
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.w * c.h));
    std::unique_ptr<OrvImage> warped(image->WarpCopy(c.w, c.h, corners, nullptr));
    ASSERT_TRUE(warped);
    EXPECT_EQ(CountDifferent(*warped, expected), 0);
  }
}

TEST(WarpAgainstOracle, AnyQuadrilateralEqualsThePerPixelFormula) {
  auto image = Image24(50, 40, Noise);
  // The first lies inside the source, the second reaches past its edges, and the third is turned
  // and not convex: its last corner bends inwards.
  const _FPOINT quads[][4] = {
      {_FPOINT(2.2, 3.1), _FPOINT(47.9, 0.4), _FPOINT(35.3, 38.8), _FPOINT(8.6, 30.2)},
      {_FPOINT(-10.1, -5.3), _FPOINT(60.7, 2.2), _FPOINT(41.9, 44.4), _FPOINT(3.3, 39.9)},
      {_FPOINT(49.1, 39.7), _FPOINT(0.3, 20.2), _FPOINT(12.5, 0.9), _FPOINT(30.1, 25.5)},
  };
  for (const auto& q : quads) {
    std::unique_ptr<OrvImage> warped(image->WarpCopy(33, 27, q, nullptr));
    ASSERT_TRUE(warped);
    int different = 0;
    for (int i = 0; i < 27; ++i)
      for (int j = 0; j < 33; ++j) different += At(*warped, j, i) != Oracle(*image, q, 33, 27, j, i);
    // Counting first gives one failure for a quadrilateral instead of up to 891.
    EXPECT_EQ(different, 0);
  }
}

// The geoTransform gdalinfo reports for a file.
std::vector<double> GeoTransform(const std::string& path) {
  // Reads the numbers after the first bracket that follows the key. The list stays short or empty
  // when the key or a number is absent, so the caller checks for six values.
  const std::string json = RunCommand("gdalinfo -json " + path);
  std::vector<double> values;
  const size_t at = json.find("\"geoTransform\"");
  if (at == std::string::npos) return values;
  std::istringstream in(json.substr(json.find('[', at) + 1));
  double v;
  char comma;
  for (int k = 0; k < 6 && in >> v; ++k) {
    values.push_back(v);
    in >> comma;
  }
  return values;
}

TEST(WarpAgainstGdal, TheResultIsPlacedAsGdalwarpPlacesItsOutput) {
  if (!HaveGdal()) GTEST_SKIP() << "GDAL tools are not installed";
  TestScratch scratch;
  auto image = Image24(40, 30, Noise);
  raster_test::PlaceOnZone9(*image);  // 500 x 300 metres: 12.5 x 10 per pixel
  WritePpm(*image, scratch.Path("in.ppm"));
  // The same rectangle as the image's own placement, so both programs start from one georeference:
  // 500 / 40 = 12.5 across and 300 / 30 = 10 down.
  ASSERT_EQ(RunTool("gdal_translate -q -a_ullr -1000.5 2300.25 -500.5 2000.25 " + scratch.Path("in.ppm") + " " +
                scratch.Path("in.tif")), 0);
  // The source rectangle (6.5, 4.25)-(31.75, 22.5) into 21 x 13 pixels.
  const double x0 = 6.5, y0 = 4.25, x1 = 31.75, y1 = 22.5;
  const _FPOINT corners[4] = {_FPOINT(x0, y0), _FPOINT(x1, y0), _FPOINT(x1, y1), _FPOINT(x0, y1)};
  std::unique_ptr<OrvImage> warped(image->WarpCopy(21, 13, corners, nullptr));
  ASSERT_TRUE(warped);
  // The source rectangle in map units. Rows count downwards and y upwards, hence the minus: left
  // is -1000.5 + 81.25 = -919.25 and top 2300.25 - 42.5 = 2257.75.
  const double left = -1000.5 + 12.5 * x0, right = -1000.5 + 12.5 * x1, top = 2300.25 - 10 * y0, bottom = 2300.25 - 10 * y1;
  ASSERT_EQ(RunTool("gdalwarp -q -overwrite -r near -te " + Num(left) + " " + Num(bottom) + " " + Num(right) + " " + Num(top) +
                " -ts 21 13 " + scratch.Path("in.tif") + " " + scratch.Path("out.tif")), 0);
  const std::vector<double> gt = GeoTransform(scratch.Path("out.tif"));
  ASSERT_EQ(gt.size(), 6u);
  QyDRect box;
  ASSERT_TRUE(warped->GetBoundingRect(&box));
  // The sixth value is negative in a north-up file; its sign is turned to give a positive pixel
  // height for the tolerances.
  const double pixelX = gt[1], pixelY = -gt[5];
  // The geoTransform starts at the upper left corner, so its y is compared with y2, the box's top,
  // and y1 is reached by adding 13 negative row steps. A millionth of a pixel is allowed for
  // rounding.
  EXPECT_NEAR(box.x1, gt[0], 1e-6 * pixelX);
  EXPECT_NEAR(box.y2, gt[3], 1e-6 * pixelY);
  EXPECT_NEAR(box.x2, gt[0] + 21 * gt[1], 1e-6 * pixelX);
  EXPECT_NEAR(box.y1, gt[3] + 13 * gt[5], 1e-6 * pixelY);
  // The pixels agree as well.
  ASSERT_EQ(RunTool("gdal_translate -q -of ENVI -co INTERLEAVE=BIP " + scratch.Path("out.tif") + " " + scratch.Path("out.raw")), 0);
  EXPECT_EQ(CountDifferent(*warped, ReadRaw(scratch.Path("out.raw"))), 0);
}

}  // namespace
