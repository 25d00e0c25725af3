// The program's pictures: finding them by name, flattening alpha, the UI font.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_images.h"
#include "app/velunor_app.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "../support/test_scratch.h"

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
  EXPECT_EQ(FindAppImageFile(u"ok"), u"");
  scratch.Write("res/ok.jpg");
  EXPECT_EQ(FindAppImageFile(u"ok"), scratch.Wide("res/ok.jpg"));
  scratch.Write("ok.png");
  EXPECT_EQ(FindAppImageFile(u"ok"), scratch.Wide("ok.png"));
  scratch.Write("ok");
  EXPECT_EQ(FindAppImageFile(u"ok"), scratch.Wide("ok"));
  // With an extension the name is taken as it is.
  EXPECT_EQ(FindAppImageFile(u"ok.gif"), u"");
  EXPECT_EQ(LoadAppDib(u"none", 0), nullptr);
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
