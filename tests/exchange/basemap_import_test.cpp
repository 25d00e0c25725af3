// The basic-map GML reader's rules: coordinates, dates and codes, the
// annotation rules, extents and coordinate systems, the refusal of features
// of a second class, malformed documents, and the hand-over of the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "basemap_import_fixture.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "foundation/qy_progress.h"
#include "platform/plat_logfont.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"

namespace {

// Writes small GML documents, imports them and checks single rules of the importer on the
// resulting layer. Line and Point build a feature from an element name, an id and attributes in
// document order; its text goes through BasemapImported::Run, and the tests read cells of the
// table for the object kind. Tests of code tables and display records need no document and call
// SetupFeatureClass directly, which creates layer and tables inside the importer. The importer
// owns these until DetachLayer or BuildProject hands them over, so hand-over tests import with
// detach false.
GmlFeature Line(const std::string& element, const std::string& id,
                std::vector<std::pair<std::string, std::string>> attributes) {
  GmlFeature f;
  f.element = element;
  f.id = id;
  f.attributes = std::move(attributes);
  f.rings = {{{35.0, 139.0}, {35.1, 139.1}}};
  return f;
}

// Builds one ring with a single position, latitude first as in the document. The layer stores the
// same point as x = 139, y = 35.
GmlFeature Point(const std::string& element, const std::string& id,
                 std::vector<std::pair<std::string, std::string>> attributes, double lat = 35.0, double lon = 139.0) {
  GmlFeature f;
  f.element = element;
  f.id = id;
  f.attributes = std::move(attributes);
  f.rings = {{{lat, lon}}};
  return f;
}

// Looks the column up by name, which keeps a test independent of the column order where that order
// is not what it checks.
int Field(OrvLayer& layer, int kind, const char16_t* name) { return layer.GetKindDb(kind)->FindField(name); }

TEST(BasemapImport, PositionListsInTwoAndThreeDimensions) {
  NtxgmlImport flat;
  std::vector<_FPOINT> list;
  // A line break and a comma both separate numbers. The text gives latitude first, so each pair is
  // swapped on its way into x and y.
  EXPECT_EQ(flat.ParsePosList(u"35.0 139.0\n35.1,139.1", list), 2);
  EXPECT_DOUBLE_EQ(list[0].x, 139.0);
  EXPECT_DOUBLE_EQ(list[0].y, 35.0);
  EXPECT_DOUBLE_EQ(list[1].x, 139.1);
  EXPECT_DOUBLE_EQ(list[1].y, 35.1);
  list.clear();
  EXPECT_EQ(flat.ParsePosList(u"1 2 3 4 5", list), 2) << "the fifth number is dropped";
  list.clear();
  // The bad token still takes its place as the latitude, so 2 remains the longitude. The trailing
  // tab does not start another token.
  EXPECT_EQ(flat.ParsePosList(u"abc 2\t", list), 1);
  EXPECT_DOUBLE_EQ(list[0].y, 0.0) << "a token that is no number reads 0";
  _FPOINT p{7, 8, 9};
  // One number is not a position: the result is 0 and the caller's point must keep its old values.
  EXPECT_EQ(flat.ParsePos(u"35.5", p), 0);
  EXPECT_DOUBLE_EQ(p.x, 7) << "unchanged";

  NtxgmlImport heights;
  // Setting up this class switches the importer to heights, after which three numbers make one
  // position instead of two. It also creates the layer, so the title can be read without importing
  // anything.
  heights.SetupFeatureClass(2703, kNtxgmlLine);
  EXPECT_EQ(heights.Is3d(), 1);
  list.clear();
  EXPECT_EQ(heights.ParsePosList(u"35.0 139.0 10.0", list), 1);
  EXPECT_DOUBLE_EQ(list[0].x, 139.0);
  EXPECT_DOUBLE_EQ(list[0].z, 10.0);
  EXPECT_EQ(heights.GetLayer()->GetTitle(), u"道路中心線3D");
}

// Code lists and their edge cases, as a table: class, element, text, the
// code stored.
TEST(BasemapImport, CodeTextsBecomeCodes) {
  // Each case imports one feature and names the column and the code expected in it. Codes depend
  // on the class: 建設中 is 5 for RdCL but 4 for RdEdg, and 用水路 is 20 for WL but 7 for RvrCL. The
  // match is exact, so an ordinary space in place of the ideographic one gives 0, as any unknown
  // or empty text does.
  struct Case {
    int ftCode;
    int kind;
    const char* element;
    // A list of pairs and not a map, because the order of the elements in the feature decides
    // which of two competing values stays.
    std::vector<std::pair<std::string, std::string>> attrs;
    const char16_t* field;
    int code;
  } const cases[] = {
      {2700, kNtxgmlLine, "RdCL", {{"type", "石段"}}, u"種別", 3},
      {2700, kNtxgmlLine, "RdCL", {{"type", "徒歩道"}}, u"種別", 3},
      {2700, kNtxgmlLine, "RdCL", {{"rdCtg", "都市高速道路"}}, u"道路分類", 5},
      {2700, kNtxgmlLine, "RdCL", {{"state", "建設中"}}, u"状態", 5},
      {2200, kNtxgmlLine, "RdEdg", {{"state", "建設中"}}, u"状態", 4},
      {2200, kNtxgmlLine, "RdEdg", {{"type", "no such type"}}, u"種別", 0},
      {5900, kNtxgmlLine, "WRltLine", {{"type", "水上・海上交通　船舶"}}, u"種別", 1},
      {5900, kNtxgmlLine, "WRltLine", {{"type", "水上・海上交通 船舶"}}, u"種別", 0},
      {1200, kNtxgmlLine, "AdmBdry", {{"type", "未定"}}, u"種別", 8},
      {1400, kNtxgmlLine, "CommBdry", {{"type", "その他"}}, u"種別", 8},
      {5200, kNtxgmlLine, "WL", {{"type", "用水路"}}, u"種別", 20},
      {5300, kNtxgmlLine, "RvrCL", {{"type", "用水路"}}, u"種別", 7},
      {8201, kNtxgmlLine, "RailCL", {{"type", "路面鉄道"}, {"snglDbl", "単線"}}, u"単複", 2},
      {3200, kNtxgmlPoint, "BldSbl", {{"type", "警察署"}}, u"種別", 41},
      {6300, kNtxgmlPoint, "LUSbl", {{"type", "噴火口・噴気口"}}, u"種別", 14},
      {6300, kNtxgmlPoint, "LUSbl", {{"type", "噴火口・噴気孔"}}, u"種別", 14},
      {7200, kNtxgmlPoint, "ElevPt", {{"type", ""}}, u"種別", 0},
      {4100, kNtxgmlPoint, "StrctSbl", {{"type", "記念碑"}}, u"種別", 4},
      {1200, kNtxgmlLine, "AdmBdry", {{"type", "その他"}}, u"種別", 9},
      {1500, kNtxgmlPoint, "CommPt", {{"type", "大字・町・丁目"}}, u"種別", 1},
      {1500, kNtxgmlPoint, "CommPt", {{"type", "字"}}, u"種別", 0},
      {3200, kNtxgmlPoint, "BldSbl", {{"type", "交番"}}, u"種別", 11},
      {8201, kNtxgmlLine, "RailCL", {{"type", "路面鉄道"}, {"snglDbl", "単線"}}, u"種別", 3},
      {5200, kNtxgmlLine, "WL", {{"type", "その他"}}, u"種別", 18},
      // Of "lvOrder" and "drwOrder" the later in the feature wins.
      {3101, kNtxgmlLine, "BldL", {{"lvOrder", "2"}, {"drwOrder", "5"}}, u"階層順", 5},
      {3101, kNtxgmlLine, "BldL", {{"drwOrder", "5"}, {"lvOrder", "2"}}, u"階層順", 2},
  };
  for (const Case& c : cases) {
    BasemapImported run;
    // The kind chooses both the helper and the geometry element below. The two have to agree,
    // since a line needs its position list and a point a single position.
    const GmlFeature f = c.kind == kNtxgmlLine ? Line(c.element, "F1", c.attrs) : Point(c.element, "F1", c.attrs);
    run.Run(GmlDocument(GmlFeatureText(c.kind == kNtxgmlLine ? "loc" : "pos", f)));
    ASSERT_NE(run.layer, nullptr) << c.element;
    const int kind = c.kind == kNtxgmlLine ? kOrvKindArc : kOrvKindPoint;
    OrvDb* table = run.layer->GetKindDb(kind);
    EXPECT_EQ(table->GetCellIntRaw(table->FindField(c.field), 1, 1), c.code) << c.element << " " << c.attrs[0].second;
  }
}

TEST(BasemapImport, AdministratorTablesOfSevenAndSixRows) {
  // Two importers are used because both classes fill slot 2 with a table of the same title but
  // different rows. The title alone does not identify a table.
  NtxgmlImport component, centre;
  component.SetupFeatureClass(2400, kNtxgmlLine);
  centre.SetupFeatureClass(2700, kNtxgmlLine);
  OrvDb* seven = component.GetCodeTable(2);
  OrvDb* six = centre.GetCodeTable(2);
  ASSERT_TRUE(seven && six);
  EXPECT_EQ(seven->GetTitle(), u"道路管理主体種別");
  EXPECT_EQ(six->GetTitle(), u"道路管理主体種別");
  EXPECT_EQ(seven->GetCount(0), 7);
  EXPECT_EQ(six->GetCount(0), 6);
  // The first row is the entry for code 0 with an empty text, the code that an unknown text also
  // receives.
  EXPECT_EQ(seven->GetCellInt(0, 1, 1), 0);
  EXPECT_EQ(seven->CellText(1, 1), u"");
  // 徒歩道 and 石段 share code 3 and both rows stay.
  OrvDb* types = centre.GetCodeTable(1);
  int threes = 0;
  // The comparison adds 1 or 0, so the sum is the number of rows with code 3. Removing duplicate
  // codes from the table would lose one of the two texts.
  for (int32_t r = 1; r <= types->GetCount(0); ++r) threes += types->GetCellInt(0, r, 1) == 3;
  EXPECT_EQ(threes, 2);
  NtxgmlImport gcp;
  gcp.SetupFeatureClass(7100, kNtxgmlPoint);
  int fours = 0;
  for (int32_t r = 1; r <= gcp.GetCodeTable(1)->GetCount(0); ++r) fours += gcp.GetCodeTable(1)->GetCellInt(0, r, 1) == 4;
  EXPECT_EQ(fours, 2);
  // The track centre line's state table names its text column 状態.
  NtxgmlImport track;
  track.SetupFeatureClass(2800, kNtxgmlLine);
  EXPECT_EQ(std::u16string(track.GetCodeTable(3)->GetFieldName(1)), u"状態");
  // An unused slot is left null and the later ones do not move up: slot 3 is filled here while
  // slot 2 is not.
  EXPECT_EQ(track.GetCodeTable(2), nullptr);
}

// Code-list tables named alike hold their own class's texts; the block
// area resolves its types through a table of its own; the elevation point's
// table shows an empty type for code 0.
TEST(BasemapImport, CodeTablesOfTheirClasses) {
  const struct {
    int ftCode;
    int kind;
    int slot;
    const char16_t* title;
    // Only these rows are looked for; other rows in the table do not make the case fail.
    std::vector<std::pair<std::u16string, int>> rows;  // text → code, among the table's rows
  } cases[] = {
      {2200, kNtxgmlLine, 3, u"道路状態種別", {{u"橋・高架部", 2}, {u"トンネル入口部", 3}, {u"建設中", 4}}},
      {2700, kNtxgmlLine, 6, u"道路状態種別", {{u"橋・高架", 2}, {u"トンネル", 3}, {u"雪覆い", 4}, {u"建設中", 5}}},
      {1600, kNtxgmlArea, 1, u"街区域種別", {{u"住居表示地域", 1}, {u"その他の地域", 2}}},
      {7200, kNtxgmlPoint, 1, u"標高点種別", {{u"", 0}, {u"標高点", 1}}},
  };
  for (const auto& c : cases) {
    NtxgmlImport importer;
    importer.SetupFeatureClass(c.ftCode, c.kind);
    OrvDb* table = importer.GetCodeTable(c.slot);
    ASSERT_NE(table, nullptr) << c.ftCode;
    EXPECT_EQ(table->GetTitle(), c.title) << c.ftCode;
    std::map<std::u16string, int> found;
    for (int32_t r = 1; r <= table->GetCount(0); ++r) found[table->CellText(1, r)] = table->GetCellInt(0, r, 1);
    for (const auto& [text, code] : c.rows) {
      // Checked before the lookup below, because operator[] would insert a missing text with code
      // 0. For the expected pair of empty text and 0 that would look like a match.
      ASSERT_TRUE(found.count(text)) << c.ftCode << " " << plat::ToUtf8(text);
      EXPECT_EQ(found[text], code) << c.ftCode << " " << plat::ToUtf8(text);
    }
  }
  NtxgmlImport edge;
  edge.SetupFeatureClass(2200, kNtxgmlLine);
  for (int32_t r = 1; r <= edge.GetCodeTable(3)->GetCount(0); ++r)
    EXPECT_NE(edge.GetCodeTable(3)->CellText(1, r), u"雪覆い") << "the centre line's texts stay with the centre line";
}

// Texts kept as read, the column of the centre line's elevation code in the
// 2-D and 3-D classes, and the render keys of the common class code.
TEST(BasemapImport, TextsElevationCodesAndRenderKeys) {
  BasemapImported area;
  // The full-width digit and the ideographic space must survive: the text is neither normalised
  // nor trimmed.
  area.Run(GmlDocument(GmlFeatureText("loc", Line("RdMgtBdry", "M1", {{"name", "国道１号　区域 (東)"}}))));
  ASSERT_NE(area.layer, nullptr);
  EXPECT_EQ(area.layer->GetKindDb(kOrvKindArc)->CellText(Field(*area.layer, kOrvKindArc, u"名称"), 1),
            u"国道１号　区域 (東)");

  BasemapImported natural;
  natural.Run(GmlDocument(GmlFeatureText("loc", Line("NNFLine", "N1", {{"giid", "G-00123"}, {"name", "利根川"}}))));
  ASSERT_NE(natural.layer, nullptr);
  OrvDb* names = natural.layer->GetKindDb(kOrvKindArc);
  EXPECT_EQ(names->CellText(Field(*natural.layer, kOrvKindArc, u"地理識別子"), 1), u"G-00123");

  BasemapImported flat;
  flat.Run(GmlDocument(GmlFeatureText("loc", Line("RdCL", "C1", {{"rdCtg", "国道"}, {"cElvCode", "2"}}))));
  ASSERT_NE(flat.layer, nullptr);
  EXPECT_EQ(flat.layer->GetKindDb(kOrvKindArc)->GetFieldCount(), 23) << "columns 0 to 22";
  GmlFeature raised = Line("RdCL3d", "D1", {{"rdCtg", "国道"}, {"cElvCode", "2"}});
  raised.heights = true;
  // Each position now has a third number, 10 and 12. The class reads positions in threes, so the
  // two-number rings that Line supplies would not fit.
  raised.rings = {{{35.0, 139.0, 10}, {35.1, 139.1, 12}}};
  BasemapImported solid;
  solid.Run(GmlDocument(GmlFeatureText("loc", raised)));
  ASSERT_NE(solid.layer, nullptr);
  OrvDb* arcs = solid.layer->GetKindDb(kOrvKindArc);
  // Found by name because the table with heights has one column more than the flat one, 24 against
  // 23, so a fixed column number would not serve both.
  EXPECT_EQ(arcs->GetCellIntRaw(Field(*solid.layer, kOrvKindArc, u"中心線標高種別コード"), 1, 1), 2);

  // The class code is a render key of the boundaries, not of the annotation.
  for (const auto& [element, key] : {std::pair{"AdmBdry", true}, std::pair{"Anno", false}}) {
    BasemapImported run;
    const bool line = std::string(element) == "AdmBdry";
    run.Run(GmlDocument(line ? GmlFeatureText("loc", Line(element, "B1", {{"type", "市区町村界"}}))
                             : GmlFeatureText("pos", Point(element, "B1", {{"knj", "町"}}))));
    ASSERT_NE(run.layer, nullptr) << element;
    const int kind = line ? kOrvKindArc : kOrvKindPoint;
    OrvDb* table = run.layer->GetKindDb(kind);
    // RenderKey is reduced to zero or non-zero before the comparison, so the test does not fix its
    // actual value.
    EXPECT_EQ(table->GetField(Field(*run.layer, kind, u"地物種別コード"))->RenderKey != 0, key) << element;
  }

  // A new building outline starts with 0 in @Render.
  BasemapImported outline;
  outline.Run(GmlDocument(GmlFeatureText("loc", Line("BldL", "L1", {{"type", "普通建物"}}))));
  ASSERT_NE(outline.layer, nullptr);
  OrvDb* outlines = outline.layer->GetKindDb(kOrvKindArc);
  EXPECT_EQ(outlines->GetCellIntRaw(Field(*outline.layer, kOrvKindArc, u"@Render"), 1, 1), 0);
}

TEST(BasemapImport, AnnotationRules) {
  BasemapImported run;
  run.Run(GmlDocument(
      GmlFeatureText("pos", Point("Anno", "A1", {{"ftCode", "321"}, {"knj", "富士山"}, {"arrng", "2"}, {"arrngAgl", "30"}})) +
      GmlFeatureText("pos", Point("Anno", "A2", {{"ftCode", "110"}, {"arrng", "1"}, {"arrngAgl", "15.5"}}, 35.01))));
  ASSERT_NE(run.layer, nullptr);
  OrvLayer& layer = *run.layer;
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  EXPECT_EQ(table->CellText(Field(layer, kOrvKindPoint, u"字列"), 1), u"2") << "kept as read";
  // With arrangement 2 the angle is turned back by a quarter: 30 - 90 = -60. The second feature
  // has arrangement 1 and keeps its 15.5.
  EXPECT_DOUBLE_EQ(table->GetCellDouble(Field(layer, kOrvKindPoint, u"@回転角度"), 1, 1), -60.0);
  EXPECT_DOUBLE_EQ(table->GetCellDouble(Field(layer, kOrvKindPoint, u"@回転角度"), 2, 1), 15.5);
  const int code = Field(layer, kOrvKindPoint, u"@注記分類コード");
  // The arrangement is appended to the class code as a last digit: 321 and 2 give 321 * 10 + 2 =
  // 3212, and 110 and 1 give 1101.
  EXPECT_EQ(table->GetCellInt(code, 1, 10), 3212);
  EXPECT_EQ(table->GetCellInt(code, 2, 10), 1101);
  // Neither feature has an element for this column, so the 4 can only come from the values a new
  // record starts with.
  EXPECT_EQ(table->GetCellInt(Field(layer, kOrvKindPoint, u"@配置"), 1, 1), 4) << "from the default row";
  for (int i = 0; i < table->GetFieldCount(); ++i) EXPECT_EQ(table->GetField(i)->RenderKey, 0);
  EXPECT_EQ(layer.GetDispFields(kOrvKindPoint, 1)->FontColor, 0u);
}

TEST(BasemapImport, DatesFlagsAndRepeatedElements) {
  BasemapImported run;
  // The attributes are listed in a deliberate order: ftCode comes before ftrCode, and rtCode
  // appears twice, so that the checks can tell the first occurrence from the later one.
  run.Run(GmlDocument(GmlFeatureText(
      "loc", Line("RailCL", "L1",
                  {{"lfSpanFr", "2014-3-31"}, {"lfSpanTo", "2015-04-01"}, {"tmpFlg", "1"}, {"devDate", "2016-11-01"},
                   {"ftCode", "8201"}, {"ftrCode", "8202"}, {"rtCode", "40001"}, {"rtCode", "40002"}}))));
  ASSERT_NE(run.layer, nullptr);
  OrvDb* table = run.layer->GetKindDb(kOrvKindArc);
  EXPECT_EQ(table->GetCellInt(2, 1, 1), 0) << "nine characters give no date";
  // Ten characters in the form 2015-04-01 lose their hyphens and become 20150401. The start date
  // lacks a zero in the month, is one character short and is stored as 0.
  EXPECT_EQ(table->CellText(3, 1), u"20150401");
  EXPECT_EQ(table->GetCellInt(4, 1, 1), 1);
  EXPECT_EQ(table->CellText(8, 1), u"20161101");
  EXPECT_EQ(table->GetCellInt(6, 1, 1), 8202) << "the later of ftCode and ftrCode wins";
  // The first rtCode fills column 14, the last of the 15. The second would need column 15, which
  // does not exist, so it neither overwrites the first nor widens the table.
  EXPECT_EQ(table->CellText(14, 1), u"40001");
  EXPECT_EQ(table->GetFieldCount(), 15) << "later occurrences fall beyond the last column";
}

TEST(BasemapImport, AreasHolesAndShortRings) {
  GmlFeature area;
  area.element = "BldA";
  area.id = "B1";
  area.attributes = {{"ftCode", "3101"}, {"type", "堅ろう建物"}};
  area.rings = {{{35, 139}, {35, 139.01}, {35.01, 139.01}, {35, 139}},
                {{35.002, 139.002}, {35.003, 139.003}}};  // a hole of two positions still counts
  // Copied from the first area so that just the id and the ring differ; the refusal can then only
  // be due to the two-position exterior.
  GmlFeature tooShort = area;
  tooShort.id = "B2";
  tooShort.rings = {{{36, 140}, {36, 140.01}}};
  BasemapImported run;
  run.Run(GmlDocument(GmlFeatureText("area", area) + GmlFeatureText("area", tooShort)));
  ASSERT_NE(run.layer, nullptr);
  OrvLayer& layer = *run.layer;
  // The first area gives polygon 1 and its hole polygon 2. The area with the short exterior adds
  // nothing, so the count with holes is 2 and the one without is 1.
  EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 1), 2);
  EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 0), 1) << "holes are not counted as areas";
  EXPECT_TRUE(layer.GetPolygon(2, 0)->Flag & kOrvFlagHole);
  // The hole points back to polygon 1, the exterior read just before it.
  EXPECT_EQ(layer.GetPolygon(2, 0)->PAR, 1);
  OrvDb* polygons = layer.GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(polygons->GetCellInt(9, 1, 1), 2);
  EXPECT_EQ(polygons->GetCellInt(9, 2, 1), 2) << "the hole takes the same attributes";
  // The area's class code is copied onto its boundary arcs.
  OrvDb* arcs = layer.GetKindDb(kOrvKindArc);
  // The arcs of an area class carry the class code as their single column, so 3101 is found in
  // column 0.
  EXPECT_EQ(arcs->GetFieldCount(), 1);
  EXPECT_EQ(arcs->GetCellInt(0, 1, 1), 3101);
  // The default of -1 separates a stored 0 from a parameter that was never set.
  EXPECT_EQ(arcs->GetParamInt(u"AttrInq", -1), 0);
  // Each ring got its node at its closing vertex.
  const OrvArcRecord* ring = layer.GetArc(1, 0);
  // Checked to be above 0 first, because two unset values would also be equal to each other.
  EXPECT_GT(ring->N1, 0);
  EXPECT_EQ(ring->N1, ring->N2);
}

TEST(BasemapImport, ExtentsAndCoordinateSystems) {
  // The coordinate system name gives all the expected values: "bl" means type 2 and "pl9" type 1
  // with zone 9, while the year gives the JGD2011 flag and the datum. The upper-case spelling in
  // the second case must be understood as well.
  struct Case {
    const char* srs;
    int type;
    int zone;
    int jgd2011;
    int datum;
  } const cases[] = {
      {"fguuid:jgd2011.bl", 2, 0, 1, 2},
      {"fguuid:JGD2011.pl9", 1, 9, 1, 2},
      {"fguuid:jgd2000.bl", 2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    GmlFeature p = Point("ElevPt", "E1", {{"alti", "12.5"}}, 35.0, 139.0);
    p.srsName = c.srs;
    BasemapImported run;
    run.Run(GmlDocument(GmlFeatureText("pos", p)));
    ASSERT_NE(run.layer, nullptr);
    OrvLayer& layer = *run.layer;
    EXPECT_EQ(layer.GetBlock().Type, c.type) << c.srs;
    if (c.type == 1) {
      EXPECT_EQ(layer.GetRectKei(), c.zone);
    }
    EXPECT_EQ(layer.GetParamInt(u"JGD2011", -1), c.jgd2011) << c.srs;
    EXPECT_EQ(layer.GetBlock().JGD, c.datum) << c.srs;
    EXPECT_EQ(layer.GetScaleDenominator(), 25000);
    // The extent below is expressed in degrees, so it applies only to the cases of type 2.
    if (c.type != 2) continue;
    // A single point: 7.5 minutes either side in x, 2.5 minutes in y.
    QyDRect rect{};
    // A lone point has no extent, so a rectangle is laid around it. It reaches 0.0625 degrees to
    // each side in x, 7.5 minutes across in all, and 1/24 of a degree, 2.5 minutes, up and down in
    // y.
    ASSERT_TRUE(layer.GetExtentRect(&rect));
    EXPECT_NEAR(rect.x1, 138.9375, 1e-9);
    EXPECT_NEAR(rect.x2, 139.0625, 1e-9);
    EXPECT_NEAR(rect.y1, 35.0 - 1.0 / 24, 1e-9);
    EXPECT_NEAR(rect.y2, 35.0 + 1.0 / 24, 1e-9);
  }
}

TEST(BasemapImport, VisibilityOrderAndTags) {
  struct Case {
    const char* element;
    const char* kind;
    int shown;
    int order;
  } const cases[] = {{"Park", "area", 0, -1}, {"WA", "area", 1, -6}, {"SBBdry", "loc", 0, 0}, {"RdCL", "loc", 1, 0}};
  for (const Case& c : cases) {
    GmlFeature f = Line(c.element, "X1", {});
    // Line supplies two positions, too few for an exterior ring, so area classes get a closed ring
    // of four.
    if (std::string(c.kind) == "area") f.rings = {{{35, 139}, {35, 139.01}, {35.01, 139.01}, {35, 139}}};
    BasemapImported run;
    run.Run(GmlDocument(GmlFeatureText(c.kind, f)));
    ASSERT_NE(run.layer, nullptr) << c.element;
    EXPECT_EQ(run.layer->GetStatus() != 0, c.shown != 0) << c.element;
    EXPECT_EQ(run.layer->GetOrderValue(), c.order) << c.element;
    // Asked of the arc kind in every case, the area classes included, because areas have their
    // boundaries stored as arcs.
    EXPECT_EQ(*run.layer->GetKindTitle(kOrvKindArc), u"DIVURI");
    EXPECT_EQ(run.layer->GetParam(u"OrgPath"), plat::FromUtf8(run.path));
  }
}

TEST(BasemapImport, LineEndsShareNodes) {
  GmlFeature a = Line("RdCL", "C1", {{"rdCtg", "国道"}});
  GmlFeature b = Line("RdCL", "C2", {{"rdCtg", "市区町村道"}});
  // Starts exactly where the first line ends. Four line ends then fall on three places, hence the
  // three nodes, with the middle one used by both lines.
  b.rings = {{{35.1, 139.1}, {35.2, 139.0}}};
  BasemapImported run;
  run.Run(GmlDocument(GmlFeatureText("loc", a) + GmlFeatureText("loc", b)));
  ASSERT_NE(run.layer, nullptr);
  EXPECT_EQ(run.layer->GetArc(1, 0)->N2, run.layer->GetArc(2, 0)->N1);
  EXPECT_EQ(run.layer->GetCount(kOrvKindNode, 0), 3);
}

// A document whose first feature is a point class and which then holds a
// line class: the lines would put their values into the point class's
// columns, so they are refused, counted and reported.
TEST(BasemapImport, FeaturesOfASecondClassAreRefused) {
  BasemapImported run;
  // The second point comes after the two lines on purpose: it must still be taken, so a refusal
  // skips one feature and does not end the reading.
  run.Run(GmlDocument(GmlFeatureText("pos", Point("ElevPt", "E1", {{"alti", "5"}})) +
                      GmlFeatureText("loc", Line("RdCL", "C1", {{"rdCtg", "国道"}})) +
                      GmlFeatureText("loc", Line("RdCL", "C2", {})) +
                      GmlFeatureText("pos", Point("ElevPt", "E2", {{"alti", "6"}}))));
  ASSERT_NE(run.layer, nullptr);
  // Refused features do not turn the import into a failure. A caller learns of them from the count
  // and the report.
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.importer->GetRefusedCount(), 2);
  EXPECT_NE(run.importer->GetReport().find(u"2 件"), std::u16string::npos);
  EXPECT_EQ(run.layer->GetCount(kOrvKindArc, 0), 0);
  EXPECT_EQ(run.layer->GetCount(kOrvKindPoint, 0), 2);
  // The arc table must not have received any columns from the refused lines.
  EXPECT_EQ(run.layer->GetKindDb(kOrvKindArc)->GetFieldCount(), 0);
}

TEST(BasemapImport, ClassesWithoutLayerGiveWayToTheNext) {
  GmlFeature section = Line("RdSgmtA", "S1", {});
  // A proper closed ring, so the feature is passed over because of its class and not because of
  // its geometry.
  section.rings = {{{35, 139}, {35, 139.01}, {35.01, 139.01}, {35, 139}}};
  BasemapImported run;
  run.Run(GmlDocument(GmlFeatureText("area", section) + GmlFeatureText("loc", Line("RdEdg", "E1", {}))));
  ASSERT_NE(run.layer, nullptr);
  // The first feature must not settle the class of the document. If it did, the road edge after it
  // would be refused as a second class.
  EXPECT_EQ(run.layer->GetTitle(), u"道路縁");
  EXPECT_EQ(run.layer->GetCount(kOrvKindArc, 0), 1);
}

TEST(BasemapImport, MalformedDocumentsAreReportedAndKeepWhatCameFirst) {
  const std::string good = GmlFeatureText("loc", Line("RdCL", "C1", {}));
  BasemapImported run;
  // The second feature breaks off halfway and the root is closed straight after it, so the parser
  // meets an end tag that does not fit the open element.
  run.Run(GmlDocument(good + good.substr(0, good.size() / 2) + "</Dataset>\n"));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.importer->GetReadResult(), kNtxgmlReadBroken);
  EXPECT_FALSE(run.importer->GetReport().empty());
  ASSERT_NE(run.layer, nullptr);
  // The result is 0, yet the layer exists and holds the one complete feature. Callers must not
  // take a failed result to mean that there is no layer.
  EXPECT_EQ(run.layer->GetCount(kOrvKindArc, 0), 1);
}

TEST(BasemapImport, HandOverAndMissingInput) {
  BasemapImported run;
  run.Run(GmlDocument(GmlFeatureText("loc", Line("RdCL", "C1", {}))), "x.xml", false);
  OrvLayer* first = run.importer->DetachLayer();
  ASSERT_NE(first, nullptr);
  // DetachLayer passes ownership to its caller, who deletes the layer. The importer forgets the
  // pointer, so a second call gives null and not the deleted object.
  delete first;
  EXPECT_EQ(run.importer->DetachLayer(), nullptr);

  NtxgmlImport missing;
  EXPECT_EQ(missing.Import(u"/nonexistent/FG-GML-RdCL.xml", nullptr), 0);
  // A missing file and a broken document both return 0; the read result tells them apart.
  EXPECT_EQ(missing.GetReadResult(), kNtxgmlReadNoFile);

  // A zip archive is not unpacked: it reads as a broken document.
  BasemapImported zip;
  // The space after \x04 also ends the hex escape, which would otherwise take in any hex digits
  // that follow.
  zip.Run("PK\x03\x04 not xml", "roads.zip");
  EXPECT_EQ(zip.result, 0);
  EXPECT_EQ(zip.layer, nullptr);

  // A document without any of the 62 classes gives no layer.
  BasemapImported none;
  none.Run(GmlDocument("<Other gml:id=\"o\"/>\n"));
  // The document is well formed, so the import succeeds although nothing was found. The layer has
  // to be tested separately.
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.layer, nullptr);

  // A feature with no geometry leaves an invalid object: no layer to hand over.
  BasemapImported empty;
  GmlFeature bare = Line("RdCL", "C1", {});
  // The element and its attributes are still written, so the importer does recognise the class and
  // begins an object before it turns out to have no shape.
  bare.rings.clear();
  empty.Run(GmlDocument(GmlFeatureText("loc", bare)));
  EXPECT_EQ(empty.layer, nullptr);
}

TEST(BasemapImport, ProjectTakesLayerAndCodeTables) {
  BasemapImported run;
  // Imported with detach false because BuildProject takes the layer and the code tables out of the
  // importer itself.
  run.Run(GmlDocument(GmlFeatureText("loc", Line("RdCL", "C1", {{"rdCtg", "国道"}}))), "p.xml", false);
  std::unique_ptr<OrvMgr> project(run.importer->BuildProject(0, 0));
  ASSERT_NE(project, nullptr);
  // Taken over as a session takes a project: its tables go with it.
  project->GetDbFolder()->SetFlagWord(1, kOrvFolderAllLevels);
  EXPECT_EQ(run.importer->GetLayer(), nullptr);
  for (int slot = 1; slot <= NtxgmlImport::kCodeLists; ++slot) EXPECT_EQ(run.importer->GetCodeTable(slot), nullptr);
  // After the hand-over the importer has nothing left to give, so a second project is refused
  // instead of sharing the first one's tables.
  EXPECT_EQ(run.importer->BuildProject(0, 0), nullptr);
}

// Documents cut at every kilobyte, and with bytes changed at random, end
// with a result and a report, never a crash.
TEST(BasemapImport, TruncatedAndMutatedDocumentsEndWithAReport) {
  std::string body;
  for (int i = 0; i < 12; ++i) {
    GmlFeature f = Line("RdCL", "C" + std::to_string(i), {{"rdCtg", "国道"}, {"rnkWidth", "3m未満"}, {"name", "道"}});
    body += GmlFeatureText("loc", f);
  }
  const std::string document = GmlDocument(body);
  // Guarantees at least four cuts, at 1024, 2048, 3072 and 4096 bytes. A shorter document could
  // let the loop below pass without testing much.
  ASSERT_GT(document.size(), 4096u);
  // The cut always lies before the end of the document, so at least part of the closing root tag
  // is missing and each piece must be reported as broken.
  for (size_t cut = 1024; cut < document.size(); cut += 1024) {
    BasemapImported run;
    run.Run(document.substr(0, cut));
    EXPECT_EQ(run.result, 0) << cut;
    EXPECT_EQ(run.importer->GetReadResult(), kNtxgmlReadBroken) << cut;
  }
  // A fixed seed makes every run change the same bytes, so a failing round can be repeated. The
  // unsigned arithmetic of the generator wraps by definition.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  const char replacements[] = "<>/\"= \n:&;x0.9-";
  for (int round = 0; round < 60; ++round) {
    std::string mutated = document;
    // The - 1 leaves out the terminating null of the literal. The replacements are mainly
    // characters with a meaning in markup or numbers.
    for (int k = 0; k < 8; ++k) mutated[next() % mutated.size()] = replacements[next() % (sizeof replacements - 1)];
    BasemapImported run;
    run.Run(mutated);
    // Some changes land in texts or numbers and leave the document well formed, so both results
    // are allowed. Only a failure must come with a report.
    EXPECT_TRUE(run.result == 0 || run.result == 1);
    if (run.result == 0) {
      EXPECT_FALSE(run.importer->GetReport().empty());
    }
  }
}

}  // namespace

namespace {

// A progress object that asks to stop at its third report.
class StopAtThird : public QyProgress {
 public:
  int OnProgress(double fraction) override {
    // The call is recorded before it is counted, so the third call is the one that returns 1.
    fractions.push_back(fraction);
    return fractions.size() >= 3 ? 1 : 0;
  }
  std::vector<double> fractions;
};

TEST(BasemapImport, ProgressReportsFractionsAndCancels) {
  std::string body;
  // Five features provide more than three element starts, so the request to stop comes before the
  // document is used up.
  for (int i = 0; i < 5; ++i) body += GmlFeatureText("loc", Line("RdCL", "C" + std::to_string(i), {}));
  BasemapImported run;
  run.path = run.scratch.Path("p.xml");
  GmlWrite(run.path, GmlDocument(body));
  StopAtThird progress;
  // Called directly because Run passes no progress object. Cancelling returns 0 like any failure,
  // and the read result is what identifies it.
  EXPECT_EQ(run.importer->Import(plat::FromUtf8(run.path), &progress), 0);
  EXPECT_EQ(run.importer->GetReadResult(), kNtxgmlReadCancelled);
  EXPECT_EQ(progress.fractions.size(), 3u) << "the loop stops at the next element start";
  // Progress is a fraction of the work and must stay below 1 while elements are still being read.
  for (double f : progress.fractions) EXPECT_TRUE(f >= 0 && f < 1) << f;
}

}  // namespace

namespace {

// Puts red in the lowest byte: Rgb(255, 0, 0) is 0x0000FF and Rgb(0, 0, 255) is 0xFF0000. The
// shifts bind tighter than the ors, so no brackets are needed.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

// The display records the set-ups give, after the finishing step.
TEST(BasemapImport, DisplaySettingsOfTheClasses) {
  struct Case {
    int ftCode;
    int kind;          // the display record's kind
    int set;           // 0 front, 1 back
    int height;        // label font height, 0: not checked
    uint32_t colour;   // label colour, 0xFFFFFFFF: not checked
    std::vector<std::pair<int, int>> switches;  // drawing switch (1 to 8) → on
  } const cases[] = {
      {2900, kOrvKindPoint, 0, 8, Rgb(255, 255, 254), {{4, 1}}},
      {2900, kOrvKindPoint, 1, 8, Rgb(255, 255, 254), {{1, 0}, {4, 1}}},
      {7200, kOrvKindPoint, 1, -6, Rgb(0, 0, 255), {{1, 0}, {2, 1}, {4, 1}}},
      {7100, kOrvKindPoint, 1, -6, Rgb(0, 0, 255), {{1, 0}, {2, 1}}},
      {7350, kOrvKindArc, 0, 5, Rgb(200, 160, 60), {{3, 0}}},
      {7350, kOrvKindArc, 1, 5, Rgb(200, 160, 60), {{1, 1}, {2, 0}, {3, 0}, {4, 0}}},
      {5000, kOrvKindArc, 1, 0, 0xFFFFFFFF, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {1300, kOrvKindPoint, 1, 0, Rgb(255, 0, 0), {{1, 0}, {2, 1}}},
      {3200, kOrvKindPoint, 1, 0, Rgb(0, 0, 255), {{1, 0}, {2, 1}}},
      {5500, kOrvKindArc, 0, 0, 0xFFFFFFFF, {{3, 1}}},
      {5400, kOrvKindPolygon, 1, 0, 0xFFFFFFFF, {{3, 1}}},
  };
  for (const Case& c : cases) {
    // The class's own kind comes from its row, because c.kind names the display record to read and
    // is not what the set-up is given.
    const NtxgmlClassRow* row = NtxgmlFindClassRow(c.ftCode);
    ASSERT_NE(row, nullptr);
    NtxgmlImport importer;
    importer.SetupFeatureClass(c.ftCode, row->kind);
    OrvLayer* layer = importer.GetLayer();
    ASSERT_NE(layer, nullptr);
    // These go straight into the layer, so x, the longitude, comes first, unlike the
    // latitude-first positions in the documents.
    const _FPOINT at[] = {{139, 35}, {139.01, 35.01}};
    // Every kind other than point gets one two-vertex arc, area classes too; only the display
    // records are read afterwards.
    if (row->kind == kNtxgmlPoint) layer->AddPoint(1, &at[0], 0);
    else layer->AddArc(at, 2, 0, 0);
    importer.FinishLayer(layer);
    const LayerDisp* disp = layer->GetDispFields(c.kind, c.set);
    const std::string what = plat::ToUtf8(row->className) + " set " + std::to_string(c.set);
    if (c.height) {
      EXPECT_EQ(disp->Font->lfHeight, c.height) << what;
    }
    if (c.colour != 0xFFFFFFFF) {
      EXPECT_EQ(disp->FontColor, c.colour) << what;
    }
    // The switches are numbered from 1 in the table above and from 0 in the array, so switch 4 is
    // LDShape[3].
    for (const auto& [n, on] : c.switches) EXPECT_EQ(disp->LDShape[n - 1], on) << what << " switch " << n;
    EXPECT_EQ(disp->LDExtra[1], 0) << what;
  }
  NtxgmlImport contour;
  contour.SetupFeatureClass(7350, kNtxgmlLine);
  EXPECT_TRUE(contour.GetLayer()->GetDispFields(kOrvKindArc, 0)->Font->lfItalic);
}

TEST(BasemapImport, CalculatedFieldsOfTheClasses) {
  // The traffic symbol's text position is 5 on every point.
  BasemapImported symbols;
  symbols.Run(GmlDocument(GmlFeatureText("pos", Point("TrfSbl", "T1", {{"type", "国道番号"}, {"nRNo", "20"}}))));
  ASSERT_NE(symbols.layer, nullptr);
  OrvDb* points = symbols.layer->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->GetCellInt(points->FindField(u"@文字位置"), 1, 10), 5);
  // The contour label shows the height only on the numbered contours.
  BasemapImported contours;
  // The two contours differ in class code as well as height: 7351 must leave the label empty
  // although it has a height, and 7352 must show its 150.
  contours.Run(GmlDocument(GmlFeatureText("loc", Line("Cntr", "C1", {{"ftCode", "7351"}, {"alti", "120"}})) +
                           GmlFeatureText("loc", Line("Cntr", "C2", {{"ftCode", "7352"}, {"alti", "150"}}))));
  ASSERT_NE(contours.layer, nullptr);
  OrvDb* arcs = contours.layer->GetKindDb(kOrvKindArc);
  const int label = arcs->FindField(u"@標高");
  EXPECT_EQ(arcs->CellText(label, 1), u"");
  EXPECT_EQ(arcs->CellText(label, 2), u"150");
  // The document gives no label position, so the value comes from the record the table copies for
  // new rows.
  EXPECT_EQ(arcs->GetCellInt(arcs->FindField(u"@表示位置"), 2, 1), 5) << "from the default row";
  // Place names carry their render key in every record.
  BasemapImported names;
  names.Run(GmlDocument(GmlFeatureText("pos", Point("NRPt", "N1", {{"giid", "G1"}, {"name", "丸の内"}}))));
  ASSERT_NE(names.layer, nullptr);
  OrvDb* table = names.layer->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(table->CellText(2, 1), u"G1");
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@Render"), 1, 1), 70);
  EXPECT_EQ(table->CellText(table->FindField(u"名称"), 1), u"丸の内");
}

}  // namespace
