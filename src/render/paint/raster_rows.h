// How many 0.2-degree steps of latitude an image spans: images whose rows
// are spaced for the other kind of view are resampled only above one step.
#pragma once

inline int WebMercatorRowSteps(double latitudeSpan) { return static_cast<int>(latitudeSpan / 0.2); }
