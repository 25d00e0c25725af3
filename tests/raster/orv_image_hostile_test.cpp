// Image files from unknown sources: headers that claim huge pictures,
// resolutions beyond any real scanner, damaged data and pictures handed over
// without their colour table.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/orv_error_codes.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_errors.h"
#include "raster_test_util.h"
#include "../support/peak_memory.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

// ---- Byte builders ----------------------------------------------------------

void Put16(std::string& out, uint16_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8); }
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutBE32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct TiffEntry {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG, 5 RATIONAL
  uint32_t value;
};

// A little-endian TIFF of one IFD at offset 8; RATIONAL entries take their
// value as numerator over 1, stored after the IFD; strips follow as `data`.
std::string Tiff(std::vector<TiffEntry> entries, const std::string& data) {
  const uint32_t ifdSize = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  uint32_t rationals = 0;
  for (const auto& e : entries) rationals += e.type == 5;
  const uint32_t dataOffset = 8 + ifdSize + 8 * rationals;
  std::string out = "II";
  Put16(out, 42);
  Put32(out, 8);
  Put16(out, static_cast<uint16_t>(entries.size()));
  uint32_t rationalAt = 8 + ifdSize;
  std::string extra;
  for (const auto& e : entries) {
    Put16(out, e.tag);
    Put16(out, e.type);
    Put32(out, 1);
    const uint32_t value = e.tag == 273 ? dataOffset : e.value;  // strip offsets point at the data
    if (e.type == 3) {
      Put16(out, static_cast<uint16_t>(value));
      Put16(out, 0);
    } else if (e.type == 5) {
      Put32(out, rationalAt);
      rationalAt += 8;
      Put32(extra, value);
      Put32(extra, 1);
    } else {
      Put32(out, value);
    }
  }
  Put32(out, 0);
  return out + extra + data;
}

// A one-strip TIFF of the given size and layout.
std::string TiffClaiming(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits, uint16_t compression,
                         uint32_t xResolution = 0) {
  std::vector<TiffEntry> entries = {{256, 4, width}, {257, 4, height}, {258, 3, bits}, {259, 3, compression},
                                    {262, 3, static_cast<uint32_t>(samples == 3 ? 2 : 1)}, {273, 4, 0},
                                    {277, 3, samples}, {278, 4, height}, {279, 4, 16}};
  if (xResolution) entries.insert(entries.begin() + 8, {{282, 5, xResolution}, {283, 5, xResolution}});
  return Tiff(entries, std::string(16, '\0'));
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string PngChunk(const std::string& kind, const std::string& body) {
  std::string out;
  PutBE32(out, static_cast<uint32_t>(body.size()));
  out += kind + body;
  PutBE32(out, Crc32(kind + body));
  return out;
}

// A PNG whose header claims the size; `idat` is the (not necessarily valid)
// compressed data.
std::string PngClaiming(uint32_t width, uint32_t height, int depth, int type, const std::string& idat,
                        const std::string& extraChunks = "") {
  std::string ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  ihdr += static_cast<char>(depth), ihdr += static_cast<char>(type);
  ihdr += std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + extraChunks + PngChunk("IDAT", idat) +
         PngChunk("IEND", "");
}

// ---- Memory -----------------------------------------------------------------

// ---- Huge headers -----------------------------------------------------------

struct HugeCase {
  const char* name;
  std::string bytes;
  int code;
};

TEST(OrvImageHostile, HugeHeadersAreRefusedBeforeAnyPictureIsAllocated) {
  TestScratch dir;
  const std::string noData(32, '\0');
  const std::vector<HugeCase> cases = {
      {"grey30000.tif", TiffClaiming(30000, 30000, 1, 8, 1), kOrvErrorShortRead},
      {"rgb46000.tif", TiffClaiming(46000, 46000, 3, 8, 5), kOrvErrorShortRead},
      {"deflate40000.tif", TiffClaiming(40000, 40000, 3, 8, 8), kOrvErrorShortRead},
      {"fax46000.tif", TiffClaiming(46000, 46000, 1, 1, 4), kOrvErrorShortRead},
      // A compression whose ratio is not bounded: the memory setting refuses.
      {"zstd46000.tif", TiffClaiming(46000, 46000, 3, 8, 50000), kOrvErrorNoMemory},
      // A scheme with no codec, within the memory setting: nothing decodes,
      // and it is refused before its 1.9 GB are taken.
      {"no-codec.tif", TiffClaiming(2490373, 95, 3, 8, 18761), kOrvErrorUnsupportedImage},
      {"five-million.tif", TiffClaiming(5000000, 5000000, 3, 8, 1), kOrvErrorShortRead},
      {"rgb30000.png", PngClaiming(30000, 30000, 8, 2, noData), kOrvErrorShortRead},
      {"rgba46000.png", PngClaiming(46000, 46000, 16, 6, noData), kOrvErrorShortRead},
      {"grey40000.png", PngClaiming(40000, 40000, 8, 0, noData), kOrvErrorShortRead},
      {"five-million.png", PngClaiming(5000000, 5000000, 8, 2, noData), kOrvErrorShortRead},
  };
  long largestKb = 0;
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    OrvImage image;
    int code = 0;
    int loaded = -1;
    const long addedKb = PeakAddedKb([&] { loaded = image.OpenFile(dir.Wide(c.name), &code, nullptr); });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(image.GetDib(), nullptr);
    std::printf("  %-18s %4zu bytes: code %d, peak memory added %ld KB\n", c.name, c.bytes.size(), code, addedKb);
    if (addedKb >= 0) EXPECT_LT(addedKb, 64 * 1024);
    largestKb = std::max(largestKb, addedKb);
    if (std::string(c.name).ends_with(".tif")) {
      // The page reader itself refuses the claim with the reason, the
      // register's memory text only for a picture too large.
      OrvImage page;
      OrvWTiffReadFacts facts;
      OrvWTiffClearErrors();
      int read = -1;
      const long pageKb =
          PeakAddedKb([&] { read = OrvWTiffLoadImage(dir.Wide(c.name), &page, nullptr, 1, nullptr, &facts); });
      EXPECT_EQ(read, 0);
      EXPECT_EQ(facts.readError, c.code == kOrvErrorUnsupportedImage ? kOrvErrorMalformed : c.code);
      EXPECT_EQ(page.GetDib(), nullptr);
      if (pageKb >= 0) EXPECT_LT(pageKb, 64 * 1024);
      EXPECT_EQ(OrvWTiffGetErrors().find(kWTiffNoMemoryText) != std::u16string::npos, c.code == kOrvErrorNoMemory);
    }
  }
  std::printf("  largest peak added by a huge header: %ld KB (bound 65536 KB)\n", largestKb);
}

TEST(OrvImageHostile, ThePictureMemorySettingBoundsRealFilesToo) {
  TestScratch dir;
  QyResetProfileStore();
  QySetProfileFile(dir.Wide("settings.ini").c_str());
  OrvImage image;
  image.SetDib(raster_test::SampleDib(700, 600, 24));  // 1.26 MB of picture
  ASSERT_EQ(image.SaveFile(dir.Wide("real.png"), nullptr, nullptr), 1);
  ASSERT_EQ(image.SaveFile(dir.Wide("real.tif"), nullptr, nullptr), 1);
  for (const char* name : {"real.png", "real.tif"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMemoryMB", 1), 1);
    OrvImage refused;
    int code = 0;
    EXPECT_EQ(refused.OpenFile(dir.Wide(name), &code, nullptr), 0);
    EXPECT_EQ(code, kOrvErrorNoMemory);
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMemoryMB", 2), 1);
    OrvImage read;
    EXPECT_EQ(read.OpenFile(dir.Wide(name), &code, nullptr), 1);
    raster_test::ExpectSamePicture(image.GetDib(), read.GetDib());
  }
  QyResetProfileStore();
}

// The pixel cap holds for every reader by path, from the header: made by
// ImageMagick in every format the loader reads, a picture of 1200 x 1000
// pixels is refused with 90 under a cap of one million pixels and read under
// a cap of two, whatever it takes in memory.
TEST(OrvImageHostile, ThePixelCapHoldsForEveryFormatFromItsHeader) {
  TestScratch dir;
  QyResetProfileStore();
  QySetProfileFile(dir.Wide("settings.ini").c_str());
  // Without the setting the cap is what the memory limit holds at 24 bits.
  EXPECT_EQ(OrvPictureMaxPixels(), OrvPictureMemoryLimit() / kPictureBytesPerCappedPixel);
  EXPECT_GE(OrvPictureMaxPixels(), 20000ull * 20000ull);
  for (const char* name : {"p.png", "p.jpg", "p.tif", "p.gif", "p.bmp", "p.pcx", "p.tga", "p.webp"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(RunCommand(std::string("convert -size 1200x1000 gradient:red-blue '") + dir.Path(name) +
                         "' 2>/dev/null && echo made"),
              "made\n");
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", 1), 1);
    OrvImage refused;
    int code = 0;
    EXPECT_EQ(refused.OpenFile(dir.Wide(name), &code, nullptr), 0);
    EXPECT_EQ(code, kOrvErrorNoMemory);
    EXPECT_EQ(refused.GetDib(), nullptr);
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", 2), 1);
    OrvImage read;
    EXPECT_EQ(read.OpenFile(dir.Wide(name), &code, nullptr), 1);
    EXPECT_EQ(read.GetWidth(), 1200);
    EXPECT_EQ(read.GetHeight(), 1000);
  }
  QyResetProfileStore();
}

// The claim check at the least the settings can set (one mebibyte, one
// million pixels, and the cap the memory limit gives without a pixel
// setting: 1 MiB / 3 = 349,525 pixels), a pixel or a byte either side.
TEST(OrvImageHostile, ClaimsAtTheSmallestSettingsPassUpToTheCapsExactly) {
  TestScratch dir;
  QyResetProfileStore();
  QySetProfileFile(dir.Wide("settings.ini").c_str());
  constexpr uint64_t kMiB = 1024 * 1024;
  struct Row {
    int memoryMB, megaPixels;  // megaPixels 0: unset
    uint64_t pixels, memoryBytes;
    int expected;
  } rows[] = {
      {1, 0, 349525, kMiB, 0},
      {1, 0, 349526, 1000, kOrvErrorNoMemory},
      {1, 0, 1000, kMiB + 1, kOrvErrorNoMemory},
      {1, 1, 1000000, kMiB, 0},
      {1, 1, 1000001, 1000, kOrvErrorNoMemory},
      {1, 1, 0, kMiB + 1, kOrvErrorNoMemory},
      {0, 1, 349526, kMiB, 0},  // a setting under one mebibyte counts as one
      {-5, 0, 349526, 1000, kOrvErrorNoMemory},
      {2, 0, 349526, kMiB + 1, 0},
      {2, 0, 699050, 1000, 0},
      {2, 0, 699051, 1000, kOrvErrorNoMemory},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.memoryMB << " MiB, " << r.megaPixels << " Mpx, " << r.pixels << " px, "
                                      << r.memoryBytes << " bytes");
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMemoryMB", r.memoryMB), 1);
    if (r.megaPixels > 0)
      ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", r.megaPixels), 1);
    else
      QyWriteProfileString(u"SystemEnvMgr", u"PictureMaxMegaPixels", nullptr);
    EXPECT_EQ(OrvCheckPictureClaim(r.pixels, 0, kUnboundedUnpack, r.memoryBytes), r.expected);
  }
  QyResetProfileStore();
}

// ---- libpng errors ------------------------------------------------------------

TEST(OrvImageHostile, DamagedPngsFailWithoutLeaking) {
  TestScratch dir;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(300, 2000, 8));
  ASSERT_EQ(image.SaveFile(dir.Wide("whole.png"), nullptr, nullptr), 1);
  const std::string whole = TestScratch::ReadFile(dir.Path("whole.png"));
  // Cut in the middle of the pixel data, and a flipped byte there (a CRC error).
  std::string flipped = whole;
  flipped[whole.size() / 2] ^= 0x55;
  dir.Write("cut.png", whole.substr(0, whole.size() / 2));
  dir.Write("flipped.png", flipped);
  for (const char* name : {"cut.png", "flipped.png"}) {
    SCOPED_TRACE(name);
    auto readOnce = [&] {
      OrvImage reader;
      int code = 0;
      EXPECT_EQ(reader.OpenFile(dir.Wide(name), &code, nullptr), 0);
      EXPECT_EQ(reader.GetDib(), nullptr);
    };
    readOnce();  // the first read settles the heap
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 40; ++i) readOnce();
    const size_t after = mallinfo2().uordblks;
    // Each leaked read would keep 2000 row pointers and the palette.
    EXPECT_LT(after > before ? after - before : 0, 16u * 1024u);
  }
}

// ---- Resolutions ----------------------------------------------------------------

TEST(OrvImageHostile, ResolutionsBeyondAnyScannerAreClamped) {
  TestScratch dir;
  struct Case {
    const char* name;
    std::string bytes;
    int dpi;
  };
  const std::string pixels(16, '\x7f');
  std::string phys;
  PutBE32(phys, 0x7FFFFFFF), PutBE32(phys, 0x7FFFFFFF);
  std::string physInch = phys + std::string(1, '\0');
  phys += std::string(1, '\1');
  std::string row(1, '\0');
  row += std::string(4, '\x40');
  // zlib stream of one stored block holding the row (filter byte and 4 samples).
  std::string idat = "\x78\x01";
  idat += '\x01';
  Put16(idat, 5), Put16(idat, 0xFFFA);
  idat += row;
  uint32_t a = 1, b = 0;
  for (unsigned char c : row) a = (a + c) % 65521, b = (b + a) % 65521;
  PutBE32(idat, b << 16 | a);
  const std::vector<Case> cases = {
      {"dpi.tif", Tiff({{256, 4, 4}, {257, 4, 4}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 0},
                        {277, 3, 1}, {278, 4, 4}, {279, 4, 16}, {282, 5, 2100000000u}, {283, 5, 2100000000u}},
                       pixels),
       kMaxResolutionDpi},
      {"dpcm.tif", Tiff({{256, 4, 4}, {257, 4, 4}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 0},
                         {277, 3, 1}, {278, 4, 4}, {279, 4, 16}, {282, 5, 2100000000u}, {283, 5, 2100000000u},
                         {296, 3, 3}},
                        pixels),
       kMaxResolutionDpi},
      {"metre.png", PngClaiming(4, 1, 8, 0, idat, PngChunk("pHYs", phys)), OrvPelsPerMetreToDpi(0x7FFFFFFF)},
      {"inch.png", PngClaiming(4, 1, 8, 0, idat, PngChunk("pHYs", physInch)), kMaxResolutionDpi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    OrvImage image;
    int code = 0;
    ASSERT_EQ(image.OpenFile(dir.Wide(c.name), &code, nullptr), 1);
    EXPECT_EQ(image.GetResolutionDpi(), c.dpi);
    if (std::string(c.name).ends_with(".tif")) {
      OrvImage page;
      ASSERT_EQ(OrvWTiffLoadImage(dir.Wide(c.name), &page, nullptr, 1, nullptr), 1);
      EXPECT_EQ(page.GetResolutionDpi(), c.dpi);
    }
    EXPECT_GT(image.GetDib()->biXPelsPerMeter, 0);
    EXPECT_GT(image.GetDib()->biYPelsPerMeter, 0);
  }
  // The conversions themselves keep within 32 bits.
  EXPECT_EQ(OrvDpiToPelsPerMetre(kMaxResolutionDpi), 2147483622);
  EXPECT_EQ(OrvDpiToPelsPerMetre(96), 3780);
  EXPECT_EQ(OrvPelsPerMetreToDpi(3780), 96);
  EXPECT_EQ(OrvClampDpi(2.1e9), kMaxResolutionDpi);
  EXPECT_EQ(OrvClampDpi(-5), 0);
  EXPECT_EQ(OrvClampDpi(0.0 / 0.0), 0);
  OrvImage image;
  image.SetDib(raster_test::SampleDib(2, 2, 24));
  image.SetResolution(kMaxResolutionDpi);
  EXPECT_EQ(image.GetDib()->biXPelsPerMeter, 2147483622);
}

// ---- Pictures without their colour table ----------------------------------------

TEST(OrvImageHostile, IndexedPicturesWithoutATableGetTheGreyTableTheirDepthImplies) {
  TestScratch dir;
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    PackedDib* bare = OrvAllocDib(9, 5, bits, 0);
    ASSERT_NE(bare, nullptr);
    const uint32_t stride = QyDibHeaderStride(*bare);
    for (uint32_t i = 0; i < stride * 5; ++i) QyDibBits(bare)[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::vector<uint8_t> rows(QyDibBits(bare), QyDibBits(bare) + stride * 5);
    OrvImage image;
    image.SetDib(bare);  // the image may replace the block; it owns it now
    const PackedDib* dib = image.GetDib();
    ASSERT_NE(dib, nullptr);
    const int entries = 1 << bits;
    ASSERT_EQ(image.GetColourCount(), entries);
    EXPECT_EQ(image.GetDibByteSize(), 40u + 4u * entries + stride * 5);
    const uint8_t* table = QyDibColorTable(dib);
    for (int i = 0; i < entries; ++i) {
      EXPECT_EQ(table[4 * i], i * 255 / (entries - 1));
      EXPECT_EQ(table[4 * i + 1], table[4 * i]);
      EXPECT_EQ(table[4 * i + 2], table[4 * i]);
    }
    EXPECT_EQ(std::vector<uint8_t>(QyDibBits(dib), QyDibBits(dib) + stride * 5), rows);
    // Written and read back, every pixel keeps its grey.
    ASSERT_EQ(image.SaveFile(dir.Wide("bare.tif"), nullptr, nullptr), 1);
    OrvImage read;
    ASSERT_EQ(read.OpenFile(dir.Wide("bare.tif"), nullptr, nullptr), 1);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(raster_test::PixelColour(read.GetDib(), x, y), raster_test::PixelColour(dib, x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
