// ESRI well-known text of the TIN's coordinate systems.
#include "raster/tin/tin_prj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crs/coord_info.h"
#include "crs/plane_converter.h"
#include "crs/shp_prj.h"
#include "platform/plat_utf8.h"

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
  const std::string text = raw.substr(0, std::min<size_t>(raw.find('\0'), raw.size()));
  CoordInfo system;
  system.SetBlock(*block);
  ShpPrj prj;
  if (prj.ParseWkt(plat::FromUtf8(text), &system) != 0) {
    *block = system.GetBlock();
    return;
  }
  // A text the reader does not take as a whole: the datum it names still
  // applies, and an origin given without a projection method is the plane
  // zone nearest to it. A method the record cannot hold (Lambert, Albers,
  // an own transverse Mercator) leaves type and zones as they were.
  if (prj.DatumKnown && !prj.ForeignDatum) block->JGD = static_cast<uint8_t>(prj.Datum);
  if (prj.MethodNamed || prj.ForeignDatum || (prj.CentralMeridian == 0 && prj.LatitudeOfOrigin == 0)) return;
  _FPOINT origin;
  if (const int zone = PlaneZoneForPoint(_FPOINT(prj.CentralMeridian, prj.LatitudeOfOrigin), &origin, 0); zone > 0) {
    block->Type = kCoordPlane;
    block->RectKei = zone;
    block->UtmZone = 0;
  }
}
