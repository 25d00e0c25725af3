// The geometry parsers of the fundamental geospatial data: surfaces, lines
// and points in the GML and JPGIS encodings, posList texts, the joining of
// line segments, the clip tests and the coordinate-system names. Pairs give
// the north value first; x is stored as the east value.
#include <algorithm>
#include <string_view>

#include "exchange/fgd/fgd_import.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "exchange/fgd/fgd_xml_reader.h"
#include "exchange/fgd/fgd_text.h"

namespace {

// Coordinate texts other than posLists are read up to this many characters;
// a longer one is refused rather than cut inside a number.
constexpr size_t kCoordinateTextLimit = 255;
// The largest srsDimension read; its first two numbers are the position.
constexpr int kMaxCoordinateDimension = 64;

template <class IsSeparator, class OnNumber>
void FgdForEachNumber(std::u16string_view text, IsSeparator separator, OnNumber onNumber) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !separator(text[i])) ++i;
    if (i > start) onNumber(FgdNumber(text.substr(start, i - start)));
  }
}

// A posList is split at every XML white-space character (blank, tab, CR,
// LF) and at commas.
bool FgdPosListSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool FgdCoordinateSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The first two numbers of a coordinate text as a point (north first); false
// when it has fewer or is too long.
bool FgdCoordinatePoint(const std::u16string& text, _FPOINT& point) {
  if (text.size() > kCoordinateTextLimit) return false;
  double values[2] = {};
  int have = 0;
  FgdForEachNumber(text, FgdCoordinateSeparator, [&](double v) {
    if (have < 2) values[have] = v;
    ++have;
  });
  if (have < 2) return false;
  point = _FPOINT(values[1], values[0], 0.0);
  return true;
}

QyDRect FgdClipRect(const double (&r)[4]) {
  QyDRect rect{};
  rect.x1 = r[0];
  rect.y1 = r[1];
  rect.x2 = r[2];
  rect.y2 = r[3];
  return rect;
}

// True when some edge of the point list may cross the rectangle (its two
// outcodes share no bit).
bool FgdAnyEdgeNear(const std::vector<_FPOINT>& points, const QyDRect& rect) {
  for (size_t i = points.size(); i-- > 1;)
    if ((QyOutcodePoint(points[i - 1], rect) & QyOutcodePoint(points[i], rect)) == 0) return true;
  return false;
}

bool FgdNear(const _FPOINT& a, const _FPOINT& b) { return QyDPointNear(a, b, 1e-9); }

// Appends the points of one piece of a ring (a curve member or a segment of
// one) to the ring; the piece's first point is dropped where it repeats the
// junction the ring already ends at.
void FgdAppendRingPiece(FgdRing& ring, const FgdRing& piece) {
  auto from = piece.begin();
  if (!ring.empty() && from != piece.end() && FgdNear(ring.back(), *from)) ++from;
  ring.insert(ring.end(), from, piece.end());
}

}  // namespace

bool FGDImport::ReadCoordinateText(std::u16string& text) { return ReadStreamText(text, true); }

int FGDImport::ParsePosList(const std::u16string& text, FgdRing& ring) {
  // Tuples of geometryDimension numbers, of which the first two are the
  // position; a last incomplete tuple gives no point.
  const int dimension = std::max(2, geometryDimension);
  double north = 0, east = 0;
  int at = 0;
  FgdForEachNumber(text, FgdPosListSeparator, [&](double v) {
    if (at == 0) north = v;
    else if (at == 1) east = v;
    if (++at == dimension) {
      ring.emplace_back(east, north, 0.0);
      at = 0;
    }
  });
  return static_cast<int>(ring.size());
}

int FGDImport::CoordinateDimension(bool geometryLevel) {
  int dimension = geometryDimension;
  for (int i = 0; i < xmlReader->GetAttributeCount(); ++i) {
    if (xmlReader->GetAttributeName(i) != u"srsDimension") continue;
    const std::u16string& value = xmlReader->GetAttributeValue(i);
    const int given = FgdLeadingInt(value);
    const bool digitsOnly = !value.empty() && std::all_of(value.begin(), value.end(), [](char16_t c) {
      return (c >= u'0' && c <= u'9') || c == u' ';
    });
    if (!digitsOnly || given < 2 || given > kMaxCoordinateDimension) {
      dimensionRefused = true;
    } else {
      dimension = given;
    }
    break;
  }
  if (geometryLevel) geometryDimension = dimension;
  return dimension;
}

int FGDImport::FinishDimension() {
  const bool refused = dimensionRefused;
  geometryDimension = 2;
  dimensionRefused = false;
  if (refused) ++refusedDimensions;
  return refused ? 0 : 1;
}

void FGDImport::CollectSrsName() {
  for (int i = 0; i < xmlReader->GetAttributeCount(); ++i)
    if (xmlReader->GetAttributeName(i) == u"srsName") {
      srsNames.insert(xmlReader->GetAttributeValue(i));
      return;
    }
}

void FGDImport::CollectCrsRef() {
  for (int i = 0; i < xmlReader->GetAttributeCount(); ++i)
    if (xmlReader->GetAttributeName(i) == u"uuidref") {
      srsNames.insert(xmlReader->GetAttributeValue(i));
      return;
    }
}

bool FGDImport::JoinSegments(std::vector<FgdRing>& segments) {
  while (segments.size() > 1) {
    bool joined = false;
    FgdRing& r = segments[0];
    for (size_t k = segments.size() - 1; k >= 1 && !joined; --k) {
      FgdRing& s = segments[k];
      if (s.empty() || r.empty()) continue;
      if (FgdNear(s.front(), r.front())) {
        r.insert(r.begin(), s.rbegin(), s.rend() - 1);
      } else if (FgdNear(s.back(), r.front())) {
        r.insert(r.begin(), s.begin(), s.end() - 1);
      } else if (FgdNear(s.front(), r.back())) {
        r.insert(r.end(), s.begin() + 1, s.end());
      } else if (FgdNear(s.back(), r.back())) {
        r.insert(r.end(), s.rbegin() + 1, s.rend());
      } else {
        continue;
      }
      segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(k));
      joined = true;
    }
    if (!joined) break;
  }
  return segments.size() <= 1;
}

bool FGDImport::ConcatSegments(std::vector<FgdRing>& segments) {
  if (segments.size() < 2) return true;
  for (size_t k = 1; k < segments.size(); ++k)
    segments[0].insert(segments[0].end(), segments[k].begin(), segments[k].end());
  return false;
}

int FGDImport::ReadRing(FgdRing& ring) {
  int segmentCount = 0;
  bool pieceStart = false;
  bool inSegment = false;
  FgdRing segmentPoints;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r != 1 && r != 2) return -1;
    const std::u16string& name = xmlReader->GetQualifiedName();
    if (gmlEncoding) {
      // A segment's points come as one posList or as a pos per point.
      if (r == 1 && (FgdIs(name, u"gml:posList") || FgdIs(name, u"gml:pos"))) {
        const bool list = FgdIs(name, u"gml:posList");
        const int saved = geometryDimension;
        geometryDimension = CoordinateDimension(false);
        std::u16string text;
        const bool read = ReadStreamText(text, true);
        FgdRing points;
        _FPOINT point;
        if (list) ParsePosList(text, points);
        else if (FgdCoordinatePoint(text, point)) points.push_back(point);
        geometryDimension = saved;
        if (!read) return -1;
        if (inSegment) segmentPoints.insert(segmentPoints.end(), points.begin(), points.end());
        else FgdAppendRingPiece(ring, points);
      } else if (r == 1 && FgdIs(name, u"gml:LineStringSegment")) {
        inSegment = !xmlReader->IsEmptyElement();
        segmentPoints.clear();
      } else if (r == 2 && FgdIs(name, u"gml:LineStringSegment")) {
        FgdAppendRingPiece(ring, segmentPoints);
        segmentPoints.clear();
        inSegment = false;
      } else if (r == 1) {
        CoordinateDimension(true);
      } else if (r == 2 && FgdIs(name, u"gml:Ring")) {
        return 1;
      }
      continue;
    }
    if (r == 1 && FgdIs(name, u"jps:coordinate")) {
      std::u16string text;
      if (!ReadCoordinateText(text)) return -1;
      _FPOINT point;
      // The first point of a later line string repeats the junction.
      if (FgdCoordinatePoint(text, point) && !(pieceStart && !ring.empty() && FgdNear(ring.back(), point)))
        ring.push_back(point);
      pieceStart = false;
      if (xmlReader->SkipToEndNamed(u"jps:column", 0) != 1) return -1;
    } else if (r == 2 && FgdIs(name, u"jps:GM_LineString")) {
      ++segmentCount;
      pieceStart = true;
    } else if (r == 2 && FgdIs(name, u"jps:generator")) {
      return segmentCount;
    }
  }
}

int FGDImport::ReadSurfaceRings(FgdRing& exterior, std::vector<FgdRing>& holes) {
  int patches = 0, severalSegments = 0;
  if (xmlReader->IsEmptyElement()) return 1;
  const char16_t* geometryName = extendedMode ? u"範囲" : u"area";
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r != 1 && r != 2) return -1;
    const std::u16string name = xmlReader->GetQualifiedName();
    if (r == 1) {
      int result = 0;
      bool ring = false;
      if (gmlEncoding) {
        CoordinateDimension(true);
        if (FgdIs(name, u"gml:Surface")) {
          if (collectSrsNames) CollectSrsName();
        } else if (FgdIs(name, u"gml:interior")) {
          holes.emplace_back();
        } else if (FgdIs(name, u"gml:Ring")) {
          ring = true;
        }
      } else {
        if (FgdIs(name, u"jps:interior")) holes.emplace_back();
        else if (FgdIs(name, u"jps:generator")) ring = true;
      }
      if (ring) {
        result = ReadRing(holes.empty() ? exterior : holes.back());
        if (result < 0) return -1;
        // A ring of several line strings, outer or hole (only JPGIS rings
        // count theirs).
        if (result > 1) ++severalSegments;
      }
      continue;
    }
    if (extendedMode) {
      if (FgdIs(name, u"jps:GM_Polygon")) ++patches;
      else if (FgdIs(name, geometryName)) return patches > 1 ? 3 : severalSegments > 0 ? 2 : 1;
    } else if (FgdIs(name, geometryName)) {
      return 1;
    }
  }
}

int FGDImport::ReadSurfaceGeometry(FgdRing& exterior, std::vector<FgdRing>& holes) {
  int result = ReadSurfaceRings(exterior, holes);
  if (!FinishDimension() && result > 0) {
    exterior.clear();
    holes.clear();
    result = 0;
  }
  if (result > 0 && clipEnabled) {
    const QyDRect rect = FgdClipRect(clipRect);
    if (!FgdAnyEdgeNear(exterior, rect)) {
      const _FPOINT centre((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2, 0.0);
      if (exterior.size() < 3 ||
          QyPointInPolygonPts(centre, exterior.data(), static_cast<int>(exterior.size())) < 0) {
        exterior.clear();
        holes.clear();
        result = 0;
      }
    }
  }
  return result;
}

int FGDImport::ReadCurveSegments(std::vector<FgdRing>& segments, int* count) {
  const char16_t* geometryName = extendedMode ? u"場所" : u"loc";
  FgdRing current;
  bool inSegment = false;
  if (xmlReader->IsEmptyElement()) return 0;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r != 1 && r != 2) return -1;
    const std::u16string name = xmlReader->GetQualifiedName();
    if (r == 2 && FgdIs(name, geometryName)) {
      if (!gmlEncoding && !current.empty()) segments.push_back(std::move(current));
      *count = static_cast<int>(segments.size());
      JoinSegments(segments);
      if (gmlEncoding) return 1;
      if (*count == 0) return 0;
      return checkMode && *count > 1 ? 3 : 1;
    }
    if (gmlEncoding) {
      // A segment's points come as one posList or as a pos per point; a
      // posList outside a segment is a segment of its own.
      if (r == 1 && (FgdIs(name, u"gml:posList") || FgdIs(name, u"gml:pos"))) {
        const bool list = FgdIs(name, u"gml:posList");
        const int saved = geometryDimension;
        geometryDimension = CoordinateDimension(false);
        std::u16string text;
        const bool read = ReadStreamText(text, true);
        if (!inSegment || segments.empty()) {
          segments.emplace_back();
          inSegment = !list;
        }
        _FPOINT point;
        if (list) ParsePosList(text, segments.back());
        else if (FgdCoordinatePoint(text, point)) segments.back().push_back(point);
        geometryDimension = saved;
        if (!read) return -1;
      } else if (r == 1 && FgdIs(name, u"gml:LineStringSegment")) {
        CoordinateDimension(true);
        segments.emplace_back();
        inSegment = !xmlReader->IsEmptyElement();
        if (!inSegment) segments.pop_back();
      } else if (r == 2 && !FgdIs(name, u"gml:pos") && !FgdIs(name, u"gml:posList")) {
        inSegment = false;
      } else if (r == 1) {
        CoordinateDimension(true);
        if (FgdIs(name, u"gml:Curve") && collectSrsNames) CollectSrsName();
      }
      continue;
    }
    if (r == 1 && FgdIs(name, u"jps:coordinate")) {
      std::u16string text;
      if (!ReadCoordinateText(text)) return -1;
      _FPOINT point;
      if (FgdCoordinatePoint(text, point)) current.push_back(point);
      if (xmlReader->SkipToEndNamed(u"jps:column", 0) != 1) return -1;
    } else if (r == 1 && FgdIs(name, u"jps:CRS")) {
      CollectCrsRef();
    } else if (r == 2 && FgdIs(name, u"jps:GM_LineString")) {
      if (!current.empty()) segments.push_back(std::move(current));
      current.clear();
    }
  }
}

int FGDImport::ReadCurveGeometry(std::vector<FgdRing>& segments) {
  int count = 0;
  int result = ReadCurveSegments(segments, &count);
  if (!FinishDimension() && result > 0) {
    segments.clear();
    result = 0;
  }
  if (result <= 0) return result;
  if (segments.empty()) return 0;
  if (clipEnabled) {
    const QyDRect rect = FgdClipRect(clipRect);
    bool keep = false;
    for (const FgdRing& segment : segments)
      if (FgdAnyEdgeNear(segment, rect)) {
        keep = true;
        break;
      }
    return keep ? result : 0;
  }
  if (checkMode && segments[0].size() < 2) return 2;
  return result;
}

int FGDImport::ReadPointGeometry(_FPOINT& position) {
  if (xmlReader->IsEmptyElement()) return 0;
  const char16_t* geometryName = extendedMode ? u"地点" : u"pos";
  if (gmlEncoding) {
    // Forward to the position, taking the point's name of its coordinate
    // system and its srsDimension on the way.
    for (;;) {
      const int r = xmlReader->NextElement();
      if (r != 1 && r != 2) return -1;
      const std::u16string& name = xmlReader->GetQualifiedName();
      if (r == 2 && FgdIs(name, geometryName)) {
        FinishDimension();
        return 0;  // a point without a position
      }
      if (r != 1) continue;
      CoordinateDimension(true);
      if (FgdIs(name, u"gml:Point") && collectSrsNames) CollectSrsName();
      if (FgdIs(name, u"gml:pos")) break;
    }
  } else if (xmlReader->SkipToStartNamed(u"jps:coordinate", 0) != 1) {
    return -1;
  }
  std::u16string text;
  if (!ReadCoordinateText(text)) return -1;
  if (xmlReader->SkipToEndNamed(geometryName, 0) != 1) return -1;
  if (!FinishDimension()) return 0;
  // A text without a second number, or too long, gives no position.
  if (!FgdCoordinatePoint(text, position)) return 0;
  if (clipEnabled && QyOutcodePoint(position, FgdClipRect(clipRect)) != 0) return 0;
  return 1;
}
