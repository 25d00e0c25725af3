// Map tips, the overview map and dropped photos in the running program:
// resting the mouse on a survey point shows its attributes as an HTML tip;
// a sketch point whose description holds a photo shows the photo; the
// overview map in the view's corner collapses and expands by its corner
// button; a JPEG given a GPS position by exiftool and dropped on the map
// centres the view where cs2cs puts that position in plane zone IX; the GPS
// marker pulses over the map.
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "acceptance_walk.h"
#include "walk_survey_map.h"
#include "cs2cs_degrees.h"
#include "app/gui/app_gps_window.h"
#include "attrdb/orv_db_field.h"
#include "gps/gps_ctrl.h"
#include "gps/gui/gps_ctrl_wnd.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/gui/index_map_wnd.h"
#include "mapview/gui/map_tip_window.h"
#include "mapview/map_view_tips.h"
#include "shapes/zq_shape.h"

namespace acceptance_walk {
namespace {

// The layer with the most points and one of its points inside the view.
OrvLayer* SurveyPoints(OrvMgr* project, int* record) {
  OrvLayer* best = nullptr;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    if (layer != nullptr && layer->GetKindDb(kOrvKindPoint) != nullptr &&
        (best == nullptr || layer->GetCount(kOrvKindPoint, 0) > best->GetCount(kOrvKindPoint, 0)))
      best = layer;
  }
  if (best == nullptr) return nullptr;
  for (int r = 1; r <= best->GetCount(kOrvKindPoint, 1); ++r)
    if (best->IsValidObject(kOrvKindPoint, r, 0)) {
      *record = r;
      return best;
    }
  return nullptr;
}

TEST_F(AcceptanceWalk, MapTipsOverviewMapAndDroppedPhoto) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    MapCtrlView* view = map->View();
    OrvMgr* project = dialog.GetProject();

    // The survey points' fields are listed in tips (the field setting "Qdisp").
    int record = 0;
    OrvLayer* points = SurveyPoints(project, &record);
    ASSERT_NE(points, nullptr) << "the sample has no points";
    OrvDb* table = points->GetKindDb(kOrvKindPoint);
    for (int f = 0; f < table->GetFieldCount(); ++f) table->GetField(f)->Qdisp = 1;
    project->SetCurrentLayer(static_cast<uint32_t>(points->GetObjectId()), 0);
    const OrvPointRecord* point = points->GetPoint(record, 0);
    ASSERT_NE(point, nullptr);
    const _FPOINT at(point->P[0], point->P[1]);
    view->PanTo(at, 0);
    view->Redraw(kRedrawNow);
    QCoreApplication::processEvents();

    // The mouse rests on the point: its tip.
    POINT client{};
    ASSERT_TRUE(view->DataToClient(at, &client));
    MoveTo(map, QPoint(client.x + 1, client.y + 1));
    MapTipToolTip* tip = map->TipWindow();
    ASSERT_TRUE(WaitFor([&] { return tip->IsShowing(); }, 15000)) << "no tip over the survey point";
    const std::u16string text = tip->ToolTip().Text();
    EXPECT_NE(text.find(u"<center>" + points->GetTitle() + u"</center>"), std::u16string::npos);
    EXPECT_EQ(tip->Item().kind, kOrvKindPoint);
    QCoreApplication::processEvents();
    Shot("map-tips-0-attribute-tip");
    // Moving away hides it.
    MoveTo(map, QPoint(client.x - 120, client.y - 100));
    ASSERT_TRUE(WaitFor([&] { return !tip->IsShowing(); }));

    // A sketch point with a photo in its description, and a second one
    // beside it: one tip for both.
    const std::string photo = scratch.Path("tip-photo.png");
    QImage picture(96, 64, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 60));
    QPainter(&picture).fillRect(20, 16, 56, 32, QColor(250, 220, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(photo)));
    auto* sketch = new ZQShape;
    _FPOINT lonLat;
    ASSERT_TRUE(points->ToLonLat(at, lonLat));
    auto near = std::make_unique<ZQShape::ZQPoint>();
    near->Position = lonLat;
    near->Name = u"現場写真";
    near->Description = u"<img src=\"" + std::u16string(photo.begin(), photo.end()) + u"\" />";
    sketch->AddElement(std::move(near));
    auto second = std::make_unique<ZQShape::ZQPoint>();
    second->Position = lonLat;
    second->Name = u"控え杭";
    second->Attributes = {{u"種別", u"木杭"}, {u"高さ", u"0.45"}};
    sketch->AddElement(std::move(second));
    sketch->SetStatus(1);
    project->AddZQShape(sketch);
    // Sketches shown (the display switch that "DispSakuzu" turns).
    if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmSketchDisp, 3);
    view->DisplaySwitches().SketchDisplay = 3;
    MoveTo(map, QPoint(client.x, client.y));
    ASSERT_TRUE(WaitFor([&] { return tip->IsShowing(); }, 15000)) << "no tip over the sketch points";
    const std::u16string both = tip->ToolTip().Text();
    EXPECT_NE(both.find(u"現場写真"), std::u16string::npos);
    EXPECT_NE(both.find(u"<img src="), std::u16string::npos);
    EXPECT_NE(both.find(u"<td>種別</td><td>木杭</td>"), std::u16string::npos);
    EXPECT_EQ(tip->Item().kind, kTipKindSketch);
    QCoreApplication::processEvents();
    Shot("map-tips-1-photo-and-two-objects");
    MoveTo(map, QPoint(client.x - 120, client.y - 100));
    ASSERT_TRUE(WaitFor([&] { return !tip->IsShowing(); }));
    if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmSketchDisp, 0);
    view->DisplaySwitches().SketchDisplay = 0;

    // The overview map: expanded in the top right corner, collapsed by its
    // button, expanded again.
    CIndexMapFrame* overview = map->IndexMap();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(overview->isVisible());
    EXPECT_EQ(overview->geometry().right(), map->width() - 1);
    EXPECT_EQ(overview->y(), 0);
    overview->Wnd()->repaint();
    WaitFor([] { return false; }, 400);  // the X server takes the hidden tip away
    EXPECT_FALSE(tip->IsShowing()) << "the tip came back";
    EXPECT_FALSE(tip->ToolTip().Popup()->isVisible());
    Shot("map-tips-2-overview-expanded");
    Click(overview->Wnd(), QPoint(6, overview->Wnd()->height() - 6));
    ASSERT_TRUE(WaitFor([&] { return overview->width() == 33; })) << "the button did not collapse the overview";
    EXPECT_EQ(QyGetProfileInt(u"IndexMap", u"Show", -1), 0);
    QCoreApplication::processEvents();
    Shot("map-tips-3-overview-collapsed");
    Click(overview->Wnd(), QPoint(6, 6));
    ASSERT_TRUE(WaitFor([&] { return overview->width() > 33; }));

    // A photo with a GPS position, dropped on the map.
    const std::string jpeg = scratch.Path("DSC0042.JPG");
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG"));
    // Taken 150 m east and 90 m north of the survey point (cs2cs gives its
    // longitude and latitude, kept to six decimals as a camera writes them).
    const auto degrees = Cs2csToDegrees(scratch.Path(""), {{at.x + 150, at.y + 90}});
    ASSERT_EQ(degrees.size(), 1u) << "cs2cs did not run";
    const double lon = std::round(degrees[0].first * 1e6) / 1e6, lat = std::round(degrees[0].second * 1e6) / 1e6;
    const std::string tag = "exiftool -q -overwrite_original -GPSLatitude=" + std::to_string(lat) +
                            " -GPSLatitudeRef=N -GPSLongitude=" + std::to_string(lon) + " -GPSLongitudeRef=E '" +
                            jpeg + "'";
    ASSERT_EQ(std::system(tag.c_str()), 0) << "exiftool failed";
    const std::string plane =
        Output("echo '" + std::to_string(lat) + " " + std::to_string(lon) + "' | cs2cs -f %.4f EPSG:6668 EPSG:6677");
    double northing = 0, easting = 0;
    ASSERT_EQ(std::sscanf(plane.c_str(), "%lf %lf", &northing, &easting), 2) << plane;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(jpeg))});
    const QPoint drop(map->width() / 3, map->height() / 3);
    QDragEnterEvent enter(drop, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map, &enter);
    QDropEvent dropped(QPointF(drop), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map, &dropped);
    QyRotRect area;
    view->GetViewRect(&area);
    EXPECT_NEAR(area.cx, easting, 0.05) << "the drop did not centre the view on the photo";
    EXPECT_NEAR(area.cy, northing, 0.05);

    // The GPS marker pulses at the photo's position, in the middle. No
    // receiver is attached here: a few seconds after the GPS starts, its
    // watchdog reports the reception stopped, once, and that notice takes
    // the marker away. The walk stands in for the receiver after it.
    ASSERT_TRUE(WaitFor(
        [] {
          GpsCtrlWnd* gps = MainGpsWindow();
          return gps != nullptr && !gps->HasTimer(GpsCtrl::kWatchdogTimer);
        },
        15000))
        << "the GPS watchdog did not run out";
    QCoreApplication::processEvents();  // its notice reaches the map window
    _FPOINT fix(lon, lat);
    map->ShowPositionMarker(&fix, 8);
    ASSERT_TRUE(WaitFor([&] { return map->PositionMarker()->IsShown() && map->PositionMarker()->Alpha() < 100; }));
    EXPECT_NEAR(map->PositionMarker()->X(), map->width() / 2, 2);
    EXPECT_NEAR(map->PositionMarker()->Y(), map->height() / 2, 2);
    EXPECT_EQ(map->PositionMarker()->SpriteMode(), 1);
    Shot("map-tips-4-gps-marker");
    map->ShowPositionMarker(nullptr, 0);
  });
}

}  // namespace
}  // namespace acceptance_walk
