// The arithmetic of measuring on the map: the length, area and bend angle of
// a polyline of picked points followed by the cursor point, the text lines of
// the measuring balloon, the slope line and the scale ticks along a leg.
//
// Points of a layer in degrees are measured in UTM of the zone of the
// extent's centre (metres and square metres); points of plane layers as
// they are. The picked points are converted and summed once as they are
// picked, so that a cursor move costs the same for any number of points.
#pragma once
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class CoordInfo;

// What the measurement of picked points and a cursor point answers.
struct RangeMeasurement {
  double total = 0;    // along the picked points and on to the cursor
  double area = 0;     // of the ring closed back to the first point, >= 0
  double lastLeg = 0;  // from the last picked point to the cursor
  double bend = 0;     // at the last picked point, 0 ... 2pi (pi straight on)
  bool hasBend = false;  // two picked points or more
};

class RangeMeasurer {
 public:
  // system: the current layer's coordinate system (null: plane); a degree
  // system converts every point into UTM of its extent's central zone.
  explicit RangeMeasurer(CoordInfo* system = nullptr);

  void SetSystem(CoordInfo* system);
  void Clear();
  void Append(const _FPOINT& picked);
  int Count() const { return static_cast<int>(work_.size()); }
  // The picked points in measuring coordinates.
  const std::vector<_FPOINT>& WorkPoints() const { return work_; }
  // The measurement with the cursor point (in the layer's coordinates).
  RangeMeasurement Measure(const _FPOINT& cursor) const;
  // The point in measuring coordinates.
  _FPOINT ToWork(const _FPOINT& point) const;

 private:
  CoordInfo* system_ = nullptr;
  bool degrees_ = false;
  std::vector<_FPOINT> work_;
  double pickedLength_ = 0;
  // Twice the signed shoelace sum along the picked points, relative to the first.
  double pickedCross_ = 0;
};

// The measurement of a whole list in one go (as RangeMeasurer does it).
RangeMeasurement MeasureRange(CoordInfo* system, const std::vector<_FPOINT>& picked, const _FPOINT& cursor);

// The settings of the measuring tools, section "OrvTrackRange".
struct RangeSettings {
  int rubber = 3;  // band width in pixels, 1 ... 7
  int check1 = 1;  // last leg
  int check2 = 1;  // total length
  int check3 = 1;  // area, and the band closed back to the cursor
  int check4 = 0;  // bend angle
  int check5 = 0;  // slope of the last leg
  int tick = 0;    // scale ticks along the last leg
  unsigned color = 0;  // balloon text colour (0x00BBGGRR)
};
// Reads the section, bringing Rubber into 1 ... 7.
RangeSettings ReadRangeSettings();

// The slope line for heights h1 at the last picked point and h2 at the
// cursor over the leg's length: "%.1f(Deg) %.1f(%)"; empty for a zero leg.
std::u16string RangeSlopeLine(double h1, double h2, double legLength);
// The bend line: "%.2f (deg)".
std::u16string RangeBendLine(double bendRadians);

// The lines of the balloon for `count` picked points, joined by "\r\n".
// The length and area texts are the project's formatting of the values;
// the slope line is passed in (empty: none).
struct RangeBalloonTexts {
  std::u16string lastLeg, total, area, slope;
};
std::u16string RangeBalloonText(const RangeSettings& settings, int count, const RangeMeasurement& m,
                                const RangeBalloonTexts& texts);

// The tick step along a leg of x data units drawn over `pixels` pixels:
// step 0 when no ticks are drawn; every `longEvery`-th tick is long.
struct RangeTickStep {
  double step = 0;
  int longEvery = 0;
};
RangeTickStep RangeScaleTicks(double x, double pixels);
