// The heading sensor found among industrial-I/O device folders written by
// the test: the channel preference and the scale.
#include "platform/plat_sensor_compass.h"

#include <gtest/gtest.h>

#include "../support/test_scratch.h"

namespace {

TEST(SensorCompass, PrefersTheCompensatedTrueHeadingAndAppliesItsScale) {
  TestScratch scratch;
  QySensorCompass none;
  double degrees = -1;
  EXPECT_EQ(none.Find(scratch.Path("missing")), 0);
  EXPECT_EQ(none.ReadHeading(&degrees), 0);
  scratch.Write("iio/iio:device0/in_accel_x_raw", "12");
  EXPECT_EQ(none.Find(scratch.Path("iio")), 0);

  scratch.Write("iio/iio:device1/in_rot_from_north_magnetic_raw", "10");
  scratch.Write("iio/iio:device1/in_rot_from_north_true_tilt_comp_raw", "1234");
  scratch.Write("iio/iio:device1/in_rot_from_north_true_tilt_comp_scale", "0.1");
  QySensorCompass compass;
  ASSERT_EQ(compass.Find(scratch.Path("iio")), 1);
  ASSERT_EQ(compass.ReadHeading(&degrees), 1);
  EXPECT_DOUBLE_EQ(degrees, 123.4);
  scratch.Write("iio/iio:device1/in_rot_from_north_true_tilt_comp_raw", "not a number");
  EXPECT_EQ(compass.ReadHeading(&degrees), 0);
}

}  // namespace
