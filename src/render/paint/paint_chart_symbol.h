// The chart symbols of the feature-chart stages: one small pie or bar chart
// per feature, drawn by the widget library's chart controls, which the
// program installs at start-up. The stage builds one symbol per chart field
// and pass from a shape, then only hands it each feature's values.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/plat_gdi.h"

class QyGdiGraphics;

// Everything a chart definition sets on its symbol, lengths already in
// device pixels.
struct PaintChartShape {
  int mode = 0;  // 1 pie, 2 bar
  int count = 0;
  // Outline: pen style (5 none), width in pixels and in millimetres, colour.
  int penStyle = PS_NULL;
  int penWidth = 0;
  double penWidthMm = 0;
  uint32_t penColor = 0;
  std::vector<uint32_t> colors;  // one per series, alpha in the top byte
  std::vector<uint32_t> colorsCmyk;  // the packed CMYK form of each (OrvDevRgbToCmyk)
  double valueScale = 0;         // pixels per value unit
  int transformMode = 0;
  double transformOffset = 0;
  // Pies.
  int pieMargin = 0;  // "PaintChart" / "Compat"
  int pieFixedSize = 0;
  int pieSortMode = 0;
  double pieStartAngle = 0;
  double pieDepth = 0, pieTilt = 0, pieShade = 0.7;
  double pieReferenceSize = 0, pieReferenceValue = 0, pieUnitFactor = 0;
  // Bars (the room for negative values is always kept).
  int barHorizontal = 0;
  int barCylinder = 1;
  int barStacked = 0;
  double barWidth = 0, barGap = 0;
  double barDepth = 0, barShade = 0.7;
};

class PaintChartSymbol {
 public:
  virtual ~PaintChartSymbol() = default;
  // Indices outside the series are ignored.
  virtual void SetValue(int index, double value) = 0;
  // The chart's size in pixels for its current values.
  virtual void GetSize(int* width, int* height) = 0;
  // Mode 5 centres the chart on (x, y); with a drawing context it is smooth.
  virtual void Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int mode) = 0;
};

// Makes the symbol of a shape (null when it cannot). Setting the maker
// answers the previous one; without one no chart is drawn.
using PaintChartMaker = std::unique_ptr<PaintChartSymbol> (*)(const PaintChartShape& shape);
PaintChartMaker SetPaintChartMaker(PaintChartMaker maker);
PaintChartMaker GetPaintChartMaker();
