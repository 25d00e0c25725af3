// Reading GeoJSON into a layer: objects, holes, unions, fields and their
// types and marks, member order, number kinds, axis order, the extent, and
// files written by ogr2ogr.
#include "exchange/geojson_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "ogr_table.h"

namespace {

struct Imported {
  int result = 0;
  std::unique_ptr<OrvLayer> layer;
};

class GeoJsonImportTest : public ::testing::Test {
 protected:
  Imported ImportText(const std::string& text, QyProgress* progress = nullptr, const std::string& name = "in.geojson") {
    const std::string path = scratch.Path(name);
    std::ofstream(path, std::ios::binary) << text;
    GeoJsonImport importer;
    Imported out;
    out.result = importer.ImportFile(plat::FromUtf8(path), progress);
    out.layer.reset(importer.DetachLayer());
    return out;
  }
  static std::string Feature(const std::string& geometry, const std::string& properties = "{}") {
    return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":)" + geometry + "}";
  }
  static std::string Collection(const std::string& features) {
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
  }
  TestScratch scratch;
};

std::u16string Text(OrvLayer& layer, int kind, const char16_t* field, int record) {
  OrvDb* db = layer.GetKindDb(kind);
  const int index = db->FindField(field);
  return index < 0 ? u"<no field>" : db->CellText(index, record);
}

TEST_F(GeoJsonImportTest, PointWithTextPropertyAndTitle) {
  auto in = ImportText(Collection(Feature(R"({"type":"Point","coordinates":[139,35]})", R"({"name":"駅"})")),
                       nullptr, "stations.geojson");
  ASSERT_EQ(in.result, 1);
  OrvPointRecord* p = in.layer->GetPoint(1, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->P[0], 139);
  EXPECT_DOUBLE_EQ(p->P[1], 35);
  OrvDb* db = in.layer->GetKindDb(kOrvKindPoint);
  const int field = db->FindField(u"name");
  ASSERT_GE(field, 0);
  EXPECT_EQ(db->GetField(field)->Type, 0);
  EXPECT_EQ(db->GetField(field)->Qdisp, 1);
  EXPECT_EQ(db->CellText(field, 1), u"駅");
  EXPECT_EQ(in.layer->GetTitle(), u"stations");
  EXPECT_EQ(in.layer->GetParam(u"@GEOJSON"), u"stations.geojson");
  EXPECT_TRUE(in.layer->IsDegrees());
  EXPECT_EQ(in.layer->GetBlock().JGD, 2);
}

TEST_F(GeoJsonImportTest, ByteOrderMarkAndCommentsAreSkipped) {
  const std::string body = "// a comment\n" + Collection("/* one */" + Feature(R"({"type":"Point","coordinates":[1,2]})"));
  auto plain = ImportText(body);
  auto marked = ImportText("\xEF\xBB\xBF" + body);
  EXPECT_EQ(plain.result, 1);
  EXPECT_EQ(marked.result, 1);
  EXPECT_EQ(marked.layer->GetCount(kOrvKindPoint, 0), 1);
}

TEST_F(GeoJsonImportTest, InvalidTextOrNoObjectsGivesNoLayer) {
  for (const std::string& text : {std::string("{\"type\":"), std::string("[1,2]"), Collection(""),
                                 Collection(Feature("null")),
                                 Collection(Feature(R"({"type":"point","coordinates":[1,2]})")),
                                 Collection(R"({"type":"feature","geometry":{"type":"Point","coordinates":[1,2]}})"),
                                 Collection(Feature(R"({"type":"LineString","coordinates":[[1,2]]})"))}) {
    auto in = ImportText(text);
    EXPECT_EQ(in.result, 0) << text;
    EXPECT_EQ(in.layer, nullptr) << text;
  }
}

TEST_F(GeoJsonImportTest, IdComesFirstAndMembersKeepDocumentOrder) {
  const std::string feature = R"({"type":"Feature","id":7,"properties":{"b":1,"a":"x","b":2},)"
                              R"("geometry":{"type":"Point","coordinates":[1,2]}})";
  auto in = ImportText(Collection(feature));
  ASSERT_EQ(in.result, 1);
  OrvDb* db = in.layer->GetKindDb(kOrvKindPoint);
  ASSERT_EQ(db->GetFieldCount(), 3);
  EXPECT_EQ(std::u16string(db->GetFieldName(0)), u"id");
  EXPECT_EQ(std::u16string(db->GetFieldName(1)), u"b");
  EXPECT_EQ(std::u16string(db->GetFieldName(2)), u"a");
  EXPECT_EQ(db->GetField(0)->Type, 1);
  EXPECT_EQ(db->GetCellInt(0, 1, 0), 7);
  EXPECT_EQ(db->GetCellInt(1, 1, 0), 2);
}

// GeoJSON positions are always longitude (easting) first: a "crs" naming
// EPSG:4326, in either form, swaps nothing, as in GDAL's reading.
TEST_F(GeoJsonImportTest, AxisOrderIsLongitudeFirstWhateverTheCrs) {
  const std::string features = Feature(R"({"type":"Point","coordinates":[139,35]})");
  struct Case {
    const char* name;
    double x, y;
  } cases[] = {{"EPSG:4326", 139, 35},
               {"urn:ogc:def:crs:EPSG::4326", 139, 35},
               {"urn:ogc:def:crs:OGC:1.3:CRS84", 139, 35}};
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":")") +
                             c.name + R"("}},"features":[)" + features + "]}";
    auto in = ImportText(text);
    ASSERT_EQ(in.result, 1) << c.name;
    EXPECT_DOUBLE_EQ(in.layer->GetPoint(1, 0)->P[0], c.x) << c.name;
    EXPECT_DOUBLE_EQ(in.layer->GetPoint(1, 0)->P[1], c.y) << c.name;
  }
}

// The "crs" decides the layer's system: a code the EPSG table knows makes a
// plane or Web Mercator layer on its datum, with the 10-unit minimum extent
// of a layer that is not in degrees; other names leave JGD2011 degrees.
TEST_F(GeoJsonImportTest, TheCrsNameSetsTheLayersSystem) {
  struct Case {
    const char* name;
    int epsg;
    bool degrees;
  } cases[] = {{"EPSG:6677", 6677, false},
               {"urn:ogc:def:crs:EPSG::2451", 2451, false},
               {"EPSG:3857", 3857, true},
               // WGS 84 degrees stay WGS 84's.
               {"urn:ogc:def:crs:OGC:1.3:CRS84", 4326, true},
               {"EPSG:99999", 6668, true}};
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":")") +
                             c.name + R"("}},"features":[)" +
                             Feature(R"({"type":"Point","coordinates":[-12000.5,35000.25]})") + "]}";
    auto in = ImportText(text);
    ASSERT_EQ(in.result, 1) << c.name;
    EXPECT_EQ(CoordBlockToEpsg(in.layer->GetBlock()), c.epsg) << c.name;
    EXPECT_EQ(in.layer->IsDegrees() != 0, c.degrees) << c.name;
    QyDRect extent;
    ASSERT_EQ(in.layer->CoordInfo::GetBoundingRect(&extent), 1) << c.name;
    EXPECT_NEAR(extent.Width(), c.degrees ? 1.0 / 3600 : 10.0, 1e-9) << c.name;
    EXPECT_NEAR(extent.CenterX(), -12000.5, 1e-9) << c.name;
  }
}

TEST_F(GeoJsonImportTest, PolygonWithHole) {
  const std::string polygon = R"({"type":"Polygon","coordinates":[[[0,0],[0,10],[10,10],[10,0],[0,0]],)"
                              R"([[2,2],[4,2],[4,4],[2,4],[2,2]]]})";
  auto in = ImportText(Collection(Feature(polygon, R"({"code":"A"})")));
  ASSERT_EQ(in.result, 1);
  EXPECT_EQ(in.layer->GetCount(kOrvKindArc, 0), 2);
  OrvPolygonRecord* outer = in.layer->GetPolygon(1, 0);
  OrvPolygonRecord* hole = in.layer->GetPolygon(2, 0);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(outer->Flag & kOrvFlagHole, 0u);
  EXPECT_EQ(hole->Flag & kOrvFlagHole, kOrvFlagHole);
  EXPECT_EQ(hole->PAR, 1);
  EXPECT_EQ(Text(*in.layer, kOrvKindPolygon, u"code", 1), u"A");
  EXPECT_EQ(Text(*in.layer, kOrvKindPolygon, u"code", 2), u"");
}

TEST_F(GeoJsonImportTest, MultiPartGeometriesBecomeUnions) {
  const std::string features =
      Feature(R"({"type":"MultiPoint","coordinates":[[1,1],[2,2],[3,3]]})", R"({"v":2.5,"t":"a\\nb"})") + "," +
      Feature(R"({"type":"MultiPolygon","coordinates":[[[[0,0],[0,1],[1,1],[0,0]]]]})") + "," +
      Feature(R"({"type":"LineString","coordinates":[[0,0],[1,1]]})", R"({"t":"a\\nb"})");
  auto in = ImportText(Collection(features));
  ASSERT_EQ(in.result, 1);
  EXPECT_EQ(in.layer->GetCount(kOrvKindPoint, 0), 3);
  OrvDb* points = in.layer->GetKindDb(kOrvKindPoint);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_DOUBLE_EQ(points->GetCellDouble(points->FindField(u"v"), r, 0), 2.5);
    EXPECT_EQ(points->CellText(points->FindField(u"t"), r), u"a\\nb");
  }
  // Arc 1 is the multi-polygon's ring; the line is arc 2.
  EXPECT_EQ(Text(*in.layer, kOrvKindArc, u"t", 2), u"a\\nb");
  QyArray<int> members;
  EXPECT_EQ(in.layer->GetAuxMembers(kOrvKindPoint, 1, members), 3);
  QyArray<int> polygonMembers;
  EXPECT_EQ(in.layer->GetAuxMembers(kOrvKindPolygon, 1, polygonMembers), 1);
}

TEST_F(GeoJsonImportTest, MissingOrdinatesComeFromThePreviousPosition) {
  auto in = ImportText(Collection(Feature(R"({"type":"LineString","coordinates":[[1,2,5],[3,4],[5,"x"]]})")));
  ASSERT_EQ(in.result, 1);
  OrvArcRecord* arc = in.layer->GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->PointCount, 2);
  EXPECT_DOUBLE_EQ(arc->AP[5], 5);
}

TEST_F(GeoJsonImportTest, ValueKindsMakeFieldTypes) {
  const std::string first = Feature(R"({"type":"Point","coordinates":[1,2]})",
                                    R"({"Name":"a","n":3,"big":-2147483640,"max":2147483647,"flag":true,)"
                                    R"("list":["x",[1,2],{"k":3.5}],"gone":null,"homepageURL":"h","iconUrl":"i","_color":"c"})");
  const std::string second = Feature(R"({"type":"Point","coordinates":[3,4]})", R"({"name":"b","n":2.5})");
  auto in = ImportText(Collection(first + "," + second));
  ASSERT_EQ(in.result, 1);
  OrvDb* db = in.layer->GetKindDb(kOrvKindPoint);
  struct Expected {
    const char16_t* name;
    int type;
  } fields[] = {{u"Name", 0}, {u"n", 4}, {u"big", 4}, {u"max", 1}, {u"flag", 5}, {u"list", 0}};
  for (const Expected& e : fields) {
    const int f = db->FindField(e.name);
    ASSERT_GE(f, 0);
    EXPECT_EQ(db->GetField(f)->Type, e.type);
  }
  EXPECT_EQ(db->FindField(u"gone"), -1);
  EXPECT_EQ(db->CellText(db->FindField(u"name"), 2), u"b");
  // The integer field of "n" became a real one when 2.5 came, keeping both.
  EXPECT_DOUBLE_EQ(db->GetCellDouble(db->FindField(u"n"), 1, 0), 3);
  EXPECT_DOUBLE_EQ(db->GetCellDouble(db->FindField(u"n"), 2, 0), 2.5);
  EXPECT_EQ(db->CellText(db->FindField(u"list"), 1), u"x 1 2 3.50000000000000");
  EXPECT_EQ(db->GetCellInt(db->FindField(u"max"), 1, 0), 2147483647);
  EXPECT_EQ(db->GetCellInt(db->FindField(u"flag"), 1, 0), 1);
  EXPECT_TRUE(db->GetField(db->FindField(u"homepageURL"))->DispFlags & kOrvDispRelation);
  EXPECT_FALSE(db->GetField(db->FindField(u"iconUrl"))->DispFlags & kOrvDispRelation);
  EXPECT_FALSE(db->GetField(db->FindField(u"_color"))->DispFlags & kOrvDispRelation);
  EXPECT_EQ(db->GetField(db->FindField(u"_color"))->Qdisp, 0);
}

// A field keeps the type its first value gave it unless a later value
// would lose digits there: an integer field widens to a 64-bit one for an
// integer beyond 32 bits and to a real one for a fraction; a real that
// meets a text field is written with all its digits; integers a double
// cannot hold exactly (beyond 2^53) make 64-bit fields.
TEST_F(GeoJsonImportTest, FieldsWidenWhereAValueWouldLoseDigits) {
  const std::string points[] = {
      R"({"u":3000000000,"huge":123456789012345678901234567890,"neg":-9000000000,"exact":9007199254740993,)"
      R"("grows":7,"wider":1,"text":"abc"})",
      R"({"grows":8,"wider":-9007199254740995,"text":0.1234567890123})",
      R"({"grows":4294967289,"text":12})",
      R"({"grows":-0.75})",
  };
  std::string features;
  for (const std::string& p : points)
    features += (features.empty() ? "" : ",") + Feature(R"({"type":"Point","coordinates":[1,2]})", p);
  auto in = ImportText(Collection(features));
  ASSERT_EQ(in.result, 1);
  OrvDb* db = in.layer->GetKindDb(kOrvKindPoint);
  auto type = [&](const char16_t* name) { return db->GetField(db->FindField(name))->Type; };
  auto wide = [&](const char16_t* name, int record) { return db->GetCellInt64(db->FindField(name), record, 0); };
  EXPECT_EQ(type(u"u"), kOrvFieldInteger64);
  EXPECT_EQ(wide(u"u", 1), 3000000000LL);
  EXPECT_EQ(type(u"neg"), 4);  // a double holds it exactly
  EXPECT_DOUBLE_EQ(db->GetCellDouble(db->FindField(u"neg"), 1, 0), -9e9);
  EXPECT_EQ(type(u"huge"), 4);
  EXPECT_DOUBLE_EQ(db->GetCellDouble(db->FindField(u"huge"), 1, 0), 1.2345678901234568e29);
  EXPECT_EQ(type(u"exact"), kOrvFieldInteger64);
  EXPECT_EQ(wide(u"exact", 1), 9007199254740993LL);
  EXPECT_EQ(type(u"wider"), kOrvFieldInteger64);
  EXPECT_EQ(wide(u"wider", 1), 1);
  EXPECT_EQ(wide(u"wider", 2), -9007199254740995LL);
  EXPECT_EQ(type(u"grows"), 4);
  const double grows[] = {7, 8, 4294967289.0, -0.75};
  for (int r = 1; r <= 4; ++r) EXPECT_DOUBLE_EQ(db->GetCellDouble(db->FindField(u"grows"), r, 0), grows[r - 1]);
  EXPECT_EQ(type(u"text"), 0);
  EXPECT_EQ(db->CellText(db->FindField(u"text"), 2), u"0.1234567890123");
  EXPECT_EQ(db->CellText(db->FindField(u"text"), 3), u"12");
}

// Texts arrive as the JSON parser decoded them, once: escaped backslashes
// stay backslashes (Windows paths), an escaped line break is a line break.
TEST_F(GeoJsonImportTest, EscapesAreDecodedOnce) {
  const std::string properties =
      R"({"path":"C:\\photos\\a.jpg","off":"50\\ off","lit":"a\\nb","nl":"a\nb","all":"q\"\/\b\f\r\t\u00e9\ud83d\ude00"})";
  for (const std::string geometry :
       {R"({"type":"Point","coordinates":[1,2]})", R"({"type":"MultiPoint","coordinates":[[1,2]]})"}) {
    auto in = ImportText(Collection(Feature(geometry, properties)));
    ASSERT_EQ(in.result, 1);
    EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"path", 1), u"C:\\photos\\a.jpg") << geometry;
    EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"off", 1), u"50\\ off") << geometry;
    EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"lit", 1), u"a\\nb") << geometry;
    EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"nl", 1), u"a\nb") << geometry;
    EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"all", 1), u"q\"/\b\f\r\t\u00e9\U0001F600") << geometry;
  }
}

// A GeometryCollection is read as the parts of multi-part geometries: its
// points, lines and polygons (nested collections and Multi* members
// included) each carry the feature's attributes and make one union per
// kind.
TEST_F(GeoJsonImportTest, GeometryCollectionMembersBecomeParts) {
  const std::string collection =
      R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]},)"
      R"({"type":"LineString","coordinates":[[0,0],[1,1]]},)"
      R"({"type":"GeometryCollection","geometries":[{"type":"MultiPoint","coordinates":[[3,4],[5,6]]},)"
      R"({"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[0,0]],[[0.2,0.5],[0.3,0.6],[0.2,0.6],[0.2,0.5]]]}]},)"
      R"({"type":"Bogus","coordinates":[1,2]}]})";
  auto in = ImportText(Collection(Feature(collection, R"({"name":"c"})")));
  ASSERT_EQ(in.result, 1);
  EXPECT_EQ(in.layer->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(in.layer->GetCount(kOrvKindPolygon, 1), 2);  // the outer polygon and its hole
  ASSERT_NE(in.layer->GetPolygon(2, 0), nullptr);
  EXPECT_EQ(in.layer->GetPolygon(2, 0)->Flag & kOrvFlagHole, kOrvFlagHole);
  EXPECT_EQ(in.layer->GetCount(kOrvKindArc, 0), 3);      // the line and the two rings
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"name", r), u"c");
  EXPECT_DOUBLE_EQ(in.layer->GetPoint(3, 0)->P[0], 5);
  EXPECT_EQ(Text(*in.layer, kOrvKindArc, u"name", 1), u"c");
  EXPECT_EQ(Text(*in.layer, kOrvKindPolygon, u"name", 1), u"c");
  struct Union {
    int kind, members;
  } unions[] = {{kOrvKindPoint, 3}, {kOrvKindArc, 1}, {kOrvKindPolygon, 1}};
  for (const Union& u : unions) {
    QyArray<int> members;
    EXPECT_EQ(in.layer->GetAuxMembers(u.kind, 1, members), u.members) << u.kind;
    EXPECT_EQ(in.layer->GetAuxRecord(u.kind, 2, 0), nullptr) << u.kind;
  }
}

TEST_F(GeoJsonImportTest, SinglePointExtentIsOneArcSecond) {
  auto in = ImportText(Collection(Feature(R"({"type":"Point","coordinates":[139,35]})")));
  ASSERT_EQ(in.result, 1);
  QyDRect extent;
  ASSERT_EQ(in.layer->CoordInfo::GetBoundingRect(&extent), 1);
  EXPECT_NEAR(extent.Width(), 1.0 / 3600, 1e-12);
  EXPECT_NEAR(extent.Height(), 1.0 / 3600, 1e-12);
  EXPECT_NEAR(extent.CenterX(), 139, 1e-12);
  EXPECT_NEAR(extent.CenterY(), 35, 1e-12);
}

class CancelAt : public QyProgress {
 public:
  explicit CancelAt(int64_t at) : at_(at) {}
  // The features' count reaches the value exactly; the reading's byte
  // counts pass it by.
  int SetProgress(int64_t done, int64_t) override { return done == at_ ? (cancelled_ = true, 1) : 0; }
  int IsCancelled() override { return cancelled_; }

 private:
  int64_t at_;
  bool cancelled_ = false;
};

TEST_F(GeoJsonImportTest, CancelKeepsTheFeaturesReadSoFar) {
  std::string features;
  for (int i = 0; i < 20; ++i) {
    if (i) features += ",";
    features += Feature("{\"type\":\"Point\",\"coordinates\":[" + std::to_string(i) + ",1]}");
  }
  CancelAt cancel(9);
  auto in = ImportText(Collection(features), &cancel);
  ASSERT_EQ(in.result, 1);
  EXPECT_EQ(in.layer->GetCount(kOrvKindPoint, 0), 9);
}

// The file is read without a report: the progress object hears of the
// features only, before each one.
class PieceProgress : public QyProgress {
 public:
  // Answers a cancel at report number cancelAt (from 1; 0: never).
  explicit PieceProgress(size_t cancelAt) : cancelAt_(cancelAt) {}
  int SetProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    return reports.size() == cancelAt_ ? (cancelled_ = true, 1) : 0;
  }
  int IsCancelled() override { return cancelled_; }
  std::vector<std::pair<int64_t, int64_t>> reports;

 private:
  size_t cancelAt_;
  bool cancelled_ = false;
};

TEST_F(GeoJsonImportTest, ReadingReportsOnlyItsFeaturesAndACancelKeepsTheFeaturesBefore) {
  std::string features;
  for (int i = 0; i < 3; ++i) {
    if (i) features += ",";
    features += Feature("{\"type\":\"Point\",\"coordinates\":[" + std::to_string(139 + i) + ",35]}");
  }
  const std::string text = Collection(features);
  const std::vector<std::pair<int64_t, int64_t>> featureReports = {{0, 3}, {1, 3}, {2, 3}};
  PieceProgress counting(0);
  auto in = ImportText(text, &counting);
  ASSERT_EQ(in.result, 1);
  EXPECT_EQ(in.layer->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(counting.reports, featureReports);
  // A cancel before the first feature builds nothing; before the second it
  // keeps the first.
  PieceProgress first(1);
  auto none = ImportText(text, &first);
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(first.reports.size(), 1u);
  PieceProgress second(2);
  auto one = ImportText(text, &second);
  ASSERT_EQ(one.result, 1);
  EXPECT_EQ(one.layer->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(second.reports.size(), 2u);
}

// Tile mode: tile units 0 to 4096 land on the tile's rectangle, (0, 0) on
// its south-west corner; nodes and bounds follow the mapped vertices.
TEST_F(GeoJsonImportTest, TileModeMapsTileUnitsOntoTheRectangle) {
  const std::string path = scratch.Path("tile.geojson");
  std::ofstream(path, std::ios::binary) << Collection(
      Feature(R"({"type":"Point","coordinates":[2048,0]})") + "," +
      Feature(R"({"type":"LineString","coordinates":[[0,0,7],[4096,4096,8]]})"));
  GeoJsonImport importer;
  importer.SetTileTransform(QyDRect(139.0, 35.0, 139.1, 35.1), 4096, 4096);
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
  std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
  const OrvPointRecord* point = layer->GetPoint(1, 0);
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(point->P[0], 139.05, 1e-12);
  EXPECT_NEAR(point->P[1], 35.0, 1e-12);
  const OrvArcRecord* arc = layer->GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  const double expected[6] = {139.0, 35.0, 7, 139.1, 35.1, 8};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(arc->AP[i], expected[i], 1e-12) << i;
  EXPECT_NEAR(arc->Bounds[2], 139.1, 1e-12);
  QyDRect extent;
  ASSERT_EQ(layer->CoordInfo::GetBoundingRect(&extent), 1);
  EXPECT_NEAR(extent.CenterX(), 139.05, 1e-9);
  EXPECT_NEAR(extent.CenterY(), 35.05, 1e-9);
}

// GDAL writes the GeoJSON here from a CSV of WKT geometries: the features,
// their attributes and the hole arrive as GDAL wrote them.
TEST_F(GeoJsonImportTest, ReadsWhatOgr2ogrWrites) {
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr is not installed";
  std::ofstream(scratch.Path("in.csv"))
      << "WKT,name,count\n"
         "\"POINT (139.7 35.6)\",\"東京 <&>\",3\n"
         "\"LINESTRING (139 35,140 36)\",line,4\n"
         "\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))\",ring,5\n";
  const std::string command = "ogr2ogr -f GeoJSON -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO "
                              "-oo AUTODETECT_TYPE=YES '" + scratch.Path("out.geojson") + "' '" +
                              scratch.Path("in.csv") + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(scratch.Path("out.geojson")), nullptr), 1);
  std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 1);
  EXPECT_EQ(Text(*layer, kOrvKindPoint, u"name", 1), u"東京 <&>");
  EXPECT_EQ(Text(*layer, kOrvKindArc, u"name", 1), u"line");
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  ASSERT_NE(layer->GetPolygon(2, 0), nullptr);
  EXPECT_EQ(layer->GetPolygon(2, 0)->Flag & kOrvFlagHole, kOrvFlagHole);
  EXPECT_EQ(polygons->GetCellInt(polygons->FindField(u"count"), 1, 0), 5);
  EXPECT_EQ(polygons->GetField(polygons->FindField(u"count"))->Type, 1);
}

}  // namespace

// The features array is read one element at a time: strings and comments
// holding brackets, a crs after the features, "features" keys that are not
// the root's, a root "features" key given twice (the last holds), elements
// longer than one piece of the file, and broken elements or a broken rest
// of the document.
TEST_F(GeoJsonImportTest, FeaturesAreReadOneByOneWhereverTheyLie) {
  const std::string point = Feature(R"({"type":"Point","coordinates":[35,139]})",
                                    R"({"name":"a]}\"[{","features":[1,2],"note":"// not a comment"})");
  const std::string decoy = Feature(R"({"type":"Point","coordinates":[1,1]})");
  const std::string text = R"({"type":"FeatureCollection","features":[)" + decoy + "," + decoy +
                           R"(], /* ] } "features": 0 */ "features": [)" + point + ", // ] }\n" + point +
                           R"(],"crs":{"type":"name","properties":{"name":"EPSG:6677"}}})";
  auto in = ImportText(text);
  ASSERT_EQ(in.result, 1);
  ASSERT_EQ(in.layer->GetCount(kOrvKindPoint, 0), 2);
  // The crs written after the array still names the layer's system.
  EXPECT_FALSE(in.layer->IsDegrees());
  EXPECT_DOUBLE_EQ(in.layer->GetPoint(2, 0)->P[0], 35);
  EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"name", 2), u"a]}\"[{");
  EXPECT_EQ(Text(*in.layer, kOrvKindPoint, u"note", 1), u"// not a comment");

  // An element larger than a piece of the file read at a time.
  const std::string longName(5u << 20, 'x');
  auto big = ImportText(Collection(Feature(R"({"type":"Point","coordinates":[1,2]})", "{\"name\":\"" + longName + "\"}") +
                                   "," + Feature(R"({"type":"Point","coordinates":[3,4]})")));
  ASSERT_EQ(big.result, 1);
  ASSERT_EQ(big.layer->GetCount(kOrvKindPoint, 0), 2);
  EXPECT_DOUBLE_EQ(big.layer->GetPoint(2, 0)->P[0], 3);

  // A broken element, or a broken rest of the document, gives no layer.
  for (const std::string& broken :
       {Collection(Feature(R"({"type":"Point","coordinates":[1,2]})") + R"(,{"type":"Feature",,})"),
        Collection(Feature(R"({"type":"Point","coordinates":[1,2]})")) + "}", std::string(R"({"features":[{"a":1})")}) {
    auto in = ImportText(broken);
    EXPECT_EQ(in.result, 0) << broken;
  }
}

namespace {

// What RFC 8259 and 7946 allow that one writer seldom writes, read by both
// this importer and GDAL: a key given twice (its last value holds), numbers
// at and beyond a double's range, features whose geometry is null, empty or
// of no coordinates. Every feature GDAL gives a geometry becomes an object
// at GDAL's first position; every other one, and every number beyond the
// range (GDAL: infinity, here an empty value), is counted in the message.
TEST(GeoJsonRfcSweep, DuplicateKeysNumberExtremesAndEmptyGeometriesAsGdalReadsThem) {
  if (std::system("/usr/bin/python3 -c 'from osgeo import ogr' 2>/dev/null") != 0) GTEST_SKIP() << "no GDAL binding";
  auto feature = [](const std::string& geometry, const std::string& properties = R"({"a":1})") {
    return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":)" + geometry + "}";
  };
  auto collection = [](const std::vector<std::string>& features) {
    std::string out = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < features.size(); ++i) out += (i ? "," : "") + features[i];
    return out + "]}";
  };
  const std::string point = R"({"type":"Point","coordinates":[139.5,35.5]})";
  const struct {
    const char* name;
    std::string text;
    int outOfRange;  // numbers beyond a double's range
    int atInfinity;  // features GDAL places at infinity: here without a position, counted
  } cases[] = {
      {"dup_coordinates", collection({feature(R"({"type":"Point","coordinates":[1,2],"coordinates":[139.25,35.25]})")}), 0, 0},
      {"dup_type", collection({feature(R"({"type":"LineString","type":"Point","coordinates":[139.5,35.5]})")}), 0, 0},
      {"dup_geometry", collection({R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,1]},)"
                                   R"("geometry":{"type":"Point","coordinates":[139.75,35.75]}})"}),
       0, 0},
      {"dup_features", R"({"type":"FeatureCollection","features":[],"features":[)" + feature(point) + "]}", 0, 0},
      {"dup_property", collection({feature(point, R"({"a":1,"a":"last"})")}), 0, 0},
      {"huge_property", collection({feature(point, R"({"a":1E400,"b":-1e999,"c":1.7976931348623157e308})")}), 2, 0},
      {"tiny_property", collection({feature(point, R"({"a":1e-400,"b":5e-324})")}), 0, 0},
      {"huge_coordinate", collection({feature(point), feature(R"({"type":"Point","coordinates":[1E400,35]})")}), 1, 1},
      {"null_and_empty",
       collection({feature(point), feature("null"), feature(R"({"type":"Point","coordinates":[]})"),
                   feature(R"({"type":"LineString","coordinates":[]})"), feature(R"({"type":"Polygon","coordinates":[]})"),
                   feature(R"({"type":"MultiPoint","coordinates":[]})"), feature(R"({"type":"GeometryCollection","geometries":[]})")}),
       0, 0},
  };
  TestScratch scratch;
  std::string script =
      "import sys, json\nfrom osgeo import ogr, gdal\ngdal.PushErrorHandler('CPLQuietErrorHandler')\n"
      "for path in sys.argv[1:]:\n"
      "    ds = ogr.Open(path)\n"
      "    n = shaped = 0\n    first = ''\n    values = []\n"
      "    if ds is not None:\n"
      "        for f in ds.GetLayer(0):\n"
      "            n += 1\n"
      "            g = f.GetGeometryRef()\n"
      "            if g is not None and not g.IsEmpty():\n"
      "                shaped += 1\n"
      "                if not first: first = '%.17g %.17g' % g.GetPoint_2D(0)\n"
      "            for i in range(f.GetFieldCount()):\n"
      "                if f.IsFieldSetAndNotNull(i): values.append(f.GetFieldAsString(i))\n"
      "    print('%d\\t%d\\t%s\\t%s' % (n, shaped, first, '|'.join(values)))\n";
  std::ofstream(scratch.Path("read.py")) << script;
  std::string command = "/usr/bin/python3 '" + scratch.Path("read.py") + "'";
  for (const auto& c : cases) {
    std::ofstream(scratch.Path(std::string(c.name) + ".geojson"), std::ios::binary) << c.text;
    command += " '" + scratch.Path(std::string(c.name) + ".geojson") + "'";
  }
  std::istringstream gdal(RunCommand(command + " 2>/dev/null"));
  int wrong = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    ASSERT_TRUE(std::getline(gdal, line));
    std::istringstream fields(line);
    int features = 0, shaped = 0;
    std::string first, values;
    fields >> features >> shaped;
    fields.ignore(1);
    std::getline(fields, first, '\t');
    std::getline(fields, values);
    GeoJsonImport importer;
    const int result = importer.ImportFile(plat::FromUtf8(scratch.Path(std::string(c.name) + ".geojson")), nullptr);
    std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
    const std::string messages = plat::ToUtf8(importer.messages);
    bool same = result == 1 && layer;
    if (same) {
      const int objects = layer->GetCount(kOrvKindPoint, 1) + layer->GetCount(kOrvKindArc, 1) +
                          layer->GetCount(kOrvKindPolygon, 1);
      same = objects == shaped - c.atInfinity;
      const OrvPointRecord* p = layer->GetPoint(1, 0);
      char ours[64] = {};
      if (p) std::snprintf(ours, sizeof ours, "%.17g %.17g", p->P[0], p->P[1]);
      same = same && (!p || first == ours);
      EXPECT_EQ(first, ours);
      const std::string left = std::string(c.name) + ".geojson: 図形が空か null の地物 " +
                               std::to_string(features - shaped + c.atInfinity) + " 件を読みませんでした";
      if (features - shaped + c.atInfinity > 0) same = same && messages.find(left) != std::string::npos;
      const std::string range = std::string(c.name) + ".geojson: 倍精度の範囲を超える数値 " + std::to_string(c.outOfRange) +
                                " 個を空の値として読みました";
      if (c.outOfRange > 0) same = same && messages.find(range) != std::string::npos;
      EXPECT_EQ(objects, shaped - c.atInfinity) << messages;
    }
    if (std::string(c.name) == "dup_property" && layer)
      EXPECT_EQ(Text(*layer, kOrvKindPoint, u"a", 1), u"last") << values;
    if (!same) {
      ++wrong;
      ADD_FAILURE() << "GDAL: " << line << "\nours: " << messages;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << std::size(cases);
}

}  // namespace
