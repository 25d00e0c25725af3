// The measurement texts of a project: lengths, areas, heights and
// coordinates in the units, decimals and rounding of the project's settings.
// Unit texts are appended as text, never used as part of a format.
#include <cstdio>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_point.h"
#include "foundation/qy_tidy_round.h"
#include "project/orv_mgr.h"

namespace {

// printf's "%.<n>f" of a value (a negative count prints no decimals).
std::u16string PrintFixed(double value, int decimals) {
  // The whole part of a double can take 309 digits, so the buffer leaves ample room for the sign,
  // point and usual decimals; snprintf cuts anything longer.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, value);
  return qy_text::FromAscii(buffer);
}

}  // namespace

// Bit 1 of flags appends the unit text and bit 2 groups the digits, so 3 does both.
std::u16string OrvFormatMeasureValue(double value, int decimals, int roundMode, double unitFactor,
                                     unsigned flags, const std::u16string& unitText) {
  // The unit is converted before rounding, so decimals count in the displayed unit: 1234.5678 with
  // factor 0.001 becomes 1.2345678, and two decimals rounded to nearest give 1.23.
  const double rounded = QyRoundDecimals(value * unitFactor, decimals, roundMode);
  std::u16string text =
      (flags & 2) ? QyFormatNumberGroupedStr(rounded, decimals) : QyFormatFixed(rounded, decimals);
  if ((flags & 1) && !unitText.empty()) text += unitText;
  return text;
}

std::u16string OrvFormatLengthText(const OrvMeasureSettings& s, double value, unsigned flags) {
  return OrvFormatMeasureValue(value, s.LengthDecimal, s.LengthRound, s.LengthUnit, flags,
                               s.LengthUnitText);
}

std::u16string OrvFormatAreaText(const OrvMeasureSettings& s, double value, unsigned flags) {
  return OrvFormatMeasureValue(value, s.AreaDecimal, s.AreaRound, s.AreaUnit, flags, s.AreaUnitText);
}

std::u16string OrvFormatHeightText(const OrvMeasureSettings& s, double value, unsigned flags) {
  return OrvFormatMeasureValue(value, s.HeightDecimal, s.HeightRound, s.HeightUnit, flags,
                               s.HeightUnitText);
}

std::u16string OrvFormatCoordinateText(const OrvMeasureSettings& s, const _FPOINT& point,
                                       int coordType, int decimals, int withUnits, int grouped) {
  // Longitude and latitude take nothing from the settings, and withUnits and grouped have no
  // effect. The mask drops the bits of decimals that do not belong to the count.
  if (coordType == 2) {
    char16_t buffer[256] = {};
    QyFormatLonLat(point, static_cast<unsigned>(decimals) & kQyLonLatDecimalsMask, buffer);
    return buffer;
  }
  // Values of this type are printed as they come, without LengthUnit or LengthRound, and with a
  // fixed unit label.
  if (coordType == 3) {
    const std::u16string unit = withUnits ? u"(mm)" : u"";
    if (grouped)
      return QyFormatNumberGroupedStr(point.x, decimals) + unit + u" " +
             QyFormatNumberGroupedStr(point.y, decimals) + unit;
    return PrintFixed(point.x, decimals) + unit + u" " + PrintFixed(point.y, decimals) + unit;
  }
  // Here rounding comes before the unit factor: decimals applies to the stored coordinate,
  // LengthDecimal to the printed one. For example 12.3456 with two decimals rounds to 12.35, and a
  // factor of 1000 with one printed decimal gives 12350.0.
  const double rx = QyRoundDecimals(point.x, decimals, s.LengthRound);
  const double ry = QyRoundDecimals(point.y, decimals, s.LengthRound);
  // Type 1 puts y first, any other type reaching this point x first: the point (3, 7) reads "7 3"
  // for type 1 with factor 1, no printed decimals and no units.
  const double first = (coordType == 1 ? ry : rx) * s.LengthUnit;
  const double second = (coordType == 1 ? rx : ry) * s.LengthUnit;
  const std::u16string unit = withUnits ? s.LengthUnitText : u"";
  if (grouped)
    return QyFormatNumberGroupedStr(first, s.LengthDecimal) + unit + u" " +
           QyFormatNumberGroupedStr(second, s.LengthDecimal) + unit;
  return PrintFixed(first, s.LengthDecimal) + unit + u" " + PrintFixed(second, s.LengthDecimal) +
         unit;
}

std::u16string OrvMgr::FormatLength(double value, unsigned flags) const {
  return OrvFormatLengthText(MeasureSettings(), value, flags);
}

std::u16string OrvMgr::FormatArea(double value, unsigned flags) const {
  return OrvFormatAreaText(MeasureSettings(), value, flags);
}

std::u16string OrvMgr::FormatHeight(double value, unsigned flags) const {
  return OrvFormatHeightText(MeasureSettings(), value, flags);
}

std::u16string OrvMgr::FormatCoordinate(const _FPOINT& point, int coordType, int decimals,
                                        int withUnits, int grouped) const {
  return OrvFormatCoordinateText(MeasureSettings(), point, coordType, decimals, withUnits, grouped);
}
