// The layout engines of the line-symbol library: they turn a symbol
// definition into drawing elements in the library's element list. The plain
// engine holds the binding, the unit conversions, the walk of one strand and
// the part functions; the arc engine builds the strands of an arc symbol
// along a polyline and lays them out.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "render/symbology/line_symbol_elements.h"
#include "render/symbology/line_symbol_model.h"

class CLineSymbol;
class CoordInfo;
class LineSymbolPaintTarget;

class LineSymbolEngine {
 public:
  LineSymbolEngine() = default;
  virtual ~LineSymbolEngine() = default;

  // Binds the coordinate owner (none: paper units), the scale values, the
  // element list and the view rectangle before a layout.
  void Bind(CoordInfo* owner, const double* scaleValues, SymElemList* list, double x1, double y1, double x2,
            double y2, int degMode);
  // A paper length in millimetres as a map length, with its sign.
  double MmToMap(double mm) const;
  double ScaledLength(double mm) const { return MmToMap(mm) * scaleFactor; }
  // The map lengths of one millimetre along x and y, times scaleFactor.
  void ScaledUnitLengths(double mm, double* sx, double* sy) const;
  void ConvertLengthXY(double mm, double* sx, double* sy) const;

  // The repeat count of a strand: available length, remainder and count
  // out; answers the stretch factor (1 for fixed pitch).
  double ComputeRepeat(const SymLineElem& line, const _SLINE& strand, double repeatMm, double* available,
                       double* remainder, int* count) const;
  // Cuts the polyline into a middle piece and two end pieces; the number of
  // points of the middle piece.
  static int SplitPolyline(const _FPOINT* points, int count, double a, double b, std::vector<_FPOINT>& middle,
                           std::vector<_FPOINT>& start, std::vector<_FPOINT>& end);
  // The same on a record: 1 when the middle piece has more than one point.
  static int SplitForRepeat(const SymLineElem& line, double a, double b, SymLineElem& middle, SymLineElem& start,
                            SymLineElem& end);
  // The plain line that fills a leftover piece.
  void AddRemainderLine(const SymLineElem& piece, const _SLINE& strand);
  // Runs one part of an arc definition; 0 when a move ran past the end.
  int DispatchLinePart(const _SLINE& strand, const _SYMPART& part, LinePosition& pos, const SymLineElem& line,
                       int partIndex, int strandIndex, int sinDev);
  // The walk of one strand.
  void WalkStrand(const SymLineElem& line, const _SLINE& strand, int strandIndex, int sinDev);
  // The width of the line that fills leftovers: W of the last line-type
  // part of the repeated group, 0 without one.
  static double RemainderWidth(const _SLINE& strand);
  void AddRemainderPoints(const _FPOINT* points, int n, double width);

  // The collision check of repeated parts (the walk's own group when none
  // is given).
  void BeginGroup(int partCode, const LinePosition& pos, SymElemGroup* group = nullptr);
  // Closes the group of the part just drawn, pushes it along the line while
  // it collides and records it; 1 when it was pushed.
  int CheckGroup(const _SLINE& strand, const _SYMPART& part, LinePosition& pos, const SymLineElem& line,
                 SymElemGroup* group, int sinDev);
  int GroupCollides(const _SLINE& strand, const SymLineElem& line, const LinePosition& pos, const SymElemGroup& g);
  int GroupHitsGroups(const SymElemGroup& g);
  int GroupHitsLine(const SymLineElem& line, const LinePosition& pos, const SymElemGroup& g);
  void RollbackGroup(const SymElemGroup& g);
  void TranslateGroup(double dx, double dy, const SymElemGroup& g);
  void UpdateGroupBounds(SymElemGroup& g);
  // In segment mode: the segment's start moved by the push its first
  // colliding repeated part needed in a trial layout; 1 when a trial ran.
  int ShiftSegmentStart(const _SLINE& strand, const _FPOINT& a, const _FPOINT& b, _FPOINT& outStart, int sinDev);

  // Wave generators (local points, x along the wave) and their segment count.
  static int WaveSegmentCount(double r, double a0, double a1);
  static int BuildSineWavePoints(const _SYMPART& part, int segments, std::vector<_FPOINT>& out);
  static int BuildZigzagPoints(const _SYMPART& part, std::vector<_FPOINT>& out);
  static int FillSineWaveElement(SymLineElem& e, const _SYMPART& part, int segments);
  static int FillZigzagElement(SymLineElem& e, const _SYMPART& part);
  // Waves of arc symbols: straight on the chord to the point HL further on,
  // or following the line (HL -1: the whole line less its end lengths).
  void LineSWVChord(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag,
                    int sinDev);
  void LineVWVChord(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineSWVAlong(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                    int partIndex, int tag, int sinDev);
  void LineVWVAlong(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                    int partIndex, int tag);
  // The runs of a wave that lie in the view, as line elements of three
  // points or more.
  void EmitVisibleRuns(const _SYMPART& part, const std::vector<_FPOINT>& points, const std::vector<int>& outcodes,
                       double width, int partIndex, int tag);

  // Element constructors.
  static int32_t ElementKindOf(const _SYMPART& part) { return (part.flag & 2) ? kSymElemMask : kSymElemNormal; }
  SymLineElem* NewLineElement(const _SYMPART* part, double width, uint32_t penStyle, int partIndex, int tag,
                              int* index = nullptr);
  _FPOINT* NewLineElementPoints(const _SYMPART* part, double width, int n, uint32_t penStyle, int partIndex,
                                int tag);
  SymCircleElem* NewCircleElement(const _SYMPART* part, double width, double rx, double ry, int partIndex, int tag);
  _FPOINT* NewCircleElementPoints(const _SYMPART* part, double width, double rx, double ry, int n, int partIndex,
                                  int tag);
  _FPOINT* NewPolygonElementPoints(const _SYMPART* part, int n, int partIndex, int tag);
  void SetColorOverride(int value) { colorOverride[0] = 1, colorOverride[1] = value; }
  void SetCapOverride(int value) { capOverride[0] = 1, capOverride[1] = value; }

  // Part functions of arc symbols.
  void LineLIN(const _SYMPART& part, LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineLINWhole(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                    int partIndex, int tag);
  void LineVLN(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineNLN(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineCRS(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineCIR(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineTRI(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
               int partIndex, int tag);
  void LineBOX(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  void LineARC(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line, int partIndex, int tag);
  // A user phase at the position (turned by the line's direction when a
  // line is given).
  void PartUSR(const _SYMPART& part, const LinePosition& pos, const SymLineElem* line, int partIndex, int tag);
  // 1 when the position lies within one output unit of a vertex.
  static int IsNearVertex(const SymLineElem& line, const LinePosition& pos);

  // Point and polygon symbols: the parts laid around a base point.
  // The extent of the symbol at the point (nothing drawn); 1 or 0.
  int LayOutPointSymbol(CLineSymbol* library, uint32_t code, const _FPOINT& point, double* outRect);
  // The symbol laid out at the point and turned about it by the angle
  // (degrees); the closed ring and the rectangle of its extent when asked.
  const _SYMDEF* LayOutSymbolAt(CLineSymbol* library, uint32_t code, const _FPOINT& point, double angle,
                                _FPOINT* outRing = nullptr, double* outRect = nullptr);
  // A polygon symbol laid out once at the origin (turned by the angle) and
  // the placements that fill the bound layer's polygon; the definition, or
  // null without a symbol or a placement.
  const _SYMDEF* LayOutAreaSymbol(CLineSymbol* library, uint32_t code, int polygon, double angle,
                                  std::vector<_FPOINT>& placements, _FPOINT* outRing = nullptr);
  // A polygon symbol laid out once at the origin and the placements that
  // fill the rectangle of the centre and size (the legend's sample).
  const _SYMDEF* LayOutAreaSample(CLineSymbol* library, uint32_t code, double cx, double cy, double width,
                                  double height, std::vector<_FPOINT>& placements);
  // Placements over the area (x1, y1, x2, y2) widened by the extent, on a
  // lattice anchored at the origin or at random; their number.
  int PatternPointsInRect(const double* extent, const double* area, double dx, double dy, int mode,
                          std::vector<_FPOINT>& out) const;
  int PatternPointsInPolygon(LineSymbolPaintTarget& target, const double* extent, int polygon, double dx, double dy,
                             int mode, std::vector<_FPOINT>& out);
  static int FitsInPolygon(LineSymbolPaintTarget& target, const double* extent, double x, double y, int polygon);
  static int IsFarFromPoints(const double* extent, const std::vector<_FPOINT>& points, double x, double y);
  void DispatchPointPart(const _SYMPART& part, const _FPOINT& base, _FPOINT& offset, int partIndex, int sinDev);
  // Turns every element point about the centre (radians).
  void RotateElements(double angle, const _FPOINT& centre);
  // The union of the element boxes into the ring and the rectangle; 5, or 0
  // without elements.
  int ElementsExtent(_FPOINT* outRing, double* outRect) const;
  void ConvertOffset(double x, double y, double* ox, double* oy) const;

  void PointLIN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointCIR(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointTRI(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointBOX(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointARC(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointCLN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointTLN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointBLN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointELP(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);
  void PointSWV(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag, int sinDev);
  void PointVWV(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex, int tag);

  // Corner generators of the outlined shapes (side offset c, placement mode).
  static void TriangleCorners(double hl, double vl, double c, double mode, _FPOINT* out4);
  static void BoxCorners(double hl, double vl, double c, double mode, _FPOINT* out5);

  double scaleFactor = 1.0;
  const _SYMLIST* symList = nullptr;
  double baseAngle = 0;
  CoordInfo* owner = nullptr;
  double scale[3] = {1, 1, 0};
  SymElemList* elements = nullptr;
  double view[4] = {};
  int32_t colorOverride[2] = {};
  int32_t capOverride[2] = {};
  int32_t degreeMode = 0;
  // The plane zone of degree mode, chosen by the first conversion.
  mutable int32_t zone = 0;
  // The group of the repeated part the walk is drawing.
  SymElemGroup currentGroup;

 protected:
  using PartRunner = std::function<int(const _SYMPART&, LinePosition&, const SymLineElem&, int)>;
  using PieceFiller = std::function<void(const SymLineElem&)>;
  // Degree mode: points into the plane zone (0 without a layer or when a
  // point fails), the laid-out elements back into degrees, and the plane
  // distance from the layer's centre to the centre moved by (dx, dy).
  int StorePointsZoned(int n, const _FPOINT* source, _FPOINT* destination);
  void ElementsFromZone();
  double ZoneDistanceFromCentre(double dx, double dy) const;
  // The walk of a strand with its part dispatch and leftover filling given.
  void WalkStrandWith(const SymLineElem& line, const _SLINE& strand, int sinDev, const PartRunner& run,
                      const PieceFiller& fill);
  // A wave's local points placed at the origin along the angle.
  void AddPlacedWave(const _SYMPART& part, const std::vector<_FPOINT>& local, const _FPOINT& origin, double angle,
                     int partIndex, int tag);
  // The length and start of a wave laid along the line; 0 when it has none.
  int BeginWaveAlong(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                     double& length, LinePosition& start);
  // Places a local shape (ring or fill) at the position along the angle.
  void AddShape(const _SYMPART& part, const _FPOINT* outer, const _FPOINT* inner, int n, bool ring,
                const LinePosition& pos, double angle, int partIndex, int tag);
  // The start of every layout: the definition of the code found (its list
  // kept), the library's colours taken from it, the list and the overrides
  // cleared; null without a definition.
  const _SYMDEF* BeginLayout(CLineSymbol* library, uint32_t code);
  // An arc's points (local, about the origin) as a stroke of the part's
  // width W (p2) when it is positive, else as a filled polygon closed by its
  // chord; placed at the origin turned by the angle.
  void AddArcElement(const _SYMPART& part, std::vector<_FPOINT>& arc, const _FPOINT& origin, double angle,
                     int partIndex, int tag);
  // The common start of the point entries: the definition's parts laid
  // around the base point; the definition or null.
  const _SYMDEF* LayOutPointParts(CLineSymbol* library, uint32_t code, const _FPOINT& base);
  // Spokes of point symbols: 2-point strokes between local points.
  void AddSpoke(const _SYMPART& part, const _FPOINT& a, const _FPOINT& b, const _FPOINT& origin, double angle,
                int partIndex, int tag);
};

// The strands of an arc symbol laid along a polyline.
class LineSymbolArcEngine : public LineSymbolEngine {
 public:
  static constexpr int kStrandSlots = 100;
  LineSymbolArcEngine();

  // Lays out the arc definition of the code along the polyline; the
  // definition, or null when nothing was laid out.
  const _SYMDEF* LayOutArc(CLineSymbol* library, const SymLineElem& line, uint32_t code);
  void BuildStrands(const _SYMDEF& def, const SymLineElem& line);
  void LayOutStrands(const _SYMDEF& def, int sinDev);
  void LayOutStrand(const _SLINE& strand, int index, int sinDev);

  // Centred strands: positions on the base line, parts on the strand.
  void LayOutStrandCentred(int index, const _SLINE& strand, int sinDev);
  void WalkStrandCentred(const SymLineElem& base, const SymLineElem& strand, const _SLINE& s, int strandIndex,
                         int sinDev);
  int DispatchLinePartCentred(const _SLINE& s, const _SYMPART& part, LinePosition& pos, const SymLineElem& base,
                              const SymLineElem& strand, int partIndex, int strandIndex, int sinDev);
  // The point of the strand nearest to (x, y) within the search window of
  // the base segment; its segment index, or -1 when the window is empty.
  int ProjectToStrand(double x, double y, int baseSegment, const SymLineElem& strand, LinePosition& out) const;
  // The segments of the strand searched for a base segment.
  void SearchWindow(int baseSegment, int n, int* lo, int* hi) const;
  // The strand between the projections of two base positions (null when
  // either has none).
  const SymLineElem* StrandSubpath(const LinePosition& from, const LinePosition& to, const SymLineElem& strand);
  void AddRemainderLineCentred(const SymLineElem& piece, const SymLineElem& strand, const _SLINE& s);

  std::vector<SymLineElem> strands;
  SymLineElem zoneLine;
  int32_t searchRange = -1;
  SymLineElem baseLine;
  SymLineElem subpath;
  int32_t subpathCapacity = 0;
  std::vector<int> loopList;

 private:
  const SymLineElem* SubpathBetween(const LinePosition& s, const LinePosition& e, const SymLineElem& strand);
  // Segment mode: every segment in view walked by itself from its start
  // (shifted by the collision trial); the record gives the piece's fields.
  void LayOutSegments(const SymLineElem& strand, const SymLineElem& record, const _SLINE& s, int sinDev,
                      const std::function<void(const SymLineElem&)>& walk);
};

// The foot of p on the segment a-b and its squared distance.
double ProjectOnSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p, _FPOINT& foot);
