/*
 * Turns one feature element into a polygon, arc or point of the layer, with its attributes in the
 * table of that kind. The three feature functions share ReadChildren, which sorts child elements
 * by local name into common attributes, geometry and class attributes; WalkGeometry then finds the
 * coordinates below a geometry child. All of them advance the importer's one reader, so an element
 * reader must not run past its own element, or the next sibling is lost. Curves and points create
 * their record first and fill it, while a surface collects its rings and attributes before any
 * polygon exists.
 */
#include "exchange/basemap/ntxgml_feature_reader.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "exchange/basemap/ntxgml_import.h"
#include "exchange/basemap/ntxgml_text.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_reader.h"

namespace {

// The result is a view into the argument, so it must not outlive that string or a move of the
// reader. "gml:posList" gives "posList"; a name without a colon comes back whole.
std::u16string_view LocalName(const std::u16string& qualified) {
  const size_t colon = qualified.find(u':');
  std::u16string_view name(qualified);
  return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

bool IsSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\t' || c == u'\r' || c == u'\n'; }

// One token as a decimal number; text that is not a number gives 0.
double TokenValue(std::u16string_view token) {
  // At most 63 characters are used and the first non-ASCII one ends the copy. No terminator is
  // needed because from_chars works on a range.
  char buffer[64];
  size_t n = 0;
  for (char16_t c : token) {
    if (c > 0x7F || n + 1 >= sizeof buffer) break;
    buffer[n++] = static_cast<char>(c);
  }
  const char* first = buffer;
  const char* last = buffer + n;
  // from_chars accepts a minus sign but no leading plus, so "+3.5" would otherwise read as 0.
  if (first < last && *first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  // Trailing text is ignored, so "12m" gives 12. A number outside the range of double gives 0,
  // like text without a number.
  return result.ec == std::errc() ? value : 0.0;
}

// Splits the text into number tokens at the coordinate separators.
template <class OnToken>
void ForEachToken(std::u16string_view text, OnToken onToken) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    // Separators at the end of the text leave i equal to start, so they produce no extra token. A
    // false answer from onToken ends the walk early.
    if (i > start && !onToken(TokenValue(text.substr(start, i - start)))) return;
  }
}

// The leading decimal digits of a text, as the C library's integer reading.
int LeadingInt(std::u16string_view text) {
  // Only blanks and tabs are skipped in front, and the first character that is not a digit ends
  // the number: "04-01" gives 4, and an empty text gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

// Replaces the vertices of an arc by a malloc block of x, y, z triples, which the arc record then
// holds. The old block is freed only after the new one is filled, so a failed allocation leaves
// the record unchanged.
bool StoreVertices(OrvLayer* layer, int arc, const std::vector<_FPOINT>& positions) {
  OrvArcRecord* record = layer->GetArc(arc, 1);
  if (!record) return false;
  auto* list = static_cast<double*>(std::malloc(positions.size() * 3 * sizeof(double)));
  if (!list) return false;
  for (size_t i = 0; i < positions.size(); ++i) {
    list[3 * i] = positions[i].x;
    list[3 * i + 1] = positions[i].y;
    list[3 * i + 2] = positions[i].z;
  }
  if (record->AP) layer->FreeVertexBuffer(record->AP);
  record->AP = list;
  record->PointCount = static_cast<int32_t>(positions.size());
  record->Valid = 1;
  return true;
}

}  // namespace

// ---- Coordinates (members of the importer: they use its 3D flag).

int NtxgmlImport::ParsePosList(const std::u16string& text, std::vector<_FPOINT>& list) {
  const int width = is3d_ ? 3 : 2;
  double values[3] = {};
  int have = 0;
  ForEachToken(text, [&](double value) {
    values[have++] = value;
    if (have == width) {
      list.emplace_back(values[1], values[0], is3d_ ? values[2] : 0.0);
      have = 0;
    }
    return true;
  });
  return static_cast<int>(list.size());
}

int NtxgmlImport::ParsePos(const std::u16string& text, _FPOINT& position) {
  double values[3] = {};
  int have = 0;
  const int width = is3d_ ? 3 : 2;
  ForEachToken(text, [&](double value) {
    values[have++] = value;
    // Stopping at the full width keeps the values array from being overrun by a longer text.
    return have < width;
  });
  // Two numbers are enough even with the 3D flag; the height is then the 0 that values began with.
  // With fewer, the position is left untouched.
  if (have < 2) return 0;
  position = _FPOINT(values[1], values[0], is3d_ ? values[2] : 0.0);
  return 1;
}

// The number beside each name is the table column that ReadCommonAttribute writes. "ftCode" and
// "ftrCode" share column 6.
void NtxgmlImport::InitAttributeNames() {
  if (commonAttributes_.empty()) {
    commonAttributes_ = {{u"rID", 1},      {u"lfSpanFr", 2}, {u"lfSpanTo", 3}, {u"tmpFlg", 4}, {u"orgGILvl", 5},
                         {u"ftCode", 6},   {u"ftrCode", 6},  {u"admCode", 7},  {u"devDate", 8}};
  }
  placeNameMode_ = 0;
}

// The columns shift here: 3 is the end of the life span in the other map but its beginning in this
// one. ReadCommonAttribute therefore needs the mode flag to know which numbers are dates.
void NtxgmlImport::InitPlaceNameAttributeNames() {
  commonAttributes_ = {{u"rID", 1}, {u"giid", 2}, {u"lfSpanFr", 3}, {u"lfSpanTo", 4}, {u"orgGILvl", 5}};
  placeNameMode_ = 1;
}

// ---- The feature reader.

NtxgmlFeatureReader::NtxgmlFeatureReader(NtxgmlImport& importer, const NtxgmlClassRow& row)
    : importer_(importer), reader_(importer.reader_.get()), row_(row) {}

std::u16string NtxgmlFeatureReader::ReadText() {
  // An empty element has no end of its own to read, so a Read here would already step onto the
  // next sibling.
  if (reader_->IsEmptyElement()) return {};
  if (reader_->Read() <= 0) return {};
  const int type = reader_->GetNodeType();
  if (type == QyXmlReaderText || type == QyXmlReaderCData || type == QyXmlReaderWhitespace)
    return reader_->GetValue();
  return {};
}

// An empty element, or one without text, is still looked up, with the empty text. A failed read
// gives -1, which ReadClassAttribute stores like a code.
int NtxgmlFeatureReader::ReadCode(int list) {
  if (reader_->IsEmptyElement()) return importer_.LookupCode(list, u"");
  if (reader_->Read() <= 0) return -1;
  const int type = reader_->GetNodeType();
  const bool text = type == QyXmlReaderText || type == QyXmlReaderCData || type == QyXmlReaderWhitespace;
  return importer_.LookupCode(list, text ? reader_->GetValue() : std::u16string());
}

// Packs a date into one integer: "2014-04-01" gives 2014 * 10000 + 4 * 100 + 1 = 20140401. Values
// shorter than ten characters are ignored, the last usable time position wins, and 0 means none
// was found.
int NtxgmlFeatureReader::ReadTimePosition() {
  if (reader_->IsEmptyElement()) return 0;
  const std::u16string own = reader_->GetQualifiedName();
  int result = 0;
  for (;;) {
    const int r = reader_->NextElement();
    if (r == 2 && NtxgmlSameNoCase(reader_->GetQualifiedName(), own)) break;
    if (r != 1 && r != 2) break;
    if (r == 1 && NtxgmlSameNoCase(LocalName(reader_->GetQualifiedName()), u"timePosition")) {
      if (reader_->IsEmptyElement() || reader_->Read() <= 0) continue;
      const std::u16string& value = reader_->GetValue();
      if (value.size() >= 10) {
        const std::u16string_view v(value);
        result = LeadingInt(v.substr(0)) * 10000 + LeadingInt(v.substr(5)) * 100 + LeadingInt(v.substr(8));
      }
    }
  }
  return result;
}

template <class OnStart>
void NtxgmlFeatureReader::WalkGeometry(const char16_t* shape, OnStart onStart) {
  if (reader_->IsEmptyElement()) return;
  // A copy is needed, since the reader's current name changes with each step while this one must
  // still match the closing element.
  const std::u16string own = reader_->GetQualifiedName();
  for (;;) {
    const int r = reader_->NextElement();
    if (r == 2 && NtxgmlSameNoCase(reader_->GetQualifiedName(), own)) return;
    if (r != 1 && r != 2) return;
    if (r != 1) continue;
    const std::u16string& name = reader_->GetQualifiedName();
    // Geometry names are compared with their prefix, whereas ReadChildren compares local names
    // only.
    if (NtxgmlSameNoCase(name, shape)) {
      std::u16string srs;
      if (reader_->GetAttribute(u"srsName", srs) > 0) importer_.srsNames_.insert(srs);
    } else if (!onStart(name)) {
      return;
    }
  }
}

// Makes one ring per "gml:posList", in document order. ReadSurfaceFeature relies on that order:
// ring 0 is the outer one and later rings are holes.
void NtxgmlFeatureReader::ReadSurfaceGeometry(std::vector<std::vector<_FPOINT>>& rings) {
  WalkGeometry(u"gml:Surface", [&](const std::u16string& name) {
    if (NtxgmlSameNoCase(name, u"gml:posList")) {
      const std::u16string text = ReadText();
      rings.emplace_back();
      importer_.ParsePosList(text, rings.back());
    }
    return true;
  });
}

// Several position lists run together into one line, in document order. A position that ends one
// list and begins the next stays in twice.
void NtxgmlFeatureReader::ReadCurveGeometry(std::vector<_FPOINT>& positions) {
  WalkGeometry(u"gml:Curve", [&](const std::u16string& name) {
    if (NtxgmlSameNoCase(name, u"gml:posList")) importer_.ParsePosList(ReadText(), positions);
    return true;
  });
}

int NtxgmlFeatureReader::ReadPointGeometry(_FPOINT& position) {
  // The first "gml:pos" gives the position, and the reader returns at once.
  int read = 0;
  WalkGeometry(u"gml:Point", [&](const std::u16string& name) {
    if (!NtxgmlSameNoCase(name, u"gml:pos")) return true;
    read = importer_.ParsePos(ReadText(), position);
    // The reader now stands inside the geometry element. ReadChildren copes with this, because it
    // passes over closing elements that are not the feature's own.
    return false;
  });
  return read;
}

void NtxgmlFeatureReader::ReadId(OrvDb* table, int record) {
  for (int i = 0; i < reader_->GetAttributeCount(); ++i)
    if (reader_->GetAttributeName(i) == u"gml:id")
      table->SetCellParsed(0, record, reader_->GetAttributeValue(i).c_str(), 0);
}

void NtxgmlFeatureReader::ReadCommonAttribute(OrvDb* table, int record, int number) {
  if (importer_.placeNameMode_) {
    if (number == 3 || number == 4) table->SetCellInt(number, record, ReadTimePosition());
    else table->SetCellParsed(number, record, ReadText().c_str(), 0);
    return;
  }
  switch (number) {
    case 2:
    case 3:
    case 8:  // the completion date, a time position like the life-span dates
      table->SetCellInt(number, record, ReadTimePosition());
      break;
    case 4:  // the provisional flag, the integer of its text
      table->SetCellInt(number, record, LeadingInt(ReadText()));
      break;
    default:
      table->SetCellParsed(number, record, ReadText().c_str(), 0);
      break;
  }
}

// Unpacks the column from bits 0 to 7, the list number from bits 12 to 15 and the repeat count
// from bits 16 to 19. For example 4105 is 1 * 4096 + 9: column 9, list 1, no repeat.
void NtxgmlFeatureReader::ReadClassAttribute(OrvDb* table, int record, int packed, const std::u16string& name) {
  const int column = packed & 0xFF;
  const int list = (packed >> 12) & 15;
  const int repeat = (packed >> 16) & 15;
  if (repeat > 0) {
    // With column 10 and repeat 3, the first three occurrences go to columns 10, 11 and 12, and a
    // fourth is read but not stored. The counts belong to this reader object, so they start afresh
    // only with a new one.
    const int k = occurrences_[name]++;
    const std::u16string text = ReadText();
    if (k < repeat && column + k < table->GetFieldCount()) table->SetCellParsed(column + k, record, text.c_str(), 0);
    return;
  }
  if (column >= table->GetFieldCount()) return;
  if (list > 0) {
    table->SetCellInt(column, record, ReadCode(list));
    return;
  }
  table->SetCellParsed(column, record, ReadText().c_str(), 0);
}

template <class OnGeometry>
int NtxgmlFeatureReader::ReadChildren(OrvDb* table, int record, Geometry kind, OnGeometry onGeometry) {
  // The id comes first because it is an attribute of the feature's start element, which the reader
  // leaves with the next step.
  ReadId(table, record);
  // An empty feature has no closing element to wait for; the loop would run on into whatever
  // follows.
  if (reader_->IsEmptyElement()) return 1;
  for (;;) {
    const int r = reader_->NextElement();
    if (r == 2) {
      if (NtxgmlSameNoCase(LocalName(reader_->GetQualifiedName()), row_.element)) return 1;
      continue;
    }
    if (r != 1) return -1;
    const std::u16string name(LocalName(reader_->GetQualifiedName()));
    auto common = importer_.commonAttributes_.find(name);
    if (common != importer_.commonAttributes_.end()) {
      ReadCommonAttribute(table, record, common->second);
      continue;
    }
    const bool geometry = kind == Geometry::kSurface ? NtxgmlSameNoCase(name, u"area")
                          : kind == Geometry::kCurve ? NtxgmlSameNoCase(name, u"loc") || NtxgmlSameNoCase(name, u"line")
                                                     : NtxgmlSameNoCase(name, u"pos");
    if (geometry) {
      onGeometry();
      continue;
    }
    // An element with an unknown name is not skipped as a whole: the loop goes on into it, and its
    // children are sorted as if they were children of the feature.
    const int packed = importer_.LookupClassAttribute(name);
    if (packed >= 0) ReadClassAttribute(table, record, packed, name);
  }
}

int NtxgmlFeatureReader::ReadSurfaceFeature(bool holes) {
  OrvLayer* layer = importer_.layer_;
  if (!layer) return -1;
  if (!reader_) return 0;
  OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
  // Record 0 gathers the attributes until the rings are known. It is cleared before use as well as
  // after, since the early returns below leave it filled.
  table->ClearRecord(0);
  std::vector<std::vector<_FPOINT>> rings;
  if (ReadChildren(table, 0, Geometry::kSurface, [&] { ReadSurfaceGeometry(rings); }) < 0) return -1;
  if (rings.empty() || rings[0].size() <= 2) return 0;
  const int outerArc = layer->AddArc(rings[0].data(), static_cast<int>(rings[0].size()), 0, 0);
  if (outerArc <= 0) return 0;
  const int32_t outerRing = outerArc;
  const int outer = layer->AddPolygon(&outerRing, 1, 0, 0, 0);
  if (holes && outer > 0) {
    for (size_t i = 1; i < rings.size(); ++i) {
      // Holes pass with two positions, while the outer ring needs three. A hole that cannot be
      // added is left out and does not change the result.
      if (rings[i].size() <= 1) continue;
      const int arc = layer->AddArc(rings[i].data(), static_cast<int>(rings[i].size()), 0, 0);
      if (arc <= 0) continue;
      const int32_t ring = arc;
      const int hole = layer->AddPolygon(&ring, 1, 0, outer, 0);
      // HasOuterPolygon tells holes from areas by this flag when the layer is finished.
      if (hole > 0) layer->SetRecordFlags(kOrvKindPolygon, hole, 0, kOrvFlagHole);
    }
  }
  table->ClearRecord(0);
  return outer > 0 ? 1 : 0;
}

int NtxgmlFeatureReader::ReadCurveFeature() {
  OrvLayer* layer = importer_.layer_;
  if (!layer) return -1;
  if (!reader_) return 0;
  // The arc exists before its children are read, so that attributes have a record to go to. If no
  // usable geometry follows, the arc stays without vertices.
  const int arc = layer->AddArcBuffer(0, 0, 0, 0, 0);
  if (arc <= 0) return -1;
  OrvDb* table = layer->GetKindDb(kOrvKindArc);
  std::vector<_FPOINT> positions;
  return ReadChildren(table, arc, Geometry::kCurve, [&] {
    // A second geometry child replaces the first instead of lengthening it; StoreVertices frees
    // the earlier block.
    positions.clear();
    ReadCurveGeometry(positions);
    if (positions.size() > 1) StoreVertices(layer, arc, positions);
  });
}

int NtxgmlFeatureReader::ReadPointFeature() {
  OrvLayer* layer = importer_.layer_;
  if (!layer) return -1;
  if (!reader_) return 0;
  const int point = layer->AddPoint(0, nullptr, 0);
  if (point <= 0) return -1;
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  return ReadChildren(table, point, Geometry::kPoint, [&] {
    _FPOINT position{};
    if (ReadPointGeometry(position))
      if (OrvPointRecord* record = layer->GetPoint(point, 1)) {
        record->P[0] = position.x;
        record->P[1] = position.y;
        record->P[2] = position.z;
        record->Valid = 1;
      }
  });
}
