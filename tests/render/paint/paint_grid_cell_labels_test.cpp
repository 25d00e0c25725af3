// Stage 523: a layer's grid cells labelled at their centres: the density
// limit from the visible share of the grid, column:row labels, two-line
// labels, the selected ring, selected-only and the switch of the side record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/layer_disp.h"
#include "paint_fixture.h"
#include "render/paint/paint_stage_codes.h"

namespace {

class PaintGridCellLabels : public PaintFixture {
 protected:
  // A grid of the size over the map (0, 0)-(200, 200), every cell a point of
  // kind 5 with a table of two text fields.
  void MakeGrid(int columns, int rows) {
    grid = std::make_unique<OrvLayer>();
    OrvLayer& layer = *grid;
    CoordBlock& b = layer.Block();
    b.Type = kCoordPlane, b.JGD = 2, b.RectKei = 9;
    const _FPOINT extent[4] = {{0, 0}, {0, 200}, {200, 200}, {200, 0}};
    for (int i = 0; i < 4; ++i) b.RectQP[i] = extent[i];
    layer.Recompute();
    auto* table = new OrvDb;
    table->AddFieldNamed(kOrvFieldString, u"a", 0, 10);
    table->AddFieldNamed(kOrvFieldString, u"b", 0, 10);
    layer.SetKindDb(kOrvKindGridCell, table, 1);
    layer.m_gridColumns = columns, layer.m_gridRows = rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int32_t cell[2] = {c, r};
        const int n = layer.AddCell(cell);
        table->SetCellParsed(0, n, u"x", 0);
        table->SetCellParsed(1, n, u"y", 0);
      }
    paint.currentLayer = &layer;
    paint.BindViewWindow();
    disp = layer.GetDispFields(kOrvKindGridCell, 1);
    disp->LDAttrib[7] = 1;  // column:row
    disp->LDShape[0] = 0;   // no dots
    record[kSwGridCellLabels] = 1;
  }
  std::vector<PlatDcRecord> Draw(int side = 1) {
    PlatDcStartRecording(dc);
    paint.DrawGridCellLabels(record, side, paint_stage::kGridCellLabels);
    return PlatDcRecords(dc);
  }
  static int Count(const std::vector<PlatDcRecord>& records, const char* name) {
    int n = 0;
    for (const PlatDcRecord& r : records) n += r.name == name ? 1 : 0;
    return n;
  }

  // A device of 1000 x 1000 pixels over the map (0, 0)-(200, 200).
  void LargeDevice() {
    DeleteDC(dc);
    dc = PlatCreateSurfaceDC(1000, 1000, 96);
    paint.dc = dc;
    paint.clientRect = QyDRect(0, 0, 1000, 1000);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.BindViewWindow();
  }
  // The view over the part of the map from x1 to x2 (y centred, square).
  void Zoom(double x1, double x2) {
    paint.viewArea = QyRotRect{(x1 + x2) / 2, 100, x2 - x1, x2 - x1, 0};
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.BindViewWindow();
  }

  std::unique_ptr<OrvLayer> grid;
  uint8_t record[kSideRecordSize] = {};
  LayerDisp* disp = nullptr;
};

TEST_F(PaintGridCellLabels, TheDensityLimitComesFromTheVisibleShareOfTheGrid) {
  // 200 pixels: at most 5 columns (200 / 35 = 5.7) and fewer than 10 rows.
  struct Case {
    int columns, rows, labels;
  } cases[] = {{6, 4, 0}, {5, 4, 20}, {5, 10, 0}, {5, 9, 45}};
  for (const Case& c : cases) {
    MakeGrid(c.columns, c.rows);
    EXPECT_EQ(Count(Draw(), "TextOutW"), c.labels) << c.columns << " x " << c.rows;
  }
}

TEST_F(PaintGridCellLabels, AThousandPixelDevice) {
  LargeDevice();
  // 100 columns fully in view: 100 > 1000 / 35 = 28.57, nothing.
  MakeGrid(100, 4);
  EXPECT_EQ(Count(Draw(), "TextOutW"), 0);
  // Zoomed in until 28 columns show (56 of the map's 200 units): labels.
  Zoom(72, 128);
  EXPECT_GT(Count(Draw(), "TextOutW"), 0);
  // 50 rows on 1000 pixels: 50 is not below 1000 / 20, nothing.
  Zoom(0, 200);
  MakeGrid(4, 50);
  EXPECT_EQ(Count(Draw(), "TextOutW"), 0);
  MakeGrid(4, 49);
  EXPECT_EQ(Count(Draw(), "TextOutW"), 4 * 49);
}

TEST_F(PaintGridCellLabels, TextIsCentredOnTheCellAndFieldsMakeMoreLines) {
  MakeGrid(4, 4);
  std::u16string text;
  ASSERT_EQ(grid->BuildGridCellTip(grid->FindCell(3, 2), nullptr, 1, 0, nullptr, nullptr, nullptr, &text), 1);
  EXPECT_EQ(text, u"3:2");
  MakeGrid(8, 8);
  ASSERT_EQ(grid->BuildGridCellTip(grid->FindCell(3, 7), nullptr, 1, 0, nullptr, nullptr, nullptr, &text), 1);
  EXPECT_EQ(text, u"3:7");
  MakeGrid(4, 4);
  // One line a label with column:row only.
  EXPECT_EQ(Count(Draw(), "TextOutW"), 16);
  // Two displayed fields without the separator switch: three lines.
  services.labelFields = {0, 1};
  EXPECT_EQ(Count(Draw(), "TextOutW"), 48);
  disp->LDAttrib[7] = 0;
  EXPECT_EQ(Count(Draw(), "TextOutW"), 32);
  // The switch of the side record off, or another stage: nothing.
  record[kSwGridCellLabels] = 0;
  EXPECT_EQ(Count(Draw(), "TextOutW"), 0);
  record[kSwGridCellLabels] = 1;
  PlatDcStartRecording(dc);
  paint.DrawGridCellLabels(record, 1, paint_stage::kGridCellLabels + 1);
  EXPECT_EQ(Count(PlatDcRecords(dc), "TextOutW"), 0);
  // Nothing asked: no label.
  services.labelFields.clear();
  EXPECT_EQ(Count(Draw(), "TextOutW"), 0);
}

TEST_F(PaintGridCellLabels, SelectedCellsGetARingAndSelectedOnlyHidesTheOthers) {
  MakeGrid(4, 4);
  // Cell (1, 2): centre (75, 125) on the map, device (75, 75).
  const int n = grid->FindCell(1, 2);
  grid->GetKindDb(kOrvKindGridCell)->AddSelected(n, 1);
  std::vector<PlatDcRecord> records = Draw();
  std::vector<std::vector<long long>> rings;
  for (const PlatDcRecord& r : records)
    if (r.name == "Ellipse") rings.push_back(r.args);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0], (std::vector<long long>{70, 70, 81, 81}));
  // The mark switch: a dot at every label.
  disp->LDShape[0] = 1;
  EXPECT_EQ(Count(Draw(), "Ellipse"), 17);
  // Selected only: the selected cell alone, without its ring.
  disp->LDShape[0] = 0;
  paint.selectedOnlyMode = 1;
  records = Draw();
  EXPECT_EQ(Count(records, "TextOutW"), 1);
  EXPECT_EQ(Count(records, "Ellipse"), 0);
  // Mode 2 applies to the current layer only (side 0).
  paint.selectedOnlyMode = 2;
  EXPECT_EQ(Count(Draw(1), "TextOutW"), 16);
}

}  // namespace
