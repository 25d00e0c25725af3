// The measuring tool's slope line over the terrain: with the slope switched
// on in the tool's settings, 計測 over a TIN of the survey layer and over an
// elevation mesh in degrees beneath the plane-zone survey layer shows in its
// balloon the slope of the last leg; the heights of the mesh's leg are
// GDAL's bilinear values of the same grid at the leg's ends. Without a
// surface, and with the cursor on the last point, there is no slope line.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <cmath>

#include "../../raster/mesh/mesh_test_util.h"
#include "acceptance_walk.h"
#include "layers/orv_layer.h"
#include "mapview/gui/map_measure_balloon.h"
#include "mapview/map_measure.h"
#include "mapview/orv_track_range_op.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/tin/orv_tin.h"
#include "ui/gui/qy_file_dialogs.h"

namespace acceptance_walk {
namespace {

void Move(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QCoreApplication::processEvents();
}

void RightClick(QWidget* widget, QPoint at) {
  const QPointF local(at), global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  QCoreApplication::processEvents();
}

OrvTrackRangeOp* MeasuringTool() { return dynamic_cast<OrvTrackRangeOp*>(OrvTrackGetCurrent()); }

// The slope switch on, the area and total off: the balloon of a leg reads
// the leg's length and, over a surface, the slope.
void SwitchTheSlopeOn(TestScratch& scratch) {
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"OrvTrackRange", u"Check5", 1);
  QyResetProfileStore();
}

// A leg measured with 計測 from `from` to `to` (client points); the balloon's
// text as the cursor rests at `to`. The tool keeps running.
QString MeasureLeg(CVelunorDlg& dialog, MapCtrlViewWidget* map, QPoint from, QPoint to) {
  if (MeasuringTool() == nullptr) {
    QAbstractButton* measure = ButtonNamed(&dialog, QStringLiteral("計測"));
    if (measure == nullptr) return QStringLiteral("no 計測 button");
    Click(measure);
  }
  if (MeasuringTool() == nullptr) return QStringLiteral("no measuring tool");
  Move(map, from);
  Click(map, from);
  Move(map, to + QPoint(1, 0));
  Move(map, to);
  MapMeasureBalloon* balloon = map->ToolBalloon();
  return balloon != nullptr && balloon->isVisible() ? balloon->Text() : QStringLiteral("no balloon");
}

void EndTool(MapCtrlViewWidget* map, QPoint at) {
  RightClick(map, at);
  RightClick(map, at);
}

QString Line(const std::u16string& text) { return QString::fromStdU16String(text); }

// The surface of the TIN scene: a plane rising east and north.
double Plane(const _FPOINT& p, const _FPOINT& origin) { return 20 + 0.05 * (p.x - origin.x) + 0.02 * (p.y - origin.y); }

TEST_F(AcceptanceWalk, TheSlopeLineOverATin) {
  _FPOINT origin;
  {
    OrvMgr office(1);
    int code = 0;
    ASSERT_EQ(office.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1);
    auto* tin = new OrvTin();
    tin->BuildFromLayer(office.GetCurrentLayer(), TinSourcePoints, 0, 0.0, nullptr);
    ASSERT_GE(tin->GetTriangleCount(), 2);
    origin = tin->Points()[1];
    for (int k = 1; k <= tin->GetPointCount(); ++k) tin->Points()[k].z = Plane(tin->Points()[k], origin);
    tin->OrientTriangles();
    office.AddTin(tin);
    ASSERT_EQ(office.SaveFile(plat::FromUtf8(project.string()), &code, nullptr), 1);
  }
  SwitchTheSlopeOn(scratch);
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    OrvTin* tin = opened->GetFirstTin();
    ASSERT_NE(tin, nullptr);
    // Two ends inside the surface: the centres of two triangles on screen.
    std::vector<QPoint> inside;
    for (int i = 1; i <= tin->GetTriangleCount() && inside.size() < 40; ++i) {
      const TinTriangle& t = tin->GetTriangles()[i];
      _FPOINT c((tin->GetPoints()[t.P[0]].x + tin->GetPoints()[t.P[1]].x + tin->GetPoints()[t.P[2]].x) / 3,
                (tin->GetPoints()[t.P[0]].y + tin->GetPoints()[t.P[1]].y + tin->GetPoints()[t.P[2]].y) / 3, 0);
      POINT at{};
      if (map->View()->DataToClient(c, &at) && map->rect().adjusted(20, 20, -20, -20).contains(at.x, at.y))
        inside.emplace_back(at.x, at.y);
    }
    ASSERT_GE(inside.size(), 2u) << "no TIN on the screen";
    // The two that lie farthest apart.
    QPoint a = inside[0], b = inside[1];
    for (const QPoint& p : inside)
      for (const QPoint& q : inside)
        if ((p - q).manhattanLength() > (a - b).manhattanLength()) a = p, b = q;
    const QString text = MeasureLeg(dialog, map, a, b);
    OrvTrackRangeOp* tool = MeasuringTool();
    ASSERT_NE(tool, nullptr);
    _FPOINT pa, pb;
    ASSERT_TRUE(map->View()->ClientToData(a.x(), a.y(), &pa));
    ASSERT_TRUE(map->View()->ClientToData(b.x(), b.y(), &pb));
    const double leg = tool->LastMeasurement().lastLeg;
    const std::u16string slope = RangeSlopeLine(Plane(pa, origin), Plane(pb, origin), leg);
    EXPECT_EQ(text, Line(opened->FormatLength(leg, 3) + u"\n" + slope));
    Shot("slope-1-tin-balloon");
    // The cursor back on the last point: no slope line.
    Move(map, a + QPoint(1, 0));
    Move(map, a);
    EXPECT_EQ(map->ToolBalloon()->Text(), Line(opened->FormatLength(0, 3)));
    EndTool(map, a);
    EXPECT_EQ(MeasuringTool(), nullptr);
  });
}

TEST_F(AcceptanceWalk, TheSlopeLineOverAMeshInDegreesBeneathAPlaneZoneLayer) {
  SwitchTheSlopeOn(scratch);
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    OrvLayer* layer = project->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetBlock().Type, kCoordPlane) << "the sample's survey layer is not in a plane zone";
    ASSERT_EQ(project->GetTinCount(), 0);
    const QPoint a(map->width() / 5, map->height() * 3 / 4), b(map->width() * 3 / 5, map->height() / 3);

    // No surface yet: the leg's length alone.
    QString text = MeasureLeg(dialog, map, a, b);
    ASSERT_NE(MeasuringTool(), nullptr);
    EXPECT_EQ(text, Line(project->FormatLength(MeasuringTool()->LastMeasurement().lastLeg, 3)));
    EndTool(map, b);

    // A mesh in longitude and latitude over the whole view, rising east and
    // north, written as a GeoTIFF and read with 標高メッシュ読込....
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const QPoint& corner : {QPoint(0, 0), QPoint(map->width(), 0), QPoint(0, map->height()),
                                 QPoint(map->width(), map->height())}) {
      _FPOINT data, lonlat;
      ASSERT_TRUE(map->View()->ClientToData(corner.x(), corner.y(), &data));
      ASSERT_EQ(layer->ToLonLat(data, lonlat), 1);
      west = std::min(west, lonlat.x), east = std::max(east, lonlat.x);
      south = std::min(south, lonlat.y), north = std::max(north, lonlat.y);
    }
    OrvHMesh slope;
    mesh_test::FillMesh(&slope, 120, 90, QyDRect(west, south, east, north), kHMeshDegrees, 0.1,
                        [](int c, int r) { return 1000 + 30 * c + 11 * r; });
    slope.JGD = layer->GetBlock().JGD;
    const std::string tif = scratch.Path("slope.tif");
    ASSERT_EQ(slope.ExportFile(plat::FromUtf8(tif)), 1);
    std::u16string pick = plat::FromUtf8(tif);
    QyPickerHook previous = QySetPickerHook([&pick](QWidget*, const QyPickRequest&) { return pick; });
    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"標高メッシュ読込...")));
    QySetPickerHook(previous);
    ASSERT_TRUE(WaitFor([&] { return project->GetHMeshMgrCount() == 1; })) << "the mesh was not read";
    ASSERT_TRUE(project->GetHMeshMgr(0)->IsDegrees());

    text = MeasureLeg(dialog, map, a, b);
    OrvTrackRangeOp* tool = MeasuringTool();
    ASSERT_NE(tool, nullptr);
    _FPOINT pa, pb, la, lb;
    ASSERT_TRUE(map->View()->ClientToData(a.x(), a.y(), &pa));
    ASSERT_TRUE(map->View()->ClientToData(b.x(), b.y(), &pb));
    ASSERT_EQ(layer->ToLonLat(pa, la), 1);
    ASSERT_EQ(layer->ToLonLat(pb, lb), 1);
    // The tool's heights blend the four cell centres around each end, as
    // GDAL's bilinear resampling does.
    const std::vector<double> heights = {mesh_test::GdalBilinearAt(tif, la.x, la.y, scratch.Path("a.tif")),
                                         mesh_test::GdalBilinearAt(tif, lb.x, lb.y, scratch.Path("b.tif"))};
    ASSERT_FALSE(std::isnan(heights[0]) || std::isnan(heights[1])) << "gdalwarp read no heights";
    const double leg = tool->LastMeasurement().lastLeg;
    EXPECT_NE(heights[0], heights[1]);
    EXPECT_EQ(text, Line(project->FormatLength(leg, 3) + u"\n" + RangeSlopeLine(heights[0], heights[1], leg)));
    Shot("slope-2-mesh-balloon");
    Move(map, a + QPoint(1, 0));
    Move(map, a);
    EXPECT_EQ(map->ToolBalloon()->Text(), Line(project->FormatLength(0, 3)));
    EndTool(map, a);
    EXPECT_EQ(MeasuringTool(), nullptr);
  });
}

}  // namespace
}  // namespace acceptance_walk
