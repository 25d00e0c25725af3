// The settings and label texts of the renderer's scale bar, shared by its
// layout (paint_scale_bar.cpp) and its bodies (paint_scale_bar_body.cpp).
#pragma once
#include <cstdint>
#include <string>

// The bar's colours, read afresh on every call: kind 0 the pen
// ("ScaleBar2"/"LineColor", black), 1 the text ("TextColor", dark blue),
// 2 the fill of the blocks ("FillColor", black).
uint32_t ScaleBarColors(int kind);
// "SystemEnvMgr"/"ScaleBarBk" OR "ScaleBar"/"FillBk": 0 a white halo, 1 a
// white box behind the bar, 2 a white box, but a halo on a 300-dpi target
// that is not a printer.
int ScaleBarBackgroundMode();

namespace scale_bar {

inline constexpr int kStyleCompact = 2;       // compact, 120 px box, labels below
inline constexpr int kStyleCompactOne = 3;    // compact, 60 px box, one centred label
inline constexpr int kNauticalMiles = 2;      // the ScaleBar2 value of nautical miles
inline constexpr double kMetresPerNauticalMile = 1852;

inline int StyleOf(int code) { return code & 0xFF; }
inline bool InNauticalMiles(int code) { return (code >> 8) == kNauticalMiles; }
inline bool IsCompact(int style) { return style == kStyleCompact || style == kStyleCompactOne; }

// The label of k segments: the length in the unit, "%.1f" for fractions of
// a nautical mile, else a rounded whole number.
std::u16string LengthLabel(int segments, double segmentLength, int unit, bool nauticalMiles);
// The unit text after a horizontal bar's total: "NM", else " mm", " m",
// " km" or "μm".
std::u16string UnitText(int unit, bool nauticalMiles);

}  // namespace scale_bar
