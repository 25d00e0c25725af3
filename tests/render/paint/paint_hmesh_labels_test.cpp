// Stages 1991 and 1992: elevation cells labelled with their heights. The
// texts of one cell as a table of the cases that matter (decimals, no-data
// words, the "計測開始日" table, fields chosen by the mesh-label byte), then
// the drawing: squares and texts at the cells' centres, the density limit,
// and overlapping layers that never label one place twice.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "paint_project_fixture.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_buffer.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "render/paint/paint_hmesh.h"

namespace {

// A table of three fields: "code" (integer), "name" and "note" (texts), one
// record per cell, and optionally a field "計測開始日".
OrvDb* HMeshCellTable(int records, bool measureDate) {
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  table->AddFieldNamed(kOrvFieldString, u"name", 0, 20);
  table->AddFieldNamed(kOrvFieldString, u"note", 0, 20);
  if (measureDate) table->AddFieldNamed(kOrvFieldString, u"計測開始日", 0, 20);
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) {
    table->SetCellInt(0, r, 40 + r);
    table->SetCellParsed(1, r, r == 1 ? u"A12" : u"B", 0);
    table->SetCellParsed(2, r, u"n", 0);
  }
  return table;
}

TEST(HMeshCellLabels, TextsOfOneCell) {
  OrvDb* plain = HMeshCellTable(2, false);
  OrvDb* measured = HMeshCellTable(2, true);
  OrvDb* fieldless = new OrvDb;
  struct Case {
    const char* what;
    int32_t value;
    double factor;
    int mode, decimals;
    OrvDb* table;
    int64_t cell;
    bool square;
    std::u16string below, above;
  } cases[] = {
      {"two decimals", 12345, 0.01, 1, 2, nullptr, 0, true, u"123.45", u""},
      {"no decimals", 12345, 0.01, 1, 0, nullptr, 0, true, u"123", u""},
      {"halves away from zero", -12345, 0.001, 1, 2, nullptr, 0, true, u"-12.35", u""},
      {"decimals held to ten", 1, 0.5, 1, 40, nullptr, 0, true, u"0.5000000000", u""},
      {"negative decimals held to none", 1234, 1, 1, -3, nullptr, 0, true, u"1234", u""},
      {"no data: a square, no text", kHMeshNoData, 1, 1, 2, nullptr, 0, true, u"", u""},
      {"water: a square, no text", kHMeshSea, 1, 1, 2, nullptr, 0, true, u"", u""},
      {"outside: nothing", kHMeshUnset, 1, 1, 2, nullptr, 0, false, u"", u""},
      {"no data with 計測開始日", kHMeshNoData, 1, 1, 2, measured, 0, true, u"-9999.", u""},
      {"-9999 m with 計測開始日", -9999, 1, 1, 2, measured, 0, true, u"-9999.", u""},
      {"mode 3: height and field 0", 12345, 0.01, 3, 2, plain, 0, true, u"123.45", u"[41]"},
      {"mode 5: field 1 of record 1", 12345, 0.01, 5, 2, plain, 0, true, u"123.45", u"[A12]"},
      {"mode 0xD: fields 1 and 2", 500, 1, 0xD, 0, plain, 1, true, u"500", u"[B][n]"},
      {"mode 0x81: no such field, field 0", 500, 1, 0x81, 0, plain, 1, true, u"500", u"[42]"},
      {"no data word with a table", kHMeshNoData, 1, 3, 2, plain, 0, true, u"none", u"[41]"},
      {"water word with a table", kHMeshSea, 1, 3, 2, plain, 0, true, u"water", u"[41]"},
      {"a cell past the records: one line", 500, 1, 3, 0, plain, 5, true, u"500", u""},
      {"a table of no field: one line", 500, 1, 3, 0, fieldless, 0, true, u"500", u""},
  };
  for (const Case& c : cases) {
    const HMeshCellTexts t = HMeshCellLabelTexts(c.value, c.factor, c.mode, c.decimals, c.table, c.cell);
    EXPECT_EQ(t.square, c.square) << c.what;
    EXPECT_EQ(t.below, c.below) << c.what;
    EXPECT_EQ(t.above, c.above) << c.what;
  }
  delete plain;
  delete measured;
  delete fieldless;
}

class LabelledMeshProject : public FakeProject {
 public:
  int GetHMeshMgrCount() override { return static_cast<int>(managers.size()); }
  OrvHMeshMgr* GetHMeshMgr(int i) override {
    return i >= 0 && i < GetHMeshMgrCount() ? managers[static_cast<size_t>(i)] : nullptr;
  }
  std::vector<OrvHMeshMgr*> managers;
};

class PaintHMeshLabels : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    CoordBlock b = view.GetBlock();
    b.Type = kCoordPlane, b.JGD = 2, b.RectKei = 9;
    view.SetBlock(b);
    paint.project = &project;
    paint.viewCrs = &view;
    project.mode = &mode;
    paint.dispMode = &mode;
    mode.switches.MeshText = 1;
  }
  void TearDown() override {
    for (OrvHMeshMgr* m : project.managers) delete m;
    PaintFixture::TearDown();
  }
  // A layer of one plane mesh over the rectangle.
  OrvHMeshMgr* AddLayer(int width, int height, const QyDRect& rect, const std::function<int32_t(int, int)>& value) {
    auto* manager = new OrvHMeshMgr();
    auto* mesh = new OrvHMesh();
    mesh->Allocate(width, height, 0);
    mesh->SetExtent(rect, kHMeshPlane);
    mesh->KEI = 9, mesh->JGD = 2;
    mesh->HeightFactor = 0.1;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) mesh->Cells[static_cast<size_t>(r * width + c)] = value(c, r);
    mesh->ComputeMinMax(0);
    manager->AddMeshChecked(mesh);
    manager->Rebuild(0);
    project.managers.push_back(manager);
    return manager;
  }
  std::vector<PlatDcRecord> Draw() {
    PlatDcStartRecording(dc);
    paint.DrawHMeshLabels();
    return PlatDcRecords(dc);
  }
  static int Count(const std::vector<PlatDcRecord>& records, const char* name) {
    int n = 0;
    for (const PlatDcRecord& r : records) n += r.name == name ? 1 : 0;
    return n;
  }

  CoordInfo view;
  LabelledMeshProject project;
  FakeDisplayMode mode;
};

TEST_F(PaintHMeshLabels, EachCellGetsASquareAndItsHeightBelowItsCentre) {
  // The view shows the map (0, 0)-(200, 200) at a pixel a unit: 4 x 4 cells
  // of 50 pixels, centres at 25, 75, 125, 175.
  AddLayer(4, 4, QyDRect(0, 0, 200, 200), [](int c, int r) { return 1000 + 10 * c + r; });
  const std::vector<PlatDcRecord> records = Draw();
  EXPECT_EQ(Count(records, "Rectangle"), 16);
  EXPECT_EQ(Count(records, "TextOutW"), 16);
  bool found = false;
  for (const PlatDcRecord& r : records)
    if (r.name == "Rectangle" && r.args.size() >= 4 && r.args[0] == 23 && r.args[2] == 28) found = true;
  EXPECT_TRUE(found) << "no square around x = 25";
  // Mode 0: nothing.
  mode.switches.MeshText = 0;
  EXPECT_EQ(Count(Draw(), "Rectangle"), 0);
}

// With "@HMeshDispSyncLayer" a manager whose layer of the same title is
// hidden, by its status or by the display mode's record, gets no labels.
TEST_F(PaintHMeshLabels, AManagerWhoseSynchronisedLayerIsHiddenGetsNoLabels) {
  OrvHMeshMgr* manager = AddLayer(4, 4, QyDRect(0, 0, 200, 200), [](int, int) { return 100; });
  manager->SetTitle(u"heights");
  OrvLayer twin;
  twin.SetTitle(u"heights");
  project.AddLayer(&twin);
  project.options[u"@HMeshDispSyncLayer"] = u"1";
  struct Case {
    const char* name;
    int layerStatus, modeRecord;  // modeRecord -1: none
    int squares;
  } cases[] = {{"hidden by its status", 0, -1, 0}, {"hidden by the mode", 1, 0, 0},
               {"shown by the mode", 0, 1, 16}, {"shown", 1, -1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twin.SetStatus(c.layerStatus);
    paint.layerVisibility.clear();
    if (c.modeRecord >= 0) paint.layerVisibility[twin.GetObjectId()] = c.modeRecord;
    EXPECT_EQ(Count(Draw(), "Rectangle"), c.squares);
  }
  paint.layerVisibility.clear();
}

TEST_F(PaintHMeshLabels, OverlappingLayersLabelAPlaceOnce) {
  AddLayer(4, 4, QyDRect(0, 0, 200, 200), [](int, int) { return 100; });
  AddLayer(4, 4, QyDRect(0.5, 0.5, 200.5, 200.5), [](int, int) { return 200; });
  EXPECT_EQ(Count(Draw(), "Rectangle"), 16);
}

TEST_F(PaintHMeshLabels, AGridTooDenseForTheDeviceDrawsNothing) {
  // 40 columns on 200 pixels (5 a column, below 35): nothing; 5 columns of
  // 40 pixels and 4 rows of 50: every cell.
  struct Case {
    int columns, rows, squares;
  } cases[] = {{40, 4, 0}, {5, 4, 20}, {5, 10, 0}};
  for (const Case& c : cases) {
    for (OrvHMeshMgr* m : project.managers) delete m;
    project.managers.clear();
    AddLayer(c.columns, c.rows, QyDRect(0, 0, 200, 200), [](int, int) { return 100; });
    EXPECT_EQ(Count(Draw(), "Rectangle"), c.squares) << c.columns << " x " << c.rows;
  }
}

TEST_F(PaintHMeshLabels, MeshByMeshATooDenseMeshIsPassedOverAndTablesGiveASecondLine) {
  project.options[u"@HMeshTextAllMesh"] = u"1";
  mode.switches.MeshText = 3;  // heights and field 0
  OrvHMeshMgr* manager = AddLayer(2, 2, QyDRect(0, 0, 100, 100), [](int, int) { return 100; });
  // A dense mesh over the right half (40 columns on 100 pixels), and one of
  // 2 x 4 cells of 50 x 50 pixels with a table of a record a cell.
  auto add = [&](int width, int height, const QyDRect& rect, OrvDb* table) {
    auto* mesh = new OrvHMesh();
    mesh->Allocate(width, height, 250);
    mesh->SetExtent(rect, kHMeshPlane);
    mesh->KEI = 9, mesh->JGD = 2;
    mesh->AttrDb = table;
    ASSERT_EQ(manager->AddMeshChecked(mesh), 1);
  };
  add(40, 4, QyDRect(100, 0, 200, 100), nullptr);
  add(2, 4, QyDRect(100, 0, 200, 200), HMeshCellTable(8, false));
  manager->Rebuild(0);
  const std::vector<PlatDcRecord> records = Draw();
  // 4 cells of the first mesh, none of the dense one, 8 of the last.
  EXPECT_EQ(Count(records, "Rectangle"), 4 + 8);
  // One line each without a table, two with one.
  EXPECT_EQ(Count(records, "TextOutW"), 4 + 2 * 8);
}

// The cells gathered into one grid keep the working mesh's table: each cell
// of the block carries its mesh cell's record, so a table's field gives the
// second line there too.
TEST_F(PaintHMeshLabels, TheGatheredGridCarriesTheMeshsRecordsForTheSecondLine) {
  mode.switches.MeshText = 3;  // heights and field 0
  OrvHMeshMgr* manager = AddLayer(4, 4, QyDRect(0, 0, 200, 200), [](int c, int r) { return 100 + 4 * r + c; });
  manager->GetMesh(0)->AttrDb = HMeshCellTable(16, false);
  const std::vector<PlatDcRecord> records = Draw();
  EXPECT_EQ(Count(records, "Rectangle"), 16);
  EXPECT_EQ(Count(records, "TextOutW"), 2 * 16);
  // The block over the right half: cell (column, row) of the block is mesh
  // cell (column + 2, row), whose "code" is 40 + its cell number.
  std::unique_ptr<OrvHMeshBuffer> block(manager->ExtractCells(QyDRect(100, 0, 200, 200)));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->AttrDb, nullptr);
  ASSERT_EQ(block->Width, 2);
  ASSERT_EQ(block->Height, 4);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 2; ++column) {
      const int cell = row * block->Width + column;
      EXPECT_EQ(block->Cells[static_cast<size_t>(cell)], 100 + 4 * row + column + 2);
      EXPECT_EQ(block->AttrDb->GetCellInt(0, cell + 1, 0), 40 + row * 4 + column + 2 + 1) << column << "," << row;
      EXPECT_EQ(block->AttrDb->CellText(1, cell + 1), u"B");
    }
}

TEST_F(PaintHMeshLabels, FortyColumnsOnAThousandPixelsDrawNoLabel) {
  DeleteDC(dc);
  dc = PlatCreateSurfaceDC(1000, 600, 96);
  paint.dc = dc;
  paint.clientRect = QyDRect(0, 0, 1000, 600);
  paint.drawRect = paint.clientRect;
  paint.viewArea = QyRotRect{500, 300, 1000, 600, 0};
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.BindViewWindow();
  // 40 columns of 25 pixels (1000 / 35 = 28.57 columns at most): none.
  AddLayer(40, 6, QyDRect(0, 0, 1000, 600), [](int, int) { return 100; });
  EXPECT_EQ(Count(Draw(), "Rectangle"), 0);
  // 28 columns of about 36 pixels: every cell.
  for (OrvHMeshMgr* m : project.managers) delete m;
  project.managers.clear();
  AddLayer(28, 6, QyDRect(0, 0, 1000, 600), [](int, int) { return 100; });
  EXPECT_EQ(Count(Draw(), "Rectangle"), 28 * 6);
}

}  // namespace
