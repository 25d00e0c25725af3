// Shapefile reader: the coordinate system named by the .prj text (datum,
// plane zone, UTM zone, degrees, the Mercator kinds, the unit), and the
// conversion of Web and World Mercator coordinates into degrees.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "exchange/shp_import.h"
#include "foundation/qy_split_path.h"

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The number after a marker ("JAPAN_ZONE_", "UTM_ZONE_"), 0 when none.
int NumberAfter(const std::string& text, const char* marker) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  return std::atoi(text.c_str() + at + std::char_traits<char>::length(marker));
}

bool HasEpsg(const std::string& text, int code) {
  const std::string key = "AUTHORITY[\"EPSG\",";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t p = at + key.size();
    while (p < text.size() && (text[p] == '"' || text[p] == ' ')) ++p;
    if (std::atoi(text.c_str() + p) == code) return true;
  }
  return false;
}

constexpr double kSphereRadius = 6378137.0;
constexpr double kWorldEccentricity = 0.0818191908426215;  // WGS 84

}  // namespace

int ShpImport2::ReadPrj(const std::u16string& shpPath) {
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
  if (Has(text, "JGD_2000") || Has(text, "JGD2000")) block.JGD = 1, decided = true;
  else if (Has(text, "JGD_2011") || Has(text, "JGD2011")) block.JGD = 2, decided = true;
  else if (Has(text, "JGD_2024") || Has(text, "JGD2024")) block.JGD = 3, decided = true;
  else if (HasEpsg(text, 3857)) {
    block.JGD = 1, block.Projection = 1, mercator_ = 1;
    return 1;
  } else if (HasEpsg(text, 3395) || HasEpsg(text, 54004)) {
    block.JGD = 1, block.Projection = 1, mercator_ = 2;
    return 1;
  } else if (HasEpsg(text, 6326) || HasEpsg(text, 4326)) {
    block.JGD = 1, block.Type = 2;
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
  const int zone = NumberAfter(text, "JAPAN_ZONE_");
  if (zone >= 1 && zone <= 19) {
    block.Type = 1, block.RectKei = zone, block.UtmZone = 0, decided = true;
  } else if (!decided || Has(text, "UTM_ZONE_")) {
    const int utm = NumberAfter(text, "UTM_ZONE_");
    if (utm >= 1 && utm <= 60) block.Type = 1, block.RectKei = 0, block.UtmZone = utm, decided = true;
  }
  if (!decided && Has(text, "STEREOGRAPHIC")) {
    polar_ = Has(text, "SOUTH") ? 1 : 2;
    block.Type = 2;
    decided = true;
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
    if (Has(rest, "DEGREE")) unitScale_ = 1, block.Type = 2, decided = true;
    else if (Has(rest, "SECOND")) unitScale_ = 1.0 / 3600, block.Type = 2, decided = true;
  }
  return decided ? 1 : 0;
}

void ShpImport2::ConvertMercator() {
  const auto convert = [this](_FPOINT& p) {
    const double lon = p.x / kSphereRadius * 180.0 / M_PI;
    double lat;
    if (mercator_ == 1) {
      lat = std::atan(std::sinh(p.y / kSphereRadius)) * 180.0 / M_PI;
    } else {
      // Ellipsoidal Mercator inverse by iteration on the isometric latitude.
      const double t = std::exp(-p.y / kSphereRadius);
      double phi = M_PI / 2 - 2 * std::atan(t);
      for (int i = 0; i < 15; ++i) {
        const double es = kWorldEccentricity * std::sin(phi);
        phi = M_PI / 2 - 2 * std::atan(t * std::pow((1 - es) / (1 + es), kWorldEccentricity / 2));
      }
      lat = phi * 180.0 / M_PI;
    }
    p.x = lon;
    p.y = lat;
  };
  for (PointRec& r : points_) convert(r.p);
  for (PartRec& r : lines_) for (_FPOINT& p : r.vertices) convert(p);
  for (PartRec& r : rings_) for (_FPOINT& p : r.vertices) convert(p);
  coord_.Block().Type = 2;
  coord_.Block().Projection = 0;
}

void ShpImport2::SetExtent() { coord_.Recompute(); }
