#include "raster/orv_geotiff.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr ttag_t kTagPixelScale = 33550;
constexpr ttag_t kTagTiepoint = 33922;
constexpr ttag_t kTagTransformation = 34264;
constexpr ttag_t kTagKeyDirectory = 34735;
constexpr ttag_t kTagDoubleParams = 34736;
constexpr ttag_t kTagAsciiParams = 34737;

constexpr uint16_t kKeyModelType = 1024;
constexpr uint16_t kKeyRasterType = 1025;
constexpr uint16_t kKeyGeographicType = 2048;
constexpr uint16_t kKeyProjectedType = 3072;
constexpr uint16_t kModelProjected = 1;
constexpr uint16_t kModelGeographic = 2;
constexpr uint16_t kPixelIsPoint = 2;

const TIFFFieldInfo kGeoFields[] = {
    {kTagPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
    {kTagTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
    {kTagTransformation, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTransformationTag")},
    {kTagKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
    {kTagDoubleParams, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubleParamsTag")},
    {kTagAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoAsciiParamsTag")},
};

TIFFExtendProc g_parentExtender = nullptr;

void ExtendTags(TIFF* tiff) {
  TIFFMergeFieldInfo(tiff, kGeoFields, sizeof kGeoFields / sizeof kGeoFields[0]);
  if (g_parentExtender) g_parentExtender(tiff);
}

// The datums of the codes: 0 Tokyo, 1 JGD2000 or WGS 84, 2 JGD2011.
struct EpsgRange {
  int first;
  int count;
  uint8_t type;   // kCoordDegrees, or kCoordPlane for zones
  uint8_t datum;
  bool utm;       // zones are UTM zones (first zone `zone`)
  int zone;       // the zone of `first`
  bool south;
};

constexpr EpsgRange kEpsgRanges[] = {
    {6668, 1, kCoordDegrees, 2, false, 0, false},  {4612, 1, kCoordDegrees, 1, false, 0, false},
    {4326, 1, kCoordDegrees, 1, false, 0, false},  {4301, 1, kCoordDegrees, 0, false, 0, false},
    {6669, 19, kCoordPlane, 2, false, 1, false},   {2443, 19, kCoordPlane, 1, false, 1, false},
    {30161, 19, kCoordPlane, 0, false, 1, false},  {6688, 5, kCoordPlane, 2, true, 51, false},
    {32601, 60, kCoordPlane, 1, true, 1, false},   {32701, 60, kCoordPlane, 1, true, 1, true},
    {3097, 5, kCoordPlane, 1, true, 51, false},
};

struct GeoKeys {
  int modelType = 0;
  int rasterType = 1;
  int geographic = 0;
  int projected = 0;
};

GeoKeys ReadKeys(TIFF* tiff) {
  GeoKeys keys;
  uint32_t count = 0;
  uint16_t* directory = nullptr;
  if (!TIFFGetField(tiff, kTagKeyDirectory, &count, &directory) || count < 4 || !directory) return keys;
  const uint32_t entries = directory[3];
  for (uint32_t i = 0; i < entries && 4 + 4 * i + 3 < count; ++i) {
    const uint16_t* key = directory + 4 + 4 * i;
    if (key[1] != 0) continue;  // values held in other tags are not needed here
    switch (key[0]) {
      case kKeyModelType: keys.modelType = key[3]; break;
      case kKeyRasterType: keys.rasterType = key[3]; break;
      case kKeyGeographicType: keys.geographic = key[3]; break;
      case kKeyProjectedType: keys.projected = key[3]; break;
      default: break;
    }
  }
  return keys;
}

}  // namespace

void RegisterGeoTiffTags() {
  static std::once_flag once;
  std::call_once(once, [] { g_parentExtender = TIFFSetTagExtender(ExtendTags); });
}

int GeoTiffSystemFromEpsg(int code, CoordBlock* block) {
  for (const EpsgRange& range : kEpsgRanges) {
    if (code < range.first || code >= range.first + range.count) continue;
    block->Type = range.type;
    block->JGD = range.datum;
    if (range.type == kCoordPlane) {
      const int zone = range.zone + (code - range.first);
      block->RectKei = range.utm ? 0 : zone;
      block->UtmZone = range.utm ? zone : 0;
    }
    return 1;
  }
  return 0;
}

int GeoTiffEpsgOf(const CoordBlock& block) {
  for (const EpsgRange& range : kEpsgRanges) {
    if (range.type != block.Type || range.datum != block.JGD) continue;
    if (block.Type == kCoordDegrees) return range.first;
    if (block.Type != kCoordPlane) continue;
    const bool utm = block.RectKei == 0 && block.UtmZone != 0;
    if (utm != range.utm) continue;
    const int zone = utm ? block.UtmZone : block.RectKei;
    const bool south = utm && block.RectQP[0].y < 0;
    if (south != range.south || zone < range.zone || zone >= range.zone + range.count) continue;
    return range.first + zone - range.zone;
  }
  return 0;
}

int ReadGeoTiffKeys(TIFF* tiff, uint32_t width, uint32_t height, CoordBlock* block, double* rotation) {
  uint32_t count = 0;
  double* values = nullptr;
  // The map position of pixel corner (column, row): x = a col + b row + c,
  // y = d col + e row + f.
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  if (TIFFGetField(tiff, kTagTransformation, &count, &values) && count >= 16 && values) {
    a = values[0], b = values[1], c = values[3], d = values[4], e = values[5], f = values[7];
  } else {
    double* scale = nullptr;
    uint32_t scaleCount = 0;
    if (!TIFFGetField(tiff, kTagTiepoint, &count, &values) || count < 6 || !values) return 0;
    if (!TIFFGetField(tiff, kTagPixelScale, &scaleCount, &scale) || scaleCount < 2 || !scale) return 0;
    a = scale[0], e = -scale[1];
    c = values[3] - values[0] * a;
    f = values[4] - values[1] * e;
  }
  const GeoKeys keys = ReadKeys(tiff);
  if (keys.rasterType == kPixelIsPoint) {
    // The tie point names a pixel's centre: its corner lies half a pixel up and left.
    c -= (a + b) / 2;
    f -= (d + e) / 2;
  }
  int flags = kGeoPosition;
  const int code = keys.modelType == kModelGeographic ? keys.geographic : keys.projected;
  if (code && GeoTiffSystemFromEpsg(code, block)) {
    flags |= kGeoDatum | kGeoSystem;
  } else {
    block->Type = keys.modelType == kModelGeographic ? kCoordDegrees : kCoordPlane;
  }
  CoordPoint* corners = block->Type == kCoordDegrees ? block->DegQP : block->RectQP;
  const double w = width, h = height;
  corners[0] = _FPOINT(c + h * b, f + h * e);
  corners[1] = _FPOINT(c, f);
  corners[2] = _FPOINT(c + w * a, f + w * d);
  corners[3] = _FPOINT(c + w * a + h * b, f + w * d + h * e);
  if (b != 0 || d != 0) {
    block->Rotated = 1;
    if (rotation) *rotation = std::atan2(d, a);
  } else {
    // North-up: corners 0 and 2 span the rectangle.
    const double left = std::min(corners[1].x, corners[2].x), right = std::max(corners[1].x, corners[2].x);
    const double bottom = std::min(corners[0].y, corners[1].y), top = std::max(corners[0].y, corners[1].y);
    corners[0] = _FPOINT(left, bottom);
    corners[1] = _FPOINT(left, top);
    corners[2] = _FPOINT(right, top);
    corners[3] = _FPOINT(right, bottom);
    block->Rotated = 0;
    if (rotation) *rotation = 0;
  }
  return flags;
}

void WriteGeoTiffKeys(TIFF* tiff, uint32_t width, uint32_t height, const CoordBlock& block) {
  if ((block.Type != kCoordPlane && block.Type != kCoordDegrees) || width == 0 || height == 0) return;
  const CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
  const double w = width, h = height;
  if (block.Rotated == 1) {
    // Upper left is corner 1; columns run towards corner 2, rows towards corner 0.
    const double a = (corners[2].x - corners[1].x) / w, d = (corners[2].y - corners[1].y) / w;
    const double b = (corners[0].x - corners[1].x) / h, e = (corners[0].y - corners[1].y) / h;
    double matrix[16] = {a, b, 0, corners[1].x, d, e, 0, corners[1].y, 0, 0, 0, 0, 0, 0, 0, 1};
    TIFFSetField(tiff, kTagTransformation, 16, matrix);
  } else {
    const double left = std::min(corners[0].x, corners[2].x), right = std::max(corners[0].x, corners[2].x);
    const double bottom = std::min(corners[0].y, corners[2].y), top = std::max(corners[0].y, corners[2].y);
    if (right <= left || top <= bottom) return;
    double scale[3] = {(right - left) / w, (top - bottom) / h, 0};
    double tiepoint[6] = {0, 0, 0, left, top, 0};
    TIFFSetField(tiff, kTagPixelScale, 3, scale);
    TIFFSetField(tiff, kTagTiepoint, 6, tiepoint);
  }
  const int code = GeoTiffEpsgOf(block);
  const bool geographic = block.Type == kCoordDegrees;
  std::vector<uint16_t> directory = {1, 1, 0, 0};
  auto key = [&](uint16_t id, uint16_t value) { directory.insert(directory.end(), {id, 0, 1, value}); };
  key(kKeyModelType, geographic ? kModelGeographic : kModelProjected);
  key(kKeyRasterType, 1);
  if (code) key(geographic ? kKeyGeographicType : kKeyProjectedType, static_cast<uint16_t>(code));
  directory[3] = static_cast<uint16_t>((directory.size() - 4) / 4);
  TIFFSetField(tiff, kTagKeyDirectory, static_cast<uint32_t>(directory.size()), directory.data());
}
