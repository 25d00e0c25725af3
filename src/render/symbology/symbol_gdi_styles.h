// The line and fill styles the GDI+ pen and brush factories take, read from
// arc pen and polygon brush records.
#pragma once
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/symbol_records.h"

QyGdiLineStyle LineStyleOf(const ArcPen& pen);
QyGdiFillStyle FillStyleOf(const PolBrush& brush);

// A GDI+ pen of an arc pen at a resolution (with its opacity when useAlpha is set).
GpPen* CreateArcPenGdiplus(const ArcPen& pen, double dpi, int useAlpha);
// A GDI+ brush of a polygon brush, with an optional outline for gradients.
GpBrush* CreatePolBrushGdiplus(const PolBrush& brush, const POINT* points, int count, const POINT* centre);
