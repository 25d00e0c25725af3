// The older projects of the walk's scenes: a survey layer of three points
// with its point table and a road layer of one arc, in view units of a
// plane-zone block, written in the older layer layouts; the older
// symbology; the version-6, legacy and version-4 projects that hold them;
// and what an opened older project must show on the map.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../layers/layer_test_coords.h"
#include "../../layers/legacy_layer_writer.h"
#include "../../project/legacy_project_writer.h"
#include "../../project/version6_project_writer.h"
#include "../../render/symbology/older_symbology_writer.h"
#include "acceptance_walk.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "project/folder_tree.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "walk_next_start.h"
#include "walk_record_list.h"

namespace acceptance_walk {
namespace older_projects {


// The plane-zone coordinate block of the older layers: zone IX, an extent
// of 8 by 6 km. The layers store view units of this block; the places are
// chosen in metres inside the extent, where the map is fitted at the start.
inline CoordBlock Block() {
  OrvLayer layer;
  SetPlane(layer, 9, 2, -12000.0, 3000.0, -4000.0, 9000.0);
  layer.Recompute();
  return layer.GetBlock();
}

inline std::vector<uint8_t> PlaneBlock() {
  const CoordBlock block = Block();
  std::vector<uint8_t> bytes(kCoordBlockSize);
  std::memcpy(bytes.data(), &block, kCoordBlockSize);
  return bytes;
}

// The view units of a place in metres.
inline legacy_layer::V3 At(double x, double y) {
  CoordInfo info;
  info.SetBlock(Block());
  _FPOINT view;
  info.CoordToView(_FPOINT(x, y, 0), view);
  return {static_cast<int32_t>(std::lround(view.x)), static_cast<int32_t>(std::lround(view.y)), 0};
}

inline std::vector<uint8_t> Saved(OrvBase& object) {
  QyMemFile memory;
  int code = 0;
  EXPECT_EQ(object.SaveBinary(&memory, &code, nullptr), 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// The survey layer: three points, with a point table of their names and
// UIDs.
inline legacy_layer::Layer SurveyLayer() {
  legacy_layer::Layer l;
  l.title = u"Survey";
  l.coord = PlaneBlock();
  l.points.resize(4);
  l.points[1] = {1, 0, 1, At(-9500, 5000)};
  l.points[2] = {1, 0, 2, At(-8000, 7000)};
  l.points[3] = {1, 0, 3, At(-6000, 4500)};
  l.tables[3] = [](size_t) {
    OrvDb table;
    table.SetTitle(u"調査地点");
    table.AddFieldNamed(kOrvFieldString, u"地点名", 0, 32);
    table.AddFieldNamed(kOrvFieldString, u"UID", 0, 16);
    table.SetRecordCount(3);
    const char16_t* names[] = {u"旧1", u"旧2", u"旧3"};
    const char16_t* uids[] = {u"U1", u"U2", u"U3"};
    for (int n = 1; n <= 3; ++n) table.SetCellParsed(0, n, names[n - 1], 0), table.SetCellParsed(1, n, uids[n - 1], 0);
    return Saved(table);
  };
  return l;
}

// The survey layer in a version-5 layer file: its point table is of the
// older table layout.
inline legacy_layer::Layer SurveyLayerV5() {
  legacy_layer::Layer l = SurveyLayer();
  l.tables[3] = [](size_t) {
    legacy_fixture::Body b;
    b.title = u"調査地点";
    b.fields = {{u"地点名", 0, 12}, {u"UID", 0, 12}};
    b.recordCount = 3;
    b.columns.push_back(legacy_fixture::TextColumn({u"", u"旧1", u"旧2", u"旧3"}, 16));
    b.columns.push_back(legacy_fixture::TextColumn({u"", u"U1", u"U2", u"U3"}, 16));
    return b.Bytes();
  };
  return l;
}

// The road layer: one straight arc across the points' area.
inline legacy_layer::Layer RoadLayer() {
  legacy_layer::Layer l;
  l.title = u"旧道路";
  l.coord = PlaneBlock();
  l.nodes.resize(3);
  const legacy_layer::V3 a = At(-11000, 3800), b = At(-5000, 8200);
  l.nodes[1] = {1, 0, 1, a, {1}};
  l.nodes[2] = {1, 0, 1, b, {-1}};
  l.arcs.resize(2);
  l.arcs[1].n1 = 1, l.arcs[1].n2 = 2;
  l.arcs[1].vertices = {a, b};
  l.arcs[1].box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return l;
}

// The symbology of the survey layer in the older 600 layout.
inline std::vector<uint8_t> SurveySymbology() {
  return older_symbology::Layout600(
      {older_symbology::Pen600(u"道路", 1, older_symbology::VSymbol600({{1, 2}}, u"sym"))}, {}, u"Survey");
}

// The survey symbology of the oldest layout (400), which the legacy and
// version-4 projects hold: the DXF-shaped one retitled.
inline std::vector<uint8_t> SurveySymbology400() {
  std::vector<uint8_t> bytes = older_symbology::DxfRenderShaped();
  std::memcpy(&bytes[8], "Survey", 7);
  return bytes;
}

inline v6_project::Project OlderProject() {
  v6_project::Project p;
  p.title = u"旧版の調査";
  p.memo = u"版6で保存";
  v6_project::Item survey;
  survey.inlineBytes = legacy_layer::WriteV6(SurveyLayer());
  survey.status = 1;
  p.layers.push_back(survey);
  v6_project::Item road;
  road.path = u"road.orl";
  road.status = 1;
  p.layers.push_back(road);
  p.renderParams.push_back(SurveySymbology());
  return p;
}

// A legacy (version 5) project: the survey layer by path in a version-5
// layer file, the road inline, the survey symbology and a DXF one, both of
// the oldest layout, a display mode, a table and a picture.
inline legacy_project::Project LegacyProject() {
  legacy_project::Project p;
  p.title = u"版5の調査";
  p.memo = u"版5で保存";
  legacy_project::Member survey;
  survey.path = u"survey.orl";
  p.layers.push_back(survey);
  legacy_project::Member road;
  road.inlineBytes = legacy_layer::WriteV5(RoadLayer());
  p.layers.push_back(road);
  p.renderParams = {SurveySymbology400(), older_symbology::DxfRenderShaped()};
  OrvDispMode mode;
  mode.SetTitle(u"旧表示");
  p.dispModes.push_back(Saved(mode));
  legacy_project::Member table;
  legacy_fixture::Body body;
  body.title = u"旧表";
  body.fields = {{u"幅員", 1, 16}};
  body.recordCount = 2;
  body.columns.push_back(legacy_fixture::PlainColumn<int32_t>({0, 6, 12}));
  table.inlineBytes = body.Bytes();
  p.tables.push_back(table);
  p.pictures.push_back(legacy_project::Picture500(11, u"縮尺記号"));
  return p;
}

// A version-4 project of the same two layers.
inline legacy_project::Version4 Version4Project() {
  legacy_project::Version4 p;
  p.title = u"版4の調査";
  p.memo = u"版4で保存";
  legacy_project::Member survey;
  survey.path = u"survey.orl";
  p.layers.push_back(survey);
  legacy_project::Member road;
  road.inlineBytes = legacy_layer::WriteV5(RoadLayer());
  p.layers.push_back(road);
  p.renderParams.push_back(SurveySymbology400());
  return p;
}

// The client pixels of the layer's points (point records) or of the middle
// of its first arc (between its nodes).
inline std::vector<QPoint> ClientPoints(MapCtrlView& view, OrvLayer& layer) {
  std::vector<QPoint> at;
  auto client = [&](const _FPOINT& p) {
    POINT c{};
    if (view.DataToClient(p, &c)) at.emplace_back(c.x, c.y);
  };
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* point = layer.GetPoint(n, 0)) client(_FPOINT(point->P[0], point->P[1], 0));
  if (layer.GetCount(kOrvKindArc, 1) > 0) {
    const OrvNodeRecord* a = layer.GetNode(1, 0);
    const OrvNodeRecord* b = layer.GetNode(2, 0);
    if (a && b) client(_FPOINT((a->P[0] + b->P[0]) / 2, (a->P[1] + b->P[1]) / 2, 0));
  }
  return at;
}

// Whether something dark is drawn within three pixels of the point.
inline bool Inked(const QImage& image, QPoint at) {
  for (QRgb c : ColoursAround(image, at, 3))
    if (qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) < 160) return true;
  return false;
}

// What an opened older project shows: its title, both layers with their
// objects, the survey points listed in the record pane with their table's
// texts and marked on the white map, the road drawn; then a screenshot.
inline void ExpectOlderLayers(CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened, const std::u16string& title,
                       const std::string& shot) {
  EXPECT_EQ(opened->GetTitle(), title);
  OrvLayer* survey = opened->FindLayer(u"Survey");
  OrvLayer* road = opened->FindLayer(u"旧道路");
  ASSERT_NE(survey, nullptr);
  ASSERT_NE(road, nullptr);
  EXPECT_GE(survey->GetCount(kOrvKindPoint, 1), 3);
  EXPECT_EQ(road->GetCount(kOrvKindArc, 1), 1);
  // The record pane lists the survey points with their table's texts.
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
  const std::vector<int> listed = ListedRecords(pane);
  ASSERT_GE(listed.size(), 3u);
  EXPECT_EQ(std::vector<int>(listed.begin(), listed.begin() + 3), (std::vector<int>{1, 2, 3}));
  ASSERT_NE(survey->GetKindDb(kOrvKindPoint), nullptr);
  EXPECT_EQ(survey->GetKindDb(kOrvKindPoint)->CellText(0, 2), u"旧2");
  // Both layers' objects lie inside the map and are drawn there.
  const std::vector<QPoint> points = ClientPoints(*map->View(), *survey);
  const std::vector<QPoint> arc = ClientPoints(*map->View(), *road);
  ASSERT_GE(points.size(), 3u);
  ASSERT_EQ(arc.size(), 1u);
  for (const QPoint& p : points) EXPECT_TRUE(map->rect().contains(p)) << p.x() << "," << p.y();
  EXPECT_TRUE(map->rect().contains(arc[0])) << arc[0].x() << "," << arc[0].y();
  // The road goes when its layer is hidden; the survey layer, the current
  // one, stays on the map: its points are marked on the white map.
  EXPECT_EQ(DrawnAt(*map, *road, arc), 1) << "the road is not drawn";
  map->View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  const QImage shown = map->grab().toImage();
  for (const QPoint& p : points) EXPECT_TRUE(Inked(shown, p)) << "no survey point at " << p.x() << "," << p.y();
  EXPECT_FALSE(Inked(shown, QPoint(map->width() - 30, map->height() - 120))) << "the map is not white there";
  Shot(shot);
  // The layer list of the レイヤー menu names both layers, both shown.
  QAbstractButton* layers = ButtonNamed(&dialog, QStringLiteral("レイヤー"));
  ASSERT_NE(layers, nullptr);
  std::map<QString, int> menuItems;
  ClickOpeningPopup<QMenu>(layers, layers->rect().center(), [&](QMenu& menu) {
    for (QAction* action : menu.actions())
      menuItems[action->text()] = !action->isEnabled() ? -1 : action->isChecked() ? 1 : 0;
    Shot(shot + "-layer-list");
    menu.close();
  });
  EXPECT_EQ(menuItems.count(QStringLiteral("Survey")), 1u);
  EXPECT_EQ(menuItems.count(QString::fromUtf16(u"旧道路")), 1u);
}

}  // namespace older_projects
}  // namespace acceptance_walk
