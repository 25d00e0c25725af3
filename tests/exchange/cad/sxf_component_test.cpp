// The program's own SXF library component: bound from the folder of the
// program by the SXF binding, it reads the hand-written drawings of
// tests/data/exchange/cad/sxf/ (Shift_JIS files of SXF feature comments)
// into projects whose layers hold the drawing's features; broken features
// go to the error list and the rest is read. Its readers are also tested
// on their own (sxflib::ReadDrawing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "exchange/cad/cad_resource_folder.h"
#include "exchange/cad/saf_reader.h"
#include "exchange/cad/sxf_import.h"
#include "exchange/cad/sxflib/sxf_drawing.h"
#include "exchange/cad/sxflib/sxf_part21_scan.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_resources.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_object.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "../../support/test_scratch.h"

// A named namespace: the tests of the module build in unity batches.
namespace sxf_component_test {

namespace fs = std::filesystem;

std::string Sjis(const std::u16string& text) { return QyWideToMultiByteStr(text, 932); }
std::u16string FromSjis(const std::string& text) { return QyMultiByteToWideStr(text, 932); }

// Field numbers of the arc and point tables of an SXF layer.
enum ArcField { kLayer, kPenStyle, kColor, kWidth, kCode, kFigure, kFid };
enum PointField { pLayer, pText, pColor, pFont, pSize, pRotation, pAlign, pMarker, pMarkerColor, pMarkerAngle,
                  pMarkerSize, pSymbol, pFigure, pFid };

_FPOINT Vertex(const OrvLayer* layer, int arc, int index) {
  const OrvArcRecord* record = const_cast<OrvLayer*>(layer)->GetArc(arc, 0);
  return _FPOINT(record->AP[3 * index], record->AP[3 * index + 1], 0);
}

// Reads drawings through the component as the new-project tool does.
class SxfComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings.ini").c_str());
    previousFolder = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
    previousResources = CadSetResourceFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    previousMainFolder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  }
  void TearDown() override {
    SxfSetLibraryFolder(previousFolder);
    CadSetResourceFolder(previousResources);
    QyResources::SetMainFolder(previousMainFolder);
    QyResetProfileStore();
  }
  // Reads a drawing; the project of its first sheet, the error list in
  // errorList.
  std::unique_ptr<OrvMgr> Read(const std::string& path, int expected = 1) {
    reader = std::make_unique<SxfImport>();
    reader->SetTolerances(1e-6, 1e-6);
    reader->SetPolygonMode(1);
    reader->SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 0);
    reader->SetThinTolerance(0);
    reader->SetRasterMode(1);
    reader->SetErrorPassDefault(1);
    const std::string errors = scratch.Write("errors-" + std::to_string(++reads) + ".txt", "");
    EXPECT_EQ(reader->Read(plat::FromUtf8(path), plat::FromUtf8(errors), nullptr), expected) << path;
    errorList = FromSjis(TestScratch::ReadFile(errors));
    return std::unique_ptr<OrvMgr>(reader->BuildProject(0));
  }
  // A drawing of the given feature comments (UTF-8 here, Shift_JIS in the
  // file) after a header, closed by the file's end unless `open`.
  std::string Drawing(const std::string& name, const std::vector<std::u16string>& features, bool open = false) {
    std::string text = "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\r\n"
                       "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n";
    int id = 0;
    for (const std::u16string& feature : features)
      text += "/*SXF\r\n#" + std::to_string(id += 10) + " = " + Sjis(feature) + "\r\nSXF*/\r\n";
    if (!open) text += "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    return scratch.Write(name, text);
  }

  TestScratch scratch;
  std::unique_ptr<SxfImport> reader;
  std::u16string errorList;
  int reads = 0;
  std::u16string previousFolder, previousResources, previousMainFolder;
};

// Without a folder set by a test, the binding's folder is the running
// program's own, whatever the working folder.
TEST_F(SxfComponent, TheLibraryFolderIsTheProgramsOwn) {
  SxfSetLibraryFolder(u"");
  const std::string own = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
  const fs::path before = fs::current_path();
  fs::current_path(scratch.Path());
  EXPECT_EQ(plat::ToUtf8(SxfLibraryFolder()), own);
  fs::current_path(before);
  SxfLibrary library;
  EXPECT_EQ(library.Load(u"./", 0), 0) << "a relative folder binds nothing";
  EXPECT_EQ(library.Load(u"", 0), 0);
}

TEST_F(SxfComponent, TheComponentLiesBesideTheProgramAndBindsUnderBothFamilies) {
  EXPECT_TRUE(fs::exists(SXF_COMPONENT_FOLDER "velunor")) << "the program's folder";
  EXPECT_TRUE(fs::exists(SXF_COMPONENT_FOLDER "OrvSxf3.dll"));
  EXPECT_TRUE(fs::exists(SXF_COMPONENT_FOLDER "OrvSxfAp3.dll"));
  for (int ap202 : {0, 1}) {
    SxfLibrary library;
    EXPECT_EQ(library.Load(SxfLibraryFolder(), ap202), 1) << ap202;
    EXPECT_EQ(library.generation, 3) << "the first names the binding looks for";
    for (int slot = 0; slot < kSxfEntryCount; ++slot)
      EXPECT_NE(library.entries[slot], nullptr) << SxfEntryName(slot, ap202);
  }
}

// Every feature kind of the survey plan, as the objects of its layers.
TEST_F(SxfComponent, EachFeatureOfTheSurveyPlanBecomesTheObjectsOfItsLayer) {
  std::unique_ptr<OrvMgr> project = Read(SXF_DATA_FOLDER "survey_plan.sfc");
  ASSERT_TRUE(project);
  EXPECT_EQ(errorList, u"") << "a well-formed drawing has no errors";
  EXPECT_EQ(project->GetTitle(), u"平面図");
  EXPECT_EQ(reader->layers.size(), 3u);
  EXPECT_EQ(reader->userColours.at(17).blue, 200);
  EXPECT_EQ(reader->userLineTypes.at(17).segmentCount, 2);
  EXPECT_EQ(reader->userLineTypes.at(17).pitch[1], 1.5);
  EXPECT_EQ(reader->lineWidths.at(11), 0.3);
  EXPECT_EQ(reader->textFonts.size(), 1u);
  EXPECT_EQ(reader->figures.size(), 3u);

  struct ArcCase {
    const char16_t* layer;
    int index, code, fid, count;  // count 0: not checked
    _FPOINT first, last;
    const char16_t* figure;
  };
  const ArcCase arcs[] = {
      {u"道路中心線", 1, 1, 370, 2, {10, 100}, {200, 100}, u""},       // line_feature
      {u"道路中心線", 2, 6, 380, 3, {10, 150}, {200, 150}, u""},       // polyline_feature
      {u"道路中心線", 3, 2, 390, 0, {270, 100}, {270, 100}, u""},      // circle_feature
      {u"道路中心線", 4, 3, 400, 0, {320, 100}, {300, 120}, u""},      // arc_feature, 0 to 90 degrees
      {u"道路中心線", 5, 4, 410, 0, {350 + 30 * std::cos(M_PI / 6), 100 + 30 * std::sin(M_PI / 6)},
       {350 + 30 * std::cos(M_PI / 6), 100 + 30 * std::sin(M_PI / 6)}, u""},  // ellipse_feature turned 30
      {u"道路中心線", 6, 5, 420, 0, {450, 100}, {390, 100}, u""},      // ellipse_arc_feature
      {u"道路中心線", 7, 9, 440, 11, {10, 200}, {90, 200}, u""},       // spline_feature
      {u"道路中心線", 9, 102, 460, 2, {10, 482}, {10, 503}, u""},      // linear_dim_feature
      {u"道路中心線", 10, 102, 460, 2, {110, 482}, {110, 503}, u""},
      {u"道路中心線", 11, 12, 480, 2, {350, 520}, {320, 500}, u""},    // balloon_feature
      {u"道路中心線", 12, 12, 480, 361, {360, 525}, {360, 525}, u""},
      {u"道路中心線-矢印", 1, 92, 460, 2, {10, 500}, {110, 500}, u""},
      {u"道路中心線-矢印", 2, 91, 470, 2, {280, 520}, {250, 500}, u""},  // label_feature
      // The figure "標識" placed twice: at (100, 300) as drawn, and at
      // (200, 300) twice the size and turned by 90 degrees.
      {u"構造物", 1, 2, 120, 0, {105, 300}, {105, 300}, u"標識"},
      {u"構造物", 2, 1, 130, 2, {95, 300}, {105, 300}, u"標識"},
      {u"構造物", 3, 2, 120, 0, {200, 310}, {200, 310}, u"標識"},
      {u"構造物", 4, 1, 130, 2, {200, 290}, {200, 310}, u"標識"},
      {u"構造物", 5, 6, 180, 4, {300, 100}, {300, 130}, u"$$ATRF$$1$$"},
  };
  for (const ArcCase& c : arcs) {
    OrvLayer* layer = project->FindLayerInFolders(c.layer);
    ASSERT_NE(layer, nullptr) << plat::ToUtf8(c.layer);
    SCOPED_TRACE(plat::ToUtf8(c.layer) + " arc " + std::to_string(c.index));
    ASSERT_LE(c.index, layer->GetCount(kOrvKindArc, 0));
    const OrvArcRecord* arc = layer->GetArc(c.index, 0);
    OrvDb* table = layer->GetKindDb(kOrvKindArc);
    EXPECT_EQ(table->GetCellInt(kCode, c.index, 1), c.code);
    EXPECT_EQ(table->GetCellInt(kFid, c.index, 1), c.fid);
    EXPECT_EQ(table->CellText(kFigure, c.index), c.figure);
    if (c.count) {
      EXPECT_EQ(arc->PointCount, c.count);
    }
    EXPECT_NEAR(Vertex(layer, c.index, 0).x, c.first.x, 1e-6);
    EXPECT_NEAR(Vertex(layer, c.index, 0).y, c.first.y, 1e-6);
    EXPECT_NEAR(Vertex(layer, c.index, arc->PointCount - 1).x, c.last.x, 1e-6);
    EXPECT_NEAR(Vertex(layer, c.index, arc->PointCount - 1).y, c.last.y, 1e-6);
  }
  OrvLayer* road = project->FindLayerInFolders(u"道路中心線");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetCount(kOrvKindArc, 0), 12);
  // The circles' and the arc's points lie on them.
  for (int i = 0; i < road->GetArc(3, 0)->PointCount; ++i)
    EXPECT_NEAR(std::hypot(Vertex(road, 3, i).x - 250, Vertex(road, 3, i).y - 100), 20, 1e-6);
  for (int i = 0; i < road->GetArc(4, 0)->PointCount; ++i)
    EXPECT_NEAR(std::hypot(Vertex(road, 4, i).x - 300, Vertex(road, 4, i).y - 100), 20, 1e-6);
  OrvLayer* structures = project->FindLayerInFolders(u"構造物");
  ASSERT_NE(structures, nullptr);
  for (int i = 0; i < structures->GetArc(3, 0)->PointCount; ++i)
    EXPECT_NEAR(std::hypot(Vertex(structures, 3, i).x - 200, Vertex(structures, 3, i).y - 300), 10, 1e-6)
        << "the second placement doubles the radius";
  // The clothoid from its base (100, 200), parameter 60, to the length 50:
  // its end from the clothoid's series.
  const double a = 60, l = 50;
  const double endX = l - std::pow(l, 5) / (40 * std::pow(a, 4)) + std::pow(l, 9) / (3456 * std::pow(a, 8));
  const double endY = std::pow(l, 3) / (6 * a * a) - std::pow(l, 7) / (336 * std::pow(a, 6)) +
                      std::pow(l, 11) / (42240 * std::pow(a, 10));
  const OrvArcRecord* clothoid = road->GetArc(8, 0);
  EXPECT_EQ(road->GetKindDb(kOrvKindArc)->GetCellInt(kCode, 8, 1), 9);
  EXPECT_NEAR(Vertex(road, 8, 0).x, 100, 1e-6);
  EXPECT_NEAR(Vertex(road, 8, 0).y, 200, 1e-6);
  EXPECT_NEAR(Vertex(road, 8, clothoid->PointCount - 1).x, 100 + endX, 1e-3);
  EXPECT_NEAR(Vertex(road, 8, clothoid->PointCount - 1).y, 200 + endY, 1e-3);
  // Line type, colour and width of the polyline: the user-defined ones.
  OrvDb* roadArcs = road->GetKindDb(kOrvKindArc);
  EXPECT_EQ(roadArcs->GetCellInt(kPenStyle, 2, 1), 17);
  EXPECT_EQ(static_cast<uint32_t>(roadArcs->GetCellInt(kColor, 2, 1)), 10u | 120u << 8 | 200u << 16);
  EXPECT_DOUBLE_EQ(roadArcs->GetCellDouble(kWidth, 2, 1), 0.3);
  EXPECT_EQ(static_cast<uint32_t>(roadArcs->GetCellInt(kColor, 3, 1)), 0x00FF00u) << "green";
  EXPECT_EQ(roadArcs->GetCellInt(kPenStyle, 3, 1), 2) << "dashed";
  EXPECT_DOUBLE_EQ(roadArcs->GetCellDouble(kWidth, 3, 1), 0.7);

  struct PointCase {
    const char16_t* layer;
    int index, fid;
    _FPOINT at;
    const char16_t* text;
    int marker;
    const char16_t* symbol;
  };
  const PointCase points[] = {
      {u"道路中心線", 1, 460, {50, 502}, u"100.00", 0, u""},     // the dimension's value
      {u"道路中心線", 2, 470, {282, 520}, u"BM1", 0, u""},       // the label's text
      {u"道路中心線", 3, 480, {355, 525}, u"Ａ", 0, u""},        // the balloon's text
      {u"道路中心線", 4, 360, {20, 20}, u"", 1, u""},            // point_marker_feature
      {u"道路中心線", 5, 490, {150, 20}, u"", 0, u"基準点"},     // externally_defined_symbol_feature
      {u"文字", 1, 430, {20, 50}, u"測点一　No.1", 0, u""},      // text_string_feature
      {u"文字", 2, 140, {100, 290}, u"標", 0, u""},              // the figure's text, first placement
      {u"構造物", 1, 140, {220, 300}, u"標", 0, u""},            // ... second placement, turned
  };
  for (const PointCase& c : points) {
    OrvLayer* layer = project->FindLayerInFolders(c.layer);
    ASSERT_NE(layer, nullptr) << plat::ToUtf8(c.layer);
    SCOPED_TRACE(plat::ToUtf8(c.layer) + " point " + std::to_string(c.index));
    ASSERT_LE(c.index, layer->GetCount(kOrvKindPoint, 0));
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    EXPECT_NEAR(layer->GetPoint(c.index, 0)->P[0], c.at.x, 1e-6);
    EXPECT_NEAR(layer->GetPoint(c.index, 0)->P[1], c.at.y, 1e-6);
    EXPECT_EQ(table->CellText(pText, c.index), c.text);
    EXPECT_EQ(table->GetCellInt(pMarker, c.index, 1), c.marker);
    EXPECT_EQ(table->CellText(pSymbol, c.index), c.symbol);
    EXPECT_EQ(table->GetCellInt(pFid, c.index, 1), c.fid);
  }
  OrvDb* texts = project->FindLayerInFolders(u"文字")->GetKindDb(kOrvKindPoint);
  EXPECT_DOUBLE_EQ(texts->GetCellDouble(pRotation, 2, 1), 0);
  EXPECT_DOUBLE_EQ(structures->GetKindDb(kOrvKindPoint)->GetCellDouble(pRotation, 1, 1), 90) << "turned with it";

  // The areas: a colour fill with a hole, a hatching with a hole over a
  // ring of polylines and an arc, an external hatch and tiles.
  OrvLayer* areas = project->FindLayerInFolders(u"構造物-POL");
  ASSERT_NE(areas, nullptr);
  // Six rings, two of them holes (polygons flagged as holes, which the
  // count of valid polygons leaves out).
  ASSERT_EQ(areas->GetCount(kOrvKindPolygon, 1), 6);
  EXPECT_EQ(areas->GetCount(kOrvKindPolygon, 0), 4);
  EXPECT_NEAR(areas->GetPolygonArea(1, 1, 0), 100 * 100 - 40 * 40, 1e-6) << "the hole is cut out";
  std::vector<std::vector<_FPOINT>> rings;
  EXPECT_EQ(areas->GetPolygonRings(1, rings, 0), 1);
  EXPECT_NEAR(areas->GetPolygonArea(2, 1, 0), 40 * 40, 1e-6);
  EXPECT_NEAR(areas->GetPolygonArea(3, 1, 0), 100 * 50 + M_PI * 50 * 50 / 2 - 40 * 30, 1.0)
      << "the half circle's chords, less the hatch's hole";
  EXPECT_NEAR(areas->GetPolygonArea(4, 1, 0), 40 * 30, 1e-6);
  EXPECT_NEAR(areas->GetPolygonArea(5, 1, 0), 100 * 100, 1e-6);
  OrvDb* polygons = areas->GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(polygons->GetCellInt(1, 1, 1), 0) << "a colour fill";
  EXPECT_EQ(polygons->GetCellInt(1, 3, 1), 21) << "one family of hatch lines at 45 degrees";
  EXPECT_EQ(polygons->GetCellInt(1, 4, 1), -1) << "the hatch's hole";
  EXPECT_EQ(polygons->GetCellInt(1, 5, 1), 3) << "sxf_hatch_style_3";
  EXPECT_NEAR(areas->GetPolygonArea(6, 1, 0), 100 * 100, 1e-6);
  EXPECT_EQ(polygons->GetCellInt(1, 6, 1), 10) << "tiles";
  EXPECT_EQ(polygons->CellText(3, 6), u"タイル");

  // The image figure became a picture of its frame.
  ASSERT_EQ(project->GetPictureCount(), 1);
  EXPECT_EQ(project->GetPicture(0)->GetTitle(), u"photo.png");

  // The title block.
  ASSERT_NE(project->GetXmlObject(), nullptr);
  const QyXmlObject* block = project->GetXmlObject()->GetChild(project->GetXmlObject()->GetChildCount() - 1);
  ASSERT_EQ(block->GetName(), u"SXF");
  ASSERT_EQ(block->GetChildCount(), 12);
  EXPECT_EQ(block->GetChild(0)->GetData(), u"一般国道１号");
  EXPECT_EQ(block->GetChild(6)->GetData(), u"1:500");
  EXPECT_EQ(block->GetChild(7)->GetData(), u"2026");
  EXPECT_EQ(block->GetChild(9)->GetData(), u"29");
  EXPECT_EQ(block->GetChild(11)->GetData(), u"国土交通省");

  // The attribute file beside it gives the attribute figure its values.
  SafReader saf;
  ASSERT_EQ(saf.Read(plat::FromUtf8(SXF_DATA_FOLDER "survey_plan.saf"), nullptr), 1);
  saf.ApplyToProject(project.get());
  OrvDb* structureArcs = structures->GetKindDb(kOrvKindArc);
  const int material = structureArcs->FindField(u"材質");
  ASSERT_GE(material, 0);
  EXPECT_EQ(structureArcs->CellText(material, 5), u"コンクリート");
  EXPECT_EQ(structureArcs->CellText(structureArcs->FindField(u"Name"), 5), u"橋台Ａ");
  EXPECT_EQ(structureArcs->CellText(material, 1), u"") << "only the attribute figure's element";
}

// The AP202 form of the survey plan's lines, curves and text: the same
// objects as the feature comments give; an entity the component does not
// know and an instance that does not parse are errors, the rest is read.
TEST_F(SxfComponent, TheAp202FormGivesTheSameObjectsAndReportsWhatItCannotRead) {
  std::unique_ptr<OrvMgr> project = Read(SXF_DATA_FOLDER "survey_plan.p21");
  ASSERT_TRUE(project);
  EXPECT_EQ(reader->isAp202, 1);
  EXPECT_NE(errorList.find(u"行 67: #96 SURVEY_BENCH_MARK: このエンティティは読めません。読み飛ばしました"),
            std::u16string::npos)
      << plat::ToUtf8(errorList);
  EXPECT_NE(errorList.find(u"行 68: エンティティの記述が読めません。読み飛ばしました"), std::u16string::npos) << plat::ToUtf8(errorList);
  EXPECT_EQ(project->GetTitle(), u"A1_horizontal");
  OrvLayer* road = project->FindLayerInFolders(u"道路中心線");
  ASSERT_NE(road, nullptr);
  // Seven curves, then the linear dimension, the label and the balloon.
  ASSERT_EQ(road->GetCount(kOrvKindArc, 0), 11);
  struct ArcCase {
    int index, code;
    _FPOINT first, last;
  };
  const ArcCase arcs[] = {
      {1, 1, {10, 100}, {200, 100}},
      {2, 6, {10, 150}, {200, 150}},
      {3, 2, {270, 100}, {270, 100}},
      {4, 3, {320, 100}, {300, 120}},
      {5, 4, {350 + 30 * std::cos(M_PI / 6), 100 + 30 * std::sin(M_PI / 6)},
       {350 + 30 * std::cos(M_PI / 6), 100 + 30 * std::sin(M_PI / 6)}},
      {6, 5, {450, 100}, {390, 100}},
      {7, 9, {10, 200}, {90, 200}},
  };
  OrvDb* table = road->GetKindDb(kOrvKindArc);
  for (const ArcCase& c : arcs) {
    SCOPED_TRACE("arc " + std::to_string(c.index));
    const OrvArcRecord* arc = road->GetArc(c.index, 0);
    EXPECT_EQ(table->GetCellInt(kCode, c.index, 1), c.code);
    EXPECT_NEAR(Vertex(road, c.index, 0).x, c.first.x, 1e-6);
    EXPECT_NEAR(Vertex(road, c.index, 0).y, c.first.y, 1e-6);
    EXPECT_NEAR(Vertex(road, c.index, arc->PointCount - 1).x, c.last.x, 1e-6);
    EXPECT_NEAR(Vertex(road, c.index, arc->PointCount - 1).y, c.last.y, 1e-6);
  }
  EXPECT_EQ(road->GetArc(7, 0)->PointCount, 11) << "the spline of four control points";
  EXPECT_EQ(static_cast<uint32_t>(table->GetCellInt(kColor, 1, 1)), 0x0000FFu) << "red";
  EXPECT_EQ(table->GetCellInt(kPenStyle, 2, 1), 17) << "the drawing's own line type";
  EXPECT_EQ(static_cast<uint32_t>(table->GetCellInt(kColor, 2, 1)), 10u | 120u << 8 | 200u << 16);
  EXPECT_DOUBLE_EQ(table->GetCellDouble(kWidth, 2, 1), 0.3);
  EXPECT_EQ(table->GetCellInt(kPenStyle, 3, 1), 2) << "dashed";
  EXPECT_DOUBLE_EQ(table->GetCellDouble(kWidth, 3, 1), 0.7);
  EXPECT_EQ(reader->userLineTypes.at(17).segmentCount, 2);
  EXPECT_EQ(reader->userLineTypes.at(17).pitch[0], 3.0);

  OrvLayer* texts = project->FindLayerInFolders(u"文字");
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_NEAR(texts->GetPoint(1, 0)->P[0], 20, 1e-6);
  EXPECT_NEAR(texts->GetPoint(1, 0)->P[1], 50, 1e-6);
  EXPECT_EQ(texts->GetKindDb(kOrvKindPoint)->CellText(pText, 1), u"測点一　No.1");
  std::u16string face;
  reader->GetFontName(face, 1, nullptr);
  EXPECT_EQ(face, u"ＭＳ ゴシック");

  // The areas: the coloured one with its hole, the hatched one with its
  // hole over a polyline, a half circle and a polyline.
  OrvLayer* areas = project->FindLayerInFolders(u"構造物-POL");
  ASSERT_NE(areas, nullptr);
  // (The hole is a polygon of its own, flagged as a hole: the count of
  // valid polygons leaves it out.)
  ASSERT_EQ(areas->GetCount(kOrvKindPolygon, 1), 6);
  EXPECT_EQ(areas->GetCount(kOrvKindPolygon, 0), 4) << "and the externally hatched one and the tiled one";
  EXPECT_NEAR(areas->GetPolygonArea(1, 1, 0), 100 * 100 - 40 * 40, 1e-6) << "the hole is cut out";
  EXPECT_NEAR(areas->GetPolygonArea(2, 1, 0), 40 * 40, 1e-6) << "the hole";
  EXPECT_NEAR(areas->GetPolygonArea(3, 1, 0), 100 * 50 + M_PI * 50 * 50 / 2 - 40 * 30, 1.0);
  EXPECT_NEAR(areas->GetPolygonArea(4, 1, 0), 40 * 30, 1e-6) << "the hatch's hole";
  OrvDb* polygons = areas->GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(static_cast<uint32_t>(polygons->GetCellInt(2, 1, 1)), 10u | 120u << 8 | 200u << 16) << "its colour";
  EXPECT_EQ(polygons->GetCellInt(1, 3, 1), 21) << "hatch lines at 45 degrees";
  // The figure placed twice: as drawn at (100, 300), turned by 90 degrees
  // and twice the size at (200, 300).
  OrvLayer* structures = project->FindLayerInFolders(u"構造物");
  ASSERT_NE(structures, nullptr);
  ASSERT_EQ(structures->GetCount(kOrvKindArc, 0), 4);
  const _FPOINT ends[][2] = {{{105, 300}, {105, 300}}, {{95, 300}, {105, 300}},
                             {{200, 310}, {200, 310}}, {{200, 290}, {200, 310}}};
  for (int i = 1; i <= 4; ++i) {
    const OrvArcRecord* arc = structures->GetArc(i, 0);
    EXPECT_NEAR(Vertex(structures, i, 0).x, ends[i - 1][0].x, 1e-6) << i;
    EXPECT_NEAR(Vertex(structures, i, 0).y, ends[i - 1][0].y, 1e-6) << i;
    EXPECT_NEAR(Vertex(structures, i, arc->PointCount - 1).x, ends[i - 1][1].x, 1e-6) << i;
    EXPECT_NEAR(Vertex(structures, i, arc->PointCount - 1).y, ends[i - 1][1].y, 1e-6) << i;
    EXPECT_EQ(structures->GetKindDb(kOrvKindArc)->CellText(kFigure, i), u"標識") << i;
  }

  // The symbols, the dimension, the label and the balloon: the points of
  // the road layer, as the feature comments give them.
  struct PointCase {
    int index;
    _FPOINT at;
    const char16_t* text;
    int marker;
    const char16_t* symbol;
  };
  const PointCase points[] = {
      {1, {50, 502}, u"100.00", 0, u""},   // the dimension's value
      {2, {282, 520}, u"BM1", 0, u""},     // the label's text
      {3, {355, 525}, u"Ａ", 0, u""},      // the balloon's text
      {4, {20, 20}, u"", 1, u""},          // the point marker
      {5, {150, 20}, u"", 0, u"基準点"},   // the externally defined symbol
  };
  ASSERT_EQ(road->GetCount(kOrvKindPoint, 0), 5);
  for (const PointCase& c : points) {
    SCOPED_TRACE("point " + std::to_string(c.index));
    OrvDb* points = road->GetKindDb(kOrvKindPoint);
    EXPECT_NEAR(road->GetPoint(c.index, 0)->P[0], c.at.x, 1e-6);
    EXPECT_NEAR(road->GetPoint(c.index, 0)->P[1], c.at.y, 1e-6);
    EXPECT_EQ(points->CellText(pText, c.index), c.text);
    EXPECT_EQ(points->GetCellInt(pMarker, c.index, 1), c.marker);
    EXPECT_EQ(points->CellText(pSymbol, c.index), c.symbol);
  }

  // The title block of the drawing revision.
  ASSERT_NE(project->GetXmlObject(), nullptr);
  const QyXmlObject* block = project->GetXmlObject()->GetChild(project->GetXmlObject()->GetChildCount() - 1);
  ASSERT_EQ(block->GetName(), u"SXF");
  ASSERT_EQ(block->GetChildCount(), 12);
  EXPECT_EQ(block->GetChild(0)->GetData(), u"一般国道１号");
  EXPECT_EQ(block->GetChild(4)->GetData(), u"1");
  EXPECT_EQ(block->GetChild(5)->GetData(), u"測量図");
  EXPECT_EQ(block->GetChild(6)->GetData(), u"1:500");
  EXPECT_EQ(block->GetChild(8)->GetData(), u"12");
  EXPECT_EQ(block->GetChild(9)->GetData(), u"29");
  EXPECT_EQ(block->GetChild(11)->GetData(), u"国土交通省");
}

// A callout of no kind the component maps (a bare draughting callout)
// gives its dimension curve and its text on their own, and is no error.
TEST_F(SxfComponent, TheContentsOfAnOtherCalloutAreReadOnTheirOwn) {
  const std::string path = scratch.Write(
      "callout.p21",
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('SCADEC level2 AP202_mode'),'2;1');\n"
      "FILE_NAME('callout.p21','2026-12-29T08:00:00',(''),(''),'','','');\n"
      "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\nENDSEC;\nDATA;\n"
      "#1=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n#2=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n"
      "#3=CURVE_STYLE('',#1,POSITIVE_LENGTH_MEASURE(0.25),#2);\n#4=PRESENTATION_STYLE_ASSIGNMENT((#3));\n"
      "#5=CARTESIAN_POINT('',(0.,0.));\n#6=CARTESIAN_POINT('',(30.,0.));\n#7=POLYLINE('',(#5,#6));\n"
      "#8=DIMENSION_CURVE('',(#4),#7);\n#9=AXIS2_PLACEMENT_2D('',#5,$);\n"
      "#10=TEXT_LITERAL('','30.0',#9,'bottom left',.RIGHT.,#14);\n#14=DRAUGHTING_PRE_DEFINED_TEXT_FONT('f');\n#11=ANNOTATION_TEXT_OCCURRENCE('',(#4),#10);\n"
      "#12=DRAUGHTING_CALLOUT('',(#8,#11));\n#13=PRESENTATION_LAYER_ASSIGNMENT('N','',(#8,#11));\n"
      "ENDSEC;\nEND-ISO-10303-21;\n");
  std::unique_ptr<OrvMgr> project = Read(path);
  ASSERT_TRUE(project);
  EXPECT_EQ(errorList, u"");
  OrvLayer* layer = project->FindLayerInFolders(u"N");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 1);
  EXPECT_NEAR(Vertex(layer, 1, 1).x, 30, 1e-9);
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->CellText(pText, 1), u"30.0");
}

// A drawing read up to its broken features: each goes to the error list
// with its line and instance, the rest is read.
TEST_F(SxfComponent, BrokenFeaturesGoToTheErrorListAndTheRestIsRead) {
  const std::string path = Drawing(
      "broken.sfc", {u"layer_feature(\\'線\\','1')",
                     u"line_feature('1','1','1','1','0','0','10','0')",
                     u"line_feature('1','1','1','1','0','0','ten','0')",           // not a number
                     u"polyline_feature('1','1','1','1','5','(0,10,20)','(0,5,0)')",  // 5 said, 3 held
                     u"wall_feature('1','2')",                                       // unknown
                     u"circle_feature('1','1','1','1','5','5')",                     // an argument short
                     u"text_string_feature('1','1','1',\\'表示ソ\\','1','2','3','3','0','0','0','1','1')",
                     u"fill_area_style_colour_feature('1','1','990','0','()')",      // no such curve
                     u"drawing_sheet_feature(\\'図\\','3','1','0','0')"});
  std::unique_ptr<OrvMgr> project = Read(path);
  ASSERT_TRUE(project);
  const std::u16string expected[] = {
      u"行 14: #30 line_feature: 引数 7 が数値ではありません。読み飛ばしました",
      u"#40 polyline_feature: 数 5 がリストの値の数 3 を超えています",
      u"#50 wall_feature: 未知のフィーチャです。読み飛ばしました",
      u"#60 circle_feature: 引数の数が 6 個です (7 個のはず)。読み飛ばしました",
      u"#80 外形の複合曲線 #990 がありません",
  };
  for (const std::u16string& line : expected)
    EXPECT_NE(errorList.find(line), std::u16string::npos) << plat::ToUtf8(line) << "\n" << plat::ToUtf8(errorList);
  int lines = 0;
  for (char16_t c : errorList) lines += c == u'\n';
  EXPECT_EQ(lines, 5) << plat::ToUtf8(errorList);
  OrvLayer* layer = project->FindLayerInFolders(u"線");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 2) << "the good line and the polyline";
  EXPECT_EQ(layer->GetArc(2, 0)->PointCount, 3) << "the polyline's count is cut to its lists";
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->CellText(pText, 1), u"表示ソ")
      << "a Shift_JIS character whose second byte is a backslash stays in the text";
}

// A file that ends inside a feature, without its sheet: what came before
// is read as one sheet, and the error list says where the file broke.
TEST_F(SxfComponent, AFileCutShortIsReadUpToWhereItBroke) {
  std::string path = Drawing("cut.sfc", {u"layer_feature(\\'線\\','1')",
                                         u"line_feature('1','1','1','1','0','0','10','0')",
                                         u"line_feature('1','1','1','1','0','5','10','5')"},
                             true);
  TestScratch::WriteBytes(path, TestScratch::ReadFile(path) + "/*SXF\r\n#40 = line_feature('1','1'");
  std::unique_ptr<OrvMgr> project = Read(path);
  ASSERT_TRUE(project);
  EXPECT_NE(errorList.find(u"ファイルの記述が途中で切れています"), std::u16string::npos) << plat::ToUtf8(errorList);
  EXPECT_NE(errorList.find(u"図面シート (drawing_sheet_feature) がありません"), std::u16string::npos);
  OrvLayer* layer = project->FindLayerInFolders(u"線");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
}

// What is no drawing at all fails the open, and the reader with it.
TEST_F(SxfComponent, AFileThatIsNoExchangeFileFailsTheOpen) {
  for (const char* bytes : {"", "not a drawing", "ISO-10303-2;", "\x89PNG\r\n"}) {
    const std::string path = scratch.Write("no.sfc", bytes);
    EXPECT_FALSE(Read(path, 0)) << bytes;
    EXPECT_NE(errorList.find(u"ISO-10303-21 の交換ファイルではありません"), std::u16string::npos) << bytes;
  }
  EXPECT_FALSE(Read(scratch.Path("missing.sfc"), 0));
  EXPECT_NE(errorList.find(u"ファイルを開けません"), std::u16string::npos);
  // A device in a drawing's place is not read without end.
  fs::create_symlink("/dev/zero", scratch.Path("zero.sfc"));
  EXPECT_FALSE(Read(scratch.Path("zero.sfc"), 0));
  EXPECT_NE(errorList.find(u"ファイルを開けません"), std::u16string::npos);
}

// The structures follow the byte layout the import reads (its field
// table): a few members of each kind at their offsets.
TEST(SxfComponentLayouts, TheStructuresHaveTheImportsOffsets) {
  using sxflib::LayoutOfTypeName;
  struct Case {
    const char* type;
    int field;
    int offset;
  };
  const Case cases[] = {
      {"TEXT", 3, 12},           {"TEXT", 4, 272},           {"TEXT", 11, 328},
      {"POLYLINE", 5, 20},       {"POLYLINE", 6, 40},        {"SPLINE", 6, 24},
      {"SPLINE", 7, 44},         {"ELLIPSE_ARC", 9, 56},     {"CLOTHOID", 8, 48},
      {"EXTERNALLY_DEFINED_SYMBOL", 3, 12},                  {"EXTERNALLY_DEFINED_SYMBOL", 4, 272},
      {"LINEAR_DIMENSION", 8, 48},                           {"LINEAR_DIMENSION", 11, 72},
      {"LINEAR_DIMENSION", 15, 104},                         {"LINEAR_DIMENSION", 22, 160},
      {"LINEAR_DIMENSION", 27, 192},                         {"LINEAR_DIMENSION", 32, 224},
      {"LINEAR_DIMENSION", 34, 232},                         {"LINEAR_DIMENSION", 35, 496},
      {"LINEAR_DIMENSION", 42, 552},                         {"LABEL", 7, 60},
      {"LABEL", 8, 64},          {"LABEL", 10, 76},          {"LABEL", 12, 344},
      {"LABEL", 19, 400},        {"BALLOON", 7, 64},         {"BALLOON", 9, 80},
      {"BALLOON", 13, 108},      {"BALLOON", 15, 376},       {"BALLOON", 22, 432},
      {"FILL_AREA_STYLE_HATCHING", 5, 56},                   {"FILL_AREA_STYLE_HATCHING", 8, 152},
      {"FILL_AREA_STYLE_HATCHING", 9, 184},                  {"FILL_AREA_STYLE_HATCHING", 11, 192},
      {"FILL_AREA_STYLE_TILES", 2, 264},                     {"FILL_AREA_STYLE_TILES", 12, 344},
      {"FILL_AREA_STYLE_TILES", 14, 352},                    {"EXTERNALLY_DEFINED_HATCH", 2, 264},
      {"EXTERNALLY_DEFINED_HATCH", 4, 272},                  {"FILL_AREA_STYLE_COLOUR", 4, 16},
      {"SFIG_LOCATE", 2, 264},   {"SFIG_LOCATE", 6, 296},    {"ATTRIBUTE", 7, 1800},
      {"ATTRIBUTE", 10, 1812},   {"ATTRIBUTE", 11, 2069},
  };
  for (const Case& c : cases) {
    const sxflib::FeatureLayout* layout = LayoutOfTypeName(c.type);
    ASSERT_NE(layout, nullptr) << c.type;
    ASSERT_LT(static_cast<size_t>(c.field), layout->fields.size()) << c.type;
    EXPECT_EQ(layout->fields[static_cast<size_t>(c.field)].offset, c.offset) << c.type << " field " << c.field;
  }
  EXPECT_EQ(sxflib::LayoutOfAssembly(sxflib::kAssemblySheet)->size, 276);
  EXPECT_EQ(sxflib::LayoutOfAssembly(sxflib::kAssemblyFigure)->size, 264);
  EXPECT_EQ(sxflib::LayoutOfTable(sxflib::kTableUserLineType)->size, 328);
  EXPECT_EQ(LayoutOfTypeName("ATTRIBUTE")->size, kSxfAttributeSize);
}

// Table codes: predefined colours, line types and widths by their names and
// values, user-defined ones from 17 (widths from 11) in their order, layers
// and fonts in theirs; a table record may stand anywhere in the file.
TEST(SxfComponentTables, CodesComeFromNamesAndOrder) {
  std::string text = "ISO-10303-21;HEADER;ENDSEC;DATA;";
  const char* features[] = {
      "pre_defined_colour_feature(\\'Lavender\\')", "user_defined_colour_feature('1','2','3')",
      "user_defined_colour_feature('4','5','6')",   "pre_defined_font_feature(\\'chain\\')",
      "user_defined_font_feature(\\'u\\','2','(1,2)')", "width_feature('1.4')",
      "width_feature('0.33')",                      "layer_feature(\\'a\\','1')",
      "drawing_sheet_feature(\\'s\\','3','1','0','0')", "layer_feature(\\'b\\','0')",
      "pre_defined_colour_feature(\\'no such colour\\')"};
  int id = 0;
  for (const char* feature : features) text += "/*SXF #" + std::to_string(++id) + "=" + feature + " SXF*/";
  text += "ENDSEC;END-ISO-10303-21;";
  sxflib::Drawing drawing;
  ASSERT_EQ(sxflib::ReadDrawing(text, drawing), 1);
  auto codes = [&](int table) {
    std::vector<int> out;
    for (const sxflib::TableRecord& r : drawing.tables[table]) out.push_back(r.code);
    return out;
  };
  EXPECT_EQ(codes(sxflib::kTablePredefinedColour), std::vector<int>({14}));
  EXPECT_EQ(codes(sxflib::kTableUserColour), std::vector<int>({17, 18}));
  EXPECT_EQ(codes(sxflib::kTablePredefinedLineType), std::vector<int>({8}));
  EXPECT_EQ(codes(sxflib::kTableUserLineType), std::vector<int>({17}));
  EXPECT_EQ(codes(sxflib::kTableLineWidth), std::vector<int>({8, 11}));
  EXPECT_EQ(codes(sxflib::kTableLayer), std::vector<int>({1, 2}));
  ASSERT_EQ(drawing.errors.size(), 1u);
  EXPECT_NE(drawing.errors[0].find(u"既定義の名前ではありません"), std::u16string::npos);
  ASSERT_EQ(drawing.assemblies[sxflib::kAssemblySheet].size(), 1u);
}

// Of two title blocks of one sheet the later is read (the import takes the
// last one), and the earlier is listed.
TEST(SxfComponentTables, ASecondTitleBlockReplacesTheFirst) {
  std::string text = "ISO-10303-21;HEADER;ENDSEC;DATA;";
  const char* features[] = {
      "drawing_attribute_feature(\\'a\\',\\'\\',\\'\\',\\'\\',\\'\\',\\'\\',\\'\\','2025','1','2',\\'\\',\\'\\')",
      "drawing_attribute_feature(\\'b\\',\\'\\',\\'\\',\\'\\',\\'\\',\\'\\',\\'\\','2026','1','2',\\'\\',\\'\\')",
      "drawing_sheet_feature(\\'s\\','3','1','0','0')"};
  int id = 0;
  for (const char* feature : features) text += "/*SXF #" + std::to_string(++id) + "=" + feature + " SXF*/";
  text += "ENDSEC;END-ISO-10303-21;";
  sxflib::Drawing drawing;
  ASSERT_EQ(sxflib::ReadDrawing(text, drawing), 1);
  ASSERT_EQ(drawing.assemblies[sxflib::kAssemblySheet].size(), 1u);
  const std::vector<sxflib::StoredFeature>& members = drawing.assemblies[sxflib::kAssemblySheet][0].members;
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].Text(0), "b");
  EXPECT_EQ(members[0].Int(1800), 2026);
  ASSERT_EQ(drawing.errors.size(), 1u);
  EXPECT_NE(drawing.errors[0].find(u"表題欄が二つあります"), std::u16string::npos);
}

// The exchange-file frame: strings with their escapes, comments and
// complex instances.
TEST(SxfComponentPart21, InstancesParseWithTheirStringsListsAndReferences) {
  sxflib::Part21Instance instance;
  std::u16string reason;
  ASSERT_TRUE(sxflib::ParsePart21Instance(
      "#12 = TEXT_LITERAL('it''s','\\X2\\6E2C91CF\\X0\\',#5,(1.5,-2.E1),.T.,$,*,LENGTH_MEASURE(3.))", instance,
      &reason))
      << plat::ToUtf8(reason);
  EXPECT_EQ(instance.id, 12);
  ASSERT_EQ(instance.records.size(), 1u);
  const std::vector<sxflib::Part21Value>& p = instance.records[0].params;
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[0].text, "it's");
  EXPECT_EQ(FromSjis(p[1].text), u"測量");
  EXPECT_EQ(p[2].reference, 5);
  ASSERT_EQ(p[3].items.size(), 2u);
  EXPECT_EQ(p[3].items[1].text, "-2.E1");
  EXPECT_EQ(p[4].kind, sxflib::Part21Value::kEnum);
  EXPECT_EQ(p[5].kind, sxflib::Part21Value::kUnset);
  EXPECT_EQ(p[6].kind, sxflib::Part21Value::kDerived);
  EXPECT_EQ(p[7].kind, sxflib::Part21Value::kTyped);
  ASSERT_TRUE(sxflib::ParsePart21Instance("#3=(A(1)B((2,3)))", instance, &reason));
  EXPECT_EQ(instance.records.size(), 2u);
  for (const char* bad : {"#0=A()", "12=A()", "#1 A()", "#1=A(", "#1=A(1))", "#1=A('x)", "#1=A(1 2)"})
    EXPECT_FALSE(sxflib::ParsePart21Instance(bad, instance, &reason)) << bad;
  std::string deep = "#1=A(";
  for (int i = 0; i < 200; ++i) deep += "(";
  EXPECT_FALSE(sxflib::ParsePart21Instance(deep, instance, &reason)) << "nesting is bounded";
}

}  // namespace sxf_component_test
