#include "foundation/qy_screen_dpi.h"

#include <gtest/gtest.h>

namespace {

TEST(QyScaleByDpi, ScalesFrom96AndRoundsHalfUp) {
  struct Case {
    int dpi, length, scaled;
  };
  for (const Case& c : {Case{96, 16, 16}, Case{144, 16, 24}, Case{120, 15, 19}, Case{192, 7, 14}, Case{144, -3, -4},
                        Case{120, 0, 0}}) {
    QySetScalingDpi(c.dpi);
    EXPECT_EQ(QyGetScreenDpi(), c.dpi);
    EXPECT_EQ(QyScaleByDpi(c.length), c.scaled) << c.dpi << " " << c.length;
  }
  QySetScalingDpi(0);  // ignored
  EXPECT_EQ(QyGetScreenDpi(), 120);
}

TEST(QyUpdateScreenDpi, WithoutAGuiApplicationTheScreenCounts96) {
  QySetScalingDpi(144);
  QyUpdateScreenDpi();
  EXPECT_EQ(QyGetMeasuredDpi(), 96);
  EXPECT_EQ(QyGetScreenDpi(), 96);
}

}  // namespace
