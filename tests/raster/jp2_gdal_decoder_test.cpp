// JPEG 2000 pictures through the outside-codec hooks, the plug-in raster
// entry points and GDAL's driver: windows at reduction factors as GDAL's own
// reader delivers them, the header's placement, the picture loader and the
// background image set's regions, and the refusals (no decoder, a damaged file, a window off
// the picture, a delivered size past the pixel cap).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/qy_profile_values.h"
#include "geometry/qy_plugin_raster.h"
#include "platform/plat_utf8.h"
#include "raster/jp2_gdal_decoder.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/plugin_codec_hooks.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

std::string Jp2Quote(const std::string& text) { return "'" + text + "'"; }

class Jp2Decoder : public ::testing::Test {
 protected:
  void SetUp() override {
    QySetCodecHooks(OrvPluginCodecHooks());
    QyPluginRasterSetDecoders(OrvJp2GdalDecoder(), QyPluginRasterDecoder{});
  }
  void TearDown() override {
    QySetCodecHooks(QyCodecHooks{});
    QyPluginRasterSetDecoders(QyPluginRasterDecoder{}, QyPluginRasterDecoder{});
  }
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  std::u16string Wide(const std::string& name) const { return plat::FromUtf8(Path(name)); }
  // A lossless width x height JPEG 2000 of gdal_translate's, its pixels a
  // gradient of the column and the row.
  void MakeJp2(const std::string& name, int width, int height, const std::string& options) {
    const std::string png = Path("source.png");
    const std::string command =
        "/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (" + std::to_string(width) + ", " +
        std::to_string(height) + ")); im.putdata([((x * 5) % 256, (y * 7) % 256, ((x + y) * 3) % 256) for y in range(" +
        std::to_string(height) + ") for x in range(" + std::to_string(width) + ")]); im.save('" + png +
        "')\" && gdal_translate -q -of JP2OpenJPEG -co QUALITY=100 -co REVERSIBLE=YES " + options + " " + Jp2Quote(png) +
        " " + Jp2Quote(Path(name)) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // GDAL's own reading of a window delivered at w x h: blue, green, red
  // per pixel, rows from the top.
  std::string GdalWindow(const std::string& name, int x, int y, int w, int h, int outW, int outH) {
    const std::string script = Path("window.py");
    std::ofstream(script) << "import sys\nfrom osgeo import gdal\nd = gdal.Open(sys.argv[1])\n"
                             "x, y, w, h, W, H = map(int, sys.argv[2:])\n"
                             "b = [d.GetRasterBand(i).ReadRaster(x, y, w, h, W, H) for i in (3, 2, 1)]\n"
                             "sys.stdout.write(''.join('%02x%02x%02x' % (b[0][i], b[1][i], b[2][i]) "
                             "for i in range(W * H)))\n";
    return RunCommand("/usr/bin/python3 " + Jp2Quote(script) + " " + Jp2Quote(Path(name)) + " " + std::to_string(x) + " " +
                      std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                      std::to_string(outW) + " " + std::to_string(outH));
  }
  static std::string Hex(const QyPluginRasterImage& image) {
    std::string text;
    char digits[3];
    for (uint8_t byte : image.Pixels) {
      std::snprintf(digits, sizeof digits, "%02x", byte);
      text += digits;
    }
    return text;
  }
  ScopedProfileFile profile_;
};

TEST_F(Jp2Decoder, WindowsAtReductionFactorsAreTheSamplesGdalReads) {
  MakeJp2("pic.jp2", 64, 48, "");
  struct Case {
    tagRECT window;
    int reduction;
    tagRECT clamped;
    int width, height;
  } cases[] = {
      {{0, 0, 64, 48}, 1, {0, 0, 64, 48}, 64, 48},
      {{10, 5, 30, 25}, 1, {10, 5, 30, 25}, 20, 20},
      {{0, 0, 64, 48}, 2, {0, 0, 64, 48}, 32, 24},
      {{8, 4, 40, 44}, 4, {8, 4, 40, 44}, 8, 10},
      {{50, 40, 100, 90}, 1, {50, 40, 64, 48}, 14, 8},  // clamped to the picture
      {{-5, -5, 9, 7}, 2, {0, 0, 9, 7}, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.left * 1000 + c.reduction);
    tagRECT window = c.window;
    int code = 99;
    std::unique_ptr<QyPluginRasterImage> image(QyPluginRasterLoadWindow(Wide("pic.jp2"), &window, c.reduction, &code, nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(window.left, c.clamped.left);
    EXPECT_EQ(window.top, c.clamped.top);
    EXPECT_EQ(window.right, c.clamped.right);
    EXPECT_EQ(window.bottom, c.clamped.bottom);
    ASSERT_EQ(image->Width, c.width);
    ASSERT_EQ(image->Height, c.height);
    EXPECT_EQ(Hex(*image), GdalWindow("pic.jp2", window.left, window.top, window.right - window.left,
                                      window.bottom - window.top, c.width, c.height));
  }
}

TEST_F(Jp2Decoder, TheHeaderAndTheWholeLoadGiveThePlaceGdalinfoGives) {
  MakeJp2("plane.jp2", 40, 30, "-a_srs EPSG:6677 -a_ullr -1000 2000 -600 1700");
  QyPluginRasterInfo info;
  QyDRect georef;
  std::u16string name;
  ASSERT_EQ(QyPluginRasterReadHeader(Wide("plane.jp2"), &info, &georef, &name), 1);
  EXPECT_EQ(info.Width, 40u);
  EXPECT_EQ(info.Height, 30u);
  EXPECT_EQ(info.Bands, 3);
  EXPECT_DOUBLE_EQ(info.CellSizeX, 10);
  EXPECT_DOUBLE_EQ(info.CellSizeY, -10);
  EXPECT_DOUBLE_EQ(georef.x1, -1000);
  EXPECT_DOUBLE_EQ(georef.y1, 1700);
  EXPECT_DOUBLE_EQ(georef.x2, -600);
  EXPECT_DOUBLE_EQ(georef.y2, 2000);
  EXPECT_EQ(name, u"EPSG:6677");
  int code = 99;
  QyDRect loaded;
  std::unique_ptr<QyPluginRasterImage> image(QyPluginRasterLoad(Wide("plane.jp2"), &loaded, &code, nullptr));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(loaded.x1, -1000);
  EXPECT_DOUBLE_EQ(loaded.y2, 2000);
  EXPECT_EQ(Hex(*image), GdalWindow("plane.jp2", 0, 0, 40, 30, 40, 30));
}

TEST_F(Jp2Decoder, ThePictureLoaderReadsAJp2AndPlacesItByItsHeader) {
  MakeJp2("plane.jp2", 40, 30, "-a_srs EPSG:6677 -a_ullr -1000 2000 -600 1700");
  OrvImage image;
  int status = 0;
  ASSERT_EQ(image.LoadFileByType(Wide("plane.jp2"), &status, 0, nullptr), 1);
  ASSERT_NE(image.GetDib(), nullptr);
  EXPECT_EQ(image.GetDib()->biWidth, 40);
  EXPECT_EQ(std::abs(image.GetDib()->biHeight), 30);
  EXPECT_EQ(status & 0x7000, 0x7000);
  // The top left pixel (0, 0, 0) and the one at column 3, row 2: red 15,
  // green 14, blue 15; rows are stored from the bottom.
  const PackedDib* dib = image.GetDib();
  const uint8_t* top = QyDibBits(dib) + QyDibHeaderStride(*dib) * (30 - 1 - 2) + 3 * 3;
  EXPECT_EQ(top[0], 15);
  EXPECT_EQ(top[1], 14);
  EXPECT_EQ(top[2], 15);
}

TEST_F(Jp2Decoder, TheBackgroundSetReadsRegionsAtTheRoundedScale) {
  MakeJp2("pic.jp2", 64, 48, "");
  OrvWai set;
  // Scale 0.2 rounds to 0.256: a reduction of 4; right and bottom inclusive.
  int32_t rect[4] = {0, 0, 63, 47};
  PackedDib* region = set.GetCodecRegion(Wide("pic.jp2"), rect, 0.2);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->biWidth, 16);
  EXPECT_EQ(std::abs(region->biHeight), 12);
  EXPECT_EQ(rect[2], 63);
  EXPECT_EQ(rect[3], 47);
  // A second ask inside it comes from the cache.
  int32_t inside[4] = {4, 4, 20, 20};
  EXPECT_EQ(set.GetCodecRegion(Wide("pic.jp2"), inside, 0.2), region);
}

TEST_F(Jp2Decoder, RefusalsLeaveTheOutputsAndNameTheCause) {
  MakeJp2("pic.jp2", 64, 48, "");
  std::ofstream(Path("damaged.jp2")) << "\x00\x00\x00\x0cjP  \r\n\x87\nnot a codestream";
  struct Case {
    const char* name;
    tagRECT window;
    int megaPixels;
    int code;
  } cases[] = {
      {"damaged.jp2", {0, 0, 10, 10}, 0, kQyPluginUnreadable},
      {"missing.jp2", {0, 0, 10, 10}, 0, kQyPluginUnreadable},
      {"pic.jp2", {70, 0, 90, 10}, 0, kJp2NoWindow},
      {"pic.jp2", {0, 0, 0, 10}, 0, kJp2NoWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagRECT window = c.window;
    int code = 0;
    EXPECT_EQ(QyPluginRasterLoadWindow(Wide(c.name), &window, 1, &code, nullptr), nullptr);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(window.left, c.window.left);
    EXPECT_EQ(window.right, c.window.right);
  }
  // Past the cap of one picture (1 million pixels): a 1100 x 1000 picture is
  // refused whole and delivered at a reduction of 2.
  MakeJp2("large.jp2", 1100, 1000, "");
  QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", 1);
  int code = 0;
  EXPECT_EQ(QyPluginRasterLoad(Wide("large.jp2"), nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kJp2TooLarge);
  tagRECT window{0, 0, 1100, 1000};
  std::unique_ptr<QyPluginRasterImage> half(QyPluginRasterLoadWindow(Wide("large.jp2"), &window, 2, &code, nullptr));
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->Width, 550);
  OrvImage image;
  EXPECT_EQ(image.LoadFileByType(Wide("damaged.jp2"), nullptr, 0, nullptr), 0);
}

TEST_F(Jp2Decoder, WithoutADecoderEveryEntryPointFailsAsBefore) {
  MakeJp2("pic.jp2", 64, 48, "");
  QyPluginRasterSetDecoders(QyPluginRasterDecoder{}, OrvJp2GdalDecoder());
  int code = 0;
  EXPECT_EQ(QyPluginRasterLoad(Wide("pic.jp2"), nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyPluginNoDecoder);
  OrvImage image;
  EXPECT_EQ(image.LoadFileByType(Wide("pic.jp2"), nullptr, 0, nullptr), 0);
  // The decoder of other names does not take ".jp2" names.
  EXPECT_EQ(QyPluginRasterQuery(Wide("pic.jp2"), nullptr, nullptr), 0);
}

}  // namespace
