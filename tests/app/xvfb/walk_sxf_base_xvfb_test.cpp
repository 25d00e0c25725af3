// The walk: a new project on a surveyor's SXF drawing, read through the
// program's own SXF library component (the one built beside the program).
// Through the new-project dialog (system menu, 新規プロジェクト生成...) the
// hand-written survey plan in plane zone IX becomes the base of the
// project; at the next start the map shows the drawing; a point placed with
// 新規点 on a corner of the drawing's coloured area goes out as a Shapefile,
// whose position ogrinfo reads back and cs2cs turns into degrees like the
// program's own plane position.
#include <QComboBox>

#include "cs2cs_degrees.h"
#include "walk_cad_base.h"

namespace acceptance_walk {
namespace {

class WalkSxfBase : public WalkCadBase {
 protected:
  // The survey plan, its attribute file and its photo in a folder of the
  // site; the component as the program's SXF library.
  QString CopyPlan(const char* plan = "survey_plan.sfc") {
    const fs::path folder = fs::path(scratch.Path("drawings"));
    fs::create_directories(folder);
    for (const char* name : {plan, "survey_plan.saf", "photo.png"})
      fs::copy_file(fs::path(SXF_DATA_FOLDER) / name, folder / name, fs::copy_options::skip_existing);
    previousSxfFolder = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
    sxfFolderSet = true;
    return QString::fromStdString((folder / plan).string());
  }
  // Zone IX chosen with the keys in the 座標系 box, and the drawing given.
  void MakeWithBase(const QString& plan, const std::string& shot, std::u16string* notice) {
    RunProgram([&](CVelunorDlg& window) {
      OnNewProjectDialog(window, [&](QDialog& dialog) {
        auto* zone = qobject_cast<QComboBox*>(RowField(dialog, QStringLiteral("座標系")));
        ASSERT_NE(zone, nullptr);
        zone->setFocus();
        for (int i = zone->currentIndex(); i < 9; ++i) Key(zone, Qt::Key_Down);
        ASSERT_EQ(zone->currentText(), QStringLiteral(" 09 系"));
        RunWithBase(dialog, plan, shot);
        EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made.orv")); }));
      });
      *notice = LastPopupNoticeText();
    });
  }
};

TEST_F(WalkSxfBase, ASurveyPlanInZoneNineBecomesTheBaseAndAPlacedPointExportsWhereItStands) {
  const QString plan = CopyPlan();
  std::u16string notice;
  MakeWithBase(plan, "sxf-base-1-dialog", &notice);
  ASSERT_TRUE(fs::exists(scratch.Path("made.orv")));
  EXPECT_EQ(notice.find(u"SxfImport"), std::u16string::npos) << "no message: " << plat::ToUtf8(notice);

  OpenMadeAtStart();
  _FPOINT placed;
  RunProgram([&](CVelunorDlg& window) {
    MapCtrlViewWidget* map = MainViewWidget(window);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr* project = window.GetProject();
    for (const char16_t* title : {u"道路中心線", u"構造物", u"文字", u"構造物-POL"})
      EXPECT_NE(project->FindLayerInFolders(title), nullptr) << plat::ToUtf8(title);
    OrvLayer* areas = project->FindLayerInFolders(u"構造物-POL");
    ASSERT_NE(areas, nullptr);
    // The coloured area's outer ring (500,300)-(600,400) mm on the sheet,
    // its first vertex where the project holds it.
    const OrvArcRecord* ring = areas->GetArc(1, 0);
    ASSERT_NE(ring, nullptr);
    const _FPOINT corner(ring->AP[0], ring->AP[1]);
    const double side = std::hypot(ring->AP[3] - ring->AP[0], ring->AP[4] - ring->AP[1]);
    EXPECT_NEAR(side, 100, 1e-6) << "a sheet millimetre is a metre at 1:1000";
    auto client = [&](double dx, double dy) {
      POINT at;
      map->View()->DataToClient(_FPOINT(corner.x + dx, corner.y + dy), &at);
      return QPoint(at.x, at.y);
    };
    // The project opens on the drawing's extent.
    EXPECT_TRUE(map->rect().contains(client(0, 0)) && map->rect().contains(client(100, 100)));
    WaitFor([] { return false; }, 500);
    const QImage drawn = map->grab().toImage();
    Shot("sxf-base-2-map");
    auto count = [&](QPoint a, QPoint b, auto test) {
      int n = 0;
      for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y)
        for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
          if (drawn.rect().contains(x, y) && test(drawn.pixel(x, y))) ++n;
      return n;
    };
    auto user = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 90 && qGreen(c) < 170 && qBlue(c) > 170; };
    const int band = count(client(5, 5), client(25, 95), [](QRgb) { return true; });
    EXPECT_GT(count(client(5, 5), client(25, 95), user), band * 9 / 10) << "the area in the drawing's own colour";
    EXPECT_EQ(count(client(35, 35), client(65, 65), user), 0) << "its hole left open";

    // 新規点, then a tap on the area's lower-left corner.
    QAbstractButton* newPoint = ButtonNamed(&window, QStringLiteral("新規点"));
    ASSERT_NE(newPoint, nullptr);
    Click(newPoint);
    const QPoint tap = client(0, 0);
    Click(map, tap);
    ASSERT_TRUE(map->View()->ClientToData(tap.x(), tap.y(), &placed));
    Shot("sxf-base-3-point-placed");
    QAbstractButton* out = ButtonNamed(&window, QStringLiteral("出力"));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("シェープファイル出力")));
    QAbstractButton* tools = ButtonNamed(&window, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
  });

  // The Shapefile beside the project, read back by ogrinfo: in plane zone
  // IX (JGD2011), easting and northing where the tap put the point, on the
  // area's corner, sheet (500, 300) mm: 500 m east, 300 m north at 1:1000.
  const std::vector<fs::path> shp = FilesWithExtension(fs::path(scratch.Path()), ".shp");
  ASSERT_EQ(shp.size(), 1u);
  const std::string info = Output("ogrinfo -ro -al '" + shp[0].string() + "' 2>&1");
  EXPECT_NE(info.find("ID[\"EPSG\",6677]]"), std::string::npos) << info;
  const size_t at = info.find("POINT (");
  ASSERT_NE(at, std::string::npos) << info;
  double east = 0, north = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "POINT (%lf %lf)", &east, &north), 2) << info;
  EXPECT_NEAR(east, placed.x, 1e-3) << info;
  EXPECT_NEAR(north, placed.y, 1e-3) << info;
  // Within a pixel of the map (1:3,700 at 96 dpi, under a metre).
  EXPECT_NEAR(east, 500, 1.0);
  EXPECT_NEAR(north, 300, 1.0);
  // cs2cs puts both in degrees: the exported point and the drawing's corner
  // agree to the pixel there too.
  const auto degrees = Cs2csToDegrees(scratch.Path(), {{east, north}, {500, 300}});
  ASSERT_EQ(degrees.size(), 2u);
  EXPECT_NEAR(degrees[0].first, 139.8388, 1e-3) << "zone IX's origin lies at 139°50' east";
  EXPECT_NEAR(degrees[0].first, degrees[1].first, 1.2e-5);
  EXPECT_NEAR(degrees[0].second, degrees[1].second, 1e-5);
}

// A drawing as surveying programs write it (feature mode: no table, no sheet,
// everything inside placed composite figures) becomes the base of a project
// in zone IX: the survey's partial figure gives the plane coordinates, so
// its boundary runs from (0, 0) to (50, 30) m with a stake on three corners,
// and the stake placed on the paper 150 mm right of the survey's origin and
// 20 mm above it at 1:500 stands at (75, 10) m.
TEST_F(WalkSxfBase, AFeatureModeSurveyDrawingBecomesTheBaseWithItsFiguresWhereTheFileSays) {
  const QString plan = CopyPlan("feature_mode_plan.sfc");
  std::u16string notice;
  MakeWithBase(plan, "sxf-feature-1-dialog", &notice);
  ASSERT_TRUE(fs::exists(scratch.Path("made.orv")));
  EXPECT_EQ(notice.find(u"有効なデータがありませんでした"), std::u16string::npos) << plat::ToUtf8(notice);

  OpenMadeAtStart();
  RunProgram([&](CVelunorDlg& window) {
    MapCtrlViewWidget* map = MainViewWidget(window);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr* project = window.GetProject();
    OrvLayer* survey = project->FindLayerInFolders(u"1");
    OrvLayer* stakes = project->FindLayerInFolders(u"2");
    ASSERT_NE(survey, nullptr) << "the drawing's layers, titled with their numbers";
    ASSERT_NE(stakes, nullptr);
    EXPECT_EQ(stakes->GetCount(kOrvKindArc, 0), 12);
    EXPECT_EQ(survey->GetCount(kOrvKindPoint, 0), 2) << "the texts (m) and (1)";
    auto client = [&](double x, double y) {
      POINT at;
      map->View()->DataToClient(_FPOINT(x, y), &at);
      return QPoint(at.x, at.y);
    };
    EXPECT_TRUE(map->rect().contains(client(0, 0)) && map->rect().contains(client(75, 30)))
        << "the project opens on the drawing's extent";
    WaitFor([] { return false; }, 500);
    const QImage drawn = map->grab().toImage();
    Shot("sxf-feature-2-map");
    auto red = [&](double x, double y, int radius) {
      int n = 0;
      const QPoint c = client(x, y);
      for (int py = c.y() - radius; py <= c.y() + radius; ++py)
        for (int px = c.x() - radius; px <= c.x() + radius; ++px)
          if (drawn.rect().contains(px, py) && qRed(drawn.pixel(px, py)) > 200 && qGreen(drawn.pixel(px, py)) < 90 &&
              qBlue(drawn.pixel(px, py)) < 90)
            ++n;
      return n;
    };
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {50.0, 0.0}, {50.0, 30.0}, {75.0, 10.0}})
      EXPECT_GT(red(x, y, 3), 0) << "a stake at " << x << ", " << y;
    EXPECT_EQ(red(0, 30, 3), 0) << "none on the fourth corner";
    QAbstractButton* tools = ButtonNamed(&window, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
  });
}

}  // namespace
}  // namespace acceptance_walk
