// Point-pattern thumbnails in an image list: sizes, fitting of large bitmaps,
// the white mask, empty images for unknown codes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/plat_image_list.h"
#include "render/symbology/render_params.h"
#include "symbol_golden.h"

namespace {

// The bounding box of the opaque pixels of an image list entry.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int Width() const { return x1 < 0 ? 0 : x1 - x0 + 1; }
};
Box OpaqueBox(const CImageList& list, int index) {
  std::vector<uint32_t> px;
  EXPECT_TRUE(list.GetImagePixels(index, &px));
  Box b;
  for (int y = 0; y < list.Height(); ++y)
    for (int x = 0; x < list.Width(); ++x)
      if ((px[static_cast<size_t>(y) * list.Width() + x] >> 24) != 0) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

TEST(PntPatImageList, BitmapsShrinkToFitAndWhiteIsTheMask) {
  RenderParams table;
  EXPECT_EQ(table.MakePntPatImageList(32, 32, 0, nullptr, 0), nullptr);  // no patterns
  golden::Bytes dib = golden::DibBlock(64, 32, 24, 0);
  for (size_t i = 40; i < dib.size(); i += 3) {
    dib[i] = 0;
    dib[i + 1] = 0;
    dib[i + 2] = 255;
  }
  PntPat p{};
  p.Range0 = p.Range1 = 7;
  p.Factor = 1;
  p.PatternData = dib.data();
  p.PatternSize = static_cast<uint32_t>(dib.size());
  table.AppendPntPats(&p, 1, 0);
  golden::Bytes small = golden::DibBlock(4, 4, 24, 0);
  for (size_t i = 40; i < small.size(); ++i) small[i] = 0;
  p.Range0 = p.Range1 = 8;
  p.PatternData = small.data();
  p.PatternSize = static_cast<uint32_t>(small.size());
  table.AppendPntPats(&p, 1, 0);

  std::unique_ptr<CImageList> list(table.MakePntPatImageList(32, 32, 0, nullptr, 0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetImageCount(), 2);
  // 64 x 32 scaled by 0.99 x min(32 / 32, 32 / 64) = 0.495: about 31 x 15 pixels, centred.
  const Box big = OpaqueBox(*list, 0);
  EXPECT_NEAR(big.Width(), 31, 1);
  EXPECT_NEAR(big.y1 - big.y0 + 1, 15, 1);
  EXPECT_NEAR((big.x0 + big.x1) / 2.0, 16, 1);
  // A small bitmap is drawn at factor 1, or 2 at quality level 3.
  EXPECT_EQ(OpaqueBox(*list, 1).Width(), 4);
  std::unique_ptr<CImageList> fine(table.MakePntPatImageList(32, 32, 8 | 3, nullptr, 0));
  EXPECT_EQ(OpaqueBox(*fine, 1).Width(), 8);

  // By class code; a code without a pattern gives an empty image.
  const int codes[] = {8, 99, 7};
  std::unique_ptr<CImageList> byCode(table.MakePntPatImageList(32, 32, 0, codes, 3));
  ASSERT_EQ(byCode->GetImageCount(), 3);
  EXPECT_EQ(OpaqueBox(*byCode, 0).Width(), 4);
  EXPECT_EQ(OpaqueBox(*byCode, 1).Width(), 0);
  EXPECT_NEAR(OpaqueBox(*byCode, 2).Width(), 31, 1);
  table.FreeAllRecords();
}

}  // namespace
