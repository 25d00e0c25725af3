// The cell grids, the UTM grid with MGRS labels and the tile grid: labels
// checked against the codes of known places, against GeographicLib's
// GeoConvert for MGRS, and cell corners placed through PROJ's cs2cs.
#include "grid_test_support.h"
#include "../../support/null_background_stages.h"

#include <set>

namespace {

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

TEST_F(GridDrawTest, GridSquaresCarryTheCodesOfTheirPlaces) {
  Degrees();
  View(139.7, 35.7, 4);  // a first-level square is 200 pixels wide
  settings.GridType = kGridSquare1;
  paint.DrawGridSquareGrid(settings, 1, style);
  EXPECT_TRUE(HasText("5339"));  // 139.7 E, 35.7 N
  EXPECT_TRUE(HasText("5340"));  // the square to the east
  paint.texts.clear();
  View(139.7671, 35.6812, 0.05);  // Tokyo station
  paint.DrawGridSquareGrid(settings, 3, style);
  EXPECT_TRUE(HasText("53394611"));
  paint.texts.clear();
  View(139.7671, 35.6812, 0.5);
  paint.DrawGridSquareGrid(settings, 2, style);
  EXPECT_TRUE(HasText("533946"));
}

TEST_F(GridDrawTest, GridSquareCornersOverAPlaneLayerStandWherePROJPutsThem) {
  Plane(9);
  View(-5000, -30000, 8000);
  settings.LabelCorner = 0;  // lower left, 4 pixels right and up
  paint.DrawGridSquareGrid(settings, 3, style);
  ASSERT_FALSE(paint.texts.empty());
  // Each label's cell corner from its code, converted by cs2cs to the zone.
  std::vector<_FPOINT> corners;
  std::vector<const GridText*> labels;
  for (const GridText& t : paint.texts) {
    const int code = std::atoi(t.text.c_str());
    const double lat = (code / 1000000) / 1.5 + ((code / 1000) % 10) / 12.0 + ((code / 10) % 10) / 120.0;
    const double lon = 100 + (code / 10000) % 100 + ((code / 100) % 10) * 0.125 + (code % 10) * 0.0125;
    corners.emplace_back(lon, lat);
    labels.push_back(&t);
  }
  const std::vector<_FPOINT> plane = Cs2cs(kLonLat, kZone9, corners);
  ASSERT_EQ(corners.size(), plane.size());
  int inside = 0;
  for (size_t i = 0; i < plane.size(); ++i) {
    const _FPOINT d = DeviceAt(plane[i]);
    if (d.x < 0 || d.x > 800 || d.y < 0 || d.y > 600) continue;
    ++inside;
    EXPECT_NEAR(d.x + 4, labels[i]->x, 1.5) << labels[i]->text;
    EXPECT_NEAR(d.y - 4, labels[i]->y, 1.5) << labels[i]->text;
  }
  EXPECT_GT(inside, 3);
}

TEST_F(GridDrawTest, SecondsCellsLabelTheirCorners) {
  Degrees();
  View(139.875, 35.625, 1);  // a 15-minute cell is 200 pixels wide
  paint.DrawSecondsCellGrid(settings, style, 1);
  EXPECT_TRUE(HasText("50310000-12780000"));  // south-west corner 139.75 E, 35.5 N
  paint.texts.clear();
  View(139.77, 35.35, 0.2);  // 2.5-minute cells of about 170 pixels
  paint.DrawSecondsCellGrid(settings, style, 2);
  EXPECT_TRUE(HasText("5339S16"));
  EXPECT_TRUE(HasText("5339S15"));
  EXPECT_TRUE(HasText("5339T16"));
  paint.texts.clear();
  View(139.754, 35.504, 0.02);  // 30-second cells
  paint.DrawSecondsCellGrid(settings, style, 0);
  EXPECT_TRUE(HasText("50310000-12780000"));
  EXPECT_TRUE(HasText("50313000-12783000"));
}

TEST_F(GridDrawTest, CentredCellLabelsAndTheOutsideCorner) {
  Degrees();
  View(139.5, 35.6667, 4);
  settings.LabelCorner = 4;
  paint.DrawGridSquareGrid(settings, 1, style);
  ASSERT_FALSE(paint.texts.empty());
  for (const GridText& t : paint.texts) EXPECT_EQ(static_cast<UINT>(TA_LEFT | TA_TOP), t.align);
  paint.texts.clear();
  settings.LabelCorner = 7;
  paint.DrawGridSquareGrid(settings, 1, style);
  ASSERT_FALSE(paint.texts.empty());
  for (const GridText& t : paint.texts) EXPECT_EQ(static_cast<UINT>(TA_RIGHT | TA_BOTTOM), t.align);
}

TEST_F(GridDrawTest, MapSheetsOfAPlaneView) {
  Plane(9);
  View(-5000, -30000, 3000);
  paint.DrawMapSheetGrid(settings, 2500, style);
  // The doubled box of 6 x 4.5 km holds three or four columns and rows of 2 x 1.5 km sheets.
  EXPECT_GE(paint.texts.size(), 9u);
  EXPECT_LE(paint.texts.size(), 25u);
  std::set<std::string> names;
  for (const GridText& t : paint.texts) names.insert(t.text);
  EXPECT_EQ(paint.texts.size(), names.size());
  EXPECT_EQ('0', names.begin()->front());  // zone 09
}

TEST_F(GridDrawTest, SheetsUnderSixteenPixelsDrawNothingAndReleaseThePen) {
  Plane(9);
  View(-5000, -30000, 800.0 * 2000 / 15);  // a 2000 m sheet is 15 pixels wide
  PlatDcStartRecording(dc);
  paint.DrawMapSheetGrid(settings, 2500, style);
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolyline").empty());
  EXPECT_TRUE(paint.texts.empty());
  EXPECT_EQ(GetStockObject(BLACK_PEN), SelectObject(dc, GetStockObject(BLACK_PEN)));
}

TEST_F(GridDrawTest, UtmGridLabelsAreTheMgrsReferencesOfGeoConvert) {
  Degrees();
  View(139.75, 35.68, 0.1);
  settings.LabelCorner = 0;
  paint.DrawUtmGridZones(settings, 1000, 2, style);
  ASSERT_FALSE(paint.texts.empty());
  // Each label stands 4 pixels right of and above its cell's south-west
  // corner; a point just inside the cell gives GeoConvert's reference.
  std::vector<std::string> lines;
  for (const GridText& t : paint.texts) {
    const _FPOINT m = MapAt(t.x - 4 + 2, t.y + 4 - 2);
    char line[64];
    std::snprintf(line, sizeof line, "%.9f %.9f", m.y, m.x);
    lines.emplace_back(line);
  }
  const std::vector<std::string> refs = RunTool("GeoConvert -m -p -3", lines);
  ASSERT_EQ(paint.texts.size(), refs.size());
  for (size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(Trim(refs[i]), paint.texts[i].text);
}

TEST_F(GridDrawTest, AViewAcrossAZoneBoundaryGetsBothZones) {
  Degrees();
  View(138.0, 36.0, 1.6);
  pen.Color2 = RGB(0, 120, 0);
  paint.DrawUtmGridZones(settings, 10000, 2, style);
  std::set<COLORREF> zone53, zone54;
  for (const GridText& t : paint.texts) {
    if (t.text.rfind("53S", 0) == 0) zone53.insert(t.colour);
    if (t.text.rfind("54S", 0) == 0) zone54.insert(t.colour);
  }
  ASSERT_FALSE(zone53.empty());
  ASSERT_FALSE(zone54.empty());
  EXPECT_EQ(std::set<COLORREF>{style.labelColour}, zone53);
  EXPECT_EQ(std::set<COLORREF>{pen.Color2}, zone54);  // "@GridTextColor2" unset: the pen's second colour
}

TEST_F(GridDrawTest, AutomaticUtmSpacingAtOneTo25000IsAKilometre) {
  Utm(54);
  View(386884, 3949176, 800 / 96.0 * 0.0254 * 25000);
  paint.DrawUtmGridZones(settings, 0, 2, style);
  EXPECT_DOUBLE_EQ(1000, settings.UsedSpace[0]);
}

TEST_F(GridDrawTest, TheUtmLabelFontIsFittedToTheFirstLabelWritten) {
  // 1000 m cells of 67 pixels: the references are written in a font
  // shrunk to the cell. Across the equator the first points have no text
  // (negative northings); the font is fitted to the first reference written
  // all the same.
  Utm(54);
  View(500000, 30000, 12000);
  paint.DrawUtmGridZones(settings, 1000, 2, style);
  ASSERT_FALSE(paint.texts.empty());
  const int fitted = paint.texts.front().fontHeight;
  EXPECT_LT(fitted, 14) << "the default font shrunk to the cell";
  paint.texts.clear();
  View(500000, 0, 12000);
  paint.DrawUtmGridZones(settings, 1000, 2, style);
  ASSERT_FALSE(paint.texts.empty());
  for (const GridText& t : paint.texts) EXPECT_EQ(fitted, t.fontHeight) << t.text;
}

TEST_F(GridDrawTest, AWhiteLabelColourTurnsTheUtmGridOff) {
  Utm(54);
  View(386884, 3949176, 8000);
  style.labelColour = RGB(255, 255, 255);
  PlatDcStartRecording(dc);
  paint.DrawUtmGridZones(settings, 1000, 2, style);
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolyline").empty());
  EXPECT_TRUE(paint.texts.empty());
}

TEST_F(GridDrawTest, TileLabelsGiveZoomThenColumnThenRow) {
  Degrees();
  View(139.76, 35.68, 0.15);
  settings.GridAuto = 1;
  paint.DrawWebMercatorTileGrid(settings, style);
  const int zoom = static_cast<int>(settings.UsedSpace[1]);
  EXPECT_EQ(zoom, static_cast<int>(settings.UsedSpace[0]));
  EXPECT_GE(zoom, 12);
  paint.texts.clear();
  settings.GridAuto = 0;
  settings.GridSpace[0] = 14;
  paint.DrawWebMercatorTileGrid(settings, style);
  EXPECT_TRUE(HasText("14-14552-6451"));
  paint.texts.clear();
  settings.GridSpace[0] = zoom + 4;  // more than three levels finer than the automatic zoom
  paint.DrawWebMercatorTileGrid(settings, style);
  EXPECT_TRUE(paint.texts.empty());
}

TEST_F(GridDrawTest, CjBkFixLevelRaisesTheTileZoomWithinTheBackgroundsDeepest) {
  // A web-tile background whose deepest zoom is 15.
  class Deepest15 : public NullBackgroundStages {
   public:
    int ClampWebTileZoom(OrvPaint&, int zoom, int offset) override { return std::min(zoom + offset, 15); }
  } stages;
  Degrees();
  View(139.76, 35.68, 2.4);
  settings.GridAuto = 1;
  paint.backgroundStages = nullptr;
  paint.DrawWebMercatorTileGrid(settings, style);
  const int plain = static_cast<int>(settings.UsedSpace[0]);
  ASSERT_LT(plain, 13);
  paint.backgroundStages = &stages;
  for (int level : {0, 2, 9}) {
    paint.settings.cjBkFixLevel = level;
    paint.DrawWebMercatorTileGrid(settings, style);
    EXPECT_EQ(level > 0 ? std::min(plain + level, 15) : plain, static_cast<int>(settings.UsedSpace[0])) << level;
  }
  paint.backgroundStages = nullptr;
}

TEST_F(GridDrawTest, TilesOverAPlaneLayerStandOnTheirCorners) {
  Plane(9);
  View(-5000, -30000, 6000);
  settings.GridSpace[0] = 14;
  paint.DrawWebMercatorTileGrid(settings, style);
  ASSERT_FALSE(paint.texts.empty());
  // The south-west corner of each labelled tile through cs2cs into the zone.
  std::vector<_FPOINT> corners;
  for (const GridText& t : paint.texts) {
    int z = 0, x = 0, y = 0;
    ASSERT_EQ(3, std::sscanf(t.text.c_str(), "%d-%d-%d", &z, &x, &y));
    const double n = std::ldexp(1.0, z);
    const double lon = x / n * 360 - 180;
    const double lat = std::atan(std::sinh(M_PI * (1 - 2 * (y + 1) / n))) * 180 / M_PI;
    corners.emplace_back(lon, lat);
  }
  const std::vector<_FPOINT> plane = Cs2cs(kLonLat, kZone9, corners);
  ASSERT_EQ(corners.size(), plane.size());
  paint.RestoreViewTransform();
  for (size_t i = 0; i < plane.size(); ++i) {
    const _FPOINT d = DeviceAt(plane[i]);
    if (d.x < 0 || d.x > 800 || d.y < 0 || d.y > 600) continue;
    EXPECT_NEAR(d.x, paint.texts[i].x, 2) << paint.texts[i].text;
    EXPECT_NEAR(d.y, paint.texts[i].y, 2) << paint.texts[i].text;
  }
}
