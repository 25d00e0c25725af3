// The four filled-area features: each names its rings by composite-curve id
// (the outer ring and an array of hole rings); the rings' points are copied
// anew into the point store and each ring becomes one area record, the
// holes marked with fill style -1.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "exchange/cad/sxf_import.h"

namespace {

// Field offsets of the area structures.
namespace hatching_fields {
constexpr int kLayer = 0, kFamilies = 4, kColours = 8, kAngles = 152, kOuter = 184, kHoles = 192;
}
namespace tiles_fields {
constexpr int kLayer = 0, kPattern = 4, kColour = 264, kOuter = 344, kHoles = 352;
}
namespace external_fields {
constexpr int kLayer = 0, kName = 4, kOuter = 264, kHoles = 272;
}
namespace colour_fields {
constexpr int kLayer = 0, kColour = 4, kOuter = 8, kHoles = 16;
}

// Fill styles of the area records.
constexpr int kStyleHole = -1;
constexpr int kStyleColour = 0;
constexpr int kStyleTiles = 10;
constexpr int kStyleUserHatch = 11;
constexpr int kStyleCrossedOrthogonal = 22;
constexpr int kStyleCrossedDiagonal = 23;
constexpr int kStyleDiagonal45 = 21;
constexpr int kStyleDiagonal135 = 24;
constexpr int kStyleHorizontal = 25;
constexpr int kStyleVertical = 26;
// An externally defined hatch takes this colour code.
constexpr int kExternalHatchColour = 15;
constexpr int kNamedExternalStyles = 8;

// The tolerance is under one degree: 44.3 counts as 45, 46 does not.
bool Near(double a, double b) { return std::fabs(a - b) < 1; }

// The hatch code of line families at a first angle (degrees).
int HatchStyle(int families, double angle) {
  // A hatch line looks the same after half a turn, so the angle is reduced modulo 180 first: 225
  // becomes 45 and gives kStyleDiagonal45, 270 becomes 90 and gives kStyleVertical.
  const double a = std::fmod(angle, 180);
  if (families == 1) {
    if (Near(a, 0)) return kStyleHorizontal;
    if (Near(a, 90)) return kStyleVertical;
    if (Near(a, 45)) return kStyleDiagonal45;
    if (Near(a, 135)) return kStyleDiagonal135;
    return kStyleUserHatch;
  }
  // For two families only the first angle decides; the second is not passed in. 0 and 90 both
  // stand for the orthogonal cross, 45 and 135 both for the diagonal one, and three or more
  // families end as kStyleUserHatch.
  if (families == 2) {
    if (Near(a, 0) || Near(a, 90)) return kStyleCrossedOrthogonal;
    if (Near(a, 45) || Near(a, 135)) return kStyleCrossedDiagonal;
  }
  return kStyleUserHatch;
}

// "sxf_hatch_style_1" to "_8" (any letter case) give 1 to 8, others 0.
int ExternalHatchStyle(const std::string& name) {
  // The whole name is compared, not a prefix, so "SXF_Hatch_Style_3" gives 3 while
  // "sxf_hatch_style_10" gives 0.
  for (int i = 1; i <= kNamedExternalStyles; ++i)
    if (strcasecmp(name.c_str(), ("sxf_hatch_style_" + std::to_string(i)).c_str()) == 0) return i;
  return 0;
}

// Clears the whole target, then copies at most size - 1 bytes, so the result is terminated however
// long the text is. The size must be at least 1, because size - 1 is unsigned.
void CopyName(char* target, size_t size, const std::string& text) {
  std::memset(target, 0, size);
  std::memcpy(target, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Returns the number of points now in the list; 0 means an unknown curve id or a curve without
// points, and both callers treat that as "no ring". The list is emptied first, so points of an
// earlier ring never remain. An unknown id leaves values untouched; otherwise it must have room
// for the whole of curve.values.
int SxfImport::ReadBoundary(int curveId, QyArray<_FPOINT>& points, int32_t* values) {
  points.RemoveAll();
  const auto found = compositeCurves.find(curveId);
  if (found == compositeCurves.end()) return 0;
  const SxfCompositeCurve& curve = *found->second;
  ReadPoints(curve.firstPoint, curve.pointCount, points);
  if (values != nullptr) std::memcpy(values, curve.values, sizeof curve.values);
  return static_cast<int>(points.GetSize());
}

// Adds the outer ring's record first and its holes directly after it, each made from the pattern.
// Returns 1, or 0 with nothing added when the outer ring cannot be read, since holes without it
// would have no area to belong to.
int SxfImport::StoreAreaRings(const void* structure, int outerOffset, int holesOffset, const _AreaSt& pattern,
                              QyArray<_AreaSt>& areas) {
  const SxfBytes f(structure);
  QyArray<_FPOINT> points;
  int32_t outline[4] = {};
  if (ReadBoundary(f.Int(outerOffset), points, outline) == 0) return 0;
  // Takes its record by value, so the pattern stays clean for the next ring. It reads the shared
  // points and outline, and so must run after ReadBoundary for that ring and before the next one
  // overwrites them.
  auto store = [&](_AreaSt ring) {
    ring.firstPoint = AppendPoints(points);
    ring.pointCount = static_cast<int>(points.GetSize());
    ring.outlineColour = outline[0];
    ring.outlineLineType = outline[1];
    ring.outlineWidth = outline[2];
    ring.outlineFlag = outline[3];
    ring.placementIndex = -1;
    areas.Add(ring);
  };
  store(pattern);
  const SxfArrayField holes = f.Array(holesOffset);
  const int32_t* ids = static_cast<const int32_t*>(holes.data);
  for (int i = 0; i < holes.size; ++i) {
    // An unreadable hole is passed over; the outer ring and the other holes stay.
    if (ReadBoundary(ids[i], points, outline) == 0) continue;
    // A hole keeps the layer, colour, name and fid of its area and differs in the fill style and
    // in its own points and outline values.
    _AreaSt hole = pattern;
    hole.fillStyle = kStyleHole;
    store(hole);
  }
  return 1;
}

int SxfImport::ReadHatching(const void* structure, int featureId, QyArray<_AreaSt>& areas) {
  const SxfBytes f(structure);
  _AreaSt area;
  area.layer = f.Int(hatching_fields::kLayer);
  area.colour = f.Int(hatching_fields::kColours);
  // Only the first colour and the first angle of the structure's arrays reach the record.
  area.fillStyle = HatchStyle(f.Int(hatching_fields::kFamilies), f.Double(hatching_fields::kAngles));
  CopyName(area.name, sizeof area.name, "Userdef-" + std::to_string(featureId));
  area.fid = featureId;
  return StoreAreaRings(structure, hatching_fields::kOuter, hatching_fields::kHoles, area, areas);
}

int SxfImport::ReadTiles(const void* structure, int featureId, QyArray<_AreaSt>& areas) {
  const SxfBytes f(structure);
  _AreaSt area;
  area.layer = f.Int(tiles_fields::kLayer);
  area.colour = f.Int(tiles_fields::kColour);
  area.fillStyle = kStyleTiles;
  CopyName(area.name, sizeof area.name, f.Text(tiles_fields::kPattern));
  area.fid = featureId;
  return StoreAreaRings(structure, tiles_fields::kOuter, tiles_fields::kHoles, area, areas);
}

int SxfImport::ReadExternalHatch(const void* structure, int featureId, QyArray<_AreaSt>& areas) {
  const SxfBytes f(structure);
  _AreaSt area;
  area.layer = f.Int(external_fields::kLayer);
  area.colour = kExternalHatchColour;
  const std::string name = f.Text(external_fields::kName);
  area.fillStyle = ExternalHatchStyle(name);
  CopyName(area.name, sizeof area.name, name);
  area.fid = featureId;
  return StoreAreaRings(structure, external_fields::kOuter, external_fields::kHoles, area, areas);
}

int SxfImport::ReadColourFill(const void* structure, int featureId, QyArray<_AreaSt>& areas) {
  const SxfBytes f(structure);
  _AreaSt area;
  area.layer = f.Int(colour_fields::kLayer);
  area.colour = f.Int(colour_fields::kColour);
  area.fillStyle = kStyleColour;
  area.fid = featureId;
  return StoreAreaRings(structure, colour_fields::kOuter, colour_fields::kHoles, area, areas);
}
