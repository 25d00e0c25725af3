/*
 * Finds the survey point nearest to a position, words its distance and decides whether it may be
 * announced again. The search compares positions in the layer's own coordinates but ranks them by
 * length in metres; the texts and the announcer take the distance already rounded.
 */
#include "mapview/map_gps_point_search.h"

#include <cmath>

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_wformat.h"

bool FindNearestSurveyPoint(OrvLayer& layer, const _FPOINT& lonLat, double sideMetres, MapSurveyPointHit* hit) {
  _FPOINT centre;
  int zone = 0;
  if (!layer.FromWorldLonLat(lonLat, centre, zone)) return false;
  double halfX = sideMetres / 2, halfY = sideMetres / 2;
  if (layer.IsDegrees()) {
    // Metres of one degree east-west and north-south at the position.
    double eastWest = 0, northSouth = 0;
    if (!layer.DegreeSpanToMetres(1, &eastWest, &northSouth, &centre) || eastWest <= 0 || northSouth <= 0)
      return false;
    // A side of 1000 m where a degree spans 91000 m gives 500 / 91000, about 0.0055 degrees.
    halfX /= eastWest;
    halfY /= northSouth;
  }
  double best = 1e10;
  bool found = false;
  const int count = layer.GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* point = layer.GetPoint(n, 0);
    if (point == nullptr) continue;
    const _FPOINT at(point->P[0], point->P[1]);
    // This test on plain coordinates spares the length calculation for points outside the square.
    if (std::fabs(at.x - centre.x) > halfX || std::fabs(at.y - centre.y) > halfY) continue;
    const _FPOINT ends[2] = {centre, at};
    double distance = 0;
    layer.PolylineLength(ends, 2, &distance, nullptr, 0);
    // A later point replaces the best only when strictly nearer.
    if (distance < best) {
      best = distance;
      found = true;
      hit->record = n;
      hit->distance = distance;
      hit->position = at;
    }
  }
  return found;
}

// 74 m gives 50, 75 m gives 100, and 24 m gives 0, which selects the "very near" wording.
int RoundSearchDistance(double metres) { return static_cast<int>(std::round(metres / 50) * 50); }

std::u16string PointSearchStatusText(const std::u16string& name, int distance) {
  if (distance > 0) return plat::Format(u"%s まで約 %d M", name.c_str(), distance);
  return plat::Format(u"%s のすぐ近くです", name.c_str());
}

std::u16string PointSearchSpeechText(const std::u16string& name, int distance) {
  if (distance == 0) return plat::Format(u"%s のすぐ近くです", name.c_str());
  return plat::Format(u"%s まで やく %d メートルです", name.c_str(), distance);
}

bool MapPointAnnouncer::Announce(const std::u16string& name, int distance, uint64_t now, uint64_t intervalMs) {
  const uint64_t elapsed = now - tick_;
  if (name == name_) {
    // With an interval of 6000 ms an unchanged distance stays silent for 30 s and a changed one
    // for 6 s. A refusal stores nothing, so the time keeps counting from the last announcement
    // made.
    if (distance == distance_ && elapsed < 5 * intervalMs) return false;
    if (distance != distance_ && elapsed < intervalMs) return false;
  }
  name_ = name;
  distance_ = distance;
  tick_ = now;
  return true;
}
