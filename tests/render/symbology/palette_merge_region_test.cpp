// Merging palette records, symbol regions, and a palette picture of every
// pen, brush and point pattern of a fixture table.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/plat_gdi.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "symbol_golden.h"

namespace {

// Value initialisation leaves the remaining fields at zero, so pens made here differ only in the
// arguments given.
ArcPen Pen(int32_t r0, int32_t r1, uint8_t stack = 0, uint32_t color = 0) {
  ArcPen p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.StackOrder = stack;
  p.Color = color;
  return p;
}

// Pairs each pen's Range0 with its StackOrder, not with Range1. The pairs follow table order, so
// comparing them also checks how the table sorts.
std::vector<std::pair<int, int>> Ranges(RenderParams& t) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < t.GetArcPenCount(); ++i) out.push_back({t.GetArcPenAt(i)->Rec.Range0, t.GetArcPenAt(i)->Rec.StackOrder});
  return out;
}

}  // namespace

// The source holds code 100 alone. A target pen of 50 to 150 already covers it, so nothing is
// copied; a target pen of 101 to 200 begins one code too late, so the source pen is added.
TEST(MergePaletteRecords, TakesOnlyCodesTheTargetLacks) {
  RenderParams source;
  const ArcPen sp = Pen(100, 100);
  source.AppendArcPens(&sp, 1, 0);
  {
    RenderParams target;
    const ArcPen tp = Pen(50, 150);
    target.AppendArcPens(&tp, 1, 0);
    // Appending comes first and the flag is cleared afterwards, so the check below sees only what
    // the merge does to it.
    target.SetModified(0);
    MergePaletteRecords(&target, &source);
    EXPECT_EQ(target.GetArcPenCount(), 1);
    EXPECT_EQ(target.IsModified(), 0);
  }
  {
    RenderParams target;
    const ArcPen tp = Pen(101, 200);
    target.AppendArcPens(&tp, 1, 0);
    target.SetModified(0);
    MergePaletteRecords(&target, &source);
    EXPECT_EQ(target.GetArcPenCount(), 2);
    EXPECT_EQ(target.IsModified(), 0);  // not modified before: not modified after
  }
}

TEST(MergePaletteRecords, StackedPensOfEqualRangeSurvive) {
  RenderParams target;
  // Appended with stack order 1 before 0; the expected list has them the other way round, since
  // the table sorts equal ranges by stack order.
  const ArcPen own[] = {Pen(10, 20, 1), Pen(10, 20, 0)};
  target.AppendArcPens(own, 2, 0);
  RenderParams source;
  // Code 300 is new, so its whole stack must come over: after 300/0 is in, 300/1 may not be
  // refused because the code is now covered. The repeated 300/1 is dropped, and so is 10/5,
  // because the target had code 10 before the merge.
  const ArcPen stack[] = {Pen(300, 300, 0), Pen(300, 300, 1), Pen(300, 300, 1), Pen(10, 20, 5)};
  source.AppendArcPens(stack, 4, 0);
  MergePaletteRecords(&target, &source);
  EXPECT_EQ(Ranges(target), (std::vector<std::pair<int, int>>{{10, 0}, {10, 1}, {300, 0}, {300, 1}}));
  ArcPen* pens[10];
  EXPECT_EQ(target.CollectArcPens(300, pens, 10, nullptr), 2);
}

TEST(VectorSymbolRegion, CoversThePartsOnly) {
  const golden::Bytes block = golden::VSymbolBlock(4, 4, 3, 0, 0);
  PntPat p{};
  p.PatternData = SymbolBlockAlloc(block.size());
  std::memcpy(p.PatternData, block.data(), block.size());
  p.PatternSize = static_cast<uint32_t>(block.size());
  p.Factor = 1;
  // At 254 dpi a millimetre is 10 pixels, so the 4 mm symbol placed at (20, 80) spans 40 pixels to
  // the right and upwards.
  HRGN region = CreateVectorSymbolRegion(&p, 20, 80, 0, 0, 254, 0, 0);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(PtInRegion(region, 40, 75));
  // This point lies inside the bounding box but left of the slanted edge, so a region made from
  // the box alone would fail here.
  EXPECT_FALSE(PtInRegion(region, 22, 45));
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_NEAR(box.left, 20, 1);  // the triangle (20,80) (40,40) (60,80)
  EXPECT_NEAR(box.top, 40, 1);
  EXPECT_NEAR(box.right, 60, 1);
  EXPECT_NEAR(box.bottom, 80, 1);
  DeleteObject(region);
  p.PatternData[0] = 40;
  // With the first byte changed the block no longer yields a region, and the result is null
  // instead of an empty region.
  EXPECT_EQ(CreateVectorSymbolRegion(&p, 20, 80, 0, 0, 254, 0, 0), nullptr);
  SymbolBlockFree(p.PatternData);
  HRGN a = CreateRectRgn(0, 0, 5, 5);
  EXPECT_EQ(UnionRegions(a, nullptr), a);
  // The rectangles leave a gap between x = 5 and x = 10, so one point in each shows that both
  // survive the union.
  HRGN joined = UnionRegions(a, CreateRectRgn(10, 0, 15, 5));
  EXPECT_TRUE(PtInRegion(joined, 12, 2));
  EXPECT_TRUE(PtInRegion(joined, 2, 2));
  DeleteObject(joined);
}

namespace {

// The fixture table: pens, brushes and point patterns of every kind built here.
void FillFixture(RenderParams& t) {
  std::vector<ArcPen> pens;
  // Uses the count before the push as the class code, giving 0, 1, 2 and so on. The returned
  // pointer is good only until the next push, which may move the vector's storage.
  auto pen = [&](uint32_t style, float width, uint32_t color, int32_t pattern = 0) {
    ArcPen p = Pen(static_cast<int32_t>(pens.size()), static_cast<int32_t>(pens.size()), 0, color);
    p.Style = style;
    p.Width = width;
    p.Pattern = pattern;
    pens.push_back(p);
    return &pens.back();
  };
  pen(PS_SOLID, 0.1f, RGB(0, 0, 0));
  pen(PS_SOLID, 0.8f, RGB(200, 0, 0));
  pen(PS_DASH, 0.5f, RGB(0, 120, 0));
  pen(PS_DOT, 0.3f, RGB(0, 0, 200));
  pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 2.0f, RGB(120, 0, 120), 4);
  // Must stay the last pen added, because the dash fields are filled in through the pointer.
  ArcPen* user = pen(PS_GEOMETRIC | PS_USERSTYLE, 0.6f, RGB(0, 100, 160));
  user->DashCount = 4;
  user->DashStyle[0] = 4;
  user->DashStyle[1] = 1;
  user->DashStyle[2] = 1;
  user->DashStyle[3] = 1;
  t.AppendArcPens(pens.data(), static_cast<int>(pens.size()), 0);

  std::vector<PolBrush> brushes;
  for (uint8_t pattern : {0, 2, 3, 4, 5, 6, 7, 63, 9}) {
    PolBrush b{};
    b.Range0 = b.Range1 = pattern;
    b.Pattern = pattern;
    // The remainder keeps every channel within a byte: pattern 63 gives 7, hence 210, 100 and 60.
    b.Color = RGB(30 * (pattern % 8), 100, 200 - 20 * (pattern % 8));
    b.ColorTP = RGB(255, 255, 200);
    // Pattern 9 draws from a symbol block, so it is the one brush here that gets pattern data.
    if (pattern == 9) {
      const golden::Bytes block = golden::VSymbolBlock(3, 3, 3, RGB(0, 0, 0), RGB(0, 160, 0));
      b.PatternData = SymbolBlockAlloc(block.size());
      std::memcpy(b.PatternData, block.data(), block.size());
      b.PatternSize = static_cast<uint32_t>(block.size());
    }
    brushes.push_back(b);
  }
  // Copied from the brush of pattern 2, which has no block. Copying the pattern 9 brush would put
  // one block into two records, and the loop below would free it twice.
  PolBrush transparent = brushes[1];
  transparent.Range0 = transparent.Range1 = 100;
  transparent.Mode = 1;
  transparent.ColorTP = RGB(255, 255, 255);
  brushes.push_back(transparent);
  t.AppendPolBrushes(brushes.data(), static_cast<int>(brushes.size()), 0);
  // The table is drawn after these blocks are gone, so this relies on the append having made its
  // own copies.
  for (PolBrush& b : brushes) SymbolBlockFree(b.PatternData);

  std::vector<PntPat> patterns;
  const golden::Bytes symbol = golden::VSymbolBlock(4, 4, 3, RGB(0, 0, 200), RGB(250, 200, 0));
  golden::Bytes dib = golden::DibBlock(8, 8, 24, 0);
  // Pixels begin after the 40-byte bitmap header. Eight pixels of 3 bytes make 24 bytes a row, a
  // multiple of four, so there is no row padding and the pixel number follows from the offset.
  for (size_t i = 40; i < dib.size(); i += 3) {
    const size_t pixel = (i - 40) / 3;
    // Checkerboard: pixel 9 is column 1 of row 1, the sum 2 is even, so it is dark.
    const bool dark = ((pixel % 8) + (pixel / 8)) % 2 == 0;
    dib[i] = dark ? 40 : 255;
    dib[i + 1] = dark ? 40 : 255;
    dib[i + 2] = dark ? 200 : 255;
  }
  // The cast gives both list elements the same pointer type, which the initializer list needs in
  // order to be deduced.
  for (const golden::Bytes* block : {&symbol, static_cast<const golden::Bytes*>(&dib)}) {
    PntPat p{};
    p.Range0 = p.Range1 = static_cast<int32_t>(patterns.size());
    p.Factor = 1;
    // The spot is the middle of each block: 2, 2 for the 4 x 4 symbol and 4, 4 for the 8 x 8
    // bitmap. This centres the drawing in its cell.
    p.Spot = block == &symbol ? SymbolSpot{2, 2} : SymbolSpot{4, 4};
    p.PatternData = SymbolBlockAlloc(block->size());
    std::memcpy(p.PatternData, block->data(), block->size());
    p.PatternSize = static_cast<uint32_t>(block->size());
    patterns.push_back(p);
  }
  t.AppendPntPats(patterns.data(), static_cast<int>(patterns.size()), 0);
  for (PntPat& p : patterns) SymbolBlockFree(p.PatternData);
}

// Any pixel that is not white counts as paint, so the area must have been white before. The top
// byte is masked off, and right and bottom are exclusive.
bool Painted(HDC dc, int left, int top, int right, int bottom) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

}  // namespace

TEST(PalettePicture, EveryPenBrushAndPatternOfTheFixtureDraws) {
  RenderParams table;
  FillFixture(table);
  const int cell = 60;
  // Ten cells across fit the longest row, the ten brushes; pens, brushes and patterns take one row
  // each.
  HDC page = PlatCreateSurfaceDC(cell * 10, cell * 3, 96);
  for (int i = 0; i < table.GetArcPenCount(); ++i) {
    const ArcPen& pen = table.GetArcPenAt(i)->Rec;
    HPEN made = CreateArcPen(&pen, 96);
    ASSERT_NE(made, nullptr) << i;
    HGDIOBJ old = SelectObject(page, made);
    const POINT line[3] = {{i * cell + 8, 40}, {i * cell + 30, 12}, {i * cell + 52, 40}};
    Polyline(page, line, 3);
    // The pen has to leave the device context before it is deleted, as GDI objects must not be
    // deleted while selected.
    SelectObject(page, old);
    DeleteObject(made);
    EXPECT_TRUE(Painted(page, i * cell, 0, i * cell + cell, cell)) << "pen " << i;
  }
  for (int i = 0; i < table.GetPolBrushCount(); ++i) {
    // A margin of 6 pixels keeps each brush inside its own cell, so paint from a neighbour can't
    // satisfy the check.
    const RECT r{i * cell + 6, cell + 6, i * cell + cell - 6, 2 * cell - 6};
    FillWithPolBrushGdi(page, &table.GetPolBrushAt(i)->Rec, r);
    EXPECT_TRUE(Painted(page, r.left, r.top, r.right, r.bottom)) << "brush " << i;
  }
  for (int i = 0; i < table.GetPntPatCount(); ++i) {
    DrawPntPatPlain(page, &table.GetPntPatAt(i)->Rec, i * cell + cell / 2, 2 * cell + cell / 2, 2.0, 96, 0, 1.0);
    EXPECT_TRUE(Painted(page, i * cell, 2 * cell, i * cell + cell, 3 * cell)) << "pattern " << i;
  }
  // The picture goes where VELUNOR_PALETTE_PNG says, else into a scratch folder that is removed.
  const char* wanted = std::getenv("VELUNOR_PALETTE_PNG");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velunor_palette_test";
  std::filesystem::create_directories(folder);
  const std::string path = wanted ? std::string(wanted) : (folder / "palette.png").string();
  EXPECT_TRUE(PlatDcSavePng(page, path.c_str()));
  EXPECT_TRUE(std::filesystem::exists(path));
  // Removes only the scratch folder, so a picture saved at a requested path outside it stays. The
  // existence check has to come before this.
  std::filesystem::remove_all(folder);
  DeleteDC(page);
}
