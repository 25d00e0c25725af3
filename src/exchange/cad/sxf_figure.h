// The records that pass between the SXF reader's feature-reading pass and
// its layer-building pass: the sheet or composite-figure container
// SxfFigure with its element arrays, the element records, the placement
// record of a composite figure and the raster record. Element records hold
// no coordinates: their vertices live in the reader's point store, named by
// a first index and a count.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"

// Kinds of line elements.
enum SxfLineKind : int32_t {
  kSxfLine = 1,
  kSxfCircle = 2,
  kSxfArc = 3,
  kSxfEllipse = 4,
  kSxfEllipseArc = 5,
  kSxfPolyline = 6,
  kSxfSpline = 9,
  kSxfLeader = 11,
  kSxfBalloon = 12,
  kSxfOneArrow = 91,
  kSxfSecondArrow = 92,
  kSxfDimensionLine = 101,
  kSxfProjectionLine = 102,
};

// One line, curve, polyline or dimension line.
struct _LineSt {
  int32_t layer = 0;
  int32_t colour = 0;
  int32_t lineType = 0;
  int32_t lineWidth = 0;
  float startArrowSize = 0;
  float endArrowSize = 0;
  int32_t startArrowCode = 0;
  int32_t endArrowCode = 0;
  int32_t fid = 0;
  int32_t kind = 0;
  int32_t figureNumber = 0;
  int32_t attributeFigureNumber = 0;
  int32_t pointCount = 0;
  int32_t firstPoint = 0;
  int32_t parameterCount = 0;
  int32_t firstParameter = 0;
  int32_t placementIndex = -1;
};

// One boundary ring of a filled area; fill style -1 marks a hole of the
// area whose outer ring precedes it.
struct _AreaSt {
  int32_t layer = 0;
  int32_t colour = 0;
  int32_t fillStyle = 0;
  char name[260] = {};
  int32_t figureNumber = 0;
  int32_t pointCount = 0;
  int32_t firstPoint = 0;
  int32_t fid = 0;
  int32_t placementIndex = -1;
  int32_t outlineColour = 0;
  int32_t outlineLineType = 0;
  int32_t outlineWidth = 0;
  int32_t outlineFlag = 0;
};

// One text string; positions and sizes in sheet millimetres.
struct _TextSt {
  int32_t layer = 0;
  int32_t colour = 0;
  int32_t font = 0;
  char text[257] = {};
  double x = 0;
  double y = 0;
  double height = 0;
  double width = 0;
  double spacing = 0;
  double angle = 0;
  double slant = 0;
  int32_t basePoint = 0;
  int32_t direction = 0;
  int32_t figureNumber = 0;
  int32_t fid = 0;
  int32_t placementIndex = -1;
};

// One point marker or externally defined symbol (marker code 0).
struct _PointSt {
  int32_t layer = 0;
  int32_t colour = 0;
  int32_t markerCode = 0;
  char symbolName[260] = {};
  int32_t figureNumber = 0;
  double angle = 0;
  double scale = 0;
  int32_t fid = 0;
  // The value after the feature id: 1 for every point the reader stores.
  int32_t fromFeature = 0;
  int32_t placementIndex = -1;
  _FPOINT position;
};

// One placement of a composite figure, in the layout of the library's
// placement structure (304 bytes).
struct Sfigloc_StructDF {
  int32_t layer = 0;
  char name[257] = {};
  double x = 0;
  double y = 0;
  double angle = 0;
  double ratioX = 0;
  double ratioY = 0;
};
static_assert(sizeof(Sfigloc_StructDF) == 304, "the placement record is 304 bytes");

// One raster image frame found among the line elements.
struct _RASTERFILE {
  char16_t file[260] = {};
  char16_t title[260] = {};
  _FPOINT corners[4];
  int32_t layer = 0;
};

// Appends to an element array, its room growing with its size, so that the
// arrays of a large sheet grow in few steps.
template <class T>
void SxfAppend(QyArray<T>& list, const T& item) {
  const ptrdiff_t size = list.GetSize();
  if (static_cast<size_t>(size) == list.GetAllocSize()) list.SetSize(size, size < 1024 ? 1024 : size);
  list.Add(item);
}

// One sheet (kind 0) or composite-figure definition (kind 1).
class SxfFigure {
 public:
  SxfFigure() = default;
  ~SxfFigure();
  SxfFigure(const SxfFigure&) = delete;
  SxfFigure& operator=(const SxfFigure&) = delete;

  std::u16string name;
  int32_t featureId = 0;
  int32_t kind = 0;
  int32_t paperSize = 0;
  int32_t orientation = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t figureType = 0;
  QyArray<_LineSt> lines;
  QyArray<_AreaSt> areas;
  QyArray<_TextSt> texts;
  QyArray<_PointSt> points;
};
