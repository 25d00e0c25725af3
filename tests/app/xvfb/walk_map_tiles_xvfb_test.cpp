// The walk: a new project on a map address with the GSI map tiles of its
// area downloaded beforehand. The user points the GSI tile server setting
// ("UrlBase43" of section "CJBK") at a server on 127.0.0.1, fills the
// new-project dialog (URL, zone IX, 該当領域の地理院地図を予めダウンロードしておく)
// and runs it: the server is asked for every tile of the area at zooms 9 to
// 18, the tiles become the project's wide-area background images, and with
// the server stopped the new project shows them at its next start. With
// （個別タイルではなく）ピラミッド型TIFFファイルに統合する ticked too, the tiles
// go into one pyramid GeoTIFF that gdalinfo reads over the tiles of the area.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <set>

#include "../../webmap/tile_test_server.h"
#include "acceptance_walk.h"
#include "core/orv_bookmark.h"
#include "cs2cs_degrees.h"
#include "map_service_pictures.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "walk_new_project.h"

namespace acceptance_walk {
namespace {

constexpr int kFirstZoom = 9, kLastZoom = 18;
// Zoom 18 around Akihabara: a square of 300 mm at 1:2,500, 750 m.
constexpr const char* kMapUrl = "https://maps.gsi.go.jp/#18/35.698000/139.772500/";

// The colour of the tiles of a zoom.
QColor ZoomColour(int z) { return QColor::fromHsv((z - kFirstZoom) * 36, 190, 230); }

// Longitude and latitude bounds.
struct Bounds {
  double west = 0, south = 0, east = 0, north = 0;
};

// The Web Mercator tile of a position at a zoom, and a tile's edges, by the
// usual slippy-map formulas.
int TileX(double lon, int z) { return static_cast<int>(std::floor((lon + 180) / 360 * std::ldexp(1.0, z))); }
int TileY(double lat, int z) {
  const double r = lat * M_PI / 180;
  return static_cast<int>(std::floor((1 - std::asinh(std::tan(r)) / M_PI) / 2 * std::ldexp(1.0, z)));
}
double TileLon(int x, int z) { return x / std::ldexp(1.0, z) * 360 - 180; }
double TileLat(int y, int z) { return std::atan(std::sinh(M_PI * (1 - 2 * y / std::ldexp(1.0, z)))) * 180 / M_PI; }

class WalkMapTiles : public AcceptanceWalk {
 protected:
  WalkMapTiles() {
    server.SetFallback([](const std::string& path) {
      int z = 0, x = 0, y = 0;
      if (std::sscanf(path.c_str(), "/xyz/std/%d/%d/%d.png", &z, &x, &y) != 3) return std::string();
      QImage tile(256, 256, QImage::Format_RGB32);
      tile.fill(ZoomColour(z));
      return map_service_pictures::Png(tile);
    });
  }
  void SetUp() override {
    AcceptanceWalk::SetUp();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
    UseScratchTileCaches(scratch);
    QyResetProfileStore();
  }
  // Makes the project through the dialog as a user fills it; pyramid ticks
  // the pyramid box as well. The hand's work while the build runs is given
  // the dialog and starts just before 実行する is clicked; with it set the
  // build need not end in a project.
  void MakeProject(const std::string& name, bool pyramid,
                   const std::function<void(QDialog&)>& whileRunning = nullptr) {
    RunProgram([&](CVelunorDlg& window) {
      OnNewProjectDialog(window, [&](QDialog& dialog) {
        QAbstractButton* byUrl = ButtonNamed(&dialog, QStringLiteral("データ領域指定URL"));
        ASSERT_NE(byUrl, nullptr);
        Click(byUrl, QPoint(8, byUrl->height() / 2));
        TypeInto(RowField(dialog, QStringLiteral("編集された定義ファイル（テキスト形式）"))->findChild<QLineEdit*>(),
                 QString::fromStdString(scratch.Write("def.txt", "レイヤー名,調査\n文字入力項目,A\nf\n")));
        TypeInto(RowField(dialog, QStringLiteral("プロジェクトファイル保存先"))->findChild<QLineEdit*>(),
                 QString::fromStdString(scratch.Path(name + ".orv")));
        TypeInto(qobject_cast<QLineEdit*>(RowField(dialog, QStringLiteral("URL"))), QString::fromUtf8(mapUrl));
        auto* zone = qobject_cast<QComboBox*>(RowField(dialog, QStringLiteral("座標系")));
        ASSERT_NE(zone, nullptr);
        zone->setFocus();
        Key(zone, Qt::Key_Home);
        for (int i = 0; i < 9; ++i) Key(zone, Qt::Key_Down);
        EXPECT_EQ(zone->currentText(), QStringLiteral(" 09 系"));
        auto* tiles = qobject_cast<QCheckBox*>(ButtonNamed(&dialog, QStringLiteral("該当領域の地理院地図を予めダウンロードしておく")));
        auto* merge = qobject_cast<QCheckBox*>(ButtonNamed(&dialog, QStringLiteral("（個別タイルではなく）ピラミッド型TIFFファイルに統合する")));
        ASSERT_NE(tiles, nullptr);
        ASSERT_NE(merge, nullptr);
        EXPECT_FALSE(merge->isEnabled()) << "the pyramid box waits for the tile box";
        Click(tiles, QPoint(8, tiles->height() / 2));
        EXPECT_TRUE(tiles->isChecked());
        EXPECT_TRUE(merge->isEnabled());
        if (pyramid) Click(merge, QPoint(8, merge->height() / 2));
        EXPECT_EQ(merge->isChecked(), pyramid);
        EXPECT_NE(ButtonNamed(&dialog, QStringLiteral("地理院地図サイト参照...")), nullptr);
        ShotOfDialog(dialog, "map-tiles-" + name + "-1-dialog");
        if (whileRunning) {
          whileRunning(dialog);
          Click(ButtonNamed(&dialog, QStringLiteral("実行する")));
          Shot("map-tiles-" + name + "-2-stopped");
          return;
        }
        Click(ButtonNamed(&dialog, QStringLiteral("実行する")));
        EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path(name + ".orv")); }, 60000));
      });
    });
    if (whileRunning) return;
    bool told = false;
    for (const std::u16string& text : boxes.texts) told = told || text.find(u"への新規プロジェクトを生成しました") != std::u16string::npos;
    EXPECT_TRUE(told) << "no message of the new project";
  }
  // The initial area of the made project in longitude and latitude: its
  // initial view in zone IX, turned by cs2cs.
  Bounds MadeArea(const std::string& name) {
    Bounds area;
    OrvMgr made(1);
    int code = 0;
    EXPECT_TRUE(made.OpenFile(scratch.Wide(name + ".orv"), &code, nullptr)) << code;
    const OrvBookMark* initial = made.GetBookmarkList()->GetSelected();
    EXPECT_NE(initial, nullptr);
    if (initial == nullptr) return area;
    EXPECT_EQ(initial->epsg, 6677);
    const QyRotRect& v = initial->view;
    const auto corners = Cs2csToDegrees(scratch.Path(), {{v.cx - v.width / 2, v.cy - v.height / 2},
                                                         {v.cx + v.width / 2, v.cy + v.height / 2}});
    EXPECT_EQ(corners.size(), 2u);
    if (corners.size() != 2) return area;
    area = {corners[0].first, corners[0].second, corners[1].first, corners[1].second};
    return area;
  }
  // The tiles asked for, by zoom.
  std::map<int, std::set<std::pair<int, int>>> Asked() {
    std::map<int, std::set<std::pair<int, int>>> asked;
    for (const std::string& path : server.Requests()) {
      int z = 0, x = 0, y = 0;
      if (std::sscanf(path.c_str(), "/xyz/std/%d/%d/%d.png", &z, &x, &y) == 3) asked[z].insert({x, y});
    }
    return asked;
  }
  // The tiles of the area at a zoom.
  static std::set<std::pair<int, int>> TilesOf(const Bounds& area, int z) {
    std::set<std::pair<int, int>> tiles;
    for (int x = TileX(area.west, z); x <= TileX(area.east, z); ++x)
      for (int y = TileY(area.north, z); y <= TileY(area.south, z); ++y) tiles.insert({x, y});
    return tiles;
  }
  // The made project as the one the program opens at its next start.
  void OpenAtStart(const std::string& name) {
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", scratch.Wide(name + ".orv").c_str());
    QyResetProfileStore();
  }
  // The share of the map drawn in the tiles' colours, once it has settled.
  double TileShare(MapCtrlViewWidget* map) {
    WaitFor([] { return false; }, 1000);
    const QImage shown = map->grab().toImage();
    int tiles = 0;
    for (int z = kFirstZoom; z <= kLastZoom; ++z) tiles += map_service_pictures::Pixels(shown, ZoomColour(z));
    return static_cast<double>(tiles) / (shown.width() * shown.height());
  }

  TileTestServer server;
  const char* mapUrl = kMapUrl;
};

TEST_F(WalkMapTiles, TheTilesOfTheAreaBecomeItsBackgroundAndDrawWithoutTheServer) {
  MakeProject("tiles", false);
  const Bounds area = MadeArea("tiles");
  ASSERT_GT(area.east, area.west);
  const auto asked = Asked();
  size_t total = 0;
  for (int z = kFirstZoom; z <= kLastZoom; ++z) {
    SCOPED_TRACE(z);
    ASSERT_EQ(asked.count(z), 1u) << "no tile of the zoom was asked for";
    EXPECT_EQ(asked.at(z), TilesOf(area, z));
    total += asked.at(z).size();
  }
  EXPECT_EQ(asked.size(), 10u) << "only zooms 9 to 18";
  std::printf("%zu tiles asked for, %zu at zoom 18\n", total, asked.at(kLastZoom).size());
  // Each tile kept beside the project as a georeferenced image of the
  // background, a layer a zoom.
  EXPECT_EQ(FilesWithExtension(scratch.Path("tiles/CJBK/std"), ".nai").size(), total);
  {
    OrvMgr made(1);
    int code = 0;
    ASSERT_TRUE(made.OpenFile(scratch.Wide("tiles.orv"), &code, nullptr)) << code;
    size_t images = 0;
    for (int i = 0; i < made.GetWai()->GetLayerCount(); ++i) images += made.GetWai()->GetLayer(i)->GetImageCount();
    EXPECT_EQ(images, total);
  }

  server.Stop();
  OpenAtStart("tiles");
  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr*) {
    const double share = TileShare(map);
    Shot("map-tiles-tiles-2-drawn-offline");
    std::printf("the tiles cover %.0f %% of the map\n", share * 100);
    EXPECT_GT(share, 0.5) << "the downloaded tiles are not drawn";
  });
}

TEST_F(WalkMapTiles, InOnePyramidGeoTiffOverTheTilesOfTheArea) {
  MakeProject("pyramid", true);
  const Bounds area = MadeArea("pyramid");
  ASSERT_GT(area.east, area.west);
  const auto asked = Asked();
  ASSERT_EQ(asked.count(kLastZoom), 1u);
  const std::set<std::pair<int, int>> finest = TilesOf(area, kLastZoom);
  EXPECT_EQ(asked.at(kLastZoom), finest);
  const int west = TileX(area.west, kLastZoom), east = TileX(area.east, kLastZoom) + 1;
  const int north = TileY(area.north, kLastZoom), south = TileY(area.south, kLastZoom) + 1;
  // The levels: halving both sides while they stay 32 pixels or more.
  int levels = 0;
  for (int w = (east - west) * 256, h = (south - north) * 256; w >= 32 && h >= 32 && levels < 10; w /= 2, h /= 2)
    ++levels;
  for (int z = kFirstZoom; z <= kLastZoom; ++z)
    EXPECT_EQ(asked.count(z), z > kLastZoom - levels ? 1u : 0u) << "zoom " << z;

  const std::string tif = scratch.Path("pyramid/CJBK/pyramid.tif");
  ASSERT_TRUE(fs::exists(tif));
  EXPECT_FALSE(fs::exists(scratch.Path("pyramid/CJBK/std"))) << "no single tiles";
  const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(Output("gdalinfo -json '" + tif + "'"))).object();
  const QJsonArray size = info["size"].toArray();
  EXPECT_EQ(size[0].toInt(), (east - west) * 256);
  EXPECT_EQ(size[1].toInt(), (south - north) * 256);
  const QJsonObject corners = info["cornerCoordinates"].toObject();
  const QJsonArray upperLeft = corners["upperLeft"].toArray(), lowerRight = corners["lowerRight"].toArray();
  EXPECT_NEAR(upperLeft[0].toDouble(), TileLon(west, kLastZoom), 1e-7);
  EXPECT_NEAR(upperLeft[1].toDouble(), TileLat(north, kLastZoom), 1e-7);
  EXPECT_NEAR(lowerRight[0].toDouble(), TileLon(east, kLastZoom), 1e-7);
  EXPECT_NEAR(lowerRight[1].toDouble(), TileLat(south, kLastZoom), 1e-7);
  // The area lies inside, within a tile of each edge.
  EXPECT_LT(upperLeft[0].toDouble(), area.west);
  EXPECT_GT(lowerRight[0].toDouble(), area.east);
  EXPECT_GT(upperLeft[1].toDouble(), area.north);
  EXPECT_LT(lowerRight[1].toDouble(), area.south);
  EXPECT_NE(info["coordinateSystem"].toObject()["wkt"].toString().indexOf(QStringLiteral("ID[\"EPSG\",6668]")), -1);
  EXPECT_EQ(info["bands"].toArray()[0].toObject()["overviews"].toArray().size(), levels - 1);
  std::printf("pyramid %d x %d, %d levels\n", size[0].toInt(), size[1].toInt(), levels);

  server.Stop();
  OpenAtStart("pyramid");
  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr*) {
    const double share = TileShare(map);
    Shot("map-tiles-pyramid-2-drawn-offline");
    std::printf("the pyramid covers %.0f %% of the map\n", share * 100);
    EXPECT_GT(share, 0.5) << "the pyramid is not drawn";
  });
}

// The text of the main window's message pane (the progress text).
QString MessagePane(CVelunorDlg& window) {
  for (QLabel* label : window.findChildren<QLabel*>(QStringLiteral("StatusPane0")))
    if (label->isVisible()) return label->text();
  return {};
}

// A download from a slow server stopped by the hand: キャンセル of the
// cancel window clicked with the X server's pointer, or Escape pressed on
// the X server's keyboard, once a hundred tiles were asked for. The window
// stands over the new-project dialog; Escape asks whether to stop (answered
// yes); no more than the downloads already under way are asked for
// after it; and the user is told that the download was stopped and what
// the project holds.
struct CancelRow {
  const char* name;
  bool byEscape;
};

class WalkMapTilesCancel : public WalkMapTiles, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(WalkMapTilesCancel, StopsTheDownloadAndSaysWhatTheProjectHolds) {
  const CancelRow row = GetParam();
  constexpr int kWorkers = 8, kAskedBeforeStop = 100;
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"NewPrjDlg", u"MULTI", kWorkers);
  QyResetProfileStore();
  server.SetLatencyMs(250);
  // Zoom 16: 1:9,000, a square of 2,700 m, some 700 tiles.
  mapUrl = "https://maps.gsi.go.jp/#16/35.698000/139.772500/";
  int askedAtStop = -1;
  QString progressText;
  QRect cancelWindow, dialogFrame;
  QElapsedTimer sinceStop;
  QTimer hand;
  hand.setInterval(20);
  MakeProject(std::string("cancel-") + row.name, false, [&](QDialog& dialog) {
    QObject::connect(&hand, &QTimer::timeout, [&] {
      if (askedAtStop >= 0 || server.TotalHits() < kAskedBeforeStop) return;
      QWidget* button = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("COneButtonDlg") && top->isVisible()) button = top;
      if (button == nullptr) return;
      askedAtStop = server.TotalHits();
      if (CVelunorDlg* window = GetVelunorDlg()) progressText = MessagePane(*window);
      cancelWindow = button->frameGeometry();
      dialogFrame = dialog.frameGeometry();
      Shot(std::string("map-tiles-cancel-") + row.name + "-1-running");
      sinceStop.start();
      std::string command;
      if (row.byEscape) {
        command = "xdotool key Escape";
      } else {
        const QPoint at = button->mapToGlobal(button->rect().center());
        command = "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1";
      }
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    });
    hand.start();
  });
  hand.stop();
  const qint64 stopMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;
  ASSERT_GE(askedAtStop, 0) << "the cancel window never showed";
  const int askedAfter = server.TotalHits() - askedAtStop;
  std::printf("stopped at %d tiles asked for, %d asked for after it, the build ended %lld ms after the hand\n",
              askedAtStop, askedAfter, static_cast<long long>(stopMs));
  EXPECT_TRUE(progressText.startsWith(QStringLiteral("Tile["))) << progressText.toStdString();
  EXPECT_TRUE(progressText.contains(QStringLiteral("処理中..."))) << progressText.toStdString();
  EXPECT_LE(askedAfter, 2 * kWorkers) << "the download ran on after the stop";
  EXPECT_TRUE(dialogFrame.contains(cancelWindow.center()))
      << "the cancel window at " << cancelWindow.x() << "," << cancelWindow.y() << " is not over the dialog";
  bool asked = false, told = false;
  for (const std::u16string& text : boxes.texts) {
    asked = asked || text == u"処理を中止しますか？";
    told = told || text.find(u"地図タイルのダウンロードを中止しました") != std::u16string::npos;
  }
  // Escape asks first (a key pressed by chance).
  if (row.byEscape) EXPECT_TRUE(asked) << "the stop by Escape was not confirmed";
  EXPECT_TRUE(told) << "the user was not told that the download stopped";
  // What the project holds is what it says: the tiles kept beside it are
  // its images, none half-written.
  const std::string name = std::string("cancel-") + row.name;
  if (fs::exists(scratch.Path(name + ".orv"))) {
    OrvMgr made(1);
    int code = 0;
    ASSERT_TRUE(made.OpenFile(scratch.Wide(name + ".orv"), &code, nullptr)) << code;
    size_t images = 0;
    for (int i = 0; i < made.GetWai()->GetLayerCount(); ++i) images += made.GetWai()->GetLayer(i)->GetImageCount();
    const size_t kept = fs::exists(scratch.Path(name + "/CJBK"))
                            ? FilesWithExtension(scratch.Path(name + "/CJBK"), ".nai").size() : 0;
    EXPECT_EQ(images, kept);
    EXPECT_TRUE(fs::exists(scratch.Path(name + "/CJBK")) == false ||
                FilesWithExtension(scratch.Path(name + "/CJBK"), ".png").empty())
        << "tiles left that the project does not hold";
  }
}

INSTANTIATE_TEST_SUITE_P(Hands, WalkMapTilesCancel,
                         ::testing::Values(CancelRow{"button", false}, CancelRow{"escape", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace acceptance_walk
