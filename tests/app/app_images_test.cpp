// The program's pictures: finding them by name, flattening alpha, the UI font.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <QImage>

#include "app/app_images.h"
#include "app/gui/app_bitmap.h"
#include "app/velunor_app.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "../support/test_scratch.h"
#include "platform/plat_logfont.h"

namespace {

PackedDib* Dib32(int width, int height, const std::vector<uint8_t>& bgra) {
  const uint32_t stride = QyDibStride(32ull * width);
  PackedDib* dib = QyDibAlloc(kDibHeaderSize + stride * height);
  std::memset(dib, 0, kDibHeaderSize);
  dib->biSize = kDibHeaderSize;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = 32;
  std::memcpy(QyDibBits(dib), bgra.data(), bgra.size());
  return dib;
}

TEST(FlattenAlphaDib, BlendsOverWhiteOrTakesTheKeyColour) {
  // Three pixels in one row: alpha 63, 64 and 255.
  PackedDib* source = Dib32(3, 1, {10, 20, 30, 63, 0, 100, 200, 64, 1, 2, 3, 255});
  PackedDib* flat = FlattenAlphaDib(source, 0xFF00FF);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->biBitCount, 24);
  EXPECT_EQ(flat->biClrUsed, 0u);
  EXPECT_EQ(flat->biSizeImage, 12u);  // 9 bytes padded to 12
  const uint8_t* p = QyDibBits(flat);
  EXPECT_EQ(p[0], 255);  // magenta: blue 255, green 0, red 255
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], (0 * 64 + 255 * 191) / 255);
  EXPECT_EQ(p[4], (100 * 64 + 255 * 191) / 255);
  EXPECT_EQ(p[5], (200 * 64 + 255 * 191) / 255);
  EXPECT_EQ(p[6], 1);
  EXPECT_EQ(p[8], 3);
  QyDibFree(flat);
}

TEST(FindAppImageFile, BareNamesTryPngAndJpgAndTheResFolder) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QySetHomeFolder(scratch.Wide("velunor").c_str());
  // A name the program ships no picture of.
  EXPECT_EQ(FindAppImageFile(u"memo"), u"");
  // The pictures of the program's resources, then a res/ folder beside it.
  scratch.Write("resources/res/up.png");
  EXPECT_EQ(FindAppImageFile(u"up"), scratch.Wide("resources/res/up.png"));
  scratch.Write("res/memo.jpg");
  EXPECT_EQ(FindAppImageFile(u"memo"), scratch.Wide("res/memo.jpg"));
  scratch.Write("memo.png");
  EXPECT_EQ(FindAppImageFile(u"memo"), scratch.Wide("memo.png"));
  scratch.Write("memo");
  EXPECT_EQ(FindAppImageFile(u"memo"), scratch.Wide("memo"));
  // With an extension the name is taken as it is.
  EXPECT_EQ(FindAppImageFile(u"memo.gif"), u"");
  EXPECT_EQ(LoadAppDib(u"none", 0), nullptr);
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

TEST(LoadAppBitmap, PicturesWithAlphaAreFlattenedOnMagentaForButtons) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QySetHomeFolder(scratch.Wide("velunor").c_str());
  // Alpha 63, 64 and 255 in one row, found as "res/mark" + ".png".
  QImage picture(3, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(10, 20, 30, 63));
  picture.setPixel(1, 0, qRgba(200, 100, 0, 64));
  picture.setPixel(2, 0, qRgba(3, 2, 1, 255));
  std::filesystem::create_directories(scratch.Path("res"));
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch.Path("res/mark.png"))));
  const QImage flat = LoadAppBitmap(u"mark", kFlattenOnMagenta).toImage();
  ASSERT_EQ(flat.size(), QSize(3, 1));
  EXPECT_EQ(QColor(flat.pixel(0, 0)), QColor(255, 0, 255));
  const auto blend = [](int c) { return (c * 64 + 255 * 191) / 255; };
  EXPECT_EQ(QColor(flat.pixel(1, 0)), QColor(blend(200), blend(100), blend(0)));
  EXPECT_EQ(QColor(flat.pixel(2, 0)), QColor(3, 2, 1));
  // Unflattened the alpha stays; on a button the key colour is transparent.
  EXPECT_EQ(qAlpha(LoadAppBitmap(u"mark", 0).toImage().pixel(0, 0)), 63);
  const QImage button = LoadAppButtonImage(u"mark").toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(button.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(button.pixel(2, 0)), 255);
  EXPECT_TRUE(LoadAppBitmap(u"none", kFlattenOnMagenta).isNull());
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

TEST(GetVelunorUiFont, ScaledByDpiAndScale) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  CVelunorApp app;  // screen DPI 96
  LOGFONTW font{};
  EXPECT_EQ(GetVelunorUiFont(&font, 1.5), 144);
  LOGFONTW plain{};
  GetVelunorUiFont(&plain, 1.0);
  EXPECT_EQ(font.lfHeight, static_cast<int32_t>(plain.lfHeight * 1.5));
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(std::u16string(font.lfFaceName), u"ＭＳ ゴシック");
  QyResetProfileStore();
}

}  // namespace
