// The point search of the GPS follow step: the survey point nearest to the
// receiver's position inside a search square, its distance rounded to 50 m
// for the status bar and the speech, and the rule that keeps the alarm from
// repeating the same announcement too often.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/qy_point.h"

class OrvLayer;

struct MapSurveyPointHit {
  int record = 0;       // point number in the layer
  double distance = 0;  // ground metres from the position
  _FPOINT position;     // in the layer's system
};

// The live point of the layer nearest to the longitude/latitude position
// inside the square of that side in metres centred on it; false for none.
bool FindNearestSurveyPoint(OrvLayer& layer, const _FPOINT& lonLat, double sideMetres, MapSurveyPointHit* hit);

// The distance rounded to the nearest multiple of 50 metres, halves away
// from zero.
int RoundSearchDistance(double metres);
// The status-bar text and the spoken text for the point's name and rounded
// distance.
std::u16string PointSearchStatusText(const std::u16string& name, int distance);
std::u16string PointSearchSpeechText(const std::u16string& name, int distance);

// The last announcement and the rule for the next one.
class MapPointAnnouncer {
 public:
  // True when the point at that rounded distance is announced at `now` (ms):
  // the same point again at the same distance only after five intervals, at
  // a new distance after one, another point at once. An announcement made
  // becomes the last one.
  bool Announce(const std::u16string& name, int distance, uint64_t now, uint64_t intervalMs);

 private:
  std::u16string name_;
  int distance_ = 0;
  uint64_t tick_ = 0;
};
