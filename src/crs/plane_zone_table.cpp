#include "crs/plane_zone_table.h"

#include <cmath>

PlaneZoneTable::PlaneZoneTable() {
  for (int zone = 0; zone < 19; ++zone) {
    groups_[0][zone] = PlaneConverter(PlaneConverter::kToLonLat);
    groups_[1][zone] = PlaneConverter(PlaneConverter::kToLonLat);
    groups_[2][zone] = PlaneConverter(PlaneConverter::kToPlane);
    groups_[3][zone] = PlaneConverter(PlaneConverter::kToPlane);
  }
  SetAllZones();
}

void PlaneZoneTable::SetAllZones() {
  for (int zone = 1; zone <= 19; ++zone) {
    groups_[0][zone - 1].SetZoneToLonLat(zone, 0);
    groups_[1][zone - 1].SetZoneToLonLat(zone, 1);
    groups_[2][zone - 1].SetZoneToPlane(zone, 0);
    groups_[3][zone - 1].SetZoneToPlane(zone, 1);
  }
}

const PlaneZoneTable& GetPlaneZoneTable() {
  static const PlaneZoneTable table;
  return table;
}

int PlaneZoneToLonLat(const PlaneZoneTable& table, int zone, int datum_flag, const _FPOINT& in,
                      _FPOINT* out, double* convergence) {
  if (zone < 1 || zone > 19 || (datum_flag != 0 && datum_flag != 1)) return 0;
  if (!std::isfinite(in.x) || !std::isfinite(in.y)) return 0;
  return OwnProjectionToLonLat(table.Converter(datum_flag, zone), in, out, convergence);
}

int LonLatToPlaneZoneCore(const PlaneZoneTable& table, int zone, int datum_flag,
                          const _FPOINT& in, _FPOINT* out) {
  if (zone < 1 || zone > 19 || (datum_flag != 0 && datum_flag != 1)) return 0;
  // A latitude beyond the poles or a missing coordinate has no plane point.
  if (!std::isfinite(in.x) || !(in.y >= -90 && in.y <= 90)) return 0;
  return OwnProjectionToPlane(table.Converter(2 + datum_flag, zone), in, out);
}

int QyZoneFromOrigin(double lon, double lat) {
  for (int zone = 1; zone <= 19; ++zone) {
    _FPOINT o;
    PlaneZoneOriginDegrees(zone, &o);
    if (std::fabs(o.x - lon) < 0.1 && std::fabs(o.y - lat) < 0.1) return zone;
  }
  return 0;
}

double PlaneZoneOriginDms(const PlaneZoneDms& dms) {
  return DmsToDegrees(dms.degrees, dms.minutes, dms.seconds);
}
