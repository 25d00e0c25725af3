// What the line-symbol library needs of the map renderer it draws through:
// the renderer implements it and hands it over when it binds the library.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"

class CoordInfo;
class QyGdiGraphics;
struct PolBrush;

class LineSymbolPaintTarget {
 public:
  virtual ~LineSymbolPaintTarget() = default;
  // The layer being drawn (its coordinate reference converts paper lengths).
  virtual CoordInfo* CurrentLayer() = 0;
  // The clipping rectangle in map coordinates.
  virtual QyDRect ClipRect() = 0;
  virtual HDC DeviceContext() = 0;
  virtual QyGdiGraphics* Graphics() = 0;
  virtual int IsPrinting() = 0;
  // The layer's and the view's scale denominators.
  virtual double LayerScaleDenominator() = 0;
  virtual double ViewScaleDenominator() = 0;
  virtual int MmToDevice(double mm) = 0;
  virtual int MapToDevicePoint(const _FPOINT& map, POINT& device) = 0;
  // The polygon builder and its fill.
  virtual void BeginPolygonPoints() = 0;
  virtual int AddPolygonPoint(double x, double y, double z, int force) = 0;
  virtual int FlushPolygon() = 0;
  // Fills the polygon builder's device points with the GDI+ context's
  // current brush and empties the builder; 0 without a context.
  virtual int FillPolygonBufferGdiplus() = 0;
  // Installs a polygon-brush record with its fill switch; answers the one before.
  virtual const PolBrush* SwapPolygonBrush(const PolBrush* brush, int* fill) = 0;
  // Sets the switch of GDI+ polylines; answers the one before.
  virtual int SwapGdiplusLines(int on) = 0;
  // The polyline builder.
  virtual void ClearPolyline() = 0;
  virtual void ResetCurrentPoint() = 0;
  virtual void MoveTo(const _FPOINT& p) = 0;
  virtual int LineToThinned(const _FPOINT& p) = 0;
  virtual int LineTo(const _FPOINT& p) = 0;
  virtual int FlushPolyline() = 0;
  // A polygon of the bound layer: its outline (map units) and bounding
  // rectangle; 0 when it has none.
  virtual int PolygonOutline(int polygon, std::vector<_FPOINT>* outline, QyDRect* bounds) = 0;
  // The polygon of the layer the point lies in, searched from the given one
  // (islands and holes give another answer).
  virtual int PolygonAt(const _FPOINT& point, int polygon) = 0;
  virtual int PolygonArea(int polygon, double* area) = 0;
};
