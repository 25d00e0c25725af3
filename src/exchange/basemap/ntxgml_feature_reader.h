// Reads one feature of a basic-map GML document into the importer's layer:
// the record attributes every class shares, the class attributes through
// the maps of the class set-up, and the geometry of the feature's kind. The
// importer's reader stands on the feature's element start when a reader is
// called; it is left on the feature's end.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qy_point.h"

class NtxgmlImport;
class OrvDb;
class QyXmlReader;
struct NtxgmlClassRow;

class NtxgmlFeatureReader {
 public:
  NtxgmlFeatureReader(NtxgmlImport& importer, const NtxgmlClassRow& row);

  // 1 at the feature's end (a surface: 1 when a polygon was added, 0 when
  // it had no outer ring of more than two positions); 0 without a reader;
  // -1 without a layer or when the document ends or fails inside.
  int ReadSurfaceFeature(bool holes);
  int ReadCurveFeature();
  int ReadPointFeature();

  // The element readers, on the element start of their own element.
  std::u16string ReadText();
  int ReadCode(int list);
  int ReadTimePosition();
  void ReadSurfaceGeometry(std::vector<std::vector<_FPOINT>>& rings);
  void ReadCurveGeometry(std::vector<_FPOINT>& positions);
  int ReadPointGeometry(_FPOINT& position);

 private:
  enum class Geometry { kSurface, kCurve, kPoint };
  // Walks a geometry element to its end: the shape element's "srsName"
  // joins the importer's set, every other element start goes to onStart,
  // which answers false to stop.
  template <class OnStart>
  void WalkGeometry(const char16_t* shape, OnStart onStart);
  // Walks the feature's children into the record; geometry elements go to
  // onGeometry. 1 at the feature's end, -1 on an early end.
  template <class OnGeometry>
  int ReadChildren(OrvDb* table, int record, Geometry kind, OnGeometry onGeometry);
  void ReadId(OrvDb* table, int record);
  void ReadCommonAttribute(OrvDb* table, int record, int number);
  void ReadClassAttribute(OrvDb* table, int record, int packed, const std::u16string& name);

  NtxgmlImport& importer_;
  QyXmlReader* reader_;
  const NtxgmlClassRow& row_;
  std::map<std::u16string, int> occurrences_;
};
