// Filled areas of SXF drawings through the stand-in library: the four area
// features become rings with their fill styles, colours and hatch names,
// and the rings polygons of the "-POL" layers, holes inside their areas.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "exchange/cad/sxf_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

// The tests describe a drawing to the fake library as tables, assemblies and features, let
// SxfImport::Read take it in, and have BuildProject turn it into a project whose "L-POL" layer is
// examined. Coordinate settings go in before Read. A feature belongs to the assembly opened last,
// so curves are fed first and the sheet or figure that uses them afterwards. The enumerators are
// column indices of the polygon table from 0, so their order must match its fields. Polygon and
// arc records count from 1.
enum PolygonField { kLayer, kStyle, kColor, kHatch, kFigure, kFid };

// The outer square (0,0)-(100,50) is curve 5, the hole (10,10)-(30,20)
// curve 6; curve 7 has only 2 points and is not kept.
void FeedCurves(SxfFake& fake) {
  fake.Table(kSxfTableLayers, 1, Layer("L", 1));
  // The first value is the curve's colour, the second its line type and the last its outline flag.
  // Curve 5 has the outline, curve 6 below does not, and the tests tell their arcs apart by this.
  fake.Assembly(kSxfAssemblyCurve, 5, CurveHead(2, 3, 4, 1));
  // No argument names curve 5: the points become its own because this call follows its Assembly.
  // The ring is closed by repeating the first point, which makes 5 points for 4 corners.
  fake.Feature("POLYLINE", 51, Polyline(1, 5, {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0}));
  fake.Assembly(kSxfAssemblyCurve, 6, CurveHead(1, 1, 1, 0));
  // This ring runs clockwise, the outer one counter-clockwise.
  fake.Feature("POLYLINE", 61, Polyline(1, 5, {10, 10, 30, 30, 10}, {10, 20, 20, 10, 10}));
  fake.Assembly(kSxfAssemblyCurve, 7, CurveHead(1, 1, 1, 0));
  fake.Feature("POLYLINE", 71, Polyline(1, 2, {0, 5}, {0, 5}));
}

// The bounds of a polygon's boundary ring and the number of its holes.
struct Bounds {
  // The limits start inverted so that the first point sets all four; an empty ring leaves the
  // minimum above the maximum.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  int holes = 0;
};
// Measures the outer ring alone. The hole rings are fetched just for their number, which
// GetPolygonRings returns.
Bounds RingBounds(OrvLayer* layer, int polygon) {
  std::vector<_FPOINT> ring;
  layer->GetOuterRing(polygon, ring, 0);
  Bounds b;
  for (const _FPOINT& p : ring) {
    b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
    b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
  }
  std::vector<std::vector<_FPOINT>> holes;
  b.holes = layer->GetPolygonRings(polygon, holes, 0);
  return b;
}

// Holds the reader and the project as members because the layer that ReadArea returns lives in the
// project, and the tests still ask the reader for colours and boundaries afterwards.
class SxfAreaTest : public SxfFakeTest {
 protected:
  // Reads the drawing of FeedCurves and one sheet with the given area
  // feature; the sheet's "L-POL" layer, null when there is none.
  OrvLayer* ReadArea(const char* type, const SxfStruct& area) {
    // Clears the previous drawing, since the tests call ReadArea in loops.
    fake.Reset();
    FeedCurves(fake);
    fake.Assembly(kSxfAssemblySheet, 9, Sheet("S", 3, 1, 0, 0));
    // The feature number 90 comes back in the kFid column and in the hatch name "Userdef-90".
    fake.Feature(type, 90, area);
    reader = std::make_unique<SxfImport>();
    // At 1:1000 one millimetre on paper is one metre, so the coordinates of FeedCurves can be
    // compared directly with those of the layer.
    reader->SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 9);
    reader->SetErrorPassDefault(1);
    if (reader->Read(plat::FromUtf8(drawing), u"", nullptr) != 1) return nullptr;
    // Replacing the project destroys the one before it, and with it the layer an earlier call
    // returned.
    project.reset(reader->BuildProject(0));
    return project ? project->FindLayerInFolders(u"L-POL") : nullptr;
  }
  std::unique_ptr<SxfImport> reader;
  std::unique_ptr<OrvMgr> project;
};

TEST_F(SxfAreaTest, EachAreaFeatureGivesItsFillStyleColourAndName) {
  struct Case {
    const char* type;
    SxfStruct area;
    int style;
    int colourCode;
    std::u16string hatch;
  };
  // An external hatch takes its style from the number at the end of its name, in either letter
  // case: 3 and 8 are kept, while 9 gives style 0 though the name is stored. Its colour code is 15
  // in these cases; the other features bring their own.
  const Case cases[] = {
      {"FILL_AREA_STYLE_COLOUR", ColourFill(1, 4, 5, {6}), 0, 4, u""},
      {"FILL_AREA_STYLE_TILES", Tiles(1, "BRICK", 6, 5, {6}), 10, 6, u"BRICK"},
      {"EXTERNALLY_DEFINED_HATCH", ExternalHatch(1, "SXF_Hatch_Style_3", 5, {6}), 3, 15, u"SXF_Hatch_Style_3"},
      {"EXTERNALLY_DEFINED_HATCH", ExternalHatch(1, "sxf_hatch_style_8", 5, {6}), 8, 15, u"sxf_hatch_style_8"},
      {"EXTERNALLY_DEFINED_HATCH", ExternalHatch(1, "sxf_hatch_style_9", 5, {6}), 0, 15, u"sxf_hatch_style_9"},
      {"FILL_AREA_STYLE_HATCHING", Hatching(1, 1, 7, 0, 5, {6}), 25, 7, u"Userdef-90"},
  };
  for (const Case& c : cases) {
    OrvLayer* layer = ReadArea(c.type, c.area);
    ASSERT_NE(layer, nullptr) << c.type;
    // With 1 as second argument GetCount includes the hole, with 0 it does not: 2 against 1.
    ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 2) << c.type << ": the area and its hole";
    EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 0), 1) << c.type << ": a hole is no polygon of its own";
    OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
    EXPECT_EQ(table->GetCellInt(kStyle, 1, 1), c.style) << c.type;
    EXPECT_EQ(static_cast<uint32_t>(table->GetCellInt(kColor, 1, 1)), reader->GetColor(c.colourCode)) << c.type;
    EXPECT_EQ(table->CellText(kHatch, 1), c.hatch) << c.type;
    EXPECT_EQ(table->GetCellInt(kFid, 1, 1), 90) << c.type;
    EXPECT_EQ(table->GetCellInt(kLayer, 1, 1), 1) << c.type;
    EXPECT_EQ(table->GetCellInt(kStyle, 2, 1), -1) << c.type << ": the hole";

    const OrvPolygonRecord* hole = layer->GetPolygon(2, 0);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->PAR, 1) << c.type << ": the hole lies in its area";
    EXPECT_NE(hole->Flag & kOrvFlagHole, 0u) << c.type;
    // 100 x 50 mm at 1:1000 are 100 x 50 m, less the 20 x 10 m hole.
    EXPECT_NEAR(layer->GetPolygonArea(1, 1, 0), 5000 - 200, 1e-6) << c.type;
    const Bounds outer = RingBounds(layer, 1);
    EXPECT_NEAR(outer.minX, 0, 1e-9) << c.type;
    EXPECT_NEAR(outer.maxX, 100, 1e-9) << c.type;
    EXPECT_NEAR(outer.maxY, 50, 1e-9) << c.type;
    EXPECT_EQ(outer.holes, 1) << c.type;

    // The ring arcs carry the outline of their composite curves.
    OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
    // One arc for each ring: arc 1 from curve 5, arc 2 from curve 6.
    ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
    EXPECT_EQ(arcs->GetCellInt(1, 1, 1), 3) << "the outer curve's line type: its outline flag is set";
    EXPECT_EQ(static_cast<uint32_t>(arcs->GetCellInt(2, 1, 1)), reader->GetColor(2));
    EXPECT_EQ(arcs->GetCellInt(1, 2, 1), -1) << "the hole's curve has no outline";
  }
}

TEST_F(SxfAreaTest, HatchLineFamiliesAndTheirFirstAngleGiveTheHatchCode) {
  struct Case {
    int families;
    double angle;
    int style;
  };
  // One family gives 25, 21, 26 and 24 at 0, 45, 90 and 135 degrees; two give 22 at 0 or 90 and 23
  // at 45 or 135; anything else gives 11. Half turns are taken off and half a degree is tolerated:
  // 225 counts as 45, and 180.5 as 0. A negative angle is not folded, so -45 gives 11 although its
  // lines run like those at 135.
  const Case cases[] = {
      {1, 0, 25},   {1, 45, 21},  {1, 90, 26},   {1, 135, 24},  {1, 30, 11},  {1, 225, 21}, {1, 180.5, 25},
      {1, -45, 11}, {2, 0, 22},   {2, 45, 23},   {2, 90, 22},   {2, 135, 23}, {2, 30, 11},  {2, 89.5, 22},
      {3, 0, 11},   {0, 45, 11},
  };
  for (const Case& c : cases) {
    OrvLayer* layer = ReadArea("FILL_AREA_STYLE_HATCHING", Hatching(1, c.families, 9, c.angle, 5, {}));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 0), 1);
    OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
    EXPECT_EQ(table->GetCellInt(kStyle, 1, 1), c.style) << c.families << " families at " << c.angle;
    EXPECT_EQ(static_cast<uint32_t>(table->GetCellInt(kColor, 1, 1)), reader->GetColor(9))
        << "the first family's colour";
  }
}

TEST_F(SxfAreaTest, RingsThatCannotBeReadAreLeftOut) {
  struct Case {
    const char* what;
    SxfStruct area;
    // Expected polygon records with holes counted in, or -1 when there must be no "L-POL" layer.
    int polygons;
  };
  // A bad outer ring drops the whole area, a bad hole just itself: {99, 6} loses 99 but keeps 6,
  // which leaves the area and one hole, 2 records.
  const Case cases[] = {
      {"an outer ring of a curve of 2 points", ColourFill(1, 4, 7, {6}), -1},
      {"an outer ring of an unknown curve", ColourFill(1, 4, 99, {6}), -1},
      {"a hole of an unknown curve", ColourFill(1, 4, 5, {99, 6}), 2},
      {"a hole of a curve of 2 points", ColourFill(1, 4, 5, {7}), 1},
      {"a hole repeating the outer ring", ColourFill(1, 4, 5, {5}), 1},
  };
  for (const Case& c : cases) {
    OrvLayer* layer = ReadArea("FILL_AREA_STYLE_COLOUR", c.area);
    if (c.polygons < 0) {
      EXPECT_TRUE(reader->projects.empty() || layer == nullptr) << c.what << ": nothing is stored";
      EXPECT_EQ(layer, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(layer, nullptr) << c.what;
    EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 1), c.polygons) << c.what;
  }
}

TEST_F(SxfAreaTest, ReadBoundaryGivesACurvesPointsAndItsFourValues) {
  // The returned layer is not needed; the call is made for the curves it leaves in reader.
  ReadArea("FILL_AREA_STYLE_COLOUR", ColourFill(1, 4, 5, {}));
  QyArray<_FPOINT> points;
  int32_t values[4] = {};
  // Returns the number of points, and fills values from the curve's head: 2 is the colour and the
  // last 1 the outline flag given in FeedCurves.
  EXPECT_EQ(reader->ReadBoundary(5, points, values), 5);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[3], 1);
  EXPECT_DOUBLE_EQ(points[2].x, 100);
  // points still holds the five of curve 5 here, so the size of 0 below shows that a rejected
  // curve empties the array. The four values may be left out with a null pointer.
  EXPECT_EQ(reader->ReadBoundary(7, points, nullptr), 0);
  EXPECT_EQ(points.GetSize(), 0);
}

// A figure with an area placed twice: two copies, each with its own points.
TEST_F(SxfAreaTest, AFigurePlacedTwiceGivesTwoIndependentAreas) {
  fake.Reset();
  FeedCurves(fake);
  // The figure opens before the sheet so that the hatching goes into the definition of PART and
  // reaches the sheet through the two placements alone.
  fake.Assembly(kSxfAssemblyFigure, 8, Figure("PART", 1));
  fake.Feature("FILL_AREA_STYLE_HATCHING", 81, Hatching(1, 2, 3, 45, 6, {}));
  fake.Assembly(kSxfAssemblySheet, 9, Sheet("S", 3, 1, 0, 0));
  fake.Feature("SFIG_LOCATE", 91, Locate(0, "PART", 100, 0, 0, 1, 1));
  // Scaled by 2, turned by 90 degrees and moved, a point (x, y) lands on (-2y, 100 + 2x): the
  // corner (10, 10) goes to (-20, 120).
  fake.Feature("SFIG_LOCATE", 92, Locate(0, "PART", 0, 100, 90, 2, 2));
  SxfImport r;
  r.SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 9);
  r.SetErrorPassDefault(1);
  ASSERT_EQ(r.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> built(r.BuildProject(0));
  ASSERT_NE(built, nullptr);
  OrvLayer* layer = built->FindLayerInFolders(u"L-POL");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 0), 2);
  OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
  // Two families at 45 degrees give code 23; the name below carries 81, the feature inside the
  // figure, and not the placement's 91 or 92.
  EXPECT_EQ(table->GetCellInt(kStyle, 1, 1), 23);
  EXPECT_EQ(table->CellText(kHatch, 2), u"Userdef-81");
  EXPECT_EQ(table->CellText(kFigure, 1), u"PART");
  // The hole square (10,10)-(30,20) is 200 m²; scaled by 2 it is 800 m².
  EXPECT_NEAR(layer->GetPolygonArea(1, 1, 0), 200, 1e-6);
  // Doubling both sides makes the area four times as large.
  EXPECT_NEAR(layer->GetPolygonArea(2, 1, 0), 800, 1e-6);
  EXPECT_NEAR(RingBounds(layer, 1).minX, 110, 1e-9) << "moved by 100";
  // Turned by 90 degrees, scaled by 2 and moved to (0, 100): x from -40 to -20, y from 120 to 160.
  EXPECT_NEAR(RingBounds(layer, 2).minY, 120, 1e-9);
  EXPECT_NEAR(RingBounds(layer, 2).maxX, -20, 1e-9);
  ASSERT_EQ(r.figures.size(), 1u);
  EXPECT_EQ(r.figures[0]->areas.GetSize(), 1) << "the definition keeps its ring";
}

// An area layer is made in the main frame: a placement on its SXF layer
// sets the scale and origin of line layers only.
TEST_F(SxfAreaTest, AnAreaLayerKeepsTheMainFrameWhateverThePlacementsOfItsLayer) {
  fake.Reset();
  FeedCurves(fake);
  fake.Assembly(kSxfAssemblyFigure, 8, Figure("PART", 1));
  fake.Assembly(kSxfAssemblySheet, 9, Sheet("S", 3, 1, 0, 0));
  // The placement is on layer 1, the layer of the area that follows, and comes first, so its frame
  // is already known when the area is read.
  fake.Feature("SFIG_LOCATE", 91, Locate(1, "PART", 100, 50, 0, 0.01, 0.01));
  fake.Feature("FILL_AREA_STYLE_COLOUR", 90, ColourFill(1, 4, 5, {}));
  SxfImport r;
  r.SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 9);
  r.SetErrorPassDefault(1);
  ASSERT_EQ(r.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  // Makes sure the placement was really read; without it the inequalities at the end would prove
  // nothing.
  ASSERT_EQ(r.placements.size(), 1u);
  std::unique_ptr<OrvMgr> built(r.BuildProject(0));
  ASSERT_NE(built, nullptr);
  OrvLayer* layer = built->FindLayerInFolders(u"L-POL");
  ASSERT_NE(layer, nullptr);
  const CoordBlock block = layer->GetBlock();
  // These two checks rule out the placement's frame but do not pin down the values of the main
  // one.
  EXPECT_NE(double(block.PaperScaleDenomi), 100) << "not the placement's 1 / 0.01";
  EXPECT_NE(block.PaperOrigin.x, -10) << "not the placement's origin";
}

// Areas are faces of the layer's arcs: an area drawn inside another (not as
// its hole) is an island of it, and the outer polygon holds only what lies
// outside the inner one; each keeps its own fill.
TEST_F(SxfAreaTest, AnAreaInsideAnotherIsAnIslandOfIt) {
  fake.Reset();
  FeedCurves(fake);
  fake.Assembly(kSxfAssemblySheet, 9, Sheet("S", 3, 1, 0, 0));
  // Neither area lists a hole: that the second lies inside the first follows from the geometry of
  // curves 5 and 6 alone. The drawing is built by hand because ReadArea feeds one area feature.
  fake.Feature("FILL_AREA_STYLE_COLOUR", 90, ColourFill(1, 4, 5, {}));
  fake.Feature("FILL_AREA_STYLE_COLOUR", 91, ColourFill(1, 2, 6, {}));
  reader = std::make_unique<SxfImport>();
  reader->SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 9);
  reader->SetErrorPassDefault(1);
  ASSERT_EQ(reader->Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  project.reset(reader->BuildProject(0));
  ASSERT_TRUE(project);
  OrvLayer* layer = project->FindLayerInFolders(u"L-POL");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 0), 2) << "two areas, no hole";
  OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(static_cast<uint32_t>(table->GetCellInt(kColor, 1, 1)), reader->GetColor(4));
  EXPECT_EQ(static_cast<uint32_t>(table->GetCellInt(kColor, 2, 1)), reader->GetColor(2));
  EXPECT_EQ(table->GetCellInt(kFid, 1, 1), 90);
  EXPECT_EQ(table->GetCellInt(kFid, 2, 1), 91);
  // PAR names the enclosing polygon for an island just as for a hole; the hole flag is what tells
  // them apart.
  EXPECT_EQ(layer->GetPolygon(2, 0)->PAR, 1);
  EXPECT_EQ(layer->GetPolygon(2, 0)->Flag & kOrvFlagHole, 0u);
  // The inner square is taken out of the outer area although it is no hole: 100 x 50 less 20 x 10.
  EXPECT_NEAR(layer->GetPolygonArea(1, 1, 0), 5000 - 200, 1e-6);
  EXPECT_NEAR(layer->GetPolygonArea(2, 1, 0), 200, 1e-6);
  // The point (20, 15) is within both outlines, so the answer 2 shows that the outer polygon
  // really ends at the island.
  EXPECT_EQ(layer->FindPolygonAt(_FPOINT(20, 15), 0, 0), 2) << "the inner area answers for its inside";
  EXPECT_EQ(layer->FindPolygonAt(_FPOINT(60, 30), 0, 0), 1);
}

}  // namespace
