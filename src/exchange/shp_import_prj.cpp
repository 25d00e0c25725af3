// Shapefile reader: the coordinate system named by the .prj text (datum,
// plane zone, UTM zone, degrees, the Mercator kinds, the projection kind and
// its parameters, TOWGS84, the prime meridian, the unit), and the
// conversion of Web and World Mercator coordinates into degrees.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "crs/conic_formulas.h"
#include "exchange/shp_import.h"
#include "crs/plane_converter.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_tokenize.h"

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The number after a marker ("JAPAN_ZONE_", "UTM_ZONE_"), 0 when none.
int NumberAfter(const std::string& text, const char* marker) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  return std::atoi(text.c_str() + at + std::char_traits<char>::length(marker));
}

// The number at the start of a text (leading blanks skipped), "." decimal
// point whatever the locale; 0 when there is none.
double LeadingNumber(const std::string& text) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (p < text.size() && text[p] == '+') ++p;
  double value = 0;
  std::from_chars(text.data() + p, text.data() + text.size(), value);
  return value;
}

// A projection parameter: the number after its quoted keyword, 0 when the
// keyword is missing.
double Parameter(const std::string& text, const char* keyword) {
  return LeadingNumber(ShpImport2::TextAfter(text, (std::string("\"") + keyword + "\"").c_str()));
}

// Name, axis and inverse flattening of the SPHEROID bracket.
std::vector<std::string> SpheroidPieces(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : ShpImport2::TextAfter(text, "SPHEROID")) {
    if (c == ',' || c == '[' || c == ']' || c == '"') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      if (pieces.size() >= 3) break;
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty() && pieces.size() < 3) pieces.push_back(piece);
  return pieces;
}

constexpr double kSphereRadius = 6378137.0;
constexpr double kWorldEccentricity = 0.0818191908426215;  // WGS 84
constexpr size_t kAuthorityTextLimit = 4095;
constexpr int kZoneByOrigin = 999;
constexpr int kZoneNearest = 0;

}  // namespace

void ShpImport2::ParseEpsgAuthorities(const std::string& text, std::set<int>& codes) {
  const std::string copy = text.substr(0, kAuthorityTextLimit);
  // Line breaks of a pretty-printed text would end the fields early.
  std::u16string wide;
  for (char c : copy) wide.push_back(c == '\r' || c == '\n' ? u' ' : static_cast<unsigned char>(c));
  wide.push_back(u'\0');
  char16_t* cursor = wide.data();
  bool afterAuthority = false;
  for (char16_t* item = QyNextCsvFieldEx(wide.data(), &cursor); item; item = QyNextCsvFieldEx(nullptr, &cursor)) {
    std::string narrow;
    for (const char16_t* c = item; *c; ++c) narrow.push_back(static_cast<char>(std::toupper(*c & 0x7f)));
    if (afterAuthority) {
      size_t p = 0;
      while (p < narrow.size() && (narrow[p] == ' ' || narrow[p] == '"')) ++p;
      if (p < narrow.size() && std::isdigit(static_cast<unsigned char>(narrow[p])))
        codes.insert(std::atoi(narrow.c_str() + p));
    }
    afterAuthority = narrow.ends_with("AUTHORITY[\"EPSG\"");
  }
}

int ShpImport2::ExtractParams(const std::string& text, const char* keyword, std::vector<std::string>& list) {
  const size_t at = text.find(keyword);
  if (at == std::string::npos) return 0;
  const size_t from = at + std::char_traits<char>::length(keyword) + 1;
  if (from > text.size()) return 0;
  const size_t close = text.find(']', from);
  if (close == std::string::npos) return 0;
  int count = 0;
  std::string piece;
  for (size_t i = from; i <= close; ++i) {
    const char c = i < close ? text[i] : ' ';
    if (c == ' ' || c == ',') {
      if (!piece.empty()) list.push_back(piece), ++count;
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  return count;
}

std::string ShpImport2::TextAfter(const std::string& text, const char* keyword) {
  const size_t at = text.find(keyword);
  if (at == std::string::npos) return {};
  const size_t from = at + std::char_traits<char>::length(keyword) + 1;
  return from < text.size() ? text.substr(from) : std::string();
}

int ShpImport2::ReadPrj(const std::u16string& shpPath) {
  wgs84_ = 0;
  polar_ = 0;
  std::string text;
  if (!ShpLoadFile(QySplitPath(shpPath).WithExt(u".prj"), text)) return 0;
  return RecognisePrj(text);
}

int ShpImport2::RecognisePrj(const std::string& original) {
  prjText_ = original;
  std::string text = original;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  CoordBlock& block = coord_.Block();
  bool decided = false;
  std::set<int> epsg;
  ParseEpsgAuthorities(text, epsg);
  const auto code = [&epsg](int c) { return epsg.count(c) > 0; };
  if (Has(text, "JGD_2000") || Has(text, "JGD2000")) block.JGD = 1, decided = true;
  else if (Has(text, "JGD_2011") || Has(text, "JGD2011")) block.JGD = 2, decided = true;
  else if (Has(text, "JGD_2024") || Has(text, "JGD2024")) block.JGD = 3, decided = true;
  else if (code(3857)) {
    block.JGD = 1, block.Projection = 1, mercator_ = 1;
    return 1;
  } else if (code(3395) || code(54004)) {
    block.JGD = 1, block.Projection = 1, mercator_ = 2;
    return 1;
  } else if (code(6326) || code(4326)) {
    block.JGD = 1, block.Type = 2;
    return 1;
  } else if (Has(text, "WEB") && Has(original, "メルカトル")) {
    if (block.JGD == 0) block.JGD = 1;
    block.Projection = 1, mercator_ = 1;
    return 1;
  } else if (Has(text, "PSEUDO_MERCATOR") || Has(text, "PSEUDO-MERCATOR") || Has(text, "WEB_MERCATOR") ||
             Has(text, "WEB-MERCATOR") || Has(text, "MERCATOR_AUXILIARY_SPHERE")) {
    if (block.JGD == 0) block.JGD = 1;
    mercator_ = 1;
    return 1;
  } else if (Has(text, "WORLD_MERCATOR") || Has(text, "WORLD-MERCATOR")) {
    if (block.JGD == 0) block.JGD = 1;
    mercator_ = 2;
    return 1;
  } else if (Has(text, "WGS_1984") || Has(text, "WGS 1984")) {
    if (block.JGD == 0) block.JGD = 1;
    wgs84_ = 1;
  } else if (Has(text, "GRS_1980") || Has(text, "GRS 1980")) {
    if (block.JGD == 0) block.JGD = 1;
  } else if (Has(text, "ITRF_1994") || Has(text, "ITRF 1994")) {
    if (block.JGD == 0) block.JGD = 1;
    wgs84_ = 2;
  } else if (Has(text, "TOKYO")) {
    block.JGD = 0, decided = true;
  }

  std::vector<std::string> pieces;
  ExtractParams(text, "TOWGS84", pieces);
  for (const std::string& piece : pieces) proj_.toWgs84.push_back(LeadingNumber(piece));
  pieces.clear();
  if (ExtractParams(original, "PRIMEM", pieces) >= 2) {
    proj_.primeName = pieces[0];
    proj_.primeLon = LeadingNumber(pieces[1]);
  }

  const int zone = NumberAfter(text, "JAPAN_ZONE_");
  if (zone >= 1 && zone <= 19) block.Type = 1, block.RectKei = zone, block.UtmZone = 0, decided = true;
  if (!decided) {
    const int utm = NumberAfter(text, "UTM_ZONE_");
    if (utm >= 1 && utm <= 60) block.Type = 1, block.RectKei = 0, block.UtmZone = utm, decided = true;
  }
  if (Has(text, "TRANSVERSE_MERCATOR")) {
    const std::vector<std::string> spheroid = SpheroidPieces(text);
    if (spheroid.size() >= 3) {
      proj_.a = LeadingNumber(spheroid[1]);
      const double inverse = LeadingNumber(spheroid[2]);
      if (inverse > 0) {
        proj_.f = 1 / inverse;
        if (std::abs(proj_.a - 6378137.0) > 1) block.JGD = 0;
      }
    }
    proj_.latOrigin = Parameter(text, "LATITUDE_OF_ORIGIN");
    proj_.falseEasting = Parameter(text, "FALSE_EASTING");
    proj_.falseNorthing = Parameter(text, "FALSE_NORTHING");
    proj_.scale = Parameter(text, "SCALE_FACTOR");
    proj_.centralMeridian = Parameter(text, "CENTRAL_MERIDIAN");
    proj_.kind = 1, decided = true, block.Type = 1;
    if (proj_.falseEasting == 0 && proj_.falseNorthing == 0 && proj_.toWgs84.empty()) {
      proj_.kind = 0;
      _FPOINT origin;
      const int found = PlaneZoneForPoint(_FPOINT(proj_.centralMeridian, proj_.latOrigin, 0), &origin, kZoneByOrigin);
      if (found >= 1 && found <= 19) {
        block.RectKei = found;
      } else {
        block.RectKei = 0, block.UtmZone = 0, block.Projection = 2;
        block.iEP = block.JGD != 0 ? 1 : 0;
        block.OrgPos = _FPOINT(proj_.centralMeridian, proj_.latOrigin, 0);
        block.MO = proj_.scale;
      }
    }
  }
  if (!decided && Has(text, "STEREOGRAPHIC")) {
    polar_ = Has(text, "SOUTH") ? 1 : 2;
    block.Type = 2;
    decided = true;
  }
  const auto readCommon = [&] {
    proj_.latOrigin = Parameter(text, "LATITUDE_OF_ORIGIN");
    proj_.falseEasting = Parameter(text, "FALSE_EASTING");
    proj_.falseNorthing = Parameter(text, "FALSE_NORTHING");
    proj_.centralMeridian = Parameter(text, "CENTRAL_MERIDIAN");
  };
  const auto readAxis = [&] {
    const std::vector<std::string> spheroid = SpheroidPieces(text);
    if (spheroid.size() >= 2) proj_.a = LeadingNumber(spheroid[1]);
    return spheroid;
  };
  if (!decided && Has(text, "LAMBERT_CONFORMAL")) {
    readCommon();
    proj_.parallel1 = Parameter(text, "STANDARD_PARALLEL_1");
    proj_.parallel2 = Parameter(text, "STANDARD_PARALLEL_2");
    proj_.kind = 2, decided = true;
    const std::vector<std::string> spheroid = readAxis();
    if (spheroid.size() >= 3) {
      const double inverse = LeadingNumber(spheroid[2]);
      proj_.f = inverse > 0 ? 1 / inverse : 0;
    }
  }
  if (!decided && Has(text, "LAMBERT_AZIMUTHAL_EQUAL_AREA")) {
    readCommon();
    // GDAL writes the centre under these names.
    if (TextAfter(text, "\"LATITUDE_OF_ORIGIN\"").empty()) proj_.latOrigin = Parameter(text, "LATITUDE_OF_CENTER");
    if (TextAfter(text, "\"CENTRAL_MERIDIAN\"").empty())
      proj_.centralMeridian = Parameter(text, "LONGITUDE_OF_CENTER");
    proj_.kind = 3, decided = true;
    readAxis();
  }
  if (!decided && Has(text, "ALBERS_CONIC_EQUAL_AREA")) {
    readCommon();
    proj_.parallel1 = Parameter(text, "STANDARD_PARALLEL_1");
    proj_.parallel2 = Parameter(text, "STANDARD_PARALLEL_2");
    proj_.kind = 5, decided = true;
    readAxis();
  }
  if (!decided) {
    block.Type = 2;
    const std::string lat = TextAfter(text, "\"LATITUDE_OF_ORIGIN\"");
    const std::string lon = TextAfter(text, "\"CENTRAL_MERIDIAN\"");
    if (!lat.empty() && !lon.empty()) {
      _FPOINT origin;
      const int found = PlaneZoneForPoint(_FPOINT(LeadingNumber(lon), LeadingNumber(lat), 0), &origin, kZoneNearest);
      if (found >= 1 && found <= 19) block.Type = 1, block.RectKei = found, decided = true;
    }
  }
  // The unit: from the projection on, else from the first unit.
  size_t at = text.find("PROJECTION");
  if (at == std::string::npos) at = text.find("UNIT[");
  if (at != std::string::npos) at = text.find("UNIT", at);
  if (at != std::string::npos) {
    const std::string rest = text.substr(at);
    if (Has(rest, "MILI") || Has(rest, "MILLI")) unitScale_ = 0.001;
    else if (Has(rest, "CENTI")) unitScale_ = 0.01;
    else if (Has(rest, "KILO")) unitScale_ = 1000;
    else if (Has(rest, "METER") || Has(rest, "METRE")) unitScale_ = 1;
    if (Has(rest, "DEGREE")) {
      unitScale_ = 1, block.Type = 2, proj_.kind = 0, decided = true;
    } else if (Has(rest, "SECOND")) {
      unitScale_ = 1.0 / 3600, block.Type = 2, proj_.kind = 0, decided = true;
    } else if (Has(rest, "<CUSTOM>")) {
      const size_t comma = rest.find(',');
      const double factor = comma == std::string::npos ? 0 : LeadingNumber(rest.substr(comma + 1));
      if (factor > 0) unitScale_ = factor;
    }
  }
  if (!decided) proj_.kind = -1;
  return decided ? 1 : 0;
}

void ShpImport2::SphericalMercatorInverse(double& x, double& y) {
  const double lon = x / kSphereRadius * 180.0 / M_PI;
  y = std::atan(std::sinh(y / kSphereRadius)) * 180.0 / M_PI;
  x = lon;
}

void ShpImport2::ConvertMercator() {
  const auto convert = [this](_FPOINT& p) {
    if (mercator_ == 1) return SphericalMercatorInverse(p.x, p.y);
    // Ellipsoidal Mercator inverse through the conformal latitude.
    p.x = p.x / kSphereRadius * 180.0 / M_PI;
    p.y = LatitudeFromConformalT(std::exp(-p.y / kSphereRadius), kWorldEccentricity) * 180.0 / M_PI;
  };
  for (PointRec& r : points_) convert(r.p);
  for (PartRec& r : lines_) for (_FPOINT& p : r.vertices) convert(p);
  for (PartRec& r : rings_) for (_FPOINT& p : r.vertices) convert(p);
  coord_.Block().Type = 2;
  coord_.Block().Projection = 0;
}

void ShpImport2::ConvertPolarStereographic() {
  // A sphere of the authalic radius of GRS 80, centred on the pole.
  const double a = 6378137.0, f = 0.003352810681182319, e2 = 2 * f - f * f;
  const double radius = a * (1 - e2 / 6 - 17 * e2 * e2 / 360 - 67 * e2 * e2 * e2 / 3024);
  const double lat0 = (polar_ == 1 ? -90.0 : 90.0) * M_PI / 180;
  const double sinLat0 = std::sin(lat0), cosLat0 = std::cos(lat0);
  const bool north = polar_ == 2;
  // The input is taken as metres as read.
  unitScale_ = 1.0;
  const auto convert = [&](_FPOINT& p) {
    const double rho = std::hypot(p.x, p.y);
    double lat = lat0, lon = 0;
    if (rho >= 1e-10) {
      const double c = 2 * std::atan(rho / (2 * radius));
      lat = std::asin(std::cos(c) * sinLat0 + p.y * std::sin(c) * cosLat0 / rho);
      lon = north ? std::atan2(p.x, -p.y) : std::atan2(p.x, p.y);
    }
    p.x = lon * 57.29577951308232;
    p.y = lat * 57.29577951308232;
  };
  for (PointRec& r : points_) convert(r.p);
  for (PartRec& r : lines_) for (_FPOINT& p : r.vertices) convert(p);
  for (PartRec& r : rings_) for (_FPOINT& p : r.vertices) convert(p);
  coord_.Block().Type = 2;
}

