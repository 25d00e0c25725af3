// The mesh-cell layer files of the fundamental geospatial data: contours,
// buildings and road edges spooled while reading and cut into one layer file
// per standard grid square, reopened by the layer reader; the grid-square
// codes computed here from the cell centres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "exchange/fgd/fgd_folder.h"
#include "exchange/fgd/fgd_import.h"
#include "exchange/fgd/fgd_spool.h"
#include "fgd_gml_writer.h"
#include "fgd_read_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

FGD_TEST_SUITE_IN_BOTH_MODES(FgdMeshCells);

namespace fgd_cells_test {

// The second-level square (six digits) and the third-level one (eight) of a
// position, from the definition of the standard grid squares.
int Second(double lon, double lat) {
  const int p = static_cast<int>(std::floor(lat * 1.5)), u = static_cast<int>(std::floor(lon)) - 100;
  const int q = static_cast<int>(std::floor((lat * 1.5 - p) * 8)), v = static_cast<int>(std::floor((lon - 100 - u) * 8));
  return p * 10000 + u * 100 + q * 10 + v;
}
int Third(double lon, double lat) {
  const double y = lat * 1.5 * 8, x = (lon - 100) * 8;
  const int r = static_cast<int>(std::floor((y - std::floor(y)) * 10)), w = static_cast<int>(std::floor((x - std::floor(x)) * 10));
  return Second(lon, lat) * 100 + r * 10 + w;
}

std::string Code(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  return text;
}

struct Cells {
  TestScratch scratch;
  FgdFolderResult result;
  std::string out;
  void Run(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::u16string> paths;
    for (const auto& [name, text] : files) {
      fgd_test::WriteFile(scratch.Path(name), text);
      paths.push_back(plat::FromUtf8(scratch.Path(name)));
    }
    out = scratch.Path("out");
    FgdFolderOptions options;
    options.outputFolder = plat::FromUtf8(out);
    options.treeMode = fgd_test::ReadMode();
    result = FgdReadFiles(paths, options);
  }
  std::vector<std::string> Files(const char* folder) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(out) / folder, error))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::unique_ptr<OrvLayer> Open(const char* folder, const std::string& name) const {
    auto layer = std::make_unique<OrvLayer>();
    int code = 0;
    if (!layer->OpenFile(plat::FromUtf8((std::filesystem::path(out) / folder / name).string()), &code, nullptr))
      return nullptr;
    return layer;
  }
};

fgd_test::Feature Contour(const std::string& id, fgd_test::Ring line, const std::string& level, int alti) {
  fgd_test::Feature f;
  f.element = "Cntr";
  f.id = id;
  f.geometry = fgd_test::Geo::kLine;
  f.rings = {std::move(line)};
  f.level = level;
  f.attrs = {{"type", "一般等高線"}, {"alti", std::to_string(alti)}};
  return f;
}

}  // namespace fgd_cells_test

// 1:25,000 contours across two second-level squares: two files in CO named
// by the source, "CO", "-" and the six-digit code; a line starting on the
// border between them lands in both; a one-point line nowhere.
TEST_P(FgdMeshCells, ContoursOfTwoSecondLevelSquares) {
  // The squares of 139.75..139.875 and 139.875..140.0 at 35.5..35.583.
  const double border = 139.875;
  std::vector<fgd_test::Feature> contours = {
      fgd_cells_test::Contour("C1", {{35.52, 139.80}, {35.53, 139.81}}, "25000", 10),
      fgd_cells_test::Contour("C2", {{35.52, 139.90}, {35.54, 139.95}}, "25000", 20),
      fgd_cells_test::Contour("C3", {{35.55, border}, {35.56, border + 0.01}}, "25000", 30),
      fgd_cells_test::Contour("C4", {{35.55, 139.81}}, "25000", 40)};
  fgd_cells_test::Cells run;
  run.Run({{"FG-GML-533946-Cntr-20200101-0001.xml", fgd_test::GmlDocument(contours)}});
  ASSERT_NE(run.result.project, nullptr) << plat::ToUtf8(run.result.messages);
  const std::string west = fgd_cells_test::Code(fgd_cells_test::Second(139.8125, 35.54), 6);
  const std::string east = fgd_cells_test::Code(fgd_cells_test::Second(139.9375, 35.54), 6);
  ASSERT_EQ(run.Files("CO"), (std::vector<std::string>{"FG-GML-533946-Cntr-20200101-0001CO-" + west + ".nav",
                                                         "FG-GML-533946-Cntr-20200101-0001CO-" + east + ".nav"}));
  auto westLayer = run.Open("CO", run.Files("CO")[0]);
  auto eastLayer = run.Open("CO", run.Files("CO")[1]);
  ASSERT_TRUE(westLayer && eastLayer);
  // West: C1 and the border line C3; east: C2 and C3.
  EXPECT_EQ(westLayer->GetCount(kOrvKindArc, 1), 2);
  EXPECT_EQ(eastLayer->GetCount(kOrvKindArc, 1), 2);
  OrvDb* arcs = eastLayer->GetKindDb(kOrvKindArc);
  char16_t text[64] = {};
  arcs->GetCellText(0, 1, text, 63, 0);
  EXPECT_EQ(std::u16string(text), u"C2");
  arcs->GetCellText(arcs->FindField(u"標高値"), 2, text, 63, 0);
  EXPECT_EQ(std::u16string(text), u"30");
  EXPECT_DOUBLE_EQ(eastLayer->GetArc(1, 0)->AP[2], 20);  // the height of every vertex
  EXPECT_EQ(eastLayer->GetTitle(), u"FG-GML-533946-Cntr-20200101-0001CO-" + plat::FromUtf8(east));

  // The project shows them through the contour slot of the 1:25,000 level.
  OrvWvecSlot* slot = run.result.project->GetWaLine()->GetSlot(6);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetTitle(), u"等高線25000");
  EXPECT_EQ(slot->GetLayerCount(), 2);
  EXPECT_EQ(slot->GetLayerSlave(), 1);
  EXPECT_FLOAT_EQ(slot->GetScaleDispControl().MinDenomi, 50000.0f);
  OrvLayer* summary = run.result.project->FindLayer(u"等高線25000");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetParamInt(u"NumOfArc", -1) >= 4, true);
  EXPECT_NE(run.result.project->FindDb(u"等高線種別"), nullptr);
}

// 1:2,500 buildings use third-level squares; a building with its hole lands
// only in the cell of its first point, hole and attributes with it.
TEST_P(FgdMeshCells, BuildingsOfThirdLevelSquaresKeepTheirHoles) {
  // The third-level square boundary at 139.775 (a multiple of 0.0125... of
  // 0.025 degree from 100).
  const double border = 139.775;
  fgd_test::Feature building;
  building.element = "BldA";
  building.id = "B1";
  building.geometry = fgd_test::Geo::kArea;
  building.rings = {{{35.51, border - 0.001}, {35.51, border + 0.002}, {35.512, border + 0.002}, {35.512, border - 0.001},
                     {35.51, border - 0.001}},
                    {{35.5105, border + 0.0005}, {35.5115, border + 0.0005}, {35.5115, border + 0.0015}, {35.5105, border + 0.0005}}};
  building.attrs = {{"type", "堅ろう建物"}, {"name", "庁舎"}};
  fgd_cells_test::Cells run;
  run.Run({{"FG-GML-533946-BldA-20200101-0001.xml", fgd_test::GmlDocument({building})}});
  ASSERT_NE(run.result.project, nullptr) << plat::ToUtf8(run.result.messages);
  // The cell of 0.025 by 1/60 degree holding the first point; its code is
  // the third-level square at its centre.
  const double cx = border - 0.025 / 2, cy = 35.5 + 1.0 / 120;
  const std::string code = fgd_cells_test::Code(fgd_cells_test::Third(cx + 1e-9, cy + 1e-9), 8);
  ASSERT_EQ(run.Files("BD"), (std::vector<std::string>{"FG-GML-533946-BldA-20200101-0001BD-" + code + ".nav"}));
  auto layer = run.Open("BD", run.Files("BD")[0]);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 2);
  EXPECT_TRUE(layer->GetPolygon(2, 1)->Flag & kOrvFlagHole);
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  char16_t text[64] = {};
  polygons->GetCellText(polygons->FindField(u"名称"), 1, text, 63, 0);
  EXPECT_EQ(std::u16string(text), u"庁舎");
  EXPECT_EQ(polygons->GetCellInt(polygons->FindField(u"種別"), 1, 1), 2);
}

// The spool keeps points and texts in its file; a reader with fewer text
// slots than the entry's texts gets only as many.
TEST_P(FgdMeshCells, TheSpoolReadsBackWhatItTook) {
  OrvDb db;
  for (int f = 0; f < 4; ++f) db.AddFieldNamed(0, (u"f" + std::u16string(1, u'0' + f)).c_str(), 0, 0);
  db.AppendRecords(1, 0);
  for (int f = 0; f < 4; ++f) db.SetCellParsed(f, 1, (u"値" + std::u16string(1, u'0' + f)).c_str(), 0);
  FgdSpool spool;
  const _FPOINT points[3] = {_FPOINT(1, 2, 3), _FPOINT(4, 5, 6), _FPOINT(-1, 0, 0)};
  ASSERT_EQ(spool.Append(&db, 1, points, 3, 2), 1);
  ASSERT_EQ(spool.Append(nullptr, -1, points, 2, 0), 2);
  QyDRect box;
  int count = 0, texts = 0;
  ASSERT_EQ(spool.GetEntryInfo(0, &box, &count, &texts), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(texts, 4);
  EXPECT_DOUBLE_EQ(box.x1, -1);
  EXPECT_DOUBLE_EQ(box.y2, 5);
  std::vector<_FPOINT> read;
  std::u16string slots[2];
  int holes = 0;
  ASSERT_EQ(spool.ReadEntry(0, read, slots, 2, &holes), 3);
  EXPECT_EQ(holes, 2);
  EXPECT_DOUBLE_EQ(read[1].z, 6);
  EXPECT_EQ(slots[0], u"値0");
  EXPECT_EQ(slots[1], u"値1");
  EXPECT_EQ(spool.ReadEntry(2, read, nullptr, 0, nullptr), 0);
}

// A second data set (import number 1) shows its cells through the slots
// above 10, named with "_2", and its summary layer in the folder 2500_2.
TEST_P(FgdMeshCells, ASecondDataSetUsesTheSlotsAboveTen) {
  fgd_cells_test::Cells run;
  std::vector<std::u16string> paths;
  const std::string name = "FG-GML-533946-Cntr-20200101-0002.xml";
  fgd_test::WriteFile(run.scratch.Path(name),
                      fgd_test::GmlDocument({fgd_cells_test::Contour("C1", {{35.52, 139.80}, {35.53, 139.81}}, "2500", 10)}));
  run.out = run.scratch.Path("out");
  FgdFolderOptions options;
  options.outputFolder = plat::FromUtf8(run.out);
  options.importNumber = 1;
  options.treeMode = fgd_test::ReadMode();
  run.result = FgdReadFiles({plat::FromUtf8(run.scratch.Path(name))}, options);
  ASSERT_NE(run.result.project, nullptr) << plat::ToUtf8(run.result.messages);
  OrvWvecSlot* slot = run.result.project->GetWaLine()->GetSlot(15);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetTitle(), u"等高線_2");
  EXPECT_EQ(slot->GetLayerCount(), 1);
  EXPECT_FLOAT_EQ(slot->GetScaleDispControl().MinDenomi, 10000.0f);
  EXPECT_NE(run.result.project->GetLayerFolder()->FindSubfolder(u"2500_2", 9999), nullptr);
  // The summary layer takes the slot's name, and its placement in the
  // second data set's folder appends the number once more.
  EXPECT_NE(run.result.project->FindLayerInFolders(u"等高線_2_2"), nullptr);
}

// Two contours at opposite corners of a wide 1:2,500 grid: only the cells
// they reach get layers, so the import makes about as many tables as when the
// two lie side by side (a layer a cell would make tables by the hundred).
TEST_P(FgdMeshCells, AWideSparseGridMakesTablesOnlyForTheCellsItUses) {
  const auto tablesMadeBy = [](double lat2, double lon2) {
    const int before = OrvDb().GetObjectId();
    fgd_cells_test::Cells run;
    run.Run({{"FG-GML-533946-Cntr-20200101-0001.xml",
              fgd_test::GmlDocument({fgd_cells_test::Contour("C1", {{35.501, 139.701}, {35.502, 139.702}}, "2500", 10),
                                     fgd_cells_test::Contour("C2", {{lat2, lon2}, {lat2 + 0.001, lon2 + 0.001}},
                                                             "2500", 20)})}});
    EXPECT_NE(run.result.project, nullptr) << plat::ToUtf8(run.result.messages);
    EXPECT_EQ(run.Files("CO").size(), lat2 > 35.6 ? 2u : 1u);
    return OrvDb().GetObjectId() - before;
  };
  const int near = tablesMadeBy(35.503, 139.703);
  const int far = tablesMadeBy(35.640, 139.940);
  EXPECT_LE(far, 2 * near) << "side by side " << near << ", across the grid " << far;
}
