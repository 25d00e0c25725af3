// The renderer's feature charts are drawn by the widget library's pie and
// bar chart symbols.
#pragma once
#include <memory>

#include "render/paint/paint_chart_symbol.h"

// The symbol of a shape: a pie (mode 1) or a bar chart (mode 2), or null.
std::unique_ptr<PaintChartSymbol> MakeChartSymbol(const PaintChartShape& shape);
