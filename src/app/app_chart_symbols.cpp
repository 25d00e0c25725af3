#include "app/app_chart_symbols.h"

#include "ui/qy_bar_chart.h"
#include "ui/qy_pie_chart.h"

namespace {

// One chart control behind the renderer's symbol interface.
template <class Chart>
class ChartSymbol : public PaintChartSymbol {
 public:
  explicit ChartSymbol(const PaintChartShape& s) {
    chart_.SetItemCount(s.count);
    QyLogPen pen;
    pen.lopnStyle = static_cast<UINT>(s.penStyle);
    pen.lopnWidth = POINT{s.penWidth, 0};
    pen.lopnColor = s.penColor;
    chart_.SetPen(pen);
    for (int i = 0; i < s.count && i < static_cast<int>(s.colors.size()); ++i) chart_.SetColor(i, s.colors[i]);
    chart_.SetScale(s.valueScale);
    chart_.SetTransform(s.transformMode, s.transformOffset);
  }
  void SetValue(int index, double value) override { chart_.SetValue(index, value); }
  void GetSize(int* width, int* height) override {
    *width = *height = 0;
    chart_.GetPixelExtent(width, height);
  }
  void Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int mode) override {
    chart_.Draw(dc, graphics, x, y, mode);
  }

 protected:
  Chart chart_;
};

class PieSymbol : public ChartSymbol<QyPieChart> {
 public:
  explicit PieSymbol(const PaintChartShape& s) : ChartSymbol(s) {
    chart_.SetMargin(s.pieMargin);
    chart_.SetFixedSize(s.pieFixedSize);
    chart_.SetSortMode(s.pieSortMode);
    chart_.SetStartAngle(static_cast<float>(s.pieStartAngle));
    chart_.SetSolid(static_cast<float>(s.pieDepth), static_cast<float>(s.pieTilt), static_cast<float>(s.pieShade));
    chart_.SetReference(s.pieReferenceSize, s.pieReferenceValue, s.pieUnitFactor);
  }
};

class BarSymbol : public ChartSymbol<QyBarChart> {
 public:
  explicit BarSymbol(const PaintChartShape& s) : ChartSymbol(s) {
    chart_.SetNegativeRoom(1);
    chart_.SetHorizontal(s.barHorizontal);
    chart_.SetCylinder(s.barCylinder);
    chart_.SetStacked(s.barStacked);
    chart_.SetBarSize(static_cast<float>(s.barWidth), static_cast<float>(s.barGap));
    chart_.SetDepth(static_cast<float>(s.barDepth), static_cast<float>(s.barShade));
  }
};

}  // namespace

std::unique_ptr<PaintChartSymbol> MakeChartSymbol(const PaintChartShape& shape) {
  if (shape.mode == 1) return std::make_unique<PieSymbol>(shape);
  if (shape.mode == 2) return std::make_unique<BarSymbol>(shape);
  return nullptr;
}


