// The SXF writer device over the program's own SXF library component: the
// test draws two layers of a project onto it (lines with predefined and
// user-defined dash patterns, a circle, a text, a point mark, a coloured
// area with a hole and a hatched one), the device writes the drawing, the
// file is valid exchange-file syntax, and the SXF reader reads back the
// same layers, objects, styles, texts and title block.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/own_allocator.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/cad/cad_resource_folder.h"
#include "exchange/cad/saf_reader.h"
#include "exchange/cad/sxf_dev.h"
#include "exchange/cad/sxf_import.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_resources.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_object.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint_aux.h"
#include "geometry/qy_matrix3.h"
#include "../../support/test_scratch.h"
#include "sxf_part21_check.h"

namespace sxf_dev_test {

// Drives an SXF output device and checks the result twice: the records and tables held in the
// device, and the drawing read back through the import class. A drawing test runs in a fixed
// order: scale and sheet, BeginOutput, BeginLayer, the Output calls, EndOutput, then the syntax
// check and the import. Other tests look at the device's stores directly, without opening a
// drawing. The fixture redirects process-wide folders and settings for the length of a test and
// puts the folders back afterwards. The enumerators are column numbers in a layer's arc table, so
// their order must stay that of the table.
enum ArcField { kLayer, kPenStyle, kColor, kWidth, kCode, kFigure, kFid };

// AP holds three numbers per vertex, so index 1 reads AP[3] and AP[4]; the third number is dropped
// and z comes back as 0. Arc numbers start at 1 but vertex indices at 0, and the record is used
// without a null check, so the arc must exist.
_FPOINT ArcVertex(OrvLayer* layer, int arc, int index) {
  const OrvArcRecord* record = layer->GetArc(arc, 0);
  return _FPOINT(record->AP[3 * index], record->AP[3 * index + 1], 0);
}

// Shared state for the tests that need the library component, the resources and a scratch
// directory. The folders are process-wide, which is why their old values are kept here between
// SetUp and TearDown.
class SxfDevTest : public ::testing::Test {
 protected:
  // The profile store is reset before the scratch settings file is set, so settings loaded by an
  // earlier test do not carry over. Each folder setter returns the value it replaces, and that is
  // what TearDown needs.
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings.ini").c_str());
    previousFolder = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
    previousResources = CadSetResourceFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    previousMainFolder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  }
  // Puts back the three folders saved in SetUp, then resets the profile store so that the next
  // test does not go on with this test's settings file.
  void TearDown() override {
    SxfSetLibraryFolder(previousFolder);
    CadSetResourceFolder(previousResources);
    QyResources::SetMainFolder(previousMainFolder);
    QyResetProfileStore();
  }
  // The title is set before the project gets the layer. The raw pointer is handed to the project
  // and is not deleted here; the returned pointer is for use while the project lives.
  OrvLayer* AddLayer(OrvMgr& project, const std::u16string& title) {
    auto* layer = new OrvLayer();
    layer->SetTitle(title.c_str());
    project.AddLayer(layer);
    return layer;
  }
  // Reads a drawing into a new project that the caller owns. The tolerances and modes are set
  // before Read so that they apply to it. A failed read is a non-fatal failure and BuildProject
  // still runs, so callers assert that the result is not null before using it.
  std::unique_ptr<OrvMgr> Import(const std::string& path) {
    SxfImport reader;
    reader.SetTolerances(1e-6, 1e-6);
    reader.SetPolygonMode(1);
    reader.SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 0);
    reader.SetThinTolerance(0);
    reader.SetErrorPassDefault(1);
    EXPECT_EQ(reader.Read(plat::FromUtf8(path), u"", nullptr), 1) << path;
    return std::unique_ptr<OrvMgr>(reader.BuildProject(0));
  }
  TestScratch scratch;
  // What the setters returned in SetUp; TearDown hands these strings back unchanged.
  std::u16string previousFolder, previousResources, previousMainFolder;
};

// Draws one element of each sort on two layers, then compares what the reader gives back with what
// was drawn. Styles are compared through the reader's codes, which differ from the device's: pen
// style 1 on the device is 2 in the arc table.
TEST_F(SxfDevTest, AProjectDrawnOntoTheDeviceReadsBackAsTheSameDrawing) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  project->SetTitle(u"平面図");
  OrvLayer* road = AddLayer(*project, u"道路");
  OrvLayer* building = AddLayer(*project, u"建物");
  // The title block is a child named SXF under the root, with one child per entry. The reader must
  // rebuild the same nesting, as the lookups at the end go through FindChild at both levels.
  auto xml = std::make_unique<QyXmlObject>(u"project", u"");
  auto* block = new QyXmlObject(u"SXF", u"");
  block->AddChild(new QyXmlObject(u"事業名", u"一般国道１号"));
  block->AddChild(new QyXmlObject(u"図面作成年", u"2026"));
  xml->AddChild(block);
  // release() gives up the unique_ptr's ownership; the project takes the tree from here.
  project->SetXmlObject(xml.release());

  SxfDev device;
  // Checked before any drawing, since a component that did not load would otherwise show up as
  // confusing failures further down.
  ASSERT_EQ(device.library.generation, 3) << "the component binds";
  device.SetScale(1, 1000);
  device.SetSheet(0, 841, 594);
  const double page[4] = {0, 0, 841, 594}, extent[4] = {0, 0, 841, 594};
  const std::string path = scratch.Path("drawn.sfc");
  device.BeginOutput(page, extent, project.get(), plat::FromUtf8(path));
  // Fatal on purpose: without an open drawing the calls below would have nothing to write to.
  ASSERT_EQ(device.isOpen, 1);

  device.BeginLayer(road);
  SxfDevPen dashed;
  dashed.style = 1;
  // Colours keep red in the low byte, then green, then blue. The later value 10 | 120 << 8 | 200
  // << 16 is therefore red 10, green 120, blue 200, or 0xC8780A.
  dashed.colour = 0x0000FF;  // red
  dashed.width = 0.35f;
  const _FPOINT line[] = {{10, 100, 0}, {200, 100, 0}};
  device.OutputPolyline(line, 2, dashed);
  SxfDevPen dotted;  // a user pattern that is the predefined "dashed dotted"
  // Style 7 takes the pattern from dashes, of which dashCount entries count. The lengths given
  // here equal a predefined pattern, so the line must come back with that pattern's code, 10, and
  // not as a user-defined one.
  dotted.style = 7;
  dotted.dashCount = 4;
  const float pattern[] = {6, 1.5f, 0.25f, 1.5f};
  std::copy(pattern, pattern + 4, dotted.dashes);
  const _FPOINT bend[] = {{10, 150, 0}, {100, 180, 0}, {200, 150, 0}};
  device.OutputPolyline(bend, 3, dotted);
  // These two lengths match no predefined pattern, so name and dashes have to travel in the file;
  // the arc comes back with style 17.
  SxfDevPen mine;  // a pattern of its own
  mine.name = u"MY_DASH";
  mine.style = 7;
  mine.dashCount = 2;
  mine.dashes[0] = 3.0f;
  mine.dashes[1] = 1.5f;
  mine.colour = 10 | 120 << 8 | 200 << 16;
  mine.width = 0.3f;
  const _FPOINT edge[] = {{10, 250, 0}, {200, 250, 0}};
  device.OutputPolyline(edge, 2, mine);
  SxfDevPen green;
  green.colour = 0x00FF00;
  device.OutputCircle(_FPOINT(250, 100, 0), 20, green);
  // The 8 is the text's anchor code and is expected unchanged in column 6 of the point table; the
  // value after it is the angle.
  device.OutputText(_FPOINT(20, 50, 0), u"測点一", u"ＭＳ ゴシック", 5, 4, 4.5, 8, 0, 0);
  device.OutputPointMark(_FPOINT(20, 20, 0));

  device.BeginLayer(building);
  SxfDevBrush fill;
  fill.colour = 10 | 120 << 8 | 200 << 16;
  // Two rings in one array. No ring lengths are passed, so the repeated start point is what closes
  // a ring: points 0 to 4 form the outer square and points 5 to 9 the hole, which runs the
  // opposite way round.
  const _FPOINT ring[] = {{500, 300, 0}, {600, 300, 0}, {600, 400, 0}, {500, 400, 0}, {500, 300, 0},
                          {530, 330, 0}, {530, 370, 0}, {570, 370, 0}, {570, 330, 0}, {530, 330, 0}};
  device.OutputFillPolygon(ring, 10, fill);
  SxfDevBrush hatch;
  hatch.colour = 0x0000FF;
  hatch.pattern = 2;  // lines at 45 degrees
  const _FPOINT square[] = {{650, 300, 0}, {750, 300, 0}, {750, 400, 0}, {650, 400, 0}, {650, 300, 0}};
  device.OutputFillPolygon(square, 5, hatch);
  // The flag and the file are examined after this call, when the drawing is finished; the syntax
  // check needs the complete text.
  device.EndOutput();
  ASSERT_EQ(device.isWritten, 1);
  EXPECT_EQ(device.errorList, "");
  EXPECT_EQ(cad_test::CheckPart21(TestScratch::ReadFile(path)), "");

  std::unique_ptr<OrvMgr> read = Import(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetTitle(), u"平面図");
  OrvLayer* roads = read->FindLayerInFolders(u"道路");
  ASSERT_NE(roads, nullptr);
  // Three lines and the circle: a circle is also an arc record, told apart by its code column.
  ASSERT_EQ(roads->GetCount(kOrvKindArc, 0), 4);
  OrvDb* arcs = roads->GetKindDb(kOrvKindArc);
  struct Case {
    int arc, penStyle;
    uint32_t colour;
    double width;
    _FPOINT first, last;
  };
  // Record numbers follow the drawing order here. The second and fourth pens set no width and come
  // back as 0.13. The circle starts and ends at its easternmost point: centre 250 plus radius 20
  // gives x 270.
  const Case cases[] = {
      {1, 2, 0x0000FF, 0.35, {10, 100}, {200, 100}},
      {2, 10, 0x000000, 0.13, {10, 150}, {200, 150}},
      {3, 17, 10u | 120u << 8 | 200u << 16, 0.3, {10, 250}, {200, 250}},
      {4, 1, 0x00FF00, 0.13, {270, 100}, {270, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("arc " + std::to_string(c.arc));
    EXPECT_EQ(arcs->GetCellInt(kPenStyle, c.arc, 1), c.penStyle);
    EXPECT_EQ(static_cast<uint32_t>(arcs->GetCellInt(kColor, c.arc, 1)), c.colour);
    EXPECT_NEAR(arcs->GetCellDouble(kWidth, c.arc, 1), c.width, 1e-9);
    // The last vertex is looked up through the record's own count, because the reader decides how
    // many vertices a circle gets.
    const int n = roads->GetArc(c.arc, 0)->PointCount;
    EXPECT_NEAR(ArcVertex(roads, c.arc, 0).x, c.first.x, 1e-6);
    EXPECT_NEAR(ArcVertex(roads, c.arc, 0).y, c.first.y, 1e-6);
    EXPECT_NEAR(ArcVertex(roads, c.arc, n - 1).x, c.last.x, 1e-6);
    EXPECT_NEAR(ArcVertex(roads, c.arc, n - 1).y, c.last.y, 1e-6);
  }
  EXPECT_EQ(roads->GetKindDb(kOrvKindArc)->GetCellInt(kCode, 4, 1), 2) << "the circle";
  // Texts and point marks share the point table. The text is record 1 and the mark record 2, so
  // column 7 is read for record 2 below.
  ASSERT_EQ(roads->GetCount(kOrvKindPoint, 0), 2);
  OrvDb* points = roads->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->CellText(1, 1), u"測点一");
  EXPECT_NEAR(roads->GetPoint(1, 0)->P[0], 20, 1e-6);
  EXPECT_NEAR(roads->GetPoint(1, 0)->P[1], 50, 1e-6);
  EXPECT_EQ(points->GetCellInt(6, 1, 1), 8) << "bottom left";
  EXPECT_EQ(points->GetCellInt(7, 2, 1), 1) << "the point mark's marker";
  EXPECT_NEAR(roads->GetPoint(2, 0)->P[0], 20, 1e-6);

  // Filled areas come back in a layer of their own, named after the drawn layer with -POL added.
  OrvLayer* areas = read->FindLayerInFolders(u"建物-POL");
  ASSERT_NE(areas, nullptr);
  // The hatched fills are written first, then the coloured ones.
  ASSERT_EQ(areas->GetCount(kOrvKindPolygon, 1), 3) << "the hatched square, the area and its hole";
  EXPECT_NEAR(areas->GetPolygonArea(1, 1, 0), 100 * 100, 1e-6);
  // The outer square less its hole: 10000 - 1600 = 8400. The hole is also a polygon record of its
  // own with area 1600, so the two fills give three records.
  EXPECT_NEAR(areas->GetPolygonArea(2, 1, 0), 100 * 100 - 40 * 40, 1e-6) << "the hole is cut out";
  EXPECT_NEAR(areas->GetPolygonArea(3, 1, 0), 40 * 40, 1e-6);
  OrvDb* polygons = areas->GetKindDb(kOrvKindPolygon);
  // Column 1 tells the kinds apart: a hatch code for lines, 0 for a colour fill and -1 for a hole.
  // Column 2 holds the colour.
  EXPECT_EQ(polygons->GetCellInt(1, 1, 1), 21) << "hatch lines at 45 degrees";
  EXPECT_EQ(static_cast<uint32_t>(polygons->GetCellInt(2, 1, 1)), 0x0000FFu);
  EXPECT_EQ(polygons->GetCellInt(1, 2, 1), 0) << "a colour fill";
  EXPECT_EQ(static_cast<uint32_t>(polygons->GetCellInt(2, 2, 1)), 10u | 120u << 8 | 200u << 16);
  EXPECT_EQ(polygons->GetCellInt(1, 3, 1), -1) << "the hole";

  ASSERT_NE(read->GetXmlObject(), nullptr);
  const QyXmlObject* title = read->GetXmlObject()->FindChild(u"SXF");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->FindChild(u"事業名")->GetData(), u"一般国道１号");
  EXPECT_EQ(title->FindChild(u"図面作成年")->GetData(), u"2026");
}

// With attribute output, the element drawn for a named object goes into an
// attribute figure of its own, and the attribute file beside the drawing
// carries the object's record, which the SXF reader gives back to it.
TEST_F(SxfDevTest, AttributeFiguresAndTheAttributeFileCarryTheObjectsRecords) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  project->SetTitle(u"平面図");
  OrvLayer* road = AddLayer(*project, u"構造物");
  // The geometry of these two arcs does not matter. They exist so that the table has records 1 and
  // 2; the elements drawn later have other coordinates.
  const _FPOINT ends[2] = {_FPOINT(0, 0), _FPOINT(1, 1)};
  road->AddArc(ends, 2, 0, 0);
  road->AddArc(ends, 2, 0, 0);
  OrvDb* table = road->GetKindDb(kOrvKindArc);
  ASSERT_NE(table, nullptr);
  // Fields are added before cells are filled, as FindField must find their columns. Record 2 gets
  // no values, which makes it the object without a name.
  table->AddFieldNamed(kOrvFieldString, u"Name", 0, 32);
  table->AddFieldNamed(kOrvFieldString, u"材質", 0, 32);
  table->AddFieldNamed(kOrvFieldInteger, u"径間数", 0, 0);
  table->AddFieldNamed(kOrvFieldString, u"@内部", 0, 32);
  table->SetCellParsed(table->FindField(u"Name"), 1, u"橋台Ａ", 0);
  table->SetCellParsed(table->FindField(u"材質"), 1, u"コンクリート & 鋼", 0);
  table->SetCellParsed(table->FindField(u"径間数"), 1, u"3", 0);
  table->SetCellParsed(table->FindField(u"@内部"), 1, u"x", 0);
  // Becomes the name of the attribute set in the file, checked further down.
  table->SetParam(u"AttributeSetName", u"構造物属性");

  SxfDev device;
  // Set before BeginOutput, so that it holds for the whole drawing.
  device.attributeOutput = 1;
  device.SetScale(1, 1000);
  device.SetSheet(0, 420, 297);
  const double rect[4] = {0, 0, 420, 297};
  const std::string path = scratch.Path("attributes.sfc");
  device.BeginOutput(rect, rect, project.get(), plat::FromUtf8(path));
  ASSERT_EQ(device.isOpen, 1);
  device.BeginLayer(road);
  SxfDevPen pen;
  // The third value is the record number in the layer's table, 1 for the named object. The
  // reference stays in force for the elements that follow until another one is set.
  const SxfAttributeRef named{1, road->GetObjectId(), 1, 0};
  device.SetAttributeRef(&named);
  const _FPOINT bridge[] = {{300, 100, 0}, {340, 100, 0}, {340, 130, 0}};
  device.OutputPolyline(bridge, 3, pen);
  const SxfAttributeRef unnamed{1, road->GetObjectId(), 2, 0};
  device.SetAttributeRef(&unnamed);
  // Setting a reference to record 2 clears the current one, so the next polyline does not land in
  // the bridge's figure by mistake.
  EXPECT_EQ(device.currentRef.record, 0) << "an object without a name has no attribute figure";
  const _FPOINT plain[] = {{10, 10, 0}, {50, 10, 0}};
  device.OutputPolyline(plain, 2, pen);
  device.EndOutput();
  ASSERT_EQ(device.isWritten, 1);
  ASSERT_EQ(device.figureAttributes.size(), 1u);
  EXPECT_EQ(cad_test::CheckPart21(TestScratch::ReadFile(path)), "");
  // The attribute file takes the drawing's path with the extension saf.
  const std::string saf = TestScratch::ReadFile(scratch.Path("attributes.saf"));
  ASSERT_FALSE(saf.empty());
  const std::u16string wide = QyMultiByteToWideStr(saf, 932);
  // The searched text is 22 characters long, 18 for the tag and 4 for two line ends, so a match at
  // size - 22 proves that nothing follows it.
  EXPECT_EQ(wide.rfind(u"</SxfAttributeXML>\r\n\r\n"), wide.size() - 22) << "the end tag and an empty line";
  EXPECT_NE(wide.find(u"<AttributeSet name=\"構造物属性\">1</AttributeSet>"), std::u16string::npos) << plat::ToUtf8(wide);
  EXPECT_NE(wide.find(u"<Figure id=\"1\" name=\"橋台Ａ\">"), std::u16string::npos);
  EXPECT_NE(wide.find(u"<AttrSetRef id=\"1\">"), std::u16string::npos);
  // The ampersand must be escaped in the file and come back as a plain one, which the comparison
  // after the import covers.
  EXPECT_NE(wide.find(u"<Attr name=\"材質\" type=\"STR\">コンクリート &amp; 鋼</Attr>"), std::u16string::npos);
  EXPECT_EQ(wide.find(u"@内部"), std::u16string::npos) << "fields beginning with @ stay out";

  // Read back: the attribute figure's element takes the record's values.
  std::unique_ptr<OrvMgr> read = Import(path);
  ASSERT_TRUE(read);
  SafReader reader;
  // The attribute file is read separately and then applied to the project already built from the
  // drawing, because its figures refer to elements there.
  ASSERT_EQ(reader.Read(plat::FromUtf8(scratch.Path("attributes.saf")), nullptr), 1) << plat::ToUtf8(reader.ErrorText());
  reader.ApplyToProject(read.get());
  OrvLayer* layer = read->FindLayerInFolders(u"構造物");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  int bridgeArc = 0;
  // Finds the bridge by its first x, 300, because the order of the two arcs is not taken for
  // granted; the plain line starts at x 10.
  for (int i = 1; i <= 2; ++i)
    if (ArcVertex(layer, i, 0).x == 300) bridgeArc = i;
  ASSERT_NE(bridgeArc, 0);
  EXPECT_EQ(arcs->CellText(arcs->FindField(u"Name"), bridgeArc), u"橋台Ａ");
  EXPECT_EQ(arcs->CellText(arcs->FindField(u"材質"), bridgeArc), u"コンクリート & 鋼");
  const int spans = arcs->FindField(u"径間数");
  // Stops here if the column is absent, as GetField below uses the index directly.
  ASSERT_GE(spans, 0);
  EXPECT_EQ(arcs->GetCellInt(spans, bridgeArc, 1), 3);
  EXPECT_EQ(arcs->GetField(spans)->Type, 1) << "an integer field";
  // With two records numbered 1 and 2, 3 - bridgeArc is the other one.
  EXPECT_EQ(arcs->CellText(arcs->FindField(u"材質"), 3 - bridgeArc), u"") << "the plain element has none";
}

// The AP202 family at level 2: the same drawing as entities, read back.
TEST_F(SxfDevTest, AtLevelTwoTheDeviceWritesAp202Entities) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  project->SetTitle(u"平面図");
  OrvLayer* road = AddLayer(*project, u"道路");
  auto xml = std::make_unique<QyXmlObject>(u"project", u"");
  auto* block = new QyXmlObject(u"SXF", u"");
  block->AddChild(new QyXmlObject(u"工事名", u"測量業務"));
  block->AddChild(new QyXmlObject(u"図面作成月", u"12"));
  xml->AddChild(block);
  project->SetXmlObject(xml.release());
  SxfDev device(1);
  // Chosen before BeginOutput, together with the constructor argument; the search for AP202_mode
  // in the text confirms that both took effect.
  device.level2 = 1;
  device.SetScale(1, 1000);
  device.SetSheet(0, 841, 594);
  const double rect[4] = {0, 0, 841, 594};
  const std::string path = scratch.Path("drawn.p21");
  device.BeginOutput(rect, rect, project.get(), plat::FromUtf8(path));
  ASSERT_EQ(device.isOpen, 1);
  device.BeginLayer(road);
  SxfDevPen pen;
  pen.style = 1;
  pen.colour = 0x0000FF;
  const _FPOINT line[] = {{10, 100, 0}, {200, 100, 0}, {200, 150, 0}};
  device.OutputPolyline(line, 3, pen);
  device.OutputText(_FPOINT(20, 50, 0), u"測点一", u"ＭＳ ゴシック", 5, 4, 4.5, 8, 30, 0);
  SxfDevBrush fill;
  fill.colour = 0x00FF00;
  const _FPOINT ring[] = {{500, 300, 0}, {600, 300, 0}, {600, 400, 0}, {500, 400, 0}, {500, 300, 0}};
  device.OutputFillPolygon(ring, 5, fill);
  // The marker code is device state, not an argument, so it has to be set before the point mark is
  // output. It is expected back in column 7.
  device.markerCode = 3;
  device.OutputPointMark(_FPOINT(30, 40, 0));
  device.EndOutput();
  ASSERT_EQ(device.isWritten, 1);
  EXPECT_EQ(device.errorList, "");
  const std::string text = TestScratch::ReadFile(path);
  EXPECT_NE(text.find("AP202_mode"), std::string::npos);
  EXPECT_EQ(cad_test::CheckPart21(text), "");

  std::unique_ptr<OrvMgr> read = Import(path);
  ASSERT_TRUE(read);
  OrvLayer* roads = read->FindLayerInFolders(u"道路");
  ASSERT_NE(roads, nullptr);
  ASSERT_EQ(roads->GetCount(kOrvKindArc, 0), 1);
  // Index 2 is the third and last vertex, (200, 150).
  EXPECT_NEAR(ArcVertex(roads, 1, 2).y, 150, 1e-6);
  EXPECT_EQ(roads->GetKindDb(kOrvKindArc)->GetCellInt(kPenStyle, 1, 1), 2);
  EXPECT_EQ(static_cast<uint32_t>(roads->GetKindDb(kOrvKindArc)->GetCellInt(kColor, 1, 1)), 0x0000FFu);
  ASSERT_EQ(roads->GetCount(kOrvKindPoint, 0), 2);
  EXPECT_EQ(roads->GetKindDb(kOrvKindPoint)->CellText(1, 1), u"測点一");
  EXPECT_NEAR(roads->GetKindDb(kOrvKindPoint)->GetCellDouble(5, 1, 1), 30, 1e-9) << "its angle";
  EXPECT_NEAR(roads->GetPoint(2, 0)->P[0], 30, 1e-9) << "the point mark";
  EXPECT_NEAR(roads->GetPoint(2, 0)->P[1], 40, 1e-9);
  EXPECT_EQ(roads->GetKindDb(kOrvKindPoint)->GetCellInt(7, 2, 1), 3) << "its marker code";
  // The title block.
  ASSERT_NE(read->GetXmlObject(), nullptr);
  const QyXmlObject* title = read->GetXmlObject()->FindChild(u"SXF");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->FindChild(u"工事名"), nullptr);
  EXPECT_EQ(title->FindChild(u"工事名")->GetData(), u"測量業務");
  EXPECT_EQ(title->FindChild(u"図面作成月")->GetData(), u"12");
  OrvLayer* areas = read->FindLayerInFolders(u"道路-POL");
  ASSERT_NE(areas, nullptr);
  EXPECT_NEAR(areas->GetPolygonArea(1, 1, 0), 100 * 100, 1e-6);
}

// Shapes: a curve, circles, arcs, an ellipse and an elliptic arc, each
// read back as the curve it describes.
TEST_F(SxfDevTest, ShapesBecomeTheirCurves) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  OrvLayer* layer = AddLayer(*project, u"形");
  SxfDev device;
  device.SetScale(1, 1000);
  device.SetSheet(0, 841, 594);
  const double rect[4] = {0, 0, 841, 594};
  const std::string path = scratch.Path("shapes.sfc");
  device.BeginOutput(rect, rect, project.get(), plat::FromUtf8(path));
  device.BeginLayer(layer);
  SxfDevPen pen;
  // Coordinates at 30 and 45 degrees: 20 * r2 is about 14.14, so (300 + 20 * r2, 100 + 20 * r2)
  // lies on the circle of radius 20 about (300, 100).
  const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6), r2 = std::sqrt(0.5);
  struct Shape {
    int kind;
    std::vector<_FPOINT> points;
    // A point the curve passes through; for arcs it settles which of the two ways round is meant.
    // Shapes that do not need it leave it at zero.
    _FPOINT extra;
  };
  // The points mean different things by kind. Kind 10 gives centre and rim, so the radius is 20;
  // kind 11 gives three rim points, so the centre is (160, 50) and the radius 10. Kind 12 gives
  // centre, start and end plus a fourth point; kind 13 gives start, middle and end. Kind 20 gives
  // the centre and two axis ends, 30 and 15 long; kind 21 adds start and end points.
  const Shape shapes[] = {
      {2, {{10, 200, 0}, {30, 240, 0}, {60, 240, 0}, {90, 200, 0}}, {}},
      {10, {{250, 100, 0}, {270, 100, 0}}, {}},
      {11, {{150, 50, 0}, {160, 60, 0}, {170, 50, 0}}, {}},
      {12, {{300, 100, 0}, {320, 100, 0}, {300, 120, 0}, {0, 0, 0}}, {300 + 20 * r2, 100 + 20 * r2, 0}},
      {13, {{320, 200, 0}, {300 + 20 * r2, 200 + 20 * r2, 0}, {300, 220, 0}}, {300 + 20 * r2, 200 + 20 * r2, 0}},
      {20, {{350, 100, 0}, {350 + 30 * c30, 100 + 30 * s30, 0}, {350 - 15 * s30, 100 + 15 * c30, 0}}, {}},
      {21, {{420, 100, 0}, {450, 100, 0}, {420, 115, 0}, {450, 100, 0}, {390, 100, 0}, {0, 0, 0}}, {420, 115, 0}},
  };
  for (const Shape& shape : shapes) {
    EXPECT_EQ(device.CanOutputShape(shape.kind), 1) << shape.kind;
    device.OutputShape(shape.kind, shape.points.data(), static_cast<int>(shape.points.size()), pen, shape.extra);
  }
  EXPECT_EQ(device.CanOutputShape(3), 0);
  const _FPOINT collinear[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
  device.OutputShape(11, collinear, 3, pen, _FPOINT());  // no circle through a line
  // shapes[3] is the arc of kind 12; its valid points are passed with a count of 3, so the count
  // alone must reject it.
  device.OutputShape(12, shapes[3].points.data(), 3, pen, shapes[3].extra);  // an arc needs four points
  device.EndOutput();
  ASSERT_EQ(device.isWritten, 1);
  EXPECT_EQ(cad_test::CheckPart21(TestScratch::ReadFile(path)), "");

  std::unique_ptr<OrvMgr> read = Import(path);
  ASSERT_TRUE(read);
  OrvLayer* drawn = read->FindLayerInFolders(u"形");
  ASSERT_NE(drawn, nullptr);
  // Written in the order curves, circles, arcs, ellipses, elliptic arcs.
  struct Expect {
    // A count of 0 means that the number of vertices is not checked; it is fixed for the curve
    // alone, at 11.
    int code, count;
    _FPOINT first, last;
  };
  const Expect expected[] = {
      {9, 11, {10, 200}, {90, 200}},
      {2, 0, {270, 100}, {270, 100}},
      {2, 0, {170, 50}, {170, 50}},
      {3, 0, {320, 100}, {300, 120}},
      {3, 0, {320, 200}, {300, 220}},
      {4, 0, {350 + 30 * c30, 100 + 30 * s30}, {350 + 30 * c30, 100 + 30 * s30}},
      {5, 0, {450, 100}, {390, 100}},
  };
  ASSERT_EQ(drawn->GetCount(kOrvKindArc, 0), 7);
  for (int i = 1; i <= 7; ++i) {
    // Arc records are numbered from 1, the table from 0.
    const Expect& e = expected[i - 1];
    SCOPED_TRACE("arc " + std::to_string(i));
    const OrvArcRecord* arc = drawn->GetArc(i, 0);
    EXPECT_EQ(drawn->GetKindDb(kOrvKindArc)->GetCellInt(kCode, i, 1), e.code);
    if (e.count) {
      EXPECT_EQ(arc->PointCount, e.count);
    }
    EXPECT_NEAR(ArcVertex(drawn, i, 0).x, e.first.x, 1e-6);
    EXPECT_NEAR(ArcVertex(drawn, i, 0).y, e.first.y, 1e-6);
    EXPECT_NEAR(ArcVertex(drawn, i, arc->PointCount - 1).x, e.last.x, 1e-6);
    EXPECT_NEAR(ArcVertex(drawn, i, arc->PointCount - 1).y, e.last.y, 1e-6);
  }
}

// Angles are in degrees counter-clockwise from the x axis, from 0 up to but not including 360. The
// direction takes start, middle and end angles: from 350 through 0 to 10 is counter-clockwise, 0;
// from 350 through 180 to 10 must go the other way, 1.
TEST(SxfDevAngles, AnglesAndArcDirections) {
  EXPECT_DOUBLE_EQ(SxfAngleDeg(1, 0), 0);
  EXPECT_DOUBLE_EQ(SxfAngleDeg(0, 1), 90);
  EXPECT_DOUBLE_EQ(SxfAngleDeg(0, -1), 270);
  EXPECT_DOUBLE_EQ(SxfAngleDeg(1, -1e-9), 0) << "within 0.001 of 360";
  EXPECT_EQ(SxfArcDirection(350, 0, 10), 0);
  EXPECT_EQ(SxfArcDirection(350, 180, 10), 1);
  EXPECT_EQ(SxfArcDirection(0, 45, 90), 0);
  EXPECT_EQ(SxfArcDirection(0, 180, 90), 1);
}

// Pens and widths share entries as the tables say.
TEST_F(SxfDevTest, PensWidthsAndColoursShareTheirEntries) {
  SxfDev device;
  SxfDevPen user;
  user.style = 7;
  user.dashCount = 4;
  const float dotted[] = {6, 1.5f, 0.25f, 1.5f};
  std::copy(dotted, dotted + 4, user.dashes);
  const SxfDev::PenEntries a = device.RegisterPen(user);
  EXPECT_EQ(device.pens[static_cast<size_t>(a.pen)].code, 10) << "the predefined dashed dotted";
  // A pattern recognised as predefined keeps its code alone; its own dash lengths are dropped.
  EXPECT_EQ(device.pens[static_cast<size_t>(a.pen)].dashCount, 0);
  user.dashes[0] = 6.01f;
  const SxfDev::PenEntries b = device.RegisterPen(user);
  EXPECT_EQ(device.pens[static_cast<size_t>(b.pen)].code, 0) << "6.01 is a pattern of its own";
  SxfDevPen single;
  single.style = 7;
  single.dashCount = 1;
  // One dash without a gap cannot make a pattern, so the pen falls back to the continuous line,
  // code 1.
  EXPECT_EQ(device.pens[static_cast<size_t>(device.RegisterPen(single).pen)].code, 1) << "continuous";
  // Different float values can share an entry: 0.005 takes that of 0.01, and 0.500001 that of 0.5.
  EXPECT_EQ(device.RegisterWidth(0.005f), device.RegisterWidth(0.01f));
  EXPECT_EQ(device.RegisterWidth(0.5f), device.RegisterWidth(0.500001f));
  SxfDevPen named = single;
  named.name = u"other";
  EXPECT_EQ(device.RegisterPen(named).pen, device.RegisterPen(single).pen) << "names do not part pens";
  EXPECT_EQ(device.RegisterColour(0xFFFFFF), device.RegisterColour(0xFFFFFF));
}


// The point store: appends give the first index, reads outside it fail and
// mark the device's error, whose text the caller shows; hole lists go to the
// index store. With a view, stored points are map points: the device's
// points mapped back through the view's transform.
TEST_F(SxfDevTest, ThePointStoreMapsThroughTheViewAndMarksItsErrors) {
  SxfDev device;
  const _FPOINT three[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  EXPECT_EQ(device.AddPoints(three, 3), 0);
  EXPECT_EQ(device.AppendPoints({{10, 11, 12}, {13, 14, 15}}), 3);
  // A null pointer is allowed with a count of 0; the answer is the index the next point would get.
  EXPECT_EQ(device.AddPoints(nullptr, 0), 5) << "appending nothing answers the size";
  _FPOINT p;
  ASSERT_TRUE(device.GetPoint(4, &p));
  EXPECT_EQ(p.x, 13);
  EXPECT_EQ(device.GetErrorCode(), 0);
  // Five points are stored, so index 4 is the last valid one and 5 is already outside.
  EXPECT_FALSE(device.GetPoint(5, &p));
  EXPECT_FALSE(device.GetPoint(-1, &p));
  EXPECT_EQ(device.GetErrorCode(), kAuxDevOutOfMemory);
  EXPECT_EQ(device.GetErrorText(), u"メモリ不足で出力処理中にエラーが発生しました");
  EXPECT_EQ(device.AppendIndices({7, 8}), 0);
  // Two indices are stored before it, so the second list starts at 2.
  EXPECT_EQ(device.AppendIndices({9}), 2);
  EXPECT_EQ(device.indexStore, (std::vector<int32_t>{7, 8, 9}));

  // A view of 1000 x 1000 m about (500, 500) on a 100 x 100 device.
  OrvPaintAux view(&device);
  // One device unit covers 10 m and y is turned over: 12.34 gives x 123.4, and 43.22 gives y 1000
  // - 432.2 = 567.8.
  view.transform->SetMapping(QyRotRect{500, 500, 1000, 1000, 0}, QyDRect{0, 0, 100, 100}, 1);
  // Must follow SetMapping, so that the inverse belongs to the mapping just set.
  view.transform->UpdateInverse();
  // The device borrows the transform; the view keeps ownership, so it must live as long as the
  // device maps points through it.
  device.viewTransform = view.transform.get();
  const _FPOINT onDevice(12.34, 43.22, 7);
  EXPECT_EQ(device.ToMap(onDevice).x, 12.34) << "raw coordinates stay as they are";
  // A first argument of 0 turns the mapping on; with a view alone the points stayed raw, as the
  // line above shows.
  device.SetScale(0, 1000);
  const _FPOINT map = device.ToMap(onDevice);
  EXPECT_NEAR(map.x, 123.4, 1e-9);
  EXPECT_NEAR(map.y, 567.8, 1e-9);
  EXPECT_EQ(map.z, 7);
  const _FPOINT back = device.ToDevice(map);
  EXPECT_NEAR(back.x, 12.34, 1e-9);
  EXPECT_NEAR(back.y, 43.22, 1e-9);
  // The point is mapped when it is stored, so GetPoint returns map coordinates and no further
  // mapping is due.
  const int first = device.AddPoints(&onDevice, 1);
  ASSERT_TRUE(device.GetPoint(first, &p));
  EXPECT_NEAR(p.x, 123.4, 1e-9);
  device.BeginFrame(0);
  EXPECT_EQ(device.ToMap(onDevice).x, 12.34) << "a frame's points are not mapped";
}

// Memory running out while points are stored: the append answers -1 and
// the device says so.
TEST_F(SxfDevTest, AStoreThatCannotGrowAnswersMinusOneAndMarksTheDevice) {
#ifdef VELUNOR_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator ends the process where memory runs out, and never throws";
#endif
  // The block runs in a child process, so the lowered address-space limit does not touch the other
  // tests. The limit is the present size plus 32 MiB, while copying the points needs another 96
  // MiB. The exit status is 0 if the append gives -1, the error is set and the store is still
  // empty.
  EXPECT_EXIT(
      {
        SxfDev device;
        std::vector<_FPOINT> many(4u << 20);  // 96 MB of points
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
          // Reads the first number of statm, the process size in pages. If that fails, the limit
          // is 32 MiB alone, which still refuses the copy.
          if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
          std::fclose(statm);
        }
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32u << 20);
        setrlimit(RLIMIT_AS, &limit);
        const int first = device.AddPoints(many.data(), static_cast<int>(many.size()));
        const bool told = device.GetErrorCode() == kAuxDevOutOfMemory &&
                          device.GetErrorText() == u"メモリ不足で出力処理中にエラーが発生しました";
        std::_Exit(first == -1 && told && device.points.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A renderer's polylines and polygons reach the device's polyline and fill
// records: through OrvAuxDev::DrawPolyline and DrawPolygon with the pen and
// fill set on the device, clipped to its rectangle.
TEST_F(SxfDevTest, TheBaseDevicesPolylinesAndPolygonsBecomeTheDevicesRecords) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  SxfDev device;
  device.SetSheet(0, 420, 297);
  const double rect[4] = {0, 0, 420, 297};
  device.BeginOutput(rect, rect, project.get(), plat::FromUtf8(scratch.Path("base.sfc")));
  ASSERT_EQ(device.isOpen, 1);
  OrvAuxDev& base = device;
  OrvAuxPen pen;
  pen.colour = 0x0000FF;
  base.SetPen(pen);
  const _FPOINT line[] = {{10, 10, 0}, {100, 10, 0}, {100, 50, 0}};
  base.DrawPolyline(line, 3);
  ASSERT_EQ(device.polylines.size(), 1u);
  EXPECT_EQ(device.polylines[0].count, 3);
  OrvAuxBrush brush;
  brush.colour = 0xFF0000;
  base.SetBrush(brush);
  OrvAuxPen none;
  // Style 5 is the pen that draws no line. Without it DrawPolygon would also add the outline, and
  // the polyline count would not stay at 1.
  none.style = 5;
  base.SetPen(none);
  const _FPOINT square[] = {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}, {0, 0, 0}};
  base.DrawPolygon(square, 5, nullptr);
  ASSERT_EQ(device.fills.size(), 1u);
  EXPECT_EQ(device.polylines.size(), 1u) << "no outline with the no-line pen";
  // Of the rectangle's edges, the left one at x 25 is the one that cuts the square; the ring left
  // over spans x 25 to 50 and y 0 to 50.
  const QyDRect clip(25, -10, 100, 100);
  base.SetClip(&clip, 1);
  base.DrawPolygon(square, 5, nullptr);
  ASSERT_EQ(device.fills.size(), 2u);
  // A fill holds an index into outlines, and an outline holds the index of its first point in the
  // point store, so two lookups lead to the corner.
  const SxfDev::Polyline& outer = device.outlines[static_cast<size_t>(device.fills[1].outer)];
  _FPOINT corner;
  ASSERT_TRUE(device.GetPoint(outer.first, &corner));
  EXPECT_EQ(corner.x, 25) << "the fill's ring clipped at the rectangle";
  device.EndOutput();
  EXPECT_EQ(device.isWritten, 1);
  EXPECT_EQ(device.GetErrorText(), u"");
}

// Shapes, circles, images and text groups reach the device through the
// base device's operations; the base itself draws none of them. Their
// points are device points, measured after mapping to map coordinates.
TEST_F(SxfDevTest, ShapesCirclesImagesAndTextGroupsArriveThroughTheBaseDeviceInMapCoordinates) {
  OrvAuxDev plain;
  const _FPOINT corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  EXPECT_EQ(plain.CanOutputShape(10), 0);
  EXPECT_EQ(plain.IsRasterEnabled(), 0);
  EXPECT_EQ(plain.OutputDib(nullptr, corners, u"", u""), 0);
  EXPECT_EQ(plain.OutputImage(nullptr, corners, u"", u""), 0);

  std::unique_ptr<OrvMgr> project(OrvNewProject());
  SxfDev device;
  device.SetSheet(0, 420, 297);
  const double rect[4] = {0, 0, 420, 297};
  device.BeginOutput(rect, rect, project.get(), plat::FromUtf8(scratch.Path("shapes.sfc")));
  ASSERT_EQ(device.isOpen, 1);
  // A view of 1000 x 1000 m about (500, 500) on a 100 x 100 device: a
  // device unit is 10 m, device y runs south.
  OrvPaintAux view(&device);
  view.transform->SetMapping(QyRotRect{500, 500, 1000, 1000, 0}, QyDRect{0, 0, 100, 100}, 1);
  view.transform->UpdateInverse();
  device.viewTransform = view.transform.get();
  device.SetScale(0, 1000);
  OrvAuxDev& base = device;
  OrvAuxPen pen;
  EXPECT_EQ(base.CanOutputShape(12), 1);
  // Centre and rim map to (100, 900) and (120, 900), so the radius becomes 20. OutputCircle below
  // passes its radius as a number, which is not scaled and stays 5.
  const _FPOINT circle[] = {{10, 10, 0}, {12, 10, 0}};
  base.OutputShape(10, circle, 2, pen, _FPOINT());
  // An arc about (50, 50) from its east through its south-east to its
  // south: clockwise, ending at 270 degrees on the map (the unmapped device
  // points, whose y runs the other way, would give 90 and counter-clockwise).
  const double r2 = 2 * std::sqrt(0.5);
  const _FPOINT arc[] = {{50, 50, 0}, {52, 50, 0}, {50, 52, 0}, {0, 0, 0}};
  base.OutputShape(12, arc, 4, pen, _FPOINT(50 + r2, 50 + r2, 0));
  base.OutputCircle(_FPOINT(10, 10, 0), 5, pen);
  ASSERT_EQ(device.circles.size(), 2u);
  EXPECT_NEAR(device.circles[0].x, 100, 1e-9);
  EXPECT_NEAR(device.circles[0].y, 900, 1e-9);
  EXPECT_NEAR(device.circles[0].radius, 20, 1e-9);
  EXPECT_NEAR(device.circles[1].x, 100, 1e-9);
  EXPECT_NEAR(device.circles[1].y, 900, 1e-9);
  EXPECT_EQ(device.circles[1].radius, 5) << "a circle's radius is kept as given";
  ASSERT_EQ(device.arcs.size(), 1u);
  EXPECT_NEAR(device.arcs[0].x, 500, 1e-9);
  EXPECT_NEAR(device.arcs[0].radius, 20, 1e-9);
  EXPECT_NEAR(device.arcs[0].start, 0, 1e-9);
  EXPECT_NEAR(device.arcs[0].end, 270, 1e-9);
  EXPECT_EQ(device.arcs[0].direction, 1);
  OrvAuxBrush brush;
  base.OutputFillCircle(_FPOINT(50, 50, 0), 1, brush);
  ASSERT_EQ(device.fills.size(), 1u);
  // A filled circle is stored as a ring of 361 points, reached through the fill's outline like a
  // polygon's.
  EXPECT_EQ(device.outlines[static_cast<size_t>(device.fills[0].outer)].count, 361);
  // Texts output between Begin and End are collected in groupTexts under a single group.
  base.BeginTextGroup(1);
  base.OutputText(_FPOINT(20, 20, 0), u"一", u"ＭＳ ゴシック", 5, 4, 4, 0, 0, 0);
  base.OutputText(_FPOINT(20, 30, 0), u"二", u"ＭＳ ゴシック", 5, 4, 4, 0, 0, 0);
  base.EndTextGroup(1);
  EXPECT_EQ(device.textGroups.size(), 1u);
  EXPECT_EQ(device.groupTexts.size(), 2u);
  EXPECT_EQ(base.IsRasterEnabled(), 0);
  // The answer comes from the device's own switch, off until it is set, even when asked through
  // the base class.
  device.rasterEnabled = 1;
  EXPECT_EQ(base.IsRasterEnabled(), 1);
  device.EndOutput();
  EXPECT_EQ(device.isWritten, 1);
}

}  // namespace sxf_dev_test
