/*
 * Checks how a layer's grid cells are addressed, searched, sorted and packed. MakeGrid fixes the
 * extent and the column and row counts, from which the layer works out the cell size; AddCells
 * then appends records, numbered from 1, and Cells reads them back in that order. The attribute
 * table of the cell kind shares those record numbers, so the sort and pack tests store a value per
 * record and check that it travels with its cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layer_test_project.h"
#include "layer_topology_check.h"
#include "layers/orv_layer.h"

namespace {

// A plane layer over (100, 200) to (200, 300) with 20 columns and 10 rows.
void MakeGrid(OrvLayer& layer) {
  // The extent of 100 by 100 over 20 columns and 10 rows makes a cell 5 wide and 10 high.
  CoordBlock& block = layer.Block();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(100, 200);
  block.RectQP[1] = _FPOINT(100, 300);
  block.RectQP[2] = _FPOINT(200, 300);
  block.RectQP[3] = _FPOINT(200, 200);
  layer.m_gridColumns = 20;
  layer.m_gridRows = 10;
}

void AddCells(OrvLayer& layer, const std::vector<std::pair<int, int>>& cells) {
  for (const auto& [column, row] : cells) {
    const int32_t cell[2] = {column, row};
    layer.AddCell(cell);
  }
}

std::vector<std::pair<int, int>> Cells(const OrvLayer& layer) {
  std::vector<std::pair<int, int>> all;
  for (int n = 1; n <= layer.GetCount(kOrvKindGridCell, 1); ++n) {
    const OrvGridCellRecord* cell = layer.GetGridCell(n, 1);
    all.emplace_back(cell->Column, cell->Row);
  }
  return all;
}

TEST(OrvLayerCellsTest, CellOfAPoint) {
  OrvLayer layer;
  MakeGrid(layer);
  int column = -1, row = -1;
  // A point on a shared edge belongs to the higher cell: (105 - 100) / 5 is exactly 1, while
  // 104.999999 gives just under 1 and falls to column 0.
  EXPECT_EQ(1, layer.CellOfPoint(105, 200, &column, &row));
  EXPECT_EQ(1, column);
  EXPECT_EQ(0, row);
  EXPECT_EQ(1, layer.CellOfPoint(104.999999, 299, &column, &row));
  EXPECT_EQ(0, column);
  EXPECT_EQ(9, row);
  QyDRect rect;
  EXPECT_EQ(1, layer.CellRect(1, 2, &rect));
  EXPECT_DOUBLE_EQ(105, rect.x1);
  EXPECT_DOUBLE_EQ(110, rect.x2);
  EXPECT_DOUBLE_EQ(220, rect.y1);
  EXPECT_DOUBLE_EQ(230, rect.y2);
  double x = 0, y = 0;
  EXPECT_EQ(1, layer.CellCentre(1, 2, &x, &y, rect));
  EXPECT_DOUBLE_EQ(105 + 1.5 * 5 / 20, x);

  OrvLayer without;
  without.Block().Type = 0;  // no coordinate system, no extent
  // The 7 is a marker: a failed lookup must leave the caller's column as it was.
  column = 7;
  EXPECT_EQ(0, without.CellOfPoint(1, 1, &column, &row));
  EXPECT_EQ(7, column);
  EXPECT_EQ(0, without.CellRect(0, 0, &rect));
}

TEST(OrvLayerCellsTest, FindCellInASortedList) {
  OrvLayer layer;
  MakeGrid(layer);
  EXPECT_EQ(-1, layer.FindCell(0, 0));
  AddCells(layer, {{4, 1}});
  EXPECT_EQ(1, layer.FindCell(4, 1));
  EXPECT_EQ(-1, layer.FindCell(4, 2));
  // Together with the first cell the list is in order by row, then by column, as the lookup
  // expects. The misses below probe a gap within row 3, rows outside the stored ones, and columns
  // beyond 0 to 19.
  AddCells(layer, {{7, 1}, {2, 3}, {3, 3}, {9, 3}, {0, 6}, {5, 6}});
  const std::vector<std::pair<int, int>> cells = Cells(layer);
  for (size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(static_cast<int>(i + 1), layer.FindCell(cells[i].first, cells[i].second));
  EXPECT_EQ(-1, layer.FindCell(4, 3));
  EXPECT_EQ(-1, layer.FindCell(6, 9));  // above every stored row
  EXPECT_EQ(-1, layer.FindCell(0, 0));
  EXPECT_EQ(-1, layer.FindCell(20, 1));
  EXPECT_EQ(-1, layer.FindCell(-1, 1));
}

TEST(OrvLayerCellsTest, SortMovesRecordsAndKeepsTheDefaultRow) {
  TestUndoProject project;
  OrvLayer layer;
  layer.SetOwnerProject(&project);
  MakeGrid(layer);
  OrvDb* table = layer.GetKindDb(kOrvKindGridCell);
  table->AddFieldNamed(kOrvFieldInteger, u"Value", 0, 16);
  AddCells(layer, {{5, 2}, {1, 0}, {3, 2}, {1, 0}, {0, 1}});
  // Starts at 0 because record 0 holds the table's default row, which must stay in place when the
  // others move.
  for (int n = 0; n <= 5; ++n) table->SetCellInt(0, n, 10 * n);
  project.BeginStep(u"");
  const int32_t members[] = {1};
  layer.AddUnion(kOrvKindPoint, 1, 1, members);
  // Makes sure there is a step to lose, so that the count of 0 after the sort proves something.
  ASSERT_EQ(1, project.undo.GetStepCount());

  layer.SortCells();
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {0, 1}, {3, 2}, {5, 2}}), Cells(layer));
  // Equal cells keep their order.
  const std::vector<int> values = {20, 40, 50, 30, 10};
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(values[n - 1], table->GetCellInt(0, n, 1)) << n;
  EXPECT_EQ(0, table->GetCellInt(0, 0, 1));
  // Numbers changed: the history that named them is gone.
  EXPECT_EQ(0, project.undo.GetStepCount());
}

TEST(OrvLayerCellsTest, PackKeepsTheLastOfEqualNeighbours) {
  OrvLayer layer;
  MakeGrid(layer);
  OrvDb* table = layer.GetKindDb(kOrvKindGridCell);
  table->AddFieldNamed(kOrvFieldInteger, u"Value", 0, 16);
  AddCells(layer, {{2, 3}, {2, 3}, {4, 3}});
  // It takes number 4 and is dropped together with the first (2, 3), so two records go. The
  // survivors are old records 2 and 3, with values 102 and 103.
  layer.AddCell(nullptr);  // a deleted cell
  for (int n = 1; n <= 4; ++n) table->SetCellInt(0, n, 100 + n);
  EXPECT_EQ(2, layer.PackCells(nullptr));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 3}, {4, 3}}), Cells(layer));
  EXPECT_EQ(102, table->GetCellInt(0, 1, 1));
  EXPECT_EQ(103, table->GetCellInt(0, 2, 1));
  EXPECT_EQ(2, table->GetCount(0));
  EXPECT_EQ(7, layer.GetCapacity(kOrvKindGridCell));
  // The answer is the number of records removed, so a second run on a packed list gives 0.
  EXPECT_EQ(0, layer.PackCells(nullptr));
}

}  // namespace
