// A data set of the GSI fundamental geospatial data (基盤地図情報): its GML
// feature files and a DEM, read by the importer's folder loop into a
// project, which is saved and opened as the program's start project. No
// command starts the importer; what the user reaches is the project: the
// layers drawn with their display settings over the hill-shaded DEM, the
// contours, buildings and road edges from their mesh-cell layer files through
// background line slots, and the code lists among the project's tables.
// The surveyor opens the data set beside the survey through 縮尺 >
// 2画面表示（左右）, and resting the mouse on a control point and on the
// river of it shows their attributes with the coded kinds as the texts of
// their code lists.
#include <cmath>

#include "../../exchange/fgd_dem_writer.h"
#include "../../exchange/fgd_gml_writer.h"
#include "acceptance_walk.h"
#include "walk_survey_map.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/fgd/fgd_folder.h"
#include "layers/orv_layer.h"
#include "mapview/gui/map_tip_window.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

namespace acceptance_walk {
namespace {

constexpr double kWest = 139.75, kSouth = 35.50, kEast = 139.76, kNorth = 35.5075;

// The data folder: contours, buildings (one with a courtyard), road edges,
// a railway, a river, elevation and control points, and the DEM beneath.
void WriteDataSet(const fs::path& folder) {
  fs::create_directories(folder);
  using fgd_test::Feature;
  using fgd_test::Geo;
  auto feature = [](const char* element, const std::string& id, Geo geometry, std::vector<fgd_test::Ring> rings,
                    std::vector<std::pair<std::string, std::string>> attrs) {
    Feature f;
    f.element = element;
    f.id = id;
    f.geometry = geometry;
    f.rings = std::move(rings);
    f.attrs = std::move(attrs);
    return f;
  };
  std::vector<Feature> contours, buildings, roads, rail, water, points, gcp;
  for (int k = 0; k < 8; ++k) {
    fgd_test::Ring line;
    for (int i = 0; i <= 40; ++i) {
      const double x = kWest + (kEast - kWest) * i / 40;
      line.emplace_back(kSouth + 0.0008 + k * 0.0008 + 0.0003 * std::sin(i / 4.0), x);
    }
    contours.push_back(feature("Cntr", "C" + std::to_string(k), Geo::kLine, {line},
                               {{"type", "一般等高線"}, {"alti", std::to_string(20 + 10 * k)}}));
  }
  for (int b = 0; b < 6; ++b) {
    const double y = kSouth + 0.0012 + (b / 3) * 0.0030, x = kWest + 0.0015 + (b % 3) * 0.0030;
    std::vector<fgd_test::Ring> rings = {{{y, x}, {y, x + 0.0012}, {y + 0.0009, x + 0.0012}, {y + 0.0009, x}, {y, x}}};
    if (b == 0) rings.push_back({{y + 0.0003, x + 0.0004}, {y + 0.0006, x + 0.0004}, {y + 0.0006, x + 0.0008}, {y + 0.0003, x + 0.0004}});
    buildings.push_back(feature("BldA", "B" + std::to_string(b), Geo::kArea, rings,
                                {{"type", b % 2 ? "堅ろう建物" : "普通建物"}, {"name", "建物" + std::to_string(b)}}));
  }
  for (int r = 0; r < 2; ++r) {
    const double y = kSouth + 0.0035 + r * 0.0004;
    roads.push_back(feature("RdEdg", "R" + std::to_string(r), Geo::kLine, {{{y, kWest}, {y, kEast}}},
                            {{"type", "真幅道路"}, {"admOffice", "市町村"}}));
  }
  rail.push_back(feature("RailCL", "T1", Geo::kLine, {{{kSouth, kWest + 0.001}, {kNorth, kWest + 0.006}}},
                         {{"type", "普通鉄道"}, {"name", "本線"}}));
  water.push_back(feature("WA", "W1", Geo::kArea,
                          {{{kSouth + 0.0060, kWest}, {kSouth + 0.0060, kEast}, {kSouth + 0.0070, kEast},
                            {kSouth + 0.0070, kWest}, {kSouth + 0.0060, kWest}}},
                          {{"type", "河川"}, {"name", "川"}}));
  for (int p = 0; p < 5; ++p)
    points.push_back(feature("ElevPt", "E" + std::to_string(p), Geo::kPoint,
                             {{{kSouth + 0.001 + p * 0.0012, kWest + 0.0008 + p * 0.0019}}},
                             {{"type", "標高点（測点）"}, {"alti", std::to_string(30 + p)}}));
  gcp.push_back(feature("GCP", "G1", Geo::kPoint, {{{kSouth + 0.0045, kWest + 0.0050}}},
                        {{"type", "三角点"}, {"gcpCode", "TR35339461201"}, {"name", "丸の内"}, {"alti", "12.3"}}));
  const std::pair<const char*, const std::vector<Feature>*> files[] = {
      {"FG-GML-533946-Cntr-20200101-0001.xml", &contours}, {"FG-GML-533946-BldA-20200101-0001.xml", &buildings},
      {"FG-GML-533946-RdEdg-20200101-0001.xml", &roads},   {"FG-GML-533946-RailCL-20200101-0001.xml", &rail},
      {"FG-GML-533946-WA-20200101-0001.xml", &water},      {"FG-GML-533946-ElevPt-20200101-0001.xml", &points},
      {"FG-GML-533946-GCP-20200101-0001.xml", &gcp}};
  for (const auto& [name, features] : files) fgd_test::WriteFile((folder / name).string(), fgd_test::GmlDocument(*features));

  fgd_test::Grid grid;
  grid.nx = 80;
  grid.ny = 60;
  grid.west = kWest;
  grid.south = kSouth;
  grid.dx = (kEast - kWest) / grid.nx;
  grid.dy = (kNorth - kSouth) / grid.ny;
  for (int r = 0; r < grid.ny; ++r)
    for (int c = 0; c < grid.nx; ++c) {
      grid.types.push_back("地表面");
      grid.heights.push_back(std::round((20 + 60.0 * (grid.ny - r) / grid.ny + 8 * std::sin(c / 6.0)) * 100) / 100);
    }
  fgd_test::WriteFile((folder / "FG-GML-5339-46-DEM5A-20161001.xml").string(), fgd_test::GmlDem(grid));
}

int CountChangedPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 40) ++n;
    }
  return n;
}

TEST_F(AcceptanceWalk, AFundamentalDataSetOpensAsAProjectOverItsDem) {
  const fs::path folder = site / "FG-GML-533946";
  WriteDataSet(folder);
  // The program opens survey projects: the data set's project comes as the
  // second project beside the sample one ("<name>_slave.orv"), shown in the
  // second map pane on the right.
  const std::u16string slave =
      plat::FromUtf8((project.parent_path() / (project.stem().string() + "_slave" + project.extension().string())).string());
  {
    // Contours, buildings and road edges go to mesh-cell layer files.
    FgdFolderOptions options;
    options.outputFolder = plat::FromUtf8((site / "FG-GML-533946-cells").string());
    FgdFolderResult result = FgdReadFiles(FgdDataFiles(plat::FromUtf8(folder.string())), options);
    ASSERT_NE(result.project, nullptr) << plat::ToUtf8(result.messages);
    ASSERT_TRUE(result.messages.empty()) << plat::ToUtf8(result.messages);
    // The fields of the control points and the water areas are listed in
    // tips (the field setting "Qdisp", which the importer leaves off).
    for (const char16_t* title : {u"基準点", u"水域"}) {
      OrvLayer* layer = result.project->FindLayerInFolders(title);
      ASSERT_NE(layer, nullptr) << plat::ToUtf8(title);
      for (int kind : {kOrvKindPoint, kOrvKindPolygon})
        if (OrvDb* table = layer->GetKindDb(kind))
          for (int f = 0; f < table->GetFieldCount(); ++f) table->GetField(f)->Qdisp = 1;
    }
    int code = 0;
    ASSERT_EQ(result.project->SaveFile(slave, &code, nullptr), 1) << code;
  }

  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    // 縮尺 > 2画面表示（左右） shows the second pane on the right.
    QAbstractButton* scale = ButtonNamed(&dialog, QString::fromUtf16(u"縮尺"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(MenuStates(scale)[QString::fromUtf16(u"2画面表示（左右）")], 0);
    ASSERT_TRUE(ChooseFromMenu(scale, QString::fromUtf16(u"2画面表示（左右）")));
    EXPECT_EQ(dialog.GetProject()->GetParamInt(u"@SlaveView", 0), 1);
    EXPECT_EQ(MenuStates(scale)[QString::fromUtf16(u"2画面表示（左右）")], 1);
    MapCtrlView* second = dialog.GetMapCtrlWnd()->GetSecondView();
    ASSERT_NE(second, nullptr);
    MapCtrlViewWidget* pane = nullptr;
    for (MapCtrlViewWidget* widget : xvfb_program::ChildrenOfType<MapCtrlViewWidget>(&dialog))
      if (widget->View() == second) pane = widget;
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->isVisible() && second->GetProject() != nullptr; }))
        << "the data set's project is not shown in the second pane";
    OrvMgr* data = second->GetProject();
    for (const char16_t* title : {u"等高線", u"建築物", u"道路縁", u"軌道の中心線", u"水域", u"標高点", u"基準点",
                                  u"標高メッシュデータ"})
      EXPECT_NE(data->FindLayerInFolders(title), nullptr) << plat::ToUtf8(title);
    for (const char16_t* list : {u"等高線種別", u"建物種別", u"道路種別", u"道路管理者種別", u"軌道種別", u"水域種別",
                                 u"標高点種別", u"基準点種別", u"基準点種別EX"})
      EXPECT_NE(data->FindDbInFolders(list), nullptr) << plat::ToUtf8(list);
    // The mesh-cell files through their background line slots.
    for (const auto& [number, title] : {std::pair<int, const char16_t*>{5, u"等高線"}, {7, u"建築物"}, {3, u"道路縁"}}) {
      OrvWvecSlot* slot = data->GetWaLine()->GetSlot(number);
      ASSERT_NE(slot, nullptr) << number;
      EXPECT_EQ(slot->GetTitle(), title);
      EXPECT_GE(slot->GetLayerCount(), 1) << number;
    }
    ASSERT_EQ(data->GetHMeshMgrCount(), 1);
    EXPECT_EQ(data->GetHMeshMgr(0)->GetCount(), 1);
    EXPECT_EQ(data->GetHMeshMgr(0)->GetTitle(), u"メッシュデータ（DEM5A）");

    second->SetViewRect(QyRotRect{(kWest + kEast) / 2, (kSouth + kNorth) / 2, (kEast - kWest) * 1.1,
                                  (kNorth - kSouth) * 1.1, 0},
                        0);
    second->Redraw(1);
    WaitFor([] { return false; }, 2000);
    const QImage all = pane->grab().toImage();
    Shot("fgd-1-data-set-over-its-dem");
    // The DEM is drawn beneath the layers: without it the pane changes.
    data->GetHMeshMgr(0)->SetVisible(0);
    second->Redraw(1);
    ASSERT_TRUE(WaitFor([&] { return CountChangedPixels(all, pane->grab().toImage()) > 5000; }, 5000))
        << "the DEM was not drawn";
    Shot("fgd-2-layers-without-the-dem");
    data->GetHMeshMgr(0)->SetVisible(1);
    // Closer than 1:10,000 the contours, buildings and road edges of the
    // mesh-cell files show as well.
    second->SetViewRect(QyRotRect{kWest + 0.003, kSouth + 0.003, 0.004, 0.003, 0}, 0);
    second->Redraw(1);
    WaitFor([] { return false; }, 2000);
    Shot("fgd-3-mesh-cell-layers-closer");

    // The attribute tips of the data set's objects: the kind of the control
    // point and of the river is stored as a code and shown as the text of
    // its code list.
    const struct {
      const char16_t* layer;
      _FPOINT at;
      const char16_t* field;
      const char16_t* text;
      const char* shot;
    } tips[] = {
        {u"基準点", _FPOINT(kWest + 0.0050, kSouth + 0.0045), u"種別", u"三角点", "fgd-4-control-point-tip"},
        // Inside the river, away from its edges and the contours.
        {u"水域", _FPOINT(kWest + 0.0030, kSouth + 0.00685), u"種別", u"河川", "fgd-5-river-tip"},
    };
    second->SetViewRect(QyRotRect{kWest + 0.0045, kSouth + 0.0055, 0.004, 0.003, 0}, 0);
    second->Redraw(1);
    WaitFor([] { return false; }, 1000);
    MapTipToolTip* tip = pane->TipWindow();
    for (const auto& t : tips) {
      OrvLayer* layer = data->FindLayerInFolders(t.layer);
      ASSERT_NE(layer, nullptr);
      OrvDb* table = layer->GetKindDb(t.layer == std::u16string_view(u"基準点") ? kOrvKindPoint : kOrvKindPolygon);
      ASSERT_NE(table, nullptr);
      const int field = table->FindField(t.field);
      ASSERT_GE(field, 0);
      // A code field, its link to the code list resolved.
      EXPECT_EQ(table->GetField(field)->DbLinkStatus, 2) << "the kind is not a code field";
      POINT client{};
      ASSERT_TRUE(second->DataToClient(t.at, &client));
      MoveTo(pane, QPoint(client.x, client.y));
      ASSERT_TRUE(WaitFor([&] { return tip->IsShowing(); }, 15000)) << "no tip over " << plat::ToUtf8(t.layer);
      const std::u16string text = tip->ToolTip().Text();
      EXPECT_NE(text.find(u"<td>" + std::u16string(t.field) + u"</td><td>" + t.text + u"</td>"), std::u16string::npos)
          << plat::ToUtf8(text);
      QCoreApplication::processEvents();
      Shot(t.shot);
      // Away to a corner of the pane with nothing under it: the tip goes.
      MoveTo(pane, QPoint(6, pane->height() - 6));
      ASSERT_TRUE(WaitFor([&] { return !tip->IsShowing(); })) << "the tip stays";
    }
    (void)map;
  });
}

}  // namespace
}  // namespace acceptance_walk
