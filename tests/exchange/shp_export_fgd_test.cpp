// A fundamental geospatial data import exported as Shapefiles: with linked
// values every coded field is written as its list text (what GDAL's GML
// driver reads from the data), without them as its code; ogrinfo reads the
// sets back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "exchange/fgd/fgd_folder.h"
#include "exchange/fgd/fgd_import.h"
#include "exchange/shp_export.h"
#include "fgd_gml_writer.h"
#include "fgd_ogrinfo.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

// Imports two generated features per element type, exports each resulting layer twice, and
// compares the fields ogrinfo reads back, once as list texts and once as codes. The table in
// LinkedCases drives both ends: LinkedFeatureOf turns a row into input data, and the test uses the
// same row for the expected values. The lists are looked up only after the project has been
// refreshed, so that step must stay between import and export.
struct CodedValue {
  const char* element;  // in the data
  const char* field;    // the layer's field
  const char* text;     // the list text
  const char* code;     // its code
};

// The title is how the test finds the imported layer again, so it must equal the title the
// importer gives that element.
struct LinkedCase {
  const char* element;
  const char* title;
  fgd_test::Geo geometry;
  std::vector<CodedValue> coded;
  std::vector<std::pair<const char*, const char*>> plain;  // element and its field, written as given
};

const std::vector<LinkedCase>& LinkedCases() {
  static const std::vector<LinkedCase> cases = {
      {"BldA", "建築物", fgd_test::Geo::kArea, {{"type", "種別", "堅ろう建物", "2"}}, {{"name", "名称"}}},
      {"RdCompt", "道路構成線", fgd_test::Geo::kLine,
       {{"type", "種別", "歩道", "1"}, {"admOffice", "管理主体", "市町村", "3"}}, {{"name", "名称"}}},
      {"AdmPt", "行政区画代表点", fgd_test::Geo::kPoint, {{"type", "種別", "都道府県", "1"}}, {{"name", "名称"}}},
      {"WL", "水涯線", fgd_test::Geo::kLine, {{"type", "種別", "水涯線（河川）", "1"}}, {{"name", "名称"}}},
  };
  return cases;
}

// The index shifts each feature by 0.004 degrees and numbers its id and plain texts, so index 1
// lies at 35.604, 139.704 and is named 名前1. Positions are given latitude first.
fgd_test::Feature LinkedFeatureOf(const LinkedCase& c, int index) {
  fgd_test::Feature f;
  f.element = c.element;
  f.id = std::string(c.element) + "_" + std::to_string(index);
  f.geometry = c.geometry;
  const double lat = 35.6 + index * 0.004, lon = 139.7 + index * 0.004;
  if (c.geometry == fgd_test::Geo::kPoint) f.rings = {{{lat, lon}}};
  else if (c.geometry == fgd_test::Geo::kLine) f.rings = {{{lat, lon}, {lat + 0.001, lon + 0.002}}};
  else f.rings = {{{lat, lon}, {lat, lon + 0.002}, {lat + 0.002, lon + 0.002}, {lat + 0.002, lon}, {lat, lon}}};
  // The data carries the list text, not the code, so the export without linked values has to bring
  // the code back from the text.
  for (const CodedValue& v : c.coded) f.attrs.emplace_back(v.element, v.text);
  for (const auto& [element, field] : c.plain) f.attrs.emplace_back(element, "名前" + std::to_string(index));
  return f;
}

TEST(ShpExportFgd, LinkedValuesWriteTheListTextsOfEveryCodedField) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  TestScratch scratch;
  std::vector<std::u16string> files;
  for (const LinkedCase& c : LinkedCases()) {
    const std::string path = scratch.Path(std::string("FG-GML-533946-") + c.element + "-20200101-0001.xml");
    fgd_test::WriteFile(path, fgd_test::GmlDocument({LinkedFeatureOf(c, 1), LinkedFeatureOf(c, 2)}));
    files.push_back(plat::FromUtf8(path));
  }
  FGDImport importer;
  FgdFolderResult result = FgdReadFiles(files, FgdFolderOptions{}, nullptr, &importer);
  ASSERT_TRUE(result.project) << plat::ToUtf8(result.messages);
  // As when the project is opened: the coded fields find their lists.
  result.project->RefreshObjects(0);

  // With single-kind naming the set takes the plain base name, which is why it can be read back
  // below without a kind suffix.
  const uint32_t kinds = kShpPoints | kShpLines | kShpPolygons | kShpSingleKindNaming;
  for (const LinkedCase& c : LinkedCases()) {
    SCOPED_TRACE(c.element);
    OrvLayer* layer = result.project->FindLayerInFolders(plat::FromUtf8(c.title).c_str());
    ASSERT_NE(layer, nullptr);
    for (const bool linked : {true, false}) {
      SCOPED_TRACE(linked ? "linked values" : "codes");
      // Each of the two exports gets its own base name, so neither reads the other's files.
      const std::string base = scratch.Path(std::string(c.element) + (linked ? "_texts" : "_codes"));
      ShpExport writer;
      writer.SetZOutput(0);
      ASSERT_EQ(writer.Export(plat::FromUtf8(base + ".shp"), layer, kinds | (linked ? kShpLinkedValues : 0)), 1);
      const fgd_test::OgrLayers read = fgd_test::OgrInfo(base + ".shp");
      ASSERT_EQ(read.size(), 1u);
      const std::vector<fgd_test::OgrFeature>& features = read.begin()->second;
      ASSERT_EQ(features.size(), 2u);
      // Features are compared by position: feature i of the file must be the one built with index
      // i + 1.
      for (size_t i = 0; i < features.size(); ++i) {
        for (const CodedValue& v : c.coded) {
          ASSERT_EQ(features[i].fields.count(v.field), 1u) << v.field;
          EXPECT_EQ(features[i].fields.at(v.field), linked ? v.text : v.code) << v.field;
        }
        for (const auto& [element, field] : c.plain)
          EXPECT_EQ(features[i].fields.at(field), "名前" + std::to_string(i + 1)) << field;
      }
    }
  }
}

}  // namespace
