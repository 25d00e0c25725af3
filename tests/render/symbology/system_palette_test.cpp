// The built-in system palette from the resources and merging a palette into
// another: only records whose lowest code the target lacks are taken, the
// pens end sorted without doubles, an unmodified target stays unmodified.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_resources.h"
#include "platform/plat_utf8.h"
#include "render/symbology/render_params.h"
#include "symbol_golden.h"
#include "../../support/test_scratch.h"

namespace {

ArcPen Pen(int32_t r0, int32_t r1, uint32_t color) {
  ArcPen p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  return p;
}

std::vector<std::pair<int, uint32_t>> PensOf(RenderParams& table) {
  std::vector<std::pair<int, uint32_t>> pens;
  for (int i = 0; i < table.GetArcPenCount(); ++i)
    pens.push_back({table.GetArcPenAt(i)->Rec.Range0, table.GetArcPenAt(i)->Rec.Color});
  return pens;
}

class SystemPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = QyResources::SetMainFolder(scratch.Wide("") + u"/");
    previousSource_ = RenderParams::SetActivePaletteSource(nullptr);
  }
  void TearDown() override {
    QyResources::SetMainFolder(previousFolder_);
    RenderParams::SetActivePaletteSource(previousSource_);
  }
  TestScratch scratch;
  std::u16string previousFolder_;
  RenderParams::ActivePaletteSource previousSource_ = nullptr;
};

RenderParams* g_active = nullptr;

TEST_F(SystemPalette, MergeTakesOnlyCodesTheTargetLacks) {
  RenderParams active;
  const ArcPen pens[] = {Pen(3, 3, 0x30), Pen(5, 5, 0x50), Pen(7, 9, 0x70)};
  active.AppendArcPens(pens, 3, 0);
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 20;
  active.AppendPolBrushes(&brush, 1, 0);
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = 40;
  active.AppendPntPats(&pattern, 1, 0);
  g_active = &active;
  RenderParams::SetActivePaletteSource([] { return g_active; });

  RenderParams target;
  const ArcPen own[] = {Pen(5, 5, 0x55), Pen(1, 1, 0x11), Pen(1, 1, 0x12)};
  target.AppendArcPens(own, 3, 0);
  target.SetModified(0);
  RenderParams::MergeSystemPalette(&target, 0);
  // Code 5 stays the target's own; 3 and 7 come in; the pens are sorted and
  // the second of the two equal ranges 1-1 is gone.
  const auto merged = PensOf(target);
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0].first, 1);
  EXPECT_EQ(merged[1], (std::pair<int, uint32_t>{3, 0x30}));
  EXPECT_EQ(merged[2], (std::pair<int, uint32_t>{5, 0x55}));
  EXPECT_EQ(merged[3], (std::pair<int, uint32_t>{7, 0x70}));
  EXPECT_EQ(target.GetPolBrushCount(), 1);
  EXPECT_EQ(target.GetPntPatCount(), 1);
  EXPECT_FALSE(target.IsModified()) << "a merge does not make an unmodified palette modified";

  // Merging the active palette into itself takes the built-in one (empty here).
  RenderParams::MergeSystemPalette(&active, 0);
  EXPECT_EQ(active.GetArcPenCount(), 3);
  RenderParams::MergeSystemPalette(nullptr, 0);
  g_active = nullptr;
}

TEST_F(SystemPalette, BuiltInPaletteIsReadFromTheResourcesWithoutArrowsOrTextBoxes) {
  std::unique_ptr<RenderParams> empty(RenderParams::LoadDefaultSystemPalette());
  ASSERT_TRUE(empty) << "no resource: an empty palette";
  EXPECT_EQ(empty->GetArcPenCount(), 0);

  RenderParams stored;
  const ArcPen pen = Pen(8, 8, 0x88);
  stored.AppendArcPens(&pen, 1, 0);
  PntPat arrow{};
  arrow.Range0 = arrow.Range1 = 2;
  stored.AppendArcArrows(&arrow, 1, 0);
  QyMemFile file;
  int error = 0;
  ASSERT_EQ(stored.WriteBinary(&file, &error, nullptr, kRpPartAll), 1);
  std::filesystem::create_directories(scratch.Path("RenderParams"));
  TestScratch::WriteBytes(scratch.Path("RenderParams/SystemPalette"), golden::AllBytes(file));

  std::unique_ptr<RenderParams> builtIn(RenderParams::LoadDefaultSystemPalette());
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(PensOf(*builtIn), (std::vector<std::pair<int, uint32_t>>{{8, 0x88}}));
  EXPECT_EQ(builtIn->GetArcArrowCount(), 0);

  RenderParams target;
  RenderParams::MergeSystemPalette(&target, 1);
  EXPECT_EQ(PensOf(target), (std::vector<std::pair<int, uint32_t>>{{8, 0x88}}));

  // Resources are kept once read: a damaged one is put into a folder of its own.
  std::filesystem::create_directories(scratch.Path("damaged/RenderParams"));
  TestScratch::WriteBytes(scratch.Path("damaged/RenderParams/SystemPalette"), std::string("broken"));
  QyResources::SetMainFolder(scratch.Wide("damaged") + u"/");
  std::unique_ptr<RenderParams> damaged(RenderParams::LoadDefaultSystemPalette());
  EXPECT_FALSE(damaged) << "a damaged resource gives no palette";
}

}  // namespace
