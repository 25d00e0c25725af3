// GeoJsonImport: reads one GeoJSON document into one new OrvLayer. Features
// and geometries become points, arcs and polygons (holes flagged 8, with the
// outer polygon as parent), multi-part geometries also become unions, and
// properties become fields and values of the per-kind attribute tables.
//
// The text is parsed once (comments allowed): the root "features" array one
// element at a time as it is read from the file, the rest of the document
// as one piece. Object members are seen in document order, a key given twice
// keeping the place of its first occurrence and the value of its last.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class CFile;
class GeoJsonFeatureStream;
class OrvDb;
class OrvLayer;
class QyProgress;
class RenderParams;

namespace simdjson::dom {
class element;
class array;
}  // namespace simdjson::dom

// One attribute value read from a document.
struct GeoJsonPropValue {
  // kNumericText: a bare value kept as its text, in a numeric-text field.
  // kInteger64: an integer a double cannot hold exactly (beyond 2^53).
  enum Kind : int32_t {
    kNone = 0, kInteger = 1, kUnsigned = 2, kReal = 3, kText = 4, kBoolean = 5, kNumericText = 6, kInteger64 = 7
  };
  int32_t kind = kNone;
  std::u16string name;
  std::u16string text;
  int32_t intValue = 0;
  // The value of an integer 32 bits cannot hold (kinds 2 and 7).
  int64_t wideValue = 0;
  double doubleValue = 0;
};
using GeoJsonPropList = std::vector<GeoJsonPropValue>;

// The text with backslash-r and backslash-n turned into CR and LF and a
// doubled backslash into one; a backslash before anything else goes with
// that character.
std::u16string GeoJsonUnescapeText(const std::u16string& text);

class GeoJsonImport {
 public:
  static constexpr uint64_t kBackgroundReadChunk = 16u << 20;

  GeoJsonImport();
  virtual ~GeoJsonImport();
  GeoJsonImport(const GeoJsonImport&) = delete;
  GeoJsonImport& operator=(const GeoJsonImport&) = delete;

  // Tile mode: the document's coordinates are tile units, 0 to the extents,
  // mapped after reading onto the rectangle (x1 west, y1 south, x2 east, y2
  // north), so that (0, 0) lands on the south-west corner. Called before
  // the file is read.
  void SetTileTransform(const QyDRect& rect, double extentX, double extentY);
  // The reading of background layers (vector tiles and the GeoJSON files
  // shown behind the map): "Feature" and the geometry type names compared
  // without regard to case, the root's "name" titling the layer, only a
  // feature's "properties" becoming attributes (null, array and object
  // values as empty texts), a position element that is no number read as
  // 0, a "crs" naming EPSG code 4326 read as latitude before longitude, a
  // feature's "geometry" given as an array read as each of its geometries,
  // and a progress object told the stages ("<name> loading...", "<name>
  // parsing...", " constructing..."), every 16 MiB read and every 256th
  // feature. Set before the file is read.
  void SetBackgroundReading(bool on) { backgroundReading_ = on; }

  // Opens the path or address with QyOpenMemFile and reads it; 0 when it
  // cannot be opened or yields no object.
  int ImportFile(std::u16string_view path, QyProgress* progress);
  // Reads from the file's current position; 1 when a layer with at least one
  // object was built.
  int ImportStream(CFile* file, QyProgress* progress);
  // The built layer, owned by the caller from now on; null when none.
  OrvLayer* DetachLayer();
  // What the read left out, naming the document: numbers beyond a double's
  // range (read as empty values), features without a geometry.
  std::u16string messages;

  // The style pass over a layer this importer read (now owned by the
  // caller): web-map style properties become one symbology set of arc pens,
  // polygon brushes and point patterns, and class codes in "@Render"
  // fields. The caller's set, when given, is merged in. Flags bit 0: black
  // polygon outlines by default (else white). The answer, owned by the
  // caller, is null when no style and no caller's set made one.
  RenderParams* ApplyStyles(OrvLayer* layer, RenderParams* callerSet, int flags);
  int MakeLineStyle(const std::u16string& color, const std::u16string& opacity, const std::u16string& weight,
                    const std::u16string& stroke, const std::u16string& dashArray, const std::u16string& lineCap,
                    const std::u16string& lineJoin, int flags);
  int MakeFillStyle(const std::u16string& fillColor, const std::u16string& fillOpacity);
  // 0 when the icon gives no image.
  int MakeIconSymbol(const std::u16string& address, const std::u16string& size, const std::u16string& anchor,
                     int flags);
  RenderParams* MergeSymbolTables(RenderParams* set, RenderParams* callerSet, OrvLayer* layer);
  static void SetIconSize(OrvDb* table, int field, const std::u16string& size, int record);
  static int ParseSizePair(const std::u16string& text, int pair[2]);
  static void ParseLabelAnchor(OrvDb* table, int field, int record);
  static int MirrorAnchorCode(int code);

 protected:
  using Ring = std::vector<_FPOINT>;
  using Rings = std::vector<Ring>;

  // Reads the document from the file's position into the new layer; 0 when
  // it is no document of this reader's. The streaming walk here; a reader
  // of the whole text replaces it.
  virtual int ReadDocument(CFile* file, QyProgress* progress);
  // The CRS name text of a "crs" member. Positions stay as written (x
  // easting or longitude, y northing or latitude) whatever it names.
  void TakeCrsName(std::string_view text);
  OrvLayer* Layer() const { return layer_; }

  void AddPoint(const _FPOINT& position, const GeoJsonPropList& list);
  void AddMultiPoint(const Ring& positions, const GeoJsonPropList& list);
  void AddLineString(const Ring& line, const GeoJsonPropList& list);
  void AddMultiLineString(const Rings& lines, const GeoJsonPropList& list);
  void AddPolygon(const Rings& rings, const GeoJsonPropList& list);
  void AddMultiPolygon(const std::vector<Rings>& polygons, const GeoJsonPropList& list);
  static void WriteAttributes(OrvDb* table, int32_t record, const GeoJsonPropList& list);
  // The attributes of one object by the reading in force: the background
  // layers' (below) or WriteAttributes.
  void WriteRecord(OrvDb* table, int32_t record, const GeoJsonPropList& list);
  // The background layers' writing: a property's field found by its name as
  // read (remembered for the document), else by the table's search ignoring
  // case, else appended with the value's type and the name unescaped as its
  // title; the field keeps its type, later values converted by it; texts
  // unescaped.
  void WriteBackgroundAttributes(OrvDb* table, int32_t record, const GeoJsonPropList& list);

 private:
  int ParseAndWalk(std::string& text, QyProgress* progress);
  void WalkRoot(const simdjson::dom::element& root, QyProgress* progress);
  void CheckTopologyType(const simdjson::dom::element& type);
  // The text value equals the name (ignoring case in the background layers'
  // reading).
  bool IsTypeName(const simdjson::dom::element& value, std::string_view name) const;
  void ReadCrs(const simdjson::dom::element& crs);
  void ReadFeatures(const simdjson::dom::element& features, QyProgress* progress);
  // The features of the stream, each parsed on its own; false when one is
  // no JSON.
  bool ReadStreamedFeatures(QyProgress* progress);
  void ReadFeature(const simdjson::dom::element& feature);
  void ReadGeometry(const simdjson::dom::element& geometry, const GeoJsonPropList& inherited);
  // A "GeometryCollection": its members, nested collections included, are
  // read as the parts of one multi-part geometry of each kind they hold (a
  // union of points, one of lines, one of polygons), every part carrying
  // the whole attribute list.
  struct CollectionParts {
    Ring points;
    Rings lines;
    std::vector<Rings> polygons;
  };
  static constexpr int kMaxCollectionDepth = 64;
  void ReadCollection(const simdjson::dom::element& collection, const GeoJsonPropList& list);
  void CollectParts(const simdjson::dom::element& geometry, CollectionParts& parts, int depth) const;
  int ReadPosition(const simdjson::dom::array& position, _FPOINT& working) const;
  int ReadPositions2(const simdjson::dom::array& positions, Ring& out) const;
  int ReadPositions3(const simdjson::dom::array& lists, Rings& out) const;
  int ReadPositions4(const simdjson::dom::array& polygons, std::vector<Rings>& out) const;
  void ReadProperties(const simdjson::dom::element& object, GeoJsonPropList& list, bool all) const;
  void ReadProperty(const simdjson::dom::element& value, std::string_view name, GeoJsonPropList& list) const;
  void FlattenValue(const simdjson::dom::element& value, std::string& text) const;

  int AddPolygonRings(const Rings& rings);
  int ObjectCount() const;
  void TellWhatWasLeftOut(const std::u16string& name);
  int outOfRangeNumbers_ = 0;
  int featuresWithoutGeometry_ = 0;

  static int FindOrMakeField(OrvDb* table, const GeoJsonPropValue& value);
  static void EnsureFields(OrvDb* table, const GeoJsonPropList& list, std::vector<int>& fields);
  static void WritePartAttributes(OrvDb* table, const GeoJsonPropList& list, const std::vector<int>& fields,
                                  int32_t record);
  static void SetFieldFlags(OrvDb* table, int field, const std::u16string& name);

  void FinishLayer();
  void MapTileCoordinates();

  // TopoJSON: the transform, the shared arcs, the objects walk and the
  // queues of lines and polygons that refer to arcs (geojson_topology.cpp).
  struct TopoItem {
    int32_t group = 0;
    GeoJsonPropList attributes;
    std::vector<int32_t> indices;             // a line
    std::vector<std::vector<int32_t>> rings;  // a polygon
  };
  void ReadTransform(const simdjson::dom::element& transform);
  int ReadArcs(const simdjson::dom::element& arcs);
  void ReadTopoObjects(const simdjson::dom::element& value);
  void QueueTopoArcs(std::string_view type, const simdjson::dom::element& arcs, const GeoJsonPropList& list);
  static int ReadArcIndices1(const simdjson::dom::element& value, std::vector<int32_t>& out);
  static int ReadArcIndices2(const simdjson::dom::element& value, std::vector<std::vector<int32_t>>& out);
  static int ReadArcIndices3(const simdjson::dom::element& value,
                             std::vector<std::vector<std::vector<int32_t>>>& out);
  void AssembleTopology();
  RenderParams* StyleSet();

  OrvLayer* layer_ = nullptr;
  // The features array read element by element while a document is read.
  GeoJsonFeatureStream* featureStream_ = nullptr;
  bool featureFailed_ = false;
  bool topology_ = false;
  std::u16string crsText_;
  _FPOINT scale_{1, 1};
  _FPOINT translate_{0, 0};
  bool hasTransform_ = false;
  std::map<int32_t, Ring> arcTable_;
  std::vector<TopoItem> lineQueue_;
  std::vector<TopoItem> polygonQueue_;
  int32_t lineGroups_ = 0;
  int32_t polygonGroups_ = 0;
  // The style pass: its set (handed to the caller) and the caches from
  // style keys to class codes, kept for the importer's life.
  RenderParams* styleSet_ = nullptr;
  std::map<std::u16string, int> lineStyles_;
  std::map<std::u16string, int> fillStyles_;
  std::map<std::u16string, int> iconSymbols_;
  // The folder of the local document read last, inside which the icons it
  // names by path are looked for (empty for a document from an address or a
  // stream without a file: then only icon addresses load).
  std::u16string documentFolder_;
  // The background layers' reading (SetBackgroundReading): the switch, the
  // axis swap of EPSG 4326, the root's name and the file's base name.
  bool backgroundReading_ = false;
  std::map<const OrvDb*, std::map<std::u16string, int>> fieldIndexes_;
  bool swapAxes_ = false;
  std::u16string rootName_;
  std::u16string sourceName_;
  // Tile mode (SetTileTransform).
  bool tileMode_ = false;
  QyDRect tileRect_;
  double tileExtentX_ = 1.0, tileExtentY_ = 1.0;
};
