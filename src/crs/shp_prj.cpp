#include "crs/shp_prj.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

bool HasCode(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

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
  // WKT 1 writes AUTHORITY["EPSG","n"], WKT 2 ID["EPSG",n].
  size_t at = 0;
  while (true) {
    const size_t authority = upper.find("AUTHORITY[", at), id = upper.find("ID[", at);
    if (authority == std::string::npos && id == std::string::npos) break;
    size_t i = std::min(authority, id);
    if (i == id && i > 0 && std::isalnum(static_cast<unsigned char>(upper[i - 1]))) {
      at = i + 3;  // a longer key word ending in ID
      continue;
    }
    i += i == authority ? 10 : 3;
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

namespace {

// Upper case with blanks as underscores, character for character, so that
// "Transverse Mercator" (WKT 2) and "TRANSVERSE_MERCATOR" (WKT 1) read alike
// and a position in it is the same position in the original.
std::string Normalised(const std::string& text) {
  std::string out = Upper(text);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

// The number at `from` of the original (blanks skipped); false when none.
bool NumberAt(const std::string& original, size_t from, double* value) {
  while (from < original.size() && (original[from] == ' ' || original[from] == '\t')) ++from;
  if (from >= original.size()) return false;
  const char* begin = original.c_str() + from;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// PARAMETER["name",value] of the first of the names (normalised) present.
bool ParameterValue(const std::string& norm, const std::string& original, std::initializer_list<const char*> names,
                    double* value) {
  for (const char* name : names) {
    const std::string key = std::string("\"") + name + "\",";
    const size_t at = norm.find(key);
    if (at != std::string::npos && NumberAt(original, at + key.size(), value)) return true;
  }
  return false;
}

// The quoted name after the key word ("DATUM[", "SPHEROID["), normalised;
// empty when there is none.
std::string QuotedNameAfter(const std::string& norm, const char* key) {
  const size_t at = norm.find(key);
  if (at == std::string::npos) return {};
  size_t open = at + std::strlen(key);
  if (open >= norm.size() || norm[open] != '"') return {};
  const size_t close = norm.find('"', open + 1);
  if (close == std::string::npos) return {};
  return norm.substr(open + 1, close - open - 1);
}

// One bracketed node of a WKT text: its key word (upper case) and where it
// stands, from the key word to one past its closing bracket.
struct WktNode {
  std::string key;
  size_t begin = 0, open = 0, end = 0;
};

// The nodes directly inside text[from, to): key words followed by "[" or
// "(" at the outer level, quoted texts skipped. An unclosed node runs to
// `to`.
std::vector<WktNode> WktChildren(const std::string& text, size_t from, size_t to) {
  std::vector<WktNode> nodes;
  size_t i = from;
  size_t keyStart = std::string::npos;
  while (i < to) {
    const char c = text[i];
    if (c == '"') {
      const size_t close = text.find('"', i + 1);
      i = close == std::string::npos || close >= to ? to : close + 1;
      keyStart = std::string::npos;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      if (keyStart == std::string::npos) keyStart = i;
      ++i;
      continue;
    }
    if ((c == '[' || c == '(') && keyStart != std::string::npos) {
      WktNode node;
      node.key = Upper(text.substr(keyStart, i - keyStart));
      node.begin = keyStart;
      node.open = i;
      int depth = 0;
      size_t j = i;
      for (; j < to; ++j) {
        const char d = text[j];
        if (d == '"') {
          const size_t close = text.find('"', j + 1);
          if (close == std::string::npos || close >= to) {
            j = to;
            break;
          }
          j = close;
        } else if (d == '[' || d == '(') {
          ++depth;
        } else if ((d == ']' || d == ')') && --depth == 0) {
          break;
        }
      }
      node.end = j < to ? j + 1 : to;
      nodes.push_back(node);
      i = node.end;
      keyStart = std::string::npos;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') keyStart = std::string::npos;
    ++i;
  }
  return nodes;
}

bool IsHorizontalKey(const std::string& key) {
  static const char* const kKeys[] = {"PROJCS",      "GEOGCS",  "GEOCCS",        "PROJCRS", "PROJECTEDCRS",
                                      "GEOGCRS",     "GEODCRS", "GEOGRAPHICCRS", "GEODETICCRS"};
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

// The horizontal system of a text: a compound system's first horizontal
// part, a bound system's source, or the first horizontal node (ESRI writes
// a vertical system after it at the outer level); none found: the whole
// text, so that bare names are still read.
const WktNode* HorizontalNode(const std::string& text, const std::vector<WktNode>& nodes, WktNode* found, int depth) {
  if (depth > 4) return nullptr;
  for (const WktNode& n : nodes) {
    if (IsHorizontalKey(n.key)) {
      *found = n;
      return found;
    }
    if (n.key == "COMPD_CS" || n.key == "COMPOUNDCRS" || n.key == "BOUNDCRS" || n.key == "SOURCECRS") {
      const std::vector<WktNode> inner = WktChildren(text, n.open + 1, n.end);
      if (HorizontalNode(text, inner, found, depth + 1)) return found;
    }
  }
  return nullptr;
}

// Metres (linear) or degrees (angular) per unit of a unit node: by its name
// where it is a common one (hand-written texts give no trustworthy factor),
// else by its factor (metres or radians per unit).
bool UnitOfNode(const std::string& text, const WktNode& node, bool angular, double* value) {
  const std::string norm = Normalised(text.substr(node.open, node.end - node.open));
  std::string name;
  if (norm.size() > 1 && norm[1] == '"') {
    const size_t close = norm.find('"', 2);
    if (close != std::string::npos) name = norm.substr(2, close - 2);
  }
  auto named = [&name](const char* word) { return name.find(word) != std::string::npos; };
  if (angular) {
    if (named("DEGREE")) return *value = 1, true;
    if (named("SECOND")) return *value = 1.0 / 3600, true;
    if (named("MINUTE")) return *value = 1.0 / 60, true;
  } else {
    if (named("MILLI") || named("MILI")) return *value = 0.001, true;
    if (named("CENTI")) return *value = 0.01, true;
    if (named("KILO")) return *value = 1000, true;
    if (name == "METER" || name == "METRE" || name == "M") return *value = 1, true;
  }
  const size_t comma = text.find(',', node.open);
  double factor = 0;
  if (comma == std::string::npos || comma >= node.end || !NumberAt(text, comma + 1, &factor) || !(factor > 0))
    return false;
  *value = angular ? factor / kDegree : factor;
  return true;
}

// The unit of the horizontal system's own axes: its own UNIT (WKT 1),
// LENGTHUNIT or ANGLEUNIT (WKT 2), else that of its first axis; never the
// unit of its base system, of a vertical part or of an ellipsoidal height
// (LINUNIT).
bool AxisUnit(const std::string& text, const WktNode& system, bool angular, double* value) {
  const std::vector<WktNode> children = WktChildren(text, system.open + 1, system.end);
  const char* kind = angular ? "ANGLEUNIT" : "LENGTHUNIT";
  for (const WktNode& c : children)
    if (c.key == "UNIT" || c.key == kind) return UnitOfNode(text, c, angular, value);
  for (const WktNode& c : children) {
    if (c.key != "AXIS") continue;
    for (const WktNode& u : WktChildren(text, c.open + 1, c.end))
      if (u.key == "UNIT" || u.key == kind) return UnitOfNode(text, u, angular, value);
    break;
  }
  return false;
}

constexpr double kTokyoAxis = 6377397.155, kGrs80Axis = 6378137.0;

// The datum families the coordinate record holds, by datum name (without
// a "D_" prefix): 0 Tokyo, 1 JGD2000 (and WGS 84, ITRF 1994, an unnamed
// datum), 2 JGD2011, 3 JGD2024; -1 any other datum.
int DatumOfName(std::string name) {
  if (name.rfind("D_", 0) == 0) name = name.substr(2);
  auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
  if (has("JGD_2024") || has("JGD2024") || has("JAPANESE_GEODETIC_DATUM_2024")) return 3;
  if (has("JGD_2011") || has("JGD2011") || has("JAPANESE_GEODETIC_DATUM_2011")) return 2;
  if (has("JGD_2000") || has("JGD2000") || has("JAPANESE_GEODETIC_DATUM_2000")) return 1;
  // Tokyo 1892 (Korea's realisation) is a datum of its own.
  if (has("TOKYO")) return has("1892") ? -1 : 0;
  if (name.empty() || has("WGS_1984") || has("WGS_84") || has("WORLD_GEODETIC_SYSTEM_1984") || has("ITRF_1994") ||
      has("UNKNOWN") || has("UNNAMED") || has("NOT_SPECIFIED") || has("UNSPECIFIED") || has("SPHERE") ||
      has("GRS_1980") || has("GRS80"))
    return 1;
  return -1;
}

}  // namespace

int ShpPrj::ParseWkt(const std::u16string& wide, CoordInfo* info) {
  WgsKind = 0;
  Stereographic = 0;
  UtmSouth = 0;
  MercatorKind = 0;
  ProjectionKind = 0;
  OwnProjection = 0;
  TransverseMercator = 0;
  Geographic = 0;
  ForeignDatum = 0;
  PlaneZone = UtmZone = 0;
  LatitudeOfOrigin = CentralMeridian = FalseEasting = FalseNorthing = ScaleFactor = 0;
  StandardParallel1 = StandardParallel2 = LatitudeOfTrueScale = 0;
  SemiMajorAxis = Flattening = 0;
  LinearUnit = AngularUnit = 1;
  PrimeMeridianName.clear();
  PrimeMeridian = 0;
  Refusal.clear();
  SystemName.clear();
  Unplaceable = 0;
  DatumKnown = 0;
  converter_.reset();
  Text = wide;
  auto refuse = [this](const std::string& why) {
    Refusal = why;
    return 0;
  };
  // Only the horizontal system is read: the words, codes and units of a
  // vertical part or of a compound system's name are not its. A PROJJSON
  // text is read as the WKT that PROJ makes of it; white space between
  // tokens is dropped first.
  std::string whole = plat::ToUtf8(wide);
  if (PrjIsJson(whole)) {
    std::string wkt;
    if (!PrjJsonToWkt(whole, &wkt)) {
      Unplaceable = 1;
      SystemName = "PROJJSON";
      return refuse("PROJJSON の座標系を読めません");
    }
    whole = wkt;
  }
  whole = PrjCompactText(whole);
  WktNode horizontal;
  const bool split = HorizontalNode(whole, WktChildren(whole, 0, whole.size()), &horizontal, 0) != nullptr;
  const std::string original = split ? whole.substr(horizontal.begin, horizontal.end - horizontal.begin) : whole;
  if (split && horizontal.open + 1 < whole.size() && whole[horizontal.open + 1] == '"') {
    const size_t close = whole.find('"', horizontal.open + 2);
    if (close != std::string::npos) SystemName = whole.substr(horizontal.open + 2, std::min<size_t>(close - horizontal.open - 2, 200));
  }
  const std::string norm = Normalised(original);
  const std::vector<int> codes = PrjEpsgCodesInOrder(original);
  // The system's own code is the last one (WKT 1 and WKT 2 alike).
  const int ownCode = codes.empty() ? 0 : codes.back();
  auto has = [&norm](const char* word) { return norm.find(word) != std::string::npos; };

  const bool projected = has("PROJCS") || has("PROJCRS") || has("PROJECTEDCRS") || has("PROJECTION[") ||
                         has("CONVERSION[");
  MethodNamed = has("PROJECTION[") || has("METHOD[") ? 1 : 0;
  const bool geographic = has("GEOGCS") || has("GEOGCRS") || has("GEOGRAPHICCRS") || has("GEODCRS") ||
                          has("BASEGEOGCRS") || has("BASEGEODCRS");

  // The datum: its name, else the words of the whole text.
  std::string datumName = QuotedNameAfter(norm, "DATUM[");
  if (datumName.empty()) datumName = QuotedNameAfter(norm, "ENSEMBLE[");
  const int named = DatumOfName(datumName);
  bool datumKnown = false;
  if (has("JGD_2024") || has("JGD2024") || has("JAPANESE_GEODETIC_DATUM_2024")) {
    Datum = 3;
    datumKnown = true;
  } else if (has("JGD_2011") || has("JGD2011") || has("JAPANESE_GEODETIC_DATUM_2011")) {
    Datum = 2;
    datumKnown = true;
  } else if (has("JGD_2000") || has("JGD2000") || has("JAPANESE_GEODETIC_DATUM_2000")) {
    Datum = 1;
    datumKnown = true;
  } else if (ownCode == 3857 || (has("WEB") && original.find("メルカトル") != std::string::npos) ||
             has("PSEUDO_MERCATOR") || has("PSEUDO-MERCATOR") || has("WEB_MERCATOR") || has("WEB-MERCATOR") ||
             has("MERCATOR_AUXILIARY_SPHERE")) {
    Datum = 1;
    MercatorKind = 1;
    if (ownCode == 3857 || (has("WEB") && original.find("メルカトル") != std::string::npos)) ProjectionKind = 1;
    return 1;
  } else if (ownCode == 3395 || ownCode == 54004 || has("WORLD_MERCATOR") || has("WORLD-MERCATOR")) {
    Datum = 1;
    MercatorKind = 2;
    if (ownCode == 3395 || ownCode == 54004) ProjectionKind = 1;
    return 1;
  } else if (named == 0 || (datumName.empty() && has("TOKYO"))) {
    Datum = 0;
    datumKnown = true;
  } else if (named < 0) {
    ForeignDatum = 1;
  } else if (has("WGS_1984") || has("WGS_84") || has("WORLD_GEODETIC_SYSTEM_1984") || HasCode(codes, 4326) ||
             HasCode(codes, 6326)) {
    Datum = 1;
    WgsKind = 1;
    datumKnown = true;
  } else if (has("ITRF_1994")) {
    Datum = 1;
    WgsKind = 2;
    datumKnown = true;
  } else if (has("GRS_1980") || has("GRS80")) {
    Datum = 1;
    datumKnown = true;
  }
  ReadSpheroid(norm, original, &SemiMajorAxis, &Flattening);
  if (has("ELLIPSOID[") && SemiMajorAxis == 0) {
    const size_t at = norm.find("ELLIPSOID[");
    const size_t comma = norm.find(',', at);
    double a = 0, inverse = 0;
    if (comma != std::string::npos && NumberAt(original, comma + 1, &a)) {
      const size_t second = norm.find(',', comma + 1);
      if (second != std::string::npos && NumberAt(original, second + 1, &inverse)) {
        SemiMajorAxis = a;
        Flattening = inverse > 0 ? 1 / inverse : 0;
      }
    }
  }
  DatumKnown = !datumKnown ? 0 : Datum == 1 && (WgsKind || !(has("JGD_2000") || has("JGD2000") ||
                                                               has("JAPANESE_GEODETIC_DATUM_2000")))
                                  ? 2
                                  : 1;
  // A known datum on another ellipsoid is not that datum; a sphere is none
  // of the record's ellipsoids.
  bool otherEllipsoid = SemiMajorAxis > 0 && Flattening == 0;
  bool swappedEllipsoid = false;
  if (datumKnown && SemiMajorAxis > 0) {
    const double expected = Datum == 0 ? kTokyoAxis : kGrs80Axis;
    const double other = Datum == 0 ? kGrs80Axis : kTokyoAxis;
    if (std::fabs(SemiMajorAxis - expected) > 0.5) {
      // The other of the two ellipsoids may carry a transverse Mercator of
      // its own (decided below); anything else is another datum.
      if (std::fabs(SemiMajorAxis - other) <= 0.5) swappedEllipsoid = true;
      else ForeignDatum = 1;
    }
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
  // Units: metres per linear unit of the projected axes, degrees per angular
  // unit of the geographic ones.
  if (split) {
    const WktNode system{horizontal.key, 0, horizontal.open - horizontal.begin, original.size()};
    AxisUnit(original, system, !projected, projected ? &LinearUnit : &AngularUnit);
  }
  // The prime meridian in degrees: WKT 1 (GDAL's and ESRI's) writes degrees,
  // WKT 2 its own ANGLEUNIT, else the system's angular unit.
  bool primeUnitKnown = true;
  std::vector<std::string> prime;
  if (PrjFindValue(original, "PRIMEM", &prime) >= 2) {
    // The name as written (blanks inside its quotes kept), then the pieces
    // after it.
    const size_t open = norm.find("PRIMEM[") + 7;
    const size_t close = open < original.size() && original[open] == '"' ? original.find('"', open + 1)
                                                                            : std::string::npos;
    if (close != std::string::npos) {
      prime.clear();
      PrjFindValue(original.substr(close), "\"", &prime);
      prime.insert(prime.begin(), original.substr(open, close - open + 1));
    }
    PrimeMeridianName = prime[0];
    PrimeMeridian = prime.size() >= 2 ? std::strtod(prime[1].c_str(), nullptr) : 0;
    const bool wkt2 = has("GEOGCRS") || has("GEODCRS") || has("PROJCRS") || has("GEOGRAPHICCRS") ||
                      has("GEODETICCRS") || has("PROJECTEDCRS");
    if (prime.size() >= 4 && (Upper(prime[2]).rfind("ANGLEUNIT[", 0) == 0 || Upper(prime[2]).rfind("UNIT[", 0) == 0)) {
      const double radians = std::strtod(prime[3].c_str(), nullptr);
      if (radians > 0) PrimeMeridian *= radians / kDegree;
      else primeUnitKnown = false;
    } else if (wkt2 && !projected) {
      PrimeMeridian *= AngularUnit;
    } else if (wkt2 && std::fabs(PrimeMeridian) > 1e-12) {
      primeUnitKnown = false;  // the base system's unit is not read here
    }
    if (std::fabs(PrimeMeridian) < 1e-12) PrimeMeridian = 0;
  }

  // The projection parameters under the names of ESRI, GDAL and WKT 2.
  const std::string& o = original;
  ParameterValue(norm, o,
                 {"LATITUDE_OF_ORIGIN", "LATITUDE_OF_NATURAL_ORIGIN", "LATITUDE_OF_FALSE_ORIGIN", "LATITUDE_OF_CENTER",
                  "LATITUDE_OF_CENTRE", "LATITUDE_OF_PROJECTION_CENTRE"},
                 &LatitudeOfOrigin);
  ParameterValue(norm, o,
                 {"CENTRAL_MERIDIAN", "LONGITUDE_OF_NATURAL_ORIGIN", "LONGITUDE_OF_FALSE_ORIGIN", "LONGITUDE_OF_ORIGIN",
                  "LONGITUDE_OF_CENTER", "LONGITUDE_OF_CENTRE", "LONGITUDE_OF_PROJECTION_CENTRE",
                  "STRAIGHT_VERTICAL_LONGITUDE_FROM_POLE"},
                 &CentralMeridian);
  ParameterValue(norm, o, {"FALSE_EASTING", "EASTING_AT_FALSE_ORIGIN", "EASTING_AT_PROJECTION_CENTRE"},
                 &FalseEasting);
  ParameterValue(norm, o, {"FALSE_NORTHING", "NORTHING_AT_FALSE_ORIGIN", "NORTHING_AT_PROJECTION_CENTRE"},
                 &FalseNorthing);
  ParameterValue(norm, o, {"SCALE_FACTOR", "SCALE_FACTOR_AT_NATURAL_ORIGIN", "SCALE_FACTOR_AT_PROJECTION_CENTRE"},
                 &ScaleFactor);
  ParameterValue(norm, o, {"STANDARD_PARALLEL_1", "LATITUDE_OF_1ST_STANDARD_PARALLEL"}, &StandardParallel1);
  ParameterValue(norm, o, {"STANDARD_PARALLEL_2", "LATITUDE_OF_2ND_STANDARD_PARALLEL"}, &StandardParallel2);
  const bool scaleNamed = has("\"SCALE_FACTOR") || has("\"SCALE_FACTOR_AT_NATURAL_ORIGIN\"") ||
                          has("\"SCALE_FACTOR_AT_PROJECTION_CENTRE\"");
  // A projection's longitudes count from its prime meridian: from here on
  // they count from Greenwich.
  if (projected && PrimeMeridian != 0 && primeUnitKnown) {
    CentralMeridian += PrimeMeridian;
    if (CentralMeridian > 180) CentralMeridian -= 360;
    if (CentralMeridian <= -180) CentralMeridian += 360;
  }

  bool found = false;
  bool unsupported = false;
  if (has("TRANSVERSE_MERCATOR") && !has("SOUTH_ORIENTATED") && !has("SOUTH_ORIENTED")) {
    TransverseMercator = 1;
    OwnProjection = 1;
    CoordType = 1;
    found = true;
    // The parameters decide, whatever the text's name says.
    if (FalseEasting == 0 && FalseNorthing == 0 && std::fabs(ScaleFactor - 0.9999) < 1e-12 &&
        PlaneZoneForPoint(_FPOINT(CentralMeridian, LatitudeOfOrigin), nullptr, 999) > 0) {
      PlaneZone = PlaneZoneForPoint(_FPOINT(CentralMeridian, LatitudeOfOrigin), nullptr, 999);
      OwnProjection = 0;
    } else if (FalseEasting == 0 && FalseNorthing == 0) {
      // An origin of its own: the record's own transverse Mercator.
      ProjectionKind = 2;
      OwnProjection = 0;
    } else if (FalseEasting == 500000 && ScaleFactor == 0.9996 && LatitudeOfOrigin == 0 &&
               (FalseNorthing == 0 || FalseNorthing == 10000000) && std::fmod(CentralMeridian + 183, 6) == 0 &&
               CentralMeridian > -180 && CentralMeridian < 180) {
      // A UTM zone by its parameters, whatever its name.
      UtmZone = static_cast<int>((CentralMeridian + 183) / 6);
      UtmSouth = FalseNorthing == 10000000 ? 1 : 0;
      OwnProjection = 0;
    }
    if (OwnProjection == 1) {
      // A transverse Mercator with offsets of its own: its converter turns
      // points into degrees, but the record holds no such system.
      Refusal = "独自の偽原点をもつ横メルカトル図法は座標系として保持できません";
    }
  } else if (has("JAPAN_ZONE_") && !has("PROJECTION[") && !has("METHOD[")) {
    const int zone = IntegerAfter(norm, "JAPAN_ZONE_", nullptr);
    if (zone >= 1 && zone <= 19) {
      CoordType = 1;
      PlaneZone = zone;
      found = true;
    }
  } else if (char next = 0; IntegerAfter(norm, "UTM_ZONE_", &next) >= 1 && !has("PROJECTION[") && !has("METHOD[")) {
    const int utm = IntegerAfter(norm, "UTM_ZONE_", &next);
    if (utm <= 60) {
      CoordType = 1;
      UtmZone = utm;
      UtmSouth = next == 'S' ? 1 : 0;
      found = true;
    }
  } else if (has("STEREOGRAPHIC")) {
    // Polar stereographic: the straight vertical longitude and the latitude
    // of true scale (or the scale at the pole) decide the metres.
    const bool polar = has("POLAR_STEREOGRAPHIC") || has("STEREOGRAPHIC_NORTH_POLE") ||
                       has("STEREOGRAPHIC_SOUTH_POLE") || std::fabs(std::fabs(LatitudeOfOrigin) - 90) < 1e-9;
    if (polar) {
      double trueScale = 0;
      if (ParameterValue(norm, o, {"LATITUDE_OF_STANDARD_PARALLEL", "STANDARD_PARALLEL_1"}, &trueScale)) {
        LatitudeOfTrueScale = trueScale;
      } else if (std::fabs(LatitudeOfOrigin) < 90 - 1e-9) {
        LatitudeOfTrueScale = LatitudeOfOrigin;  // GDAL's WKT 1 of variant B
      } else {
        LatitudeOfTrueScale = LatitudeOfOrigin < 0 ? -90 : 90;
      }
      const bool south = has("SOUTH_POLE") || LatitudeOfTrueScale < 0 || LatitudeOfOrigin < 0;
      Stereographic = south ? 1 : 2;
      if (std::fabs(LatitudeOfOrigin) < 90 && (ScaleFactor == 0 || ScaleFactor == 1)) LatitudeOfOrigin = south ? -90 : 90;
      if (ScaleFactor == 0) ScaleFactor = 1;
      CoordType = 2;
    }
    unsupported = true;
    Refusal = polar ? "極ステレオ図法は座標系として保持できません"
                    : "斜軸ステレオ図法は座標系として保持できません";
  } else if (has("LAMBERT_CONFORMAL") || has("LAMBERT_CONIC_CONFORMAL")) {
    OwnProjection = 2;
    CoordType = 2;
    if (has("1SP") && StandardParallel1 == 0) StandardParallel1 = StandardParallel2 = LatitudeOfOrigin;
    unsupported = true;
    Refusal = "ランベルト正角円錐図法は座標系として保持できません";
  } else if (has("LAMBERT_AZIMUTHAL_EQUAL_AREA")) {
    OwnProjection = 3;
    CoordType = 2;
    unsupported = true;
    Refusal = "ランベルト正積方位図法は座標系として保持できません";
  } else if (has("ALBERS")) {
    OwnProjection = 5;
    CoordType = 2;
    unsupported = true;
    Refusal = "アルベルス正積円錐図法は座標系として保持できません";
  } else if (projected && (has("PROJECTION[") || has("METHOD["))) {
    unsupported = true;
    Refusal = "投影法 " + QuotedNameAfter(norm, has("PROJECTION[") ? "PROJECTION[" : "METHOD[") +
              " は座標系として保持できません";
  } else if (!projected && (geographic || HasCode(codes, 4326) || HasCode(codes, 4612) || HasCode(codes, 6668) ||
                            HasCode(codes, 4301))) {
    CoordType = 2;
    Geographic = 1;
    found = true;
  }
  // The projected system's own authority code names the zone when neither
  // the words nor the parameters do.
  if (!found && !unsupported && !ForeignDatum) {
    CoordBlock block{};
    int south = 0;
    if (ownCode && ApplyGeoKeyCodeToBlock(block, ownCode, 0, 0, Datum, south) == 1) {
      CoordType = 1;
      PlaneZone = block.RectKei;
      UtmZone = block.UtmZone;
      UtmSouth = south;
      if (!datumKnown) {
        Datum = block.JGD;
        datumKnown = true;
      }
      found = true;
    }
  }
  // A scale factor of 0 is no projection at all.
  if (((TransverseMercator && !unsupported) || scaleNamed) && ScaleFactor <= 0) {
    Unplaceable = 1;
    return refuse("縮尺係数が 0 です");
  }
  if (OwnProjection == 1 && SemiMajorAxis > 0 && Flattening > 0) {
    converter_ = std::make_unique<UtmConverter>();
    converter_->SetParameters(SemiMajorAxis, Flattening, LatitudeOfOrigin * kDegree, CentralMeridian * kDegree,
                              FalseEasting, FalseNorthing, ScaleFactor);
  }
  // The other datum's ellipsoid under anything but the own projection is
  // another datum.
  if (swappedEllipsoid && ProjectionKind != 2) {
    ForeignDatum = 1;
    return refuse("測地系 " + datumName + " が別の測地系の楕円体に載っています");
  }
  if (ForeignDatum) {
    return refuse("測地系 " + (datumName.empty() ? std::string("(名前なし)") : datumName) +
                  " は日本測地系・JGD2000・JGD2011・JGD2024・WGS 84 のいずれでもありません");
  }
  if (unsupported || !found) {
    if (!found && Refusal.empty()) Refusal = "保持できる座標系が見つかりません";
    return 0;
  }
  if (otherEllipsoid) return refuse("球面上の座標は座標系として保持できません");
  if (CoordType == 1 && std::fabs(LinearUnit - 1) > 1e-12)
    return refuse("単位が " + std::to_string(LinearUnit) + " m で、メートルではありません");
  if (CoordType == 2 && std::fabs(AngularUnit - 1) > 1e-9)
    return refuse("単位が " + std::to_string(AngularUnit) + " 度で、度ではありません");
  if (PrimeMeridian != 0 && (!primeUnitKnown || (CoordType == 2 && !AcceptPrimeMeridian))) {
    Unplaceable = primeUnitKnown ? 0 : 1;
    return refuse("本初子午線 " + PrimeMeridianName + " の経度をグリニッジからの経度に直せません");
  }
  if (info != nullptr) {
    if (datumKnown) info->SetDatum(Datum);
    info->SetCoordType(CoordType);
    CoordBlock& b = info->Block();
    b.RectKei = PlaneZone;
    b.UtmZone = UtmZone;
    b.Projection = ProjectionKind;
    // The own projection's ellipsoid: its datum's, or the other one the
    // text names.
    b.iEP = (b.JGD != 0) != swappedEllipsoid ? 1 : 0;
    b.OrgPos = _FPOINT(CentralMeridian, LatitudeOfOrigin);
    b.MO = ScaleFactor;
    b.Wgs84 = static_cast<uint8_t>(datumKnown && Datum == 1 ? WgsKind : 0);
    // The zone's converters follow the fields just set.
    info->Recompute();
  }
  return datumKnown ? 2 : 1;
}
