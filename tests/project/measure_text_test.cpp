#include <gtest/gtest.h>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_point.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

namespace {

TEST(MeasureText, ValuesFollowDecimalsRoundingUnitsAndFlags) {
  OrvMeasureSettings defaults;
  EXPECT_EQ(OrvFormatLengthText(defaults, 1234.5678, 1), u"1234.57(m)");
  EXPECT_EQ(OrvFormatLengthText(defaults, 1234.5678, 3), u"1,234.57(m)");
  EXPECT_EQ(OrvFormatLengthText(defaults, 1234.5678, 0), u"1234.57");
  EXPECT_EQ(OrvFormatHeightText(defaults, 12.34567, 1), u"12.346(m)");
  EXPECT_EQ(OrvFormatAreaText(defaults, 1234567.891, 2), u"1,234,567.89");

  OrvMeasureSettings hectares;
  hectares.AreaUnit = 0.0001;
  hectares.AreaUnitText = u"(ha)";
  EXPECT_EQ(OrvFormatAreaText(hectares, 25000, 1), u"2.50(ha)");

  OrvMeasureSettings floor;
  floor.LengthRound = 1;
  EXPECT_EQ(OrvFormatLengthText(floor, 1.239, 0), u"1.23");
  OrvMeasureSettings halfAway;
  EXPECT_EQ(OrvFormatLengthText(halfAway, 1.235, 0), u"1.24");
  EXPECT_EQ(OrvFormatLengthText(halfAway, -1.235, 0), u"-1.24");
}

TEST(MeasureText, EmptyUnitTextAddsNothing) {
  OrvMeasureSettings s;
  s.LengthUnitText.clear();
  EXPECT_EQ(OrvFormatLengthText(s, 2.0, 1), u"2.00");
}

TEST(MeasureText, PlaneCoordinatesShowNorthingFirstWithLengthDecimals) {
  OrvMeasureSettings s;
  const _FPOINT p(100.0, 200.0);
  EXPECT_EQ(OrvFormatCoordinateText(s, p, 1, 3, 0, 0), u"200.00 100.00");
  EXPECT_EQ(OrvFormatCoordinateText(s, p, 1, 3, 1, 0), u"200.00(m) 100.00(m)");
  EXPECT_EQ(OrvFormatCoordinateText(s, p, 5, 3, 0, 0), u"100.00 200.00");
  EXPECT_EQ(OrvFormatCoordinateText(s, _FPOINT(1234.5, 5678.25), 1, 3, 1, 1),
            u"5,678.25(m) 1,234.50(m)");
  // Rounded to the given decimals first, then printed with the length decimals.
  OrvMeasureSettings floor;
  floor.LengthRound = 1;
  floor.LengthDecimal = 3;
  EXPECT_EQ(OrvFormatCoordinateText(floor, _FPOINT(1.2399, 0.0), 4, 2, 0, 0), u"1.230 0.000");
}

TEST(MeasureText, PaperCoordinatesUseGivenDecimalsAndMillimetres) {
  OrvMeasureSettings s;
  s.LengthUnit = 1000.0;  // not applied to paper coordinates
  const _FPOINT p(12.345, 67.891);
  EXPECT_EQ(OrvFormatCoordinateText(s, p, 3, 1, 0, 0), u"12.3 67.9");
  EXPECT_EQ(OrvFormatCoordinateText(s, p, 3, 2, 1, 0), u"12.35(mm) 67.89(mm)");
  EXPECT_EQ(OrvFormatCoordinateText(s, _FPOINT(1234.5, 2.0), 3, 1, 1, 1), u"1,234.5(mm) 2.0(mm)");
}

TEST(MeasureText, LonLatIgnoresTheSettings) {
  OrvMeasureSettings changed;
  changed.LengthUnit = 3.0;
  changed.LengthDecimal = 5;
  changed.LengthUnitText = u"(feet)";
  const _FPOINT p(139.5, 35.25);
  char16_t expected[256] = {};
  QyFormatLonLat(p, 1, expected);
  EXPECT_EQ(OrvFormatCoordinateText(changed, p, 2, 1, 1, 1), std::u16string(expected));
  EXPECT_EQ(OrvFormatCoordinateText(OrvMeasureSettings(), p, 2, 1, 0, 0), std::u16string(expected));
}

TEST(MeasureText, UnitTextsAreNeverFormatDirectives) {
  OrvMeasureSettings s;
  s.LengthUnitText = u"%s%n%d";
  EXPECT_EQ(OrvFormatCoordinateText(s, _FPOINT(1.0, 2.0), 4, 2, 1, 0), u"1.00%s%n%d 2.00%s%n%d");
  EXPECT_EQ(OrvFormatLengthText(s, 1.0, 1), u"1.00%s%n%d");
}

}  // namespace

// A layer of the project writes its heights and coordinates by the project's
// settings; the same layer outside any project keeps its own forms.
TEST(MeasureText, LayersOfTheProjectUseItsTexts) {
  OrvMgr project;
  project.SysEnv().HeightDecimal = 1;
  project.SysEnv().LengthDecimal = 1;
  auto* layer = new OrvLayer;
  layer->SetCoordType(kCoordPlane);
  EXPECT_EQ(layer->FormatHeight(12.34, 1, 0), u"12.340(m)");
  EXPECT_EQ(layer->FormatCoordinate(_FPOINT(100, 200), 0, 3, 1, 0), u"200.000 100.000");
  project.AddLayer(layer);
  ASSERT_EQ(layer->GetOwnerProject(), &project);
  EXPECT_EQ(layer->FormatHeight(12.34, 1, 0), project.FormatHeight(12.34, 1));
  EXPECT_EQ(layer->FormatHeight(12.34, 1, 0), u"12.3(m)");
  EXPECT_EQ(layer->FormatCoordinate(_FPOINT(100, 200), 0, 3, 1, 0), u"200.0(m) 100.0(m)");
}
