// Placements of composite figures: copies with their own points, the
// placement list of the sheet, and the frame that a partial figure sets.
#include <gtest/gtest.h>

#include <memory>

#include "exchange/cad/sxf_import.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

class SxfPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    reader.pointStore = std::make_unique<QyDataBufFile<_FPOINT>>();
    auto figure = std::make_unique<SxfFigure>();
    figure->name = u"PART";
    figure->kind = 1;
    figure->figureType = 1;
    reader.ReadFeature(figure.get(), "LINE", Line(4, 1, 1, 1, 0, 0, 10, 0).bytes.data(), 1, 0);
    reader.ReadFeature(figure.get(), "TEXT", Text(4, 1, 0, "AB", 1, 1, 3, 4, 0.5, 0, 1, 1).bytes.data(), 2, 0);
    reader.ReadFeature(figure.get(), "POINT_MARKER", Marker(4, 1, 2, 0, 1, 350, 1).bytes.data(), 3, 0);
    reader.figureIndex[figure->name] = 0;
    reader.figures.push_back(std::move(figure));
  }
  _FPOINT Point(int index) {
    QyArray<_FPOINT> points;
    reader.ReadPoints(index, 1, points);
    return points[0];
  }
  SxfImport reader;
};

TEST_F(SxfPlacement, EachPlacementCopiesTheElementsWithPointsOfTheirOwn) {
  SxfFigure sheet;
  reader.ReadFeature(&sheet, "SFIG_LOCATE", Locate(7, "PART", 100, 50, 90, 2, 1).bytes.data(), 10, 1);
  reader.ReadFeature(&sheet, "SFIG_LOCATE", Locate(0, "PART", 0, 0, 0, 1, 1).bytes.data(), 11, 1);
  reader.ReadFeature(&sheet, "SFIG_LOCATE", Locate(7, "MISSING", 0, 0, 0, 1, 1).bytes.data(), 12, 1);
  ASSERT_EQ(sheet.lines.GetSize(), 2);
  ASSERT_EQ(reader.placements.size(), 2u);
  const _LineSt& first = sheet.lines[0];
  const _LineSt& second = sheet.lines[1];
  EXPECT_EQ(first.placementIndex, 0);
  EXPECT_EQ(second.placementIndex, 1);
  EXPECT_EQ(first.layer, 7) << "the placement's layer";
  EXPECT_EQ(second.layer, 4) << "a placement layer of 0 keeps the element's";
  EXPECT_EQ(first.figureNumber, 1);
  EXPECT_NE(first.firstPoint, second.firstPoint);
  // (10, 0) scaled by 2, turned by 90 degrees and moved to (100, 50).
  EXPECT_NEAR(Point(first.firstPoint + 1).x, 100, 1e-9);
  EXPECT_NEAR(Point(first.firstPoint + 1).y, 70, 1e-9);
  EXPECT_NEAR(Point(second.firstPoint + 1).x, 10, 1e-9);
  EXPECT_NEAR(Point(reader.figures[0]->lines[0].firstPoint + 1).x, 10, 1e-12) << "the definition stays";

  // The text of the first placement: scales 2 and 1 at angle 0 turned by 90.
  ASSERT_EQ(sheet.texts.GetSize(), 2);
  EXPECT_NEAR(sheet.texts[0].angle, 90, 1e-9);
  EXPECT_DOUBLE_EQ(sheet.texts[0].height, 6) << "at exactly 90 degrees the height takes the x ratio";
  EXPECT_DOUBLE_EQ(sheet.texts[0].width, 4);
  EXPECT_DOUBLE_EQ(sheet.texts[1].height, 3);
  EXPECT_NEAR(sheet.points[0].angle, 80, 1e-9) << "350 + 90 folds back under 360";
  EXPECT_NEAR(sheet.points[0].position.x, 100, 1e-9);
  EXPECT_NEAR(sheet.points[0].position.y, 54, 1e-9);
}

TEST_F(SxfPlacement, ATextPlacedWithUnequalScalesKeepsItsAngleAndHeight) {
  SxfFigure sheet;
  reader.ReadFeature(&sheet, "SFIG_LOCATE", Locate(0, "PART", 0, 0, 0, 2, 1).bytes.data(), 10, 1);
  ASSERT_EQ(sheet.texts.GetSize(), 1);
  EXPECT_DOUBLE_EQ(sheet.texts[0].angle, 0);
  EXPECT_DOUBLE_EQ(sheet.texts[0].height, 3);
  EXPECT_DOUBLE_EQ(sheet.texts[0].width, 8);
  EXPECT_DOUBLE_EQ(sheet.texts[0].spacing, 1);
}

TEST_F(SxfPlacement, APlacementInsideAFigureAddsNoPlacement) {
  SxfFigure group;
  group.kind = 1;
  reader.ReadFeature(&group, "SFIG_LOCATE", Locate(0, "PART", 0, 0, 0, 1, 1).bytes.data(), 10, 0);
  EXPECT_TRUE(reader.placements.empty());
  ASSERT_EQ(group.lines.GetSize(), 1);
  EXPECT_EQ(group.lines[0].placementIndex, -1);
}

// A sheet whose partial figure sets the frame: the layers are plane
// rectangles of the figure's own coordinates.
class SxfPartialFigureFrame : public SxfFakeTest {
 protected:
  // Reads the fed drawing with placements and keeps its project; its layer L.
  OrvLayer* ReadLayerL() {
    SxfImport reader;
    reader.SetUsePlacements(1);
    EXPECT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
    project.reset(reader.BuildProject(0));
    return project ? project->FindLayerInFolders(u"L") : nullptr;
  }
  std::unique_ptr<OrvMgr> project;
};

TEST_F(SxfPartialFigureFrame, ElementsAreInTheFiguresCoordinates) {
  fake.Table(kSxfTableLayers, 1, Layer("L", 1));
  fake.Assembly(kSxfAssemblyFigure, 2, Figure("PLAN", 1));
  fake.Feature("LINE", 21, Line(1, 1, 1, 1, 0, 0, 1000, 500));
  fake.Assembly(kSxfAssemblySheet, 3, Sheet("S", 9, 0, 400, 300));
  fake.Feature("SFIG_LOCATE", 31, Locate(1, "PLAN", 100, 50, 0, 0.01, 0.01));
  OrvLayer* layer = ReadLayerL();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->IsCoordType(kCoordPlane));
  EXPECT_DOUBLE_EQ(double(layer->GetBlock().RectScaleDenomi), 100);
  EXPECT_NEAR(layer->GetBlock().RectQP[0].x, -10, 1e-9) << "the sheet's corner in the figure";
  EXPECT_NEAR(layer->GetBlock().RectQP[2].y, 25, 1e-9);
  ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 1);
  const OrvArcRecord* arc = layer->GetArc(1, 0);
  EXPECT_NEAR(arc->AP[3], 1.0, 1e-9);
  EXPECT_NEAR(arc->AP[4], 0.5, 1e-9);
}

// A map-sheet placement: a sheet code that names a sheet gives the frame
// its zone, scale and corner; one that names none leaves the rectangle and
// scale written in the name.
TEST_F(SxfPartialFigureFrame, AMapSheetPlacementTakesItsSheetFromTheCode) {
  const struct {
    const char* name;
    double scale, originX, originY;
    int zone;
  } cases[] = {
      // 10JE904: the south-east quarter of sheet 10JE90, x 2000..4000, y 0..1500 of zone 10
      // (placed at 100, 50 mm of the sheet).
      {"plan_DM_2500_5_6_7_8_10JE904", 2500, 2000 - 0.1, 0 - 0.05, 10},
      // No sheet of that code: the name's corner (easting 6, northing 5) in metres.
      {"plan_DM_1000_5_6_7_8_10JE90X", 1000, 0.006 - 0.1, 0.005 - 0.05, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Reset();
    fake.Table(kSxfTableLayers, 1, Layer("L", 1));
    fake.Assembly(kSxfAssemblyFigure, 2, Figure(c.name, 1));
    fake.Feature("LINE", 21, Line(1, 1, 1, 1, 0, 0, 1000, 500));
    fake.Assembly(kSxfAssemblySheet, 3, Sheet("S", 9, 0, 400, 300));
    // On a layer of no element, so that no layer frame replaces the main
    // one; a line of the sheet makes layer L.
    fake.Feature("SFIG_LOCATE", 31, Locate(2, c.name, 100, 50, 0, 1, 1));
    fake.Feature("LINE", 32, Line(1, 1, 1, 1, 0, 0, 10, 10));
    OrvLayer* layer = ReadLayerL();
    ASSERT_NE(layer, nullptr);
    const CoordBlock block = layer->GetBlock();
    EXPECT_DOUBLE_EQ(double(block.PaperScaleDenomi), c.scale);
    EXPECT_NEAR(block.PaperOrigin.x, c.originX, 1e-9);
    EXPECT_NEAR(block.PaperOrigin.y, c.originY, 1e-9);
    EXPECT_EQ(block.RectKei, c.zone);
  }
}

}  // namespace
