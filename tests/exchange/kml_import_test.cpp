// The KML import: layers per folder with their fields and values, the
// symbology set made from the styles, single-layer mode, unions of
// multi-geometries, extents widened to whole minutes, pictures of ground
// overlays and screen overlays; and a document written by the program's own
// KML writer read back and imported.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_screen_overlay.h"
#include "exchange/geojson_import.h"
#include "exchange/kml_export.h"
#include "exchange/kml_import.h"
#include "exchange/kml_read.h"
#include "foundation/qy_array.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_image_png.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n";

struct Imported {
  TestScratch scratch;
  KmlReader reader;
  std::unique_ptr<OrvMgr> project;
  Imported(const std::string& body, unsigned flags = 0, int depth = 0, const char16_t* name = nullptr)
      : Imported(nullptr, body, flags, depth, name) {}
  // The document in the given folder (where the images it names lie: only
  // files inside the document's folder are read), else in a scratch of its own.
  Imported(const TestScratch* home, const std::string& body, unsigned flags = 0, int depth = 0,
           const char16_t* name = nullptr) {
    const std::string path = (home ? *home : scratch).Write("doc.kml", kHead + body + "</kml>\n");
    EXPECT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
    project.reset(reader.Import(name, flags, depth));
  }
  OrvLayer* Layer(const char16_t* title) const {
    for (int i = 0; i < project->GetLayerCount(); ++i)
      if (project->GetLayerAt(i)->GetTitle() == title) return project->GetLayerAt(i);
    return nullptr;
  }
  RenderParams* Symbols() const { return project->FindRenderParams(project->GetTitle().c_str()); }
};

std::u16string Cell(OrvLayer* layer, int kind, const char16_t* field, int record) {
  OrvDb* table = layer->GetKindDb(kind);
  const int index = table->FindField(field);
  return index < 0 ? u"<none>" : table->CellText(index, record);
}

int IntCell(OrvLayer* layer, int kind, const char16_t* field, int record) {
  OrvDb* table = layer->GetKindDb(kind);
  const int index = table->FindField(field);
  return index < 0 ? -999 : table->GetCellInt(index, record, 0);
}

std::vector<std::u16string> FieldNames(OrvLayer* layer, int kind) {
  std::vector<std::u16string> names;
  OrvDb* table = layer->GetKindDb(kind);
  for (int i = 0; i < table->GetFieldCount(); ++i) names.push_back(table->GetField(i)->Name);
  return names;
}

QyDRect Extent(OrvLayer* layer) {
  const CoordBlock& block = layer->GetBlock();
  return QyDRect(block.DegQP[0].x, block.DegQP[0].y, block.DegQP[2].x, block.DegQP[2].y);
}

const char kSurvey[] =
    "<Document><name>site</name><description>「調査」区域</description>"
    "<Style id=\"label\"><LabelStyle><color>ff0000ff</color><scale>2</scale></LabelStyle></Style>"
    "<Style id=\"line\"><LineStyle><color>80ff0000</color><width>4</width></LineStyle></Style>"
    "<Style id=\"area\"><PolyStyle><color>4000ff00</color></PolyStyle></Style>"
    "<Style id=\"clear\"><LineStyle><color>ff000000</color></LineStyle><PolyStyle><color>00123456</color></PolyStyle></Style>"
    "<StyleMap id=\"pair\"><Pair><key>normal</key><styleUrl>#clear</styleUrl></Pair>"
    "<Pair><key>highlight</key><styleUrl>#line</styleUrl></Pair></StyleMap>"
    "<Folder><name>work</name><visibility>0</visibility>"
    "<Placemark><name>peg</name><description>see <table><tr><td>1</td></tr></table></description>"
    "<styleUrl>#label</styleUrl><address>1-2</address><Point><coordinates>139.5,35.5</coordinates></Point></Placemark>"
    "<Placemark><name>pole</name><Point><coordinates>139.3,35.4,3</coordinates></Point></Placemark>"
    "<Placemark><name>fence</name><styleUrl>#pair</styleUrl>"
    "<LineString><coordinates>139.3,35.4 139.51,35.45</coordinates></LineString></Placemark>"
    "<Placemark><name>yard</name><styleUrl>#area</styleUrl><Polygon>"
    "<outerBoundaryIs><LinearRing><coordinates>139.4,35.4 139.45,35.4 139.45,35.45 139.4,35.4</coordinates></LinearRing></outerBoundaryIs>"
    "<innerBoundaryIs><LinearRing><coordinates>139.41,35.41 139.42,35.41 139.42,35.42 139.41,35.41</coordinates></LinearRing></innerBoundaryIs>"
    "</Polygon></Placemark>"
    "<Placemark><name>nowhere</name><LookAt><longitude>0</longitude><latitude>0</latitude></LookAt></Placemark>"
    "</Folder></Document>";

TEST(KmlImport, FolderBecomesLayersWithFieldsAndValues) {
  Imported run(kSurvey);
  ASSERT_TRUE(run.project);
  EXPECT_EQ(run.project->GetTitle(), u"site");
  EXPECT_EQ(run.project->GetParam(u"Description"), u"調査区域");
  ASSERT_EQ(run.project->GetLayerCount(), 2);
  OrvLayer* shape = run.project->GetLayerAt(0);
  OrvLayer* label = run.project->GetLayerAt(1);
  EXPECT_EQ(shape->GetTitle(), u"work");
  EXPECT_EQ(shape->GetStatus(), 0);  // the folder's visibility
  EXPECT_TRUE(shape->IsDegrees());
  EXPECT_EQ(shape->GetBlock().JGD, 1);

  EXPECT_EQ(FieldNames(shape, kOrvKindPoint),
            (std::vector<std::u16string>{u"名前", u"説明", u"@Style", u"@Render", u"@アイコンファクター", u"@Link"}));
  EXPECT_EQ(FieldNames(shape, kOrvKindArc), (std::vector<std::u16string>{u"名前", u"説明", u"@Style", u"@Render"}));
  EXPECT_EQ(FieldNames(label, kOrvKindPoint),
            (std::vector<std::u16string>{u"名前", u"説明", u"@Style", u"@Render", u"@アイコンファクター", u"@Color",
                                         u"@Size", u"@Link", u"address"}));
  EXPECT_EQ(shape->GetKindDb(kOrvKindPoint)->GetParam(u"FieldDesc"), u"名前");
  EXPECT_EQ(shape->GetKindDb(kOrvKindPoint)->GetParamInt(u"@SizeFactor", 0), 1);

  // The labelled point went to the label layer, the other point stayed.
  ASSERT_EQ(label->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(Cell(label, kOrvKindPoint, u"名前", 1), u"peg");
  EXPECT_EQ(Cell(label, kOrvKindPoint, u"address", 1), u"1-2");
  EXPECT_EQ(Cell(label, kOrvKindPoint, u"@Style", 1), u"label");
  const int labelCode = IntCell(label, kOrvKindPoint, u"@Render", 1);
  EXPECT_GT(labelCode, 0);
  EXPECT_EQ(Cell(label, kOrvKindPoint, u"@Color", 1), u"255:   0:   0");
  const int size = label->GetKindDb(kOrvKindPoint)->FindField(u"@Size");
  EXPECT_EQ(label->GetKindDb(kOrvKindPoint)->CellText(size, 1).substr(0, 7), u"6.00000");
  EXPECT_EQ(shape->GetCount(kOrvKindPoint, 0), 1);  // the 0,0 view point was skipped
  EXPECT_EQ(Cell(shape, kOrvKindPoint, u"名前", 1), u"pole");
  EXPECT_EQ(IntCell(shape, kOrvKindPoint, u"@Render", 1), 0);

  // Line, polygon with its hole.
  ASSERT_EQ(shape->GetCount(kOrvKindArc, 0), 3);
  EXPECT_EQ(Cell(shape, kOrvKindArc, u"名前", 1), u"fence");
  const int lineCode = IntCell(shape, kOrvKindArc, u"@Render", 1);
  ASSERT_EQ(shape->GetCount(kOrvKindPolygon, 1), 2);  // the hole included
  EXPECT_EQ(Cell(shape, kOrvKindPolygon, u"名前", 1), u"yard");
  const int areaCode = IntCell(shape, kOrvKindPolygon, u"@Render", 1);
  EXPECT_EQ(IntCell(shape, kOrvKindArc, u"@Render", 3), areaCode);  // the hole's ring
  EXPECT_TRUE(shape->IsRecordFlagged(kOrvKindPolygon, 2, kOrvFlagHole));
  EXPECT_FALSE(shape->IsRecordFlagged(kOrvKindPolygon, 1, kOrvFlagHole));

  // Field display.
  OrvDb* points = shape->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->GetField(points->FindField(u"説明"))->Html, 1);
  EXPECT_EQ(points->GetField(points->FindField(u"名前"))->DispKeyF, 0);  // NameDisp 0
  OrvDb* labels = label->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(labels->GetField(labels->FindField(u"名前"))->DispKeyF, 1);
  EXPECT_EQ(labels->GetField(labels->FindField(u"名前"))->Qdisp, 1);

  // Symbology: styles numbered in id order: area 1, clear 2, label 3, line 4.
  RenderParams* set = run.Symbols();
  ASSERT_TRUE(set);
  EXPECT_EQ(labelCode, 3);
  EXPECT_EQ(lineCode, 2);  // the style map's normal pair
  EXPECT_EQ(areaCode, 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(*run.project->GetLayerAt(i)->GetKindTitle(kOrvKindPoint), u"site");

  // Extent: 139.3 .. 139.51 widened to whole minutes.
  const QyDRect extent = Extent(shape);
  EXPECT_NEAR(extent.x1, 139.3, 1e-9);
  EXPECT_NEAR(extent.x2, 139.0 + 31.0 / 60, 1e-9);
  EXPECT_NEAR(extent.y1, 35.4, 1e-9);
  // A north edge on a whole minute moves out by one more.
  EXPECT_NEAR(extent.y2, 35.0 + 28.0 / 60, 1e-9);
}

TEST(KmlImport, StylesBecomePensBrushesAndSymbols) {
  Imported run(kSurvey);
  RenderParams* set = run.Symbols();
  ASSERT_TRUE(set);
  ASSERT_EQ(set->GetArcPenCount(), 4);
  ASSERT_EQ(set->GetPolBrushCount(), 4);
  // area: PolyStyle only: no pen, in the PolyStyle colour.
  const ArcPen* area = set->FindArcPen(1, 1, nullptr);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->Style, 5u);
  EXPECT_EQ(area->Color, 0x00ff00u);
  EXPECT_EQ(area->Alpha, 0x40);
  const PolBrush* areaFill = set->FindPolBrush(1, 1, nullptr);
  EXPECT_EQ(areaFill->Pattern, 0);
  EXPECT_EQ(areaFill->Alpha, 0x40);
  // clear: a transparent PolyStyle is hollow.
  EXPECT_EQ(set->FindPolBrush(2, 1, nullptr)->Pattern, 8);
  EXPECT_EQ(set->FindArcPen(2, 1, nullptr)->Style, 0x10000u);
  // line: 4 px at 96 dpi in millimetres, red low.
  const ArcPen* line = set->FindArcPen(4, 1, nullptr);
  EXPECT_NEAR(line->Width, 4 * 25.4 / 96, 1e-5);
  EXPECT_EQ(line->Color, 0xff0000u);
  EXPECT_EQ(line->Alpha, 0x80);
  // No icon: one catch-all point symbol.
  ASSERT_EQ(set->GetPntPatCount(), 1);
  EXPECT_EQ(set->GetPntPatAt(0)->Rec.Range0, INT32_MIN);
  EXPECT_EQ(set->GetPntPatAt(0)->Rec.Range1, INT32_MAX);
}

TEST(KmlImport, StyleMapNamesTheStyleUsed) {
  Imported run(
      "<Document><name>d</name><Style id=\"a\"/><Style id=\"b\"/>"
      "<StyleMap id=\"m\"><Pair><key>highlight</key><styleUrl>#a</styleUrl></Pair>"
      "<Pair><styleUrl>#b</styleUrl><key> normal </key></Pair></StyleMap>"
      "<Placemark><styleUrl>#m</styleUrl><LineString><coordinates>139,35 139.1,35.1</coordinates></LineString>"
      "</Placemark></Document>");
  ASSERT_TRUE(run.project);
  ASSERT_EQ(run.project->GetLayerCount(), 1);
  EXPECT_EQ(IntCell(run.project->GetLayerAt(0), kOrvKindArc, u"@Render", 1), 2);
}

TEST(KmlImport, SharedIconIsOneSymbol) {
  TestScratch images;
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(8, 6, 24, 0, nullptr, 1, 0x0000FF), 1);
  const std::string png = images.Path("pin.png");
  ASSERT_EQ(PngWriteImage(plat::FromUtf8(png), image), 1);
  const std::string icon = "<IconStyle><scale>1.5</scale><Icon><href>" + png + "</href></Icon></IconStyle>";
  Imported run(&images, "<Document><name>icons</name><Style id=\"a\">" + icon + "</Style><Style id=\"b\">" + icon +
               "</Style><Style id=\"c\"><IconStyle><Icon><href>missing.png</href></Icon></IconStyle></Style>"
               "<Style id=\"d\"><IconStyle><Icon><href>missing.png</href></Icon></IconStyle></Style>"
               "<Placemark><styleUrl>#a</styleUrl><Point><coordinates>139,35</coordinates></Point></Placemark>"
               "<Placemark><styleUrl>#b</styleUrl><Point><coordinates>139.1,35</coordinates></Point></Placemark>"
               "<Placemark><styleUrl>#d</styleUrl><Point><coordinates>139.2,35</coordinates></Point></Placemark>"
               "</Document>");
  ASSERT_TRUE(run.project);
  RenderParams* set = run.Symbols();
  ASSERT_TRUE(set);
  // The icon once (code 1, shared by style b) and the fallbacks of c and d.
  ASSERT_EQ(set->GetPntPatCount(), 3);
  const PntPat* symbol = set->FindPntPat(1, 1, nullptr);
  ASSERT_TRUE(symbol);
  EXPECT_EQ(std::u16string(symbol->Caption), plat::FromUtf8(png));
  EXPECT_EQ(symbol->Spot.x, 4);
  EXPECT_EQ(symbol->Spot.y, 3);
  EXPECT_EQ(symbol->tpMode, 1);
  EXPECT_EQ(set->GetParam(u"SYMURL1"), plat::FromUtf8(png));
  ASSERT_TRUE(symbol->PatternData);
  const auto* dib = reinterpret_cast<const PackedDib*>(symbol->PatternData);
  EXPECT_EQ(dib->biWidth, 8);
  OrvLayer* layer = run.project->GetLayerAt(0);
  EXPECT_EQ(IntCell(layer, kOrvKindPoint, u"@Render", 1), 1);
  EXPECT_EQ(IntCell(layer, kOrvKindPoint, u"@Render", 2), 1);
  EXPECT_EQ(IntCell(layer, kOrvKindPoint, u"@Render", 3), 4);
  EXPECT_DOUBLE_EQ(layer->GetKindDb(kOrvKindPoint)->GetCellDouble(
                       layer->GetKindDb(kOrvKindPoint)->FindField(u"@アイコンファクター"), 1, 0),
                   1.5);
  EXPECT_EQ(run.reader.iconSymbols.size(), 1u);
}

TEST(KmlImport, ManyFoldersBecomeOneLayer) {
  std::string body = "<Document><name>many</name>";
  for (int i = 0; i < 101; ++i)
    body += "<Folder><name>f" + std::to_string(i) + "</name><Placemark><Point><coordinates>139." + std::to_string(i) +
            ",35</coordinates></Point></Placemark></Folder>";
  body += "</Document>";
  Imported run(body);
  ASSERT_TRUE(run.project);
  ASSERT_EQ(run.project->GetLayerCount(), 1);
  OrvLayer* layer = run.project->GetLayerAt(0);
  EXPECT_EQ(layer->GetTitle(), u"many");
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 101);
  EXPECT_EQ(Cell(layer, kOrvKindPoint, u"@Folder", 1), u"f0");
  EXPECT_EQ(Cell(layer, kOrvKindPoint, u"@Folder", 101), u"f100");
  // Finished after the last folder: display position 3 on.
  EXPECT_EQ(layer->GetDispFields(kOrvKindPoint, 0)->LDShape[3], 1);

  Imported few(body.substr(0, body.find("<Folder><name>f3<")) + "</Document>");
  EXPECT_EQ(few.project->GetLayerCount(), 3);
}

TEST(KmlImport, MultiGeometryBecomesUnion) {
  Imported run(
      "<Document><name>m</name><Placemark><name>pair</name><MultiGeometry>"
      "<Point><coordinates>139,35</coordinates></Point><Point><coordinates>139.1,35.1</coordinates></Point>"
      "</MultiGeometry></Placemark><Placemark><name>single</name><Point><coordinates>139.2,35</coordinates></Point>"
      "</Placemark></Document>");
  ASSERT_TRUE(run.project);
  OrvLayer* layer = run.project->GetLayerAt(0);
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(IntCell(layer, kOrvKindPoint, u"@MultiGeometry", 1), IntCell(layer, kOrvKindPoint, u"@MultiGeometry", 2));
  EXPECT_EQ(layer->GetCount(kOrvKindPointUnion, 0), 1);
}

// What GDAL and Google Earth write: SchemaData and Data attributes become
// text fields of the objects, and each point of a track carries its own
// time, the points of one track joined in a union.
TEST(KmlImport, ExtendedDataAndTrackTimesBecomeFields) {
  Imported run(
      "<Document><name>gps</name><Placemark><name>pole</name><ExtendedData><SchemaData schemaUrl=\"#s\">"
      "<SimpleData name=\"height\">12.5</SimpleData></SchemaData><Data name=\"owner\"><value>市</value></Data>"
      "</ExtendedData><Point><coordinates>139.2,35</coordinates></Point></Placemark>"
      "<Placemark><name>walk</name><gx:Track xmlns:gx=\"http://www.google.com/kml/ext/2.2\">"
      "<when>2024-05-01T09:00:00Z</when><when>2024-05-01T09:05:00Z</when>"
      "<gx:coord>139.3 35.1 4</gx:coord><gx:coord>139.31 35.11 5</gx:coord></gx:Track></Placemark></Document>");
  ASSERT_TRUE(run.project);
  OrvLayer* layer = run.project->GetLayerAt(0);
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(Cell(layer, kOrvKindPoint, u"height", 1), u"12.5");
  EXPECT_EQ(Cell(layer, kOrvKindPoint, u"owner", 1), u"市");
  EXPECT_EQ(Cell(layer, kOrvKindPoint, u"TIME", 2), u"2024-05-01T09:00:00Z");
  EXPECT_EQ(Cell(layer, kOrvKindPoint, u"TIME", 3), u"2024-05-01T09:05:00Z");
  EXPECT_EQ(Cell(layer, kOrvKindArc, u"TIME", 1), u"2024-05-01T09:05:00Z");
  EXPECT_EQ(layer->GetCount(kOrvKindPointUnion, 0), 1);
}

TEST(KmlImport, DepthNamesTheSymbologySet) {
  Imported run("<Document><name>base</name><Placemark><Point><coordinates>139,35</coordinates></Point></Placemark>"
               "</Document>",
               0, 2);
  ASSERT_TRUE(run.project);
  EXPECT_TRUE(run.project->FindRenderParams(u"base_2"));
  EXPECT_EQ(*run.project->GetLayerAt(0)->GetKindTitle(kOrvKindArc), u"base_2");
}

TEST(KmlImport, NothingToImport) {
  Imported run("<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>");
  EXPECT_FALSE(run.project);
  Imported unnamed("<Folder><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></Folder>", 0, 0,
                   u"fallback");
  ASSERT_TRUE(unnamed.project);
  EXPECT_EQ(unnamed.project->GetTitle(), u"fallback");
}

TEST(KmlImport, RegionControlsTheLayerScale) {
  Imported run(
      "<Document><name>r</name><Folder><name>near</name><Region><LatLonAltBox><north>35.01</north><south>35</south>"
      "<east>139.01</east><west>139</west></LatLonAltBox><Lod><minLodPixels>256</minLodPixels></Lod></Region>"
      "<Placemark><Point><coordinates>139.005,35.005</coordinates></Point></Placemark></Folder></Document>");
  ASSERT_TRUE(run.project);
  ASSERT_EQ(run.project->GetLayerCount(), 1);
  const ScaleDispControl& control = run.project->GetLayerAt(0)->GetScaleDispControl();
  EXPECT_EQ(control.Ctrl, 1);
  EXPECT_FLOAT_EQ(control.MinDenomi, static_cast<float>(KmlLodScale(256, 0.01, 35.005)));
  EXPECT_EQ(control.MaxDenomi, 0);
}

TEST(KmlImport, LodScale) {
  // 0.01 degrees at the equator: about 1113 m over 256 px (67.73 mm).
  EXPECT_NEAR(KmlLodScale(256, 0.01, 0), 1112.0 / 67.733 * 1000, 200);
  // Wider than 90 degrees: measured over 90 and scaled up.
  EXPECT_EQ(KmlLodScale(100, 180, 0), 2 * KmlLodScale(100, 90, 0));
  ScaleDispControl control;
  EXPECT_EQ(KmlRegionScaleControl(0, -1, QyDRect(0, 0, 1, 1), &control), 0);
  EXPECT_EQ(KmlRegionScaleControl(10, 0, QyDRect(0, 0, 0, 1), &control), 0);
  EXPECT_EQ(KmlRegionScaleControl(0, 20, QyDRect(0, 0, 1, 1), &control), 1);
  EXPECT_EQ(control.MinDenomi, 0);
  EXPECT_GT(control.MaxDenomi, 0);
}

TEST(KmlImport, SmallHelpers) {
  EXPECT_EQ(KmlFileTitle(u"http://h/a/b.tar.gz"), u"b");
  EXPECT_EQ(KmlFileTitle(u"dir/.hidden"), u".hidden");
  EXPECT_EQ(KmlFileTitle(u"plain"), u"plain");
  EXPECT_EQ(KmlUnitsCode(u"fraction"), 0);
  EXPECT_EQ(KmlUnitsCode(u"pixels"), 1);
  EXPECT_EQ(KmlUnitsCode(u"insetPixels"), 2);
  EXPECT_EQ(KmlUnitsCode(u"Pixels"), 0);
}

TEST(KmlImport, OverlaysBecomePicturesAndScreenOverlays) {
  TestScratch images;
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(4, 4, 24, 0, nullptr, 1, 0x00FF00), 1);
  const std::string png = images.Path("sub/map.png");
  images.Write("sub/map.png", "");
  ASSERT_EQ(PngWriteImage(plat::FromUtf8(png), image), 1);
  Imported run(
      &images,
      "<Document>"
      "<Folder><visibility>0</visibility><GroundOverlay><Icon><href>" + png + "</href></Icon>"
      "<LatLonBox><north>36</north><south>35</south><east>140</east><west>139</west></LatLonBox></GroundOverlay>"
      "</Folder>"
      "<GroundOverlay><name>web</name><Icon><href>http://example.com/tile.png</href></Icon>"
      "<LatLonBox><north>36</north><south>35</south><east>140</east><west>139</west></LatLonBox></GroundOverlay>"
      "<GroundOverlay><name>gone</name><Icon><href>none.png</href></Icon></GroundOverlay>"
      "<ScreenOverlay><name>legend</name><Icon><href>" + png + "</href></Icon>"
      "<overlayXY x=\"0\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/>"
      "<screenXY x=\"10\" y=\"20\" xunits=\"pixels\" yunits=\"insetPixels\"/>"
      "<size x=\"0\" y=\"64\" xunits=\"pixels\" yunits=\"pixels\"/></ScreenOverlay>"
      "<ScreenOverlay><name>broken</name><Icon><href>none.png</href></Icon></ScreenOverlay>"
      "</Document>");
  ASSERT_TRUE(run.project);
  ASSERT_EQ(run.project->GetPictureCount(), 2);
  OrvPicture* web = run.project->GetPicture(1);
  EXPECT_EQ(web->GetTitle(), u"web");
  EXPECT_EQ(web->MemFixMode, 1);
  EXPECT_EQ(web->GetPathName(), u"http://example.com/tile.png");
  EXPECT_FALSE(web->GetContent());
  _FPOINT corners[4];
  ASSERT_TRUE(web->GetCorners(corners));
  EXPECT_DOUBLE_EQ(corners[0].x, 139);
  EXPECT_DOUBLE_EQ(corners[2].y, 36);
  OrvPicture* local = run.project->GetPicture(0);
  EXPECT_EQ(local->GetTitle(), u"map.png");
  EXPECT_EQ(local->GetStatus(), 0);
  ASSERT_TRUE(local->GetContent());

  std::vector<OrvScreenOverlay*> overlays;
  ASSERT_EQ(run.project->GetScreenOverlays(&overlays), 1);
  OrvScreenOverlay* legend = overlays[0];
  EXPECT_EQ(legend->GetName(), u"legend");
  EXPECT_EQ(legend->Shown(), 1);
  EXPECT_DOUBLE_EQ(legend->ImageY(), 1);
  ASSERT_TRUE(legend->GetImage());
  EXPECT_EQ(legend->GetImage()->biWidth, 4);
}

// A document of the program's own KML writer, read back and imported: the
// same objects at the same places.
TEST(KmlImport, OwnWriterRoundTrip) {
  TestScratch scratch;
  const std::string source = scratch.Path("source.geojson");
  std::ofstream(source, std::ios::binary)
      << R"({"type":"FeatureCollection","features":[)"
      << R"({"type":"Feature","properties":{"name":"p1"},"geometry":{"type":"Point","coordinates":[139.7,35.6]}},)"
      << R"({"type":"Feature","properties":{"name":"l1"},"geometry":{"type":"LineString","coordinates":[[139.7,35.6],[139.8,35.7],[139.9,35.65]]}})"
      << "]}";
  GeoJsonImport geojson;
  ASSERT_EQ(geojson.ImportFile(plat::FromUtf8(source), nullptr), 1);
  OrvMgr original;
  OrvLayer* layer = geojson.DetachLayer();
  layer->SetTitle(u"survey");
  for (int kind : {kOrvKindArc, kOrvKindPoint}) {
    OrvDb* db = layer->GetKindDb(kind);
    db->GetField(db->FindField(u"name"))->DispKeyF = 1;
  }
  original.AddLayer(layer);
  KMLExport writer;
  QyArray<int> layers;
  layers.Add(0);
  const std::string kml = scratch.Path("out.kml");
  ASSERT_EQ(writer.Save(plat::FromUtf8(kml), &original, layers, nullptr), 1);

  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(kml), nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.Import(nullptr, 1, 0));
  ASSERT_TRUE(project);
  // One pair in single-layer mode: the written points carry a LabelStyle and
  // go to the label layer.
  OrvLayer* back = nullptr;
  OrvLayer* labels = nullptr;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* candidate = project->GetLayerAt(i);
    if (candidate->GetCount(kOrvKindArc, 0) > 0) back = candidate;
    if (candidate->GetCount(kOrvKindPoint, 0) > 0) labels = candidate;
  }
  ASSERT_TRUE(back);
  ASSERT_TRUE(labels);
  ASSERT_EQ(labels->GetCount(kOrvKindPoint, 0), 1);
  ASSERT_EQ(back->GetCount(kOrvKindArc, 0), 1);
  EXPECT_EQ(Cell(labels, kOrvKindPoint, u"名前", 1), u"p1");
  EXPECT_EQ(Cell(back, kOrvKindArc, u"名前", 1), u"l1");
  const OrvPointRecord* point = labels->GetPoint(1, 0);
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->P[0], 139.7, 1e-7);
  EXPECT_NEAR(point->P[1], 35.6, 1e-7);
  const OrvArcRecord* arc = back->GetArc(1, 0);
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->PointCount, 3);
}

}  // namespace
