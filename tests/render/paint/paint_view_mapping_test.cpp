// The renderer's point transform: the display transform, then, when the
// renderer holds one, the perspective projection of space points.
#include "grid_test_support.h"

TEST_F(GridDrawTest, AHeldSpaceProjectionFollowsTheDisplayTransform) {
  Plane(9);
  View(-5000, -30000, 8000);
  const _FPOINT map(-4000, -29500, 12);
  _FPOINT plain;
  ASSERT_EQ(1, paint.MapToDevice(map, plain));

  struct Case {
    double m00, m11, m30, m31, m03, m33;
    int32_t offsetX, offsetY;
    double x, y;  // expected, from the display point (plain.x, plain.y)
  };
  const double px = plain.x, py = plain.y;
  const Case cases[] = {
      {1, 1, 0, 0, 0, 1, 0, 0, px, py},                                      // identity
      {0.5, 0.5, 0, 0, 0, 1, 100, 50, 0.5 * px + 100, 0.5 * py + 50},        // scaled and offset
      {1, 1, 20, -10, 0, 2, 0, 0, (px + 20) / 2, (py - 10) / 2},             // translated, W = 2
      {1, 1, 0, 0, 0.001, 0, 400, 300, px / (0.001 * px) + 400, py / (0.001 * px) + 300},  // W from x
      {1, 1, 0, 0, 0, -1, 400, 300, -9999, -9999},                           // behind the viewer
      {1, 1, 0, 0, 0, -1, 0, 300, -px, -py + 300},                           // an offset 0 divides anyway
  };
  for (const Case& c : cases) {
    auto projection = std::make_unique<QyTransform3D>();
    projection->m[0][0] = c.m00;
    projection->m[1][1] = c.m11;
    projection->m[3][0] = c.m30;
    projection->m[3][1] = c.m31;
    projection->m[0][3] = c.m03;
    projection->m[3][3] = c.m33;
    projection->offsetX = c.offsetX;
    projection->offsetY = c.offsetY;
    paint.transform3D = std::move(projection);
    _FPOINT shown;
    ASSERT_EQ(1, paint.MapToDevice(map, shown));
    EXPECT_NEAR(c.x, shown.x, 1e-9) << c.m00 << " " << c.m33;
    EXPECT_NEAR(c.y, shown.y, 1e-9) << c.m00 << " " << c.m33;
    EXPECT_EQ(plain.z, shown.z);
    POINT device{};
    ASSERT_EQ(1, paint.MapToDevicePoint(map, device));
    EXPECT_EQ(std::lround(c.x), device.x);
    EXPECT_EQ(std::lround(c.y), device.y);
  }
  paint.transform3D.reset();
  _FPOINT again;
  paint.MapToDevice(map, again);
  EXPECT_EQ(plain.x, again.x);
  EXPECT_EQ(plain.y, again.y);
}
