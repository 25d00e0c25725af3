#include "crs/shp_prj.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "crs/coord_info.h"
#include "crs/geotiff_keys.h"
#include "crs/plane_converter.h"
#include "crs/tokyo_jgd_grid.h"
#include "crs/utm_converter.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_utf8.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

double NumberAfter(const std::string& original, const char* key) {
  const std::string rest = PrjFindText(original, key);
  return rest.empty() ? 0 : std::strtod(rest.c_str(), nullptr);
}

// The leading integer after the key word and a digit count, as in
// "JAPAN_ZONE_9" or "UTM_ZONE_54S"; the character after it when asked.
int IntegerAfter(const std::string& upper, const char* key, char* next) {
  const size_t at = upper.find(key);
  if (at == std::string::npos) return 0;
  size_t i = at + std::strlen(key);
  int value = 0, digits = 0;
  while (i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])) && digits < 4) {
    value = value * 10 + (upper[i++] - '0');
    ++digits;
  }
  if (next) *next = i < upper.size() ? upper[i] : 0;
  return digits ? value : 0;
}

bool Has(const std::string& upper, const char* word) { return upper.find(word) != std::string::npos; }

// Semi-major axis and inverse flattening of the SPHEROID.
void ReadSpheroid(const std::string& upper, const std::string& original, double* a, double* flattening) {
  const size_t at = upper.find("SPHEROID");
  if (at == std::string::npos) return;
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t i = at + 8; i < original.size() && pieces.size() < 4; ++i) {
    const char c = original[i];
    if (c == ',' || c == '[' || c == ']' || c == '"') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (pieces.size() < 3) return;
  *a = std::strtod(pieces[1].c_str(), nullptr);
  const double inverse = std::strtod(pieces[2].c_str(), nullptr);
  *flattening = inverse > 0 ? 1 / inverse : 0;
}

}  // namespace

std::string PrjFindText(const std::string& text, const char* key) {
  const size_t at = Upper(text).find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + std::strlen(key) + 1;
  return from < text.size() ? text.substr(from) : std::string();
}

int PrjFindValue(const std::string& text, const char* key, std::vector<std::string>* list) {
  const size_t at = Upper(text).find(key);
  if (at == std::string::npos || !list) return 0;
  const size_t from = at + std::strlen(key) + 1;
  const size_t close = text.find(']', from);
  if (from >= text.size() || close == std::string::npos || close == from) return 0;
  std::string piece;
  for (size_t i = from; i <= close; ++i) {
    const char c = text[i];
    if (c == ' ' || c == ',' || c == ']' || c == '\t') {
      if (!piece.empty()) list->push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return static_cast<int>(list->size());
}

std::vector<int> PrjEpsgCodesInOrder(const std::string& text) {
  std::vector<int> codes;
  const std::string upper = Upper(text);
  size_t at = 0;
  while ((at = upper.find("AUTHORITY[", at)) != std::string::npos) {
    size_t i = at + 10;
    at = i;
    while (i < upper.size() && (upper[i] == ' ' || upper[i] == '"')) ++i;
    if (upper.compare(i, 4, "EPSG") != 0) continue;
    i += 4;
    while (i < upper.size() && (upper[i] == '"' || upper[i] == ',' || upper[i] == ' ')) ++i;
    if (i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])))
      codes.push_back(std::atoi(upper.c_str() + i));
  }
  return codes;
}

int PrjFindEpsgCodes(const std::string& text, std::set<int>* codes) {
  for (int code : PrjEpsgCodesInOrder(text)) codes->insert(code);
  return static_cast<int>(codes->size());
}

ShpPrj::ShpPrj() = default;
ShpPrj::~ShpPrj() = default;

int ShpPrj::ReadPrjFile(const std::u16string& path, CoordInfo* info) {
  WgsKind = 0;
  Stereographic = 0;
  std::u16string text;
  if (!QyLoadFileBytes(path, text)) return 0;
  Text = text;
  return ParseWkt(text, info);
}

int ShpPrj::GetConverterKind() const {
  if (!converter_) return 0;
  return ToWgs84.empty() ? 1 : 2;
}

int ShpPrj::ToLonLat(double x, double y, _FPOINT* out, int flags) const {
  if (!converter_ || !out) return 0;
  double lat = 0, lon = 0;
  converter_->TransverseMercatorInverse(x, y, &lat, &lon);
  if ((flags & 1) && ToWgs84.size() >= 3) {
    EllipsoidRecord file{};
    EllipsoidRecordInit(&file, 1 / Flattening);
    file.a = SemiMajorAxis;
    double outLat = 0;
    _FPOINT moved;
    SevenParameterTransform(lat, lon, &outLat, &moved, file, EllipsoidTable(1),
                            static_cast<int>(std::min<size_t>(ToWgs84.size(), 7)), ShiftParams);
    *out = _FPOINT(moved.x, outLat);
    return 1;
  }
  *out = _FPOINT(lon / kDegree, lat / kDegree);
  return 1;
}

int ShpPrj::ParseWkt(const std::u16string& wide, CoordInfo* info) {
  WgsKind = 0;
  Stereographic = 0;
  UtmSouth = 0;
  Text = wide;
  const std::string original = plat::ToUtf8(wide);
  const std::string upper = Upper(original);
  const std::vector<int> codes = PrjEpsgCodesInOrder(original);
  auto hasCode = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
  bool datumKnown = false;
  if (Has(upper, "JGD_2024") || Has(upper, "JGD2024")) {
    Datum = 3;
    datumKnown = true;
  } else if (Has(upper, "JGD_2011") || Has(upper, "JGD2011")) {
    Datum = 2;
    datumKnown = true;
  } else if (Has(upper, "JGD_2000") || Has(upper, "JGD2000")) {
    Datum = 1;
    datumKnown = true;
  } else if (hasCode(3857) || (Has(upper, "WEB") && Has(original, "メルカトル"))) {
    Datum = 1;
    ProjectionKind = 1;
    MercatorKind = 1;
    return 1;
  } else if (hasCode(3395) || hasCode(54004)) {
    Datum = 1;
    ProjectionKind = 1;
    MercatorKind = 2;
    return 1;
  } else if (Has(upper, "PSEUDO_MERCATOR") || Has(upper, "PSEUDO-MERCATOR") || Has(upper, "WEB_MERCATOR") ||
             Has(upper, "WEB-MERCATOR") || Has(upper, "MERCATOR_AUXILIARY_SPHERE")) {
    Datum = 1;
    MercatorKind = 1;
    return 1;
  } else if (Has(upper, "WORLD_MERCATOR") || Has(upper, "WORLD-MERCATOR")) {
    Datum = 1;
    MercatorKind = 2;
    return 1;
  } else if (Has(upper, "WGS_1984") || Has(upper, "WGS 1984") || Has(upper, "WGS 84") || hasCode(4326) ||
             hasCode(6326)) {
    Datum = 1;
    WgsKind = 1;
    datumKnown = true;
  } else if (Has(upper, "GRS_1980") || Has(upper, "GRS 1980")) {
    Datum = 1;
    datumKnown = true;
  } else if (Has(upper, "ITRF_1994") || Has(upper, "ITRF 1994")) {
    Datum = 1;
    WgsKind = 2;
    datumKnown = true;
  } else if (Has(upper, "TOKYO")) {
    Datum = 0;
    datumKnown = true;
  }
  ToWgs84.clear();
  std::vector<std::string> shifts;
  PrjFindValue(original, "TOWGS84", &shifts);
  for (const std::string& piece : shifts) ToWgs84.push_back(std::strtod(piece.c_str(), nullptr));
  const double none[7] = {0, 0, 0, 0, 0, 0, 1};
  std::copy(none, none + 7, ShiftParams);
  if (ToWgs84.size() == 3 || ToWgs84.size() == 7) std::copy(ToWgs84.begin(), ToWgs84.begin() + 3, ShiftParams);
  if (ToWgs84.size() == 7) {
    for (int i = 3; i < 6; ++i) ShiftParams[i] = ToWgs84[static_cast<size_t>(i)] / 3600 * kDegree;
    ShiftParams[6] = 1 + ToWgs84[6] / 1000000;
  }
  bool found = false;
  bool unsupported = false;
  OwnProjection = 0;
  converter_.reset();
  char next = 0;
  const bool projected = Has(upper, "PROJCS") || Has(upper, "PROJCRS") || Has(upper, "PROJECTION");
  if (int zone = IntegerAfter(upper, "JAPAN_ZONE_", nullptr); zone >= 1 && zone <= 19) {
    CoordType = 1;
    PlaneZone = zone;
    UtmZone = 0;
    found = true;
  } else if (int utm = IntegerAfter(upper, "UTM_ZONE_", &next); utm >= 1 && utm <= 60) {
    CoordType = 1;
    PlaneZone = 0;
    UtmZone = utm;
    UtmSouth = next == 'S' ? 1 : 0;
    found = true;
  } else if (Has(upper, "STEREOGRAPHIC") || Has(upper, "LAMBERT_CONFORMAL")) {
    // Projections the coordinate record has no room for: their metres are
    // neither degrees nor any zone's.
    Stereographic = Has(upper, "STEREOGRAPHIC") ? (Has(upper, "SOUTH") ? 1 : 2) : 0;
    if (Has(upper, "LAMBERT_CONFORMAL")) {
      OwnProjection = 2;
      LatitudeOfOrigin = NumberAfter(original, "\"LATITUDE_OF_ORIGIN\"");
      CentralMeridian = NumberAfter(original, "\"CENTRAL_MERIDIAN\"");
      StandardParallel1 = NumberAfter(original, "\"STANDARD_PARALLEL_1\"");
      StandardParallel2 = NumberAfter(original, "\"STANDARD_PARALLEL_2\"");
    }
    unsupported = true;
  } else if (Has(upper, "TRANSVERSE_MERCATOR")) {
    ReadSpheroid(upper, original, &SemiMajorAxis, &Flattening);
    LatitudeOfOrigin = NumberAfter(original, "\"LATITUDE_OF_ORIGIN\"");
    FalseEasting = NumberAfter(original, "\"FALSE_EASTING\"");
    FalseNorthing = NumberAfter(original, "\"FALSE_NORTHING\"");
    ScaleFactor = NumberAfter(original, "\"SCALE_FACTOR\"");
    CentralMeridian = NumberAfter(original, "\"CENTRAL_MERIDIAN\"");
    OwnProjection = 1;
    CoordType = 1;
    found = true;
    if (FalseEasting == 0) {
      const int zone = PlaneZoneForPoint(_FPOINT(CentralMeridian, LatitudeOfOrigin), nullptr, 999);
      PlaneZone = zone;
      UtmZone = 0;
      if (zone == 0) ProjectionKind = 2;
      OwnProjection = 0;
    } else if (FalseEasting == 500000 && ScaleFactor == 0.9996 && LatitudeOfOrigin == 0 &&
               std::fmod(CentralMeridian + 183, 6) == 0) {
      // A UTM zone by its parameters, whatever its name.
      PlaneZone = 0;
      UtmZone = static_cast<int>((CentralMeridian + 183) / 6);
      UtmSouth = FalseNorthing == 10000000 ? 1 : 0;
      OwnProjection = 0;
    }
  } else if (!projected && (Has(upper, "GEOGCS") || Has(upper, "GEOGCRS") || hasCode(4326) || hasCode(4612) ||
                            hasCode(6668) || hasCode(4301))) {
    CoordType = 2;
    PlaneZone = UtmZone = 0;
    found = true;
  } else {
    CoordType = 2;
    const std::string latitude = PrjFindText(original, "\"LATITUDE_OF_ORIGIN\"");
    const std::string meridian = PrjFindText(original, "\"CENTRAL_MERIDIAN\"");
    if (!latitude.empty() && !meridian.empty()) {
      const int zone = PlaneZoneForPoint(
          _FPOINT(std::strtod(meridian.c_str(), nullptr), std::strtod(latitude.c_str(), nullptr)), nullptr, 0);
      if (zone > 0) {
        CoordType = 1;
        PlaneZone = zone;
        found = true;
      }
    }
  }
  // The projected system's own authority code (the last one of a PROJCS)
  // names the zone when the words do not.
  if (!found && !unsupported) {
    CoordBlock block{};
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
      int south = 0;
      if (ApplyGeoKeyCodeToBlock(block, *it, 0, 0, Datum, south) == 1) {
        CoordType = 1;
        PlaneZone = block.RectKei;
        UtmZone = block.UtmZone;
        UtmSouth = south;
        if (!datumKnown) {
          Datum = block.JGD;
          datumKnown = true;
        }
        found = true;
        break;
      }
    }
  }
  if (info != nullptr && !unsupported) {
    if (datumKnown) info->SetDatum(Datum);
    if (found) {
      info->SetCoordType(CoordType);
      CoordBlock& b = info->Block();
      b.RectKei = PlaneZone;
      b.UtmZone = UtmZone;
      b.Projection = ProjectionKind;
      b.iEP = b.JGD != 0 ? 1 : 0;
      b.OrgPos = _FPOINT(CentralMeridian, LatitudeOfOrigin);
      b.MO = ScaleFactor;
    }
  }
  if (OwnProjection == 1 && SemiMajorAxis > 0 && Flattening > 0) {
    converter_ = std::make_unique<UtmConverter>();
    converter_->SetParameters(SemiMajorAxis, Flattening, LatitudeOfOrigin * kDegree, CentralMeridian * kDegree,
                              FalseEasting, FalseNorthing, ScaleFactor);
  }
  if (!found) return 0;
  return datumKnown ? 2 : 1;
}
