/*
 * Tests coordinates against the longitude and latitude limits and remembers the first that fails.
 * Check feeds that memory, CheckDegreeLayer runs it over a layer's arcs and points and stops at
 * the first failure, and Message turns the stored object and position into the text for the user.
 */
#include "exchange/lon_lat_range.h"

#include <cmath>
#include <cstdio>

#include <string>
#include <vector>

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

bool LonLatInRange(double longitude, double latitude) {
  return std::isfinite(longitude) && std::isfinite(latitude) && longitude >= -180 && longitude <= 180 &&
         latitude >= -90 && latitude <= 90;
}

bool LonLatRangeCheck::Check(const _FPOINT& lonLat, const std::u16string& object) {
  if (LonLatInRange(lonLat.x, lonLat.y)) return true;
  // Later failures leave the stored object and position alone, so Message reports the first one
  // until Reset.
  if (!failed_) {
    failed_ = true;
    object_ = object;
    at_ = lonLat;
  }
  return false;
}

std::u16string LonLatRangeCheck::Message(const std::u16string& file) const {
  if (!failed_) return {};
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "経度 %.9g、緯度 %.9g", at_.x, at_.y);
  return file + u": " + object_ + u" の座標 (" + plat::FromUtf8(numbers) +
         u") が経緯度の範囲 (経度 -180～180、緯度 -90～90) の外にあるため、書き出しませんでした。"
         u"図面の単位や座標系を確かめてください";
}

// A null layer passes. Arcs that cannot be read or give no vertices are skipped, not refused.
bool LonLatRangeCheck::CheckDegreeLayer(OrvLayer* layer) {
  if (!layer) return true;
  auto name = [&](const char16_t* kind, int n) {
    return u"レイヤー「" + layer->GetTitle() + u"」の" + kind + u" " + plat::FromUtf8(std::to_string(n));
  };
  std::vector<_FPOINT> vertices;
  for (int n = 1; n <= layer->GetCount(1, 1); ++n) {
    if (!layer->GetArc(n, 0) || layer->GetArcVertices(n, vertices) <= 0) continue;
    for (const _FPOINT& p : vertices)
      if (!Check(p, name(u"線", n))) return false;
  }
  for (int n = 1; n <= layer->GetCount(4, 1); ++n) {
    const OrvPointRecord* point = layer->GetPoint(n, 0);
    if (point && !Check(_FPOINT(point->P[0], point->P[1]), name(u"点", n))) return false;
  }
  return true;
}
