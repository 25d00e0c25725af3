#include "mapview/map_markers.h"

#include <algorithm>
#include <cmath>

MapMarkerTimerAction MapMarkerState::Show(const _FPOINT* lonLat, double range) {
  if (lonLat == nullptr) {
    count_ = 0;
    return MapMarkerTimerAction::kStop;
  }
  point_ = *lonLat;
  range_ = range;
  if (count_ != 0) return MapMarkerTimerAction::kNone;
  count_ = kMapMarkerFirstCount;
  return MapMarkerTimerAction::kStart;
}

int MapMarkerState::Advance(int maxCount) {
  count_ = (count_ >= 1 && count_ <= maxCount - 1) ? count_ + 1 : 1;
  return count_;
}

double MapPositionMarkerRingMm(const MapMarkerSettings& settings, double range, double scaleDenominator) {
  if (!(scaleDenominator > 0)) return settings.maxSize;
  return std::min(range * 1000 / scaleDenominator, settings.maxSize);
}

MapMarkerFrame MapMarkerComputeFrame(const MapMarkerSettings& settings, int count, double ringMm, double dpi, int x,
                                     int y, int clientWidth, int clientHeight) {
  MapMarkerFrame frame;
  const double f = settings.maxCount > 0 ? static_cast<double>(count) / settings.maxCount : 1.0;
  frame.x = x;
  frame.y = y;
  frame.coreRadius = static_cast<int>(settings.coreSize / 25.4 * dpi);
  frame.ringRadius = static_cast<int>(frame.coreRadius + ringMm * f / 25.4 * dpi);
  frame.alpha = static_cast<int>((1 - f) * 128 + 1);
  const int grow = frame.ringRadius + 5;
  frame.visible = x >= -grow && y >= -grow && x < clientWidth + grow && y < clientHeight + grow;
  return frame;
}

int MapCenterMarkerPenWidth(int dpi) { return dpi * 3 / 96; }

int MapCenterMarkerArm(int dpi) { return 2 * ((dpi * 19 / 96) / 2) + 1; }

MapCompassPlacement MapCompassPlace(int position, double sizeMm, double dpi, double symbolWidth, double symbolHeight,
                                    double rotationDegrees, int left, int top, int right, int bottom) {
  MapCompassPlacement p;
  p.width = static_cast<int>(sizeMm / 25.4 * dpi);
  p.height = symbolWidth != 0 ? static_cast<int>(p.width / symbolWidth * symbolHeight) : 0;
  const double a = rotationDegrees / 180 * 3.14159265358979323846;
  const double c = std::cos(a), s = std::sin(a);
  const double xs[4] = {0, 0, static_cast<double>(p.width), static_cast<double>(p.width)};
  const double ys[4] = {0, static_cast<double>(p.height), static_cast<double>(p.height), 0};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const double rx = xs[i] * c - ys[i] * s, ry = xs[i] * s + ys[i] * c;
    if (i == 0 || rx < minX) minX = rx;
    if (i == 0 || rx > maxX) maxX = rx;
    if (i == 0 || ry < minY) minY = ry;
    if (i == 0 || ry > maxY) maxY = ry;
  }
  p.boxWidth = static_cast<int>(maxX - minX + 1);
  p.boxHeight = static_cast<int>(maxY - minY + 1);
  const int halfW = p.boxWidth / 2, halfH = p.boxHeight / 2;
  switch (position) {
    case 2:
      p.cx = right - halfW - 4, p.cy = top + halfH + 4;
      break;
    case 3:
      p.cx = right - halfW - 4, p.cy = bottom - halfH - 4;
      break;
    case 4:
      p.cx = left + halfW + 4, p.cy = bottom - halfH - 4;
      break;
    default:
      p.cx = left + halfW + 4, p.cy = top + halfH + 4;
      break;
  }
  return p;
}
