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
#include "render/symbology/system_palette_text.h"
#include "symbol_golden.h"
#include "../../support/test_scratch.h"

namespace {

// Makes a pen with a code range and a colour; the other fields are 0. Giving pens of the same code
// different colours shows which palette a merged pen came from.
ArcPen Pen(int32_t r0, int32_t r1, uint32_t color) {
  ArcPen p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  return p;
}

// Lists the lowest code and the colour of the pens in table order, so comparisons also cover
// sorting.
std::vector<std::pair<int, uint32_t>> PensOf(RenderParams& table) {
  std::vector<std::pair<int, uint32_t>> pens;
  for (int i = 0; i < table.GetArcPenCount(); ++i)
    pens.push_back({table.GetArcPenAt(i)->Rec.Range0, table.GetArcPenAt(i)->Rec.Color});
  return pens;
}

class SystemPalette : public ::testing::Test {
 protected:
  // The main folder and the palette source are static state shared by the whole test program, so
  // the previous values are kept for TearDown. The new folder starts without a palette resource,
  // and a null source means there is no active palette until a test sets one.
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

// Global because the source callback is a lambda without captures and can reach the palette only
// this way.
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
  // Code 5 is in both palettes with different colours, and 1-1 appears twice here.
  const ArcPen own[] = {Pen(5, 5, 0x55), Pen(1, 1, 0x11), Pen(1, 1, 0x12)};
  target.AppendArcPens(own, 3, 0);
  // Clears the flag after the target's own appends, so the check at the end concerns the merge
  // alone.
  target.SetModified(0);
  RenderParams::MergeSystemPalette(&target, 0);
  // Code 5 stays the target's own; 3 and 7 come in; the pens are sorted and
  // the second of the two equal ranges 1-1 is gone.
  const auto merged = PensOf(target);
  // Three own pens and two taken make five, and removing one double leaves 4.
  ASSERT_EQ(merged.size(), 4u);
  // Compares the code alone, so the colour of the surviving 1-1 pen is not tested.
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
  // A null target is accepted and nothing happens.
  RenderParams::MergeSystemPalette(nullptr, 0);
  // The palette is a local and is destroyed before TearDown removes the source, so the pointer is
  // cleared to avoid leaving it dangling.
  g_active = nullptr;
}

TEST_F(SystemPalette, BuiltInPaletteIsReadFromTheResourcesWithoutArrowsOrTextBoxes) {
  // A missing resource gives an empty palette, not null; null is kept for a damaged one, as the
  // end of the test shows.
  std::unique_ptr<RenderParams> empty(RenderParams::LoadDefaultSystemPalette());
  ASSERT_TRUE(empty) << "no resource: an empty palette";
  EXPECT_EQ(empty->GetArcPenCount(), 0);

  RenderParams stored;
  const ArcPen pen = Pen(8, 8, 0x88);
  stored.AppendArcPens(&pen, 1, 0);
  // The arrow is stored along with everything else, so its absence after loading means that
  // loading left it out.
  PntPat arrow{};
  arrow.Range0 = arrow.Range1 = 2;
  stored.AppendArcArrows(&arrow, 1, 0);
  QyMemFile file;
  int error = 0;
  ASSERT_EQ(stored.WriteBinary(&file, &error, nullptr, kRpPartAll), 1);
  std::filesystem::create_directories(scratch.Path("RenderParams"));
  // The file is placed after a first load that found nothing, and the next load does find it. A
  // missing resource is therefore looked for again.
  TestScratch::WriteBytes(scratch.Path("RenderParams/SystemPalette"), golden::AllBytes(file));

  std::unique_ptr<RenderParams> builtIn(RenderParams::LoadDefaultSystemPalette());
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(PensOf(*builtIn), (std::vector<std::pair<int, uint32_t>>{{8, 0x88}}));
  EXPECT_EQ(builtIn->GetArcArrowCount(), 0);

  RenderParams target;
  // No active source is set in this test, so the merge takes the built-in palette.
  RenderParams::MergeSystemPalette(&target, 1);
  EXPECT_EQ(PensOf(target), (std::vector<std::pair<int, uint32_t>>{{8, 0x88}}));

  // Resources are kept once read: a damaged one is put into a folder of its own.
  std::filesystem::create_directories(scratch.Path("damaged/RenderParams"));
  TestScratch::WriteBytes(scratch.Path("damaged/RenderParams/SystemPalette"), std::string("broken"));
  // TearDown puts back the folder from before SetUp, so this second change needs no undoing here.
  QyResources::SetMainFolder(scratch.Wide("damaged") + u"/");
  std::unique_ptr<RenderParams> damaged(RenderParams::LoadDefaultSystemPalette());
  EXPECT_FALSE(damaged) << "a damaged resource gives no palette";
}

}  // namespace

// The shipped description, written as the build writes it, is the built-in
// palette: every record the map's own marks are drawn with is there.
TEST_F(SystemPalette, TheShippedDescriptionHoldsEveryRecordTheMarksDrawWith) {
  std::filesystem::create_directories(scratch.Path("RenderParams"));
  std::string why;
  // Failure is fatal and prints the reason, since the lookups below would otherwise all fail for
  // the same cause.
  ASSERT_EQ(1, WriteSystemPaletteResource(std::string(VELUNOR_SOURCE_DIR) + "/resources/palette/system_palette.txt",
                                          scratch.Path("RenderParams/SystemPalette"), &why))
      << why;
  std::unique_ptr<RenderParams> palette(RenderParams::LoadDefaultSystemPalette());
  ASSERT_TRUE(palette);
  // Not fatal, so one run names all missing codes.
  for (int code : {100, 101, 102, 103, 111, 112, 113, 114, 115, 121, 122, 123, 124, 131, 132, 141, 142, 143, 144})
    EXPECT_NE(nullptr, palette->FindArcPen(code, 1, nullptr)) << "pen " << code;
  const ArcPen* selection = palette->FindArcPen(101, 1, nullptr);
  // Fatal because the pointer is dereferenced next; the same holds for the lookups after it.
  ASSERT_NE(nullptr, selection);
  EXPECT_EQ(0xFF00FFu, selection->Color);
  EXPECT_FLOAT_EQ(0.8f, selection->Width);
  const ArcPen* grid = palette->FindArcPen(143, 1, nullptr);
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(static_cast<uint32_t>(PS_DOT), grid->Style);
  EXPECT_EQ(0x0000C0u, grid->Color);  // red 192 as a colour reference
  const PolBrush* background = palette->FindPolBrush(200, 1, nullptr);
  ASSERT_NE(nullptr, background);
  EXPECT_EQ(0xFFFFFFu, background->Color);
  for (int code : {301, 302, 311, 321}) {
    const PntPat* pattern = palette->FindPntPat(code, 1, nullptr);
    ASSERT_NE(nullptr, pattern) << "pattern " << code;
    EXPECT_EQ(2, GetPntPatKind(pattern)) << "pattern " << code << " is a vector symbol";
  }
}

TEST(SystemPaletteText, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"pen 101 a 0.8 FF00F\n", "line 1: pen CODE CAPTION WIDTH RRGGBB [STYLE]"},
      {"# c\npen 101 a 0.8 FF00FF wavy\n", "line 2: pen CODE CAPTION WIDTH RRGGBB [STYLE]"},
      {"brush 200 b\n", "line 1: brush CODE CAPTION RRGGBB"},
      {"area 000000 0,0 1,0 1,1\n", "line 1: a part outside a symbol"},
      {"symbol 321 n\narea 000000 0,0 1,0\n", "line 2: an area needs three points"},
      {"symbol 321 n\nline 000000 0.2 0,0 1;1\n", "line 2: a point is X,Y in millimetres"},
      {"circle 1\n", "line 1: unknown record circle"},
  };
  // A single fault means no palette at all, not one with the records that could be read.
  for (const Case& c : cases) {
    std::string error;
    std::unique_ptr<RenderParams> palette(ReadSystemPaletteText(c.text, &error));
    EXPECT_FALSE(palette) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
  std::string error;
  // The valid text also covers a caption outside ASCII, a comment after a record, negative
  // coordinates and a line that joins the symbol opened before it.
  std::unique_ptr<RenderParams> palette(
      ReadSystemPaletteText("pen 141 枠 0.3 FF0000 # red\nsymbol 1 s\nline 0000FF 0.2 -1,-2 3,4\n", &error));
  ASSERT_TRUE(palette) << error;
  // Text gives colours as RRGGBB, but records keep red in the lowest byte, so FF0000 becomes
  // 0x0000FF.
  EXPECT_EQ(0x0000FFu, palette->FindArcPen(141, 1, nullptr)->Color);
  const PntPat* symbol = palette->FindPntPat(1, 1, nullptr);
  ASSERT_NE(nullptr, symbol);
  EXPECT_EQ(2, GetPntPatKind(symbol));
  // Records were added while reading, yet a freshly read palette must count as unmodified.
  EXPECT_FALSE(palette->IsModified());
}
