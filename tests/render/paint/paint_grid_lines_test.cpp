// The coordinate line grids over layers in other systems: every visible line
// taken back through PROJ's cs2cs lies on its value; spacing, limits,
// crosses and labels.
#include "grid_test_support.h"

#include "render/paint/grid_steps.h"

TEST_F(GridDrawTest, DegreeLinesOverAPlaneLayerLieOnTheirMeridiansAndParallels) {
  Plane(9);
  View(-5000, -30000, 8000);  // about 139.78 E, 35.73 N, 10 m a pixel
  settings.GridSpace[0] = settings.GridSpace[1] = 1.0 / 60;
  paint.DrawDegreeLineGrid(settings, style, 0);
  ASSERT_GE(paint.gridXLines.size(), 4u);
  ASSERT_GE(paint.gridYLines.size(), 3u);
  // 1.5 pixels of 10 m are about 0.00016 degrees of longitude here.
  EXPECT_GT(CheckLinesWithProj(paint.gridXLines, true, kZone9, kLonLat, 0.0002), 0);
  EXPECT_GT(CheckLinesWithProj(paint.gridYLines, false, kZone9, kLonLat, 0.00014), 0);
  EXPECT_DOUBLE_EQ(1.0 / 60, settings.UsedSpace[0]);
}

TEST_F(GridDrawTest, PlaneLinesOverADegreeLayerAreChainsThatFollowTheZone) {
  Degrees();
  View(139.78, 35.73, 0.1);  // about 9 km across, 11 m a pixel
  settings.GridSpace[0] = settings.GridSpace[1] = 1000;
  paint.DrawPlaneLineGrid(settings, style);
  ASSERT_GE(paint.gridXLines.size(), 5u);
  EXPECT_GT(CheckLinesWithProj(paint.gridXLines, true, kLonLat, kZone9, 17), 0);
  EXPECT_GT(CheckLinesWithProj(paint.gridYLines, false, kLonLat, kZone9, 17), 0);
}

TEST_F(GridDrawTest, UtmLinesOverADegreeLayerUseTheZoneOfTheViewCentre) {
  Degrees();
  View(139.75, 35.68, 0.1);
  settings.GridSpace[0] = settings.GridSpace[1] = 1000;
  paint.DrawUtmLineGrid(settings, style);
  ASSERT_GE(paint.gridXLines.size(), 5u);
  EXPECT_GT(CheckLinesWithProj(paint.gridXLines, true, kLonLat, UtmProj(54), 17), 0);
  EXPECT_GT(CheckLinesWithProj(paint.gridYLines, false, kLonLat, UtmProj(54), 17), 0);
}

TEST_F(GridDrawTest, DecimalDegreeLinesOverAUtmLayer) {
  Utm(54);
  View(386884, 3949176, 8000);
  settings.GridSpace[0] = settings.GridSpace[1] = 0.01;
  paint.DrawDecimalDegreeLineGrid(settings, style);
  ASSERT_GE(paint.gridXLines.size(), 4u);
  EXPECT_GT(CheckLinesWithProj(paint.gridXLines, true, UtmProj(54), kLonLat, 0.0002), 0);
  EXPECT_GT(CheckLinesWithProj(paint.gridYLines, false, UtmProj(54), kLonLat, 0.00014), 0);
  // Decimal labels carry the two decimals of 0.01.
  bool decimal = false;
  for (const GridText& t : paint.texts) decimal = decimal || t.text.find('.') == t.text.size() - 3;
  EXPECT_TRUE(decimal);
}

TEST_F(GridDrawTest, TurnedViewsKeepTheLinesOnTheirValues) {
  Plane(9);
  View(-5000, -30000, 6000, 0.5);
  settings.GridSpace[0] = settings.GridSpace[1] = 500;
  paint.DrawPlaneLineGrid(settings, style);
  ASSERT_GE(paint.gridXLines.size(), 4u);
  EXPECT_GT(CheckLinesWithProj(paint.gridXLines, true, kZone9, kZone9, 12), 0);
  EXPECT_GT(CheckLinesWithProj(paint.gridYLines, false, kZone9, kZone9, 12), 0);
}

TEST_F(GridDrawTest, AutomaticPlaneSpacingAtOneTo2500IsAHundredMetres) {
  Plane(9);
  View(-5000, -30000, 800 / 96.0 * 0.0254 * 2500);  // 1:2500 on a 96-dpi device
  settings.GridAuto = 1;
  paint.DrawPlaneLineGrid(settings, style);
  EXPECT_NEAR(100.00000001, settings.UsedSpace[0], 1e-9);
  EXPECT_NEAR(100.00000001, settings.UsedSpace[1], 1e-9);
}

// Over a degree layer the automatic plane and UTM spacings measure the 4 cm
// of the device as a degree span about the centre of the layer's extent
// (here 139.0625 E, 35.375 N), not at the view centre far north of it: the
// ground length of that span comes from cs2cs, and at the view centre the
// same span would round to 1000 m instead of 2000 m.
TEST_F(GridDrawTest, AutomaticMetreSpacingOverADegreeLayerIsMeasuredAboutTheExtentCentre) {
  struct Case {
    bool utm;
    std::string proj;
  };
  const Case cases[] = {{false, kZone9}, {true, UtmProj(54)}};
  for (const Case& c : cases) {
    Degrees();
    const double width = 0.0928;
    View(139.78, 60.0, width);
    settings = GridSettings{};
    settings.Grid = 1;
    settings.GridAuto = 1;
    if (c.utm)
      paint.DrawUtmLineGrid(settings, style);
    else
      paint.DrawPlaneLineGrid(settings, style);
    const double span = 4.0 * (static_cast<int>(96 / 2.54) + 1) * width / 800;
    const std::vector<_FPOINT> ends =
        Cs2cs(kLonLat, c.proj, {_FPOINT(139.0625 - span / 2, 35.375), _FPOINT(139.0625 + span / 2, 35.375)});
    ASSERT_EQ(2u, ends.size());
    const double metres = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
    EXPECT_NEAR(NiceStep125Eps(metres), settings.UsedSpace[0], 1e-9) << c.proj;
    EXPECT_NEAR(2000.00000001, settings.UsedSpace[0], 1e-9) << c.proj;
    EXPECT_NEAR(settings.UsedSpace[0], settings.UsedSpace[1], 1e-9) << c.proj;
  }
}

TEST_F(GridDrawTest, SpacingsOfTheTwoAxesStaySeparate) {
  Plane(9);
  View(-5000, -30000, 4000);
  settings.GridSpace[0] = 100;
  settings.GridSpace[1] = 500;
  paint.DrawPlaneLineGrid(settings, style);
  ASSERT_GE(paint.gridXLines.size(), 2u);
  ASSERT_GE(paint.gridYLines.size(), 2u);
  EXPECT_DOUBLE_EQ(100, paint.gridXLines[1].value - paint.gridXLines[0].value);
  EXPECT_DOUBLE_EQ(500, paint.gridYLines[1].value - paint.gridYLines[0].value);
}

TEST_F(GridDrawTest, AGridTooDenseToReadDrawsNothing) {
  Plane(9);
  View(0, 0, 8000);  // the doubled box holds 160 columns of 100 m: not below 800 / 5
  settings.GridSpace[0] = settings.GridSpace[1] = 100;
  PlatDcStartRecording(dc);
  paint.DrawPlaneLineGrid(settings, style);
  EXPECT_TRUE(paint.gridXLines.empty());
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolyline").empty());
  settings.GridSpace[0] = settings.GridSpace[1] = 102;  // 158 columns
  paint.DrawPlaneLineGrid(settings, style);
  EXPECT_FALSE(paint.gridXLines.empty());
}

TEST_F(GridDrawTest, CrossesHaveNoLabels) {
  Plane(9);
  View(-5000, -30000, 4000);
  settings.GridSpace[0] = settings.GridSpace[1] = 500;
  settings.GridCross = 1;
  PlatDcStartRecording(dc);
  paint.DrawPlaneLineGrid(settings, style);
  EXPECT_FALSE(PlatDcRecordLines(dc, "PolyPolyline").empty());
  EXPECT_TRUE(paint.gridXLines.empty());
  EXPECT_TRUE(paint.texts.empty());
}

TEST_F(GridDrawTest, EdgeLabelsStandAtTheEdgesInTheLabelColour) {
  Plane(9);
  View(-5000, -30000, 6000);
  settings.GridSpace[0] = settings.GridSpace[1] = 1000;
  paint.axisLabels.xHeight = paint.axisLabels.yHeight = 12;
  paint.DrawPlaneLineGrid(settings, style);
  ASSERT_FALSE(paint.texts.empty());
  for (const GridText& t : paint.texts) {
    EXPECT_EQ(style.labelColour, t.colour);
    const bool nearEdge = t.x <= 12 || t.x >= 788 || t.y <= 12 || t.y >= 588;
    EXPECT_TRUE(nearEdge) << t.text << " at " << t.x << "," << t.y;
  }
  // The x-lines' values (easting) appear, grouped.
  EXPECT_TRUE(HasText("-5,000"));
  EXPECT_TRUE(HasText("-30,000"));
}

TEST_F(GridDrawTest, NoAxisHeightNoLabelsOfThatFamily) {
  Plane(9);
  View(-5000, -30000, 6000);
  settings.GridSpace[0] = settings.GridSpace[1] = 1000;
  paint.axisLabels.xHeight = 0;  // the X family: labels of the constant-y lines
  paint.axisLabels.yHeight = 12;
  paint.DrawPlaneLineGrid(settings, style);
  ASSERT_FALSE(paint.texts.empty());
  EXPECT_FALSE(HasText("-30,000"));
  EXPECT_TRUE(HasText("-5,000"));
}

TEST_F(GridDrawTest, CrossingLabelsOfTheWideDegreeGrid) {
  Degrees();
  View(139.75, 35.68, 0.4);
  settings.GridSpace[0] = settings.GridSpace[1] = 5.0 / 60;
  paint.axisLabels.xHeight = paint.axisLabels.yHeight = 12;
  paint.DrawDegreeLineGrid(settings, style, 1);
  ASSERT_FALSE(paint.texts.empty());
  EXPECT_EQ(0u, paint.texts.size() % 2);  // two texts at every crossing
  EXPECT_TRUE(HasText("139?45?00?"));
  EXPECT_TRUE(HasText("35:40"));
}

TEST_F(GridDrawTest, PaperLinesStandOnTheirMillimetresOfThePaper) {
  // Paper millimetres v lie at origin + v x denominator / 1000 in the
  // layer's units; worked out here from the system's definition.
  struct Case {
    const char* what;
    int type;
    double originX, originY, denominator;
    double angle, spacing;
  } cases[] = {
      {"a paper layer at 1:500", kCoordPaper, 1000, 2000, 500, 0, 10},
      {"a paper layer at 1:2500", kCoordPaper, -300, 50, 2500, 0, 10},
      // A turned view measures the spacing along the device's axes: 50 mm
      // keep both families above a centimetre on the device at 30 degrees.
      {"a paper layer at 1:2500, turned 30 degrees", kCoordPaper, -300, 50, 2500, M_PI / 6, 50},
      {"a plane layer drawn at 1:1000", kCoordPlane, 5000, -7000, 1000, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoordBlock b = layer.GetBlock();
    b.Type = static_cast<uint8_t>(c.type);
    b.PaperOrigin.x = b.RectQP[0].x = c.originX;
    b.PaperOrigin.y = b.RectQP[0].y = c.originY;
    b.PaperScaleDenomi = b.RectScaleDenomi = c.denominator;
    layer.SetBlock(b);
    const double perMm = c.denominator / 1000;
    // 200 mm of paper across the view.
    View(c.originX + 100 * perMm, c.originY + 80 * perMm, 200 * perMm, c.angle);
    settings.GridAuto = 0;
    settings.GridSpace[0] = settings.GridSpace[1] = c.spacing;
    paint.gridXLines.clear();
    paint.gridYLines.clear();
    paint.DrawPaperLineGrid(settings, style);
    EXPECT_GE(paint.gridXLines.size(), 3u);
    EXPECT_GE(paint.gridYLines.size(), 3u);
    EXPECT_EQ(c.spacing, settings.UsedSpace[0]);
    EXPECT_EQ(c.spacing, settings.UsedSpace[1]);
    for (const auto* lines : {&paint.gridXLines, &paint.gridYLines}) {
      const bool constantX = lines == &paint.gridXLines;
      for (const __GRIDTICK& t : *lines) {
        EXPECT_NEAR(0, std::remainder(t.value, c.spacing), 1e-9) << t.value;
        for (const _FPOINT& d : {_FPOINT(t.startX, t.startY), _FPOINT((t.startX + t.endX) / 2.0, (t.startY + t.endY) / 2.0),
                                 _FPOINT(t.endX, t.endY)}) {
          const _FPOINT m = MapAt(d.x, d.y);
          const double mm = constantX ? (m.x - c.originX) / perMm : (m.y - c.originY) / perMm;
          // Device points are whole pixels: one pixel is 200 / 800 mm.
          EXPECT_NEAR(t.value, mm, 0.5) << (constantX ? "x line " : "y line ") << t.value;
        }
      }
    }
  }
}
