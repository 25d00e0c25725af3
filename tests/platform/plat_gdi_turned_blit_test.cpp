// Copies under the destination's world transform: the destination rectangle
// of BitBlt, StretchBlt, PatBlt, MaskBlt, the alpha blend and StretchDIBits
// is laid on the device by the transform, landing on the pixels the device's
// own polygon fill of the same rectangle under the same transform covers,
// with the source's picture turned along; a source is read through its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/plat_bitmap_info.h"
#include "platform/plat_gdi.h"
#include "../support/dc_pixels.h"

namespace turned_blit {
namespace {

constexpr int kSize = 120;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
constexpr std::uint32_t kRedPixel = 0xFF0000, kBluePixel = 0x0000FF;

XFORM Turn(double degrees, double scaleX, double scaleY, double dx, double dy) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return XFORM{static_cast<float>(c * scaleX), static_cast<float>(s * scaleX), static_cast<float>(-s * scaleY),
               static_cast<float>(c * scaleY), static_cast<float>(dx), static_cast<float>(dy)};
}

HDC WhiteDevice() {
  HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
  PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
  return dc;
}

void FillUnder(HDC dc, const XFORM& xform, int left, int top, int right, int bottom, COLORREF colour) {
  SetGraphicsMode(dc, GM_ADVANCED);
  SetWorldTransform(dc, &xform);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  Polygon(dc, corners, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetGraphicsMode(dc, GM_COMPATIBLE);
}

// The pixels where the two pictures differ.
int Differences(HDC a, HDC b) {
  const std::vector<std::uint32_t> pa = test_support::PixelsOf(a), pb = test_support::PixelsOf(b);
  int count = 0;
  for (size_t i = 0; i < pa.size(); ++i) count += pa[i] != pb[i] ? 1 : 0;
  return count;
}

int Count(HDC dc, std::uint32_t colour) {
  int count = 0;
  for (std::uint32_t p : test_support::PixelsOf(dc)) count += p == colour ? 1 : 0;
  return count;
}

// A source picture of 20 x 10 pixels: its left half red, its right half blue.
struct TwoColourSource {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 20, 10);
  HGDIOBJ old = SelectObject(dc, bitmap);
  TwoColourSource() {
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    RECT left{0, 0, 10, 10}, right{10, 0, 20, 10};
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    DeleteObject(red);
    DeleteObject(blue);
  }
  ~TwoColourSource() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

struct TurnCase {
  const char* name;
  XFORM xform;
  // Pixels along the parallelogram's edges, where a fill and a copy or read
  // by nearest pixel may settle a pixel differently.
  int allowed;
};
void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class TurnedBlit : public ::testing::TestWithParam<TurnCase> {
 protected:
  void SetUp() override { PlatStartDrawing(); }
};

// Each operation draws the logical rectangle (10, 20)-(30, 30), 20 x 10,
// from the two-colour source where the operation takes one.
using Operation = std::function<void(HDC dest, HDC source)>;

struct NamedOperation {
  const char* name;
  Operation draw;
  bool twoColours;  // the source's two halves come out; else all red
};

std::vector<NamedOperation> Operations() {
  return {
      {"BitBlt", [](HDC d, HDC s) { BitBlt(d, 10, 20, 20, 10, s, 0, 0, SRCCOPY); }, true},
      {"StretchBlt", [](HDC d, HDC s) { StretchBlt(d, 10, 20, 20, 10, s, 0, 0, 20, 10, SRCCOPY); }, true},
      // Half the source stretched to the whole rectangle: all red.
      {"StretchBlt of the red half", [](HDC d, HDC s) { StretchBlt(d, 10, 20, 20, 10, s, 0, 0, 10, 10, SRCCOPY); },
       false},
      {"PatBlt",
       [](HDC d, HDC) {
         HBRUSH red = CreateSolidBrush(kRed);
         HGDIOBJ old = SelectObject(d, red);
         PatBlt(d, 10, 20, 20, 10, PATCOPY);
         SelectObject(d, old);
         DeleteObject(red);
       },
       false},
      {"MaskBlt",
       [](HDC d, HDC s) {
         // An all-ones mask copies the source everywhere.
         std::vector<std::uint8_t> ones(2 * 4 * 10, 0xFF);
         HBITMAP mask = CreateBitmap(20, 10, 1, 1, ones.data());
         MaskBlt(d, 10, 20, 20, 10, s, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, PATCOPY));
         DeleteObject(mask);
       },
       true},
      {"AlphaBlend",
       [](HDC d, HDC s) { GdiAlphaBlend(d, 10, 20, 20, 10, s, 0, 0, 20, 10, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}); },
       true},
      {"StretchDIBits",
       [](HDC d, HDC) {
         // A 24-bit bottom-up picture of 20 x 10: left half red, right half blue.
         BITMAPINFO info{};
         info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
         info.bmiHeader.biWidth = 20;
         info.bmiHeader.biHeight = 10;
         info.bmiHeader.biPlanes = 1;
         info.bmiHeader.biBitCount = 24;
         std::vector<std::uint8_t> bits(60 * 10);
         for (int y = 0; y < 10; ++y)
           for (int x = 0; x < 20; ++x) {
             std::uint8_t* p = &bits[static_cast<size_t>(y * 60 + x * 3)];
             p[0] = x < 10 ? 0 : 255;  // blue
             p[2] = x < 10 ? 255 : 0;  // red
           }
         StretchDIBits(d, 10, 20, 20, 10, 0, 0, 20, 10, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
       },
       true},
  };
}

TEST_P(TurnedBlit, LandsWhereTheSameTransformFillsTheRectangle) {
  const TurnCase& turn = GetParam();
  TwoColourSource source;
  for (const NamedOperation& op : Operations()) {
    SCOPED_TRACE(op.name);
    HDC copied = WhiteDevice();
    SetGraphicsMode(copied, GM_ADVANCED);
    SetWorldTransform(copied, &turn.xform);
    op.draw(copied, source.dc);
    ModifyWorldTransform(copied, nullptr, MWT_IDENTITY);
    HDC filled = WhiteDevice();
    if (op.twoColours) {
      FillUnder(filled, turn.xform, 10, 20, 20, 30, kRed);
      FillUnder(filled, turn.xform, 20, 20, 30, 30, kBlue);
    } else {
      FillUnder(filled, turn.xform, 10, 20, 30, 30, kRed);
    }
    EXPECT_GT(Count(filled, kRedPixel), 0);
    EXPECT_LE(Differences(copied, filled), turn.allowed);
    DeleteDC(filled);
    DeleteDC(copied);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, TurnedBlit,
    ::testing::Values(TurnCase{"QuarterTurn", Turn(90, 1, 1, 60, 10), 0},
                      TurnCase{"HalfTurn", Turn(180, 1, 1, 70, 80), 0},
                      TurnCase{"WholePixelShift", Turn(0, 1, 1, 37, -5), 0},
                      TurnCase{"HalfPixelShift", Turn(0, 1, 1, 20.5, 10.5), 0},
                      TurnCase{"DoubledAndShifted", Turn(0, 2, 3, 5, -40), 0},
                      TurnCase{"Mirrored", Turn(0, -1, 1, 90, 0), 0},
                      TurnCase{"ThirtyDegrees", Turn(30, 1, 1, 40, 10), 2},
                      TurnCase{"ThirtyDegreesEnlarged", Turn(-30, 2.5, 2.5, 20, 30), 4}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// A source rectangle is read where the source's transform lays it: the
// rectangle filled red and blue under a turn reads back as the upright
// two-colour picture, and putting it back under the same turn leaves the
// device as it was.
TEST_P(TurnedBlit, ASourceIsReadWhereItsTransformLaysIt) {
  const TurnCase& turn = GetParam();
  HDC device = WhiteDevice();
  FillUnder(device, turn.xform, 10, 20, 20, 30, kRed);
  FillUnder(device, turn.xform, 20, 20, 30, 30, kBlue);
  HDC before = WhiteDevice();
  BitBlt(before, 0, 0, kSize, kSize, device, 0, 0, SRCCOPY);
  SetGraphicsMode(device, GM_ADVANCED);
  SetWorldTransform(device, &turn.xform);
  TwoColourSource read;
  BitBlt(read.dc, 0, 0, 20, 10, device, 10, 20, SRCCOPY);
  HDC upright = WhiteDevice();
  BitBlt(upright, 0, 0, 20, 10, read.dc, 0, 0, SRCCOPY);
  const int misplaced = 200 - Count(upright, kRedPixel) - Count(upright, kBluePixel);
  EXPECT_LE(misplaced, turn.allowed);
  EXPECT_EQ(kRedPixel, test_support::PixelAt(upright, 4, 5));
  EXPECT_EQ(kBluePixel, test_support::PixelAt(upright, 15, 5));
  // The copy back, as a composing draw puts its result back.
  BitBlt(device, 10, 20, 20, 10, read.dc, 0, 0, SRCCOPY);
  ModifyWorldTransform(device, nullptr, MWT_IDENTITY);
  EXPECT_LE(Differences(device, before), turn.allowed);
  DeleteDC(upright);
  DeleteDC(before);
  DeleteDC(device);
}

// Under no transform the copy is the plain one, pixel for pixel, and after
// the transform is put back a copy lands unturned again.
TEST(TurnedBlitIdentity, ACopyWithoutTransformIsTheUnturnedRectangle) {
  PlatStartDrawing();
  TwoColourSource source;
  HDC dc = WhiteDevice();
  SetGraphicsMode(dc, GM_ADVANCED);
  const XFORM turn = Turn(90, 1, 1, 60, 10);
  SetWorldTransform(dc, &turn);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  BitBlt(dc, 10, 20, 20, 10, source.dc, 0, 0, SRCCOPY);
  const RECT red = test_support::ColourBox(dc, kRedPixel), blue = test_support::ColourBox(dc, kBluePixel);
  EXPECT_EQ(10, red.left);
  EXPECT_EQ(20, red.top);
  EXPECT_EQ(19, red.right);
  EXPECT_EQ(29, red.bottom);
  EXPECT_EQ(20, blue.left);
  EXPECT_EQ(29, blue.right);
  EXPECT_EQ(200, Count(dc, kRedPixel) + Count(dc, kBluePixel));
  DeleteDC(dc);
}

}  // namespace
}  // namespace turned_blit
