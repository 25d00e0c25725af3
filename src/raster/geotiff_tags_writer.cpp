// The GeoTIFF tags of one directory from a GeoTiffWriteInfo: the placement
// (a transformation, or a tie point and pixel scale of the bounding
// rectangle) and the key directory of the information's codes.
#include <cstdio>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "crs/geotiff_keys.h"
#include "crs/geotiff_write_info.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_rect.h"
#include "platform/plat_utf8.h"
#include "raster/orv_wtiff_errors.h"
#include "raster/orv_geotiff.h"

namespace {

constexpr int kUserDefinedCode = 32767;
constexpr int kWebMercatorCode = 3857;
constexpr int kEllipsoidGrs1980 = 7019;
constexpr int kEllipsoidBessel1841 = 7004;

bool IsGeographicCode(int code) { return code == 4301 || code == 4612 || code == 6668 || code == 4326; }

int DatumOfGeographic(int code) {
  return code == 6668 ? 1128 : code == 4612 ? 6612 : code == 4326 ? 6326 : 6301;
}
int EllipsoidOfGeographic(int code) {
  return code == 4326 ? 7030 : code == 4301 ? kEllipsoidBessel1841 : kEllipsoidGrs1980;
}

// ProjectedCSTypeGeoKey of a system that is not user-defined.
int ProjectedCode(const GeoTiffWriteInfo& info) {
  const CoordInfo& coord = *info.Coord;
  if (info.CrsCode == kWebMercatorCode && coord.IsCoordType(kCoordPlane)) return kWebMercatorCode;
  const bool jgd2011 = coord.IsJgd2011OrLater() != 0, jgd2000 = coord.IsJgd() != 0;
  if (coord.IsDegrees()) {
    // Degree corners are written, so only a geographic code names them (a
    // Web Mercator view of degrees keeps its datum's code).
    if (IsGeographicCode(info.CrsCode)) return info.CrsCode;
    return jgd2011 ? 6668 : jgd2000 ? 4612 : 4301;
  }
  if (coord.IsUtm()) {
    // Southern northings were lifted by the false northing: only the chosen
    // code still tells the hemisphere.
    if (info.CrsCode > 32700 && info.CrsCode <= 32760) return info.CrsCode;
    // A zone read as WGS 84's is written as WGS 84's.
    if (CoordBlockWgs84(coord.GetBlock()) == 1 && info.CrsCode > 32600 && info.CrsCode <= 32660) return info.CrsCode;
    const int zone = coord.GetUtmZone();
    if (zone >= 51 && zone <= 55) return zone + (jgd2011 ? 6637 : jgd2000 ? 3046 : 3041);
    return 32600 + zone;
  }
  // Plane zones; a plane without one names no system here.
  const int zone = coord.GetRectKei();
  if (zone < 1 || zone > 19) return 0;
  return zone + (jgd2011 ? 6668 : jgd2000 ? 2442 : 30160);
}

// GeographicTypeGeoKey: the information's code when it names a geographic
// system, else the geographic system of the projected one's datum.
int GeographicCode(const GeoTiffWriteInfo& info, int projected) {
  if (IsGeographicCode(info.CrsCode)) return info.CrsCode;
  if (info.Coord->IsDegrees()) return projected;
  if ((projected > 32600 && projected <= 32660) || (projected > 32700 && projected <= 32760) ||
      projected == kWebMercatorCode)
    return 4326;
  GeoTiffSystemCodes codes;
  if (GeoTiffCodesOfSettings(info.Coord->GetBlock(), 0, &codes)) return codes.GeographicCode;
  return info.Coord->IsJgd2011OrLater() ? 6668 : info.Coord->IsJgd() ? 4612 : 4301;
}

}  // namespace

int WriteGeoTiffTags(TIFF* tiff, const GeoTiffWriteInfo* info, int width, int height, int flags) {
  if (!tiff || !info || !info->Coord || info->Coord->IsPaper() || width <= 0 || height <= 0) return 0;
  RegisterGeoTiffTags();
  const CoordInfo& coord = *info->Coord;
  if (!(flags & kGeoTagsNoSoftware)) {
    char software[64];
    std::snprintf(software, sizeof software, "ORV(%d)", static_cast<int>(coord.GetScaleDenominator()));
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, software);
  }
  char pageName[1024] = {};
  QyWideToAnsiBuf(info->PageName.c_str(), pageName, sizeof pageName);
  if (pageName[0]) TIFFSetField(tiff, TIFFTAG_PAGENAME, pageName);

  if (info->UseTransformation) {
    TIFFSetField(tiff, kTagTransformation, 16, info->Transformation);
  } else {
    QyDRect box;
    if (!coord.GetBoundingRect(&box)) return 0;
    double scale[3] = {(box.x2 - box.x1) / width, (box.y2 - box.y1) / height, 0};
    double tiepoint[6] = {0, 0, 0, box.x1, box.y2, 0};
    TIFFSetField(tiff, kTagPixelScale, 3, scale);
    TIFFSetField(tiff, kTagTiepoint, 6, tiepoint);
  }

  const bool user = info->UserProjection != 0;
  std::vector<uint16_t> keys = {1, 1, 0, 0};
  auto key = [&keys](int id, int location, int count, int value) {
    keys.insert(keys.end(), {static_cast<uint16_t>(id), static_cast<uint16_t>(location),
                             static_cast<uint16_t>(count), static_cast<uint16_t>(value)});
  };
  const int projected = user ? kUserDefinedCode : ProjectedCode(*info);
  // Degree corners of a Web Mercator view, and the WGS 84 UTM zones, carry
  // the datum and ellipsoid of the geographic code written, so that the keys
  // agree with the EPSG definitions.
  const int geographic = user ? 0 : GeographicCode(*info, projected);
  const bool ownDatum =
      !user && ((coord.IsDegrees() && !IsGeographicCode(info->CrsCode)) || (geographic == 4326 && !coord.IsDegrees()));
  const int datum = ownDatum ? DatumOfGeographic(geographic) : info->DatumCode;
  const int ellipsoidCode = ownDatum ? EllipsoidOfGeographic(geographic) : info->EllipsoidCode;
  key(1024, 0, 1, coord.IsDegrees() ? 2 : 1);
  key(1025, 0, 1, 1);
  if (!user && projected == 0) {
    // No system to name: the placement alone.
    if (!info->Refusal.empty())
      OrvWTiffSetHandleError(tiff, plat::FromUtf8("No coordinate system written: " + info->Refusal));
    keys[3] = static_cast<uint16_t>(keys.size() / 4 - 1);
    TIFFSetField(tiff, kTagKeyDirectory, static_cast<uint32_t>(keys.size()), keys.data());
    return 1;
  }
  // User-defined keys name their geographic system when the datum has a code
  // on its own ellipsoid, else say it is user-defined.
  if (!user || IsGeographicCode(info->CrsCode) || info->CrsCode == kUserDefinedCode)
    key(2048, 0, 1, user ? info->CrsCode : geographic);
  key(2050, 0, 1, datum);
  if (ellipsoidCode >= 0) {
    const int ellipsoid = ellipsoidCode != 0 ? ellipsoidCode
                          : coord.IsJgd()           ? kEllipsoidGrs1980
                                                    : kEllipsoidBessel1841;
    key(2056, 0, 1, ellipsoid);
  }
  key(3072, 0, 1, projected);
  if (!info->Citation.empty()) key(3073, kTagAsciiParams, static_cast<int>(info->Citation.size()), 0);
  std::vector<double> doubles;
  if (user) {
    key(3074, 0, 1, info->ProjectionKey);
    key(3075, 0, 1, info->CoordTrans);
    key(3076, 0, 1, info->LinearUnits);
    doubles = {info->NatOriginLong, info->NatOriginLat, info->FalseEasting, info->FalseNorthing,
               info->ScaleAtNatOrigin};
    const int ids[5] = {3080, 3081, 3082, 3083, 3092};
    for (int i = 0; i < 5; ++i) key(ids[i], kTagDoubleParams, 1, i);
  }
  keys[3] = static_cast<uint16_t>(keys.size() / 4 - 1);
  TIFFSetField(tiff, kTagKeyDirectory, static_cast<uint32_t>(keys.size()), keys.data());
  if (!doubles.empty()) TIFFSetField(tiff, kTagDoubleParams, static_cast<uint32_t>(doubles.size()), doubles.data());
  if (!info->Citation.empty()) TIFFSetField(tiff, kTagAsciiParams, info->Citation.c_str());
  return 1;
}
