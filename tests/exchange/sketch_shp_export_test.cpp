// Sketches as vector layers: a sketch converted into a project through the
// GeoJSON importer, and the Shapefile sets of a project's sketches as GDAL
// reads them.
#include "exchange/sketch_shp_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../support/test_scratch.h"
#include "layers/orv_layer.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {

namespace fs = std::filesystem;
using Shape = ZQShape;

// The attribute value holds markup characters and quotes, so the export test can see that they
// reach the Shapefile field unchanged.
std::unique_ptr<Shape::ZQElm> Point(const char16_t* name, double x, double y) {
  auto point = std::make_unique<Shape::ZQPoint>();
  point->Name = name;
  point->Position = {x, y, 0};
  point->Attributes = {{u"memo", u"a<b & \"c\""}};
  return point;
}

// The coordinates are exact binary fractions (139.75, 35.25), so a test can compare the WKT as
// text without rounding tails.
std::unique_ptr<Shape::ZQElm> Line(const char16_t* name) {
  auto line = std::make_unique<Shape::ZQLine>();
  line->Name = name;
  line->Points = {{139.0, 35.0, 0}, {139.5, 35.5, 0}, {139.75, 35.25, 0}};
  line->Color = 0xff0000ffu;
  return line;
}

// The ring is given open: four corners, the first not repeated at the end.
std::unique_ptr<Shape::ZQElm> Polygon(const char16_t* name) {
  auto polygon = std::make_unique<Shape::ZQPolygon>();
  polygon->Name = name;
  polygon->Ring = {{139.0, 35.0, 0}, {139.0, 35.5, 0}, {139.5, 35.5, 0}, {139.5, 35.0, 0}};
  return polygon;
}

class SketchLayers : public ::testing::Test {
 protected:
  // The importer hook is shared state outside the fixture: setting it returns the one before,
  // which TearDown puts back so that later tests do not inherit this one.
  void SetUp() override { previous = ZQSetGeoJsonLayerImporter(&GeoJsonImportStyledLayer); }
  void TearDown() override { ZQSetGeoJsonLayerImporter(previous); }
  // Leaves read.csv in the scratch folder, so a test that expects the folder to be empty must
  // check that before calling this.
  OgrTable Read(const std::string& name) { return ReadWithOgr(scratch.Path(name), scratch.Path("read.csv")); }

  ZQGeoJsonLayerImporter previous = nullptr;
  TestScratch scratch;
};

// Three elements of different geometry must end in a single layer, whose title the project takes
// over.
TEST_F(SketchLayers, ASketchBecomesAProjectWithOneStyledLayer) {
  ZQShape shape;
  shape.SetTitle(u"メモ作図情報");
  shape.AddElement(Point(u"p1", 139.25, 35.5));
  shape.AddElement(Line(u"l1"));
  shape.AddElement(Polygon(u"g1"));
  std::unique_ptr<OrvMgr> project(shape.ConvertToProject());
  ASSERT_TRUE(project);
  ASSERT_EQ(project->GetLayerCount(), 1);
  OrvLayer* layer = project->GetCurrentLayer();
  ASSERT_TRUE(layer);
  EXPECT_FALSE(layer->GetTitle().empty());
  EXPECT_EQ(project->GetTitle(), layer->GetTitle());
  // The style properties made a symbology set for the layer.
  EXPECT_EQ(project->GetRenderParamsCount(), 1);
}

TEST_F(SketchLayers, AnEmptySketchGivesNoProject) {
  ZQShape shape;
  EXPECT_EQ(shape.ConvertToProject(), nullptr);
}

// The first sketch's files end in the kind alone (1 points, 3 lines, 5 polygons); later sketches
// put their own number before it. So survey_shape_3.shp holds the first sketch's lines, and
// survey_shape_3_5.shp the third sketch's polygons.
TEST_F(SketchLayers, ProjectSketchesAreWrittenBesideTheProject) {
  if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr is not installed";
  OrvMgr project;
  project.SetPathName(plat::FromUtf8(scratch.Path("survey.orv")).c_str());
  auto* first = new ZQShape();
  first->AddElement(Point(u"p1", 139.25, 35.5));
  first->AddElement(Point(u"p2", 139.5, 35.75));
  first->AddElement(Line(u"l1"));
  auto* skipped = new ZQShape();  // empty and not the first: not written
  auto* third = new ZQShape();
  third->AddElement(Polygon(u"g1"));
  project.AddZQShape(first);
  project.AddZQShape(skipped);
  project.AddZQShape(third);

  // The result 1 means success and is not a count: two sketches are written here, as three sets.
  EXPECT_EQ(SaveProjectSketchesAsShp(project), 1);
  const OgrTable points = Read("survey_shape_1.shp");
  ASSERT_TRUE(points.ok);
  ASSERT_EQ(points.rows.size(), 2u);
  EXPECT_EQ(points.rows[0].at("WKT"), "POINT (139.25 35.5)");
  EXPECT_EQ(points.rows[1].at("WKT"), "POINT (139.5 35.75)");
  ASSERT_TRUE(points.rows[0].count("memo")) << "the attributes are fields";
  EXPECT_EQ(points.rows[0].at("memo"), "a<b & \"c\"");
  ASSERT_TRUE(points.rows[0].count("name"));
  EXPECT_EQ(points.rows[1].at("name"), "p2");
  const OgrTable lines = Read("survey_shape_3.shp");
  ASSERT_TRUE(lines.ok);
  ASSERT_EQ(lines.rows.size(), 1u);
  EXPECT_EQ(lines.rows[0].at("WKT"), "LINESTRING (139 35,139.5 35.5,139.75 35.25)");
  // The name the empty second sketch's points would take. The sketch after it still counts as
  // number 3.
  EXPECT_FALSE(fs::exists(scratch.Path("survey_shape_2_1.shp")));
  const OgrTable polygons = Read("survey_shape_3_5.shp");
  ASSERT_TRUE(polygons.ok);
  ASSERT_EQ(polygons.rows.size(), 1u);
  EXPECT_NE(polygons.rows[0].at("WKT").find("POLYGON"), std::string::npos);
  EXPECT_TRUE(fs::exists(scratch.Path("survey_shape_1.prj")));
}

TEST_F(SketchLayers, NothingIsWrittenForAProtectedProjectOrWithoutElements) {
  OrvMgr project;
  project.SetPathName(plat::FromUtf8(scratch.Path("locked.orv")).c_str());
  EXPECT_EQ(SaveProjectSketchesAsShp(project), -3);  // no sketches at all
  auto* shape = new ZQShape();
  project.AddZQShape(shape);
  EXPECT_EQ(SaveProjectSketchesAsShp(project), -3);  // an empty first sketch builds no layer
  // The project holds this same object, so an element added through the pointer after AddZQShape
  // is part of the next export. With a point present, only the password can cause the refusal
  // below.
  shape->AddElement(Point(u"p", 139, 35));
  project.SetPassword(u"secret", 0);
  EXPECT_EQ(SaveProjectSketchesAsShp(project), -3);
  // Checked once after the three refused calls, so it covers them all.
  EXPECT_TRUE(fs::is_empty(scratch.Path()));
  project.SetPassword(u"", 0);
  EXPECT_EQ(SaveProjectSketchesAsShp(project), 1);
  EXPECT_TRUE(fs::exists(scratch.Path("locked_shape_1.shp")));
}

}  // namespace
