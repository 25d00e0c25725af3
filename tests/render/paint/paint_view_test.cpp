// One project view drawn whole through the renderer: a road layer of arcs
// with class codes and an area layer of polygons with solid and hatched
// fills, in plane zone IX, with pens and brushes limited to scale ranges,
// drawn into a memory bitmap at two scales (recorded and as pixels, written
// as PNG files), and through a window's paint device context.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "graphics/gui/paint_dc.h"
#include "paint_project_fixture.h"
#include "paint_scene_layers.h"
#include "render/symbology/render_params.h"

namespace {

using namespace paint_scene;

constexpr int kWidth = 800, kHeight = 600;
// The view's centre in zone IX (metres; x east, y north), near Tokyo Station.
constexpr double kCx = -5900, kCy = -35400;

ArcPen Pen(int32_t code, uint32_t color, float widthMm, float maxScale = 0) {
  ArcPen p{};
  p.Range0 = p.Range1 = code;
  p.Color = color;
  p.Width = widthMm;
  if (maxScale > 0) {
    p.ScaleDispControl.Ctrl = 1;
    p.ScaleDispControl.MinDenomi = maxScale;  // shown up to 1:maxScale
  }
  return p;
}

PolBrush Brush(int32_t code, uint32_t color, uint8_t pattern, float minScale = 0) {
  PolBrush b{};
  b.Range0 = b.Range1 = code;
  b.Color = color;
  b.Pattern = pattern;
  if (minScale > 0) {
    b.ScaleDispControl.Ctrl = 1;
    b.ScaleDispControl.MaxDenomi = minScale;  // shown from 1:minScale on
  }
  return b;
}

// The label interface's double: it records the labels and the placement calls.
class PlacingLabelSink : public RecordingLabelSink {
 public:
  int PlaceAndDrawLabels(HDC, int mode) override {
    placed.push_back(static_cast<int>(labels.size()));
    placeMode = mode;
    return 1;
  }
  std::vector<int> placed;
  int placeMode = 0;
};

class ViewProject {
 public:
  ViewProject() {
    SetUpRoadsAndAreas(roads, areas, 1);

    // Road classes: 1 national road (red, 1 mm), 2 local road (blue,
    // 0.5 mm), 3 path (green, up to 1:5000 only).
    for (const ArcPen& p : {Pen(1, RGB(220, 0, 0), 1.0f), Pen(2, RGB(0, 0, 230), 0.5f),
                            Pen(3, RGB(0, 160, 0), 0.5f, 5000)})
      roadParams.AppendArcPens(&p, 1, 0);
    // Area classes: 10 solid yellow, 20 green hatch, 30 grey from
    // 1:5000 on only.
    for (const PolBrush& b : {Brush(10, RGB(250, 230, 80), 0), Brush(20, RGB(0, 128, 0), 6),
                              Brush(30, RGB(120, 120, 120), 0, 5000)})
      areaParams.AppendPolBrushes(&b, 1, 0);
    for (int code : {100, 101, 111, 112, 113, 114, 115, 131, 132}) {
      ArcPen p = Pen(code, RGB(0, 0, 0), 0.2f);
      system.AppendArcPens(&p, 1, 0);
    }
    PolBrush white = Brush(200, RGB(255, 255, 255), 0);
    system.AppendPolBrushes(&white, 1, 0);

    roadServices.arcParams = &roadParams;
    roadServices.arcFlags = {1};
    roadServices.labelFields = {0};  // the class code as the arc label
    areaServices.polygonParams = &areaParams;
    areaServices.polygonFlags = {1};
    LayerDisp* arcs = roads.GetDispFields(kOrvKindArc, 0);
    arcs->LDShape[0] = 1;
    arcs->SizeFix = 1;
    for (int side : {0, 1}) {
      LayerDisp* pol = areas.GetDispFields(kOrvKindPolygon, side);
      pol->LDShape[0] = 1;
    }
    areas.ReservePolygons(16);

    // A national road across the whole view and beyond both edges, a local
    // road, a path, and a road wholly outside the view.
    Road({P(kCx - 1000, kCy), P(kCx + 1000, kCy)}, 1);
    Road({P(kCx - 100, kCy - 200), P(kCx - 100, kCy + 200)}, 2);
    Road({P(kCx + 100, kCy - 100), P(kCx + 100, kCy + 100)}, 3);
    Road({P(kCx + 5000, kCy + 5000), P(kCx + 5100, kCy + 5000)}, 1);
    Area(Square(kCx - 180, kCy + 20, kCx - 80, kCy + 120), 10);
    Area(Square(kCx + 20, kCy + 20, kCx + 180, kCy + 120), 20);
    Area(Square(kCx - 180, kCy - 120, kCx - 120, kCy - 20), 30);

    mode.switches.ChukiAlign = 1;
    project.mode = &mode;
    project.palette = &system;
    project.AddLayer(&roads, &roadServices);
    project.AddLayer(&areas, &areaServices);
    project.current = 0;
  }

  void Road(const std::vector<_FPOINT>& v, int code) {
    const int n = AddArcToLayer(roads, v);
    roadServices.labelPoints[n] = P((v.front().x + v.back().x) / 2 + 20, (v.front().y + v.back().y) / 2 + 10);
    OrvDb* t = roads.GetKindDb(kOrvKindArc);
    t->SetRecordCount(n + 1);
    t->SetCellInt(0, n, code);
  }
  void Area(const std::vector<_FPOINT>& outline, int code) {
    const int n = AddPolygonToLayer(areas, areaServices, outline);
    OrvDb* t = areas.GetKindDb(kOrvKindPolygon);
    t->SetRecordCount(n + 1);
    t->SetCellInt(0, n, code);
  }

  // Draws the view of the given ground width (metres across 800 pixels).
  int Draw(OrvPaint& paint, HDC dc, double groundWidth, PaintLabelSink* sink) {
    paint.drawStr = sink;
    const double scale = groundWidth / (kWidth / 96.0 * 0.0254);
    const QyRotRect view{kCx, kCy, groundWidth, groundWidth * kHeight / kWidth, 0};
    const QyDRect client(0, 0, kWidth, kHeight);
    paint.Setup(nullptr, dc, {&project}, view, client, client, 0, 0, scale);
    return paint.Paint();
  }

  OrvLayer roads, areas;
  RenderParams roadParams, areaParams, system;
  FakePaintServices roadServices, areaServices;
  FakeDisplayMode mode;
  FakeProject project;
};

uint32_t Pixel(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFF; }
uint32_t Rgb(int r, int g, int b) { return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b; }

// Pixels of the colour inside the device rectangle.
int CountColour(const std::vector<uint32_t>& px, int x1, int y1, int x2, int y2, uint32_t rgb) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += Pixel(px, x, y) == rgb;
  return n;
}

// The PNG goes into the scratch folder, and also into $VELUNOR_RENDER_PNG_DIR
// when that is set (to look at it).
void SavePng(HDC dc, const TestScratch& scratch, const std::string& name) {
  const std::string path = scratch.Path(name);
  ASSERT_TRUE(PlatDcSavePng(dc, path.c_str()));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  if (const char* keep = std::getenv("VELUNOR_RENDER_PNG_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

TEST(ProjectView, TwoScalesDrawStagesInOrderWithClassPensBrushesAndScaleRanges) {
  TestScratch scratch;
  ViewProject v;
  // 1:1890 (400 m across): every class is drawn.
  {
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    PlacingLabelSink sink;
    OrvPaint paint;
    PlatDcStartRecording(dc);
    ASSERT_EQ(1, v.Draw(paint, dc, 400, &sink));
    EXPECT_NEAR(1889.76, v.project.viewScale, 0.01);
    const std::vector<std::string> calls = PlatDcRecordLines(dc);
    // The stages of the default order: background fill, polygons of group 0
    // (other layers), then the current layer's arcs; labels are collected by
    // the polygon text stage and placed at 9999.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(0u, calls[0].rfind("PatBlt -1 -1 ", 0)) << calls[0];
    size_t firstPolygon = calls.size(), lastPolygon = 0, firstLine = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind("PolyPolygon", 0) == 0) {
        firstPolygon = std::min(firstPolygon, i);
        lastPolygon = i;
      }
      if (calls[i].rfind("Polyline", 0) == 0 || calls[i].rfind("PolyPolyline", 0) == 0)
        firstLine = std::min(firstLine, i);
    }
    ASSERT_LT(firstPolygon, calls.size());
    ASSERT_LT(firstLine, calls.size());
    EXPECT_LT(lastPolygon, firstLine);
    // Clipping at the view's edge: the national road runs from x -2000 to
    // +2800 pixels but reaches the device only within the view.
    for (const std::string& line : PlatDcRecordLines(dc, "Polyline")) {
      int count, x1, y1, x2, y2;
      ASSERT_EQ(5, std::sscanf(line.c_str(), "Polyline %d %d %d %d %d", &count, &x1, &y1, &x2, &y2)) << line;
      for (int x : {x1, x2}) EXPECT_TRUE(x >= -2 && x <= kWidth + 2) << line;
      for (int y : {y1, y2}) EXPECT_TRUE(y >= -2 && y <= kHeight + 2) << line;
    }
    ASSERT_EQ(3u, sink.labels.size());  // one per road in view
    EXPECT_EQ(std::vector<int>{3}, sink.placed);
    EXPECT_EQ(1, sink.placeMode);

    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    // Device: x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
    EXPECT_EQ(Rgb(220, 0, 0), Pixel(px, 700, 300));           // class 1
    EXPECT_EQ(Rgb(220, 0, 0), Pixel(px, 0, 300));             // to the left edge
    EXPECT_EQ(Rgb(0, 0, 230), Pixel(px, 200, 150));           // class 2
    EXPECT_EQ(Rgb(0, 160, 0), Pixel(px, 600, 400));           // class 3 at 1:1890
    EXPECT_EQ(Rgb(250, 230, 80), Pixel(px, 100, 200));        // class 10 solid
    const int hatch = CountColour(px, 460, 80, 740, 240, Rgb(0, 128, 0));
    const int paper = CountColour(px, 460, 80, 740, 240, Rgb(255, 255, 255));
    EXPECT_GT(hatch, 2000);  // class 20: hatch lines over the paper
    EXPECT_GT(paper, 10000);
    EXPECT_EQ(Rgb(255, 255, 255), Pixel(px, 100, 400));       // class 30 not below 1:5000
    EXPECT_EQ(Rgb(255, 255, 255), Pixel(px, 790, 10));        // paper
    SavePng(dc, scratch, "view_1890.png");
    DeleteDC(dc);
  }
  // 1:7560 (1600 m across): the path is gone, the grey area appears.
  {
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    PlacingLabelSink sink;
    OrvPaint paint;
    ASSERT_EQ(1, v.Draw(paint, dc, 1600, &sink));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    // Device: x = (mx - cx) / 2 + 400, y = 300 - (my - cy) / 2.
    EXPECT_EQ(0, CountColour(px, 440, 240, 460, 360, Rgb(0, 160, 0)));  // class 3 hidden
    EXPECT_EQ(Rgb(0, 0, 230), Pixel(px, 350, 300 - 50));                 // class 2
    EXPECT_EQ(Rgb(120, 120, 120), Pixel(px, 325, 335));                   // class 30 shown
    EXPECT_EQ(Rgb(250, 230, 80), Pixel(px, 325, 265));                    // class 10
    SavePng(dc, scratch, "view_7560.png");
    DeleteDC(dc);
  }
}

TEST(ProjectView, TheDisplayModesOrderDecidesWhatIsDrawnOnTop) {
  ViewProject v;
  // Arcs of the current layer before the polygons of the other layers.
  std::vector<_OrvPaintDrawOrder> order;
  OrvPaint::FillDefaultDrawOrder(order);
  auto arcs = std::find_if(order.begin(), order.end(), [](const _OrvPaintDrawOrder& e) { return e.ID == 1101; });
  std::rotate(order.begin(), arcs, arcs + 1);
  v.mode.order = order;
  auto at = [&](int code) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].ID == code) return i;
    return order.size();
  };
  ASSERT_LT(at(1101), at(301));
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  PlatDcStartRecording(dc);
  ASSERT_EQ(1, v.Draw(paint, dc, 400, nullptr));
  const std::vector<std::string> calls = PlatDcRecordLines(dc);
  size_t firstPolygon = calls.size(), lastLine = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind("PolyPolygon", 0) == 0) firstPolygon = std::min(firstPolygon, i);
    if (calls[i].rfind("Polyline", 0) == 0) lastLine = i;
  }
  EXPECT_LT(lastLine, firstPolygon);
  // The class 10 area now covers the local road where they cross.
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  EXPECT_EQ(Rgb(250, 230, 80), Pixel(px, 200, 150));
  DeleteDC(dc);
}

namespace {

class MapWidget : public QWidget {
 public:
  ViewProject* view = nullptr;
  int answer = -1;

 protected:
  void paintEvent(QPaintEvent* event) override {
    CPaintDC dc(this, event);
    OrvPaint paint;
    answer = view->Draw(paint, dc.GetSafeHdc(), 400, nullptr);
  }
};

}  // namespace

TEST(ProjectView, TheSameViewDrawsThroughAWindowsPaintContext) {
  ViewProject v;
  HDC memory = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  ASSERT_EQ(1, v.Draw(paint, memory, 400, nullptr));
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(memory, &expected, &w, &h));
  DeleteDC(memory);

  MapWidget widget;
  widget.view = &v;
  widget.resize(kWidth, kHeight);
  const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(1, widget.answer);
  ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      differing += (shot.pixel(x, y) & 0xFFFFFF) != Pixel(expected, x, y);
  EXPECT_LT(differing, kWidth * kHeight / 1000);
  EXPECT_EQ(Rgb(220, 0, 0), shot.pixel(700, 300) & 0xFFFFFF);
}
