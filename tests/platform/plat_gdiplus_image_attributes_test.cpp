// An image drawn with a colour matrix (and a colour remap) gives what the
// same image gives drawn plainly after every pixel was put through the
// matrix rule: remap first, then each channel c_j = round(clamp(offset_j +
// sum_i c_i x m[i][j], 0, 1) x 255), channels as fractions of 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"

namespace {

// A side of 64 gives 4096 pixels, enough for the x * 4 + y / 16 pattern below to reach all 256
// values.
constexpr int kSide = 64;
constexpr ARGB kKey = 0xFF102030u, kKeyTo = 0x00000000u;

ARGB SourcePixel(int x, int y) {
  // Every value of every channel appears, and the key colour now and then.
  if ((x * 7 + y) % 97 == 0) return kKey;
  // Multiples of four come from one coordinate and the remainders 0 to 3 from the other: x = 10, y
  // = 35 gives alpha 40 + 2 = 42.
  const unsigned a = (x * 4 + y / 16) & 255, r = (y * 4 + x / 16) & 255, g = (x * 13 + y * 5) & 255,
                 b = (x * 3 + y * 11) & 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

ARGB ByTheRule(ARGB c, const ColorMatrix* m, bool remap) {
  // The whole ARGB value has to match, alpha included, and the matrix then works on the
  // replacement, not on the key.
  if (remap && c == kKey) c = kKeyTo;
  if (m == nullptr) return c;
  // Red, green, blue, alpha is the order of the matrix's rows and columns, not that of the packed
  // bytes.
  const double in[4] = {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                        ((c >> 24) & 255) / 255.0};
  unsigned out[4];
  for (int j = 0; j < 4; ++j) {
    // Row 4 holds the offsets; rows are source channels and columns results, so m[0][1] adds red
    // to green.
    double s = m->m[4][j];
    for (int i = 0; i < 4; ++i) s += in[i] * m->m[i][j];
    // With the opacity matrix, alpha 200 becomes 200 x 128 / 255 = 100.4, so 100; green 200 scaled
    // by 1.7 would be 340 and is clamped to 255.
    out[j] = static_cast<unsigned>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
  }
  return (out[3] << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
}

// A plain function pointer takes only lambdas without captures, so the matrix and the remap flag
// are passed through as arguments. The caller disposes of the bitmap.
GpBitmap* Bitmap(ARGB (*pixel)(int, int, const ColorMatrix*, bool), const ColorMatrix* m, bool remap) {
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(Ok, GdipCreateBitmapFromScan0(kSide, kSide, 0, PixelFormat32bppARGB, nullptr, &bitmap));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) GdipBitmapSetPixel(bitmap, x, y, pixel(x, y, m, remap));
  return bitmap;
}

// Draws `image` onto a grey half-transparent field, scaled 1:1.
std::vector<ARGB> Drawn(GpBitmap* image, const GpImageAttributes* attributes) {
  GpBitmap* target = nullptr;
  EXPECT_EQ(Ok, GdipCreateBitmapFromScan0(kSide, kSide, 0, PixelFormat32bppARGB, nullptr, &target));
  // Over a half-transparent ground both the colour and the alpha of the drawn image show in the
  // result.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) GdipBitmapSetPixel(target, x, y, 0x80808080u);
  GpGraphics* g = nullptr;
  EXPECT_EQ(Ok, GdipGetImageGraphicsContext(target, &g));
  EXPECT_EQ(Ok, GdipDrawImageRectRectI(g, image, 0, 0, kSide, kSide, 0, 0, kSide, kSide, UnitPixel, attributes,
                                       nullptr, nullptr));
  GdipDeleteGraphics(g);
  // Pixels are gathered row by row, so equal indices in two results mean the same place.
  std::vector<ARGB> px;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      ARGB p = 0;
      GdipBitmapGetPixel(target, x, y, &p);
      px.push_back(p);
    }
  GdipDisposeImage(target);
  return px;
}

ColorMatrix Identity() {
  ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
  return m;
}

TEST(GdiplusImageAttributes, MatricesAndRemapFollowTheRule) {
  PlatStartDrawing();
  struct Case {
    const char* name;
    ColorMatrix matrix;
    bool remap;
  };
  std::vector<Case> cases;
  cases.push_back({"identity", Identity(), false});
  cases.push_back({"identity with a key", Identity(), true});
  ColorMatrix alpha = Identity();
  alpha.m[3][3] = 128 / 255.0f;  // a composite's opacity
  cases.push_back({"opacity", alpha, false});
  cases.push_back({"opacity with a key", alpha, true});
  ColorMatrix channels = Identity();
  channels.m[0][0] = 0.3f, channels.m[1][1] = 1.7f, channels.m[2][2] = -0.5f, channels.m[3][3] = 0.61f;
  cases.push_back({"each channel scaled", channels, false});
  // Starts from the opacity matrix, so alpha is halved here as well as being mixed into red.
  ColorMatrix mixing = alpha;
  mixing.m[0][1] = 0.25f, mixing.m[4][2] = 0.1f, mixing.m[3][0] = -0.2f;
  cases.push_back({"mixing with offsets", mixing, true});
  for (const Case& c : cases) {
    GpBitmap* source = Bitmap([](int x, int y, const ColorMatrix*, bool) { return SourcePixel(x, y); }, nullptr, false);
    // The rule is applied pixel by pixel up front, rounded to whole bytes before any blending.
    GpBitmap* expected = Bitmap(
        [](int x, int y, const ColorMatrix* m, bool remap) { return ByTheRule(SourcePixel(x, y), m, remap); },
        &c.matrix, c.remap);
    GpImageAttributes* attributes = nullptr;
    ASSERT_EQ(Ok, GdipCreateImageAttributes(&attributes));
    ASSERT_EQ(Ok, GdipSetImageAttributesColorMatrix(attributes, 0, 1, &c.matrix, nullptr, 0));
    const ColorMap key{kKey, kKeyTo};
    if (c.remap) ASSERT_EQ(Ok, GdipSetImageAttributesRemapTable(attributes, 0, 1, 1, &key));
    // Both images go through the same drawing onto the same ground, so a difference can only come
    // from how the attributes were applied.
    const std::vector<ARGB> got = Drawn(source, attributes), want = Drawn(expected, nullptr);
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_EQ(0, differing) << c.name;
    GdipDisposeImageAttributes(attributes);
    GdipDisposeImage(source);
    GdipDisposeImage(expected);
  }
}

}  // namespace
