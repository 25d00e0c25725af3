// The SXF reader end to end through the stand-in library: binding, tables,
// composite curves, figures and sheets read into projects of layers with
// their SXF fields, title block and symbology.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_arc_curve_set.h"
#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_object.h"
#include "project/orv_mgr.h"
#include "render/symbology/arc_arrow.h"
#include "render/symbology/render_params.h"
#include "sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

std::string Sjis(const std::u16string& text) { return QyWideToMultiByteStr(text, 932); }

// Field numbers of the arc and point tables, in the order the layers get them.
enum ArcField { kLayer, kPenStyle, kColor, kWidth, kCode, kFigure, kFid };
enum PointField { pLayer, pText, pColor, pFont, pSize, pRotation, pAlign, pMarker, pMarkerColor, pMarkerAngle,
                  pMarkerSize, pSymbol, pFigure, pFid };

// The 40-byte text-size value: size word, width flag, 8 zero bytes, then
// height, width and spacing.
struct TextSize {
  int32_t size;
  int32_t widthFlag;
  uint8_t zero[8];
  double height, width, spacing;
};

TextSize SizeCell(OrvDb* table, int record) {
  TextSize cell{};
  std::memcpy(&cell, table->GetCellString(pSize, record, 0, nullptr), sizeof cell);
  return cell;
}

_FPOINT Vertex(OrvLayer* layer, int arc, int index) {
  const OrvArcRecord* record = layer->GetArc(arc, 0);
  return _FPOINT(record->AP[3 * index], record->AP[3 * index + 1], record->AP[3 * index + 2]);
}

class StopAt : public QyProgress {
 public:
  explicit StopAt(int64_t position) : stop_(position) {}
  int SetProgress(int64_t done, int64_t total) override {
    QyProgress::SetProgress(done, total);
    return done >= stop_ ? 1 : 0;
  }

 private:
  int64_t stop_;
};

class SxfImportTest : public SxfFakeTest {
 protected:
  // The drawing of most tests: the tables, two composite curves, two
  // figures of one name and one A3 landscape sheet.
  void FeedDrawing() {
    fake.Table(kSxfTableLayers, 1, Layer(Sjis(u"道路"), 1));
    fake.Table(kSxfTableLayers, 2, Layer(Sjis(u"建物"), 0));
    fake.Table(kSxfTableUserColours, 17, Colour(10, 20, 30));
    fake.Table(kSxfTableUserLineTypes, 17, LineType("USER_DASH", {3.0, 1.5}));
    fake.Table(kSxfTableLineWidths, 10, Width(0.6));
    fake.Table(kSxfTableTextFonts, 1, Font("Gothic-12-4"));

    fake.Assembly(kSxfAssemblyCurve, 5, CurveHead(1, 2, 3, 4));
    fake.Feature("POLYLINE", 51, Polyline(1, 2, {0, 1}, {0, 1}));
    fake.Assembly(kSxfAssemblyCurve, 6, CurveHead(5, 6, 7, 8));
    fake.Feature("POLYLINE", 61, Polyline(1, 3, {0, 1, 2}, {0, 1, 0}));

    fake.Assembly(kSxfAssemblyFigure, 7, Figure(Sjis(u"部品A"), 2));
    fake.Feature("LINE", 71, Line(1, 1, 1, 1, 0, 0, 1, 1));
    fake.Assembly(kSxfAssemblyFigure, 8, Figure(Sjis(u"部品A"), 2));

    fake.Assembly(kSxfAssemblySheet, 9, Sheet(Sjis(u"  平面図 "), 3, 1, 0, 0));
    fake.Feature("LINE", 11, Line(1, 2, 17, 3, 10, 20, 30, 40));
    fake.Feature("POLYLINE", 12, Polyline(1, 5, {0, 10, 20}, {0, 5, 0}, 17));
    fake.Feature("ARC", 13, Arc(2, 50, 50, 10, 1, 90, 0));
    fake.Feature("LINE", 14, Line(3, 1, 1, 1, 0, 0, 5, 5));  // layer 3 has no name
    fake.Feature("TEXT", 15, Text(1, 8, 1, Sjis(u"測点一"), 5, 6, 3, 9, 0, 30, 1, 1));
    fake.Feature("POINT_MARKER", 16, Marker(2, 15, 7, 8, 3, 45, 2));
    SxfStruct attribute(kSxfAttributeSize);
    attribute.Text(0, Sjis(u"事業")).Int(1800, 2024).Text(2069, Sjis(u"発注者"));
    fake.Feature("ATTRIBUTE", 17, attribute);
  }
  void Configure(SxfImport& reader) {
    reader.SetTolerances(1e-6, 1e-6);
    reader.SetCoordinateSettings(1000, 1e-5, 0, 100, 200, 9);
    reader.SetErrorPassDefault(1);
  }
};

TEST_F(SxfImportTest, ADrawingBecomesAProjectOfLayersWithItsFieldsTitleBlockAndLineTypes) {
  FeedDrawing();
  SxfImport reader;
  Configure(reader);
  const std::string errors = scratch.Path("errors.txt");
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), plat::FromUtf8(errors), nullptr), 1);

  const std::string journal = fake.Journal();
  EXPECT_NE(journal.find("errorpass -1\nrulecheck 0\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("errorlist " + errors + "\nopen " + drawing + " 0 1e-06 1e-06 0 2 1\n"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("errorlist (null)\nclose\n"), std::string::npos) << journal;
  EXPECT_EQ(fake.LiveStructures(), 0) << "every structure read is freed";

  // Tables and drawing structure.
  EXPECT_EQ(reader.library.generation, 3);
  EXPECT_EQ(reader.layers.size(), 2u);
  EXPECT_EQ(reader.lineWidths.at(10), 0.6);
  EXPECT_EQ(reader.compositeCurves.count(5), 0u) << "a curve of 2 points is not kept";
  ASSERT_EQ(reader.compositeCurves.count(6), 1u);
  EXPECT_EQ(reader.compositeCurves.at(6)->pointCount, 3);
  EXPECT_EQ(reader.compositeCurves.at(6)->values[3], 8);
  ASSERT_EQ(reader.figures.size(), 2u);
  EXPECT_EQ(reader.figureIndex.at(u"部品A"), 0) << "the first figure of a name wins";
  EXPECT_EQ(reader.figures[0]->figureType, 2);
  ASSERT_EQ(reader.projects.size(), 1u);

  OrvMgr* project = reader.BuildProject(0);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(reader.BuildProject(0), nullptr) << "a project is handed over once";
  EXPECT_EQ(reader.BuildProject(1), nullptr);
  EXPECT_EQ(project->GetTitle(), u"平面図");
  EXPECT_EQ(project->GetLayerCount(), 2) << "the unnamed SXF layer makes no layer";

  OrvLayer* road = project->FindLayerInFolders(u"道路");
  OrvLayer* building = project->FindLayerInFolders(u"建物");
  ASSERT_NE(road, nullptr);
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(road->GetStatus(), 1);
  EXPECT_EQ(building->GetStatus(), 0);
  EXPECT_TRUE(road->IsPaper());
  EXPECT_EQ(double(road->GetBlock().PaperScaleDenomi), 1000);
  EXPECT_EQ(double(road->GetBlock().PaperWidth), 420);
  EXPECT_EQ(double(road->GetBlock().PaperHeight), 297);

  // Lines: paper millimetres at scale 1000 from the origin (100, 200).
  ASSERT_EQ(road->GetCount(kOrvKindArc, 0), 2);
  EXPECT_EQ(Vertex(road, 1, 0).x, 110);
  EXPECT_EQ(Vertex(road, 1, 0).y, 220);
  EXPECT_EQ(Vertex(road, 1, 1).x, 130);
  EXPECT_EQ(Vertex(road, 1, 1).y, 240);
  OrvDb* arcs = road->GetKindDb(kOrvKindArc);
  EXPECT_EQ(arcs->GetCellInt(kLayer, 1, 1), 1);
  EXPECT_EQ(arcs->GetCellInt(kPenStyle, 1, 1), 17);
  EXPECT_EQ(static_cast<uint32_t>(arcs->GetCellInt(kColor, 1, 1)), 0x0000FFu);
  EXPECT_DOUBLE_EQ(arcs->GetCellDouble(kWidth, 1, 1), 0.25);
  EXPECT_EQ(arcs->GetCellInt(kCode, 1, 1), 1);
  EXPECT_EQ(arcs->GetCellInt(kFid, 1, 1), 11);
  EXPECT_EQ(road->GetArc(2, 0)->PointCount, 3) << "a count beyond the arrays is cut to them";
  EXPECT_EQ(static_cast<uint32_t>(arcs->GetCellInt(kColor, 2, 1)), 10u | 20u << 8 | 30u << 16);
  EXPECT_EQ(arcs->GetCellInt(kCode, 2, 1), 6);

  // The clockwise arc from 90 to 0 degrees about (50, 50) mm, radius 10.
  ASSERT_EQ(building->GetCount(kOrvKindArc, 0), 1);
  const OrvArcRecord* arc = building->GetArc(1, 0);
  EXPECT_NEAR(Vertex(building, 1, 0).x, 150, 1e-9);
  EXPECT_NEAR(Vertex(building, 1, 0).y, 260, 1e-9);
  EXPECT_NEAR(Vertex(building, 1, arc->PointCount - 1).x, 160, 1e-9);
  EXPECT_NEAR(Vertex(building, 1, arc->PointCount - 1).y, 250, 1e-9);
  for (int i = 0; i < arc->PointCount; ++i) {
    const _FPOINT v = Vertex(building, 1, i);
    // Within the default thinning tolerance of 0.05 mm of the arc.
    EXPECT_NEAR(std::hypot(v.x - 150, v.y - 250), 10, 0.05);
    EXPECT_GE(v.x, 150 - 1e-9);
    EXPECT_GE(v.y, 250 - 1e-9);
  }
  EXPECT_EQ(building->GetKindDb(kOrvKindArc)->GetCellInt(kCode, 1, 1), 3);
  EXPECT_GE(building->GetCount(kOrvKindNode, 0), 2) << "arc ends get nodes";

  // The text, on the layer of its SXF layer.
  ASSERT_EQ(road->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(road->GetPoint(1, 0)->P[0], 105);
  EXPECT_EQ(road->GetPoint(1, 0)->P[1], 206);
  OrvDb* points = road->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->CellText(pText, 1), u"測点一");
  EXPECT_EQ(points->GetCellInt(pColor, 1, 1), 0) << "white becomes black";
  EXPECT_EQ(points->GetCellInt(pAlign, 1, 1), 8) << "base point 1 is bottom-left";
  EXPECT_DOUBLE_EQ(points->GetCellDouble(pRotation, 1, 1), 30);
  EXPECT_EQ(points->GetCellInt(pFid, 1, 1), 15);
  const TextSize size = SizeCell(points, 1);
  EXPECT_EQ(size.size, 40);
  EXPECT_DOUBLE_EQ(size.height, 3);
  EXPECT_DOUBLE_EQ(size.width, 3) << "three double-byte characters share the width 9";
  EXPECT_EQ(size.widthFlag, 1);
  // The table's own reading of the value agrees.
  EXPECT_EQ(points->CellText(pSize, 1), u"3.00000:3.00000:0.00000:1");

  // The marker.
  ASSERT_EQ(building->GetCount(kOrvKindPoint, 0), 1);
  OrvDb* markers = building->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(markers->GetCellInt(pMarker, 1, 1), 3);
  EXPECT_DOUBLE_EQ(markers->GetCellDouble(pMarkerSize, 1, 1), 1.0) << "code 3 takes the marker size";
  EXPECT_EQ(static_cast<uint32_t>(markers->GetCellInt(pMarkerColor, 1, 1)), 0xC0C0C0u);
  EXPECT_DOUBLE_EQ(markers->GetCellDouble(pMarkerAngle, 1, 1), 45);

  // The title block.
  ASSERT_NE(project->GetXmlObject(), nullptr);
  ASSERT_EQ(project->GetXmlObject()->GetChildCount(), 1);
  const QyXmlObject* sxf = project->GetXmlObject()->GetChild(0);
  EXPECT_EQ(sxf->GetName(), u"SXF");
  ASSERT_EQ(sxf->GetChildCount(), 12);
  EXPECT_EQ(sxf->GetChild(0)->GetName(), u"事業名");
  EXPECT_EQ(sxf->GetChild(0)->GetData(), u"事業");
  EXPECT_EQ(sxf->GetChild(7)->GetName(), u"図面作成年");
  EXPECT_EQ(sxf->GetChild(7)->GetData(), u"2024");
  EXPECT_EQ(sxf->GetChild(11)->GetData(), u"発注者");

  // The symbology, with the drawing's own line type.
  ASSERT_EQ(project->GetRenderParamsCount(), 1);
  RenderParams* set = project->GetRenderParamsAt(0);
  const ArcPen* user = nullptr;
  for (const auto& entry : set->ArcPens())
    if (std::u16string(entry.Rec.Caption) == u"USER_DASH") user = &entry.Rec;
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Range0, 17);
  EXPECT_EQ(user->Range1, 17);
  EXPECT_EQ(user->Style, 0x10007u);
  ASSERT_EQ(user->DashCount, 2);
  EXPECT_EQ(user->DashStyle[0], 3.0f);
  EXPECT_EQ(user->DashStyle[1], 1.5f);
  ASSERT_NE(set->FindArcPen(17, 1, nullptr), nullptr);
  EXPECT_EQ(std::u16string(set->FindArcPen(17, 1, nullptr)->Caption), u"USER_DASH")
      << "the drawing's own line type wins over the built-in pen of its code";
  delete project;
}

TEST_F(SxfImportTest, AnUpperCaseP21ExtensionBindsTheAp202FamilyAndOpensAtLevel2) {
  const std::string p21 = scratch.Write("plan.P21");
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 4, 0, 0, 0));
  SxfImport reader;
  ASSERT_EQ(reader.Read(plat::FromUtf8(p21), u"", nullptr), 1);
  EXPECT_EQ(reader.isAp202, 1);
  EXPECT_EQ(reader.library.entries[2], dlsym(fake.Handle(), "SXFopen_AP202"));
  EXPECT_EQ(reader.library.entries[13], dlsym(fake.Handle(), "SetErrorPass_AP202"));
  EXPECT_NE(fake.Journal().find(" 2 2\n"), std::string::npos) << fake.Journal();
  EXPECT_NE(fake.Journal().find("errorpass 0\n"), std::string::npos) << "no error-pass default";
  ASSERT_EQ(reader.projects.size(), 1u);
  EXPECT_EQ(reader.projects[0]->GetLayerCount(), 0);
  EXPECT_EQ(reader.projects[0]->GetTitle(), u"S");
}

TEST_F(SxfImportTest, WithoutAnAbsoluteLibraryFolderSxfIsNotAvailable) {
  FeedDrawing();
  for (const char16_t* folder : {u"lib1", u"/nonexistent-sxf-folder"}) {
    SxfSetLibraryFolder(folder);
    SxfImport reader;
    EXPECT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 0) << std::string(folder, folder + 0);
    EXPECT_EQ(reader.library.generation, 0);
    EXPECT_FALSE(reader.library.IsBound());
  }
  EXPECT_EQ(fake.Journal().find("open"), std::string::npos) << "the library is never reached";
}

TEST_F(SxfImportTest, TheOlderModuleNamesBindTheSecondGeneration) {
  LinkLibrary({"OrvSxf.dll"});
  SxfLibrary library;
  EXPECT_EQ(library.Load(plat::FromUtf8(scratch.Path("lib2")), 0), 1);
  EXPECT_EQ(library.generation, 2);
  LinkLibrary({"Sxf3.dll"});
  EXPECT_EQ(library.Load(plat::FromUtf8(scratch.Path("lib3")) + u"/", 0), 1);
  EXPECT_EQ(library.generation, 3);
  EXPECT_EQ(library.Load(plat::FromUtf8(scratch.Path("lib3")), 1), 0) << "no AP202 module there";
  EXPECT_EQ(library.generation, 0);
}

TEST_F(SxfImportTest, TitleBlockNodeFollowsTheGeneration) {
  // A third-generation library always gives the node; the second only with
  // title-block values.
  for (const auto& [name, expected] : {std::pair{"OrvSxf3.dll", 1}, std::pair{"OrvSxf.dll", 0}}) {
    LinkLibrary({name});
    fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 4, 0, 0, 0));
    SxfImport reader;
    ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
    std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetXmlObject() ? project->GetXmlObject()->GetChildCount() : 0, expected) << name;
    fake.Reset();
  }
}

TEST_F(SxfImportTest, AFailingOpenOrACancelReportsFailureAndTheFileIsClosedAfterReading) {
  FeedDrawing();
  fake.OpenResult(-3);
  {
    SxfImport reader;
    EXPECT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 0);
    EXPECT_EQ(fake.Journal().find("close"), std::string::npos);
  }
  fake.OpenResult(0);
  for (int stop : {1, 5, 50, 100}) {
    SxfImport reader;
    StopAt progress(stop);
    EXPECT_EQ(reader.Read(plat::FromUtf8(drawing), u"", &progress), 0) << stop;
    EXPECT_EQ(reader.projects.size(), stop >= 100 ? 1u : 0u) << stop;
    const std::string journal = fake.Journal();
    EXPECT_EQ(journal.substr(journal.size() - 6), "close\n") << stop;
    EXPECT_EQ(fake.LiveStructures(), 0) << stop;
  }
}

TEST_F(SxfImportTest, FontRecordsSplitIntoFaceAndRatioOrKeepTheWholeName) {
  fake.Table(kSxfTableTextFonts, 1, Font("Gothic-12-0"));
  fake.Table(kSxfTableTextFonts, 2, Font("Gothic-12-4"));
  fake.Table(kSxfTableTextFonts, 3, Font("Gothic-30-5"));
  fake.Table(kSxfTableTextFonts, 2, Font("Mincho-1-1"));  // a later record of an id is ignored
  fake.Table(kSxfTableTextFonts, 4, Font("Gothic\x81\x7C" "15\x81\x7C" "5"));
  SxfImport reader;
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::u16string face;
  double whole = 0, a = 0, b = 0, minus = 0;
  reader.GetFontName(face, 1, &whole);
  EXPECT_EQ(face, u"Gothic-12-0");
  reader.GetFontName(face, 2, &a);
  EXPECT_EQ(face, u"Gothic");
  reader.GetFontName(face, 3, &b);
  reader.GetFontName(face, 4, &minus);
  EXPECT_EQ(face, u"Gothic") << "the Shift-JIS minus sign separates too";
  EXPECT_NEAR(a / b, 3.0 / 6.0, 1e-12);
  EXPECT_NEAR(whole / b, 5.0 / 6.0, 1e-12) << "the whole name takes 15 and 3";
  EXPECT_NEAR(minus / b, 3.0 / 6.0, 1e-12);
  double untouched = 7;
  reader.GetFontName(face, 9, &untouched);
  EXPECT_TRUE(face.empty());
  EXPECT_EQ(untouched, 7);
}

struct TextCase {
  const char16_t* text;
  double height, width, spacing;
  int direction;
  double wantHeight, wantWidth, wantSpacing;
  int wantFlag;
};

TEST_F(SxfImportTest, TextSizesComeFromTheWidthOfTheWholeString) {
  const TextCase cases[] = {
      {u"測点一二三四", 5, 60, 2, 1, 5, (60.0 - 10) / 6, 2, 1},
      {u"ABCD", 5, 20, 1, 1, 5, 8.5, 2, 1},
      {u"測点一", 30, 5, 0, 2, 5, 10, 0, 1},
      {u"A", 4, 3, 1, 1, 4, 6, 2, 0},
      {u"A測", 4, 6, 1, 1, 4, 2 * ((6.0 + 2) / 3) - 2, 2, 0},
  };
  fake.Table(kSxfTableLayers, 1, Layer("T", 1));
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 4, 0, 0, 0));
  int id = 1;
  for (const TextCase& c : cases)
    fake.Feature("TEXT", id++, Text(1, 1, 0, Sjis(c.text), 0, 0, c.height, c.width, c.spacing, 0, 5, c.direction));
  SxfImport reader;
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
  OrvLayer* layer = project->FindLayerInFolders(u"T");
  ASSERT_NE(layer, nullptr);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const TextCase& c = cases[i];
    const TextSize size = SizeCell(points, i + 1);
    EXPECT_DOUBLE_EQ(size.height, c.wantHeight) << i;
    EXPECT_DOUBLE_EQ(size.width, c.wantWidth) << i;
    EXPECT_DOUBLE_EQ(size.spacing, c.wantSpacing) << i;
    EXPECT_EQ(size.widthFlag, c.wantFlag) << i;
  }
  // Vertical text: the face turns with "@", the angle by -90 degrees and
  // the base point by the vertical table (5 stays the centre).
  std::vector<uint8_t> font(108);
  std::memcpy(font.data(), points->GetCellString(pFont, 3, 0, nullptr), font.size());
  // The logical font lies at 16, its face name 28 bytes into it; no effects.
  const char16_t* face = reinterpret_cast<const char16_t*>(font.data() + 16 + 28);
  EXPECT_EQ(face[0], u'@');
  EXPECT_EQ(font[4] | font[5] | font[6] | font[7], 0) << "no colour word or effect flags";
  // The table's own reading of the font: the vertical face, no colour word
  // and no effect flags.
  const std::u16string fontText = points->CellText(pFont, 3);
  EXPECT_NE(fontText.find(u":@"), std::u16string::npos) << std::string(fontText.begin(), fontText.end());
  EXPECT_EQ(fontText.substr(fontText.size() - 15), u":00000000:0:0:0");
  EXPECT_DOUBLE_EQ(points->GetCellDouble(pRotation, 3, 1), -90);
  EXPECT_EQ(points->GetCellInt(pAlign, 3, 1), 5);
}

TEST_F(SxfImportTest, WithOneLayerPerSheetEveryElementGoesToTheSheetLayer) {
  FeedDrawing();
  SxfImport reader;
  Configure(reader);
  reader.SetLayerPerSxfLayer(0);
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
  ASSERT_EQ(project->GetLayerCount(), 1);
  OrvLayer* layer = project->GetLayerAt(0);
  EXPECT_EQ(layer->GetTitle(), u"  平面図 ");
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 4) << "the line of the unnamed SXF layer too";
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 2);
}

SxfStruct Dimension(int layer, int code1, int flag1, int code2, int flag2, const std::string& text) {
  SxfStruct s(560);
  s.Int(0, layer).Int(4, 2).Int(8, 1).Int(12, 1);
  s.Double(16, 0).Double(24, 0).Double(32, 40).Double(40, 0);               // the dimension line
  s.Int(48, 1).Double(72, 0).Double(80, -5).Double(88, 0).Double(96, 0);    // projection line 1
  s.Int(104, 1).Double(128, 40).Double(136, -5).Double(144, 40).Double(152, 0);
  s.Int(160, code1).Int(164, flag1).Double(168, -10).Double(176, 0).Double(184, 1);
  s.Int(192, code2).Int(196, flag2).Double(200, 50).Double(208, 0).Double(216, 1);
  s.Int(224, 1).Int(228, 0).Text(232, text).Double(496, 20).Double(504, 1).Double(512, 2.5).Double(520, 5);
  return s;
}

struct ArrowEntry {
  int32_t style, colour;
  float size, adjustment;
  int32_t untouched;
  float tenth;
};

ArrowEntry Arrow(OrvDb* table, int arc, int entry) {
  const int field = table->GetFieldCount() - 1;
  const uint8_t* cell = static_cast<const uint8_t*>(table->GetCellString(field, arc, 0, nullptr));
  ArrowEntry e{};
  std::memcpy(&e, cell + 4 + 40 * entry, sizeof e);
  return e;
}

TEST_F(SxfImportTest, DimensionLinesWithArrowsGoToArrowLayersWithTheirArrowCells) {
  fake.Table(kSxfTableLayers, 1, Layer("D", 1));
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 4, 0, 0, 0));
  fake.Feature("LINEAR_DIMENSION", 2, Dimension(1, 8, 1, 3, 1, "40"));
  fake.Feature("LINEAR_DIMENSION", 3, Dimension(1, 12, 2, 1, 0, "50"));
  SxfStruct label(408);
  label.Int(0, 1).Int(4, 4).Int(16, 3).Array(20, {0, 10, 20}).Array(40, {0, 10, 10}).Int(60, 1).Double(64, 2);
  fake.Feature("LABEL", 4, label);
  SxfImport reader;
  reader.SetLayerPerSxfLayer(0);
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
  OrvLayer* arrows = project->FindLayerInFolders(u"D-矢印");
  OrvLayer* sheet = project->FindLayerInFolders(u"S");
  ASSERT_NE(arrows, nullptr);
  ASSERT_NE(sheet, nullptr);
  // Sheet layer: 4 projection lines and the arrowless dimension line of
  // the second dimension.
  ASSERT_EQ(sheet->GetCount(kOrvKindArc, 0), 5);
  EXPECT_EQ(sheet->GetKindDb(kOrvKindArc)->GetCellInt(kCode, 1, 1), 102);
  EXPECT_EQ(sheet->GetKindDb(kOrvKindArc)->GetCellInt(kCode, 5, 1), 101);
  EXPECT_EQ(sheet->GetCount(kOrvKindPoint, 0), 3) << "two dimension texts and the label's";

  OrvDb* table = arrows->GetKindDb(kOrvKindArc);
  EXPECT_EQ(table->GetFieldCount(), 8);
  EXPECT_EQ(std::u16string(table->GetFieldName(7)), u"D-矢印");
  ASSERT_EQ(arrows->GetCount(kOrvKindArc, 0), 3);
  // Both arrows on the dimension line.
  EXPECT_EQ(table->GetCellInt(kCode, 1, 1), 92);
  const ArrowEntry start = Arrow(table, 1, 0), end = Arrow(table, 1, 2);
  EXPECT_EQ(start.style, 40);
  EXPECT_EQ(start.size, 2.5f);
  EXPECT_EQ(start.tenth, 0.25f);
  EXPECT_EQ(start.adjustment, 0.125f);
  EXPECT_EQ(static_cast<uint32_t>(start.colour), 0x0000FFu);
  EXPECT_EQ(end.style, 35);
  EXPECT_EQ(end.adjustment, -0.1f);
  // An outer arrow of code 12 from its outer point to the line's start.
  EXPECT_EQ(table->GetCellInt(kCode, 2, 1), 91);
  EXPECT_EQ(Arrow(table, 2, 0).style, 2);
  EXPECT_EQ(Arrow(table, 2, 2).style, 0) << "no arrow at the end";
  // The label's leader runs from its last vertex, an arrow of 7.5 x 2 at
  // its start; a leader has no arrow code, so no arrow style.
  EXPECT_EQ(table->GetCellInt(kCode, 3, 1), 91);
  EXPECT_EQ(arrows->GetArc(3, 0)->AP[0], 50) << "20 mm at the default scale 2500";
  EXPECT_EQ(Arrow(table, 3, 0).size, 15.0f);
  EXPECT_EQ(Arrow(table, 3, 0).style, 0);
  // Every style written is a built-in line-end decoration, so the arrows
  // draw without an arc-arrow record in any symbology set.
  for (int style : {start.style, end.style, Arrow(table, 2, 0).style}) EXPECT_EQ(IsValidArrowStyle(style), 1) << style;
}

TEST_F(SxfImportTest, WithAZoneTheLayersArePlaneRectanglesOfThatZone) {
  FeedDrawing();
  SxfImport reader;
  Configure(reader);
  reader.SetCoordinateSettings(1000, 1e-5, 1, 100, 200, 9);
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
  OrvLayer* road = project->FindLayerInFolders(u"道路");
  ASSERT_NE(road, nullptr);
  EXPECT_TRUE(road->IsCoordType(kCoordPlane));
  EXPECT_EQ(road->GetRectKei(), 9);
  EXPECT_EQ(double(road->GetBlock().RectQP[0].x), 100);
  EXPECT_EQ(double(road->GetBlock().RectQP[2].x), 100 + 420);
  EXPECT_EQ(double(road->GetBlock().RectQP[2].y), 200 + 297);
  EXPECT_EQ(Vertex(road, 1, 0).x, 110);
  EXPECT_EQ(Vertex(road, 1, 0).y, 220);
}

TEST_F(SxfImportTest, ArcsAreThinnedByTheThinningToleranceOnPaper) {
  // A quarter circle of 50 mm radius: its tessellation is far finer than
  // 0.05 mm of paper needs; a straight polyline of many vertices has nothing
  // to lose but its inner vertices.
  fake.Table(kSxfTableLayers, 1, Layer("L", 1));
  fake.Assembly(kSxfAssemblySheet, 9, Sheet("S", 3, 1, 0, 0));
  fake.Feature("ARC", 11, Arc(1, 100, 100, 50, 1, 0, 90));
  fake.Feature("POLYLINE", 12, Polyline(1, 5, {0, 10, 20, 30, 40}, {0, 0, 0, 0, 0}));
  std::vector<std::vector<_FPOINT>> arcs[2];
  for (int pass = 0; pass < 2; ++pass) {
    SxfImport reader;
    Configure(reader);
    if (pass == 0) reader.SetThinTolerance(0);  // the default is 0.05 mm
    ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
    std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
    OrvLayer* layer = project->FindLayerInFolders(u"L");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
    for (int a = 1; a <= 2; ++a) {
      std::vector<_FPOINT> points;
      for (int i = 0; i < layer->GetArc(a, 0)->PointCount; ++i) points.push_back(Vertex(layer, a, i));
      arcs[pass].push_back(points);
    }
  }
  const std::vector<_FPOINT>&full = arcs[0][0], &thin = arcs[1][0];
  ASSERT_GT(full.size(), 30u);
  EXPECT_LE(thin.size(), full.size() / 2 + 1);
  EXPECT_GT(thin.size(), 4u);
  EXPECT_EQ(full.front().x, thin.front().x);
  EXPECT_EQ(full.front().y, thin.front().y);
  EXPECT_EQ(full.back().x, thin.back().x);
  EXPECT_EQ(full.back().y, thin.back().y);
  // What is left stays within the thinning tolerance (0.05 mm) of the circle
  // of the unthinned curve: runs of vertices become their strips' centre lines.
  const _FPOINT& a = full.front();
  const _FPOINT& b = full[full.size() / 2];
  const _FPOINT& c = full.back();
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double ux = ((a.x * a.x + a.y * a.y) * (b.y - c.y) + (b.x * b.x + b.y * b.y) * (c.y - a.y) +
                     (c.x * c.x + c.y * c.y) * (a.y - b.y)) / d;
  const double uy = ((a.x * a.x + a.y * a.y) * (c.x - b.x) + (b.x * b.x + b.y * b.y) * (a.x - c.x) +
                     (c.x * c.x + c.y * c.y) * (b.x - a.x)) / d;
  const double radius = std::hypot(a.x - ux, a.y - uy);
  for (const _FPOINT& p : thin) EXPECT_NEAR(radius, std::hypot(p.x - ux, p.y - uy), 0.05);
  EXPECT_EQ(5u, arcs[0][1].size());
  EXPECT_EQ(2u, arcs[1][1].size());
}

TEST_F(SxfImportTest, ACancelWhileTheTextsBecomePointsDropsTheSheet) {
  fake.Table(kSxfTableLayers, 1, Layer("T", 1));
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 4, 0, 0, 0));
  fake.Feature("LINE", 1, Line(1, 1, 1, 1, 0, 0, 1, 1));
  for (int i = 0; i < 300; ++i) fake.Feature("TEXT", 2 + i, Text(1, 1, 0, "A", i, 0, 1, 1, 0, 0, 1, 1));
  SxfImport reader;
  StopAt progress(150);  // beyond every position of the reading itself
  EXPECT_EQ(reader.Read(plat::FromUtf8(drawing), u"", &progress), 0);
  EXPECT_TRUE(reader.projects.empty());
  EXPECT_EQ(reader.buildCancelled, 1);
  const std::string journal = fake.Journal();
  EXPECT_EQ(journal.substr(journal.size() - 6), "close\n");
}

// Circles, arcs and splines keep their construction points as curve
// definitions of their arcs, converted as the vertices are; a polyline has
// none.
TEST_F(SxfImportTest, CurvesKeepTheirConstructionPointsAsCurveDefinitions) {
  fake.Table(kSxfTableLayers, 1, Layer("L", 1));
  fake.Assembly(kSxfAssemblySheet, 9, Sheet("S", 3, 1, 0, 0));
  fake.Feature("ARC", 11, Arc(1, 100, 100, 50, 1, 0, 90));
  fake.Feature("POLYLINE", 12, Polyline(1, 3, {0, 10, 20}, {0, 5, 0}));
  SxfImport reader;
  Configure(reader);
  ASSERT_EQ(reader.Read(plat::FromUtf8(drawing), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0));
  OrvLayer* layer = project->FindLayerInFolders(u"L");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
  const OrvArcCurve* curve = layer->GetColorMap()->Find(1);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->kind, kOrvCurveThreePoint);
  EXPECT_EQ(curve->time, static_cast<uint32_t>(layer->GetArc(1, 0)->TM));
  ASSERT_EQ(curve->points.size(), 3u);
  const OrvArcRecord* arc = layer->GetArc(1, 0);
  const int last = arc->PointCount - 1;
  EXPECT_NEAR(curve->points[0].x, arc->AP[0], 1e-9);
  EXPECT_NEAR(curve->points[0].y, arc->AP[1], 1e-9);
  EXPECT_NEAR(curve->points[2].x, arc->AP[3 * last], 1e-9);
  EXPECT_NEAR(curve->points[2].y, arc->AP[3 * last + 1], 1e-9);
  // The middle point lies on the circle, half way round.
  _FPOINT centre, onCircle;
  layer->PaperMmToCoord(_FPOINT(100, 100), centre);
  layer->PaperMmToCoord(_FPOINT(150, 100), onCircle);
  const double radius = std::hypot(onCircle.x - centre.x, onCircle.y - centre.y);
  EXPECT_NEAR(std::hypot(curve->points[1].x - centre.x, curve->points[1].y - centre.y), radius, 1e-9);
  EXPECT_EQ(layer->GetColorMap()->Find(2), nullptr);
}

// A cancel flag raised during the build without a stopping answer (as the
// progress window's button does) is looked at after the rasters: the sheet
// is dropped.
class FlagAt : public QyProgress {
 public:
  explicit FlagAt(int64_t position) : flag_(position) {}
  int SetProgress(int64_t done, int64_t total) override {
    QyProgress::SetProgress(done, total);
    if (done >= flag_) SetCancelled(1);
    return 0;
  }

 private:
  int64_t flag_;
};

TEST_F(SxfImportTest, ACancelFlaggedDuringTheBuildIsSeenAfterTheRasters) {
  fake.Table(kSxfTableLayers, 1, Layer("T", 1));
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 4, 0, 0, 0));
  fake.Feature("LINE", 1, Line(1, 1, 1, 1, 0, 0, 1, 1));
  for (int i = 0; i < 300; ++i) fake.Feature("TEXT", 2 + i, Text(1, 1, 0, "A", i, 0, 1, 1, 0, 0, 1, 1));
  for (const int64_t at : {int64_t{150}, INT64_MAX}) {
    SCOPED_TRACE(at);
    SxfImport reader;
    FlagAt progress(at);
    const int read = reader.Read(plat::FromUtf8(drawing), u"", &progress);
    EXPECT_EQ(read, at == INT64_MAX ? 1 : 0);
    EXPECT_EQ(reader.projects.size(), at == INT64_MAX ? 1u : 0u);
    EXPECT_EQ(reader.buildCancelled, at == INT64_MAX ? 0 : 1);
  }
}

}  // namespace
