// Palette window layout: filtering, grid arrangement, cells, widths and heights.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_logfont.h"
#include "render/symbology/render_params.h"

namespace {

// A table with the given numbers of pens, brushes, patterns, arrows and text boxes, all listed.
void Fill(RenderParams& t, int pens, int brushes, int patterns, int arrows = 0, int texts = 0) {
  // Range0 and Range1 are both i, so each record covers one class code and no two records of a
  // list overlap.
  for (int i = 0; i < pens; ++i) {
    ArcPen p{};
    p.Range0 = p.Range1 = i;
    t.AppendArcPens(&p, 1, 0);
  }
  for (int i = 0; i < brushes; ++i) {
    PolBrush b{};
    b.Range0 = b.Range1 = i;
    t.AppendPolBrushes(&b, 1, 0);
  }
  for (int i = 0; i < patterns; ++i) {
    PntPat p{};
    p.Range0 = p.Range1 = i;
    t.AppendPntPats(&p, 1, 0);
  }
  for (int i = 0; i < arrows; ++i) {
    PntPat p{};
    p.Range0 = p.Range1 = i;
    t.AppendArcArrows(&p, 1, 0);
  }
  for (int i = 0; i < texts; ++i) {
    PntPat p{};
    p.Range0 = p.Range1 = i;
    t.AppendTextBoxes(&p, 1, 0);
  }
  // Runs after the last append so that the ID list covers all records added above, in the order
  // pens, brushes, patterns, arrows, text boxes.
  t.RebuildPaletteIds(1);
}

// Reads the current window first and changes only four values, so the other fields go back as they
// were. A negative height means character height in a LOGFONT, so -12 gives the h = 12 that widths
// and row heights are multiples of.
void SetWindow(RenderParams& t, int arrange, int dan, int retsu, int height = -12) {
  PaletteWindow w;
  t.GetPaletteWindow(&w);
  w.Arrange = arrange;
  w.Dan = dan;
  w.Retsu = retsu;
  w.Font->lfHeight = height;
  t.SetPaletteWindow(w);
}

}  // namespace

// Each entry takes three columns. Ten entries at 3 per row give 3 x 3 = 9 columns and 4 rows;
// column by column with 3 rows they need 4 groups, so 12 columns.
TEST(PaletteLayout, GridArrangements) {
  struct Case {
    const char* name;
    int arrange, dan, retsu;
    int columns, rows, dan2, retsu2;
    int cellPosition;  // entry shown at column 4, row 1
  } cases[] = {
      {"row by row, 3 per row", 1, 3, 1, 9, 4, 3, 0, 4},
      {"column by column, 3 rows", 2, 1, 3, 12, 3, 4, 3, 4},
      {"one per row", 1, 0, 1, 3, 10, 1, 0, 2},  // (1 x 3 + 4) / 3
  };
  for (const Case& c : cases) {
    RenderParams t;
    Fill(t, 4, 3, 3);
    SetWindow(t, c.arrange, c.dan, c.retsu);
    QyArray<int> visible, heights;
    int columns = 0, entries = 0, rows = 0;
    ASSERT_EQ(t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, &heights, 0), 1) << c.name;
    EXPECT_EQ(entries, 10) << c.name;
    EXPECT_EQ(columns, c.columns) << c.name;
    EXPECT_EQ(rows, c.rows) << c.name;
    PaletteWindow w;
    // The window is read back because the layout writes its result there: a Dan of 0 comes back as
    // 1, and the second case turns Dan 1 into 4.
    t.GetPaletteWindow(&w);
    EXPECT_EQ(w.Dan, c.dan2) << c.name;
    EXPECT_EQ(w.Retsu, c.retsu2) << c.name;
    int position = -1, sub = -1;
    // Column 4 is sub-column 4 % 3 = 1 of the second group. Row by row that is entry 1 x 3 + 1 =
    // 4, and column by column also 1 x 3 + 1 = 4.
    const int shown = t.GetPaletteCell(4, 1, visible, columns, rows, &position, &sub);
    EXPECT_EQ(sub, 1) << c.name;
    if (c.cellPosition >= 0) {
      EXPECT_EQ(shown, 1) << c.name;
      EXPECT_EQ(position, visible[c.cellPosition]) << c.name;
    } else {
      EXPECT_EQ(shown, 0) << c.name;
    }
  }
}

TEST(PaletteLayout, WidthsHeightsAndEmptyPalette) {
  RenderParams t;
  Fill(t, 1, 1, 0);
  SetWindow(t, 1, 2, 1, -12);
  QyArray<int> visible, heights;
  int columns = 0, entries = 0, rows = 0;
  ASSERT_EQ(t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, &heights, 0), 1);
  QyArray<int> widths;
  t.GetColumnWidths(&widths);
  ASSERT_EQ(widths.GetSize(), 6);
  // With h = 12 the three columns of an entry are 6 h, 12 h and 12 h wide, repeated for the two
  // entries of the row.
  EXPECT_EQ(std::vector<int>(widths.GetData(), widths.GetData() + 6), (std::vector<int>{72, 144, 144, 72, 144, 144}));
  ASSERT_EQ(heights.GetSize(), 1);
  EXPECT_EQ(heights[0], 36);  // a brush in the row: 3 h
  SetWindow(t, 1, 1, 1, -12);
  t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, &heights, 0);
  // One entry per row separates the two kinds: the pen row needs 2 h = 24, the brush row 3 h = 36.
  EXPECT_EQ(std::vector<int>(heights.GetData(), heights.GetData() + 2), (std::vector<int>{24, 36}));

  RenderParams empty;
  ASSERT_EQ(empty.LayoutPaletteWindow(&visible, &columns, &entries, &rows, &heights, 0), 1);
  // An empty palette still gets one row and one group of three columns, so the grid never has size
  // zero here.
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(entries, 0);

  PaletteWindow refused;
  empty.GetPaletteWindow(&refused);
  // A window record with this Size makes the next layout return 0, although the same table
  // returned 1 above.
  refused.Size = 100;
  empty.SetPaletteWindow(refused);
  EXPECT_EQ(empty.LayoutPaletteWindow(&visible, &columns, &entries, &rows, &heights, 0), 0);
}

TEST(PaletteLayout, UsageFilter) {
  RenderParams t;
  Fill(t, 2, 1, 1, 1, 1);
  QyArray<int> visible;
  int columns = 0, entries = 0, rows = 0;
  t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, nullptr, 1);
  EXPECT_EQ(entries, 0);  // nothing used; arrows and text boxes never with flag 1
  // Flag 3 is 1 plus 2: two pens, one brush and one pattern make 4 entries.
  t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, nullptr, 3);
  EXPECT_EQ(entries, 4);  // unused records back, arrows and text boxes still hidden
  t.CountArcPenUse(1, 0, 1, 0);
  t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, nullptr, 1);
  EXPECT_EQ(entries, 1);
  t.LayoutPaletteWindow(&visible, &columns, &entries, &rows, nullptr, 0);
  EXPECT_EQ(entries, 6);
  const PntPat extra{};
  const int position = t.AppendPntPatWithId(extra);
  // Six IDs fill positions 0 to 5, so the new one lands at 6. Its ID carries index 1 because it is
  // the second point pattern, even though its code range 0 to 0 equals that of the first.
  EXPECT_EQ(position, 6);
  EXPECT_EQ(t.GetPaletteIdAt(6), MakePaletteId(1, kPalettePntPat));
}
