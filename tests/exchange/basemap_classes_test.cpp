// Every one of the 62 basic-map feature classes read from a small document
// of its own: the layer's title and folder, the fields of the class's kind,
// the code-list tables and the objects; the geometry checked against what
// GDAL's GML reader makes of the same document.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "attrdb/orv_db.h"
#include "basemap_import_fixture.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "ogr_table.h"

namespace {

// Feeds the importer two synthetic features per class and compares the outcome with kExpected.
// TwoFeatures builds the features, ClassDocumentBody turns them into GML text, and the
// parameterised test imports one class at a time, checking the code tables before it detaches the
// layer. GeometryMatchesGdal joins the same bodies into a single document, lets ogr2ogr write it
// as CSV, and compares Numbers from the WKT with LayerNumbers from the layer. Table rows and
// objects are numbered from 1, columns from 0. A class added to kNtxgmlClassRows needs an entry in
// kExpected, and the total of 62 changes with it.
struct ClassExpectation {
  const char* element;
  int fields;                    // fields of the table of the class's kind; 0: no layer
  // A slot left out is a claim too: its table must be null. RailTrCL lists slots 1 and 3, so slot
  // 2 has to be empty there.
  std::map<int, int> codeRows;   // code-list slot → rows of its table
};

// RdSgmtA, LeveeEdge and RvrMgtBdry carry 0 fields because they give no layer, which leaves 62 - 3
// = 59 classes for the comparison with GDAL.
const ClassExpectation kExpected[] = {
    {"Anno", 21, {{2, 4}}},
    {"AdmArea", 11, {}},
    {"AdmBdry", 10, {{1, 10}}},
    {"AdmPt", 13, {{1, 6}}},
    {"CommBdry", 12, {{1, 7}}},
    {"CommPt", 13, {{1, 1}}},
    {"SBArea", 11, {{1, 3}}},
    {"SBBdry", 10, {}},
    {"SBAPt", 11, {}},
    {"RdEdg", 16, {{1, 11}, {2, 6}, {3, 6}}},
    {"RdCompt", 13, {{1, 2}, {2, 7}}},
    {"RdMgtBdry", 11, {}},
    {"RdSgmtA", 0, {}},
    {"RdCL", 23, {{1, 6}, {2, 6}, {3, 7}, {4, 7}, {5, 4}, {6, 7}}},
    {"RdCL3d", 24, {{1, 6}, {2, 6}, {3, 7}, {4, 7}, {5, 4}, {6, 7}}},
    {"RailTrCL", 16, {{1, 7}, {3, 8}}},
    {"RailTrCL3d", 17, {{1, 7}, {3, 8}}},
    {"TrfSbl", 12, {{1, 2}}},
    {"TrfTnnlEnt", 9, {}},
    {"TrfStrct", 11, {{1, 3}}},
    {"BldA", 12, {{1, 7}}},
    {"BldA3d", 18, {{1, 7}}},
    {"BldL", 13, {{1, 7}}},
    {"BldSbl", 11, {{1, 22}}},
    {"StrctSbl", 10, {{1, 5}}},
    {"StrctLine", 10, {{1, 2}}},
    {"StrctArea", 10, {{1, 2}}},
    {"WA", 11, {{1, 2}}},
    {"Cstline", 11, {{1, 6}}},
    {"WL", 11, {{1, 12}}},
    {"RvrCL", 14, {{1, 9}, {2, 6}, {3, 5}}},
    {"WStrA", 12, {{1, 2}, {3, 5}}},
    {"WStrL", 13, {{1, 7}, {3, 5}}},
    {"LeveeEdge", 0, {}},
    {"RvrMgtBdry", 0, {}},
    {"WfArea", 9, {}},
    {"WRltLine", 12, {{1, 3}}},
    {"SpcfArea", 9, {}},
    {"Park", 11, {{3, 5}}},
    {"LUSbl", 10, {{1, 20}}},
    {"GCP", 20, {{1, 13}}},
    {"ElevPt", 11, {{1, 7}}},
    {"Cntr", 14, {{1, 3}}},
    {"Isbt", 11, {{1, 3}}},
    {"TpgphArea", 10, {{1, 3}}},
    {"TpgphLine", 10, {{1, 13}}},
    {"TpgphSbl", 10, {{1, 2}}},
    {"WAltiWDpth", 11, {{1, 2}}},
    {"PwrPlnt", 10, {}},
    {"VegeClassP", 9, {}},
    {"RTwr", 9, {}},
    {"Monument", 10, {}},
    {"RailCL", 15, {{1, 5}, {2, 8}, {3, 6}}},
    {"PwrTrnsmL", 9, {}},
    {"VegeClassL", 9, {}},
    {"WoodRes", 9, {}},
    {"VLine", 11, {}},
    {"NRPt", 17, {}},
    {"NNFPt", 18, {}},
    {"NNFLine", 18, {}},
    {"PFPt", 11, {}},
    {"CSPt", 11, {}},
};

// Any kind that is neither line nor area falls through to "pos". The document text and the GDAL
// template both take the name from here, so they cannot disagree about the geometry element.
std::string KindElement(int kind) { return kind == kNtxgmlLine ? "loc" : kind == kNtxgmlArea ? "area" : "pos"; }

// Two features of the class, with positions that need all their digits.
std::vector<GmlFeature> TwoFeatures(const NtxgmlClassRow& row) {
  std::vector<GmlFeature> features;
  for (int i = 0; i < 2; ++i) {
    GmlFeature f;
    f.element = plat::ToUtf8(row.element);
    f.id = "K" + std::to_string(i + 1);
    f.heights = row.is3d != 0;
    f.attributes = {{"rID", "R" + std::to_string(i)}, {"lfSpanFr", "2014-03-31"}, {"orgGILvl", "2500"},
                    {"ftCode", std::to_string(row.ftCodeLow)}};
    // The second feature lies 0.01 degrees further on in both directions. The largest shape spans
    // 0.004 degrees, so the two features never touch or share a vertex.
    const double lat = 35.123456789012 + i * 0.01, lon = 139.987654321098 + i * 0.01;
    if (row.kind == kNtxgmlLine) {
      f.rings = {{{lat, lon, 10.5}, {lat + 0.000123456789, lon + 0.000987654321, 11.25}, {lat + 0.0005, lon, 12}}};
    } else if (row.kind == kNtxgmlArea) {
      // Both rings repeat their first position at the end, and the interior triangle lies wholly
      // inside the exterior rectangle. This gives each area exactly two rings, which the arc and
      // polygon numbers used further down depend on.
      f.rings = {{{lat, lon}, {lat, lon + 0.004}, {lat + 0.003, lon + 0.004}, {lat + 0.003, lon}, {lat, lon}},
                 {{lat + 0.001, lon + 0.001}, {lat + 0.002, lon + 0.001}, {lat + 0.002, lon + 0.002},
                  {lat + 0.001, lon + 0.001}}};
    } else {
      f.rings = {{{lat, lon, 3.5}}};
    }
    features.push_back(f);
  }
  return features;
}

// A GDAL feature-class template entry: the class element, its geometry
// element and kind.
std::string GfsClass(const NtxgmlClassRow& row) {
  // The height flag is tested before the kind. The negative code is the 2.5D bit 0x80000000 plus 2
  // for a line string, read as a signed 32-bit number: -2147483648 + 2 = -2147483646.
  const std::string element = plat::ToUtf8(row.element);
  // OGR geometry codes: 1 point, 2 line string, 3 polygon; the 2.5D line
  // string of the classes with heights.
  const char* type = row.is3d ? "-2147483646" : row.kind == kNtxgmlLine ? "2" : row.kind == kNtxgmlArea ? "3" : "1";
  return "<GMLFeatureClass><Name>" + element + "</Name><ElementPath>" + element +
         "</ElementPath><GeometryElementPath>" + KindElement(row.kind) + "</GeometryElementPath><GeometryType>" +
         type + "</GeometryType><PropertyDefn><Name>rID</Name><ElementPath>rID</ElementPath><Type>String</Type>"
         "</PropertyDefn></GMLFeatureClass>";
}

// Returns bare feature text without a root element, so that the bodies of several classes can be
// joined before GmlDocument wraps them once.
std::string ClassDocumentBody(const NtxgmlClassRow& row) {
  std::string body;
  for (const GmlFeature& f : TwoFeatures(row)) body += GmlFeatureText(KindElement(row.kind), f);
  return body;
}

std::vector<double> Numbers(const std::string& wkt) {
  std::vector<double> values;
  // Static, so the pattern is compiled once. The words and brackets of the WKT contain no digits
  // and drop out: "POINT (139.5 35.25)" gives 139.5 and 35.25.
  static const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
  for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// The layer's coordinates of one feature in GDAL's order: GDAL takes
// "fguuid:jgd2011.bl" for JGD2011 degrees and gives longitude first, the
// layer's x.
std::vector<double> LayerNumbers(OrvLayer& layer, int kind, int feature, bool heights) {
  // A missing record adds no numbers instead of failing here. The caller compares the list lengths
  // first, so the gap shows up there.
  std::vector<double> values;
  auto add = [&](double x, double y, double z) {
    values.push_back(x);
    values.push_back(y);
    if (heights) values.push_back(z);
  };
  if (kind == kNtxgmlPoint) {
    const OrvPointRecord* p = layer.GetPoint(feature, 0);
    if (p) add(p->P[0], p->P[1], p->P[2]);
    return values;
  }
  // Lines: arc n is feature n. Areas: each feature added its exterior and
  // then its interior ring as arcs.
  const int first = kind == kNtxgmlLine ? feature : 2 * feature - 1;
  // For areas, feature 1 covers arcs 1 to 2 and feature 2 covers arcs 3 to 4. The arithmetic holds
  // only while every area has exactly one hole.
  const int last = kind == kNtxgmlLine ? feature : 2 * feature;
  for (int a = first; a <= last; ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 0);
    if (!arc) continue;
    // AP is a flat array with three doubles per vertex, so vertex 2 starts at index 6. The third
    // value is passed along but dropped by the lambda for classes without heights.
    for (int v = 0; v < arc->PointCount; ++v) add(arc->AP[3 * v], arc->AP[3 * v + 1], arc->AP[3 * v + 2]);
  }
  return values;
}

// GoogleTest finds this overload by argument-dependent lookup and prints the element name for a
// failing parameter instead of the bytes of the struct.
void PrintTo(const ClassExpectation& e, std::ostream* out) { *out << e.element; }

class BasemapClass : public ::testing::TestWithParam<ClassExpectation> {};

TEST_P(BasemapClass, BecomesItsLayer) {
  const ClassExpectation& expected = GetParam();
  const NtxgmlClassRow* row = nullptr;
  for (const NtxgmlClassRow& r : kNtxgmlClassRows)
    if (plat::ToUtf8(r.element) == expected.element) row = &r;
  ASSERT_NE(row, nullptr);
  BasemapImported run;
  // The layer stays in the importer at first, so that the code tables are examined while the
  // importer still holds everything.
  run.Run(GmlDocument(ClassDocumentBody(*row)), std::string("FG-GML-5339-") + expected.element + "-20140331.xml", false);
  // A class that gives no layer also has to report success, so the result alone does not tell
  // whether there is a layer.
  EXPECT_EQ(run.result, 1);

  // The code-list tables stay with the importer until a project takes them.
  for (int slot = 1; slot <= NtxgmlImport::kCodeLists; ++slot) {
    OrvDb* table = run.importer->GetCodeTable(slot);
    auto want = expected.codeRows.find(slot);
    if (want == expected.codeRows.end()) {
      EXPECT_EQ(table, nullptr) << "slot " << slot;
      continue;
    }
    ASSERT_NE(table, nullptr) << "slot " << slot;
    EXPECT_EQ(table->GetCount(0), want->second) << "slot " << slot;
    EXPECT_EQ(table->GetFieldCount(), 2);
    EXPECT_EQ(std::u16string(table->GetFieldName(0)), u"CODE");
    // Starts at the second row and compares it with the one before. Equal neighbours are allowed
    // because two texts may share one code.
    for (int32_t r = 2; r <= table->GetCount(0); ++r)
      EXPECT_LE(table->GetCellInt(0, r - 1, 1), table->GetCellInt(0, r, 1)) << "sorted by code";
  }
  // The layer now belongs to run and is destroyed with it. For a class without a layer the
  // importer hands over null.
  run.layer.reset(run.importer->DetachLayer());
  if (expected.fields == 0) {
    EXPECT_EQ(run.layer, nullptr);
    return;
  }
  ASSERT_NE(run.layer, nullptr);
  OrvLayer& layer = *run.layer;
  EXPECT_EQ(layer.GetTitle(), row->className);
  EXPECT_EQ(layer.GetParam(u"@Folder"), row->folder ? row->folder : u"");
  // The kind from the class table is used directly as the layer's object kind, here and in the
  // count below, so the two sets of constants must keep matching values.
  OrvDb* table = layer.GetKindDb(row->kind);
  EXPECT_EQ(table->GetFieldCount(), expected.fields);
  EXPECT_EQ(std::u16string(table->GetFieldName(0)), u"gmlid");
  EXPECT_EQ(layer.GetOrderValue(), row->orderValue);
  EXPECT_EQ(layer.GetScaleDenominator(), 25000);

  // Two features of the kind (an area's hole is a polygon of its own).
  if (row->kind == kNtxgmlArea) {
    // The second argument decides whether holes count: 0 leaves them out and gives 2, 1 includes
    // them and gives 2 exteriors + 2 holes = 4.
    EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 0), 2);
    EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 1), 4) << "each with its hole";
  } else {
    EXPECT_EQ(layer.GetCount(row->kind, 0), 2);
  }
  // Table rows follow the polygon numbers. Row 1 is the first area, row 2 its hole and row 3 the
  // second area, whereas points and lines have the second feature in row 2.
  const int firstOfSecond = row->kind == kNtxgmlArea ? 3 : 2;
  // Classes in this folder have another column layout: the start date is in column 3 instead of 2,
  // and column 6 is not checked for the class code.
  const bool placeName = row->folder && std::u16string(row->folder) == u"10.地名等";
  EXPECT_EQ(table->CellText(0, 1), u"K1");
  EXPECT_EQ(table->CellText(0, firstOfSecond), u"K2");
  EXPECT_EQ(table->CellText(1, firstOfSecond), u"R1");
  if (!placeName) {
    EXPECT_EQ(table->GetCellInt(6, 1, 1), row->ftCodeLow);
    EXPECT_EQ(table->CellText(2, 1), u"20140331");
  } else {
    EXPECT_EQ(table->GetCellInt(3, 1, 1), 20140331);
  }

}

INSTANTIATE_TEST_SUITE_P(All62, BasemapClass, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<ClassExpectation>& info) {
                           // GoogleTest needs unique test names made of letters, digits or
                           // underscores, so an element name outside that set would have to be
                           // converted here.
                           return std::string(info.param.element);
                         });

// One document of the features of every class, read by GDAL in one run
// through a template of the 62 classes: each class's documents give as many
// features as GDAL finds, at the same coordinates.
TEST(BasemapClasses, GeometryMatchesGdal) {
  if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr is not installed";
  TestScratch scratch;
  std::string all, gfs = "<GMLFeatureClassList>";
  for (const NtxgmlClassRow& row : kNtxgmlClassRows) {
    all += ClassDocumentBody(row);
    gfs += GfsClass(row);
  }
  GmlWrite(scratch.Path("all.xml"), GmlDocument(all));
  GmlWrite(scratch.Path("all.gfs"), gfs + "</GMLFeatureClassList>");
  int status = 0;
  // Given a directory name, the CSV driver writes one file per layer, with the WKT in the first
  // column. Error output is merged in so that a failed run explains itself in the assertion.
  const std::string out = RunCommand("ogr2ogr -oo GFS_TEMPLATE='" + scratch.Path("all.gfs") +
                                         "' -f CSV -lco GEOMETRY=AS_WKT '" + scratch.Path("csv") + "' '" +
                                         scratch.Path("all.xml") + "' 2>&1",
                                     &status);
  ASSERT_EQ(status, 0) << out;
  int compared = 0;
  for (const ClassExpectation& expected : kExpected) {
    if (expected.fields == 0) continue;
    const NtxgmlClassRow* row = nullptr;
    for (const NtxgmlClassRow& r : kNtxgmlClassRows)
      if (plat::ToUtf8(r.element) == expected.element) row = &r;
    BasemapImported run;
    run.Run(GmlDocument(ClassDocumentBody(*row)));
    ASSERT_NE(run.layer, nullptr) << expected.element;
    std::ifstream in(scratch.Path("csv/" + std::string(expected.element) + ".csv"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto rows = ParseCsv(text.str());
    // One header row and two features. The header takes index 0, so f serves below both as CSV row
    // and as feature number in the layer.
    ASSERT_EQ(rows.size(), 3u) << expected.element << ": " << text.str();
    for (int f = 1; f <= 2; ++f) {
      const std::vector<double> gdal = Numbers(rows[f][0]);
      const std::vector<double> ours = LayerNumbers(*run.layer, row->kind, f, row->is3d != 0);
      ASSERT_EQ(gdal.size(), ours.size()) << expected.element << " " << rows[f][0];
      // 1e-9 degrees is roughly a tenth of a millimetre on the ground, so a coordinate shortened
      // to fewer decimals would fail.
      for (size_t i = 0; i < gdal.size(); ++i) EXPECT_NEAR(gdal[i], ours[i], 1e-9) << expected.element << " " << i;
    }
    ++compared;
  }
  // Keeps the loop from passing quietly when more classes than the three without a layer are
  // skipped.
  EXPECT_EQ(compared, 59);
}

TEST(BasemapClasses, TableHasSixtyTwoRowsAndEachIsExpected) {
  // A set, so that a repeated element name would lower the count below 62 instead of hiding a
  // missing class.
  std::set<std::string> elements;
  for (const NtxgmlClassRow& row : kNtxgmlClassRows) elements.insert(plat::ToUtf8(row.element));
  EXPECT_EQ(elements.size(), 62u);
  for (const ClassExpectation& e : kExpected) EXPECT_EQ(elements.count(e.element), 1u) << e.element;
  EXPECT_EQ(std::size(kExpected), 62u);
}

// GDAL's own registry of the published schema reads a road edge document as
// JGD2011 degrees and gives longitude first: the importer's x.
TEST(BasemapClasses, PublishedRegistryOrderMatchesTheLayer) {
  if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr is not installed";
  const NtxgmlClassRow* row = nullptr;
  for (const NtxgmlClassRow& r : kNtxgmlClassRows)
    if (std::u16string(r.element) == u"WL") row = &r;
  BasemapImported run;
  std::string body;
  for (const GmlFeature& f : TwoFeatures(*row)) body += GmlFeatureText("loc", f);
  run.Run(GmlDocument(body));
  ASSERT_NE(run.layer, nullptr);
  const OgrTable gdal = ReadWithOgr(run.path, run.scratch.Path("wl.csv"));
  ASSERT_TRUE(gdal.ok);
  // These rows come without the header, unlike the ParseCsv result above, so feature f is at index
  // f - 1.
  ASSERT_EQ(gdal.rows.size(), 2u);
  for (int f = 1; f <= 2; ++f) {
    const std::vector<double> numbers = Numbers(gdal.rows[f - 1].at("WKT"));
    const OrvArcRecord* arc = run.layer->GetArc(f, 0);
    ASSERT_NE(arc, nullptr);
    // WL has no heights, so GDAL gives two numbers per vertex, 6 for the three vertices, while the
    // arc keeps three. The loop therefore steps by 2 on one side and by 3 on the other.
    ASSERT_EQ(numbers.size(), static_cast<size_t>(arc->PointCount) * 2);
    for (int v = 0; v < arc->PointCount; ++v) {
      EXPECT_NEAR(numbers[2 * v], arc->AP[3 * v], 1e-9);
      EXPECT_NEAR(numbers[2 * v + 1], arc->AP[3 * v + 1], 1e-9);
    }
  }
}

}  // namespace
