// The walk's TIN scene: the office has triangulated the survey layer's
// points into a surface and saved it with the sample project; the program
// opens that project and draws the surface beneath the points (coloured
// cells, edges, flat triangles, point heights), and the second status pane
// reads the surface's height under the cursor.
//
// Run by ctest through xvfb-run; the screenshot goes to VELUNOR_E2E_SHOTS.
#include <cmath>

#include "acceptance_walk.h"
#include "app/gui/zq_status_bar.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"
#include "render/symbology/render_params.h"

namespace acceptance_walk {
namespace {

void Move(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QCoreApplication::processEvents();
}

// The map's pixels that change when the TIN's display flags lose the bits
// given (the map redrawn both ways).
int ChangedPixels(MapCtrlViewWidget& map, OrvTin& tin, int bits) {
  const int disp = tin.GetDisp();
  map.View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  const QImage with = map.grab().toImage();
  tin.SetDisp(bits == 8 ? disp | 8 : disp & ~bits);
  map.View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  const QImage without = map.grab().toImage();
  tin.SetDisp(disp);
  map.View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  int changed = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
  return changed;
}

bool IsFlat(const OrvTin& tin, const TinTriangle& t) {
  const _FPOINT* p = tin.GetPoints();
  return p[t.P[0]].z == p[t.P[1]].z && p[t.P[1]].z == p[t.P[2]].z;
}

// The surface the office made: the sample's survey points triangulated, with
// heights rising in four terraces eastwards from 30 m (the survey points
// carry no levelled heights of their own), so that triangles within a
// terrace are flat; every display part on.
int SaveProjectWithTin(const fs::path& path) {
  OrvMgr office(1);
  int code = 0;
  if (office.OpenFile(plat::FromUtf8(path.string()), &code, nullptr) != 1) return 0;
  auto* tin = new OrvTin();
  tin->BuildFromLayer(office.GetCurrentLayer(), TinSourcePoints, 0, 0.0, nullptr);
  if (tin->GetTriangleCount() < 2) {
    delete tin;
    return 0;
  }
  double west = tin->Points()[1].x, east = west;
  for (int k = 1; k <= tin->GetPointCount(); ++k) {
    west = std::min(west, tin->Points()[k].x);
    east = std::max(east, tin->Points()[k].x);
  }
  const double terrace = std::max(1.0, (east - west) / 4);
  for (int k = 1; k <= tin->GetPointCount(); ++k)
    tin->Points()[k].z = 30 + 5 * std::min(3.0, std::floor((tin->Points()[k].x - west) / terrace));
  tin->OrientTriangles();
  tin->SetDisp(1 | 2 | 4);
  office.AddTin(tin);
  // The office's symbology for the TIN: the flat-triangle brush (class
  // 203) beside the palette's TIN line pen.
  if (RenderParams* palette = office.GetSystemPalette()) {
    PolBrush flat{};
    flat.Range0 = flat.Range1 = 203;
    flat.Color = RGB(192, 224, 192);
    palette->AppendPolBrushes(&flat, 1, 1);
  }
  auto* colormap = new TinColormap();
  colormap->DisplayFlags = TinColormap::kDrawSurface;
  office.SetTinColormap(colormap);
  office.SysEnv().StatusBar3 = 1;  // the height read-out
  office.SysEnv().StatusBar3_Decimal = 2;
  return office.SaveFile(plat::FromUtf8(path.string()), &code, nullptr);
}

TEST_F(AcceptanceWalk, ATinOfTheSurveyPointsIsDrawnAndReadsItsHeight) {
  ASSERT_EQ(SaveProjectWithTin(project), 1) << "the sample project did not take a TIN";
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr* opened = dialog.GetProject();
    ASSERT_EQ(opened->GetTinCount(), 1) << "the opened project holds no TIN";
    OrvTin* tin = opened->GetFirstTin();

    // The centre of the largest sloping triangle on the screen.
    QPoint centre;
    double largest = -1;
    int flatOnScreen = 0;
    for (int i = 1; i <= tin->GetTriangleCount(); ++i) {
      const TinTriangle& t = tin->GetTriangles()[i];
      POINT c[3];
      for (int k = 0; k < 3; ++k) map->View()->DataToClient(tin->GetPoints()[t.P[k]], &c[k]);
      const double area = std::fabs((c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y));
      const QPoint at((c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3);
      if (!map->rect().contains(at)) continue;
      if (IsFlat(*tin, t)) {
        ++flatOnScreen;
        continue;
      }
      if (area > largest) {
        largest = area;
        centre = at;
      }
    }
    ASSERT_GT(largest, 100.0) << "no sloping triangle of the TIN is on the screen";
    ASSERT_GT(flatOnScreen, 0) << "no flat triangle of the TIN is on the screen";

    // The coloured surface: the default ramp runs from light blue to red, so
    // the cell under the centre is neither grey nor white.
    const QImage drawn = map->grab().toImage();
    bool coloured = false;
    for (QRgb c : ColoursAround(drawn, centre, 2))
      coloured = coloured || std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 40;
    EXPECT_TRUE(coloured) << "the surface colour is not drawn under the TIN";

    // The height under the cursor, as the TIN gives it.
    Move(map, centre);
    _FPOINT at;
    ASSERT_TRUE(map->View()->ClientToData(centre.x(), centre.y(), &at));
    double height = 0;
    ASSERT_EQ(tin->HeightAt(&at, &height), 1);
    const QString expected = QString::asprintf("H: %.2f (m)", height);
    const QString shown = dialog.GetStatusBar()->PaneText(4);
    std::printf("height read-out: %s (TIN %.3f)\n", shown.toUtf8().constData(), height);
    EXPECT_EQ(shown, expected);
    Shot("walk_tin_surface");

    // Each of the four parts is drawn: the map changes without it.
    const struct {
      const char* part;
      int bits;
    } parts[] = {{"edges", 1}, {"flat triangles", 2}, {"point heights", 4}, {"coloured surface", 8}};
    for (const auto& part : parts) EXPECT_GT(ChangedPixels(*map, *tin, part.bits), 0) << part.part;

    // Away from every triangle the pane shows the stars.
    Move(map, QPoint(2, 2));
    _FPOINT corner;
    double none = 0;
    if (map->View()->ClientToData(2, 2, &corner) && !tin->HeightAt(&corner, &none))
      EXPECT_EQ(dialog.GetStatusBar()->PaneText(4), QStringLiteral(" ***** "));
  });
}

}  // namespace
}  // namespace acceptance_walk
