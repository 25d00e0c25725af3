// The fundamental geospatial data importer: files written in the published
// GML form are read through the folder loop, and the layers of the project
// are compared with what GDAL's GML driver (with its FGD templates) reads
// from the same files; the edge cases of the project's assembly as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/replay_cases.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/fgd/fgd_folder.h"
#include "exchange/fgd/fgd_import.h"
#include "fgd_gml_writer.h"
#include "fgd_read_target.h"
#include "fgd_ogrinfo.h"
#include "fgd_read_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"

FGD_TEST_SUITE_IN_BOTH_MODES(FgdImport);
FGD_TEST_SUITE_IN_BOTH_MODES(FgdImportGeometry);
FGD_TEST_SUITE_IN_BOTH_MODES(FgdImportHostile);

namespace fgd_test {

struct FgdAttrCase {
  const char* element;
  const char* value;
  const char* field;
  const char* list;  // null: a text
};

struct FgdTypeCase {
  const char* element;
  const char* title;
  Geo geometry;
  std::vector<FgdAttrCase> attrs;
};

const std::vector<FgdTypeCase>& FgdGdalTypes() {
  static const std::vector<FgdTypeCase> types = {
      {"AdmArea", "行政区画", Geo::kArea,
       {{"type", "市区町村", "種別", "行政区画種別"}, {"name", "千代田区", "名称", nullptr}, {"admCode", "13101", "行政コード", nullptr}}},
      {"AdmBdry", "行政区画界線", Geo::kLine, {{"type", "市区町村界", "種別", "行政区画界線種別"}}},
      {"AdmPt", "行政区画代表点", Geo::kPoint,
       {{"type", "都道府県", "種別", "行政区画種別"}, {"name", "東京都", "名称", nullptr}, {"admCode", "13000", "行政コード", nullptr}}},
      {"BldA", "建築物", Geo::kArea, {{"type", "堅ろう建物", "種別", "建物種別"}, {"name", "庁舎", "名称", nullptr}}},
      {"BldL", "建築物の外周線", Geo::kLine, {{"type", "普通建物", "種別", "建物種別"}, {"name", "倉庫", "名称", nullptr}}},
      {"Cntr", "等高線", Geo::kLine, {{"type", "一般等高線", "種別", "等高線種別"}}},
      {"CommBdry", "町字界線", Geo::kLine, {{"type", "大字・町・丁目界", "種別", "行政区画界線種別"}}},
      {"CommPt", "町字の代表点", Geo::kPoint,
       {{"type", "大字・町・丁目", "種別", "行政区画種別"}, {"name", "丸の内一丁目", "名称", nullptr}}},
      {"Cstline", "海岸線", Geo::kLine, {{"type", "防波堤", "種別", "海岸線種別"}, {"name", "東防波堤", "名称", nullptr}}},
      {"ElevPt", "標高点", Geo::kPoint, {{"type", "標高点（測点）", "種別", "標高点種別"}, {"alti", "12.5", "標高値", nullptr}}},
      {"GCP", "基準点", Geo::kPoint,
       {{"advNo", "H20公地第1号", "助言番号", nullptr},
        {"orgName", "国土地理院", "計画機関名", nullptr},
        {"type", "三角点", "種別", "基準点種別"},
        {"gcpClass", "三等三角点", "等級種別", nullptr},
        {"gcpCode", "TR35339000001", "基準点コード", nullptr},
        {"name", "丸の内", "点名称", nullptr},
        {"alti", "5.32", "標高", nullptr}}},
      {"LeveeEdge", "河川堤防表法肩法線", Geo::kLine, {{"name", "荒川", "名称", nullptr}}},
      {"RailCL", "軌道の中心線", Geo::kLine, {{"type", "普通鉄道", "種別", "軌道種別"}, {"name", "山手線", "名称", nullptr}}},
      {"RdASL", "道路域分割線", Geo::kLine, {}},
      {"RdArea", "道路域", Geo::kArea, {{"name", "国道1号", "名称", nullptr}}},
      {"RdCompt", "道路構成線", Geo::kLine,
       {{"type", "歩道", "種別", "道路構成線種別"}, {"name", "歩道線", "名称", nullptr}, {"admOffice", "市町村", "管理主体", "道路管理者種別"}}},
      {"RdEdg", "道路縁", Geo::kLine,
       {{"type", "真幅道路", "種別", "道路種別"}, {"name", "内堀通り", "名称", nullptr}, {"admOffice", "都道府県", "管理主体", "道路管理者種別"}}},
      {"RdMgtBdry", "道路区域界線", Geo::kLine, {{"name", "区域", "名称", nullptr}}},
      {"RdSgmtA", "道路区分面", Geo::kArea,
       {{"type", "車道部", "種別", "道路区分面種別"}, {"name", "車道", "名称", nullptr}, {"admOffice", "国", "管理主体", "道路管理者種別"}}},
      {"RvrMgtBdry", "河川区域界線", Geo::kLine, {{"name", "隅田川", "名称", nullptr}}},
      {"SBAPt", "街区の代表点", Geo::kPoint, {{"sbaNo", "5", "街区符号", nullptr}}},
      {"SBArea", "街区域", Geo::kArea, {{"type", "住居表示地域", "種別", "街区域種別"}, {"sbaNo", "5", "街区符号", nullptr}}},
      {"SBBdry", "街区線", Geo::kLine, {}},
      {"WA", "水域", Geo::kArea, {{"type", "河川", "種別", "水域種別"}, {"name", "日本橋川", "名称", nullptr}}},
      {"WL", "水涯線", Geo::kLine, {{"type", "水涯線（河川）", "種別", "水涯線種別"}, {"name", "神田川", "名称", nullptr}}},
      {"WStrA", "水部構造物面", Geo::kArea, {{"type", "ダム", "種別", "水部構造物面種別"}, {"name", "小河内ダム", "名称", nullptr}}},
      {"WStrL", "水部構造物線", Geo::kLine, {{"type", "せき", "種別", "水部構造物線種別"}, {"name", "調布取水堰", "名称", nullptr}}},
  };
  return types;
}

// Two features of a type around a base position; areas get a hole in the
// first.
std::vector<Feature> FgdFeaturesOf(const FgdTypeCase& type, int index, const std::string& level = "2500",
                                const std::string& srs = "fguuid:jgd2011.bl") {
  std::vector<Feature> features;
  const double lat = 35.6 + index * 0.01, lon = 139.7 + index * 0.01;
  for (int k = 0; k < 2; ++k) {
    Feature f;
    f.element = type.element;
    f.id = std::string(type.element) + "_" + std::to_string(k + 1);
    f.geometry = type.geometry;
    f.level = level;
    f.srsName = srs;
    const double a = lat + k * 0.003, b = lon + k * 0.003;
    if (type.geometry == Geo::kPoint) {
      f.rings = {{{a, b}}};
    } else if (type.geometry == Geo::kLine) {
      f.rings = {{{a, b}, {a + 0.001, b + 0.0005}, {a + 0.0012345678, b + 0.0019876543}}};
    } else {
      f.rings = {{{a, b}, {a, b + 0.002}, {a + 0.002, b + 0.002}, {a + 0.002, b}, {a, b}}};
      if (k == 0) f.rings.push_back({{a + 0.0005, b + 0.0005}, {a + 0.001, b + 0.0005}, {a + 0.001, b + 0.001}, {a + 0.0005, b + 0.0005}});
    }
    for (const FgdAttrCase& attr : type.attrs) f.attrs.emplace_back(attr.element, attr.value);
    features.push_back(f);
  }
  return features;
}

struct FgdImported {
  TestScratch scratch;
  std::unique_ptr<FGDImport> importer = std::make_unique<FGDImport>();
  FgdFolderResult result;

  void Run(const std::vector<std::pair<std::string, std::string>>& files, FgdFolderOptions options = {}) {
    std::vector<std::u16string> paths;
    for (const auto& [name, text] : files) {
      fgd_test::WriteFile(scratch.Path(name), text);
      paths.push_back(plat::FromUtf8(scratch.Path(name)));
    }
    options.treeMode = ReadMode();
    result = FgdReadFiles(paths, options, nullptr, importer.get());
  }
  OrvMgr* Project() const { return result.project.get(); }
  OrvLayer* Layer(const std::u16string& title) const {
    return Project() ? Project()->FindLayerInFolders(title.c_str()) : nullptr;
  }
};

inline std::u16string U(const char* text) { return plat::FromUtf8(text); }

std::u16string FgdCellText(OrvDb* db, int field, int record) {
  char16_t text[512] = {};
  db->GetCellText(field, record, text, 511, 0);
  return text;
}

// The text of a code in a code list of the project.
std::u16string FgdListText(OrvMgr* project, const char* list, int code) {
  OrvDb* db = project->FindDb(U(list).c_str());
  if (!db) return u"<no list>";
  for (int r = 1; r <= db->GetCount(0); ++r)
    if (db->GetCellInt(0, r, 1) == code) return FgdCellText(db, 1, r);
  return u"<no code>";
}

std::vector<std::pair<double, double>> FgdArcVertices(OrvLayer* layer, int arc) {
  std::vector<std::pair<double, double>> points;
  const OrvArcRecord* record = layer->GetArc(arc, 0);
  if (!record || !record->AP) return points;
  for (int i = 0; i < record->PointCount; ++i) points.emplace_back(record->AP[3 * i], record->AP[3 * i + 1]);
  return points;
}

// Equal within 1e-9, in the same order or reversed (a ring's direction is
// normalised when its polygon is made).
bool FgdSameLine(const std::vector<std::pair<double, double>>& ours, const std::vector<std::pair<double, double>>& gdal) {
  if (ours.size() != gdal.size()) return false;
  auto near = [](const auto& a, const auto& b) {
    return std::fabs(a.first - b.first) <= 1e-9 && std::fabs(a.second - b.second) <= 1e-9;
  };
  bool forward = true, backward = true;
  for (size_t i = 0; i < ours.size(); ++i) {
    forward = forward && near(ours[i], gdal[i]);
    backward = backward && near(ours[i], gdal[gdal.size() - 1 - i]);
  }
  return forward || backward;
}

int FgdKindOf(Geo geometry) {
  return geometry == Geo::kPoint ? kOrvKindPoint : geometry == Geo::kLine ? kOrvKindArc : kOrvKindPolygon;
}

// A layer's objects of one kind, in reading order (outer polygons only).
std::vector<int> FgdObjectsOf(OrvLayer* layer, int kind) {
  std::vector<int> objects;
  for (int n = 1; n <= layer->GetCount(kind, 1); ++n) {
    if (kind == kOrvKindPolygon) {
      const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
      if (p && !(p->Flag & kOrvFlagHole)) objects.push_back(n);
    } else if (layer->IsValidObject(kind, n, 0)) {
      objects.push_back(n);
    }
  }
  return objects;
}

// Object n of the layer has the geometry GDAL read for the feature: the
// point, the line's vertices, or the exterior and each hole as a hole.
void ExpectGeometryAsGdal(OrvLayer* layer, int kind, int n, const OgrFeature& gdalFeature) {
  if (kind == kOrvKindPoint) {
    const OrvPointRecord* p = layer->GetPoint(n, 0);
    ASSERT_EQ(gdalFeature.rings.size(), 1u);
    EXPECT_NEAR(p->P[0], gdalFeature.rings[0][0].first, 1e-9);
    EXPECT_NEAR(p->P[1], gdalFeature.rings[0][0].second, 1e-9);
  } else if (kind == kOrvKindArc) {
    ASSERT_EQ(gdalFeature.rings.size(), 1u);
    EXPECT_TRUE(FgdSameLine(FgdArcVertices(layer, n), gdalFeature.rings[0])) << gdalFeature.wkt;
  } else {
    const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
    ASSERT_EQ(p->BoundaryCount, 1);
    EXPECT_TRUE(FgdSameLine(FgdArcVertices(layer, std::abs(p->PBA[0])), gdalFeature.rings[0])) << gdalFeature.wkt;
    ASSERT_EQ(static_cast<size_t>(p->ChildCount), gdalFeature.rings.size() - 1) << gdalFeature.wkt;
    for (int h = 0; h < p->ChildCount; ++h) {
      const OrvPolygonRecord* hole = layer->GetPolygon(p->PCH[h], 0);
      ASSERT_NE(hole, nullptr);
      EXPECT_TRUE(hole->Flag & kOrvFlagHole);
      EXPECT_TRUE(FgdSameLine(FgdArcVertices(layer, std::abs(hole->PBA[0])), gdalFeature.rings[1 + h]));
    }
  }
}

// ExpectGeometryAsGdal as a predicate: whether object n has the feature's
// geometry.
bool FgdMatchesGdal(OrvLayer* layer, int kind, int n, const OgrFeature& gdalFeature) {
  if (gdalFeature.rings.empty()) return false;
  if (kind == kOrvKindPoint) {
    const OrvPointRecord* p = layer->GetPoint(n, 0);
    return p && std::fabs(p->P[0] - gdalFeature.rings[0][0].first) <= 1e-9 &&
           std::fabs(p->P[1] - gdalFeature.rings[0][0].second) <= 1e-9;
  }
  if (kind == kOrvKindArc) return gdalFeature.rings.size() == 1 && FgdSameLine(FgdArcVertices(layer, n), gdalFeature.rings[0]);
  const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
  if (!p || p->BoundaryCount != 1 || static_cast<size_t>(p->ChildCount) != gdalFeature.rings.size() - 1) return false;
  if (!FgdSameLine(FgdArcVertices(layer, std::abs(p->PBA[0])), gdalFeature.rings[0])) return false;
  for (int h = 0; h < p->ChildCount; ++h) {
    const OrvPolygonRecord* hole = layer->GetPolygon(p->PCH[h], 0);
    if (!hole || !FgdSameLine(FgdArcVertices(layer, std::abs(hole->PBA[0])), gdalFeature.rings[1 + h])) return false;
  }
  return true;
}

}  // namespace fgd_test


// Every type of GDAL's FGD templates, read by both: the same features,
// vertices within 1e-9 degree (the files give latitude first), holes as
// holes, texts equal and each coded text the list text of the stored code.
TEST_P(FgdImport, EveryTypeReadsAsGdalsGmlDriverReadsIt) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  // One file per type, as the data come.
  std::vector<std::pair<std::string, std::string>> files;
  for (size_t i = 0; i < fgd_test::FgdGdalTypes().size(); ++i) {
    const fgd_test::FgdTypeCase& type = fgd_test::FgdGdalTypes()[i];
    files.emplace_back(std::string("FG-GML-533946-") + type.element + "-20200101-0001.xml",
                       fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(type, static_cast<int>(i))));
  }
  fgd_test::FgdImported run;
  run.Run(files);
  ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
  EXPECT_TRUE(run.result.messages.empty()) << plat::ToUtf8(run.result.messages);
  fgd_test::OgrLayers gdal;
  for (const auto& [name, text] : files)
    for (auto& [layer, features] : fgd_test::OgrInfo(run.scratch.Path(name))) gdal[layer] = features;
  ASSERT_EQ(gdal.size(), fgd_test::FgdGdalTypes().size());

  for (const fgd_test::FgdTypeCase& type : fgd_test::FgdGdalTypes()) {
    SCOPED_TRACE(type.element);
    OrvLayer* layer = run.Layer(fgd_test::U(type.title));
    ASSERT_NE(layer, nullptr);
    const auto& features = gdal.at(type.element);
    const int kind = fgd_test::FgdKindOf(type.geometry);
    OrvDb* db = layer->GetKindDb(kind);
    const std::vector<int> objects = fgd_test::FgdObjectsOf(layer, kind);
    ASSERT_EQ(objects.size(), features.size());
    for (size_t i = 0; i < features.size(); ++i) {
      const auto& gdalFeature = features[i];
      const int n = objects[i];
      EXPECT_EQ(plat::ToUtf8(fgd_test::FgdCellText(db, 0, n)), gdalFeature.fields.at("gml_id"));
      EXPECT_EQ(plat::ToUtf8(fgd_test::FgdCellText(db, 1, n)), gdalFeature.fields.at("fid"));
      EXPECT_EQ(plat::ToUtf8(fgd_test::FgdCellText(db, 5, n)), gdalFeature.fields.at("orgGILvl"));
      fgd_test::ExpectGeometryAsGdal(layer, kind, n, gdalFeature);
      if (kind == kOrvKindPolygon) {
        // The ring's joint is one node, at its last vertex, that both ends
        // of the ring's arc share.
        const OrvPolygonRecord* polygon = layer->GetPolygon(n, 0);
        ASSERT_TRUE(polygon && polygon->BoundaryCount == 1);
        const OrvArcRecord* arc = layer->GetArc(std::abs(polygon->PBA[0]), 0);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->N1, arc->N2);
        const OrvNodeRecord* node = layer->GetNode(arc->N2, 0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ArcCount, 2);
        EXPECT_EQ(node->P[0], arc->AP[3 * (arc->PointCount - 1)]);
        EXPECT_EQ(node->P[1], arc->AP[3 * (arc->PointCount - 1) + 1]);
      }
      for (const fgd_test::FgdAttrCase& attr : type.attrs) {
        SCOPED_TRACE(attr.element);
        const int field = db->FindField(fgd_test::U(attr.field).c_str());
        ASSERT_GE(field, 0);
        const std::string expected = gdalFeature.fields.at(attr.element);
        if (attr.list) {
          EXPECT_EQ(plat::ToUtf8(fgd_test::FgdListText(run.Project(), attr.list, db->GetCellInt(field, n, 1))), expected);
        } else {
          EXPECT_EQ(plat::ToUtf8(fgd_test::FgdCellText(db, field, n)), expected);
        }
      }
    }
  }
  // The heights of elevation points and contours.
  EXPECT_DOUBLE_EQ(run.Layer(u"標高点")->GetPoint(1, 0)->P[2], 12.5);
}

// The control points of the plain mode: seconds of arc become degrees, the
// height the point's z, and the grade code comes from the kind and the first
// three characters of the code.
TEST_P(FgdImport, ControlPointsGetDegreesHeightsAndGrades) {
  struct Case {
    const char* type;
    const char* code;
    int grade;
  };
  const Case cases[] = {{"三角点", "TR35339000001", 33}, {"三角点", "XYZ0001", 31}, {"その他の国家基準点", "TR1", 106},
                        {"電子基準点", "EL0 ", 1},        {"水準点", "Q99", 11},      {"多角点", "TR3", 41}};
  std::vector<fgd_test::Feature> features;
  int k = 0;
  for (const Case& c : cases) {
    fgd_test::Feature f;
    f.element = "GCP";
    f.id = "G" + std::to_string(++k);
    f.rings = {{{35.0 + k * 0.001, 139.0}}};
    f.attrs = {{"type", c.type}, {"gcpCode", c.code}, {"B", k == 1 ? "128456.1234" : "-9999"}, {"alti", "23.45"}};
    features.push_back(f);
  }
  fgd_test::FgdImported run;
  run.Run({{"gcp.xml", fgd_test::GmlDocument(features)}});
  OrvLayer* layer = run.Layer(u"基準点");
  ASSERT_NE(layer, nullptr);
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  const int grade = db->FindField(u"@等級種別");
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].code);
    EXPECT_EQ(db->GetCellInt(grade, i + 1, 1), cases[i].grade);
    EXPECT_DOUBLE_EQ(layer->GetPoint(i + 1, 0)->P[2], 23.45);
  }
  EXPECT_EQ(fgd_test::FgdCellText(db, db->FindField(u"B"), 1), u"35:40:56.1234");
  EXPECT_EQ(fgd_test::FgdCellText(db, db->FindField(u"B"), 2), u"-9999");
  EXPECT_EQ(fgd_test::FgdListText(run.Project(), "基準点種別EX", 33), u"三等三角点");
}

// The field layouts of the modes.
TEST_P(FgdImport, FieldCountsOfTheControlAndSurveyPointLayers) {
  struct Case {
    int extended, updateFlag;
    FgdLayerSlot slot;
    int fields;
    const char16_t* firstOwn;
  };
  const Case cases[] = {{0, 0, kFgdGcp, 19, u"助言番号"},
                        {0, 1, kFgdGcp, 20, u"助言番号"},
                        {1, 0, kFgdGcp, 61, u"種別"},
                        {0, 0, kFgdSagyoPt, 50, u"種別"}};
  for (const Case& c : cases) {
    FGDImport importer;
    importer.extendedMode = c.extended;
    importer.updateFlagField = c.updateFlag;
    OrvLayer* layer = importer.SetUpFeatureLayer(c.slot);
    OrvDb* db = layer->GetKindDb(kOrvKindPoint);
    EXPECT_EQ(db->GetFieldCount(), c.fields);
    EXPECT_EQ(db->FindField(c.firstOwn), importer.FirstOwnColumn());
  }
  FGDImport importer;
  OrvDb* rail = importer.SetUpFeatureLayer(kFgdRailCL)->GetKindDb(kOrvKindArc);
  const char16_t* names[] = {u"id", u"uuid", u"存在期間_自", u"存在期間_至", u"整備完了日", u"出典地図情報レベル",
                             u"出典メタデータ", u"表示区分", u"種別", u"名称"};
  ASSERT_EQ(rail->GetFieldCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::u16string(rail->GetFieldName(i)), names[i]);
  EXPECT_EQ(rail->GetField(3)->ZeroNul, 1);
  EXPECT_EQ(std::u16string(rail->GetField(8)->DbName), u"軌道種別");
  // A second set-up leaves the layer as it is.
  EXPECT_EQ(importer.SetUpFeatureLayer(kFgdRailCL)->GetKindDb(kOrvKindArc), rail);
}

// The code lists: one record per code, the text of the set-up that built
// the list last; the lookups of texts that a list does not hold.
TEST_P(FgdImport, CodeListsHoldOneRecordPerCode) {
  FGDImport importer;
  importer.SetUpFeatureLayer(kFgdCommPt);
  importer.SetUpFeatureLayer(kFgdAdmArea);
  const OrvDb* list = importer.codeListDbs.at(u"行政区画種別");
  int sixes = 0;
  std::u16string six;
  for (int r = 1; r <= const_cast<OrvDb*>(list)->GetCount(0); ++r)
    if (const_cast<OrvDb*>(list)->GetCellInt(0, r, 1) == 6) {
      ++sixes;
      six = fgd_test::FgdCellText(const_cast<OrvDb*>(list), 1, r);
    }
  EXPECT_EQ(sixes, 1);
  EXPECT_EQ(six, u"市区町村");
  // Both texts still look up.
  EXPECT_EQ(importer.codeMaps[u"行政区画種別"].at(u"市区町村界"), 6);
  EXPECT_EQ(importer.codeMaps[u"行政区画種別"].at(u"市区町村"), 6);

  FGDImport second;
  second.SetUpFeatureLayer(kFgdAdmBdry);
  EXPECT_EQ(second.codeMaps[kFgdBoundaryLookup].at(u"北海道総合振興局・振興局"), 7);
  EXPECT_EQ(second.codeMaps[kFgdBoundaryLookup].at(u"北海道総合振興局・振興局界"), 7);
  // Road lists: four in the plain mode, built once.
  second.SetUpFeatureLayer(kFgdRdEdg);
  EXPECT_TRUE(second.codeListDbs.count(u"道路区分面種別"));
  EXPECT_FALSE(second.codeListDbs.count(u"道路幅員種別"));
  // Contour kinds by mode.
  second.SetUpFeatureLayer(kFgdCntr);
  EXPECT_EQ(second.codeMaps[u"等高線種別"].at(u"その他"), 9);
  FGDImport extended;
  extended.extendedMode = 1;
  extended.SetUpFeatureLayer(kFgdCntr);
  EXPECT_EQ(extended.codeMaps[u"等高線種別"].at(u"その他"), 19);
  EXPECT_EQ(extended.codeMaps[u"等高線種別"].at(u"一般等高線"), 9);
}

// The coordinate system from the first srsName, and the level titles.
TEST_P(FgdImport, SrsNamesGiveTheZoneAndDatum) {
  struct Case {
    const char* srs;
    int type, zone, datum, jgd2011;
  };
  const Case cases[] = {{"fguuid:JGD2011.pl9", 1, 9, 2, 1},
                        {"fguuid:jgd2024.bl", 2, 0, 3, 1},
                        {"", 2, 0, 1, 0},
                        {"fguuid:jgd2011.bl", 2, 0, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srs);
    fgd_test::FgdImported run;
    run.Run({{"cntr.xml", fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[5], 0, "25000", c.srs))}});
    OrvLayer* layer = run.Layer(u"等高線25000");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetBlock().Type, c.type);
    if (c.type == 1) EXPECT_EQ(layer->GetRectKei(), c.zone);
    EXPECT_EQ(layer->GetBlock().JGD, c.datum);
    EXPECT_EQ(layer->GetParamInt(u"JGD2011", -1), c.jgd2011);
    EXPECT_DOUBLE_EQ(layer->GetScaleDenominator(), 25000);
  }
}

// Data of contours only: one layer, its code list and the metadata, no
// deletion or update list.
TEST_P(FgdImport, OnlyContoursMakeAProjectOfOneLayer) {
  fgd_test::FgdImported run;
  run.Run({{"cntr.xml", fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[5], 0, "25000"))}});
  ASSERT_NE(run.Project(), nullptr);
  EXPECT_EQ(run.Project()->GetLayerCount(), 1);
  OrvLayer* layer = run.Layer(u"等高線25000");
  ASSERT_NE(layer, nullptr);
  EXPECT_NE(run.Project()->FindDb(u"等高線種別"), nullptr);
  EXPECT_EQ(run.Project()->FindDb(u"削除リスト"), nullptr);
  EXPECT_EQ(run.Project()->FindDb(u"更新属性リスト"), nullptr);
  EXPECT_EQ(layer->GetParam(u"gml_name"), u"基盤地図情報ダウンロードデータ（GML版）");
  EXPECT_EQ(run.Project()->GetParam(u"gml_description"), u"基盤地図情報メタデータ ID=fmdid:15-3101");
  EXPECT_EQ(layer->GetParam(u"OrgPath"), plat::FromUtf8(run.scratch.Path("cntr.xml")));
  EXPECT_EQ(layer->GetOrderValue(), -1);
}

// A layer of one point gets an extent of 0.125 by 1/12 degree around it.
TEST_P(FgdImport, ASinglePointGetsTheSheetSizedExtent) {
  std::vector<fgd_test::Feature> one = fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[9], 0);
  one.resize(1);
  fgd_test::FgdImported run;
  run.Run({{"pt.xml", fgd_test::GmlDocument(one)}});
  OrvLayer* layer = run.Layer(u"標高点");
  ASSERT_NE(layer, nullptr);
  QyRotRect extent;
  layer->GetExtent(&extent);
  EXPECT_NEAR(extent.width, 0.125, 1e-12);
  EXPECT_NEAR(extent.height, 1.0 / 12, 1e-12);
  EXPECT_NEAR(extent.cx, 139.7, 1e-12);
  EXPECT_NEAR(extent.cy, 35.6, 1e-12);
}

// A second data set (import number 1) goes into the folder of its scale and
// 2, each layer titled with "_2".
TEST_P(FgdImport, ImportNumberOnePlacesLayersInTheSecondFolder) {
  fgd_test::FgdImported run;
  FgdFolderOptions options;
  options.importNumber = 1;
  run.Run({{"a.xml", fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[12], 0))}}, options);
  ASSERT_NE(run.Project(), nullptr);
  OrvFolder<OrvLayer>* folder = run.Project()->GetLayerFolder()->FindSubfolder(u"2500_2", 9999);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->CountItems(0), 1);
  EXPECT_EQ(static_cast<OrvLayer*>(folder->GetItemAt(0))->GetTitle(), u"軌道の中心線_2");
}

// Objects read after the start of the update section end in a second layer,
// at either level titled once with the level's suffix.
TEST_P(FgdImport, TheUpdateSectionSplitsALayer) {
  struct Row {
    const char* level;
    const char16_t *title, *folder, *secondTitle;
  };
  for (const Row& row : {Row{"2500", u"軌道の中心線", u"2500_2", u"軌道の中心線_2"},
                         Row{"25000", u"軌道の中心線25000", u"25000_2", u"軌道の中心線25000_2"}}) {
    SCOPED_TRACE(row.level);
    std::vector<fgd_test::Feature> rail = fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[12], 0, row.level);
    std::string text = fgd_test::GmlDocument({rail[0]});
    const std::string section = "<更新区間/>\n" + fgd_test::GmlFeature(rail[1]) +
                                "<更新 uuidref=\"u-1\" typeName=\"RailCL\"><更新属性>名称</更新属性></更新>\n"
                                "<削除 uuidref=\"u-2\" typeName=\"RailCL\"><deletionDate><gml:timePosition>2020-04-01</gml:timePosition></deletionDate></削除>\n"
                                "<削除 uuidref=\"u-3\" typeName=\"RailCL\"/>\n";
    text.insert(text.rfind("</Dataset>"), section);
    fgd_test::FgdImported run;
    run.Run({{"diff.xml", text}});
    ASSERT_NE(run.Project(), nullptr);
    OrvLayer* before = run.Project()->FindLayer(row.title);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetCount(kOrvKindArc, 0), 1);
    OrvFolder<OrvLayer>* folder = run.Project()->GetLayerFolder()->FindSubfolder(row.folder, 9999);
    ASSERT_NE(folder, nullptr);
    auto* after = static_cast<OrvLayer*>(folder->GetItemAt(0));
    EXPECT_EQ(after->GetTitle(), row.secondTitle);
    EXPECT_EQ(after->GetCount(kOrvKindArc, 0), 1);
    EXPECT_EQ(after->GetOrderValue(), before->GetOrderValue() - 1) << "one step below the layer it came from";
    OrvDb* deleted = run.Project()->FindDb(u"削除リスト");
    ASSERT_NE(deleted, nullptr);
    ASSERT_EQ(deleted->GetCount(0), 1);
    EXPECT_EQ(deleted->GetCellInt(2, 1, 1), 20200401);
    OrvDb* updated = run.Project()->FindDb(u"更新属性リスト");
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(fgd_test::FgdCellText(updated, 2, 1), u"名称");
  }
}

// The exchange metadata: a hyphenated date gives its eight digits, a second
// date group fills the second date.
TEST_P(FgdImport, ExchangeMetadataGivesTheDataSetsParameters) {
  const std::string metadata =
      "<exchangeMetadata><jps:datasetCitation><jps:title>基盤地図情報</jps:title>"
      "<jps:date><jps:date>2020-01-15</jps:date><jps:dateType>作成</jps:dateType></jps:date>"
      "<jps:date><jps:date>2020-02-01</jps:date><jps:dateType>改訂</jps:dateType></jps:date></jps:datasetCitation>"
      "<jps:encodingRule><jps:encodingRuleCitation><jps:title>JPGIS2.1</jps:title></jps:encodingRuleCitation>"
      "<jps:toolName>作成ツール</jps:toolName><jps:toolVersion>1.2</jps:toolVersion></jps:encodingRule>"
      "</exchangeMetadata>\n";
  std::string text = fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[12], 0), "");
  text.insert(text.find("<RailCL"), metadata);
  text.insert(text.find("gml:id=\"Dataset1\""), "xmlns:jps=\"http://www.gsi.go.jp/GIS/jpgis/standardSchemas\" ");
  fgd_test::FgdImported run;
  // The file declares the JPGIS prefix: its features would be read as JPGIS,
  // so the features come in a second file.
  run.Run({{"a-meta.xml", text}, {"b-rail.xml", fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[12], 0))}});
  ASSERT_NE(run.Project(), nullptr);
  EXPECT_EQ(run.Project()->GetParam(u"データ作成日"), u"20200115");
  EXPECT_EQ(run.Project()->GetParam(u"基盤地図情報の名称"), u"基盤地図情報");
  EXPECT_EQ(run.importer->datasetCitation.secondDate, u"2020-02-01");
  EXPECT_EQ(run.importer->datasetCitation.secondDateType, u"改訂");
  EXPECT_EQ(run.Project()->GetParam(u"encodingRule.toolName"), u"作成ツール");
}

// Segments join end to end: A→B, C→B and C→D give A, B, C, D.
TEST_P(FgdImportGeometry, SegmentsJoinAndPosListsSplit) {
  const _FPOINT a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(2, 1, 0);
  std::vector<FgdRing> segments = {{a, b}, {c, _FPOINT(1 + 5e-10, 0, 0)}, {c, d}};
  EXPECT_TRUE(FGDImport::JoinSegments(segments));
  ASSERT_EQ(segments.size(), 1u);
  ASSERT_EQ(segments[0].size(), 4u);
  const _FPOINT want[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(segments[0][i].x, want[i].x, 1e-9);
    EXPECT_NEAR(segments[0][i].y, want[i].y, 1e-9);
  }
  struct Case {
    const char16_t* text;
    std::vector<std::pair<double, double>> points;  // (x, y)
  };
  const Case cases[] = {{u"35.0 139.0 35.1 139.1", {{139.0, 35.0}, {139.1, 35.1}}},
                        {u"35.0,139.0 35.1", {{139.0, 35.0}}},
                        {u"35.0\r\n139.0\n35.1 139.1\n", {{139.0, 35.0}, {139.1, 35.1}}},
                        {u"35.0\t139.0\t35.1\t139.1", {{139.0, 35.0}, {139.1, 35.1}}}};
  FGDImport importer;
  for (const Case& c : cases) {
    FgdRing ring;
    importer.ParsePosList(c.text, ring);
    ASSERT_EQ(ring.size(), c.points.size());
    for (size_t i = 0; i < ring.size(); ++i) {
      EXPECT_DOUBLE_EQ(ring[i].x, c.points[i].first);
      EXPECT_DOUBLE_EQ(ring[i].y, c.points[i].second);
    }
  }
}

namespace fgd_test {

// The geometry elements of the published GML schema, each written with the
// given text between the numbers of a posList or pos: a point, a line of
// one segment, a line of three segments, an area with a hole, an area whose
// exterior ring is three curve members and one whose ring is one curve of
// two segments (each member or segment starting where the one before ends).
// One feature type a file, as the data come: the point, the lines or the
// areas (kind 0, 1, 2).
std::string FgdWhiteSpaceDocument(const std::string& space, double shift, int kind) {
  static const char* const kSrs = " srsName=\"fguuid:jgd2011.bl\"";
  auto numbers = [&](const Ring& ring) {
    std::string text = space;  // white space before the first number and after the last too
    for (const Pos& p : ring) text += Number(p.first) + space + Number(p.second) + space;
    return text;
  };
  auto curve = [&](const std::vector<Ring>& segments, const std::string& id, const char* srs = "") {
    std::string out = "<gml:Curve gml:id=\"" + id + "\"" + srs + "><gml:segments>";
    for (const Ring& segment : segments)
      out += "<gml:LineStringSegment><gml:posList>" + numbers(segment) + "</gml:posList></gml:LineStringSegment>";
    return out + "</gml:segments></gml:Curve>";
  };
  // rings[0] the exterior, the others holes; each ring a list of curve
  // members, each member a list of segments.
  auto surface = [&](const std::vector<std::vector<std::vector<Ring>>>& rings, const std::string& id) {
    std::string out = "<gml:Surface gml:id=\"" + id + "\" srsName=\"fguuid:jgd2011.bl\"><gml:patches><gml:PolygonPatch>";
    for (size_t r = 0; r < rings.size(); ++r) {
      const std::string side = r == 0 ? "exterior" : "interior";
      out += "<gml:" + side + "><gml:Ring>";
      for (size_t m = 0; m < rings[r].size(); ++m)
        out += "<gml:curveMember>" + curve(rings[r][m], id + "-" + std::to_string(r) + "-" + std::to_string(m)) +
               "</gml:curveMember>";
      out += "</gml:Ring></gml:" + side + ">";
    }
    return out + "</gml:PolygonPatch></gml:patches></gml:Surface>";
  };
  const double a = 35.6 + shift, b = 139.7 + shift;
  const Pos p0{a, b}, p1{a, b + 0.002}, p2{a + 0.002, b + 0.002}, p3{a + 0.002, b}, p4{a + 0.001, b - 0.0005};
  std::vector<Feature> features(6);
  const char* elements[] = {"SBAPt", "RdEdg", "RdEdg", "BldA", "BldA", "BldA"};
  for (size_t i = 0; i < features.size(); ++i) {
    features[i].element = elements[i];
    features[i].id = std::string(elements[i]) + "_" + std::to_string(i);
    features[i].geometry = Geo::kNone;
  }
  features[0].before = {{"pos", "<gml:Point gml:id=\"pt\" srsName=\"fguuid:jgd2011.bl\"><gml:pos>" + space +
                                    Number(a) + space + Number(b) + space + "</gml:pos></gml:Point>"}};
  features[1].before = {{"loc", curve({{p0, p1, p2}}, "l1", kSrs)}};
  features[2].before = {{"loc", curve({{p0, p1}, {p1, p2, p3}, {p3, p4}}, "l3", kSrs)}};
  const Ring hole = {{a + 0.0005, b + 0.0005}, {a + 0.001, b + 0.0005}, {a + 0.001, b + 0.001}, {a + 0.0005, b + 0.0005}};
  features[3].before = {{"area", surface({{{{p0, p1, p2, p3, p0}}}, {{hole}}}, "a1")}};
  features[4].before = {{"area", surface({{{{p0, p1, p2}}, {{p2, p3}}, {{p3, p4, p0}}}, {{hole}}}, "a3")}};
  features[5].before = {{"area", surface({{{{p0, p1, p2}, {p2, p3, p0}}}}, "a2")}};
  const size_t first[] = {0, 1, 3, 6};
  return GmlDocument(std::vector<Feature>(features.begin() + first[kind], features.begin() + first[kind + 1]));
}

}  // namespace fgd_test

// Every geometry element of the published schema, with every form of XML
// white space between its numbers (a blank, a tab, LF, CR LF, CR and tab
// as character references, and runs of them), reads as GDAL's GML driver
// reads it: the same features, vertices and vertex counts, and the junction
// of ring members and line segments once.
TEST_P(FgdImportGeometry, EveryWhiteSpaceFormAndCurveMemberReadsAsGdalsGmlDriverReadsIt) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  const std::string forms[] = {" ", "\t", "\n", "\r\n", "&#13;&#10;", "&#9;", "  \t \n\t  ", " \r\n\t\r\n "};
  std::vector<std::pair<std::string, std::string>> files;
  const char* elements[] = {"SBAPt", "RdEdg", "BldA"};
  for (size_t i = 0; i < std::size(forms); ++i)
    for (int kind = 0; kind < 3; ++kind)
      files.emplace_back("FG-GML-533946-" + std::string(elements[kind]) + "-ws" + std::to_string(i) + "-0001.xml",
                         fgd_test::FgdWhiteSpaceDocument(forms[i], 0.01 * static_cast<double>(i), kind));
  fgd_test::FgdImported run;
  run.Run(files);
  ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
  fgd_test::OgrLayers gdal;
  for (const auto& [name, text] : files)
    for (auto& [layer, features] : fgd_test::OgrInfo(run.scratch.Path(name)))
      gdal[layer].insert(gdal[layer].end(), features.begin(), features.end());
  const struct {
    const char* element;
    const char* title;
    int kind;
    size_t perFile;
  } kinds[] = {{"SBAPt", "街区の代表点", kOrvKindPoint, 1}, {"RdEdg", "道路縁", kOrvKindArc, 2}, {"BldA", "建築物", kOrvKindPolygon, 3}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.element);
    OrvLayer* layer = run.Layer(fgd_test::U(k.title));
    ASSERT_NE(layer, nullptr);
    const std::vector<int> objects = fgd_test::FgdObjectsOf(layer, k.kind);
    const auto& features = gdal[k.element];
    ASSERT_EQ(features.size(), k.perFile * std::size(forms));
    ASSERT_EQ(objects.size(), features.size());
    for (size_t i = 0; i < features.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "form " << i / k.perFile << " feature " << i % k.perFile);
      fgd_test::ExpectGeometryAsGdal(layer, k.kind, objects[i], features[i]);
      // No ring or line repeats a vertex where two of its pieces meet.
      for (const auto& ring : features[i].rings)
        for (size_t v = 1; v < ring.size(); ++v) EXPECT_NE(ring[v], ring[v - 1]) << features[i].wkt;
    }
  }
}

// The JPGIS encoding: line strings of coordinates, in the plain mode one arc
// of the joined segments; a point whose coordinate has one number, or a
// coordinate text longer than 255 characters, gives no position.
TEST_P(FgdImportGeometry, JpgisLinesAndPoints) {
  const std::string line =
      "<RailCL id=\"R1\" uuid=\"fgoid:r1\"><type>普通鉄道</type>" +
      fgd_test::JpgisLine({{{35.0, 139.0}, {35.0, 139.1}}, {{35.1, 139.2}, {35.0, 139.1}}, {{35.1, 139.2}, {35.2, 139.2}}}) +
      "</RailCL>\n";
  const std::string longText(300, ' ');
  const std::string points =
      "<ElevPt id=\"E1\"><pos><jps:GM_Point><jps:position><jps:coordinate>35.5 139.5</jps:coordinate></jps:position></jps:GM_Point></pos><alti>3</alti></ElevPt>\n"
      "<ElevPt id=\"E2\"><pos><jps:GM_Point><jps:position><jps:coordinate>35.5</jps:coordinate></jps:position></jps:GM_Point></pos></ElevPt>\n"
      "<ElevPt id=\"E3\"><pos><jps:GM_Point><jps:position><jps:coordinate>35.5" + longText +
      "139.5</jps:coordinate></jps:position></jps:GM_Point></pos></ElevPt>\n";
  fgd_test::FgdImported run;
  run.Run({{"jpgis.xml", fgd_test::JpgisDocument(line + points)}});
  ASSERT_NE(run.Project(), nullptr);
  OrvLayer* rail = run.Layer(u"軌道の中心線");
  ASSERT_NE(rail, nullptr);
  ASSERT_EQ(rail->GetCount(kOrvKindArc, 0), 1);
  const std::vector<std::pair<double, double>> want = {{139.0, 35.0}, {139.1, 35.0}, {139.2, 35.1}, {139.2, 35.2}};
  EXPECT_TRUE(fgd_test::FgdSameLine(fgd_test::FgdArcVertices(rail, 1), want));
  OrvDb* arcs = rail->GetKindDb(kOrvKindArc);
  EXPECT_EQ(fgd_test::FgdCellText(arcs, 0, 1), u"R1");
  EXPECT_EQ(fgd_test::FgdCellText(arcs, 1, 1), u"fgoid:r1");
  EXPECT_EQ(rail->GetParam(u"JGD2011"), u"1");
  OrvLayer* elev = run.Layer(u"標高点");
  ASSERT_NE(elev, nullptr);
  EXPECT_EQ(elev->IsValidObject(kOrvKindPoint, 1, 0), 1);
  EXPECT_DOUBLE_EQ(elev->GetPoint(1, 0)->P[0], 139.5);
  ASSERT_NE(elev->GetPoint(2, 1), nullptr);
  EXPECT_EQ(elev->GetPoint(2, 1)->Valid, 0);
  ASSERT_NE(elev->GetPoint(3, 1), nullptr);
  EXPECT_EQ(elev->GetPoint(3, 1)->Valid, 0);
}

// The clip rectangle: a surface east of it is dropped, one around it stays;
// in check mode surfaces are only tested and the notes go to the check log.
TEST_P(FgdImportGeometry, ClipRectangleAndCheckMode) {
  fgd_test::Feature east, around, open;
  for (fgd_test::Feature* f : {&east, &around, &open}) {
    f->element = "WA";
    f->geometry = fgd_test::Geo::kArea;
  }
  east.id = "east";
  east.rings = {{{35.0, 140.0}, {35.0, 140.1}, {35.1, 140.1}, {35.0, 140.0}}};
  around.id = "around";
  around.rings = {{{34.0, 138.0}, {34.0, 141.0}, {36.0, 141.0}, {36.0, 138.0}, {34.0, 138.0}}};
  open.id = "open";
  open.rings = {{{35.2, 139.2}, {35.2, 139.3}, {35.3, 139.3}}};
  {
    const double rect[4] = {139.0, 35.0, 139.5, 35.5};
    fgd_test::FgdImported run;
    run.importer.reset(new FGDImport());
    run.importer->clipEnabled = 1;
    std::copy(rect, rect + 4, run.importer->clipRect);
    run.Run({{"clip.xml", fgd_test::GmlDocument({east, around})}});
    OrvLayer* water = run.Layer(u"水域");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetCount(kOrvKindPolygon, 0), 1);
    EXPECT_EQ(fgd_test::FgdCellText(water->GetKindDb(kOrvKindPolygon), 0, 1), u"around");
  }
  fgd_test::FgdImported run;
  FgdFolderOptions options;
  options.checkMode = 1;
  options.checkLogPath = plat::FromUtf8(run.scratch.Path("check.log"));
  run.Run({{"check.xml", fgd_test::GmlDocument({open, east})}}, options);
  EXPECT_EQ(run.Project(), nullptr);  // nothing is built in check mode
  run.importer.reset();               // closes the log
  std::ifstream in(run.scratch.Path("check.log"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The log is in Shift_JIS: "ID=open UUID=fgoid:10-open 始終点不一致の面".
  EXPECT_NE(log.find("ID=open UUID=fgoid:10-open \x8e\x6e\x8f\x49\x93\x5f\x95\x73\x88\xea\x92\x76\x82\xcc\x96\xca\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("ID=east"), std::string::npos);
}

namespace fgd_test {

// An extended-mode JPGIS contour of two separate segments.
inline std::string FgdExtendedTwoSegmentContour() {
  return
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Dataset xmlns:jps=\"http://www.gsi.go.jp/GIS/jpgis/standardSchemas\">\n"
      "<Cntr id=\"C1\" uuid=\"u1\"><出典地図情報レベル>2500</出典地図情報レベル><種別>主曲線</種別>"
      "<場所><jps:GM_Curve><jps:CRS uuidref=\"fguuid:jgd2011.bl\"/>"
      "<jps:GM_LineString><jps:column><jps:coordinate>35 139</jps:coordinate></jps:column>"
      "<jps:column><jps:coordinate>35.001 139</jps:coordinate></jps:column></jps:GM_LineString>"
      "<jps:GM_LineString><jps:column><jps:coordinate>35.002 139.002</jps:coordinate></jps:column>"
      "<jps:column><jps:coordinate>35.003 139.002</jps:coordinate></jps:column></jps:GM_LineString>"
      "</jps:GM_Curve></場所><標高値>10</標高値></Cntr>\n"
      "</Dataset>\n";
}

}  // namespace fgd_test

// In the extended check mode a line of two separate segments is noted in the
// check log, whether it goes into the layer or to the spool of the mesh cells.
TEST_P(FgdImportGeometry, ALineOfSeveralSegmentsIsNotedWithOrWithoutASpool) {
  const std::string contour = fgd_test::FgdExtendedTwoSegmentContour();
  for (bool spooled : {false, true}) {
    SCOPED_TRACE(spooled ? "spooled" : "in the layer");
    fgd_test::FgdImported run;
    FgdFolderOptions options;
    options.extendedMode = 1;
    options.checkMode = 1;
    options.checkLogPath = plat::FromUtf8(run.scratch.Path("check.log"));
    if (spooled) options.outputFolder = plat::FromUtf8(run.scratch.Path("cells"));
    run.Run({{"cntr.xml", contour}}, options);
    run.importer.reset();  // closes the log
    std::ifstream in(run.scratch.Path("check.log"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "ID=C1 UUID=u1 複数セグメントで構成される線" in Shift_JIS.
    EXPECT_NE(log.find("ID=C1 UUID=u1 \x95\xa1\x90\x94\x83\x5a\x83\x4f\x83\x81\x83\x93\x83\x67\x82\xc5\x8d\x5c\x90\xac"
                       "\x82\xb3\x82\xea\x82\xe9\x90\xfc\r\n"),
              std::string::npos)
        << log;
  }
}

// In the extended check mode a ring made of several line strings is noted,
// the outer ring as a hole is.
TEST_P(FgdImportGeometry, ARingOfSeveralLineStringsIsNoted) {
  auto coordinate = [](const char* text) {
    return std::string("<jps:column><jps:coordinate>") + text + "</jps:coordinate></jps:column>";
  };
  auto lineString = [&](std::initializer_list<const char*> points) {
    std::string out = "<jps:GM_LineString>";
    for (const char* p : points) out += coordinate(p);
    return out + "</jps:GM_LineString>";
  };
  const std::string whole = lineString({"35 139", "35 139.1", "35.1 139.1", "35 139"});
  const std::string halves = lineString({"35 139", "35 139.1", "35.1 139.1"}) + lineString({"35.1 139.1", "35 139"});
  const std::string wholeHole = lineString({"35.01 139.01", "35.01 139.02", "35.02 139.02", "35.01 139.01"});
  const std::string halvedHole =
      lineString({"35.01 139.01", "35.01 139.02", "35.02 139.02"}) + lineString({"35.02 139.02", "35.01 139.01"});
  struct Row {
    const char* name;
    std::string exterior, hole;
  };
  for (const Row& row : {Row{"outer ring", halves, wholeHole}, Row{"hole", whole, halvedHole}}) {
    SCOPED_TRACE(row.name);
    const std::string water =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Dataset xmlns:jps=\"http://www.gsi.go.jp/GIS/jpgis/standardSchemas\">\n"
        "<WA id=\"W1\" uuid=\"u1\"><種別>海</種別><範囲><jps:GM_Surface><jps:GM_Polygon>"
        "<jps:exterior><jps:generator>" + row.exterior + "</jps:generator></jps:exterior>"
        "<jps:interior><jps:generator>" + row.hole + "</jps:generator></jps:interior>"
        "</jps:GM_Polygon></jps:GM_Surface></範囲></WA>\n"
        "</Dataset>\n";
    fgd_test::FgdImported run;
    FgdFolderOptions options;
    options.extendedMode = 1;
    options.checkMode = 1;
    options.checkLogPath = plat::FromUtf8(run.scratch.Path("check.log"));
    run.Run({{"wa.xml", water}}, options);
    run.importer.reset();  // closes the log
    std::ifstream in(run.scratch.Path("check.log"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "ID=W1 UUID=u1 複数セグメントで構成されたリング" in Shift_JIS.
    EXPECT_NE(log.find("ID=W1 UUID=u1 \x95\xa1\x90\x94\x83\x5a\x83\x4f\x83\x81\x83\x93\x83\x67\x82\xc5\x8d\x5c\x90\xac"
                       "\x82\xb3\x82\xea\x82\xbd\x83\x8a\x83\x93\x83\x4f\r\n"),
              std::string::npos)
        << log;
  }
}

// A line outside the clip rectangle comes neither into the layer nor into
// the mesh cells, in either mode.
TEST_P(FgdImportGeometry, ALineOutsideTheClipRectangleIsLeftOutWithOrWithoutASpool) {
  const std::string plain = fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[5], 0));
  for (bool extended : {false, true})
    for (bool spooled : {false, true}) {
      SCOPED_TRACE(std::string(extended ? "extended" : "plain") + (spooled ? ", spooled" : ", in the layer"));
      fgd_test::FgdImported run;
      run.importer->clipEnabled = 1;
      const double far[4] = {130.0, 30.0, 130.1, 30.1};
      std::copy(far, far + 4, run.importer->clipRect);
      FgdFolderOptions options;
      options.extendedMode = extended;
      if (spooled) options.outputFolder = plat::FromUtf8(run.scratch.Path("cells"));
      run.Run({{"cntr.xml", extended ? fgd_test::FgdExtendedTwoSegmentContour() : plain}}, options);
      EXPECT_EQ(run.Project(), nullptr) << "no contour placed, no mesh-cell file written";
    }
}

namespace fgd_test {

inline std::string FgdCaseBytes(const char* name) {
  std::ifstream in(std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "fgd_read_cases" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fgd_test

// The fuzzer's cases replay; every seed cut at every 1 KB and with bytes
// flipped ends with a result or a report (the sanitizer build shows any
// fault).
TEST_P(FgdImportHostile, TruncatedAndMutatedFilesEndWithoutFault) {
  EXPECT_GE(ReplayCases(std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "fgd_read_cases",
                        [](const uint8_t* data, size_t size) { exchange_test::RunFgdRead(data, size, fgd_test::ReadMode()); }),
            6);
  auto run = [](const std::string& bytes) {
    exchange_test::RunFgdRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fgd_test::ReadMode());
  };
  for (const char* name : {"seed-gml.bin", "seed-jpgis-extended.bin"}) {
    const std::string seed = fgd_test::FgdCaseBytes(name);
    ASSERT_GT(seed.size(), 1000u) << name;
    for (size_t cut = 1; cut < seed.size(); cut += 1024) run(seed.substr(0, cut));
    for (size_t at = 1; at < seed.size(); at += 613) {
      std::string flipped = seed;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
      run(flipped);
    }
  }
}

// The extended mode over the JPGIS form: Japanese element names, the common
// columns, the survey record, residuals, a line of two separate segments
// (one arc and one extra arc with the same record) and the TIN patch.
TEST_P(FgdImportHostile, TheExtendedJpgisSeedReads) {
  const std::string seed = fgd_test::FgdCaseBytes("seed-jpgis-extended.bin");
  fgd_test::FgdImported run;
  FgdFolderOptions options;
  options.extendedMode = 1;
  run.Run({{"jpgis.xml", seed.substr(1)}}, options);
  ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
  OrvLayer* gcp = run.Layer(u"基準点x");
  ASSERT_NE(gcp, nullptr);
  OrvDb* points = gcp->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(points->GetCellInt(18, 1, 1), 2);         // 種別 三角点
  EXPECT_EQ(points->GetCellInt(19, 1, 1), 20200101);  // 取込年月日
  EXPECT_EQ(points->GetCellInt(20 + 27, 1, 1), 2);    // 測量区分 水準測量
  EXPECT_EQ(points->GetCellInt(20 + 33, 1, 1), 20190501);
  EXPECT_EQ(fgd_test::FgdCellText(points, 20 + 7, 1), u"点");
  EXPECT_NE(run.Project()->FindDb(u"基準点成果区分"), nullptr);
  OrvLayer* rail = run.Layer(u"軌道の中心線");
  ASSERT_NE(rail, nullptr);
  ASSERT_EQ(rail->GetCount(kOrvKindArc, 0), 2);
  OrvDb* arcs = rail->GetKindDb(kOrvKindArc);
  EXPECT_EQ(arcs->GetCellInt(18, 1, 1), 4);  // 索道
  EXPECT_EQ(fgd_test::FgdCellText(arcs, 19, 2), u"線");
  EXPECT_EQ(fgd_test::FgdCellText(arcs, 2, 2), u"2500");
  EXPECT_EQ(arcs->GetCellInt(7, 1, 1), 20080331);
  OrvLayer* check = run.Layer(u"検証点");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(fgd_test::FgdCellText(check->GetKindDb(kOrvKindPoint), 18 + 4, 1), u"0.02");
  OrvLayer* water = run.Layer(u"水域");
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(water->GetCount(kOrvKindPolygon, 1), 2);  // the area and its hole
  EXPECT_EQ(water->GetPolygon(1, 1)->ChildCount, 1);
  EXPECT_TRUE(water->GetPolygon(2, 1)->Flag & kOrvFlagHole);
  OrvLayer* tin = run.Layer(u"図葉調整TINポリゴン");
  ASSERT_NE(tin, nullptr);
  ASSERT_EQ(tin->GetCount(kOrvKindArc, 0), 1);
  EXPECT_EQ(tin->GetArc(1, 0)->PointCount, 4);
}

// A read leaves no table behind: the project takes its tables with it, the
// importer the ones it did not hand over.
TEST_P(FgdImportHostile, AReadLeavesNoTableBehind) {
  std::vector<OrvDb*> before, after;
  OrvDbRegistryForEach(&before);
  for (const char* name : {"seed-gml.bin", "seed-jpgis-extended.bin", "seed-dem-gml.bin", "seed-gml-flags.bin"}) {
    const std::string seed = fgd_test::FgdCaseBytes(name);
    exchange_test::RunFgdRead(reinterpret_cast<const uint8_t*>(seed.data()), seed.size(), fgd_test::ReadMode());
  }
  OrvDbRegistryForEach(&after);
  EXPECT_EQ(after.size(), before.size());
}

// A data set that gives no layer leaves no table behind either (the update
// flag's list is made before any layer).
TEST_P(FgdImportHostile, AnEmptyReadWithTheUpdateFlagLeavesNoTable) {
  std::vector<OrvDb*> before, after;
  OrvDbRegistryForEach(&before);
  fgd_test::Feature empty;
  empty.element = "ElevPt";
  empty.id = "E";
  empty.rings = {{{35.0, 139.0}}};
  std::string text = fgd_test::GmlDocument({empty});
  const std::string pos = "<gml:pos>35 139</gml:pos>";
  text.replace(text.find(pos), pos.size(), "<gml:pos>35</gml:pos>");  // one number: no position
  fgd_test::FgdImported run;
  FgdFolderOptions options;
  options.updateFlagField = 1;
  run.Run({{"one.xml", text}}, options);
  EXPECT_EQ(run.Project(), nullptr);
  run.importer.reset();
  OrvDbRegistryForEach(&after);
  EXPECT_EQ(after.size(), before.size());
}

// The tree mode holds one top-level element at a time, within bounds: a
// feature nested deeper than the bound, or holding more elements than the
// count, is refused with a message; the features around it read as the
// streaming mode reads them, and the streaming mode reads the whole file.
TEST(FgdTreeBounds, ADeepOrLargeFeatureIsRefusedAndTheOthersRead) {
  std::vector<fgd_test::Feature> contours = fgd_test::FgdFeaturesOf(fgd_test::FgdGdalTypes()[5], 0);
  ASSERT_EQ(contours.size(), 2u);
  fgd_test::Feature deep = contours[0];
  deep.id = "Cntr_deep";
  std::string nested;
  for (int i = 0; i < 80; ++i) nested += "<note>";
  for (int i = 0; i < 80; ++i) nested += "</note>";
  deep.before = {{"note", nested}};
  fgd_test::Feature large = contours[1];
  large.id = "Cntr_large";
  std::string many;
  for (int i = 0; i < 200; ++i) many += "<note/>";
  large.before = {{"note", many}};
  const std::string text = fgd_test::GmlDocument({contours[0], deep, large, contours[1]});
  struct Case {
    int treeMode;
    int maxElements;
    int arcs;
    bool refusalNoted;
  };
  for (const Case& c : {Case{0, 100, 4, false}, Case{1, 4'000'000, 3, true}, Case{1, 100, 2, true}}) {
    fgd_test::FgdImported run;
    fgd_test::ReadMode() = c.treeMode;
    FgdFolderOptions options;
    options.treeMaxElements = c.maxElements;
    run.Run({{"cntr.xml", text}}, options);
    fgd_test::ReadMode() = 0;
    SCOPED_TRACE("tree " + std::to_string(c.treeMode) + ", elements " + std::to_string(c.maxElements));
    ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
    OrvLayer* layer = run.Layer(u"等高線");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), c.arcs);
    EXPECT_EQ(run.result.messages.find(u"入れ子が深すぎるか要素が多すぎる") != std::u16string::npos, c.refusalNoted)
        << plat::ToUtf8(run.result.messages);
    EXPECT_EQ(run.result.filesRead, 1);
  }
}

namespace fgd_test {

// Everything a read gives that the layers hold, as text: per layer its
// title, and per kind the count, every point and vertex and every cell.
std::string FgdProjectDigest(const FgdFolderResult& result) {
  std::ostringstream out;
  out.precision(15);
  out << plat::ToUtf8(result.messages) << "|files " << result.filesRead << "\n";
  OrvMgr* project = result.project.get();
  if (!project) return out.str() + "no project\n";
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    if (!layer) continue;
    out << "layer " << plat::ToUtf8(layer->GetTitle()) << "\n";
    for (int kind : {kOrvKindPoint, kOrvKindArc, kOrvKindPolygon}) {
      const int count = layer->GetCount(kind, 0);
      out << " kind " << kind << " count " << count << "\n";
      for (int n = 1; n <= count; ++n) {
        if (kind == kOrvKindPoint) {
          if (const OrvPointRecord* point = layer->GetPoint(n, 0)) out << "  " << point->P[0] << "," << point->P[1] << "\n";
        } else if (kind == kOrvKindArc) {
          for (const auto& [x, y] : FgdArcVertices(layer, n)) out << "  " << x << "," << y;
          out << "\n";
        }
      }
      OrvDb* db = layer->GetKindDb(kind);
      if (!db) continue;
      for (int r = 1; r <= db->GetCount(0); ++r) {
        out << "  record";
        for (int f = 0; f < db->GetFieldCount(); ++f) out << " [" << plat::ToUtf8(FgdCellText(db, f, r)) << "]";
        out << "\n";
      }
    }
  }
  return out.str();
}

}  // namespace fgd_test

// The two modes give the same project of a data set: every type at both
// levels, the JPGIS encoding in the extended mode and a DEM.
TEST(FgdReadModes, BothModesGiveTheSameProject) {
  std::vector<std::pair<std::string, std::string>> files;
  for (size_t i = 0; i < fgd_test::FgdGdalTypes().size(); ++i) {
    const fgd_test::FgdTypeCase& type = fgd_test::FgdGdalTypes()[i];
    for (const char* level : {"2500", "25000"})
      files.emplace_back(std::string("FG-GML-533946-") + type.element + "-" + level + ".xml",
                         fgd_test::GmlDocument(fgd_test::FgdFeaturesOf(type, static_cast<int>(i), level)));
  }
  files.emplace_back("FG-GML-533946-DEM5A.xml", fgd_test::FgdCaseBytes("seed-dem-gml.bin").substr(1));
  std::string digests[2];
  for (int mode : {0, 1}) {
    fgd_test::FgdImported run;
    fgd_test::ReadMode() = mode;
    run.Run(files);
    fgd_test::ReadMode() = 0;
    ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
    std::string digest = fgd_test::FgdProjectDigest(run.result);
    // The paths name each run's own folder.
    for (size_t at; (at = digest.find(run.scratch.Path(""))) != std::string::npos;)
      digest.erase(at, run.scratch.Path("").size());
    digests[mode] = digest;
  }
  EXPECT_GT(digests[0].size(), 10000u);
  EXPECT_EQ(digests[0], digests[1]);
  std::string extended[2];
  for (int mode : {0, 1}) {
    fgd_test::FgdImported run;
    fgd_test::ReadMode() = mode;
    FgdFolderOptions options;
    options.extendedMode = 1;
    run.Run({{"jpgis.xml", fgd_test::FgdCaseBytes("seed-jpgis-extended.bin").substr(1)}}, options);
    fgd_test::ReadMode() = 0;
    ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
    extended[mode] = fgd_test::FgdProjectDigest(run.result);
  }
  EXPECT_EQ(extended[0], extended[1]);
}

namespace fgd_test {

// One axis value of the namespace sweep: the prefixes bound to GML 3.2 and
// to the data's own namespace ("" is the default namespace, "-" none: the
// data's elements in no namespace).
struct FgdNamespaceForm {
  const char* gml;
  const char* own;
};
constexpr FgdNamespaceForm kFgdNamespaceForms[] = {{"gml", ""}, {"g", ""}, {"", "f"}, {"gml", "fgd"}, {"g", "-"}};
enum class FgdCoordinates { kPosList, kPos };
enum class FgdTextForm { kPlain, kLeadingComment, kCData, kInnerComment, kCDataAndText };

// A file of one feature (kind 0 a point, 1 a line, 2 an area) in the given
// namespace form, coordinates as one posList or as a pos per vertex, each
// tuple of `dimension` numbers (a height 12.5 as the third), the coordinate
// texts in the given form. Positions are shifted by `shift` degrees.
std::string FgdNamespaceDocument(const FgdNamespaceForm& ns, FgdCoordinates coordinates, int dimension,
                                 FgdTextForm form, int kind, double shift) {
  auto g = [&](const std::string& name) { return *ns.gml ? std::string(ns.gml) + ":" + name : name; };
  const bool ownInNoNamespace = std::string(ns.own) == "-";
  auto f = [&](const std::string& name) { return *ns.own && !ownInNoNamespace ? std::string(ns.own) + ":" + name : name; };
  auto element = [](const std::string& name, const std::string& body, const std::string& attributes = "") {
    return "<" + name + attributes + ">" + body + "</" + name + ">";
  };
  auto text = [&](const std::string& s) {
    switch (form) {
      case FgdTextForm::kPlain: return s;
      case FgdTextForm::kLeadingComment: return "<!-- c -->" + s;
      case FgdTextForm::kCData: return "<![CDATA[" + s + "]]>";
      case FgdTextForm::kInnerComment: {
        const size_t blank = s.find(' ');
        return blank == std::string::npos ? s + "<!--x-->" : s.substr(0, blank + 1) + "<!--x-->" + s.substr(blank + 1);
      }
      case FgdTextForm::kCDataAndText: {
        const size_t blank = s.find(' ');
        return blank == std::string::npos ? "<![CDATA[" + s + "]]>"
                                          : s.substr(0, blank + 1) + "<![CDATA[" + s.substr(blank + 1) + "]]>";
      }
    }
    return s;
  };
  auto tuple = [&](const Pos& p) { return Number(p.first) + " " + Number(p.second) + (dimension == 3 ? " 12.5" : ""); };
  const std::string dims = dimension == 3 ? " srsDimension=\"3\"" : "";
  auto sequence = [&](const Ring& points) {
    std::string out;
    if (coordinates == FgdCoordinates::kPos) {
      for (const Pos& p : points) out += element(g("pos"), text(tuple(p)), dims);
      return out;
    }
    for (const Pos& p : points) out += (out.empty() ? "" : " ") + tuple(p);
    return element(g("posList"), text(out), dims);
  };
  auto id = [&](const std::string& value) { return " " + g("id") + "=\"" + value + "\""; };
  const std::string srs = " srsName=\"fguuid:jgd2011.bl\"";
  const double a = 35.6 + shift, b = 139.7 + shift;
  std::string feature;
  if (kind == 0) {
    feature = element(f("SBAPt"),
                      element(f("fid"), "p") +
                          element(f("pos"), element(g("Point"), element(g("pos"), text(tuple({a, b})), dims), id("pg") + srs)) +
                          element(f("sbaNo"), "5"),
                      id("p1"));
  } else if (kind == 1) {
    const Ring line = {{a, b}, {a + 0.001, b + 0.0005}, {a + 0.002, b + 0.001}};
    feature = element(f("RdEdg"),
                      element(f("fid"), "l") +
                          element(f("loc"), element(g("Curve"), element(g("segments"), element(g("LineStringSegment"), sequence(line))),
                                                    id("lg") + srs)),
                      id("l1"));
  } else {
    const Ring ring = {{a, b}, {a, b + 0.002}, {a + 0.002, b + 0.002}, {a + 0.002, b}, {a, b}};
    const std::string curve =
        element(g("Curve"), element(g("segments"), element(g("LineStringSegment"), sequence(ring))), id("ac"));
    feature = element(
        f("BldA"),
        element(f("fid"), "a") +
            element(f("area"), element(g("Surface"),
                                       element(g("patches"), element(g("PolygonPatch"), element(g("exterior"), element(g("Ring"), element(g("curveMember"), curve))))),
                                       id("ag") + srs)),
        id("a1"));
  }
  std::string declarations = *ns.gml ? std::string(" xmlns:") + ns.gml + "=\"http://www.opengis.net/gml/3.2\""
                                     : std::string(" xmlns=\"http://www.opengis.net/gml/3.2\"");
  if (!ownInNoNamespace)
    declarations += *ns.own ? std::string(" xmlns:") + ns.own + "=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\""
                            : std::string(" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\"");
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element(f("Dataset"), "\n" + feature + "\n", declarations + id("D1")) + "\n";
}

}  // namespace fgd_test

// The product of what XML namespaces and GML 3.2 allow a writer: the GML and
// the data's namespaces bound to any prefix or as the default, coordinates
// as posList or pos sequences, comments and CDATA sections inside the
// coordinate texts, and 2 or 3 numbers per tuple (srsDimension). Every file
// gives the feature GDAL's GML driver reads from it; where GDAL reads no
// feature (it needs the data's namespace as the default one), the feature
// GDAL reads from the same geometry in the published form.
TEST_P(FgdImportGeometry, EveryNamespaceCoordinateAndTextFormReadsAsGdalsGmlDriverReadsIt) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  using fgd_test::FgdCoordinates;
  using fgd_test::FgdTextForm;
  const FgdTextForm forms[] = {FgdTextForm::kPlain, FgdTextForm::kLeadingComment, FgdTextForm::kCData,
                               FgdTextForm::kInnerComment, FgdTextForm::kCDataAndText};
  struct Variant {
    std::string name[3];
    std::string published[3];  // the same geometry in the published form
    std::string label;
  };
  std::vector<Variant> variants;
  std::vector<std::pair<std::string, std::string>> files, publishedFiles;
  const char* elements[] = {"SBAPt", "RdEdg", "BldA"};
  for (const auto& ns : fgd_test::kFgdNamespaceForms)
    for (FgdCoordinates coordinates : {FgdCoordinates::kPosList, FgdCoordinates::kPos})
      for (int dimension : {2, 3})
        for (FgdTextForm form : forms) {
          Variant v;
          const size_t index = variants.size();
          const double shift = 0.01 * static_cast<double>(index);
          v.label = std::string("gml prefix '") + ns.gml + "' own prefix '" + ns.own + "' " +
                    (coordinates == FgdCoordinates::kPos ? "pos" : "posList") + " dimension " + std::to_string(dimension) +
                    " text form " + std::to_string(static_cast<int>(form));
          for (int kind = 0; kind < 3; ++kind) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%03zu", index);
            v.name[kind] = std::string("FG-GML-533946-") + elements[kind] + "-v" + suffix + "-0001.xml";
            files.emplace_back(v.name[kind], fgd_test::FgdNamespaceDocument(ns, coordinates, dimension, form, kind, shift));
            v.published[kind] = std::string("FG-GML-533946-") + elements[kind] + "-p" + suffix + "-0001.xml";
            publishedFiles.emplace_back(v.published[kind],
                                        fgd_test::FgdNamespaceDocument(fgd_test::kFgdNamespaceForms[0], FgdCoordinates::kPosList,
                                                                       2, FgdTextForm::kPlain, kind, shift));
          }
          variants.push_back(v);
        }
  fgd_test::FgdImported run;
  run.Run(files);
  ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
  for (const auto& [name, text] : publishedFiles) fgd_test::WriteFile(run.scratch.Path(name), text);
  const struct {
    const char* title;
    int kind;
  } kinds[] = {{"街区の代表点", kOrvKindPoint}, {"道路縁", kOrvKindArc}, {"建築物", kOrvKindPolygon}};
  std::vector<std::string> paths;
  for (const auto& [name, text] : files) paths.push_back(run.scratch.Path(name));
  for (const auto& [name, text] : publishedFiles) paths.push_back(run.scratch.Path(name));
  const std::vector<fgd_test::OgrLayers> read = fgd_test::OgrInfoFiles(paths, run.scratch.Path("read.py"));
  if (read.empty()) GTEST_SKIP() << "GDAL's Python binding is not installed";
  std::map<std::string, fgd_test::OgrLayers> gdalOf;
  for (size_t i = 0; i < paths.size(); ++i) gdalOf[paths[i]] = read[i];
  int wrong = 0, gdalReadsNothing = 0;
  std::string wrongList;
  for (int kind = 0; kind < 3; ++kind) {
    OrvLayer* layer = run.Layer(fgd_test::U(kinds[kind].title));
    const std::vector<int> objects = layer ? fgd_test::FgdObjectsOf(layer, kinds[kind].kind) : std::vector<int>{};
    std::vector<bool> matched(objects.size(), false);
    for (const Variant& v : variants) {
      fgd_test::OgrLayers gdal = gdalOf[run.scratch.Path(v.name[kind])];
      if (gdal[elements[kind]].empty()) {
        ++gdalReadsNothing;
        gdal = gdalOf[run.scratch.Path(v.published[kind])];
      }
      const auto& features = gdal[elements[kind]];
      ASSERT_EQ(features.size(), 1u) << v.label;
      bool found = false;
      for (size_t i = 0; i < objects.size() && !found; ++i)
        if (!matched[i] && fgd_test::FgdMatchesGdal(layer, kinds[kind].kind, objects[i], features[0]))
          found = matched[i] = true;
      if (!found) {
        ++wrong;
        wrongList += v.label + " kind " + std::to_string(kind) + "\n";
      }
    }
    // Every object is one of the features.
    EXPECT_EQ(std::count(matched.begin(), matched.end(), false), 0) << kinds[kind].title;
  }
  EXPECT_EQ(wrong, 0) << "of " << 3 * variants.size() << " features (GDAL read nothing from " << gdalReadsNothing
                      << " files)\n" << wrongList << plat::ToUtf8(run.result.messages);
}

// A tuple size that gives no (north, east) pair (srsDimension 1, or not a
// number) is refused, and the file is named with the count of such
// geometries; the file's other geometries read.
TEST_P(FgdImportGeometry, AnUnreadableSrsDimensionIsNamedWithItsCount) {
  for (const char* dimension : {"1", "x", "0"}) {
    SCOPED_TRACE(dimension);
    std::string text = fgd_test::FgdNamespaceDocument(fgd_test::kFgdNamespaceForms[0], fgd_test::FgdCoordinates::kPosList, 2,
                                                      fgd_test::FgdTextForm::kPlain, 1, 0);
    const size_t feature = text.find("<RdEdg");
    const size_t end = text.find("</RdEdg>") + 8;
    std::string second = text.substr(feature, end - feature);
    const size_t at = second.find("<gml:posList>");
    ASSERT_NE(at, std::string::npos);
    second.replace(at, 13, std::string("<gml:posList srsDimension=\"") + dimension + "\">");
    text.insert(end, "\n" + second);
    fgd_test::FgdImported run;
    run.Run({{"FG-GML-533946-RdEdg-d-0001.xml", text}});
    ASSERT_NE(run.Project(), nullptr) << plat::ToUtf8(run.result.messages);
    const std::string messages = plat::ToUtf8(run.result.messages);
    EXPECT_NE(messages.find("FG-GML-533946-RdEdg-d-0001.xml: 座標の次元 (srsDimension) が読めない図形 1 個を読みませんでした"),
              std::string::npos)
        << messages;
    OrvLayer* layer = run.Layer(u"道路縁");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(fgd_test::FgdObjectsOf(layer, kOrvKindArc).size(), 1u);
  }
}
