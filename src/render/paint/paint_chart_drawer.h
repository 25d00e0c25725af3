// OrvPaint::ChartDrawer: one chart field's drawing during one feature-chart
// pass: the chart symbol made from the field's definition, the box it stands
// in (placed from the feature by the cell's text-box record, grown by 5 %
// and the record's margin), the leader line from the box back to the
// feature with its arrow, and the box frame. Internal to the renderer; the
// tests drive it with a recording symbol.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/orv_text_frame.h"
#include "platform/plat_gdi.h"
#include "render/labels/text_box_geometry.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_chart_symbol.h"

class OrvChartDef;
class QyGdiGraphics;

// The packed CMYK value (cyan, magenta, yellow, black percentages from the
// top byte down) of a 32-bit RGB colour, red in the low byte; any top byte is
// not read. The chart set-up keeps this form of each series colour beside it.
uint32_t OrvDevRgbToCmyk(uint32_t rgb);

class OrvPaint::ChartDrawer {
 public:
  ChartDrawer() { Init(); }
  // Back to the state before Configure: no chart, 96 dpi, factors 1.
  void Init();
  // Builds the chart of the definition (mode 1 pie, 2 bar) at `dpi`, with
  // the size factor f1, the offset factor f2, the view rotation and the
  // clip rectangle when one is given. 0 when the definition makes no chart.
  int Configure(const OrvChartDef& definition, double dpi, double f1, double f2, double rotationDeg,
                const RECT* clip);
  void SetValue(int index, double value);
  // Draws one chart box for the feature at device (x, y); without a device
  // context only the leader points are worked out. 1 when drawn.
  int Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, const uint8_t* box, int alignment);
  // The device rectangle the chart box takes; 1 when both sides exceed 3 pixels.
  int BoxRect(RECT* out, int x, int y, const uint8_t* box, int alignment);
  void Release();

  const PaintChartShape& Shape() const { return shape_; }
  const std::vector<POINT>& LeaderPoints() const { return leader_; }
  bool HasChart() const { return chart_ != nullptr; }

 private:
  // Offset i of the record in device pixels from the feature.
  POINT OffsetPixels(const TextBoxRecord& box, int i) const;
  // The unrotated box (left, top, width, height); false without a chart.
  bool PlaceBox(const TextBoxRecord& box, int x, int y, int alignment, RECT* rect);
  void DrawLeader(HDC dc, QyGdiGraphics* graphics, const TextBoxRecord& box, int x, int y, int alignment,
                  const POINT corners[4]);

  std::unique_ptr<PaintChartSymbol> chart_;
  PaintChartShape shape_;
  double dpi_ = 96.0, f1_ = 1.0, f2_ = 1.0;
  double sin_ = 0, cos_ = 1;
  RECT clip_{};
  bool clipOn_ = false;
  std::vector<POINT> leader_;
  // Draws the box frame, and makes the outline the leader keeps out of.
  OrvTextFrame frame_;
};
