// The renderer's own label renderer at work: a road layer drawn whole with
// the Japanese name of every road as its arc label, deferred and placed at
// the end of the paint (the display mode collects labels) or drawn at once,
// checked in the device's call log and in the pixels, and written as PNG
// files to $VELUNOR_LABEL_PICTURES when that names a folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "paint_project_fixture.h"
#include "paint_scene_layers.h"
#include "attrdb/orv_db.h"
#include "render/labels/orv_draw_str.h"
#include "render/symbology/render_params.h"

namespace {

using namespace paint_scene;

constexpr int kWidth = 800, kHeight = 600;
constexpr double kCx = -5900, kCy = -35400;

// The label of every arc is its road's name.
class NamedRoads : public FakePaintServices {
 public:
  int BuildLabelText(int, int record, const _FPOINT*, int, int, int, const double*, const double*, OrvDb*,
                     const int*, int* textFlags, const char16_t*, std::u16string* text) override {
    *textFlags = 0;
    *text = names[record];
    return !text->empty();
  }
  std::map<int, std::u16string> names;
};

class RoadNamesScene {
 public:
  RoadNamesScene() {
    SetUpRoadsAndAreas(roads, areas, 1);
    for (int code : {1, 2}) {
      ArcPen p{};
      p.Range0 = p.Range1 = code;
      p.Color = code == 1 ? RGB(220, 0, 0) : RGB(0, 0, 230);
      p.Width = code == 1 ? 1.0f : 0.5f;
      roadParams.AppendArcPens(&p, 1, 0);
    }
    AppendWhiteBrush(system);
    services.arcParams = &roadParams;
    services.arcFlags = {1};
    services.labelFields = {0};
    LayerDisp* arcs = roads.GetDispFields(kOrvKindArc, 0);
    arcs->LDShape[0] = 1;
    arcs->SizeFix = 1;
    // Two crossing roads and a third crossing the first so near its middle
    // that their names (at the middles) overlap and placement has to move one.
    Road({P(kCx - 1000, kCy), P(kCx + 1000, kCy)}, 1, u"国道１号");
    Road({P(kCx - 100, kCy - 200), P(kCx - 100, kCy + 200)}, 2, u"八重洲通り");
    Road({P(kCx + 10, kCy - 100), P(kCx + 10, kCy + 100)}, 2, u"さくら通り");
    project.mode = &mode;
    project.palette = &system;
    project.AddLayer(&roads, &services);
    project.current = 0;
  }
  void Road(const std::vector<_FPOINT>& v, int code, const std::u16string& name) {
    const int n = AddArcToLayer(roads, v);
    services.names[n] = name;
    OrvDb* t = roads.GetKindDb(kOrvKindArc);
    t->SetRecordCount(n + 1);
    t->SetCellInt(0, n, code);
  }
  // 400 m across 800 pixels: device x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
  int Draw(OrvPaint& paint, HDC dc) {
    const QyRotRect view{kCx, kCy, 400, 300, 0};
    const QyDRect client(0, 0, kWidth, kHeight);
    paint.Setup(nullptr, dc, {&project}, view, client, client, 0, 0, 400 / (kWidth / 96.0 * 0.0254));
    return paint.Paint();
  }

  OrvLayer roads, areas;
  RenderParams roadParams, system;
  NamedRoads services;
  FakeDisplayMode mode;
  FakeProject project;
};

struct Out {
  int x, y, count;
};
std::vector<Out> TextOuts(HDC dc) {
  std::vector<Out> outs;
  for (const std::string& line : PlatDcRecordLines(dc, "TextOutW")) {
    Out o{};
    if (std::sscanf(line.c_str(), "TextOutW %d %d %d", &o.x, &o.y, &o.count) == 3) outs.push_back(o);
  }
  return outs;
}

int Dark(HDC dc, int x1, int y1, int x2, int y2) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      n += ((p >> 16) & 255) < 80 && ((p >> 8) & 255) < 80 && (p & 255) < 80;
    }
  return n;
}

void KeepPicture(HDC dc, const char* name) {
  const char* folder = std::getenv("VELUNOR_LABEL_PICTURES");
  if (folder == nullptr || *folder == 0) return;
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(PlatDcSavePng(dc, (std::filesystem::path(folder) / name).string().c_str()));
}

TEST(RoadNames, TheRenderersLabelRendererDrawsEveryRoadName) {
  for (int collect : {0, 1}) {
    RoadNamesScene scene;
    scene.mode.switches.ChukiAlign = static_cast<uint8_t>(collect);
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    ASSERT_NE(nullptr, paint.labelRenderer);
    PlatDcStartRecording(dc);
    ASSERT_EQ(1, scene.Draw(paint, dc));
    const std::vector<Out> outs = TextOuts(dc);
    ASSERT_EQ(3u, outs.size()) << collect;
    // The names in the order of the arcs, each whole, at the middle of its road.
    EXPECT_EQ(4, outs[0].count);
    EXPECT_EQ(5, outs[1].count);
    EXPECT_EQ(5, outs[2].count);
    const POINT anchors[3] = {{400, 300}, {200, 300}, {420, 300}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(anchors[i].x, outs[static_cast<size_t>(i)].x, 2) << collect << " " << i;
      if (i < 2) {
        EXPECT_NEAR(anchors[i].y, outs[static_cast<size_t>(i)].y, 2) << collect << " " << i;
      }
      EXPECT_GT(Dark(dc, outs[static_cast<size_t>(i)].x, outs[static_cast<size_t>(i)].y,
                     outs[static_cast<size_t>(i)].x + 40, outs[static_cast<size_t>(i)].y + 24),
                20)
          << collect << " " << i;
    }
    if (collect) {
      // Deferred and placed: the third name, overlapping the first, was
      // moved off it vertically.
      const std::vector<DeferredLabel>& d = paint.labelRenderer->DeferredLabels();
      EXPECT_EQ(3u, d.size());  // kept until the next pass empties them
      EXPECT_GE(std::abs(outs[2].y - outs[0].y), 12);
    } else {
      // Drawn at once where they fall: the first and third names overlap.
      EXPECT_LT(std::abs(outs[2].y - outs[0].y), 12);
    }
    KeepPicture(dc, collect ? "road_names_placed.png" : "road_names.png");
    DeleteDC(dc);
  }
}

}  // namespace
