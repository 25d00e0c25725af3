// What the grid tests share: a renderer that records its grid texts, an
// 800 x 600 view over a layer in a chosen coordinate system, and PROJ's
// cs2cs and GeographicLib's GeoConvert run on the points a test hands them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/symbol_records.h"

// A grid text as it went out: position, text, colour, alignment and the
// height of its font (pixels).
struct GridText {
  int x, y;
  std::string text;
  COLORREF colour;
  UINT align;
  int fontHeight = 0;
};

class GridRecordingPaint : public OrvPaint {
 public:
  void GridTextOut(int x, int y, const std::u16string& text) override {
    std::string narrow;
    for (char16_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    texts.push_back({x, y, narrow, GetTextColor(dc), GetTextAlign(dc), static_cast<int>(metrics.tmHeight)});
    OrvPaint::GridTextOut(x, y, text);
  }
  std::vector<GridText> texts;
};

// Runs an outside converter over the lines; its output lines.
inline std::vector<std::string> RunTool(const std::string& command, const std::vector<std::string>& lines) {
  char path[] = "/tmp/velunor_grid_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  {
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << "\n";
  }
  std::vector<std::string> result;
  FILE* pipe = popen((command + " < " + path).c_str(), "r");
  if (pipe != nullptr) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.emplace_back(buffer);
    pclose(pipe);
  }
  std::remove(path);
  return result;
}

// cs2cs between two PROJ definitions, x then y both ways (longitude first).
inline std::vector<_FPOINT> Cs2cs(const std::string& from, const std::string& to, const std::vector<_FPOINT>& points) {
  std::vector<std::string> lines;
  for (const _FPOINT& p : points) {
    char line[128];
    std::snprintf(line, sizeof line, "%.10f %.10f", p.x, p.y);
    lines.emplace_back(line);
  }
  std::vector<_FPOINT> out;
  for (const std::string& l : RunTool("cs2cs -f %.9f " + from + " +to " + to, lines)) {
    std::istringstream in(l);
    double x = 0, y = 0;
    in >> x >> y;
    out.emplace_back(x, y);
  }
  return out;
}

// A layer's system: its type (plane, degrees), plane zone and UTM zone, JGD2000.
inline void SetLayerCrs(OrvLayer& layer, int type, int zone, int utmZone) {
  CoordBlock b = layer.GetBlock();
  b.Type = static_cast<uint8_t>(type);
  b.JGD = 1;
  b.RectKei = zone;
  b.UtmZone = utmZone;
  layer.SetBlock(b);
}

inline const char* kLonLat = "+proj=longlat +ellps=GRS80 +no_defs";
inline const char* kZone9 = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 +units=m";
inline std::string UtmProj(int zone) { return "+proj=utm +zone=" + std::to_string(zone) + " +ellps=GRS80 +units=m"; }

class GridDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(800, 600, 96);
    ASSERT_NE(nullptr, dc);
    paint.dc = dc;
    paint.dpi = 96;
    paint.clientRect = QyDRect(0, 0, 800, 600);
    paint.drawRect = paint.clientRect;
    pen = ArcPen{};
    pen.Range0 = pen.Range1 = 143;
    pen.Color = RGB(200, 0, 0);
    pen.Color2 = RGB(0, 0, 200);
    style.pen = &pen;
    style.font->lfHeight = -12;
    style.labelColour = pen.Color2;
    settings.Grid = 1;
    settings.GridCoord = 1;
    // The edge-label heights the stage loads by default for a 12-pixel font.
    paint.axisLabels.xHeight = paint.axisLabels.yHeight = 12;
  }
  void TearDown() override { DeleteDC(dc); }

  // The view centred on (cx, cy), `width` map units across the 800 pixels.
  void View(double cx, double cy, double width, double angle = 0) {
    paint.viewArea = QyRotRect{cx, cy, width, width * 600 / 800, angle};
    paint.rotation = angle;
    paint.rotationDeg = angle * 180 / M_PI;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, angle, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    paint.BindViewWindow();
    paint.viewCrs = &layer;
  }
  void Plane(int zone) { SetCrs(kCoordPlane, zone, 0); }
  void Degrees() { SetCrs(kCoordDegrees, 0, 0); }
  void Utm(int zone) { SetCrs(kCoordPlane, 0, zone); }
  void SetCrs(int type, int zone, int utmZone) { SetLayerCrs(layer, type, zone, utmZone); }

  // The map point under a device point.
  _FPOINT MapAt(double x, double y) {
    _FPOINT m;
    paint.DeviceToMap(_FPOINT(x, y), m);
    return m;
  }
  // The device point of a map point.
  _FPOINT DeviceAt(const _FPOINT& m) {
    _FPOINT d;
    paint.MapToDevice(m, d);
    return d;
  }

  // Every visible line checked by PROJ: its start, middle and end, taken back
  // to the map and converted by cs2cs into the grid's system, lie on the
  // line's value within `tolerance` grid units. Answers the lines checked.
  int CheckLinesWithProj(const std::vector<__GRIDTICK>& ticks, bool constantX, const std::string& layerProj,
                         const std::string& gridProj, double tolerance) {
    std::vector<_FPOINT> points;
    for (const __GRIDTICK& t : ticks) {
      points.push_back(MapAt(t.startX, t.startY));
      points.push_back(MapAt((t.startX + t.endX) / 2.0, (t.startY + t.endY) / 2.0));
      points.push_back(MapAt(t.endX, t.endY));
    }
    const std::vector<_FPOINT> grid = Cs2cs(layerProj, gridProj, points);
    EXPECT_EQ(points.size(), grid.size());
    if (grid.size() != points.size()) return 0;
    for (size_t i = 0; i < ticks.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        const _FPOINT& g = grid[3 * i + static_cast<size_t>(k)];
        EXPECT_NEAR(ticks[i].value, constantX ? g.x : g.y, tolerance) << "line " << i << " point " << k;
      }
    return static_cast<int>(ticks.size());
  }

  std::vector<std::string> TextsWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const GridText& t : paint.texts)
      if (t.text.rfind(prefix, 0) == 0) out.push_back(t.text);
    return out;
  }
  bool HasText(const std::string& text) const {
    for (const GridText& t : paint.texts)
      if (t.text == text) return true;
    return false;
  }

  HDC dc = nullptr;
  GridRecordingPaint paint;
  OrvLayer layer;
  ArcPen pen{};
  GridPassStyle style;
  GridSettings settings;
};
