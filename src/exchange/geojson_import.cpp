/*
 * Turns a GeoJSON or TopoJSON document into a layer of points, arcs and polygons with attributes.
 * ImportStream drives it: ReadDocument scans the file and parses the text around the features,
 * WalkRoot takes type, transform, crs and arcs first because positions depend on them, and each
 * feature then passes through ReadFeature and ReadGeometry to the Add methods, which make objects
 * and write their records. FinishLayer sets the coordinate system or drops a layer without extent.
 * backgroundReading_ selects between two sets of rules for type names, positions, fields and
 * progress.
 */
#include "exchange/geojson_import.h"

#include "exchange/geojson_json_values.h"
#include "exchange/geojson_feature_stream.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "crs/epsg_crs_info.h"
#include "exchange/layer_extent.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_search.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {

using namespace geojson_values;


// Text form of a leaf: "%d", "%u", "%.14f", "true"/"false", the text itself,
// and empty for null.
std::string LeafText(const element& value) {
  char buffer[64];
  switch (value.type()) {
    case element_type::STRING:
      return std::string(std::string_view(value));
    case element_type::BOOL:
      return bool(value) ? "true" : "false";
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: {
      int64_t integer = 0;
      // NumberKind picks the form: the integer kinds are printed from integer, a real with 14
      // decimals, so 2.5 becomes 2.50000000000000.
      const int kind = NumberKind(value, &integer);
      if (kind == GeoJsonPropValue::kInteger)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(integer));
      else if (kind == GeoJsonPropValue::kUnsigned)
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(integer));
      else if (kind == GeoJsonPropValue::kInteger64)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(integer));
      else
        std::snprintf(buffer, sizeof buffer, "%.14f", NumberOf(value));
      return buffer;
    }
    default:
      return {};
  }
}

// Blanks out "//" and "/* */" comments outside strings, so that the strict
// parser sees plain JSON at the same byte positions.
void BlankComments(std::string& text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The escaped byte is skipped as well, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') text[i++] = ' ';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      text[i] = text[i + 1] = ' ';
      for (i += 2; i < text.size(); ++i) {
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          text[i] = text[i + 1] = ' ';
          ++i;
          break;
        }
        if (text[i] != '\n') text[i] = ' ';
      }
    }
  }
}

// Integers of more digits than 64 bits hold are written on as reals (".0"
// appended), so that the parser reads them as doubles instead of failing;
// a number beyond the range of a double (1E400) is written on as null, so
// that the rest of the document reads, and counted in *outOfRange.
std::string MarkBigIntegersAsReals(const std::string& text, int* outOfRange) {
  // Expects comments to be blanked already, since digits and quotes in them would be taken for the
  // document's own. The result can differ in length from the input, so byte positions no longer
  // match.
  std::string out;
  out.reserve(text.size() + 64);
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') inString = true;
    if ((c >= '0' && c <= '9') || c == '-') {
      size_t end = i + 1;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      // The sign is no digit: -12345678901234567890 spans 21 characters and counts 20.
      const size_t digits = end - i - (c == '-' ? 1 : 0);
      const bool real = end < text.size() && (text[end] == '.' || text[end] == 'e' || text[end] == 'E');
      if (real) {
        // The whole number: fraction and exponent.
        size_t last = end;
        if (last < text.size() && text[last] == '.')
          for (++last; last < text.size() && text[last] >= '0' && text[last] <= '9';) ++last;
        if (last < text.size() && (text[last] == 'e' || text[last] == 'E')) {
          ++last;
          if (last < text.size() && (text[last] == '+' || text[last] == '-')) ++last;
          while (last < text.size() && text[last] >= '0' && text[last] <= '9') ++last;
        }
        const std::string number = text.substr(i, last - i);
        // strtod gives infinity for 1E400, and null takes its place; 1E300 is copied as it was
        // written.
        if (std::isinf(std::strtod(number.c_str(), nullptr))) {
          out += "null";
          if (outOfRange) ++*outOfRange;
        } else {
          out += number;
        }
        i = last;
        continue;
      }
      out.append(text, i, end - i);
      // Unsigned numbers of 19 digits reach 9999999999999999999, which 64 bits hold. From 20
      // digits on the suffix is added: 123456789012345678901 becomes 123456789012345678901.0.
      if (digits > 19) out += ".0";
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// The members of an object once per key, in the place of the key's first
// occurrence with the value of its last.
std::vector<std::pair<std::string_view, element>> UniqueMembers(const object& members) {
  // {"a":1,"b":2,"a":3} gives a = 3, then b = 2. Names and values refer to the parser's tree, so
  // the list must not outlive it.
  std::vector<std::pair<std::string_view, element>> out;
  for (auto field : members) {
    bool replaced = false;
    for (auto& kept : out)
      if (kept.first == field.key) {
        kept.second = field.value;
        replaced = true;
        break;
      }
    if (!replaced) out.emplace_back(field.key, field.value);
  }
  return out;
}

std::u16string BaseName(const std::u16string& path, bool withExtension) {
  // The colon covers a drive without a slash, as in C:map.json.
  const size_t slash = path.find_last_of(u"/\\:");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (!withExtension) {
    // The last dot counts: data.v2.geojson becomes data.v2.
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
  }
  return name;
}

}  // namespace

namespace {

// A geometry type name in its own spelling when it names one ignoring case.
std::string_view CanonicalGeometryType(std::string_view type) {
  for (std::string_view name :
       {"MultiPolygon", "Polygon", "MultiLineString", "LineString", "MultiPoint", "Point", "GeometryCollection"})
    if (QyEqualsAsciiNoCase(type, name)) return name;
  // An unknown type goes back unchanged and then matches nothing in ReadGeometry.
  return type;
}

}  // namespace

// A value that is no string is no type name. The background reading ignores case, so "feature"
// passes for "Feature" there and fails in the other reading.
bool GeoJsonImport::IsTypeName(const simdjson::dom::element& value, std::string_view name) const {
  std::string_view text;
  if (value.get(text) != simdjson::SUCCESS) return false;
  return backgroundReading_ ? QyEqualsAsciiNoCase(text, name) : text == name;
}

GeoJsonImport::GeoJsonImport() = default;

GeoJsonImport::~GeoJsonImport() { delete layer_; }

// The caller takes over the layer and has to delete it; clearing the pointer keeps the destructor
// away from it. Gives null when there is no layer or it was taken before.
OrvLayer* GeoJsonImport::DetachLayer() {
  OrvLayer* layer = layer_;
  layer_ = nullptr;
  return layer;
}

namespace {

bool IsAddress(std::u16string_view path) {
  // Schemes are met in all small or all capital letters; another spelling is treated as a local
  // path.
  return path.rfind(u"http:", 0) == 0 || path.rfind(u"https:", 0) == 0 || path.rfind(u"ftp:", 0) == 0 ||
         path.rfind(u"HTTP:", 0) == 0 || path.rfind(u"HTTPS:", 0) == 0 || path.rfind(u"FTP:", 0) == 0;
}

}  // namespace

int GeoJsonImport::ImportFile(std::u16string_view path, QyProgress* progress) {
  // Local files are read straight from disk; addresses are downloaded into
  // memory first.
  std::unique_ptr<CFile> file(IsAddress(path) ? QyOpenMemFile(path) : static_cast<CFile*>(QyOpenLocalMemFile(path)));
  // The stream is owned here and released on return; ImportStream just borrows it.
  if (!file) return 0;
  return ImportStream(file.get(), progress);
}

int GeoJsonImport::ImportStream(CFile* file, QyProgress* progress) {
  if (!file) return 0;
  const std::u16string path = file->GetFilePath();
  // An address has no folder on disk, so documentFolder_ is left empty for it.
  documentFolder_ = path.empty() || IsAddress(path) ? std::u16string() : QySplitPath(path).GetFolder();
  const uint64_t length = file->GetLength();
  // The document begins at the file's current position, which need not be 0.
  const uint64_t start = file->GetPosition();
  // Documents of 4 GiB or more are refused before a layer is made.
  if (length > 0xFFFFFFFFull) return 0;
  unsigned char mark[3] = {};
  // Passes over a UTF-8 byte order mark. With other bytes, or fewer than three, reading goes back
  // to the start.
  if (file->Read(mark, 3) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF) file->Seek(start, 0);
  layer_ = new OrvLayer();
  // Provisional values: FinishLayer sets the coordinate type and the datum again.
  layer_->SetCoordType(kCoordDegrees);
  layer_->SetDatum(1);
  layer_->SetTitle(BaseName(path, false).c_str());
  // The background layers' reading keeps the whole path the file reports.
  layer_->SetParam(u"@GEOJSON", backgroundReading_ ? path.c_str() : BaseName(path, true).c_str());
  outOfRangeNumbers_ = 0;
  featuresWithoutGeometry_ = 0;
  sourceName_ = BaseName(path, false);
  if (backgroundReading_ && progress) progress->SetTextF(u"%s loading...", sourceName_.c_str());
  // A failed document leaves no half-built layer. A cancel during the features is no failure here:
  // what was read up to then goes on to FinishLayer.
  if (!ReadDocument(file, progress)) {
    delete layer_;
    layer_ = nullptr;
    return 0;
  }
  // WalkRoot fills rootName_ in the background reading; it then replaces the title taken from the
  // file name.
  if (!rootName_.empty()) layer_->SetTitle(rootName_.c_str());
  TellWhatWasLeftOut(BaseName(path, true));
  FinishLayer();
  // FinishLayer deletes a layer without extent, so a well-formed document with no geometry gives 0
  // as well.
  return layer_ ? 1 : 0;
}

int GeoJsonImport::ReadDocument(CFile* file, QyProgress* progress) {
  // One pass finds the features array; the rest of the document is read as
  // one small text, the features one by one while the layer is built.
  GeoJsonFeatureStream stream(file, file->GetPosition());
  std::string text;
  try {
    // The background layers' reading reports each 16 MiB read and the end; a
    // cancel there builds nothing, another stop takes the text read so far.
    // The other reading reports only its features.
    const bool background = backgroundReading_;
    const GeoJsonFeatureStream::PieceHook piece = [progress, background](uint64_t done, uint64_t total) {
      if (progress == nullptr || !background) return true;
      // Scan calls at each piece. Those between two marks go on without a report, while the last
      // is reported whatever its size.
      if (done % kBackgroundReadChunk != 0 && done != total) return true;
      return progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(total)) == 0;
    };
    // A failed Scan is accepted in one case: the progress object stopped it without being
    // cancelled. A read error or a cancel gives 0.
    if (!stream.Scan(piece) && !(stream.Stopped() && progress != nullptr && !progress->IsCancelled())) return 0;
    if (!stream.ReadSkeleton(text)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Points at a local object and is therefore cleared below, before the stream goes away. Null
  // makes WalkRoot take the features from the parsed tree.
  featureStream_ = stream.HasFeatures() ? &stream : nullptr;
  featureFailed_ = false;
  if (backgroundReading_ && progress) progress->SetTextF(u"%s parsing...", sourceName_.c_str());
  const int walked = ParseAndWalk(text, progress);
  featureStream_ = nullptr;
  // WalkRoot returns nothing, so a feature that did not parse is reported through featureFailed_.
  return walked && !featureFailed_ ? 1 : 0;
}

// Parses the text and builds the objects from it; the text is used up. A number error gets one
// more try with the numbers rewritten, and other errors fail at once.
int GeoJsonImport::ParseAndWalk(std::string& text, QyProgress* progress) {
  BlankComments(text);
  simdjson::dom::parser parser;
  element root;
  // The text's own buffer serves the parser, with the padding it reads past
  // the end reserved behind the text.
  if (text.capacity() < text.size() + simdjson::SIMDJSON_PADDING) text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  simdjson::error_code error = parser.parse(text.data(), text.size(), false).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    text = MarkBigIntegersAsReals(text, &outOfRangeNumbers_);
    // The rewritten text is a new string, so the padding has to be reserved again.
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    error = parser.parse(text.data(), text.size(), false).get(root);
  }
  if (error != simdjson::SUCCESS) return 0;
  // The parsed tree keeps its own copy of every string.
  std::string().swap(text);
  WalkRoot(root, progress);
  // Topology objects are put together after the walk, once the transform, the arcs and the queued
  // references have been read.
  if (topology_) AssembleTopology();
  return 1;
}

// The order here is fixed, whatever the order in the document: ReadPosition uses topology_, the
// transform and swapAxes_ while features are read, so these must be set before. A root that is no
// object adds nothing.
void GeoJsonImport::WalkRoot(const element& root, QyProgress* progress) {
  if (!root.is_object()) return;
  element value;
  // The progress objects here carry no subject of their own to name.
  if (backgroundReading_ && progress) progress->SetTextF(u"%s constructing...", u"");
  if (Member(root, "type", value)) CheckTopologyType(value);
  std::string_view name;
  if (backgroundReading_ && Member(root, "name", value) && value.get(name) == simdjson::SUCCESS)
    rootName_ = FromUtf8(name);
  if (Member(root, "transform", value) && value.is_object()) ReadTransform(value);
  if (Member(root, "crs", value) && value.is_object()) ReadCrs(value);
  if (Member(root, "arcs", value) && value.is_array()) ReadArcs(value);
  // "features" before "objects", in the byte order of their names.
  if (Member(root, "features", value)) {
    // With a stream, the array in the tree is the skeleton's empty "[]", and the real elements
    // come from the file.
    if (featureStream_) {
      if (!ReadStreamedFeatures(progress)) featureFailed_ = true;
    } else {
      ReadFeatures(value, progress);
    }
    // A cancel also leaves the topology's objects unread.
    if (progress && progress->IsCancelled()) return;
  }
  if (Member(root, "objects", value)) ReadTopoObjects(value);
}

// Accepts "Topology" in any mixture of small and capital letters. The length is checked first,
// which keeps text[i] in range.
void GeoJsonImport::CheckTopologyType(const element& type) {
  std::string_view text;
  if (type.get(text) != simdjson::SUCCESS || text.size() != 8) return;
  static const char kTopology[] = "topology";
  for (size_t i = 0; i < 8; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTopology[i]) return;
  }
  topology_ = true;
}

void GeoJsonImport::ReadCrs(const element& crs) {
  element properties, name;
  if (!Member(crs, "properties", properties) || !properties.is_object()) return;
  std::string_view text;
  if (!Member(properties, "name", name) || name.get(text) != simdjson::SUCCESS) return;
  // The name is kept in both readings, for FinishLayer to look up.
  TakeCrsName(text);
  // "EPSG:4326" and "urn:ogc:def:crs:EPSG::4326" give latitude first.
  const size_t epsg = text.find("EPSG");
  if (!backgroundReading_ || epsg == std::string_view::npos) return;
  // The number follows the last colon: "EPSG::4326" leaves "::4326" and then "4326". Text that is
  // no number leaves 0, and the axes are not swapped.
  std::string_view code = text.substr(epsg + 4);
  const size_t colon = code.find_last_of(':');
  if (colon != std::string_view::npos) code = code.substr(colon + 1);
  int number = 0;
  std::from_chars(code.data(), code.data() + code.size(), number);
  swapAxes_ = number == 4326;
}

void GeoJsonImport::TakeCrsName(std::string_view text) { crsText_ = FromUtf8(text); }

// Takes features from the parsed tree when there is no stream. A value that is no array is left
// alone.
void GeoJsonImport::ReadFeatures(const element& features, QyProgress* progress) {
  array list;
  if (features.get(list) != simdjson::SUCCESS) return;
  const int64_t count = static_cast<int64_t>(list.size());
  int64_t index = 0;
  for (element feature : list) {
    if (!backgroundReading_ && progress && progress->SetProgress(index, count)) return;
    ReadFeature(feature);
    ++index;
    // index is already raised, so progress is reported after features 1, 257, 513 and so on. The
    // other reading reports before each feature, counting from 0.
    if (backgroundReading_ && progress && index % 256 == 1 && progress->SetProgress(index, count)) return;
  }
}

// Parses the elements one at a time with a single parser. A tree lasts until the next parse, so
// ReadFeature must take out what it needs at once. False means an element that did not parse,
// which fails the whole import; a stop by progress gives true.
bool GeoJsonImport::ReadStreamedFeatures(QyProgress* progress) {
  simdjson::dom::parser parser;
  const int64_t count = featureStream_->FeatureCount();
  int64_t index = 0;
  bool malformed = false;
  featureStream_->ForEachFeature([&](std::string& text) {
    if (!backgroundReading_ && progress && progress->SetProgress(index, count)) return false;
    ++index;
    // The stream hands over an element as it stands in the file, comments included.
    BlankComments(text);
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    element feature;
    simdjson::error_code error = parser.parse(text.data(), text.size(), false).get(feature);
    if (error == simdjson::NUMBER_ERROR) {
      text = MarkBigIntegersAsReals(text, &outOfRangeNumbers_);
      text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
      error = parser.parse(text.data(), text.size(), false).get(feature);
    }
    if (error != simdjson::SUCCESS) {
      malformed = true;
      return false;
    }
    ReadFeature(feature);
    return !(backgroundReading_ && progress && index % 256 == 1 && progress->SetProgress(index, count));
  });
  return !malformed;
}

// Collects the attributes into a list first, then reads the geometry, which writes that list to
// the objects it makes. Elements of another type are passed over and not counted.
void GeoJsonImport::ReadFeature(const element& feature) {
  element type;
  if (!Member(feature, "type", type) || !IsTypeName(type, "Feature")) return;
  GeoJsonPropList list;
  element value;
  // The feature's id goes in before its properties. If these hold an "id" too, that one is stored
  // later in the same field and wins; a null one is left out of the list, and the feature's id
  // stands.
  if (!backgroundReading_ && Member(feature, "id", value)) ReadProperty(value, "id", list);
  if (Member(feature, "properties", value)) ReadProperties(value, list, true);
  // ReadGeometry reports no success, so the object count before and after tells whether anything
  // was made. A topology queues arcs and makes their objects later, hence the exception below.
  const int before = ObjectCount();
  // The background layers' reading also takes an array of geometries.
  if (Member(feature, "geometry", value) && (value.is_object() || (backgroundReading_ && value.is_array())))
    ReadGeometry(value, list);
  // A layer object is a geometry: a feature whose geometry is null, empty
  // or unreadable has none to carry its attributes, and is counted.
  if (!topology_ && ObjectCount() == before) ++featuresWithoutGeometry_;
}

int GeoJsonImport::ObjectCount() const {
  if (!layer_) return 0;
  return layer_->GetCount(kOrvKindPoint, 1) + layer_->GetCount(kOrvKindArc, 1) + layer_->GetCount(kOrvKindPolygon, 1);
}

// Adds to messages, so lines already there stay. A line is written when its count is above 0.
void GeoJsonImport::TellWhatWasLeftOut(const std::u16string& name) {
  auto count = [](int n) { return plat::FromUtf8(std::to_string(n)); };
  if (outOfRangeNumbers_ > 0)
    messages += name + u": 倍精度の範囲を超える数値 " + count(outOfRangeNumbers_) + u" 個を空の値として読みました\n";
  if (featuresWithoutGeometry_ > 0)
    messages += name + u": 図形が空か null の地物 " + count(featuresWithoutGeometry_) + u" 件を読みませんでした\n";
}

void GeoJsonImport::ReadGeometry(const element& geometry, const GeoJsonPropList& inherited) {
  if (geometry.is_array()) {
    for (element part : array(geometry)) ReadGeometry(part, inherited);
    return;
  }
  element typeValue;
  std::string_view type;
  if (!Member(geometry, "type", typeValue) || typeValue.get(type) != simdjson::SUCCESS) return;
  if (backgroundReading_) type = CanonicalGeometryType(type);
  // A copy, so that what this geometry adds does not reach its siblings.
  GeoJsonPropList list = inherited;
  element value;
  if (!backgroundReading_) {
    // Of the geometry's direct members just "id" becomes an attribute, while its "properties" are
    // taken whole. Standing later in the list, they win over inherited values of the same name.
    ReadProperties(geometry, list, false);
    if (Member(geometry, "properties", value)) ReadProperties(value, list, true);
  }
  // Lines and polygons of a topology refer to shared arcs, which are resolved after the walk.
  // Without "coordinates" the method then ends below; a point has them and goes on.
  if (topology_ && Member(geometry, "arcs", value) && value.is_array()) QueueTopoArcs(type, value, list);
  if (type == "GeometryCollection") {
    ReadCollection(geometry, list);
    return;
  }
  if (!Member(geometry, "coordinates", value) || !value.is_array()) return;
  const array coordinates(value);
  // The position readers return how many items came out, so an empty or unreadable geometry makes
  // no object.
  if (type == "MultiPolygon") {
    std::vector<Rings> polygons;
    if (ReadPositions4(coordinates, polygons)) AddMultiPolygon(polygons, list);
  } else if (type == "Polygon") {
    Rings rings;
    if (ReadPositions3(coordinates, rings)) AddPolygon(rings, list);
  } else if (type == "MultiLineString") {
    Rings lines;
    if (ReadPositions3(coordinates, lines)) AddMultiLineString(lines, list);
  } else if (type == "LineString") {
    Ring line;
    if (ReadPositions2(coordinates, line)) AddLineString(line, list);
  } else if (type == "MultiPoint") {
    Ring points;
    if (ReadPositions2(coordinates, points)) AddMultiPoint(points, list);
  } else if (type == "Point") {
    _FPOINT position;
    if (ReadPosition(coordinates, position)) AddPoint(position, list);
  }
}

// Sorts the simple geometries of a collection by kind, going down into nested collections until
// kMaxCollectionDepth, where the rest is dropped. The position readers append to the list they are
// given, which lets several members fill the same one.
void GeoJsonImport::CollectParts(const element& geometry, CollectionParts& parts, int depth) const {
  element typeValue, value;
  std::string_view type;
  if (!Member(geometry, "type", typeValue) || typeValue.get(type) != simdjson::SUCCESS) return;
  if (type == "GeometryCollection") {
    if (depth >= kMaxCollectionDepth || !Member(geometry, "geometries", value) || !value.is_array()) return;
    for (element member : array(value)) CollectParts(member, parts, depth + 1);
    return;
  }
  if (!Member(geometry, "coordinates", value) || !value.is_array()) return;
  const array coordinates(value);
  if (type == "MultiPolygon") {
    ReadPositions4(coordinates, parts.polygons);
  } else if (type == "Polygon") {
    Rings rings;
    if (ReadPositions3(coordinates, rings)) parts.polygons.push_back(std::move(rings));
  } else if (type == "MultiLineString") {
    ReadPositions3(coordinates, parts.lines);
  } else if (type == "LineString") {
    Ring line;
    if (ReadPositions2(coordinates, line)) parts.lines.push_back(std::move(line));
  } else if (type == "MultiPoint") {
    ReadPositions2(coordinates, parts.points);
  } else if (type == "Point") {
    _FPOINT position;
    if (ReadPosition(coordinates, position)) parts.points.push_back(position);
  }
}

// Makes one union per kind, all with the same attributes: a point and two lines give a union of
// one point and a union of two arcs. Ids and properties of the members themselves are not read.
void GeoJsonImport::ReadCollection(const element& collection, const GeoJsonPropList& list) {
  CollectionParts parts;
  CollectParts(collection, parts, 0);
  if (!parts.points.empty()) AddMultiPoint(parts.points, list);
  if (!parts.lines.empty()) AddMultiLineString(parts.lines, list);
  if (!parts.polygons.empty()) AddMultiPolygon(parts.polygons, list);
}

// Gives 0 for what is no position. The background reading takes [139.7, null] as y = 0, while the
// other refuses it. Without a third element z stays as the caller set it.
int GeoJsonImport::ReadPosition(const array& position, _FPOINT& working) const {
  if (backgroundReading_) {
    // Two elements at least; one that is no number reads as 0.
    if (position.size() < 2) return 0;
    size_t at = 0;
    for (element item : position) {
      const double v = IsNumber(item) ? NumberOf(item) : 0;
      if (at == 0) working.x = v;
      else if (at == 1) working.y = v;
      else if (at == 2) working.z = v;
      if (++at > 2) break;
    }
    if (topology_) {
      // With scale 0.01 and translation 135, a stored 100 becomes 100 * 0.01 + 135 = 136. The
      // height is not transformed.
      working.x = working.x * scale_.x + translate_.x;
      working.y = working.y * scale_.y + translate_.y;
    }
    // Comes after the transform, whose scale and translation are in the document's own axis order.
    if (swapAxes_) std::swap(working.x, working.y);
    return 1;
  }
  size_t index = 0;
  bool hasX = false, hasY = false;
  for (element item : position) {
    if (IsNumber(item)) {
      const double v = NumberOf(item);
      if (index == 0) working.x = v, hasX = true;
      else if (index == 1) working.y = v, hasY = true;
      else if (index == 2) working.z = v;
    }
    ++index;
  }
  // Without both numbers (one of them beyond a double's range, say) it is
  // no position.
  if (!hasX || !hasY) return 0;
  if (topology_) {
    working.x = working.x * scale_.x + translate_.x;
    working.y = working.y * scale_.y + translate_.y;
  }
  return 1;
}

// Appends to out and returns its whole size, counting positions it held before the call.
int GeoJsonImport::ReadPositions2(const array& positions, Ring& out) const {
  _FPOINT working;
  for (element item : positions) {
    if (!item.is_array()) continue;
    // A position that is not read leaves the working one as it was.
    _FPOINT read = working;
    // working carries over from one position to the next: [[1,2,5],[3,4]] gives the second
    // position z = 5. A position refused halfway has changed just the copy.
    if (ReadPosition(array(item), read)) out.push_back(working = read);
  }
  return static_cast<int>(out.size());
}

// A list without a readable position is dropped, so no empty ring is passed on; ReadPositions4
// does the same for polygons without rings.
int GeoJsonImport::ReadPositions3(const array& lists, Rings& out) const {
  for (element item : lists) {
    if (!item.is_array()) continue;
    Ring ring;
    if (ReadPositions2(array(item), ring)) out.push_back(std::move(ring));
  }
  return static_cast<int>(out.size());
}

int GeoJsonImport::ReadPositions4(const array& polygons, std::vector<Rings>& out) const {
  for (element item : polygons) {
    if (!item.is_array()) continue;
    Rings rings;
    if (ReadPositions3(array(item), rings)) out.push_back(std::move(rings));
  }
  return static_cast<int>(out.size());
}

// With all false just "id" is taken, which keeps "type" and "coordinates" of a geometry from
// becoming attributes.
void GeoJsonImport::ReadProperties(const element& value, GeoJsonPropList& list, bool all) const {
  if (!value.is_object()) return;
  for (const auto& [name, item] : UniqueMembers(object(value)))
    if (all || name == "id") ReadProperty(item, name, list);
}

void GeoJsonImport::ReadProperty(const element& value, std::string_view name, GeoJsonPropList& list) const {
  GeoJsonPropValue prop;
  // The background layers' reading keeps null, arrays and objects as empty texts.
  const element_type type = value.type();
  // The empty text still makes a field, so a column appears even when its values are all null.
  if (backgroundReading_ && (type == element_type::NULL_VALUE || type == element_type::ARRAY ||
                             type == element_type::OBJECT)) {
    prop.kind = GeoJsonPropValue::kText;
    prop.name = FromUtf8(name);
    list.push_back(std::move(prop));
    return;
  }
  switch (type) {
    case element_type::NULL_VALUE:
      // Left out of the list, so no cell is written for it.
      return;
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: {
      int64_t integer = 0;
      prop.kind = NumberKind(value, &integer);
      // The kind decides whether intValue, wideValue or doubleValue holds the number, and the
      // writing methods go by the same rule.
      if (prop.kind == GeoJsonPropValue::kInteger) prop.intValue = static_cast<int32_t>(integer);
      else if (prop.kind == GeoJsonPropValue::kUnsigned || prop.kind == GeoJsonPropValue::kInteger64)
        prop.wideValue = integer;
      else prop.doubleValue = NumberOf(value);
      break;
    }
    case element_type::STRING:
      prop.kind = GeoJsonPropValue::kText;
      prop.text = FromUtf8(std::string_view(value));
      break;
    case element_type::BOOL:
      prop.kind = GeoJsonPropValue::kBoolean;
      prop.intValue = bool(value) ? 1 : 0;
      break;
    default: {
      std::string flat;
      FlattenValue(value, flat);
      // An array or object that yields no text, such as [], is left out like null.
      if (flat.empty()) return;
      prop.kind = GeoJsonPropValue::kText;
      prop.text = FromUtf8(flat);
      break;
    }
  }
  prop.name = FromUtf8(name);
  list.push_back(std::move(prop));
}

// Joins the leaves in document order with blanks and drops the keys: [1,"a",{"k":true}] becomes "1
// a true".
void GeoJsonImport::FlattenValue(const element& value, std::string& text) const {
  if (value.is_array()) {
    for (element item : array(value)) FlattenValue(item, text);
    return;
  }
  if (value.is_object()) {
    for (const auto& [name, item] : UniqueMembers(object(value))) FlattenValue(item, text);
    return;
  }
  if (!text.empty()) text += ' ';
  text += LeafText(value);
}

// ---- Objects.

int GeoJsonImport::AddPolygonRings(const Rings& rings) {
  // The first ring is the outer one. Each ring becomes an arc, and a polygon is made from that
  // single arc; later rings are given the outer polygon's number and flagged as holes. The result
  // is the outer number, or 0 when none was made.
  int outer = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    const int arc = layer_->AddArc(rings[i].data(), static_cast<int>(rings[i].size()), 0, 0);
    if (arc <= 0) continue;
    const int32_t signedArc = arc;
    if (i == 0) {
      outer = layer_->AddPolygon(&signedArc, 1, 0, 0, 0);
      continue;
    }
    const int hole = layer_->AddPolygon(&signedArc, 1, 0, outer, 0);
    if (hole > 0) layer_->SetRecordFlags(kOrvKindPolygon, hole, 0, kOrvFlagHole);
  }
  return outer;
}

// The attributes go to the outer polygon's record; the holes get none.
void GeoJsonImport::AddPolygon(const Rings& rings, const GeoJsonPropList& list) {
  const int outer = AddPolygonRings(rings);
  if (outer > 0) WriteRecord(layer_->GetKindDb(kOrvKindPolygon), outer, list);
}

// Makes the parts as separate polygons, each with the full set of attributes, and joins them in
// one union. A part without an outer polygon is left out.
void GeoJsonImport::AddMultiPolygon(const std::vector<Rings>& polygons, const GeoJsonPropList& list) {
  OrvDb* table = layer_->GetKindDb(kOrvKindPolygon);
  std::vector<int> fields;
  // Fields are found or made once, before the parts, which spares a search per part. The
  // background reading remembers its fields by name and needs no list.
  if (!backgroundReading_) EnsureFields(table, list, fields);
  std::vector<int32_t> members;
  for (const Rings& rings : polygons) {
    const int outer = AddPolygonRings(rings);
    if (outer <= 0) continue;
    if (backgroundReading_) WriteBackgroundAttributes(table, outer, list);
    else WritePartAttributes(table, list, fields, outer);
    members.push_back(outer);
  }
  layer_->AddUnion(kOrvKindPolygon, 1, static_cast<int>(members.size()), members.data());
}

// The arc's number serves as the number of its attribute record; points and polygons work the same
// way.
void GeoJsonImport::AddLineString(const Ring& line, const GeoJsonPropList& list) {
  const int arc = layer_->AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
  if (arc > 0) WriteRecord(layer_->GetKindDb(kOrvKindArc), arc, list);
}

void GeoJsonImport::AddMultiLineString(const Rings& lines, const GeoJsonPropList& list) {
  OrvDb* table = layer_->GetKindDb(kOrvKindArc);
  std::vector<int> fields;
  if (!backgroundReading_) EnsureFields(table, list, fields);
  std::vector<int32_t> members;
  for (const Ring& line : lines) {
    const int arc = layer_->AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
    if (arc <= 0) continue;
    if (backgroundReading_) WriteBackgroundAttributes(table, arc, list);
    else WritePartAttributes(table, list, fields, arc);
    members.push_back(arc);
  }
  layer_->AddUnion(kOrvKindArc, 1, static_cast<int>(members.size()), members.data());
}

void GeoJsonImport::AddPoint(const _FPOINT& position, const GeoJsonPropList& list) {
  const int point = layer_->AddPoint(1, &position, 0);
  if (point > 0) WriteRecord(layer_->GetKindDb(kOrvKindPoint), point, list);
}

// Follows the steps of AddMultiPolygon with points as parts. ReadCollection comes here too, so a
// union may have a single member.
void GeoJsonImport::AddMultiPoint(const Ring& positions, const GeoJsonPropList& list) {
  OrvDb* table = layer_->GetKindDb(kOrvKindPoint);
  std::vector<int> fields;
  if (!backgroundReading_) EnsureFields(table, list, fields);
  std::vector<int32_t> members;
  for (const _FPOINT& position : positions) {
    const int point = layer_->AddPoint(1, &position, 0);
    if (point <= 0) continue;
    if (backgroundReading_) WriteBackgroundAttributes(table, point, list);
    else WritePartAttributes(table, list, fields, point);
    members.push_back(point);
  }
  layer_->AddUnion(kOrvKindPoint, 1, static_cast<int>(members.size()), members.data());
}

// ---- Attributes.

namespace {

// 2.0 passes; 2.5 fails the whole-number test, and so does NaN, which equals nothing.
bool FitsInteger32(double v) { return v == std::floor(v) && v >= INT32_MIN && v <= INT32_MAX; }
// The upper bound is excluded because 2 to the 63rd is already too large, and the greatest 64-bit
// integer has no exact double.
bool FitsInteger64(double v) { return v == std::floor(v) && v >= -0x1p63 && v < 0x1p63; }

// The type a field made by one value must take so that a later value keeps
// its digits: an integer field widens to a 64-bit one for a value beyond
// 32 bits, an integer field of either width to a real one for a real value
// it cannot hold and to a text one for a text. Any other field keeps its
// type.
int WidenedFieldType(int type, const GeoJsonPropValue& value) {
  // An integer field becomes 64-bit for 3000000000, real for 2.5 and text for "n/a", while 7.0
  // changes nothing. Types move from integer through 64-bit and real to text, and no step leads
  // back.
  const bool wide = value.kind == GeoJsonPropValue::kUnsigned || value.kind == GeoJsonPropValue::kInteger64;
  if ((type == kOrvFieldInteger || type == kOrvFieldInteger64 || type == kOrvFieldReal) &&
      value.kind == GeoJsonPropValue::kText)
    return kOrvFieldString;
  if (type == kOrvFieldInteger) {
    if (wide) return kOrvFieldInteger64;
    // 1e10 is whole and fits 64 bits, so the field need not become real for it.
    if (value.kind == GeoJsonPropValue::kReal && !FitsInteger32(value.doubleValue))
      return FitsInteger64(value.doubleValue) ? kOrvFieldInteger64 : kOrvFieldReal;
  }
  if (type == kOrvFieldInteger64 && value.kind == GeoJsonPropValue::kReal && !FitsInteger64(value.doubleValue))
    return kOrvFieldReal;
  return type;
}

// The shortest text that reads back as the same number.
std::u16string ShortestText(double value) {
  // Without a precision to_chars writes at most 24 characters for a double, so 32 are enough. 0.1
  // gives "0.1".
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return FromUtf8(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// Gives the field the wider type, its values converted; reals that become
// texts keep every digit.
void WidenField(OrvDb* table, int field, int type) {
  OrvDbField* existing = table->GetField(field);
  std::vector<double> reals;
  const bool realsToText = existing->Type == kOrvFieldReal && type == kOrvFieldString;
  const int32_t records = table->GetCount(0);
  // The reals are collected while the field is still real, because after the replacement the cells
  // hold converted texts.
  if (realsToText)
    for (int32_t r = 1; r <= records; ++r) reals.push_back(table->GetCellDouble(field, r, 0));
  std::unique_ptr<OrvDbField> definition(existing->Clone());
  definition->Type = type;
  table->ReplaceFieldDef(field, definition.get(), nullptr);
  // Records count from 1, the vector from 0. Unless reals became texts the vector is empty and the
  // loop does nothing.
  for (int32_t r = 1; r <= static_cast<int32_t>(reals.size()); ++r)
    table->SetCellParsed(field, r, ShortestText(reals[static_cast<size_t>(r - 1)]).c_str(), 0);
}

}  // namespace

// Returns the index of the field with the value's name, widened if the value needs it, or of a new
// field typed by the value. Gives -1 when a field cannot be added, which the callers test before
// storing.
int GeoJsonImport::FindOrMakeField(OrvDb* table, const GeoJsonPropValue& value) {
  int field = table->FindField(value.name.c_str());
  if (field >= 0) {
    OrvDbField* existing = table->GetField(field);
    const int widened = existing ? WidenedFieldType(existing->Type, value) : 0;
    if (existing && widened != existing->Type) WidenField(table, field, widened);
    return field;
  }
  int type = 0;
  switch (value.kind) {
    case GeoJsonPropValue::kInteger:
      type = 1;
      break;
    case GeoJsonPropValue::kUnsigned:
    case GeoJsonPropValue::kInteger64:
      type = kOrvFieldInteger64;
      break;
    case GeoJsonPropValue::kReal:
      type = 4;
      break;
    case GeoJsonPropValue::kBoolean:
      type = 5;
      break;
    case GeoJsonPropValue::kNumericText:
      type = kOrvFieldNumeric;
      break;
    default:
      type = 0;
      break;
  }
  // A new field goes to the end, so the count before adding is its index.
  field = table->GetFieldCount();
  if (!table->AddField(type, 0, 1)) return -1;
  table->SetFieldTitle(field, value.name.c_str());
  SetFieldFlags(table, field, value.name);
  return field;
}

// A name holding "url" or "uri" gets the relation mark unless it also holds "iconurl". Qdisp is
// set unless the name is empty or starts with "_" or "@"; "_html" is the exception.
void GeoJsonImport::SetFieldFlags(OrvDb* table, int field, const std::u16string& name) {
  OrvDbField* f = table->GetField(field);
  if (!f) return;
  const char16_t* n = name.c_str();
  if ((QyStrStrI(n, u"url") || QyStrStrI(n, u"uri")) && !QyStrStrI(n, u"iconurl")) f->DispFlags |= kOrvDispRelation;
  if (!name.empty() && name[0] != u'_' && name[0] != u'@') f->Qdisp = 1;
  if (name == u"_html") f->Qdisp = 1;
}

namespace {

// Texts are stored as the JSON parser decoded them: a backslash the
// document escaped stays one backslash.
void StoreValue(OrvDb* table, int field, int32_t record, const GeoJsonPropValue& value) {
  switch (value.kind) {
    case GeoJsonPropValue::kReal:
      // An earlier value may have turned the field into text, so its present type is asked as well
      // as the value's kind.
      if (const OrvDbField* f = table->GetField(field); f && f->Type == kOrvFieldString) {
        // In a text field a real keeps every digit.
        table->SetCellParsed(field, record, ShortestText(value.doubleValue).c_str(), 0);
        break;
      }
      table->SetCellDouble(field, record, value.doubleValue);
      break;
    case GeoJsonPropValue::kText:
    case GeoJsonPropValue::kNumericText:
      table->SetCellParsed(field, record, value.text.c_str(), 0);
      break;
    case GeoJsonPropValue::kUnsigned:
    case GeoJsonPropValue::kInteger64:
      // 32 signed bits cannot hold these: their field is a 64-bit one.
      table->SetCellInt64(field, record, value.wideValue);
      break;
    default:
      table->SetCellInt(field, record, value.intValue);
      break;
  }
}

}  // namespace

// Pushes an entry for each named value, even -1, because WritePartAttributes pairs the two lists
// by position.
void GeoJsonImport::EnsureFields(OrvDb* table, const GeoJsonPropList& list, std::vector<int>& fields) {
  for (const GeoJsonPropValue& value : list)
    if (!value.name.empty()) fields.push_back(FindOrMakeField(table, value));
}

// Looks up the field value by value. A name that stands twice in the list is written twice, and
// the later value remains.
void GeoJsonImport::WriteAttributes(OrvDb* table, int32_t record, const GeoJsonPropList& list) {
  if (!table) return;
  for (const GeoJsonPropValue& value : list) {
    if (value.name.empty()) continue;
    const int field = FindOrMakeField(table, value);
    if (field >= 0) StoreValue(table, field, record, value);
  }
}

// fields must come from EnsureFields with the same list. Both skip nameless values: for the names
// "a", "" and "b" there are two entries, and "b" takes fields[1].
void GeoJsonImport::WritePartAttributes(OrvDb* table, const GeoJsonPropList& list, const std::vector<int>& fields,
                                        int32_t record) {
  if (!table) return;
  size_t n = 0;
  for (const GeoJsonPropValue& value : list) {
    if (value.name.empty()) continue;
    if (n >= fields.size()) break;
    const int field = fields[n++];
    if (field >= 0) StoreValue(table, field, record, value);
  }
}

void GeoJsonImport::WriteRecord(OrvDb* table, int32_t record, const GeoJsonPropList& list) {
  if (backgroundReading_) WriteBackgroundAttributes(table, record, list);
  else WriteAttributes(table, record, list);
}

// Undoes a second level of backslashes, after the JSON parser has undone its own. A backslash with
// r, n or another backslash gives CR, LF or one backslash. With any other character the pair is
// dropped, and so is a lone backslash at the end.
std::u16string GeoJsonUnescapeText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) break;
    if (text[i] == u'r') out += u'\r';
    else if (text[i] == u'n') out += u'\n';
    else if (text[i] == u'\\') out += u'\\';
  }
  return out;
}

// Fields are not widened here: the first value's type stays, and later values are written by their
// own kind. fieldIndexes_ remembers the index of each name, separately for each table.
void GeoJsonImport::WriteBackgroundAttributes(OrvDb* table, int32_t record, const GeoJsonPropList& list) {
  if (!table) return;
  std::map<std::u16string, int>& known = fieldIndexes_[table];
  for (const GeoJsonPropValue& value : list) {
    if (value.name.empty()) continue;
    // Integers beyond 32 bits keep their low 32 bits.
    const bool integer = value.kind == GeoJsonPropValue::kInteger || value.kind == GeoJsonPropValue::kUnsigned ||
                         value.kind == GeoJsonPropValue::kInteger64;
    // 4294967297 is 2 to the 32nd plus 1 and becomes 1.
    const int32_t intValue = value.kind == GeoJsonPropValue::kInteger || value.kind == GeoJsonPropValue::kBoolean
                                 ? value.intValue
                                 : static_cast<int32_t>(static_cast<uint32_t>(value.wideValue));
    auto found = known.find(value.name);
    // The remembered index is asked first. Titles are stored unescaped, so a name with a backslash
    // may not be found in the table by its original spelling.
    int field = found != known.end() ? found->second : table->FindField(value.name.c_str());
    if (field < 0) {
      // A new field takes the type of the value that makes it, its title
      // unescaped and no marks of its own.
      const int type = integer ? 1
                       : value.kind == GeoJsonPropValue::kReal    ? 4
                       : value.kind == GeoJsonPropValue::kBoolean ? 5
                                                                  : 0;
      field = table->GetFieldCount();
      // On failure the value is skipped and nothing is remembered for its name.
      if (!table->AddField(type, 0, 1)) continue;
      table->SetFieldTitle(field, GeoJsonUnescapeText(value.name).c_str());
    }
    if (found == known.end()) known.emplace(value.name, field);
    if (integer || value.kind == GeoJsonPropValue::kBoolean) table->SetCellInt(field, record, intValue);
    else if (value.kind == GeoJsonPropValue::kReal) table->SetCellDouble(field, record, value.doubleValue);
    else table->SetCellParsed(field, record, GeoJsonUnescapeText(value.text).c_str(), 0);
  }
}

// Has to be called before the import, as FinishLayer uses the values. The extents are the tile's
// width and height in the document's units, which are mapped onto rect.
void GeoJsonImport::SetTileTransform(const QyDRect& rect, double extentX, double extentY) {
  tileMode_ = true;
  tileRect_ = rect;
  tileExtentX_ = extentX;
  tileExtentY_ = extentY;
}

void GeoJsonImport::MapTileCoordinates() {
  // With x1 = 10, x2 = 20 and an extent of 4096, x = 2048 becomes 2048 * 10 / 4096 + 10 = 15.
  // FinishLayer has made sure that neither extent is 0.
  const double scaleX = (tileRect_.x2 - tileRect_.x1) / tileExtentX_;
  const double scaleY = (tileRect_.y2 - tileRect_.y1) / tileExtentY_;
  const int arcs = layer_->GetCount(kOrvKindArc, 1);
  for (int n = 1; n <= arcs; ++n) {
    OrvArcRecord* arc = layer_->GetArc(n, 0);
    if (!arc || !arc->AP) continue;
    // AP holds x, y and z in turn, so point i begins at 3 * i; z is left alone. Polygons are made
    // from arcs and need no pass of their own.
    for (int i = 0; i < arc->PointCount; ++i) {
      arc->AP[3 * i] = arc->AP[3 * i] * scaleX + tileRect_.x1;
      arc->AP[3 * i + 1] = arc->AP[3 * i + 1] * scaleY + tileRect_.y1;
    }
  }
  const int points = layer_->GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= points; ++n) {
    OrvPointRecord* point = layer_->GetPoint(n, 0);
    if (!point) continue;
    point->P[0] = point->P[0] * scaleX + tileRect_.x1;
    point->P[1] = point->P[1] * scaleY + tileRect_.y1;
  }
  // The coordinates were changed directly in the records, so nodes and bounds are worked out anew
  // before FinishLayer asks for the bounding rectangle.
  layer_->RebuildNodes(0, nullptr);
  layer_->UpdateBounds();
}

void GeoJsonImport::FinishLayer() {
  // Tile mapping comes first, since the rectangle taken below must be in the final coordinates.
  if (tileMode_ && tileExtentX_ != 0 && tileExtentY_ != 0) MapTileCoordinates();
  QyDRect rect;
  // Without an extent there is nothing to show; the layer is deleted, and ImportStream turns the
  // null into its result 0.
  if (layer_->GetBoundingRect(0, 0, 0, rect) <= 0) {
    delete layer_;
    layer_ = nullptr;
    return;
  }
  // These defaults must come before the crs, which may replace them.
  layer_->SetCoordType(kCoordDegrees);
  layer_->SetDatum(2);
  // A "crs" the EPSG table knows makes the layer a plane, UTM or Web
  // Mercator layer on the datum its code names; anything else stays degrees.
  if (!crsText_.empty()) {
    EpsgCrsInfo crs;
    if (crs.ParseText(crsText_) > 0) crs.ApplyTo(*layer_);
  }
  SetLayerExtentAround(*layer_, rect);
}
