// Shapefile parts of the basic map: a layer as the shapefile reader leaves
// it (titled by its file, its DBF columns as text fields) dressed as the
// class its file title names, its columns mapped by position onto the
// class's fields, coded columns turned into codes, and the titles, display
// switches and visibility of the parts' edge cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <memory>

#include "../support/test_scratch.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/basemap/ntxgml_import.h"
#include "layers/orv_layer.h"

namespace {

// A line layer of one arc whose arc table holds the columns as text.
std::unique_ptr<OrvLayer> PartLayer(const char16_t* title, int kind,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& columns) {
  auto layer = std::make_unique<OrvLayer>();
  layer->SetTitle(title);
  OrvDb* table = layer->GetKindDb(kind);
  for (const auto& [name, value] : columns) table->AddFieldNamed(0, name.c_str(), 0, 8);
  const _FPOINT line[] = {{139.0, 35.0}, {139.1, 35.1}};
  int record = 0;
  if (kind == kOrvKindArc) record = layer->AddArc(line, 2, -999, 0);
  else if (kind == kOrvKindPoint) record = layer->AddPoint(1, &line[0], -999);
  for (size_t i = 0; i < columns.size(); ++i)
    table->SetCellParsed(static_cast<int>(i), record, columns[i].second.c_str(), 0);
  return layer;
}

// The DBF columns of a road centre line in class order, without gmlid.
std::vector<std::pair<std::u16string, std::u16string>> RoadColumns(const char16_t* roadClass) {
  return {{u"rID", u"R1"},       {u"lfSpanFr", u"2014-03-31"}, {u"lfSpanTo", u""},      {u"tmpFlg", u"0"},
          {u"orgGILvl", u"2500"}, {u"ftCode", u"2701"},          {u"admCode", u"13101"}, {u"devDate", u""},
          {u"type", u"石段"},     {u"rdCtg", roadClass}};
}

TEST(BasemapShapefile, FewerColumnsTakeTheClassFieldsAndCodes) {
  NtxgmlImport importer;
  auto part = PartLayer(u"FG-GML-5339-RdCL3d-20140331", kOrvKindArc, RoadColumns(u"都市高速道路"));
  OrvLayer* layer = part.release();
  ASSERT_EQ(importer.DressShapefileLayer(layer, u"FG-GML-5339-RdCL3d-20140331"), 1);
  EXPECT_EQ(layer->GetTitle(), u"道路中心線3D") << "titled 道路中心線 first, then by the longer element name";
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  EXPECT_EQ(arcs->GetFieldCount(), 23) << "the class's fields without gmlid, the missing ones appended";
  EXPECT_EQ(std::u16string(arcs->GetFieldName(0)), u"レコードID");
  EXPECT_EQ(std::u16string(arcs->GetFieldName(9)), u"道路分類");
  EXPECT_EQ(std::u16string(arcs->GetFieldName(22)), u"中心線標高種別コード");
  EXPECT_EQ(arcs->GetCellIntRaw(8, 1, 1), 3) << "石段";
  EXPECT_EQ(arcs->GetCellIntRaw(9, 1, 1), 5) << "都市高速道路";
  EXPECT_EQ(arcs->GetCellInt(5, 1, 1), 2701);
  EXPECT_EQ(layer->GetParam(u"@Folder"), u"3.交通施設");
  EXPECT_EQ(layer->GetScaleDenominator(), 25000);
  std::unique_ptr<OrvLayer> detached(importer.DetachLayer());
  EXPECT_EQ(detached.get(), layer);
  EXPECT_EQ(*detached->GetKindTitle(kOrvKindArc), u"DIVURI");
}

TEST(BasemapShapefile, MoreColumnsKeepTheirExtrasAndLoseTheRemovedOnes) {
  auto columns = RoadColumns(u"no such class");
  for (const char16_t* name : {u"type2", u"gaiji", u"charG1", u"charG22", u"charG23", u"comName"})
    columns.push_back({name, u"x"});
  for (int i = 0; i < 20; ++i) columns.insert(columns.begin() + 10, {u"pad", u"1"});
  NtxgmlImport importer;
  OrvLayer* layer = PartLayer(u"RdCL-part", kOrvKindArc, columns).release();
  ASSERT_EQ(importer.DressShapefileLayer(layer, u"RdCL-part"), 1);
  std::unique_ptr<OrvLayer> owned(importer.DetachLayer());
  OrvDb* arcs = owned->GetKindDb(kOrvKindArc);
  // 10 + 20 columns took the class's 22; "type2" and "charG23" stay after them.
  EXPECT_EQ(arcs->GetFieldCount(), 32);
  EXPECT_EQ(std::u16string(arcs->GetFieldName(21)), u"路線コード");
  EXPECT_EQ(std::u16string(arcs->GetFieldName(30)), u"type2");
  EXPECT_EQ(std::u16string(arcs->GetFieldName(31)), u"charG23");
  EXPECT_EQ(arcs->GetCellIntRaw(9, 1, 1), 0) << "a text not in the list is converted by the type change";
}

TEST(BasemapShapefile, TitlesOfTheEdgeCases) {
  const struct {
    const char16_t* fileTitle;
    int kind;
    const char16_t* title;  // after the finishing step
    int shown;
  } cases[] = {
      {u"FG-GML-5339-WStrA-1", kOrvKindArc, u"水部構造物面", 1},
      {u"FG-GML-5339-DEM10B-1", kOrvKindPoint, u"標高メッシュ", 1},
      {u"FG-GML-5339-dem50-1", kOrvKindPoint, u"FG-GML-5339-dem50-1", 0},
      {u"FG-GML-5339-Park-1", kOrvKindArc, u"公園", 0},
  };
  for (const auto& c : cases) {
    NtxgmlImport importer;
    OrvLayer* layer = PartLayer(c.fileTitle, c.kind, {{u"rID", u"R1"}}).release();
    ASSERT_EQ(importer.DressShapefileLayer(layer, c.fileTitle), 1);
    std::unique_ptr<OrvLayer> owned(importer.DetachLayer());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetTitle(), c.title);
    EXPECT_EQ(owned->GetStatus() != 0, c.shown != 0) << owned->GetTitle().size();
  }
}

TEST(BasemapShapefile, ApplyClassPrefersTheLongestElementName) {
  NtxgmlImport importer;
  std::vector<OrvDb*> tables;
  auto layer = PartLayer(u"x", kOrvKindArc, {{u"rID", u"1"}});
  ASSERT_EQ(importer.ApplyClassToLayer(layer.get(), u"FG-GML-WStrL-1", tables), 1);
  EXPECT_EQ(layer->GetTitle(), u"水部構造物線");
  EXPECT_EQ(tables.size(), 2u) << "its two code lists, the caller's";
  for (OrvDb* table : tables) delete table;
  tables.clear();
  EXPECT_EQ(importer.ApplyClassToLayer(layer.get(), u"nothing known", tables), 0);
  EXPECT_EQ(importer.ApplyClassToLayer(layer.get(), u"RdSgmtA", tables), 0) << "a class without a layer";
  // A shapefile path, whatever the case of its extension, goes to the
  // shapefile reader; a file that is not a shapefile is reported.
  TestScratch scratch;
  std::ofstream(scratch.Path("FG-RdCL.SHP")) << "not read as XML";
  EXPECT_EQ(importer.Import(scratch.Wide("FG-RdCL.SHP"), nullptr), 0);
  EXPECT_EQ(importer.GetReadResult(), kNtxgmlReadNoShapefile);
}

}  // namespace

// Parts written by ogr2ogr with Shift_JIS DBFs, with fewer and with more
// columns than their class, come in through the importer's shapefile route
// and are dressed as their class.
TEST(BasemapShapefile, PartsWrittenByOgr2ogrAreDressedAsTheirClass) {
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr is not installed";
  const struct {
    const char* file;         // the part's file title
    const char* extra;        // further properties of the feature
    const char16_t* title;    // the layer's title after dressing
    int fields;               // fields of the arc table
    const char16_t* lastName;  // name of the last field
  } cases[] = {
      {"FG-GML-5339-RdCL3d-20140331", "", u"道路中心線3D", 23, u"中心線標高種別コード"},
      {"FG-GML-5339-RdCL-20140331", "more", u"道路中心線", 23, u"note"},
  };
  // Twelve more columns take the rest of the class's 22 fields; the removed
  // ones go, a column past them stays.
  std::string more;
  for (int i = 1; i <= 12; ++i) more += ",\"pad" + std::to_string(i) + "\":\"1\"";
  more += R"(,"gaiji":"x","charG1":"x","comName":"x","note":"備考")";
  TestScratch scratch;
  for (const auto& c : cases) {
    const std::string geojson = scratch.Path(std::string(c.file) + ".geojson");
    std::ofstream(geojson)
        << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"rID":"R1",)"
           R"("lfSpanFr":"2014-03-31","lfSpanTo":"","tmpFlg":"0","orgGILvl":"2500","ftCode":"2701",)"
           R"("admCode":"13101","devDate":"","type":"石段","rdCtg":"都市高速道路")"
        << (std::string(c.extra) == "more" ? more : std::string(c.extra)) << R"(},"geometry":{"type":"LineString","coordinates":[[139.0,35.0],[139.1,35.1]]}}]})";
    const std::string shp = scratch.Path(std::string(c.file) + ".shp");
    ASSERT_EQ(std::system(("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=CP932 -a_srs EPSG:6668 '" + shp + "' '" +
                           geojson + "' > /dev/null 2>&1")
                              .c_str()),
              0)
        << c.file;
    NtxgmlImport importer;
    ASSERT_EQ(importer.Import(scratch.Wide(std::string(c.file) + ".shp"), nullptr), 1) << c.file;
    std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
    ASSERT_NE(layer, nullptr) << c.file;
    EXPECT_EQ(layer->GetTitle(), c.title) << c.file;
    OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
    ASSERT_NE(arcs, nullptr);
    EXPECT_EQ(arcs->GetFieldCount(), c.fields) << c.file;
    EXPECT_EQ(std::u16string(arcs->GetFieldName(0)), u"レコードID") << c.file;
    EXPECT_EQ(std::u16string(arcs->GetFieldName(arcs->GetFieldCount() - 1)), c.lastName) << c.file;
    EXPECT_EQ(arcs->GetCellIntRaw(8, 1, 1), 3) << c.file << ": 石段 read from Shift_JIS";
    EXPECT_EQ(arcs->GetCellIntRaw(9, 1, 1), 5) << c.file << ": 都市高速道路";
    EXPECT_EQ(layer->GetParam(u"@Folder"), u"3.交通施設") << c.file;
  }
}
