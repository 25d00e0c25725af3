// The side files of a Shapefile set: .prj (ESRI well-known text of the
// layer's coordinate system), .shp.xml (metadata the layer carries) and .cpg
// (the attribute file's code page).
#include <algorithm>
#include <cstdio>
#include <memory>

#include "crs/coord_info.h"
#include "crs/plane_converter.h"
#include "exchange/exchange_file.h"
#include "exchange/shp_export.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_object.h"

namespace {

constexpr size_t kMaxPrjBytes = 8192;

const char kGeographic[] = R"(GEOGCS["%s",DATUM["%s",SPHEROID["%s",%s,%s]],PRIMEM["Greenwich",0.0],UNIT["%s",%s]])";
const char kUtm[] =
    R"(PROJCS["%s_%d%c",GEOGCS["%s",DATUM["%s",SPHEROID["%s",%s,%s]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],)"
    R"(PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",%d.0],PARAMETER["Scale_Factor",0.9996],)"
    R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["%s",%s]])";
const char kPlaneZone[] =
    R"(PROJCS["%s_%d",GEOGCS["%s",DATUM["%s",SPHEROID["%s",%s,%s]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",0.0],)"
    R"(PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",%s],PARAMETER["Scale_Factor",0.9999],)"
    R"(PARAMETER["Latitude_Of_Origin",%s],UNIT["%s",%s]])";
// The own transverse Mercator carries a projected-system header of its own
// name, so that the text is one balanced PROJCS.
const char kOwnTm[] =
    R"(PROJCS["Transverse_Mercator",GEOGCS["%s",DATUM["%s",SPHEROID["%s",%s,%s]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",0.0],)"
    R"(PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",%s],PARAMETER["Scale_Factor",%s],)"
    R"(PARAMETER["Latitude_Of_Origin",%s],UNIT["%s",%s]])";
const char kWorldMercator[] =
    R"(PROJCS["WGS 84 / World Mercator",GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,)"
    R"(AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],)"
    R"(UNIT["degree",0.01745329251994328,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","4326"]],)"
    R"(UNIT["metre",1,AUTHORITY["EPSG","9001"]],PROJECTION["Mercator_1SP"],PARAMETER["central_meridian",0],)"
    R"(PARAMETER["scale_factor",1],PARAMETER["false_easting",0],PARAMETER["false_northing",0],)"
    R"(AUTHORITY["EPSG","3395"],AXIS["Easting",EAST],AXIS["Northing",NORTH]])";
const char kWebMercator[] =
    R"(PROJCS["WGS_1984_Web_Mercator_Auxiliary_Sphere",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
    R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Mercator_Auxiliary_Sphere"],PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",0.0],PARAMETER["Standard_Parallel_1",0.0],)"
    R"(PARAMETER["Auxiliary_Sphere_Type",0.0],UNIT["Meter",1.0]])";

struct DatumNames {
  const char* geographic;
  const char* datum;
  const char* utm;
  const char* zone;
};
const DatumNames kDatums[4] = {
    {"GCS_Tokyo", "D_Tokyo", "Tokyo_UTM_Zone", "Japan_Zone"},
    {"GCS_JGD_2000", "D_JGD_2000", "JGD_2000_UTM_Zone", "JGD2000_Japan_Zone"},
    {"GCS_JGD_2011", "D_JGD_2011", "JGD_2011_UTM_Zone", "JGD2011_Japan_Zone"},
    {"GCS_JGD_2024", "D_JGD_2024", "JGD_2024_UTM_Zone", "JGD2024_Japan_Zone"},
};

struct Spheroid {
  const char* name;
  const char* semiMajor;
  const char* inverseFlattening;
};
const Spheroid kWgs84Spheroid = {"WGS_1984", "6378137.0", "298.257223563"};
const Spheroid kGrs80 = {"GRS_1980", "6378137.0", "298.257222101"};
const Spheroid kBessel = {"Bessel_1841", "6377397.155", "299.1528128"};

struct Units {
  const char* angularName;
  const char* angular;
  const char* linearName;
  const char* linear;
};
Units UnitsOfScale(int scale) {
  switch (scale) {
    case 3600:
      return {"Second", "4.8481368110953611111111111111111e-6", "Meter", "1.0"};
    case 1000:
      return {"Degree", "0.0174532925199433", "Millimeter", "0.001"};
    case 100:
      return {"Degree", "0.0174532925199433", "Centimeter", "0.01"};
    default:
      return {"Degree", "0.0174532925199433", "Meter", "1.0"};
  }
}

// "%.<n>f" without trailing zeros and a trailing point.
std::string TidyNumber(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  std::string out(kMaxPrjBytes, '\0');
  const int n = std::snprintf(out.data(), out.size(), format, args...);
  out.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), kMaxPrjBytes - 1));
  return out;
}

int WriteBytes(const std::u16string& path, const std::string& bytes) {
  ExchangeFile file;
  if (!file.Create(path)) return 0;
  file.Write(bytes.data(), bytes.size());
  return file.Close();
}

}  // namespace

std::string ShpExport::BuildPrjText(OrvLayer* layer) {
  CoordInfo coords;
  coords.SetBlock(layer->GetBlock());
  if (coords.IsPaper()) return {};
  wgs84_ = layer->GetParamInt(u"WGS84", 0);
  if (wgs84_ == 0) wgs84_ = CoordBlockWgs84(coords.GetBlock());
  if (mercatorMode_ != 0) {
    if (!mercatorPrj_.empty()) return mercatorPrj_.substr(0, kMaxPrjBytes);
    return mercatorMode_ == 2 ? kWorldMercator : kWebMercator;
  }
  const int datum = std::clamp<int>(coords.GetBlock().JGD, 0, 3);
  const DatumNames& names = kDatums[datum];
  const bool tokyo = datum == 0;
  const Units units = UnitsOfScale(scale_);
  if (coords.IsDegrees()) {
    const char* geographic = names.geographic;
    const char* datumName = names.datum;
    Spheroid spheroid = tokyo ? kBessel : kGrs80;
    // The WGS 84 and ITRF 1994 names stand for the JGD datums' degrees; the
    // Tokyo datum's degrees are its own whatever the flag.
    if (tokyo) {
    } else if (wgs84_ == 2) {
      geographic = "GCS_ITRF_1994";
      datumName = "D_ITRF_1994";
      spheroid = kGrs80;
    } else if (wgs84_ == 1) {
      geographic = "GCS_WGS_1984";
      datumName = "D_WGS_1984";
      spheroid = kWgs84Spheroid;
    }
    return Format(kGeographic, geographic, datumName, spheroid.name, spheroid.semiMajor, spheroid.inverseFlattening,
                  units.angularName, units.angular);
  }
  if (coords.IsUtm()) {
    QyDRect rect;
    coords.GetBoundingRect(&rect);
    _FPOINT lonLat;
    coords.ToLonLat(_FPOINT(rect.CenterX(), rect.CenterY()), lonLat);
    const int zone = coords.GetUtmZone();
    const bool japan = zone >= 51 && zone <= 55 && lonLat.y >= 20 && lonLat.y < 50;
    // The Tokyo datum keeps its names and Bessel's ellipsoid everywhere; the
    // JGD datums outside Japan (or flagged WGS 84) are WGS 84's zones.
    const bool local = tokyo || (wgs84_ == 0 && japan);
    const Spheroid spheroid = tokyo ? kBessel : local ? kGrs80 : kWgs84Spheroid;
    // Southern northings are written as the record holds them, below 0 with
    // no false northing: that is the northern zone's system, and so named.
    return Format(kUtm, local ? names.utm : "WGS_1984_UTM_Zone", zone, 'N', local ? names.geographic : "GCS_WGS_1984",
                  local ? names.datum : "D_WGS_1984", spheroid.name, spheroid.semiMajor, spheroid.inverseFlattening,
                  6 * zone - 183, units.linearName, units.linear);
  }
  const int conversion = coords.GetGeoConversionKind(1);
  if (conversion == 1) {
    const int zone = coords.GetRectKei();
    _FPOINT origin;
    if (!PlaneZoneOriginDegrees(zone, &origin)) return {};
    const Spheroid spheroid = tokyo ? kBessel : kGrs80;
    return Format(kPlaneZone, names.zone, zone, names.geographic, names.datum, spheroid.name, spheroid.semiMajor,
                  spheroid.inverseFlattening, TidyNumber(origin.x, 15).c_str(), TidyNumber(origin.y, 15).c_str(),
                  units.linearName, units.linear);
  }
  if (conversion == 2) {
    const CoordBlock& block = coords.GetBlock();
    // The projection's ellipsoid is that of its flag iEP, which may be the
    // other datum's (GRS 1980 under the Tokyo datum): the text names the
    // datum and that ellipsoid, as GDAL reads them back.
    const Spheroid spheroid = block.iEP != 0 ? kGrs80 : kBessel;
    return Format(kOwnTm, names.geographic, names.datum, spheroid.name, spheroid.semiMajor, spheroid.inverseFlattening,
                  TidyNumber(block.OrgPos.x, 13).c_str(), TidyNumber(block.MO, 6).c_str(),
                  TidyNumber(block.OrgPos.y, 13).c_str(), units.linearName, units.linear);
  }
  return {};
}

int ShpExport::WritePrj(const std::u16string& path, OrvLayer* layer) {
  const std::string text = BuildPrjText(layer);
  if (text.empty()) return 0;
  return WriteBytes(path, text);
}

int ShpExport::WriteShpXml(const std::u16string& path, OrvLayer* layer) {
  QyXmlObject* object = layer ? layer->GetXmlObject() : nullptr;
  if (!object) return 0;
  QyXmlObject* node = object;
  std::u16string name = object->GetName();
  for (char16_t& c : name)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if (name != u"ESRI_SHP") node = object->FindChild(u"ESRI_SHP");
  if (!node || node->GetChildCount() < 1) return 0;
  return node->GetChild(0)->SaveXmlFile(path, 0);
}

int ShpExport::WriteCpg(const std::u16string& path, const char* name) { return WriteBytes(path, name ? name : "UTF-8"); }
