// The token-based GeoJSON reader: the layer it builds beside the streaming
// reader's, members in any order, properties after geometries, object and
// array properties, positions without y, documents that are no feature
// collection, and cut texts.
#include "exchange/geojson_token_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

namespace {

// Sends a JSON text through a real file: Read writes it to the scratch directory, imports it, and
// hands back the detached layer, or an empty pointer when the reader made none. Collection
// supplies the outer object, so a test spells out just its features.
class GeoJsonTokenImportTest : public ::testing::Test {
 protected:
  // The reader type is a template parameter so that one text can go through both readers and the
  // two layers be compared. Naming none picks the token reader.
  template <class Reader = GeoJsonImportZZ>
  std::unique_ptr<OrvLayer> Read(const std::string& text, int* result = nullptr, QyProgress* progress = nullptr) {
    const std::string path = scratch.Path("in.geojson");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it. Binary mode keeps the bytes as given on platforms that translate
    // line ends.
    std::ofstream(path, std::ios::binary) << text;
    Reader reader;
    const int answer = reader.ImportFile(plat::FromUtf8(path), progress);
    if (result) *result = answer;
    // The reader is a local and dies on return; the layer has to be detached from it first, and
    // the unique_ptr then owns it.
    return std::unique_ptr<OrvLayer>(reader.DetachLayer());
  }
  static std::string Collection(const std::string& features) {
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
  }
  TestScratch scratch;
};

// A missing field gives a marker text, so a failed comparison shows that the column is absent and
// a negative index never reaches CellText.
std::u16string Cell(OrvLayer& layer, int kind, const char16_t* field, int record) {
  OrvDb* db = layer.GetKindDb(kind);
  const int index = db->FindField(field);
  return index < 0 ? u"<no field>" : db->CellText(index, record);
}

TEST_F(GeoJsonTokenImportTest, BuildsTheLayerTheStreamingReaderBuilds) {
  // One feature for each shape that splits up: a polygon with a hole, two lines with and without
  // z, two points with z, and two separate polygons. "n" stands on the first feature alone.
  const std::string text = Collection(
      R"({"type":"Feature","properties":{"name":"区画","n":3},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[2,4],[4,4],[4,2],[2,2]]]}},)"
      R"({"type":"Feature","properties":{"name":"線"},"geometry":{"type":"MultiLineString","coordinates":[[[0,0,1],[1,1,2]],[[2,2],[3,3]]]}},)"
      R"({"type":"Feature","properties":{"name":"点"},"geometry":{"type":"MultiPoint","coordinates":[[139.5,35.5,7],[139.6,35.6,8]]}},)"
      R"({"type":"Feature","properties":{"name":"島"},"geometry":{"type":"MultiPolygon","coordinates":[[[[20,0],[30,0],[30,10],[20,0]]],[[[40,0],[50,0],[50,10],[40,0]]]]}})");
  auto tokens = Read(text);
  auto stream = Read<GeoJsonImport>(text);
  ASSERT_TRUE(tokens && stream);
  for (int kind : {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint, kOrvKindArcUnion, kOrvKindPolygonUnion,
                   kOrvKindPointUnion})
    EXPECT_EQ(tokens->GetCount(kind, 0), stream->GetCount(kind, 0)) << kind;
  // Record numbers start at 1, so the count itself is the last number visited.
  for (int n = 1; n <= stream->GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* a = tokens->GetArc(n, 0);
    const OrvArcRecord* b = stream->GetArc(n, 0);
    ASSERT_TRUE(a && b);
    // Has to be fatal: the loop below takes its bound from the streaming reader's arc and indexes
    // both arcs with it.
    ASSERT_EQ(a->PointCount, b->PointCount);
    for (int i = 0; i < 3 * b->PointCount; ++i) EXPECT_DOUBLE_EQ(a->AP[i], b->AP[i]) << n;
  }
  for (int n = 1; n <= stream->GetCount(kOrvKindPolygon, 1); ++n) {
    EXPECT_EQ(tokens->GetPolygon(n, 0)->PAR, stream->GetPolygon(n, 0)->PAR);
    // The mask limits the comparison to the hole bit; other flag bits may differ between the
    // readers.
    EXPECT_EQ(tokens->GetPolygon(n, 0)->Flag & kOrvFlagHole, stream->GetPolygon(n, 0)->Flag & kOrvFlagHole);
    EXPECT_EQ(Cell(*tokens, kOrvKindPolygon, u"name", n), Cell(*stream, kOrvKindPolygon, u"name", n));
  }
  // Point 2 is the second position of the MultiPoint, [139.6,35.6,8]. Its own z and the feature's
  // name must both arrive there, as the parts of a multi geometry share the feature's attributes.
  EXPECT_DOUBLE_EQ(tokens->GetPoint(2, 0)->P[2], 8);
  EXPECT_EQ(Cell(*tokens, kOrvKindPoint, u"name", 2), u"点");
  // Bare values are kept as numeric texts.
  OrvDb* polygons = tokens->GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(polygons->GetField(polygons->FindField(u"n"))->Type, kOrvFieldNumeric);
  EXPECT_EQ(Cell(*tokens, kOrvKindPolygon, u"n", 1), u"3");
}

TEST_F(GeoJsonTokenImportTest, PropertiesAfterTheGeometryObjectAndArrayValues) {
  // In the first feature the geometry comes before the properties, so the arc's attributes become
  // known after its coordinates have been passed.
  auto layer = Read(Collection(
      R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]},"properties":{"late":"yes"}},)"
      R"({"type":"Feature","properties":{"p":{"a":1,"b":"x"},"list":[1,"x",true]},"geometry":{"type":"Point","coordinates":[5,6]}})"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(Cell(*layer, kOrvKindArc, u"late", 1), u"yes");
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  // An object value makes no field of its own. Its members become fields under their bare names,
  // so "p" is absent while "a" and "b" exist.
  EXPECT_LT(points->FindField(u"p"), 0);
  ASSERT_GE(points->FindField(u"a"), 0);
  EXPECT_EQ(points->GetField(points->FindField(u"a"))->Type, kOrvFieldNumeric);
  // Quoted "x" gives a field of type 0, where the bare 1 in "a" gave a numeric one.
  EXPECT_EQ(points->GetField(points->FindField(u"b"))->Type, 0);
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"a", 1), u"1");
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"b", 1), u"x");
  // Array elements are joined with a comma and a space; the string loses its quotes and the bare
  // true keeps its spelling.
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"list", 1), u"1, x, true");
}

// Strings reach the layer with their JSON escapes decoded once, in keys,
// values, array elements and the layer name alike.
TEST_F(GeoJsonTokenImportTest, EscapesAreDecodedOnce) {
  // These are raw strings, so the backslashes belong to the JSON. In the expected values below,
  // the C++ compiler resolves the escapes instead.
  auto layer = Read(R"({"type":"FeatureCollection","name":"a\u00e9\\b","features":[)"
                    R"({"type":"Feature","properties":{"path":"C:\\photos\\a.jpg","q\"k":"say \"hi\"\/",)"
                    R"("lit":"a\\nb","nl":"a\nb","list":["x\ty","\ud83d\ude00"]},)"
                    R"("geometry":{"type":"Point","coordinates":[5,6]}}]})");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetTitle(), u"a\u00e9\\b");
  // The JSON holds doubled backslashes and the cell single ones. A second decoding would take the
  // remaining backslash before "a.jpg" for the start of another escape.
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"path", 1), u"C:\\photos\\a.jpg");
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"q\"k", 1), u"say \"hi\"/");
  // "lit" and "nl" tell one decoding from two: the first must stay a backslash followed by the
  // letter n, the second must become a real line feed.
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"lit", 1), u"a\\nb");
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"nl", 1), u"a\nb");
  EXPECT_EQ(Cell(*layer, kOrvKindPoint, u"list", 1), u"x\ty, \U0001F600");
}

TEST_F(GeoJsonTokenImportTest, PositionsAndGeometryShapes) {
  // A position with only an x is left out; one without z keeps the z of
  // the position before it; coordinates before the type add nothing.
  auto layer = Read(Collection(
      R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0,5],[7],[2,2],[3,3,1]]}},)"
      R"({"type":"Feature","properties":{},"geometry":{"coordinates":[1,2],"type":"Point"}})"));
  ASSERT_TRUE(layer);
  // The second feature names its type after its coordinates, so [1,2] leaves no point behind.
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 0);
  const OrvArcRecord* arc = layer->GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->PointCount, 3);
  // Four positions go in and three come out: [7] is dropped, [2,2] takes z 5 from [0,0,5], and
  // [3,3,1] brings its own z.
  const double expected[9] = {0, 0, 5, 2, 2, 5, 3, 3, 1};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(arc->AP[i], expected[i]) << i;
}

TEST_F(GeoJsonTokenImportTest, DocumentsThatGiveNoLayer) {
  // The fifth text holds a complete point but leaves the array and the root open, and still gives
  // nothing. The sixth ends inside a string. The last is well formed but has no feature to build
  // from.
  const std::string cases[] = {
      "",
      "   ",
      R"({"type":"Topology","objects":{},"arcs":[]})",
      R"({"type":"FeatureCollection","features":{}})",
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,2]}})",
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"a":"open}}]})",
      R"({"type":"FeatureCollection","features":[]})",
  };
  for (const std::string& text : cases) {
    // Starting from -1 shows that the 0 checked below came from the import.
    int result = -1;
    EXPECT_FALSE(Read(text, &result)) << text;
    EXPECT_EQ(result, 0) << text;
  }
}

TEST_F(GeoJsonTokenImportTest, CutTextsEndWithoutFault) {
  const std::string text = Collection(
      R"({"type":"Feature","properties":{"p":{"q":[1,{"r":2}]},"s":"t"},"geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]]]}},)"
      R"({"type":"Feature","geometry":{"type":"Point","coordinates":[[[]]]},"properties":[]})");
  // The bound includes text.size(), so the uncut text is read too. Each shorter prefix lacks at
  // least the closing brace of the root and must answer 0. The whole text answers 1, although its
  // second feature has empty nested arrays for a point and an array for properties.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    int result = -1;
    auto layer = Read(text.substr(0, cut), &result);
    EXPECT_EQ(result, cut == text.size() ? 1 : 0) << cut;
  }
}

// The name of the document becomes the layer's title; the CRS name is read.
TEST_F(GeoJsonTokenImportTest, NameAndCrs) {
  auto layer = Read(
      R"({"type":"FeatureCollection","name":"測量","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::6677"}},)"
      R"("features":[{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[-30000,-10000]}}]})");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetTitle(), u"測量");
  // EPSG 6677 is a projected system measured in metres, so the layer must not count as one in
  // degrees.
  EXPECT_FALSE(layer->IsDegrees());
}

// Records the stage texts and labels a read shows.
class StageTexts : public QyProgress {
 public:
  // A null text is recorded as an empty one, because a string cannot be built from a null pointer.
  // The prefix keeps the two kinds of call apart while one list preserves their common order.
  void SetText(const char16_t* text) override { lines.push_back(u"text: " + std::u16string(text ? text : u"")); }
  void SetLabel1(const char16_t* text) override { lines.push_back(u"label: " + std::u16string(text ? text : u"")); }
  std::vector<std::u16string> lines;
};

TEST_F(GeoJsonTokenImportTest, TheStagesAreNamedWithTheSourceAndTheTokenCounts) {
  const std::string text = Collection(R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,2]}})");
  StageTexts stages;
  int result = 0;
  auto layer = Read(text, &result, &stages);
  ASSERT_TRUE(layer);
  // The labels carry the full path, whereas the stage texts carry just the file name.
  const std::u16string path = scratch.Wide("in.geojson");
  // The document has 18 tokens: the root, its two keys and their values, the
  // feature with its three keys and their values, the point's two keys, its
  // type, its array and the two numbers.
  const std::vector<std::u16string> expected = {
      u"text: in.geojson parsing...",
      u"text: in.geojson reading...",
      u"label: " + path + u" reading  18 tokens...",
      u"text: in.geojson constructing...",
      u"label: " + path + u" constructing  18 tokens...",
  };
  std::vector<std::u16string> seen;
  // Lines that do not mention the file are dropped, so the comparison covers the order and wording
  // of the lines that name it.
  for (const std::u16string& line : stages.lines)
    if (line.find(u"in.geojson") != std::u16string::npos) seen.push_back(line);
  EXPECT_EQ(expected, seen);
  // A text that does not tokenize says so with its path and the tokenizer's answer.
  StageTexts failing;
  EXPECT_FALSE(Read("{\"ty", &result, &failing));  // a text cut inside a string
  bool named = false;
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test. The number after the bracket is left open.
  for (const std::u16string& line : failing.lines)
    named = named || line.rfind(u"label: " + path + u"  parsing failed[", 0) == 0;
  EXPECT_TRUE(named);
}

}  // namespace
