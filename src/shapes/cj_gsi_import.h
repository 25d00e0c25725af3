// CJShape::GsiCJImport: a pull reader of the web map's XML drawing files.
// Each "layer" element becomes one drawing feature: its name, description,
// drawing style and geometries (points, curves, surfaces, annotations and
// circles). Nothing turns the features into drawing-layer elements; drawing
// layers reach a project as KML.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "net/qy_xml_reader.h"
#include "shapes/cj_shape.h"

struct CJDrawingStyle {
  enum Kind : int32_t { kCircle = 1, kString = 2, kPolygon = 3, kSymbol = 4, kText = 5 };
  std::u16string Name;
  int32_t Kind = 0;
  uint32_t Rgb = 0x800000;  // red in the low byte
  uint32_t Brgb = 0xffff00;
  uint32_t Hrgb = 0xffff00;
  int32_t Brush = 0;  // 0 null, 1 solid, 2 leftdown .. 7 vertical
  int32_t LineStyle = 0;  // 0 solid, 1 dot, 2 dash, 3 dashdot, 4 dashdotdot, 5 null
  double Width = 0.7;
  double Size = 3.0;
  int32_t Transparent = 1;
  int32_t HasHrgb = 0;
  std::u16string SymbolUri;
  double SymbolSize = 20.0;
  int32_t SizeDynamic = 0;
};

struct CJDrawingGeometry {
  enum Crs : int32_t { kCrsUnknown = 0, kCrsLonLat = 1, kCrsLatLonOrZone = 2 };
  double Radius = 0;
  std::u16string Description, Name, Attribute;
  std::vector<_FPOINT> Points;
  std::vector<std::vector<_FPOINT>> Parts;
  int32_t CrsKind = kCrsUnknown;
  int32_t CrsZone = 0;
};

struct CJDrawingFeature {
  std::u16string Name, Description;
  int32_t Reserved1 = 0, Reserved2 = 0;
  CJDrawingStyle Style;
  std::vector<std::unique_ptr<CJDrawingGeometry>> Geometries;
};

class QyProgress;

class CJShape::GsiCJImport : public QyXmlReader {
 public:
  GsiCJImport() = default;
  // Opens the file and reads every layer: 1 after reading (also when
  // malformed content ended it early, with *endedEarly 1), 0 when the file
  // cannot be opened.
  int ReadFile(const std::u16string& path, int* endedEarly = nullptr);
  // At a start element: -1 without a name, 0 for an element not named
  // "layer", 1 after reading the layer into a new feature.
  int ReadLayer();
  // The progress object told the byte position over the input's size at
  // every end tag of a layer's elements down to depth 6; a cancel answer
  // is remembered in Cancelled.
  void SetProgress(QyProgress* progress) { m_progress = progress; }
  void ReportProgress();

  int Cancelled = 0;
  std::vector<std::unique_ptr<CJDrawingFeature>> Features;
  std::u16string Text;

 private:
  QyProgress* m_progress = nullptr;
};

// A size text: the first number; "n,dynamic" gives n / 25000 x 1000 and sets
// *dynamic to 1 (else 0). 0 without a number.
double CJParseDrawingSize(const std::u16string& text, int* dynamic);
