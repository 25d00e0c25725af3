#include "crs/geotiff_keys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "crs/coord_info.h"
#include "crs/plane_converter.h"
#include "crs/plane_zone_table.h"
#include "crs/utm_converter.h"
#include "foundation/qy_profile_values.h"

namespace {

// Families of projected codes: zones first..first+count-1 numbered from
// zone `zone`, of a datum (-1: the file's datum, or JGD2000 when it has
// none; -2: the file's datum as it is).
struct CodeFamily {
  int first, count, zone;
  bool utm, south;
  int datum;
};

constexpr int kFileDatumOrJgd = -1;
constexpr int kFileDatum = -2;

constexpr CodeFamily kFamilies[] = {
    {30161, 19, 1, false, false, kFileDatum},       // Tokyo plane zones
    {2443, 19, 1, false, false, kFileDatumOrJgd},   // JGD2000 plane zones
    {6669, 19, 1, false, false, 2},                 // JGD2011 plane zones
    {32601, 60, 1, true, false, kFileDatumOrJgd},   // WGS 84 UTM
    {32701, 60, 1, true, true, kFileDatumOrJgd},
    {32201, 60, 1, true, false, kFileDatumOrJgd},   // WGS 72 UTM
    {32301, 60, 1, true, true, kFileDatumOrJgd},
    {32401, 60, 1, true, false, kFileDatumOrJgd},   // WGS 72BE UTM
    {32501, 60, 1, true, true, kFileDatumOrJgd},
    {3092, 5, 51, true, false, 0},                  // Tokyo UTM 51..55
    {3097, 5, 51, true, false, kFileDatumOrJgd},    // JGD2000 UTM 51..55
    {6688, 5, 51, true, false, 2},                  // JGD2011 UTM 51..55
    {25828, 11, 28, true, false, kFileDatumOrJgd},  // ETRS89 UTM 28..38
    {26901, 23, 1, true, false, kFileDatumOrJgd},   // NAD83 UTM 1..23
    {26701, 22, 1, true, false, kFileDatumOrJgd},   // NAD27 UTM 1..22
};

std::string Format(const char* pattern, int zone) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, zone);
  return text;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

int ApplyGeoKeyCodeToBlock(CoordBlock& block, int code, double originLongitude, double originLatitude, int datum,
                           int& south) {
  if (code >= 32768 || code <= 0) return 0;
  if (code == 32767) {
    block.Type = kCoordPlane;
    block.UtmZone = 0;
    block.RectKei = QyZoneFromOrigin(originLongitude, originLatitude);
    block.JGD = static_cast<uint8_t>(datum);
    return 2;
  }
  for (const CodeFamily& f : kFamilies) {
    if (code < f.first || code >= f.first + f.count) continue;
    const int zone = f.zone + code - f.first;
    block.Type = kCoordPlane;
    block.RectKei = f.utm ? 0 : zone;
    block.UtmZone = f.utm ? zone : 0;
    int jgd = f.datum;
    if (f.datum == kFileDatum) jgd = datum;
    if (f.datum == kFileDatumOrJgd) jgd = datum != 0 ? datum : 1;
    // The JGD2011 codes also stand for JGD2024 images.
    if (f.datum == 2 && datum > 2) jgd = datum;
    block.JGD = static_cast<uint8_t>(jgd);
    // WGS 84's own zones keep their mark on the JGD datum that holds them.
    block.Wgs84 = (code > 32600 && code <= 32660) || (code > 32700 && code <= 32760) ? 1 : 0;
    if (f.south) south = 1;
    return 1;
  }
  return 0;
}

int ApplyUserTransverseMercator(CoordBlock& block, const GeoTiffTransverseMercator& tm, int datum, int& south) {
  const double lon = tm.OriginLongitude, lat = tm.OriginLatitude;
  if (!(lon >= -180 && lon <= 180 && lat > -90 && lat < 90 && tm.Scale > 0 && tm.Scale < 2)) return 0;
  int zone = 0, utm = 0, own = 0;
  if (tm.FalseEasting == 0 && tm.FalseNorthing == 0) {
    zone = std::fabs(tm.Scale - 0.9999) < 1e-12 ? PlaneZoneForPoint(_FPOINT(lon, lat), nullptr, 999) : 0;
    own = zone == 0;
  } else if (tm.FalseEasting == 500000 && tm.Scale == 0.9996 && lat == 0 &&
             (tm.FalseNorthing == 0 || tm.FalseNorthing == 10000000) && std::fmod(lon + 183, 6) == 0 && lon > -180) {
    utm = static_cast<int>((lon + 183) / 6);
    if (tm.FalseNorthing != 0) south = 1;
  } else {
    return 0;
  }
  block.Type = kCoordPlane;
  block.RectKei = zone;
  block.UtmZone = utm;
  block.JGD = static_cast<uint8_t>(datum);
  block.Projection = own ? 2 : 0;
  if (own) {
    block.OrgPos = _FPOINT(lon, lat);
    block.MO = tm.Scale;
    block.iEP = datum != 0 ? 1 : 0;
  }
  return 1;
}

int ApplyGeoKeyCode(CoordInfo& info, int code, double originLongitude, double originLatitude, int datum,
                    int& south) {
  return ApplyGeoKeyCodeToBlock(info.Block(), code, originLongitude, originLatitude, datum, south);
}

int GeographicCodeDatum(int code) {
  struct GeographicCode {
    int code, datum;
  };
  // The 3-D systems of the same datums (4979 WGS 84, 4947 JGD2000, 6667
  // JGD2011) place their degrees alike.
  static constexpr GeographicCode kCodes[] = {{6668, 2}, {4612, 1}, {4326, 1}, {4301, 0},
                                              {4979, 1}, {4947, 1}, {6667, 2}};
  for (const GeographicCode& g : kCodes)
    if (g.code == code) return g.datum;
  return -1;
}

int GeoTiffDegreeSystemCode(int geographicType, int projectedType) {
  if (GeographicCodeDatum(geographicType) >= 0) return geographicType;
  if (GeographicCodeDatum(projectedType) >= 0) return projectedType;
  return 0;
}

int UtmZoneOfProjectionKey(int key, int* south) {
  if (key >= 16001 && key <= 16060) {
    if (south) *south = 0;
    return key - 16000;
  }
  if (key >= 16101 && key <= 16160) {
    if (south) *south = 1;
    return key - 16100;
  }
  return 0;
}

int PlaneZoneOfCitation(const std::string& citation) {
  if (!Contains(citation, "Japan") || !Contains(citation, "Rectangular")) return 0;
  int zone = 0;
  size_t i = 0;
  while (i < citation.size()) {
    if (!std::isalnum(static_cast<unsigned char>(citation[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < citation.size() && std::isalnum(static_cast<unsigned char>(citation[j]))) ++j;
    const std::string word = citation.substr(i, j - i);
    i = j;
    if (word.find_first_not_of("IVX") != std::string::npos) continue;
    // Subtractive Roman numerals: a letter before a larger one counts less.
    auto value = [](char c) { return c == 'I' ? 1 : c == 'V' ? 5 : 10; };
    int total = 0;
    for (size_t k = 0; k < word.size(); ++k) {
      const int v = value(word[k]);
      total += k + 1 < word.size() && value(word[k + 1]) > v ? -v : v;
    }
    if (total >= 1 && total <= 19) zone = total;
  }
  return zone;
}

int GeoTiffCodesOf(const CoordBlock& block, int flags, int useJgd2011, int useEpsg6668, int useJgd2024,
                   GeoTiffSystemCodes* out) {
  GeoTiffSystemCodes c;
  if (block.Type != kCoordPlane && block.Type != kCoordDegrees) return 0;
  CoordInfo info;
  info.SetBlock(block);
  const bool jgd = block.JGD != 0;
  const bool jgd2024 = block.JGD > 2 || (jgd && useJgd2024 != 0);
  const bool jgd2011 = block.JGD > 1 || (jgd && useJgd2011 != 0);
  // JGD2011 and later go out with the JGD2011 codes unless the setting asks
  // for the JGD2000 ones.
  const bool codes2011 = (jgd2011 || jgd2024) && useEpsg6668 != 0;
  if (jgd) {
    c.CrsCode = c.GeographicCode = 4612;
    c.DatumCode = 6612;
    c.EllipsoidCode = 7019;
    if (codes2011) {
      c.CrsCode = c.GeographicCode = 6668;
      c.DatumCode = 1128;
    }
  } else {
    c.CrsCode = c.GeographicCode = 4301;
    c.DatumCode = 6301;
  }
  const char* era = jgd2024 ? "2024" : jgd2011 ? "2011" : "2000";
  // A system read as WGS 84 goes out as WGS 84 (its ITRF 1994 kin has no
  // code of its own and keeps the JGD ones).
  const bool wgs84 = CoordBlockWgs84(block) == 1 && (block.Type == kCoordDegrees || info.IsUtm());
  if (wgs84) {
    c.GeographicCode = 4326;
    c.DatumCode = 6326;
    c.EllipsoidCode = 7030;
  }
  if (block.Type == kCoordPlane && info.IsUtm()) {
    const int zone = block.UtmZone;
    if (zone < 1 || zone > 60) return 0;
    double lowest = 0;
    for (const CoordPoint& p : block.RectQP) lowest = std::min(lowest, p.y);
    c.South = lowest < 0 ? 1 : 0;
    _FPOINT centre;
    QyDRect box;
    info.GetBoundingRect(&box);
    info.ToLonLat(_FPOINT(box.CenterX(), box.CenterY()), centre);
    const bool japan = zone >= 51 && zone <= 55 && centre.y >= 20 && centre.y < 50 && !c.South;
    const int base = c.South ? 32700 : 32600;
    if (wgs84) {
      c.CrsCode = base + zone;
    } else if (!jgd && !japan) {
      // The Tokyo datum has EPSG UTM codes for zones 51..55 in Japan only;
      // elsewhere the zone is written as its projection on that datum (a
      // WGS 84 code would place it hundreds of metres off).
      c.CrsCode = kGeoTiffUserDefined;
      c.UserTm = {static_cast<double>(UtmZoneCentralMeridian(zone)), 0, 500000, c.South ? 10000000.0 : 0, 0.9996};
    } else if (jgd) {
      c.Citation = Format((std::string("PCS Name = JGD_") + era + "_UTM_Zone_%02d" + (c.South ? "S" : "N") +
                           "|GCS Name = GCS_JGD_" + era + "|Datum = JGD_" + era +
                           "| Ellipsoid = GRS_1980|Primem = Greenwich||")
                              .c_str(),
                          zone);
      c.CrsCode = japan ? zone + (codes2011 ? 6637 : 3046) : base + zone;
    } else {
      c.CrsCode = japan ? zone + 3041 : base + zone;
    }
  } else if (block.Type == kCoordPlane && block.RectKei == 0 && block.Projection == 2) {
    // The block's own transverse Mercator: origin and scale of the block on
    // the ellipsoid of its flag, with no false easting or northing. Where
    // that ellipsoid is not its datum's (GRS 1980 on the Tokyo datum,
    // Bessel's on a JGD datum) no geographic code names the pair: the
    // datum and the ellipsoid are written as keys of their own.
    const bool grs80 = block.iEP != 0;
    const double lon = block.OrgPos.x, lat = block.OrgPos.y, scale = block.MO;
    if (grs80 != jgd) {
      c.GeographicCode = kGeoTiffUserDefined;
      c.EllipsoidCode = grs80 ? 7019 : 7004;
    }
    if (!(lon >= -180 && lon <= 180 && lat > -90 && lat < 90 && scale > 0 && scale < 2)) {
      out->Refusal = "the transverse Mercator's origin or scale factor is out of range";
      return 0;
    }
    c.CrsCode = kGeoTiffUserDefined;
    c.UserTm = {lon, lat, 0, 0, scale};
    if (jgd && grs80) c.Citation = std::string("Transverse Mercator; Japan Geodetic Datum ") + era + "; GRS80|";
  } else if (block.Type == kCoordPlane) {
    const int zone = block.RectKei;
    if (zone < 1 || zone > 19) return 0;
    if (jgd) {
      c.Citation = std::string("Transverse Mercator; Japan Geodetic Datum ") + era + "; GRS80|";
      c.CrsCode = zone + (codes2011 ? 6668 : 2442);
    } else {
      c.CrsCode = zone + 30160;
    }
  } else {
    if (jgd) c.Citation = std::string("GCS Name = GCS_JGD_") + era + "|Datum = JGD_" + era +
                          "|Ellipsoid = GRS_1980|Primem = Greenwich||";
    if (block.Projection == 1) {
      c.Citation = "WGS 84 / Pseudo-Mercator|";
      c.CrsCode = 3857;
      c.EllipsoidCode = -1;
      c.DatumCode = 6326;
    } else if ((flags & 1) || wgs84) {
      c.CrsCode = c.GeographicCode = 4326;
      c.EllipsoidCode = 7030;
      c.DatumCode = 6326;
      c.Citation = "WGS 84|";
    }
  }
  *out = c;
  return 1;
}

int GeoTiffCodesOfSettings(const CoordBlock& block, int flags, GeoTiffSystemCodes* out) {
  return GeoTiffCodesOf(block, flags, QyGetProfileInt(u"GeoTiff", u"JGD2011", 0),
                        QyGetProfileInt(u"GeoTiff", u"EPSG6668", 1), QyGetProfileInt(u"GeoTiff", u"JGD2024", 0),
                        out);
}
