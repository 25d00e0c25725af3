// The walk: a picture placed by a world file and the .prj beside it. A
// picture in zone IX of JGD2011 made by gdal_translate as a GeoTIFF of its
// own keys, and as a PNG with its world file (.pgw) and the system's .prj
// in ESRI's WKT, is each registered as the background image of a
// map-address project (他の座標付画像データ(GeoTiff等）を登録する, its list
// filled through ">>" and 追加...); each project, opened at the next start,
// shows the picture at the same place. The same picture warped by gdalwarp
// into UTM zone 54, with its world file and .prj, is listed in that zone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>

#include "acceptance_walk.h"
#include "walk_new_project.h"

namespace acceptance_walk {
namespace {

class WalkWorldFileImages : public AcceptanceWalk {
 protected:
  // 500 m by 300 m in zone IX around the address's centre: red, green,
  // blue and white quarters.
  void SetUp() override {
    AcceptanceWalk::SetUp();
    std::string ppm = "P6\n200 120\n255\n";
    const QColor quarters[4] = {QColor(230, 30, 30), QColor(30, 200, 60), QColor(40, 60, 220), QColor(255, 255, 255)};
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) {
        const QColor c = quarters[(y < 60 ? 0 : 2) + (x < 100 ? 0 : 1)];
        ppm += {static_cast<char>(c.red()), static_cast<char>(c.green()), static_cast<char>(c.blue())};
      }
    const std::string source = scratch.Write("picture.ppm", ppm);
    for (const char* folder : {"tif", "png"}) fs::create_directories(scratch.Path(folder));
    const std::string georef = " -a_srs EPSG:6677 -a_ullr -5755 -33354 -5255 -33654 ";
    ASSERT_EQ(std::system(("gdal_translate -q" + georef + "'" + source + "' '" + Picture("tif") + "'").c_str()), 0);
    // The PNG with its world file and the zone's .prj; the same picture
    // warped into UTM zone 54, whose world file's metres are no plane-zone
    // coordinates: only its .prj says what they are.
    const std::string utm = scratch.Path("utm/picture.tif");
    fs::create_directories(scratch.Path("utm"));
    ASSERT_EQ(std::system(("gdalwarp -q -t_srs EPSG:6691 -r near '" + Picture("tif") + "' '" + utm + "'").c_str()), 0);
    for (const char* folder : {"png", "utm"}) {
      const std::string from = std::string(folder) == "png" ? Picture("tif") : utm;
      ASSERT_EQ(std::system(("gdal_translate -q -of PNG -co WORLDFILE=YES '" + from + "' '" +
                             Picture(folder) + "'")
                                .c_str()),
                0);
      fs::rename(scratch.Path(std::string(folder) + "/picture.wld"), scratch.Path(std::string(folder) + "/picture.pgw"));
      fs::remove(Picture(folder) + ".aux.xml");
      const std::string prj = Output(std::string("projinfo -o WKT1_ESRI -q EPSG:") + (std::string(folder) == "png" ? "6677" : "6691"));
      ASSERT_NE(prj.find(std::string(folder) == "png" ? "Japan_Zone_9" : "UTM_Zone_54N"), std::string::npos) << prj;
      scratch.Write(std::string(folder) + "/picture.prj", prj);
    }
    fs::remove(utm);
  }
  QString listedSystem_;  // the system column of the list's last picture
  std::string Picture(const char* folder) {
    return scratch.Path(std::string(folder) + "/picture." + (std::string(folder) == "tif" ? "tif" : "png"));
  }
  std::string Target(const std::string& name) {
    fs::create_directories(scratch.Path("made-" + name));
    return scratch.Path("made-" + name + "/" + name + ".orv");
  }
  // The background-image list holding only the folder's picture.
  void ListOnly(QDialog& dialog, const char* folder) {
    bool listed = false;
    const auto isList = [](QWidget& modal) { return modal.windowTitle() == QStringLiteral("座標付き画像の登録"); };
    WhenModalAccepted(isList, [&](QWidget& list) {
      listed = true;
      auto* rows = list.findChild<QTreeWidget*>();
      ASSERT_NE(rows, nullptr);
      if (rows->topLevelItemCount() > 0) {
        rows->selectAll();
        Click(ButtonNamed(&list, QStringLiteral("解除")));
      }
      WhenModalShows<QFileDialog>([&](QFileDialog& chooser) {
        QLineEdit* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(Picture(folder)));
        QAbstractButton* open = nullptr;
        for (QPushButton* button : chooser.findChildren<QPushButton*>())
          if (button->text().contains(QStringLiteral("開く"))) open = button;
        ASSERT_NE(open, nullptr);
        Click(open);
      });
      Click(ButtonNamed(&list, QStringLiteral("追加...")));
      EXPECT_EQ(rows->topLevelItemCount(), 1);
      if (rows->topLevelItemCount() == 1) listedSystem_ = rows->topLevelItem(0)->text(2);
      ShotOfDialog(list, std::string("world-file-list-") + folder);
      Click(ButtonNamed(&list, QStringLiteral("OK")));
    });
    Click(ButtonNamed(&dialog, QStringLiteral(">>")));
    EXPECT_TRUE(listed) << "the background-image list never showed";
  }
  // A map-address project with the folder's picture; the list alone for
  // the UTM one (its zone is none of the project's).
  void MakeProject(CVelunorDlg& window, const char* folder) {
    const std::string name = std::string("world-") + folder;
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      QAbstractButton* byUrl = ButtonNamed(&dialog, QStringLiteral("データ領域指定URL"));
      ASSERT_NE(byUrl, nullptr);
      Click(byUrl, QPoint(8, byUrl->height() / 2));
      TypeInto(RowField(dialog, QStringLiteral("編集された定義ファイル（テキスト形式）"))->findChild<QLineEdit*>(),
               QString::fromStdString(scratch.Write("def.txt", "レイヤー名,調査\n文字入力項目,A\nf\n")));
      TypeInto(RowField(dialog, QStringLiteral("プロジェクトファイル保存先"))->findChild<QLineEdit*>(),
               QString::fromStdString(Target(name)));
      auto* zone = qobject_cast<QComboBox*>(RowField(dialog, QStringLiteral("座標系")));
      ASSERT_NE(zone, nullptr);
      zone->setFocus();
      Key(zone, Qt::Key_Home);
      for (int i = 0; i < 9; ++i) Key(zone, Qt::Key_Down);
      TypeInto(qobject_cast<QLineEdit*>(RowField(dialog, QStringLiteral("URL"))),
               QStringLiteral("https://maps.gsi.go.jp/#18/35.698000/139.772500/"));
      ListOnly(dialog, folder);
      if (std::string(folder) == "utm") return;
      auto* images = qobject_cast<QCheckBox*>(ButtonNamed(&dialog, QStringLiteral("他の座標付画像データ(GeoTiff等）を登録する")));
      ASSERT_NE(images, nullptr);
      if (!images->isChecked()) Click(images, QPoint(8, images->height() / 2));
      Click(ButtonNamed(&dialog, QStringLiteral("実行する")));
      EXPECT_TRUE(WaitFor([&] { return fs::exists(Target(name)); }, 20000)) << name;
    });
  }
  // The made project's map at the next start, once it has settled.
  QImage MapOf(const char* folder) {
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", plat::FromUtf8(Target(std::string("world-") + folder)).c_str());
    QyResetProfileStore();
    QImage shown;
    RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr*) {
      WaitFor([] { return false; }, 1000);
      shown = map->grab().toImage();
      Shot(std::string("world-file-") + folder + "-map");
    });
    return shown;
  }
};

TEST_F(WalkWorldFileImages, APictureWithItsWorldFileAndPrjLiesWhereItsGeoTiffLies) {
  QString systems[3];
  RunProgram([&](CVelunorDlg& window) {
    int i = 0;
    for (const char* folder : {"tif", "png", "utm"}) {
      MakeProject(window, folder);
      systems[i++] = listedSystem_;
    }
  });
  // The list names each picture's system: the GeoTIFF's keys, the .prj.
  EXPECT_EQ(systems[0], QStringLiteral("09系"));
  EXPECT_EQ(systems[1], QStringLiteral("09系"));
  EXPECT_EQ(systems[2], QStringLiteral("UTM Zone54"));
  const QImage keyed = MapOf("tif"), world = MapOf("png");
  ASSERT_FALSE(keyed.isNull());
  ASSERT_FALSE(world.isNull());
  int coloured = 0, unlike = 0;
  for (int y = 0; y < std::min(keyed.height(), world.height()); ++y)
    for (int x = 0; x < std::min(keyed.width(), world.width()); ++x) {
      const QColor p = keyed.pixelColor(x, y), q = world.pixelColor(x, y);
      coloured += std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()}) > 100;
      unlike += std::abs(p.red() - q.red()) > 6 || std::abs(p.green() - q.green()) > 6 || std::abs(p.blue() - q.blue()) > 6;
    }
  std::printf("%d coloured pixels of the GeoTIFF, %d pixels unlike in the world-file picture\n", coloured, unlike);
  EXPECT_GT(coloured, 30000) << "the GeoTIFF is not drawn";
  EXPECT_LT(unlike, keyed.width() * keyed.height() / 200);
}

}  // namespace
}  // namespace acceptance_walk
