// Writing Shapefile sets: the bytes of headers, records and the attribute
// file, the names of the sets, and what GDAL reads back (features, geometry,
// field names, types and values, the .prj's coordinate system).
#include "exchange/shp_export.h"
#include "exchange/shp_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../support/scoped_profile_file.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "crs/coord_info.h"
#include "exchange/geojson_import.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

// Builds small layers, exports them with ShpExport into a scratch folder, and checks the result in
// two ways: by fixed byte offsets in the .shp, .shx and .dbf files, and by what GDAL's tools read
// from them. Most layers come from GeoJSON through the fixture, while tests that need exact field
// types, cell values or coordinate settings fill an OrvLayer by hand. Tests that depend on GDAL
// skip where it is missing. Rows and objects are numbered from 1 in the layer calls, but from 0 in
// the tables read back.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Reads a big-endian word, the byte order Shapefiles use for record headers, index entries and the
// file length. The casts to uint8_t matter where char is signed: a byte of 0x80 would otherwise
// widen to 0xFFFFFF80 and spoil the upper bytes. The caller must make sure that four bytes exist
// at the offset.
uint32_t Big32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint8_t(b[at + 3]);
}

// Survey-like texts that must survive every format.
const char kAwkward[] = "a<b & \"c\" 'd' ]]> \t tab\nline";

// GoogleTest constructs a new fixture for each test, so every test has its own scratch member and
// files may reuse short names between tests.
class ShpExportTest : public ::testing::Test {
 protected:
  // The argument is one or more GeoJSON features joined by commas, without the surrounding
  // collection. The caller owns the layer that is returned. A fatal assertion cannot be used in a
  // function that returns a value, so a failed import is only recorded here and the callers test
  // the pointer before they use it. A second call in the same test overwrites source.geojson.
  std::unique_ptr<OrvLayer> LayerFromGeoJson(const std::string& features) {
    const std::string path = scratch.Path("source.geojson");
    std::ofstream(path, std::ios::binary) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
    GeoJsonImport importer;
    EXPECT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
    return std::unique_ptr<OrvLayer>(importer.DetachLayer());
  }
  // Makes a new writer for each call, so no setting carries over from one export to the next.
  // Heights are switched off here; tests that want them, or other settings, drive a ShpExport
  // themselves. The result is 1 for a written set and 0 when nothing was written.
  int Export(OrvLayer* layer, const std::string& name, uint32_t options, int textMode = ShpExport::kNarrow) {
    ShpExport writer;
    writer.SetZOutput(0);
    writer.SetTextMode(textMode);
    return writer.Export(plat::FromUtf8(scratch.Path(name)), layer, options);
  }
  bool Exists(const std::string& name) const { return fs::exists(scratch.Path(name)); }
  OgrTable Read(const std::string& name) { return ReadWithOgr(scratch.Path(name), scratch.Path("read.csv")); }

  TestScratch scratch;
};

// The properties argument must already be a JSON object, since it is pasted in as it stands.
// std::to_string writes six decimals, so 139.5 becomes 139.500000 and finer coordinates would be
// rounded.
std::string PointFeature(double x, double y, const std::string& properties) {
  return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":{"type":"Point","coordinates":[)" +
         std::to_string(x) + "," + std::to_string(y) + "]}}";
}

// Deleting the second of four points must leave three records numbered without a gap, while the
// attribute rows still belong to their own points: n is 1, 3 and 4.
TEST_F(ShpExportTest, PointRecordsSkipDeletedObjectsAndKeepTheirRows) {
  auto layer = LayerFromGeoJson(PointFeature(1, 1, R"({"n":1})") + "," + PointFeature(2, 2, R"({"n":2})") + "," +
                                PointFeature(3, 3, R"({"n":3})") + "," + PointFeature(4, 4, R"({"n":4})"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->DeletePoint(2), 1);
  ASSERT_EQ(Export(layer.get(), "P.shp", kShpPoints | kShpSingleKindNaming), 1);
  const std::string shp = ReadBytes(scratch.Path("P.shp"));
  const std::string shx = ReadBytes(scratch.Path("P.shx"));
  // An index file is a 100-byte header and 8 bytes per record, so three records give 124 bytes.
  EXPECT_EQ(shx.size(), 100u + 24u);
  // A point record takes 28 bytes: an 8-byte header, a 4-byte shape type and two 8-byte
  // coordinates.
  EXPECT_EQ(shp.size(), 100u + 3 * 28u);
  // The file code 9994 is big-endian, while the version 1000 and the shape type 1 at byte 28 are
  // little-endian. The explicit lengths are needed because the expected strings contain NUL bytes.
  EXPECT_EQ(shp.substr(0, 4), std::string("\x00\x00\x27\x0A", 4));
  EXPECT_EQ(shp.substr(28, 8), std::string("\xE8\x03\x00\x00\x01\x00\x00\x00", 8));
  // The header gives the file's length in 16-bit words: 184 bytes are stored as 92 here, and the
  // index's 124 bytes as 62.
  EXPECT_EQ(Big32(shp, 24) * 2, shp.size());
  EXPECT_EQ(Big32(shx, 24) * 2, shx.size());
  for (int record = 0; record < 3; ++record) {
    // Offsets are in 16-bit words too. The second record starts at byte 128, so its index entry
    // holds 64.
    EXPECT_EQ(Big32(shx, 100 + 8 * record), (100u + 28u * record) / 2);
    EXPECT_EQ(Big32(shp, 100 + 28 * record), uint32_t(record + 1));
  }
  // The skip comes after the byte checks, so those still run on a machine without GDAL.
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = Read("P.shp");
  ASSERT_TRUE(table.ok);
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[0]["n"], "1");
  EXPECT_EQ(table.rows[1]["n"], "3");
  EXPECT_EQ(table.rows[2]["n"], "4");
  EXPECT_EQ(table.rows[2]["WKT"], "POINT (4 4)");
}

// One layer holding all three kinds must be split into a set for each kind, with _1 for points, _3
// for lines and _5 for polygons.
TEST_F(ShpExportTest, SketchExportWritesOneSetPerKindThatGdalReads) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  // The hole is given clockwise and the outer ring counter-clockwise: the
  // written rings must still follow the format's orientation.
  const std::string polygon =
      R"({"type":"Feature","properties":{"name":"区画 A","area":12.5},"geometry":{"type":"Polygon","coordinates":)"
      R"([[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[2,4],[4,4],[4,2],[2,2]]]}})";
  const std::string line =
      R"({"type":"Feature","properties":{"name":"道"},"geometry":{"type":"LineString","coordinates":[[0,0],[5,5],[6,9]]}})";
  auto layer = LayerFromGeoJson(PointFeature(139.5, 35.25, R"({"name":"測点1","code":7})") + "," + polygon + "," + line);
  ASSERT_TRUE(layer);
  ASSERT_EQ(Export(layer.get(), "B.shp", 0x1407), 1);
  for (const char* name : {"B_1.shp", "B_1.shx", "B_1.dbf", "B_1.prj", "B_3.shp", "B_5.shp", "B_5.prj"})
    EXPECT_TRUE(Exists(name)) << name;
  // No set may take the bare name when the kinds are written apart. The narrow text mode adds no
  // .cpg, and no name ending in a tilde may remain beside the finished set.
  EXPECT_FALSE(Exists("B.shp"));
  EXPECT_FALSE(Exists("B_1.cpg"));
  EXPECT_FALSE(Exists("B_1.shp~"));

  OgrTable points = Read("B_1.shp");
  ASSERT_EQ(points.rows.size(), 1u);
  EXPECT_EQ(points.rows[0]["WKT"], "POINT (139.5 35.25)");
  EXPECT_EQ(points.rows[0]["name"], "測点1");
  EXPECT_EQ(points.rows[0]["code"], "7");
  OgrTable lines = Read("B_3.shp");
  ASSERT_EQ(lines.rows.size(), 1u);
  EXPECT_EQ(lines.rows[0]["WKT"], "LINESTRING (0 0,5 5,6 9)");
  EXPECT_EQ(lines.rows[0]["name"], "道");
  OgrTable polygons = Read("B_5.shp");
  ASSERT_EQ(polygons.rows.size(), 1u);
  // Both rings come back reversed from the same start point. The outer ring went in as 0 0, 10 0,
  // 10 10 and is now clockwise, as the format wants; the hole is now counter-clockwise.
  EXPECT_EQ(polygons.rows[0]["WKT"], "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))");
  EXPECT_EQ(polygons.rows[0]["name"], "区画 A");
  EXPECT_EQ(polygons.rows[0]["area"], "12.5");
  const auto types = OgrFieldTypes(scratch.Path("B_1.shp"));
  // rfind with position 0 is a prefix test, so anything that follows the type name, such as a
  // width, does not matter.
  EXPECT_EQ(types.at("code").rfind("Integer", 0), 0u);
  EXPECT_EQ(types.at("name").rfind("String", 0), 0u);
}

// The same markup characters, quotes, tab and line break must pass through the attribute file in
// the narrow and in the UTF-8 mode. The emoji is in the UTF-8 case alone because CP932 has no code
// for it.
TEST_F(ShpExportTest, AwkwardTextsSurviveInBothEncodings) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  // Only the quote, line break and tab need escaping for JSON, as kAwkward holds no backslash or
  // other control character.
  std::string escaped;
  for (const char* c = kAwkward; *c; ++c) {
    if (*c == '"') escaped += "\\\"";
    else if (*c == '\n') escaped += "\\n";
    else if (*c == '\t') escaped += "\\t";
    else escaped += *c;
  }
  struct Case {
    int mode;
    std::string text;
    bool cpg;
  } cases[] = {{ShpExport::kNarrow, std::string(kAwkward) + " 日本語", false},
               {ShpExport::kUtf8, std::string(kAwkward) + " 日本語 😀", true}};
  for (const Case& c : cases) {
    std::string json = escaped + (c.mode == ShpExport::kUtf8 ? " 日本語 😀" : " 日本語");
    auto layer = LayerFromGeoJson(PointFeature(1, 2, "{\"note\":\"" + json + "\"}"));
    ASSERT_TRUE(layer);
    // Single geometries decode backslashes a second time; store the text as meant.
    OrvDb* db = layer->GetKindDb(kOrvKindPoint);
    // Row 1 is the layer's only point. The cell is overwritten after the import, so the comparison
    // below starts from a known text and tests the writer alone.
    db->SetCellParsed(db->FindField(u"note"), 1, plat::FromUtf8(c.text).c_str(), 0);
    // The mode is part of the name, so a .cpg written for one case cannot be taken for the
    // other's.
    const std::string name = "T" + std::to_string(c.mode) + ".shp";
    ASSERT_EQ(Export(layer.get(), name, kShpPoints | kShpSingleKindNaming, c.mode), 1);
    EXPECT_EQ(Exists("T" + std::to_string(c.mode) + ".cpg"), c.cpg);
    OgrTable table = Read(name);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0]["note"], c.text) << "mode " << c.mode;
  }
}

// A code page file left by an earlier UTF-8 export would make readers decode the new narrow texts
// as UTF-8, so the export has to remove it. Single-kind output also goes to Survey itself, with no
// _1 set beside it.
TEST_F(ShpExportTest, RecordPaneExportUsesThePlainNameAndRemovesAStaleCodePage) {
  auto layer = LayerFromGeoJson(PointFeature(139, 35, R"({"name":"a"})"));
  ASSERT_TRUE(layer);
  std::ofstream(scratch.Path("Survey.cpg")) << "UTF-8";
  ASSERT_EQ(Export(layer.get(), "Survey.shp", 0x1701), 1);
  for (const char* name : {"Survey.shp", "Survey.shx", "Survey.dbf", "Survey.prj"}) EXPECT_TRUE(Exists(name)) << name;
  for (const char* name : {"Survey.cpg", "Survey_1.shp", "Survey_1.dbf"}) EXPECT_FALSE(Exists(name)) << name;
}

// The options that wrote a point layer in the test above find nothing to write in a layer of one
// line. The export then returns 0 and leaves the folder as it was: even the old .cpg stays, since
// it is removed only when a new set takes its place.
TEST_F(ShpExportTest, NoValidObjectsWritesNothing) {
  auto layer = LayerFromGeoJson(R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})");
  ASSERT_TRUE(layer);
  std::ofstream(scratch.Path("Survey.cpg")) << "UTF-8";
  EXPECT_EQ(Export(layer.get(), "Survey.shp", 0x1701), 0);
  EXPECT_FALSE(Exists("Survey.shp"));
  EXPECT_TRUE(Exists("Survey.cpg"));
  // Lines only, without single-kind naming: the _3 set alone.
  ASSERT_EQ(Export(layer.get(), "L.shp", 0x1407), 1);
  EXPECT_TRUE(Exists("L_3.shp"));
  EXPECT_FALSE(Exists("L_1.shp"));
  EXPECT_FALSE(Exists("L_5.shp"));
}

// The layer has a point but no line, so the line set is empty and would normally be left out. With
// the option it is written as a bare header, whose length field holds 50 words for 100 bytes.
// Without single-kind naming the file gets the _3 suffix.
TEST_F(ShpExportTest, WriteEvenEmptyGivesAHeaderOnlyFile) {
  auto layer = LayerFromGeoJson(PointFeature(1, 1, "{}"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(Export(layer.get(), "E.shp", kShpLines | kShpWriteEmpty), 1);
  const std::string shp = ReadBytes(scratch.Path("E_3.shp"));
  EXPECT_EQ(shp.size(), 100u);
  EXPECT_EQ(Big32(shp, 24), 50u);
}

// A progress sink that answers every report with 1, which the writer takes as a request to stop,
// so the export ends at its first report.
class CancelAll : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return 1; }
};

// A cancelled export returns 0, like one with nothing to write, and must remove whatever it had
// begun. The folder may then hold only source.geojson, the input that LayerFromGeoJson wrote.
TEST_F(ShpExportTest, CancelLeavesNoPartOfTheSet) {
  auto layer = LayerFromGeoJson(PointFeature(1, 1, "{}"));
  ASSERT_TRUE(layer);
  CancelAll cancel;
  ShpExport writer;
  writer.SetProgress(&cancel);
  EXPECT_EQ(writer.Export(plat::FromUtf8(scratch.Path("C.shp")), layer.get(), 0x1701), 0);
  for (const auto& entry : fs::directory_iterator(scratch.Path()))
    EXPECT_EQ(entry.path().filename(), "source.geojson") << "left behind";
}

// A field name in a .dbf has room for 10 bytes and must be unique. The hyphen of a-b becomes an
// underscore, which then clashes with the real a_b, so the second gets an A added. A clash at full
// length gives up its last character instead: abcdefghijxx is cut to abcdefghij, already taken,
// and ends as abcdefghiA.
TEST_F(ShpExportTest, FieldNamesAreCleanedAndMadeUnique) {
  auto layer = LayerFromGeoJson(PointFeature(1, 1, R"({"a-b":"1","a_b":"2","所在地名称":"3","abcdefghijkl":"4","abcdefghijxx":"5","所在地名称等":"6"})"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(Export(layer.get(), "N.shp", kShpPoints | kShpSingleKindNaming), 1);
  const std::string dbf = ReadBytes(scratch.Path("N.dbf"));
  // Field descriptors are 32 bytes each and follow a 32-byte file header, with the name first. The
  // name is read up to its NUL, so a name of 10 bytes must still be followed by one.
  auto name = [&](int i) { return std::string(dbf.c_str() + 32 + 32 * i); };
  EXPECT_EQ(name(0), "a_b");
  EXPECT_EQ(name(1), "a_bA");
  EXPECT_EQ(name(2), "\x8F\x8A\x8D\xDD\x92\x6E\x96\xBC\x8F\xCC");  // 所在地名称 in CP932
  EXPECT_EQ(name(3), "abcdefghij");
  EXPECT_EQ(name(4), "abcdefghiA");
  // Same first five kanji: the last double-byte character gives way to "A".
  EXPECT_EQ(name(5), "\x8F\x8A\x8D\xDD\x92\x6E\x96\xBC" "A");
  // With cleaning switched off the hyphen stays, and the two names no longer clash, so neither is
  // changed.
  ASSERT_EQ(Export(layer.get(), "R.shp", kShpPoints | kShpSingleKindNaming | kShpNoNameCleaning), 1);
  const std::string raw = ReadBytes(scratch.Path("R.dbf"));
  EXPECT_EQ(std::string(raw.c_str() + 32), "a-b");
  EXPECT_EQ(std::string(raw.c_str() + 64), "a_b");
}

// Column widths come from the data as well as from the field settings. The largest count, 1234,
// needs 4 characters. The text field is set to 5, but its longest value abcdefg widens the column
// to 7, so nothing is cut.
TEST_F(ShpExportTest, AttributeLayoutFollowsTheFieldTypes) {
  OrvLayer layer;
  layer.SetCoordType(kCoordDegrees);
  _FPOINT a(1, 1), b(2, 2);
  // Cells are set by row below, and the rows belong to the points in the order they are added: a
  // is row 1 and b is row 2.
  ASSERT_GT(layer.AddPoint(1, &a, 0), 0);
  ASSERT_GT(layer.AddPoint(1, &b, 0), 0);
  OrvDb* db = layer.GetKindDb(kOrvKindPoint);
  db->AddFieldNamed(1, u"count", 0, 16);
  db->AddFieldNamed(0, u"text", 0, 16);
  db->AddFieldNamed(4, u"real", 0, 16);
  db->AddFieldNamed(5, u"flag", 0, 16);
  db->GetField(0)->Disp1 = 0;
  db->GetField(1)->Disp1 = 5;
  db->GetField(2)->Disp1 = 0;
  db->GetField(2)->Disp2 = 0;
  db->SetCellInt(0, 1, 5);
  db->SetCellInt(0, 2, 1234);
  db->SetCellParsed(1, 1, u"abcdefg", 0);
  db->SetCellParsed(1, 2, u"ab", 0);
  // 2.5 must come out as 3.0, so the half is rounded up and not to the even neighbour 2. The
  // second row of this field is left unset.
  db->SetCellDouble(2, 1, 2.5);
  db->SetCellInt(3, 1, 1);
  db->SetCellInt(3, 2, 0);
  ASSERT_EQ(Export(&layer, "F.shp", kShpPoints | kShpSingleKindNaming), 1);
  const std::string dbf = ReadBytes(scratch.Path("F.dbf"));
  // The header, four descriptors and the end mark take 161 bytes; the check guards the fixed
  // offsets read below.
  ASSERT_GE(dbf.size(), 32u * 5 + 1);
  struct Descriptor {
    char type;
    int length, decimals;
  } expected[] = {{'N', 4, 0}, {'C', 7, 0}, {'N', 3, 1}, {'L', 1, 0}};
  for (int i = 0; i < 4; ++i) {
    // Within a descriptor, byte 11 is the type letter, byte 16 the length and byte 17 the number
    // of decimals. The lengths are read as unsigned because they can go above 127.
    const char* fd = dbf.data() + 32 + 32 * i;
    EXPECT_EQ(fd[11], expected[i].type) << i;
    EXPECT_EQ(uint8_t(fd[16]), expected[i].length) << i;
    EXPECT_EQ(uint8_t(fd[17]), expected[i].decimals) << i;
  }
  // A 0x0D byte closes the descriptors, so the first record starts at byte 161.
  EXPECT_EQ(dbf[32 + 32 * 4], '\x0D');
  const size_t first = 32 + 32 * 4 + 1;
  // Record 1: deletion flag, "   5", "abcdefg", the real rounded to its
  // field's no decimals and written with one, "T".
  EXPECT_EQ(dbf.substr(first, 1 + 4 + 7 + 3), " " + std::string("   5") + "abcdefg" + "3.0");
  EXPECT_EQ(dbf.substr(first + 1 + 4 + 7 + 3, 1), "T");
  // The file ends with the 0x1A end-of-file mark after the last record.
  EXPECT_EQ(dbf.back(), '\x1A');
}

// The values 0 and 7 are exported under each pair of settings. Blanking turns the zero into a
// space, and star fill turns that space into an asterisk. Star fill alone changes nothing here,
// because a one-digit value in a one-byte column leaves no blank to fill.
TEST_F(ShpExportTest, BlankZerosAndStarFillLayOutNumericCells) {
  struct Case {
    int blankZeros, starFill;
    const char* cells;  // the two records' one-byte cells of "n"
    // Exporting with blank zeros also changes the layer: the field's ZeroNul is set afterwards.
    // Without the option it stays 0.
    bool zeroNulAfter;
  } cases[] = {
      {0, 0, "07", false},
      {1, 0, " 7", true},
      {1, 1, "*7", true},
      {0, 1, "07", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    // A new layer is needed for each case, since ZeroNul set by one export would still be there
    // for the next.
    OrvLayer layer;
    layer.SetCoordType(kCoordDegrees);
    _FPOINT a(1, 1), b(2, 2);
    ASSERT_GT(layer.AddPoint(1, &a, 0), 0);
    ASSERT_GT(layer.AddPoint(1, &b, 0), 0);
    OrvDb* db = layer.GetKindDb(kOrvKindPoint);
    db->AddFieldNamed(1, u"n", 0, 16);
    db->GetField(0)->Disp1 = 0;
    db->SetCellInt(0, 1, 0);
    db->SetCellInt(0, 2, 7);
    ShpExport writer;
    writer.SetZOutput(0);
    writer.SetBlankZeros(c.blankZeros);
    writer.SetStarFill(c.starFill);
    ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path("Z.shp")), &layer, kShpPoints | kShpSingleKindNaming), 1);
    const std::string dbf = ReadBytes(scratch.Path("Z.dbf"));
    const size_t first = 32 + 32 + 1;
    ASSERT_GE(dbf.size(), first + 4);
    EXPECT_EQ(uint8_t(dbf[32 + 16]), 1) << "the field's length";
    // Each record is a deletion flag and one cell byte, so the two cells lie at offsets 1 and 3
    // from the first record.
    EXPECT_EQ(std::string() + dbf[first + 1] + dbf[first + 3], c.cells);
    EXPECT_EQ(db->GetField(0)->ZeroNul != 0, c.zeroNulAfter);
  }
}

// The second field is marked through ExOpt1, and the mask decides whether it is exported. Of the
// masks tried, only 2 hides it; with 0 and 1 both fields are written. The unmarked field comes
// first in every case.
TEST_F(ShpExportTest, EncipheredFieldsStayOutWhileTheTablesHideThem) {
  struct Case {
    uint32_t mask;
    int fields;  // descriptors written
  } cases[] = {{0, 2}, {2, 1}, {1, 2}};
  // The mask is a global that the other tests share, so its value is kept here and put back after
  // the loop.
  const uint32_t saved = OrvDbProtectionMask;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    OrvDbProtectionMask = c.mask;
    OrvLayer layer;
    layer.SetCoordType(kCoordDegrees);
    _FPOINT a(1, 1);
    ASSERT_GT(layer.AddPoint(1, &a, 0), 0);
    OrvDb* db = layer.GetKindDb(kOrvKindPoint);
    db->AddFieldNamed(0, u"open", 0, 16);
    db->AddFieldNamed(0, u"secret", 0, 16);
    db->GetField(1)->ExOpt1 = 1;
    ASSERT_EQ(Export(&layer, "E.shp", kShpPoints | kShpSingleKindNaming), 1);
    const std::string dbf = ReadBytes(scratch.Path("E.dbf"));
    ASSERT_GE(dbf.size(), 32u);
    uint16_t headerLength = 0;
    std::memcpy(&headerLength, dbf.data() + 8, 2);
    // The header length at byte 8 is 32 bytes, 32 per field and one end mark. Two fields give 97,
    // and (97 - 33) / 32 is 2; one field gives 65 and so 1.
    EXPECT_EQ((headerLength - 33) / 32, c.fields);
    EXPECT_EQ(dbf.substr(32, 4), std::string("open", 4));
  }
  OrvDbProtectionMask = saved;
}

// The text is 200 kanji, or 400 bytes in CP932, while the column length is stored in one byte. 127
// kanji take 254 bytes; a 128th would need 256, so the text has to end there and not in the middle
// of a character.
TEST_F(ShpExportTest, LongTextsAreCutAtWholeCharacters) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "漢";
  auto layer = LayerFromGeoJson(PointFeature(1, 1, "{\"memo\":\"" + kanji + "\"}"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(Export(layer.get(), "K.shp", kShpPoints | kShpSingleKindNaming), 1);
  OgrTable table = Read("K.shp");
  ASSERT_EQ(table.rows.size(), 1u);
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "漢";
  EXPECT_EQ(table.rows[0]["memo"], expected);
}

// The scale must reach both the coordinates and the .prj. -12000.5 m is written as -12000500, and
// the unit in the projection text becomes the millimetre, so that a reader still places the point
// correctly.
TEST_F(ShpExportTest, PlaneLayerAtMillimetreScale) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OrvLayer layer;
  CoordBlock& block = layer.Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  layer.Recompute();
  _FPOINT p(-12000.5, 3000.25);
  ASSERT_GT(layer.AddPoint(1, &p, 0), 0);
  ASSERT_EQ(Export(&layer, "M.shp", 0x1701 | kShpScaleMilli), 1);
  OgrTable table = Read("M.shp");
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0]["WKT"], "POINT (-12000500 3000250)");
  const std::string prj = ReadBytes(scratch.Path("M.prj"));
  EXPECT_NE(prj.find(R"(UNIT["Millimeter",0.001])"), std::string::npos) << prj;
}

// A layer of longitudes and latitudes written as they are, under a
// geographic .prj, writes nothing when one of its coordinates is out of
// their range; the refusal names the object.
TEST_F(ShpExportTest, ALongitudeOrLatitudeOutOfRangeWritesNoSet) {
  struct Case {
    double x, y;
    bool written;
  };
  // The limits themselves, 180 and 90 with either sign, are valid. Just beyond them, 91 or -180.5,
  // refuses the export.
  const Case cases[] = {{139.5, 35.5, true}, {180, 90, true}, {-180, -90, true}, {133501631.5, 31.3, false},
                        {139.5, 91, false}, {-180.5, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    OrvLayer layer;
    layer.SetCoordType(kCoordDegrees);
    layer.SetTitle(u"杭");
    // The first point is always valid and the second carries the case, so a refusal must name
    // point 2. One bad point is enough to stop the whole set.
    _FPOINT a(139, 35), b(c.x, c.y);
    ASSERT_GT(layer.AddPoint(1, &a, 0), 0);
    ASSERT_GT(layer.AddPoint(1, &b, 0), 0);
    ShpExport writer;
    // The file name carries the case's index, so a set written by an earlier case cannot be
    // mistaken for output of a refused one. The index comes from the element's address, so the
    // loop must go by reference.
    const std::string name = "R" + std::to_string(&c - cases) + ".shp";
    EXPECT_EQ(writer.Export(plat::FromUtf8(scratch.Path(name)), &layer, kShpPoints | kShpSingleKindNaming) != 0,
              c.written);
    EXPECT_EQ(TestScratch::Exists(scratch.Path(name)), c.written);
    const std::string said = plat::ToUtf8(writer.GetErrorText());
    // The message is checked both ways: it names the layer and the point when the export is
    // refused, and must not do so when the set is written.
    EXPECT_EQ(said.find("レイヤー「杭」の点 2") != std::string::npos, !c.written) << said;
  }
}

// The Mercator option decides the unit even when a scale option is given with it. Longitude 180
// becomes half the equator's length, pi times 6378137, which is 20037508.34 m. Only that prefix is
// compared, as further decimals may follow.
TEST_F(ShpExportTest, WebMercatorWritesMetres) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  auto layer = LayerFromGeoJson(PointFeature(0, 0, "{}") + "," + PointFeature(180, 0, "{}"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(Export(layer.get(), "W.shp", 0x1701 | kShpWebMercator | kShpScaleCentiOrSecond), 1);
  OgrTable table = Read("W.shp");
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0]["WKT"], "POINT (0 0)");
  EXPECT_EQ(table.rows[1]["WKT"].rfind("POINT (20037508.34", 0), 0u) << table.rows[1]["WKT"];
}

// gdalsrsinfo identifies each written projection text as its EPSG system.
TEST_F(ShpExportTest, ProjectionTextsNameTheirEpsgSystems) {
  if (std::system("gdalsrsinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdalsrsinfo is not installed";
  // In the plane cases either zone or utm is set and the other is 0. The datum is 0 for Tokyo, 1
  // for JGD2000 and 2 for JGD2011; a wgs84 of 1 overrides it, so datum 2 gives 6668 without the
  // flag and 4326 with it. UTM zone 33 is outside Japan and comes out as a WGS 84 system without
  // the flag.
  struct Case {
    int type, datum, zone, utm;
    int wgs84;
    std::string epsg;
  };
  std::vector<Case> cases = {
      {kCoordDegrees, 2, 0, 0, 0, "6668"}, {kCoordDegrees, 1, 0, 0, 0, "4612"}, {kCoordDegrees, 0, 0, 0, 0, "4301"},
      {kCoordDegrees, 2, 0, 0, 1, "4326"}, {kCoordPlane, 2, 0, 33, 0, "32633"},
  };
  // Every plane zone and every Japanese UTM zone on JGD2011 (the zone
  // origins are one table for all datums); the first, a middle and the last
  // of each on JGD2000 and Tokyo; a Japanese UTM zone on WGS 84.
  const int firstZone[3] = {30161, 2443, 6669}, firstUtm[3] = {3092, 3097, 6688};
  // The EPSG codes of a datum's zones are consecutive, so the code is the first one plus the
  // zone's distance from the first zone. Plane zone 9 on JGD2011 is 6669 + 9 - 1 = 6677, and UTM
  // zone 54 is 6688 + 54 - 51 = 6691.
  for (int datum = 0; datum < 3; ++datum) {
    for (int zone = 1; zone <= 19; ++zone) {
      if (datum == 2 || zone == 1 || zone == 10 || zone == 19)
        cases.push_back({kCoordPlane, datum, zone, 0, 0, std::to_string(firstZone[datum] + zone - 1)});
    }
    for (int utm = 51; utm <= 55; ++utm) {
      if (datum == 2 || utm == 51 || utm == 55)
        cases.push_back({kCoordPlane, datum, 0, utm, 0, std::to_string(firstUtm[datum] + utm - 51)});
    }
  }
  cases.push_back({kCoordPlane, 2, 0, 52, 1, "32652"});
  // The texts are checked by one gdalsrsinfo each, two at a time.
  std::string paths;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    OrvLayer layer;
    CoordBlock& block = layer.Block();
    block.Type = static_cast<uint8_t>(c.type);
    block.JGD = static_cast<uint8_t>(c.datum);
    block.RectKei = c.zone;
    if (c.utm) {
      // A UTM extent about latitude 35 on the zone's central meridian.
      block.UtmZone = c.utm;
      const _FPOINT corners[4] = {{490000, 3860000}, {490000, 3880000}, {510000, 3880000}, {510000, 3860000}};
      for (int k = 0; k < 4; ++k) block.RectQP[k] = corners[k];
    }
    layer.Recompute();
    layer.SetParamInt(u"WGS84", c.wgs84);
    ShpExport writer;
    const std::string text = writer.BuildPrjText(&layer);
    ASSERT_FALSE(text.empty());
    // The case's index in the file name is what ties each result back to its case once the tools
    // have run side by side.
    const std::string path = scratch.Path("case" + std::to_string(i) + ".prj");
    std::ofstream(path, std::ios::binary) << text;
    paths += path + "\n";
  }
  TestScratch::WriteBytes(scratch.Path("prj.list"), paths);
  // xargs starts one shell for each line of the list. Each writes to an .out file of its own,
  // because output from two processes on one stream could be mixed.
  RunCommand("xargs -P 2 -I{} sh -c \"gdalsrsinfo -e -o epsg '{}' > '{}.out' 2>&1\" < '" + scratch.Path("prj.list") +
             "'");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string path = scratch.Path("case" + std::to_string(i) + ".prj");
    const std::string out = ReadBytes(path + ".out");
    // The line break is part of the search text, so a code does not match as the beginning of a
    // longer one.
    EXPECT_NE(out.find("EPSG:" + c.epsg + "\n"), std::string::npos)
        << "type " << c.type << " datum " << c.datum << " zone " << c.zone << " utm " << c.utm << " wgs84 " << c.wgs84
        << "\n" << ReadBytes(path) << "\n" << out;
  }
}

// A projection with its own origin has no plane zone, so the text must spell out its parameters.
// The origin is given as longitude, latitude: 140.25 has to come back as lon_0 and 36.5 as lat_0,
// with the scale factor 0.9999 as k.
TEST_F(ShpExportTest, OwnTransverseMercatorIsOneWellFormedSystem) {
  if (std::system("gdalsrsinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdalsrsinfo is not installed";
  OrvLayer layer;
  CoordBlock& block = layer.Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 0;
  block.Projection = 2;
  block.OrgPos = _FPOINT(140.25, 36.5);
  block.MO = 0.9999;
  layer.Recompute();
  ShpExport writer;
  const std::string text = writer.BuildPrjText(&layer);
  ASSERT_EQ(text.rfind("PROJCS[", 0), 0u) << text;
  // Equal numbers of opening and closing brackets are a cheap check of the nesting that needs no
  // parser.
  EXPECT_EQ(std::count(text.begin(), text.end(), '['), std::count(text.begin(), text.end(), ']')) << text;
  const std::string path = scratch.Path("tm.prj");
  std::ofstream(path, std::ios::binary) << text;
  int status = 0;
  const std::string proj = RunCommand("gdalsrsinfo -o proj4 '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << proj;
  EXPECT_NE(proj.find("+proj=tmerc"), std::string::npos) << proj;
  EXPECT_NE(proj.find("+lat_0=36.5"), std::string::npos) << proj;
  EXPECT_NE(proj.find("+lon_0=140.25"), std::string::npos) << proj;
  EXPECT_NE(proj.find("+k=0.9999"), std::string::npos) << proj;
}

// Coordinates go out as millimetres on the sheet, measured from its origin. The farther point is
// 12.5 + 50 = 62.5 m from the origin in x, which at 1:2000 is 31.25 mm; in y it is 6.25 + 25 =
// 31.25 m, or 15.625 mm. Even with the box taken from the points, its lower corner stays at 0, 0
// and does not move to the nearer point.
TEST_F(ShpExportTest, PaperLayersBoxTheirSheetFromItsOriginInMillimetres) {
  struct Case {
    uint32_t options;
    double far[2];  // the header box is 0, 0 and this corner
  } cases[] = {
      {0, {420, 297}},              // the whole sheet
      {kShpKindBox, {31.25, 15.625}},  // the points' far corner, 1:2000 from the origin (-50, -25)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    OrvLayer layer;
    layer.SetCoordType(kCoordPaper);
    CoordBlock& block = layer.Block();
    block.PaperWidth = 420;
    block.PaperHeight = 297;
    block.PaperScaleDenomi = 2000;
    block.PaperOrigin.x = -50;
    block.PaperOrigin.y = -25;
    for (_FPOINT p : {_FPOINT(10, 5), _FPOINT(12.5, 6.25)}) ASSERT_GT(layer.AddPoint(1, &p, 0), 0);
    ASSERT_EQ(Export(&layer, "paper.shp", kShpPoints | kShpSingleKindNaming | c.options), 1);
    // The .shp and the .shx have the same header layout, so both must hold the same box, four
    // doubles from byte 36.
    for (const char* name : {"paper.shp", "paper.shx"}) {
      const std::string bytes = ReadBytes(scratch.Path(name));
      ASSERT_GE(bytes.size(), 100u);
      double box[4];
      std::memcpy(box, bytes.data() + 36, sizeof box);
      EXPECT_EQ(box[0], 0) << name;
      EXPECT_EQ(box[1], 0) << name;
      EXPECT_DOUBLE_EQ(box[2], c.far[0]) << name;
      EXPECT_DOUBLE_EQ(box[3], c.far[1]) << name;
    }
  }
}

// Metadata makes a round trip: first.shp.xml is placed beside an exported set, read along with the
// set by ShpImport2, kept by the layer, and written again next to the second set. The .xml must
// exist before the reader opens the set.
TEST_F(ShpExportTest, AnImportedSetsMetadataIsWrittenBack) {
  auto layer = LayerFromGeoJson(PointFeature(139, 35, R"({"n":1})"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(Export(layer.get(), "first.shp", kShpPoints | kShpSingleKindNaming), 1);
  EXPECT_FALSE(Exists("first.shp.xml")) << "a layer without metadata writes none";
  std::ofstream(scratch.Path("first.shp.xml"), std::ios::binary)
      << "<metadata><idinfo><citation>測量成果</citation></idinfo></metadata>";
  ShpImport2 reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(scratch.Path("first.shp")), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> imported(reader.BuildLayer(nullptr));
  ASSERT_TRUE(imported);
  ASSERT_EQ(Export(imported.get(), "second.shp", kShpPoints | kShpSingleKindNaming), 1);
  const std::string xml = ReadBytes(scratch.Path("second.shp.xml"));
  // Only the citation and the root element are looked for, so the writer may add to the text
  // around them.
  EXPECT_NE(xml.find("<citation>測量成果</citation>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<metadata>"), std::string::npos) << xml;
}

// A sheet of paper has no place on the earth, so the text is empty where the other coordinate
// types tested here give one. The layer needs no objects for this.
TEST_F(ShpExportTest, PaperLayersHaveNoProjectionText) {
  OrvLayer layer;
  layer.SetCoordType(kCoordPaper);
  ShpExport writer;
  EXPECT_TRUE(writer.BuildPrjText(&layer).empty());
}

}  // namespace

// Unions and heights: multi-part geometries of a GeoJSON layer become
// unions; with the unions option each is one record, read back by GDAL with
// its parts, heights and the main member's attribute row.
TEST_F(ShpExportTest, UnionAndHeightTypesReadBackThroughGdal) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  // Each kind has one multi-part and one single feature, so every file mixes a union with a lone
  // object. Heights differ between parts, so a mix-up would show.
  const std::string features =
      R"({"type":"Feature","properties":{"name":"mp"},"geometry":{"type":"MultiPoint","coordinates":[[1,2,5],[3,4,2],[5,6,9]]}},)"
      R"({"type":"Feature","properties":{"name":"p"},"geometry":{"type":"Point","coordinates":[7,8,3]}},)"
      R"({"type":"Feature","properties":{"name":"ml"},"geometry":{"type":"MultiLineString","coordinates":[[[0,0,1],[1,1,2]],[[2,2,3],[3,2,4],[4,4,5]]]}},)"
      R"({"type":"Feature","properties":{"name":"l"},"geometry":{"type":"LineString","coordinates":[[10,10,5],[11,10,2],[12,12,9]]}},)"
      R"({"type":"Feature","properties":{"name":"mpoly"},"geometry":{"type":"MultiPolygon","coordinates":[)"
      R"([[[0,0,1],[10,0,1],[10,10,1],[0,10,1],[0,0,1]],[[2,2,2],[4,2,2],[4,4,2],[2,4,2],[2,2,2]]],)"
      R"([[[20,0,3],[30,0,3],[30,10,3],[20,0,3]]]]}},)"
      R"({"type":"Feature","properties":{"name":"poly"},"geometry":{"type":"Polygon","coordinates":[[[40,0,7],[50,0,7],[50,10,7],[40,0,7]]]}})";
  // The types, and the expected geometries with them, are indexed by kind: 0 for points, 1 for
  // lines and 2 for polygons, in step with suffixes and names below.
  struct Case {
    int z;
    int multipart;
    int32_t types[3];
    std::vector<std::string> wkt[3];
  };
  // A Shapefile holds one shape type, so the single point is written as a multi-point with one
  // member and reads back that way.
  const std::vector<std::string> points2 = {"MULTIPOINT ((1 2),(3 4),(5 6))", "MULTIPOINT ((7 8))"};
  const std::vector<std::string> points3 = {"MULTIPOINT Z ((1 2 5),(3 4 2),(5 6 9))", "MULTIPOINT Z ((7 8 3))"};
  // The union writer of lines writes the arcs that bound polygons too: the
  // three rings of the two polygons of "mpoly" and the ring of "poly", in
  // arc order, with no attributes.
  const std::vector<std::string> lines2 = {"MULTILINESTRING ((0 0,1 1),(2 2,3 2,4 4))",
                                           "LINESTRING (10 10,11 10,12 12)",
                                           "LINESTRING (0 0,10 0,10 10,0 10,0 0)",
                                           "LINESTRING (2 2,4 2,4 4,2 4,2 2)",
                                           "LINESTRING (20 0,30 0,30 10,20 0)",
                                           "LINESTRING (40 0,50 0,50 10,40 0)"};
  const std::vector<std::string> lines3 = {"MULTILINESTRING Z ((0 0 1,1 1 2),(2 2 3,3 2 4,4 4 5))",
                                           "LINESTRING Z (10 10 5,11 10 2,12 12 9)",
                                           "LINESTRING Z (0 0 1,10 0 1,10 10 1,0 10 1,0 0 1)",
                                           "LINESTRING Z (2 2 2,4 2 2,4 4 2,2 4 2,2 2 2)",
                                           "LINESTRING Z (20 0 3,30 0 3,30 10 3,20 0 3)",
                                           "LINESTRING Z (40 0 7,50 0 7,50 10 7,40 0 7)"};
  // The outer rings come back clockwise and the hole counter-clockwise. The hole stays with the
  // first part of the union, and the triangle at x = 20 becomes the second.
  const std::vector<std::string> polygons2 = {
      "MULTIPOLYGON (((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2)),((20 0,30 10,30 0,20 0)))",
      "POLYGON ((40 0,50 10,50 0,40 0))"};
  const std::vector<std::string> polygons3 = {
      "MULTIPOLYGON Z (((0 0 1,0 10 1,10 10 1,10 0 1,0 0 1),(2 2 2,4 2 2,4 4 2,2 4 2,2 2 2)),((20 0 3,30 10 3,30 0 3,20 0 3)))",
      "POLYGON Z ((40 0 7,50 10 7,50 0 7,40 0 7))"};
  // Without heights, lines and polygons take the M types; setting PolMultiPartOp to 1 changes the
  // polygon type alone to the plain one. With heights all three kinds take the Z types.
  const Case cases[] = {
      {0, 0, {kShpTypeMultiPoint, kShpTypePolyLineM, kShpTypePolygonM}, {points2, lines2, polygons2}},
      {0, 1, {kShpTypeMultiPoint, kShpTypePolyLineM, kShpTypePolygon}, {points2, lines2, polygons2}},
      {1, 0, {kShpTypeMultiPointZ, kShpTypePolyLineZ, kShpTypePolygonZ}, {points3, lines3, polygons3}},
  };
  const char* suffixes[3] = {"_1", "_3", "_5"};
  // The four empty names are the records of the polygon boundary arcs in the line set.
  const std::vector<std::string> names[3] = {{"mp", "p"}, {"ml", "l", "", "", "", ""}, {"mpoly", "poly"}};
  for (const Case& c : cases) {
    ScopedProfileFile profile;
    // The setting is written before the writer is made, so that the export runs with this case's
    // value.
    QyWriteProfileInt(u"ShpExport", u"PolMultiPartOp", c.multipart);
    auto layer = LayerFromGeoJson(features);
    ASSERT_TRUE(layer);
    ShpExport writer;
    writer.SetZOutput(c.z);
    const std::string base = "U" + std::to_string(c.z) + std::to_string(c.multipart);
    ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path(base + ".shp")), layer.get(), 0x7 | kShpUnions), 1);
    for (int k = 0; k < 3; ++k) {
      const std::string name = base + suffixes[k] + ".shp";
      SCOPED_TRACE(name);
      const std::string shp = ReadBytes(scratch.Path(name));
      ASSERT_GE(shp.size(), 100u);
      // The shape type at byte 32 of the header is little-endian, unlike the file length at byte
      // 24.
      int32_t type = 0;
      std::memcpy(&type, shp.data() + 32, 4);
      EXPECT_EQ(type, c.types[k]);
      // Every record's index entry points at it and gives its length.
      const std::string shx = ReadBytes(scratch.Path(base + suffixes[k] + ".shx"));
      ASSERT_EQ(shx.size(), 100u + 8 * c.wkt[k].size());
      for (size_t r = 0; r < c.wkt[k].size(); ++r) {
        // The index counts in 16-bit words, so the entry is doubled to get a byte position. There
        // the record must start with its number, counted from 1, followed by the same content
        // length as in the index.
        const uint32_t offset = Big32(shx, 100 + 8 * r) * 2;
        EXPECT_EQ(Big32(shp, offset), r + 1);
        EXPECT_EQ(Big32(shp, offset + 4), Big32(shx, 104 + 8 * r));
      }
      EXPECT_EQ(Big32(shp, 24) * 2, shp.size());
      OgrTable table = Read(name);
      ASSERT_EQ(table.rows.size(), c.wkt[k].size());
      for (size_t r = 0; r < table.rows.size(); ++r) {
        EXPECT_EQ(table.rows[r]["WKT"], c.wkt[k][r]);
        EXPECT_EQ(table.rows[r]["name"], names[k][r]);
      }
      // The header's Z range, the lowest and then the highest height, is at byte 68. The line set
      // reaches from 1 to 9, and the polygons only from 1 to 7. It is checked only for the sets
      // with heights.
      if (c.z) {
        double zRange[2];
        std::memcpy(zRange, shp.data() + 68, 16);
        const double expected[3][2] = {{2, 9}, {1, 9}, {1, 7}};
        EXPECT_EQ(zRange[0], expected[k][0]);
        EXPECT_EQ(zRange[1], expected[k][1]);
      }
    }
    // ogrinfo names the geometry type the header gives.
    const std::string info = RunCommand("ogrinfo -ro -so -al '" + scratch.Path(base + "_3.shp") + "'");
    // GDAL must report the M type used without heights as a plain line string, and the Z type as a
    // 3D one.
    EXPECT_NE(info.find(c.z ? "Geometry: 3D Line String" : "Geometry: Line String"), std::string::npos) << info;
  }
}

// A MultiPointZ record of one union: the Z range of the record is its
// members' lowest and highest height, the Z values follow the points.
TEST_F(ShpExportTest, MultiPointZRecordLayout) {
  auto layer = LayerFromGeoJson(
      R"({"type":"Feature","properties":{"n":1},"geometry":{"type":"MultiPoint","coordinates":[[1,1,5],[2,2,2],[3,3,9]]}})");
  ASSERT_TRUE(layer);
  ShpExport writer;
  writer.SetZOutput(1);
  ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path("M.shp")), layer.get(), kShpPoints | kShpUnions |
                                                                                  kShpSingleKindNaming), 1);
  const std::string shp = ReadBytes(scratch.Path("M.shp"));
  // One record of 36 + 16 * 3 words after its 8-byte header.
  ASSERT_EQ(shp.size(), 100u + 8 + 2 * (36 + 16 * 3));
  // The content is 84 words, or 168 bytes: type 4, box 32, count 4, points 48, Z range 16, Z
  // values 24, M range 16 and M values 24.
  EXPECT_EQ(Big32(shp, 104), 36u + 16 * 3);
  int32_t count = 0;
  // The content starts at byte 108, after the file header and the record header; the type and the
  // box come before the count.
  std::memcpy(&count, shp.data() + 108 + 4 + 32, 4);
  EXPECT_EQ(count, 3);
  double z[5];
  // The Z part follows the three points: first the range 2 and 9, then the heights 5, 2 and 9 in
  // the order of the points, not sorted.
  std::memcpy(z, shp.data() + 108 + 4 + 32 + 4 + 48, sizeof z);
  EXPECT_EQ(z[0], 2);
  EXPECT_EQ(z[1], 9);
  EXPECT_EQ(z[2], 5);
  EXPECT_EQ(z[3], 2);
  EXPECT_EQ(z[4], 9);
  double m[2];
  std::memcpy(m, shp.data() + 108 + 4 + 32 + 4 + 48 + 40, sizeof m);
  // The format treats any measure below -1e38 as no data, so the M range must say that the record
  // has no measures.
  EXPECT_LT(m[0], -1e38);
}
