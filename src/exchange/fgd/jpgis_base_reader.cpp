// The dispatch of the JPGIS reader base and its geometry handlers.
#include "exchange/fgd/jpgis_base_reader.h"

#include <atomic>
#include <cstdio>
#include <string_view>

#include "exchange/fgd/fgd_text.h"

namespace {

// Coordinate texts are read up to this many characters; a longer one gives
// no position rather than a number cut in the middle.
constexpr size_t kJpGisCoordinateText = 255;

// Static storage starts these at zero, so the first number handed out for a kind is 1.
std::atomic<int> g_jpgisCounters[kJpGisIdKinds];

// Compares the whole name, prefix included, so "jps:GM_Curve" and "GM_Curve" are different names
// here.
bool JpGisQualified(const std::u16string& name, std::u16string_view what) { return FgdIs(name, what); }

// Compares what follows the first colon, or the whole name when there is none, so the same element
// is found under a different prefix.
bool JpGisLocal(const std::u16string& name, std::u16string_view what) {
  const size_t colon = name.find(u':');
  return FgdIs(colon == std::u16string::npos ? std::u16string_view(name) : std::u16string_view(name).substr(colon + 1),
               what);
}

}  // namespace

// The increment and the read are one atomic step, so two readers on different threads cannot draw
// the same number for a kind. The kind indexes the array unchecked and must be below
// kJpGisIdKinds.
int JpGisNextId(JpGisIdKind kind) { return ++g_jpgisCounters[kind]; }

// Takes the first node inside the element and leaves the reader on that node, not on the end tag;
// callers still have to skip to the end themselves. An empty element, or one whose first node is a
// tag, succeeds with an empty text. False means that the reader could not advance.
bool JpGisBaseReader::Text(std::u16string& text) {
  text.clear();
  if (IsEmptyElement()) return true;
  if (Read() <= 0) return false;
  if (GetNodeType() == QyXmlReaderText || GetNodeType() == QyXmlReaderCData || GetNodeType() == QyXmlReaderWhitespace)
    text = GetValue();
  return true;
}

// Writes x and y only on success. With swapAxes set, "35.5 139.7" gives x = 139.7 and y = 35.5;
// with it cleared, x = 35.5 and y = 139.7. The flag is applied at reading time, so a later
// reference system does not change positions already stored.
bool JpGisBaseReader::Coordinate(double* x, double* y) {
  std::u16string text;
  if (!Text(text) || text.size() > kJpGisCoordinateText) return false;
  double values[2] = {};
  int have = 0;
  size_t i = 0;
  auto white = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  // Stops after two numbers, so a third one, such as a height, is ignored.
  while (i < text.size() && have < 2) {
    while (i < text.size() && white(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !white(text[i])) ++i;
    // Trailing white space ends the text with i equal to start; the test keeps that from counting
    // as a number.
    if (i > start) values[have++] = FgdNumber(std::u16string_view(text).substr(start, i - start));
  }
  if (have < 2) return false;
  *x = swapAxes ? values[1] : values[0];
  *y = swapAxes ? values[0] : values[1];
  return true;
}

// Reads the start tag the reader stands on, so it has to be called before the reader moves. The
// result is empty when there is no such attribute.
std::u16string JpGisBaseReader::Idref() const {
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"idref") return GetAttributeValue(i);
  return {};
}

// An id that is present but empty counts as absent and gets a generated one: "@gpt%07d" with
// counter 1 gives "@gpt0000001". The format must take exactly one int, and its result is cut at 47
// characters.
std::u16string JpGisBaseReader::IdOr(const char* format, int kind) {
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id" && !GetAttributeValue(i).empty()) return GetAttributeValue(i);
  char text[48];
  std::snprintf(text, sizeof text, format, JpGisNextId(static_cast<JpGisIdKind>(kind)));
  // Widens char by char, which is right only while the formats stay ASCII.
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Called on a start tag; the chosen reader then moves on through that element. The null arguments
// mean that the caller wants neither the id nor the reference system, which makes the readers
// leave out their look at the CRS child.
int JpGisBaseReader::HandleElement() {
  const std::u16string name = GetQualifiedName();
  if (JpGisQualified(name, u"jps:GM_Point")) ReadGmPoint(nullptr, nullptr);
  else if (JpGisQualified(name, u"jps:GM_Curve")) ReadGmCurve(nullptr, nullptr);
  else if (JpGisQualified(name, u"jps:GM_OrientableCurve")) ReadGmOrientableCurve();
  else if (JpGisQualified(name, u"jps:GM_Surface")) ReadGmSurface(nullptr, nullptr);
  else if (JpGisQualified(name, u"jps:RS_CRS")) ReadRsCrs();
  else if (JpGisQualified(name, u"jps:GM_CompositeCurve")) ReadGmCompositeCurve(nullptr);
  else if (JpGisQualified(name, u"jps:GM_Complex")) ReadGmComplex(nullptr);
  else if (JpGisQualified(name, u"jps:TP_Complex")) ReadTpComplex(nullptr);
  else if (JpGisQualified(name, u"jps:TM_Instant")) ReadTmInstant(nullptr);
  else if (JpGisQualified(name, u"jps:TM_Period")) ReadTmPeriod(nullptr);
  else if (JpGisQualified(name, u"jps:TM_Node")) ReadTmNode(nullptr);
  else if (JpGisQualified(name, u"jps:TM_Edge")) ReadTmEdge(nullptr);
  else if (JpGisQualified(name, u"jps:Record")) {
    JpGisRecord record;
    // The key is looked up before the assignment moves the record's texts out, so using record.id
    // on the left is sound. A later record with the same id replaces the earlier one.
    if (ReadRecord(record) > 0) records[record.id] = std::move(record);
  } else if (JpGisQualified(name, u"jps:RecordType")) {
    JpGisRecordType type;
    // Record types go into a list instead of a map, so repeated ids are all kept in document
    // order.
    if (ReadRecordType(type) == 1) recordTypes.push_back(std::move(type));
  } else if (JpGisQualified(name, u"exchangeMetadata")) {
    ReadExchangeMetadata();
  } else if (JpGisQualified(name, u"jps:TP_Face")) {
    ReadTpFace(nullptr, nullptr);
  } else if (JpGisQualified(name, u"jps:TP_Edge")) {
    ReadTpEdge(nullptr, nullptr);
  } else if (JpGisQualified(name, u"jps:TP_Node")) {
    ReadTpNode(nullptr, nullptr);
  } else if (JpGisQualified(name, u"jps:CV_PointValuePair") || JpGisQualified(name, u"jps:CV_CurveValuePair") ||
             JpGisQualified(name, u"jps:CV_SurfaceValuePair")) {
    // Has to be a reference: a copy of the chosen table would lose the pair stored below.
    auto& table = JpGisQualified(name, u"jps:CV_PointValuePair")   ? pointValuePairs
                  : JpGisQualified(name, u"jps:CV_CurveValuePair") ? curveValuePairs
                                                                   : surfaceValuePairs;
    JpGisTriple pair;
    if (ReadValuePair(pair) == 1) table[pair.first] = std::move(pair);
  } else if (JpGisQualified(name, u"jps:GM_Tin")) {
    ReadGmTin(nullptr);
  }
  // The readers' results are dropped here, so a derived class that needs to know about a failed
  // object must override the reader itself.
  return 0;
}

// Has no generated id to fall back on: a reference system without an id could not be referred to,
// so it fails before anything is stored.
int JpGisBaseReader::ReadRsCrs() {
  std::u16string id;
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") id = GetAttributeValue(i);
  if (id.empty()) return -1;
  if (SkipToStartNamed(u"jps:RS_Identifier.code", 0) != 1) return -1;
  std::u16string code;
  if (!Text(code)) return -1;
  crsCodes[id] = code;
  // Compares the first "L" and the first "B" anywhere in the code. In "JGD2000 / (L, B)" they
  // stand at 11 and 14, so swapAxes is cleared; with "(B, L)" it keeps its value. This method does
  // not set the flag again, so one such code affects all coordinates read after it.
  const size_t b = code.find(u'B'), l = code.find(u'L');
  if (b != std::u16string::npos && l != std::u16string::npos && l < b) swapAxes = 0;
  return SkipToEndNamed(u"jps:RS_CRS", 0) == 1 ? 1 : -1;
}

// The id is handed out before the coordinate is read, so the caller has it even on -1. A result of
// 1 says that the end tag was reached, not that the point is in the table.
int JpGisBaseReader::ReadGmPoint(std::u16string* id, std::u16string* crs) {
  const std::u16string key = IdOr("@gpt%07d", kJpGisIdPoint);
  if (id) *id = key;
  if (crs && NextElement() == 1 && GetQualifiedName() == u"jps:GM_Object.CRS") *crs = Idref();
  if (SkipToStartNamed(u"DirectPosition.coordinate", 0) != 1) return -1;
  double x = 0, y = 0;
  // A coordinate of fewer than two numbers gives no point.
  if (Coordinate(&x, &y)) points[key] = {x, y};
  return SkipToEndNamed(u"jps:GM_Point", 0) == 1 ? 1 : -1;
}

// Works in two passes: the first finds the curve's kind and the first point column, the second
// reads one position per column. The curve enters the table only after the columns have been read,
// so a failure before that leaves the table as it was.
int JpGisBaseReader::ReadGmCurve(std::u16string* id, std::u16string* crs) {
  const std::u16string key = IdOr("@gcv%07d", kJpGisIdCurve);
  if (id) *id = key;
  if (crs && NextElement() == 1 && GetQualifiedName() == u"jps:GM_Object.CRS") *crs = Idref();
  int interpolation = 0;
  for (;;) {
    // Tests the current node before skipping, because the look at the CRS child may already have
    // moved the reader on to a column.
    if (GetNodeType() == QyXmlReaderElement && JpGisLocal(GetQualifiedName(), u"GM_PointArray.column")) break;
    if (SkipToStart() != 1) return -1;
    const std::u16string name = GetQualifiedName();
    if (JpGisLocal(name, u"GM_ArcString")) interpolation = 1;
    else if (JpGisLocal(name, u"GM_Arc")) interpolation = 2;
    else if (JpGisLocal(name, u"GM_Circle")) interpolation = 3;
  }
  std::vector<JpGisPosition> positions;
  for (;;) {
    if (SkipToStart() != 1) return -1;
    if (JpGisLocal(GetQualifiedName(), u"GM_Position.indirect")) {
      if (SkipToStart() != 1) return -1;
      // The reference may lie one level deeper, inside a wrapping element, so one more start tag
      // is skipped when the first is not the reference itself. Direct positions below are handled
      // the same way.
      if (!JpGisLocal(GetQualifiedName(), u"GM_PointRef.point") && SkipToStart() != 1) return -1;
      JpGisPosition p;
      // Only the id is kept; x and y stay 0, so whoever uses the curve must test ref first and
      // look the point up in the points table, which may be filled later.
      p.ref = Idref();
      positions.push_back(p);
    } else if (JpGisLocal(GetQualifiedName(), u"GM_Position.direct")) {
      if (SkipToStart() != 1) return -1;
      if (!JpGisLocal(GetQualifiedName(), u"DirectPosition.coordinate") && SkipToStart() != 1) return -1;
      JpGisPosition p;
      if (Coordinate(&p.x, &p.y)) positions.push_back(p);
    }
    // Leaves the column completely, so that the next element is either another column or the end
    // of the list.
    if (SkipToEndNamed(u"GM_PointArray.column", 1) != 1) return -1;
    if (NextElement() != 1 || !JpGisLocal(GetQualifiedName(), u"GM_PointArray.column")) break;
  }
  // The kind belongs to the whole curve but is carried by its first position; a curve without
  // positions has nowhere to keep it.
  if (interpolation && !positions.empty()) positions[0].interpolation = interpolation;
  curves[key] = std::move(positions);
  return SkipToEndNamed(u"jps:GM_Curve", 0) == 1 ? 1 : -1;
}

int JpGisBaseReader::ReadGmOrientableCurve() {
  std::u16string id;
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") id = GetAttributeValue(i);
  if (id.empty()) return -1;
  if (SkipToStartNamed(u"jps:GM_OrientablePrimitive.primitive", 0) != 1) return -1;
  const std::u16string ref = Idref();
  if (ref.empty()) return -1;
  // Stores a link from this id to the primitive's id, so the positions have to be fetched from the
  // table of the primitive.
  orientableCurves[id] = ref;
  return SkipToEndNamed(u"jps:GM_OrientableCurve", 0) == 1 ? 1 : -1;
}

// Expects the reader on the ring's start tag. Collects the ids of the curves in document order,
// which is the order in which they join up. The id is set first, so a ring that fails still
// carries one.
int JpGisBaseReader::ReadGmRing(JpGisRing& ring) {
  ring.id = IdOr("@ring%06d", kJpGisIdRing);
  if (SkipToStartNamed(u"jps:GM_CompositeCurve.generator", 0) != 1) return -1;
  // A generator is collected, the ring's end tag finishes, and any other start tag ends the list
  // and leaves the rest to the skip below. End tags of the generators just pass.
  for (;;) {
    if (GetNodeType() == QyXmlReaderElement && JpGisLocal(GetQualifiedName(), u"GM_CompositeCurve.generator")) {
      const std::u16string ref = Idref();
      if (!ref.empty()) ring.generators.push_back(ref);
    } else if (GetNodeType() == QyXmlReaderEndElement && JpGisLocal(GetQualifiedName(), u"GM_Ring")) {
      return 1;
    } else if (GetNodeType() == QyXmlReaderElement) {
      break;
    }
    if (NextElement() < 0) return -1;
  }
  return SkipToEndNamed(u"jps:GM_Ring", 0) == 1 ? 1 : -1;
}

// Stores the exterior ring first and the interior ones after it, so index 0 is the outline and the
// rest are holes. Without an exterior the surface is not stored.
int JpGisBaseReader::ReadGmSurface(std::u16string* id, std::u16string* crs) {
  std::u16string key;
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") key = GetAttributeValue(i);
  if (key.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "@surface%06d", JpGisNextId(kJpGisIdSurface));
    key = std::u16string(text, text + std::char_traits<char>::length(text));
  }
  if (id) *id = key;
  if (crs && NextElement() == 1 && GetQualifiedName() == u"jps:GM_Object.CRS") *crs = Idref();
  if (SkipToStartNamed(u"jps:GM_SurfaceBoundary.exterior", 0) != 1) return -1;
  std::vector<JpGisRing> rings;
  auto readRing = [&] {
    if (SkipToStart() != 1) return false;
    JpGisRing ring;
    // The result is not looked at: the ring is added even when its reading broke off, which keeps
    // the outline at index 0.
    ReadGmRing(ring);
    rings.push_back(std::move(ring));
    return true;
  };
  if (!readRing()) return -1;
  SkipToEnd();
  for (;;) {
    const int r = NextElement();
    if (r == 1 && JpGisLocal(GetQualifiedName(), u"GM_SurfaceBoundary.interior")) {
      if (!readRing()) break;
      continue;
    }
    // End tags such as that of an interior are passed over; the end of the boundary itself stops
    // the search for holes.
    if (r == 2 && !JpGisLocal(GetQualifiedName(), u"GM_SurfaceBoundary")) continue;
    break;
  }
  surfaces[key] = std::move(rings);
  if (GetNodeType() == QyXmlReaderEndElement && JpGisQualified(GetQualifiedName(), u"jps:GM_Surface")) return 1;
  return SkipToEndNamed(u"jps:GM_Surface", 0) == 1 ? 1 : -1;
}

int JpGisBaseReader::Collect(std::u16string* id, const char* format, int kind, const char16_t* member,
                             std::map<std::u16string, std::vector<std::u16string>>& table) {
  const std::u16string key = IdOr(format, kind);
  if (id) *id = key;
  // Copied before the walk, because the reader's name changes with each step and the end tag is
  // recognised by this one.
  const std::u16string own = GetQualifiedName();
  std::vector<std::u16string> members;
  // An empty element has no end tag of its own; walking on would collect the members of the
  // objects after it.
  if (!IsEmptyElement()) {
    for (;;) {
      const int r = NextElement();
      if (r == 2 && JpGisQualified(GetQualifiedName(), own)) break;
      // When the document ends early, the members found so far are still stored and the result is
      // still 1.
      if (r != 1 && r != 2) break;
      if (r == 1 && JpGisLocal(GetQualifiedName(), member)) {
        const std::u16string ref = Idref();
        // Only references are recorded; a member written inline has no idref and adds nothing.
        if (!ref.empty()) members.push_back(ref);
      }
    }
  }
  table[key] = std::move(members);
  return 1;
}

// The composite curves and the complexes share their table, so each kind
// has ids of its own: no object replaces one of the other kind.
int JpGisBaseReader::ReadGmCompositeCurve(std::u16string* id) {
  return Collect(id, "@@cc%d06", kJpGisIdCompositeCurve, u"GM_CompositeCurve.generator", complexes);
}
int JpGisBaseReader::ReadGmComplex(std::u16string* id) {
  return Collect(id, "@@gc%d06", kJpGisIdComplex, u"GM_Complex.element", complexes);
}
int JpGisBaseReader::ReadTpComplex(std::u16string* id) {
  return Collect(id, "@@%d06", kJpGisIdTopoComplex, u"TP_Complex.element", topoComplexes);
}

// Appends to out, references and direct coordinates mixed in document order, until the end tag
// with the given local name. A coordinate that cannot be read is left out, so the list may be
// shorter than the number of elements met.
int JpGisBaseReader::Positions(const char16_t* endLocal, std::vector<JpGisPosition>& out) {
  for (;;) {
    const int r = NextElement();
    if (r == 2 && JpGisLocal(GetQualifiedName(), endLocal)) return 1;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    if (JpGisLocal(GetQualifiedName(), u"GM_PointRef.point")) {
      JpGisPosition p;
      p.ref = Idref();
      out.push_back(p);
    } else if (JpGisLocal(GetQualifiedName(), u"DirectPosition.coordinate")) {
      JpGisPosition p;
      if (Coordinate(&p.x, &p.y)) out.push_back(p);
    }
  }
}

// Gathers everything in a local object and stores it only at the end tag, so a failure on the way
// leaves the table untouched. Corners and rings of successive triangles are appended to the same
// lists, while triangleId and boundaryId keep the last value met.
int JpGisBaseReader::ReadGmTin(std::u16string* id) {
  const std::u16string qualified = GetQualifiedName();
  const size_t colon = qualified.find(u':');
  const std::u16string own = colon == std::u16string::npos ? qualified : qualified.substr(colon + 1);
  JpGisTin tin;
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") tin.id = GetAttributeValue(i);
  if (tin.id.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "@tin%06d", JpGisNextId(kJpGisIdTin));
    tin.id = std::u16string(text, text + std::char_traits<char>::length(text));
  }
  if (id) *id = tin.id;
  // Without an end tag to stop at, the loop below would run into the following elements, so the
  // bare TIN is stored at once.
  if (IsEmptyElement()) {
    tins[tin.id] = tin;
    return 1;
  }
  for (;;) {
    const int r = NextElement();
    if (r == 2 && JpGisLocal(GetQualifiedName(), own)) break;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    const std::u16string name = GetQualifiedName();
    auto attribute = [&](const char16_t* key) {
      for (int i = 0; i < GetAttributeCount(); ++i)
        if (GetAttributeName(i) == key) return GetAttributeValue(i);
      return std::u16string();
    };
    if (JpGisLocal(name, u"GM_Triangle")) {
      // Must read the attribute now, while the reader still stands on this start tag.
      tin.triangleId = attribute(u"id");
    } else if (JpGisLocal(name, u"GM_SurfaceBoundary")) {
      tin.boundaryId = attribute(u"id");
    } else if (JpGisLocal(name, u"GM_SurfaceBoundary.exterior") || JpGisLocal(name, u"GM_SurfaceBoundary.interior")) {
      if (SkipToStart() != 1) return -1;
      JpGisRing ring;
      ReadGmRing(ring);
      tin.rings.push_back(std::move(ring));
      NextElement();
    } else if (JpGisLocal(name, u"GM_Triangle.corners")) {
      if (Positions(u"GM_Triangle.corners", tin.corners) < 0) return -1;
    } else if (JpGisLocal(name, u"GM_Tin.controlPoint")) {
      if (Positions(u"GM_Tin.controlPoint", tin.controlPoints) < 0) return -1;
    } else if (JpGisLocal(name, u"GM_Tin.stopLines")) {
      // Skipped as a whole, like the break lines below; nothing of them reaches the table.
      if (SkipToEndNamed(u"jps:GM_Tin.stopLines", 0) != 1) return -1;
    } else if (JpGisLocal(name, u"GM_Tin.breakLines")) {
      if (SkipToEndNamed(u"jps:GM_Tin.breakLines", 0) != 1) return -1;
    } else if (JpGisLocal(name, u"GM_Tin.maxLength")) {
      // The value lies in a child element, hence one step to its start tag and one to the node
      // inside. It is kept as text, without conversion.
      if (SkipToStart() == 1 && Read() > 0) tin.maxLength = GetValue();
    }
  }
  tins[tin.id] = std::move(tin);
  return 1;
}
