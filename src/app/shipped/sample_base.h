// The base of the sample survey project: a few street blocks at Suidobashi,
// Tokyo, in plane rectangular zone IX (metres; x east, y north): street
// centre lines, lots and a river, written as a DXF drawing, and a
// georeferenced picture of the same streets (a GeoTIFF, JGD2011 zone IX)
// for the background-image list.
#pragma once
#include <string>
#include <vector>

#include "foundation/qy_point.h"

namespace sample_base {

// The drawn area; the picture covers it with a margin.
constexpr double kWest = -7600, kEast = -7000, kSouth = -33400, kNorth = -32900;

struct Segment {
  _FPOINT from, to;
};

// Street centre lines, lots (closed rings) and the river's bank line.
std::vector<Segment> Streets();
std::vector<std::vector<_FPOINT>> Lots();
std::vector<_FPOINT> River();
// Where the sample's survey points stand: the lots' centres, then points
// beside the streets.
std::vector<_FPOINT> SurveySites();

// The DXF drawing (layers "道路中心線", "筆界" and "河川"); 0 when it
// cannot be written.
int WriteDrawing(const std::u16string& path);
// The background picture at one metre a pixel; 0 when it cannot be written.
int WriteBackground(const std::u16string& path);
// A photo taken at a survey point (a street with a lamp post under the sky),
// kPhotoWidth by kPhotoHeight, saved in the format its extension names; 0
// when it cannot be written.
constexpr int kPhotoWidth = 1280, kPhotoHeight = 960;
int WriteSitePhoto(const std::u16string& path);

}  // namespace sample_base
