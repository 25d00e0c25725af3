// The range check of every writer that stores longitudes and latitudes
// (KML, Shapefiles with a geographic .prj): a coordinate outside
// [-180, 180] × [-90, 90], or not a number, is never written; the writer
// refuses the file and tells the user which object lies where.
#pragma once
#include <string>

#include "foundation/qy_point.h"

class OrvLayer;

bool LonLatInRange(double longitude, double latitude);

class LonLatRangeCheck {
 public:
  // True when the point (x longitude, y latitude) lies in range; the first
  // one that does not is kept with the object it belongs to.
  bool Check(const _FPOINT& lonLat, const std::u16string& object);
  // Every vertex of the lines and every point of a layer whose coordinates
  // are longitudes and latitudes, as a writer that takes them as they are
  // would write them; true when all lie in range.
  bool CheckDegreeLayer(OrvLayer* layer);
  bool Failed() const { return failed_; }
  void Reset() { *this = LonLatRangeCheck(); }
  // The refusal: names the file, the object and its coordinate.
  std::u16string Message(const std::u16string& file) const;

 private:
  bool failed_ = false;
  std::u16string object_;
  _FPOINT at_{};
};
