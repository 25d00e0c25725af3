#include "mapview/map_measure.h"

#include <cmath>
#include <cstdio>

#include "crs/coord_info.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char16_t kSection[] = u"OrvTrackRange";
constexpr char16_t kLineBreak[] = u"\r\n";
constexpr int kMaxRubber = 7;

std::u16string Ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

double Cross(const _FPOINT& a, const _FPOINT& b, const _FPOINT& origin) {
  return (a.x - origin.x) * (b.y - origin.y) - (b.x - origin.x) * (a.y - origin.y);
}

void AppendLine(std::u16string& text, const std::u16string& line) {
  if (!text.empty()) text += kLineBreak;
  text += line;
}

}  // namespace

RangeMeasurer::RangeMeasurer(CoordInfo* system) { SetSystem(system); }

void RangeMeasurer::SetSystem(CoordInfo* system) {
  system_ = system;
  degrees_ = system != nullptr && system->IsDegrees();
  Clear();
}

void RangeMeasurer::Clear() {
  work_.clear();
  pickedLength_ = 0;
  pickedCross_ = 0;
}

_FPOINT RangeMeasurer::ToWork(const _FPOINT& point) const {
  if (!degrees_) return point;
  _FPOINT out = point;
  // -1: the zone of the extent's centre, the same for every point.
  if (!system_->ToUtmZone(point, out, -1)) out = point;
  return out;
}

void RangeMeasurer::Append(const _FPOINT& picked) {
  const _FPOINT p = ToWork(picked);
  if (!work_.empty()) {
    const _FPOINT& last = work_.back();
    pickedLength_ += std::hypot(p.x - last.x, p.y - last.y);
    pickedCross_ += Cross(last, p, work_.front());
  }
  work_.push_back(p);
}

RangeMeasurement RangeMeasurer::Measure(const _FPOINT& cursor) const {
  RangeMeasurement m;
  const _FPOINT c = ToWork(cursor);
  if (work_.empty()) return m;
  const _FPOINT& last = work_.back();
  m.lastLeg = std::hypot(c.x - last.x, c.y - last.y);
  m.total = pickedLength_ + m.lastLeg;
  if (work_.size() >= 2) {
    const _FPOINT& before = work_[work_.size() - 2];
    const double a1 = QyDirectionAngle(c.x - last.x, c.y - last.y);
    const double a0 = QyDirectionAngle(last.x - before.x, last.y - before.y);
    double angle = a1 - a0 + kPi;
    while (angle < 0) angle += 2 * kPi;
    while (angle >= 2 * kPi) angle -= 2 * kPi;
    m.bend = angle;
    m.hasBend = true;
    // The ring picked points, cursor, first point; the closing edge from the
    // cursor to the origin adds nothing.
    const double twice = pickedCross_ + Cross(last, c, work_.front());
    m.area = std::fabs(twice) / 2;
  }
  return m;
}

RangeMeasurement MeasureRange(CoordInfo* system, const std::vector<_FPOINT>& picked, const _FPOINT& cursor) {
  RangeMeasurer measurer(system);
  for (const _FPOINT& p : picked) measurer.Append(p);
  return measurer.Measure(cursor);
}

RangeSettings ReadRangeSettings() {
  RangeSettings s;
  s.rubber = QyGetProfileInt(kSection, u"Rubber", 3);
  if (s.rubber > kMaxRubber) s.rubber = kMaxRubber;
  if (s.rubber <= 0) s.rubber = 1;
  s.check1 = QyGetProfileInt(kSection, u"Check1", 1);
  s.check2 = QyGetProfileInt(kSection, u"Check2", 1);
  s.check3 = QyGetProfileInt(kSection, u"Check3", 1);
  s.check4 = QyGetProfileInt(kSection, u"Check4", 0);
  s.check5 = QyGetProfileInt(kSection, u"Check5", 0);
  s.tick = QyGetProfileInt(kSection, u"Tick", 0);
  s.color = static_cast<unsigned>(QyGetProfileInt(kSection, u"Color", 0));
  return s;
}

std::u16string RangeSlopeLine(double h1, double h2, double legLength) {
  if (!(legLength > 0)) return {};
  const double f = (h2 - h1) / legLength;
  double degrees = QyDirectionAngle(1, f) / kPi * 180;
  if (degrees > 180) degrees -= 360;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f(Deg) %.1f(%%)", degrees, f * 100);
  return Ascii(buffer);
}

std::u16string RangeBendLine(double bendRadians) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f (deg)", bendRadians / kPi * 180);
  return Ascii(buffer);
}

std::u16string RangeBalloonText(const RangeSettings& settings, int count, const RangeMeasurement& m,
                                const RangeBalloonTexts& texts) {
  std::u16string text;
  if (settings.check1 && count >= 1) AppendLine(text, texts.lastLeg);
  if (settings.check2 && count >= 2) AppendLine(text, texts.total);
  if (settings.check3 && count >= 2) AppendLine(text, texts.area);
  if (settings.check4 && count >= 2) AppendLine(text, RangeBendLine(m.bend));
  if (settings.check5 && count >= 1 && !texts.slope.empty()) AppendLine(text, texts.slope);
  return text;
}

RangeTickStep RangeScaleTicks(double x, double pixels) {
  RangeTickStep t;
  if (x < 1) return t;
  const int n = static_cast<int>(pixels / 24);
  char digits[64];
  const int length = std::snprintf(digits, sizeof digits, "%.0f", x);
  if (length <= 0) return t;
  const int g = digits[0] - '0';
  const double u = std::pow(10.0, length - 1);
  if (g * 10 < n) {
    t = {u / 10, 10};
  } else if (g * 5 < n) {
    t = {u / 10, 5};
  } else if (g * 2 < n) {
    t = {u / 2, 2};
  } else if (g < n) {
    t = {u, 2};
  }
  return t;
}
