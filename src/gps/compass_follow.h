// The rule by which the map follows the compass: every reading shows offset
// + heading on the dial; the map turns to offset + heading on the first
// reading after opening or after the offset changed, and afterwards only
// when the heading moved by more than 5 degrees the shorter way round.
#pragma once
#include <cmath>

class CompassFollow {
 public:
  // The dial's angle in tenths of a degree (cut to an integer). True, with
  // *turnTo set, when the map is to turn.
  bool Read(double heading, int offset, int* dialTenths, double* turnTo) {
    *dialTenths = static_cast<int>((offset + heading) * 10);
    double moved = std::fabs(heading - lastHeading_);
    if (std::fabs(moved - 360) < moved) moved = std::fabs(moved - 360);
    const bool turn = updates_ <= 0 || moved > kFollowDegrees;
    if (turn) {
      lastHeading_ = heading;
      *turnTo = offset + heading;
    }
    ++updates_;
    return turn;
  }
  // The next reading turns the map whatever it is.
  void Restart() { updates_ = 0; }

 private:
  static constexpr double kFollowDegrees = 5.0;
  int updates_ = 0;
  double lastHeading_ = 90.0;
};
