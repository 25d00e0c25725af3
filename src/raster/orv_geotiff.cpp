/*
 * Carries an image's position and coordinate system between a TIFF's GeoTIFF tags and a
 * CoordBlock. OpenQuietTiff makes libtiff know the tags before a file is opened. For reading,
 * ReadGeoTiffInfo gathers raw tags and keys and ReadGeoTiffKeys turns them into a system and four
 * corners; WriteGeoTiffKeys goes the other way. Corners run lower left, upper left, upper right,
 * lower right in both directions. Southern UTM northings are held in the block without their false
 * northing, which is taken off on reading and put back on writing.
 */
#include "raster/orv_geotiff.h"

#include "platform/plat_utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "crs/geotiff_keys.h"
#include "crs/geotiff_read_info.h"
#include "foundation/qy_codepage.h"
#include "raster/orv_wtiff_errors.h"

namespace {


constexpr uint16_t kKeyModelType = 1024;
constexpr uint16_t kKeyRasterType = 1025;
constexpr uint16_t kKeyGeographicType = 2048;
constexpr uint16_t kKeyGeodeticDatum = 2050;
constexpr uint16_t kKeyEllipsoid = 2056;
constexpr uint16_t kKeyProjectedType = 3072;
constexpr uint16_t kKeyProjectedCitation = 3073;
constexpr uint16_t kKeyOriginLongitude = 3080;
constexpr uint16_t kKeyOriginLatitude = 3081;
constexpr uint16_t kKeyProjection = 3074;
constexpr uint16_t kKeyCoordTrans = 3075;
constexpr uint16_t kKeyLinearUnits = 3076;
constexpr uint16_t kKeyFalseEasting = 3082;
constexpr uint16_t kKeyFalseNorthing = 3083;
constexpr uint16_t kKeyScaleAtOrigin = 3092;
constexpr uint16_t kCoordTransTransverseMercator = 1;
constexpr uint16_t kUnitMetre = 9001;
constexpr int kUserDefined = kGeoTiffUserDefined;
constexpr uint16_t kModelProjected = 1;
constexpr uint16_t kModelGeographic = 2;
constexpr uint16_t kPixelIsPoint = 2;

// The -1 counts declare variable lengths. The next to last value tells libtiff to pass a count
// along with the array, which is why numeric tags are read and set with a count and text tags with
// the pointer alone.
const TIFFFieldInfo kGeoFields[] = {
    {kTagPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
    {kTagTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
    {kTagTransformation, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTransformationTag")},
    {kTagKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
    {kTagDoubleParams, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubleParamsTag")},
    {kTagAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoAsciiParamsTag")},
    {kTagGdalNoData, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")},
};

// The extender that was installed before this one; ExtendTags calls it so that tags registered
// elsewhere keep working.
TIFFExtendProc g_parentExtender = nullptr;

void ExtendTags(TIFF* tiff) {
  TIFFMergeFieldInfo(tiff, kGeoFields, sizeof kGeoFields / sizeof kGeoFields[0]);
  if (g_parentExtender) g_parentExtender(tiff);
}

// Metres. A northing of 6250000 in the file is -3750000 in the block.
constexpr double kSouthernFalseNorthing = 10000000;

// Puts the key entries (four shorts each, after the four of the header) in
// ascending key order.
void SortKeyEntries(std::vector<uint16_t>* directory) {
  using Entry = std::array<uint16_t, 4>;
  // The directory must already hold its four header shorts, which stay in place; only whole
  // entries behind them are moved.
  std::vector<Entry> entries((directory->size() - 4) / 4);
  std::memcpy(entries.data(), directory->data() + 4, entries.size() * sizeof(Entry));
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a[0] < b[0]; });
  std::memcpy(directory->data() + 4, entries.data(), entries.size() * sizeof(Entry));
}

// The datum of a GeogGeodeticDatumGeoKey: 0 Tokyo, 1 JGD2000 (and WGS 84), 2 JGD2011.
int DatumOfCode(int code) {
  if (code == 6301) return 0;
  if (code == 6668 || code == 1128 || code == 6697) return 2;
  // Any code not listed, a missing datum key included, ends up here.
  return 1;
}

}  // namespace

namespace {

// Replaces libtiff's default handlers, which print to the error output.
void QuietTiffHandler(const char*, const char*, va_list) {}

}  // namespace

// The handlers are process-wide in libtiff, so files opened elsewhere fall silent too. The tags
// must be registered before TIFFOpen, because libtiff calls the extender while it sets up the new
// handle. The result is null when the file does not open.
TIFF* OpenQuietTiff(const std::u16string& path, const char* mode) {
  TIFFSetErrorHandler(QuietTiffHandler);
  TIFFSetWarningHandler(QuietTiffHandler);
  RegisterGeoTiffTags();
  return TIFFOpen(plat::ToUtf8(path).c_str(), mode);
}

void RegisterGeoTiffTags() {
  static std::once_flag once;
  // Must run once only: a second installation would return ExtendTags as its own parent, and the
  // chained call would never end.
  std::call_once(once, [] { g_parentExtender = TIFFSetTagExtender(ExtendTags); });
}

// Projected codes go through the key code table; `south` tells a southern
// UTM zone.
static int SystemFromCode(int code, CoordBlock* block, int* south) {
  // Geographic codes are tried first; a negative datum means the code is not one of them. On this
  // path and on failure south is not written, so the caller sets it beforehand.
  if (const int datum = GeographicCodeDatum(code); datum >= 0) {
    block->Type = kCoordDegrees;
    block->JGD = static_cast<uint8_t>(datum);
    block->Wgs84 = code == 4326 || code == 4979 ? 1 : 0;
    return 1;
  }
  int southern = 0;
  if (ApplyGeoKeyCodeToBlock(*block, code, 0, 0, 0, southern) != 1) return 0;
  if (south) *south = southern;
  return 1;
}

int GeoTiffSystemFromEpsg(int code, CoordBlock* block) { return SystemFromCode(code, block, nullptr); }

// Returns 0 both for settings that have no codes and for a projection that can only be written as
// user-defined.
int GeoTiffEpsgOf(const CoordBlock& block) {
  GeoTiffSystemCodes codes;
  if (!GeoTiffCodesOfSettings(block, 0, &codes) || codes.CrsCode == kGeoTiffUserDefined) return 0;
  return codes.CrsCode;
}

// Returns 0, or -6 when a tag is too short or a key points outside the double parameters. Fields
// filled before the failure stay filled, so the caller must drop the record on any other result
// than 0. A tag that is absent is no error; the Read flags tell which ones were there.
int ReadGeoTiffInfo(TIFF* tiff, GeoTiffReadInfo* info) {
  uint32_t count = 0;
  double* values = nullptr;
  if (TIFFGetField(tiff, kTagTiepoint, &count, &values)) {
    if (count < 6 || !values) return -6;
    info->TieRaster = _FPOINT(values[0], values[1], 0);
    // A tie point is six numbers, raster x, y, z and then model x, y, z; the heights are not used,
    // and only the first tie point counts.
    info->TieModel = _FPOINT(values[3], values[4], 0);
    info->TiePointRead = 1;
  }
  if (TIFFGetField(tiff, kTagPixelScale, &count, &values)) {
    if (count < 2 || !values) return -6;
    info->PixelScale = _FPOINT(values[0], values[1], 1);
    info->PixelScaleRead = 1;
  }
  if (TIFFGetField(tiff, kTagTransformation, &count, &values)) {
    if (count < 16 || !values) return -6;
    std::memcpy(info->Transformation, values, sizeof info->Transformation);
    info->TransformationRead = 1;
  }
  uint32_t doubleCount = 0;
  double* doubles = nullptr;
  if (!TIFFGetField(tiff, kTagDoubleParams, &doubleCount, &doubles) || !doubles) doubleCount = 0;
  // At most 256 parameters are considered; a key that points beyond them fails the range check
  // below.
  if (doubleCount > 256) doubleCount = 256;
  uint16_t* directory = nullptr;
  if (TIFFGetField(tiff, kTagKeyDirectory, &count, &directory) && directory && count >= 4) {
    // Takes the smaller of the declared number and what the tag holds: 20 shorts have room for 20
    // / 4 - 1 = 4 keys even if the header says 5. The test for count >= 4 keeps this subtraction
    // from wrapping.
    const uint32_t keys = std::min<uint32_t>(count / 4 - 1, directory[3]);
    for (uint32_t i = 0; i < keys; ++i) {
      const uint16_t* key = directory + 4 + 4 * i;
      // An entry is id, location, count, value. With location 0 the value is the key's own; with
      // the double tag as location it is an index into the parameters.
      const uint16_t id = key[0], location = key[1], value = key[3];
      double number = 0;
      const bool inDoubles = location == kTagDoubleParams;
      if (inDoubles) {
        // The whole run of key[2] numbers must lie inside the parameters; the copy of several
        // numbers for key 2062 depends on it.
        if (value >= doubleCount || key[2] == 0 || uint32_t{value} + key[2] > doubleCount) return -6;
        number = doubles[value];
      } else if (location != 0) {
        continue;  // texts of the ASCII parameters are taken whole as the citation
      }
      switch (id) {
        case 1024: info->ModelType = value; break;
        case 1025: info->RasterType = value; break;
        case 2048: info->GeographicType = value; break;
        case 2050: info->GeodeticDatum = value; break;
        case 2052: info->GeogLinearUnits = value; break;
        case 2053: if (inDoubles) info->GeogLinearUnitSize = number; break;
        case 2054: info->GeogAngularUnits = value; break;
        case 2055: if (inDoubles) info->GeogAngularUnitSize = number; break;
        case 2056: info->Ellipsoid = value; break;
        case 2057: if (inDoubles) info->SemiMajorAxis = number; break;
        case 2058: if (inDoubles) info->SemiMinorAxis = number; break;
        case 2059: if (inDoubles) info->InvFlattening = number; break;
        case 3072: info->ProjectedCSType = value; break;
        case 3074: info->ProjectionKey = value; break;
        case 3075: info->CoordTrans = value; break;
        case 3076: info->LinearUnits = value; break;
        // An origin given as an inline short falls back to the first parameter for the longitude
        // and the second for the latitude, the order in which WriteGeoTiffKeys stores them.
        case 3080: info->NatOriginLong = inDoubles ? number : doubleCount > 0 ? doubles[0] : 0; break;
        case 3081: info->NatOriginLat = inDoubles ? number : doubleCount > 1 ? doubles[1] : 0; break;
        case 3082: if (inDoubles) info->FalseEasting = number; break;
        case 3083: if (inDoubles) info->FalseNorthing = number; break;
        case 3092: if (inDoubles) info->ScaleAtNatOrigin = number; break;
        case 2062:
          if (inDoubles) {
            // More than seven numbers are cut to seven, the size the copy may fill.
            info->ToWgs84Count = std::min<int>(key[2], 7);
            std::copy(doubles + value, doubles + value + info->ToWgs84Count, info->ToWgs84);
          }
          break;
        default: break;
      }
    }
  }
  char* text = nullptr;
  if (TIFFGetField(tiff, kTagAsciiParams, &text) && text && *text) info->SetCitation(text);
  if (TIFFGetField(tiff, TIFFTAG_PAGENAME, &text) && text) QyAnsiToCString(info->PageName, text);
  if (TIFFGetField(tiff, TIFFTAG_SOFTWARE, &text) && text) {
    // The number after the first bracket of the software text: "(25000)" gives 25000, and a
    // bracket without digits gives 0.
    if (const char* open = std::strchr(text, '(')) info->ScaleDenominator = std::atoi(open + 1);
  }
  return 0;
}

// Returns 0 when the image cannot be placed, otherwise kGeoPosition, with kGeoDatum and kGeoSystem
// added when the keys also yielded a system. The type has to be settled before the corners are
// stored, since it decides whether they go to DegQP or RectQP.
int ReadGeoTiffKeys(TIFF* tiff, uint32_t width, uint32_t height, CoordBlock* block, double* rotation) {
  // The tags and keys come from the one GeoTIFF reader; a file it does not
  // trust is not placed.
  GeoTiffReadInfo keys;
  if (ReadGeoTiffInfo(tiff, &keys) != 0) return 0;
  // The map position of pixel corner (column, row): x = a col + b row + c,
  // y = d col + e row + f.
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  // A transformation matrix takes precedence over tie point and scale. It is stored by rows of
  // four, so the offsets are elements 3 and 7.
  if (keys.TransformationRead) {
    const double* m = keys.Transformation;
    a = m[0], b = m[1], c = m[3], d = m[4], e = m[5], f = m[7];
  } else {
    if (!keys.TiePointRead || !keys.PixelScaleRead) return 0;
    // Rows run downwards, hence the negative e. With a scale of 10 and raster (0, 0) tied to
    // (500000, 4000000), pixel corner (100, 50) lies at 500000 + 1000 = 501000 and 4000000 - 500 =
    // 3999500.
    a = keys.PixelScale.x, e = -keys.PixelScale.y;
    c = keys.TieModel.x - keys.TieRaster.x * a;
    f = keys.TieModel.y - keys.TieRaster.y * e;
  }
  if (keys.RasterType == kPixelIsPoint) {
    // The tie point names a pixel's centre: its corner lies half a pixel up and left.
    c -= (a + b) / 2;
    // As e is negative this raises f: with 10 m pixels, c goes from 500000 to 499995 and f from
    // 4000000 to 4000005.
    f -= (d + e) / 2;
  }
  int flags = kGeoPosition;
  const int code = keys.ModelType == kModelGeographic ? GeoTiffDegreeSystemCode(keys.GeographicType, keys.ProjectedCSType)
                                                      : keys.ProjectedCSType;
  int south = 0;
  if (keys.ModelType != kModelGeographic && code == kUserDefined) {
    // A transverse Mercator of a plane zone's origin is that zone; with its
    // scale and offsets it may also be a UTM zone or the block's own
    // projection. The datum: the geographic code's, else the datum key's.
    const int geographicDatum = GeographicCodeDatum(keys.GeographicType);
    // Code 4326 does not decide the datum here; as with an unknown geographic code, the datum key
    // does.
    const int datum = geographicDatum >= 0 && keys.GeographicType != 4326 ? geographicDatum : DatumOfCode(keys.GeodeticDatum);
    const GeoTiffTransverseMercator tm{keys.NatOriginLong, keys.NatOriginLat, keys.FalseEasting, keys.FalseNorthing,
                                       keys.ScaleAtNatOrigin};
    // The full set of parameters is tried first and needs a positive scale. Failing that, the
    // origin alone may identify a plane zone, accepted only if RectKei was set.
    if (keys.CoordTrans == kCoordTransTransverseMercator && keys.ScaleAtNatOrigin > 0 &&
        ApplyUserTransverseMercator(*block, tm, datum, south)) {
      flags |= kGeoDatum | kGeoSystem;
      // The own projection on the ellipsoid the keys name, where it is the
      // other datum's.
      const bool bessel = keys.Ellipsoid == 7004 || std::fabs(keys.SemiMajorAxis - 6377397.155) <= 0.001;
      const bool grs80 = keys.Ellipsoid == 7019 || std::fabs(keys.SemiMajorAxis - 6378137) <= 0.001;
      // Applies to Projection 2 only. If the keys name neither ellipsoid, iEP keeps the value it
      // has.
      if (block->Projection == 2 && (bessel || grs80)) block->iEP = grs80 ? 1 : 0;
    }
    else if (ApplyGeoKeyCodeToBlock(*block, code, keys.NatOriginLong, keys.NatOriginLat, datum, south) &&
             block->RectKei > 0)
      flags |= kGeoDatum | kGeoSystem;
  } else if (code && SystemFromCode(code, block, &south)) {
    flags |= kGeoDatum | kGeoSystem;
  } else {
    // Code absent or unknown: the position is kept and only the kind of coordinates is taken from
    // the model type, without the datum and system flags.
    block->Type = keys.ModelType == kModelGeographic ? kCoordDegrees : kCoordPlane;
  }
  CoordPoint* corners = block->Type == kCoordDegrees ? block->DegQP : block->RectQP;
  const double w = width, h = height;
  // Pixel corner (0, height), the lower left of an upright image; the next three follow clockwise.
  corners[0] = _FPOINT(c + h * b, f + h * e);
  corners[1] = _FPOINT(c, f);
  corners[2] = _FPOINT(c + w * a, f + w * d);
  corners[3] = _FPOINT(c + w * a + h * b, f + w * d + h * e);
  // Any b or d means the pixel rows or columns are not parallel to the axes. The rotation is the
  // direction of a pixel row in radians, anticlockwise from the x axis.
  if (b != 0 || d != 0) {
    block->Rotated = 1;
    if (rotation) *rotation = std::atan2(d, a);
  } else {
    // North-up: corners 0 and 2 span the rectangle.
    // Copied out first: the corners are members of a packed record.
    const double x1 = corners[1].x, x2 = corners[2].x, y0 = corners[0].y, y1 = corners[1].y;
    // Sorting the edges puts corner 0 at the lower left even when the file's matrix runs its rows
    // upwards.
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double bottom = std::min(y0, y1), top = std::max(y0, y1);
    corners[0] = _FPOINT(left, bottom);
    corners[1] = _FPOINT(left, top);
    corners[2] = _FPOINT(right, top);
    corners[3] = _FPOINT(right, bottom);
    block->Rotated = 0;
    if (rotation) *rotation = 0;
  }
  // Last, because the corners were worked out with the northings of the file; all four shift
  // alike, so size and rotation do not change.
  if (south)
    for (int i = 0; i < 4; ++i) corners[i].y -= kSouthernFalseNorthing;
  return flags;
}

// Sets the position tags first, then the key directory with its parameter and text tags. A block
// of another type, an image without pixels or an upright rectangle without area gets no tags at
// all.
void WriteGeoTiffKeys(TIFF* tiff, uint32_t width, uint32_t height, const CoordBlock& block) {
  if ((block.Type != kCoordPlane && block.Type != kCoordDegrees) || width == 0 || height == 0) return;
  GeoTiffSystemCodes codes;
  // Degree blocks are written with degree tie points, so their key is the
  // geographic code even when the block is shown in Web Mercator.
  const int code = GeoTiffCodesOfSettings(block, 0, &codes)
                       ? (block.Type == kCoordDegrees ? codes.GeographicCode : codes.CrsCode)
                       : 0;
  CoordPoint corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = block.Type == kCoordDegrees ? block.DegQP[i] : block.RectQP[i];
    if (codes.South && block.Type == kCoordPlane) corners[i].y += kSouthernFalseNorthing;
  }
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
    // Raster (0, 0) is tied to the upper left corner of the image, which fits the raster type 1
    // written below: the reader then applies no half-pixel shift.
    double tiepoint[6] = {0, 0, 0, left, top, 0};
    TIFFSetField(tiff, kTagPixelScale, 3, scale);
    TIFFSetField(tiff, kTagTiepoint, 6, tiepoint);
  }
  const bool geographic = block.Type == kCoordDegrees;
  // The directory's header: version 1, revision 1.0 and the number of keys, filled in once all
  // keys are there.
  std::vector<uint16_t> directory = {1, 1, 0, 0};
  // Location 0 and count 1: the value stands in the entry itself.
  auto key = [&](uint16_t id, uint16_t value) { directory.insert(directory.end(), {id, 0, 1, value}); };
  key(kKeyModelType, geographic ? kModelGeographic : kModelProjected);
  key(kKeyRasterType, 1);
  const bool userTm = !geographic && code == kUserDefined;
  std::vector<double> doubles;
  if (userTm) {
    // A transverse Mercator without an EPSG code: the geographic system of
    // its datum and the projection's parameters.
    const GeoTiffTransverseMercator& tm = codes.UserTm;
    key(kKeyGeographicType, static_cast<uint16_t>(codes.GeographicCode));
    if (codes.GeographicCode == kUserDefined) {
      // A datum on another ellipsoid than its own: both named.
      key(kKeyGeodeticDatum, static_cast<uint16_t>(codes.DatumCode));
      key(kKeyEllipsoid, static_cast<uint16_t>(codes.EllipsoidCode));
    }
    key(kKeyProjectedType, kUserDefined);
    key(kKeyProjection, kUserDefined);
    key(kKeyCoordTrans, kCoordTransTransverseMercator);
    key(kKeyLinearUnits, kUnitMetre);
    // The order must match ids below, as each key stores its position in this list: the false
    // easting is key 3082 with index 2.
    doubles = {tm.OriginLongitude, tm.OriginLatitude, tm.FalseEasting, tm.FalseNorthing, tm.Scale};
    const uint16_t ids[5] = {kKeyOriginLongitude, kKeyOriginLatitude, kKeyFalseEasting, kKeyFalseNorthing,
                             kKeyScaleAtOrigin};
    for (uint16_t i = 0; i < 5; ++i)
      directory.insert(directory.end(), {ids[i], static_cast<uint16_t>(kTagDoubleParams), 1, i});
  } else if (code) {
    key(geographic ? kKeyGeographicType : kKeyProjectedType, static_cast<uint16_t>(code));
  } else if (!codes.Refusal.empty()) {
    // Only the system is missing then; the position tags and the model and raster type keys are
    // still written.
    OrvWTiffSetHandleError(tiff, plat::FromUtf8("No coordinate system written: " + codes.Refusal));
  }
  // The citation names the datum the codes cannot (JGD2024 shares JGD2011's).
  const std::string citation = codes.Citation;
  // The entry's count is a short, so a longer text is left out. The text is the whole ASCII tag,
  // starting at index 0, which is how ReadGeoTiffInfo takes it.
  if (!geographic && !citation.empty() && citation.size() < 0xFFFF) {
    directory.insert(directory.end(), {kKeyProjectedCitation, static_cast<uint16_t>(kTagAsciiParams),
                                       static_cast<uint16_t>(citation.size()), 0});
    TIFFSetField(tiff, kTagAsciiParams, citation.c_str());
  }
  // Three keys make 16 shorts, and (16 - 4) / 4 = 3. The sorting that follows matters because the
  // citation, key 3073, is appended after higher ids such as 3092.
  directory[3] = static_cast<uint16_t>((directory.size() - 4) / 4);
  // GeoTIFF readers expect the keys in ascending order.
  SortKeyEntries(&directory);
  // The count includes the four header shorts. libtiff copies the array, so the local vectors may
  // end with this function.
  TIFFSetField(tiff, kTagKeyDirectory, static_cast<uint32_t>(directory.size()), directory.data());
  if (!doubles.empty())
    TIFFSetField(tiff, kTagDoubleParams, static_cast<uint32_t>(doubles.size()), doubles.data());
}
