// GSI vector tiles and slot tiles: GeoJSON tiles dressed by their theme,
// Mapbox vector tiles made by ogr2ogr -f MVT read through GDAL, both
// checked against ogrinfo, served from a loopback server, and hostile
// tiles that must not crash the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/scoped_profile_file.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_progress.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "raster/waline/orv_waline_open.h"
#include "raster/qy_gdal.h"
#include "tile_test_server.h"
#include "webmap/gsi_vector_tile_layers.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_download.h"
#include "webmap/vector_tile_layer.h"

namespace {

// The properties are the inside of the braces and the geometry is a whole JSON value. Both are
// pasted in unescaped, so quotes and commas are the caller's to supply.
std::string Feature(const std::string& properties, const std::string& geometry) {
  return R"({"type":"Feature","properties":{)" + properties + R"(},"geometry":)" + geometry + "}";
}
// A comma goes before each feature but the first; an empty list gives a valid collection with no
// features.
std::string Collection(const std::vector<std::string>& features) {
  std::string text = R"({"type":"FeatureCollection","features":[)";
  for (size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + features[i];
  return text + "]}";
}
// The line has two points, from (x, y) to (x + 0.0005, y + 0.0004), written with six decimals:
// 139.76, 35.68 ends at 139.760500, 35.680400.
std::string Line(double x, double y) {
  char text[160];
  std::snprintf(text, sizeof text, R"({"type":"LineString","coordinates":[[%.6f,%.6f],[%.6f,%.6f]]})", x, y,
                x + 0.0005, y + 0.0004);
  return text;
}
std::string Point(double x, double y) {
  char text[120];
  std::snprintf(text, sizeof text, R"({"type":"Point","coordinates":[%.6f,%.6f]})", x, y);
  return text;
}

// Records are numbered from 1 in these tests, fields from 0. The buffer starts zeroed, so a call
// that writes nothing yields an empty text.
std::u16string Text(OrvDb* table, const char16_t* field, int record) {
  char16_t buffer[512] = {};
  table->GetCellText(table->FindField(field), record, buffer, 511, 0);
  return buffer;
}
int Int(OrvDb* table, const char16_t* field, int record) {
  return table->GetCellInt(table->FindField(field), record, 0);
}
std::u16string FieldName(OrvDb* table, int field) { return table->GetFieldName(field); }

// What ogrinfo says of a file: feature count and field names of the layer.
struct OgrSummary {
  // -1 stays when ogrinfo is not installed or prints no count, which keeps that case apart from a
  // layer of zero features.
  int features = -1;
  std::vector<std::string> fields;
};
// Scrapes the summary ogrinfo prints: the number after "Feature Count: " (15 characters), then the
// field rows that follow the coordinate system. Errors go to /dev/null, so a failed run gives -1
// and no fields.
OgrSummary Ogrinfo(const std::string& path) {
  OgrSummary summary;
  const std::string text = RunCommand("ogrinfo -ro -al -so '" + path + "' 2>/dev/null");
  size_t at = text.find("Feature Count: ");
  if (at != std::string::npos) summary.features = std::atoi(text.c_str() + at + 15);
  at = text.find("Data axis to CRS axis mapping");
  // Without the axis mapping row the scan starts at the "Layer SRS WKT" row instead. If neither is
  // there, the position is npos, the loop does not run and the field list stays empty.
  at = at == std::string::npos ? text.find("Layer SRS WKT") : text.find('\n', at);
  for (size_t line = at; line != std::string::npos && line + 1 < text.size(); line = text.find('\n', line + 1)) {
    const std::string row = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    const size_t colon = row.find(": ");
    // A field row looks like "rdCtg: String (0.0)": its colon at 5 comes before its first space at
    // 6. Indented WKT rows fail the last test, and rows with a space ahead of the colon fail the
    // one before it.
    if (colon != std::string::npos && row.find(' ') >= colon && !row.empty() && row[0] != ' ')
      summary.fields.push_back(row.substr(0, colon));
  }
  return summary;
}

// Both tools must be on the PATH, as the tests make tiles with one and check them with the other.
bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1") == 0; }

// The running flag is raised because VectorTileToLayer answers kVectorTileNoFetch while it is 0.
// TearDown also drops the GDAL pointer: PbfTiles points it at a runner the fixture owns, and
// TearDown runs before the fixture's members are destroyed.
class VectorTiles : public ::testing::Test {
 protected:
  void SetUp() override { g_vectorTileFetchRunning = 1; }
  void TearDown() override {
    g_vectorTileFetchRunning = 0;
    SetVectorTileGdal(nullptr);
  }
  std::string Put(const std::string& name, const std::string& text) { return dir().Write(name, text); }
  const TestScratch& dir() const { return profile.scratch; }
  ScopedProfileFile profile;
  // The GDAL runner sets these for its tools; each goes back afterwards.
  ScopedEnv path{"PATH", std::getenv("PATH") ? std::getenv("PATH") : ""};
  // getenv answers null for a variable that is not set, so an empty text is passed in its place.
  ScopedEnv gdalData{"GDAL_DATA", std::getenv("GDAL_DATA") ? std::getenv("GDAL_DATA") : ""};
  ScopedEnv projLib{"PROJ_LIB", std::getenv("PROJ_LIB") ? std::getenv("PROJ_LIB") : ""};
};

// GsiFieldNameFor rewrites its argument in place and answers 1 only when it changed it. The match
// is exact in case: "Address" becomes 住所 while "address" and "RDCTG" stay, as do the empty text
// and a name that is already Japanese.
TEST(GsiFieldNames, ServerKeysBecomeTheSystemsNames) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"rdCtg", u"道路分類"},       {u"type", u"種別"},           {u"rnkWidth", u"幅員区分"},
      {u"lvOrder", u"階層順"},       {u"rtCode", u"路線コード"},   {u"pfName", u"名称"},
      {u"gaijiFlg", u"外字フラグ"},  {u"Address", u"住所"},        {u"rID", u"レコード ID"},
      {u"address", u"address"},      {u"名称", u"名称"},           {u"", u""},
      {u"RDCTG", u"RDCTG"},          {u"Width", u"実幅員"}};
  for (const auto& [key, name] : cases) {
    std::u16string text = key;
    EXPECT_EQ(GsiFieldNameFor(text), key != name ? 1 : 0) << plat::ToUtf8(key);
    EXPECT_EQ(text, name) << plat::ToUtf8(key);
  }
}

TEST_F(VectorTiles, RoadCentreLinesGetTheirClassCodesAndJapaneseFields) {
  const std::string file = Put("experimental_rdcl/16/58210/rdcl_16_58210_25803.geojson",
                               Collection({
                                   Feature(R"("rdCtg":"国道","type":"橋・高架","rnkWidth":"13m以上")", Line(139.76, 35.68)),
                                   Feature(R"("rdCtg":"都道府県道","type":"通常部","rnkWidth":"5.5m-13m")", Line(139.761, 35.68)),
                                   Feature(R"("rdCtg":"高速自動車国道等","type":"通常部","rnkWidth":"13m以上")", Line(139.762, 35.68)),
                                   Feature(R"("rdCtg":"市区町村道等","type":"通常部","rnkWidth":"3m-5.5m")", Line(139.763, 35.68)),
                                   Feature(R"("rdCtg":"市区町村道等","type":"トンネル","rnkWidth":"3m未満")", Line(139.764, 35.68)),
                               }));
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file)));
  ASSERT_NE(layer, nullptr);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  ASSERT_EQ(arcs->GetCount(0), 5);
  const OgrSummary ogr = Ogrinfo(file);
  // Without the tools the summary holds -1 and no fields, so the comparison is made only where
  // they are installed; the checks of the layer itself run either way.
  if (HaveGdal()) {
    EXPECT_EQ(ogr.features, 5);
    EXPECT_EQ(ogr.fields, (std::vector<std::string>{"rdCtg", "type", "rnkWidth"}));
  }
  // Each record by its own attributes: the road class wins over the type.
  const int expected[] = {10, 11, 12, 13, 14};
  // Records count from 1 and the array from 0, so record 4 is compared with expected[3], 13.
  // Records 4 and 5 share a road class but differ in type and width, and get 13 and 14.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(Int(arcs, u"@Render", r), expected[r - 1]) << r;
  // Three attributes from the file plus the class code field, which comes last.
  ASSERT_EQ(arcs->GetFieldCount(), 4);
  EXPECT_EQ(FieldName(arcs, 0), u"道路分類");
  EXPECT_EQ(FieldName(arcs, 1), u"種別");
  EXPECT_EQ(FieldName(arcs, 2), u"幅員区分");
  EXPECT_EQ(FieldName(arcs, 3), u"@Render");
  EXPECT_EQ(arcs->GetField(3)->RenderKey, 1);
  EXPECT_EQ(Text(arcs, u"道路分類", 2), u"都道府県道");
  ASSERT_NE(layer->GetKindTitle(kOrvKindArc), nullptr);
  EXPECT_EQ(*layer->GetKindTitle(kOrvKindArc), u"CJVEC");
  // The title is the file's name without its folders and extension.
  EXPECT_EQ(layer->GetTitle(), u"rdcl_16_58210_25803");
}

TEST_F(VectorTiles, EachThemeByItsPath) {
  struct Case {
    const char* name;
    std::string properties;
    // Chooses both the geometry written to the file and the table looked in: arcs for a line,
    // points otherwise.
    bool line;
    // The class code expected in @Render; a negative value means the table must have no such
    // field.
    int code;
  };
  const Case cases[] = {
      {"railcl/a.geojson", R"("snglDbl":"駅部分")", true, 31},
      {"railcl/b.geojson", R"("snglDbl":"複線以上")", true, 32},
      {"railcl/c.geojson", R"("other":"駅部分")", true, 32},  // the field missing: the last class
      {"rvrcl/a.geojson", R"("type":"一条河川中心線")", true, 22},
      {"rvrcl/b.geojson", R"("type":"人工水路")", true, 21},
      {"gcp/a.geojson", R"("基準点種別":"電子基準点（付属標）")", false, 476},
      {"gcp/b.geojson", R"("基準点種別":"一等三角点")", false, 201},
      {"gcp/c.geojson", R"("基準点種別":"二等水準点")", false, 207},
      {"gcp/d.geojson", R"("基準点種別":"公共基準点")", false, 205},
      // A path that holds both names is read as road centre lines.
      {"anno/rdcl/x.geojson", R"("rdCtg":"国道")", true, 10},
      {"RDCL/UPPER.GEOJSON", R"("rdCtg":"国道")", true, -1},  // capitals: read, but the theme test is exact
  };
  for (const Case& c : cases) {
    // The case's name is also its path below the scratch folder, and the folder in it is what
    // selects the theme.
    const std::string file =
        Put(c.name, Collection({Feature(c.properties, c.line ? Line(139.7, 35.6) : Point(139.7, 35.6))}));
    std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file)));
    ASSERT_NE(layer, nullptr) << c.name;
    OrvDb* table = layer->GetKindDb(c.line ? kOrvKindArc : kOrvKindPoint);
    ASSERT_EQ(table->GetCount(0), 1) << c.name;
    // FindField answers below zero for a field that is not there. The layer itself must still
    // exist with its one record, so the file was read and just not dressed.
    if (c.code < 0) {
      EXPECT_LT(table->FindField(u"@Render"), 0) << c.name;
      EXPECT_EQ(*layer->GetKindTitle(kOrvKindPoint), u"CJVEC") << c.name;
      continue;
    }
    EXPECT_EQ(Int(table, u"@Render", 1), c.code) << c.name;
    EXPECT_EQ(FieldName(table, table->GetFieldCount() - 1), u"@Render") << c.name;
  }
}

// The two features differ in "arrng" and "arrngAgl", so one file covers both the turned and the
// unturned text. The second half reads a file under "nrpt", whose name field gets its marks on
// other display settings.
TEST_F(VectorTiles, AnnotationsTurnVerticalTextAndControlPointsShowTheirFields) {
  const std::string anno = Put(
      "anno/16/1.geojson",
      Collection({Feature(R"("ftCode":"2101","knj":"東京","arrng":2,"arrngAgl":30)", Point(139.7, 35.6)),
                  Feature(R"("ftCode":"2101","knj":"丸の内","arrng":1,"arrngAgl":15)", Point(139.71, 35.6))}));
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(anno)));
  ASSERT_NE(layer, nullptr);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  // The first record has arrng 2 and an angle of 30, and gets 30 - 90 = -60. The second has arrng
  // 1 and keeps its 15.
  EXPECT_EQ(points->GetCellDouble(points->FindField(u"@回転角度"), 1, 0), -60.0);
  EXPECT_EQ(points->GetCellDouble(points->FindField(u"@回転角度"), 2, 0), 15.0);
  EXPECT_EQ(Int(points, u"@配置", 1), 4);
  EXPECT_EQ(Text(points, u"漢字", 2), u"丸の内");
  EXPECT_EQ(points->GetField(points->FindField(u"漢字"))->DispKeyF, 1);
  const OrvDbField* font = points->GetField(points->FindField(u"@書体"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(std::u16string(font->DbName), u"注記DIC");
  EXPECT_EQ(std::u16string(font->MapField), u"フォント");
  // The field is stored as an expression, so the test compares its text and not a value. Read as
  // arithmetic, a feature code of 2101 gives 21012 where {字列} is 2 and 21011 elsewhere.
  EXPECT_EQ(std::u16string(points->GetField(points->FindField(u"@注記分類コード"))->GetCalcText()),
            u"{地物種別コード} * 10 + cond(eq({字列}, 2), 2, 1)");
  EXPECT_EQ(layer->GetDispFields(kOrvKindPoint, 1)->LDShape[4], 0);
  EXPECT_EQ(layer->GetDispFields(kOrvKindPoint, 0)->LDExtra[1], 0);

  const std::string names = Put("nrpt/1.geojson", Collection({Feature(R"("name":"富士山")", Point(138.7, 35.3))}));
  layer.reset(GsiVectorTileLayers(plat::FromUtf8(names)));
  ASSERT_NE(layer, nullptr);
  // The table has to be fetched again, because the reset above deleted the layer the old pointer
  // came from.
  points = layer->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(Text(points, u"名称", 1), u"富士山");
  EXPECT_EQ(points->GetField(points->FindField(u"名称"))->DispKeyB, 1);
  EXPECT_EQ(layer->GetDispFields(kOrvKindPoint, 0)->LDShape[7], 1);
  EXPECT_EQ(layer->GetDispFields(kOrvKindPoint, 1)->LDShape[7], 1);
}

// The attribute 図郭座標 holds west, south, east and north as one text parted by spaces. The frame
// comes from these four numbers and not from the feature's own point, which leaves the sheet with
// three numbers without a frame.
TEST_F(VectorTiles, MapSheetPointsBecomeTheirFramesAsPolygons) {
  const std::string sheets = Put(
      "zk25000/1.geojson",
      Collection({Feature(R"("名称":"東京首部","図郭座標":"139.75 35.6666 139.875 35.75")", Point(139.8, 35.7)),
                  Feature(R"("名称":"壊れた","図郭座標":"139.75 35.6666 139.875")", Point(139.8, 35.6)),
                  Feature(R"("名称":"大宮","図郭座標":"139.5 35.8333 139.625 35.9166")", Point(139.55, 35.85))}));
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(sheets)));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 2);  // the sheet with three numbers has none
  EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 0), 2);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  // The broken second feature leaves no record behind, so the third feature is record 2.
  EXPECT_EQ(Text(arcs, u"名称", 2), u"大宮");
  const OrvArcRecord* frame = layer->GetArc(1, 0);
  ASSERT_NE(frame, nullptr);
  // Five points are four corners with the first one repeated to close the ring.
  EXPECT_EQ(frame->PointCount, 5);
  EXPECT_DOUBLE_EQ(frame->AP[0], 139.75);
  // Index 4 holds a latitude, the north edge, so each point takes three numbers in AP and not two:
  // this is the y of the second point.
  EXPECT_DOUBLE_EQ(frame->AP[4], 35.75);
}

// Each path fails for its own reason: no text, a leading "@", an extension that is not read, JSON
// that breaks off, and a file that does not exist. The answer is null in each case, not an empty
// layer.
TEST_F(VectorTiles, PathsThatAreNotTilesAnswerNone) {
  const std::string other = Put("rdcl/1.json", Collection({Feature(R"("rdCtg":"国道")", Line(139.7, 35.6))}));
  const std::string broken = Put("rdcl/2.geojson", R"({"type":"FeatureCollection","features":[{"type":)");
  const std::u16string none[] = {u"", u"@rdcl.geojson", plat::FromUtf8(other), plat::FromUtf8(broken),
                                 plat::FromUtf8(dir().Path("rdcl/missing.geojson"))};
  for (const std::u16string& path : none) EXPECT_EQ(GsiVectorTileLayers(path), nullptr) << plat::ToUtf8(path);
}

TEST_F(VectorTiles, ALayerFileTileOpensThroughTheLayerFileOpenerWithItsPassword) {
  // The layer files below are read through this hook, so the test first makes sure that it is set.
  EXPECT_EQ(OrvGetLayerFileOpener(), &OrvOpenLayerFile);
  OrvLayer tile;
  tile.SetTitle(u"16-58210-25803");
  tile.SetPassword(u"s3cret", 0);
  const std::string file = dir().Path("16-58210-25803.nav");
  int code = 0;
  ASSERT_EQ(1, tile.SaveFileSafely(plat::FromUtf8(file), nullptr, 1, &code, nullptr)) << code;
  // Without the password, or with another, the protected file does not open.
  EXPECT_EQ(nullptr, GsiVectorTileLayers(plat::FromUtf8(file)));
  EXPECT_EQ(nullptr, GsiVectorTileLayers(plat::FromUtf8(file), u"wrong"));
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file), u"s3cret"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(u"16-58210-25803", layer->GetTitle());
  // A plain layer file opens with or without a password.
  OrvLayer plain;
  plain.SetTitle(u"plain");
  const std::string open = dir().Path("plain.nav");
  ASSERT_EQ(1, plain.SaveFile(plat::FromUtf8(open), &code, nullptr)) << code;
  // The cast gives both elements of the list one type; a bare nullptr beside a string literal
  // would leave the loop's list without a type to deduce.
  for (const char16_t* password : {static_cast<const char16_t*>(nullptr), u"s3cret"}) {
    std::unique_ptr<OrvLayer> read(GsiVectorTileLayers(plat::FromUtf8(open), password));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(u"plain", read->GetTitle());
  }
}

// A background GeoJSON file: type names in any case, the root's name as the
// layer's title, only the features' "properties" as attributes (null and
// array values as empty texts), and a "crs" of EPSG 4326 read latitude
// first.
TEST_F(VectorTiles, BackgroundGeoJsonTakesTypeNamesInAnyCaseItsNameAndOnlyTheProperties) {
  // The coordinates are written latitude first, as the "crs" asks. The "id" of the first feature
  // and the "properties" inside its geometry are decoys: neither may turn up in the field list
  // checked below.
  const std::string file = Put("local/stations.geojson", R"({"type":"FeatureCollection","name":"駅",
    "crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::4326"}},
    "features":[
      {"type":"feature","id":7,"properties":{"名称":"東京","note":null,"tags":[1,2]},
       "geometry":{"type":"point","coordinates":[35.68,139.76],"properties":{"extra":1}}},
      {"type":"FEATURE","properties":{"名称":"神田"},"geometry":{"type":"Point","coordinates":[35.69,139.77]}},
      {"type":"Feature","properties":{"名称":"数でない"},"geometry":{"type":"LineString","coordinates":[[35.6,"x"],[35.7,139.8]]}}
    ]})");
  std::unique_ptr<OrvLayer> layer(PbfTileToGeoJson(plat::FromUtf8(file), kVectorTileLocalSource));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetTitle(), u"駅");
  EXPECT_EQ(layer->GetParam(u"@GEOJSON"), plat::FromUtf8(file));
  // Two points, although their types are spelled "point" and "Point" in features spelled "feature"
  // and "FEATURE"; the third feature is a line and goes to the arcs.
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 2);
  const OrvPointRecord* tokyo = layer->GetPoint(1, 0);
  ASSERT_NE(tokyo, nullptr);
  EXPECT_DOUBLE_EQ(tokyo->P[0], 139.76);
  EXPECT_DOUBLE_EQ(tokyo->P[1], 35.68);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  std::vector<std::u16string> fields;
  for (int f = 0; f < points->GetFieldCount(); ++f) fields.push_back(FieldName(points, f));
  // The style pass adds its class-code field.
  EXPECT_EQ(fields, (std::vector<std::u16string>{u"名称", u"note", u"tags", u"@Render"}));
  EXPECT_EQ(Text(points, u"名称", 2), u"神田");
  EXPECT_EQ(Text(points, u"tags", 1), u"");
  // An element that is no number reads as 0 (then swapped into y).
  const OrvArcRecord* line = layer->GetArc(1, 0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->PointCount, 2);
  // The pair [35.6, "x"] is read as 35.6 and 0. The latitude-first swap then puts the 0 in AP[0]
  // and the 35.6 in AP[1].
  EXPECT_EQ(line->AP[0], 0);
  EXPECT_DOUBLE_EQ(line->AP[1], 35.6);
  // The whole document's reading left the file where it was.
  EXPECT_TRUE(TestScratch::Exists(file));
}

// Fields of a background GeoJSON file: found again ignoring case, keeping
// the type of the value that made them, titles and texts unescaped, and no
// marks of their own from their names.
TEST_F(VectorTiles, BackgroundGeoJsonFieldsKeepTheirFirstTypeAndUnescapeTheirTexts) {
  // The string is raw, so the JSON itself has a doubled backslash before the n. Decoding the JSON
  // leaves a backslash and an n, and the reader's own unescaping then makes the line break. The
  // key with four backslashes shrinks the same way, to two and then to one.
  const std::string file = Put("local/fields.geojson", R"({"type":"FeatureCollection","features":[
      {"type":"Feature","properties":{"Name":"東京","memo":"一\\n二\\t","url":"http://example.jp/","n":1,"a\\\\b":1},
       "geometry":{"type":"Point","coordinates":[139.76,35.68]}},
      {"type":"Feature","properties":{"name":"神田","n":2.75},
       "geometry":{"type":"MultiPoint","coordinates":[[139.77,35.69],[139.78,35.7]]}}
    ]})");
  std::unique_ptr<OrvLayer> layer(PbfTileToGeoJson(plat::FromUtf8(file), kVectorTileLocalSource));
  ASSERT_NE(layer, nullptr);
  // One record from the Point and two from the MultiPoint, one for each of its positions.
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 0), 3);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  std::vector<std::u16string> fields;
  for (int f = 0; f < points->GetFieldCount(); ++f) fields.push_back(FieldName(points, f));
  // Fields stand in the order they first appear. The second feature's "name" adds none, because it
  // is matched to "Name"; the last two fields are added by the reader.
  EXPECT_EQ(fields, (std::vector<std::u16string>{u"Name", u"memo", u"url", u"n", u"a\\b", u"@Render", u"@Align"}));
  EXPECT_EQ(Text(points, u"Name", 2), u"神田");
  EXPECT_EQ(Text(points, u"Name", 3), u"神田") << "every part carries the whole record";
  // The trailing tab of the source text is absent from the expected value.
  EXPECT_EQ(Text(points, u"memo", 1), u"一\n二");
  EXPECT_EQ(points->GetField(points->FindField(u"n"))->Type, 1);
  EXPECT_EQ(Int(points, u"n", 1), 1);
  EXPECT_EQ(Int(points, u"n", 2), 3) << "a real in an integer field is converted by the field's type (rounded)";
  EXPECT_EQ(points->GetField(points->FindField(u"url"))->DispFlags & kOrvDispRelation, 0);
}

// Records the stage texts and the progress reports of a read, answering
// cancel from the report of `cancelAt` features on.
class TileReadProgress : public QyProgress {
 public:
  void SetText(const char16_t* text) override { texts.push_back(text ? text : u""); }
  int SetProgress(int64_t done, int64_t total) override {
    // Reports are kept only when their total is the feature count. Other totals, such as a size in
    // bytes, are ignored so that they do not mix with the feature steps.
    if (total == kFeatures) reports.push_back(done);
    // Once set, the cancel sticks: every later report is answered 1 too, whatever its total.
    cancelled = cancelled || (cancelAt > 0 && total == kFeatures && done >= cancelAt);
    return cancelled ? 1 : 0;
  }
  // Stays 0 even after a cancel, so the reader learns of it from SetProgress alone.
  int IsCancelled() override { return 0; }
  // Serves both as the number of features the test writes and as the filter in SetProgress, so the
  // two cannot drift apart.
  static constexpr int64_t kFeatures = 600;
  // 0 means that the read is never cancelled.
  int64_t cancelAt = 0;
  bool cancelled = false;
  std::vector<std::u16string> texts;
  std::vector<int64_t> reports;
};

TEST_F(VectorTiles, ATilesReadNamesItsStagesAndReportsEvery256thFeature) {
  std::vector<std::string> features;
  for (int i = 0; i < TileReadProgress::kFeatures; ++i)
    features.push_back(Feature("\"n\":" + std::to_string(i), Line(139.7 + i * 1e-4, 35.6)));
  const std::string file = Put("experimental_rdcl/16/1/2.geojson", Collection(features));
  TileReadProgress progress;
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file), nullptr, 0, nullptr, &progress));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 600);
  // The first two texts begin with the file's name without its extension, "2"; the third has no
  // name and starts with a space.
  EXPECT_EQ(progress.texts, (std::vector<std::u16string>{u"2 loading...", u"2 parsing...", u" constructing..."}));
  // One report for the first feature and one after every 256 more. The next would be 769, beyond
  // the 600 features.
  EXPECT_EQ(progress.reports, (std::vector<int64_t>{1, 257, 513}));
  // A cancel asked while the 300th feature is read takes effect after the
  // 513th: what was read stays in the layer.
  TileReadProgress cancelling;
  // 257 is still below 300, so the report of 513 is the first one answered with a cancel.
  cancelling.cancelAt = 300;
  layer.reset(GsiVectorTileLayers(plat::FromUtf8(file), nullptr, 0, nullptr, &cancelling));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 513);
}

// Every progress report of a read, as it comes.
class AllReports : public QyProgress {
 public:
  // The comma expression stores the report and then answers 0, so this progress never stops a
  // read.
  int SetProgress(int64_t done, int64_t total) override { return reports.emplace_back(done, total), 0; }
  std::vector<std::pair<int64_t, int64_t>> reports;
};

// A background file is reported after each 16 MiB read and at its end; a
// feature's geometry given as an array reads as each of its geometries.
TEST_F(VectorTiles, ABackgroundFileReportsEach16MiBReadAndTakesAnArrayOfGeometries) {
  // 17u << 20 is 17 MiB of one letter, enough for the file to pass the 16 MiB mark once and end
  // before 32 MiB.
  const std::string padding(17u << 20, 'x');
  const std::string text = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"pad":")" +
                           padding + R"("},"geometry":[)" + Point(139.70, 35.60) + "," + Line(139.71, 35.61) +
                           "]}]}";
  const std::string file = Put("local/big.geojson", text);
  AllReports progress;
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file), nullptr, 0, nullptr, &progress));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 1);
  const int64_t size = static_cast<int64_t>(text.size());
  // Stops the test here when reports are missing, as the next lines index the first two.
  ASSERT_GE(progress.reports.size(), 2u);
  // 16 << 20 is 16777216 bytes. The total is the size of the whole file, so the second report has
  // both numbers equal.
  EXPECT_EQ(progress.reports[0], (std::pair<int64_t, int64_t>{16 << 20, size}));
  EXPECT_EQ(progress.reports[1], (std::pair<int64_t, int64_t>{size, size}));
  // Then the one feature's report.
  EXPECT_EQ(progress.reports.size(), 3u);
}

// A report answered with a stop ends the reading: after a cancel nothing is
// built; otherwise the text read so far is taken, whole when the stop came
// at its end and not a document when it came after the first 16 MiB.
class StopAtReport : public QyProgress {
 public:
  StopAtReport(size_t stopAt, int cancelled) : stopAt_(stopAt), cancelled_(cancelled) {}
  // The count goes up before the comparison, so stopAt is 1 for the first report and a stopAt of 0
  // never stops. Only that one report is answered 1.
  int SetProgress(int64_t, int64_t) override { return ++reports_ == stopAt_ ? 1 : 0; }
  // Answers the same from start to end; this is what tells a cancel from a plain stop.
  int IsCancelled() override { return cancelled_; }

 private:
  size_t stopAt_, reports_ = 0;
  int cancelled_;
};

TEST_F(VectorTiles, AStoppedBackgroundReadTakesTheTextReadSoFarUnlessCancelled) {
  const std::string small = Collection({Feature(R"("name":"a")", Line(139.71, 35.61))});
  const std::string big = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"pad":")" +
                          std::string(17u << 20, 'x') + R"("},"geometry":)" + Line(139.71, 35.61) + "}]}";
  // The small file is reported once while it is read, at its end, so a stop at report 1 leaves its
  // text whole. The big one has its first report inside the 17 MiB of padding, which leaves JSON
  // that breaks off in a string.
  const struct {
    const char* name;
    // A reference, so the table does not copy the 17 MiB text; both strings outlive the loop.
    const std::string& text;
    size_t stopAt;
    int cancelled;
    bool built;
  } cases[] = {
      {"stopped at the end", small, 1, 0, true},
      {"cancelled at the end", small, 1, 1, false},
      {"stopped after 16 MiB", big, 1, 0, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Put("local/stopped" + std::to_string(n++) + ".geojson", c.text);
    StopAtReport progress(c.stopAt, c.cancelled);
    std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file), nullptr, 0, nullptr, &progress));
    EXPECT_EQ(layer != nullptr, c.built);
    if (layer) EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 1);
  }
}

TEST_F(VectorTiles, HostileGeoJsonTilesAreRefusedOrReadWithoutACrash) {
  // A property value of 100000 arrays nested in one another, all closed again: valid JSON, but a
  // parser that recurses for each level could run out of stack.
  std::string deep = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"a":)";
  deep += std::string(100000, '[') + std::string(100000, ']') + "},\"geometry\":" + Line(139.7, 35.6) + "}]}";
  // Here 200000 brackets open inside the coordinates and just one closes them, so the document is
  // both deep and malformed.
  std::string wide = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":)";
  wide += R"({"type":"LineString","coordinates":[)" + std::string(200000, '[') + "]}}]}";
  const std::string cases[] = {deep, wide, R"({"type":"FeatureCollection","features":7})",
                               R"({"type":"Topology","arcs":[[[1e308,1e308]]],"objects":{"a":{"type":"LineString","arcs":[999999999]}}})"};
  int n = 0;
  for (const std::string& text : cases) {
    const std::string file = Put("rdcl/hostile" + std::to_string(n++) + ".geojson", text);
    std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(plat::FromUtf8(file)));
    // Either answer is accepted, since the point is that the process survives. No case describes
    // more than one line, so a layer with more arcs would have made some up.
    if (layer) EXPECT_LE(layer->GetCount(kOrvKindArc, 0), 1) << n;
  }
}

// A tile of roads and a station made by ogr2ogr -f MVT, stored under its key.
class PbfTiles : public VectorTiles {
 protected:
  // The base SetUp comes first because it raises the running flag. A skip here keeps the test body
  // from running, so the tests can rely on the tile and the runner being there.
  void SetUp() override {
    VectorTiles::SetUp();
    if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
    const std::string source =
        Put("source.geojson",
            Collection({Feature(R"("rdCtg":"国道","type":"通常部","lanes":2)", Line(139.7670, 35.6810)),
                        Feature(R"("rdCtg":"市区町村道等","type":"橋・高架","lanes":1)", Line(139.7672, 35.6816)),
                        Feature(R"("name":"東京駅","lanes":0)", Point(139.7680, 35.6815))}));
    // Equal zoom limits give tiles of zoom 16 alone, and COMPRESS=NO leaves them as plain bytes,
    // so the damage done to them in a later test hits the tile data and not a gzip stream.
    RunCommand("ogr2ogr -f MVT '" + dir().Path("mvt") + "' '" + source +
               "' -dsco MINZOOM=16 -dsco MAXZOOM=16 -dsco COMPRESS=NO -dsco MAX_SIZE=500000 2>/dev/null");
    // 139.767, 35.681 lies in column 58211, row 25806 at zoom 16.
    tile = dir().Path("src-16/16-58211-25806.pbf");
    std::filesystem::create_directories(dir().Path("src-16"));
    // This overload throws when the source is missing, so a failed ogr2ogr run, whose messages are
    // discarded, shows up here.
    std::filesystem::copy_file(dir().Path("mvt/16/58211/25806.pbf"), tile);
    gdal = std::make_unique<QyGDAL>();
    ASSERT_EQ(gdal->IsReady(), 1);
    SetVectorTileGdal(gdal.get());
  }
  // Jobs differ in their tile path and options; position, save path and render name are fixed. The
  // URL and the completion step are left to the tests that download.
  TileDownload Job(const std::string& path, int options) {
    TileDownload job;
    job.targetPath = plat::FromUtf8(path);
    job.zoom = 16;
    job.tileX = 58211;
    job.tileY = 25806;
    job.savePath = plat::FromUtf8(dir().Path("src-16/16-58211-25806.nav"));
    job.renderName = u"roads";
    job.options = options;
    return job;
  }
  std::string tile;
  std::unique_ptr<QyGDAL> gdal;
};

TEST_F(PbfTiles, ALocalTileBecomesTheLayerOgrinfoDescribes) {
  const OgrSummary ogr = Ogrinfo(tile);
  ASSERT_EQ(ogr.features, 3);
  TileDownload job = Job(tile, kVectorTileLocalSource);
  ASSERT_EQ(VectorTileToLayer(job), kVectorTileBuilt);
  // The job hands the layer over through result, which needs the cast back; the unique_ptr then
  // deletes it.
  std::unique_ptr<OrvLayer> layer(static_cast<OrvLayer*>(job.result));
  ASSERT_NE(layer, nullptr);
  // Arcs and points together must match the tile's three features, so none is lost or doubled on
  // the way.
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0) + layer->GetCount(kOrvKindPoint, 0), ogr.features);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
  // Every field ogrinfo names is a field of the arcs' table.
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  // "name" is left out because only the station, a point, carries it, and the loop looks at the
  // arcs' table.
  for (const std::string& field : ogr.fields)
    // GDAL writes its mvt_id as the GeoJSON feature's id, not a property.
    if (field != "name" && field != "mvt_id") EXPECT_GE(arcs->FindField(plat::FromUtf8(field).c_str()), 0) << field;
  EXPECT_EQ(Text(arcs, u"rdCtg", 1), u"国道");
  EXPECT_EQ(Int(arcs, u"lanes", 2), 1);
  // In degrees again, within the tile's 4096th (about 0.15 m, 2e-6 degrees).
  const OrvArcRecord* first = layer->GetArc(1, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_GE(first->PointCount, 2);
  // One step of the tile grid is 360 / 65536 / 4096, about 1.3e-6 degrees of longitude, so 3e-6
  // allows for the rounding and little more.
  EXPECT_NEAR(first->AP[0], 139.7670, 3e-6);
  EXPECT_NEAR(first->AP[1], 35.6810, 3e-6);
  EXPECT_EQ(*layer->GetKindTitle(kOrvKindArc), u"roads");
  EXPECT_EQ(layer->GetTitle(), u"16-58211-25806");
  // A local source keeps its tile and gets the GeoJSON beside it; the layer
  // is saved as the key's ".nav".
  EXPECT_TRUE(TestScratch::Exists(tile));
  EXPECT_TRUE(TestScratch::Exists(dir().Path("src-16/16-58211-25806.geojson")));
  OrvLayer saved;
  int code = 0;
  // Opening the saved file again shows that the ".nav" is a complete layer and not merely present.
  ASSERT_GT(saved.OpenFile(job.savePath, &code, nullptr), 0);
  EXPECT_EQ(saved.GetCount(kOrvKindArc, 0), 2);
}

TEST_F(PbfTiles, ServedTilesAreDeletedOnceReadAndNoSaveNavWritesNothing) {
  TileTestServer server;
  // The key starts with a slash, while the URL below adds "vt/..." without one because Base
  // already ends in a slash.
  server.Put("/vt/16/58211/25806.pbf", TestScratch::ReadFile(tile));
  // The "-dl" keeps the download apart from the fixture's own tile, which must not be overwritten
  // or deleted.
  const std::string target = dir().Path("src-16/16-58211-25806-dl.pbf");
  TileDownload job = Job(target, kVectorTileNoSaveNav);
  job.url = server.Base() + u"vt/16/58211/25806.pbf";
  job.onFinished = VectorTileToLayer;
  // The worker downloads to the target path and then runs onFinished; the answer of that step
  // becomes both the return value and the job's status.
  EXPECT_EQ(TileDownloadWorker(job), kVectorTileBuilt);
  EXPECT_EQ(job.status, kVectorTileBuilt);
  std::unique_ptr<OrvLayer> layer(static_cast<OrvLayer*>(job.result));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 2);
  // Without the local source flag the tile and its GeoJSON are working files and go once the layer
  // is built. The ".nav" is absent for another reason, the no-save option.
  EXPECT_FALSE(TestScratch::Exists(target));
  EXPECT_FALSE(TestScratch::Exists(dir().Path("src-16/16-58211-25806-dl.geojson")));
  EXPECT_FALSE(TestScratch::Exists(dir().Path("src-16/16-58211-25806.nav")));
  // The layer still carries the save path as its name, although nothing was written there.
  EXPECT_EQ(layer->GetPathName(), job.savePath);

  // A 404 keeps its status; nothing runs the completion step.
  TileDownload missing = Job(dir().Path("src-16/gone.pbf"), 0);
  missing.url = server.Base() + u"vt/16/1/1.pbf";
  missing.onFinished = VectorTileToLayer;
  missing.retries = 0;
  EXPECT_EQ(TileDownloadWorker(missing), 404);
  EXPECT_EQ(missing.result, nullptr);
}

TEST_F(PbfTiles, WithoutAFetchRunningOrADamagedTileNothingIsBuilt) {
  g_vectorTileFetchRunning = 0;
  // The tile and options are ones that build a layer in another test, so the cleared flag alone
  // accounts for the answer.
  TileDownload idle = Job(tile, kVectorTileLocalSource);
  EXPECT_EQ(VectorTileToLayer(idle), kVectorTileNoFetch);
  g_vectorTileFetchRunning = 1;
  TileDownload empty = Job("", 0);
  EXPECT_EQ(VectorTileToLayer(empty), kVectorTileNoData);

  // Truncated tiles, flipped bytes, huge claimed lengths and counts: each is
  // refused or read, never a crash, never more than the tile held.
  const std::string bytes = TestScratch::ReadFile(tile);
  // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
  std::mt19937 random(62);
  // The lengths are given because these are bytes and not texts: the strings hold exactly 6 and 4
  // of them.
  std::vector<std::string> hostile = {std::string(), std::string("\x1a\xff\xff\xff\xff\x0f", 6),
                                      std::string("\x1a\x05\x0a\x01", 4), bytes.substr(0, bytes.size() / 2)};
  for (int i = 0; i < 5; ++i) {
    std::string mutated = bytes;
    // Eight random writes change at most eight bytes, since two may fall on one place or write the
    // value already there.
    for (int k = 0; k < 8; ++k) mutated[random() % mutated.size()] = static_cast<char>(random() & 0xFF);
    hostile.push_back(mutated);
  }
  for (size_t i = 0; i < hostile.size(); ++i) {
    const std::string path = Put("bad-16/16-58211-25806-" + std::to_string(i) + ".pbf", hostile[i]);
    // The no-save option matters here: each job has the same save path.
    TileDownload job = Job(path, kVectorTileLocalSource | kVectorTileNoSaveNav);
    const int answer = VectorTileToLayer(job);
    std::unique_ptr<OrvLayer> layer(static_cast<OrvLayer*>(job.result));
    // Damage may leave a readable tile, so both answers pass; any other status, such as that of an
    // idle fetch, fails.
    EXPECT_TRUE(answer == kVectorTileBuilt || answer == kVectorTileUnreadable) << i << " " << answer;
    if (layer) EXPECT_LE(layer->GetCount(kOrvKindArc, 0) + layer->GetCount(kOrvKindPoint, 0), 3) << i;
  }

  // Without a GDAL runner a ".pbf" cannot be read.
  SetVectorTileGdal(nullptr);
  // The undamaged tile again, so the missing runner is the one difference from a job that builds.
  TileDownload noGdal = Job(tile, kVectorTileLocalSource);
  EXPECT_EQ(VectorTileToLayer(noGdal), kVectorTileUnreadable);
}

// A tile is remembered by its exact address: after one is added, the same address with "HTTP" in
// capitals is still unknown.
TEST(VectorTileMemory, TheBackgroundRemembersMissingTiles) {
  OrvCJBK background;
  EXPECT_EQ(background.IsMissingVectorTile(u"http://a/1.geojson"), 0);
  background.AddMissingVectorTile(u"http://a/1.geojson");
  EXPECT_EQ(background.IsMissingVectorTile(u"http://a/1.geojson"), 1);
  EXPECT_EQ(background.IsMissingVectorTile(u"HTTP://a/1.geojson"), 0);
}

}  // namespace
