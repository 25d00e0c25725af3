// The program-wide table of prepared plane-zone converters (four groups of
// 19: plane to longitude/latitude for the Bessel and GRS80 flags, then
// longitude/latitude to plane for both), the conversions through it and the
// zone-origin lookup.
#pragma once

#include "crs/plane_converter.h"

class PlaneZoneTable {
 public:
  PlaneZoneTable();
  ~PlaneZoneTable() = default;
  PlaneZoneTable(const PlaneZoneTable&) = delete;
  PlaneZoneTable& operator=(const PlaneZoneTable&) = delete;

  void SetAllZones();
  // Group 0..3 as above; zone 1..19.
  const PlaneConverter& Converter(int group, int zone) const { return groups_[group][zone - 1]; }

 private:
  PlaneConverter groups_[4][19];
};

// The table built at start-up.
const PlaneZoneTable& GetPlaneZoneTable();

// Plane of a zone to longitude/latitude; 0 (nothing written) for a zone
// outside 1..19, a flag other than 0 and 1 or a coordinate that is not a
// finite number, else 1.
int PlaneZoneToLonLat(const PlaneZoneTable& table, int zone, int datum_flag, const _FPOINT& in,
                      _FPOINT* out, double* convergence = nullptr);
// Longitude/latitude to the plane of a zone; the same checks, and 0 for a
// latitude outside -90..90.
int LonLatToPlaneZoneCore(const PlaneZoneTable& table, int zone, int datum_flag,
                          const _FPOINT& in, _FPOINT* out);

// The first zone whose origin lies within 0.1 degree of (lon, lat) in both
// coordinates, else 0.
int QyZoneFromOrigin(double lon, double lat);
struct PlaneZoneDms {
  int degrees;
  int minutes;
  double seconds;
};
double PlaneZoneOriginDms(const PlaneZoneDms& dms);
