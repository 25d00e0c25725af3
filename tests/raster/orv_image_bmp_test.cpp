// BMP files: written and read back at every depth, checked by GDAL, and
// damaged or hostile headers refused with their codes.
#include "raster/orv_image_bmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

// Writes a sample picture at each listed depth and reads it back through OrvImage. GDAL then
// serves as a second reader, because a mistake shared by the writer and the reader would cancel
// out in the round trip alone.
TEST(OrvImageBmp, EveryDepthReadsBackAndGdalAgrees) {
  TestScratch dir;
  const bool gdal = std::system("command -v gdal_translate >/dev/null 2>&1") == 0;
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    OrvImage image;
    // Thirteen pixels make rows that need padding at four of the five depths: at 24 bits 39 bytes
    // grow to 40, at 8 bits 13 grow to 16. Only 32 bits, with 52 bytes, fits as it is.
    image.SetDib(raster_test::SampleDib(13, 7, bits));
    image.SetResolution(300);
    ASSERT_EQ(image.SaveFile(dir.Wide("a.bmp"), nullptr, nullptr), 1);
    const std::string bytes = TestScratch::ReadFile(dir.Path("a.bmp"));
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    OrvImage read;
    ASSERT_EQ(read.OpenFile(dir.Wide("a.bmp"), nullptr, nullptr), 1);
    raster_test::ExpectSamePicture(image.GetDib(), read.GetDib());
    // BMP keeps density as whole pixels per metre, so 300 dpi becomes 11811, which is 299.9994
    // dpi; the reader has to round to get 300 back.
    EXPECT_EQ(read.GetResolutionDpi(), 300);
    if (gdal && bits != 32) {
      ASSERT_EQ(std::system(("gdal_translate -q -of PNG '" + dir.Path("a.bmp") + "' '" + dir.Path("g.png") + "'").c_str()), 0);
      OrvImage viaGdal;
      ASSERT_EQ(viaGdal.OpenFile(dir.Wide("g.png"), nullptr, nullptr), 1);
      // GDAL may choose another depth for the PNG, so both sides are compared as colours. Where
      // ExpandTo24Bit gives null, the image's own DIB is used; a and b are borrowed from these
      // four objects.
      std::unique_ptr<OrvImage> ours(image.ExpandTo24Bit(nullptr, nullptr));
      std::unique_ptr<OrvImage> theirs(viaGdal.ExpandTo24Bit(nullptr, nullptr));
      const PackedDib* a = ours ? ours->GetDib() : image.GetDib();
      const PackedDib* b = theirs ? theirs->GetDib() : viaGdal.GetDib();
      for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) EXPECT_EQ(raster_test::PixelColour(a, x, y), raster_test::PixelColour(b, x, y));
      }
    }
  }
}

TEST(OrvImageBmp, DamagedAndHostileHeaders) {
  TestScratch dir;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(64, 64, 24));
  ASSERT_EQ(image.SaveFile(dir.Wide("whole.bmp"), nullptr, nullptr), 1);
  const std::string whole = TestScratch::ReadFile(dir.Path("whole.bmp"));
  // Just the 14-byte file header and the 40-byte info header are kept, with no pixels behind them.
  // At 46000 by 46000 a 24-bit picture needs 138000 * 46000 = 6,348,000,000 bytes, more than 32
  // bits can hold, so a wrapped size must not make the file look complete.
  std::string huge = whole.substr(0, 54);
  const int32_t side = 46000;
  huge.replace(18, 4, reinterpret_cast<const char*>(&side), 4);
  huge.replace(22, 4, reinterpret_cast<const char*>(&side), 4);
  std::string rle = whole;
  // Offset 30 is the low byte of the compression field; 1 means 8-bit run lengths, which does not
  // fit these 24-bit pixels.
  rle[30] = 1;
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const std::vector<Case> cases = {
      {"cut.bmp", whole.substr(0, whole.size() - 100), kOrvErrorShortRead},
      {"header-only.bmp", whole.substr(0, 20), kOrvErrorShortRead},
      {"huge.bmp", huge, kOrvErrorShortRead},
      {"not.bmp", "XX" + whole.substr(2), kOrvErrorMalformed},
      {"rle.bmp", rle, kOrvErrorMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    std::unique_ptr<QyFile> in(QyOpenFile(dir.Wide(c.name), 0));
    int code = 0;
    EXPECT_EQ(OrvImageFromBmpFile(in.get(), &code, nullptr), nullptr);
    EXPECT_EQ(code, c.code);
  }
  // The loader: a short file keeps its code; a form the direct reader
  // refuses goes to the image kit's reader, whose "not read" is 1009.
  const std::vector<std::pair<const char*, int>> loads = {
      {"cut.bmp", kOrvErrorShortRead},
      {"huge.bmp", kOrvErrorShortRead},
      {"not.bmp", kOrvErrorUnsupportedImage},
  };
  for (const auto& [name, expected] : loads) {
    SCOPED_TRACE(name);
    OrvImage read;
    int code = 0;
    EXPECT_EQ(read.OpenFile(dir.Wide(name), &code, nullptr), 0);
    EXPECT_EQ(code, expected);
  }
  std::unique_ptr<QyFile> file(QyOpenFile(dir.Wide("whole.bmp"), 0));
  BITMAPINFOHEADER header{};
  ASSERT_EQ(ReadBmpInfo(file.get(), &header), 1);
  EXPECT_EQ(header.biWidth, 64);
  // A row of 64 pixels is 192 bytes, already a multiple of 4, so there is no padding to count:
  // 12288 bytes in all.
  EXPECT_EQ(header.biSizeImage, 64u * 192u);
}

// One ImageMagick picture in several BMP forms: each loads to
// the pixels of the plain 40-byte form. The 108-byte form is the 124-byte
// one cut to its first 108 header bytes.
TEST(OrvImageBmp, EveryHeaderFormLoadsThroughTheReaderThatTakesIt) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
  TestScratch dir;
  auto make = [&](const std::string& args, const std::string& name, const std::string& form = "") {
    const std::string command = "convert -size 7x5 gradient:red-blue " + args + " '" + form + dir.Path(name) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  make("", "plain.bmp", "BMP3:");
  make("-type Palette", "palette.bmp", "BMP3:");
  make("-type Palette -compress RLE", "rle8.bmp", "BMP3:");
  make("", "v5.bmp");
  make("-type TrueColorAlpha", "v5-fields.bmp");
  std::string v5 = TestScratch::ReadFile(dir.Path("v5.bmp"));
  // The cutting below relies on a 124-byte info header, so the low byte of its size field is
  // checked first.
  ASSERT_GT(v5.size(), 14u + 124u);
  ASSERT_EQ(static_cast<uint8_t>(v5[14]), 124);
  // Keeps 14 + 108 = 122 bytes, drops the last 16 header bytes and goes on from byte 138.
  std::string v4 = v5.substr(0, 14 + 108) + v5.substr(14 + 124);
  v4[14] = 108;
  // The pixels have moved up by 16 bytes, so the pixel offset stored at byte 10 must shrink as
  // much; 138 would become 122.
  uint32_t offset = 0;
  std::memcpy(&offset, v5.data() + 10, 4);
  offset -= 16;
  std::memcpy(&v4[10], &offset, 4);
  dir.Write("v4.bmp", v4);
  struct Case {
    const char* name;
    const char* sameAs;
    int direct;  // the direct reader's status
  };
  const std::vector<Case> cases = {
      {"v5.bmp", "plain.bmp", 0},
      {"v5-fields.bmp", "plain.bmp", 0},  // bit fields read as plain rows
      {"v4.bmp", "plain.bmp", kOrvErrorMalformed},
      {"rle8.bmp", "palette.bmp", kOrvErrorMalformed},
  };
  OrvImage plain;
  ASSERT_EQ(plain.OpenFile(dir.Wide("plain.bmp"), nullptr, nullptr), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QyFile> in(QyOpenFile(dir.Wide(c.name), 0));
    int direct = -1;
    PackedDib* dib = OrvImageFromBmpFile(in.get(), &direct, nullptr);
    EXPECT_EQ(direct, c.direct);
    QyDibFree(dib);
    OrvImage expected;
    ASSERT_EQ(expected.OpenFile(dir.Wide(c.sameAs), nullptr, nullptr), 1);
    OrvImage read;
    int code = -1;
    ASSERT_EQ(read.OpenFile(dir.Wide(c.name), &code, nullptr), 1);
    // Bits above the low 12 are allowed to be set; the message shows the whole value.
    EXPECT_EQ(code & 0xFFF, 0) << code;
    ASSERT_EQ(read.GetWidth(), 7);
    ASSERT_EQ(read.GetHeight(), 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(raster_test::PixelColour(read.GetDib(), x, y) & 0xFFFFFF,
                  raster_test::PixelColour(expected.GetDib(), x, y) & 0xFFFFFF)
            << x << "," << y;
      }
    }
  }
}

TEST(OrvImageBmp, KindsAndBarePictures) {
  TestScratch dir;
  struct Case {
    std::string bytes;
    int kind;
  };
  // Explicit lengths keep the zero bytes, which would otherwise end the string. The longest
  // signature is 5 + 11 + 2 = 18 bytes, which puts its last two at offset 16.
  const std::vector<Case> cases = {
      {"BMR\x06", 1},
      {"\x89PNG\r\n", 2},
      {std::string("II*\0", 4), 3},
      {std::string("MM\0*", 4), 3},
      {"\xFF\xD8\xFF", 3},
      {std::string("\x60\0\0\0\x04", 5) + std::string(11, '\0') + "\x1A\x04", 9},
      {"BM", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    dir.Write("k", c.bytes.empty() ? std::string() : c.bytes);
    std::unique_ptr<QyFile> file(QyOpenFile(dir.Wide("k"), 0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ImageFileKind(file.get()), c.kind) << c.bytes;
    // Looking at the kind must leave the file at its start, so that a reader can follow on the
    // same handle.
    EXPECT_EQ(file->GetPosition(), 0u);
  }
  EXPECT_EQ(ImageKitErrorToCode(-999), 1011);
  EXPECT_EQ(ImageKitErrorToCode(-21), kOrvErrorNoMemory);
  EXPECT_EQ(ImageKitErrorToCode(-11), kOrvErrorUnsupportedImage);
  EXPECT_EQ(ImageKitErrorToCode(-4), kOrvErrorFileNotFound);
  EXPECT_EQ(ImageKitErrorToCode(-1), kOrvErrorMalformed);

  PackedDib* dib = raster_test::SampleDib(5, 3, 8);
  {
    // The inner block destroys the CFile, and so closes it, before the file is opened again for
    // reading.
    CFile out;
    ASSERT_TRUE(out.Open(dir.Wide("bare"), CFile::modeCreate | CFile::modeWrite));
    DibWriteToFile(&out, dib);
  }
  std::unique_ptr<QyFile> in(QyOpenFile(dir.Wide("bare"), 0));
  PackedDib* back = DibReadFromFile(in.get());
  raster_test::ExpectSamePicture(dib, back);
  QyDibFree(back);
  QyDibFree(dib);
}

}  // namespace
