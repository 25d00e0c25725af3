// The curve definitions of a layer's arcs: for an arc that stands for a
// circle, a circular or elliptic arc or a fitted curve, the construction
// points it was tessellated from (or the vertices it had before it was
// smoothed), so that the curve can be rebuilt or written out as a curve
// again. A definition is trusted only while it is not older than its arc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"

class CFile;

// Curve kinds.
enum OrvCurveKind : int {
  kOrvCurveFitted = 1,       // fit points of a curve-fit polyline or a spline;
                             // the vertices before a spline smoothing
  kOrvCurveSpline = 2,       // vertices of a quadratic B-spline polyline; the
                             // vertices before a ring smoothing
  kOrvCurveCircle = 10,      // centre; a point on the circle
  kOrvCurveArc = 12,         // centre; first point; last point; a middle point
  kOrvCurveThreePoint = 13,  // arc through three points
  kOrvCurveEllipse = 20,     // centre; major-axis end; minor-axis end; first point
  kOrvCurveEllipticArc = 21  // as kind 20, then last point and a middle point
};

struct OrvArcCurve {
  int arc = 0;
  int kind = 0;
  uint32_t time = 0;  // seconds since 1970 UTC when made or last moved
  uint8_t flag = 0;
  std::vector<_FPOINT> points;

  // The fewest points a curve of the kind needs; 0 for a kind that is never
  // valid.
  static int MinimumPoints(int kind);
  // Gives the definition to the arc of that number; answers the curve.
  OrvArcCurve& SetArcNumber(int number) {
    arc = number;
    return *this;
  }
  bool IsValid() const;
  // The chord-length spline through the curve's points into `out` (emptied
  // first): QySplineCurve with the tolerance `step` and `segments` steps per
  // span. Answers what it answers (0, with the points unchanged in `out`,
  // for fewer than 4 distinct points).
  int Interpolate(QyArray<_FPOINT, const _FPOINT&>& out, double step, int segments) const;

  // The stored form: a 32-byte head (magic 38476223, arc, kind, time, point
  // count, flag, 8 reserved bytes), then x, y and z of every point.
  static constexpr int32_t kMagic = 38476223;
  static constexpr int kHeadSize = 32;
  size_t StoredSize() const { return kHeadSize + 24 * points.size(); }
  // Writes the stored form into a buffer of StoredSize() bytes; its size.
  size_t ToBuffer(uint8_t* buffer) const;
  // False unless the buffer holds exactly one stored curve.
  bool FromBuffer(const uint8_t* buffer, size_t length);
  // False when fewer bytes than the head or its points arrive (shortRead
  // then true) or the magic is wrong.
  bool Read(CFile* file, bool* shortRead = nullptr);
  size_t Write(CFile* file) const;
};

class OrvArcCurveSet {
 public:
  // Takes the points as the curve of the arc, replacing an earlier one; time
  // 0 means now. A curve that is not valid (too few points for its kind, an
  // unknown kind) is not kept, and the arc's earlier curve goes with it:
  // false then.
  bool Set(int arc, const _FPOINT* points, int count, int kind, uint32_t time);
  // As Set of a copy, the list itself taken.
  bool Set(int arc, std::vector<_FPOINT>&& points, int kind, uint32_t time);
  // The curve of the arc, or null.
  const OrvArcCurve* Find(int arc) const;
  // The curve of the arc when it is not older than the time (the arc's time
  // stamp), else null.
  const OrvArcCurve* FindCurrent(int arc, uint32_t time) const;
  // Moves the arc's curve by (dx, dy) and stamps it with the time (0: now);
  // false when the arc has none.
  bool Offset(int arc, double dx, double dy, uint32_t time);
  // Takes the curve under its arc number, replacing an earlier one; false
  // (nothing kept) for a curve that is not valid.
  bool Add(const OrvArcCurve& curve);
  void SetAllTimes(uint32_t time);
  // After the arcs were packed: the curve of old arc n moves to newNumbers[n];
  // curves of arcs outside 1 to arcCount, or whose new number is 0 or less,
  // go.
  void Renumber(const std::vector<int>& newNumbers, int arcCount);
  // Keeps the valid curves whose arc is live and not newer than the curve:
  // arcTime answers the arc's time stamp, or false for an arc that is not
  // live.
  template <class ArcTime>
  void RemoveStale(ArcTime arcTime) {
    for (auto it = m_curves.begin(); it != m_curves.end();) {
      uint32_t time = 0;
      const bool keep = it->second.IsValid() && arcTime(it->first, &time) && it->second.time >= time;
      it = keep ? std::next(it) : m_curves.erase(it);
    }
  }
  // The stored set: a 96-byte head (96, 12 reserved bytes, the curve count,
  // the offset of the first curve, 72 reserved bytes), then the curves in
  // ascending arc number.
  static constexpr int kSetHeadSize = 96;
  bool Write(CFile* file) const;
  // Clears the set and reads it; true once the head was accepted. A curve
  // with a foreign magic is passed over; a set that ends early keeps the
  // curves read before and sets code 102. A short head answers false with
  // 102, a foreign head, or one whose first curve would lie inside or before
  // it, false with 1003; nothing is kept then.
  bool Read(CFile* file, int* code = nullptr);
  // Read, then every point rounded to whole view units and converted into
  // coordinates by the converter's ViewToCoordInt (the layer's coordinate
  // reference), for the older layer files that stored curves in view units.
  template <class Converter>
  bool ReadConverted(CFile* file, const Converter& layer, int* code = nullptr) {
    if (!Read(file, code)) return false;
    for (auto& entry : m_curves)
      for (_FPOINT& point : entry.second.points) {
        const int32_t view[3] = {RoundToView(point.x), RoundToView(point.y), RoundToView(point.z)};
        layer.ViewToCoordInt(view, point);
      }
    return true;
  }
  // Fills the list with the curves in ascending arc number; their count.
  int GetAll(std::vector<OrvArcCurve>* list) const;
  bool Remove(int arc) { return m_curves.erase(arc) > 0; }
  void Clear() { m_curves.clear(); }
  int GetCount() const { return static_cast<int>(m_curves.size()); }
  // In ascending arc number.
  const std::map<int, OrvArcCurve>& All() const { return m_curves; }

 private:
  // The nearest 32-bit integer, held inside the 32-bit range.
  static int32_t RoundToView(double value);
  std::map<int, OrvArcCurve> m_curves;
};

// A layer keeps one such set beside its arcs and addresses it as its colour
// maps, object kind 11 of the record operations (counts, time stamps,
// clearing).
using OrvColorMapSet = OrvArcCurveSet;
