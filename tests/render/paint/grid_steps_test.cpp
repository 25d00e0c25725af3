// Grid spacings, cell names, MGRS texts, label values and the edge-label
// geometry, as tables of the cases that matter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"
#include "render/paint/grid_settings.h"
#include "render/paint/grid_steps.h"

namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

TEST(GridStepsTest, RoundSpacingsFollowTheOneTwoFiveSeries) {
  struct Case {
    double (*fn)(double);
    double in, want;
  } cases[] = {
      {NiceStep125, 0.35, 0.2},  {NiceStep125, 0.45, 0.5},   {NiceStep125, 7, 5},      {NiceStep125, 9, 10},
      {NiceStep125, 0, 0},       {NiceStep125, 100.5, 100},  {NiceStep125, 1.6, 2},    {NiceStep125, -3, 2},
      {NiceStepDecade, 550, 100}, {NiceStepDecade, 650, 1000}, {NiceStepDecade, 4022, 1000},
      {NiceDegreeStepSeconds, 0.011, 30.0 / 3600},  // 39.6 seconds round to the 30-second step
      {NiceDegreeStepSeconds, 45, 60},              {NiceDegreeStepSeconds, 0.5, 0.5},
      {NiceDegreeStepSeconds, 0.0001, 0.5 / 3600},  // 0.36 seconds in tenths of a second
      {NiceDegreeStepMinutes, 0.011, 0.5 / 60},     // 0.66 minutes in tenths of a minute
      {NiceDegreeStepMinutes, 0.3, 15.0 / 60},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.want, c.fn(c.in), 1e-12) << c.in;
  EXPECT_NEAR(100.00000001, NiceStep125Eps(100.5), 1e-12);
}

TEST(GridStepsTest, SecondsCellNamesCountColumnsEastAndRowsDownFromTheNorth) {
  struct Case {
    double lonMinutes, latMinutes;  // south-west corner, minutes past 139 E and 35 N
    const char* want;
  } cases[] = {
      {45, 20, "5339S16"},      // the first row of the 40-minute band that starts at 35 20
      {45, 22.5, "5339S15"},    // the cell north of it
      {47.5, 20, "5339T16"},    // east of it
      {45, 40, "5339S08"},      // half-way up the band
      {0, 0, "5239A08"},        // 35 00 lies half-way up the band of 34 40
      {57.5, 17.5, "5239X01"},  // the last column and the top row of that band
  };
  for (const Case& c : cases) {
    std::u16string text;
    const double lon = 139 + (c.lonMinutes + 1.25) / 60, lat = 35 + (c.latMinutes + 1.25) / 60;
    ASSERT_EQ(1, SecondsCellName(_FPOINT(lon, lat), &text));
    EXPECT_EQ(c.want, Narrow(text)) << c.lonMinutes << " " << c.latMinutes;
  }
}

TEST(GridStepsTest, MgrsTextsByStyleAndSpacing) {
  struct Case {
    int style;  // 0 dashed, 1 dashed rounded, 2 compact, 3 short
    double easting, northing;
    int spacing;
    const char* want;
  } cases[] = {
      {2, 320000, 4190000, 10, "54SUG20009000"},  // the documented example
      {0, 320000, 4190000, 10, "54S-UG-2000-9000"},
      {0, 320000, 4190000, 10000, "54S-UG-2-9"},
      {0, 320000, 4190000, 100000, "54S-UG"},
      {2, 321234, 4191234, 1, "54SUG2123491234"},
      {2, 321234, 4191234, 1000, "54SUG2191"},
      {3, 321234, 4191234, 1000, "54SUG21239123"},
      {3, 321234, 4191234, 100, "54SUG21239123"},
      {3, 321234, 4191234, 100000, "54SUG"},
      {1, 321234, 4191234, 1, "54S-UG-21234-91234"},
      {1, 321234, 4191234, 100, "54S-UG-212-912"},
      {1, 321234, 4191234, 1000, "54S-UG-210-910"},
      {1, 321234, 4191234, 10000, "54S-UG-20-90"},
      {1, 321234, 4191234, 100000, "54S-UG"},
      {1, 321234, 4191234, 500, ""},
      {2, 321234, 4191234, 250, ""},   // no rule for the spacing
      {2, -5, 4191234, 10, ""},        // a negative easting
  };
  for (const Case& c : cases) {
    std::u16string text;
    if (c.style == 0) text = MgrsFormatDashed(54, 'S', c.easting, c.northing, c.spacing);
    else if (c.style == 1) text = MgrsFormatDashedRounded(54, 'S', c.easting, c.northing, c.spacing);
    else if (c.style == 2) text = MgrsFormat(54, 'S', c.easting, c.northing, c.spacing);
    else text = MgrsFormatShort(54, 'S', c.easting, c.northing, c.spacing);
    EXPECT_EQ(c.want, Narrow(text)) << c.style << " " << c.spacing;
  }
  EXPECT_EQ('S', MgrsLatitudeBand(35.6));
  EXPECT_EQ('C', MgrsLatitudeBand(-80));
  EXPECT_EQ('X', MgrsLatitudeBand(83.9));
  EXPECT_EQ(' ', MgrsLatitudeBand(85));
  EXPECT_EQ(' ', MgrsLatitudeBand(84));  // the bands end below 84
  EXPECT_EQ(' ', MgrsLatitudeBand(-80.0001));
  EXPECT_EQ("UE", MgrsSquareLetters(54, 385000, 3950000));
  EXPECT_EQ("", MgrsSquareLetters(54, -1, 3950000));
  // Zone modulo 3 picks the column letters, even zones shift the rows by five.
  EXPECT_EQ("AA", MgrsSquareLetters(1, 100000, 0));
  EXPECT_EQ("JF", MgrsSquareLetters(2, 100000, 0));
  EXPECT_EQ("SA", MgrsSquareLetters(3, 100000, 0));
}

TEST(GridStepsTest, EdgeLabelValuesCarryTheDecimalsTheIntervalNeeds) {
  struct Case {
    double value;
    int kind;
    double interval;
    int flags, signedForm;
    const char* want;
  } cases[] = {
      {-12500, 1, 500, 0x10, 0, "-12,500"},
      {1250.5, 1, 0.5, 0x10, 0, "1,250.5"},
      {320000, 4, 1000, 0x20, 0, "320,000"},
      {12.25, 3, 0.25, 0x10, 0, "12.25"},
      {139.5, 5, 0.5, 0x10, 0, "139.5"},
      {139.5, 5, 0.05, 0x10, 0, "139.50"},
      {139, 2, 1, 0x10, 0, "139"},               // whole degrees: degrees alone
      {139.75, 2, 5.0 / 60, 0x10, 0, "139:45"},  // five minutes: degrees and minutes
      {139.75, 2, 30.0 / 3600, 0x10, 0, "139:45:00"},
      {-0.5, 2, 30.0 / 60, 0x20, 1, "S0:30"},    // parallels crossing the equator
      {35.5, 2, 0.5 / 60, 0x2020, 0, "35:30.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, Narrow(FormatGridEdgeValue(c.value, c.kind, c.interval, c.flags, c.signedForm)))
        << c.value << " kind " << c.kind;
  EXPECT_EQ("139?45?00?", Narrow(FormatCrossingLabel(139.75, 1.0 / 60, true)));
  EXPECT_EQ("35:30", Narrow(FormatCrossingLabel(35.5, 1.0 / 60, false)));
}

TEST(GridStepsTest, OnlyLinesPiledOnOneRoundValueAreThinned) {
  std::vector<__GRIDTICK> ticks(40);
  for (size_t i = 0; i < ticks.size(); ++i) ticks[i].value = static_cast<double>(i) * 100;
  EXPECT_EQ(1, GridLabelStep(ticks.data(), 40, 1, 100));  // an even grid keeps every line
  std::vector<__GRIDTICK> piled(40);                       // forty lines of one value
  EXPECT_EQ(4, GridLabelStep(piled.data(), 40, 1, 100));
  EXPECT_EQ(1, GridLabelStep(piled.data(), 40, 2, 100));  // never for angles
}

TEST(GridStepsTest, EdgeAnchorsAndRelocatedAlignments) {
  const QyDRect client(0, 0, 800, 600);
  struct Case {
    double x, y;
    int escapement;
    int found, code, ax, ay;
  } cases[] = {
      {0, 300, 0, 1, 0x8000, 3, 300},           // left edge: left aligned, pushed in
      {800, 300, 0, 1, 0x4000 | 2, 797, 300},   // right edge: right aligned
      {400, 0, 0, 1, 0x2000, 400, 3},           // top
      {400, 600, 0, 1, 0x1000 | 8, 400, 597},   // bottom: bottom aligned
      {0, 300, -900, 1, 0x8000 | 8, 3, 300},    // a negative escapement on the left adds bottom
      {400, 300, 0, 0, 0, 0, 0},                // near no edge
      {11, 300, 0, 1, 0x8000, 14, 300},         // within 4 x the margin
      {13, 300, 0, 0, 0, 0, 0},                 // just beyond it
  };
  for (const Case& c : cases) {
    int x = 0, y = 0, code = 0;
    EXPECT_EQ(c.found, EdgeLabelAnchor(_FPOINT(c.x, c.y), client, 3, c.escapement, &x, &y, &code)) << c.x << "," << c.y;
    if (!c.found) continue;
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.ax, x);
    EXPECT_EQ(c.ay, y);
  }
  EXPECT_EQ(8, RelocatedAlignment(0x8000));
  EXPECT_EQ(-1, RelocatedAlignment(0x8000 | 0x1000));
  EXPECT_EQ(10, RelocatedAlignment(0x4000 | 2));
  EXPECT_EQ(2, RelocatedAlignment(0x2000));
  EXPECT_EQ(10, RelocatedAlignment(0x1000 | 8));
}

TEST(GridStepsTest, LabelBoxesCollideOnlyWhereTheirEdgesCross) {
  std::vector<GridLabelQuad> placed;
  AddLabelQuad(placed, 100, 100, 50, 20, 0, 0);
  EXPECT_EQ(1, LabelQuadOverlaps(placed, 120, 110, 50, 20, 0, 0));   // overlapping corner
  EXPECT_EQ(0, LabelQuadOverlaps(placed, 200, 100, 50, 20, 0, 0));   // apart
  EXPECT_EQ(0, LabelQuadOverlaps(placed, 110, 105, 10, 5, 0, 0));    // wholly inside
  EXPECT_EQ(1, LabelQuadOverlaps(placed, 160, 130, 50, 20, 10, 0));  // right-bottom anchored onto it
  const GridLabelQuad q = LabelQuadCorners(100, 100, 50, 20, 0, 900);  // turned a quarter
  EXPECT_EQ(100, q.x[1]);
  EXPECT_EQ(50, q.y[1]);  // the width runs up the device
}

TEST(GridStepsTest, SettingsRecordKeepsItsSixtyFourBytes) {
  uint8_t bytes[GridSettings::kSize];
  for (int i = 0; i < GridSettings::kSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const double space[3] = {100, 500, 1}, used[3] = {100.00000001, 500, 0};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(bytes + 16 + 8 * i, &space[i], 8);
    std::memcpy(bytes + 40 + 8 * i, &used[i], 8);
  }
  const GridSettings s = GridSettings::FromBytes(bytes);
  EXPECT_EQ(bytes[4], s.GridType);
  EXPECT_EQ(bytes[10], s.SmallText);
  EXPECT_EQ(bytes[12], s.EdgeLabelMode);
  EXPECT_DOUBLE_EQ(500, s.GridSpace[1]);
  EXPECT_DOUBLE_EQ(100.00000001, s.UsedSpace[0]);
  uint8_t back[GridSettings::kSize];
  std::memcpy(back, bytes, sizeof back);
  s.ToBytes(back);
  EXPECT_EQ(0, std::memcmp(bytes, back, sizeof back));
}
