// QySensorCompass: the device's heading sensor. On Linux the orientation
// sensors are industrial-I/O devices; the compass is the first of them with
// a heading channel ("in_rot_from_north_*"), preferring the tilt-compensated
// true-north heading, then compensated magnetic north, true north and
// magnetic north. The folder of the devices can be given for tests.
#pragma once
#include <string>

class QySensorCompass {
 public:
  // 1 when a heading channel was found, else 0.
  int Find(const std::string& devicesFolder = "/sys/bus/iio/devices");
  // The heading in degrees: raw value x scale (1 without a scale file). 1,
  // or 0 without a sensor or a readable value.
  int ReadHeading(double* degrees) const;

 private:
  std::string rawPath_, scalePath_;
};
