// Writing KML and KMZ: the document skeleton and folders, styles written
// once and named by the placemarks, names and descriptions escaped, the
// coordinates of degree and plane layers, and what xmllint and GDAL read.
#include "exchange/kml_export.h"

#include <gtest/gtest.h>
#include <cmath>
#include <tuple>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "../render/symbology/symbol_golden.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "crs/coord_info.h"
#include "foundation/qy_progress.h"
#include "exchange/geojson_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

const std::string kAwkward = "a<b & \"c\" 'd' ]]> \t tab\nline 😀";

class KmlExportTest : public ::testing::Test {
 protected:
  // A layer read from GeoJSON features, added to the project; its point and
  // line "name" fields are the map labels.
  OrvLayer* AddLayer(const std::string& features, const char16_t* title = u"survey") {
    const std::string path = scratch.Path("source.geojson");
    std::ofstream(path, std::ios::binary) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
    GeoJsonImport importer;
    EXPECT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
    OrvLayer* layer = importer.DetachLayer();
    if (!layer) return nullptr;
    layer->SetTitle(title);
    for (int kind : {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
      OrvDb* db = layer->GetKindDb(kind);
      const int name = db->FindField(u"name");
      if (name >= 0) db->GetField(name)->DispKeyF = 1;
    }
    project.AddLayer(layer);
    return layer;
  }
  int Save(KMLExport& writer, const std::string& name, std::vector<int> indexes = {0}) {
    QyArray<int> layers;
    for (int i : indexes) layers.Add(i);
    return writer.Save(plat::FromUtf8(scratch.Path(name)), &project, layers, nullptr);
  }
  bool WellFormed(const std::string& name) {
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) return true;
    int status = 0;
    RunCommand("xmllint --noout '" + scratch.Path(name) + "' 2>&1", &status);
    return status == 0;
  }
  // Record pane settings.
  static void RecordPane(KMLExport& writer) {
    writer.SetKindSwitches(1, 0, 1, 0, 0, 0);
    writer.SetGeometryOptions(1, 0, 2);
    writer.SetDefaultStyle(0x00ffffff, 0x800080ff, 2);
    writer.SetOverlayOptions(0, 0, 0);
    writer.SetVertexHeightMode(1);
    writer.SetAttributeTable(1);
  }

  TestScratch scratch;
  OrvMgr project;
};

std::string Point(double x, double y, double z, const std::string& properties) {
  return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":{"type":"Point","coordinates":[)" +
         std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "]}}";
}

TEST_F(KmlExportTest, RecordPaneExportIsWellFormedAndGdalReadsItBack) {
  OrvLayer* layer = AddLayer(Point(139.5, 35.25, 12.5, R"({"name":"P1","memo":"x"})") + "," +
                             Point(139.75, 35.5, 0, R"({"name":"P2","memo":"y"})") + "," +
                             R"({"type":"Feature","properties":{"name":"L1"},"geometry":{"type":"LineString",)"
                             R"("coordinates":[[139,35,1],[139.5,35.5,2]]}})");
  ASSERT_TRUE(layer);
  // The awkward text arrives as meant (single geometries decode backslashes).
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  points->SetCellParsed(points->FindField(u"name"), 1, plat::FromUtf8(kAwkward).c_str(), 0);
  points->SetCellParsed(points->FindField(u"memo"), 1, plat::FromUtf8(kAwkward).c_str(), 0);
  KMLExport writer;
  RecordPane(writer);
  ASSERT_EQ(Save(writer, "survey.kml"), 1);
  const std::string kml = ReadText(scratch.Path("survey.kml"));
  EXPECT_TRUE(WellFormed("survey.kml")) << kml;
  EXPECT_EQ(kml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
  EXPECT_NE(kml.find("<coordinates>139.5,35.25,12.5</coordinates>"), std::string::npos);
  EXPECT_NE(kml.find("<altitudeMode>absolute</altitudeMode>"), std::string::npos);
  EXPECT_EQ(kml.find("default_fill"), std::string::npos);
  EXPECT_NE(kml.find("<gx:drawOrder>"), std::string::npos);
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("survey.kml"), scratch.Path("read.csv"), "survey");
  ASSERT_TRUE(table.ok);
  ASSERT_EQ(table.rows.size(), 3u);
  std::map<std::string, std::map<std::string, std::string>> byName;
  for (auto& row : table.rows) byName[row["Name"]] = row;
  ASSERT_EQ(byName.count(kAwkward), 1u) << "names read: " << table.rows[0]["Name"];
  EXPECT_EQ(byName[kAwkward]["WKT"], "POINT Z (139.5 35.25 12.5)");
  EXPECT_EQ(byName["L1"]["WKT"], "LINESTRING Z (139 35 1,139.5 35.5 2)");
  // The description is the HTML table; its cells hold the texts escaped.
  const std::string description = byName[kAwkward]["description"];
  EXPECT_NE(description.find("<table>"), std::string::npos) << description;
  EXPECT_NE(description.find("a&lt;b &amp; &quot;c&quot;"), std::string::npos) << description;
}

TEST_F(KmlExportTest, SingleDescriptionFieldReadsBackUnchanged) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OrvLayer* layer = AddLayer(Point(1, 2, 0, R"({"name":"n","memo":"m"})"));
  ASSERT_TRUE(layer);
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  db->SetParam(u"FieldDesc", u"memo");
  db->SetCellParsed(db->FindField(u"memo"), 1, plat::FromUtf8(kAwkward).c_str(), 0);
  KMLExport writer;
  ASSERT_EQ(Save(writer, "one.kml"), 1);
  EXPECT_TRUE(WellFormed("one.kml"));
  OgrTable table = ReadWithOgr(scratch.Path("one.kml"), scratch.Path("read.csv"), "survey");
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0]["description"], kAwkward);
}

TEST_F(KmlExportTest, DescriptionFromTwoFieldsAsLinesOrTable) {
  OrvLayer* layer = AddLayer(Point(1, 2, 0, R"({"kind":"k1","height":"3"})"));
  ASSERT_TRUE(layer);
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  db->SetParam(u"FieldDesc", u"kind, height");
  KMLExport lines;
  ASSERT_EQ(Save(lines, "lines.kml"), 1);
  EXPECT_NE(ReadText(scratch.Path("lines.kml")).find("<description>kind=k1&#13;\nheight=3&#13;\n</description>"),
            std::string::npos);
  db->SetParamInt(u"FieldDesc2", 1);
  // A right-aligned field is aligned only in the table of all fields.
  db->GetField(db->FindField(u"height"))->Align = 2;
  KMLExport table;
  ASSERT_EQ(Save(table, "table.kml"), 1);
  const std::string text = ReadText(scratch.Path("table.kml"));
  EXPECT_NE(text.find("&lt;tr&gt;&lt;td style=&quot;width:200px;&quot;&gt;kind&lt;/td&gt;&lt;td "
                      "style=&quot;width:350px;&quot;&gt;k1&lt;/td&gt;&lt;/tr&gt;"),
            std::string::npos);
  EXPECT_NE(text.find("&lt;tr&gt;&lt;td&gt;height&lt;/td&gt;&lt;td&gt;3&lt;/td&gt;&lt;/tr&gt;"), std::string::npos)
      << text;
  KMLExport all;
  all.SetAttributeTable(1);
  ASSERT_EQ(Save(all, "all.kml"), 1);
  EXPECT_NE(ReadText(scratch.Path("all.kml")).find("&lt;td align=&quot;right&quot;&gt;3&lt;/td&gt;"),
            std::string::npos);
}

TEST_F(KmlExportTest, EveryStyleIsWrittenOnceAndEveryReferenceIsWritten) {
  // Two layers with the same colour-field colour and label colour.
  for (const char16_t* title : {u"one", u"two"}) {
    OrvLayer* layer = AddLayer(Point(1, 2, 0, R"({"name":"a"})") + "," + Point(3, 4, 0, R"({"name":"b"})") + "," +
                                   R"({"type":"Feature","properties":{"name":"l"},"geometry":{"type":"LineString",)"
                                   R"("coordinates":[[0,0],[1,1]]}})",
                               title);
    ASSERT_TRUE(layer);
    OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
    const int color = arcs->GetFieldCount();
    arcs->AddFieldNamed(12, u"color", 0, 16);
    arcs->GetField(color)->RenderSubKey = 1;
    arcs->SetCellInt(color, 1, 0x0000ff);
  }
  KMLExport writer;
  ASSERT_EQ(Save(writer, "styles.kml", {0, 1}), 1);
  const std::string kml = ReadText(scratch.Path("styles.kml"));
  EXPECT_TRUE(WellFormed("styles.kml"));
  std::multiset<std::string> ids;
  std::set<std::string> urls;
  const std::regex idPattern(R"re(<Style id="([^"]+)">)re"), urlPattern(R"re(<styleUrl>#([^<]+)</styleUrl>)re");
  for (auto it = std::sregex_iterator(kml.begin(), kml.end(), idPattern); it != std::sregex_iterator(); ++it)
    ids.insert((*it)[1]);
  for (auto it = std::sregex_iterator(kml.begin(), kml.end(), urlPattern); it != std::sregex_iterator(); ++it)
    urls.insert((*it)[1]);
  for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
  for (const std::string& url : urls) EXPECT_EQ(ids.count(url), 1u) << "no style " << url;
  EXPECT_EQ(urls.count("Line-ff0000ff-1"), 1u);
}

TEST_F(KmlExportTest, NoFolderParameterAppliesToItsOwnLayerOnly) {
  OrvLayer* first = AddLayer(Point(1, 2, 0, R"({"name":"a"})"), u"first");
  OrvLayer* second = AddLayer(Point(3, 4, 0, R"({"name":"b"})"), u"second");
  ASSERT_TRUE(first && second);
  first->SetParam(u"foldername", u"@nofolder");
  project.SetParam(u"foldername", u"@NoFolder");
  KMLExport writer;
  ASSERT_EQ(Save(writer, "folders.kml", {0, 1}), 1);
  const std::string kml = ReadText(scratch.Path("folders.kml"));
  EXPECT_EQ(kml.find("<name>first</name>"), std::string::npos);
  EXPECT_NE(kml.find("<name>second</name>"), std::string::npos);
  // Without the document folder, the one layer folder is the only folder.
  size_t folders = 0;
  for (size_t at = kml.find("<Folder>"); at != std::string::npos; at = kml.find("<Folder>", at + 1)) ++folders;
  EXPECT_EQ(folders, 1u);
}

TEST_F(KmlExportTest, PlaneLayerCoordinatesAndHeights) {
  auto* layer = new OrvLayer();
  CoordBlock& block = layer->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  layer->Recompute();
  _FPOINT origin(0, 0);
  origin.z = 25.5;
  ASSERT_GT(layer->AddPoint(1, &origin, 0), 0);
  project.AddLayer(layer);
  for (int mode : {1, 2}) {
    KMLExport writer;
    writer.SetGeometryOptions(1, 0, mode);
    const std::string name = "plane" + std::to_string(mode) + ".kml";
    ASSERT_EQ(Save(writer, name), 1);
    const std::string kml = ReadText(scratch.Path(name));
    // Zone 9's origin: 139 deg 50 min east, 36 deg north.
    const std::string expected = mode == 2 ? "139.8333333333,36,25.5" : "139.8333333333,36,0";
    EXPECT_NE(kml.find("<coordinates>" + expected + "</coordinates>"), std::string::npos) << kml;
  }
}

// A position outside the longitudes and latitudes (a drawing in millimetres
// read as metres puts a point at 133,501,631° east) writes no document: the
// writer refuses and names the object and its coordinate.
TEST_F(KmlExportTest, APositionOutsideTheLongitudesAndLatitudesIsRefusedByName) {
  auto* layer = new OrvLayer();
  CoordBlock& block = layer->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  layer->Recompute();
  layer->SetTitle(u"基図");
  for (const _FPOINT& p : {_FPOINT(0, 0), _FPOINT(3.4e9, -1.2e10)}) {
    _FPOINT at = p;
    ASSERT_GT(layer->AddPoint(1, &at, 0), 0);
  }
  project.AddLayer(layer);
  KMLExport writer;
  EXPECT_EQ(Save(writer, "far.kml"), 0);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("far.kml")));
  const std::string said = plat::ToUtf8(writer.GetErrorText());
  EXPECT_NE(said.find("far.kml"), std::string::npos) << said;
  EXPECT_NE(said.find("レイヤー「基図」の点 2"), std::string::npos) << said;
  EXPECT_NE(said.find("経緯度の範囲"), std::string::npos) << said;
  for (const auto& [lon, lat, in] : {std::tuple{180.0, 90.0, true}, {-180.0, -90.0, true}, {180.0000001, 0.0, false},
                                     {0.0, -90.5, false}, {std::nan(""), 0.0, false}})
    EXPECT_EQ(LonLatInRange(lon, lat), in) << lon << " " << lat;
}

TEST_F(KmlExportTest, PolygonsWithHolesAndKmzArchive) {
  OrvLayer* layer = AddLayer(
      R"({"type":"Feature","properties":{"name":"区画"},"geometry":{"type":"Polygon","coordinates":)"
      R"([[[0,0,3],[10,0,3],[10,10,3],[0,10,3],[0,0,3]],[[2,2],[4,2],[4,4],[2,4],[2,2]]]}})");
  ASSERT_TRUE(layer);
  KMLExport writer;
  // Polygons only: the arcs of the rings would be line placemarks too.
  writer.SetKindSwitches(0, 1, 0, 0, 0, 0);
  writer.SetVertexHeightMode(1);
  ASSERT_EQ(Save(writer, "area.kmz"), 1);
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("area.kmz"), scratch.Path("read.csv"), "survey");
  ASSERT_TRUE(table.ok);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0]["Name"], "区画");
  // The layer keeps outer rings clockwise; holes are written in reverse of
  // their own order, and take the outer ring's first height.
  EXPECT_EQ(table.rows[0]["WKT"], "POLYGON Z ((0 0 3,0 10 3,10 10 3,10 0 3,0 0 3),(2 2 3,4 2 3,4 4 3,2 4 3,2 2 3))");
  const std::string listing = RunCommand("unzip -l '" + scratch.Path("area.kmz") + "' 2>/dev/null");
  if (!listing.empty()) {
    EXPECT_NE(listing.find("doc.kml"), std::string::npos) << listing;
  }
}

// A point whose symbol is an attached image refers to one Pat style whose
// icon file is written into the image folder with its key colour
// transparent; a later export into the folder keeps the file; a KMZ packs
// the icon beside its document.
TEST_F(KmlExportTest, ImageSymbolsBecomeIconFiles) {
  const std::string png = scratch.Path("pin.png");
  if (std::system(("convert -size 16x16 xc:white -fill red -draw 'rectangle 4,4 11,11' PNG24:'" + png +
                   "' > /dev/null 2>&1")
                      .c_str()) != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  const std::string icon = R"({"_markerType":"Icon","_iconUrl":")" + png + R"(","_iconSize":"[16,16]"})";
  const std::string path = scratch.Path("source.geojson");
  std::ofstream(path, std::ios::binary) << R"({"type":"FeatureCollection","features":[)"
                                        << Point(139.5, 35.5, 0, icon) << "," << Point(139.6, 35.5, 0, icon) << ","
                                        << Point(139.7, 35.5, 0, R"({"name":"plain"})") << "]}";
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
  OrvLayer* layer = importer.DetachLayer();
  ASSERT_TRUE(layer);
  layer->SetTitle(u"survey");
  RenderParams* set = importer.ApplyStyles(layer, nullptr, 0);
  ASSERT_TRUE(set);
  project.AddLayer(layer);
  project.AddRenderParams(set);
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  const int code = db->GetCellInt(db->FindField(u"@Render"), 1, 0);
  PntPat* pattern = set->FindPntPat(code, 1, nullptr);
  ASSERT_NE(pattern, nullptr);
  pattern->tpMode = 1;
  pattern->ColorTP = 0xffffff;
  const std::string id = "Pat-" + std::to_string(set->GetObjectId()) + "-" + std::to_string(set->IndexOfPntPat(code));
  const std::string iconName = "icon-" + id.substr(4) + ".png";

  KMLExport writer;
  ASSERT_EQ(Save(writer, "icons.kml"), 1);
  EXPECT_TRUE(WellFormed("icons.kml"));
  const std::string kml = ReadText(scratch.Path("icons.kml"));
  EXPECT_EQ(Count(kml, "<Style id=\"" + id + "\">"), 1u) << kml;
  EXPECT_EQ(Count(kml, "<styleUrl>#" + id + "</styleUrl>"), 2u) << kml;
  EXPECT_NE(kml.find("<href>icons.kml.files/" + iconName + "</href>"), std::string::npos) << kml;
  EXPECT_NE(kml.find(R"(<hotSpot x=")"), std::string::npos) << kml;
  // The white key is transparent, the red square opaque.
  const std::string file = scratch.Path("icons.kml.files/" + iconName);
  const std::string pixels =
      RunCommand("convert '" + file + "' -format '%w %h %[fx:p{0,0}.a] %[fx:p{8,8}.a] %[fx:p{8,8}.r] %[fx:p{8,8}.g]' info: 2>&1");
  EXPECT_EQ(pixels, "16 16 0 1 1 0") << pixels;

  // A second export into the same folder uses the file that is there.
  TestScratch::WriteBytes(file, std::string("kept"));
  KMLExport again;
  ASSERT_EQ(Save(again, "icons.kml"), 1);
  EXPECT_EQ(ReadText(file), "kept");

  KMLExport packed;
  ASSERT_EQ(Save(packed, "icons.kmz"), 1);
  const std::string listing = RunCommand("unzip -l '" + scratch.Path("icons.kmz") + "' 2>/dev/null");
  if (!listing.empty()) {
    EXPECT_NE(listing.find("doc.kml.files/" + iconName), std::string::npos) << listing;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("icons.kmz.files")));
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("icons.kmz"), scratch.Path("read.csv"), "survey");
  ASSERT_TRUE(table.ok);
  EXPECT_EQ(table.rows.size(), 3u);
}

// Vector symbols are drawn into icons of 16 pixels on the short side when
// small and 512 when large, centred on a transparent background.
TEST_F(KmlExportTest, VectorSymbolIconSizes) {
  if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  KMLExport writer;
  ASSERT_EQ(Save(writer, "v.kml", {}), 1);
  struct Case {
    double widthMm, heightMm;
    const char* size;
  } cases[] = {{2, 2, "16 16"}, {100, 50, "1024 512"}, {20, 10, "76 38"}};
  int index = 0;
  for (const Case& c : cases) {
    golden::OwnedPattern pattern(golden::VSymbolBlock(c.widthMm, c.heightMm, 3, 0x0000ff, 0x00ff00));
    const std::u16string href = writer.ExportSymbolIcon(7, index, &pattern.p);
    const std::string name = "icon-7-" + std::to_string(index++) + ".png";
    ASSERT_EQ(plat::ToUtf8(href), "v.kml.files/" + name);
    const std::string file = scratch.Path("v.kml.files/" + name);
    // Size, a transparent corner, and some opaque symbol pixels.
    const std::string info =
        RunCommand("convert '" + file + "' -format '%w %h %[fx:p{0,0}.a] ' info: 2>&1") +
        RunCommand("convert '" + file + "' -alpha extract -format '%[fx:maxima>0.5]' info: 2>&1");
    EXPECT_EQ(info, std::string(c.size) + " 0 1") << c.widthMm << " x " << c.heightMm;
  }
  // Patterns of no image or symbol kind make no file.
  PntPat empty{};
  EXPECT_EQ(writer.ExportSymbolIcon(7, 9, &empty), u"");
}

TEST_F(KmlExportTest, FileThatCannotBeCreated) {
  ASSERT_TRUE(AddLayer(Point(1, 2, 0, "{}")));
  KMLExport writer;
  EXPECT_EQ(Save(writer, "missing/folder/x.kml"), 0);
}

}  // namespace

namespace {

const char* const kSquareWithIsland =
    R"({"type":"Feature","properties":{"name":"outer"},"geometry":{"type":"Polygon","coordinates":)"
    R"([[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[8,2],[8,8],[2,8],[2,2]]]}},)"
    R"({"type":"Feature","properties":{"name":"island"},"geometry":{"type":"Polygon","coordinates":)"
    R"([[[3,3],[7,3],[7,7],[3,7],[3,3]]]}})";

// The polygon numbers of the named features.
int PolygonNamed(OrvLayer* layer, const std::u16string& name) {
  OrvDb* db = layer->GetKindDb(kOrvKindPolygon);
  const int field = db->FindField(u"name");
  for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1); ++n)
    if (db->CellText(field, n) == name) return n;
  return -1;
}

}  // namespace

TEST_F(KmlExportTest, NestedPolygonsAreWrittenDeepestFirstWithoutHoles) {
  OrvLayer* layer = AddLayer(kSquareWithIsland);
  ASSERT_TRUE(layer);
  const int outer = PolygonNamed(layer, u"outer"), island = PolygonNamed(layer, u"island");
  ASSERT_GT(outer, 0);
  ASSERT_GT(island, 0);
  layer->GetPolygon(island, 0)->PAR = outer;
  struct Case {
    int nested;
    const char* first;
    size_t holes;
  };
  for (const Case& c : {Case{0, "outer", 1}, Case{1, "island", 0}}) {
    KMLExport writer;
    writer.SetKindSwitches(0, 1, 0, 0, 0, 0);
    writer.nestedPolygons = c.nested;
    const std::string name = "nested" + std::to_string(c.nested) + ".kml";
    ASSERT_EQ(Save(writer, name), 1);
    const std::string kml = ReadText(scratch.Path(name));
    EXPECT_TRUE(WellFormed(name));
    EXPECT_EQ(Count(kml, "<Placemark>"), 2u);
    EXPECT_EQ(Count(kml, "<innerBoundaryIs>"), c.holes);
    const size_t first = kml.find("<name>" + std::string(c.first) + "</name>");
    EXPECT_LT(first, kml.find("<Placemark>", kml.find("<Placemark>") + 1)) << c.nested;
  }
  // A circle of parents ends: both polygons are still written once.
  layer->GetPolygon(outer, 0)->PAR = island;
  KMLExport writer;
  writer.SetKindSwitches(0, 1, 0, 0, 0, 0);
  writer.nestedPolygons = 1;
  ASSERT_EQ(Save(writer, "circle.kml"), 1);
  EXPECT_EQ(Count(ReadText(scratch.Path("circle.kml")), "<Placemark>"), 2u);
}

TEST_F(KmlExportTest, KindFoldersHoldTheirKindsPlacemarks) {
  OrvLayer* layer = AddLayer(Point(1, 2, 0, R"({"name":"a"})") + "," +
                                 R"({"type":"Feature","properties":{"name":"l"},"geometry":{"type":"LineString",)"
                                 R"("coordinates":[[0,0],[1,1]]}})",
                             u"測線<1>");
  ASSERT_TRUE(layer);
  layer->GetKindDb(kOrvKindPoint)->SetParam(u"description", u"点 & 杭");
  KMLExport writer;
  writer.kindFolders = 1;
  ASSERT_EQ(Save(writer, "kinds.kml"), 1);
  const std::string kml = ReadText(scratch.Path("kinds.kml"));
  EXPECT_TRUE(WellFormed("kinds.kml")) << kml;
  const size_t lines = kml.find("<name>測線&lt;1&gt;（ライン）</name>");
  const size_t points = kml.find("<name>測線&lt;1&gt;（ポイント）</name>");
  ASSERT_NE(lines, std::string::npos) << kml;
  ASSERT_NE(points, std::string::npos) << kml;
  EXPECT_NE(kml.find("<description>点 &amp; 杭</description>", points), std::string::npos);
  // The line placemark sits between the line folder and the point folder.
  const size_t line = kml.find("<LineString>");
  EXPECT_GT(line, lines);
  EXPECT_LT(line, points);
  EXPECT_GT(kml.find("<Point>"), points);
  // Document folder, layer folder and two kind folders.
  EXPECT_EQ(Count(kml, "<Folder>"), 4u);
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  const std::string info = RunCommand("ogrinfo -ro -al -q '" + scratch.Path("kinds.kml") + "' 2>&1");
  // GDAL makes each kind folder a layer of its own.
  const size_t lineLayer = info.find("Layer name: 測線<1>（ライン）");
  const size_t pointLayer = info.find("Layer name: 測線<1>（ポイント）");
  ASSERT_NE(lineLayer, std::string::npos) << info;
  ASSERT_NE(pointLayer, std::string::npos) << info;
  EXPECT_GT(info.find("LINESTRING Z (0 0 0,1 1 0)"), lineLayer) << info;
  EXPECT_LT(info.find("LINESTRING Z (0 0 0,1 1 0)"), pointLayer) << info;
  EXPECT_GT(info.find("POINT Z (1 2 0)"), pointLayer) << info;
}

TEST_F(KmlExportTest, KeyedModeNamesByClassCodeAndElementId) {
  OrvLayer* layer = AddLayer(Point(1, 2, 0, R"({"分類コード":"2101","要素識別番号":"E7","名称":"橋 ]]> <b>"})") + "," +
                             Point(3, 4, 0, R"({"分類コード":"","要素識別番号":"E8","名称":""})"));
  ASSERT_TRUE(layer);
  KMLExport writer;
  writer.keyedMode = 1;
  ASSERT_EQ(Save(writer, "keyed.kml"), 1);
  const std::string kml = ReadText(scratch.Path("keyed.kml"));
  EXPECT_TRUE(WellFormed("keyed.kml")) << kml;
  const std::string id = std::to_string(layer->GetObjectId());
  EXPECT_NE(kml.find("<name>p_" + id + "_2101_E7</name>"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<name>p_" + id + "_2</name>"), std::string::npos) << kml;
  // Only the first point has a description; the second has neither value.
  EXPECT_EQ(Count(kml, "<description>"), 1u);
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("keyed.kml"), scratch.Path("read.csv"), "survey");
  ASSERT_TRUE(table.ok);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0]["description"],
            "<table><tr><td style=\"width:200px;\">2101</td></tr>"
            "<tr><td style=\"width:200px;\">橋 ]]&gt; &lt;b&gt;</td></tr></table>");
}

TEST(KmlKeyedDescription, KeyWithoutClassCodeUsesTheRecord) {
  OrvLayer layer;
  auto* db = new OrvDb;
  db->AddFieldNamed(0, u"名称", 0, 16);
  db->SetRecordCount(5);
  layer.SetKindDb(kOrvKindArc, db, 1);
  std::u16string key, description = u"stale";
  KmlKeyedDescription(&layer, kOrvKindArc, 5, -1, 0, -1, &key, &description);
  EXPECT_EQ(key, u"c_" + plat::FromUtf8(std::to_string(layer.GetObjectId())) + u"_5");
  EXPECT_EQ(description, u"");
}

// Arcs on the edge of a polygon get an edge style of the polygon's fill and
// their own colour; a polygon without a fill of its own is drawn by it; an
// extruded arc elsewhere gets a wall style; and every styleUrl names a
// written style.
TEST_F(KmlExportTest, EdgeAndWallStylesAreWrittenAndNamed) {
  const std::string path = scratch.Path("styled.geojson");
  std::ofstream(path, std::ios::binary)
      << R"({"type":"FeatureCollection","features":[)"
      << R"({"type":"Feature","properties":{"name":"area","_color":"#ff0000","_weight":3,"_opacity":1},)"
      << R"("geometry":{"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[1,0],[0,0]]]}},)"
      << R"({"type":"Feature","properties":{"name":"road","_color":"#0000ff","_weight":2,"_opacity":1},)"
      << R"("geometry":{"type":"LineString","coordinates":[[2,2],[3,3]]}}]})";
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
  OrvLayer* layer = importer.DetachLayer();
  ASSERT_TRUE(layer);
  layer->SetTitle(u"survey");
  RenderParams* set = importer.ApplyStyles(layer, nullptr, 0);
  ASSERT_TRUE(set);
  project.AddLayer(layer);
  project.AddRenderParams(set);
  // The arcs know the polygons on their sides, as stored layers keep them.
  layer->LinkArcsToPolygons(0);
  KMLExport writer;
  ASSERT_EQ(Save(writer, "edges.kml"), 1);
  const std::string kml = ReadText(scratch.Path("edges.kml"));
  EXPECT_TRUE(WellFormed("edges.kml")) << kml;
  std::multiset<std::string> ids;
  std::vector<std::string> urls;
  const std::regex idPattern(R"re(<Style id="([^"]+)">)re"), urlPattern(R"re(<styleUrl>#([^<]+)</styleUrl>)re");
  for (auto it = std::sregex_iterator(kml.begin(), kml.end(), idPattern); it != std::sregex_iterator(); ++it)
    ids.insert((*it)[1]);
  for (auto it = std::sregex_iterator(kml.begin(), kml.end(), urlPattern); it != std::sregex_iterator(); ++it)
    urls.push_back((*it)[1]);
  for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
  for (const std::string& url : urls) EXPECT_EQ(ids.count(url), 1u) << "no style " << url << "\n" << kml;
  // The edge of the area: the default fill beside the red pen, outlined.
  const std::regex edge(R"re(<Style id="PA-7f00ff00-ff0000ff-(\d+)">\s*<LineStyle>\s*<color>ff0000ff</color>)re"
                        R"re([\s\S]*?<PolyStyle>\s*<color>7f00ff00</color>\s*<outline>1</outline>)re");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(kml, found, edge)) << kml;
  const std::string edgeId = "PA-7f00ff00-ff0000ff-" + found[1].str();
  // The polygon has no fill of its own and is drawn by its edge style.
  EXPECT_NE(std::find(urls.begin(), urls.end(), edgeId), urls.end()) << kml;
  // The road lies on no polygon: with extrusion on it gets a wall style.
  EXPECT_TRUE(std::regex_search(kml, std::regex(R"re(<Style id="AA-ffff0000-ffff0000-\d+">)re"))) << kml;
  // Line placemarks keep naming their Line styles.
  EXPECT_TRUE(std::regex_search(kml, std::regex(R"re(<styleUrl>#Line-ffff0000-\d+</styleUrl>)re"))) << kml;
  // Polygons alone: the edge style needs the line-style pass, which runs
  // without lines only when asked.
  for (int always : {0, 1}) {
    KMLExport areas;
    areas.SetKindSwitches(0, 1, 0, 0, 0, 0);
    areas.lineStylesAlways = always;
    const std::string name = "areas" + std::to_string(always) + ".kml";
    ASSERT_EQ(Save(areas, name), 1);
    const std::string text = ReadText(scratch.Path(name));
    EXPECT_EQ(Count(text, "<LineString>"), 0u);
    EXPECT_EQ(Count(text, "<styleUrl>#" + edgeId + "</styleUrl>"), always ? 1u : 0u) << text;
    EXPECT_EQ(Count(text, "<styleUrl>#default_fill</styleUrl>"), always ? 0u : 1u) << text;
  }
}

TEST(KmlListValue, CleansNamesAndValues) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"  a,b=c&d\\e  ", u"ab＝c＆d￥e"},
      {u"x\x01y\tz\r\n", u"x y\tz"},
      {u"　全角　", u"全角"},
      {u"", u""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(KmlListValue(cases[i].first), cases[i].second) << i;
}

TEST(KmlWebMapJson, StyleRecordsInTheirKeyOrder) {
  EXPECT_EQ(KmlLineStyleJson(0xff0000ff, 0.794),
            R"({"name":"lineStringStyle","type":"STRING","width":"0.8,static","style":{"value":"solid",)"
            R"("kind":"SYSTEM"},"rgb":"255,0,0","display":"ON","displaylevel":"all","selection":"ON",)"
            R"("transparent":"ON"})");
  EXPECT_EQ(KmlPolyStyleJson("Pol-7f00ff00", 0x7f00ff00),
            R"({"name":"Pol-7f00ff00","type":"POLYGON","display":"ON","transparent":"ON","selection":"ON",)"
            R"("displaylevel":"all","rgb":"0,255,0","style":{"kind":"SYSTEM","value":"SOLID"},"width":"0.0",)"
            R"("brush":"SOLID","hrgb":"0,255,0","brgb":"0,255,0","paint":"ON"})");
  EXPECT_EQ(KmlSymbolStyleJson(32, "a \"b\".png"),
            R"({"name":"symbolStyle","type":"SYMBOL","symbol":{"size":"32,static","uri":"a \"b\".png"},)"
            R"("display":"ON","displaylevel":"all","selection":"ON","transparent":"OFF"})");
}

TEST_F(KmlExportTest, WebMapFormCarriesStyleDataAndAttributeLists) {
  const std::string path = scratch.Path("web.geojson");
  std::ofstream(path, std::ios::binary)
      << R"({"type":"FeatureCollection","features":[)"
      << R"({"type":"Feature","properties":{"name":"road","_color":"#ff0000","_weight":3,"_opacity":1},)"
      << R"("geometry":{"type":"LineString","coordinates":[[2,2],[3,3]]}},)"
      << R"({"type":"Feature","properties":{"name":"pole","kind":"電柱, 木=製","height":1.5,"empty":"",)"
      << R"("desc":"説明文","memo":"メモ&"},"geometry":{"type":"Point","coordinates":[1,2]}}]})";
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
  OrvLayer* layer = importer.DetachLayer();
  ASSERT_TRUE(layer);
  layer->SetTitle(u"web");
  RenderParams* set = importer.ApplyStyles(layer, nullptr, 0);
  ASSERT_TRUE(set);
  project.AddLayer(layer);
  project.AddRenderParams(set);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  points->SetParam(u"FieldDesc", u"kind");
  KMLExport writer;
  writer.webMapStyles = 1;
  ASSERT_EQ(Save(writer, "web.kml"), 1);
  const std::string kml = ReadText(scratch.Path("web.kml"));
  EXPECT_TRUE(WellFormed("web.kml")) << kml;
  // No document or layer folder; the line folder is named by its style.
  EXPECT_EQ(Count(kml, "<Folder>"), 0u) << kml;
  EXPECT_TRUE(std::regex_search(kml, std::regex(R"re(<Folder id="Arc-ff0000ff-0">)re"))) << kml;
  EXPECT_TRUE(std::regex_search(kml, std::regex(R"re(<Data name="Line-ff0000ff-0\.8">\s*<value>\{&quot;name&quot;:)re"
                                                R"re(&quot;lineStringStyle&quot;)re")))
      << kml;
  // The point's extended data: the attribute list without name, desc and
  // memo fields, then the memo; the description with the desc value.
  EXPECT_NE(kml.find("<value>kind=\\&quot;電柱 木＝製\\&quot;,height=\\&quot;1.5\\&quot;,メモ＆</value>"),
            std::string::npos)
      << kml;
  EXPECT_TRUE(std::regex_search(kml, std::regex(R"re(<Data name="description">\s*<value>電柱, 木=製,説明文</value>)re")))
      << kml;
  EXPECT_NE(kml.find("<value>JGD2000 / (L, B)</value>"), std::string::npos);
  EXPECT_EQ(Count(kml, "<value>cv001</value>"), 2u);
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  const std::string info = RunCommand("ogrinfo -ro -al -so '" + scratch.Path("web.kml") + "' 2>&1");
  EXPECT_NE(info.find("Feature Count: 1"), std::string::npos) << info;
}

// Flat coordinates: lines and points as "lon,lat", a polygon ring as one line
// of pairs; GDAL reads the same shapes without heights.
TEST_F(KmlExportTest, FlatCoordinatesLeaveOutHeights) {
  OrvLayer* layer = AddLayer(
      Point(139.5, 35.25, 12.5, R"({"name":"p"})") + "," +
      R"({"type":"Feature","properties":{"name":"l"},"geometry":{"type":"LineString",)"
      R"("coordinates":[[139,35,1],[139.5,35.5,2]]}},)"
      R"({"type":"Feature","properties":{"name":"a"},"geometry":{"type":"Polygon","coordinates":)"
      R"([[[0,0,3],[10,0,3],[10,10,3],[0,10,3],[0,0,3]],[[2,2],[4,2],[4,4],[2,4],[2,2]]]}})");
  ASSERT_TRUE(layer);
  KMLExport writer;
  writer.flatCoordinates = 1;
  writer.kindFolders = 1;
  ASSERT_EQ(Save(writer, "flat.kml"), 1);
  const std::string kml = ReadText(scratch.Path("flat.kml"));
  EXPECT_TRUE(WellFormed("flat.kml")) << kml;
  EXPECT_NE(kml.find("<coordinates>139.5,35.25</coordinates>"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<coordinates>\r\n"), std::string::npos) << kml;
  EXPECT_NE(kml.find(" 139,35\r\n"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<coordinates>0,0 0,10 10,10 10,0 0,0</coordinates>"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<coordinates>2,2 4,2 4,4 2,4 2,2</coordinates>"), std::string::npos) << kml;
  // No ring keeps the one-pair-a-line form.
  EXPECT_EQ(Count(kml, "<coordinates>\r\n"), Count(kml, "<LineString>"));
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  const std::string info = RunCommand("ogrinfo -ro -al -q '" + scratch.Path("flat.kml") + "' 2>&1");
  EXPECT_NE(info.find("POINT (139.5 35.25)"), std::string::npos) << info;
  EXPECT_NE(info.find("POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"), std::string::npos) << info;
  EXPECT_NE(info.find("LINESTRING (139 35,139.5 35.5)"), std::string::npos) << info;
}

// The default point style carries its icon only when asked (or in keyed
// mode), its address escaped.
TEST_F(KmlExportTest, DefaultPointIconOnlyWhenAsked) {
  ASSERT_TRUE(AddLayer(Point(1, 2, 0, "{}")));
  struct Case {
    int iconOn, keyed;
    bool icon;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const Case& c : cases) {
    KMLExport writer;
    writer.defaultIconOn = c.iconOn;
    writer.keyedMode = c.keyed;
    writer.defaultIconHref = u"https://example.org/pin.png?a=1&b=2";
    const std::string name = "icon" + std::to_string(c.iconOn) + std::to_string(c.keyed) + ".kml";
    ASSERT_EQ(Save(writer, name), 1);
    const std::string kml = ReadText(scratch.Path(name));
    EXPECT_TRUE(WellFormed(name)) << kml;
    const std::regex styled(R"re(<Style id="default_pnt">\s*<IconStyle>\s*<color>80aaccff</color>\s*<Icon>\s*)re"
                            R"re(<href>https://example.org/pin.png\?a=1&amp;b=2</href>\s*</Icon>\s*</IconStyle>)re");
    EXPECT_EQ(std::regex_search(kml, styled), c.icon) << kml;
    EXPECT_EQ(Count(kml, "<Icon>"), c.icon ? 1u : 0u);
  }
  EXPECT_EQ(KMLExport().defaultIconHref.rfind(u"https://", 0), 0u);
}

// The folder-tree form: one Folder per project folder on the way to a listed
// layer (subfolders before the folder's own layers), no document folder,
// nothing for layers in the root or folders without listed layers.
TEST_F(KmlExportTest, FolderTreeFormFollowsTheProjectFolders) {
  OrvLayer* inRoot = AddLayer(Point(1, 1, 0, R"({"name":"root point"})"), u"rootLayer");
  OrvLayer* roads = AddLayer(Point(2, 2, 0, R"({"name":"road point"})"), u"roadLayer");
  OrvLayer* bridges = AddLayer(Point(3, 3, 0, R"({"name":"bridge point"})"), u"bridgeLayer");
  OrvLayer* unlisted = AddLayer(Point(4, 4, 0, R"({"name":"other point"})"), u"otherLayer");
  ASSERT_TRUE(inRoot && roads && bridges && unlisted);
  OrvFolderBase* root = project.GetLayerFolder();
  OrvFolderBase* roadFolder = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
  roadFolder->SetTitle(u"道路 & 橋");
  OrvFolderBase* bridgeFolder = roadFolder->GetSubfolder(roadFolder->AddSubfolder(nullptr), 0);
  bridgeFolder->SetTitle(u"橋梁");
  OrvFolderBase* otherFolder = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
  otherFolder->SetTitle(u"その他");
  auto move = [&](OrvLayer* layer, OrvFolderBase* to) {
    ASSERT_TRUE(root->RemoveItemById(static_cast<uint32_t>(layer->GetObjectId()), 0));
    to->AddItem(layer);
  };
  move(roads, roadFolder);
  move(bridges, bridgeFolder);
  move(unlisted, otherFolder);
  std::vector<int> listed;
  for (OrvLayer* layer : {inRoot, roads, bridges})
    listed.push_back(project.IndexOfLayer(static_cast<uint32_t>(layer->GetObjectId())));
  project.SetParamInt(u"FolderMode", 1);
  KMLExport writer;
  ASSERT_EQ(Save(writer, "tree.kml", listed), 1);
  const std::string kml = ReadText(scratch.Path("tree.kml"));
  EXPECT_TRUE(WellFormed("tree.kml")) << kml;
  EXPECT_EQ(kml.find("root point"), std::string::npos) << kml;
  EXPECT_EQ(kml.find("その他"), std::string::npos) << kml;
  EXPECT_EQ(kml.find("other point"), std::string::npos) << kml;
  // Two project folders and two layer folders, nested in this order.
  EXPECT_EQ(Count(kml, "<Folder>"), 4u) << kml;
  const size_t roadsAt = kml.find("<name>道路 &amp; 橋</name>");
  const size_t bridgesAt = kml.find("<name>橋梁</name>");
  const size_t bridgePoint = kml.find("bridge point");
  const size_t roadPoint = kml.find("road point");
  ASSERT_NE(roadsAt, std::string::npos) << kml;
  EXPECT_LT(roadsAt, bridgesAt);
  EXPECT_LT(bridgesAt, bridgePoint);
  EXPECT_LT(bridgePoint, roadPoint);
  // The bridge folder closes before the road layer's folder opens.
  EXPECT_LT(kml.find("</Folder>", bridgePoint), roadPoint);
  EXPECT_LT(kml.find("<name>roadLayer</name>"), roadPoint);
  EXPECT_GT(kml.find("<name>roadLayer</name>"), kml.find("</Folder>", bridgePoint));
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  const std::string info = RunCommand("ogrinfo -ro -al -so '" + scratch.Path("tree.kml") + "' 2>&1");
  EXPECT_NE(info.find("Layer name: bridgeLayer"), std::string::npos) << info;
  EXPECT_NE(info.find("Layer name: roadLayer"), std::string::npos) << info;
  EXPECT_EQ(info.find("rootLayer"), std::string::npos) << info;
}

// A picture symbol with a key colour that cannot be turned into an alpha
// picture (it has 32 bits already) becomes a GIF whose key colour is
// transparent; later exports reuse it.
TEST_F(KmlExportTest, KeyedPictureWithoutAlphaRouteBecomesAGif) {
  if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  KMLExport writer;
  ASSERT_EQ(Save(writer, "g.kml", {}), 1);
  golden::OwnedPattern pattern(golden::DibBlock(16, 16, 32, 0));
  uint8_t* pixels = pattern.Data() + 40;
  for (int row = 0; row < 16; ++row) {
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = pixels + (row * 16 + x) * 4;
      const bool square = row >= 4 && row < 12 && x >= 4 && x < 12;
      p[0] = square ? 0 : 255;  // blue
      p[1] = square ? 0 : 255;  // green
      p[2] = 255;               // red
      p[3] = 255;
    }
  }
  pattern.p.tpMode = 1;
  pattern.p.ColorTP = 0xffffff;
  const std::u16string href = writer.ExportSymbolIcon(5, 2, &pattern.p);
  ASSERT_EQ(plat::ToUtf8(href), "g.kml.files/icon-5-2.gif");
  const std::string file = scratch.Path("g.kml.files/icon-5-2.gif");
  const std::string info =
      RunCommand("convert '" + file + "' -format '%w %h %[fx:p{0,0}.a] %[fx:p{8,8}.a] %[fx:p{8,8}.r] %[fx:p{8,8}.g]' "
                 "info: 2>&1");
  EXPECT_EQ(info, "16 16 0 1 1 0") << info;
  TestScratch::WriteBytes(file, std::string("kept"));
  EXPECT_EQ(writer.ExportSymbolIcon(5, 2, &pattern.p), href);
  EXPECT_EQ(ReadText(file), "kept");
  // Without a key colour the same picture is a plain PNG.
  pattern.p.tpMode = 0;
  EXPECT_EQ(plat::ToUtf8(writer.ExportSymbolIcon(5, 3, &pattern.p)), "g.kml.files/icon-5-3.png");
}

// Placemark names: the display fields, then the annotation texts (a note
// cell naming its text field, a note definition whose condition field is
// not 0), single spaces between; enciphered fields drop out by the tables'
// protection mask, and so they do from the web-map attribute list.
TEST_F(KmlExportTest, LabelsTakeAnnotationTextsAndHideEncipheredFields) {
  OrvLayer* layer = AddLayer(Point(1, 2, 0, R"({"first":"A","second":"B","secret":"S","note":"C","def":"D","show":1})") +
                             "," + Point(3, 4, 0, R"({"first":"A2","second":"","secret":"S2","note":"","def":"D2","show":0})"));
  ASSERT_TRUE(layer);
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  const int first = db->FindField(u"first"), second = db->FindField(u"second"), secret = db->FindField(u"secret");
  const int noteText = db->FindField(u"note"), defText = db->FindField(u"def"), show = db->FindField(u"show");
  ASSERT_TRUE(first >= 0 && second >= 0 && secret >= 0 && noteText >= 0 && defText >= 0 && show >= 0);
  for (int f : {first, second, secret}) db->GetField(f)->DispKeyF = 1;
  db->GetField(secret)->ExOpt1 = 1;
  // A note attribute naming the "note" field, and a note definition of the
  // "def" field shown where "show" is not 0.
  const int note = db->GetFieldCount();
  db->AddFieldNamed(kOrvFieldTextAttrib, u"noteCell", 0, 0);
  db->GetField(note)->DispKeyF = 1;
  uint8_t cell[316] = {};
  const int32_t size = 316, textField = noteText;
  std::memcpy(cell, &size, 4);
  std::memcpy(cell + 8, &textField, 4);
  ASSERT_EQ(1, db->SetCellRaw(note, 1, cell, 0));
  ASSERT_EQ(1, db->SetCellRaw(note, 2, cell, 0));
  const int defined = db->GetFieldCount();
  db->AddFieldNamed(kOrvFieldTextAttribB, u"noteDef", 0, 0);
  OrvDbField* def = db->GetField(defined);
  def->DispKeyF = 1;
  def->DbLinkStatus = 2;
  def->noteDef = std::make_unique<OrvNoteDef>();
  for (int& i : def->noteDef->Index) i = kOrvNoteUnbound;
  def->noteDef->Index[kOrvNoteText] = defText;
  def->noteDef->Index[kOrvNoteCondition] = show;

  const uint32_t savedMask = OrvDbProtectionMask;
  struct Case {
    uint32_t mask;
    const char* name1;
    const char* name2;
  } cases[] = {{0, "A B S C D", "A2 S2"}, {1, "A B C D", "A2"}, {2, "A B C D", "A2"}};
  for (const Case& c : cases) {
    OrvDbProtectionMask = c.mask;
    KMLExport writer;
    const std::string name = "labels" + std::to_string(c.mask) + ".kml";
    ASSERT_EQ(Save(writer, name), 1);
    const std::string kml = ReadText(scratch.Path(name));
    EXPECT_NE(kml.find("<name>" + std::string(c.name1) + "</name>"), std::string::npos) << c.mask << kml;
    EXPECT_NE(kml.find("<name>" + std::string(c.name2) + "</name>"), std::string::npos) << c.mask << kml;
  }
  // The web-map list leaves the field out with bit 2 only.
  for (uint32_t mask : {1u, 2u}) {
    OrvDbProtectionMask = mask;
    std::vector<int> list;
    int nameField = 0, descField = 0, memoField = 0;
    KmlClassifyFields(db, &list, &nameField, &descField, &memoField);
    EXPECT_EQ(std::count(list.begin(), list.end(), secret), mask == 2 ? 0 : 1) << mask;
    EXPECT_EQ(std::count(list.begin(), list.end(), first), 1) << mask;
  }
  OrvDbProtectionMask = savedMask;
}

namespace {

// A progress object whose per-object reports cancel at the given report (0:
// never); it counts the reports it was given.
class ObjectProgress : public QyProgress {
 public:
  explicit ObjectProgress(int cancelAt, int* reports) : cancelAt_(cancelAt), reports_(reports) {}
  int SetProgress(int64_t, int64_t) override { return ++*reports_ == cancelAt_ ? 1 : 0; }

 private:
  int cancelAt_;
  int* reports_;
};

// The document's progress: hands out an ObjectProgress for the objects and
// cancels at the pass report that names `stopAt`.
class DocumentProgress : public QyProgress {
 public:
  DocumentProgress(int objectCancelAt, std::u16string stopAt) : objectCancelAt_(objectCancelAt), stopAt_(std::move(stopAt)) {}
  QyProgress* CreateSubProgress() override { return new ObjectProgress(objectCancelAt_, &objectReports); }
  void SetText(const char16_t* text) override { last_ = text; }
  int SetProgress(int64_t, int64_t) override { return !stopAt_.empty() && last_.find(stopAt_) == 0 ? 1 : 0; }
  int objectReports = 0;

 private:
  int objectCancelAt_;
  std::u16string stopAt_;
  std::u16string last_;
};

}  // namespace

// The objects report to the progress object the document's progress makes;
// a cancel there or at a pass stops the document where it is, and the file
// still ends with "</kml>".
TEST_F(KmlExportTest, CancelFromThePassOrTheObjectLoopStopsTheDocument) {
  ASSERT_TRUE(AddLayer(Point(1, 2, 0, R"({"name":"a"})") + "," + Point(3, 4, 0, R"({"name":"b"})")));
  struct Case {
    int objectCancelAt;
    const char16_t* stopAt;
    int result;
    int reports;
    bool placemarks;
  } cases[] = {
      // Below 100 objects the loops report the odd numbers: point 1 in the
      // style pass and point 1 in pass 2.
      {0, u"", 1, 2, true},
      {1, u"", 0, 1, false},                 // the style pass's report
      {2, u"", 0, 2, false},                 // the first placemark's
      {0, u"ExportKML pass2", 0, 1, false},  // after the styles, before any placemark
      {0, u"ExportKML pass1T", 0, 0, false},
  };
  for (const Case& c : cases) {
    DocumentProgress progress(c.objectCancelAt, c.stopAt);
    QyArray<int> layers;
    layers.Add(0);
    KMLExport writer;
    const std::string path = scratch.Path("cancel.kml");
    EXPECT_EQ(writer.Save(plat::FromUtf8(path), &project, layers, &progress), c.result) << c.objectCancelAt;
    EXPECT_EQ(progress.objectReports, c.reports) << c.objectCancelAt;
    const std::string kml = ReadText(path);
    EXPECT_EQ(kml.substr(kml.size() - 8), "</kml>\r\n");
    EXPECT_EQ(kml.find("</Document>") != std::string::npos, c.result == 1);
    EXPECT_EQ(kml.find("<Placemark>") != std::string::npos, c.placemarks) << c.objectCancelAt;
  }
  // Without a progress object of its own the base object reports nothing.
  QyProgress plain;
  QyArray<int> layers;
  layers.Add(0);
  KMLExport writer;
  EXPECT_EQ(writer.Save(plat::FromUtf8(scratch.Path("plain.kml")), &project, layers, &plain), 1);
}

// A label field linked to another table shows the linked value; the layer
// folder's description follows name, visibility and open as the KML schema
// orders them. The document is well formed and GDAL reads the linked labels.
TEST_F(KmlExportTest, LinkedLabelValuesAndSchemaOrderedFolderDescription) {
  // The linked table: code 1 and 2 with their labels, the second awkward.
  OrvDb linked;
  linked.SetTitle(u"KmlLinkedLabels");
  linked.AddFieldNamed(1, u"code", 0, 16);
  linked.AddFieldNamed(0, u"label", 0, 32);
  linked.AppendRecords(2, -99);
  linked.SetCellInt(0, 1, 1);
  linked.SetCellParsed(1, 1, u"電柱", 0);
  linked.SetCellInt(0, 2, 2);
  linked.SetCellParsed(1, 2, u"杭 <A&B>", 0);

  OrvLayer* layer = AddLayer(Point(139.5, 35.5, 0, R"({"name":"x"})") + "," + Point(139.6, 35.6, 0, R"({"name":"y"})"),
                             u"linked");
  ASSERT_TRUE(layer);
  layer->SetParam(u"description", u"区画 & <説明>");
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  db->GetField(db->FindField(u"name"))->DispKeyF = 0;
  auto* field = new OrvDbField(1);
  const std::u16string names[4] = {u"kind", u"KmlLinkedLabels", u"code", u"label"};
  char16_t* targets[4] = {field->Name, field->DbName, field->KeyField, field->MapField};
  for (int i = 0; i < 4; ++i) std::copy(names[i].begin(), names[i].end(), targets[i]);
  field->DbLinkStatus = 1;
  field->DbLinkMode = 0;
  field->DispKeyF = 1;
  db->AttachField(field);
  const int kind = db->GetFieldCount() - 1;
  ASSERT_EQ(db->GetField(kind)->DbLinkStatus, 2);
  db->SetCellInt(kind, 1, 1);
  db->SetCellInt(kind, 2, 2);

  KMLExport writer;
  ASSERT_EQ(Save(writer, "linked.kml"), 1);
  const std::string kml = ReadText(scratch.Path("linked.kml"));
  EXPECT_TRUE(WellFormed("linked.kml")) << kml;
  EXPECT_NE(kml.find("<name>電柱</name>"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<name>杭 &lt;A&amp;B&gt;</name>"), std::string::npos) << kml;
  // The layer folder: name, visibility, open, then description.
  const size_t folder = kml.find("<name>linked</name>");
  ASSERT_NE(folder, std::string::npos) << kml;
  const size_t visibility = kml.find("<visibility>", folder);
  const size_t open = kml.find("<open>", folder);
  const size_t description = kml.find("<description>区画 &amp; &lt;説明&gt;</description>", folder);
  ASSERT_NE(description, std::string::npos) << kml;
  EXPECT_LT(visibility, open);
  EXPECT_LT(open, description);
  EXPECT_LT(description, kml.find("<Placemark>", folder));

  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("linked.kml"), scratch.Path("linked.csv"));
  ASSERT_TRUE(table.ok);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0]["Name"], "電柱");
  EXPECT_EQ(table.rows[1]["Name"], "杭 <A&B>");
  EXPECT_EQ(table.rows[0]["WKT"], "POINT Z (139.5 35.5 0)");
}
