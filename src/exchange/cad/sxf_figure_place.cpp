// Placements of composite figures (SFIG_LOCATE): the elements of a figure
// read earlier are copied into the current sheet or figure, their points
// scaled, turned and moved into new places of the point store.
#include <cmath>
#include <cstring>

#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr char16_t kAttributeFigureMark[] = u"$$ATRF$$";

// Fields of the placement structure; the whole 304 bytes are the record.
constexpr int kPlacementName = 4;

// Map scales first, then turns, then moves; another order would give other points whenever the
// ratios differ or the figure is turned. With ratios 2 and 1, 90 degrees and the move (10, 0), the
// point (3, 1) scales to (6, 1), turns to (-1, 6) and lands on (9, 6).
struct Placement {
  double cos, sin, ratioX, ratioY, x, y;
  _FPOINT Map(const _FPOINT& p) const {
    const double sx = p.x * ratioX, sy = p.y * ratioY;
    return _FPOINT(sx * cos - sy * sin + x, sx * sin + sy * cos + y, p.z);
  }
};

}  // namespace

// A name without an entry in figureIndex places nothing. ReadFigures enters a figure only after
// reading it to its end, so a figure can place those finished before it but never itself.
void SxfImport::PlaceFigure(SxfFigure* container, const void* structure, int inSheet) {
  Sfigloc_StructDF placement;
  std::memcpy(static_cast<void*>(&placement), structure, sizeof placement);
  placement.name[sizeof placement.name - 1] = 0;
  std::u16string name;
  QyAnsiToCString(name, SxfBytes(structure).Text(kPlacementName).c_str());
  const auto found = figureIndex.find(name);
  if (found == figureIndex.end()) return;
  const int k = found->second;
  SxfFigure& figure = *figures[static_cast<size_t>(k)];

  // Only a type 1 or 2 figure placed straight on a sheet gets a placement record; other copies
  // carry -1.
  int placementIndex = -1;
  if (inSheet && (figure.figureType == 1 || figure.figureType == 2)) {
    placements.push_back(placement);
    placementIndex = static_cast<int>(placements.size()) - 1;
  }
  const Placement map{std::cos(placement.angle * kDegree), std::sin(placement.angle * kDegree), placement.ratioX,
                      placement.ratioY, placement.x, placement.y};
  // Layer 0 in the placement leaves the elements on their own layers.
  const bool overrideLayer = keepElementLayers == 0 && placement.layer != 0;
  const bool attributeContainer = container->name.find(kAttributeFigureMark) != std::u16string::npos;

  // Copies points first..first+count through the placement; the new first index.
  auto copyPoints = [&](int first, int count) {
    // The source points stay as they are, so the same figure can be placed again from its own
    // coordinates.
    QyArray<_FPOINT> points;
    ReadPoints(first, count, points);
    for (int i = 0; i < points.GetSize(); ++i) points[i] = map.Map(points[i]);
    return AppendPoints(points);
  };

  const int lineCount = static_cast<int>(figure.lines.GetSize());
  for (int i = 0; i < lineCount; ++i) {
    _LineSt& source = figure.lines[i];
    // Written through the reference, so the number stays with the figure for later placements.
    // Numbers are the figure's index plus one, 0 meaning none yet: the third figure has k = 2 and
    // gives 3. Elements that came from a nested figure already carry its number and keep it.
    if (source.figureNumber == 0) source.figureNumber = k + 1;
    if (attributeContainer) source.figureNumber = static_cast<int>(figures.size());
    _LineSt copy = source;
    copy.placementIndex = placementIndex;
    copy.firstPoint = copyPoints(source.firstPoint, source.pointCount);
    // Parameters are stored as points too and go through the same scaling, turn and move.
    if (source.parameterCount > 0) copy.firstParameter = copyPoints(source.firstParameter, source.parameterCount);
    if (overrideLayer) copy.layer = placement.layer;
    SxfAppend(container->lines, copy);
  }
  const int areaCount = static_cast<int>(figure.areas.GetSize());
  for (int i = 0; i < areaCount; ++i) {
    _AreaSt& source = figure.areas[i];
    if (source.figureNumber == 0) source.figureNumber = k + 1;
    _AreaSt copy = source;
    copy.placementIndex = placementIndex;
    copy.firstPoint = copyPoints(source.firstPoint, source.pointCount);
    if (overrideLayer) copy.layer = placement.layer;
    SxfAppend(container->areas, copy);
  }
  const int textCount = static_cast<int>(figure.texts.GetSize());
  for (int i = 0; i < textCount; ++i) {
    _TextSt& source = figure.texts[i];
    if (source.figureNumber == 0) source.figureNumber = k + 1;
    _TextSt copy = source;
    copy.placementIndex = placementIndex;
    const _FPOINT at = map.Map(_FPOINT(source.x, source.y));
    copy.x = at.x;
    copy.y = at.y;
    // Uneven ratios tilt the baseline, so its direction is scaled as a vector. Text at 45 degrees
    // with ratios 1 and 2 gives atan2(2, 1), about 63.4 degrees; a placement angle of 30 then
    // makes 93.4.
    if (placement.ratioX != placement.ratioY) {
      const double alpha = source.angle * kDegree;
      double turned = std::atan2(std::sin(alpha) * placement.ratioY, std::cos(alpha) * placement.ratioX);
      if (turned < 0) turned += 2 * M_PI;
      copy.angle = turned / kDegree;
    }
    copy.angle = std::fmod(copy.angle + placement.angle, 360);
    // Upright text swaps the ratios: height follows ratioX, width and spacing follow ratioY. With
    // ratios 2 and 1 and direction 2, height 5 becomes 10 while width 20 stays 20.
    if (copy.direction == 2 || copy.angle == 90) {
      copy.height *= placement.ratioX;
      copy.width *= placement.ratioY;
      copy.spacing *= placement.ratioY;
    } else {
      copy.height *= placement.ratioY;
      copy.width *= placement.ratioX;
      copy.spacing *= placement.ratioX;
    }
    if (overrideLayer) copy.layer = placement.layer;
    SxfAppend(container->texts, copy);
  }
  const int pointCount = static_cast<int>(figure.points.GetSize());
  for (int i = 0; i < pointCount; ++i) {
    _PointSt& source = figure.points[i];
    if (source.figureNumber == 0) source.figureNumber = k + 1;
    _PointSt copy = source;
    copy.placementIndex = placementIndex;
    copy.position = map.Map(source.position);
    copy.angle = std::fmod(copy.angle + placement.angle, 360);
    if (overrideLayer) copy.layer = placement.layer;
    SxfAppend(container->points, copy);
  }
}
