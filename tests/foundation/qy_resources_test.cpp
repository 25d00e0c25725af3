// Built-in resources: lookup order, compressed types, bitmaps, image strips
// and strings, over resource folders made by the test.
#include "foundation/qy_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_zlib_stream.h"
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
