// The overview map: its sizes by setting and DPI, its place in the view's
// corner, the area it shows (FACTOR, the 4/k floor and the scale cap), the
// view's rectangle in its pixels, the corner buttons and the pan of a
// drag; and the window over a view of the road project: collapsing stores
// "Show", a drag of the rectangle pans the view.
#include "mapview/index_map_geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "foundation/qy_profile_values.h"
#include "mapview/gui/index_map_wnd.h"
#include "map_view_test_host.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"
#include "../support/null_background_stages.h"

namespace {

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}
void Click(QWidget* w, QPoint at) {
  Mouse(w, QEvent::MouseButtonPress, at);
  Mouse(w, QEvent::MouseButtonRelease, at);
}

TEST(IndexMapGeometry, SizesBySettingAndDpi) {
  struct Case {
    int size, dpi, w, h;
  } cases[] = {{0, 96, 150, 150}, {1, 96, 350, 250}, {0, 144, 225, 225}, {1, 144, 525, 375}, {0, 120, 187, 187}};
  for (const Case& c : cases) {
    IndexMapSettings s;
    s.size = c.size;
    int w = 0, h = 0;
    IndexMapSize(s, c.dpi, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  IndexMapSettings s;
  const RECT client{0, 0, 800, 600};
  const RECT top = IndexMapPlacement(s, 96, client, true);
  EXPECT_EQ(top.left, 650);
  EXPECT_EQ(top.top, 0);
  EXPECT_EQ(top.bottom, 150);
  const RECT collapsed = IndexMapPlacement(s, 96, client, false);
  EXPECT_EQ(collapsed.right - collapsed.left, 33);
  EXPECT_EQ(collapsed.bottom, 33);
  s.corner = 1;
  const RECT bottom = IndexMapPlacement(s, 96, client, false);
  EXPECT_EQ(bottom.top, 600 - 33);
  EXPECT_EQ(bottom.right, 800);
}

IndexMapView View(double scale, double w = 800, double h = 600) {
  IndexMapView v;
  v.scale = scale;
  v.area = QyRotRect{1000, 2000, w, h, 0};  // one metre a pixel
  v.display = QyDRect(0, 0, 799, 599);
  return v;
}

TEST(IndexMapGeometry, AreaAroundTheView) {
  IndexMapFrameGeometry g;
  // 1:2500 and FACTOR 16: 150 overview pixels cover 16 x 150 metres.
  ASSERT_EQ(ComputeIndexMapGeometry(View(2500), 16, 150, 150, &g), 1);
  EXPECT_DOUBLE_EQ(g.g, 16);
  EXPECT_DOUBLE_EQ(g.area.width, 2400);
  EXPECT_DOUBLE_EQ(g.area.height, 2400);
  EXPECT_DOUBLE_EQ(g.scale, 40000);
  EXPECT_DOUBLE_EQ(g.area.cx, 1000);
  // The view's 800 x 600 metres centred: 50 x 37.5 pixels.
  EXPECT_EQ(g.viewRect.left, 50);
  EXPECT_EQ(g.viewRect.right, 100);
  EXPECT_EQ(g.viewRect.top, 56);
  EXPECT_EQ(g.viewRect.bottom, 93);
  // At 1:5,000,000 the factor is capped at 6.
  ASSERT_EQ(ComputeIndexMapGeometry(View(5000000), 16, 150, 150, &g), 1);
  EXPECT_DOUBLE_EQ(g.g, 6);
  // A small FACTOR is raised to 4 / k (k the larger size ratio, 0.25 here).
  ASSERT_EQ(ComputeIndexMapGeometry(View(2500), 2, 150, 150, &g), 1);
  EXPECT_DOUBLE_EQ(g.g, 16);
  ASSERT_EQ(ComputeIndexMapGeometry(View(2500), 2, 400, 300, &g), 1);
  EXPECT_DOUBLE_EQ(g.g, 8);
  // A capped factor that leaves the view wider than the overview grows the area.
  ASSERT_EQ(ComputeIndexMapGeometry(View(30000000), 16, 150, 150, &g), 1);
  EXPECT_GE(g.area.width, 800);
  EXPECT_GE(g.area.height, 600);
  EXPECT_LE(g.viewRect.left, 0);  // no drag starts then
  // Without a scale there is no geometry.
  EXPECT_EQ(ComputeIndexMapGeometry(View(0), 16, 150, 150, &g), 0);
}

TEST(IndexMapGeometry, ButtonsAndDragPan) {
  struct Case {
    int corner;
    bool expanded;
    int x, y;
    int button;
  } cases[] = {{0, true, 10, 140, 1}, {0, true, 10, 10, 0},  {1, true, 10, 10, 1},  {1, true, 10, 140, 0},
               {0, false, 10, 10, 2}, {0, false, 10, 32, 2}, {1, false, 10, 140, 2}, {0, true, 40, 140, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(IndexMapButtonAt(c.corner, c.expanded, c.x, c.y, 150), c.button) << c.corner << c.expanded << c.x << c.y;
  // A drag of 10 overview pixels with factor 16 moves the centre 160 view pixels.
  const POINT target = IndexMapPanTarget(QyDRect(0, 0, 800, 600), 16, 10, -5);
  EXPECT_EQ(target.x, 400 + 160);
  EXPECT_EQ(target.y, 300 - 80);
}

TEST(IndexMapWindow, TheOverviewRendererDrawsNoCreditsAndTilesOneByOne) {
  // What the renderer of the overview holds once its pass starts.
  class SeenStages : public NullBackgroundStages {
   public:
    SeenStages() { previous = SetDefaultBackgroundStages(this); }
    ~SeenStages() override { SetDefaultBackgroundStages(previous); }
    void ResetDrawnTiles(OrvPaint& p) override {
      cjBkGp = p.settings.cjBkGp;
      noCredits = p.noCredits;
    }
    int cjBkGp = -1, noCredits = -1;
    PaintBackgroundStages* previous = nullptr;
  } stages;
  AttachedView v;
  QyRotRect area;
  v.view.GetViewRect(&area);
  HDC dc = PlatCreateSurfaceDC(150, 150, 96);
  v.view.RenderOverview(dc, area, QyDRect(0, 0, 149, 149), 5000);
  DeleteDC(dc);
  EXPECT_EQ(1, stages.cjBkGp);  // the setting's default is 2
  EXPECT_EQ(1, stages.noCredits);
}

TEST(IndexMapWindow, CollapseStoresShowAndADragPansTheView) {
  QyWriteProfileInt(u"IndexMap", u"Show", 1);
  QWidget window;
  window.resize(800, 600);
  AttachedView v;
  CIndexMapFrame frame(&window, &v.view);
  EXPECT_EQ(frame.width(), 150);
  EXPECT_EQ(frame.x(), 650);
  window.show();
  QApplication::processEvents();
  frame.Wnd()->repaint();
  // A drag inside the view's rectangle pans the view by the drag times g.
  const RECT r = frame.Wnd()->ViewRect();
  ASSERT_GT(r.left, 0);
  QyRotRect before;
  v.view.GetViewRect(&before);
  IndexMapFrameGeometry g;
  IndexMapView geometryView;
  v.view.GetScale(&geometryView.scale);
  geometryView.area = before;
  v.view.GetDisplayRect(&geometryView.display);
  ASSERT_TRUE(ComputeIndexMapGeometry(geometryView, 16, frame.Wnd()->width(), frame.Wnd()->height(), &g));
  const QPoint start((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Mouse(frame.Wnd(), QEvent::MouseButtonPress, start);
  Mouse(frame.Wnd(), QEvent::MouseMove, start + QPoint(4, 0));
  Mouse(frame.Wnd(), QEvent::MouseButtonRelease, start + QPoint(4, 0));
  QyRotRect after;
  v.view.GetViewRect(&after);
  const double metresPerPixel = before.width / (geometryView.display.x2 - geometryView.display.x1 + 1);
  EXPECT_NEAR(after.cx - before.cx, 4 * g.g * metresPerPixel, 2 * metresPerPixel);
  EXPECT_NEAR(after.cy, before.cy, 2 * metresPerPixel);
  // The collapse button at the bottom left corner.
  Click(frame.Wnd(), QPoint(5, frame.Wnd()->height() - 5));
  EXPECT_EQ(frame.Wnd()->expanded, 0);
  EXPECT_EQ(frame.width(), 33);
  EXPECT_EQ(QyGetProfileInt(u"IndexMap", u"Show", -1), 0);
  Click(frame.Wnd(), QPoint(5, 5));
  EXPECT_EQ(frame.Wnd()->expanded, 1);
  EXPECT_EQ(QyGetProfileInt(u"IndexMap", u"Show", -1), 1);
}

}  // namespace
