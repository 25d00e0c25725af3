#include "crs/grid_square_codes.h"

#include <cmath>

#include "foundation/qy_rect.h"

namespace {

// Toward zero after a tiny nudge upward, as the codes are counted.
int32_t Cut(double x, double nudge = 1e-50) { return static_cast<int32_t>(std::trunc(x + nudge)); }

bool InRange(double lon, double lat) { return lon >= 100 && lon <= 180 && lat >= 0 && lat <= 70; }

}  // namespace

int32_t QyMeshCode3FromLonLat(double lon, double lat) {
  if (!InRange(lon, lat)) return 0;
  const int32_t p = Cut(lat * 1.5), u = Cut(lon - 100);
  const double a = (lon - 100 - u) * 8;
  const int32_t v = Cut(a), q = Cut((lat * 1.5 - p) * 8);
  const int32_t r = Cut((12 * lat - 8 * p - q) * 10), w = Cut((a - v) * 10);
  return p * 1000000 + u * 10000 + q * 1000 + v * 100 + r * 10 + w;
}

int32_t QyMeshCode2FromLonLat(double lon, double lat) {
  if (!InRange(lon, lat)) return 0;
  const int32_t c = Cut((lon - 100) * 8, 1e-10), n = Cut(lat * 12, 1e-9);
  if (c <= 0 || n <= 0) return 0;
  const int32_t code = (n / 8) * 10000 + (c / 8) * 100 + (n % 8) * 10 + (c % 8);
  return code >= 100000 && code <= 999999 ? code : 0;
}

int32_t QyMeshCodeHalfFromLonLat(double lon, double lat) {
  const int32_t third = QyMeshCode3FromLonLat(lon, lat);
  if (third == 0) return 0;
  return third * 10 + (Cut(lat / (1.0 / 240)) % 2) * 2 + (Cut(lon / 0.00625) % 2) + 1;
}

int QyMeshCodeOrigin(int32_t code, double* lon, double* lat) {
  if (code >= 1001 && code <= 9999) code *= 100;
  const bool half = code >= 100000000 && code <= 999999999;
  const bool third = half || (code >= 10000000 && code <= 99999999);
  const int32_t eight = half ? code / 10 : code;
  const int32_t c = third ? eight / 100 : code;
  if (c < 0 || c > 999999) return 0;
  *lon = (450.0 * (c % 10) + 3600.0 * ((c / 100) % 100) + 360000) / 3600;
  *lat = static_cast<double>(c / 10000 * 7200 / 3 + 300 * ((c / 10) % 10)) / 3600;
  if (third) {
    *lon += (eight % 10) * 0.0125;
    *lat += ((eight / 10) % 10) * (1.0 / 120);
  }
  if (half) {
    const int quarter = code % 10;
    if (quarter == 2 || quarter == 4) *lon += 0.00625;
    if (quarter == 3 || quarter == 4) *lat += 1.0 / 240;
  }
  return 1;
}

int QyMeshCodeRect(int32_t code, QyDRect* rect) {
  double width = 0, height = 0;
  if (code >= 1000 && code <= 9999) {
    width = 1, height = 2.0 / 3;
  } else if (code >= 100000 && code <= 999999) {
    width = 0.125, height = 1.0 / 12;
  } else if (code >= 10000000 && code <= 99999999) {
    width = 0.0125, height = 1.0 / 120;
  } else if (code >= 100000000 && code <= 999999999) {
    width = 0.00625, height = 1.0 / 240;
  } else {
    return 0;
  }
  double lon = 0, lat = 0;
  if (!QyMeshCodeOrigin(code, &lon, &lat)) return 0;
  *rect = QyDRect(lon, lat, lon + width, lat + height);
  return 1;
}
