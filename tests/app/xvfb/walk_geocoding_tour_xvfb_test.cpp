// The address search, the patrol tour and the GPS port, as a surveyor reaches
// them: ツール >
// 住所検索 first says where the address dictionary belongs, then, with the
// dictionary in place, finds a typed address and centres the map on it; 選択
// > 矩形で選択 picks points, 選択 > 巡回ルート orders them over the project's
// road network and draws the tour, 巡回ルートを消す takes it away again;
// 2点間の距離 measures between two clicks along the roads and draws the
// route; ツール
// > 管理ツール lists the serial devices for the GPS and keeps a typed path;
// 編集 > 属性データベース..., a register of points loaded from a workbook,
// then 住所データがあります first says where the address dictionary belongs,
// then, with the dictionary in place, geocodes the table.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include <cmath>

#include "../../support/gc_dictionary_writer.h"
#include "acceptance_walk.h"
#include "app/app_geocoding_db.h"
#include "app/gui/kanri_sheet.h"
#include "app/kanri_settings.h"
#include "gps/gui/addr_jump_dlg.h"
#include "gps/tsp_route_solver.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_route_commands.h"
#include "shapes/zq_shape.h"
#include "survey/gui/attr_db_dlg.h"
#include "ui/gui/qy_list_controls.h"
#include "walk_attr_db_close.h"
#include "walk_attr_db_load.h"

namespace acceptance_walk {
namespace {

// The centre of the map in longitude and latitude, by the current layer.
bool CentreLonLat(MapCtrlView& view, double& lon, double& lat) {
  QyRotRect area;
  OrvLayer* layer = view.GetProject() ? view.GetProject()->GetCurrentLayer() : nullptr;
  if (layer == nullptr || !view.GetViewRect(&area)) return false;
  _FPOINT out;
  if (!layer->ToLonLat(_FPOINT(area.cx, area.cy, 0), out)) return false;
  lon = out.x, lat = out.y;
  return true;
}

const ZQShape::ZQElm* TourLine(OrvMgr& project) {
  auto* shape = dynamic_cast<ZQShape*>(project.GetZQShape(0, 1));
  if (shape == nullptr) return nullptr;
  for (int n = 1; n <= shape->GetCount(); ++n)
    if (const ZQShape::ZQElm* element = shape->GetLiveElement(n); element && element->Name == kTspRouteName)
      return element;
  return nullptr;
}

TEST_F(AcceptanceWalk, AddressSearchCentresTheMap) {
  ResetGeocodingDb();
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
    ASSERT_NE(tools, nullptr);

    // Without the dictionary the user is asked whether to download it.
    boxes.texts.clear();
    EXPECT_TRUE(ChooseFromMenu(tools, QString::fromUtf16(u"住所検索")));
    // The walk answers yes; with no download address set the user is then
    // told where the file belongs.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_TRUE(boxes.texts[0].starts_with(u"ジオコーディングデータベース ")) << plat::ToUtf8(boxes.texts[0]);
    EXPECT_NE(boxes.texts[0].find(u"OrvGC.orgc"), std::u16string::npos);
    EXPECT_NE(boxes.texts[0].find(u"ダウンロードしますか"), std::u16string::npos);
    EXPECT_NE(boxes.texts[1].find(u"OrvGC.orgc\" を設定フォルダー"), std::u16string::npos);
    EXPECT_EQ(AddrJumpWindow(), nullptr);

    // The dictionary holds a place a little north-east of the map's centre.
    double lon0 = 0, lat0 = 0;
    ASSERT_TRUE(CentreLonLat(*map->View(), lon0, lat0));
    std::vector<GcTestPrefecture> data = GcSampleDictionary();
    GcTestPoint& place = data[1].cities[0].towns[0].blocks[2].points[2];  // 霞関 3-12-3
    place.lon = lon0 + 0.002;
    place.lat = lat0 + 0.001;
    TestScratch::WriteBytes(scratch.Path("settings/OrvGC.orgc"), GcDictionaryWriter().Build(data));

    EXPECT_TRUE(ChooseFromMenu(tools, QString::fromUtf16(u"住所検索")));
    QWidget* search = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (search = AddrJumpWindow()) != nullptr && search->isVisible(); }));
    EXPECT_EQ(search->windowTitle(), QString::fromUtf16(u"住所検索"));
    // The buttons show the pictures the program ships.
    for (const char16_t* caption : {u"検索", u"閉じる", u"キーボード"}) {
      QAbstractButton* button = ButtonNamed(search, QString::fromUtf16(caption));
      ASSERT_NE(button, nullptr) << plat::ToUtf8(caption);
      EXPECT_FALSE(button->icon().isNull()) << plat::ToUtf8(caption);
    }
    auto* text = search->findChild<QComboBox*>("AddressText");
    ASSERT_NE(text, nullptr);
    text->lineEdit()->setFocus();
    for (QChar c : QString::fromUtf16(u"東京都千代田区霞が関３丁目１２－３")) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(text->lineEdit(), &key);
    }
    EXPECT_EQ(text->currentText(), QString::fromUtf16(u"東京都千代田区霞が関３丁目１２－３"));
    ShotOfDialog(*search, "geocode-0-address-typed");
    Click(ButtonNamed(search, QString::fromUtf16(u"検索")));
    double lon = 0, lat = 0;
    ASSERT_TRUE(WaitFor([&] { return CentreLonLat(*map->View(), lon, lat) && std::abs(lon - place.lon) < 1e-7; }))
        << "the map did not move to the address";
    EXPECT_NEAR(lat, place.lat, 1e-7);
    EXPECT_LE(map->View()->GetScaleDenominator(), 5000.0 + 1e-6);
    EXPECT_EQ(QyGetProfileString(kAddrJumpSection, u"Key0", u""), u"東京都千代田区霞が関３丁目１２－３");
    Shot("geocode-1-map-centred");

    // An address the dictionary does not know leaves the map where it is.
    text->setEditText(QString::fromUtf16(u"沖縄県那覇市泉崎１－１"));
    Click(ButtonNamed(search, QString::fromUtf16(u"検索")));
    EXPECT_EQ(LastPopupNoticeText(), kAddressNotFound);
    ASSERT_TRUE(CentreLonLat(*map->View(), lon, lat));
    EXPECT_NEAR(lon, place.lon, 1e-7);
    Click(ButtonNamed(search, QString::fromUtf16(u"閉じる")));
    EXPECT_TRUE(WaitFor([] { return AddrJumpWindow() == nullptr; }));
  });
  ResetGeocodingDb();
}

// A grid of streets over the survey points, as the project's "@ネットワーク".
OrvLayer* AddRoadNetwork(OrvMgr& project, OrvLayer& survey) {
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (int n = 1; n <= survey.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* p = survey.GetPoint(n, 0)) {
      x1 = std::min(x1, p->P[0]), y1 = std::min(y1, p->P[1]);
      x2 = std::max(x2, p->P[0]), y2 = std::max(y2, p->P[1]);
    }
  auto* roads = new OrvLayer;
  roads->Assign(survey);
  roads->SetTitle(kRoadNetworkTitle);
  const int lines = 8;
  const double dx = (x2 - x1) / lines + 1, dy = (y2 - y1) / lines + 1;
  for (int i = 0; i <= lines; ++i)
    for (int j = 0; j < lines; ++j) {
      std::vector<_FPOINT> across = {{x1 - 1 + j * dx, y1 - 1 + i * dy}, {x1 - 1 + (j + 1) * dx, y1 - 1 + i * dy}};
      std::vector<_FPOINT> up = {{x1 - 1 + i * dx, y1 - 1 + j * dy}, {x1 - 1 + i * dx, y1 - 1 + (j + 1) * dy}};
      roads->AddArc(across.data(), 2, 0, 0);
      roads->AddArc(up.data(), 2, 0, 0);
    }
  roads->RebuildNodes(0, nullptr);
  roads->SetModified(0);
  project.AddLayer(roads);
  return roads;
}

TEST_F(AcceptanceWalk, PatrolTourOverTheRoadNetwork) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* survey = pane.GetSurveyLayer();
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* roads = AddRoadNetwork(*dialog.GetProject(), *survey);
    const int arcs = roads->GetCount(kOrvKindArc, 1);

    // The points under a rectangle over the middle of the map become the stops.
    QAbstractButton* select = ButtonNamed(&dialog, QString::fromUtf16(u"選択"));
    ASSERT_NE(select, nullptr);
    const QRect band(map->width() / 2 - 300, map->height() / 2 - 220, 600, 440);
    EXPECT_TRUE(ChooseFromMenu(select, QString::fromUtf16(u"矩形で選択")));
    DragHeld(map, band.topLeft(), band.bottomRight());
    Release(map, band.bottomRight());
    std::vector<int> stops;
    survey->CollectByFlag(kOrvKindPoint, kTourTargetFlag, stops);
    ASSERT_GE(stops.size(), 3u) << "too few points under the rectangle";
    ASSERT_LE(stops.size(), 50u);

    boxes.texts.clear();
    EXPECT_TRUE(ChooseFromMenu(select, QString::fromUtf16(u"巡回ルート")));
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 20000)) << "no tour report";
    const std::u16string report = boxes.texts.back();
    EXPECT_NE(report.find(u"出発地点"), std::u16string::npos) << plat::ToUtf8(report);
    EXPECT_NE(report.find(u"計"), std::u16string::npos);
    const ZQShape::ZQElm* line = TourLine(*dialog.GetProject());
    ASSERT_NE(line, nullptr) << "no TSPGA line in the sketch; told: " << plat::ToUtf8(report);
    const auto& tour = static_cast<const ZQShape::ZQLine&>(*line);
    EXPECT_GT(tour.Points.size(), stops.size());
    EXPECT_EQ(tour.Color, kTspRouteColor);
    EXPECT_DOUBLE_EQ(tour.Width, kTspRouteWidth);
    // The network is as it was: no arc split by the snapping stays.
    EXPECT_EQ(roads->GetCount(kOrvKindArc, 1), arcs);
    EXPECT_FALSE(roads->IsModified());
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    Shot("tour-1-route-drawn");

    // A second tour replaces the first.
    boxes.texts.clear();
    EXPECT_TRUE(ChooseFromMenu(select, QString::fromUtf16(u"巡回ルート")));
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 20000));
    int lines = 0;
    auto* shape = dynamic_cast<ZQShape*>(dialog.GetProject()->GetZQShape(0, 1));
    for (int n = 1; n <= shape->GetCount(); ++n)
      if (const ZQShape::ZQElm* e = shape->GetLiveElement(n); e && e->Name == kTspRouteName) ++lines;
    EXPECT_EQ(lines, 1);

    EXPECT_TRUE(ChooseFromMenu(select, QString::fromUtf16(u"巡回ルートを消す")));
    EXPECT_EQ(TourLine(*dialog.GetProject()), nullptr);
    Shot("tour-2-route-cleared");

    // 選択 > 2点間の距離: two clicks near two crossings of the streets give
    // the straight distance and the distance along the streets, and the
    // route is drawn as "RouteMin"; the network stays as it was.
    MapCtrlView* view = map->View();
    auto nodeNear = [&](QPoint client) {
      _FPOINT at;
      EXPECT_TRUE(view->ClientToData(client.x(), client.y(), &at));
      int best = 0;
      double bestDistance = 1e300;
      for (int n = 1; n <= roads->GetCount(kOrvKindNode, 1); ++n)
        if (const OrvNodeRecord* node = roads->GetNode(n, 0)) {
          const double d = std::hypot(node->P[0] - at.x, node->P[1] - at.y);
          if (d < bestDistance) best = n, bestDistance = d;
        }
      return best;
    };
    const int from = nodeNear(QPoint(map->width() / 2 - 200, map->height() / 2 - 150));
    const int to = nodeNear(QPoint(map->width() / 2 + 200, map->height() / 2 + 150));
    ASSERT_NE(from, to);
    std::vector<int32_t> path;
    double along = 0;
    ASSERT_EQ(roads->FindRoute(from, to, path, &along, -1, 0, 0, 0, 0, 0), 1);
    auto clientOf = [&](int node) {
      POINT client{};
      const OrvNodeRecord* record = roads->GetNode(node, 0);
      EXPECT_TRUE(view->DataToClient(_FPOINT(record->P[0], record->P[1]), &client));
      return QPoint(client.x, client.y);
    };
    // The size of a pixel on the ground: how far a click may land from the crossing.
    _FPOINT p0, p1;
    ASSERT_TRUE(view->ClientToData(0, 0, &p0) && view->ClientToData(1, 0, &p1));
    const double pixel = std::hypot(p1.x - p0.x, p1.y - p0.y);
    boxes.texts.clear();
    EXPECT_TRUE(ChooseFromMenu(select, QString::fromUtf16(u"2点間の距離")));
    Click(map, clientOf(from));
    Click(map, clientOf(to));
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 10000)) << "no distance told";
    const std::u16string told = boxes.texts.back();
    EXPECT_NE(told.find(u"直線距離  "), std::u16string::npos) << plat::ToUtf8(told);
    const size_t routeAt = told.find(u"路線距離  ");
    ASSERT_NE(routeAt, std::u16string::npos) << plat::ToUtf8(told);
    const double metres = std::stod(plat::ToUtf8(told.substr(routeAt + 6)));
    EXPECT_NEAR(metres, along, 4 * pixel + 1) << plat::ToUtf8(told);
    auto* sketch = dynamic_cast<ZQShape*>(dialog.GetProject()->GetZQShape(0, 1));
    ASSERT_NE(sketch, nullptr);
    const ZQShape::ZQElm* route = nullptr;
    for (int n = 1; n <= sketch->GetCount(); ++n)
      if (const ZQShape::ZQElm* e = sketch->GetLiveElement(n); e && e->Name == kRouteElementName) route = e;
    ASSERT_NE(route, nullptr) << "no RouteMin line in the sketch";
    EXPECT_GE(static_cast<const ZQShape::ZQLine&>(*route).Points.size(), 3u);
    EXPECT_EQ(roads->GetCount(kOrvKindArc, 1), arcs);
    view->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    Shot("tour-3-two-point-route");
    EXPECT_TRUE(ChooseFromMenu(select, QString::fromUtf16(u"経路を消す")));
  });
}

// Runs the hand's work on the modal window of that name once it shows.
void WhenModalNamedShows(const QString& name, std::function<void(QWidget&)> work) {
  WhenModalAccepted([name](QWidget& modal) { return modal.objectName() == name; }, std::move(work));
}

TEST_F(AcceptanceWalk, BatchGeocodingOfTheAttributeTable) {
  ResetGeocodingDb();
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    bool geocoded = false;
    const std::string book = WritePointRegister(scratch.Path());
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      ASSERT_TRUE(LoadSheet(database, book));
      QTableView* grid = database.Grid();
      auto column = [grid](const char16_t* name) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
          if (grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromUtf16(name))
            return c;
        return -1;
      };
      // The batch dialog: the width field ticked, the address in front.
      auto fill = [](QWidget& batch) {
        // The address fields: the template's check list, the library's
        // list control with a check box on each item.
        auto* fields = dynamic_cast<QyCheckListBox*>(batch.findChild<QListWidget*>("AddressFields"));
        auto* prefix = batch.findChild<QLineEdit*>("AddressPrefix");
        ASSERT_NE(fields, nullptr);
        ASSERT_NE(prefix, nullptr);
        const QList<QListWidgetItem*> width = fields->findItems(QStringLiteral("@幅員m"), Qt::MatchExactly);
        ASSERT_EQ(width.size(), 1);
        const QRect box = fields->visualItemRect(width[0]);
        Click(fields->viewport(), QPoint(box.left() + 10, box.center().y()));
        if (width[0]->checkState() != Qt::Checked) width[0]->setCheckState(Qt::Checked);
        EXPECT_EQ(fields->GetCheck(fields->row(width[0])), 1);
        prefix->setText(QString::fromUtf16(u"東京都千代田区霞が関３丁目１２－３"));
      };
      QAbstractButton* sources = nullptr;
      for (QAbstractButton* button : database.findChildren<QAbstractButton*>())
        if (button->text().startsWith(QStringLiteral("緯度経度へ変換"))) sources = button;
      ASSERT_NE(sources, nullptr);

      // Without the dictionary OK asks whether to download it and
      // the dialog closes; the table gains no coordinates.
      bool refused = false;
      boxes.texts.clear();
      WhenModalNamedShows("GCoordDlg", [&](QWidget& batch) {
        fill(batch);
        Click(ButtonNamed(&batch, QStringLiteral("OK")));
        refused = true;
      });
      EXPECT_TRUE(ChooseFromMenu(sources, QString::fromUtf16(u"住所データがあります")));
      ASSERT_TRUE(WaitFor([&] {
        QWidget* modal = QApplication::activeModalWidget();
        return refused && (modal == nullptr || modal->objectName() != "GCoordDlg");
      }));
      ASSERT_EQ(boxes.texts.size(), 2u);
      EXPECT_TRUE(boxes.texts[0].starts_with(u"ジオコーディングデータベース ")) << plat::ToUtf8(boxes.texts[0]);
      EXPECT_NE(boxes.texts[0].find(u"OrvGC.orgc"), std::u16string::npos);
      EXPECT_NE(boxes.texts[1].find(u"OrvGC.orgc\" を設定フォルダー"), std::u16string::npos);
      EXPECT_LT(column(u"@経度"), 0);
      EXPECT_LT(column(u"@マッチングレベル"), 0);
      ShotOfDialog(database, "geocode-2a-no-dictionary");

      // With the dictionary in its place the same choices geocode the table.
      TestScratch::WriteBytes(scratch.Path("settings/OrvGC.orgc"), GcDictionaryWriter().Build(GcSampleDictionary()));
      WhenModalNamedShows("GCoordDlg", [&](QWidget& batch) {
        fill(batch);
        ShotOfDialog(batch, "geocode-2-batch-dialog");
        Click(ButtonNamed(&batch, QStringLiteral("OK")));
        geocoded = true;
      });
      EXPECT_TRUE(ChooseFromMenu(sources, QString::fromUtf16(u"住所データがあります")));
      ASSERT_TRUE(WaitFor([&] { return geocoded; }));
      const int level = column(u"@マッチングレベル"), longitude = column(u"@経度");
      ASSERT_GE(level, 0) << "no match level column";
      ASSERT_GE(longitude, 0);
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        EXPECT_FALSE(CellShown(grid, r, level).isEmpty()) << r;
        EXPECT_EQ(CellShown(grid, r, longitude), "139.7") << r;
      }
      ScrollToCell(grid, 0, level);
      ShotOfDialog(database, "geocode-3-batch-result");
      EXPECT_EQ(LastPopupNoticeText(),
                QString::number(grid->model()->rowCount()).toStdU16String() + u" レコードの住所変換を行いました");
      CloseWithoutSaving(database);
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(geocoded);
  });
  ResetGeocodingDb();
}

TEST_F(AcceptanceWalk, GpsPortListInTheManagementTool) {
  RunProgram([&](CVelunorDlg& dialog) {
    QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
    ASSERT_NE(tools, nullptr);
    QStringList offered;
    bool shown = false;
    WhenModalShows<CKanriSheet>([&](CKanriSheet& sheet) {
      shown = true;
      auto* ports = qobject_cast<QComboBox*>(sheet.Page1().GetDlgItem(3201));
      if (ports != nullptr) {
        for (int i = 0; i < ports->count(); ++i) offered << ports->itemText(i);
        ShotOfDialog(sheet, "gps-port-list");
        ports->lineEdit()->selectAll();
        for (QChar c : QStringLiteral("/dev/serial/by-id/usb-GNSS-if00")) {
          QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
          QApplication::sendEvent(ports->lineEdit(), &key);
        }
      }
      sheet.PressOk();
    });
    EXPECT_TRUE(ChooseFromMenu(tools, QString::fromUtf16(u"管理ツール")));
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    ASSERT_GE(offered.size(), 99);
    EXPECT_TRUE(offered[0].startsWith("COM 1"));
    const std::vector<std::u16string> devices = KanriSerialDevicePaths();
    ASSERT_EQ(offered.size(), 99 + static_cast<int>(devices.size()));
    for (std::size_t k = 0; k < devices.size(); ++k)
      EXPECT_EQ(offered[99 + static_cast<int>(k)], QString::fromStdU16String(devices[k]));
    EXPECT_EQ(QyGetProfileString(u"GpsCtrl", u"Device", u""), u"/dev/serial/by-id/usb-GNSS-if00");
  });
}

}  // namespace
}  // namespace acceptance_walk
