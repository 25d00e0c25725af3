// JpGisBaseReader: the streaming reader base of geographic information in
// the JPGIS XML encoding ("jps:" classes, "Class.property" children, "idref"
// references). While the pull reader walks a document it reads each
// top-level geometry object into a table keyed by its id; a derived reader
// builds layers from the tables. No command starts it and nothing derives
// from it yet. Built: the reference systems and the geometry (points,
// curves, orientable curves, surfaces and their rings, composite curves,
// complexes, topological complexes, TINs).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/qy_xml_reader.h"

struct JpGisPosition {
  int32_t interpolation = 0;  // first position of a curve: 1 GM_ArcString, 2 GM_Arc, 3 GM_Circle
  double x = 0, y = 0;
  std::u16string ref;  // the idref of an indirect position
};

struct JpGisRing {
  std::u16string id;
  std::vector<std::u16string> generators;
};

struct JpGisTin {
  std::u16string id, triangleId, boundaryId;
  std::vector<JpGisRing> rings;
  std::vector<JpGisPosition> corners, controlPoints;
  std::u16string maxLength;
};

struct JpGisFace {
  std::u16string id, geometry;
  std::vector<std::u16string> boundary;
};

struct JpGisInstant {
  int32_t positionKind = 0;  // 1 TM_CalDate.calDate, 2 date8601, 3 time8601, 4 datetime8601
  std::u16string position, indeterminatePosition, calendarEraName, clockTime;
};

// Three texts: a citation (title, date, date type), the links of a temporal
// node (next edge, previous edge, geometry) or edge (start, end, geometry),
// or a value pair (id, geometry, value).
struct JpGisTriple {
  std::u16string first, second, third;
};

struct JpGisBoundingBox {
  double west = 0, east = 0, south = 0, north = 0;
};

struct JpGisCoverage {
  int32_t kind = 0;  // 0 discrete, 1 Thiessen polygons
  std::u16string text;
  std::vector<JpGisBoundingBox> domainExtent;
  std::u16string rangeType, crs;
  std::vector<std::u16string> geometries, values, elements;
};

struct JpGisGrid {
  int32_t dimension = 0;
  std::u16string axisNames, rangeType, cell, crs;
};

struct JpGisMeshCode {
  int32_t meshCode = 0;
  std::u16string id, cellValue;
};

struct JpGisCodeList {
  std::u16string name, source, extracted, format;
};

struct JpGisRecordType {
  std::u16string id, typeName;
  std::vector<std::pair<std::u16string, std::u16string>> attributeTypes;
};

struct JpGisRecord {
  std::u16string id, recordType;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

class JpGisBaseReader : public QyXmlReader {
 public:
  JpGisBaseReader() = default;
  ~JpGisBaseReader() override = default;

  int OnElement() override { return HandleElement(); }
  virtual int HandleElement();
  virtual int ReadRsCrs();
  virtual int ReadGmPoint(std::u16string* id, std::u16string* crs);
  virtual int ReadGmCurve(std::u16string* id, std::u16string* crs);
  virtual int ReadGmOrientableCurve();
  virtual int ReadGmSurface(std::u16string* id, std::u16string* crs);
  virtual int ReadGmTin(std::u16string* id);
  virtual int ReadGmCompositeCurve(std::u16string* id);
  virtual int ReadGmComplex(std::u16string* id);
  virtual int ReadTpComplex(std::u16string* id);
  virtual int ReadGmRing(JpGisRing& ring);
  // Topology, time, records, metadata and coverages (jpgis_base_records.cpp).
  virtual int ReadExchangeMetadata();
  virtual int ReadTmInstant(std::u16string* id);
  virtual int ReadTmPeriod(std::u16string* id);
  virtual int ReadTmNode(std::u16string* id);
  virtual int ReadTmEdge(std::u16string* id);
  virtual int ReadTpFace(std::u16string* id, std::u16string* geometry);
  virtual int ReadTpEdge(std::u16string* id, std::u16string* geometry);
  virtual int ReadTpNode(std::u16string* id, std::u16string* geometry);
  virtual int ReadJpGrid(JpGisGrid& grid);
  virtual int ReadJpMeshCode(JpGisMeshCode& code);
  virtual int ReadMeasure(std::u16string& value, std::u16string& unit);
  virtual int ReadCodeListValue(std::u16string& description, std::vector<std::u16string>& codes);
  virtual int ReadCoverage(JpGisCoverage& coverage);
  virtual int ReadRecordType(JpGisRecordType& type);
  virtual int ReadRecord(JpGisRecord& record);
  int ReadBoundingBox(JpGisBoundingBox& box);
  int ReadDomainExtent(JpGisCoverage& coverage);
  int ReadValuePair(JpGisTriple& pair);

  JpGisTriple datasetCitation, metadataCitation, applicationSchemaCitation, encodingRuleCitation;
  std::u16string toolName, toolVersion;
  std::vector<JpGisCodeList> codeLists;
  std::map<std::u16string, JpGisInstant> instants;
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> periods;
  std::map<std::u16string, JpGisTriple> temporalNodes, temporalEdges;
  std::map<std::u16string, std::u16string> edgeGeometry, nodeGeometry, edgeByGeometry, nodeByGeometry;
  std::map<std::u16string, JpGisFace> faces, facesByGeometry;
  std::map<std::u16string, JpGisTriple> pointValuePairs, curveValuePairs, surfaceValuePairs;
  std::vector<JpGisRecordType> recordTypes;
  std::map<std::u16string, JpGisRecord> records;

  // A coordinate text gives the second axis first (latitude first) while
  // set; cleared by a reference system whose code names "L" before "B".
  int32_t swapAxes = 1;
  std::map<std::u16string, std::u16string> crsCodes;
  std::map<std::u16string, std::pair<double, double>> points;
  std::map<std::u16string, std::vector<JpGisPosition>> curves;
  std::map<std::u16string, std::u16string> orientableCurves;
  std::map<std::u16string, std::vector<JpGisRing>> surfaces;
  std::map<std::u16string, std::vector<std::u16string>> complexes;
  std::map<std::u16string, std::vector<std::u16string>> topoComplexes;
  std::map<std::u16string, JpGisTin> tins;

 private:
  bool Coordinate(double* x, double* y);
  bool Text(std::u16string& text);
  std::u16string IdOr(const char* format, int kind);
  std::u16string Idref() const;
  int Collect(std::u16string* id, const char* format, int kind, const char16_t* member,
              std::map<std::u16string, std::vector<std::u16string>>& table);
  int Positions(const char16_t* endLocal, std::vector<JpGisPosition>& out);
  std::u16string Attribute(const char16_t* name) const;
  // The text of the element the reader stands on, when the next node is one.
  bool NodeText(std::u16string& text);
  // Walks the children of the element the reader stands on, whose end tag is
  // named `own`, calling onChild at each start tag; onChild may answer 1 to go
  // on, 0 to stop there or -1 to fail. Answers 1 at the end tag or a stop, -1
  // when the document ends or fails first or onChild fails.
  template <class OnChild>
  int ReadChildren(std::u16string own, OnChild&& onChild);
  int ReadTopology(std::u16string* id, std::u16string* geometry, std::map<std::u16string, std::u16string>& byId,
                   std::map<std::u16string, std::u16string>& byGeometry);
  int ReadLinks(std::u16string* id, const char* format, int kind, const char16_t* const names[3],
                std::map<std::u16string, JpGisTriple>& table);
};

// The generated-id counters: process-wide, one per kind, atomic.
enum JpGisIdKind : int {
  kJpGisIdPoint, kJpGisIdCurve, kJpGisIdSurface, kJpGisIdTin, kJpGisIdRing,
  kJpGisIdCompositeCurve, kJpGisIdComplex, kJpGisIdTopoComplex, kJpGisIdInstant, kJpGisIdPeriod,
  kJpGisIdTemporalNode, kJpGisIdTemporalEdge, kJpGisIdRecord, kJpGisIdKinds
};
int JpGisNextId(JpGisIdKind kind);
