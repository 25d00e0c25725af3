// Dimensions, labels and balloons: their lines, leaders and arrows become
// line elements with arrow sizes and codes, their texts text elements.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/cad/sxf_import.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

namespace dimension {
// Byte offsets into the dimension structure. A point named by one constant has its x there and its
// y 8 bytes later; a projection line's second point follows 16 bytes after its first, at 88 for
// the one at 72.
constexpr int kLineX1 = 16, kLineY1 = 24, kLineX2 = 32, kLineY2 = 40;
constexpr int kProjection1Flag = 48, kProjection1 = 72;
constexpr int kProjection2Flag = 104, kProjection2 = 128;
constexpr int kArrow1Code = 160, kArrow1Flag = 164, kArrow1Outer = 168, kArrow1Factor = 184;
constexpr int kArrow2Code = 192, kArrow2Flag = 196, kArrow2Outer = 200, kArrow2Factor = 216;
constexpr int kTextFlag = 224, kFont = 228, kText = 232, kTextValues = 496, kBasePoint = 552, kDirection = 556;
}  // namespace dimension
namespace label {
constexpr int kCount = 16, kX = 20, kY = 40, kArrowFlag = 60, kArrowFactor = 64, kFont = 76, kText = 80,
              kTextValues = 344, kBasePoint = 400, kDirection = 404;
}
namespace balloon {
constexpr int kCount = 16, kX = 20, kY = 40, kCentreX = 64, kCentreY = 72, kRadius = 80, kFont = 108, kText = 112,
              kTextValues = 376, kBasePoint = 432, kDirection = 436;
}

// Arrow size in millimetres of an arrow code and size factor.
float ArrowSize(int code, double factor) {
  // With a factor of 2, code 1 gives 15 mm and code 2 gives 5 mm.
  const double base = code == 1 || code == 6 || code == 9 || code == 11 ? 7.5 : 2.5;
  return static_cast<float>(base * factor);
}

_FPOINT PointAt(const SxfBytes& f, int offset) { return _FPOINT(f.Double(offset), f.Double(offset + 8)); }

// A text element from the fields of a dimension, label or balloon: layer and
// colour from ints 0 and 4, then font, text, x, y, height, width, spacing,
// angle, slant, base point and direction.
_TextSt TextOf(const SxfBytes& f, int font, int text, int values, int basePoint, int direction, int featureId) {
  _TextSt t;
  t.layer = f.Int(0);
  t.colour = f.Int(4);
  t.font = f.Int(font);
  const std::string s = f.Text(text);
  std::memcpy(t.text, s.data(), std::min(s.size(), sizeof t.text - 1));
  // Seven consecutive doubles start at values. In the three layouts above the base point comes
  // right after them, as in 496 + 7 * 8 = 552.
  t.x = f.Double(values);
  t.y = f.Double(values + 8);
  t.height = f.Double(values + 16);
  t.width = f.Double(values + 24);
  t.spacing = f.Double(values + 32);
  t.angle = f.Double(values + 40);
  t.slant = f.Double(values + 48);
  t.basePoint = f.Int(basePoint);
  t.direction = f.Int(direction);
  t.fid = featureId;
  return t;
}

// The vertices of a label or balloon leader, reversed.
void Leader(const SxfBytes& f, int countOffset, int xOffset, int yOffset, QyArray<_FPOINT>& points) {
  points.RemoveAll();
  const SxfArrayField x = f.Array(xOffset), y = f.Array(yOffset);
  // The count is cut to the shorter array and never falls below 0: a count of 5 with arrays of 4
  // and 3 gives 3 vertices.
  const int n = std::max(0, std::min({f.Int(countOffset), x.size, y.size}));
  const double* xs = static_cast<const double*>(x.data);
  const double* ys = static_cast<const double*>(y.data);
  // Reversing makes the structure's last vertex the start of the line, which is the end ReadLabel
  // gives its arrow size to.
  for (int i = n - 1; i >= 0; --i) points.Add(_FPOINT(xs[i], ys[i]));
}

}  // namespace

// The pattern is copied, so a caller can go on changing and reusing its own record. The element
// refers to its vertices by index and count in the importer's point store and carries no parameter
// points.
void SxfImport::AddPlainLine(SxfFigure* container, const _LineSt& pattern, const QyArray<_FPOINT>& points) {
  _LineSt line = pattern;
  line.firstPoint = AppendPoints(points);
  line.pointCount = static_cast<int>(points.GetSize());
  line.parameterCount = 0;
  line.firstParameter = 0;
  SxfAppend(container->lines, line);
}

// Adds up to two projection lines, up to two outer arrow segments, the dimension line exactly once
// and the text if flagged, all under one feature id. An arrow flag of 1 puts the arrow on the
// dimension line, 2 gives it a segment of its own to the outer point, and any other value adds no
// arrow.
int SxfImport::ReadLinearDimension(const void* structure, SxfFigure* container, int featureId) {
  using namespace dimension;
  const SxfBytes f(structure);
  _LineSt line = SxfLineHead(f, featureId);
  line.startArrowCode = f.Int(kArrow1Code);
  line.endArrowCode = f.Int(kArrow2Code);
  const float size1 = ArrowSize(line.startArrowCode, f.Double(kArrow1Factor));
  const float size2 = ArrowSize(line.endArrowCode, f.Double(kArrow2Factor));
  const int flag1 = f.Int(kArrow1Flag), flag2 = f.Int(kArrow2Flag);
  const _FPOINT start = PointAt(f, kLineX1), end = PointAt(f, kLineX2);
  QyArray<_FPOINT> two;
  // Each call refills and returns the same list, so a result must be used up before the next call.
  auto segment = [&](const _FPOINT& a, const _FPOINT& b) -> const QyArray<_FPOINT>& {
    two.RemoveAll();
    two.Add(a);
    two.Add(b);
    return two;
  };

  for (const auto& [flag, first] : {std::pair{kProjection1Flag, kProjection1}, std::pair{kProjection2Flag, kProjection2}}) {
    if (f.Int(flag) != 1) continue;
    line.kind = kSxfProjectionLine;
    AddPlainLine(container, line, segment(PointAt(f, first), PointAt(f, first + 16)));
  }
  bool arrowOnLine = false;
  // One record is the pattern for all the lines, so each arrow branch sets both sizes; otherwise a
  // size would carry over from the line before.
  if (flag1 == 2) {
    line.kind = kSxfOneArrow;
    line.startArrowSize = size1;
    line.endArrowSize = 0;
    AddPlainLine(container, line, segment(PointAt(f, kArrow1Outer), start));
  } else if (flag1 == 1) {
    line.kind = kSxfOneArrow;
    line.startArrowSize = size1;
    line.endArrowSize = 0;
    // Two arrows on the line make one element with both sizes. The second flag's branch excludes
    // this case with flag1 != 1, or the line would be added twice.
    if (flag2 == 1) {
      line.kind = kSxfSecondArrow;
      line.endArrowSize = size2;
    }
    AddPlainLine(container, line, segment(start, end));
    arrowOnLine = true;
  }
  if (flag2 == 2) {
    line.kind = kSxfOneArrow;
    line.startArrowSize = 0;
    line.endArrowSize = size2;
    AddPlainLine(container, line, segment(end, PointAt(f, kArrow2Outer)));
  } else if (flag2 == 1 && flag1 != 1) {
    line.kind = kSxfSecondArrow;
    line.startArrowSize = 0;
    line.endArrowSize = size2;
    AddPlainLine(container, line, segment(start, end));
    arrowOnLine = true;
  }
  // Reached when neither flag is 1. With both at 2, for example, the two outer segments exist but
  // the line between them does not yet.
  if (!arrowOnLine) {
    line.kind = kSxfDimensionLine;
    AddPlainLine(container, line, segment(start, end));
  }
  if (f.Int(kTextFlag) == 1)
    SxfAppend(container->texts, TextOf(f, kFont, kText, kTextValues, kBasePoint, kDirection, featureId));
  return 1;
}

int SxfImport::ReadLabel(const void* structure, SxfFigure* container, int featureId) {
  using namespace label;
  const SxfBytes f(structure);
  QyArray<_FPOINT> points;
  Leader(f, kCount, kX, kY, points);
  // A leader of fewer than two vertices is left out, while the text is added in either case.
  if (points.GetSize() > 1) {
    _LineSt line = SxfLineHead(f, featureId);
    if (f.Int(kArrowFlag) != 0) {
      line.kind = kSxfOneArrow;
      // No arrow code is read for a label, so the base is fixed at 7.5: a factor of 0.5 gives 3.75
      // mm.
      line.startArrowSize = static_cast<float>(7.5 * f.Double(kArrowFactor));
    } else {
      line.kind = kSxfLeader;
    }
    AddPlainLine(container, line, points);
  }
  SxfAppend(container->texts, TextOf(f, kFont, kText, kTextValues, kBasePoint, kDirection, featureId));
  return 1;
}

int SxfImport::ReadBalloon(const void* structure, SxfFigure* container, int featureId) {
  using namespace balloon;
  const SxfBytes f(structure);
  _LineSt line = SxfLineHead(f, featureId);
  // The leader and the circle become two elements that share this kind, the line attributes and
  // the feature id.
  line.kind = kSxfBalloon;
  QyArray<_FPOINT> points;
  Leader(f, kCount, kX, kY, points);
  if (points.GetSize() > 1) AddPlainLine(container, line, points);
  // The circle, one segment per degree, clockwise from angle 0.
  const double cx = f.Double(kCentreX), cy = f.Double(kCentreY), r = f.Double(kRadius);
  points.RemoveAll();
  // There are 361 points, as i = 360 returns to angle 0 and closes the circle. The angle is
  // negative, so i = 90 lies at (cx, cy - r).
  for (int i = 0; i <= 360; ++i) {
    const double a = -i * kTwoPi / 360;
    points.Add(_FPOINT(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  AddPlainLine(container, line, points);
  SxfAppend(container->texts, TextOf(f, kFont, kText, kTextValues, kBasePoint, kDirection, featureId));
  return 1;
}
