// What the drawing stages of user drawings share (quick shapes, web-map
// drawings, sketches): polylines through the renderer's thinning builder
// with a line style's pen, areas through its polygon buffer filled with a
// fill style and outlined, and the binding of the view to a
// longitude/latitude system for drawings kept in degrees.
#pragma once
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class CoordInfo;
class OrvLayer;
class OrvPaint;
struct ArcPen;
struct PolBrush;

// Pattern codes of a fill style.
constexpr int kShapeFillSolid = 0, kShapeFillHollow = 8;

bool IsNullPen(const ArcPen& pen);
// A polyline through the builder: a move, thinned line-tos, a plain
// line-to at the end (nothing for fewer than two points).
void BuildPolyline(OrvPaint& paint, const std::vector<_FPOINT>& points);
// Each part as a polyline of its own with the style's pen (GDI+ when the
// renderer has a surface); nothing for the null pen.
void DrawStyledPolylines(OrvPaint& paint, const std::vector<std::vector<_FPOINT>>& parts, const ArcPen& style);
// The ring (map points, closed by its first point) through the polygon
// buffer, filled unless the fill is hollow and outlined unless the pen is
// null.
void DrawStyledPolygon(OrvPaint& paint, const std::vector<_FPOINT>& ring, const ArcPen& line, const PolBrush& fill);
// True when the rectangles do not meet.
bool OutsideBox(const QyDRect& a, const QyDRect& box);

// Binds the renderer for a drawing kept in longitude/latitude degrees: the
// current layer itself when it is in degrees or on paper, else a JGD2000
// degrees system fitted to the view (*lonLat). The box is the view's
// rectangle in the drawing's coordinates. Answers 0 when the view has no
// system; UnbindLonLatView puts the layer back when bound is 1.
int BindLonLatView(OrvPaint& paint, OrvLayer* layer, CoordInfo* lonLat, QyDRect* box, int* bound);
void UnbindLonLatView(OrvPaint& paint, OrvLayer* layer, int bound);
