// The walk: every way of building a new project, each checked through its
// exports by tools nobody here wrote. For each row of the table the user
// opens 新規プロジェクト生成... from the window's system menu, fills the
// dialog as the row says (a KML area made by ogr2ogr, a map address, a
// background GeoTIFF made by gdal_translate registered through ">>", a DXF
// base written by ezdxf, a JPEG or GeoTIFF base), builds the project and
// opens it. A KML area or an address opens centred on its area, all of it on
// the map; a background image lies where gdalinfo puts its corners. A point
// is placed where a known longitude and latitude is (by
// 写真から調査点を作成... with a photo that exiftool tagged with that
// position) and exported through the map's 出力 menu; ogrinfo reads the
// Shapefile and the KML, and cs2cs turns the Shapefile's point from the
// system its .prj names into JGD2011 longitude and latitude, which must lie
// within a centimetre of the photo's position. A project on paper
// millimetres gets its point by a tap and writes no invented position: its
// KML export is refused with a message and its Shapefile has no .prj.
// A second scene measures the capitals of a DXF base's texts on the map
// against the reference renderer of the DXF reference.
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "acceptance_walk.h"
#include "walk_new_project.h"

namespace acceptance_walk {
namespace new_project_ways {
namespace {

constexpr double kMetresPerDegree = 111319.49;

// The output of a command, or "" when it failed.
std::string Shell(const std::string& command) { return Output(command + " 2>/dev/null"); }

// The zone combo box set by its keys, as a user steps through its list.
void ChooseZone(QComboBox* combo, int index) {
  ASSERT_NE(combo, nullptr);
  combo->setFocus();
  Key(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) Key(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentIndex(), index);
}

// Answers the next file dialog as a user does: the path typed into its
// file name field, then Return.
void ChooseFileWhenAsked(const std::string& path) {
  WhenModalShows<QFileDialog>([path](QFileDialog& chooser) {
    WaitFor([&] { return chooser.windowHandle() != nullptr && chooser.windowHandle()->isExposed(); });
    QLineEdit* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) {
      chooser.reject();
      return;
    }
    TypeInto(name, QString::fromStdString(path));
    Key(name, Qt::Key_Return);
  });
}

// Longitude and latitude (JGD2011) of a projected point by cs2cs, from the
// system of that EPSG code; EPSG axis order: northing, easting in.
bool ToLonLat(int epsg, double easting, double northing, double* lon, double* lat) {
  char line[200];
  std::snprintf(line, sizeof line, "echo '%.6f %.6f' | cs2cs -f %%.11f EPSG:%d EPSG:6668", northing, easting, epsg);
  return std::sscanf(Shell(line).c_str(), "%lf %lf", lat, lon) == 2;
}
// And back: a JGD2011 longitude and latitude as (easting, northing).
bool FromLonLat(int epsg, double lon, double lat, double* easting, double* northing) {
  char line[200];
  std::snprintf(line, sizeof line, "echo '%.11f %.11f' | cs2cs -f %%.6f EPSG:6668 EPSG:%d", lat, lon, epsg);
  return std::sscanf(Shell(line).c_str(), "%lf %lf", northing, easting) == 2;
}

// The ground distance in metres between two longitude/latitude positions.
double MetresApart(double lon1, double lat1, double lon2, double lat2) {
  const double dx = (lon1 - lon2) * kMetresPerDegree * std::cos(lat1 * M_PI / 180);
  const double dy = (lat1 - lat2) * kMetresPerDegree;
  return std::hypot(dx, dy);
}

// The first point ("POINT (x y)", "POINT Z (x y z)") ogrinfo reads from a file.
bool OgrPoint(const std::string& file, double* x, double* y) {
  const std::string out = Shell("ogrinfo -ro -al -q '" + file + "'");
  const size_t at = out.find("POINT");
  if (at == std::string::npos) return false;
  const size_t open = out.find('(', at);
  return open != std::string::npos && std::sscanf(out.c_str() + open, "(%lf %lf", x, y) == 2;
}

// The EPSG code gdalsrsinfo finds for a .prj; 0 when none.
int PrjEpsg(const std::string& prj) {
  const std::string out = Shell("gdalsrsinfo -e '" + prj + "'");
  const size_t at = out.find("EPSG:");
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 5);
}

// A photo made by gdal_translate and tagged by exiftool with the position;
// the position as exiftool reads it back.
std::string TaggedPhoto(TestScratch& scratch, const std::string& name, double* lon, double* lat) {
  std::string ppm = "P6\n8 8\n255\n";
  ppm.append(192, '\x80');
  const std::string source = scratch.Write(name + ".ppm", ppm), photo = scratch.Path(name + ".jpg");
  Shell("gdal_translate -q -of JPEG '" + source + "' '" + photo + "'");
  char tags[200];
  std::snprintf(tags, sizeof tags, "-GPSLatitude=%.10f -GPSLatitudeRef=N -GPSLongitude=%.10f -GPSLongitudeRef=E",
                *lat, *lon);
  Shell("exiftool -q -overwrite_original " + std::string(tags) + " '" + photo + "'");
  EXPECT_EQ(std::sscanf(Shell("exiftool -n -s3 -GPSLongitude -GPSLatitude '" + photo + "'").c_str(), "%lf %lf", lon, lat),
            2);
  return photo;
}

// A GeoTIFF of one orange colour made by gdal_translate, in the system of
// the EPSG code over the rectangle (west, north, east, south); with
// worldFile a plain TIFF beside its .tfw instead.
std::string OrangeGeoTiff(TestScratch& scratch, const std::string& name, int epsg, double w, double n, double e,
                          double s, bool worldFile) {
  std::string ppm = "P6\n250 250\n255\n";
  for (int i = 0; i < 250 * 250; ++i) ppm += "\xF0\x82\x14";
  const std::string source = scratch.Write(name + ".ppm", ppm), tif = scratch.Path(name + ".tif");
  char command[600];
  std::snprintf(command, sizeof command, "gdal_translate -q -of GTiff -a_srs EPSG:%d -a_ullr %.3f %.3f %.3f %.3f %s '%s' '%s'",
                epsg, w, n, e, s, worldFile ? "-co PROFILE=BASELINE -co TFW=YES" : "", source.c_str(), tif.c_str());
  Shell(command);
  if (worldFile) fs::remove(tif + ".aux.xml");
  return tif;
}

// The corners of a raster as gdalinfo gives them, in its own system.
std::vector<std::pair<double, double>> GdalCorners(const std::string& tif) {
  const std::string out = Shell("gdalinfo '" + tif + "'");
  std::vector<std::pair<double, double>> corners;
  for (const char* name : {"Upper Left", "Upper Right", "Lower Right", "Lower Left"}) {
    const size_t at = out.find(name);
    double x = 0, y = 0;
    if (at != std::string::npos && std::sscanf(out.c_str() + out.find('(', at), "( %lf, %lf", &x, &y) == 2)
      corners.emplace_back(x, y);
  }
  return corners;
}

bool Orange(QRgb c) { return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 80; }

// How the project is made: the area source and what goes with it.
enum class Way { kKml, kUrl, kBase };

struct Row {
  const char* name;
  Way way;
  int zone;                 // the dialog's 座標系 index: 0 経緯度座標, 1 to 19 the zones
  double lon, lat;          // where the point goes (the photo's position)
  int expectedEpsg;         // the .prj's system; 0 for paper (no .prj)
  // The inputs of the row, made in the scratch folder: the KML, address or
  // base; a background image and the zone to pick for it in the list (0:
  // the one the list reads from the image).
  std::function<std::string(TestScratch&)> source;
  std::function<std::string(TestScratch&)> background;
  int pickZone = 0;
  // The area the project must open on, in longitude and latitude (west,
  // south, east, north): its centre at the view's centre within a pixel,
  // all of it on the map. All 0 when the row does not check the view.
  double area[4] = {0, 0, 0, 0};
};

// The survey layer's definition of every row's project.
constexpr const char* kDefinition = "レイヤー名,調査\n文字入力項目,メモ\nメモ,String\n";

class WalkNewProjectWays : public AcceptanceWalk {
 protected:
  // The background image put on the list through ">>" and 追加..., its
  // zone picked from 「系」の指定 when the row says so.
  void ListBackground(QDialog& dialog, const std::string& image, int pickZone, const std::string& shot) {
    QAbstractButton* registerBox = ButtonNamed(&dialog, QStringLiteral("他の座標付画像データ(GeoTiff等）を登録する"));
    ASSERT_NE(registerBox, nullptr);
    if (!registerBox->isChecked()) Click(registerBox, QPoint(8, registerBox->height() / 2));
    EXPECT_TRUE(registerBox->isChecked());
    bool listed = false;
    WhenModalShows<QDialog>([&](QDialog& list) {
      listed = true;
      ChooseFileWhenAsked(image);
      Click(ButtonNamed(&list, QStringLiteral("追加...")));
      QTreeWidget* rows = list.findChild<QTreeWidget*>();
      ASSERT_NE(rows, nullptr);
      ASSERT_EQ(rows->topLevelItemCount(), 1);
      if (pickZone > 0) {
        rows->setFocus();
        Click(rows->viewport(), rows->visualItemRect(rows->topLevelItem(0)).center());
        QAbstractButton* zoneButton = ButtonNamed(&list, QStringLiteral("「系」の指定"));
        ASSERT_NE(zoneButton, nullptr);
        EXPECT_TRUE(ChooseFromMenu(zoneButton, QString::asprintf("平面直角座標 %d 系", pickZone)));
        EXPECT_EQ(rows->topLevelItem(0)->text(2), QString::asprintf("%02d系", pickZone));
      }
      ShotOfDialog(list, shot + "-list");
      Click(ButtonNamed(&list, QStringLiteral("OK")));
    });
    Click(ButtonNamed(&dialog, QStringLiteral(">>")));
    EXPECT_TRUE(listed) << "the background-image list never showed";
  }

  // Fills the dialog as the row says and builds "made.orv".
  void MakeProject(CVelunorDlg& window, const Row& row, const std::string& sourceText, const std::string& image) {
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      TypeInto(RowField(dialog, QStringLiteral("編集された定義ファイル（テキスト形式）"))->findChild<QLineEdit*>(),
               QString::fromStdString(scratch.Write("def.txt", kDefinition)));
      TypeInto(RowField(dialog, QStringLiteral("プロジェクトファイル保存先"))->findChild<QLineEdit*>(),
               QString::fromStdString(scratch.Path("made/made.orv")));
      ChooseZone(qobject_cast<QComboBox*>(RowField(dialog, QStringLiteral("座標系"))), row.zone);
      const QString radio[] = {QStringLiteral("データ領域指定KMLファイル"), QStringLiteral("データ領域指定URL"),
                               QStringLiteral("任意の座標のCADデータ・画像ファイルをベースにする")};
      QAbstractButton* source = ButtonNamed(&dialog, radio[static_cast<int>(row.way)]);
      ASSERT_NE(source, nullptr);
      Click(source, QPoint(8, source->height() / 2));
      EXPECT_TRUE(source->isChecked());
      if (row.way == Way::kKml) TypeInto(RowField(dialog, QStringLiteral("KML"))->findChild<QLineEdit*>(),
                                         QString::fromStdString(sourceText));
      if (row.way == Way::kUrl) TypeInto(qobject_cast<QLineEdit*>(RowField(dialog, QStringLiteral("URL"))),
                                         QString::fromStdString(sourceText));
      if (row.way == Way::kBase) TypeInto(RowField(dialog, QStringLiteral("CAD・画像"))->findChild<QLineEdit*>(),
                                          QString::fromStdString(sourceText));
      QAbstractButton* registerBox = ButtonNamed(&dialog, QStringLiteral("他の座標付画像データ(GeoTiff等）を登録する"));
      if (!image.empty()) {
        ListBackground(dialog, image, row.pickZone, std::string("new-project-ways-") + row.name);
      } else if (registerBox != nullptr && registerBox->isChecked()) {
        Click(registerBox, QPoint(8, registerBox->height() / 2));
      }
      ShotOfDialog(dialog, std::string("new-project-ways-") + row.name + "-1-dialog");
      Click(ButtonNamed(&dialog, QStringLiteral("実行する")));
      EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made/made.orv")); }, 20000)) << row.name;
    });
  }

  void OpenMadeAtStart() {
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", scratch.Wide("made/made.orv").c_str());
    QyResetProfileStore();
  }

  // The exported files of the made project's folder with that extension.
  std::vector<fs::path> Exported(const std::string& extension) {
    return FilesWithExtension(scratch.Path("made"), extension);
  }

  // Clears what the previous row left.
  void ClearMade() {
    fs::remove_all(scratch.Path("made"));
    fs::create_directories(scratch.Path("made"));
    boxes.texts.clear();
  }
};

// The map opens on the area: its centre (in zone IX by cs2cs) at the
// middle of the map within a pixel, its corners all on the map.
void CheckOpensOnTheArea(MapCtrlViewWidget& map, const double area[4]) {
  double cx = 0, cy = 0;
  ASSERT_TRUE(FromLonLat(6677, (area[0] + area[2]) / 2, (area[1] + area[3]) / 2, &cx, &cy));
  _FPOINT middle;
  ASSERT_TRUE(map.View()->ClientToData(map.width() / 2, map.height() / 2, &middle));
  const double pixel = map.View()->PixelsToDataLength(1, 1);
  std::printf("view centre %.3f %.3f, area centre %.3f %.3f, a pixel %.3f m\n", middle.x, middle.y, cx, cy, pixel);
  EXPECT_LT(std::hypot(middle.x - cx, middle.y - cy), pixel) << "the view's centre is off the area's centre";
  for (int corner = 0; corner < 4; ++corner) {
    double x = 0, y = 0;
    ASSERT_TRUE(FromLonLat(6677, area[corner & 1 ? 2 : 0], area[corner & 2 ? 3 : 1], &x, &y));
    POINT at{};
    ASSERT_TRUE(map.View()->DataToClient(_FPOINT(x, y), &at));
    EXPECT_TRUE(map.rect().adjusted(-1, -1, 1, 1).contains(at.x, at.y)) << "an area corner off the map: " << at.x << "," << at.y;
  }
}

// Places the survey point of a photo through the pane's 編集 menu.
void PointFromPhoto(CVelunorDlg& dialog, const std::string& photo) {
  QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
  ASSERT_NE(edit, nullptr);
  ChooseFileWhenAsked(photo);
  EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("写真から調査点を作成...")));
}

// Exports the survey layer through the map's 出力 menu.
void ExportKmlAndShapefile(CVelunorDlg& dialog) {
  QAbstractButton* out = ButtonNamed(&dialog, QStringLiteral("出力"));
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("KML 出力")));
  EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("シェープファイル出力")));
}

// The centre of the KML area and of the address's page, near Tokyo Station.
constexpr double kLon = 139.7725, kLat = 35.689;

std::string AreaKml(TestScratch& scratch) {
  // The area polygon written as GeoJSON and turned into KML by ogr2ogr.
  const std::string geojson = scratch.Write(
      "area.geojson",
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"Name":"範囲"},)"
      R"("geometry":{"type":"Polygon","coordinates":[[[139.768,35.686],[139.777,35.686],[139.777,35.692],)"
      R"([139.768,35.692],[139.768,35.686]]]}}]})");
  const std::string kml = scratch.Path("area.kml");
  Shell("ogr2ogr -f KML '" + kml + "' '" + geojson + "'");
  return kml;
}

std::string Url(TestScratch&) { return "https://maps.gsi.go.jp/#16/35.689000/139.772500/"; }

// A zone IX square of 1,000 m around the centre as a GeoTIFF.
std::string ZoneNineImage(TestScratch& scratch, bool worldFile) {
  double x = 0, y = 0;
  EXPECT_TRUE(FromLonLat(6677, kLon, kLat, &x, &y));
  return OrangeGeoTiff(scratch, worldFile ? "zone9-tfw" : "zone9", 6677, x - 500, y + 500, x + 500, y - 500,
                       worldFile);
}
// The zone IX image in 16 bits a sample, as gdal_translate makes it.
std::string ZoneNineImage16(TestScratch& scratch) {
  const std::string eight = ZoneNineImage(scratch, false), sixteen = scratch.Path("zone9-16.tif");
  Shell("gdal_translate -q -ot UInt16 -scale 0 255 0 65535 '" + eight + "' '" + sixteen + "'");
  return sixteen;
}
// The zone IX area as a square in zone XII (JGD2011).
std::string ZoneTwelveImage(TestScratch& scratch) {
  double x = 0, y = 0;
  EXPECT_TRUE(FromLonLat(6680, kLon, kLat, &x, &y));
  return OrangeGeoTiff(scratch, "zone12", 6680, x - 500, y + 500, x + 500, y - 500, false);
}
// The zone IX area in UTM zone 54 (JGD2011).
std::string UtmImage(TestScratch& scratch) {
  double x = 0, y = 0;
  EXPECT_TRUE(FromLonLat(6690, kLon, kLat, &x, &y));
  return OrangeGeoTiff(scratch, "utm54", 6690, x - 500, y + 500, x + 500, y - 500, false);
}
// The zone IX image as a PNG with a world file and a .prj: gdal_translate
// writes the PNG and its world file (named .wld, kept under the PNG's own
// name .pgw), gdalsrsinfo the .prj.
std::string ZoneNinePng(TestScratch& scratch) {
  const std::string tif = ZoneNineImage(scratch, false), png = scratch.Path("zone9.png");
  Shell("gdal_translate -q -of PNG -co WORLDFILE=YES '" + tif + "' '" + png + "' && mv '" + scratch.Path("zone9.wld") +
        "' '" + scratch.Path("zone9.pgw") + "' && gdalsrsinfo -o wkt1_esri EPSG:6677 > '" + scratch.Path("zone9.prj") + "'");
  fs::remove(png + ".aux.xml");
  return png;
}
// The same area as a square in zone VI.
std::string ZoneSixImage(TestScratch& scratch) {
  double x = 0, y = 0;
  EXPECT_TRUE(FromLonLat(6674, kLon, kLat, &x, &y));
  return OrangeGeoTiff(scratch, "zone6", 6674, x - 500, y + 500, x + 500, y - 500, false);
}

// A DXF drawing in zone IX written by ezdxf: a cross of lines over the
// point.
std::string ZoneNineDrawing(TestScratch& scratch) {
  double x = 0, y = 0;
  EXPECT_TRUE(FromLonLat(6677, kLon, kLat, &x, &y));
  char script[800];
  std::snprintf(script, sizeof script,
                "import ezdxf\nd = ezdxf.new()\nm = d.modelspace()\n"
                "m.add_line((%.3f, %.3f), (%.3f, %.3f), dxfattribs={'layer': 'ROAD', 'color': 1})\n"
                "m.add_line((%.3f, %.3f), (%.3f, %.3f), dxfattribs={'layer': 'ROAD', 'color': 1})\n"
                "d.saveas('%s')\n",
                x - 300, y, x + 300, y, x, y - 300, x, y + 300, scratch.Path("plan.dxf").c_str());
  const std::string py = scratch.Write("plan.py", script);
  Shell("/usr/bin/python3 '" + py + "'");
  return scratch.Path("plan.dxf");
}

// A plain JPEG without any georeference, made by gdal_translate.
std::string PlainJpeg(TestScratch& scratch) {
  std::string ppm = "P6\n400 300\n255\n";
  for (int i = 0; i < 400 * 300; ++i) ppm += "\xE0\xE0\xC8";
  const std::string source = scratch.Write("sheet.ppm", ppm);
  Shell("gdal_translate -q -of JPEG '" + source + "' '" + scratch.Path("sheet.jpg") + "'");
  return scratch.Path("sheet.jpg");
}

const Row kRows[] = {
    {"kml-area", Way::kKml, 9, 139.7725, 35.689, 6677, AreaKml, nullptr, 0, {139.768, 35.686, 139.777, 35.692}},
    // 1:9000: a square of 2,700 m of ground around the page's centre.
    {"map-url", Way::kUrl, 9, 139.7741, 35.6897, 6677, Url, nullptr, 0,
     {kLon - 1350 / (kMetresPerDegree * std::cos(kLat * M_PI / 180)), kLat - 1350 / kMetresPerDegree,
      kLon + 1350 / (kMetresPerDegree * std::cos(kLat * M_PI / 180)), kLat + 1350 / kMetresPerDegree}},
    {"url-geotiff-zone9", Way::kUrl, 9, 139.7712, 35.6883, 6677, Url,
     [](TestScratch& s) { return ZoneNineImage(s, false); }},
    {"url-tfw-zone9-picked", Way::kUrl, 9, 139.7712, 35.6883, 6677, Url,
     [](TestScratch& s) { return ZoneNineImage(s, true); }, 9},
    {"url-geotiff-zone6", Way::kUrl, 9, 139.7712, 35.6883, 6677, Url, ZoneSixImage},
    {"dxf-zone9", Way::kBase, 9, 139.7731, 35.6894, 2451, ZoneNineDrawing, nullptr},
    {"dxf-degrees-paper", Way::kBase, 0, 0, 0, 0, ZoneNineDrawing, nullptr},
    {"jpeg-paper", Way::kBase, 9, 0, 0, 0, PlainJpeg, nullptr},
    // An image base lies where its own georeference puts it: GeoTIFF keys
    // in 8 and 16 bits, another zone than the dialog's, UTM, a world file
    // in the dialog's zone, a PNG with a world file and a .prj.
    {"geotiff-base-zone9", Way::kBase, 9, 139.7712, 35.6883, 6677, [](TestScratch& s) { return ZoneNineImage(s, false); },
     nullptr},
    {"geotiff16-base-zone9", Way::kBase, 9, 139.7712, 35.6883, 6677, ZoneNineImage16, nullptr},
    {"geotiff-base-zone12", Way::kBase, 9, 139.7712, 35.6883, 6680, ZoneTwelveImage, nullptr},
    // A UTM picture is no system a new project is made in: paper, and the
    // user is told.
    {"geotiff-base-utm54-paper", Way::kBase, 9, 0, 0, 0, UtmImage, nullptr},
    {"tfw-base-zone9", Way::kBase, 9, 139.7712, 35.6883, 6677, [](TestScratch& s) { return ZoneNineImage(s, true); },
     nullptr},
    {"png-pgw-base-zone9", Way::kBase, 9, 139.7712, 35.6883, 6677, ZoneNinePng, nullptr},
};

TEST_F(WalkNewProjectWays, EveryWayPutsThePointWhereItsLongitudeAndLatitudeIs) {
  if (std::system("command -v ogrinfo cs2cs gdal_translate gdalsrsinfo exiftool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdal-bin, proj-bin or exiftool is missing";
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ClearMade();
    const std::string source = row.source(scratch);
    const std::string image = row.background ? row.background(scratch) : std::string();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", plat::FromUtf8(project.string()).c_str());
    QyWriteProfileString(u"BkImageDlg", nullptr, nullptr);  // each row starts with an empty list
    QyResetProfileStore();
    RunProgram([&](CVelunorDlg& window) { MakeProject(window, row, source, image); });
    ASSERT_TRUE(fs::exists(scratch.Path("made/made.orv")));
    // A georeferenced picture put on paper is said to be, with the reason.
    if (std::string(row.name).find("utm") != std::string::npos)
      EXPECT_NE(LastPopupNoticeText().find(u"用紙"), std::u16string::npos) << plat::ToUtf8(LastPopupNoticeText());
    OpenMadeAtStart();
    double lon = row.lon, lat = row.lat;
    const std::string photo = row.expectedEpsg ? TaggedPhoto(scratch, row.name, &lon, &lat) : std::string();
    _FPOINT placed;
    RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
      DbListWnd& pane = dialog.GetDbListWnd()->Pane();
      ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
      OrvLayer* survey = pane.GetSurveyLayer();
      if (row.area[2] > row.area[0]) CheckOpensOnTheArea(*map, row.area);
      const int before = survey->GetCount(kOrvKindPoint, 1);
      if (row.expectedEpsg) {
        PointFromPhoto(dialog, photo);
      } else {
        // On paper: 新規点 and a tap on the middle of the map.
        QAbstractButton* newPoint = ButtonNamed(&dialog, QStringLiteral("新規点"));
        ASSERT_NE(newPoint, nullptr);
        Click(newPoint);
        Click(map, map->rect().center());
      }
      ASSERT_TRUE(WaitFor([&] { return survey->GetCount(kOrvKindPoint, 1) == before + 1; })) << "no point placed";
      const OrvPointRecord* point = survey->GetPoint(survey->GetCount(kOrvKindPoint, 1), 0);
      ASSERT_NE(point, nullptr);
      placed = _FPOINT(point->P[0], point->P[1]);
      WaitFor([] { return false; }, 300);
      Shot(std::string("new-project-ways-") + row.name + "-2-point");
      // A background image lies where gdalinfo puts its corners: orange
      // just inside each corner, not just outside.
      // A georeferenced base image likewise.
      const bool placedBase = row.way == Way::kBase && row.expectedEpsg != 0 && !source.ends_with(".dxf");
      const std::string drawnImage = placedBase ? source : image;
      if (placedBase) {
        // The base opens on its own extent: one step out shows its edges
        // clear of the map's overview.
        Click(ButtonNamed(&dialog, QStringLiteral("縮小")));
        WaitFor([] { return false; }, 300);
        Shot(std::string("new-project-ways-") + row.name + "-2-zoomed-out");
      }
      if (!drawnImage.empty()) {
        const int imageEpsg =
            row.pickZone || (placedBase && PrjEpsg(drawnImage) == 0) ? row.expectedEpsg : PrjEpsg(drawnImage);
        const QImage drawn = map->grab().toImage();
        const std::vector<std::pair<double, double>> corners = GdalCorners(drawnImage);
        ASSERT_EQ(corners.size(), 4u);
        double cx = 0, cy = 0;
        std::vector<QPoint> onScreen;
        for (const auto& [x, y] : corners) {
          double lon1 = 0, lat1 = 0, e = 0, n = 0;
          ASSERT_TRUE(ToLonLat(imageEpsg ? imageEpsg : 6677, x, y, &lon1, &lat1));
          // The map is in the base's own system, else in zone IX.
          ASSERT_TRUE(FromLonLat(placedBase ? row.expectedEpsg : 6677, lon1, lat1, &e, &n));
          POINT at{};
          ASSERT_TRUE(map->View()->DataToClient(_FPOINT(e, n), &at));
          onScreen.emplace_back(at.x, at.y);
          cx += at.x / 4.0, cy += at.y / 4.0;
        }
        for (const QPoint& corner : onScreen) {
          const double dx = cx - corner.x(), dy = cy - corner.y(), d = std::hypot(dx, dy);
          const QPoint inside(corner.x() + std::lround(4 * dx / d), corner.y() + std::lround(4 * dy / d));
          const QPoint outside(corner.x() - std::lround(4 * dx / d), corner.y() - std::lround(4 * dy / d));
          // A base opens on its own extent: its edges may lie on the map's.
          ASSERT_TRUE(drawn.rect().contains(inside) && (placedBase || drawn.rect().contains(outside)));
          EXPECT_TRUE(Orange(drawn.pixel(inside))) << "inside the corner at " << corner.x() << "," << corner.y();
          if (drawn.rect().contains(outside))
            EXPECT_FALSE(Orange(drawn.pixel(outside))) << "outside the corner at " << corner.x() << "," << corner.y();
        }
      }
      ExportKmlAndShapefile(dialog);
      Shot(std::string("new-project-ways-") + row.name + "-3-exported");
    });

    const std::vector<fs::path> shp = Exported(".shp"), kml = Exported(".kml"), prj = Exported(".prj");
    ASSERT_EQ(shp.size(), 1u) << "the Shapefile was not written";
    double x = 0, y = 0;
    ASSERT_TRUE(OgrPoint(shp[0].string(), &x, &y)) << Shell("ogrinfo -ro -al -q '" + shp[0].string() + "'");
    if (row.expectedEpsg == 0) {
      // Paper: the Shapefile holds the millimetres of the sheet and no
      // system; no KML of invented longitudes and latitudes is written, and
      // the user is told why.
      EXPECT_TRUE(prj.empty()) << "a paper layer got a .prj";
      EXPECT_NEAR(x, placed.x, 1e-6);
      EXPECT_NEAR(y, placed.y, 1e-6);
      EXPECT_TRUE(kml.empty()) << "a KML of paper coordinates was written";
      bool told = false;
      for (const std::u16string& text : boxes.texts) told |= text.find(u"KML") != std::u16string::npos;
      EXPECT_TRUE(told) << "no message about the KML";
      continue;
    }
    ASSERT_EQ(prj.size(), 1u);
    EXPECT_EQ(PrjEpsg(prj[0].string()), row.expectedEpsg) << TestScratch::ReadFile(prj[0].string());
    double shpLon = 0, shpLat = 0;
    ASSERT_TRUE(ToLonLat(PrjEpsg(prj[0].string()), x, y, &shpLon, &shpLat));
    std::printf("%s: placed %.9f %.9f, Shapefile %.3f %.3f -> %.9f %.9f (%.4f m)\n", row.name, lon, lat, x, y,
                shpLon, shpLat, MetresApart(shpLon, shpLat, lon, lat));
    EXPECT_LT(MetresApart(shpLon, shpLat, lon, lat), 0.01) << "the Shapefile's point";
    ASSERT_EQ(kml.size(), 1u);
    double kmlLon = 0, kmlLat = 0;
    EXPECT_TRUE(OgrPoint(kml[0].string(), &kmlLon, &kmlLat)) << Shell("ogrinfo -ro -al -q '" + kml[0].string() + "'");
    EXPECT_LT(MetresApart(kmlLon, kmlLat, lon, lat), 0.01) << "the KML's point";
  }
}


// A DXF base of capital-letter TEXTs in four heights and two rotations
// (written by ezdxf), drawn on the map at 1:1000 and 1:2500: a DXF text
// height is the height of the capitals, and they stand as high on the
// ground as the reference renderer draws them, ezdxf's drawing add-on with
// matplotlib (tests/data/app/dxf_text_reference.py), within 5 % and a
// pixel, measured alike on both: the ink across the baseline in the window
// of the second and third letters of "HHH" (the first holds the point's own
// mark on the map).
TEST_F(WalkNewProjectWays, DxfTextCapitalsStandAsHighAsTheReferenceRendererDrawsThem) {
  if (std::system("command -v ogrinfo cs2cs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin or proj-bin is missing";
  ClearMade();
  double x0 = 0, y0 = 0;
  ASSERT_TRUE(FromLonLat(6677, kLon, kLat, &x0, &y0));
  struct Placed {
    double height, dx, dy, angle;
  } const placed[] = {{6, -60, 20, 0}, {12, -60, -50, 30}, {15, -150, 60, 0}, {30, 30, -110, 30}};
  std::string script = "import ezdxf\nd = ezdxf.new()\nm = d.modelspace()\n";
  char line[300];
  for (const Placed& p : placed) {
    std::snprintf(line, sizeof line,
                  "m.add_text('HHH', height=%.1f, rotation=%.1f, dxfattribs={'layer': 'TEXT', 'color': 7, "
                  "'insert': (%.3f, %.3f)})\n",
                  p.height, p.angle, x0 + p.dx, y0 + p.dy);
    script += line;
  }
  // A cyan frame around the texts gives the drawing its extent.
  std::snprintf(line, sizeof line,
                "m.add_lwpolyline([(%.3f, %.3f), (%.3f, %.3f), (%.3f, %.3f), (%.3f, %.3f)], close=True, "
                "dxfattribs={'layer': 'FRAME', 'color': 4})\nd.saveas('%s')\n",
                x0 - 160, y0 - 120, x0 + 160, y0 - 120, x0 + 160, y0 + 120, x0 - 160, y0 + 120,
                scratch.Path("texts.dxf").c_str());
  script += line;
  Shell("/usr/bin/python3 '" + scratch.Write("texts.py", script) + "'");
  const std::string drawing = scratch.Path("texts.dxf");
  ASSERT_TRUE(fs::exists(drawing));

  // ogrinfo's texts: the insertion point, the height and the angle of each.
  struct Text {
    double x, y, height, angle;
  };
  std::vector<Text> texts;
  std::istringstream info(Shell("ogrinfo -ro -al -q -where \"Layer='TEXT'\" '" + drawing + "'"));
  double height = 0, angle = 0;
  for (std::string l; std::getline(info, l);) {
    if (l.find("LABEL(") != std::string::npos) {
      const size_t s = l.find(",s:"), a = l.find(",a:");
      height = s == std::string::npos ? 0 : std::atof(l.c_str() + s + 3);
      angle = a == std::string::npos ? 0 : std::atof(l.c_str() + a + 3);
    }
    if (const size_t at = l.find("POINT"); at != std::string::npos) {
      double x = 0, y = 0;
      if (std::sscanf(l.c_str() + l.find('(', at), "(%lf %lf", &x, &y) == 2) texts.push_back({x, y, height, angle});
    }
  }
  ASSERT_EQ(texts.size(), std::size(placed)) << "ogrinfo did not read the texts";

  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"BkImageDlg", nullptr, nullptr);
  QyResetProfileStore();
  const Row base{"dxf-texts", Way::kBase, 9, 0, 0, 0, nullptr, nullptr};
  RunProgram([&](CVelunorDlg& window) { MakeProject(window, base, drawing, std::string()); });
  ASSERT_TRUE(fs::exists(scratch.Path("made/made.orv")));
  OpenMadeAtStart();
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    QAbstractButton* scale = ButtonNamed(&dialog, QStringLiteral("縮尺"));
    ASSERT_NE(scale, nullptr);
    int measured = 0;
    for (const char* denominator : {"1000", "2500"}) {
      SCOPED_TRACE(std::string("1/") + denominator);
      EXPECT_TRUE(ChooseFromMenu(scale, QStringLiteral("1/") + QString::fromLatin1(denominator)));
      WaitFor([] { return false; }, 500);
      const QImage drawn = map->grab().toImage();
      Shot(std::string("new-project-ways-dxf-texts-") + denominator);
      const double pixel = map->View()->PixelsToDataLength(1, 1);
      _FPOINT topLeft, bottomRight;
      ASSERT_TRUE(map->View()->ClientToData(0, 0, &topLeft));
      ASSERT_TRUE(map->View()->ClientToData(drawn.width(), drawn.height(), &bottomRight));
      // The reference renderer over the same ground at the same pixel size.
      std::istringstream reference(Shell("/usr/bin/python3 '" + std::string(VELUNOR_SOURCE_DIR) +
                                         "/tests/data/app/dxf_text_reference.py' '" + drawing + "' " +
                                         std::to_string(topLeft.x) + " " + std::to_string(bottomRight.y) + " " +
                                         std::to_string(bottomRight.x) + " " + std::to_string(topLeft.y) + " " +
                                         std::to_string(pixel) + " '" + scratch.Path("reference.png") + "'"));
      std::map<long, double> referenceInk;  // by the height in centimetres
      for (double h = 0, ink = 0; reference >> h >> ink;) referenceInk[std::lround(h * 100)] = ink;
      ASSERT_EQ(referenceInk.size(), std::size(placed)) << "the reference renderer measured no texts";
      for (const Text& t : texts) {
        const double a = t.angle * M_PI / 180, ux = std::cos(a), uy = std::sin(a), nx = -uy, ny = ux;
        // Measured where the window of the second and third letters is all
        // on the map and two pixels high at least.
        bool inside = t.height > 20 * pixel;
        for (const double along : {1.05, 3.2})
          for (const double up : {-0.5, 1.5}) {
            const double x = t.x + (along * ux + up * nx) * t.height, y = t.y + (along * uy + up * ny) * t.height;
            inside = inside && x > topLeft.x && x < bottomRight.x && y < topLeft.y && y > bottomRight.y;
          }
        if (!inside) continue;
        double low = 1e9, high = -1e9;
        for (int py = 0; py < drawn.height(); ++py)
          for (int px = 0; px < drawn.width(); ++px) {
            const QRgb c = drawn.pixel(px, py);
            if (qRed(c) + qGreen(c) + qBlue(c) >= 500) continue;
            _FPOINT at;
            map->View()->ClientToData(px, py, &at);
            const double along = (at.x - t.x) * ux + (at.y - t.y) * uy, up = (at.x - t.x) * nx + (at.y - t.y) * ny;
            if (along < 1.05 * t.height || along > 3.2 * t.height || up < -0.5 * t.height || up > 1.5 * t.height)
              continue;
            low = std::min(low, up), high = std::max(high, up);
          }
        const double inked = high - low + pixel, expected = referenceInk[std::lround(t.height * 100)];
        std::printf("text %.0f m at %.0f degrees, 1/%s: capitals %.2f m, the reference renderer's %.2f m (a pixel "
                    "%.3f m)\n",
                    t.height, t.angle, denominator, inked, expected, pixel);
        EXPECT_NEAR(inked, expected, 0.05 * expected + pixel)
            << "the text of " << t.height << " m at " << t.angle << " degrees";
        ++measured;
      }
    }
    EXPECT_GE(measured, 4) << "texts measured at the two scales";
  });
}

}  // namespace
}  // namespace new_project_ways
}  // namespace acceptance_walk

namespace acceptance_walk {
namespace new_project_ways {
namespace {

// A Shapefile typed into the background list's file chooser (">>",
// 追加...) is answered: the list takes pictures only, and says so naming the
// file; a file that is no picture at all is named too. Nothing is listed.
TEST_F(WalkNewProjectWays, AShapefileTypedIntoTheBackgroundListIsAnswered) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is missing";
  const std::string geojson = scratch.Write(
      "roads.geojson",
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":1},)"
      R"("geometry":{"type":"LineString","coordinates":[[139.77,35.68],[139.78,35.69]]}}]})");
  const std::string shp = scratch.Path("roads.shp"), text = scratch.Write("notes.txt", "not a picture\n");
  Shell("ogr2ogr -f 'ESRI Shapefile' '" + shp + "' '" + geojson + "'");
  ASSERT_TRUE(fs::exists(shp)) << "ogr2ogr made no Shapefile";
  RunProgram([&](CVelunorDlg& window) {
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      QAbstractButton* registerBox = ButtonNamed(&dialog, QStringLiteral("他の座標付画像データ(GeoTiff等）を登録する"));
      ASSERT_NE(registerBox, nullptr);
      if (!registerBox->isChecked()) Click(registerBox, QPoint(8, registerBox->height() / 2));
      bool listed = false;
      WhenModalShows<QDialog>([&](QDialog& list) {
        listed = true;
        QTreeWidget* rows = list.findChild<QTreeWidget*>();
        ASSERT_NE(rows, nullptr);
        for (const std::string& typed : {shp, text}) {
          ChooseFileWhenAsked(typed);
          Click(ButtonNamed(&list, QStringLiteral("追加...")));
        }
        EXPECT_EQ(rows->topLevelItemCount(), 0);
        ShotOfDialog(list, "new-project-ways-shapefile-list");
        Click(ButtonNamed(&list, QStringLiteral("キャンセル")));
      });
      Click(ButtonNamed(&dialog, QStringLiteral(">>")));
      EXPECT_TRUE(listed) << "the background-image list never showed";
    });
  });
  bool shapefileAnswered = false, textAnswered = false;
  for (const std::u16string& said : boxes.texts) {
    shapefileAnswered = shapefileAnswered || (said.find(plat::FromUtf8(shp)) != std::u16string::npos &&
                                              said.find(u"シェープファイルは背景画像として登録できません") != std::u16string::npos);
    textAnswered = textAnswered || (said.find(plat::FromUtf8(text)) != std::u16string::npos &&
                                    said.find(u"画像ファイルとして読み込めないため登録できません") != std::u16string::npos);
  }
  EXPECT_TRUE(shapefileAnswered) << "the typed Shapefile was dropped without a word";
  EXPECT_TRUE(textAnswered) << "the typed text file was dropped without a word";
}

}  // namespace
}  // namespace new_project_ways
}  // namespace acceptance_walk
