// The walk's control-point scene: the office has tied the survey layer to
// the ground with control points (its four corners, a plane point and a
// skew grid of one X line and one Y line); the program opens the project
// and marks every point in the control-point symbol with its coordinates
// beside it, the skew grid dotted between its points and its crossing
// marked, inside the current layer's frame; the display mode's switch that
// hides control points takes them off the map.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include "acceptance_walk.h"
#include "layers/orv_disp_mode.h"

namespace acceptance_walk {
namespace {

constexpr uint32_t kMarkRed = 0x0000C0;      // the symbol's red 192 (a colour reference)
constexpr uint32_t kLabelBlue = 0x800000;    // the labels' dark blue
constexpr uint32_t kFrameRed = 0x0000FF;     // the current layer's frame, pen 141

OrvNormalPointRecord ControlPoint(int kind, double x, double y, double rx, double ry, double number) {
  OrvNormalPointRecord r{};
  r.Valid = 1;
  r.CoordType = static_cast<uint8_t>(kind);
  r.P[0] = x, r.P[1] = y;
  r.R[0] = rx, r.R[1] = ry, r.R[2] = 12.5;
  r.W = number;
  return r;
}

int SaveProjectWithControlPoints(const fs::path& path) {
  OrvMgr office(1);
  int code = 0;
  if (office.OpenFile(plat::FromUtf8(path.string()), &code, nullptr) != 1) return 0;
  OrvLayer* layer = office.GetCurrentLayer();
  QyDRect box;
  if (layer == nullptr || !layer->GetBoundingRect(kOrvKindPoint, 0, 0, box)) return 0;
  const double w = box.Width(), h = box.Height();
  auto at = [&](double u, double v) { return std::pair<double, double>(box.x1 + u * w, box.y1 + v * h); };
  std::vector<OrvNormalPointRecord> points;
  const double corners[4][3] = {{0.1, 0.1, -1}, {0.1, 0.9, -2}, {0.9, 0.9, -3}, {0.9, 0.1, -4}};
  for (const auto& c : corners) {
    const auto [x, y] = at(c[0], c[1]);
    points.push_back(ControlPoint(1, x, y, x, y, c[2]));
  }
  const auto [cx, cy] = at(0.5, 0.5);
  points.push_back(ControlPoint(1, cx, cy, cx, cy, 12.5));
  // One skew-grid X line across the map and one Y line down it.
  for (double u : {0.25, 0.75}) {
    const auto [x, y] = at(u, 0.3);
    points.push_back(ControlPoint(4, x, y, 0, 100, 20));
  }
  for (double v : {0.15, 0.45}) {
    const auto [x, y] = at(0.35, v);
    points.push_back(ControlPoint(5, x, y, 200, 0, 21));
  }
  layer->ReserveNormalPoints(static_cast<int>(points.size()) + 4);
  int n = 0;
  for (const OrvNormalPointRecord& r : points) *layer->GetNormalPoint(++n, 1) = r;
  layer->SetCount(kOrvKindNormalPoint, n);
  return office.SaveFile(plat::FromUtf8(path.string()), &code, nullptr);
}

bool Near(QRgb c, uint32_t colorRef, int tolerance) {
  return std::abs(qRed(c) - static_cast<int>(colorRef & 0xFF)) <= tolerance &&
         std::abs(qGreen(c) - static_cast<int>((colorRef >> 8) & 0xFF)) <= tolerance &&
         std::abs(qBlue(c) - static_cast<int>((colorRef >> 16) & 0xFF)) <= tolerance;
}

int PixelsOf(const QImage& image, uint32_t colorRef, int tolerance = 30) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Near(image.pixel(x, y), colorRef, tolerance);
  return n;
}

}  // namespace

TEST_F(AcceptanceWalk, ControlPointsAndTheirSkewGridStandInTheFramedLayer) {
  ASSERT_EQ(SaveProjectWithControlPoints(project), 1) << "the sample project did not take the control points";
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* layer = dialog.GetProject()->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(9, layer->GetCount(kOrvKindNormalPoint, 1)) << "the control points did not travel";
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage drawn = map->grab().toImage();
    const int marks = PixelsOf(drawn, kMarkRed, 20), labels = PixelsOf(drawn, kLabelBlue, 20),
              frame = PixelsOf(drawn, kFrameRed, 20);
    std::printf("control points: mark pixels %d, label pixels %d, frame pixels %d\n", marks, labels, frame);
    EXPECT_GT(marks, 400) << "no control-point marks";
    EXPECT_GT(labels, 300) << "no control-point labels";
    EXPECT_GT(frame, 200) << "no layer frame";
    Shot("walk_control_points");

    // Hidden by the display mode: marks, labels and the skew grid go.
    OrvDispMode* mode = dialog.GetProject()->GetDispMode();
    ASSERT_NE(mode, nullptr);
    mode->GetSwitches().Set(kDmHideBpos, 1);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage hidden = map->grab().toImage();
    std::printf("hidden: mark pixels %d, label pixels %d\n", PixelsOf(hidden, kMarkRed, 20),
                PixelsOf(hidden, kLabelBlue, 20));
    EXPECT_LT(PixelsOf(hidden, kMarkRed, 20), marks / 4);
    // The survey points' own values are written in the same dark blue.
    EXPECT_LT(PixelsOf(hidden, kLabelBlue, 20), labels - 200);
    Shot("walk_control_points_hidden");
    mode->GetSwitches().Set(kDmHideBpos, 0);
  });
}

}  // namespace acceptance_walk
