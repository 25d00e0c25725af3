// The walk's photo-direction scene: a photo of the current survey point,
// tagged by exiftool with the place it was taken and its compass direction,
// gets its shooting direction from the attachment strip's "撮影方向を作図する":
// the two taps at the photo's position and at a target along its direction
// leave an arc of the survey layer from the one to the other, stored with the
// record's UID and the photo's path, and drawn on the map. The strip's menu
// draws, moves and deletes a direction with the hand (the prompt, the rubber
// band, the arrow or the node that carries the direction), resting the mouse
// on the photo marks its arc, and 写真から調査点を作成... gives each photo
// tagged with its direction an arc of five metres.
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

#include "acceptance_walk.h"
#include "app/gui/zq_status_bar.h"
#include "attrdb/orv_db.h"
#include "cs2cs_degrees.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer_records.h"
#include "survey/gui/attachment_strip_widget.h"
#include "survey/attachment_strip.h"
#include "survey/record_folders.h"
#include "walk_strip.h"
#include "walk_survey_map.h"

namespace acceptance_walk {
namespace walk_photo_direction {

// cs2cs of JGD2011 longitude and latitude to plane zone IX (easting, northing).
std::pair<double, double> Cs2csToPlane(const std::string& folder, double lon, double lat) {
  const std::string inputPath = folder + "/cs2cs-plane.txt";
  char line[96];
  std::snprintf(line, sizeof line, "%.10f %.10f\n", lat, lon);
  TestScratch::WriteBytes(inputPath, line);
  const std::string command = "cs2cs -f %.4f EPSG:6668 EPSG:6677 < '" + inputPath + "'";
  double north = 0, east = 0, h = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf %lf %lf", &north, &east, &h) != 3) north = east = 0;
    pclose(pipe);
  }
  return {east, north};
}


// The map's client pixels along the segment, from 20 % to 80 % of its length,
// that differ between the two pictures.
int ChangedAlong(const QImage& before, const QImage& after, QPoint from, QPoint to) {
  int changed = 0;
  for (int step = 2; step <= 8; ++step) {
    const QPoint at = from + (to - from) * step / 10;
    if (before.pixel(at) != after.pixel(at)) ++changed;
  }
  return changed;
}

// The guidance line of the status bar.
QString Prompt(CVelunorDlg& dialog) { return dialog.GetStatusBar()->PaneText(0); }

// The compass direction from the arc's first vertex to its last, in degrees.
double CompassOf(const std::vector<_FPOINT>& vertices) {
  const double degrees =
      std::atan2(vertices.back().x - vertices.front().x, vertices.back().y - vertices.front().y) * 180.0 / M_PI;
  return degrees < 0 ? degrees + 360 : degrees;
}

TEST_F(AcceptanceWalk, ThePhotosShootingDirectionIsDrawnWhereItsTagsSay) {
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &survey, &map);
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    const std::u16string uid = pane.GetCurrentUid();
    const int record = pane.GetCurrentRecord();
    ASSERT_FALSE(uid.empty());
    const OrvPointRecord* point = survey->GetPoint(record, 0);
    ASSERT_NE(point, nullptr);

    // The photo, taken at the point and looking 60 degrees east of north.
    const std::string folder = plat::ToUtf8(GetRecordFolderPath(survey, uid, record, 0));
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder);
    const std::string photo = folder + "/direction.jpg";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo), "JPEG"));
    const auto degrees = Cs2csToDegrees(scratch.Path(), {{point->P[0], point->P[1]}});
    ASSERT_EQ(degrees.size(), 1u);
    char tags[512];
    std::snprintf(tags, sizeof tags,
                  "exiftool -q -overwrite_original -GPSLatitude=%.9f -GPSLatitudeRef=N -GPSLongitude=%.9f "
                  "-GPSLongitudeRef=E -GPSImgDirection=60 -GPSImgDirectionRef=T '%s'",
                  degrees[0].second, degrees[0].first, photo.c_str());
    ASSERT_EQ(std::system(tags), 0) << tags;

    // Where the tags say, as exiftool reads them back.
    double lat = 0, lon = 0, direction = 0;
    const std::string read = Output("exiftool -n -s3 -GPSLatitude -GPSLongitude -GPSImgDirection '" + photo + "'");
    ASSERT_EQ(std::sscanf(read.c_str(), "%lf %lf %lf", &lat, &lon, &direction), 3) << read;
    const auto [east, north] = Cs2csToPlane(scratch.Path(), lon, lat);
    const double azimuth = direction * M_PI / 180.0;
    const _FPOINT from{east, north};
    const _FPOINT to{east + 20 * std::sin(azimuth), north + 20 * std::cos(azimuth)};
    MapCtrlView* view = map->View();
    const QPoint fromPixel = ClientPixel(view, from), toPixel = ClientPixel(view, to);
    ASSERT_TRUE(map->rect().contains(fromPixel) && map->rect().contains(toPixel));

    const int arcsBefore = survey->GetCount(kOrvKindArc, 0);
    const QImage before = map->grab().toImage();
    pane.StartPhotoDirection(u"direction.jpg");
    Click(map, fromPixel);
    Click(map, toPixel);
    Key(map, Qt::Key_Escape);

    // The arc runs from the photo's place along its direction,
    ASSERT_EQ(survey->GetCount(kOrvKindArc, 0), arcsBefore + 1);
    const int arc = survey->GetCount(kOrvKindArc, 0);
    std::vector<_FPOINT> vertices;
    survey->GetArcVertices(arc, vertices);
    ASSERT_EQ(vertices.size(), 2u);
    const double pixel = 2.0 * view->GetScaleDenominator() * 0.0254 / 96.0;  // two pixels in metres
    EXPECT_NEAR(vertices[0].x, from.x, pixel);
    EXPECT_NEAR(vertices[0].y, from.y, pixel);
    EXPECT_NEAR(vertices[1].x, to.x, pixel);
    EXPECT_NEAR(vertices[1].y, to.y, pixel);
    const double drawn = std::atan2(vertices[1].x - vertices[0].x, vertices[1].y - vertices[0].y) * 180.0 / M_PI;
    EXPECT_NEAR(drawn, direction, 2.0) << "the arc's compass direction";
    // stored with the record's UID and the photo's full path,
    OrvDb* arcs = survey->GetKindDb(kOrvKindArc);
    ASSERT_NE(arcs, nullptr);
    EXPECT_EQ(arcs->CellText(0, arc), uid);
    EXPECT_EQ(plat::ToUtf8(arcs->CellText(1, arc)), photo);
    EXPECT_EQ(FindPhotoDirectionArc(survey, uid, u"direction.jpg"), arc);
    // and drawn: the map changed along the line between the two places.
    ASSERT_TRUE(WaitFor([&] {
      const QImage after = map->grab().toImage();
      int changed = 0;
      for (int step = 2; step <= 8; ++step) {
        const QPoint at = fromPixel + (toPixel - fromPixel) * step / 10;
        if (before.pixel(at) != after.pixel(at)) ++changed;
      }
      return changed >= 5;
    })) << "the direction arc does not show on the map";
    Shot("photo-direction");
  });
}


TEST_F(AcceptanceWalk, TheStripDrawsMovesMarksAndDeletesAPhotosDirectionWithTwoTaps) {
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &survey, &map);
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    const std::u16string uid = pane.GetCurrentUid();
    const int record = pane.GetCurrentRecord();
    ASSERT_FALSE(uid.empty());
    const OrvPointRecord* point = survey->GetPoint(record, 0);
    ASSERT_NE(point, nullptr);

    // A photo of the record, as the camera left it: no direction of its own.
    const std::u16string folder = GetRecordFolderPath(survey, uid, record, 0);
    fs::create_directories(plat::ToUtf8(folder));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdU16String(folder + u"/hand.jpg"), "JPEG"));
    AttachmentStripWidget* strip = dialog.GetDbListWnd()->AttachmentStrip();
    ASSERT_NE(strip, nullptr);
    strip->Refresh(folder);
    strip->repaint();
    ASSERT_TRUE(WaitFor([&] { return StripItem(strip, u"hand.jpg") >= 0 && !strip->Cells().empty(); }));

    MapCtrlView* view = map->View();
    const QPoint centre = ClientPixel(view, _FPOINT(point->P[0], point->P[1]));
    ASSERT_TRUE(map->rect().contains(centre));
    OrvDb* nodes = survey->GetKindDb(kOrvKindNode);
    ASSERT_NE(nodes, nullptr);
    const int arcsBefore = survey->GetCount(kOrvKindArc, 0);

    // The first run draws the direction, the next two move it; CameraDir/Mode
    // chooses which node, if any, carries the direction instead of the arrow.
    struct Run {
      int mode;
      QPoint target;
    };
    const Run runs[] = {{0, QPoint(90, -60)}, {1, QPoint(-80, -70)}, {2, QPoint(100, 40)}};
    int arc = 0;
    for (const Run& run : runs) {
      SCOPED_TRACE("CameraDir/Mode " + std::to_string(run.mode));
      QyWriteProfileInt(u"CameraDir", u"Mode", run.mode);
      const QImage start = map->grab().toImage();
      const std::vector<QString> texts = ChooseFromStrip(strip, u"hand.jpg", QStringLiteral("撮影方向を作図する"));
      ASSERT_FALSE(texts.empty()) << "no menu on the photo";
      EXPECT_EQ(texts.front(), QStringLiteral("この写真を見る"));
      EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("撮影方向データを削除する")), arc > 0 ? 1 : 0);
      EXPECT_EQ(Prompt(dialog), QStringLiteral("撮影方向作図   撮影位置指定"));

      const QPoint from = centre, to = centre + run.target;
      ASSERT_TRUE(map->rect().contains(to));
      Click(map, from);
      EXPECT_EQ(Prompt(dialog), QStringLiteral("撮影方向作図   撮影対象位置指定"));
      // The rubber band follows the mouse from the photo's place.
      const QImage tapped = map->grab().toImage();
      MoveTo(map, to);
      EXPECT_TRUE(WaitFor([&] { return ChangedAlong(tapped, map->grab().toImage(), from, to) >= 5; }))
          << "no rubber band";
      Shot("photo-direction-band-" + std::to_string(run.mode));
      Click(map, to);
      // The right button steps back to the first tap, then ends the tool.
      for (int step = 0; step < 2; ++step) {
        SendMouse(map, QEvent::MouseButtonPress, to, Qt::RightButton, Qt::RightButton);
        SendMouse(map, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
      }
      EXPECT_FALSE(Prompt(dialog).startsWith(QStringLiteral("撮影方向作図"))) << "the tool did not end";

      ASSERT_EQ(survey->GetCount(kOrvKindArc, 0), arcsBefore + 1) << "one arc per photo";
      const int found = FindPhotoDirectionArc(survey, uid, u"hand.jpg");
      ASSERT_GT(found, 0);
      if (arc > 0) EXPECT_EQ(found, arc) << "the existing arc moves";
      arc = found;
      std::vector<_FPOINT> vertices;
      survey->GetArcVertices(arc, vertices);
      ASSERT_EQ(vertices.size(), 2u);
      const QPoint drawnFrom = ClientPixel(view, vertices.front()), drawnTo = ClientPixel(view, vertices.back());
      EXPECT_LE((drawnFrom - from).manhattanLength(), 2);
      EXPECT_LE((drawnTo - to).manhattanLength(), 2);
      // The arc's own arrow shows exactly when no node carries the direction.
      const int arrow = run.mode == 0 ? 1 : 0;
      EXPECT_EQ(survey->GetParamInt(u"@DispArrow", -1), arrow);
      for (int side = 0; side < 2; ++side) EXPECT_EQ(survey->GetDispFields(kOrvKindArc, side)->LDShape[2], arrow);
      if (run.mode != 0) {
        const OrvArcRecord* drawn = survey->GetArc(arc, 0);
        ASSERT_NE(drawn, nullptr);
        const int node = run.mode == 1 ? drawn->N1 : drawn->N2;
        EXPECT_EQ(nodes->GetCellInt(0, node, 0), 901);
        // The arc's direction, counter-clockwise from east, less 90 degrees.
        const double east = std::atan2(vertices.back().y - vertices.front().y,
                                       vertices.back().x - vertices.front().x) * 180.0 / M_PI;
        double stored = nodes->GetCellDouble(1, node, 0) - (east - 90.0);
        stored = std::remainder(stored, 360.0);
        EXPECT_NEAR(stored, 0.0, 0.01) << "the node's angle";
      }
      EXPECT_TRUE(WaitFor([&] { return ChangedAlong(start, map->grab().toImage(), from, to) >= 5; }))
          << "the direction does not show on the map";
      Shot("photo-direction-mode-" + std::to_string(run.mode));
    }
    QyWriteProfileInt(u"CameraDir", u"Mode", 0);

    // Resting the mouse on the photo marks its arc on the map, and leaving
    // the strip clears the mark.
    const OrvArcRecord* marked = survey->GetArc(arc, 0);
    ASSERT_NE(marked, nullptr);
    HandLeavesStrip(strip);
    EXPECT_EQ(marked->Flag & 1u, 0u);
    // The map as it settles without the mark.
    QImage unmarked;
    WaitFor([&] {
      const QImage now = map->grab().toImage();
      const bool settled = now == unmarked;
      unmarked = now;
      return settled;
    });
    const PaneRect& cell = strip->Cells()[static_cast<size_t>(StripItem(strip, u"hand.jpg"))];
    // The hand comes back from the map and rests on the photo.
    const QPoint onPhoto(cell.x + cell.w / 3, cell.y + cell.h / 3);
    QCursor::setPos(strip->mapToGlobal(onPhoto));
    MoveTo(strip, onPhoto);
    ASSERT_TRUE(WaitFor([&] { return (survey->GetArc(arc, 0)->Flag & 1u) != 0; })) << "resting gives no mark";
    std::vector<_FPOINT> vertices;
    survey->GetArcVertices(arc, vertices);
    const QPoint a = ClientPixel(view, vertices.front()), b = ClientPixel(view, vertices.back());
    EXPECT_TRUE(WaitFor([&] { return ChangedAlong(unmarked, map->grab().toImage(), a, b) >= 5; }))
        << "the marked arc looks as before";
    Shot("photo-direction-marked");
    QCursor::setPos(map->mapToGlobal(map->rect().center()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    EXPECT_TRUE(WaitFor([&] { return (survey->GetArc(arc, 0)->Flag & 1u) == 0; })) << "the mark stays";

    // 撮影方向データを削除する takes the arc away.
    const std::vector<QString> texts = ChooseFromStrip(strip, u"hand.jpg", QStringLiteral("撮影方向データを削除する"));
    EXPECT_FALSE(texts.empty());
    EXPECT_EQ(FindPhotoDirectionArc(survey, uid, u"hand.jpg"), 0);
    EXPECT_EQ(survey->GetArc(arc, 0), nullptr);
  });
}

// Types the names of the files of one folder into the file dialog once it
// shows and opens them.
void AnswerFilesDialog(const QString& folder, const QStringList& names, bool* chosen) {
  QFileDialog* files = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<QFileDialog*>(top); found != nullptr && found->isVisible()) files = found;
  if (files == nullptr) {
    QTimer::singleShot(100, [folder, names, chosen] { AnswerFilesDialog(folder, names, chosen); });
    return;
  }
  files->setDirectory(folder);
  QLineEdit* name = files->findChild<QLineEdit*>("fileNameEdit");
  QDialogButtonBox* buttons = files->findChild<QDialogButtonBox*>();
  QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (name == nullptr || open == nullptr) {
    files->reject();
    return;
  }
  QString typed;
  for (const QString& n : names) typed += "\"" + n + "\" ";
  name->setText(typed.trimmed());
  Shot("photo-direction-jpegpnt-files");
  *chosen = true;
  Click(open);
}

TEST_F(AcceptanceWalk, PhotosTaggedWithTheirDirectionBecomePointsWithFiveMetreArcs) {
  // The arcs as the first run left them: their vertices, UIDs and photos.
  struct Kept {
    std::vector<_FPOINT> vertices;
    std::u16string uid, photo;
  };
  std::vector<Kept> kept;
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &survey, &map);
    ASSERT_NO_FATAL_FAILURE(ChooseScale(dialog, QStringLiteral("1/500")));
    MapCtrlView* view = map->View();
    _FPOINT middle;
    ASSERT_TRUE(view->ClientToData(map->width() / 2, map->height() / 2, &middle));

    // Six photos around the middle of the map, tagged by exiftool: the
    // directions 0, 90, 200 and 359.9, one of 30 taken upside down
    // (orientation 3: the camera looked the other way) and one without.
    struct Photo {
      const char* name;
      double east, north;
      const char* tags;
      double direction;  // -1: none
    };
    const Photo photos[] = {
        {"north.jpg", -24, 12, "-GPSImgDirection=0", 0},
        {"east.jpg", -12, 12, "-GPSImgDirection=90", 90},
        {"south-west.jpg", 0, 12, "-GPSImgDirection=200", 200},
        {"almost-north.jpg", 12, 12, "-GPSImgDirection=359.9", 359.9},
        {"upside-down.jpg", -12, -12, "-GPSImgDirection=30 -Orientation#=3", 210},
        {"no-direction.jpg", 12, -12, "", -1},
    };
    const std::string folder = scratch.Path() + "/camera";
    fs::create_directories(folder);
    std::vector<std::pair<double, double>> places;
    for (const Photo& photo : photos) places.emplace_back(middle.x + photo.east, middle.y + photo.north);
    const auto degrees = Cs2csToDegrees(scratch.Path(), places);
    ASSERT_EQ(degrees.size(), std::size(photos));
    QStringList names;
    for (size_t n = 0; n < std::size(photos); ++n) {
      const std::string path = folder + "/" + photos[n].name;
      QImage picture(80, 60, QImage::Format_RGB32);
      picture.fill(QColor(40 * static_cast<int>(n), 120, 200));
      ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
      char tags[640];
      std::snprintf(tags, sizeof tags,
                    "exiftool -q -overwrite_original -GPSLatitude=%.9f -GPSLatitudeRef=N -GPSLongitude=%.9f "
                    "-GPSLongitudeRef=E -GPSImgDirectionRef=T %s '%s'",
                    degrees[n].second, degrees[n].first, photos[n].tags, path.c_str());
      ASSERT_EQ(std::system(tags), 0) << tags;
      names << photos[n].name;
    }
    // Where each photo stands and looks, as exiftool reads the tags back and
    // cs2cs puts them in the plane.
    struct Expected {
      _FPOINT from, to;
      bool arc;
    };
    std::vector<Expected> expected;
    for (const Photo& photo : photos) {
      const std::string path = folder + "/" + photo.name;
      double lat = 0, lon = 0;
      const std::string read = Output("exiftool -n -s3 -GPSLatitude -GPSLongitude '" + path + "'");
      ASSERT_EQ(std::sscanf(read.c_str(), "%lf %lf", &lat, &lon), 2) << read;
      const auto [east, north] = Cs2csToPlane(scratch.Path(), lon, lat);
      const double azimuth = photo.direction * M_PI / 180.0;
      expected.push_back({_FPOINT(east, north), _FPOINT(east + 5 * std::sin(azimuth), north + 5 * std::cos(azimuth)),
                          photo.direction >= 0});
    }

    const int pointsBefore = survey->GetCount(kOrvKindPoint, 0), arcsBefore = survey->GetCount(kOrvKindArc, 0);
    const QImage before = map->grab().toImage();
    QyWriteProfileString(u"JpegPnt", u"JpegPath", plat::FromUtf8(folder + "/north.jpg").c_str());
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    bool chosen = false;
    const QString folderName = QString::fromStdString(folder);
    QTimer::singleShot(300, [folderName, names, &chosen] { AnswerFilesDialog(folderName, names, &chosen); });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("写真から調査点を作成...")));
    ASSERT_TRUE(WaitFor([&] { return chosen; })) << "no file dialog";
    ASSERT_TRUE(WaitFor([&] { return survey->GetCount(kOrvKindPoint, 0) == pointsBefore + 6; }))
        << survey->GetCount(kOrvKindPoint, 0) - pointsBefore << " points were added";
    ASSERT_EQ(survey->GetCount(kOrvKindArc, 0), arcsBefore + 5) << "one arc per photo with a direction";

    // Each arc starts at its photo's point and ends 5 m along the direction;
    // it holds the new point's UID and the path of the photo's copy.
    OrvDb* arcs = survey->GetKindDb(kOrvKindArc);
    ASSERT_NE(arcs, nullptr);
    for (size_t n = 0; n < expected.size(); ++n) {
      SCOPED_TRACE(photos[n].name);
      int found = 0;
      for (int arc = arcsBefore + 1; arc <= survey->GetCount(kOrvKindArc, 0); ++arc) {
        std::vector<_FPOINT> vertices;
        survey->GetArcVertices(arc, vertices);
        if (!vertices.empty() && std::hypot(vertices[0].x - expected[n].from.x, vertices[0].y - expected[n].from.y) < 0.05)
          found = arc;
      }
      if (!expected[n].arc) {
        EXPECT_EQ(found, 0) << "a photo without a direction has no arc";
        continue;
      }
      ASSERT_GT(found, 0) << "no arc from the photo's place";
      std::vector<_FPOINT> vertices;
      survey->GetArcVertices(found, vertices);
      ASSERT_EQ(vertices.size(), 2u);
      EXPECT_NEAR(vertices[0].x, expected[n].from.x, 0.01);
      EXPECT_NEAR(vertices[0].y, expected[n].from.y, 0.01);
      EXPECT_NEAR(vertices[1].x, expected[n].to.x, 0.01);
      EXPECT_NEAR(vertices[1].y, expected[n].to.y, 0.01);
      const std::u16string uid = arcs->CellText(0, found);
      EXPECT_FALSE(uid.empty());
      const std::u16string copy = arcs->CellText(1, found);
      EXPECT_TRUE(fs::exists(plat::ToUtf8(copy))) << plat::ToUtf8(copy);
      const size_t slash = copy.rfind(u'/');
      EXPECT_GT(FindPhotoDirectionArc(survey, uid, copy.substr(slash + 1)), 0);
      // and shows on the map.
      const QPoint a = ClientPixel(view, vertices[0]), b = ClientPixel(view, vertices[1]);
      EXPECT_TRUE(WaitFor([&] { return ChangedAlong(before, map->grab().toImage(), a, b) >= 4; }))
          << "the arc does not show";
      kept.push_back({vertices, uid, copy});
    }
    Shot("photo-direction-jpegpnt");
  });
  // The program closed saves the layer; started again, it reads the same
  // arcs back from the saved layer.
  ASSERT_EQ(kept.size(), 5u);
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &survey, &map);
    OrvDb* arcs = survey->GetKindDb(kOrvKindArc);
    ASSERT_NE(arcs, nullptr);
    for (const Kept& k : kept) {
      SCOPED_TRACE(plat::ToUtf8(k.photo));
      const size_t slash = k.photo.rfind(u'/');
      const int arc = FindPhotoDirectionArc(survey, k.uid, k.photo.substr(slash + 1));
      ASSERT_GT(arc, 0) << "the arc was not saved";
      std::vector<_FPOINT> vertices;
      survey->GetArcVertices(arc, vertices);
      ASSERT_EQ(vertices.size(), 2u);
      for (size_t v = 0; v < 2; ++v) {
        EXPECT_NEAR(vertices[v].x, k.vertices[v].x, 1e-6);
        EXPECT_NEAR(vertices[v].y, k.vertices[v].y, 1e-6);
      }
      EXPECT_EQ(arcs->CellText(1, arc), k.photo);
    }
  });
}

}  // namespace walk_photo_direction
}  // namespace acceptance_walk
