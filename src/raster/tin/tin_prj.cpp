// ESRI well-known text of the TIN's coordinate systems.
#include "raster/tin/tin_prj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crs/coord_info.h"
#include "crs/plane_converter.h"

namespace {

struct DatumText {
  const char* zonePrefix;  // projected name of a plane zone, before "_<zone>"
  const char* utmPrefix;   // projected name of a UTM zone, before "_<zone>N"
  const char* geographic;
  const char* datum;
  const char* spheroid;
  const char* semiMajor;
  const char* inverseFlattening;
};

// By the datum byte: Tokyo, JGD2000, JGD2011, JGD2024.
const DatumText kDatums[4] = {
    {"Japan_Zone", "Tokyo_UTM_Zone", "GCS_Tokyo", "D_Tokyo", "Bessel_1841", "6377397.155", "299.1528128"},
    {"JGD2000_Japan_Zone", "JGD_2000_UTM_Zone", "GCS_JGD_2000", "D_JGD_2000", "GRS_1980", "6378137.0", "298.257222101"},
    {"JGD2011_Japan_Zone", "JGD_2011_UTM_Zone", "GCS_JGD_2011", "D_JGD_2011", "GRS_1980", "6378137.0", "298.257222101"},
    {"JGD2024_Japan_Zone", "JGD_2024_UTM_Zone", "GCS_JGD_2024", "D_JGD_2024", "GRS_1980", "6378137.0", "298.257222101"},
};

// At most `decimals` decimals, trailing zeros and a trailing point dropped.
std::string Compact(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::string Geographic(const DatumText& d) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "GEOGCS[\"%s\",DATUM[\"%s\",SPHEROID[\"%s\",%s,%s]],PRIMEM[\"Greenwich\",0.0],"
                "UNIT[\"Degree\",0.0174532925199433]]",
                d.geographic, d.datum, d.spheroid, d.semiMajor, d.inverseFlattening);
  return buffer;
}

std::string TransverseMercator(const std::string& name, const DatumText& d, const std::string& falseEasting,
                               const std::string& meridian, const char* scale, const std::string& latitude) {
  return "PROJCS[\"" + name + "\"," + Geographic(d) +
         ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\"," + falseEasting +
         "],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\"," + meridian +
         "],PARAMETER[\"Scale_Factor\"," + scale + "],PARAMETER[\"Latitude_Of_Origin\"," + latitude +
         "],UNIT[\"Meter\",1.0]]";
}

// The decimal integer right after the key word, or -1.
int NumberAfter(const std::string& text, const char* key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  const char* digits = text.c_str() + at + std::strlen(key);
  if (*digits < '0' || *digits > '9') return -1;
  return std::atoi(digits);
}

// The number after the comma that follows the quoted key, when there is one.
bool ValueAfter(const std::string& text, const char* key, double* value) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const size_t comma = text.find(',', at);
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str() + comma + 1, &end);
  return end != text.c_str() + comma + 1;
}

}  // namespace

std::string TinBuildPrjText(CoordInfo& system) {
  const CoordBlock& block = system.GetBlock();
  const DatumText& d = kDatums[std::min<int>(block.JGD, 3)];
  if (system.IsDegrees()) return Geographic(d);
  if (system.IsUtm()) {
    const int zone = block.UtmZone;
    if (zone < 1 || zone > 60) return {};
    return TransverseMercator(std::string(d.utmPrefix) + "_" + std::to_string(zone) + "N", d, "500000.0",
                              Compact(zone * 6.0 - 183.0, 1), "0.9996", "0.0");
  }
  if (system.IsCoordType(kCoordPlane)) {
    _FPOINT origin;
    if (!PlaneZoneOrigin(block.RectKei, &origin)) return {};
    const double toDegrees = 180.0 / M_PI;
    return TransverseMercator(std::string(d.zonePrefix) + "_" + std::to_string(block.RectKei), d, "0.0",
                              Compact(origin.x * toDegrees, 13), "0.9999", Compact(origin.y * toDegrees, 1));
  }
  return {};
}

void TinApplyPrjText(const std::string& raw, CoordBlock* block) {
  std::string text = raw.substr(0, std::min<size_t>(raw.find('\0'), raw.size()));
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  auto has = [&](const char* key) { return text.find(key) != std::string::npos; };
  if (has("JGD_2024") || has("JGD2024"))
    block->JGD = 3;
  else if (has("JGD_2011") || has("JGD2011"))
    block->JGD = 2;
  else if (has("JGD_2000") || has("JGD2000") || has("WGS_1984") || has("WGS 1984"))
    block->JGD = 1;
  else if (has("TOKYO"))
    block->JGD = 0;
  if (has("JAPAN_ZONE_")) {
    const int zone = NumberAfter(text, "JAPAN_ZONE_");
    if (zone >= 1 && zone <= 19) {
      block->Type = kCoordPlane;
      block->RectKei = zone;
    }
    return;
  }
  if (has("UTM_ZONE_")) {
    const int zone = NumberAfter(text, "UTM_ZONE_");
    if (zone >= 1 && zone <= 60) {
      block->Type = kCoordPlane;
      block->RectKei = 0;
      block->UtmZone = zone;
    }
    return;
  }
  block->Type = kCoordDegrees;
  double latitude, meridian;
  if (ValueAfter(text, "\"LATITUDE_OF_ORIGIN\"", &latitude) && ValueAfter(text, "\"CENTRAL_MERIDIAN\"", &meridian)) {
    _FPOINT origin;
    const int zone = PlaneZoneForPoint(_FPOINT(meridian, latitude), &origin, 0);
    if (zone > 0) {
      block->Type = kCoordPlane;
      block->RectKei = zone;
    }
  }
}
