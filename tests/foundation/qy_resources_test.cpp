// Built-in resources: lookup order, compressed types, bitmaps, image strips
// and strings, over resource folders made by the test.
#include "foundation/qy_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_dib_row_bytes.h"
#include "foundation/qy_screen_dpi.h"
#include "foundation/qy_zlib_stream.h"
#include "platform/plat_bitmap_info.h"
#include "platform/plat_file.h"
#include "platform/plat_image_list.h"
#include "../support/test_scratch.h"

namespace {

std::string Deflated(const std::string& plain) {
  std::vector<char> out(plain.size() + 256);
  const auto n = QyDeflateBytes(out.data(), plain.data(), static_cast<std::int64_t>(plain.size()), nullptr);
  return std::string(out.data(), static_cast<std::size_t>(n));
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A bottom-up 24-bit BMP file whose pixel at column x has the colour
// colours[x / stripe] (0xRRGGBB).
std::string Bmp(int width, int height, const std::vector<std::uint32_t>& colours, int stripe,
                std::uint32_t headerSize = 40, std::uint32_t compression = 0) {
  const int rowBytes = (width * 24 + 31) / 32 * 4;
  std::string bytes(54 + rowBytes * height, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  Put32(bytes, 10, 54);
  Put32(bytes, 14, headerSize);
  Put32(bytes, 18, static_cast<std::uint32_t>(width));
  Put32(bytes, 22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  Put32(bytes, 30, compression);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colours[static_cast<std::size_t>(x / stripe)];
      char* p = &bytes[54 + y * rowBytes + x * 3];
      p[0] = static_cast<char>(c & 0xFF);
      p[1] = static_cast<char>(c >> 8);
      p[2] = static_cast<char>(c >> 16);
    }
  return bytes;
}

std::string Content(CFile* file) {
  if (!file) return "<null>";
  std::string bytes(static_cast<std::size_t>(file->GetLength()), '\0');
  file->SeekToBegin();
  if (!bytes.empty()) file->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

class QyResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = QyResources::SetMainFolder(main_.Wide()); }
  void TearDown() override {
    QyResources::RemoveModule(added_.Wide());
    QyResources::SetMainFolder(previous_);
  }
  TestScratch main_, added_;
  std::u16string previous_;
};

}  // namespace

TEST_F(QyResourcesTest, CompressedTypesAreHandedOutInflated) {
  const std::string zone = "zone layer bytes \x01\x02\x03";
  main_.Write("NAV-CPZ/KEI19.nav", Deflated(zone));
  main_.Write("PDF/CoordRect.pdf", "%PDF-1.4 plain");
  main_.Write("Broken-CPZ/bad.bin", "not a zlib stream");
  const struct {
    const char16_t* name;
    const char16_t* type;
    std::string content;
  } cases[] = {
      {u"KEI19.nav", u"NAV", zone},      // the plain type finds the compressed one
      {u"KEI19.nav", u"NAV-CPZ", zone},  // the compressed type directly
      {u"KEI19.nav", u"nav-cpz", zone},  // the suffix in small letters is compressed too
      {u"CoordRect.pdf", u"PDF", "%PDF-1.4 plain"},
      {u"bad.bin", u"Broken-CPZ", "not a zlib stream"},  // raw bytes when it does not inflate
      {u"missing", u"NAV", "<null>"},
  };
  main_.Write("nav-cpz/KEI19.nav", Deflated(zone));
  for (const auto& c : cases) {
    std::unique_ptr<CFile> file(QyResources::OpenResourceFile(c.name, c.type));
    EXPECT_EQ(c.content, Content(file.get())) << plat::ToUtf8(c.name) << " " << plat::ToUtf8(c.type);
  }
  // Only the open call looks under the compressed type; a plain find does not.
  EXPECT_EQ(nullptr, QyResources::FindResourceData(u"KEI19.nav", u"NAV"));
  std::size_t size = 0;
  ASSERT_NE(nullptr, QyResources::LockResourceData(u"CoordRect.pdf", u"PDF", &size));
  EXPECT_EQ(14u, size);
  // Writing one out to a file.
  ASSERT_EQ(1, QyResources::ExtractToFile(u"KEI19.nav", u"NAV", main_.Wide("out.nav")));
  EXPECT_EQ(zone, TestScratch::ReadFile(main_.Path("out.nav")));
  EXPECT_EQ(0, QyResources::ExtractToFile(u"missing", u"NAV", main_.Wide("none.nav")));
  EXPECT_EQ(0, QyResources::ExtractToFile(u"KEI19.nav", u"NAV", main_.Wide("no/folder/out.nav")));
}

TEST_F(QyResourcesTest, AddedModulesComeFirstAndNumbersAreNamesToo) {
  main_.Write("RenderParams/SXF_RENDER.txt", "main");
  added_.Write("RenderParams/SXF_RENDER.txt", "added");
  main_.Write("#300/#7", "numbered");
  main_.Write("RCDATA/#12", "rcdata");
  std::unique_ptr<CFile> before(QyResources::OpenResourceFile(u"SXF_RENDER", u"RenderParams"));
  EXPECT_EQ("main", Content(before.get()));  // the name with its one extension
  QyResources::AddModule(added_.Wide());
  std::unique_ptr<CFile> after(QyResources::OpenResourceFile(u"SXF_RENDER", u"RenderParams"));
  EXPECT_EQ("added", Content(after.get()));
  EXPECT_NE(nullptr, QyResources::FindResourceById(7, 300));
  std::unique_ptr<CFile> rc(QyResources::OpenResourceFile(12u, kQyResRcData));
  EXPECT_EQ("rcdata", Content(rc.get()));
  // A numeric type is never a compressed one and gets no "-CPZ" try.
  main_.Write("#301-CPZ/#1", Deflated("x"));
  EXPECT_EQ(nullptr, QyResources::OpenResourceFile(1u, 301u));
}

// Rows as a BMP file stores them: padded to four bytes.
TEST(QyDibRowBytes, RowsArePaddedToFourBytes) {
  struct Case {
    std::uint64_t width, bits, bytes;
  } const cases[] = {{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {3, 4, 4}, {9, 4, 8}, {5, 8, 8},
                     {4, 8, 4}, {5, 24, 16}, {4, 24, 12}, {3, 32, 12}, {0, 24, 0}};
  for (const Case& c : cases) EXPECT_EQ(QyDibRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

TEST_F(QyResourcesTest, BitmapsLoadAsPackedDibsOnlyInTheirPlainForm) {
  main_.Write("BITMAP/#130.bmp", Bmp(5, 3, {0xFF0000}, 5));
  main_.Write("BITMAP/#131.bmp", Bmp(5, 3, {0xFF0000}, 5, 40, 1));   // run-length coded
  main_.Write("BITMAP/#132.bmp", Bmp(5, 3, {0xFF0000}, 5, 124));     // another header size
  main_.Write("BITMAP/#133.bmp", Bmp(5, 3, {0xFF0000}, 5).substr(0, 60));  // cut short
  std::uint8_t* dib = QyResources::LoadDib(130u, kQyResBitmap);
  ASSERT_NE(nullptr, dib);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, 40);
  EXPECT_EQ(5, header.biWidth);
  EXPECT_EQ(24, header.biBitCount);
  // Rows padded to four bytes: 16 bytes a row; the first pixel is blue-green-red.
  EXPECT_EQ(0x00, dib[40]);
  EXPECT_EQ(0xFF, dib[42]);
  EXPECT_EQ(0xFF, dib[40 + 16 + 2]);
  std::free(dib);
  for (unsigned id : {131u, 132u, 133u, 134u}) EXPECT_EQ(nullptr, QyResources::LoadDib(id, kQyResBitmap)) << id;
}

TEST_F(QyResourcesTest, ImageStripsAreCutIntoImagesAndScaledAboveNinetySixDpi) {
  main_.Write("BITMAP/#200.bmp", Bmp(48, 16, {0xFF0000, 0x00FF00, 0x0000FF}, 16));
  CImageList list;
  ASSERT_EQ(1, QyResources::LoadImageList(200, &list, 16, 0xFF00FF, 0));
  EXPECT_EQ(3, list.GetImageCount());
  EXPECT_EQ(16, list.Width());
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(list.GetImagePixels(2, &pixels));
  EXPECT_EQ(0xFF0000FFu, pixels[0]);  // the third image is blue
  EXPECT_EQ(0, QyResources::LoadImageList(200, &list, 0, 0xFF00FF, 0));
  EXPECT_EQ(0, QyResources::LoadImageList(999, &list, 16, 0xFF00FF, 0));
  // On a 144-dpi screen a 16-pixel bitmap becomes 24 pixels.
  HBITMAP bitmap = QyResources::LoadBitmapHandle(200, 0);
  ASSERT_NE(nullptr, bitmap);
  HBITMAP scaled = QyScaleBitmapToDpi(bitmap, 144);
  BITMAP info{};
  ASSERT_NE(0, GetObjectW(scaled, sizeof info, &info));
  EXPECT_EQ(72, info.bmWidth);
  EXPECT_EQ(24, info.bmHeight);
  EXPECT_EQ(scaled, QyScaleBitmapToDpi(scaled, 96));
  DeleteObject(scaled);
}

TEST_F(QyResourcesTest, StringsComeFromTheStringTablesWithAddedModulesFirst) {
  main_.Write("STRING/strings.txt", "101\t測点を選択してください\r\n102\ttwo\\nlines\\tand\\\\\nbad line\n103\tmain\n");
  added_.Write("STRING/strings.txt", "103\tadded\n");
  EXPECT_EQ(u"測点を選択してください", QyResources::LoadStringById(101));
  EXPECT_EQ(u"two\nlines\tand\\", QyResources::LoadStringById(102));
  EXPECT_EQ(u"main", QyResources::LoadStringById(103));
  EXPECT_EQ(u"", QyResources::LoadStringById(999));
  QyResources::AddModule(added_.Wide());
  EXPECT_EQ(u"added", QyResources::LoadStringById(103));
  char16_t buffer[4];
  ASSERT_EQ(1, QyResources::LoadStringToBuffer(102, buffer, 4));
  EXPECT_EQ(u"two", std::u16string(buffer));
  EXPECT_EQ(0, QyResources::LoadStringToBuffer(999, buffer, 4));
}

namespace {

// A cursor file of one 32-bit image (w x h) with its hot spot; the pixel at
// (x, y) is opaque 0xAARRGGBB colour(x, y) unless colour answers 0.
template <class Colour>
std::string Cursor(int w, int h, int hotX, int hotY, Colour colour, int type = 2) {
  std::string pixels, mask;
  const int maskRow = (w + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(maskRow), '\0');
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colour(x, y);
      for (int i = 0; i < 4; ++i) pixels.push_back(static_cast<char>(c >> (8 * i)));
      if (c == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    mask += row;
  }
  std::string dib(40, '\0');
  Put32(dib, 0, 40);
  Put32(dib, 4, static_cast<std::uint32_t>(w));
  Put32(dib, 8, static_cast<std::uint32_t>(2 * h));
  dib[12] = 1;
  dib[14] = 32;
  dib += pixels + mask;
  std::string file(22, '\0');
  file[2] = static_cast<char>(type);
  file[4] = 1;
  file[6] = static_cast<char>(w);
  file[7] = static_cast<char>(h);
  file[10] = static_cast<char>(type == 2 ? hotX : 1);
  file[12] = static_cast<char>(type == 2 ? hotY : 32);
  Put32(file, 14, static_cast<std::uint32_t>(dib.size()));
  Put32(file, 18, 22);
  return file + dib;
}

std::uint32_t Diagonal(int x, int y) { return x == y ? 0xFF000000u : (x > y ? 0xFFFFFFFFu : 0u); }

}  // namespace

TEST_F(QyResourcesTest, CursorsCarryTheirHotSpotAndFallBackToTheSystemsByNumber) {
  main_.Write("CURSOR/#9303.cur", Cursor(32, 32, 6, 1, Diagonal));
  HCURSOR own = QyResources::LoadCursorById(9303);
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(0, own->systemCursor);
  EXPECT_EQ(32, own->width);
  EXPECT_EQ(32, own->height);
  EXPECT_EQ(6, own->hotX);
  EXPECT_EQ(1, own->hotY);
  // Rows come top down: black on the diagonal, white above it, clear below.
  EXPECT_EQ(0xFF000000u, own->argb[5 * 32 + 5]);
  EXPECT_EQ(0xFFFFFFFFu, own->argb[3 * 32 + 20]);
  EXPECT_EQ(0u, own->argb[20 * 32 + 3] >> 24);
  // The handle stays the same for the run.
  EXPECT_EQ(own, QyResources::LoadCursorById(9303));
  EXPECT_EQ(own, QyResources::LoadCursor(QyResName(9303)));

  // Standard cursors the program does not carry are the system's; its own
  // cursor of a standard number comes first.
  struct Case {
    unsigned id;
    int system;
  } cases[] = {{IDC_ARROW, IDC_ARROW}, {IDC_CROSS, IDC_CROSS}, {IDC_SIZEALL, IDC_SIZEALL},
               {IDC_HAND, IDC_HAND},   {IDC_WAIT, IDC_WAIT},   {12345, -1}, {9305, -1}};
  for (const Case& c : cases) {
    HCURSOR cursor = QyResources::LoadCursorById(c.id);
    if (c.system < 0) {
      EXPECT_EQ(nullptr, cursor) << c.id;
    } else {
      ASSERT_NE(nullptr, cursor) << c.id;
      EXPECT_EQ(c.system, cursor->systemCursor) << c.id;
    }
  }
  main_.Write("CURSOR/#32515.cur", Cursor(32, 32, 16, 16, Diagonal));
  QyResources::Reset();
  HCURSOR cross = QyResources::LoadCursorById(IDC_CROSS);
  ASSERT_NE(nullptr, cross);
  EXPECT_EQ(0, cross->systemCursor);
  EXPECT_EQ(16, cross->hotX);
  // A name that is not a number has no system cursor.
  EXPECT_EQ(nullptr, QyResources::LoadCursor(u"NOSUCH"));
}

TEST_F(QyResourcesTest, IconsTakeTheImageSizedForTheScreenAsImageMagickReadsIt) {
  const std::string ico = main_.Path("ICON/#128.ico");
  ASSERT_EQ(0, std::system(("mkdir -p '" + main_.Path("ICON") + "' && convert -size 48x48 gradient:red-blue " +
                            "-define icon:auto-resize=48,32,16 '" + ico + "'").c_str()));
  // The pixels ImageMagick reads from the 32-pixel image.
  const std::string expected = main_.Path("icon32.rgba");
  ASSERT_EQ(0, std::system(("convert 'ico:" + ico + "[1]' -depth 8 'rgba:" + expected + "'").c_str()));
  const std::string rgba = TestScratch::ReadFile(expected);
  ASSERT_EQ(32u * 32 * 4, rgba.size());

  struct Case {
    int dpi, width;
  } cases[] = {{96, 32}, {144, 48}, {48, 16}};
  for (const Case& c : cases) {
    QySetScalingDpi(c.dpi);
    QyResources::Reset();
    HICON icon = QyResources::LoadIconById(128);
    ASSERT_NE(nullptr, icon) << c.dpi;
    EXPECT_EQ(c.width, icon->width) << c.dpi;
    EXPECT_EQ(c.width, icon->height) << c.dpi;
    if (c.width != 32) continue;
    int differing = 0;
    for (int i = 0; i < 32 * 32; ++i) {
      const auto* p = reinterpret_cast<const unsigned char*>(rgba.data()) + 4 * i;
      const std::uint32_t want = (std::uint32_t{p[3]} << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
      differing += icon->argb[static_cast<std::size_t>(i)] != want;
    }
    EXPECT_EQ(0, differing);
  }
  QySetScalingDpi(96);
  EXPECT_EQ(nullptr, QyResources::LoadIconById(129));
}

TEST_F(QyResourcesTest, DamagedIconAndCursorFilesGiveNoHandle) {
  const std::string good = Cursor(16, 16, 2, 3, Diagonal);
  const std::string cases[] = {
      "",
      good.substr(0, 5),
      good.substr(0, 21),                  // the directory cut
      good.substr(0, 60),                  // the picture cut
      std::string("\0\0\2\0\377\377", 6),  // 65,535 entries in six bytes
      "not an icon at all",
  };
  int n = 0;
  for (const std::string& bytes : cases) {
    main_.Write("CURSOR/#" + std::to_string(700 + n) + ".cur", bytes);
    EXPECT_EQ(nullptr, QyResources::LoadCursorById(700 + n)) << n;
    ++n;
  }
  // A hot spot outside the picture is kept on its edge.
  main_.Write("CURSOR/#710.cur", Cursor(16, 16, 200, 40, Diagonal));
  HCURSOR edge = QyResources::LoadCursorById(710);
  ASSERT_NE(nullptr, edge);
  EXPECT_EQ(15, edge->hotX);
  EXPECT_EQ(15, edge->hotY);
}

TEST(QyShippedResources, TheProgramsCursorsAndIconDecode) {
  const std::u16string before = QyResources::SetMainFolder(u"" VELUNOR_SOURCE_DIR "/resources/");
  for (unsigned id : {9303u, 9305u}) {
    HCURSOR cursor = QyResources::LoadCursorById(id);
    ASSERT_NE(nullptr, cursor) << id;
    EXPECT_EQ(32, cursor->width);
    EXPECT_EQ(0, cursor->systemCursor);
    // The hot spot lies on a drawn pixel.
    EXPECT_EQ(0xFFu, cursor->argb[static_cast<std::size_t>(cursor->hotY * 32 + cursor->hotX)] >> 24) << id;
  }
  HICON icon = QyResources::LoadIconById(128);
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(32, icon->width);
  QyResources::SetMainFolder(before);
}
