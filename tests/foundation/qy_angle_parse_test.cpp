#include "foundation/qy_angle_parse.h"

#include <gtest/gtest.h>

namespace {

TEST(QyParseDms, ReadsDegreesMinutesSeconds) {
  struct Case { const char16_t* text; double degrees; };
  const Case cases[] = {
      {u"W139:46:01.56", -(139 + 46 / 60.0 + 1.56 / 3600)},
      {u"N35", 35},
      {u"35.30.15.5", 35 + 30 / 60.0 + 15.5 / 3600},
      {u"35.5", 35 + 5 / 60.0},
      {u"-35 30 0", -35.5},
      {u"S35/30", -35.5},
      {u"+35*30*36", 35.51},
      {u"E135：30；36", 135.51},
      {u"135・30・36", 135.51},
      {u"35:3099:00", 35.5},           // minutes cut to two characters
      {u"35:30:15 9", 35 + 30 / 60.0 + 15 / 3600.0},
      {u"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(QyParseDms(c.text), c.degrees, 1e-12);
}

}  // namespace
