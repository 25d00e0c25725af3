// Field-mapping schemas: import schemas on tables and layers, export
// schemas on a working copy, restrictions, titles, colours, renames of link
// reference fields, and schemas that are not well-formed.
#include "exchange/io_schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/geojson_import.h"
#include "exchange/shp_export.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

// Gives the tests their three inputs: a schema file wrapped around a body of elements, a small
// text table, and a layer with one point read from GeoJSON. Import schemas are applied to the
// table in place, while the export tests start from the layer.
class IOSchemaTest : public ::testing::Test {
 protected:
  std::u16string Schema(const std::string& body) {
    // The counter gives each call a new file name, so a second schema in the same test does not
    // overwrite the first.
    const std::string path = scratch.Path("schema" + std::to_string(++count) + ".xml");
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Schema>" << body
                                          << "</Schema>\n";
    return plat::FromUtf8(path);
  }
  // A table titled "T" with the text fields NAME (values "12", "x") and code.
  void FillTable(OrvDb& db) {
    db.SetTitle(u"T");
    // The order of these two calls fixes the field indexes the tests rely on: NAME is 0 and code
    // is 1.
    db.AddFieldNamed(0, u"NAME", 0, 16);
    db.AddFieldNamed(0, u"code", 0, 16);
    db.AppendRecords(2, -99);
    // The arguments are field first, then record; records count from 1, fields from 0. The cells
    // of code stay unset.
    db.SetCellParsed(0, 1, u"12", 0);
    db.SetCellParsed(0, 2, u"x", 0);
  }
  std::unique_ptr<OrvLayer> PointLayer() {
    const std::string path = scratch.Path("points.geojson");
    std::ofstream(path) << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"氏名":"山田",)"
                           R"("memo":"m"},"geometry":{"type":"Point","coordinates":[139,35]}}]})";
    GeoJsonImport importer;
    // A non-fatal check, because the fatal ones return without a value and cannot stand in a
    // function that returns one. The callers assert on the pointer before using it.
    EXPECT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
    return std::unique_ptr<OrvLayer>(importer.DetachLayer());
  }
  TestScratch scratch;
  int count = 0;
};

TEST_F(IOSchemaTest, ImportRenamesAndRetypes) {
  OrvDb db;
  FillTable(db);
  ImportSchema schema;
  // The schema says "name" and the table NAME, so the lookup has to ignore case. The field type is
  // given by its Japanese word for integer.
  ASSERT_EQ(schema.LoadForDb(Schema("<FieldDef><OrgName>name</OrgName><OrvName>氏名</OrvName>"
                                    "<FieldType>整数</FieldType><Disp1>6</Disp1></FieldDef>"),
                             &db),
            1);
  EXPECT_EQ(db.FindField(u"NAME"), -1);
  const int field = db.FindField(u"氏名");
  // The field is renamed where it stands and keeps index 0, so cells remain reachable by the old
  // index.
  ASSERT_EQ(field, 0);
  EXPECT_EQ(db.GetField(field)->Type, 1);
  EXPECT_EQ(db.GetField(field)->Disp1, 6);
  // The cell was entered as the text "12" and must read as a number after the change of type.
  EXPECT_EQ(db.GetCellInt(field, 1, 0), 12);
}

TEST_F(IOSchemaTest, MissingFieldSkipsItsBlockOnly) {
  OrvDb db;
  FillTable(db);
  ImportSchema schema;
  // Five blocks are tried in turn. "none" matches no field and "@create" in lower case is not the
  // keyword, so neither x nor y appears. The blocks after them still apply, and the load still
  // answers 1.
  ASSERT_EQ(schema.LoadForDb(Schema("<FieldDef><OrgName>none</OrgName><OrvName>x</OrvName></FieldDef>"
                                    "<FieldDef><OrgName>@create</OrgName><OrvName>y</OrvName></FieldDef>"
                                    "<FieldDef><OrgName>code</OrgName><OrvName>CODE2</OrvName></FieldDef>"
                                    "<FieldDef><OrgName>@Create</OrgName><OrvName>new</OrvName>"
                                    "<BackColor>255,0 0</BackColor></FieldDef>"),
                             &db),
            1);
  EXPECT_EQ(db.FindField(u"x"), -1);
  EXPECT_EQ(db.FindField(u"y"), -1);
  EXPECT_EQ(db.FindField(u"CODE2"), 1);
  const int added = db.FindField(u"new");
  // The created field goes to the end, behind NAME and the renamed code.
  ASSERT_EQ(added, 2);
  // Red is the lowest byte, so 255,0 0 is plain 255. The text mixes a comma and a blank as
  // separators.
  EXPECT_EQ(db.GetField(added)->BackColor, 255u);
  EXPECT_EQ(db.GetField(added)->BackColorSet, 1);
}

TEST_F(IOSchemaTest, ColourValues) {
  struct Case {
    const char* text;
    // Three numbers combine as red + green * 256 + blue * 65536, so 1;2:3 gives 197121. With a
    // number missing the result is white, 16777215. A red of 256 gives 0 and does not carry over
    // into green.
    uint32_t color;
  } cases[] = {{"255,0 0", 255}, {"1;2:3", 1 + 2 * 256 + 3 * 65536}, {"1,2", 16777215}, {"256 0 0", 0}};
  for (const Case& c : cases) {
    // A new table for each case, so no colour is left over from the one before.
    OrvDb db;
    FillTable(db);
    ImportSchema schema;
    ASSERT_EQ(schema.LoadForDb(Schema(std::string("<FieldDef><OrgName>code</OrgName><BackColor>") + c.text +
                                      "</BackColor></FieldDef>"),
                               &db),
              1);
    EXPECT_EQ(db.GetField(1)->BackColor, c.color) << c.text;
  }
}

TEST_F(IOSchemaTest, RestrictionsAndDeletes) {
  OrvDb db;
  FillTable(db);
  ImportSchema schema;
  // The first restriction names another table, so its delete must not touch NAME; the second names
  // this one and removes code through the Japanese keyword. The title change comes last in the
  // schema, after the restriction that has to match the old title T.
  ASSERT_EQ(schema.LoadForDb(Schema("<DbRestrict title=\"other\"><FieldDef><OrgName>NAME</OrgName>"
                                    "<OrvName>@Delete</OrvName></FieldDef></DbRestrict>"
                                    "<DbRestrict title=\"T\"><FieldDef><OrgName>code</OrgName>"
                                    "<OrvName>@削除</OrvName></FieldDef></DbRestrict>"
                                    "<Title><OrgName>T</OrgName><OrvName>Renamed</OrvName></Title>"),
                             &db),
            1);
  EXPECT_EQ(db.FindField(u"NAME"), 0);
  EXPECT_EQ(db.FindField(u"code"), -1);
  EXPECT_EQ(db.GetTitle(), u"Renamed");
}

TEST_F(IOSchemaTest, RenamesReachLaterLinkReferences) {
  OrvDb db;
  FillTable(db);
  ImportSchema schema;
  // The link in the second block still refers to NAME, which the first block has already renamed
  // to B. The stored reference must follow the rename, and this depends on the order of the
  // blocks.
  ASSERT_EQ(schema.LoadForDb(Schema("<FieldDef><OrgName>NAME</OrgName><OrvName>B</OrvName></FieldDef>"
                                    "<FieldDef><OrgName>code</OrgName><DBLink><DbName>other</DbName>"
                                    "<RefField>NAME</RefField><Status>1</Status><Mode>1</Mode></DBLink></FieldDef>"),
                             &db),
            1);
  EXPECT_EQ(std::u16string(db.GetField(1)->RefField), u"B");
}

TEST_F(IOSchemaTest, MalformedSchemaFails) {
  OrvDb db;
  FillTable(db);
  ImportSchema schema;
  const std::string path = scratch.Path("bad.xml");
  // The oops element is not closed, so the end tag of Schema does not match. The answer is 0 even
  // though a complete field definition stands before the error.
  std::ofstream(path) << "<Schema><FieldDef><OrgName>code</OrgName><OrvName>c2</OrvName></FieldDef><oops></Schema>";
  EXPECT_EQ(schema.LoadForDb(plat::FromUtf8(path), &db), 0);
  ImportSchema missing;
  // A file that does not exist gives the same answer as one that cannot be parsed.
  EXPECT_EQ(missing.LoadForDb(plat::FromUtf8(scratch.Path("none.xml")), &db), 0);
}

TEST_F(IOSchemaTest, ExportMapsAWorkingCopyOnly) {
  auto layer = PointLayer();
  ASSERT_TRUE(layer);
  layer->SetTitle(u"survey");
  ExportSchema schema(layer.get());
  // The schema is loaded for points, so the arc definition for memo has to be passed over,
  // although the point table does have a field of that name.
  ASSERT_EQ(schema.Load(Schema("<PntFieldDef><OrvName>氏名</OrvName><DestName>NAME</DestName></PntFieldDef>"
                               "<ArcFieldDef><OrvName>memo</OrvName><DestName>X</DestName></ArcFieldDef>"
                               "<LayerTitle><OrvName>survey</OrvName><DestName>Out</DestName></LayerTitle>"),
                        kOrvKindPoint),
            1);
  ASSERT_NE(schema.GetDb(), nullptr);
  EXPECT_EQ(schema.GetDb()->FindField(u"NAME"), 0);
  // Still memo and not X, and still at its old index.
  EXPECT_EQ(schema.GetDb()->FindField(u"memo"), 1);
  EXPECT_EQ(schema.GetDb()->CellText(0, 1), u"山田");
  EXPECT_EQ(schema.GetLayer()->GetTitle(), u"Out");
  // The source layer keeps its field name and title; the new ones are seen through the schema's
  // own table and layer.
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->FindField(u"氏名"), 0);
  EXPECT_EQ(layer->GetTitle(), u"survey");
}

TEST_F(IOSchemaTest, ShapefileWriterNamesTheSetAfterTheSchema) {
  auto layer = PointLayer();
  ASSERT_TRUE(layer);
  // The title must equal the OrvName of the LayerTitle element, or the mapping below would have
  // nothing to match.
  layer->SetTitle(u"survey");
  ShpExport writer;
  writer.SetSchemaPath(Schema("<PntFieldDef><OrvName>氏名</OrvName><DestName>NAME</DestName></PntFieldDef>"
                              "<LayerTitle><OrvName>survey</OrvName><DestName>Mapped</DestName></LayerTitle>"));
  ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path("target.shp")), layer.get(), 0x1701), 1);
  // The set takes its name from the mapped title. From the requested path target.shp it keeps just
  // the directory.
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("Mapped.shp")));
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("Mapped.dbf")));
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("Mapped.shp"), scratch.Path("read.csv"));
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0]["NAME"], "山田");

  // A schema that does not load writes no set at all.
  ShpExport failing;
  failing.SetSchemaPath(plat::FromUtf8(scratch.Path("missing.xml")));
  // The schema is loaded before anything is written, so a failure leaves neither the shapes nor
  // the table behind.
  EXPECT_EQ(failing.Export(plat::FromUtf8(scratch.Path("other.shp")), layer.get(), 0x1701), 0);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("other.shp")));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("other.dbf")));
}

// With a schema the layer's deleted records go before the set is written:
// the layer is packed, and the set holds the points that are left.
TEST_F(IOSchemaTest, ShapefileWriterWithASchemaPacksTheLayerFirst) {
  const std::string path = scratch.Path("two.geojson");
  std::ofstream(path) << R"({"type":"FeatureCollection","features":[)"
                         R"({"type":"Feature","properties":{"氏名":"山田"},"geometry":{"type":"Point","coordinates":[139,35]}},)"
                         R"({"type":"Feature","properties":{"氏名":"佐藤"},"geometry":{"type":"Point","coordinates":[139.1,35]}}]})";
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
  std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 1), 2);
  // Deletes the first of the two points, so that the one left has to move down from record 2 to
  // record 1.
  layer->DeletePoint(1);
  layer->SetTitle(u"survey");
  ShpExport writer;
  writer.SetSchemaPath(Schema("<PntFieldDef><OrvName>氏名</OrvName><DestName>NAME</DestName></PntFieldDef>"
                              "<LayerTitle><OrvName>survey</OrvName><DestName>packed</DestName></LayerTitle>"));
  ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path("target.shp")), layer.get(), 0x1701), 1);
  ASSERT_TRUE(std::filesystem::exists(scratch.Path("packed.shp")));
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 1), 1) << "the deleted point is gone from the layer";
  // Packing renumbered the records: the second point's name now stands in record 1. The change is
  // made in the caller's layer, so record numbers taken before the export no longer hold.
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->CellText(0, 1), u"佐藤");
  // Skipping leaves the test at once, so the checks above run with or without GDAL.
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  OgrTable table = ReadWithOgr(scratch.Path("packed.shp"), scratch.Path("packed.csv"));
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0]["NAME"], "佐藤");
}

}  // namespace
