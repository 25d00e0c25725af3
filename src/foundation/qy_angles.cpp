#include "foundation/qy_angles.h"

#include <cmath>

double QyAtan2(double dx, double dy) {
  if (dx == 0) return dy >= 0 ? kQyHalfPi : -kQyHalfPi;
  return std::atan2(dy, dx);
}

double QyHalfTurnAngle(double dx, double dy) {
  double a = QyAtan2(dx, dy);
  if (a > kQyPi) return a - kQyPi;
  if (a < -kQyPi) return a + kQyPi;
  return a;
}

double QyLineAngle(double dx, double dy) {
  double a = QyAtan2(dx, dy);
  if (a > kQyHalfPi) a -= kQyPi;
  if (a < -kQyHalfPi) a += kQyPi;
  return a;
}

double QyAngle0To2Pi(double dx, double dy) {
  double a = QyAtan2(dx, dy);
  return a < 0 ? a + kQyTwoPi : a;
}

double QyDirectionAngle(double dx, double dy) {
  if (dx == 0) return dy > 0 ? kQyHalfPi : kQyThreeHalfPi;
  double a = std::atan(dy / dx);
  if (dx > 0) return dy >= 0 ? a : a + kQyTwoPi;
  return a + kQyPi;
}

double QyWrapValue(double a, double b) {
  if (b == 0) return a;
  if (a <= -b) return -std::fmod(std::fabs(a), b);
  if (a >= b) return std::fmod(a, b);
  return a;
}

double QyNormalizeLongitude(double a) {
  double w = QyWrapValue(a, 360);
  if (w > 180) return w - 360;
  if (w < -180) return w + 360;
  return w;
}

double QyNormalizeLatitude(double a) {
  double w = QyWrapValue(a, 360);
  if (w > 270) return w - 360;
  if (w > 90) return 180 - w;
  if (w < -270) return w + 360;
  if (w < -90) return -180 - w;
  return w;
}
