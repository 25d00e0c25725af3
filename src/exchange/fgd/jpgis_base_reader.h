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
};

// The generated-id counters: process-wide, one per kind, atomic.
enum JpGisIdKind : int {
  kJpGisIdPoint, kJpGisIdCurve, kJpGisIdSurface, kJpGisIdTin, kJpGisIdRing,
  kJpGisIdCompositeCurve, kJpGisIdComplex, kJpGisIdTopoComplex, kJpGisIdKinds
};
int JpGisNextId(JpGisIdKind kind);
